// The screen picker: arming by a first press, the crosshair while armed, motion reports with
// screen positions, and exactly one command carrying the second press's position.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXCursor.h"
#include "toolkit/FXPicker.h"

namespace {

class PickerTest : public ControlsTest {
protected:
    long at(FXWindow* w, FXuint type, FXint rx, FXint ry) { return sendAtRoot(w, type, rx, ry); }
    // The screen positions of every message of that type, in order.
    std::vector<std::pair<int, int>> positions(FXuint type) const {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : recorded)
            if (m.first == type) out.push_back(m.second);
        return out;
    }
    // Copies the position when it arrives: the pair is valid during the call only.
    struct Target : FXObject {
        explicit Target(PickerTest* t) : test(t) {}
        PickerTest* test;
        long handle(FXObject*, FXSelector sel, void* data) override {
            const FXuint type = FXSELTYPE(sel);
            if (type != SEL_CHANGED && type != SEL_COMMAND) return 0;
            const FXshort* xy = static_cast<const FXshort*>(data);
            test->recorded.push_back({type, {xy[0], xy[1]}});
            return 1;
        }
    };
    std::vector<std::pair<FXuint, std::pair<int, int>>> recorded;
    Target target{this};
};

TEST_F(PickerTest, ArmMoveAndPickReportsScreenPositions) {
    auto* p = place(new FXPicker(shell, FXWString(u"Pick"), nullptr, &target, 9), 10, 10, 60, 24);
    EXPECT_EQ(p->getDragCursor(), app->getDefaultCursor(DEF_CROSSHAIR_CURSOR));
    // Motion before arming is not handled.
    EXPECT_EQ(at(p, SEL_MOTION, 5, 5), 0);
    EXPECT_EQ(at(p, SEL_LEFTBUTTONPRESS, 12, 12), 1);
    EXPECT_EQ(p->getState(), STATE_DOWN);
    EXPECT_TRUE(p->grabbed());
    // The release neither disarms nor commands.
    EXPECT_EQ(at(p, SEL_LEFTBUTTONRELEASE, 12, 12), 0);
    EXPECT_EQ(p->getState(), STATE_DOWN);
    EXPECT_EQ(at(p, SEL_MOTION, 100, 50), 1);
    EXPECT_EQ(at(p, SEL_MOTION, 250, 190), 1);
    EXPECT_EQ(at(p, SEL_LEFTBUTTONPRESS, 300, 7), 1);
    EXPECT_EQ(p->getState(), STATE_UP);
    EXPECT_FALSE(p->grabbed());
    const std::vector<std::pair<int, int>> moved = {{100, 50}, {250, 190}};
    EXPECT_EQ(positions(SEL_CHANGED), moved);
    const std::vector<std::pair<int, int>> picked = {{300, 7}};
    EXPECT_EQ(positions(SEL_COMMAND), picked);
    // Disarmed again: motion is not handled.
    EXPECT_EQ(at(p, SEL_MOTION, 5, 5), 0);
}

TEST_F(PickerTest, PositionsAreTruncatedToSixteenBits) {
    auto* p = place(new FXPicker(shell, FXWString(u"Pick"), nullptr, &target, 9), 10, 10, 60, 24);
    at(p, SEL_LEFTBUTTONPRESS, 1, 1);
    at(p, SEL_LEFTBUTTONPRESS, 65536 + 3, -2);
    const std::vector<std::pair<int, int>> picked = {{3, -2}};
    EXPECT_EQ(positions(SEL_COMMAND), picked);
}

TEST_F(PickerTest, DisabledPickerDoesNothing) {
    auto* p = place(new FXPicker(shell, FXWString(u"Pick"), nullptr, &target, 9), 10, 10, 60, 24);
    p->disable();
    EXPECT_EQ(at(p, SEL_LEFTBUTTONPRESS, 12, 12), 0);
    EXPECT_EQ(p->getState(), STATE_UP);
    EXPECT_FALSE(p->grabbed());
    EXPECT_TRUE(recorded.empty());
}

} // namespace
