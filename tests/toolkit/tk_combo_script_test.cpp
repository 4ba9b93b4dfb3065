// Combo boxes through `tk-driver run` scripts: typing into an editable one, choosing from the
// drop-down by pointer and by keys, the static style, the messages to the target, the list closing
// when the combo box is hidden or disabled, and pictures in both looks against the stored ones
// (tests/toolkit/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A combo box c of the given style with the items Zero, One and Two (rows 18 pixels high in its
// list l), its target t printing SEL_CHANGED and SEL_COMMAND.
std::string combo_script(const std::string& style) {
    return "target t\nnew FXShell s - w=200 h=150\n"
           "new FXComboBox c s x=10 y=10 w=120 h=22 target=t selector=9 opts=FRAME_SUNKEN|FRAME_THICK|" +
           style + "|" + fixed +
           "\ncomboparts c f b l p\ncall c appendItem \"Zero\"\ncall c appendItem \"One\"\n"
           "call c appendItem \"Two\"\nshow s\nprocess\n";
}

std::string field(const char* name, const std::string& json) {
    return "{\"name\":\"c\",\"field\":\"" + std::string(name) + "\",\"value\":" + json + "}\n";
}
std::string text(const std::string& t) {
    return field("getText", "\"" + t + "\"");
}
std::string number(const char* name, long v) {
    return field(name, std::to_string(v));
}

// The target's SEL_CHANGED (C) and SEL_COMMAND (M) in order, one letter each.
std::string heard(const std::string& out) {
    std::string letters;
    const std::string prefix = "{\"target\":\"t\",\"sender\":\"c\",\"type\":";
    for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
        const int type = std::stoi(out.substr(at + prefix.size()));
        if (type == 38) letters += 'C';
        if (type == 33) letters += 'M';
    }
    return letters;
}

struct Case {
    const char* style;
    const char* lines;
    std::string expected;  // the queries' lines
    std::string letters;   // what the target heard
};

void run_cases(const Case* begin, const Case* end, const char* queries) {
    for (const Case* c = begin; c != end; ++c) {
        ScriptRun run = run_tk_script(combo_script(c->style) + c->lines + queries);
        ASSERT_EQ(run.status, 0) << c->lines << run.err;
        EXPECT_NE(run.out.find(c->expected), std::string::npos) << c->style << "\n" << c->lines << run.out;
        EXPECT_EQ(heard(run.out), c->letters) << c->style << "\n" << c->lines;
    }
}

TEST(ComboScript, TypingAndCommitting) {
    const Case cases[] = {
        // Each typed character is a change (the key N types n); Return commits and enters the text at the end.
        {"COMBOBOX_INSERT_LAST", "focus f\nkey f N\nkey f e\nkey f w\nkey f Return\nquery c getItemText 3\n",
         field("getItemText", "\"new\"") + text("new") + number("getNumItems", 4), "CCCCM"},
        {"COMBOBOX_NO_REPLACE", "focus f\nkey f N\nkey f Return\n", text("n") + number("getNumItems", 3), "CCM"},
        // No current item to insert after: nothing entered, still committed.
        {"COMBOBOX_INSERT_AFTER", "call c setCurrentItem -1\nfocus f\nkey f N\nkey f Return\n",
         text("n") + number("getNumItems", 3), "CCM"},
        {"COMBOBOX_REPLACE", "call c setCurrentItem 1\nfocus f\nkey f End\nkey f s\nkey f Return\nquery c getItemText 1\n",
         field("getItemText", "\"Ones\"") + text("Ones") + number("getNumItems", 3), "CCM"},
        // A static field takes no typing.
        {"COMBOBOX_STATIC|COMBOBOX_INSERT_LAST", "focus f\nkey f N\nkey f Return\n",
         text("") + number("getNumItems", 3), ""},
    };
    run_cases(std::begin(cases), std::end(cases),
              "query c getText\nquery c getNumItems\n");
}

