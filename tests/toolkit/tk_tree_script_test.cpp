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

std::string marks(const char* current, const char* anchor, const char* selected, const char* expanded) {
    return std::string("{\"tree\":\"t\",\"current\":") + current + ",\"anchor\":" + anchor + ",\"selected\":[" +
           selected + "],\"expanded\":[" + expanded + "]}\n";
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
