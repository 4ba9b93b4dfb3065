// Sizes, numbers and label converters, checked against ICU's own NumberFormat for the same locale.
#include "files/catalogue.h"
#include "files/formatting.h"

#include "tests/support/test_support.h"
#include "tests/support/text_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucnv.h>

namespace {

// init_number_formats takes no locale argument and works from ICU's default, so the default has to
// be set before it is called. The default belongs to the whole process and stays until the next
// call. A failed assertion here returns from this helper only; the calling test goes on.
void pin_locale(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
    ASSERT_TRUE(U_SUCCESS(status));
}

// The single byte the converter writes for one character, or -1 when it writes something else.
int label_byte(UConverter* converter, char16_t c) {
    // Eight bytes leave room for a character that needs several, so such a result shows up as n >
    // 1 instead of as an overflow error.
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(converter, out, sizeof out, &c, 1, &status);
    // The cast matters where char is signed: 0x84 would otherwise come back negative and could not
    // be compared with the expected byte, or told apart from -1.
    return U_SUCCESS(status) && n == 1 ? uint8_t(out[0]) : -1;
}

const double KB = 1024.0, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;

// Sets catalogue entries for one test and puts the old ones back afterwards.
class catalogue_entries {
public:
    // The body runs before the members are destroyed, so the table has its old pointers back by
    // the time the strings in storage_ go away.
    ~catalogue_entries() {
        for (auto& [n, old] : saved_)
            message_texts[n] = old;
    }
    void set_narrow(int n, const char* name) {
        // The old pointer is saved before the entry is overwritten. A null entry is saved and
        // restored like any other.
        saved_.emplace_back(n, message_texts[n]);
        // A null name stores an empty string here too, but the table then gets a null pointer, so
        // tests can tell a missing entry from an empty one.
        storage_.emplace_back(name ? name : "");
        // The table holds 16-bit pointers; the narrow entries are read back as bytes.
        message_texts[n] = name ? reinterpret_cast<const char16_t*>(storage_.back().c_str()) : nullptr;
    }

private:
    std::vector<std::pair<int, const char16_t*>> saved_;
    // A list, because the table points into these strings. A growing vector would move them, and a
    // short string keeps its characters inside the object, so earlier c_str() pointers would
    // dangle.
    std::list<std::string> storage_;
};

// Runs each TEST_P once per locale named in the instantiation below. The parameter serves both
// sides: SetUp makes it ICU's default for the code under test, and oracle() passes it to ICU
// directly.
class Formatting : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        pin_locale(GetParam());
        EXPECT_TRUE(init_number_formats());
    }
    void TearDown() override { free_number_formats(); }

    // What ICU itself gives for the value with at most digits fraction digits.
    std::string oracle(double value, int digits) const {
        // A fresh format for each call, so the digits set for one row cannot carry over into the
        // next.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> format(
            icu::NumberFormat::createInstance(icu::Locale(GetParam()), status));
        format->setMaximumFractionDigits(digits);
        icu::UnicodeString out;
        format->format(value, out);
        return utf8(out);
    }
};

} // namespace

