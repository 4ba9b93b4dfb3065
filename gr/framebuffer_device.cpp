// The Linux framebuffer device, the memory framebuffer, the choice between them and the check of
// the pixel formats the display draws in.
#include "gr/framebuffer_device.h"

#include "files/sysroot.h"
#include "gr/vga_planes.h"
#include "gr/vga_ports.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Owns the descriptor it is given and closes it when destroyed. The requests report failure
// through errno, as the system calls leave it.
class LinuxFramebuffer final : public GrFramebufferDevice {
public:
    explicit LinuxFramebuffer(int fd) : fd_(fd) {}
    ~LinuxFramebuffer() override { ::close(fd_); }
    const char* name() const override { return "/dev/fb0"; }
    bool readFixed(fb_fix_screeninfo& fixed) override { return ioctl(fd_, FBIOGET_FSCREENINFO, &fixed) == 0; }
    bool readVariable(fb_var_screeninfo& variable) override {
        return ioctl(fd_, FBIOGET_VSCREENINFO, &variable) == 0;
    }
    bool pan(const fb_var_screeninfo& variable) override {
        // The request takes a writable structure and the kernel may write back into it, so the
        // caller's constant one is copied first.
        fb_var_screeninfo copy = variable;
        return ioctl(fd_, FBIOPAN_DISPLAY, &copy) == 0;
    }
    bool setColorMap(const fb_cmap& map) override {
        // Only the structure is copied; its colour arrays are still the caller's and must live
        // through the call.
        fb_cmap copy = map;
        return ioctl(fd_, FBIOPUTCMAP, &copy) == 0;
    }
    uint8_t* map(std::size_t length) override {
        // The mapping is shared so that writes reach the screen memory. Failure is MAP_FAILED, not
        // a null pointer, and is turned into null for the callers.
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    void unmap(uint8_t* memory, std::size_t length) override { munmap(memory, length); }
    std::unique_ptr<GrVgaPorts> planarPorts(uint8_t* memory) override {
        auto ports = std::make_unique<GrVgaHardware>(memory);
        if (!ports->open()) {
            std::perror("GRAPHAPI: ioperm");
            return nullptr;
        }
        return ports;
    }

private:
    int fd_;
};

// Set by GrUseFramebufferDevice and taken by the next GrChooseFramebuffer.
std::unique_ptr<GrFramebufferDevice> next_device;

bool field_is(const fb_bitfield& f, unsigned offset, unsigned length) {
    return f.offset == offset && f.length == length && f.msb_right == 0;
}

} // namespace

std::unique_ptr<GrFramebufferDevice> GrOpenLinuxFramebuffer(std::string* tried) {
    // The first node that opens wins, and the later names are then not tried.
    for (const char* name : {"/dev/fb0", "/dev/fb/0", "/devfs/fb/0"}) {
        const std::string path = sysroot_path(name);
        // Opened for reading and writing because the shared mapping asks for both.
        int fd = open_tree_node(path, O_RDWR);
        if (fd >= 0) return std::make_unique<LinuxFramebuffer>(fd);
        if (tried) {
            // Saved before the strings are built, since an allocation there may change errno.
            const int error = errno;
            *tried += (tried->empty() ? "" : ", ") + path + ": " + std::strerror(error);
        }
    }
    return nullptr;
}

// No memory is held yet; the first map call provides it.
GrMemoryFramebuffer::GrMemoryFramebuffer(const fb_fix_screeninfo& f, const fb_var_screeninfo& v)
    : fixed(f), variable(v) {}

GrMemoryFramebuffer::~GrMemoryFramebuffer() = default;

bool GrMemoryFramebuffer::readFixed(fb_fix_screeninfo& f) {
    f = fixed;
    return true;
}

bool GrMemoryFramebuffer::readVariable(fb_var_screeninfo& v) {
    v = variable;
    return true;
}

bool GrMemoryFramebuffer::pan(const fb_var_screeninfo& v) {
    // Refused pans are counted too.
    ++pans;
    // The visible size comes from the request, the virtual size from the device. With 480 visible
    // lines of 960 virtual ones, offset 480 is accepted and 481 refused.
    if (refusePan || v.xoffset + v.xres > variable.xres_virtual ||
        v.yoffset + v.yres > variable.yres_virtual) {
        errno = EINVAL;
        return false;
    }
    // Only the offsets are taken over; other changes in the request have no effect.
    variable.xoffset = v.xoffset;
    variable.yoffset = v.yoffset;
    return true;
}

bool GrMemoryFramebuffer::setColorMap(const fb_cmap& map) {
    // All three colours are required, and the entries must end within 256: start 16 with 240
    // entries just fits.
    if (!map.red || !map.green || !map.blue || map.start + map.len > 256) {
        errno = EINVAL;
        return false;
    }
    // The kept arrays begin at this entry, so element 0 of each is the colour of entry `start`.
    colorMapStart = map.start;
    red.assign(map.red, map.red + map.len);
    green.assign(map.green, map.green + map.len);
    blue.assign(map.blue, map.blue + map.len);
    return true;
}

