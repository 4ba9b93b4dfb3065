// Message boxes driven by `tk-driver run` scripts: the picture, caption and buttons each kind
// gives, the order of the buttons and the default, and the answer (the pressed button's bit) by
// keyboard and mouse, and the width at which long texts wrap.
#include "tests/toolkit/tk_run.h"
#include "tests/widgets/tk_widget_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the set-up ahead of the test's own lines: B has to exist before parts B can name its
// pieces, and names such as B.1 work only after that. The params go in unquoted, so a space inside
// a value is written \s and a tab \t.
std::string box(const std::string& params, const std::string& lines) {
    return "catalogue\nnew FXQMessageBox B - " + params + "\nparts B\n" + lines;
}

// For values printed in quotes. The list of button bits is one of them, so "4,8" is compared as
// text.
std::string box_value(const char* field, const std::string& text) {
    return tk_text_line("B", field, text);
}
// For values printed without quotes, such as icon and default.
std::string box_number(const char* field, long n) {
    return tk_number_line("B", field, n);
}
// r is the bit of the answering button, not its position in the row.
std::string box_result(long r) {
    return tk_result_line("B", r);
}

// Kinds 0 to 3 bring their own picture, caption and buttons. Kind 9 brings no picture, so its
// caption and buttons come from the parameters alone. In the row with 0x120, the bits 0x20 and
// 0x100 give "32,256".
TEST(MessageBoxScript, EachKindGivesItsPictureCaptionAndButtons) {
    struct Case {
        const char* params;
        const char* caption;
        const char* buttons;
        const char* labels;
        int icon;
    } cases[] = {
        {"kind=0", "Information", "1", "OK", 1},
        {"kind=1", "Warning", "1", "OK", 1},
        {"kind=2", "Error", "1", "OK", 1},
        {"kind=3", "Question", "4,8", "Yes|No", 1},
        // A caption or buttons given win over the kind's.
        {"kind=2 caption=Disk\\s1 buttons=0x120", "Disk 1", "32,256", "Retry|Abort", 1},
        {"kind=9 caption=Plain buttons=0x3", "Plain", "1,2", "OK|Cancel", 0},
    };
    for (const Case& c : cases) {
        // The queries print in the order they are asked, so the expected text below has to be
        // joined in the same order.
        ScriptRun run = run_tk_script(box(std::string(c.params) + " text=Hello",
                                          "query B caption\nquery B buttons\nquery B labels\nquery B icon\n"));
        ASSERT_EQ(run.status, 0) << c.params << "\n" << run.err;
        EXPECT_EQ(run.out, box_value("caption", c.caption) + box_value("buttons", c.buttons) +
                               box_value("labels", c.labels) + box_number("icon", c.icon))
            << c.params;
    }
}

