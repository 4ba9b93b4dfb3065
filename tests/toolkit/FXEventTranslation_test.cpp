// Filling the event record from raw events: click counts by time, distance and button, the drag
// threshold, button bits, the modifier-tap bit, key text and clamped rectangles.
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXEventTranslation.h"

#include <gtest/gtest.h>

namespace {

// One step of a pointer script: raw code, root position, time stamp.
struct Step {
    FXuint raw;
    FXint x, y;
    // Steps that give no time all carry 0, so their presses are 0 apart and count as quick.
    FXuint time = 0;
};

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<FXint> counts; // click count after each press
};

// Runs the steps through a window at (10, 20), drag delta 6, click speed 400.
std::vector<FXint> click_counts(const std::vector<Step>& steps) {
    // One record serves the whole script because the click count depends on what earlier steps
    // left in it. The raw event is made anew for each step, so nothing leaks through that side.
    FXEvent event;
    std::vector<FXint> counts;
    for (const Step& s : steps) {
        FXRawEvent raw;
        raw.type = s.raw;
        raw.rootX = s.x;
        raw.rootY = s.y;
        raw.time = s.time;
        if (s.raw == RAW_MOTION) {
            fxtranslatemotion(event, raw, 10, 20, 6);
            // Moves the last pointer position forward after each motion, as part of driving the
            // script. It comes after the translation, which therefore still sees the previous
            // position.
            event.last_x = event.win_x;
            event.last_y = event.win_y;
        } else if (s.raw == RAW_LEFT_PRESS || s.raw == RAW_MIDDLE_PRESS || s.raw == RAW_RIGHT_PRESS) {
            fxtranslatepress(event, raw, 10, 20, 400);
            counts.push_back(event.click_count);
        } else {
            fxtranslaterelease(event, raw, 10, 20);
        }
    }
    return counts;
}

} // namespace

TEST(FXEventTranslation, ClickCountsByTimeDistanceAndButton) {
    const Step l{RAW_LEFT_PRESS, 50, 50}, lr{RAW_LEFT_RELEASE, 50, 50};
    // The limits are tested from both sides. Moving from 50 to 56 equals the drag delta of 6 and
    // restarts the count, while (55, 55) is only 5 away on each axis and keeps it, although the
    // diagonal is about 7.1. A gap of 1400 - 1000 = 400 restarts and 399 counts. The release
    // between those presses carries time 0, so the gap must be measured from press to press. Taken
    // as unsigned, 999 - 1000 is a huge number and thus a long pause.
    const ClickCase cases[] = {
        {"double", {l, lr, l, lr}, {1, 2}},
        {"triple", {l, lr, l, lr, l, lr}, {1, 2, 3}},
        {"middle between restarts",
         {l, lr, {RAW_MIDDLE_PRESS, 50, 50}, {RAW_MIDDLE_RELEASE, 50, 50}, l, lr},
         {1, 1, 1}},
        {"moved the drag delta restarts", {l, lr, {RAW_MOTION, 56, 50}, {RAW_LEFT_PRESS, 56, 50}}, {1, 1}},
        {"moved less keeps counting", {l, lr, {RAW_MOTION, 55, 55}, {RAW_LEFT_PRESS, 55, 55}}, {1, 2}},
        {"pause of the click speed restarts",
         {{RAW_LEFT_PRESS, 50, 50, 1000}, lr, {RAW_LEFT_PRESS, 50, 50, 1400}},
         {1, 1}},
        {"quicker than the click speed counts",
         {{RAW_LEFT_PRESS, 50, 50, 1000}, lr, {RAW_LEFT_PRESS, 50, 50, 1399}},
         {1, 2}},
        {"a clock that wrapped counts as a long pause",
         {{RAW_LEFT_PRESS, 50, 50, 1000}, lr, {RAW_LEFT_PRESS, 50, 50, 999}},
         {1, 1}},
    };
    for (const ClickCase& c : cases)
        EXPECT_EQ(click_counts(c.steps), c.counts) << c.name;
}

