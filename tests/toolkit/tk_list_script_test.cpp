// Lists through `tk-driver run` scripts: the four selection modes as tables of clicks,
// Shift/Control clicks, drags and keys with the selected set and the notices the target gets;
// type-ahead on the script's clock; sorting with the current item followed; insertion and removal
// while items are selected; auto-scroll; right-button panning; and pictures of a list with icons
// in both looks against the stored ones (tests/toolkit/expected; WIPER_UPDATE_EXPECTED=1 writes
// them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// Row i of an unscrolled list covers y from i * 18 to i * 18 + 17, and the literal coordinates in
// the tests below rest on this: y=9 is row 0, y=50 is row 2, and y=110 lies below five rows, which
// end at 90. Another row height means going through those literals too.
constexpr int ROW = 18; // the height of a text row in the driver's font
const char* const FIXED = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A list L of the given items in a shell, its notices going to the list target t.
std::string list_script(const std::string& opts, std::initializer_list<const char*> items, int h = 120) {
    // The target is made before the list because the list's line refers to it by name. opts goes
    // in front of a "|", so it must name at least one option.
    std::string s = "listtarget t\nnew FXShell s - w=200 h=" + std::to_string(h) +
                    "\nnew FXList L s x=0 y=0 w=200 h=" + std::to_string(h) + " opts=" + opts + "|" + FIXED +
                    " target=t selector=5\n";
    // Without a trailing 1 the append sends no notice, so the expected strings hold no ins tokens
    // for the starting items. The text goes between the quotes as it is, with nothing escaped.
    for (const char* item : items)
        s += std::string("call L appendItem \"") + item + "\"\n";
    // The list has the focus before a case's own lines run, so its keys can start at once. The
    // last newline lets callers append further lines directly.
    return s + "show s\nprocess\nfocus L\n";
}

// A click on row i (pressed and released in its text), with modifiers ("shift", "ctrl").
std::string click(int i, const std::string& mods = "") {
    // The press lands in the middle of the row: i=3 gives 3 * 18 + 9 = 63, which holds while the
    // list is not scrolled. Modifiers follow the button's name, so "left" is spelled out when
    // there are some. Two clicks on the same row with no time processed between them count as a
    // double click.
    return "press L 20 " + std::to_string(i * ROW + ROW / 2) + (mods.empty() ? "" : " left " + mods) +
           "\nrelease L\n";
}

// The script's output in short: each notice as a token (+i selected, -i deselected, chI
// changed, clI clicked, dcI double-clicked, cmdI command, insI, repI, delI), each query as
// field=value; separated by blanks.
std::string tokens(const std::string& out) {
    // Holds the same ten notices that the list target prints; a new one there needs a token here,
    // or it appears under its full name.
    static const std::map<std::string, std::string> names = {
        {"SEL_SELECTED", "+"},  {"SEL_DESELECTED", "-"},     {"SEL_CHANGED", "ch"},
        {"SEL_CLICKED", "cl"},  {"SEL_DOUBLECLICKED", "dc"}, {"SEL_TRIPLECLICKED", "tc"},
        {"SEL_COMMAND", "cmd"}, {"SEL_INSERTED", "ins"},     {"SEL_REPLACED", "rep"},
        {"SEL_DELETED", "del"}};
    std::istringstream in(out);
    std::string line, result;
    // Looks up a key in the current line by searching for its quoted name and a colon, without
    // parsing the JSON. A missing key gives "?", which then shows up in the comparison instead of
    // stopping the run.
    auto field = [&](const std::string& key) {
        const std::string k = "\"" + key + "\":";
        size_t at = line.find(k);
        if (at == std::string::npos) return std::string("?");
        at += k.size();
        // A quoted value runs to the next quote, so a list such as 1,2,3 comes through whole;
        // escapes are not decoded. An unquoted value ends at the first comma or brace.
        if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
        return line.substr(at, line.find_first_of(",}", at) - at);
    };
    while (std::getline(in, line)) {
        if (!result.empty()) result += ' ';
        // Notices carry a "target" key and queries a "field" key. A line with target t, message
        // SEL_CHANGED and index 3 becomes ch3; a query of current with value 3 becomes current=3.
        if (line.find("\"target\"") != std::string::npos) {
            auto n = names.find(field("message"));
            result += (n == names.end() ? field("message") : n->second) + field("index");
        } else {
            result += field("field") + "=" + field("value");
        }
    }
    return result;
}

