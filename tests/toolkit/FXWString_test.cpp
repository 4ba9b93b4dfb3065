/*
 * Exercises the string class as a sequence of UTF-16 units: building it from other encodings,
 * cutting, searching, editing, comparing, formatting and parsing integers. Larger sets of cases
 * are tables of rows walked by one loop, which adds the input or the row's index to the failure
 * message. Arrays filled by fxtowchar belong to the caller, so the tests hand them to a unique_ptr
 * or delete them. The tests on extracted pieces depend on their order: the source is destroyed or
 * overwritten before the pieces are read.
 */
#include "tests/support/text_support.h"
#include "toolkit/FXWString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(FXWString, ConstructsFromCodePages) {
    struct row {
        // A hex escape swallows every hex digit that follows it, so the final "e" of the German
        // word is written as \x65; "\xDFe" would be read as one escape. The "h" after \x84 is no
        // hex digit and needs no such care.
        const char* bytes;
        // Null and "" are both accepted and still read plain ASCII text. An unknown name gives an
        // empty string.
        const char* codepage;
        std::u16string expected;
    } rows[] = {
        {"Gr\xF6\xDF\x65", "ISO-8859-1", u"Größe"},
        {"\x84hnlich", "ibm-437", u"ähnlich"},
        {"\x84hnlich", "ibm-850", u"ähnlich"},
        {"Gr\xC3\xB6\xC3\x9F\x65", "UTF-8", u"Größe"},
        {"\x80", "windows-1252", u"€"},
        {"plain", nullptr, u"plain"},
        {"plain", "", u"plain"},
        {"", "ISO-8859-1", u""},
        // A code page ICU does not know gives nothing rather than garbage.
        {"plain", "no-such-codepage", u""},
        {nullptr, "UTF-8", u""},
    };
    for (const row& r : rows)
        EXPECT_EQ(u16(FXWString(r.bytes, r.codepage)), r.expected) << (r.codepage ? r.codepage : "(default)");
}

TEST(FXWString, ConstructsFromUtf16AndWideTexts) {
    EXPECT_EQ(u16(FXWString(u"Größe")), u"Größe");
    // The cast selects the UTF-16 constructor, since a bare nullptr could match more than one
    // pointer type.
    EXPECT_EQ(u16(FXWString(static_cast<const UChar*>(nullptr))), u"");
    // A count limits how many units are taken: 3 cuts the text, 0 gives an empty string, and -1
    // reads up to the terminator.
    EXPECT_EQ(u16(FXWString(u"abcdef", 3)), u"abc");
    EXPECT_EQ(u16(FXWString(u"abc", 0)), u"");
    EXPECT_EQ(u16(FXWString(u"abc", -1)), u"abc");
    EXPECT_EQ(u16(FXWString(L"Größe")), u"Größe");
    // Constant wide texts keep the low 16 bits of each character.
    EXPECT_EQ(u16(FXWString(L"\U0001F600")), std::u16string(1, char16_t(0xF600)));
}

TEST(FXWString, TextIsTerminatedAndKeepsTheLength) {
    // The source continues with "d" after the third unit, so the terminator that text() shows must
    // come from the string itself and not from the literal.
    FXWString s(u"abcdef", 3);
    const UChar* t = s.text();
    EXPECT_EQ(std::u16string(t), u"abc");
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(std::u16string(FXWString().text()), u"");
    const FXWString c(u"xyz");
    EXPECT_EQ(std::u16string(c.text()), u"xyz");
}

TEST(FXWString, ExtractsFields) {
    struct row {
        std::u16string text;
        // Fields are numbered from 0. Neighbouring separators enclose an empty field, and an index
        // below 0 or past the last field also gives an empty string.
        int n;
        std::u16string expected;
    } rows[] = {
        {u"a\tb\tc", 0, u"a"}, {u"a\tb\tc", 1, u"b"}, {u"a\tb\tc", 2, u"c"}, {u"a\tb\tc", 3, u""},
        {u"a\tb\tc", -1, u""}, {u"", 0, u""},         {u"\t\t", 1, u""},     {u"abc", 0, u"abc"},
    };
    for (const row& r : rows)
        EXPECT_EQ(u16(FXWString(r.text.c_str()).extract(r.n, u'\t')), r.expected) << r.n;
    // The third argument is a unit to leave out of the field. Each occurrence goes, so "&&Save
    // &As" loses all three and a doubled mark does not survive as a single one.
    EXPECT_EQ(u16(FXWString(u"&File\tCtrl+F").extract(0, u'\t', u'&')), u"File");
    EXPECT_EQ(u16(FXWString(u"x\t&&Save &As").extract(1, u'\t', u'&')), u"Save As");
}

