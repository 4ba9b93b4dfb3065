// Dragging a toolbar by its grip over the memory display: the inverted outline on the screen, and
// a floating shell deleted in the middle of the drag.
#include "gr/display.h"
#include "tests/toolkit/live_app.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXToolbar.h"
#include "toolkit/FXToolbarGrip.h"
#include "toolkit/FXToolbarShell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plain leaf of a fixed size, drawn in the back colour.
class Box : public FXWindow {
public:
    Box(FXComposite* p, FXint w, FXint h) : FXWindow(p, 0), w_(w), h_(h) { flags |= FLAG_SHOWN | FLAG_ENABLED; }
    FXint getDefaultWidth() override { return w_; }
    FXint getDefaultHeight(FXint) override { return h_; }

private:
    FXint w_, h_;
};

class ToolbarDrag : public LiveApp {
protected:
    void SetUp() override {
        open("200x150x32");
        // The main window over the top of the screen, the desktop (where the floating shell's frame
        // goes) below it.
        main = new FXShell(app.get(), 0, 0, 0, 200, 80);
        dock = new FXPacker(main, 0, 0, 0, 200, 80, 0, 0, 0, 0, 0, 0);
        floating = new FXToolbarShell(main);
        bar = new FXToolbar(dock, floating, LAYOUT_SIDE_TOP | LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        grip = new FXToolbarGrip(bar, bar, FXToolbar::ID_TOOLBAR_GRIP, TOOLBARGRIP_DOUBLE);
        new Box(bar, 30, 20);
        new Box(dock, 10, 10);
        main->create();
        floating->create();
        main->show();
        dock->position(0, 0, 200, 80);
        settle();
    }
    void TearDown() override {
        delete floating;
        delete main;
        close();
    }
    std::vector<uint8_t> screen() {
        std::vector<uint8_t> rgb(200 * 150 * 3);
        EXPECT_TRUE(GrReadScreen(rgb.data()));
        return rgb;
    }
    // The bytes of one screen row from x0 to x1 (exclusive).
    static std::vector<uint8_t> row(const std::vector<uint8_t>& rgb, int y, int x0, int x1) {
        return std::vector<uint8_t>(rgb.begin() + (y * 200 + x0) * 3, rgb.begin() + (y * 200 + x1) * 3);
    }

    FXShell* main = nullptr;
    FXPacker* dock = nullptr;
    FXToolbarShell* floating = nullptr;
    FXToolbar* bar = nullptr;
    FXToolbarGrip* grip = nullptr;
};

TEST_F(ToolbarDrag, DraggingDrawsAnOutlineThatTheDropErases) {
    std::vector<uint8_t> before = screen();
    FXint gx = 0, gy = 0;
    rootOf(grip, 2, 2, gx, gy);
    pointer(RAW_MOTION, gx, gy);
    pointer(RAW_LEFT_PRESS, gx, gy);
    EXPECT_EQ(app->getMouseGrabWindow(), grip);
    // Far from every edge: the outline of the toolbar's own size, the grip's point under the pointer.
    pointer(RAW_MOTION, gx + 60, gy + 120);
    pointer(RAW_MOTION, gx + 61, gy + 120);
    FXRectangle outline = bar->getDragOutline();
    EXPECT_EQ(outline, FXRectangle(61, 120, 200, bar->getHeight()));
    EXPECT_FALSE(bar->dragDocks());
    std::vector<uint8_t> during = screen();
    EXPECT_NE(row(during, 120, 70, 150), row(before, 120, 70, 150));
    pointer(RAW_LEFT_RELEASE, gx + 61, gy + 120);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    // Erased: what is there now is what the windows painted (the shell covers the rest).
    EXPECT_EQ(row(screen(), 120, 120, 190), row(before, 120, 120, 190));
    EXPECT_FALSE(bar->isDocked());
    EXPECT_EQ(floating->getX(), 61);
    EXPECT_EQ(floating->getY(), 120);
    EXPECT_TRUE(floating->shown());
}

TEST_F(ToolbarDrag, AShellDeletedInTheMiddleOfTheDragLeavesNoOutlineAndNoGrab) {
    bar->undock();
    floating->move(20, 90);
    settle();
    ASSERT_EQ(bar->getParent(), floating);
    std::vector<uint8_t> before = screen();
    FXint gx = 0, gy = 0;
    rootOf(grip, 2, 2, gx, gy);
    pointer(RAW_MOTION, gx, gy);
    pointer(RAW_LEFT_PRESS, gx, gy);
    pointer(RAW_MOTION, gx + 40, gy - 60);
    pointer(RAW_MOTION, gx + 41, gy - 60);
    FXRectangle outline = bar->getDragOutline();
    ASSERT_GT(outline.w, 0);
    FXint y = outline.y;
    // The outline's top edge, away from the shell, which goes with the toolbar.
    FXint x0 = outline.x + 5, x1 = outline.x + outline.w - 5;
    ASSERT_NE(row(screen(), y, x0, x1), row(before, y, x0, x1));
    delete floating;
    floating = nullptr;
    settle();
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_EQ(row(screen(), y, x0, x1), row(before, y, x0, x1));
}

TEST_F(ToolbarDrag, AShellDeletedWhileTheDockedToolbarIsDraggedLeavesItDocked) {
    FXint gx = 0, gy = 0;
    rootOf(grip, 2, 2, gx, gy);
    pointer(RAW_MOTION, gx, gy);
    pointer(RAW_LEFT_PRESS, gx, gy);
    pointer(RAW_MOTION, gx + 60, gy + 70);
    delete floating;
    floating = nullptr;
    EXPECT_EQ(bar->getWetDock(), nullptr);
    pointer(RAW_MOTION, gx + 61, gy + 70);
    pointer(RAW_LEFT_RELEASE, gx + 61, gy + 70);
    EXPECT_TRUE(bar->isDocked());
    EXPECT_EQ(bar->getParent(), dock);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
}

} // namespace
