// Scripted input end to end: WIPER_INPUT names a script of key bytes and mouse packets, which arrive
// through the keyboard's and the mouse's ordinary device paths as key and pointer events, under
// every shipped layout; lines that cannot be read are skipped.
#include "files/resource.h"
#include "gr/input_script.h"
#include "gr/mouse.h"
#include "tests/gr/built_layouts.h"
#include "tests/gr/input_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs one script: the keyboard and the mouse over it, everything it gave, then all stopped.
struct ScriptRun {
    std::vector<GrKeyEvent> keys;
    std::vector<GrPointerEvent> pointer;
    bool opened = false;

    ScriptRun(const std::string& text, std::size_t layout) {
        char path[] = "/tmp/wiper-input-XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
        setenv("WIPER_INPUT", path, 1);
        const resource_open_function saved = resource_open_hook;
        resource_open_hook = open_built_layouts;
        opened = GrKeyboardStart();
        resource_open_hook = saved;
        auto* keyboard = dynamic_cast<GrSmartKeyboard*>(GrCurrentKeyboard());
        EXPECT_TRUE(keyboard && keyboard->selectLayout(layout));
        EXPECT_TRUE(GrStartMouse(200, 100));
        GrInputScriptSettle();
        GrKeyEvent k;
        while (GrCurrentKeyboard()->poll())
            if (GrCurrentKeyboard()->readInput(k)) keys.push_back(k);
        GrPointerEvent p;
        while (GrNextMouseEvent(p))
            pointer.push_back(p);
        GrStopMouse();
        GrKeyboardStop();
        GrInputScriptStop();
        unsetenv("WIPER_INPUT");
        unlink(path);
    }
};

TEST(InputScript, KeysArriveUnderEveryLayout) {
    // Shift down, the key left of S down and up, Shift up, then the key right of Tab.
    const std::string script = "# a comment\nkey 42\nkeys 30 0x9e\nkey 0xaa\n\nkeys 16 144\n";
    const uint32_t a_key[] = {'a', 'a', 'a', 'q', 'a', 'a'};
    const uint32_t q_key[] = {'q', 'q', 'q', 'a', 'q', 'q'};
    for (std::size_t layout = 0; layout < 6; ++layout) {
        SCOPED_TRACE(layout);
        ScriptRun run(script, layout);
        EXPECT_TRUE(run.opened);
        ASSERT_EQ(run.keys.size(), 6u);
        EXPECT_EQ(run.keys[0].keysym, 0xFFE1u);
        EXPECT_EQ(run.keys[0].code, GrKeyPressCode);
        EXPECT_EQ(run.keys[1].keysym, a_key[layout]);
        EXPECT_EQ(run.keys[1].state, GrStateShift);
        ASSERT_EQ(run.keys[1].textCount, 1);
        EXPECT_EQ(run.keys[1].text[0], char16_t(a_key[layout] - 32)); // upper case
        EXPECT_EQ(run.keys[2].code, GrKeyReleaseCode);
        EXPECT_EQ(run.keys[3].code, GrKeyReleaseCode);
        EXPECT_EQ(run.keys[4].keysym, q_key[layout]);
        EXPECT_EQ(run.keys[4].state, 0u);
        EXPECT_EQ(run.keys[4].text[0], char16_t(q_key[layout]));
        EXPECT_TRUE(run.pointer.empty());
    }
}

TEST(InputScript, MousePacketsArriveAsPointerEvents) {
    // From the centre (100, 50): right 4 and down 2, left button down, up, off the right edge.
    const std::string script =
        "mouse 4 2 7\nmouse 0 0 3\nsleep 1\nmouse 0 0 7\nmouse 200 0 7\nmouse 200 0 6\n";
    ScriptRun run(script, 0);
    struct Expected {
        int code, x, y;
    };
    const Expected want[] = {{1, 104, 52}, {2, 104, 52}, {4, 104, 52}, {1, 199, 52}, {8, 199, 52}};
    ASSERT_EQ(run.pointer.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.pointer[i].code, want[i].code);
        EXPECT_EQ(run.pointer[i].x, want[i].x);
        EXPECT_EQ(run.pointer[i].y, want[i].y);
    }
    EXPECT_TRUE(run.keys.empty());
}

TEST(InputScript, UnreadableLinesAreSkipped) {
    const std::string script = "key\nkey 300\nkey x\nmouse 1 2\nmouse 1 1 9\njump 3\nkey 2\n";
    ScriptRun run(script, 0);
    ASSERT_EQ(run.keys.size(), 1u);
    EXPECT_EQ(run.keys[0].keysym, uint32_t('1'));
    EXPECT_TRUE(run.pointer.empty());
}

