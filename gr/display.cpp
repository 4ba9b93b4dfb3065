// Opening and closing the display, its state and accessors, the beep, the halt and the screenshot.
#include "gr/display.h"

#include "gr/display_internal.h"
#include "gr/event_wait.h"
#include "gr/framebuffer_device.h"
#include "gr/input_devices.h"
#include "gr/input_hooks.h"
#include "gr/png_writer.h"
#include "gr/vga_ports.h"
#include "gr/window.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DisplayState {
    std::unique_ptr<GrFramebufferDevice> device;
    uint8_t* mapped = nullptr;
    std::size_t mapped_length = 0;
    int width = 0, height = 0, depth = 0, bytes_per_pixel = 0;
    std::size_t line_length = 0;
    GrFramebuffer framebuffer;
    std::unique_ptr<GrVgaPorts> vga;
    GrScreenContextFactory screen_factory = nullptr;
    GrImageContextFactory image_factory = nullptr;
    std::unique_ptr<GrContext> screen;
    bool open = false;
    pthread_t gui_thread{};
};

DisplayState display;
GrInputHooks input_hooks = GrDeviceInputHooks();
std::atomic<GrKeyboardDevice*> keyboard{nullptr};

// The signals that end the program: the console is put back before they do.
constexpr int fatal_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGTERM};
struct sigaction saved_fatal[std::size(fatal_signals)];
bool fatal_installed = false;

void restore_console_from_signal(int signal_number) {
    if (GrKeyboardDevice* k = keyboard.exchange(nullptr)) k->restoreFromSignal();
    // Then the signal does what it would have done without the display.
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
        if (fatal_signals[i] == signal_number) sigaction(signal_number, &saved_fatal[i], nullptr);
    raise(signal_number);
}

void install_handler(int signal_number, void (*handler)(int), struct sigaction* old) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, old);
}

void empty_handler(int) {}

void restore_at_exit() {
    GrCloseDisplay();
}

void close_keyboard() {
    if (GrKeyboardDevice* k = keyboard.exchange(nullptr)) {
        k->close();
        delete k;
    }
}

void release_mapping() {
    display.screen.reset();
    display.framebuffer = GrFramebuffer{};
    display.vga.reset();
    if (display.mapped && display.device) display.device->unmap(display.mapped, display.mapped_length);
    display.mapped = nullptr;
    display.mapped_length = 0;
    display.device.reset();
}

bool fail(const std::string& why) {
    // The toolkit tries the open again in other modes, which fails the same way: said once.
    static std::string said;
    if (why != said) std::fprintf(stderr, "GRAPHAPI: %s\n", why.c_str());
    said = why;
    release_mapping();
    return false;
}

// The 6 x 6 x 6 colour cube the 8-bit colour conversion relies on, with black at 0 and white at 255.
void load_color_cube(GrFramebufferDevice& device) {
    std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                const int i = 20 + 36 * b + 6 * g + r;
                red[i] = uint16_t(r * 0x3300);
                green[i] = uint16_t(g * 0x3300);
                blue[i] = uint16_t(b * 0x3300);
            }
    red[255] = green[255] = blue[255] = 0xFF00;
    fb_cmap map{};
    map.start = 0;
    map.len = 256;
    map.red = red.data();
    map.green = green.data();
    map.blue = blue.data();
    device.setColorMap(map);
}

