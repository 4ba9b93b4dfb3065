// File-name patterns against the C library's fnmatch on generated patterns and names, plus the
// alternatives and groups that fnmatch does not have; character sets.
#include "toolkit/fxfilematch.h"
#include "tests/toolkit/tk_text.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <random>
#include <string>

TEST(fxfilematch, FlagsHaveTheCLibrarysValues) {
    // The generated test below hands one flag number to both matchers, which is only meaningful
    // while these values are equal.
    EXPECT_EQ(MATCH_PATHNAME, FXuint(FNM_PATHNAME));
    EXPECT_EQ(MATCH_NOESCAPE, FXuint(FNM_NOESCAPE));
    EXPECT_EQ(MATCH_PERIOD, FXuint(FNM_PERIOD));
    EXPECT_EQ(MATCH_LEADINGDIR, FXuint(FNM_LEADING_DIR));
    EXPECT_EQ(MATCH_CASEFOLD, FXuint(FNM_CASEFOLD));
}

TEST(fxfilematch, AgreesWithFnmatchOnGeneratedPatterns) {
    // Pieces fnmatch reads the same way: no alternatives or groups, brackets always closed and
    // without '/', no backslash at the end.
    const char* pieces[] = {"a", "b", ".", "/", "A", "*", "**", "?", "[ab]", "[!a]", "[^.]", "[a-c]",
                            "[B-]", "[\\a]", "\\*", "\\?", "\\a", "[.]", "[!b-z]"};
    const char letters[] = {'a', 'b', 'c', '.', '/', 'A', 'B', '-', '*'};
    // The seed is fixed and the numbers are reduced with %, not with a library distribution, so
    // the same patterns come up on each run and with each standard library.
    std::mt19937 random(12345);
    int compared = 0, matched = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string pattern, name;
        int pieces_count = int(random() % 5) + 1;
        for (int i = 0; i < pieces_count; ++i)
            pattern += pieces[random() % (sizeof pieces / sizeof *pieces)];
        // Lengths run from 0 to 6, so the empty name is tried as well.
        int name_length = int(random() % 7);
        for (int i = 0; i < name_length; ++i)
            name += letters[random() % sizeof letters];
        // The five flags fill the low five bits in the C library, so 0 to 31 covers every
        // combination.
        for (FXuint flags = 0; flags < 32; ++flags) {
            // fnmatch answers 0 for a match; a mismatch and an error both count as no match.
            bool expected = fnmatch(pattern.c_str(), name.c_str(), int(flags)) == 0;
            bool got = fxfilematch(w(pattern.c_str()), w(name.c_str()), flags);
            ++compared;
            matched += expected;
            // Stops at the first disagreement, and the message holds all that is needed to repeat
            // it.
            ASSERT_EQ(got, expected) << "pattern '" << pattern << "' name '" << name << "' flags " << flags;
        }
    }
    // The table is worth something only if both answers occur often.
    EXPECT_GT(matched, compared / 20);
    EXPECT_LT(matched, compared - compared / 20);
}

