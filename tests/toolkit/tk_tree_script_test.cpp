// Tree lists through `tk-driver run` scripts: keys, expander boxes, double clicks, type-ahead on
// the script's clock, the selection modes by pointer and keys, and pictures of lines and boxes in
// both looks (tests/toolkit/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A shell with tree t (extended selection unless opts says otherwise) of these items:
//   0 Disks
//     0.0 Alpha
//       0.0.0 One
//     0.1 Beta
//     0.2 Bravo
//   1 Net
std::string small_tree(const std::string& opts, const std::string& lines) {
    return "new FXShell s - w=200 h=150\n"
           "new FXTreeList t s x=0 y=0 w=200 h=150 opts=" + opts + "\n"
           "tree t add - \"Disks\"\ntree t add 0 \"Alpha\"\ntree t add 0.0 \"One\"\n"
           "tree t add 0 \"Beta\"\ntree t add 0 \"Bravo\"\ntree t add - \"Net\"\n"
           "show s\nlayout\nprocess 10\nfocus t\n" + lines;
}

std::string keys(const std::string& list) {
    std::string lines;
    for (size_t at = 0, end; at < list.size(); at = end + 1) {
        end = list.find(' ', at);
        if (end == std::string::npos) end = list.size();
        lines += "key t " + list.substr(at, end - at) + "\n";
    }
    return lines;
}

// A shell with tree t of the options given and the root items named, rows 18 pixels high.
std::string flat_tree(const std::string& opts, std::initializer_list<const char*> labels, const std::string& lines) {
    std::string script = "new FXShell s - w=200 h=150\nnew FXTreeList t s x=0 y=0 w=200 h=150 opts=" + opts + "\n";
    for (const char* label : labels) script += std::string("tree t add - \"") + label + "\"\n";
    return script + "show s\nlayout\nprocess 10\nfocus t\n" + lines;
}

// A click on row n (18 pixels high), then a pause longer than a double click.
std::string click(int row) {
    return "press t 20 " + std::to_string(18 * row + 9) + "\nrelease t\nprocess 1000\n";
}

std::string told(const char* message, const char* item) {
    return std::string("{\"target\":\"r\",\"message\":\"") + message + "\",\"item\":" + item + "}\n";
}

// The text of the field ("selected", "expanded", "current") in the line.
std::string field(const std::string& line, const std::string& name) {
    size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return "?";
    at += name.size() + 3;
    size_t end = line[at] == '[' ? line.find(']', at) + 1 : line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

// The last line of the output.
std::string last_line(const std::string& out) {
    size_t end = out.size() && out.back() == '\n' ? out.size() - 1 : out.size();
    size_t start = out.rfind('\n', end ? end - 1 : 0);
    return out.substr(start == std::string::npos || start >= end ? 0 : start + 1);
}

}  // namespace

TEST(TreeScript, KeysMoveExpandAndCollapse) {
    struct Case {
        const char* keys;
        const char* current;
        const char* expanded;
    } cases[] = {
        {"Down", "\"1\"", ""},                             // a collapsed folder's children are skipped
        {"Right", "\"0\"", "\"0\""},                       // expands and stays
        {"Right Right", "\"0.0\"", "\"0\""},               // then into the first child
        {"Right Down Down Down", "\"0.2\"", "\"0\""},
        {"Right Down Right Right", "\"0.0.0\"", "\"0\",\"0.0\""},
        {"Right Left", "\"0\"", ""},                       // collapses and stays
        {"Right Left Left", "\"0\"", ""},                  // a root without siblings before it
        {"Right Down Left", "\"0\"", "\"0\""},             // collapsed child: to the parent
        {"Right Down Right Down Down Up", "\"0.0.0\"", "\"0\",\"0.0\""},
        {"Right End", "\"1\"", "\"0\""},
        {"Down Down", "\"1\"", ""},                        // nothing after the last
        {"Down Home", "\"0\"", ""},
        {"Up", "\"0\"", ""},
        {"Down Left", "\"0\"", ""},                        // a root: the previous sibling
        {"KP_Add", "\"0\"", "\"0\""},
        {"KP_Add KP_Subtract", "\"0\"", ""},
        {"KP_Multiply", "\"0\"", "\"0\""},
        {"Return", "\"0\"", "\"0\""},                      // through the double click: toggles
        {"Return Return", "\"0\"", ""},
        {"Page_Down", "\"0\"", ""},                        // scrolls only
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(small_tree("TREELIST_SELECT_SINGLE", keys(c.keys) + "tree t marks\n"));
        ASSERT_EQ(run.status, 0) << c.keys << run.err;
        const std::string line = last_line(run.out);
        EXPECT_NE(line.find(std::string("\"current\":") + c.current + ","), std::string::npos) << c.keys << line;
        EXPECT_NE(line.find(std::string("\"expanded\":[") + c.expanded + "]"), std::string::npos) << c.keys << line;
    }
}

