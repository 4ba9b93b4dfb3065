// The editor's encoding lists from the catalogue and the converters de_init opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/de_encodings.h"
#include "editor/de_init.h"
#include "editor/de_specimen.h"
#include "files/catalogue.h"

namespace {

TEST(EditorEncodings, CommaListsSplitAsDocumented) {
    using list = std::vector<std::string>;
    // A comma separates names only when something follows it. In "a,b," the first comma splits and
    // the last one does not, and a lone "," comes back whole as one name. Empty text gives no
    // names at all, not one empty name.
    struct {
        std::string text;
        list names;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b,"}}, // a comma at the very end stays part of the last name
        {",a", {"", "a"}},
        {",", {","}},
    };
    for (auto& c : cases) EXPECT_EQ(de_split_list<char>(c.text), c.names) << "'" << c.text << "'";
    EXPECT_EQ(de_split_list<char16_t>(u"x,y"), (std::vector<std::u16string>{u"x", u"y"}));
}

TEST(EditorEncodings, ToAsciiRefusesEmptyTextsAndCharactersAbove127) {
    std::string out;
    EXPECT_TRUE(de_to_ascii(u"ibm-850", out));
    EXPECT_EQ(out, "ibm-850");
    EXPECT_FALSE(de_to_ascii(u"", out));
    // The last character is U+00E9, which is 233 and so above 127.
    EXPECT_FALSE(de_to_ascii(u"caf\u00e9", out));
    // The first call left "ibm-850" in out, so this shows that after a refusal neither that old
    // name nor the "caf" before the bad character remains.
    EXPECT_TRUE(out.empty());
}

TEST(EditorEncodings, TheListsAndConvertersFollowTheCatalogue) {
    // The catalogue has to be loaded before de_init, because the encoding lists are taken from it.
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    de_init(nullptr, nullptr);
    const int32_t count = de_encoding_count();
    ASSERT_GT(count, 0);
    EXPECT_EQ(de_encoding_by_name(de_default_encoding()), 0) << "the default is the first of our list";
    EXPECT_EQ(de_encoding_by_name("no-such-encoding"), -1);
    EXPECT_EQ(de_encoding_by_display(u"no such name"), -1);
    // Valid indexes run from 0 to count - 1, so count and -1 are the nearest wrong ones on either
    // side.
    EXPECT_EQ(de_encoding_name(count), "");
    EXPECT_EQ(de_encoding_name(-1), "");
    EXPECT_EQ(de_converter(count), nullptr);
    int32_t singleByte = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The round trip also needs display names to be unique: two encodings sharing one could
        // not both get their own index back.
        EXPECT_EQ(de_encoding_by_display(de_encoding_display(i)), i);
        // The position of an encoding is the number of single-byte ones before it, which is why
        // the counter goes up only after this check.
        EXPECT_EQ(de_encoding_position(i), singleByte);
        // Every converter the catalogue names is one ICU has, and each is single-byte.
        ASSERT_NE(de_converter(i), nullptr) << de_encoding_name(i);
        if (ucnv_getMaxCharSize(de_converter(i)) == 1) ++singleByte;
    }
    EXPECT_EQ(singleByte, count);
    EXPECT_NE(de_calendar(), nullptr);
    // A calendar that is not lenient refuses a date such as 31 February instead of rolling it over
    // into March.
    EXPECT_FALSE(de_calendar()->isLenient());
    EXPECT_NE(de_date_format(), nullptr);
    de_done();
    // Index 0 was valid a moment ago, so a null here comes from de_done and not from the range
    // check.
    EXPECT_EQ(de_converter(0), nullptr);
    EXPECT_EQ(de_calendar(), nullptr);
    // No policy: the editor allows nothing.
    EXPECT_FALSE(de_may_modify());
}

} // namespace