uint8_t* GrMemoryFramebuffer::map(std::size_t length) {
    // A shorter length than the whole memory is accepted, but the buffer still gets its full size.
    if (length == 0 || length > fixed.smem_len) {
        errno = EINVAL;
        return nullptr;
    }
    // Memory given before keeps what it holds, as video memory does.
    if (memory.size() != fixed.smem_len) memory.assign(fixed.smem_len, 0);
    return memory.data();
}

void GrMemoryFramebuffer::unmap(uint8_t*, std::size_t) {
    // Pointers from map are invalid after this, and the next map starts again from zeros because
    // the size no longer matches.
    memory = {};
}

std::unique_ptr<GrVgaPorts> GrMemoryFramebuffer::planarPorts(uint8_t*) {
    // The emulated controller is given the memory length, not the mapped pointer.
    return std::make_unique<GrVgaPlanes>(fixed.smem_len);
}

bool GrDescribeMemoryDisplay(const std::string& spec, fb_fix_screeninfo& fixed, fb_var_screeninfo& variable,
                             std::string* why) {
    // Refusals of the text or the size come before the output structures are touched; a refusal
    // over the depth comes after they have been reset.
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    unsigned width = 0, height = 0, depth = 0;
    char tail = 0;
    // sscanf's %u takes a sign too: the digits are checked to be digits first.
    const bool digits_only = spec.find_first_not_of("0123456789x", 7) == std::string::npos;
    // The final %c catches anything after the depth: "memory:640x480x16" converts 3 items, while
    // "memory:640x480x16x" passes the digit check but converts 4 and is refused.
    if (spec.compare(0, 7, "memory:") != 0 || !digits_only ||
        std::sscanf(spec.c_str(), "memory:%ux%ux%u%c", &width, &height, &depth, &tail) != 3)
        return refuse("it is not memory:WIDTHxHEIGHTxDEPTH");
    if (width < 1 || height < 1 || width > GrMemoryDisplayLimit || height > GrMemoryDisplayLimit)
        return refuse("width and height must each be 1 to " + std::to_string(GrMemoryDisplayLimit) +
                      " pixels");
    fixed = fb_fix_screeninfo{};
    variable = fb_var_screeninfo{};
    std::snprintf(fixed.id, sizeof fixed.id, "memory");
    // The virtual size equals the visible one, so there is no spare area to pan into.
    variable.xres = variable.xres_virtual = width;
    variable.yres = variable.yres_virtual = height;
    fixed.type = FB_TYPE_PACKED_PIXELS;
    fixed.visual = FB_VISUAL_TRUECOLOR;
    // Bits a pixel and red, green, blue (offset, length) as the drivers give them.
    struct Format {
        unsigned depth, bpp, visual, fields[6];
    };
    // The depth asked for is not always the bits a pixel: depth 15 is stored in 16 bits, and depth
    // 32 has 24 bits of colour plus the transparency field added below.
    static const Format formats[] = {
        {8, 8, FB_VISUAL_PSEUDOCOLOR, {0, 8, 0, 8, 0, 8}},
        {15, 16, FB_VISUAL_TRUECOLOR, {10, 5, 5, 5, 0, 5}},
        {16, 16, FB_VISUAL_TRUECOLOR, {11, 5, 5, 6, 0, 5}},
        {24, 24, FB_VISUAL_TRUECOLOR, {16, 8, 8, 8, 0, 8}},
        {32, 32, FB_VISUAL_TRUECOLOR, {16, 8, 8, 8, 0, 8}},
    };
    if (depth == 4) {
        // The VGA 16-colour driver: four planes of one bit, a line of width / 8 bytes each.
        if (width % 8) return refuse("at depth 4 the width must be a multiple of 8");
        fixed.type = FB_TYPE_VGA_PLANES;
        fixed.type_aux = FB_AUX_VGA_PLANES_VGA4;
        fixed.visual = FB_VISUAL_PSEUDOCOLOR;
        variable.bits_per_pixel = 4;
        variable.red = variable.green = variable.blue = {0, 4, 0};
        // A width of 640 gives 80 bytes a line in each plane.
        fixed.line_length = width / 8;
    } else {
        const Format* f = nullptr;
        for (const Format& candidate : formats)
            if (candidate.depth == depth) f = &candidate;
        if (!f) return refuse("the depth must be 4, 8, 15, 16, 24 or 32");
        fixed.visual = f->visual;
        variable.bits_per_pixel = f->bpp;
        variable.red = {f->fields[0], f->fields[1], 0};
        variable.green = {f->fields[2], f->fields[3], 0};
        variable.blue = {f->fields[4], f->fields[5], 0};
        if (depth == 32) variable.transp = {24, 8, 0};
        // A width of 640 gives 1280 bytes at depth 15 or 16 and 1920 at depth 24. The largest line
        // is 8192 * 4 = 32768 bytes, and times 8192 lines that is 268435456, so the memory size
        // below fits in 32 bits.
        fixed.line_length = width * (f->bpp / 8);
    }
    // Drivers round the memory up to whole pages.
    fixed.smem_len = (fixed.line_length * height + 4095) / 4096 * 4096;
    fixed.smem_start = 0xE0000000;
    variable.activate = FB_ACTIVATE_NOW;
    variable.height = variable.width = 0xFFFFFFFF; // size in millimetres unknown
    return true;
}

