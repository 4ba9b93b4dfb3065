// The mark-up text view without a display: the plain text, runs, links and segments that the
// mark-up gives, escaped outside texts, the line layout (wrapping checked against ICU's own line
// breaks, alignment, indents, tab stops, no-wrap runs), the hit test, links and the hot key, and a
// table of damaged and random mark-up that must never break the view.
#include "tests/support/text_support.h"
#include "tests/toolkit/container_fixture.h"
#include "tests/toolkit/fixed_font.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXShell.h"
#include "toolkit/fxutils.h"
#include "widgets/FXQTextView.h"

#include <unicode/brkiter.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Bold letters are one pixel wider, so that measuring in the wrong font shows.
class FixedBoldFont : public FixedFont {
public:
    using FixedFont::FixedFont;
    FXint getTextWidth(const UChar*, FXuint n) const override { return FXint(7 * n); }
};

// The view with the fixed fonts of the tests: "x" and " " are 6 pixels, lines 10 high.
class TestView : public FXQTextView {
public:
    TestView(FXComposite* p, FXFont* normal, FXFont* bold, FXObject* tgt = nullptr, FXuint opts = 0)
        : FXQTextView(p, tgt, 7, opts) {
        font = normal;
        boldFont = bold;
    }
    ~TestView() override { font = boldFont = nullptr; }
};

// Counts the times it is asked to take the focus.
class FocusLeaf : public Leaf {
public:
    explicit FocusLeaf(FXComposite* p) : Leaf(p, "field") {}
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) == SEL_FOCUS_SELF) ++focusAsked;
        return Leaf::handle(sender, sel, data);
    }
    int focusAsked = 0;
};

// Records what a link click tells the target.
class LinkTarget : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) == SEL_KEYPRESS || FXSELTYPE(sel) == SEL_KEYRELEASE) return takesKeys;
        if (FXSELTYPE(sel) != SEL_COMMAND) return 0;
        ids.push_back(FXSELID(sel));
        urls.push_back(data ? FXWString(static_cast<const UChar*>(data)) : FXWString(u"(null)"));
        return answer;
    }
    std::vector<FXuint> ids;
    std::vector<FXWString> urls;
    long answer = 0;
    long takesKeys = 0;
};

FXWString wide(const std::string& s) {
    return FXWString(icu::UnicodeString::fromUTF8(s));
}

class MarkupView : public Containers {
protected:
    MarkupView() {
        FXDisplayServices services;
        services.keysym_for_char = [](FXuint c) { return c; };
        fxsetdisplayservices(services);
    }
    ~MarkupView() override { fxsetdisplayservices(FXDisplayServices()); }

    TestView* view(const std::string& markup, FXuint opts = 0) {
        auto* v = new TestView(shell, &font, &bold, &target, opts);
        EXPECT_TRUE(v->setText(wide(markup))) << markup;
        return v;
    }
    // Laid out at a text width of w pixels (the view's margins are 4 on each side).
    TestView* laidOut(const std::string& markup, FXint w, FXuint opts = 0) {
        TestView* v = view(markup, opts | VSCROLLER_NEVER | HSCROLLER_NEVER);
        v->position(0, 0, w + 8, 400);
        v->layout();
        return v;
    }
    // The text of each line, trailing blanks of wrapped lines included.
    static std::vector<std::string> lineTexts(const FXQTextView* v) {
        std::vector<std::string> out;
        for (const TextLine& l : v->getLines()) {
            const TextSegment& a = v->getSegments()[size_t(l.first)];
            const TextSegment& b = v->getSegments()[size_t(l.last)];
            out.push_back(utf8(FXWString(v->getText().tempSubString(a.start, b.end - a.start))));
        }
        return out;
    }
    static FXint firstX(const FXQTextView* v, size_t line) {
        return v->getSegments()[size_t(v->getLines()[line].first)].x;
    }