TEST(FXEventTranslation, ButtonBitsAndMovedFollowPressesAndReleases) {
    FXEvent event;
    FXRawEvent raw;
    raw.type = RAW_LEFT_PRESS;
    raw.rootX = 40;
    raw.rootY = 60;
    raw.state = SHIFTMASK;
    fxtranslatepress(event, raw, 10, 20, 400);
    // The raw state brings only the shift bit; the translation adds the bit of the button just
    // pressed. Window coordinates are root minus window origin: 40 - 10 = 30 and 60 - 20 = 40.
    EXPECT_EQ(event.state, FXuint(LEFTBUTTONMASK) | SHIFTMASK);
    EXPECT_EQ(event.win_x, 30);
    EXPECT_EQ(event.win_y, 40);
    EXPECT_EQ(event.code, 1);
    raw.type = RAW_MOTION;
    raw.rootX = 100;
    // The raw state now has no bits at all, yet the left button bit must survive the motion.
    // Button bits are carried over in the event record, while shift comes from the raw state and
    // disappears.
    raw.state = 0;
    fxtranslatemotion(event, raw, 10, 20, 6);
    EXPECT_TRUE(event.moved);
    EXPECT_EQ(event.state, FXuint(LEFTBUTTONMASK));
    // A second button while the first is held keeps moved; a lone press clears it.
    raw.type = RAW_RIGHT_PRESS;
    fxtranslatepress(event, raw, 10, 20, 400);
    EXPECT_TRUE(event.moved);
    EXPECT_EQ(event.state, FXuint(LEFTBUTTONMASK) | RIGHTBUTTONMASK);
    // The buttons go up one at a time, each release taking away its own bit, until the state is 0.
    // Only then is the middle press below a lone press that clears moved.
    raw.type = RAW_RIGHT_RELEASE;
    fxtranslaterelease(event, raw, 10, 20);
    raw.type = RAW_LEFT_RELEASE;
    fxtranslaterelease(event, raw, 10, 20);
    EXPECT_EQ(event.state, 0u);
    EXPECT_EQ(event.time, 0u);
    raw.type = RAW_MIDDLE_PRESS;
    fxtranslatepress(event, raw, 10, 20, 400);
    EXPECT_FALSE(event.moved);
    EXPECT_EQ(event.type, FXuint(SEL_MIDDLEBUTTONPRESS));
}

struct TapCase {
    const char* name;
    std::vector<std::pair<FXuint, FXuint>> keys; // raw code, key symbol; motion when keysym is 0
    bool tap_bit_on_last;
};

TEST(FXEventTranslation, AModifierReleasedStraightAfterItsPressCarriesTheTapBit) {
    // The bit needs a modifier key and nothing between its press and release. Another key or a
    // motion cancels it, and a letter never earns it, however directly its release follows.
    const FXuint alt = 0xFFE9;
    const TapCase cases[] = {
        {"alt tapped", {{RAW_KEY_PRESS, alt}, {RAW_KEY_RELEASE, alt}}, true},
        {"alt, x, alt",
         {{RAW_KEY_PRESS, alt}, {RAW_KEY_PRESS, 'x'}, {RAW_KEY_RELEASE, 'x'}, {RAW_KEY_RELEASE, alt}},
         false},
        {"motion between", {{RAW_KEY_PRESS, alt}, {RAW_MOTION, 0}, {RAW_KEY_RELEASE, alt}}, false},
        {"shift tapped", {{RAW_KEY_PRESS, 0xFFE1}, {RAW_KEY_RELEASE, 0xFFE1}}, true},
        {"letter after a press", {{RAW_KEY_PRESS, 'a'}, {RAW_KEY_RELEASE, 'a'}}, false},
    };
    for (const TapCase& c : cases) {
        // The record is shared by all keys of one case, since the release can only be judged by
        // what came before it. Only the state after the last key is checked.
        FXEvent event;
        for (auto [code, keysym] : c.keys) {
            FXRawEvent raw;
            raw.type = code;
            raw.keysym = keysym;
            if (code == RAW_MOTION)
                fxtranslatemotion(event, raw, 0, 0, 6);
            else
                fxtranslatekey(event, raw);
        }
        EXPECT_EQ((event.state & MODIFIERTAPMASK) != 0, c.tap_bit_on_last) << c.name;
    }
}

