// The text widget's model without a display: rows against rows worked out from scratch after
// seeded random edits (with and without word wrap, scrolled and not), the end of the text, the
// edit core's notices and how positions follow an edit, positions from callers, indentation
// shifting and case changes of the selection.
#include "tests/toolkit/text_widget_fixture.h"

#include <random>

namespace {

std::u16string random_piece(std::mt19937& rng, int most) {
    static const char16_t alphabet[] = u"abcde      \n\n";
    std::u16string s(size_t(std::uniform_int_distribution<int>(0, most)(rng)), u'a');
    for (char16_t& c : s)
        c = alphabet[std::uniform_int_distribution<int>(0, 12)(rng)];
    return s;
}

// Random inserts, deletes and replaces (and cursor moves and scrolling between them); after each
// the widget's rows agree with the rows of its text worked out from scratch, and so does a full
// recomputation.
void random_edits(FXText* t, unsigned seed, int steps) {
    std::mt19937 rng(seed);
    std::u16string model;
    t->setText(FXWString());
    for (int step = 0; step < steps; ++step) {
        const FXint len = FXint(model.size());
        const FXint pos = std::uniform_int_distribution<FXint>(0, len)(rng);
        FXint del = 0;
        std::u16string ins;
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
        case 1:
        case 2:
            del = std::uniform_int_distribution<FXint>(0, std::min(len - pos, 30))(rng);
            break;
        case 3:
            // Whole lines and the very end of the text.
            ins = u"\n";
            break;
        case 4:
            del = len - pos;
            ins = random_piece(rng, 6);
            break;
        default:
            del = std::uniform_int_distribution<FXint>(0, std::min(len - pos, 4))(rng);
            ins = random_piece(rng, 14);
            break;
        }
        t->replaceText(pos, del, w(ins));
        model.replace(size_t(pos), size_t(del), ins);
        ASSERT_EQ(TextWidget::text_of(t), model);
        ASSERT_TRUE(TextWidget::rows_agree(t)) << "seed " << seed << " step " << step;
        if (step % 5 == 0) t->setCursorPos(std::uniform_int_distribution<FXint>(0, FXint(model.size()))(rng));
        if (step % 7 == 0) {
            FXint x, y;
            t->getPosition(x, y);
            t->setPosition(x, -std::uniform_int_distribution<FXint>(0, 30)(rng) * 10);
            ASSERT_TRUE(TextWidget::rows_agree(t)) << "scrolled, seed " << seed << " step " << step;
        }
        if (t->getWidth() > 1) {
            FXint x, y;
            t->getPosition(x, y);
            ASSERT_EQ(-y / 10, t->getTopRow()) << "seed " << seed << " step " << step;
        }
        if (step % 11 == 0) {
            t->recalc();
            t->getContentHeight();
            ASSERT_TRUE(TextWidget::rows_agree(t)) << "recomputed, seed " << seed << " step " << step;
        }
    }
}

TEST_F(TextWidget, RowsFollowRandomEditsWithoutWrap) {
    for (unsigned seed : {11u, 12u, 13u})
        random_edits(make(), seed, 600);
    // Never laid out: no view, the same bookkeeping.
    random_edits(make(0, 0, 0), 14, 200);
}

TEST_F(TextWidget, RowsFollowRandomEditsWrappedAtSeveralWidths) {
    for (FXint columns : {1, 3, 6, 11, 25})
        for (unsigned seed : {21u, 22u})
            random_edits(make(0, 200, 100, columns), seed + unsigned(columns), 200);
}

TEST_F(TextWidget, RowsFollowAWidthChangeOfTheWindow) {
    FXText* t = make(FXuint(TEXT_WORDWRAP) | VSCROLLER_NEVER, 200, 100);
    t->setText(w(u"one two three four five six seven eight nine ten\neleven twelve\n"));
    for (FXint width : {200, 60, 37, 300, 20, 120}) {
        t->position(0, 0, width, 100);
        t->layout();
        EXPECT_EQ(t->getWrapWidth(), width - 6);
        EXPECT_TRUE(rows_agree(t)) << width;
    }
}