    FixedFont font{&app};
    FixedBoldFont bold{&app};
    LinkTarget target;
    FXShell* shell = new FXShell(&app, 0, 0, 0, 300, 200);
};

// ---------------------------------------------------------------------------------------------
// The mark-up language

TEST_F(MarkupView, MarkupGivesThePlainText) {
    struct Case {
        const char* markup;
        const char* plain;
    } cases[] = {
        {"<b>Warning:</b> disk", "Warning: disk"},
        {"<center>Done</center>", "Done\n"},
        {"x\n<center>y</center>", "x\ny\n"},
        {"a<center>b", "a\nb"},
        {"a < b", "a < b"},
        {"x<3", "x<3"},
        {"<B>", "<B>"},
        {"<bolder>", "<bolder>"},
        {"<p>para</p>", "<p>para</p>"},
        {"a<tab>b", "a\tb"},
        {"<lt>b>", "<b>"},
        {"<", "<"},
        {"a<", "a<"},
        // Fault 1: a tag without its '>' stays literal instead of hiding the rest of the text.
        {"<b", "<b"},
        {"<b then the rest", "<b then the rest"},
        {"<b oops <b>bold</b>", "<b oops bold"},
        {"<b\n>x", "<b\n>x"},
        {"<link url=a", "<link url=a"},
        // Each block tag not right after a line feed of the mark-up ends a line.
        {"<right><center>x", "\nx"},
        {"<hotkey>N</hotkey>ame:", "Name:"},
        {"<tabpoint value=3>a<tab>b</tabpoint>", "a\tb"},
        {"<nowrap>a b</nowrap>", "a b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        TestView* v = view(c.markup);
        EXPECT_EQ(utf8(v->getText()), c.plain) << c.markup;
    }
}

TEST_F(MarkupView, TagsSetTheRunsFromTheirPosition) {
    struct Case {
        const char* markup;
        FXint position;  // a run must begin here
        FXint flags;
        FXint indent, tabPoint;
    } cases[] = {
        {"<b>Warning:</b> disk", 0, TEXTATTR_BOLD, 4, 8},
        {"<b>Warning:</b> disk", 8, 0, 4, 8},
        {"<right><center>x", 0, TEXTATTR_RIGHT | TEXTATTR_CENTER, 4, 8},
        {"<r>a</r>", 1, 0, 4, 8},
        {"<c>a<l>b", 1, 0, 4, 8},
        {"<indent value=3>a", 0, TEXTATTR_INDENT, 3, 8},
        {"<indent value=2>a<indent>b", 1, TEXTATTR_INDENT, 2, 8},
        {"<indent value=2>a<indent value=>b", 1, TEXTATTR_INDENT, 4, 8},
        {"<indent value=2>a</indent>b", 1, 0, 2, 8},
        // Outside numbers are kept to what a screen can show.
        {"<indent value=99999999999>a", 0, TEXTATTR_INDENT, 1000, 8},
        {"<indent value=-5>a", 0, TEXTATTR_INDENT, 0, 8},
        {"<tabpoint value=0>a", 0, 0, 4, 0},
        {"<tabpoint>a", 0, 0, 4, 8},
        {"<tabpoint value=3>a</tabpoint>b", 1, 0, 4, 8},
        {"<nowrap>a</nowrap>", 0, TEXTATTR_NOWRAP, 4, 8},
        {"<hotkey>N</hotkey>ame", 0, TEXTATTR_UNDERLINE, 4, 8},
        {"<hotkey>N</hotkey>ame", 1, 0, 4, 8},
        {"<link url=x><hotkey>a</hotkey>b", 1, TEXTATTR_LINK, 4, 8},
        {"<w>text", 0, TEXTATTR_JUSTIFY, 4, 8},
    };
    for (const Case& c : cases) {
        TestView* v = view(c.markup);
        ASSERT_TRUE(v->getAttributes().count(c.position)) << c.markup;
        const TextAttr& a = v->getAttributes().at(c.position);
        EXPECT_EQ(a.flags, c.flags) << c.markup;
        EXPECT_EQ(a.indent, c.indent) << c.markup;
        EXPECT_EQ(a.tabPoint, c.tabPoint) << c.markup;
    }
    // The justify option is the state every text begins with.
    TestView* justified = view("plain", TEXTVIEW_JUSTIFY);
    EXPECT_EQ(justified->getAttributes().at(0).flags, TEXTATTR_JUSTIFY);
}

TEST_F(MarkupView, LinksKeepTheirUrlsInReadingOrderAndTheLinkColour) {
    TestView* v = view("<link url=page1>here</link> and <link>there</link>");
    ASSERT_EQ(v->getLinks().size(), 2u);
    EXPECT_EQ(utf8(v->getLinks()[0]), "page1");
    EXPECT_EQ(utf8(v->getLinks()[1]), "");
    const TextAttr& here = v->runAt(1);
    EXPECT_EQ(here.flags, TEXTATTR_LINK | TEXTATTR_UNDERLINE);
    EXPECT_EQ(FXColor(here.color), FXColor(0xffff0000));
    EXPECT_EQ(here.link, 0);
    EXPECT_EQ(v->runAt(5).color, -1);
    EXPECT_EQ(v->runAt(11).link, 1);
    // A new text replaces the links.
    v->setText(wide("none"));
    EXPECT_TRUE(v->getLinks().empty());
}

TEST_F(MarkupView, SegmentsEndAtBreaksWithoutTheirLineFeedsAndTabs) {
    struct Seg {
        FXint start, end, flags;
    };
    struct Case {
        const char* markup;
        std::vector<Seg> segments;
        FXint paragraphs;
    } cases[] = {
        {"a<tab>b", {{0, 1, 0}, {2, 3, SEGMENT_TAB}}, 1},
        {"ab cd", {{0, 3, SEGMENT_BLANK}, {3, 5, 0}}, 1},
        {"ab\ncd", {{0, 2, SEGMENT_HARDBREAK}, {3, 5, 0}}, 2},
        {"<center>Done</center>", {{0, 4, SEGMENT_HARDBREAK}}, 2},
        // A run that changes at a blank: the blank stands alone and takes the line's end marks.
        {"a<b> c", {{0, 1, SEGMENT_GLUED}, {1, 2, SEGMENT_BLANK}, {2, 3, 0}}, 1},
        {"a<b> \nb", {{0, 1, SEGMENT_GLUED}, {1, 2, SEGMENT_BLANK | SEGMENT_HARDBREAK}, {3, 4, 0}}, 2},
    };
    for (const Case& c : cases) {
        TestView* v = view(c.markup);
        ASSERT_EQ(v->getSegments().size(), c.segments.size()) << c.markup;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(v->getSegments()[i].start, c.segments[i].start) << c.markup << " #" << i;
            EXPECT_EQ(v->getSegments()[i].end, c.segments[i].end) << c.markup << " #" << i;
            EXPECT_EQ(v->getSegments()[i].flags, c.segments[i].flags) << c.markup << " #" << i;
        }
        EXPECT_EQ(v->getNumParagraphs(), c.paragraphs) << c.markup;
    }
}