// The low bits choose the buttons and the top hex digit is the default's index, counted from 0 in
// display order rather than by bit value. With 0x70001FFF, index 7 of 1,4,16,32,64,128,256,8 is
// the button with bit 8.
TEST(MessageBoxScript, ButtonsAppearInTheirFixedOrderWithTheChosenDefault) {
    struct Case {
        const char* buttons;
        const char* order;
        // The bit of the default button, or 0 when there is none.
        int defaultBit;
    } cases[] = {
        {"0x1FFF", "1,4,16,32,64,128,256,8,2,512,1024,2048,4096", 1},
        {"0x30000003", "1,2", 0},          // index 3 lies beyond the last button: no default
        {"0x10000003", "1,2", 2},
        {"0x70001FFF", "1,4,16,32,64,128,256,8,2,512,1024,2048,4096", 8},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(box(std::string("kind=9 labels=A\\tB\\tC buttons=") + c.buttons,
                                          "query B buttons\nquery B default\nquery B labels\n"));
        ASSERT_EQ(run.status, 0) << c.buttons << "\n" << run.err;
        // Only the first line, the answer to the buttons query, is compared whole. Without any
        // newline, npos + 1 wraps to 0 and the empty text fails the comparison.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), box_value("buttons", c.order)) << c.buttons;
        EXPECT_NE(run.out.find(box_number("default", c.defaultBit)), std::string::npos)
            << c.buttons << run.out;
    }
    // A missing field of the labels text gives an empty label.
    ScriptRun run = run_tk_script(box("kind=9 labels=A\\tB buttons=0xE00", "query B labels\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // 0xE00 asks for three buttons but only two labels are given; the bar at the end shows that
    // the third button is there with an empty label.
    EXPECT_EQ(run.out, box_value("labels", "A|B|"));
}

// Escape and the close box answer 0x2, and Escape does so even in a box without buttons. In the
// Return case 0x10000201 holds the buttons 0x1 and 0x200 with default index 1, hence 0x200.
TEST(MessageBoxScript, TheAnswerIsThePressedButtonsBitByKeyboardAndMouse) {
    struct Case {
        const char* how;
        const char* params;
        const char* lines;
        int answer;
    } cases[] = {
        {"click on the first of OK and Cancel", "kind=9 buttons=0x3", "press B.1 4 4\nrelease B.1\n", 0x1},
        {"click on Cancel", "kind=9 buttons=0x3", "press B.2 4 4\nrelease B.2\n", 0x2},
        {"Escape", "kind=9 buttons=0x3", "key B Escape\n", 0x2},
        {"the close box", "kind=9 buttons=0x3", "frame B F\npress F.close 3 3\nrelease F.close\n", 0x2},
        {"Return on the default button", "kind=0 buttons=0x10000201 labels=First\\tSecond", "key B Return\n", 0x200},
        {"the Yes button's letter", "kind=3", "key B y\n", 0x4},
        {"the No button's letter", "kind=3", "key B n\n", 0x8},
        {"click on No", "kind=3", "press B.8 4 4\nrelease B.8\n", 0x8},
        {"Tab to the second button and space", "kind=9 buttons=0x120", "key B Tab\nkey B Tab\nkey B space\n", 0x100},
        {"a box without buttons ends by Escape", "kind=9", "key B Escape\n", 0x2},
    };
    for (const Case& c : cases) {
        // The input lines follow execute because they act on the running box. The result line must
        // be the whole output, so a second answer or a stray line fails the case.
        ScriptRun run = run_tk_script(box(std::string(c.params) + " text=Go?", std::string("execute B\n") + c.lines),
                                      {}, "memory:640x480x16");
        ASSERT_EQ(run.status, 0) << c.how << "\n" << run.err;
        EXPECT_EQ(run.out, box_result(c.answer)) << c.how;
    }
}

// 450 is the width at which a long text wraps, but a row of thirteen buttons may push the box
// beyond it.
TEST(MessageBoxScript, LongTextsWrapAtTheBoxWidthUnlessTheButtonsNeedMore) {
    const std::string longText(
        "text=This\\stext\\sis\\sfar\\stoo\\slong\\sto\\sstand\\son\\sone\\sline\\sof\\sa\\smessage\\sbox:"
        "\\sit\\sgoes\\son\\sand\\son\\suntil\\sthe\\sbox\\shas\\sto\\swrap\\sit\\sover\\sseveral\\slines.");
    struct Case {
        const char* params;
        bool wide;
    } cases[] = {{"kind=0", false}, {"kind=9 buttons=0x1FFF labels=First\\tSecond\\tThird\\tFourth", true}};
    for (const Case& c : cases) {
        // The width is asked while the box is still open; Escape then ends it so that the script
        // can finish.
        ScriptRun run =
            run_tk_script(box(std::string(c.params) + " " + longText, "execute B\nquery B width\nkey B Escape\n"),
                          {}, "memory:1024x600x16");
        ASSERT_EQ(run.status, 0) << run.err;
        // Skips the 8 characters of "value": to reach the digits; stoi stops at the closing brace.
        // The result line has no such field, so the first match is the width.
        const std::string width = run.out.substr(run.out.find("\"value\":") + 8);
        const int w = std::stoi(width);
        if (c.wide)
            EXPECT_GT(w, 450) << "the buttons need more room: " << run.out;
        else
            EXPECT_EQ(w, 450) << run.out;
    }
    ScriptRun shortText = run_tk_script(box("kind=0 text=Done.", "execute B\nquery B width\nkey B Escape\n"));
    ASSERT_EQ(shortText.status, 0) << shortText.err;
    // A short text leaves the box narrower, which shows that 450 is a limit and not a fixed width.
    EXPECT_LT(std::stoi(shortText.out.substr(shortText.out.find("\"value\":") + 8)), 450);
}

} // namespace