bool open_framebuffer() {
    std::string why;
    if (!display.device) display.device = GrChooseFramebuffer(why);
    if (!display.device) return fail(why.empty() ? "no framebuffer" : why);
    GrFramebufferDevice& device = *display.device;
    fb_fix_screeninfo fixed{};
    fb_var_screeninfo variable{};
    if (!device.readFixed(fixed)) {
        std::perror("reading /dev/fb0");
        return fail("the framebuffer's fixed screen information cannot be read");
    }
    if (!device.readVariable(variable)) {
        std::perror("reading /dev/fb0 ");
        return fail("the framebuffer's variable screen information cannot be read");
    }
    const int depth = GrCheckPixelFormat(fixed, variable, why);
    if (!depth) return fail(why);
    const unsigned bpp = variable.bits_per_pixel;
    if (variable.xres < 1 || variable.yres < 1 || variable.xres > 16384 || variable.yres > 16384)
        return fail("the framebuffer's resolution is out of range");
    const std::size_t line = bpp == 4 ? variable.xres / 8 : fixed.line_length;
    const std::size_t visible_row =
        bpp == 4 ? (variable.xres + 7) / 8 : std::size_t(variable.xres) * (bpp / 8);
    if (line < visible_row) return fail("the framebuffer's lines are shorter than its width");
    // Drawing starts at the top left of the memory: a panned screen goes back to offset 0.
    std::size_t offset = 0;
    if (variable.xoffset || variable.yoffset) {
        fb_var_screeninfo home = variable;
        home.xoffset = home.yoffset = 0;
        if (!device.pan(home)) {
            // Where the driver will not pan, draw where the screen is shown.
            offset = std::size_t(variable.yoffset) * line +
                     (bpp == 4 ? variable.xoffset / 8 : std::size_t(variable.xoffset) * (bpp / 8));
        }
    }
    if (fixed.smem_len < offset + line * variable.yres)
        return fail("the framebuffer's memory is smaller than its screen");
    display.mapped = device.map(fixed.smem_len);
    if (!display.mapped) {
        std::perror("mapping /dev/fb0");
        return fail("the framebuffer cannot be mapped");
    }
    display.mapped_length = fixed.smem_len;
    display.width = int(variable.xres);
    display.height = int(variable.yres);
    display.line_length = line;
    display.bytes_per_pixel = bpp == 4 ? 1 : int(bpp / 8);
    display.depth = depth;
    if (bpp == 4) {
        display.vga = device.planarPorts(display.mapped);
        if (!display.vga) return fail("no access to the VGA graphics controller");
    } else if (bpp == 8) {
        load_color_cube(device);
    }
    display.screen_factory = GrScreenContextFactoryFor(int(bpp), depth);
    const int image_format = bpp == 16 ? depth : int(bpp);
    GrSetImageFormat(image_format);
    display.image_factory = GrImageContextFactoryFor(image_format);
    display.framebuffer.pixels = display.mapped + offset;
    display.framebuffer.setSize(display.width, display.height, line);
    display.framebuffer.vga = display.vga.get();
    display.framebuffer.beginDraw = GrBeginDraw;
    display.framebuffer.endDraw = GrEndDraw;
    display.screen.reset(display.screen_factory
                             ? display.screen_factory(display.framebuffer,
                                                      GrRegion(GrRect{0, 0, display.width, display.height}),
                                                      0, 0)
                             : nullptr);
    if (!display.screen) return fail("no drawing context for the framebuffer's mode");
    return true;
}

} // namespace

GrKeyboardDevice* GrDisplayKeyboard() {
    return keyboard.load();
}
void GrSetInputHooks(const GrInputHooks& hooks) {
    input_hooks = hooks;
}
const GrInputHooks& GrGetInputHooks() {
    return input_hooks;
}

bool GrOpenDisplay(int& width, int& height, int& depth, int) {
    if (display.open) return false;
    display.gui_thread = pthread_self();
    if (!open_framebuffer()) return false;
    display.open = true;
    GrSetDisplayActive(true);
    display.screen->setForeground(0);
    display.screen->fillRegion(GrRegion(GrRect{0, 0, display.width, display.height}));
    GrInitRootWindow(display.width, display.height);
    // The wake-up pipe exists before any thread may wake the loop, and starts empty.
    GrDrainWakePipe();
    if (!fatal_installed) {
        for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
            install_handler(fatal_signals[i], restore_console_from_signal, &saved_fatal[i]);
        fatal_installed = true;
    }
    static const bool at_exit = std::atexit(restore_at_exit) == 0;
    (void)at_exit;
    install_handler(SIGUSR2, GrVtSwitchHandler, nullptr);
    // The keyboard first: it puts the console into graphics mode, and gpm repeats only what comes
    // while the console is in graphics mode, such as the tablet position the mouse's start sends.
    if (input_hooks.openKeyboard) keyboard = input_hooks.openKeyboard();
    if (input_hooks.startMouse) input_hooks.startMouse();
    install_handler(SIGUSR1, empty_handler, nullptr);
    GrLockDisplay();
    if (display.vga) {
        display.vga->setRegister(GrVgaEnableSetReset, 0x0F);
        display.vga->setRegister(GrVgaFunction, 0);
        display.vga->setRegister(GrVgaMode, 0);
    }
    width = display.width;
    height = display.height;
    depth = display.depth;
    return true;
}