// The five modes under the same clicks and keys on four root items r0 .. r3 (r0 is current at
// the start, and in browse mode selected since it was added first).
TEST(TreeScript, SelectionModesByPointerAndKeys) {
    const char* modes[] = {"TREELIST_SELECT_EXTENDED", "TREELIST_SELECT_SINGLE", "TREELIST_SELECT_BROWSE",
                           "TREELIST_SELECT_MULTIPLE", "TREELIST_SELECT_NONE"};
    struct Case {
        std::string lines;
        const char* selected[5];  // in the order of modes
    } cases[] = {
        {click(1), {"[\"1\"]", "[\"1\"]", "[\"1\"]", "[\"1\"]", "[]"}},
        {click(0) + click(1), {"[\"1\"]", "[\"1\"]", "[\"1\"]", "[\"0\",\"1\"]", "[]"}},
        // A click on the selected item: single and multiple deselect it.
        {click(1) + click(1), {"[\"1\"]", "[]", "[\"1\"]", "[]", "[]"}},
        {keys("Down Down"), {"[\"2\"]", "[]", "[\"2\"]", "[]", "[]"}},
        {keys("space Down space"), {"[\"1\"]", "[\"1\"]", "[\"1\"]", "[\"0\",\"1\"]", "[]"}},
        {keys("Shift+Down Shift+Down"), {"[\"1\",\"2\"]", "[]", "[\"2\"]", "[]", "[]"}},
        {keys("space Down Ctrl+space"), {"[]", "[\"1\"]", "[\"1\"]", "[\"0\",\"1\"]", "[]"}},
        {keys("space Ctrl+space"), {"[]", "[]", "[\"0\"]", "[]", "[]"}},
    };
    for (const Case& c : cases) {
        for (int m = 0; m < 5; ++m) {
            ScriptRun run = run_tk_script(flat_tree(modes[m], {"r0", "r1", "r2", "r3"}, c.lines + "tree t marks\n"));
            ASSERT_EQ(run.status, 0) << c.lines << run.err;
            EXPECT_EQ(field(last_line(run.out), "selected"), c.selected[m]) << modes[m] << "\n" << c.lines;
        }
    }
}

// Shift+click is not scripted; the extension from the anchor across a collapsed folder is the
// same member (extendSelection) that the unit tests cover.
TEST(TreeScript, ExpanderBoxesToggleWithoutTouchingTheCurrentItemOrTheSelection) {
    const std::string opts = "TREELIST_SELECT_EXTENDED|TREELIST_SHOWS_BOXES|TREELIST_ROOT_BOXES";
    struct Case {
        std::string lines;
        const char* current;
        const char* selected;
        const char* expanded;
    } cases[] = {
        // The root boxes are 9 x 9 at x 2 .. 10, centred on the row.
        {"press t 6 9\nrelease t\n", "\"0\"", "[]", "[\"0\"]"},
        {"press t 6 9\nrelease t\nprocess 1000\npress t 6 9\nrelease t\n", "\"0\"", "[]", "[]"},
        // Expanded, "Net" is the fifth row; its box appears only with the has-items bit.
        {"press t 6 9\nrelease t\nprocess 1000\npress t 6 81\nrelease t\n", "\"1\"", "[\"1\"]", "[\"0\"]"},
        {"tree t hasitems 1 1\npress t 6 27\nrelease t\n", "\"0\"", "[]", "[\"1\"]"},
        // A click on the row right of the label acts on the item.
        {"press t 150 27\nrelease t\n", "\"1\"", "[\"1\"]", "[]"},
        // Double clicks toggle the expansion, leaves too.
        {"press t 30 27\nrelease t\npress t 30 27\nrelease t\n", "\"1\"", "[\"1\"]", "[\"1\"]"},
        {"press t 30 9\nrelease t\npress t 30 9\nrelease t\nprocess 1000\npress t 30 9\nrelease t\n"
         "press t 30 9\nrelease t\n",
         "\"0\"", "[\"0\"]", "[]"},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(small_tree(opts, c.lines + "tree t marks\n"));
        ASSERT_EQ(run.status, 0) << c.lines << run.err;
        const std::string line = last_line(run.out);
        EXPECT_EQ(field(line, "current"), c.current) << c.lines << line;
        EXPECT_EQ(field(line, "selected"), c.selected) << c.lines << line;
        EXPECT_EQ(field(line, "expanded"), c.expanded) << c.lines << line;
    }
}

