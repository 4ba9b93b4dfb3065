// Opens the display over a memory framebuffer for a test and closes it after: the device is handed
// to the display directly, so no test depends on the environment or touches a real framebuffer.
#pragma once

#include "gr/display.h"
#include "gr/framebuffer_device.h"
#include "gr/input_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The memory device the next open will use; null when the description is not a valid mode.
inline GrMemoryFramebuffer* UseMemoryDisplay(const std::string& spec) {
    fb_fix_screeninfo fixed;
    fb_var_screeninfo variable;
    if (!GrDescribeMemoryDisplay(spec, fixed, variable)) return nullptr;
    auto device = std::make_unique<GrMemoryFramebuffer>(fixed, variable);
    GrMemoryFramebuffer* raw = device.get();
    GrUseFramebufferDevice(std::move(device));
    return raw;
}

class MemoryDisplay : public ::testing::Test {
protected:
    // Opens WIDTHxHEIGHTxDEPTH with no input devices.
    void open(const std::string& mode) {
        GrSetInputHooks(GrInputHooks{});
        device_ = UseMemoryDisplay("memory:" + mode);
        ASSERT_NE(device_, nullptr);
        int w = 0, h = 0, d = 0;
        ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
    }
    void TearDown() override {
        GrCloseDisplay();
        GrSetInputHooks(GrInputHooks{});
    }
    GrMemoryFramebuffer* device_ = nullptr;
};