TEST(FXEventTranslation, KeyTextComesFromUnitsOrFromConsoleBytes) {
    FXEvent event;
    // Leftover text shows that each key event replaces the text, including with an empty one when
    // textCount is 0.
    event.text = w("old");
    FXRawEvent raw;
    raw.type = RAW_KEY_PRESS;
    raw.keysym = 0xE9;
    raw.textCount = 1;
    raw.text[0] = 0xE9;
    fxtranslatekey(event, raw);
    EXPECT_EQ(utf8(event.text), "é");
    raw.textCount = 2;
    // Sets every bit above the low byte, as a sign-extended byte would have. Only the low byte is
    // text here, so the result must be "o", whereas 0xE9 above passes through whole as "é".
    raw.text[0] = -0x100 | 'o';
    raw.text[1] = 'k';
    fxtranslatekey(event, raw);
    EXPECT_EQ(utf8(event.text), "ok");
    raw.textCount = 0;
    fxtranslatekey(event, raw);
    EXPECT_TRUE(event.text.isEmpty());
    raw.textCount = 9; // more than the record holds: the two it has
    raw.text[0] = 'a';
    raw.text[1] = 'b';
    fxtranslatekey(event, raw);
    EXPECT_EQ(utf8(event.text), "ab");
    EXPECT_EQ(event.win_x, 0);
    EXPECT_EQ(event.code, 0xE9);
}

struct RectCase {
    const char* name;
    FXint x1, y1, x2, y2, parent_x, parent_y;
    FXRectangle expected;
};

TEST(FXEventTranslation, RectanglesThatDoNotFitSixteenBitsAreClampedNotWrapped) {
    // Position is taken relative to the parent, size from the two corners: 110 - 100 = 10 and 310
    // - 110 = 200. Each value is clamped on its own, so "far right" keeps its width of 10 while x
    // stops at 32767, and "far left" has its width of 40000 cut to 32767. In "huge" the width
    // doesn't fit 32 bits either, so the subtraction must be done in a wider type before clamping.
    const RectCase cases[] = {
        {"plain", 110, 220, 310, 420, 100, 200, {10, 20, 200, 200}},
        {"far right", 40000, 0, 40010, 10, 0, 0, {32767, 0, 10, 10}},
        {"far left", -40000, 0, 0, 10, 0, 0, {-32768, 0, 32767, 10}},
        {"huge", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, {-32768, -32768, 32767, 32767}},
        {"empty", 5, 5, 5, 5, 0, 0, {5, 5, 0, 0}},
    };
    for (const RectCase& c : cases) {
        FXEvent event;
        FXRawEvent raw;
        raw.type = RAW_WINDOW_CONFIGURED;
        raw.x1 = c.x1;
        raw.y1 = c.y1;
        raw.x2 = c.x2;
        raw.y2 = c.y2;
        fxtranslateconfigure(event, raw, c.parent_x, c.parent_y);
        EXPECT_EQ(event.rect, c.expected) << c.name;
        EXPECT_EQ(event.type, FXuint(SEL_CONFIGURE)) << c.name;
    }
    FXEvent event;
    FXRawEvent raw;
    raw.type = RAW_EXPOSE;
    raw.x1 = 3;
    raw.y1 = 4;
    // The width 100000 - 3 = 99997 is clamped to 32767, while the height is plainly 14 - 4 = 10.
    // There is no parent offset here, so 3 and 4 stay as they are.
    raw.x2 = 100000;
    raw.y2 = 14;
    fxtranslateexpose(event, raw);
    EXPECT_TRUE(event.synthetic);
    EXPECT_EQ(event.rect, (FXRectangle{3, 4, 32767, 10}));
}
