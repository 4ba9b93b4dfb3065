// An icon-list cell's text wrapping and placement in each display mode, over a font of fixed
// metrics (6 pixels a character, 10 high), as tables.
#include "tests/toolkit/controls_fixture.h"
#include "tests/toolkit/fixed_font.h"

#include "widgets/FXQIconItemText.h"

#include <string>
#include <vector>

namespace {

// The base fixture goes up first because the font is built from its app. TearDown runs in reverse,
// so the font is deleted before the base is taken down.
class IconItemTextTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        font = new FixedFont(app);
    }
    void TearDown() override {
        delete font;
        ControlsTest::TearDown();
    }
    FixedFont* font = nullptr;
};

TEST_F(IconItemTextTest, WrappingKeepsLinesAndCutsWithDots) {
    struct Case {
        const char* what;
        const char16_t* text;
        FXint maxLines, w;
        FXint result;
        bool truncated;
        // A flat list of triples, so line n starts at index 3n. The end is exclusive, and the
        // width includes the dots when the line is cut.
        std::vector<FXint> lines;  // first, end, width per line
    };
    // The result is the widest line. In "one two three" at 40 pixels, "one two" needs 42, so the
    // first line ends after "one" (18). The second is the last allowed and must leave 18 for the
    // dots: 22 pixels hold three characters, giving 18 + 18 = 36. The space or newline at a break
    // belongs to neither line, hence the second start at 4.
    const Case cases[] = {
        {"empty", u"", 2, 100, 0, false, {}},
        {"fits", u"abc", 2, 100, 18, false, {0, 3, 18}},
        {"two words on two lines", u"hello world", 2, 40, 30, false, {0, 5, 30, 6, 11, 30}},
        {"more than two lines", u"one two three", 2, 40, 36, true, {0, 3, 18, 4, 7, 36}},
        {"a long word on one line", u"abcdefghij", 1, 40, 36, true, {0, 3, 36}},
        {"a long word split by character", u"abcdefghij", 2, 40, 36, false, {0, 6, 36, 6, 10, 24}},
        {"not even the dots fit", u"abc", 1, 5, 5, true, {0, 0, 5}},
        {"a newline ends the line", u"ab\ncd", 2, 100, 12, false, {0, 2, 12, 3, 5, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FXQIconItemText cell;
        cell.text = FXWString(c.text);
        EXPECT_EQ(cell.wrap(app, font, c.maxLines, c.w), c.result);
        // truncated is a word of flags, so only the one bit is compared.
        EXPECT_EQ((cell.truncated & FXQIconItemText::TRUNCATED) != 0, c.truncated);
        EXPECT_EQ(cell.lines, c.lines);
    }
}

TEST_F(IconItemTextTest, PlacementByDisplayMode) {
    struct Case {
        const char* what;
        FXint mode;
        FXRectangle r;
        bool icon;
        const char16_t* text;
        FXint iconX, iconY, textX, textY, textWidth, textHeight;
    };
    // Positions include the rectangle's origin. In the column at x = 50 the icon is at 52, the
    // text at 50 + 2 + 16 + 2 = 70, and 110 - 70 - 2 = 38 remains. Centring may go negative: (8 -
    // 10) / 2 = -1.
    const Case cases[] = {
        {"list with icon", ICONLIST_MODE_LIST, {0, 0, 100, 20}, true, u"abc", 2, 2, 20, 5, 78, 10},
        {"list without icon starts at x + 2", ICONLIST_MODE_LIST, {0, 0, 100, 20}, false, u"abc", 0, 0, 2, 5, 96, 10},
        {"details cell of a column", ICONLIST_MODE_DETAILS, {50, 0, 60, 20}, true, u"abc", 52, 2, 70, 5, 38, 10},
        {"details row lower than the font", ICONLIST_MODE_DETAILS, {0, 0, 60, 8}, false, u"abc", 0, 0, 2, -1, 56, 10},
        {"icon above the text", ICONLIST_MODE_ICONTEXT, {0, 0, 72, 72}, true, u"hello world", 20, 2, 3, 36, 66, 10},
        {"icon beside the text", ICONLIST_MODE_BIGICONS, {0, 0, 196, 68}, true, u"hello world", 2, 18, 38, 29, 66, 10},
        {"no mode places nothing", ICONLIST_MODE_NONE, {0, 0, 100, 20}, true, u"abc", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FXQIconItemText cell;
        cell.text = FXWString(c.text);
        // The size is passed even without an icon; the text must then still start at x + 2.
        const FXint size = c.mode == ICONLIST_MODE_LIST || c.mode == ICONLIST_MODE_DETAILS ? 16 : 32;
        cell.layout(app, font, c.mode, c.r, c.icon, size, size);
        EXPECT_EQ(cell.iconX, c.iconX);
        EXPECT_EQ(cell.iconY, c.iconY);
        EXPECT_EQ(cell.textX, c.textX);
        EXPECT_EQ(cell.textY, c.textY);
        EXPECT_EQ(cell.textWidth, c.textWidth);
        EXPECT_EQ(cell.textHeight, c.textHeight);
    }
}

TEST_F(IconItemTextTest, ALongWordInADetailsCellIsCutInsideTheCell) {
    FXQIconItemText cell;
    cell.text = FXWString(u"averyveryverylongword");
    cell.layout(app, font, ICONLIST_MODE_DETAILS, FXRectangle(0, 0, 60, 20), false, 0, 0);
    // Fatal on failure, because lines[2] below exists only if there is a line.
    ASSERT_EQ(cell.lineCount(), 1);
    EXPECT_TRUE(cell.truncated & FXQIconItemText::TRUNCATED);
    // Of the 56 pixels for text, 38 remain beside the dots: six characters, so 36 + 18 = 54.
    EXPECT_LT(cell.lines[2], cell.textWidth);  // the drawn width, dots included, stays in the cell
}

TEST_F(IconItemTextTest, TheIconOfEachMode) {
    // Indexed by mode, so its length must match the loop's bounds.
    const FXint expected[] = {2, 2, 1, 0, 0};
    for (FXint mode = 0; mode <= 4; ++mode) EXPECT_EQ(FXQIconItemText::iconIndexFor(mode), expected[mode]) << mode;
}

} // namespace
