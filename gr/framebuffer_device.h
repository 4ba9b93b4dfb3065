// The framebuffer device under the display: the Linux framebuffer ("/dev/fb0", "/dev/fb/0",
// "/devfs/fb/0", under WIPER_SYSROOT) by default, or an in-memory framebuffer that answers the same fixed and variable
// screen information when WIPER_DISPLAY=memory:WIDTHxHEIGHTxDEPTH says so. The substitute is chosen
// only by that variable, never as a fallback.
#pragma once

#include <linux/fb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GrVgaPorts;

class GrFramebufferDevice {
public:
    virtual ~GrFramebufferDevice() = default;
    // The name messages use ("/dev/fb0").
    virtual const char* name() const = 0;
    // The screen information requests; false (errno set) when refused.
    virtual bool readFixed(fb_fix_screeninfo& fixed) = 0;
    virtual bool readVariable(fb_var_screeninfo& variable) = 0;
    // Shows the screen from the offsets in `variable`.
    virtual bool pan(const fb_var_screeninfo& variable) = 0;
    virtual bool setColorMap(const fb_cmap& map) = 0;
    // The whole framebuffer memory, shared, readable and writable; none (errno set) on failure.
    virtual uint8_t* map(std::size_t length) = 0;
    virtual void unmap(uint8_t* memory, std::size_t length) = 0;
    // The graphics controller of the 16-colour planar mode over the mapped memory; none (with a
    // message) when port access is refused.
    virtual std::unique_ptr<GrVgaPorts> planarPorts(uint8_t* memory) = 0;
};

// The machine's framebuffer device, or none when no device node opens; each node tried and the
// system's error for it are then added to `tried` ("/dev/fb0: No such file or directory, ..."). The
// nodes are looked up under WIPER_SYSROOT (files/sysroot.h).
std::unique_ptr<GrFramebufferDevice> GrOpenLinuxFramebuffer(std::string* tried = nullptr);

// A framebuffer in memory that answers like a driver: its fixed and variable information as given,
// pans that are remembered, the last colour map kept, memory of smem_len bytes, and an emulated
// graphics controller in the planar mode.
class GrMemoryFramebuffer final : public GrFramebufferDevice {
public:
    GrMemoryFramebuffer(const fb_fix_screeninfo& fixed, const fb_var_screeninfo& variable);
    ~GrMemoryFramebuffer() override;

    const char* name() const override { return "memory framebuffer"; }
    bool readFixed(fb_fix_screeninfo& fixed) override;
    bool readVariable(fb_var_screeninfo& variable) override;
    bool pan(const fb_var_screeninfo& variable) override;
    bool setColorMap(const fb_cmap& map) override;
    uint8_t* map(std::size_t length) override;
    void unmap(uint8_t* memory, std::size_t length) override;
    std::unique_ptr<GrVgaPorts> planarPorts(uint8_t* memory) override;

    fb_fix_screeninfo fixed;
    fb_var_screeninfo variable;
    bool refusePan = false;
    int pans = 0;
    std::vector<uint16_t> red, green, blue; // the colour map as last set, from its start entry
    unsigned colorMapStart = 0;
    std::vector<uint8_t> memory;
};

// The fixed and variable information a driver gives for a WIDTHxHEIGHTxDEPTH mode (depth 4, 8, 15,
// 16, 24 or 32; width and height 1 to GrMemoryDisplayLimit): field offsets and lengths, line
// length, memory length. False for another text, with the reason in *why when given.
constexpr unsigned GrMemoryDisplayLimit = 8192;
bool GrDescribeMemoryDisplay(const std::string& spec, fb_fix_screeninfo& fixed, fb_var_screeninfo& variable,
                             std::string* why = nullptr);

// The device WIPER_DISPLAY chooses: the memory framebuffer for "memory:WxHxD", the Linux one when
// the variable is not set. None, with `error` saying why, otherwise.
std::unique_ptr<GrFramebufferDevice> GrChooseFramebuffer(std::string& error);
// Tests: the device the next GrOpenDisplay uses instead of choosing one.
void GrUseFramebufferDevice(std::unique_ptr<GrFramebufferDevice> device);

// The framebuffer modes the display draws in, checked by bits per pixel, field offsets and
// lengths: 4 (VGA planes), 8 (colour map), 16 as 5-5-5 or 5-6-5, 24 and 32 as 8-8-8, red highest.
// Answers the colour depth, or 0 with `why` set.
int GrCheckPixelFormat(const fb_fix_screeninfo& fixed, const fb_var_screeninfo& variable, std::string& why);
