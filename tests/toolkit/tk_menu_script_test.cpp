// Menus driven by `tk-driver run` scripts with input through the application's event queue: a menu
// button posted by the pointer and by keys, a command reaching its target once, a cascade opened by
// keys, and pictures of an open menu in both looks compared with small stored pictures by
// ImageMagick's compare (tests/toolkit/expected; WIPER_UPDATE_EXPECTED=1 writes them again on
// purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A "File" menu button over a pane "Open Ctrl+O, Save As, More >" whose cascade opens "Close".
const std::string menu_script = "target t SEL_COMMAND\n"
                                "new FXShell main - x=0 y=0 w=160 h=140\n"
                                "new FXPacker box main w=160 h=140 opts=LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT\n"
                                "new FXMenuPane file main opts=POPUP_SHRINKWRAP\n"
                                "new FXMenuCommand open file text=&Open\\tCtrl+O target=t selector=100\n"
                                "new FXMenuCommand save file text=&Save\\sAs target=t selector=101\n"
                                "new FXMenuPane more main opts=POPUP_SHRINKWRAP\n"
                                "new FXMenuCascade casc file text=&More popup=more\n"
                                "new FXMenuCommand close more text=&Close target=t selector=102\n"
                                "new FXMenuButton mb box text=&File popup=file "
                                "opts=FRAME_RAISED|ICON_AFTER_TEXT|LAYOUT_LEFT target=t selector=7\n"
                                "show main\nprocess\n";

// The SEL_COMMAND lines the target printed, as "sender:id".
std::vector<std::string> commands(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"target\":\"t\"") == std::string::npos ||
            line.find("\"type\":33,") == std::string::npos)
            continue;
        const size_t s = line.find("\"sender\":\"") + 10;
        const size_t i = line.find("\"id\":") + 5;
        found.push_back(line.substr(s, line.find('"', s) - s) + ":" + line.substr(i, line.find('}', i) - i));
    }
    return found;
}

std::string state(const char* name, const char* field, const std::string& value) {
    return std::string("{\"name\":\"") + name + "\",\"field\":\"" + field + "\",\"value\":" + value + "}";
}

bool has_line(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
}

