// Headers through `tk-driver run` scripts: resizing by dragging a border, clicks on button items
// and the messages to the target, a drag that loses its grab, and pictures of a header with icons
// and a sort arrow in both looks against the stored ones (tests/toolkit/expected;
// WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A header 200 x 20 at (10, 10) of a shell, items "Name" 60 and "Size" 40, its target t printing
// what it gets with the data (selector 5).
std::string header_script(const std::string& opts) {
    return "target t data\nnew FXShell s - w=220 h=60\n"
           "new FXHeader h s x=10 y=10 w=200 h=20 padLeft=2 padRight=2 padTop=2 padBottom=2 target=t selector=5 opts=" +
           opts + "|" + fixed + "\ncall h appendItem \"Name\" 60\ncall h appendItem \"Size\" 40\nshow s\nprocess\n";
}

std::string value(const char* field, long v) {
    return "{\"name\":\"h\",\"field\":\"" + std::string(field) + "\",\"value\":" + std::to_string(v) + "}\n";
}

// The lines the target printed for one message type (SEL_COMMAND 33, SEL_CHANGED 38).
std::string sent(const std::string& out, int type) {
    std::string lines, prefix = "{\"target\":\"t\",\"sender\":\"h\",\"type\":" + std::to_string(type) + ",";
    for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1))
        lines += out.substr(at, out.find('\n', at) + 1 - at);
    return lines;
}

std::string message(int type, int data) {
    return "{\"target\":\"t\",\"sender\":\"h\",\"type\":" + std::to_string(type) + ",\"id\":5,\"data\":" +
           std::to_string(data) + "}\n";
}

constexpr int COMMAND = 33, CHANGED = 38;

TEST(HeaderScript, DraggingABorderResizesTheItem) {
    struct Case {
        const char* opts;
        const char* lines;
        int size0, offset1;
        std::string changed;
    } cases[] = {
        // Grabbed 2 pixels left of the border: the border follows the pointer at that distance.
        {"HEADER_BUTTON_ITEMS", "press h 58 5\ndrag h 80 5\ndrag h 90 5\nrelease h\n", 92, 92, message(CHANGED, 0)},
        {"HEADER_BUTTON_ITEMS", "press h 58 5\nrelease h\n", 60, 60, message(CHANGED, 0)},
        {"HEADER_BUTTON_ITEMS", "press h 58 5\ndrag h -40 5\nrelease h\n", 0, 0, message(CHANGED, 0)},
        // Beyond the last item's border: the last item.
        {"HEADER_BUTTON_ITEMS", "press h 104 5\ndrag h 120 5\nrelease h\n", 60, 60, message(CHANGED, 1)},
        {"HEADER_BUTTON_ITEMS|HEADER_LIVE_RESIZE", "press h 58 5\ndrag h 80 5\ndrag h 90 5\nrelease h\n", 92, 92,
         message(CHANGED, 0) + message(CHANGED, 0)},
        {"HEADER_LIVE_RESIZE", "press h 58 5\nrelease h\n", 60, 60, ""},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(header_script(c.opts) + c.lines +
                                      "query h getItemSize 0\nquery h getItemOffset 1\nquery h isResizing\n");
        ASSERT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_NE(run.out.find(value("getItemSize", c.size0) + value("getItemOffset", c.offset1) +
                               value("isResizing", 0)),
                  std::string::npos)
            << c.opts << " " << c.lines << run.out;
        EXPECT_EQ(sent(run.out, CHANGED), c.changed) << c.opts << " " << c.lines;
        EXPECT_EQ(sent(run.out, COMMAND), "") << c.lines;
    }
}