std::unique_ptr<GrFramebufferDevice> GrChooseFramebuffer(std::string& error) {
    // The move leaves the pointer empty, so a preset device serves one call and the choice then
    // goes back to the environment.
    if (next_device) return std::move(next_device);
    const char* spec = std::getenv("WIPER_DISPLAY");
    // An empty variable counts as not set.
    if (!spec || !*spec) {
        std::string tried;
        auto device = GrOpenLinuxFramebuffer(&tried);
        if (!device)
            error = "no framebuffer device could be opened (" + tried +
                    "); the program draws on the Linux framebuffer: the display's framebuffer driver must be "
                    "loaded, or the machine booted with a graphics mode";
        return device;
    }
    fb_fix_screeninfo fixed;
    fb_var_screeninfo variable;
    std::string why;
    // A refused text ends with an error instead of turning to the Linux device, so a mistyped
    // setting does not draw on the real screen.
    if (!GrDescribeMemoryDisplay(spec, fixed, variable, &why)) {
        error = std::string("WIPER_DISPLAY=") + spec + " is refused: " + why +
                " (memory:WIDTHxHEIGHTxDEPTH; depth 4, 8, 15, 16, 24 or 32; width and height 1 to " +
                std::to_string(GrMemoryDisplayLimit) + ", the width a multiple of 8 at depth 4)";
        return nullptr;
    }
    return std::make_unique<GrMemoryFramebuffer>(fixed, variable);
}

void GrUseFramebufferDevice(std::unique_ptr<GrFramebufferDevice> device) {
    // A device set earlier and not yet taken is destroyed here; passing none withdraws it.
    next_device = std::move(device);
}

int GrCheckPixelFormat(const fb_fix_screeninfo& fixed, const fb_var_screeninfo& v, std::string& why) {
    const unsigned bpp = v.bits_per_pixel;
    // Planar mode is settled first, because the packed-pixel test below would refuse it.
    if (bpp == 4) {
        if (fixed.type != FB_TYPE_VGA_PLANES) {
            why = "4 bits a pixel only on the VGA planar framebuffer";
            return 0;
        }
        return 4;
    }
    if (fixed.type != FB_TYPE_PACKED_PIXELS) {
        why = "the framebuffer does not keep packed pixels";
        return 0;
    }
    if (bpp == 8) {
        // The colour cube goes into the colour map: a fixed 8-bit palette would show wrong colours.
        if (fixed.visual != FB_VISUAL_PSEUDOCOLOR) {
            why = "8 bits a pixel without a settable colour map";
            return 0;
        }
        return 8;
    }
    if (fixed.visual != FB_VISUAL_TRUECOLOR && fixed.visual != FB_VISUAL_DIRECTCOLOR) {
        why = "the framebuffer is not a true-colour one";
        return 0;
    }
    // The depth is the sum of the colour lengths, not the bits a pixel: 5 + 5 + 5 = 15 and 5 + 6 +
    // 5 = 16 both come with 16 bits, and a 32-bit mode answers 24 since transparency is not
    // counted.
    const int depth = int(v.red.length + v.green.length + v.blue.length);
    bool ok = false;
    // The sum alone does not tell the order of the colours: a mode with blue highest also adds up
    // to 24, and the offsets are what rule it out.
    if (bpp == 16 && depth == 15)
        ok = field_is(v.red, 10, 5) && field_is(v.green, 5, 5) && field_is(v.blue, 0, 5);
    else if (bpp == 16 && depth == 16)
        ok = field_is(v.red, 11, 5) && field_is(v.green, 5, 6) && field_is(v.blue, 0, 5);
    else if ((bpp == 24 || bpp == 32) && depth == 24)
        ok = field_is(v.red, 16, 8) && field_is(v.green, 8, 8) && field_is(v.blue, 0, 8);
    if (!ok) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "unsupported pixel format: %u bits a pixel, red %u+%u, green %u+%u, blue %u+%u", bpp,
                      v.red.offset, v.red.length, v.green.offset, v.green.length, v.blue.offset,
                      v.blue.length);
        why = text;
        return 0;
    }
    return depth;
}
