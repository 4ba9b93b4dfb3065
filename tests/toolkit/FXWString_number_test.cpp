// Numbers as text and back through the shared number format, checked against ICU's own
// NumberFormat for the same locale.
#include "tests/support/text_support.h"
#include "toolkit/FXWString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

namespace {

// Runs each test once per locale name. ICU's default locale and the shared number format are
// global state, so SetUp and TearDown set both, and the oracle is a separate format built for the
// same locale.
class FXWStringNumbers : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(GetParam()), status);
        ASSERT_TRUE(U_SUCCESS(status));
        // The reset comes after the locale change, because a format kept from the previous locale
        // could otherwise serve this one.
        reset_shared_number_format();
        oracle_.reset(icu::NumberFormat::createInstance(icu::Locale(GetParam()), status));
        ASSERT_TRUE(U_SUCCESS(status));
    }
    // Puts en_US back so that tests run later in the same process do not inherit the parameter's
    // locale.
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        reset_shared_number_format();
    }

    std::string expected(int64_t value) const {
        icu::UnicodeString out;
        oracle_->format(value, out);
        return utf8(out);
    }
    // A failed parse leaves the position at 0, and that is reported as the value 0. Otherwise the
    // longest leading number counts, so "12ab" gives 12.
    double parsed(const icu::UnicodeString& text) const {
        icu::Formattable result;
        icu::ParsePosition position(0);
        oracle_->parse(text, result, position);
        UErrorCode status = U_ZERO_ERROR;
        return position.getIndex() == 0 ? 0 : result.getDouble(status);
    }

    std::unique_ptr<icu::NumberFormat> oracle_;
};

} // namespace

TEST_P(FXWStringNumbers, IntegersReadLikeTheLocale) {
    // 999 and 1000 lie on either side of the first grouping separator, and the two limits check
    // that no value is lost at the ends of the range.
    for (FXint v : {0, 7, -5, 999, 1000, 1234567, INT32_MIN, INT32_MAX})
        EXPECT_EQ(utf8(FXWStringVal(v)), expected(v)) << v;
    // Unsigned values from 2^31 up stay positive.
    EXPECT_EQ(utf8(FXWStringVal(FXuint(3000000000u))), expected(3000000000LL));
    EXPECT_EQ(utf8(FXWStringVal(FXuint(UINT32_MAX))), expected(UINT32_MAX));
    EXPECT_EQ(utf8(FXWStringVal(FXlong(-5000000000LL))), expected(-5000000000LL));
    EXPECT_EQ(utf8(FXWStringVal(FXulong(123))), expected(123));
}

TEST_P(FXWStringNumbers, RealsUsePrintfWithItsPoint) {
    // The real forms are printf's; the program keeps the C library's decimal point at '.'.
    EXPECT_EQ(utf8(FXWStringVal(0.5, 2, 0)), "0.50");
    EXPECT_EQ(utf8(FXWStringVal(0.5, 2, 1)), "0.5");
    EXPECT_EQ(utf8(FXWStringVal(0.5, 2, 2)), "5.00E-01");
    EXPECT_EQ(utf8(FXWStringVal(FXfloat(1.25f), 1, 0)), "1.2");
    // A form number of 9 is treated like 0, the fixed form with three decimals.
    EXPECT_EQ(utf8(FXWStringVal(2.0, 3, 9)), "2.000");
}

TEST_P(FXWStringNumbers, TextsReadBackThroughTheSameFormat) {
    // Several texts mean different numbers in the two locales: "1,234" is 1234 in en_US but 1.234
    // in de_DE. The oracle therefore supplies the expected value.
    for (const char16_t* text :
         {u"15", u"1,234", u"1.234", u"1,5", u"-2.7", u"12ab", u"0", u"1.234.567,25"}) {
        icu::UnicodeString t(text);
        double value = parsed(t);
        EXPECT_DOUBLE_EQ(FXDoubleVal(t), value) << utf8(t);
        EXPECT_FLOAT_EQ(FXFloatVal(t), float(value)) << utf8(t);
        // Integers drop the fraction towards zero, so a parsed -2.7 becomes -2, not -3.
        EXPECT_EQ(FXIntVal(t), FXint(std::trunc(value))) << utf8(t);
    }
}

TEST_P(FXWStringNumbers, FailedParsesGiveZeroAndLeaveNoTrace) {
    EXPECT_EQ(FXIntVal(FXWString(u"abc")), 0);
    // A good parse straight after a failed one shows that no error state is carried over.
    EXPECT_EQ(FXIntVal(FXWString(u"7")), 7);
    EXPECT_EQ(FXDoubleVal(FXWString()), 0.0);
    EXPECT_EQ(FXUIntVal(FXWString(u"x1")), 0u);
    EXPECT_EQ(FXIntVal(FXWString(u"12ab")), 12);
}

TEST_P(FXWStringNumbers, OutOfRangeValuesSaturate) {
    // Converting a double that is out of range to an integer is undefined in C++, so the value has
    // to be clamped first. For unsigned results the lower limit is 0.
    EXPECT_EQ(FXIntVal(FXWString(u"99999999999")), INT32_MAX);
    EXPECT_EQ(FXIntVal(FXWString(u"-99999999999")), INT32_MIN);
    EXPECT_EQ(FXUIntVal(FXWString(u"-5")), 0u);
    EXPECT_EQ(FXUIntVal(FXWString(u"4000000000")), 4000000000u);
    EXPECT_EQ(FXIntVal(FXWString(u"1e400")), INT32_MAX);
}

INSTANTIATE_TEST_SUITE_P(Locales, FXWStringNumbers, ::testing::Values("en_US", "de_DE"));

TEST(FXWStringNumberLiterals, EnglishGrouping) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    reset_shared_number_format();
    EXPECT_EQ(utf8(FXWStringVal(1234567)), "1,234,567");
    // UINT64_MAX does not fit the int64_t that expected() takes, so this case is compared with
    // literal text.
    EXPECT_EQ(utf8(FXWStringVal(FXulong(UINT64_MAX))), "18,446,744,073,709,551,615");
    EXPECT_EQ(FXDoubleVal(FXWString(u"15")), 15.0);
}