// The last row: the empty row after a final newline counts, a row ending at the text's end
// without one does not; the cursor at the end is on the last row.
TEST_F(TextWidget, TheEndOfTheTextHasExactlyItsRows) {
    struct Case {
        const char16_t* text;
        FXint columns; // 0: no wrap
        FXint rows;
    } cases[] = {
        {u"", 0, 1},          {u"a", 0, 1},         {u"a\n", 0, 2},     {u"\n", 0, 2},
        {u"\n\n", 0, 3},      {u"a\nb", 0, 2},      {u"", 3, 1},        {u"aa bb", 3, 2},
        {u"aa bb\n", 3, 3},   {u"aa bb cc", 3, 3},  {u"aaaaaa", 3, 1},  {u"aa\n\nbb", 3, 3},
    };
    for (const Case& c : cases) {
        FXText* t = make(0, 200, 100, c.columns);
        t->setText(w(c.text));
        EXPECT_EQ(t->getNumRows(), c.rows) << "\"" << TextWidget::text_of(t).size() << "\" " << c.columns;
        t->setCursorPos(t->getLength());
        EXPECT_TRUE(rows_agree(t));
        EXPECT_EQ(t->getCursorRow(), c.rows - 1);
        EXPECT_EQ(t->yOfPosition(t->getLength()), 2 + (c.rows - 1) * 10);
        // Typing at the very end, and taking it back.
        t->appendText(w(u"x"));
        EXPECT_TRUE(rows_agree(t));
        t->removeText(t->getLength() - 1, 1);
        EXPECT_TRUE(rows_agree(t));
        EXPECT_EQ(t->getNumRows(), c.rows);
        t->appendText(w(u"\n"));
        EXPECT_EQ(t->getNumRows(), c.rows + 1);
        EXPECT_TRUE(rows_agree(t));
    }
}

TEST_F(TextWidget, ReplacingSendsReplacedThenChangedAndMovesPositions) {
    FXText* t = make();
    t->setText(w(u"0123456789abcdefghij"));
    struct Case {
        FXint cursor, after;
    } cases[] = {{6, 7}, {10, 9}, {5, 7}, {4, 4}, {8, 7}, {20, 19}};
    for (const Case& c : cases) {
        t->setText(w(u"0123456789abcdefghij"));
        t->setCursorPos(c.cursor);
        recorder.notices.clear();
        EXPECT_EQ(t->replaceText(5, 3, w(u"XY"), TRUE), 2);
        EXPECT_EQ(t->getCursorPos(), c.after) << c.cursor;
        EXPECT_EQ(recorder.notices, (std::vector<TextNotice>{{SEL_REPLACED, {5, 3, 2}}, {SEL_CHANGED, {c.after}}}));
    }
    // Inserting and removing are replacements too; without notify nothing is sent.
    recorder.notices.clear();
    t->insertText(0, w(u"ab"), TRUE);
    t->removeText(0, 2, TRUE);
    t->appendText(w(u"!"));
    EXPECT_EQ(recorder.notices.size(), 4u);
    EXPECT_EQ(recorder.notices[0], (TextNotice{SEL_REPLACED, {0, 0, 2}}));
    EXPECT_EQ(recorder.notices[2], (TextNotice{SEL_REPLACED, {0, 2, 0}}));
    // The same cursor position sends nothing.
    recorder.notices.clear();
    t->setCursorPos(t->getCursorPos(), TRUE);
    EXPECT_TRUE(recorder.notices.empty());
}

TEST_F(TextWidget, PositionsFromCallersAreClamped) {
    FXText* t = make();
    t->setText(w(u"ab\ncd"));
    EXPECT_EQ(t->getChar(-1), 0);
    EXPECT_EQ(t->getChar(5), 0);
    t->setChar(9, 'x');
    EXPECT_EQ(text_of(t), u"ab\ncd");
    EXPECT_EQ(t->lineStart(-7), 0);
    EXPECT_EQ(t->lineEnd(1000), 5);
    EXPECT_EQ(t->lineStart(1000), 3);
    EXPECT_EQ(t->rowStart(-3), 0);
    EXPECT_EQ(t->rowEnd(99), 5);
    EXPECT_EQ(t->nextRow(-5, 1), 3);
    EXPECT_EQ(t->prevRow(77, 1), 0);
    EXPECT_EQ(t->runWidth(-4, 100), 24);
    FXWString out;
    t->extractText(out, 3, 100);
    EXPECT_EQ(out, w(u"cd"));
    t->extractText(out, -10, 2);
    EXPECT_EQ(out, w(u"ab"));
    t->setCursorPos(-4);
    EXPECT_EQ(t->getCursorPos(), 0);
    t->setCursorPos(50);
    EXPECT_EQ(t->getCursorPos(), 5);
    t->setAnchorPos(-1);
    EXPECT_EQ(t->getAnchorPos(), 0);
    t->setSelection(-10, 1000);
    EXPECT_EQ(t->getCursorPos(), 5);
    EXPECT_EQ(t->getSelStartPos(), 0);
    EXPECT_EQ(t->getSelEndPos(), 5);
    t->setCursorRow(-3);
    EXPECT_EQ(t->getCursorRow(), 0);
    t->setCursorRow(40);
    EXPECT_EQ(t->getCursorRow(), 1);
    // An edit range outside the text is cut to the text, not refused with a crash.
    EXPECT_EQ(t->replaceText(-3, 2, w(u"X")), 1);
    EXPECT_EQ(text_of(t), u"X\ncd");
    EXPECT_EQ(t->replaceText(3, 100, w(u"YZ")), 2);
    EXPECT_EQ(text_of(t), u"X\ncYZ");
    EXPECT_EQ(t->removeText(90, 5), 0);
    EXPECT_EQ(t->replaceText(2, -8, w(u"-")), 1);
    EXPECT_EQ(text_of(t), u"X\n-cYZ");
    EXPECT_TRUE(rows_agree(t));
    EXPECT_EQ(t->shiftText(-5, 100, 1), 8);
    EXPECT_EQ(text_of(t), u" X\n -cYZ");
    EXPECT_EQ(t->findMatchingBracket(-9, -4, 1000, '(', 1), -1);
    EXPECT_EQ(t->matchBackward(1000, -5, '(', ')', 1), -1);
}