// One row of a table: the name appears in failure messages, lines run after the list has the
// focus, and expect is the complete token string, including the closing selected and current
// queries. Non-empty lines must end with a newline because those queries are appended directly.
struct Case {
    const char* name;
    std::string lines;
    const char* expect;
};

void run_cases(const std::string& opts, const std::vector<Case>& cases,
               std::initializer_list<const char*> items = {"alpha", "beta", "gamma", "delta", "epsilon"}) {
    // A new script run per case gives it a new list, so no selection, anchor or typed text carries
    // over from the case before.
    for (const Case& c : cases) {
        ScriptRun run =
            run_tk_script(list_script(opts, items) + c.lines + "query L selected\nquery L current\n");
        // These checks don't stop the loop, so one failing case still lets the rest of the table
        // run.
        EXPECT_EQ(run.status, 0) << opts << ": " << c.name << "\n" << run.err;
        EXPECT_EQ(tokens(run.out), c.expect) << opts << ": " << c.name;
    }
}

// Tokens stand in the order the notices came: a plain click gives ch and + first, then cl and cmd.
// Shift-clicking row 3 after row 1 reports +2 +3 but not +1, because row 1 was already selected.
// Where a change sends no notice, as with the right press on empty space, the closing queries
// alone show it.
TEST(ListScript, ExtendedSelection) {
    // The two shift+down cases differ just in the focus passing to another list and back. With the
    // focus kept, the range runs from anchor 1 to row 4 and reports +2 +3 +4; after the focus has
    // left, row 4 alone is added and row 1 stays selected.
    run_cases(
        "LIST_SELECT_EXTENDED",
        {
            {"a click selects one", click(1), "ch1 +1 cl1 cmd1 selected=1 current=1"},
            {"shift extends from the anchor", click(1) + click(3, "shift"),
             "ch1 +1 cl1 cmd1 ch3 +2 +3 cl3 cmd3 selected=1,2,3 current=3"},
            {"control adds, and takes away on the release", click(1) + click(3, "ctrl") + click(1, "ctrl"),
             "ch1 +1 cl1 cmd1 ch3 +3 cl3 cmd3 ch1 -1 cl1 cmd1 selected=3 current=1"},
            {"a press on one of several selected keeps them until the release",
             click(1) + click(3, "shift") + "press L 20 " + std::to_string(2 * ROW + 9) +
                 "\nquery L selected\nrelease L\n",
             "ch1 +1 cl1 cmd1 ch3 +2 +3 cl3 cmd3 ch2 selected=1,2,3 -1 -2 -3 +2 cl2 cmd2 selected=2 "
             "current=2"},
            {"a drag selects the rows it passes",
             "press L 20 9\ndrag L 20 " + std::to_string(3 * ROW + 9) + "\nrelease L\n",
             "+0 ch3 +1 +2 +3 cl3 cmd3 selected=0,1,2,3 current=3"},
            {"down selects the next row", "key L Down\n", "ch1 +1 cmd1 selected=1 current=1"},
            {"shift+down extends", "key L Down\nkey L Shift+Down\n",
             "ch1 +1 cmd1 ch2 +2 cmd2 selected=1,2 current=2"},
            {"control+down moves without selecting", "key L Ctrl+Down\n", "ch1 cmd1 selected= current=1"},
            {"up on the first row changes nothing but still commands", "key L Up\n",
             "cmd0 selected= current=0"},
            {"end and home", "key L End\nkey L Home\n", "ch4 +4 cmd4 ch0 -4 +0 cmd0 selected=0 current=0"},
            {"space selects the current row", "key L Space\n", "+0 cl0 cmd0 selected=0 current=0"},
            {"return clicks and commands", "key L Down\nkey L Return\n",
             "ch1 +1 cmd1 cl1 cmd1 selected=1 current=1"},
            {"shift+down after the focus left starts a new range",
             "key L Down\nkey L Ctrl+Down\nkey L Ctrl+Down\nnew FXList other s x=0 y=0 w=1 h=1 opts=" +
                 std::string(FIXED) + "\nprocess\nfocus other\nfocus L\nkey L Shift+Down\n",
             "ch1 +1 cmd1 ch2 cmd2 ch3 cmd3 ch4 +4 cmd4 selected=1,4 current=4"},
            {"shift+down with the focus kept extends from the anchor",
             "key L Down\nkey L Ctrl+Down\nkey L Ctrl+Down\nkey L Shift+Down\n",
             "ch1 +1 cmd1 ch2 cmd2 ch3 cmd3 ch4 +2 +3 +4 cmd4 selected=1,2,3,4 current=4"},
            {"a right press on empty space clears without notices",
             click(1) + "press L 20 110 right\nrelease L\n", "ch1 +1 cl1 cmd1 selected= current=1"},
        });
}

