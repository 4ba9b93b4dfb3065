// The icon list through `tk-driver run` scripts: pictures of the four display modes with a headed
// group, a checked, a disabled and a selected row, against the stored ones (tests/widgets/expected;
// WIPER_UPDATE_EXPECTED=1 writes them again on purpose), and header clicks sorting both ways.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A list 320 x 180 over six rows in two groups, the second with a heading; in check mode, with
// b checked, c disabled and e the selected, current row.
std::string list_script(int mode) {
    return "catalogue\nnew FXShell s - w=320 h=180\nrowsdoc D checks\n"
           "row D a 20 disk 5\nrow D b 3 dis 9\nrow D c 100 disk 1\n"
           "row D d 3 tape 7 1\nrow D e 1000 tape 2 1\nrow D \"a long name that wraps\" 1 x 3 1\n"
           "new FXQIconList L s document=D x=0 y=0 w=320 h=180 opts=" + fixed +
           "\ncall L heading 1 \"Second disk\"\nrowsdone D\nshow s\nprocess\n"
           "rowstate D b checked\nrowstate D c disabled\nrowstate D e selected\nprocess\nfocus L\n"
           "call L setMode " + std::to_string(mode) + "\nprocess\n";
}

std::string value(const std::string& field, const std::string& v) {
    return "{\"name\":\"L\",\"field\":\"" + field + "\",\"value\":\"" + v + "\"}\n";
}

std::string number(const std::string& field, long v) {
    return "{\"name\":\"L\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

TEST(IconListScript, ClicksOnTheHeaderSortBothWaysWithinEachGroup) {
    struct Step {
        int index;
        const char* order;
        long direction;
    };
    const std::vector<Step> steps = {
        {2, "c a b / e d a long name that wraps", -1},
        {2, "b a c / a long name that wraps d e", 1},
        {-1, "b a c / a long name that wraps d e", 1},
        {9, "b a c / a long name that wraps d e", 1},
    };
    std::string script = list_script(4), expected;
    for (const Step& s : steps) {
        script += "call L headerClick " + std::to_string(s.index) + "\nprocess\nquery L order\nquery L sortDirection\n";
        if (s.direction != 0) expected += value("order", s.order) + number("sortDirection", s.direction);
    }
    ScriptRun run = run_tk_script(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    // Kind descending: disk before dis, and in the second group x before tape; the order among
    // equals (a and c, d and e) kept.
    ScriptRun kind = run_tk_script(script + "call L headerClick 3\nprocess\nquery L order\n");
    ASSERT_EQ(kind.status, 0) << kind.err;
    EXPECT_NE(kind.out.find(value("order", "a c b / a long name that wraps d e")), std::string::npos) << kind.out;
}

TEST(IconListScreenshot, EachDisplayModeDrawsAsStored) {
    const std::vector<std::pair<int, const char*>> modes = {
        {4, "details"}, {3, "list"}, {2, "icontext"}, {1, "bigicons"}};
    for (const auto& [mode, name] : modes) {
        SCOPED_TRACE(name);
        expect_screenshot(list_script(mode) + "screenshot\n", "320x180x16", std::string("iconlist_") + name);
    }
}

} // namespace