// Fault 2: a text from outside, escaped, is shown as it stands and adds no run, link or hot key,
// alone or placed between the program's own tags.
TEST_F(MarkupView, EscapedOutsideTextsAreShownLiterally) {
    const char* hostile[] = {
        "<b>bold</b>",
        "<link url=/bin/sh>click</link>",
        "</center>",
        "<hotkey>Q",
        "<tab><tab>",
        "<indent value=99999>",
        "<",
        "a<",
        "<<b>>",
        "<lt>",
        "<lt>b>",
        "</",
        "disk <nowrap>label",
        "",
        "x > y",
    };
    for (const char* h : hostile) {
        TestView* alone = view(utf8(escapeMarkup(wide(h))));
        EXPECT_EQ(utf8(alone->getText()), h);
        EXPECT_EQ(alone->getAttributes().size(), 1u) << h;
        EXPECT_TRUE(alone->getLinks().empty()) << h;
        EXPECT_EQ(alone->getHotKey(), 0u) << h;

        const std::string markup = "<b>Disk " + utf8(escapeMarkup(wide(h))) + "</b> wiped";
        TestView* framed = view(markup);
        EXPECT_EQ(utf8(framed->getText()), std::string("Disk ") + h + " wiped");
        EXPECT_EQ(framed->getAttributes().size(), 2u) << h;
        const FXint end = FXint(5 + wide(h).length());
        EXPECT_TRUE(framed->getAttributes().count(end)) << h;
        EXPECT_TRUE(framed->getLinks().empty()) << h;
    }
    EXPECT_EQ(utf8(escapeMarkup(wide("a<b"))), "a<lt>b");
}