// A replacement reports the old row's deselection before the new row's selection, as in -1 +3. The
// process 1000 between two clicks on the same row makes the second a fresh click rather than a
// double click.
TEST(ListScript, SingleSelection) {
    run_cases(
        "LIST_SELECT_SINGLE",
        {
            {"a click selects one", click(1), "ch1 +1 cl1 cmd1 selected=1 current=1"},
            {"another click replaces it", click(1) + click(3),
             "ch1 +1 cl1 cmd1 ch3 -1 +3 cl3 cmd3 selected=3 current=3"},
            {"a click on the selected row deselects it on the release",
             click(1) + "process 1000\n" + click(1), "ch1 +1 cl1 cmd1 -1 cl1 cmd1 selected= current=1"},
            {"shift makes no range", click(1) + click(3, "shift"),
             "ch1 +1 cl1 cmd1 ch3 -1 +3 cl3 cmd3 selected=3 current=3"},
            {"space toggles", "key L Space\nkey L Space\n", "+0 cl0 cmd0 -0 cl0 cmd0 selected= current=0"},
            {"down only moves the current row", "key L Down\n", "ch1 cmd1 selected= current=1"},
        });
}

// Row 0 is selected while the items are appended, and silently, as the case without lines shows.
// Moving the selection away therefore starts with -0 in these cases.
TEST(ListScript, BrowseSelection) {
    // A second quick click on a row gives dc1 cmd1 in place of cl1 cmd1. The drag line without a
    // press just moves the pointer, here to y=45 in row 2, and the selection goes along.
    run_cases("LIST_SELECT_BROWSE",
              {
                  {"the first row came in selected", "", "selected=0 current=0"},
                  {"a click moves the selection", click(3), "ch3 -0 +3 cl3 cmd3 selected=3 current=3"},
                  {"a click never deselects", click(3) + "process 1000\n" + click(3),
                   "ch3 -0 +3 cl3 cmd3 cl3 cmd3 selected=3 current=3"},
                  {"a double click", click(1) + click(1), "ch1 -0 +1 cl1 cmd1 dc1 cmd1 selected=1 current=1"},
                  {"the selection follows the pointer without a press",
                   "drag L 20 " + std::to_string(2 * ROW + 9) + "\n", "ch2 -0 +2 selected=2 current=2"},
                  {"down moves the selection", "key L Down\n", "ch1 -0 +1 cmd1 selected=1 current=1"},
                  {"space changes nothing", "key L Space\n", "cl0 cmd0 selected=0 current=0"},
              });
}

// Clicks toggle rows here without any modifier, and rows already selected elsewhere stay so.
// Moving the pointer or pressing Down changes the current row alone.
TEST(ListScript, MultipleSelection) {
    run_cases(
        "LIST_SELECT_MULTIPLE",
        {
            {"clicks add up", click(1) + click(3), "ch1 +1 cl1 cmd1 ch3 +3 cl3 cmd3 selected=1,3 current=3"},
            {"a click on a selected row deselects it", click(1) + click(3) + click(1),
             "ch1 +1 cl1 cmd1 ch3 +3 cl3 cmd3 ch1 -1 cl1 cmd1 selected=3 current=1"},
            {"the current row follows the pointer, the selection does not",
             "drag L 20 " + std::to_string(2 * ROW + 9) + "\n", "ch2 selected= current=2"},
            {"space toggles the current row", "key L Down\nkey L Space\nkey L Down\nkey L Space\n",
             "ch1 cmd1 +1 cl1 cmd1 ch2 cmd2 +2 cl2 cmd2 selected=1,2 current=2"},
        });
}