TEST(HeaderScript, ButtonItemsSendTheirIndexWhenClicked) {
    struct Case {
        const char* opts;
        const char* lines;
        std::string commands;
    } cases[] = {
        {"HEADER_BUTTON_ITEMS", "press h 30 5\nrelease h\n", message(COMMAND, 0)},
        {"HEADER_BUTTON_ITEMS", "press h 80 5\nrelease h\n", message(COMMAND, 1)},
        {"HEADER_BUTTON_ITEMS", "press h 30 5\ndrag h 80 5\nrelease h\n", ""},
        {"HEADER_BUTTON_ITEMS", "press h 30 5\ndrag h 30 40\nrelease h\n", ""},
        {"HEADER_BUTTON_ITEMS", "press h 30 5\ndrag h 80 5\ndrag h 20 5\nrelease h\n", message(COMMAND, 0)},
        // Within 8 pixels of a border the press resizes, and nothing is clicked.
        {"HEADER_BUTTON_ITEMS", "press h 5 5\nrelease h\n", ""},
        {"0", "press h 30 5\nrelease h\n", ""},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(header_script(c.opts) + c.lines + "query h isItemPressed 0\n");
        ASSERT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(sent(run.out, COMMAND), c.commands) << c.opts << " " << c.lines;
        EXPECT_NE(run.out.find(value("isItemPressed", 0)), std::string::npos) << c.lines;
    }
}

TEST(HeaderScript, ItemOperationsTellTheTargetWhenAsked) {
    ScriptRun run = run_tk_script(header_script("0") +
                                  "call h insertItem 1 \"Type\" 30 notify\ncall h replaceItem 0 \"Disk\" 10 notify\n"
                                  "call h removeItem 2 notify\ncall h appendItem \"Quiet\" 10\n"
                                  "query h getNumItems\nquery h getItemText 0\nquery h getItemSize 0\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // SEL_INSERTED 42, SEL_REPLACED 43, SEL_DELETED 44; the replacement keeps the old size.
    EXPECT_NE(run.out.find(message(42, 1) + message(43, 0) + message(44, 2) + value("getNumItems", 3) +
                           "{\"name\":\"h\",\"field\":\"getItemText\",\"value\":\"Disk\"}\n" +
                           value("getItemSize", 60)),
              std::string::npos)
        << run.out;
}

// A resize or a held button that another window's grab interrupts: no size, no message, and the
// screen as if nothing had been pressed (no split line, no sunken item).
TEST(HeaderScript, ALostGrabLeavesNothingBehind) {
    const std::string tail = "new FXFrame other s x=0 y=40 w=10 h=10 opts=" + fixed + "\nprocess\n";
    for (const char* press : {"press h 58 5\ndrag h 90 5\n", "press h 30 5\n"}) {
        temp_dir dir;
        const std::string quiet = dir / "quiet.png", interrupted = dir / "interrupted.png";
        const std::string base = header_script("HEADER_BUTTON_ITEMS") + tail;
        ASSERT_EQ(screenshot(base + "screenshot\n", "220x60x16", dir, quiet), 0);
        const std::string script = base + press + "grab other\nprocess\nrelease h\nprocess\n";
        ASSERT_EQ(screenshot(script + "screenshot\n", "220x60x16", dir, interrupted), 0);
        EXPECT_TRUE(same_picture(interrupted, quiet)) << press;
        ScriptRun run = run_tk_script(script + "query h getItemSize 0\nquery h isResizing\n", "",
                                      "memory:220x60x16");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(value("getItemSize", 60) + value("isResizing", 0)), std::string::npos) << run.out;
        EXPECT_EQ(sent(run.out, CHANGED) + sent(run.out, COMMAND), "") << press;
    }
}

// Captions with icons, a cut caption, both sort arrows, a pressed button item, the room after the
// last item; a vertical header beside it.
TEST(HeaderScreenshot, BothLooksDrawTheHeaderAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\nicon i " + TK_PICTURES_DIR + "/drive16.png\n" +
            "new FXShell s - w=300 h=80\n"
            "new FXHeader h s x=4 y=4 w=292 h=22 opts=HEADER_BUTTON_ITEMS|FRAME_RAISED|" + fixed +
            "\ncall h appendItem \"Disk\" 90\ncall h appendItem \"Partition table\" 70\n"
            "call h appendItem \"Size\" 70\nheadericon h 0 i\ncall h setArrowDir 0 1\ncall h setArrowDir 2 0\n"
            "new FXHeader v s x=4 y=30 w=80 h=46 opts=HEADER_VERTICAL|FRAME_RAISED|FRAME_THICK|" + fixed +
            "\ncall v appendItem \"Top\" 20\ncall v appendItem \"Low\" 20\nheadericon v 1 i\n"
            "show s\nprocess\npress h 190 10\nprocess\nscreenshot\n";
        expect_screenshot(script, "300x80x16", std::string("header_") + look);
    }
}

} // namespace