TEST_F(MarkupView, HotKeyTagRegistersTheFollowingLetterAndFocusesTheNextField) {
    auto* table = new FXAccelTable;
    shell->setAccelTable(table);
    TestView* v = view("<hotkey>N</hotkey>ame:");
    auto* field = new FocusLeaf(shell);
    const FXHotKey key = (ALTMASK << 16) | 'n';
    EXPECT_EQ(v->getHotKey(), key);
    EXPECT_EQ(table->targetOfAccel(key), v);
    // A later text without the tag keeps it; another hotkey tag replaces it.
    v->setText(wide("plain"));
    EXPECT_EQ(table->targetOfAccel(key), v);
    v->setText(wide("<hotkey>S</hotkey>ize"));
    EXPECT_FALSE(table->hasAccel(key));
    EXPECT_EQ(v->getHotKey(), (ALTMASK << 16) | 's');
    // A hotkey tag at the very end has no letter.
    v->setText(wide("x<hotkey>"));
    EXPECT_EQ(v->getHotKey(), (ALTMASK << 16) | 's');

    FXEvent event;
    EXPECT_EQ(v->handle(&app, FXSEL(SEL_KEYPRESS, FXWindow::ID_HOTKEY), &event), 1);
    EXPECT_EQ(field->focusAsked, 1);
    EXPECT_EQ(v->handle(&app, FXSEL(SEL_KEYRELEASE, FXWindow::ID_HOTKEY), &event), 1);
    delete v;
    EXPECT_FALSE(table->hasAccel((ALTMASK << 16) | 's'));
}

// ---------------------------------------------------------------------------------------------
// Layout

// ICU's line-break iterator, run here, is the oracle of where lines may end: every line must
// begin at one of its break positions, hold what fits (a trailing blank may hang over), and be
// full: the first piece of the next line would not have fitted.
TEST_F(MarkupView, WrapsAtIcuBreakOpportunitiesForEveryWidth) {
    const std::string plain =
        "Wiping erases every sector of the disk-drive, twice (or more) with random data; "
        "afterwards nothing/anything can be recovered. 1234567890123456789 end.";
    std::vector<FXint> breaks;
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> bi(icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
        ASSERT_TRUE(U_SUCCESS(status));
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(plain);
        bi->setText(u);
        for (FXint p = bi->first(); p != icu::BreakIterator::DONE; p = bi->next())
            breaks.push_back(p);
    }
    auto isBreak = [&](FXint p) { return std::find(breaks.begin(), breaks.end(), p) != breaks.end(); };
    auto trimmed = [&](FXint from, FXint to) {
        while (to > from && plain[size_t(to - 1)] == ' ')
            --to;
        return 6 * (to - from);
    };
    for (FXint w : {30, 48, 60, 100, 133, 200, 1000}) {
        TestView* v = laidOut(plain, w);
        const auto& lines = v->getLines();
        const auto& segs = v->getSegments();
        ASSERT_FALSE(lines.empty());
        FXint covered = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const FXint start = segs[size_t(lines[i].first)].start;
            const FXint end = i + 1 < lines.size() ? segs[size_t(lines[i + 1].first)].start : FXint(plain.size());
            EXPECT_EQ(start, covered) << "width " << w << " line " << i;
            EXPECT_TRUE(isBreak(start)) << "width " << w << " line " << i;
            // One piece alone may overflow (a long word is never cut).
            const bool single = std::count_if(breaks.begin(), breaks.end(), [&](FXint b) { return b > start && b < end; }) == 0;
            if (!single) {
                EXPECT_LE(trimmed(start, end), w) << "width " << w << " line " << i;
            }
            if (i + 1 < lines.size()) {
                const FXint next = *std::upper_bound(breaks.begin(), breaks.end(), end);
                EXPECT_GT(trimmed(start, next), w) << "width " << w << " line " << i;
            }
            covered = end;
        }
        EXPECT_EQ(v->getNumLines(), FXint(lines.size()));
    }
}