// The search may stay on the current row: from row 0, "a" matches alpha there, so +0 comes without
// a ch. Adding "b" makes "ab", which moves to abc in row 1. A wait of 700 keeps the typed text and
// 900 drops it, so the limit being tested lies between the two.
TEST(ListScript, TypeAheadOnTheScriptsClock) {
    const std::string base = "call L setCurrentItem 0\n";
    run_cases("LIST_SELECT_EXTENDED",
              {
                  {"a then b find abc, not Abd", base + "key L a\nkey L b\nquery L lookup\n",
                   "+0 cmd0 ch1 -0 +1 cmd1 lookup=ab selected=1 current=1"},
                  {"within the typing speed the text grows",
                   base + "key L a\nprocess 700\nkey L b\nquery L lookup\n",
                   "+0 cmd0 ch1 -0 +1 cmd1 lookup=ab selected=1 current=1"},
                  {"after a pause a new search starts",
                   base + "key L a\nprocess 900\nquery L lookup\nkey L b\nquery L lookup\n",
                   "+0 cmd0 lookup= ch3 -0 +3 cmd3 lookup=b selected=3 current=3"},
                  {"the search wraps from the current row", "call L setCurrentItem 3\nkey L a\n",
                   "ch0 +0 cmd0 selected=0 current=0"},
                  {"a letter nothing starts with changes nothing", base + "key L z\nquery L lookup\n",
                   "cmd0 lookup=z selected= current=0"},
              },
              {"alpha", "abc", "Abd", "beta"});
}

// Ascending order is alpha, beta, delta, gamma, so alpha moves from row 1 to row 0 and takes the
// current row and the selection with it. Descending puts gamma first, moving current and anchor
// from 2 to 0. The sort sends no notices, so the expected strings hold queries alone.
TEST(ListScript, SortingFollowsTheCurrentItem) {
    run_cases("LIST_SELECT_EXTENDED",
              {
                  {"ascending",
                   "call L setCurrentItem 1\ncall L selectItem 1\ncall L sortItems ascending\n"
                   "query L itemText 0\nquery L itemText 3\n",
                   "itemText=alpha itemText=gamma selected=0 current=0"},
                  {"descending",
                   "call L setCurrentItem 2\ncall L setAnchorItem 2\ncall L sortItems descending\n"
                   "query L itemText 0\nquery L anchor\n",
                   "itemText=gamma anchor=0 selected= current=0"},
              },
              {"delta", "alpha", "gamma", "beta"});
}

TEST(ListScript, InsertAndRemoveWhileSelected) {
    // The trailing 1 on these calls asks for notices. Inserting at 0 moves rows 1 and 2 to 2 and
    // 3, and ch3 is sent although the current item is the same one. Removing row 2 of five lets
    // the next item take its index, so current stays 2 without a ch; removing the last row moves
    // current back to 3 and reports it.
    run_cases(
        "LIST_SELECT_EXTENDED",
        {
            {"insert before the selection", click(1) + click(2, "ctrl") + "call L insertItem 0 \"new\" 1\n",
             "ch1 +1 cl1 cmd1 ch2 +2 cl2 cmd2 ins0 ch3 selected=2,3 current=3"},
            {"remove a selected current row", click(1) + click(2, "ctrl") + "call L removeItem 2 1\n",
             "ch1 +1 cl1 cmd1 ch2 +2 cl2 cmd2 del2 selected=1 current=2"},
            {"remove the last row while current", "key L End\ncall L removeItem 4 1\n",
             "ch4 +4 cmd4 del4 ch3 selected= current=3"},
            {"clear", click(1) + "call L clearItems 1\nquery L numItems\n",
             "ch1 +1 cl1 cmd1 del0 del1 del2 del3 del4 numItems=0 selected= current=-1"},
        });
}

TEST(ListScript, AutoScrollWhileDragging) {
    std::string s = "listtarget t\nnew FXShell s - w=200 h=60\nnew FXList L s x=0 y=0 w=200 h=60 opts=" +
                    std::string(FIXED) + " target=t selector=5\n";
    // Twenty rows of 18 pixels make 360, well over the 60 visible, so there is room to scroll.
    for (int i = 0; i < 20; i++)
        s += "call L appendItem \"row " + std::to_string(i) + "\"\n";
    // The pointer stays at y=57, near the bottom edge, so any further movement comes from the time
    // that process 1000 lets pass. The order of the queries matters: the checks below read scrollY
    // and current side by side, and selected right before isItemVisible.
    s += "show s\nprocess\npress L 20 9\ndrag L 20 57\nprocess 1000\nrelease L\n"
         "query L scrollY\nquery L current\nquery L selected\nquery L isItemVisible 0\n";
    ScriptRun run = run_tk_script(s);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string t = tokens(run.out);
    long scrollY = 0, current = 0;
    ASSERT_EQ(sscanf(t.substr(t.find("scrollY=")).c_str(), "scrollY=%ld current=%ld", &scrollY, &current), 2)
        << t;
    // The offset is negative once the contents have moved up. This is the check that proves
    // scrolling, since y=57 already lies in row 3 of an unscrolled list.
    EXPECT_LT(scrollY, 0) << t;
    EXPECT_GT(current, 2) << t;
    // The rows from the press down to the current one are selected, nothing else.
    std::string want = "selected=0";
    for (long i = 1; i <= current; i++)
        want += "," + std::to_string(i);
    // The text after the list of rows makes the match exact: one more selected row would put a
    // comma where the blank is expected. It also shows that row 0 has scrolled out of view.
    EXPECT_NE(t.find(want + " isItemVisible=0"), std::string::npos) << t;
    // The current row is in view after the release.
    ScriptRun check = run_tk_script(s + "query L isItemVisible " + std::to_string(current) + "\n");
    // The row to ask about is known only after the first run, so the same script runs again with
    // one more query. The earlier isItemVisible query gave 0, so a value of 1 can come only from
    // the added one.
    EXPECT_NE(check.out.find("\"field\":\"isItemVisible\",\"value\":1"), std::string::npos) << check.out;
}