TEST_F(TextWidget, ShiftingReindentsLines) {
    struct Case {
        FXuint opts;
        FXint amount;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {0, 8, u"\tx\n", u"\t\tx\n"},
        {TEXT_NO_TABS, 8, u"\tx\n", u"                x\n"},
        {0, -1, u"  a\n\tb\n", u" a\n       b\n"},
        {0, 3, u"   \n a", u"\n    a"},
        {0, -5, u"  a\nb", u"a\nb"},
        {TEXT_NO_TABS, 0, u"\t a", u"         a"},
    };
    for (const Case& c : cases) {
        FXText* t = make(c.opts);
        t->setText(w(c.before));
        const FXint n = t->shiftText(0, t->getLength(), c.amount);
        EXPECT_EQ(text_of(t), std::u16string(c.after)) << c.amount;
        EXPECT_EQ(n, t->getLength());
    }
}

// The case change may change the selection's length in UTF-16 units: the new selection covers the
// whole changed text, and what follows it keeps its place.
TEST_F(TextWidget, ChangingCaseSelectsTheWholeChangedText) {
    struct Case {
        const char16_t* text;
        FXint selStart, selLength;
        bool upper;
        const char16_t* after;
        FXint newLength;
    } cases[] = {
        {u"a straße b", 2, 6, true, u"a STRASSE b", 7},
        {u"x\uFB00y end", 0, 3, true, u"XFFY end", 4},
        {u"\u0149 z", 0, 1, true, u"\u02BCN z", 2},
        {u"ABC def", 0, 3, false, u"abc def", 3},
        {u"q \U00010428\U00010429 r", 2, 4, true, u"q \U00010400\U00010401 r", 4},
    };
    for (const Case& c : cases) {
        FXText* t = make();
        t->setText(w(c.text));
        t->setSelection(c.selStart, c.selLength);
        // Without a display the window cannot own the primary selection; the case change uses the
        // stored range as the command does.
        ASSERT_TRUE(t->changeCaseOfSelection(c.upper, FALSE));
        EXPECT_EQ(text_of(t), std::u16string(c.after));
        EXPECT_EQ(t->getSelStartPos(), c.selStart);
        EXPECT_EQ(t->getSelEndPos(), c.selStart + c.newLength);
        EXPECT_EQ(t->getCursorPos(), c.selStart + c.newLength);
        EXPECT_TRUE(rows_agree(t));
    }
}

TEST_F(TextWidget, SelectingByModes) {
    FXText* t = make();
    t->setText(w(u"one two\nthree four\n"));
    t->setAnchorPos(5);
    t->extendSelection(10, SEL_LINES);
    EXPECT_EQ(t->getSelStartPos(), 0);
    EXPECT_EQ(t->getSelEndPos(), 19);
    t->setAnchorPos(9);
    t->extendSelection(1, SEL_WORDS);
    EXPECT_EQ(t->getSelStartPos(), 0);
    EXPECT_EQ(t->getSelEndPos(), 13);
    recorder.notices.clear();
    t->setAnchorPos(4);
    t->extendSelection(4, SEL_CHARS, TRUE);
    EXPECT_EQ(recorder.notices, (std::vector<TextNotice>{{SEL_DESELECTED, {0, 13}}}));
    // With no selection allowed nothing changes.
    FXText* n = make(TEXT_NOSELECT);
    n->setText(w(u"abc"));
    EXPECT_FALSE(n->extendSelection(2, SEL_CHARS, TRUE));
    EXPECT_EQ(n->getSelEndPos(), 0);
}