TEST_F(MarkupView, LinesTakeTheirAlignmentIndentAndTabStops) {
    // Text width 92: the right limit is 96 (margin 4).
    struct Case {
        const char* markup;
        size_t line;
        FXint x;
    } cases[] = {
        {"<center>ab</center>", 0, 44},
        {"<right>ab</right>", 0, 84},
        {"<left>ab</left>", 0, 4},
        {"<right><center>ab</center>", 0, 4},
        // Closing tags right after the last letter leave the line centred.
        {"<c><b>ab</b></c>", 0, 43},
        // The last line of a text without a final line feed stays as it is.
        {"<center>ab", 0, 4},
        {"<indent value=3>abc", 0, 22},
        {"<indent value=3>abc\ndef", 1, 22},
        {"<indent value=3>abc</indent>\ndef", 1, 4},
        {"a<tab>b", 0, 4},
        {"a<tab>b", 1, -1},  // (no second line)
        {"<tabpoint value=0>a<tab>b", 0, 4},
        // A centred line wider than the view is not moved.
        {"<center>abcdefghijklmnopqrstuvwxyz</center>", 0, 4},
    };
    for (const Case& c : cases) {
        TestView* v = laidOut(c.markup, 92);
        if (c.x < 0) {
            EXPECT_EQ(v->getLines().size(), c.line) << c.markup;
            continue;
        }
        ASSERT_GT(v->getLines().size(), c.line) << c.markup;
        EXPECT_EQ(firstX(v, c.line), c.x) << c.markup;
    }
    struct Tab {
        const char* markup;
        std::vector<FXint> xs;
    } tabs[] = {
        {"a<tab>b<tab>c", {4, 52, 100}},
        {"abcdefghi<tab>b", {4, 100}},
        {"<tabpoint value=2>a<tab>b", {4, 16}},
        {"<tabpoint value=0>a<tab>b", {4, 0}},
        {"<indent value=1>a<tab>b", {10, 52}},
    };
    for (const Tab& t : tabs) {
        TestView* v = laidOut(t.markup, 500);
        ASSERT_EQ(v->getSegments().size(), t.xs.size()) << t.markup;
        for (size_t i = 0; i < t.xs.size(); ++i)
            EXPECT_EQ(v->getSegments()[i].x, t.xs[i]) << t.markup << " #" << i;
    }
}

