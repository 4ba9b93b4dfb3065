// An application on a memory display with its fonts and cursors created, for the drawing tests:
// the display's framebuffer is handed to the graphics layer directly, and the font file the build
// generated is loaded into the layer's font container.
#pragma once

#include "gr/display.h"
#include "tests/gr/memory_display.h"
#include "tests/gr/test_font.h"
#include "toolkit/FXApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