TEST_F(TextWidget, WordsAndRowsAroundAPosition) {
    FXText* t = make(0, 200, 100, 5);
    t->setText(w(u"alpha beta gamma\ndelta"));
    EXPECT_EQ(t->rowStart(8), 6);
    EXPECT_EQ(t->rowEnd(2), 5);
    EXPECT_EQ(t->rowEnd(17), 22);
    EXPECT_EQ(t->nextRow(0, 2), 11);
    EXPECT_EQ(t->prevRow(18, 3), 0);
    EXPECT_EQ(t->prevRow(18, 2), 6);
    EXPECT_EQ(t->rewrapStart(12), 6);
    EXPECT_EQ(t->rewrapStart(3), 0);
    // From inside a word: the end of the word before.
    EXPECT_EQ(t->leftWordPos(8), 5);
    EXPECT_EQ(t->rightWordPos(1), 6);
    EXPECT_EQ(t->wordStartOf(8), 6);
    EXPECT_EQ(t->wordEndOf(8), 10);
}

TEST_F(TextWidget, DefaultHeightCountsEveryLine) {
    FXText* t = make(0, 0, 0);
    t->setText(w(u"a\nb\nc"));
    EXPECT_EQ(t->getDefaultHeight(0), 34);
    t->setText(w(u"a\nb\nc\n"));
    EXPECT_EQ(t->getDefaultHeight(0), 44);
    t->setVisibleRows(5);
    EXPECT_EQ(t->getDefaultHeight(0), 54);
}

TEST_F(TextWidget, PointsMapToPositions) {
    FXText* t = make();
    t->setText(w(u"abcd\nef\n"));
    struct Case {
        FXint x, y, pos;
    } cases[] = {
        {0, 5, 0},       // left of the text area: the row's start
        {3 + 7, 5, 1},   // right half of 'a'
        {3 + 2, 5, 0},   // left half of 'a'
        {190, 5, 4},     // past the row's end: before its newline
        {3 + 8, 15, 6},  // second row
        {50, 95, 8},     // below the last row
        {50, -5, 0},     // above the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->positionAt(c.x, c.y), c.pos) << c.x << "," << c.y;
    EXPECT_EQ(t->xOfPosition(6), 3 + 6);
    EXPECT_EQ(t->yOfPosition(6), 2 + 10);
}

TEST_F(TextWidget, ScrollingByMoreRowsThanFitRefillsEveryRow) {
    FXText* t = make(0, 200, 60);
    std::u16string s;
    for (int i = 0; i < 60; ++i)
        s += u"line\n";
    t->setText(w(s));
    for (FXint y : {-30, -400, -410, -20, -580, 0, -200}) {
        t->setPosition(0, y);
        EXPECT_TRUE(rows_agree(t)) << y;
    }
    t->makePositionVisible(5 * 45);
    EXPECT_TRUE(t->isPosVisible(5 * 45));
    EXPECT_TRUE(rows_agree(t));
    t->setTopLine(5 * 10);
    EXPECT_EQ(t->getTopLine(), 50);
    EXPECT_TRUE(rows_agree(t));
}

} // namespace

namespace {

// Without TEXT_SHOWCONTROLS control characters (the tab among them) take no room; with it a tab
// reaches the next tab stop counted from the run's start and U+0001 is as wide as "^A".
TEST_F(TextWidget, ControlCharactersTakeRoomOnlyWhenShown) {
    struct Case {
        FXuint opts;
        const char16_t* text;
        FXint width;
    } cases[] = {
        {0, u"a\tb", 12},
        {0, u"\u0001", 0},
        {TEXT_SHOWCONTROLS, u"\u0001", 12},
        {TEXT_SHOWCONTROLS, u"\t", 48},
        {TEXT_SHOWCONTROLS, u"a\tb", 54},
        {TEXT_SHOWCONTROLS, u"abcdefgh\t", 96},
    };
    for (const Case& c : cases) {
        FXText* t = make(c.opts);
        t->setText(FXWString(reinterpret_cast<const UChar*>(c.text)));
        EXPECT_EQ(t->runWidth(0, t->getLength()), c.width) << c.opts << " " << t->getLength();
    }
}

} // namespace