TEST_F(MarkupView, JustifiedLinesSpreadTheirBlanksWithinLimits) {
    // At 80 pixels (right limit 84) "aaa bbb ccc " fits and "ddd" goes on.
    TestView* v = laidOut("<w>aaa bbb ccc ddd\n</w>", 80);
    ASSERT_EQ(lineTexts(v), (std::vector<std::string>{"aaa bbb ccc ", "ddd"}));
    // Line end 4 + 66 = 70 (the last blank takes no room), 14 pixels over two blanks: 7 each.
    const auto& s = v->getSegments();
    EXPECT_EQ(s[0].x, 4);
    EXPECT_EQ(s[1].x, 4 + 24 + 7);
    EXPECT_EQ(s[2].x + s[2].width, 84);
    // The line of the paragraph's end stays left.
    EXPECT_EQ(s[3].x, 4);
    // More than 19 pixels a blank: left as it is.
    TestView* sparse = laidOut("<w>a b cccccccccccccc\n</w>", 92);
    ASSERT_EQ(lineTexts(sparse), (std::vector<std::string>{"a b ", "cccccccccccccc"}));
    EXPECT_EQ(sparse->getSegments()[1].x, 16);
}

TEST_F(MarkupView, NoWrapRunsMoveAsAWholeAndLongWordsOverflow) {
    TestView* v = laidOut("aaa <nowrap>bbb ccc</nowrap> d", 50);
    EXPECT_EQ(lineTexts(v), (std::vector<std::string>{"aaa ", "bbb ccc ", "d"}));
    // Longer than the line: it stays on one.
    TestView* longer = laidOut("<nowrap>aaa bbb ccc ddd</nowrap>", 30);
    EXPECT_EQ(lineTexts(longer), (std::vector<std::string>{"aaa bbb ccc ddd"}));
    // A long word is never cut; the text's width grows with it.
    TestView* word = laidOut("ab abcdefghijklmnop cd", 30);
    EXPECT_EQ(lineTexts(word), (std::vector<std::string>{"ab ", "abcdefghijklmnop ", "cd"}));
    EXPECT_EQ(word->getTextWidth(), 16 * 6);
    EXPECT_EQ(word->getContentWidth(), 16 * 6 + 8);
}

TEST_F(MarkupView, BoldRunsAreMeasuredInTheBoldFont) {
    TestView* v = laidOut("<b>ab</b>cd ef", 500);
    ASSERT_EQ(v->getSegments().size(), 2u);
    EXPECT_EQ(v->getSegments()[0].width, 14 + 12 + 6);
    EXPECT_EQ(v->getSegments()[1].x, 4 + 32);
}

TEST_F(MarkupView, DefaultSizesAreTheUnwrappedWidthAndTheHeightAtAWidth) {
    TestView* v = view("aaa bbb ccc\ndd");
    EXPECT_EQ(v->getDefaultWidth(), 66 + 8);
    EXPECT_EQ(v->getDefaultHeight(66 + 8), 20 + 8);
    EXPECT_EQ(v->getDefaultHeight(40 + 8), 40 + 8);
    EXPECT_EQ(v->getDefaultHeight(), 20 + 8);
    TestView* empty = view("");
    EXPECT_EQ(empty->getDefaultWidth(), 8);
    EXPECT_EQ(empty->getDefaultHeight(100), 8);
}

// ---------------------------------------------------------------------------------------------
// Hit test and links

