// tk-driver's commands, output and exit codes, as scripts use them.
#include "files/process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// Runs the tk-driver that sits in the same directory as the test executable and returns what it
// wrote to standard output. The argument text goes into the shell command as it is, so callers
// must quote any word with blanks, wildcards or non-ASCII bytes themselves.
std::string run_tk_driver(const std::string& arguments, int* status = nullptr) {
    std::string self = executable_path();
    std::string driver = self.substr(0, self.rfind('/')) + "/tk-driver";
    // Error output is dropped, so the expected texts cover standard output only and failures show
    // through the exit status.
    return command_output(shell_quote(driver) + " " + arguments + " 2>/dev/null", status);
}

} // namespace

TEST(TkDriver, PrintsHashesInDecimal) {
    // The hash runs over UTF-16 units, each step taking 16 times the sum so far plus the next
    // unit. "AB" gives 65 * 16 + 66 = 1106, and the last text, a surrogate pair, gives 0xD83D * 16
    // + 0xDE00 = 942544.
    const std::pair<const char*, const char*> cases[] = {{"A", "65\n"},
                                                         {"AB", "1106\n"},
                                                         {"\xC3\xA9", "233\n"},
                                                         {"\xF0\x9F\x98\x80", "942544\n"}};
    for (const auto& [text, expected] : cases) {
        int status = -1;
        EXPECT_EQ(run_tk_driver("hash " + shell_quote(text), &status), expected) << text;
        EXPECT_EQ(status, 0);
    }
}

TEST(TkDriver, PrintsAcceleratorsInHex) {
    // Modifiers sit above the low 16 bits and the key symbol within them. Ctrl+S keeps the
    // lower-case 0x73 under 0x40000, while Shift selects the upper-case 0x41 and adds 0x10000. A
    // modifier without a key yields 0.
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+S", "0x40073\n"}, {"Shift+Ctl-a", "0x50041\n"}, {"Alt+F4", "0x8ffc1\n"}, {"Ctrl+", "0x0\n"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(run_tk_driver("accel " + shell_quote(text)), expected) << text;
}

TEST(TkDriver, ListsTheRegisteredClassesAsJson) {
    int status = -1;
    std::string listing = run_tk_driver("classes", &status);
    EXPECT_EQ(status, 0);
    // Comparing the set's size with the list's catches a class listed twice.
    std::string check =
        python_output("import json,sys\nnames = json.loads(sys.argv[1])\n"
                      "print(isinstance(names, list) and 'FXObject' in names and "
                      "all(isinstance(n, str) for n in names) and len(set(names)) == len(names))",
                      shell_quote(listing));
    EXPECT_EQ(check, "True\n") << listing;
}

TEST(TkDriver, RefusesWrongUsage) {
    // An empty text is a word left out, as for every command line: refused, not hashed as nothing.
    for (const char* arguments : {"", "hash", "hash a b", "hash ''", "accel", "accel ''", "classes extra", "unknown"}) {
        int status = -1;
        run_tk_driver(arguments, &status);
        EXPECT_EQ(status, 2) << arguments;
    }
}

TEST(TkDriver, MatchesPatterns) {
    // The table holds shell text, hence the quotes around patterns. A mismatch prints false but
    // still exits with 0, so scripts must read the output to tell the two apart.
    const std::tuple<const char*, const char*> cases[] = {
        {"'*.ini' setup.ini", "true\n"},    {"'*.ini' SETUP.INI", "false\n"},
        {"'*.ini' SETUP.INI 16", "true\n"}, {"'*' dir/file 1", "false\n"},
        {"dir dir/file 9", "true\n"},       {"'a(b|c)d' acd 0", "true\n"},
        {"'*.alg,*.txt' a.txt", "true\n"},
    };
    for (const auto& [arguments, expected] : cases) {
        int status = -1;
        EXPECT_EQ(run_tk_driver(std::string("match ") + arguments, &status), expected) << arguments;
        EXPECT_EQ(status, 0);
    }
    // The third word must be a plain decimal number; 32, -1, an empty word and hexadecimal are
    // refused as wrong usage.
    for (const char* arguments : {"match a", "match a b c d", "match a b x", "match a b -1", "match a b ''",
                                  "match a b 0x0", "match a b 32"}) {
        int status = -1;
        run_tk_driver(arguments, &status);
        EXPECT_EQ(status, 2) << arguments;
    }
}

TEST(TkDriver, PrintsAndCopiesSettingsFiles) {
    temp_dir dir;
    write_file(dir / "in", "[Colors]\nback = #c0c0c0\n; comment\nfont=\"Helvetica, 12\\t\\x01\"\n"
                           "[Empty]\n[Other]\nkey=\"\xE2\x82\xAC \\\"q\\\"\"\nbad line\n");
    int status = -1;
    std::string json = run_tk_driver("settings " + shell_quote(dir / "in"), &status);
    EXPECT_EQ(status, 0);
    // Section and key names come back in upper case, escapes inside quotes are decoded, and the
    // comment and the line without an equals sign vanish.
    std::string check = python_output(
        "import json,sys\nd = json.loads(sys.argv[1])\n"
        "print(d == {'COLORS': {'BACK': '#c0c0c0', 'FONT': 'Helvetica, 12\\t\\x01'}, 'EMPTY': {},"
        " 'OTHER': {'KEY': '\\u20ac \"q\"'}})",
        shell_quote(json));
    EXPECT_EQ(check, "True\n") << json;

    EXPECT_EQ(run_tk_driver("settings-copy " + shell_quote(dir / "in") + " " + shell_quote(dir / "out"), &status), "");
    EXPECT_EQ(status, 0);
    // The empty section has no values to write.
    std::string copied = json;
    // The 11 characters are the empty section with its leading comma, which relies on compact JSON
    // and on another section coming before it.
    copied.replace(copied.find(",\"EMPTY\":{}"), 11, "");
    EXPECT_EQ(run_tk_driver("settings " + shell_quote(dir / "out")), copied);

    // A file that can't be read or written exits with 1, which keeps it distinct from the 2 of
    // wrong usage.
    run_tk_driver("settings " + shell_quote(dir / "missing"), &status);
    EXPECT_EQ(status, 1);
    run_tk_driver("settings-copy " + shell_quote(dir / "in") + " " + shell_quote(dir / "no/dir/out"), &status);
    EXPECT_EQ(status, 1);
    for (const char* arguments : {"settings", "settings a b", "settings-copy a"}) {
        run_tk_driver(arguments, &status);
        EXPECT_EQ(status, 2) << arguments;
    }
}