TEST(ComboScript, ChoosingFromTheDropDown) {
    const Case cases[] = {
        // By pointer: the button drops the list, a click on the second row takes it.
        {"COMBOBOX_NORMAL", "press b 5 5\nrelease b\nprocess\npress l 10 25\nrelease l\nprocess\n",
         text("One") + number("getCurrentItem", 1) + number("isPaneShown", 0) + number("grabsHeld", 0), "CM"},
        // A click in a static field drops the list; keys move in it and Return takes the item.
        {"COMBOBOX_STATIC", "press f 5 5\nrelease f\nprocess\nkey l Down\nkey l Down\nkey l Return\nprocess\n",
         text("Two") + number("getCurrentItem", 2) + number("isPaneShown", 0) + number("grabsHeld", 0), "CM"},
        // Down opens a static combo box's list, and it starts at the item the field shows.
        {"COMBOBOX_STATIC", "call c setCurrentItem 1\nfocus f\nkey f Down\nprocess\nkey l Return\nprocess\n",
         text("One") + number("getCurrentItem", 1) + number("isPaneShown", 0), "CM"},
        // Ctrl+Down opens an editable one; Escape closes it, choosing nothing.
        {"COMBOBOX_NORMAL", "focus f\nkey f Ctrl+Down\nprocess\nquery c isPaneShown\nkey l Escape\nprocess\n",
         number("isPaneShown", 1) + text("") + number("getCurrentItem", 0) + number("isPaneShown", 0) +
             number("grabsHeld", 0),
         ""},
        // A second click on a static field closes the list again.
        {"COMBOBOX_STATIC", "press f 5 5\nrelease f\nprocess\npress f 5 5\nrelease f\nprocess\n",
         text("") + number("getCurrentItem", 0) + number("isPaneShown", 0) + number("grabsHeld", 0), ""},
    };
    run_cases(std::begin(cases), std::end(cases),
              "query c getText\nquery c getCurrentItem\nquery c isPaneShown\nquery c grabsHeld\n");
}

TEST(ComboScript, ArrowKeysFollowTheListAndNotify) {
    const Case cases[] = {
        // Appending to an empty list made item 0 current; without a current item Down takes the
        // first and Up the last.
        {"COMBOBOX_NORMAL", "call c setCurrentItem -1\nfocus f\nkey f Down\n", text("Zero") + number("getCurrentItem", 0), "CM"},
        {"COMBOBOX_NORMAL", "call c setCurrentItem -1\nfocus f\nkey f Up\n", text("Two") + number("getCurrentItem", 2), "CM"},
        {"COMBOBOX_NORMAL", "call c setCurrentItem -1\nfocus f\nkey f Down\nkey f Down\nkey f Down\nkey f Down\n",
         text("Two") + number("getCurrentItem", 2), "CMCMCMCM"},
        {"COMBOBOX_NORMAL", "call c setCurrentItem 1\nfocus f\nkey f Up\nkey f Up\n",
         text("Zero") + number("getCurrentItem", 0), "CMCM"},
    };
    run_cases(std::begin(cases), std::end(cases), "query c getText\nquery c getCurrentItem\n");
}

// The list is down; hiding or disabling the combo box closes it and lets go of every grab.
TEST(ComboScript, TheListClosesWhenTheComboBoxIsHiddenOrDisabled) {
    for (const char* end : {"call c hide\n", "call c disable\n"}) {
        ScriptRun run = run_tk_script(combo_script("COMBOBOX_STATIC") + "press b 5 5\nrelease b\nprocess\n" +
                                      "query c isPaneShown\nquery c grabsHeld\n" + end +
                                      "process\nquery c isPaneShown\nquery c grabsHeld\nquery p shown\n");
        ASSERT_EQ(run.status, 0) << run.err;
        std::string answers;
        for (size_t at = run.out.find("{\"name\""); at != std::string::npos; at = run.out.find("{\"name\"", at + 1))
            answers += run.out.substr(at, run.out.find('\n', at) + 1 - at);
        EXPECT_EQ(answers, number("isPaneShown", 1) + number("grabsHeld", 1) + number("isPaneShown", 0) +
                               number("grabsHeld", 0) + "{\"name\":\"p\",\"field\":\"shown\",\"value\":0}\n")
            << end;
    }
}

// An editable and a static combo box, each showing a text, in each look.
TEST(ComboScreenshot, BothLooksDrawTheComboBoxesAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\nnew FXShell s - w=200 h=60\n"
            "new FXComboBox c s x=6 y=6 w=130 h=22 opts=FRAME_SUNKEN|FRAME_THICK|" + fixed +
            "\nnew FXComboBox d s x=6 y=32 w=130 h=22 opts=FRAME_SUNKEN|FRAME_THICK|COMBOBOX_STATIC|" + fixed +
            "\ncall c appendItem \"Gutmann\"\ncall c setCurrentItem 0\ncall d appendItem \"Zero fill\"\n"
            "call d setCurrentItem 0\nshow s\nprocess\nscreenshot\n";
        expect_screenshot(script, "200x60x16", std::string("combo_") + look);
    }
}

} // namespace