TEST_F(MarkupView, ClickOnALinkReportsItsUrlOnceAndRunsNothing) {
    TestView* v = laidOut("see (<link url=disk:1>here</link>) or <link url=help>help</link>", 500);
    FXEvent event;
    auto click = [&](FXint x, FXint y) {
        event = FXEvent{};
        event.win_x = x;
        event.win_y = y;
        return v->handle(&app, FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
    };
    // "see (" is 5 letters from x 4: "here" from 34 to 58, on the line from y 4 to 14.
    struct Case {
        FXint x, y;
        const char* url;  // null: nothing sent
    } cases[] = {
        {36, 8, "disk:1"}, {57, 8, "disk:1"}, {31, 8, nullptr}, {60, 8, nullptr}, {36, 20, nullptr},
        {36, 4, nullptr},  {4 + 6 * 14 + 3, 8, "help"},
    };
    for (const Case& c : cases) {
        target.urls.clear();
        target.ids.clear();
        EXPECT_EQ(click(c.x, c.y), 0) << c.x;
        if (!c.url) {
            EXPECT_TRUE(target.urls.empty()) << c.x;
            continue;
        }
        ASSERT_EQ(target.urls.size(), 1u) << c.x;
        EXPECT_EQ(utf8(target.urls[0]), c.url);
        EXPECT_EQ(target.ids[0], 7u);
    }
    // A target that takes the link ends the handling.
    target.answer = 1;
    target.urls.clear();
    EXPECT_EQ(click(36, 8), 1);
    EXPECT_EQ(target.urls.size(), 1u);
    // The view's own open-link command does nothing, with or without a URL.
    EXPECT_EQ(v->handle(&app, FXSEL(SEL_COMMAND, FXQTextView::ID_OPEN_LINK), nullptr), 1);
    // A disabled view reports nothing.
    v->disable();
    target.urls.clear();
    EXPECT_EQ(click(36, 8), 0);
    EXPECT_TRUE(target.urls.empty());
}

TEST_F(MarkupView, ALinkInTheLastRunStillReportsIt) {
    TestView* v = laidOut("go <link url=end>there", 500);
    FXEvent event;
    event.win_x = 4 + 6 * 4;
    event.win_y = 8;
    v->handle(&app, FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
    ASSERT_EQ(target.urls.size(), 1u);
    EXPECT_EQ(utf8(target.urls[0]), "end");
}

TEST_F(MarkupView, ThePointerShowsTheHandOnlyOverLinksOfAnEnabledView) {
    TestView* v = laidOut("see <link url=x>here</link> now", 500);
    FXEvent event;
    auto move = [&](FXint x) {
        event = FXEvent{};
        event.win_x = x;
        event.win_y = 8;
        return v->handle(&app, FXSEL(SEL_MOTION, 0), &event);
    };
    EXPECT_EQ(move(4 + 6 * 5), 1);
    // The application's stock cursor 1 is the hand.
    FXCursor* hand = app.getDefaultCursor(1);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(v->getDefaultCursor(), hand);
    EXPECT_EQ(v->getDragCursor(), hand);
    EXPECT_EQ(move(4 + 6 * 10), 0);
    EXPECT_EQ(v->getDefaultCursor(), app.getDefaultCursor(DEF_ARROW_CURSOR));
    v->disable();
    EXPECT_EQ(move(4 + 6 * 5), 0);
}

TEST_F(MarkupView, KeysScrollOnlyWhileTheirBarIsShown) {
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "line\n";
    TestView* v = view(many);
    v->position(0, 0, 100, 50);
    v->layout();
    ASSERT_TRUE(v->verticalScrollBar()->shown());
    ASSERT_FALSE(v->horizontalScrollBar()->shown());
    EXPECT_TRUE(v->canFocus());
    FXint x = 0, y = 0;
    struct Case {
        FXint code;
        long pressed, released;
        FXint y;
    } cases[] = {
        {0xff54, 1, 1, -10}, {0xff99, 1, 1, -20}, {0xff52, 1, 1, -10}, {0xff97, 1, 1, 0},
        {0xff56, 1, 1, -v->verticalScrollBar()->getPage()}, {0xff55, 1, 1, 0},
        // The bar of the other direction is not shown; other keys are not the view's.
        {0xff51, 0, 0, 0}, {0xff53, 0, 0, 0}, {0xff96, 0, 0, 0}, {'a', 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(press(v, FXuint(c.code)), c.pressed) << c.code;
        EXPECT_EQ(release(v, FXuint(c.code)), c.released) << c.code;
        v->getPosition(x, y);
        EXPECT_EQ(y, c.y) << c.code;
    }
    // The target is asked first.
    target.takesKeys = 1;
    EXPECT_EQ(press(v, 0xff54), 1);
    v->getPosition(x, y);
    EXPECT_EQ(y, 0);
    target.takesKeys = 0;
    v->disable();
    EXPECT_EQ(press(v, 0xff54), 0);
    // Without a bar the view takes no focus.
    TestView* small = laidOut("one line", 200);
    EXPECT_FALSE(small->canFocus());
}

TEST_F(MarkupView, FocusSetsTheActiveFlag) {
    TestView* v = laidOut("text", 100);
    v->handle(&app, FXSEL(SEL_FOCUSIN, 0), nullptr);
    EXPECT_TRUE(v->getFlags() & FLAG_ACTIVE);
    v->handle(&app, FXSEL(SEL_FOCUSOUT, 0), nullptr);
    EXPECT_FALSE(v->getFlags() & FLAG_ACTIVE);
}

// ---------------------------------------------------------------------------------------------
// Damaged and random mark-up

void expectConsistent(const FXQTextView* v, const std::string& what) {
    const FXint n = v->getText().length();
    FXint previousEnd = 0;
    for (const TextSegment& s : v->getSegments()) {
        ASSERT_LE(previousEnd, s.start) << what;
        ASSERT_LE(s.start, s.end) << what;
        ASSERT_LE(s.end, n) << what;
        previousEnd = s.end;
    }
    FXint next = 0;
    for (const TextLine& l : v->getLines()) {
        ASSERT_EQ(l.first, next) << what;
        ASSERT_LE(l.first, l.last) << what;
        next = l.last + 1;
    }
    ASSERT_EQ(size_t(next), v->getSegments().size()) << what;
    for (const auto& [position, run] : v->getAttributes()) {
        ASSERT_LE(position, n) << what;
        if (run.flags & TEXTATTR_LINK) {
            ASSERT_LT(size_t(run.link), v->getLinks().size()) << what;
        }
    }
}

TEST_F(MarkupView, DamagedMarkupIsShownAndNeverBreaksTheView) {
    std::vector<std::string> damaged = {
        "<", "<<<<<<<<", "<b<b<b<b>", "</", "</>", "<>", "< b>", "<\n>", "<tab", "<tab >", "<link url=",
        "<link url=>x</link>", "<link url=a b c>x", "</link></link></b>", "<indent value=", "<indent value=x>",
        "<tabpoint value=-1>a<tab>b", "<tabpoint value=2147483647>a<tab>b", "<indent value=2147483648>a",
        "<hotkey>", "<hotkey><hotkey>&", "<hotkey>\xF0\x9F\x92\xBE", "\xED\xA0\x80<b>x", std::string("a\0<b>c", 6),
        "<nowrap>" + std::string(3000, 'x') + " y", std::string(2000, '<') + "b>", "<b " + std::string(5000, 'a'),
        "\t\t\t<tab>\n\n\n", "<c><r><w><l>", " <b> </b> <b> ",
    };
    for (const std::string& m : damaged) {
        TestView* v = view(m);
        for (FXint w : {-7, 0, 1, 7, 50, 300}) {
            v->position(0, 0, w + 8, 200);
            v->layout();
            expectConsistent(v, m);
            v->getDefaultWidth();
            v->getDefaultHeight(w);
        }
        delete v;
    }
}

TEST_F(MarkupView, RandomMarkupNeverBreaksTheView) {
    const char* pieces[] = {"<", ">", "/", "b", "c", "r", "w", "l", "link url=", "tab", "tabpoint value=",
                            "indent value=", "hotkey", "nowrap", "lt", "\n", " ", "x", "yy", "9", "-",
                            "=", "\t", "\xC3\xA9", "\xE2\x80\x94", "&"};
    std::mt19937 random(42);
    for (int round = 0; round < 1500; ++round) {
        std::string m;
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            m += pieces[random() % (sizeof pieces / sizeof *pieces)];
        TestView* v = view(m);
        for (FXint w : {0, 13, 61, 200}) {
            v->position(0, 0, w + 8, 120);
            v->layout();
            expectConsistent(v, m);
        }
        delete v;
    }
}

}  // namespace