TEST(MenuScript, AMenuButtonPostedByAClickAndChosenByKeysSendsTheCommandOnce) {
    ScriptRun run =
        run_tk_script(menu_script + "press mb 10 10\nrelease mb\nmenustate file shown\n"
                                    "key mb Down\nkey mb Down\nmenustate file active\nkey mb Return\n"
                                    "menustate file shown\nmenustate mb pointer\nmenustate mb keyboard\n",
                      {}, "memory:160x140x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(commands(run.out), (std::vector<std::string>{"mb:35", "mb:34", "save:101"}));
    EXPECT_TRUE(has_line(run.out, state("file", "active", "\"save\""))) << run.out;
    EXPECT_TRUE(has_line(run.out, state("file", "shown", "0"))) << run.out;
    EXPECT_TRUE(has_line(run.out, state("mb", "pointer", "0"))) << run.out;
    EXPECT_TRUE(has_line(run.out, state("mb", "keyboard", "0"))) << run.out;
}

TEST(MenuScript, PressingDraggingOntoAnEntryAndReleasingChoosesIt) {
    ScriptRun run = run_tk_script(menu_script + "press mb 10 10\ndrag open 6 4\ndrag open 8 5\nrelease mb\n"
                                                "menustate file shown\n",
                                  {}, "memory:160x140x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(commands(run.out), (std::vector<std::string>{"mb:35", "mb:34", "open:100"}));
    EXPECT_TRUE(has_line(run.out, state("file", "shown", "0"))) << run.out;
}

TEST(MenuScript, ACascadeOpensOnRightAndItsCommandClosesTheWholeMenu) {
    ScriptRun run = run_tk_script(menu_script + "popup file 20 20\nkey file Up\nkey file Right\n"
                                                "menustate more shown\nmenustate more active\nkey file Left\n"
                                                "menustate more shown\nkey file Return\nkey file Return\n"
                                                "menustate more shown\nmenustate file shown\n",
                                  {}, "memory:160x140x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(commands(run.out), std::vector<std::string>{"close:102"});
    const std::string shown = state("more", "shown", "1"), hidden = state("more", "shown", "0");
    const size_t open = run.out.find(shown), closed = run.out.find(hidden);
    EXPECT_NE(open, std::string::npos) << run.out;
    EXPECT_TRUE(has_line(run.out, state("more", "active", "\"close\""))) << run.out;
    EXPECT_NE(closed, std::string::npos) << run.out;
    EXPECT_TRUE(has_line(run.out, state("file", "shown", "0"))) << run.out;
}

TEST(MenuScript, AnAcceleratorFiresTheCommandWithoutTheMenu) {
    // The pane's owner has a table: the command enters Ctrl+O there.
    ScriptRun run = run_tk_script("target t SEL_COMMAND\n"
                                  "new FXShell main - x=0 y=0 w=160 h=140\n"
                                  "accel F12 main\n"
                                  "new FXMenuPane file main\n"
                                  "new FXMenuCommand open file text=&Open\\tCtrl+O target=t selector=100\n"
                                  "show main\nprocess\nkey main Ctrl+O\nmenustate file shown\n",
                                  {}, "memory:160x140x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(commands(run.out), std::vector<std::string>{"open:100"});
    EXPECT_TRUE(has_line(run.out, state("file", "shown", "0"))) << run.out;
}

// An open menu with its first entry active, a mark, a dot, a disabled entry, a separator, a cascade
// and a second text, and a themed drop-down button, on a small screen in each look.
TEST(MenuScreenshot, AnOpenMenuInBothLooksIsDrawnAsStored) {
    if (!have_tool("compare")) GTEST_SKIP() << "needs ImageMagick's compare";
    const std::string script =
        "target t SEL_COMMAND\n"
        "new FXShell main - x=0 y=0 w=160 h=150\n"
        "new FXPacker box main w=160 h=150 opts=LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT\n"
        "new FXMenuPane file main opts=POPUP_SHRINKWRAP\n"
        "new FXMenuCommand open file text=&Open\\tCtrl+O target=t selector=100\n"
        "new FXMenuPane more main opts=POPUP_SHRINKWRAP\n"
        "new FXMenuCascade casc file text=&More popup=more\n"
        "new FXMenuCommand close more text=&Close target=t selector=102\n"
        "new FXMenuSeparator sep file\n"
        "new FXMenuCommand wrap file text=&Wrap\\slines\n"
        "new FXMenuCommand dot file text=Dot\n"
        "new FXMenuCommand gray file text=&Disabled\n"
        "new FXMenuPane list main opts=POPUP_SHRINKWRAP\n"
        "new FXMenuCommand one list text=One\n"
        "new FXMenuButton mb box text=&File popup=file opts=FRAME_RAISED|ICON_AFTER_TEXT|LAYOUT_LEFT "
        "target=t selector=7\n"
        "new FXMenuButton drop box popup=list "
        "opts=MENUBUTTON_THEMED|MENUBUTTON_ATTACH_RIGHT|FRAME_RAISED|LAYOUT_RIGHT\n"
        "call gray disable\n"
        "menucheck wrap 1\n"
        "menucheck dot 2\n"
        "show main\n"
        "process\n"
        "press mb 10 10\n"
        "release mb\n"
        "key mb Down\n"
        "process\n"
        "screenshot\n";
    for (const char* look : {"plain", "image"}) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        write_file(dir / "script", std::string("theme ") + look + "\n" + script);
        int status = -1;
        const std::string err = command_output(
            "WIPER_SCREENSHOT=" + shell_quote(shot) + " WIPER_DISPLAY=memory:160x150x16 " +
                shell_quote(tk_driver_path()) + " run " + shell_quote(dir / "script") + " 2>&1 >/dev/null",
            &status);
        ASSERT_EQ(status, 0) << look << ": " << err;
        const std::string expected = std::string(TK_EXPECTED_DIR) + "/menu_" + look + ".png";
        if (getenv("WIPER_UPDATE_EXPECTED")) write_file(expected, read_file(shot));
        // The number of differing pixels.
        const std::string differ = command_output("compare -metric AE " + shell_quote(shot) + " " +
                                                  shell_quote(expected) + " null: 2>&1");
        EXPECT_EQ(differ, "0") << "the open menu in the " << look << " look differs from " << expected;
    }
    // The image look draws the drop-down button from its pictures.
    const std::string between =
        command_output("compare -metric AE " + shell_quote(std::string(TK_EXPECTED_DIR) + "/menu_plain.png") +
                       " " + shell_quote(std::string(TK_EXPECTED_DIR) + "/menu_image.png") + " null: 2>&1");
    EXPECT_NE(between, "0");
}

// The parent menu stays on the screen while its submenu is open and after the submenu closes: the
// rows of "Open" and "Save As", which the submenu does not cover, look as they did before it opened.
TEST(MenuScreenshot, AParentMenuStaysDrawnUnderAndAfterItsCascade) {
    const std::vector<std::string> steps = {"", "key file Up\nkey file Right\nprocess\n",
                                            "key file Up\nkey file Right\nprocess\nkey file Left\nprocess\n"};
    std::vector<std::vector<png_byte>> shots;
    png_uint_32 w = 0, h = 0;
    for (const std::string& step : steps) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        ASSERT_EQ(screenshot(menu_script + "popup file 20 20\nprocess\n" + step + "screenshot\n", "160x140x16", dir,
                             shot),
                  0);
        shots.push_back(read_png(shot, w, h));
        ASSERT_FALSE(shots.back().empty());
    }
    // The pane's two upper rows, left of where the submenu is pushed back onto the small screen.
    auto rows = [&](const std::vector<png_byte>& px) {
        std::vector<png_byte> part;
        for (png_uint_32 y = 21; y < 56; ++y)
            part.insert(part.end(), px.begin() + 4 * (y * w + 21), px.begin() + 4 * (y * w + 86));
        return part;
    };
    const std::vector<png_byte> before = rows(shots[0]);
    // The pane was drawn at all: its rows are not one flat colour.
    bool varied = false;
    for (std::size_t i = 4; i < before.size() && !varied; i += 4)
        varied = !std::equal(before.begin() + std::ptrdiff_t(i), before.begin() + std::ptrdiff_t(i) + 4, before.begin());
    EXPECT_TRUE(varied) << "no menu text in the rows looked at";
    EXPECT_TRUE(rows(shots[1]) == before) << "the parent menu is not drawn while its submenu is open";
    EXPECT_TRUE(rows(shots[2]) == before) << "the parent menu is not drawn after its submenu closed";
}

} // namespace
