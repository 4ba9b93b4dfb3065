// Message filling, checked against ICU's MessageFormat over the whole pattern in the same locale.
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/support/text_support.h"
#include "toolkit/FXFormattable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/msgfmt.h>

namespace {

std::string filled(const icu::UnicodeString& pattern, const std::vector<FXFormattable>& arguments) {
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    format_message(pattern, arguments.data(), int32_t(arguments.size()), out, status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status) << " for " << utf8(pattern);
    return utf8(out);
}

std::string oracle(const icu::UnicodeString& pattern, const std::vector<FXFormattable>& arguments) {
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat format(pattern, icu::Locale::getDefault(), status);
    icu::UnicodeString out;
    icu::FieldPosition ignore;
    format.format(arguments.data(), int32_t(arguments.size()), out, ignore, status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status) << " from ICU for " << utf8(pattern);
    return utf8(out);
}

// "{0}{1}...{n-1}" in a scrambled order with separators, and n arguments alternating texts and
// numbers.
icu::UnicodeString many_placeholders(int n) {
    icu::UnicodeString pattern;
    for (int i = 0; i < n; ++i) {
        int k = (i * 7) % n;
        pattern.append(u"[").append(icu::UnicodeString(std::to_string(k).c_str(), "")).append(u"]");
        if (k % 3 == 0)
            pattern.append(u"{")
                .append(icu::UnicodeString(std::to_string(k).c_str(), ""))
                .append(u",number,integer}");
        else
            pattern.append(u"{").append(icu::UnicodeString(std::to_string(k).c_str(), "")).append(u"}");
    }
    return pattern;
}

std::vector<FXFormattable> many_arguments(int n) {
    std::vector<FXFormattable> arguments;
    for (int i = 0; i < n; ++i) {
        if (i % 3 == 0)
            arguments.emplace_back(1000 * i + 7);
        else
            arguments.emplace_back(FXWString(icu::UnicodeString(("t" + std::to_string(i)).c_str(), "")));
    }
    return arguments;
}

class FormatMessage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(GetParam()), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
};

} // namespace

TEST_P(FormatMessage, MatchesMessageFormat) {
    struct row {
        icu::UnicodeString pattern;
        std::vector<FXFormattable> arguments;
    } rows[] = {
        {u"{0} of {1}", {FXWString(u"Disk 1"), FXWString(u"2")}},
        {u"no placeholders, just text", {}},
        // One placeholder that names a format type, one plain one.
        {u"{0,number} sectors on {1}", {1234567.5, FXWString(u"hda")}},
        {u"{0,number,#,##0.00} / {1,number,percent} / {0,number,integer}", {1234.5678, 0.25}},
        // Choice branches that hold placeholders of their own.
        {u"{0,choice,0#no disks|1#one disk ({1})|1<{0,number,integer} disks ({1})}", {0, FXWString(u"IDE")}},
        {u"{0,choice,0#no disks|1#one disk ({1})|1<{0,number,integer} disks ({1})}", {1, FXWString(u"IDE")}},
        {u"{0,choice,0#no disks|1#one disk ({1})|1<{0,number,integer} disks ({1})}",
         {5000, FXWString(u"IDE")}},
        {u"{0,choice,0#none|1#{1,choice,0#a|1#b {2}}}", {1, 1, FXWString(u"inner")}},
        {u"{0,plural,one{# item} other{# items}} in {1,select,disk{the disk {2}} other{a partition}}",
         {3, FXWString(u"disk"), FXWString(u"hdb")}},
        // Quoting: doubled apostrophes, quoted braces, a lone apostrophe.
        {u"Don''t remove '{0}' but {0}; it's {1}", {FXWString(u"x"), FXWString(u"done")}},
        // Arguments that look like pattern syntax stay as they are.
        {u"Label {0} on {1}", {FXWString(u"Tom's {disk}"), FXWString(u"'{1}'")}},
    };
    for (const row& r : rows)
        EXPECT_EQ(filled(r.pattern, r.arguments), oracle(r.pattern, r.arguments)) << utf8(r.pattern);
}

TEST_P(FormatMessage, MoreThanTenArguments) {
    for (int n : {11, 12, 41}) {
        icu::UnicodeString pattern = many_placeholders(n);
        std::vector<FXFormattable> arguments = many_arguments(n);
        EXPECT_EQ(filled(pattern, arguments), oracle(pattern, arguments)) << n;
    }
    // High numbers inside a choice, and texts with syntax characters among many arguments.
    std::vector<FXFormattable> arguments = many_arguments(13);
    arguments[10] = FXWString(u"it's {10}");
    arguments[12] = 1;
    icu::UnicodeString pattern(
        u"{12,choice,0#none|1#{10} and {11}} then {0} {1} {2} {3} {4} {5} {6} {7} {8} {9}");
    EXPECT_EQ(filled(pattern, arguments), oracle(pattern, arguments));
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatMessage, ::testing::Values("en_US", "de_DE"));

