/*
 * Checks that values wrapped in FXFormattable come out of ICU's Formattable unchanged, and that an
 * array of them can be formatted as it is. Integers are read back through the long or 64-bit
 * getters and texts as UTF-8. The second test passes an array to MessageFormat, which needs the
 * wrapper to be laid out like its ICU base.
 */
#include "tests/support/text_support.h"
#include "toolkit/FXFormattable.h"
#include "toolkit/FXWString.h"

#include <gtest/gtest.h>

#include <string>

#include <unicode/msgfmt.h>

TEST(FXFormattable, KeepsNumbersExactAndTextsWhole) {
    UErrorCode status = U_ZERO_ERROR;
    EXPECT_EQ(FXFormattable(-5).getLong(), -5);
    EXPECT_EQ(FXFormattable(4000000000u).getInt64(), 4000000000LL);
    EXPECT_EQ(FXFormattable(uint64_t(1) << 40).getInt64(), int64_t(1) << 40);
    EXPECT_EQ(FXFormattable(-(int64_t(1) << 40)).getInt64(), -(int64_t(1) << 40));
    // UINT64_MAX does not fit a signed 64-bit integer, so it is held as a double.
    EXPECT_EQ(FXFormattable(UINT64_MAX).getType(), icu::Formattable::kDouble);
    EXPECT_DOUBLE_EQ(FXFormattable(UINT64_MAX).getDouble(status), 18446744073709551615.0);
    EXPECT_DOUBLE_EQ(FXFormattable(2.5).getDouble(), 2.5);
    EXPECT_DOUBLE_EQ(FXFormattable(0.25f).getDouble(), 0.25);
    EXPECT_EQ(FXFormattable(true).getLong(), 1);
    icu::UnicodeString text;
    EXPECT_EQ(utf8(FXFormattable(FXWString(u"Größe")).getString(text)), "Größe");
    EXPECT_EQ(utf8(FXFormattable(u"abc").getString(text)), "abc");
    EXPECT_EQ(FXFormattable(static_cast<const UChar*>(nullptr)).getType(), icu::Formattable::kString);
}

TEST(FXFormattable, ArraysGoStraightToMessageFormat) {
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat format(u"{0} has {1,number,integer} {1,choice,1#sector|1<sectors}",
                              icu::Locale("en_US"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    FXFormattable arguments[] = {FXWString(u"Disk 1"), 2048};
    icu::UnicodeString out;
    icu::FieldPosition ignore;
    // Formatting indexes the array as icu::Formattable, so extra data members in FXFormattable
    // would misplace the second argument.
    format.format(arguments, 2, out, ignore, status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(utf8(out), "Disk 1 has 2,048 sectors");
}