// Every line as the reader takes it, the corrupt ones above all: a wrong word, a missing or extra
// field, numbers that do not read whole, out of range, negative or past what a long holds, binary
// bytes, over-long lines. Each is refused whole (nothing of it acted on) or read exactly.
TEST(InputScriptLines, EachLineIsReadExactlyOrRefused) {
    using Kind = GrInputLine::Kind;
    struct Case {
        std::string text;
        Kind kind;
        std::vector<uint8_t> bytes;
        long milliseconds;
    };
    const std::string over_long = "key 1" + std::string(GrInputLineLimit, ' ');
    const Case cases[] = {
        {"", Kind::skip, {}, 0},
        {"   \t", Kind::skip, {}, 0},
        {"# key 1", Kind::skip, {}, 0},
        {"idle", Kind::idle, {}, 0},
        {"idle now", Kind::bad, {}, 0},
        {"screenshot a.png", Kind::screenshot, {}, 0},
        {"screenshot", Kind::bad, {}, 0},
        {"screenshot a.png b.png", Kind::bad, {}, 0},
        {"key 0x1e", Kind::keys, {0x1e}, 0},
        {"key 1\r", Kind::keys, {1}, 0},
        {"keys 1 2 255", Kind::keys, {1, 2, 255}, 0},
        {"key", Kind::bad, {}, 0},
        {"keys", Kind::bad, {}, 0},
        {"key 1 2", Kind::bad, {}, 0},
        {"key 256", Kind::bad, {}, 0},
        {"key -1", Kind::bad, {}, 0},
        {"key 1.5", Kind::bad, {}, 0},
        {"key 0x", Kind::bad, {}, 0},
        {"key 99999999999999999999", Kind::bad, {}, 0},
        {"keys 1 x 2", Kind::bad, {}, 0},
        {"KEY 1", Kind::bad, {}, 0},
        {"mouse 4 2 7", Kind::mouse, {0x87, 0x02, 0xff, 0x02, 0xff}, 0},
        {"mouse -254 254 0", Kind::mouse, {0x80, 0x81, 0x81, 0x81, 0x81}, 0},
        {"mouse 255 0 7", Kind::bad, {}, 0},
        {"mouse 0 -255 7", Kind::bad, {}, 0},
        {"mouse 0 0 8", Kind::bad, {}, 0},
        {"mouse 0 0 -1", Kind::bad, {}, 0},
        {"mouse 0 0", Kind::bad, {}, 0},
        {"mouse 0 0 7 1", Kind::bad, {}, 0},
        {"sleep 0", Kind::sleep, {}, 0},
        {"sleep 86400000", Kind::sleep, {}, GrInputSleepLimitMs},
        {"sleep 86400001", Kind::bad, {}, 0},
        {"sleep 9300000000000000", Kind::bad, {}, 0},
        {"sleep 9223372036854775808", Kind::bad, {}, 0},
        {"sleep -1", Kind::bad, {}, 0},
        {"sleep", Kind::bad, {}, 0},
        {"sleep 1 2", Kind::bad, {}, 0},
        {"jump 3", Kind::bad, {}, 0},
        {std::string("key\0 1", 6), Kind::bad, {}, 0},
        {std::string("key 1\0", 6), Kind::bad, {}, 0},
        {"\xff\xfe\x01\x80", Kind::bad, {}, 0},
        {over_long, Kind::bad, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const GrInputLine line = GrReadInputLine(c.text);
        EXPECT_EQ(int(line.kind), int(c.kind));
        if (c.kind == Kind::keys || c.kind == Kind::mouse) {
            EXPECT_EQ(line.bytes, c.bytes);
        }
        if (c.kind == Kind::sleep) {
            EXPECT_EQ(line.milliseconds, c.milliseconds);
        }
        if (c.kind == Kind::screenshot) {
            EXPECT_EQ(line.path, "a.png");
        }
    }
}

// The reader over a corrupt script: the refused lines (a pause past any time point, binary bytes, a
// line longer than the limit before its end has even come) cost nothing but themselves.
TEST(InputScript, CorruptLinesCostOnlyThemselves) {
    std::string script = "sleep 9300000000000000\n";
    script += std::string("\x00\xff\x01key 2\n", 9);
    script += "key 2" + std::string(GrInputLineLimit, ' ') + "\n";
    script += std::string(3 * GrInputLineLimit, 'k') + "key 2\n";
    script += "mouse 300 0 7\nkey 2\n";
    script += std::string(2 * GrInputLineLimit, 'z'); // and no end
    ScriptRun run(script, 0);
    ASSERT_EQ(run.keys.size(), 1u);
    EXPECT_EQ(run.keys[0].keysym, uint32_t('1'));
    EXPECT_TRUE(run.pointer.empty());
}

TEST(InputScript, FifoWaitsForItsWriter) {
    char dir[] = "/tmp/wiper-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/input";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    setenv("WIPER_INPUT", path.c_str(), 1);
    const resource_open_function saved = resource_open_hook;
    resource_open_hook = open_built_layouts;
    EXPECT_TRUE(GrKeyboardStart());
    resource_open_hook = saved;
    // The writer comes after the script started reading.
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string text = "key 30\nkey 158\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    GrInputScriptSettle();
    std::vector<GrKeyEvent> keys;
    GrKeyEvent k;
    while (GrCurrentKeyboard()->poll())
        if (GrCurrentKeyboard()->readInput(k)) keys.push_back(k);
    GrKeyboardStop();
    GrInputScriptStop();
    unsetenv("WIPER_INPUT");
    unlink(path.c_str());
    rmdir(dir);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].keysym, uint32_t('a'));
    EXPECT_EQ(keys[1].code, GrKeyReleaseCode);
}

TEST(InputScript, EventsAsJsonLines) {
    GrKeyEvent e;
    e.code = GrKeyPressCode;
    e.keysym = 0xE9;
    e.textCount = 2;
    e.text[0] = 0xB4;
    e.text[1] = u'"';
    e.state = 1;
    EXPECT_EQ(key_event_json(e),
              "{\"code\":256,\"keysym\":233,\"text\":\"\xC2\xB4\\\"\",\"state\":1,\"repeat\":false}");
    e.textCount = 1;
    e.text[0] = 13;
    e.repeat = true;
    EXPECT_EQ(key_event_json(e),
              "{\"code\":256,\"keysym\":233,\"text\":\"\\u000d\",\"state\":1,\"repeat\":true}");
    EXPECT_EQ(pointer_event_json({2, 104, 52, 0}, 4), "{\"code\":2,\"x\":104,\"y\":52,\"state\":4}");
}

} // namespace
