// The graphics-layer test driver (built with the tests, not part of the program).
//
//   gr-driver draw [--screen] --depth D --size WxH --out FILE.png [SCRIPT|-]
//
// Makes an image of depth D (4, 8, 15, 16, 24 or 32 bits a pixel) and its image drawing context, or
// with --screen a screen context over a zeroed memory framebuffer of that format (its lines longer
// than the width, as real framebuffers' often are; depth 4 is the planar screen, drawn through an
// emulated VGA graphics controller), runs the drawing script (see draw_script.h; standard
// input for `-` or no script) and writes the image as a PNG of the colour words read back through the
// context, so the PNG shows the format's own quantisation. Exit status: 0 done, 1 a script line failed (its
// number is printed), 2 bad usage or an output that cannot be written.
//
//   gr-driver play [SCRIPT|-]
//
// Runs a window script (see play_script.h) against the display WIPER_DISPLAY chooses, printing every
// event as a JSON line (with WIPER_INPUT, key and pointer events too). Exit status: 0 done, 1 a script line
// failed (its number is printed), 2 bad usage or a script that cannot be read.
//
//   gr-driver console
//
// Prints the console's display mode, keyboard mode and switching mode as one JSON line (see
// console_state.h); reads only. Exit status 0, or 2 when /dev/tty0 is not a console.
//
// --help prints the usage (exit 0); a wrong command line is refused with it (exit 2).
#include "gr/font.h"
#include "gr/image.h"
#include "gr/image_context.h"
#include "gr/screen_context.h"
#include "tests/gr/built_layouts.h"
#include "tests/gr/console_state.h"
#include "tests/gr/draw_script.h"
#include "tests/gr/play_script.h"
#include "tests/gr/png_io.h"
#include "tests/gr/vga_emulator.h"
#include "tests/support/driver_args.h"
#include "tests/support/driver_command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr driver_usage usage{
    "gr-driver",
    "usage: gr-driver draw [--screen] --depth 4|8|15|16|24|32 --size WxH --out FILE.png [SCRIPT|-]\n"
    "       gr-driver play [SCRIPT|-]\n"
    "       gr-driver console\n",
    2};

// WIDTHxHEIGHT in decimal digits alone: a sign or a blank (which strtol would pass over) is a
// mistake said, not a size.
bool parse_size(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long sides[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        // Up to 4096: at most four digits once leading zeros are dropped.
        const std::string& part = parts[i];
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        const size_t first = part.find_first_not_of('0');
        if (first != std::string::npos && part.size() - first > 4) return false;
        sides[i] = first == std::string::npos ? 0 : std::stol(part.substr(first));
    }
    // Keep images to what a test needs (at most 4096 x 4096).
    if (sides[0] < 1 || sides[1] < 1 || sides[0] > 4096 || sides[1] > 4096) return false;
    w = int(sides[0]);
    h = int(sides[1]);
    return true;
}

