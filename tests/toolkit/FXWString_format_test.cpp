// printf-style formatting runs only when the format's conversions match the arguments passed.
#include "tests/support/text_support.h"
#include "toolkit/FXWString.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace {

// The two enums reach a variadic call at different widths. small_enum is accepted by "%d", while
// wide_enum is fixed to long long and needs "%lld". Its value, 1LL << 40, does not fit in 32 bits,
// so a conversion that read only an int would lose it.
enum small_enum { SMALL_SEVEN = 7 };
enum class wide_enum : long long { BIG = 1LL << 40 };

} // namespace

TEST(FXWStringFormat, MatchingConversionsFormat) {
    FXWString s;
    // Default argument promotion turns short, signed char and char into int, which is what "%d",
    // "%i" and "%c" read, so the check has to accept these narrower types.
    EXPECT_EQ(u16(s.format(L"%d %i %c", short(-3), (signed char)4, 'x')), u"-3 4 x");
    // 2147483648 is 2^31, the first value past INT_MAX. With the next line it covers the upper
    // half of the unsigned range, which must not come out negative.
    EXPECT_EQ(u16(s.format(L"%u", 2147483648u)), u"2147483648");
    EXPECT_EQ(u16(s.format(L"%u", 4294967295u)), u"4294967295");
    EXPECT_EQ(u16(s.format(L"%llu %lld", 18446744073709551615ull, -9223372036854775807LL)),
              u"18446744073709551615 -9223372036854775807");
    EXPECT_EQ(u16(s.format(L"%zu %ld %lu", size_t(12), 5L, 6UL)), u"12 5 6");
    EXPECT_EQ(u16(s.format(L"%d %lld", SMALL_SEVEN, wide_enum::BIG)), u"7 1099511627776");
    EXPECT_EQ(u16(s.format(L"%d", true)), u"1");
    // The float is promoted to double. 2.25 is an exact tie at one decimal and rounds to the even
    // digit, giving 2.2, padded to five places. "1.50e+03" has eight characters, so its width of 6
    // adds nothing.
    EXPECT_EQ(u16(s.format(L"%5.1f|%-6.2e|%G", 2.25f, 1500.0, 0.5)), u"  2.2|1.50e+03|0.5");
    EXPECT_EQ(u16(s.format(L"%.1Lf", 2.5L)), u"2.5");
    // Each star takes an int of its own ahead of the value. Here 4 is the width for 7, then 5 and
    // 2 are width and precision for "abc", which is cut to "ab" and padded on the right to five.
    EXPECT_EQ(u16(s.format(L"[%*d|%-*.*s]", 4, 7, 5, 2, "abc")), u"[   7|ab   ]");
    EXPECT_EQ(u16(s.format(L"%lc%C", wint_t(0xE9), wint_t(0x41))), u"\u00E9A");
    EXPECT_EQ(u16(s.format(L"%S", L"wide")), u"wide");
    char buffer[4] = "arr";
    EXPECT_EQ(u16(s.format(L"%s", buffer)), u"arr");
    EXPECT_EQ(u16(s.format(L"%s", "literal")), u"literal");
    int value = 0;
    // The text printed for a pointer depends on the C library, so only its presence is checked.
    EXPECT_FALSE(s.format(L"%p", &value).isEmpty());
    EXPECT_FALSE(s.format(L"%p", static_cast<void*>(nullptr)).isEmpty());
    EXPECT_EQ(u16(s.format(L"100%%")), u"100%");
}

TEST(FXWStringFormat, MismatchedConversionsLeaveTheStringEmpty) {
    const FXWString object(u"object");
    // The string starts with content so that an empty result shows that a refused format clears
    // it, rather than leaving the old text in place.
    FXWString s(u"previous");
    // Every one of these would read an argument as something it is not, or write through one.
    EXPECT_TRUE(s.format(L"%d", 1LL << 40).isEmpty());
    s = FXWString(u"previous");
    // The width of the type decides, not the value: 5 would fit, but an int is passed where 64
    // bits would be read.
    EXPECT_TRUE(s.format(L"%lld", 5).isEmpty());
    EXPECT_TRUE(s.format(L"%s", L"wide").isEmpty());
    EXPECT_TRUE(s.format(L"%ls", "narrow").isEmpty());
    EXPECT_TRUE(s.format(L"%s", object).isEmpty());
    EXPECT_TRUE(s.format(L"%d", 2.5).isEmpty());
    EXPECT_TRUE(s.format(L"%f", 2).isEmpty());
    EXPECT_TRUE(s.format(L"%Lf", 2.5).isEmpty());
    EXPECT_TRUE(s.format(L"%f", 2.5L).isEmpty());
    // The number of arguments must match exactly. Plain printf ignores surplus arguments, but this
    // check refuses them as well as missing ones.
    EXPECT_TRUE(s.format(L"%d %d", 1).isEmpty());
    EXPECT_TRUE(s.format(L"%d", 1, 2).isEmpty());
    EXPECT_TRUE(s.format(L"no conversion", 1).isEmpty());
    // Had "%n" run, it would have stored 1, the number of characters printed before it. The zero
    // afterwards shows that nothing was written through the pointer.
    int written = 0;
    EXPECT_TRUE(s.format(L"%d%n", 1, &written).isEmpty());
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(s.format(L"%1$d", 1).isEmpty());
    // A star reads an int, so a long long width and a size_t precision are refused even though
    // their values are small.
    EXPECT_TRUE(s.format(L"%*d", 1LL, 2).isEmpty());
    EXPECT_TRUE(s.format(L"%.*s", size_t(2), "abc").isEmpty());
    EXPECT_TRUE(s.format(L"trailing %").isEmpty());
    EXPECT_TRUE(s.format(L"%k", 1).isEmpty());
    EXPECT_TRUE(s.format(L"%p", 5).isEmpty());
    EXPECT_TRUE(s.format(L"%s", nullptr).isEmpty());
    EXPECT_TRUE(s.format(L"%hs", "narrow").isEmpty());
    EXPECT_TRUE(s.format(nullptr).isEmpty());
}