TEST(ListScript, RightButtonPans) {
    std::string s = "listtarget t\nnew FXShell s - w=200 h=60\nnew FXList L s x=0 y=0 w=200 h=60 opts=" +
                    std::string(FIXED) + " target=t selector=5\n";
    for (int i = 0; i < 20; i++)
        s += "call L appendItem \"row " + std::to_string(i) + "\"\n";
    // The press at y=50 falls in row 2, which covers 36 to 53. Moving to 14 shifts the contents by
    // 14 - 50 = -36; moving to 100 would shift them by +50, but the offset stops at 0.
    s += "show s\nprocess\npress L 20 50 right\ndrag L 20 14\nquery L scrollY\ndrag L 20 100\nrelease L\n"
         "query L scrollY\n";
    ScriptRun run = run_tk_script(s);
    ASSERT_EQ(run.status, 0) << run.err;
    // The press on row 2 makes it current; the contents follow the pointer up 36 pixels, then
    // down as far as they go.
    EXPECT_EQ(tokens(run.out), "ch2 scrollY=-36 scrollY=0");
}

// Calling onUngrabbed between press and release plays the loss of the grab. The release then sends
// no cl or cmd and does not reduce the selection to row 2, as it does in the matching
// extended-selection case; the ch2 from the press stands.
TEST(ListScript, LostGrabLeavesTheSelectionAsItWas) {
    run_cases("LIST_SELECT_EXTENDED",
              {
                  {"a press on a selected row, then the grab goes",
                   click(1) + click(3, "shift") + "press L 20 " + std::to_string(2 * ROW + 9) +
                       "\ncall L onUngrabbed\nrelease L\n",
                   "ch1 +1 cl1 cmd1 ch3 +2 +3 cl3 cmd3 ch2 selected=1,2,3 current=2"},
              });
}

// A list with icons, one row selected, one disabled, the current one with the focus mark, and a
// scroll bar, in each look.
TEST(ListScreenshot, BothLooksDrawTheListAsStored) {
    for (const char* look : {"plain", "image"}) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        std::string script =
            std::string("theme ") + look + "\nicon i " + TK_PICTURES_DIR +
            "/drive16.png\nnew FXShell s - w=160 h=90\nnew FXList L s x=4 y=4 w=150 h=80 opts=" +
            "LIST_SELECT_MULTIPLE|" + FIXED + "\n";
        // All six rows show the one icon i, which the script owns and lends to the list. Six rows
        // of at least 18 pixels need more than the list's height of 80, which brings up the scroll
        // bar.
        for (const char* item : {"Disk 1", "Disk 2", "Partition", "Floppy", "CD-ROM", "Network"})
            script += std::string("listitem L \"") + item + "\" i\n";
        // The keys give the list the focus, which shows the focus mark on the current row.
        script +=
            "call L selectItem 1\ncall L disableItem 3\nshow s\nprocess\nfocus L\nkey L Down\nkey L Down\n"
            "process\nscreenshot\n";
        // The two Down keys move the current row from 0 to 2, so the focus mark sits between
        // selected row 1 and disabled row 3 and each state shows on a row of its own. Without a
        // screenshot there is nothing to compare, so a failure here ends the test.
        ASSERT_EQ(screenshot(script, "160x90x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/list_" + look + ".png")) << look;
    }
}

} // namespace