void GrCloseDisplay() {
    if (!display.open) return;
    // Only the thread holding the GUI lock from the open may close; another (an exit from a
    // worker) leaves the display to the process's end rather than pull it from under the GUI thread.
    if (!pthread_equal(pthread_self(), display.gui_thread)) {
        if (GrKeyboardDevice* k = keyboard.exchange(nullptr)) k->restoreFromSignal();
        return;
    }
    display.open = false;
    // The reader thread draws the pointer: it stops before the framebuffer goes.
    if (input_hooks.stopMouse) input_hooks.stopMouse();
    // While another console shows, the screen is not ours to clear.
    if (GrDisplayActive()) {
        display.screen->setForeground(0);
        display.screen->resetClip();
        display.screen->fillRegion(GrRegion(GrRect{0, 0, display.width, display.height}));
    }
    close_keyboard();
    GrResetConsoleSwitch();
    release_mapping();
    if (fatal_installed) {
        for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
            sigaction(fatal_signals[i], &saved_fatal[i], nullptr);
        fatal_installed = false;
    }
    // The GUI lock is a static mutex that lives on: the open's hold is given back, never destroyed.
    GrUnlockDisplay(false);
}

bool GrDisplayOpen() {
    return display.open;
}

void GrBeep() {
    std::fputc(7, stdout);
    std::fflush(stdout);
}

void GrHalt() {
    int ignored = std::system("halt");
    (void)ignored;
}

bool GrAlwaysFalse1() {
    return false;
}
bool GrAlwaysFalse2() {
    return false;
}

int GrScreenWidth() {
    return display.width;
}
int GrScreenHeight() {
    return display.height;
}
int GrColorDepth() {
    return display.depth;
}
int GrBytesPerPixel() {
    return display.bytes_per_pixel;
}
std::size_t GrLineLength() {
    return display.line_length;
}
uint8_t* GrFramebufferBase() {
    return display.framebuffer.pixels;
}
GrFramebuffer& GrScreenFramebuffer() {
    return display.framebuffer;
}
GrContext* GrScreenContext() {
    return display.screen.get();
}
GrScreenContextFactory GrScreenFactory() {
    return display.screen_factory;
}
GrImageContextFactory GrImageFactory() {
    return display.image_factory;
}
pthread_t GrGuiThread() {
    return display.gui_thread;
}

GrContext* GrCreateScreenContext(const GrRegion& clip, int x, int y) {
    if (!display.screen_factory) return nullptr;
    return display.screen_factory(display.framebuffer, clip, x, y);
}

bool GrReadScreen(uint8_t* rgb) {
    if (!display.screen) return false;
    GrImage image;
    if (!image.create(display.width, display.height, 0)) return false;
    // Inside a draw guard (the pointer hidden, the drawing lock held), unless another console shows:
    // the lock is kept for it then.
    const GrRect screen{0, 0, display.width, display.height};
    const bool guard = GrDisplayActive();
    if (guard) GrBeginDraw(GrRegion(screen));
    display.screen->getImage(screen, image, 0, 0);
    if (guard) GrEndDraw();
    image.getPixels(rgb, 3);
    return true;
}

bool GrScreenshot() {
    return GrScreenshotTo(std::getenv("WIPER_SCREENSHOT"));
}

bool GrScreenshotTo(const char* path) {
    if (!path || !*path || !display.screen) return false;
    std::vector<uint8_t> rgb(std::size_t(display.width) * std::size_t(display.height) * 3);
    return GrReadScreen(rgb.data()) && GrWritePng(path, display.width, display.height, rgb.data());
}
