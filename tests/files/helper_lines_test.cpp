// The helpers' output lines and the rule for names read from them, including hostile names and
// random bytes.
#include <gtest/gtest.h>

#include <random>

#include "files/mounter/helper_lines.h"

namespace {

// A name as it stands after unescaping, and whether it may be used as a single path component and
// as a program argument.
struct name_case {
    std::string name;
    bool safe;
};

// Only "." and ".." are refused for their dots; "..." is an ordinary name. A leading dash is
// refused because a program would read it as an option, while "server-1" passes. Control
// characters, including DEL, are refused, but bytes from 0x80 up are taken, so UTF-8 names work.
// The case with a NUL gives its length, as the string would otherwise end at "a".
TEST(HelperNames, OnlyPlainComponentsAreSafe) {
    const name_case cases[] = {
        {"WORK", true},        {"server-1", true},   {"a.b", true},         {"...", true},
        {"", false},           {".", false},         {"..", false},         {"a/b", false},
        {"/", false},          {"-o", false},        {"-", false},          {std::string("a\0b", 3), false},
        {"a\nb", false},       {"tab\there", false}, {"del\x7f", false},    {"\x1b[31m", false},
        {"caf\xc3\xa9", true}, {"x ", true},
    };
    for (const name_case& c : cases) EXPECT_EQ(safe_name(c.name), c.safe) << "name \"" << c.name << "\"";
}

struct unescape_case {
    std::string in, out;
};

// An escape is a backslash, x and two hex digits in either case; anything else is copied
// unchanged. Of two backslashes before x41 the first is copied and the second starts the escape,
// giving a backslash and A. "\x+1" guards against number parsing that would accept a sign.
TEST(HelperLines, UnescapingTakesTwoHexDigitsOnly) {
    const unescape_case cases[] = {
        {"A\\x41", "AA"},     {"\\x2f", "/"},        {"\\x2F\\x2e", "/."}, {"a\\xg1", "a\\xg1"},
        {"end\\", "end\\"},   {"end\\x", "end\\x"},  {"\\x4", "\\x4"},     {"\\\\x41", "\\A"},
        {"\\x00", std::string(1, '\0')}, {"\\x+1", "\\x+1"}, {"plain", "plain"},
    };
    for (const unescape_case& c : cases) EXPECT_EQ(unescape_field(c.in), c.out) << c.in;
}

// The defaults let a refused line be written with just its text and false; the remaining fields
// are compared only for lines that are taken.
struct host_case {
    std::string line;
    bool taken = false;
    std::string address = {}, name = {}, workgroup = {};
    bool master = false;
};

// A line is address, name, workgroup and a last field of exactly M for a master or + for another
// host. Names are judged after unescaping, so \x2e\x2e is refused like "..", and the address may
// not start with a dash either way. A doubled space leaves an empty name, which is not safe.
TEST(HelperLines, HostLines) {
    const host_case cases[] = {
        {"10.0.0.1 SERVER WORK M", true, "10.0.0.1", "SERVER", "WORK", true},
        {"10.0.0.2 PC WORK +", true, "10.0.0.2", "PC", "WORK", false},
        {"10.0.0.1 SERVER WORK MX", false},
        {"10.0.0.1 SERVER WORK", false},
        {"10.0.0.1  SERVER WORK M", false},
        {"10.0.0.1 SER\\x41 WORK M", true, "10.0.0.1", "SERA", "WORK", true},
        // Hostile names, plain and escaped: none may become a directory or an argument.
        {"10.0.0.1 .. WORK M", false},
        {"10.0.0.1 SERVER .. M", false},
        {"10.0.0.1 \\x2e\\x2e WORK M", false},
        {"10.0.0.1 a\\x2fb WORK M", false},
        {"10.0.0.1 \\x2fetc WORK M", false},
        {"10.0.0.1 SERVER \\x2e M", false},
        {"10.0.0.1 -rf WORK M", false},
        {"10.0.0.1 SERVER -o M", false},
        {"10.0.0.1 a\\x00b WORK M", false},
        {"10.0.0.1 a\\x0ab WORK M", false},
        {"-oexec SERVER WORK M", false},
        {"\\x2doexec SERVER WORK M", false},
        {"", false},
    };
    for (const host_case& c : cases) {
        SCOPED_TRACE(c.line);
        auto h = parse_host_line(c.line);
        ASSERT_EQ(h.has_value(), c.taken);
        // A refused line has no value, and reading through the empty optional would be undefined.
        if (!h) continue;
        EXPECT_EQ(h->address, c.address);
        EXPECT_EQ(h->name, c.name);
        EXPECT_EQ(h->workgroup, c.workgroup);
        EXPECT_EQ(h->master, c.master);
    }
}

// The comment is the rest of the line after the last separating space, inner double spaces
// included. That space is required even when the comment is empty: "PC WORK " is taken and "PC
// WORK" is not.
TEST(HelperLines, BrowseAndShareLines) {
    auto b = parse_browse_line("PC WORK ");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->comment, "");
    b = parse_browse_line("PC WORK the  printer room");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->comment, "the  printer room");
    EXPECT_FALSE(parse_browse_line("PC WORK"));
    EXPECT_FALSE(parse_browse_line(".. WORK x"));
    EXPECT_FALSE(parse_browse_line("PC \\x2e\\x2e x"));

    auto s = parse_share_line("DATA ");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "DATA");
    EXPECT_EQ(s->comment, "");
    s = parse_share_line("DATA all the files");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->comment, "all the files");
    EXPECT_FALSE(parse_share_line("DATA"));
    // Each line has a valid comment part, so the name alone must be the reason for refusing it.
    for (const char* hostile : {".. x", "a\\x2fb x", "-x x", "\\x2e x", "a\\x01 x"})
        EXPECT_FALSE(parse_share_line(hostile)) << hostile;
}

