// List views through `tk-driver run` scripts: columns sharing the width at several view widths,
// sorting by clicks on the header both ways, the tooltip with the whole text of a shortened cell
// after its delay on the script's clock, and pictures of a list view in both looks against the
// stored ones (tests/widgets/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A view W wide at (0, 0) of a shell, columns Name (id 0) and Size (id 1), three rows.
std::string view_script(int width, const std::string& opts = "0", const std::string& nameFlags = "COLUMN_STRETCH|COLUMN_SORTABLE",
                        const std::string& rows = "call L appendRow \"Bravo|20\"\ncall L appendRow \"Alpha|300\"\n"
                                                  "call L appendRow \"Charlie|1\"\n",
                        int left = 0) {
    return "new FXShell s - w=320 h=140\nnew FXQListView L s x=" + std::to_string(left) + " y=0 w=" + std::to_string(width) +
           " h=120 opts=" + opts + "|" + fixed + "\ncall L addColumn 0 \"Name\" 100 " + nameFlags +
           "\ncall L addColumn 1 \"Size\" 50 COLUMN_STRETCH|COLUMN_SORTABLE\n" + rows +
           "listparts L H LIST TIP\nshow s\nprocess\n";
}

std::string value(const std::string& field, long v) {
    return "{\"name\":\"L\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

std::string text_value(const std::string& field, const std::string& v) {
    return "{\"name\":\"L\",\"field\":\"" + field + "\",\"value\":\"" + v + "\"}\n";
}

std::string sizes_query() {
    return "query L getColumnSize 0\nquery L getColumnSize 1\nquery L horizontalShown\n";
}

std::string sizes(long a, long b, long horizontal) {
    return value("getColumnSize", a) + value("getColumnSize", b) + value("horizontalShown", horizontal);
}

std::string rows_query() {
    return "query L getRowText 0\nquery L getRowText 1\nquery L getRowText 2\n";
}

std::string rows(const char* a, const char* b, const char* c) {
    return text_value("getRowText", a) + text_value("getRowText", b) + text_value("getRowText", c);
}

TEST(ListViewScript, ColumnsShareTheWidthAtSeveralWidths) {
    // The natural widths the steps below rely on: the labels' widths in the project's font.
    ScriptRun naturals = run_tk_script(view_script(150) + "query L getNaturalWidth 0\nquery L getNaturalWidth 1\n");
    ASSERT_EQ(naturals.status, 0) << naturals.err;
    ASSERT_NE(naturals.out.find(value("getNaturalWidth", 48) + value("getNaturalWidth", 32)), std::string::npos)
        << naturals.out;

    struct Step {
        int width;
        long name, size, horizontal;
    };
    // One view resized step by step: growing spreads in proportion; narrowing shrinks in
    // proportion until a column reaches its natural width, which pins it while the other shrinks
    // on; below both natural widths the columns stay and a horizontal scrollbar appears.
    const std::vector<Step> steps = {
        {150, 100, 50, 0}, {300, 200, 100, 0}, {100, 67, 33, 0}, {80, 48, 32, 0},
        {60, 48, 32, 1},   {150, 90, 60, 0},   {150, 90, 60, 0},
    };
    std::string script = view_script(150), expected;
    for (const Step& s : steps) {
        script += "call L position 0 0 " + std::to_string(s.width) + " 120\nprocess\n" + sizes_query();
        expected += sizes(s.name, s.size, s.horizontal);
    }
    ScriptRun run = run_tk_script(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
}

// Columns wider than the view even at their natural widths: scrolling moves header and rows
// together, and a relayout while scrolled keeps them together.
TEST(ListViewScript, ScrollingMovesHeaderAndRowsTogether) {
    const std::string where = "query H x\nquery LIST x\nquery L posX\n";
    ScriptRun run = run_tk_script(view_script(150) + "call L position 0 0 60 120\nprocess\n"
                                  "call L setPosition -15 0\nprocess\n" + where +
                                  "call L position 0 0 70 120\nprocess\n" + where);
    ASSERT_EQ(run.status, 0) << run.err;
    auto at = [](const std::string& name, long x) {
        return "{\"name\":\"" + name + "\",\"field\":\"x\",\"value\":" + std::to_string(x) + "}\n";
    };
    EXPECT_NE(run.out.find(at("H", -15) + at("LIST", -15) + value("posX", -15)), std::string::npos) << run.out;
    // 80 pixels of columns in 70: the position is clamped to the 10 that are left.
    EXPECT_NE(run.out.find(at("H", -10) + at("LIST", -10) + value("posX", -10)), std::string::npos) << run.out;
}

TEST(ListViewScript, AVerticalScrollbarTakesItsWidthFromTheColumns) {
    std::string many;
    for (int i = 0; i < 12; i++) many += "call L appendRow \"Row " + std::to_string(i) + "|" + std::to_string(i) + "\"\n";
    ScriptRun run = run_tk_script(view_script(150, "0", "COLUMN_STRETCH|COLUMN_SORTABLE", many) +
                                  "query L verticalShown\nquery L viewportWidth\n" + sizes_query());
    ASSERT_EQ(run.status, 0) << run.err;
    // 133 pixels beside the bar, shared 100 : 50 and the pixel left over taken from the last column.
    EXPECT_NE(run.out.find(value("verticalShown", 1) + value("viewportWidth", 133) + sizes(89, 44, 0)),
              std::string::npos)
        << run.out;
}

TEST(ListViewScript, HiddenColumnsKeepTheirWidthAndComeBack) {
    ScriptRun run = run_tk_script(view_script(150) + "call L toggleColumn 1\nprocess\n" + sizes_query() +
                                  "call L toggleColumn 1\nprocess\n" + sizes_query());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(sizes(150, 0, 0) + sizes(100, 50, 0)), std::string::npos) << run.out;
}

TEST(ListViewScript, ClickingAHeaderSortsByItsColumnBothWays) {
    // Item centres of the header: Name at 50, Size at 125.
    const std::string name = "press H 50 5\nrelease H\nprocess\n", size = "press H 125 5\nrelease H\nprocess\n";
    const std::string state = rows_query() + "query L getArrowDir 0\nquery L getArrowDir 1\nquery L getSortColumn\n";
    struct Case {
        const char* what;
        std::string opts, clicks;
        std::string rows;
        long arrow0, arrow1, column;
    } cases[] = {
        {"unsorted", "0", "", rows("Bravo|20", "Alpha|300", "Charlie|1"), 2, 2, -1},
        {"first click: ascending, arrow up", "0", name, rows("Alpha|300", "Bravo|20", "Charlie|1"), 1, 2, 0},
        {"second click: descending, arrow down", "0", name + name, rows("Charlie|1", "Bravo|20", "Alpha|300"), 0, 2, 0},
        {"third click: ascending again", "0", name + name + name, rows("Alpha|300", "Bravo|20", "Charlie|1"), 1, 2, 0},
        {"another column: ascending, never sorted before", "0", name + name + size,
         rows("Charlie|1", "Bravo|20", "Alpha|300"), 2, 1, 1},
        {"back to a column keeps its stored direction", "0", name + name + size + name,
         rows("Charlie|1", "Bravo|20", "Alpha|300"), 0, 2, 0},
        {"a static header never sorts on clicks", "LISTVIEW_STATICHEADER", name + size,
         rows("Bravo|20", "Alpha|300", "Charlie|1"), 2, 2, -1},
        {"a static header still shows a sort made by code", "LISTVIEW_STATICHEADER",
         "call L sortByColumn 1\ncall L sortByColumn 1\nprocess\n", rows("Alpha|300", "Bravo|20", "Charlie|1"), 2, 0, 1},
        {"sorting by code once: ascending", "0", "call L sortByColumn 1\nprocess\n",
         rows("Charlie|1", "Bravo|20", "Alpha|300"), 2, 1, 1},
        {"sorting by a column that does not exist changes nothing", "0", "call L sortByColumn 7\nprocess\n",
         rows("Bravo|20", "Alpha|300", "Charlie|1"), 2, 2, -1},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(view_script(150, c.opts) + c.clicks + state);
        ASSERT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_NE(run.out.find(c.rows + value("getArrowDir", c.arrow0) + value("getArrowDir", c.arrow1) +
                               value("getSortColumn", c.column)),
                  std::string::npos)
            << c.what << "\n"
            << run.out;
    }
}

TEST(ListViewScript, AColumnThatIsNotSortableIgnoresClicks) {
    ScriptRun run = run_tk_script(view_script(150, "0", "COLUMN_STRETCH") + "press H 50 5\nrelease H\nprocess\n" +
                                  rows_query() + "query L getSortColumn\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(rows("Bravo|20", "Alpha|300", "Charlie|1") + value("getSortColumn", -1)), std::string::npos)
        << run.out;
}

// The current item and the selection stay on their rows when the rows are reordered.
TEST(ListViewScript, SortingKeepsTheCurrentRow) {
    ScriptRun run = run_tk_script(view_script(150) + "call L selectItem 2\ncall L setCurrentRow 2\n"
                                  "call L sortByColumn 0\nprocess\nquery L getCurrentItem\nquery L getNextSelected -1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(value("getCurrentItem", 2) + value("getNextSelected", 2)), std::string::npos) << run.out;
    // Charlie was row 2 and stays last in ascending order; descending moves it to the top.
    ScriptRun down = run_tk_script(view_script(150) + "call L selectItem 2\ncall L setCurrentRow 2\n"
                                   "call L sortByColumn 0\ncall L sortByColumn 0\nprocess\nquery L getCurrentItem\n"
                                   "query L getNextSelected -1\n");
    ASSERT_EQ(down.status, 0) << down.err;
    EXPECT_NE(down.out.find(value("getCurrentItem", 0) + value("getNextSelected", 0)), std::string::npos) << down.out;
}

TEST(ListViewScript, BadRowIndexesAreRefused) {
    ScriptRun run = run_tk_script(view_script(150) +
                                  "call L selectItem 1\ncall L removeItem 9\ncall L removeItem -1\ncall L selectItem 7\n"
                                  "query L getNumItems\nquery L getNextSelected -1\nquery L getNextSelected 5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // A row that does not exist empties the selection and removes nothing.
    EXPECT_NE(run.out.find(value("getNumItems", 3) + value("getNextSelected", -1) + value("getNextSelected", -1)),
              std::string::npos)
        << run.out;
}

// A cell too narrow for its text: after 300 ms of rest over it the whole text shows in the cell
// tooltip, 5 pixels left of and 3 above the cell text; over a cell that fits the tip goes.
TEST(ListViewScript, AShortenedCellShowsItsWholeTextAfterTheDelay) {
    const std::string rowsWithLong = "call L appendRow \"Bravo|20\"\ncall L appendRow \"A very long name indeed|300\"\n";
    const std::string tipState = "query L tipShown\nquery L tipText\nquery L tipX\nquery L tipY\n";
    struct Case {
        const char* what;
        const char* nameFlags;
        std::string lines;
        std::string expected;
    } cases[] = {
        {"before the delay", "COLUMN_STRETCH", "drag LIST 30 20\nprocess 299\nquery L tipShown\n", value("tipShown", 0)},
        {"after the delay", "COLUMN_STRETCH", "drag LIST 30 20\nprocess 299\nprocess 1\n" + tipState,
         value("tipShown", 1) + text_value("tipText", "A very long name indeed") + value("tipX", 20 + 4 - 5) +
             value("tipY", 22 + 14 - 3)},
        {"gone over a cell that fits", "COLUMN_STRETCH",
         "drag LIST 30 20\nprocess 300\ndrag LIST 30 5\nprocess 10\nquery L tipShown\n", value("tipShown", 0)},
        {"never over a cell that fits", "COLUMN_STRETCH", "drag LIST 30 5\nprocess 1000\nquery L tipShown\n",
         value("tipShown", 0)},
        {"never for a column that clips", "COLUMN_STRETCH|COLUMN_NO_SHORTEN", "drag LIST 30 20\nprocess 1000\nquery L tipShown\n",
         value("tipShown", 0)},
        {"never below the last row", "COLUMN_STRETCH", "drag LIST 30 90\nprocess 1000\nquery L tipShown\n",
         value("tipShown", 0)},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(view_script(150, "0", c.nameFlags, rowsWithLong, 20) + c.lines);
        ASSERT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.what << "\n" << run.out;
    }
}

TEST(ListViewScript, TheHeaderMenuListsTheColumnsItMay) {
    struct Case {
        const char* nameFlags;
        long entries;
    } cases[] = {{"COLUMN_STRETCH", 2}, {"COLUMN_STRETCH|COLUMN_NOMENU", 1}, {"COLUMN_FIXED", 2}};
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(view_script(150, "0", c.nameFlags) + "press H 50 5 right\nrelease H\nprocess\n"
                                      "query L menuEntries\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(value("menuEntries", c.entries)), std::string::npos) << c.nameFlags << run.out;
    }
    // No column to list: no menu at all.
    ScriptRun none = run_tk_script(
        "new FXShell s - w=320 h=140\nnew FXQListView L s x=0 y=0 w=150 h=120 opts=" + fixed +
        "\ncall L addColumn 0 \"Name\" 100 COLUMN_NOMENU\nlistparts L H LIST TIP\nshow s\nprocess\n"
        "press H 50 5 right\nrelease H\nprocess\nquery L menuEntries\n");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find(value("menuEntries", -1)), std::string::npos) << none.out;
    // A fixed column cannot be hidden through its entry.
    ScriptRun fixedColumn = run_tk_script(view_script(150, "0", "COLUMN_FIXED") + "call L toggleColumn 0\nprocess\n" +
                                          sizes_query());
    ASSERT_EQ(fixedColumn.status, 0) << fixedColumn.err;
    EXPECT_NE(fixedColumn.out.find(value("getColumnSize", 100)), std::string::npos) << fixedColumn.out;
}

// A header with a sort arrow over three rows, one selected, a shortened cell; in both looks.
TEST(ListViewScreenshot, BothLooksDrawTheListViewAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\n" +
            view_script(200, "0", "COLUMN_STRETCH|COLUMN_SORTABLE",
                        "call L appendRow \"Bravo|20\"\ncall L appendRow \"Alpha has a long name|300\"\n"
                        "call L appendRow \"Charlie|1\"\n") +
            "call L position 0 0 200 90\ncall L sortByColumn 0\ncall L selectItem 1\nprocess\nscreenshot\n";
        expect_screenshot(script, "220x100x16", std::string("listview_") + look);
    }
}

} // namespace
