// The disk map through `tk-driver run` over two sfdisk-made disks in WIPER_SYSROOT: clicks and keys
// as real input events, the tooltip of the tile under the pointer in a scrolled map, and pictures of
// a two-disk map with a selected, a checked and a whole-disk tile and a scroll bar in both looks against the stored
// ones (tests/widgets/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

class DiskMapScript : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk on the PATH";
        ASSERT_TRUE(make_sfdisk_image(dir / "d1.img", 64ull << 20,
                                      "label: dos\nstart=2048,size=20480,type=83,bootable\n"
                                      "start=22528,size=10240,type=17\nstart=32768,size=65536,type=5\n"
                                      "start=34816,size=16384,type=83\nstart=53248,size=8192,type=82\n"));
        ASSERT_TRUE(make_sfdisk_image(dir / "d2.img", 8ull << 20, "label: dos\nstart=2048,size=4096,type=c\n"));
        ASSERT_TRUE(make_sysroot(dir / "root", "plain:" + shell_quote(dir / "d1.img") + " plain:" +
                                                   shell_quote(dir / "d2.img")));
        setenv("WIPER_SYSROOT", (dir / "root").c_str(), 1);
    }
    void TearDown() override { unsetenv("WIPER_SYSROOT"); }

    // A map W wide at the top of a shell, over a disk browser in check mode.
    static std::string mapScript(int width, const std::string& look = "image") {
        return "theme " + look + "\ncatalogue\ndiskbrowser D checks\nnew FXShell s - w=320 h=150\n"
               "new FXQDaGraphView M s document=D opts=" + fixed + " x=0 y=0 w=" + std::to_string(width) +
               " h=130\nshow s\nprocess\n";
    }
    static std::string value(const std::string& field, const std::string& v) {
        return "{\"name\":\"M\",\"field\":\"" + field + "\",\"value\":" + v + "}\n";
    }
    static std::string text(const std::string& field, const std::string& v) { return value(field, "\"" + v + "\""); }

    temp_dir dir;
};

// The middle of tile INDEX of the first line of a 320-pixel map, from the widths the map reports.
int tile_middle(const std::string& script, int index) {
    ScriptRun run = run_tk_script(script + "query M tiles 0\n", {}, "memory:320x150x32");
    const std::string key = "\"field\":\"tiles\",\"value\":\"";
    const size_t at = run.out.find(key);
    if (at == std::string::npos) return -1;
    std::string widths = run.out.substr(at + key.size());
    int x = 0;
    for (int i = 0; i <= index; ++i) {
        const int w = std::stoi(widths);
        if (i == index) return x + w / 2;
        x += w;
        widths = widths.substr(widths.find(',') + 1);
    }
    return -1;
}

TEST_F(DiskMapScript, ClicksAndKeysMoveAndCheck) {
    const int x = tile_middle(mapScript(320), 2);
    ASSERT_GT(x, 0);
    ScriptRun run = run_tk_script(mapScript(320) +
                                  "query M tileKinds 0\n"
                                  "press M " + std::to_string(x) + " 30\nrelease M\nprocess\nquery M current\nquery M marks\n"
                                  "key M Right\nprocess\nquery M current\n"
                                  "key M space\nprocess\nquery M marks\n"
                                  "key M Down\nprocess\nquery M current\n"
                                  "call M clickTile 1 0\nprocess\nquery M marks\n",
                                  {}, "memory:320x150x32");
    ASSERT_EQ(run.status, 0) << run.err;
    // Free space before the first partition, two primaries, free space, the two logicals with the
    // free space between them, free space at the end.
    const std::string expected = text("tileKinds", "2,6,7,7,6,8,6,8,6") + text("current", "0:2") +
                                 text("marks", "0:2") + text("current", "0:3") + text("marks", "0:2 0:3") +
                                 text("current", "1:2") + text("marks", "0:2 0:3 1:0");
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
}

TEST_F(DiskMapScript, TheTooltipNamesTheTileUnderThePointerWhenScrolled) {
    // A narrow map scrolled to its end: the pointer over the last tile of the second disk.
    ScriptRun run = run_tk_script(mapScript(160) +
                                  "call M setPosition -1000 0\nprocess\nquery M scrollX\n"
                                  "drag M 150 90\nquery M tip\n"
                                  "drag M 150 30\nquery M tip\n",
                                  {}, "memory:320x150x32");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find(value("scrollX", "0")), std::string::npos) << "scrolled: " << run.out;
    EXPECT_NE(run.out.find("\"field\":\"tip\",\"value\":\"Free space"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"field\":\"tip\",\"value\":\"\""), std::string::npos) << "a tile under each: " << run.out;
}

TEST_F(DiskMapScript, BothLooksDrawATwoDiskMapAsStored) {
    for (const char* look : {"plain", "image"}) {
        // Narrower than the first disk's line: the horizontal bar shows in the look's own style.
        const std::string script = mapScript(200, look) +
                                   "press M 80 30\nrelease M\nprocess\n"
                                   "call M clickTile 1 0\nprocess\n"
                                   "diskcolor 1 #3366cc\nprocess\nscreenshot\n";
        expect_screenshot(script, "320x150x16", std::string("diskmap_") + look);
    }
}

} // namespace
