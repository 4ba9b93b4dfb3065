// The screen picker: arming by a first press, the crosshair while armed, motion reports with
// screen positions, and exactly one command carrying the second press's position; pressed by key
// it acts as a click where the pointer stands, and never sends anything but a real position.
#include "gr/mouse.h"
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
            // A plain button's command carries the number 1, no position: counted, never read.
            if (reinterpret_cast<uintptr_t>(data) < 4096) {
                ++test->noPosition;
                return 1;
            }
            const FXshort* xy = static_cast<const FXshort*>(data);
            test->recorded.push_back({type, {xy[0], xy[1]}});
            return 1;
        }
    };
    std::vector<std::pair<FXuint, std::pair<int, int>>> recorded;
    int noPosition = 0;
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

// Space, Return, keypad Enter and the mnemonic press the picker as a click where the pointer stands:
// the first arms it, the second picks the pointer's place. Whatever the key, the target only ever
// hears a real position (a command with the plain button's number 1 in place of a position crashed
// the colour selector, which reads the screen there).
TEST_F(PickerTest, AKeyPressesThePickerAsAClickWhereThePointerIs) {
    const FXint KEY_space = 0x20, KEY_KP_Space = 0xFF80;
    const struct {
        const char* what;
        FXint code; // 0: the mnemonic (hot key) of the label
    } keys[] = {{"Space", KEY_space},   {"Return", KEY_Return}, {"keypad Enter", KEY_KP_Enter},
                {"keypad Space", KEY_KP_Space}, {"the mnemonic", 0}};
    auto* p = place(new FXPicker(shell, FXWString(u"&Pick"), nullptr, &target, 9), 10, 10, 60, 24);
    auto tap = [&](FXint code) {
        if (code == 0) {
            hotkey(p, SEL_KEYPRESS);
            hotkey(p, SEL_KEYRELEASE);
        } else {
            key(p, SEL_KEYPRESS, code);
            key(p, SEL_KEYRELEASE, code);
        }
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        recorded.clear();
        noPosition = 0;
        GrTheMouse().queue(GrPointerMotion, 7, 40, 30);
        tap(k.code);
        EXPECT_EQ(p->getState(), STATE_DOWN) << "the first press arms the picker";
        EXPECT_TRUE(p->grabbed());
        EXPECT_TRUE(recorded.empty());
        GrTheMouse().queue(GrPointerMotion, 7, 201, 77);
        tap(k.code);
        EXPECT_EQ(p->getState(), STATE_UP);
        EXPECT_FALSE(p->grabbed());
        const std::vector<std::pair<int, int>> picked = {{201, 77}};
        EXPECT_EQ(positions(SEL_COMMAND), picked) << "the second press picks where the pointer is";
        EXPECT_EQ(noPosition, 0) << "a message without a position reached the target";
    }
}

// Keys held down repeat their presses: only a press and its release count, once; other keys and a
// disabled picker do nothing.
TEST_F(PickerTest, RepeatedPressesOtherKeysAndADisabledPickerDoNothingMore) {
    auto* p = place(new FXPicker(shell, FXWString(u"Pick"), nullptr, &target, 9), 10, 10, 60, 24);
    GrTheMouse().queue(GrPointerMotion, 7, 50, 60);
    for (int i = 0; i < 3; ++i) key(p, SEL_KEYPRESS, KEY_Return);
    key(p, SEL_KEYRELEASE, KEY_Return);
    EXPECT_EQ(p->getState(), STATE_DOWN);
    for (int i = 0; i < 3; ++i) key(p, SEL_KEYPRESS, KEY_Return);
    key(p, SEL_KEYRELEASE, KEY_Return);
    EXPECT_EQ(p->getState(), STATE_UP);
    EXPECT_EQ(positions(SEL_COMMAND).size(), 1u);
    EXPECT_EQ(key(p, SEL_KEYPRESS, 'a'), 0);
    EXPECT_EQ(key(p, SEL_KEYRELEASE, 'a'), 0);
    p->disable();
    EXPECT_EQ(key(p, SEL_KEYPRESS, KEY_Return), 0);
    key(p, SEL_KEYRELEASE, KEY_Return);
    EXPECT_EQ(p->getState(), STATE_UP);
    EXPECT_EQ(positions(SEL_COMMAND).size(), 1u);
    EXPECT_EQ(noPosition, 0);
}

} // namespace
