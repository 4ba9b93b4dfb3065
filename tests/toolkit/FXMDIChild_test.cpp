// Framed windows driven as the user drives them, through the dispatcher on a memory display:
// moving and resizing with the outline (final rectangles, nothing left on the screen), the drag
// ended by a lost grab, hiding or destroying the frame, double clicks, the title buttons, pointer
// shapes over the hit areas, and the state changes with the placements they remember.
#include "tests/toolkit/mdi_fixture.h"

#include "toolkit/FXMDIButton.h"

#include <string>

namespace {

std::string str(const FXRectangle& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + ")";
}
std::string rectOf(const FXWindow* w) {
    return str({FXshort(w->getX()), FXshort(w->getY()), FXshort(w->getWidth()), FXshort(w->getHeight())});
}

// Screen rows that differ between two pictures of a 32-bit screen of width W.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

TEST_F(MDIFrames, DraggingTheTitleMovesTheFrameAndLeavesNoOutline) {
    open();
    FXMDIChild* f = frame("Move me", 20, 30, 200, 120);
    const std::vector<uint8_t> before = screen();
    // (20 + 60, 30 + 12): on the title, away from the buttons.
    press(80, 42);
    settle();
    EXPECT_EQ(f->getDragAction(), FXMDIChild::DRAG_TITLE);
    // Within the drag threshold nothing is drawn yet.
    move(81, 42);
    settle();
    EXPECT_EQ(differingPixels(before, screen()), 0);
    move(120, 70);
    settle();
    EXPECT_EQ(f->getDragAction(), FXMDIChild::DRAG_TITLE | FXMDIChild::DRAG_INVERTED);
    EXPECT_GT(differingPixels(before, screen()), 0) << "the outline shows where the frame will go";
    move(130, 80);
    release(130, 80);
    settle();
    EXPECT_EQ(rectOf(f), "(70,68,200,120)");
    EXPECT_EQ(f->getDragAction(), 0);
    const std::vector<uint8_t> after = screen();
    EXPECT_EQ(differingPixels(after, repainted()), 0) << "no trace of the outline";
}

}  // namespace
