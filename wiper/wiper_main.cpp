// The wiper's run: the resources first (a program without its texts or ICU data stops with a
// message that says which is missing), then the application, the engines, the display, the scan
// and the first window run modally; everything is torn down in the reverse order.
#include "wiper/wiper_main.h"
#include "disks/engine/da.h"
#include "disks/speed_measurement.h"
#include "editor/de_init.h"
#include "files/catalogue.h"
#include "files/file_object.h"
#include "files/icu_data.h"
#include "files/regular_input.h"
#include "files/resource.h"
#include "files/sysroot.h"
#include "gr/display.h"
#include "gr/font.h"
#include "gr/keyboard_file.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXTooltip.h"
#include "widgets/fxqtext.h"
#include "wiper/WiperApplication.h"
#include "wiper/wiper_de_specimen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int usageText = 1640;

constexpr const char* fontResource = "quorcode.qgf";

// Every text on the screen needs the font: without it the program stops and says why.
void loadFontOrExit() {
    std::unique_ptr<si_file> file(open_resource(fontResource));
    std::vector<uint8_t> bytes;
    bool ok = false;
    if (file) {
        const uint64_t size = file->size();
        // Far above the font file the program ships; a larger one is not ours.
        if (size > 0 && size <= resource_size_limit(fontResource)) {
            bytes.resize(size);
            uint32_t done = 0;
            file->read(bytes.data(), uint32_t(size), done);
            ok = done == size && GrFontContainer().load(bytes.data(), bytes.size());
        }
    }
    if (!ok) {
        std::fprintf(stderr, "wiper: the font %s is missing or damaged (looked for in the working directory "
                             "and in the resource archive)\n", fontResource);
        std::exit(1);
    }
}

// What the command line asks for. The wiper takes the toolkit's own options ("-tracelevel N",
// "-maxcolors N", each once; a missing or bad value is the toolkit's to refuse) and --help (or -h);
// anything else (another option, an operand, "--") is a mistake, refused before anything is opened.
struct CommandLine {
    bool usage = false;
    std::string refusal; // empty when the line is taken
};

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    bool trace = false, colours = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-tracelevel" || word == "-maxcolors") {
            bool& seen = word == "-tracelevel" ? trace : colours;
            if (seen) {
                line.refusal = word + " is given twice";
                return line;
            }
            seen = true;
            ++i;
        } else if (word == "--help" || word == "-h") {
            line.usage = true;
            return line;
        } else {
            line.refusal =
                (word.size() > 1 && word[0] == '-' ? "unknown option " : "unexpected operand ") + word;
            return line;
        }
    }
    return line;
}

constexpr const char* keyboardResource = "keyboard.kbd";

// Without its layouts the keyboard types nothing, and the program would look hung at its first
// window: it stops and says why, as for the font. (The program has no layouts of its own besides.)
void checkKeyboardOrExit() {
    const resource_data file = load_resource_data(keyboardResource);
    std::vector<GrKbdLayoutSpan> layouts;
    std::string why = "are missing, empty or cannot be read";
    if (file) {
        if (GrCheckKeyboardFile(file.bytes.get(), file.size, layouts, why)) return;
        why = "are damaged (" + why + ")";
    }
    std::fprintf(stderr,
                 "wiper: the keyboard layouts %s %s (looked for in the working directory and in the "
                 "resource archive); without them no key could be typed\n",
                 keyboardResource, why.c_str());
    std::exit(1);
}

// What the program is pointed at from outside: the machine's tree (WIPER_SYSROOT) and the script of
// keys and clicks (WIPER_INPUT) decide what root wipes, so one that another user controls, or an
// input that is no script (a device, a folder, a giant), stops the program at once with one line.
void checkEnvironmentOrExit() {
    if (!sysroot_refusal().empty()) {
        std::fprintf(stderr, "wiper: %s\n", sysroot_refusal().c_str());
        std::exit(1);
    }
    const char* input = std::getenv("WIPER_INPUT");
    if (!input || !*input) return;
    const std::string why = trusted_input_problem(input, INPUT_LIMIT_SCRIPT, true);
    if (why.empty()) return;
    std::fprintf(stderr, "wiper: input script refused: %s\n", why.c_str());
    std::exit(1);
}

} // namespace

int runWiper(int argc, char** argv, WiperLoop loop) {
    install_icu_data();
    load_message_catalogue_or_exit();
    // The usage, asked for or with a refusal, is printed before the font, the display or a disk is
    // touched.
    const CommandLine line = readCommandLine(argc, argv);
    if (line.usage || !line.refusal.empty()) {
        const char* program = argc > 0 && argv[0] ? argv[0] : "wiper";
        const char* slash = std::strrchr(program, '/');
        program = slash ? slash + 1 : program;
        std::string text;
        fxqformat(usageText, {icu::Formattable(icu::UnicodeString::fromUTF8(program))}).toUTF8String(text);
        if (line.usage) {
            std::printf("%s\n", text.c_str());
            return 0;
        }
        std::fprintf(stderr, "%s: %s\n%s\n", program, line.refusal.c_str(), text.c_str());
        return 2;
    }
    loadFontOrExit();
    checkKeyboardOrExit();
    checkEnvironmentOrExit();

    WiperApplication app(fxqtext(1124), fxqtext(45));
    da_register_file_systems();
    // The sector editor's shared state, with the policy that keeps it read-only.
    de_init(&app, &wiper_de_specimen);
    app.setTooltip(new FXTooltip(&app));
    app.init(argc, argv);
    // The disks' transfer rates are measured once the first window is drawn, a few disks at a time
    // (or at once for a disk whose rate a page needs first): on a machine of many disks the window
    // does not compete with them.
    hold_speed_measurements();
    app.create();

    FXDialogBox* first = app.firstWindow();
    first->showPlaced(PLACEMENT_SCREEN);
    first->setFocus();
    app.runWhileEvents();
    // WIPER_SCREENSHOT names where the first window's picture goes (demonstrations and tests);
    // without it nothing is written.
    GrScreenshot();
    release_speed_measurements();
    if (loop) loop(app, first);
    else app.runModalWhileShown(first);

    app.destroy();
    de_done();
    return 0;
}
