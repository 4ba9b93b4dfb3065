// The file preview panel following a file browser through `tk-driver run` scripts: the browser's
// notification applied by the real update pass, the fill after its delay on the script's clock,
// panes changing with the file type, and pictures of the two panes in both looks against the
// stored ones (tests/widgets/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string field(const std::string& name, const std::string& value) {
    return "{\"name\":\"P\",\"field\":\"" + name + "\",\"value\":" + value + "}\n";
}
std::string number(const std::string& name, long value) {
    return field(name, std::to_string(value));
}
std::string text(const std::string& name, const std::string& value) {
    return field(name, "\"" + value + "\"");
}

const std::string STATE = "query P pane\nquery P paneShown\nquery P fillPending\nquery P nameText\n"
                          "query P typeText\nquery P spaceText\nquery P iconIndex\n";

struct State {
    std::string pane;
    long shown, pending;
    std::string name, type, space;
    long icon;
};

std::string state(const State& s) {
    return text("pane", s.pane) + number("paneShown", s.shown) + number("fillPending", s.pending) +
           text("nameText", s.name) + text("typeText", s.type) + text("spaceText", s.space) + number("iconIndex", s.icon);
}

// What the script's first line (`theme plain`) prints.
const std::string PLAIN = "{\"theme\":\"plain\"}\n";

// A browser B over DIR and a panel P following it in a shell.
std::string panel_script(const std::string& dir, const std::string& look = "plain") {
    return "theme " + look + "\ncatalogue\nfilebrowser B " + dir +
           "\nnew FXShell s - w=220 h=100\n"
           "new FXQFilePreviewPanel P s browser=B x=0 y=0 w=220 h=100 "
           "opts=LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT\nshow s\nprocess\n";
}

class FileBrowserScript : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(tmp / "report.txt", "r");
        write_file(tmp / "notes.doc", "n");
        write_file(tmp / "setup.EXE", "s");
        ASSERT_EQ(run_command("mkdir " + shell_quote(tmp / "sub") + " " + shell_quote(tmp / "other")), 0);
    }
    temp_dir tmp;
};

// Each step: the lines run, then the panel's state. The steps run in one script, in order.
TEST_F(FileBrowserScript, ThePanelFollowsTheBrowserAndFillsAfterTheDelay) {
    const State empty{"", 0, 0, "", "", "", -1};
    struct Step {
        const char* what;
        std::string lines;
        State after;
    } steps[] = {
        {"nothing current: no pane", "", empty},
        {"a file: a default pane, hidden until the fill",
         "browse B select \"report.txt\"\nprocess\n",
         {"FXQFileDefaultPreview", 0, 1, "", "", "", -1}},
        {"one millisecond short of the delay: still waiting", "process 499\n",
         {"FXQFileDefaultPreview", 0, 1, "", "", "", -1}},
        {"the delay is over: filled and shown", "process 1\n",
         {"FXQFileDefaultPreview", 1, 0, "report.txt", "TXT file", "", 4}},
        {"quick changes within one type: the old contents stay until the last one's delay",
         "browse B select \"notes.doc\"\nprocess 300\nbrowse B select \"report.txt\"\nprocess 300\n"
         "browse B select \"notes.doc\"\nprocess 300\n",
         {"FXQFileDefaultPreview", 1, 1, "report.txt", "TXT file", "", 4}},
        {"the last one is shown", "process 200\n",
         {"FXQFileDefaultPreview", 1, 0, "notes.doc", "DOC file", "", 4}},
        {"the .exe type has a pane of its own, with the application picture",
         "browse B select \"setup.EXE\"\nprocess 500\n",
         {"FXQFileDefaultPreview", 1, 0, "setup.EXE", "EXE file", "", 5}},
        {"no current item: the pane keeps what it shows", "browse B clear\nprocess 500\n",
         {"FXQFileDefaultPreview", 1, 0, "setup.EXE", "EXE file", "", 5}},
    };
    std::string script = panel_script(tmp.path()), expected = PLAIN;
    for (const Step& s : steps) {
        script += s.lines + STATE;
        expected += state(s.after);
    }
    ScriptRun run = run_tk_script(script);
    ASSERT_EQ(run.status, 0) << run.err;
    // On a mismatch, the step whose state first differs.
    if (run.out != expected) {
        size_t at = PLAIN.size();
        for (const Step& s : steps) {
            const std::string one = state(s.after);
            if (run.out.compare(at, one.size(), one) != 0) {
                ADD_FAILURE() << s.what << "\n" << run.out.substr(at, one.size()) << "expected\n" << one;
                break;
            }
            at += one.size();
        }
    }
}

