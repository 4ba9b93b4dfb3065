// An application on a memory display with its fonts and cursors created, for the drawing tests:
// the display's framebuffer is handed to the graphics layer directly, and the font file the build
// generated is loaded into the layer's font container.
#pragma once

#include "gr/context.h"
#include "gr/display.h"
#include "gr/image.h"
#include "tests/gr/memory_display.h"
#include "tests/gr/test_font.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDrawable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A drawable over an image of the screen's pixel format, for drawing without a window.
class ImageDrawable : public FXDrawable {
public:
    ImageDrawable(FXApp* a, int w, int h) : FXDrawable(a, w, h) {
        image.create(w, h, 0);
        xid = &image;
    }
    ~ImageDrawable() override { xid = nullptr; }
    GrContext* getContext() override { return image.createContext(); }
    void releaseContext(GrContext* context) override { delete context; }

    // Every pixel as a colour word.
    std::vector<uint32_t> pixels() {
        std::vector<uint8_t> bytes(size_t(image.width) * size_t(image.height) * 4);
        image.getPixels(bytes.data(), 4);
        std::vector<uint32_t> out(bytes.size() / 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | uint32_t(bytes[4 * i + 2]) << 16;
        return out;
    }
    uint32_t at(int x, int y) { return pixels()[size_t(y) * size_t(image.width) + size_t(x)]; }

    GrImage image;
};

class DrawingApp : public ::testing::Test {
protected:
    // WIDTHxHEIGHTxDEPTH.
    void open(const std::string& mode) {
        GrSetInputHooks(GrInputHooks{});
        ASSERT_NE(UseMemoryDisplay("memory:" + mode), nullptr);
        ASSERT_TRUE(load_test_font());
        app = std::make_unique<FXApp>(FXWString(u"DrawingTest"), FXWString(u"Wiper"));
        app->openDisplay();
        app->create();
    }
    void TearDown() override {
        app.reset();
        GrCloseDisplay();
        GrSetInputHooks(GrInputHooks{});
    }

    std::unique_ptr<FXApp> app;
};