int draw(int argc, char** argv) {
    const driver_command_line words(usage, argc, argv, 2,
                                    {{"--screen", false}, {"--depth"}, {"--size"}, {"--out"}}, {0, 1});
    int depth = 0, width = 0, height = 0;
    // One of the depths as the usage writes it ("08" names no depth).
    for (const int named : {4, 8, 15, 16, 24, 32})
        if (words.has("--depth") && words.value("--depth") == std::to_string(named)) depth = named;
    if (depth == 0) words.refuse("--depth is 4, 8, 15, 16, 24 or 32");
    if (!words.has("--size") || !parse_size(words.value("--size"), width, height))
        words.refuse("--size is WIDTHxHEIGHT, each from 1 to 4096");
    if (!words.has("--out")) words.refuse("--out names the PNG file to write");
    const std::string out_path = words.value("--out");
    const std::string script_path = words.operands().empty() ? "-" : words.operands()[0];
    const bool screen = words.has("--screen");

    GrSetImageFormat(depth);
    GrImage image;
    if (!image.create(width, height, 0)) {
        std::cerr << "gr-driver: cannot make a " << width << "x" << height << " image\n";
        return 2;
    }
    std::unique_ptr<GrContextI> image_context(image.createContext());
    // The screen: lines padded past the width, so drawing must use the line length.
    // Depth 4 is the planar screen: 8 pixels a byte in four planes behind the emulated controller.
    const bool planar = depth == 4;
    const std::size_t bytes = std::size_t(GrImageBytesPerPixel());
    const std::size_t visible = planar ? (std::size_t(width) + 7) / 8 : std::size_t(width) * bytes,
                      line = visible + 12;
    std::vector<uint8_t> memory(line * std::size_t(height), 0);
    GrFramebuffer framebuffer;
    framebuffer.pixels = memory.data();
    framebuffer.setSize(width, height, line);
    VgaEmulator vga(planar ? line * std::size_t(height) : 0);
    if (planar) framebuffer.vga = &vga;
    std::unique_ptr<GrContext> screen_context;
    if (screen)
        screen_context.reset(GrScreenContextFactoryFor(depth == 15 ? 16 : depth, depth == 32 ? 24 : depth)(
            framebuffer, GrRegion(GrRect{0, 0, width, height}), 0, 0));
    GrContext* context = screen ? screen_context.get() : image_context.get();

    bool ok;
    if (script_path == "-") {
        ok = run_draw_script(*context, width, height, std::cin, std::cout, std::cerr);
    } else {
        std::string text, why;
        if (!driver_read_file(script_path, text, why)) {
            std::cerr << "gr-driver: " << why << "\n";
            return 2;
        }
        std::istringstream script(text);
        ok = run_draw_script(*context, width, height, script, std::cout, std::cerr);
    }
    if (!ok) return 1;
    if (screen) {
        if (!vga.faults.empty()) {
            std::cerr << "gr-driver: the graphics controller was misused: " << vga.faults << "\n";
            return 1;
        }
        for (int y = 0; y < height; ++y) {
            const std::size_t start = std::size_t(y) * line;
            const uint8_t* row = memory.data() + start;
            // The padding past the width is not the screen's: a byte drawn there is a fault.
            for (std::size_t k = visible; k < line; ++k)
                if (planar ? !vga.planeByteZero(start + k) : row[k] != 0) {
                    std::cerr << "gr-driver: drawn past the width on row " << y << "\n";
                    return 1;
                }
            uint8_t* out = image.pixels + std::size_t(y) * image.rowBytes();
            if (!planar)
                std::memcpy(out, row, image.rowBytes());
            else
                for (int x = 0; x < width; ++x)
                    out[x] = uint8_t(vga.index(start + std::size_t(x) / 8, x % 8));
        }
    }

    RgbImage png;
    png.width = width;
    png.height = height;
    png.rgb.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    // Packed RGB straight from the context: three bytes a colour word.
    image_context->exportPixels(png.rgb.data(), 3);
    return write_png(out_path, png) ? 0 : 2;
}

int play(int argc, char** argv) {
    const driver_command_line words(usage, argc, argv, 2, {}, {0, 1});
    const std::string script_path = words.operands().empty() ? "-" : words.operands()[0];
    if (script_path == "-") return run_play_script(std::cin, std::cout, std::cerr) ? 0 : 1;
    std::string text, why;
    if (!driver_read_file(script_path, text, why)) {
        std::cerr << "gr-driver: " << why << "\n";
        return 2;
    }
    std::istringstream script(text);
    return run_play_script(script, std::cout, std::cerr) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The generated font file of this build, for the text operations.
    std::ifstream font(GR_FONT_FILE, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
    GrFontContainer().load(bytes.data(), bytes.size());
    // The keyboard layouts of this build, for scripted input (WIPER_INPUT).
    resource_open_hook = open_built_layouts;
    const std::string command = driver_command(usage, argc, argv);
    if (command == "draw") return draw(argc, argv);
    if (command == "play") return play(argc, argv);
    if (command == "console") {
        driver_command_line(usage, argc, argv, 2, {});
        std::string error;
        const std::string state = describe_console(error);
        if (state.empty()) {
            std::cerr << "gr-driver: " << error << "\n";
            return 2;
        }
        std::cout << state << "\n";
        return 0;
    }
    driver_refuse(usage, "unknown command " + command);
}