TEST_F(FileBrowserScript, DirectoriesAndTypedNamesGetTheDirectoryPane) {
    ScriptRun run = run_tk_script(panel_script(tmp.path()) + "browse B select \"report.txt\"\nprocess 500\n" +
                                  "browse B select \"sub\"\nprocess\n" + STATE + "process 500\n" +
                                  "query P pane\nquery P paneShown\nquery P nameText\nquery P typeText\n"
                                  "query P iconIndex\n"
                                  // A name typed for saving in sub shows sub.
                                  "browse B cd \"sub\"\nbrowse B typed \"new.alg\"\nprocess 500\n"
                                  "query P nameText\nbrowse B current\n"
                                  // So does a name selected that is not there.
                                  "browse B cd \".\"\nbrowse B select \"gone.txt\"\nprocess 500\n"
                                  "query P pane\nquery P nameText\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected =
        PLAIN + state({"FXQFileDirPreview", 0, 1, "", "", "", -1}) + text("pane", "FXQFileDirPreview") +
        number("paneShown", 1) + text("nameText", "sub") + text("typeText", "Folder") + number("iconIndex", 6) +
        text("nameText", "sub") + "{\"browser\":\"B\",\"path\":\"" + tmp.path() + "/sub/new.alg\"}\n" +
        text("pane", "FXQFileDirPreview") + text("nameText", tmp.path().substr(tmp.path().rfind('/') + 1));
    EXPECT_EQ(run.out, expected);
    // The space line shows the volume's available and total space.
    ScriptRun space = run_tk_script(panel_script(tmp.path()) + "browse B select \"sub\"\nprocess 500\nquery P spaceText\n");
    ASSERT_EQ(space.status, 0) << space.err;
    EXPECT_EQ(space.out.rfind(PLAIN + "{\"name\":\"P\",\"field\":\"spaceText\",\"value\":\"", 0), 0u) << space.out;
    EXPECT_NE(space.out.find(" free of "), std::string::npos) << space.out;
}

TEST_F(FileBrowserScript, AScriptThatNamesNoBrowserOrNoDirectoryFails) {
    struct Case {
        const char* what;
        std::string script;
    } cases[] = {
        {"a panel without browser", "new FXShell s - w=100 h=100\nnew FXQFilePreviewPanel P s\n"},
        {"a relative directory", "filebrowser B tmp\n"},
        {"a directory that is not there", "filebrowser B " + tmp.path() + "/absent\n"},
        {"an unknown action", "filebrowser B " + tmp.path() + "\nbrowse B rename \"x\"\n"},
        {"a browse of no browser", "browse B clear\n"},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(c.script);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_NE(run.err.find("line "), std::string::npos) << c.what << ": " << run.err;
    }
}

// The panes as the user sees them: a file's default pane (icon, bold name, type text and the
// caption) and a directory pane. /proc reports a volume of no blocks on every machine, so its
// space line reads the same everywhere. The panes draw no themed parts: one picture each serves
// both looks.
TEST_F(FileBrowserScript, PicturesOfTheTwoPanesInBothLooks) {
    // The fill shows the pane; the loop's next update pass lays it out and paints it.
    for (const char* look : {"plain", "image"}) {
        expect_screenshot(panel_script(tmp.path(), look) + "browse B select \"report.txt\"\nprocess 500\nprocess 20\nscreenshot\n",
                          "220x100x16", "file_preview");
        expect_screenshot(panel_script("/", look) + "browse B select \"proc\"\nprocess 500\nprocess 20\nscreenshot\n", "220x100x16",
                          "dir_preview");
    }
}

} // namespace