// A unit is kept up to and including 999 of itself, and anything above moves on to the next. So
// 999 KB stays in unit 1, while one byte more gives unit 2 although it is still less than 1 MB.
TEST(SizeUnits, ChosenAtTheThresholds) {
    struct row {
        double value;
        int minimum, unit;
    } rows[] = {
        {0, 0, 0},
        {999, 0, 0},
        {1000, 0, 1},
        {999 * KB, 0, 1},
        {999 * KB + 1, 0, 2},
        {1023 * KB, 0, 2},
        {MB, 0, 2},
        {999 * MB, 0, 2},
        {999 * MB + 1, 0, 3},
        {999 * GB, 0, 3},
        {999 * GB + 1, 0, 4},
        {1e30, 0, 4},
        // Never below the minimum, never above TB.
        {10, 2, 2},
        {5 * GB, 1, 3},
        {10, 9, 4},
        {10, -3, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(size_unit_for(r.value, r.minimum), r.unit) << r.value << " min " << r.minimum;
    // Ties the two functions together, so that a threshold cannot drift away from its divisor.
    for (int u = 0; u <= 4; ++u)
        EXPECT_EQ(size_unit_threshold(u), 999 * size_unit_divisor(u));
    EXPECT_EQ(size_unit_divisor(4), TB);
    // Past the last unit the divisor is 0, so a caller has to settle on a unit from 0 to 4 before
    // dividing by it.
    EXPECT_EQ(size_unit_divisor(5), 0);
}

// The digits follow from the value in its unit: below 10 gives 3, below 100 gives 2, below 1000
// gives 1, and anything larger none. The maximum then caps the result: 5 GB in unit 3 would get 3
// digits, a maximum of 1 leaves 1, and -1 leaves 0.
TEST(SizeUnits, FractionDigitsKeepFourSignificantDigits) {
    struct row {
        double value;
        int unit, maximum, digits;
    } rows[] = {
        {9, 0, 1000, 3},
        {10, 0, 1000, 2},
        {99.9, 0, 1000, 2},
        {100, 0, 1000, 1},
        {999, 0, 1000, 1},
        {1000, 0, 1000, 0},
        {1023 * KB, 1, 1000, 0},
        {1000, 1, 1000, 3},
        {5 * GB, 3, 1000, 3},
        {5 * GB, 3, 1, 1},
        {5 * GB, 3, -1, 0},
        // Unit 5: the unit is chosen from the value first (1023 KB shows as 0.999 MB).
        {1023 * KB, SIZE_AUTO, 1000, 3},
        {150 * MB, SIZE_AUTO, 1000, 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(size_fraction_digits(r.value, r.unit, r.maximum), r.digits)
            << r.value << " unit " << r.unit;
}

// The shown columns are worked out by hand. For example, 123456789 bytes is about 117.7 MB, so
// unit 2 with 1 digit, and 2e15 is about 1819 TB, so unit 4 with none. ICU then supplies the
// separators and the rounding.
TEST_P(Formatting, SizesMatchIcu) {
    struct row {
        double value;
        int unit, digits;             // as passed
        int shown_unit, shown_digits; // what the value is shown in
    } rows[] = {
        {0, SIZE_AUTO, -1, 0, 3},
        {999, SIZE_AUTO, -1, 0, 1},
        {1000, SIZE_AUTO, -1, 1, 3},
        {1536, 1, -1, 1, 3},
        {1023 * KB, SIZE_AUTO, -1, 2, 3},
        {123456789, SIZE_AUTO, -1, 2, 1},
        {5 * GB, 3, -1, 3, 3},
        {1.5 * GB, SIZE_AUTO, -1, 3, 3},
        {12.345 * GB, 3, -1, 3, 2},
        {2e15, SIZE_AUTO, -1, 4, 0},
        {1536, 1, 0, 1, 0},
        {1536, 0, 2, 0, 2},
        {2.71828 * MB, 2, 3, 2, 3},
        // Out-of-range digits choose themselves; out-of-range units too.
        {2.71828 * MB, 2, 7, 2, 3},
        {2.71828 * MB, 9, -1, 2, 3},
    };
    for (const row& r : rows) {
        // The expected text is the value divided by hand, formatted by ICU and followed by the
        // suffix, so only the number part is checked independently; the suffix comes from the same
        // table as the result.
        std::string expected = oracle(r.value / size_unit_divisor(r.shown_unit), r.shown_digits) +
                               utf8(icu::UnicodeString(size_unit_suffix(r.shown_unit)));
        EXPECT_EQ(utf8(format_size(r.value, r.unit, r.digits)), expected) << r.value;
    }
}

TEST_P(Formatting, NumbersAndPercentMatchIcu) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> number(
        icu::NumberFormat::createInstance(icu::Locale(GetParam()), status));
    std::unique_ptr<icu::NumberFormat> percent(
        icu::NumberFormat::createPercentInstance(icu::Locale(GetParam()), status));
    for (double v : {0.0, 0.5, 1234567.891, -42.0, 0.12345}) {
        icu::UnicodeString n, p;
        number->format(v, n);
        percent->format(v, p);
        EXPECT_EQ(utf8(format_number(v)), utf8(n));
        EXPECT_EQ(utf8(format_percent(v)), utf8(p));
        // The percent format handed over explicitly must give the same text as format_percent.
        EXPECT_EQ(utf8(format_number(v, percent_number_format())), utf8(p));
    }
    // A null format gives empty text, which is also what remains when the formats have not been
    // built.
    EXPECT_EQ(utf8(format_number(1.0, nullptr)), "");
    // The index is the number of fraction digits, from 0 to 3. The indices on either side of that
    // range must give null.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(fraction_number_format(i), nullptr);
        EXPECT_EQ(fraction_number_format(i)->getMaximumFractionDigits(), i);
    }
    EXPECT_EQ(fraction_number_format(4), nullptr);
    EXPECT_EQ(fraction_number_format(-1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Locales, Formatting, ::testing::Values("en_US", "de_DE"));

// Literal texts, where the tests above compare with ICU. 1000 bytes is just over the 999
// threshold, so it is shown as 1000 / 1024 = 0.977 KB.
TEST(SizeText, ReadsAsTheUserExpects) {
    pin_locale("en_US");
    init_number_formats();
    EXPECT_EQ(utf8(format_size(1000, size_unit_for(1000, 0), -1)), "0.977 KB");
    EXPECT_EQ(utf8(format_size(5 * GB, size_unit_for(5 * GB, 0), -1)), "5 GB");
    EXPECT_EQ(utf8(format_size(999, SIZE_AUTO)), "999 bytes");
    EXPECT_EQ(utf8(format_size(2e15, SIZE_AUTO)), "1,819 TB");
    pin_locale("de_DE");
    // Called again without freeing first: the second call has to replace the English formats with
    // ones for the new default locale.
    init_number_formats();
    EXPECT_EQ(utf8(format_size(1000, SIZE_AUTO)), "0,977 KB");
    free_number_formats();
    // Later tests in this process would otherwise inherit the German default.
    pin_locale("en_US");
}

// Frees first, because the test needs the state without formats whatever ran before it. The number
// part is then empty and the suffix stands alone, with its leading space.
TEST(SizeText, WithoutFormatsOnlyTheSuffixRemains) {
    free_number_formats();
    EXPECT_EQ(utf8(format_size(5, 0, 0)), " bytes");
    EXPECT_EQ(utf8(format_size(5 * GB, SIZE_AUTO)), " GB");
    EXPECT_EQ(utf8(format_number(3)), "");
    EXPECT_EQ(default_number_format(), nullptr);
    EXPECT_EQ(percent_number_format(), nullptr);
    // Units still choose themselves before the formats exist.
    EXPECT_EQ(size_unit_for(5 * GB, 0), 3);
}

TEST(LabelCodePages, EmptyCatalogueFallsBackToTheDefaults) {
    catalogue_entries entries;
    // One entry is null and the other empty; both must count as naming no code page.
    entries.set_narrow(296, nullptr);
    entries.set_narrow(298, "");
    init_number_formats();
    EXPECT_STREQ(fat_label_codepage(), DEFAULT_FAT_LABEL_CODEPAGE);
    EXPECT_STREQ(ext_label_codepage(), DEFAULT_EXT_LABEL_CODEPAGE);
    ASSERT_NE(fat_label_converter(), nullptr);
    EXPECT_EQ(label_byte(fat_label_converter(), u'ä'), 0x84); // the DOS code page 437
    ASSERT_NE(ext_label_converter(), nullptr);
    // Checked by type, since UTF-8 has no single byte for a character outside ASCII that
    // label_byte could return.
    EXPECT_EQ(ucnv_getType(ext_label_converter()), UCNV_UTF8);
    ASSERT_NE(default_label_converter(), nullptr);
    EXPECT_NE(ucnv_getType(default_label_converter()), UCNV_US_ASCII);
    free_number_formats();
}

// The characters are picked to tell the named pages from the defaults. In code page 437 the byte
// 0x9D is the yen sign, not Ø, and in UTF-8 ř takes two bytes, for which label_byte returns -1.
TEST(LabelCodePages, CatalogueNamesTheCodePages) {
    catalogue_entries entries;
    entries.set_narrow(296, "ibm-850");
    entries.set_narrow(298, "ISO-8859-2");
    init_number_formats();
    EXPECT_STREQ(fat_label_codepage(), "ibm-850");
    EXPECT_STREQ(ext_label_codepage(), "ISO-8859-2");
    ASSERT_NE(fat_label_converter(), nullptr);
    ASSERT_NE(ext_label_converter(), nullptr);
    EXPECT_EQ(label_byte(fat_label_converter(), u'Ø'), 0x9D);
    EXPECT_EQ(label_byte(ext_label_converter(), u'ř'), 0xF8);
    // Opened once and kept until the formats are freed.
    EXPECT_EQ(fat_label_converter(), fat_label_converter());
    // One owner of converters for the whole program: the labels and the toolkit share them, and
    // freeing the formats closes none that someone may still hold.
    EXPECT_EQ(fat_label_converter(), fxgetconverter("ibm-850"));
    EXPECT_EQ(default_label_converter(), fxgetconverter(nullptr));
    // Taken before the formats are freed and used after, to show that the pointer stays valid.
    UConverter* held = ext_label_converter();
    free_number_formats();
    EXPECT_EQ(label_byte(held, u'ř'), 0xF8);
}

TEST(LabelCodePages, AnUnknownNameFallsBackWithoutBlockingTheOthers) {
    catalogue_entries entries;
    entries.set_narrow(296, "no-such-codepage");
    entries.set_narrow(298, "ISO-8859-2");
    init_number_formats();
    ASSERT_NE(fat_label_converter(), nullptr);
    // The expected byte is that of ä in the default code page, so the bad name in entry 296 was
    // replaced, while entry 298 is still honoured below.
    EXPECT_EQ(label_byte(fat_label_converter(), u'ä'), 0x84);
    ASSERT_NE(ext_label_converter(), nullptr);
    EXPECT_EQ(label_byte(ext_label_converter(), u'ř'), 0xF8);
    ASSERT_NE(default_label_converter(), nullptr);
    free_number_formats();
}

TEST(Locale, ProgramLocaleLeavesTheDecimalPointOfParsingAlone) {
    SKIP_UNLESS_TOOL("localedef");
    // A German locale of our own, so the test does not depend on what the machine has installed.
    temp_dir dir;
    // localedef may answer 1 for mere warnings; what counts is whether the locale was written.
    run_command("localedef -i de_DE -f UTF-8 " + shell_quote(dir / "de_DE.UTF-8") + " >/dev/null 2>&1");
    if (run_command("test -d " + shell_quote(dir / "de_DE.UTF-8")) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE";

    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable. Unset and empty are treated alike and both end as unset below.
    std::string old_locpath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    setenv("LOCPATH", dir.path().c_str(), 1);
    // LC_ALL outranks LANG and the single LC_ variables, so the machine's own settings cannot
    // interfere.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    init_number_formats();
    // Copied at once, since a later setlocale call may overwrite the text it returned.
    std::string monetary = std::setlocale(LC_MONETARY, nullptr);
    std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    double parsed = 0;
    // With a decimal comma, sscanf would stop at the point and store 1 while still reporting one
    // field, so the value has to be checked as well as the count.
    int fields = std::sscanf("1.5", "%lf", &parsed);
    char printed[32];
    // A decimal comma would give "2,5" here.
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);

    // The environment and the C locale are put back before the checks, which work on the copies
    // taken above.
    unsetenv("LC_ALL");
    if (old_locpath.empty())
        unsetenv("LOCPATH");
    else
        setenv("LOCPATH", old_locpath.c_str(), 1);
    std::setlocale(LC_ALL, "C");
    free_number_formats();

    // The environment was taken (the monetary category is German) but numbers stay "C".
    EXPECT_EQ(monetary, "de_DE.UTF-8");
    EXPECT_EQ(numeric, "C");
    EXPECT_EQ(fields, 1);
    EXPECT_EQ(parsed, 1.5);
    EXPECT_STREQ(printed, "2.5");
}