// Addresses may be separated by spaces or tabs and keep their order and duplicates. An unsafe word
// such as -x is dropped without losing those after it, and a line with another label gives
// nothing.
TEST(HelperLines, NameServersFromStatusLines) {
    EXPECT_EQ(wins_servers("  Winsservers: 10.0.0.5 10.0.0.6\t10.0.0.5"),
              (std::vector<std::string>{"10.0.0.5", "10.0.0.6", "10.0.0.5"}));
    EXPECT_EQ(wins_servers("Winsservers: -x 10.0.0.7"), std::vector<std::string>{"10.0.0.7"});
    EXPECT_TRUE(wins_servers("Nameservers: 1.1.1.1").empty());
}

// Random and mutated lines: nothing crashes, and whatever is taken holds only safe names.
TEST(HelperLines, RandomLinesNeverGiveAnUnsafeName) {
    // A fixed seed, with the raw output reduced by % instead of a standard distribution, gives the
    // same lines with every standard library, so a failure can be repeated.
    std::mt19937 random(20261214);
    const std::string seeds[] = {"10.0.0.1 SERVER WORK M", "PC WORK comment here", "DATA a share",
                                 "10.0.0.1 \\x2e\\x2e WORK M"};
    // Mostly the pieces of escapes, separators and dots, so that edits often build or break
    // something like \x2e or \x2f. The NUL is added as a char because a literal would end at it.
    const std::string alphabet = std::string("\\x2e2f0aAM /.-") + '\0' + "\x01\xff";
    for (int round = 0; round < 20000; ++round) {
        std::string line = seeds[round % 4];
        int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // An empty line would make this a division by zero. Position 0 still suits the
            // insertion, and the other two edits skip an empty line.
            size_t at = line.empty() ? 0 : random() % line.size();
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: if (!line.empty()) line[at] = c; break;
            case 1: line.insert(line.begin() + at, c); break;
            default: if (!line.empty()) line.erase(at, 1); break;
            }
        }
        // Refusing a line is always acceptable here; only what a parser accepts is checked.
        if (auto h = parse_host_line(line)) {
            EXPECT_TRUE(safe_name(h->name) && safe_name(h->workgroup) && safe_argument(h->address)) << line;
        }
        if (auto b = parse_browse_line(line)) {
            EXPECT_TRUE(safe_name(b->name) && safe_name(b->workgroup)) << line;
        }
        if (auto s = parse_share_line(line)) {
            EXPECT_TRUE(safe_name(s->name)) << line;
        }
        for (const std::string& w : wins_servers(line)) EXPECT_TRUE(safe_argument(w));
    }
}

} // namespace
