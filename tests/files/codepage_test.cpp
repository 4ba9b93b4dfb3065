#include "files/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace {

std::u16string from(const codepage_converter& c, const std::string& bytes) {
    auto w = c.from_bytes(bytes.c_str());
    return w ? std::u16string(w.get()) : u"<null>";
}

std::string to(const codepage_converter& c, const std::u16string& text) {
    auto b = c.to_bytes(text.c_str());
    return b ? std::string(b.get()) : "<null>";
}

} // namespace

TEST(Codepage, DefaultsToUtf8) {
    EXPECT_STREQ(codepage_name, "utf8");
}

TEST(Codepage, InvalidBytesAreCarriedAndComeBack) {
    // Invalid UTF-8: a lone continuation byte, a truncated sequence, a byte never valid.
    for (std::string bytes : {std::string("a\x80z"), std::string("\xC3"), std::string("x\xE2\x82"),
                              std::string("\xFF\xFE"), std::string("ok\xC3\xA9\xFF")}) {
        std::unique_ptr<char16_t[]> wide(from_codepage(bytes.c_str()));
        ASSERT_TRUE(wide) << bytes;
        for (const char16_t* p = wide.get(); *p; ++p)
            if (*p >= 0xF800 && *p < 0xF900) {
                EXPECT_GE(*p, CARRIED_FIRST);
            }
        std::unique_ptr<char[]> back(to_codepage(wide.get()));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back.get()), bytes);
    }
}

TEST(Codepage, EachInvalidByteIsOneUnit) {
    std::unique_ptr<char16_t[]> wide(from_codepage("a\x80\xFF"));
    EXPECT_EQ(std::u16string(wide.get()), (std::u16string{u'a', 0xF880, 0xF8FF}));
}

TEST(Codepage, ValidUtf8RoundTrips) {
    std::string bytes = "D\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC \xF0\x9F\x98\x80";
    std::unique_ptr<char16_t[]> wide(from_codepage(bytes.c_str()));
    EXPECT_EQ(std::u16string(wide.get()), u"Déjà vu € 😀");
    std::unique_ptr<char[]> back(to_codepage(wide.get()));
    EXPECT_EQ(std::string(back.get()), bytes);
}

TEST(Codepage, DecodedPrivateUseInCarriedRangeStillRoundTrips) {
    // EF A2 80 is the valid UTF-8 of U+F880; it must not come back as the single byte 0x80.
    std::string bytes = "n\xEF\xA2\x80";
    std::unique_ptr<char16_t[]> wide(from_codepage(bytes.c_str()));
    std::unique_ptr<char[]> back(to_codepage(wide.get()));
    EXPECT_EQ(std::string(back.get()), bytes);
}

TEST(Codepage, EmptyTextStaysEmpty) {
    std::unique_ptr<char[]> narrow(to_codepage(u""));
    ASSERT_TRUE(narrow);
    EXPECT_STREQ(narrow.get(), "");
    std::unique_ptr<char16_t[]> wide(from_codepage(""));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide[0], 0);
    // Also once the converter is open and for a non-ASCII text first.
    std::unique_ptr<char[]> e(to_codepage(u"é"));
    std::unique_ptr<char[]> again(to_codepage(u""));
    ASSERT_TRUE(again);
    EXPECT_STREQ(again.get(), "");
}

TEST(Codepage, NullGivesNull) {
    EXPECT_EQ(to_codepage(nullptr), nullptr);
    EXPECT_EQ(from_codepage(nullptr), nullptr);
}

TEST(Codepage, SingleByteCodePage) {
    codepage_converter latin1("iso-8859-15");
    ASSERT_TRUE(latin1.is_open());
    EXPECT_EQ(to(latin1, u"caf\u00e9 \u20ac"), "caf\xE9 \xA4");
    EXPECT_EQ(from(latin1, "caf\xE9 \xA4"), u"caf\u00e9 \u20ac");
    // A character the code page lacks cannot be written.
    EXPECT_EQ(to(latin1, u"\u4e2d"), "<null>");
    // Carried bytes go out as themselves even where the code page would map the unit otherwise.
    EXPECT_EQ(to(latin1, std::u16string{u'a', 0xF8E9}), "a\xE9");
}

TEST(Codepage, UnassignedBytesOfACodePageAreCarried) {
    codepage_converter cp("US-ASCII");
    ASSERT_TRUE(cp.is_open());
    EXPECT_EQ(from(cp, "a\x81"), (std::u16string{u'a', 0xF881}));
    EXPECT_EQ(to(cp, std::u16string{u'a', 0xF881}), "a\x81");
}

TEST(Codepage, BadNameFailsQuietlyAndLeavesOthersWorking) {
    codepage_converter bad("no-such-code-page-xyz");
    EXPECT_FALSE(bad.is_open());
    EXPECT_EQ(from(bad, "abc"), u"<null>");
    EXPECT_EQ(to(bad, u"\u00e9"), "<null>");
    codepage_converter good("iso-8859-1");
    EXPECT_TRUE(good.is_open());
    EXPECT_EQ(to(good, u"\u00e9"), "\xE9");
}

TEST(Codepage, SamePathName) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    } cases[] = {
        {u"a\\b", u"A/B", true},      {u"ab", u"abc", false},     {u"", u"", true},
        {u"DIR/file.TXT", u"dir\\FILE.txt", true}, {u"\u00e9", u"\u00c9", false}, {u"a/b", u"a/c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_path_name(c.a, c.b), c.same);
}

namespace {

// Every byte alone, then all of them in one text, through the code page and back.
std::string round_trip_faults(const std::function<char16_t*(const char*)>& in,
                              const std::function<char*(const char16_t*)>& out) {
    std::string faults;
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        const char text[2] = {char(byte), 0};
        all += char(byte);
        std::unique_ptr<char16_t[]> wide(in(text));
        std::unique_ptr<char[]> back(wide ? out(wide.get()) : nullptr);
        if (!back || std::string(back.get()) != text) faults += " " + std::to_string(byte);
    }
    std::unique_ptr<char16_t[]> wide(in(all.c_str()));
    std::unique_ptr<char[]> back(wide ? out(wide.get()) : nullptr);
    if (!back || std::string(back.get()) != all) faults += " (all bytes in one text)";
    return faults;
}

} // namespace

// The code page of names is process-wide and set once, so each code page gets a process of its own.
TEST(Codepage, EveryByteOfEveryCodePageComesBackAsItself) {
    for (const char* page : {"utf8", "ibm-437", "ibm-850", "ibm-852", "ibm-866", "windows-1252", "windows-1251",
                             "iso-8859-1", "iso-8859-2", "iso-8859-15", "koi8-r"}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            codepage_name = page;
            std::string faults = round_trip_faults(from_codepage, to_codepage);
            if (!faults.empty()) std::fprintf(stderr, "%s: bytes that do not come back:%s\n", page, faults.c_str());
            _exit(faults.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << page;

        // A converter of its own for the code page, in this process, keeps the same promise.
        codepage_converter converter(page);
        ASSERT_TRUE(converter.is_open()) << page;
        EXPECT_EQ(round_trip_faults([&](const char* t) { return converter.from_bytes(t).release(); },
                                    [&](const char16_t* t) { return converter.to_bytes(t).release(); }),
                  "")
            << page;
    }
}