TEST(FXWStringFormat, WideFormatsTakeWideTextsOnly) {
    // fxtowchar stores a newly allocated array in the pointer and leaves it to the caller. The
    // unique_ptr frees it with delete[], while the raw pointer stays usable as an argument until
    // the test ends.
    wchar_t* wide = nullptr;
    fxtowchar(wide, FXWString(u"Gr\u00F6\u00DFe"));
    std::unique_ptr<wchar_t[]> owned(wide);
    FXWString s;
    // Flags, width and precision keep "%s" a wide conversion.
    EXPECT_EQ(u16(s.formatWide(u"[%-10s]", wide)), u"[Gr\u00F6\u00DFe     ]");
    // Precision is applied before width: the five letters are cut to three, then seven spaces on
    // the left fill ten places.
    EXPECT_EQ(u16(s.formatWide(u"[%10.3s]", wide)), u"[       Gr\u00F6]");
    EXPECT_EQ(u16(s.formatWide(u"%-*s|", 7, wide)), u"Gr\u00F6\u00DFe  |");
    // An 8-bit text where the rewritten conversion expects a wide one is refused, not misread.
    EXPECT_TRUE(s.formatWide(u"%s", "narrow").isEmpty());
    EXPECT_TRUE(s.formatWide(u"%-10s", "narrow").isEmpty());
    EXPECT_TRUE(s.formatWide(u"%d", 1.5).isEmpty());
    EXPECT_TRUE(s.formatWide(u"%s %s", wide).isEmpty());
    EXPECT_TRUE(s.formatWide(nullptr, 1).isEmpty());
    EXPECT_EQ(u16(s.formatWide(u"%u", 3000000000u)), u"3000000000");
}

TEST(FXWStringFormat, RealNumberPatternsStillFormat) {
    // The second argument is the number of digits and the third selects the form: 0 is fixed, 1
    // drops trailing zeros and 2 uses an exponent.
    EXPECT_EQ(u16(FXWStringVal(0.5, 2, 0)), u"0.50");
    EXPECT_EQ(u16(FXWStringVal(0.5, 2, 1)), u"0.5");
    EXPECT_EQ(u16(FXWStringVal(0.5, 2, 2)), u"5.00E-01");
    EXPECT_EQ(u16(FXWStringVal(0.5f, 1, 0)), u"0.5");
}

TEST(FXWStringFormat, WideTextsComeBackWithSurrogatePairs) {
    const wchar_t text[] = L"a\U0001F600\u00E9z";
    EXPECT_EQ(u16(fxfromwchar(text, 4)), u"a\U0001F600\u00E9z");
    // The count is in wide characters, not UTF-16 units. Two wide characters become three units
    // here, because the second one needs a surrogate pair.
    EXPECT_EQ(u16(fxfromwchar(text, 2)), u"a\U0001F600");
    EXPECT_EQ(u16(fxfromwchar(text, 0)), u"");
    EXPECT_EQ(u16(fxfromwchar(nullptr, 3)), u"");
}

TEST(FXWStringFormat, EveryFormatTheCheckAcceptsIsSafeToRun) {
    // Random formats made of conversion pieces, whole and broken; whatever the check lets through
    // runs with these arguments (under the sanitizers this shows no argument is misread).
    const wchar_t* const pieces[] = {L"%d", L"%s",   L"%ls", L"%5.2f", L"%*d",  L"%n", L"%",   L"%%",
                                     L"x",  L"%lld", L"%c",  L"%-3s",  L"%1$d", L"%p", L"%zu", L"%.*s",
                                     L"%l", L"%h",   L"%Lf", L"%hhd",  L"%#x",  L"%S", L"%ld", L"%i"};
    const size_t count = sizeof(pieces) / sizeof(pieces[0]);
    // A fixed seed makes every run try the same formats, so a failure can be repeated. The
    // generator relies on unsigned arithmetic wrapping modulo 2^32.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::wstring format;
        size_t length = next() % 4;
        for (size_t i = 0; i < length; ++i)
            format += pieces[(next() >> 8) % count];
        FXWString s;
        // Each call offers a different argument list to the same format, and only output that is
        // not empty adds to the count. The list 3, 4, 5L, for example, suits "%*dx%ld" and gives "
        // 4x5".
        accepted += !s.format(format.c_str(), 7, "text").isEmpty();
        accepted += !s.format(format.c_str(), L"wide", 2.5).isEmpty();
        accepted += !s.format(format.c_str(), 3, 4, 5L).isEmpty();
        accepted += !s.format(format.c_str(), 1LL, size_t(2)).isEmpty();
        FXWString wide_format(format.c_str());
        accepted += !s.formatWide(wide_format.text(), L"wide", 1).isEmpty();
    }
    // The table is not so strict that nothing at all runs.
    EXPECT_GT(accepted, 0);
}