TEST(FormatMessageRules, TwelvePlaceholdersInEnglish) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    std::vector<FXFormattable> arguments;
    for (int i = 0; i < 12; ++i)
        arguments.emplace_back(FXWString(icu::UnicodeString(char16_t(u'a' + i))));
    EXPECT_EQ(filled(u"{11}{10}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}|{0}{11}", arguments), "lkjihgfedcba|al");
    EXPECT_EQ(filled(u"{0,number} and {1}", {1234.5, FXWString(u"x")}), "1,234.5 and x");
}

TEST(FormatMessageRules, PlaceholdersWithoutArgumentsDisappear) {
    struct row {
        icu::UnicodeString pattern;
        std::string expected;
    } rows[] = {
        {u"a{}b{0}", "abX"},
        {u"a{ }b", "ab"},
        {u"[{1,choice,0#zero|2#t{}wo}]", "[two]"},
        {u"a {5} b {1}", "a  b 2"},
        {u"a {5,number,integer} b", "a  b"},
        {u"{5,choice,0#x|1#{0}}{0}", "X"},
        {u"{1,choice,0#zero|1#one {7}!}", "one !"},
        // A placeholder named by a word reads argument 0.
        {u"{name} is here", "X is here"},
        // Braces that only look empty inside quotes are text.
        {u"'{}' stays", "{} stays"},
        {u"plural {1,plural,one{} other{s}}", "plural s"},
    };
    std::vector<FXFormattable> arguments = {FXWString(u"X"), 2};
    for (const row& r : rows)
        EXPECT_EQ(filled(r.pattern, arguments), r.expected) << utf8(r.pattern);
}

TEST(FormatMessageRules, AppendsToTheOutputAndStopsOnFailure) {
    FXFormattable arguments[] = {FXWString(u"x")};
    icu::UnicodeString out(u"before: ");
    UErrorCode status = U_ZERO_ERROR;
    format_message(u"{0}!", arguments, 1, out, status);
    EXPECT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(utf8(out), "before: x!");

    // A pattern ICU cannot read reports the failure and leaves the output as it was.
    for (const char16_t* broken :
         {u"{0", u"{0,choice,}", u"{0,nosuchtype}", u"{0,number,integer} {1,choice,x#y}"}) {
        status = U_ZERO_ERROR;
        format_message(broken, arguments, 1, out, status);
        EXPECT_TRUE(U_FAILURE(status)) << utf8(icu::UnicodeString(broken));
        EXPECT_EQ(utf8(out), "before: x!");
    }
    // A failure already reported stops everything.
    status = U_ILLEGAL_ARGUMENT_ERROR;
    format_message(u"{0}", arguments, 1, out, status);
    EXPECT_EQ(status, U_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(utf8(out), "before: x!");

    // No arguments at all: every placeholder goes.
    status = U_ZERO_ERROR;
    out.remove();
    format_message(u"<{0}|{1}>", nullptr, 2, out, status);
    EXPECT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(utf8(out), "<|>");

    EXPECT_EQ(utf8(format_message(u"{0}-{0}", arguments, 1)), "x-x");
    EXPECT_EQ(utf8(format_message(u"{0", arguments, 1)), "");
}

// The texts that travel as the engine's narrow messages: the catalogue's, filled, or without it the
// number and what would have filled it, so the message still says which and about what.
TEST(FormatMessageRules, CatalogueTextsInUtf8AndTheirNumberWithoutTheCatalogue) {
    const icu::Formattable texts[] = {icu::Formattable(u"sdb1"), icu::Formattable(u"/mnt/Tom's {x} é"),
                                      icu::Formattable(int64_t(12))};
    struct catalogue_case {
        int number;
        int32_t count;
        std::string expected;
    };
    for (const catalogue_case& c :
         std::vector<catalogue_case>{{1710, 2, "message 1710: sdb1, /mnt/Tom's {x} é"},
                                     {1710, 3, "message 1710: sdb1, /mnt/Tom's {x} é, 12"},
                                     {1720, 0, "message 1720"},
                                     {-1, 1, "message -1: sdb1"},
                                     {MESSAGE_COUNT, 0, "message " + std::to_string(MESSAGE_COUNT)}})
        EXPECT_EQ(catalogue_utf8(c.number, texts, c.count), c.expected) << c.number;
    EXPECT_EQ(catalogue_utf8(1719, std::string("the disk is gone")), "message 1719: the disk is gone");

    // With a text: filled by the pattern; braces and apostrophes in an argument stay as they are.
    const char16_t* const kept = message_texts[1710];
    message_texts[1710] = u"{0} is mounted at {1}";
    EXPECT_EQ(catalogue_utf8(1710, texts, 2), "sdb1 is mounted at /mnt/Tom's {x} é");
    message_texts[1710] = kept;
}