TEST(TreeScript, KeysTellTheTarget) {
    struct Case {
        const char* keys;
        std::string messages;  // what the target is told for the last key, the key's own events included
    } cases[] = {
        // Down on the last item moves nothing but still reports the click and the command.
        {"Down Down", told("SEL_KEYPRESS", "null") + told("SEL_CLICKED", "\"1\"") + told("SEL_COMMAND", "\"1\"") +
                          told("SEL_KEYRELEASE", "null")},
        // Return on a collapsed item expands it through the double click, then the command.
        {"Return", told("SEL_KEYPRESS", "null") + told("SEL_DOUBLECLICKED", "\"0\"") + told("SEL_EXPANDED", "\"0\"") +
                       told("SEL_COMMAND", "\"0\"") + told("SEL_KEYRELEASE", "null")},
        {"Right", told("SEL_KEYPRESS", "null") + told("SEL_EXPANDED", "\"0\"") + told("SEL_CLICKED", "\"0\"") +
                      told("SEL_COMMAND", "\"0\"") + told("SEL_KEYRELEASE", "null")},
        {"Down", told("SEL_KEYPRESS", "null") + told("SEL_OPENED", "\"1\"") +
                     told("SEL_CHANGED", "\"1\"") + told("SEL_DESELECTED", "\"0\"") +
                     told("SEL_SELECTED", "\"1\"") + told("SEL_CLICKED", "\"1\"") + told("SEL_COMMAND", "\"1\"") +
                     told("SEL_KEYRELEASE", "null")},
        // Page keys scroll only.
        {"Page_Down", told("SEL_KEYPRESS", "null") + told("SEL_KEYRELEASE", "null")},
    };
    for (const Case& c : cases) {
        std::string all = keys(c.keys);
        const size_t last = all.rfind("key t");
        const std::string lines = all.substr(0, last) + "treetarget r t\n" + all.substr(last);
        ScriptRun run = run_tk_script(small_tree("TREELIST_SELECT_BROWSE", lines));
        ASSERT_EQ(run.status, 0) << c.keys << run.err;
        // The key line's own activation of the shell (SEL_FOCUSIN) comes first.
        EXPECT_EQ(run.out.substr(run.out.find("{\"target\":\"r\",\"message\":\"SEL_KEYPRESS\"")), c.messages) << c.keys;
    }
}

// Type-ahead among the current item's siblings on the script's clock: keys within the typing
// speed (800 ms) add up, a longer pause starts a new text.
TEST(TreeScript, TypeAheadAmongSiblings) {
    struct Case {
        std::string lines;
        const char* current;
    } cases[] = {
        {keys("b"), "\"1\""},
        {keys("b l"), "\"2\""},
        {keys("c"), "\"3\""},
        {keys("b l u e"), "\"2\""},
        {keys("b c"), "\"1\""},  // no label starts with "bc": the item stays
        {keys("b") + "process 1000\n" + keys("c"), "\"3\""},
        {keys("b") + "process 500\n" + keys("l"), "\"2\""},
        {keys("b") + "process 1000\n" + keys("b"), "\"1\""},  // from the current item on
        {keys("x"), "\"0\""},
        // Inside banana only "bee" is searched.
        {keys("b Right Right c"), "\"1.0\""},
        {keys("c Up Up") + "process 1000\n" + keys("b"), "\"1\""},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(
            flat_tree("TREELIST_SELECT_EXTENDED", {"apple", "banana", "blue", "cherry"},
                      "tree t add 1 \"bee\"\n" + c.lines + "tree t marks\n"));
        ASSERT_EQ(run.status, 0) << c.lines << run.err;
        const std::string line = last_line(run.out);
        EXPECT_EQ(field(line, "current"), c.current) << c.lines << line;
    }
}