TEST(FXWString, AnExtractedFieldOutlivesItsSource) {
    // Fields kept from a temporary text (a caption's label and accelerator text) must be copies.
    FXWString field, stripped;
    {
        // The source lives on the heap so that reset() can free it while the extracted field is
        // still in use.
        auto source = std::make_unique<FXWString>(u"Open a long file name\tCtrl+O");
        field = source->extract(1, u'\t');
        FXWString marked(u"&Save the document");
        stripped = marked.extract(0, u'\t', u'&');
        source.reset();
        marked = FXWString(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        // A new allocation may reuse the memory just freed, so a field that still pointed there
        // would be likely to show the wrong text below.
        auto overwrite = std::make_unique<FXWString>(u"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
    }
    EXPECT_EQ(u16(field), u"Ctrl+O");
    EXPECT_EQ(u16(stripped), u"Save the document");
}

TEST(FXWString, BeforeAndAfterTheNthOccurrence) {
    struct row {
        UChar c;
        // Occurrences count from 1 at the front and from -1 at the back. In "a/b/c" both 2 and -1
        // pick the second slash, giving "a/b" and "c". If there are too few, a positive n puts the
        // whole text in before and a negative n puts it in after; 0 leaves both empty.
        int n;
        std::u16string before, after;
    } rows[] = {
        {u'/', 1, u"a", u"b/c"},  {u'/', 2, u"a/b", u"c"},  {u'/', 3, u"a/b/c", u""},
        {u'/', -1, u"a/b", u"c"}, {u'/', -2, u"a", u"b/c"}, {u'/', -3, u"", u"a/b/c"},
        {u'/', 0, u"", u""},      {u'#', 1, u"a/b/c", u""}, {u'#', -1, u"", u"a/b/c"},
    };
    FXWString s(u"a/b/c");
    for (const row& r : rows) {
        // The cast to char makes the message show the separator as a character; the separators
        // used here are ASCII.
        EXPECT_EQ(u16(s.before(r.c, r.n)), r.before) << char(r.c) << r.n;
        EXPECT_EQ(u16(s.after(r.c, r.n)), r.after) << char(r.c) << r.n;
    }
}

TEST(FXWString, FindsUnitsAndSubstrings) {
    FXWString s(u"abcabc");
    struct row {
        // The searches run while the table is being built, so a row holds just the result and the
        // loop can name a failing case by its index alone.
        int found, expected;
    } rows[] = {
        {s.findf(u'b'), 1},
        {s.findf(u'b', 2), 4},
        {s.findf(u'b', -5), 1},
        {s.findf(u'b', 99), -1},
        {s.findf(u'z'), -1},
        {s.findb(u'b'), 4},
        {s.findb(u'b', 4), 1},
        {s.findb(u'b', 1), -1},
        {s.findb(u'b', -1), -1},
        {s.findf(u"ca", 0), 2},
        {s.findf(u"bc", 0, 2), 4},
        {s.findf(u"", 0), -1},
        {s.findf(nullptr, 0), -1},
        {s.findb(u"bc", -1), 4},
        // The match must lie wholly before pos.
        {s.findb(u"bc", -1, 5), 1},
        {s.findb(u"bc", -1, 6), 4},
        // Only the first n units of the substring count; n beyond its end is cut to it.
        {s.findb(u"bz", 1, 6), 4},
        {s.findb(u"bc", 50, 6), 4},
        {s.findb(u"bc", -1, -1), -1},
        {s.findb(u"", -1), -1},
    };
    int i = 0;
    for (const row& r : rows)
        EXPECT_EQ(r.found, r.expected) << "case " << i++;
}

TEST(FXWString, PrependsAndReplaces) {
    FXWString s(u"b");
    s.prepend(u'a');
    EXPECT_EQ(u16(s), u"ab");
    s.prepend(u' ', 3);
    EXPECT_EQ(u16(s), u"   ab");
    // Counts of zero and below change nothing, and the returned reference allows calls to be
    // chained.
    s.prepend(u'x', 0).prepend(u'x', -2);
    EXPECT_EQ(u16(s), u"   ab");
    s.prepend(FXWString(u"<<"));
    EXPECT_EQ(u16(s), u"<<   ab");

    // What the operation texts do: replace a marker by the number of steps, insert at a position.
    FXWString steps(u"Step 1 of %??; step 2 of %??");
    // Both markers are replaced, not just the first.
    steps.findAndReplace(u"%??", u"12");
    EXPECT_EQ(u16(steps), u"Step 1 of 12; step 2 of 12");
    // The order matters: inserting two units at the front moves "Step" to position 2, which is
    // where the four units are then replaced.
    steps.insert(0, u"* ").replace(2, 4, u"Pass");
    EXPECT_EQ(u16(steps), u"* Pass 1 of 12; step 2 of 12");
}

TEST(FXWString, Concatenates) {
    FXWString a(u"ab"), b(u"cd");
    EXPECT_EQ(u16(a + b), u"abcd");
    EXPECT_EQ(u16(a + u"xy"), u"abxy");
    // A null right side adds nothing, like an empty text. The strings a and b are reused from line
    // to line, so joining must leave its operands unchanged.
    EXPECT_EQ(u16(a + static_cast<const UChar*>(nullptr)), u"ab");
    EXPECT_EQ(u16(u"xy" + b), u"xycd");
    EXPECT_EQ(u16(a + u'!'), u"ab!");
    EXPECT_EQ(u16(u'!' + b), u"!cd");
}

TEST(FXWString, ComparesByUnitsAndCase) {
    const UChar* apple = u"Apple";
    const UChar* upper = u"aPPLE";
    FXWString s_apple(apple), s_upper(upper);
    // With a string object on the left the answer is just -1, 0 or 1, unlike the unit difference
    // checked further down.
    EXPECT_EQ(compare(s_apple, s_upper), -1);
    EXPECT_EQ(compare(s_upper, s_apple), 1);
    EXPECT_EQ(compare(s_apple, s_apple), 0);
    EXPECT_EQ(compare(s_apple, upper), -1);
    // A terminated left side answers the difference of the first differing units.
    EXPECT_EQ(compare(apple, s_upper), int(u'A') - int(u'a'));
    EXPECT_EQ(compare(apple, upper), int(u'A') - int(u'a'));
    // The shorter text ends first, so its terminator is compared with "c": 0 - 99 = -99.
    EXPECT_EQ(compare(u"ab", u"abc"), -int(u'c'));
    EXPECT_EQ(compare(static_cast<const UChar*>(nullptr), u""), 0);
    // The count stops the comparison before the third unit, where the texts differ. With 3 the
    // difference shows, and with 0 any two texts are equal.
    EXPECT_EQ(compare(u"abX", u"abY", 2), 0);
    EXPECT_EQ(compare(FXWString(u"abX"), FXWString(u"abY"), 3), -1);
    EXPECT_EQ(compare(FXWString(u"abX"), u"abY", 0), 0);
    EXPECT_EQ(compare(u"abX", FXWString(u"abY"), 3), int(u'X') - int(u'Y'));

    EXPECT_EQ(comparecase(s_apple, s_upper), 0);
    EXPECT_EQ(comparecase(s_apple, upper), 0);
    EXPECT_EQ(comparecase(apple, s_upper), 0);
    EXPECT_EQ(comparecase(apple, upper), 0);
    EXPECT_EQ(comparecase(static_cast<const UChar*>(nullptr), static_cast<const UChar*>(nullptr)), 0);
    EXPECT_EQ(comparecase(u"ÄRGER", u"ärger"), 0);
    EXPECT_EQ(comparecase(FXWString(u"Apples"), FXWString(u"APPLE")), 1);
    // The difference is taken after folding to lower case: 98 - 97 = 1, where the units as written
    // would give 98 - 65 = 33.
    EXPECT_EQ(comparecase(u"b", u"A"), int(u'b') - int(u'a'));
    EXPECT_EQ(comparecase(FXWString(u"ApplX"), u"aPPLy", 4), 0);
    EXPECT_EQ(comparecase(u"ApplX", FXWString(u"aPPLy"), 5), -1);
}

TEST(FXWString, FormatsWithThePrintfFamily) {
    FXWString s;
    EXPECT_EQ(u16(s.format(L"0x%x", 0x83u)), u"0x83");
    EXPECT_EQ(u16(s.format(L"%d%%", 50)), u"50%");
    EXPECT_EQ(u16(s.format(L"%u|%d", 4000000000u, -7)), u"4000000000|-7");
    EXPECT_EQ(u16(s.format(L"#%02x%02x%02x%02x", 1, 0xab, 0x10, 0xff)), u"#01ab10ff");
    EXPECT_EQ(u16(s.format(L"%.16g", 0.25)), u"0.25");
    EXPECT_EQ(u16(s.format(L"%s-%ls", "narrow", L"wide")), u"narrow-wide");
    // Formatting replaces what the string held.
    EXPECT_EQ(u16(s.format(L"")), u"");
    // An 8-bit text no locale can read gives an empty string, not a cut one.
    EXPECT_EQ(u16(s.format(L"abc%s", "\xFF")), u"");
}

TEST(FXWString, FormatKeepsLongOutputWhole) {
    // The 40000 letters and two brackets make 40002 units. Checking the closing bracket at index
    // 40001 shows that the end of the output was kept.
    std::string big(40000, 'x');
    FXWString s;
    s.format(L"[%s]", big.c_str());
    EXPECT_EQ(s.length(), 40002);
    EXPECT_EQ(s.charAt(40001), u']');
}

TEST(FXWString, FormatWideTakesWideTexts) {
    wchar_t* wide = nullptr;
    fxtowchar(wide, FXWString(u"Größe"));
    std::unique_ptr<wchar_t[]> owned(wide);
    FXWString s;
    // In formatWide "%s" takes a wide text, whereas in format it takes an 8-bit one.
    EXPECT_EQ(u16(s.formatWide(u"%s=%d", wide, 5)), u"Größe=5");
    // Flags, width and precision keep the conversion a wide one.
    EXPECT_EQ(u16(s.formatWide(u"[%-7s|%.3s]", wide, wide)), u"[Größe  |Grö]");
    // "%%s" is a percent sign and a letter, not a conversion.
    EXPECT_EQ(u16(s.formatWide(u"100%%s %s", wide)), u"100%s Größe");
    EXPECT_EQ(u16(s.formatWide(u"%02lX", 0xABul)), u"AB");
    EXPECT_EQ(u16(s.formatWide(u"%ls!", L"wide")), u"wide!");

    // Surrogate pairs pass through a wide copy unchanged.
    FXWString smile(u"a😀b");
    // The pointer can be reused because the first array already belongs to owned; this second one
    // needs an owner of its own.
    fxtowchar(wide, smile);
    std::unique_ptr<wchar_t[]> owned_smile(wide);
    EXPECT_EQ(u16(s.formatWide(u"%s", wide)), u"a😀b");
}

TEST(FXWString, CopiesToWideArrays) {
    // The starting value is neither null nor a real array. It shows that fxtowchar overwrites the
    // pointer without using its old value, and that an empty string yields null rather than an
    // empty array.
    wchar_t* wide = reinterpret_cast<wchar_t*>(1);
    fxtowchar(wide, FXWString());
    EXPECT_EQ(wide, nullptr);
    fxtowchar(wide, FXWString(u"Aé"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(wide[1], wchar_t(0xE9));
    EXPECT_EQ(wide[2], 0);
    delete[] wide;
}

TEST(FXWString, ParsesIntegersWithTheCLibrary) {
    struct row {
        std::u16string text;
        int base;
        // The value is checked even when parsing fails. Trailing text such as in "12a" keeps the
        // 12 read so far, overflow gives INT64_MAX, and a text with a non-ASCII character gives 0.
        // Base 0 goes by the prefix, so "017" is octal: 1 * 8 + 7 = 15.
        long long value;
        bool ok;
    } rows[] = {
        {u"0x1F", 0, 31, true},   {u"017", 0, 15, true},
        {u"12a", 10, 12, false},  {u"", 10, 0, false},
        {u"  42 ", 10, 42, true}, {u"4 2", 10, 4, false},
        {u"-9", 10, -9, true},    {u"ff", 16, 255, true},
        {u"1é", 10, 0, false},    {u"99999999999999999999", 10, INT64_MAX, false},
        {u"12", 1, 0, false},
    };
    for (const row& r : rows) {
        // 2 is neither TRUE nor FALSE, so the check below fails unless the call really sets the
        // flag.
        FXbool ok = 2;
        EXPECT_EQ(FXWString(r.text.c_str()).toLong(r.base, &ok), r.value)
            << std::string(r.text.begin(), r.text.end());
        EXPECT_EQ(ok, r.ok ? TRUE : FALSE) << std::string(r.text.begin(), r.text.end());
    }
    FXbool ok = FALSE;
    // This value is above INT64_MAX, so it needs the unsigned parse. The flag starts as FALSE to
    // show that success is written.
    EXPECT_EQ(FXWString(u"18446744073709551615").toULong(10, &ok), UINT64_MAX);
    EXPECT_TRUE(ok);
    EXPECT_EQ(FXWString(u"0x10").toULong(0), 16u);
}

// A field or part taken out of a string outlives the string it came from.
TEST(FXWString, PiecesOutliveTheirSource) {
    FXWString field, before, after;
    {
        FXWString source(u"label\ttip\thelp");
        field = source.extract(1, u'\t');
        before = source.before(u'\t');
        after = source.after(u'\t', 2);
        // Assigning a longer text makes the source give up its old contents before the block ends
        // and destroys it.
        source = FXWString(u"overwritten with something longer than before");
    }
    // Allocated after the source is gone, this string may land in the memory it freed, which would
    // expose a piece that was not a copy.
    FXWString clobber(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(field, FXWString(u"tip"));
    EXPECT_EQ(before, FXWString(u"label"));
    EXPECT_EQ(after, FXWString(u"help"));
}