TEST(fxfilematch, AlternativesGroupsAndTheDocumentedCases) {
    struct row {
        const char* pattern;
        const char* name;
        FXuint flags;
        bool match;
    };
    // Comma and bar both separate alternatives, inside groups and outside, and an empty
    // alternative matches the empty name ("a,"). Broken patterns have fixed answers: a stray ")"
    // fails the whole pattern, even where a later alternative would fit ("a)b|c" with "c"); an
    // unclosed "(" ends with the pattern; an unclosed "[" matches nothing; a final backslash
    // stands for itself.
    const row rows[] = {
        {"*.ini", "setup.ini", 0, true},
        {"*.ini", "setup.ini.bak", 0, false},
        {"*.ini", "SETUP.INI", MATCH_CASEFOLD, true},
        {"*.ini", "SETUP.INI", 0, false},
        {"*.alg|*.txt", "a.txt", 0, true},
        {"*.alg,*.txt", "a.txt", 0, true},
        {"*.alg,*.txt", "a.alg", 0, true},
        {"*.alg,*.txt", "a.doc", 0, false},
        {"[a-c]x", "bx", 0, true},
        {"[a-c]x", "dx", 0, false},
        {"[!a-c]x", "dx", 0, true},
        {"[a-]x", "-x", 0, true},
        {"a(b|c)d", "abd", 0, true},
        {"a(b|c)d", "acd", 0, true},
        {"a(b|c)d", "ad", 0, false},
        {"a(b,c*)d", "acxxd", 0, true},
        {"*.(exe|com)", "run.com", 0, true},
        {"*.(exe|com)", "run.bat", 0, false},
        {"(a|b)(c|d)", "bd", 0, true},
        {"((a|b)c|d)e", "bce", 0, true},
        {"((a|b)c|d)e", "de", 0, true},
        {"((a|b)c|d)e", "ce", 0, false},
        {"*", ".profile", MATCH_PERIOD, false},
        {".*", ".profile", MATCH_PERIOD, true},
        {"*", "dir", MATCH_PATHNAME, true},
        {"*", "dir/file", MATCH_PATHNAME, false},
        {"dir", "dir/file", MATCH_PATHNAME | MATCH_LEADINGDIR, true},
        {"\\,", ",", 0, true},
        {"a\\|b", "a|b", 0, true},
        {"a)b|c", "c", 0, false},
        {"a)b", "ab", 0, false},
        {"a(b", "ab", 0, true},
        {"[ab", "a", 0, false},
        {"a\\", "a\\", 0, true},
        {"\\a", "\\a", MATCH_NOESCAPE, true},
        {"", "", 0, true},
        {"", "a", 0, false},
        {"a,", "", 0, true},
        {"[à-ü]", "é", 0, true},
        // A unit above 0xFF is itself, not the Latin-1 letter that shares its low byte.
        {"[a]", "š", 0, false},
        {"É", "é", MATCH_CASEFOLD, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(fxfilematch(w(r.pattern), w(r.name), r.flags), r.match)
            << "pattern '" << r.pattern << "' name '" << r.name << "' flags " << r.flags;
}

TEST(fxfilematch, ManyStarsStayFast) {
    // Without giving up early this would try millions of ways to place the stars.
    std::string pattern;
    // Thirty "*a" pieces fit into 200 letters in a vast number of ways, and none of them helps,
    // since the name has no "b" for the last piece.
    for (int i = 0; i < 30; ++i)
        pattern += "*a";
    pattern += "*b";
    std::string name(200, 'a');
    EXPECT_FALSE(fxfilematch(w(pattern.c_str()), w(name.c_str()), 0));
    // The same pattern with a "b" to find: giving up early must not lose a real match.
    EXPECT_TRUE(fxfilematch(w(pattern.c_str()), w((name + "b").c_str()), 0));
    // Nothing here could match "a" in any case; the point is that 5000 nested groups return an
    // answer and do not exhaust the stack.
    std::string deep(5000, '(');
    EXPECT_FALSE(fxfilematch(w(deep.c_str()), w("a"), 0));
}

TEST(FXCharset, HoldsLowBytesInOrder) {
    FXCharset set(FXWString(L" \t.,;"));
    // Reading the set back lists its members by byte value, whatever order they were given in: tab
    // 9, space 32, comma 44, full stop 46, semicolon 59.
    EXPECT_EQ(FXWString(set), FXWString(L"\t ,.;"));
    EXPECT_TRUE(set.has(' '));
    EXPECT_TRUE(set.has(0x12C)); // ',' by its low byte
    set -= FXWString(L",");
    EXPECT_EQ(FXWString(set), FXWString(L"\t .;"));
    set += FXWString(L"a");
    EXPECT_EQ(FXWString(set), FXWString(L"\t .;a"));
    // Assignment replaces the members, while += and -= above change the existing set.
    set = FXWString(L"z");
    EXPECT_EQ(FXWString(set), FXWString(L"z"));
    // The length of 3 puts the zero inside the string. Members are taken only up to it, or "y"
    // would be listed after "x".
    FXCharset zero(FXWString(u"x\0y", 3));
    EXPECT_EQ(FXWString(zero), FXWString(L"x"));
}