TEST(TreeScript, AutoselectFollowsThePointer) {
    ScriptRun run = run_tk_script(small_tree("TREELIST_AUTOSELECT|TREELIST_SELECT_BROWSE",
                                             "drag t 30 27\ntree t marks\ndrag t 30 45\ntree t marks\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Every level shows: the second row is "Alpha", the third "One".
    EXPECT_NE(run.out.find("\"current\":\"0.0\""), std::string::npos) << run.out;
    EXPECT_EQ(field(last_line(run.out), "current"), "\"0.0.0\"") << run.out;
}

TEST(TreeScreenshot, LinesAndBoxesInBothLooks) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\n" +
            small_tree("TREELIST_SELECT_EXTENDED|TREELIST_SHOWS_LINES|TREELIST_SHOWS_BOXES|TREELIST_ROOT_BOXES",
                       "tree t add 1 \"Share\"\ntree t add 0.0.0 \"Deep\"\n"
                       "tree t expand 0\ntree t expand 0.0\ntree t hasitems 0.2 1\n"
                       "key t Down\nkey t Down\nkey t Down\nprocess\nscreenshot\n");
        expect_screenshot(script, "200x150x16", std::string("tree_") + look);
    }
}

TEST(TreeScript, AddInsertMoveRemoveAndSortThroughCallAndQuery) {
    auto q = [](const std::string& field, const std::string& value) {
        return "{\"name\":\"t\",\"field\":\"" + field + "\",\"value\":" + value + "}\n";
    };
    struct Case {
        std::string lines;
        std::string out;
    } cases[] = {
        {"call t addItemLast - \"Disks\"\ncall t addItemLast 0 \"Alpha\"\ncall t addItemFirst 0 \"Zulu\"\n"
         "call t addItemAfter 0.0 \"Beta\"\ncall t addItemBefore 0 \"Net\"\nquery t getItemText 1.1\n"
         "query t getNumItems\nquery t getCurrentItem\n",
         q("getItemText", "\"Beta\"") + q("getNumItems", "2") + q("getCurrentItem", "\"1\"")},
        // The whole subtree moves; into its own subtree it is refused and the tree stays.
        {"call t addItemLast - \"A\"\ncall t addItemLast 0 \"B\"\ncall t addItemLast 0.0 \"C\"\n"
         "call t addItemLast - \"D\"\ncall t reparentItem 0.0 1\nquery t getItemText 1.0.0\ntree t move 0 0\n"
         "tree t move 1 1.0.0\nquery t getItemText 1.0\n",
         q("getItemText", "\"C\"") + "{\"tree\":\"t\",\"op\":\"move\",\"result\":0}\n" +
             "{\"tree\":\"t\",\"op\":\"move\",\"result\":0}\n" + q("getItemText", "\"B\"")},
        {"call t addItemLast - \"A\"\ncall t addItemLast - \"B\"\ncall t addItemLast 1 \"C\"\n"
         "call t removeItem 1\nquery t getNumItems\ncall t clearItems\nquery t getNumItems\nquery t getCurrentItem\n",
         q("getNumItems", "1") + q("getNumItems", "0") + q("getCurrentItem", "\"-\"")},
        {"call t addItemLast - \"pear\"\ncall t addItemLast - \"Apple\"\ncall t addItemLast - \"fig\"\n"
         "call t sortItems\nquery t getItemText 0\nquery t getItemText 2\ntree t order down\ncall t sortItems\n"
         "query t getItemText 0\n",
         q("getItemText", "\"Apple\"") + q("getItemText", "\"pear\"") + q("getItemText", "\"pear\"")},
        {"call t addItemLast - \"A\"\ncall t addItemLast 0 \"B\"\nquery t isItemExpanded 0\ncall t expandTree 0\n"
         "query t isItemExpanded 0\nquery t findItem \"B\" 0.0 2\nquery t findItem \"B\" - 2\n",
         q("isItemExpanded", "0") + q("isItemExpanded", "1") + q("findItem", "\"0.0\"") + q("findItem", "\"-\"")},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script("new FXShell s - w=200 h=150\nnew FXTreeList t s x=0 y=0 w=200 h=150\n"
                                      "show s\nlayout\n" + c.lines);
        ASSERT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(run.out, c.out) << c.lines;
    }
}

TEST(TreeScript, ShiftClickSelectsTheHiddenChildrenOfACollapsedFolderBetween) {
    ScriptRun run = run_tk_script(small_tree("TREELIST_SELECT_EXTENDED",
                                             "press t 20 9\nrelease t\nprocess 1000\npress t 20 27 shift\nrelease t\n"
                                             "process 1000\npress t 20 9 ctrl\nrelease t\ntree t marks\ntree t marks\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(field(last_line(run.out), "selected"), "[\"0.0\",\"0.0.0\",\"0.1\",\"0.2\",\"1\"]") << run.out;
    EXPECT_EQ(field(last_line(run.out), "anchor"), "\"0\"") << run.out;
}
