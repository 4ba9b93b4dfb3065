/*
 * Checks conversion between UTF-16 text and bytes in a named code page, for calls that allocate
 * their result, calls that fill a caller's buffer, and the converters handed out by name. Two
 * helpers wrap the allocating calls and free the result, so the tests compare plain strings. The
 * later tests hold a converter pointer and use it through ICU directly, which depends on that
 * pointer staying good while other names are looked up.
 */
#include "toolkit/FXWString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unicode/ucnv.h>

namespace {

// Frees the result with delete[], so the call must allocate with new[]. A null result becomes a
// visible marker, which keeps it distinct from an empty text.
std::string dup_bytes(const std::u16string& text, const char* codepage) {
    char* out = nullptr;
    fxcodepagedup(out, text.c_str(), codepage);
    std::unique_ptr<char[]> owned(out);
    return out ? std::string(out) : "<null>";
}

std::u16string dup_units(const std::string& bytes, const char* codepage) {
    UChar* out = nullptr;
    fxunicodedup(out, bytes.c_str(), codepage);
    std::unique_ptr<UChar[]> owned(out);
    return out ? std::u16string(out) : u"<null>";
}

} // namespace

TEST(CodePages, ConvertBothWays) {
    struct row {
        std::u16string text;
        const char* codepage;
        // The final e of Größe is spelled \x65, because a plain e after \xDF would be read as a
        // further hex digit of that escape.
        std::string bytes;
    } rows[] = {
        {u"Größe", "ISO-8859-1", "Gr\xF6\xDF\x65"},
        {u"ähnlich", "ibm-437", "\x84hnlich"},
        {u"Ø", "ibm-850", "\x9D"},
        {u"€ 5", "windows-1252", "\x80 5"},
        {u"Größe", "UTF-8", "Gr\xC3\xB6\xC3\x9F\x65"},
        // More than three bytes for one unit: the buffer is measured, not guessed.
        {u"あ", "ISO-2022-JP", "\x1B$B$\"\x1B(B"},
        {u"\u0080\u0081", "GB18030", "\x81\x30\x81\x30\x81\x30\x81\x31"},
        {u"", "ISO-8859-1", ""},
    };
    // The ISO-2022-JP row turns one unit into eight bytes: three to switch the character set, two
    // for the letter and three to switch back.
    for (const row& r : rows) {
        EXPECT_EQ(dup_bytes(r.text, r.codepage), r.bytes) << r.codepage;
        EXPECT_EQ(dup_units(r.bytes, r.codepage), r.text) << r.codepage;
    }
}

TEST(CodePages, NullAndUnknownCodePages) {
    // Starting from a non-null pointer proves that the call itself stores the null; the value 1 is
    // never dereferenced.
    char* bytes = reinterpret_cast<char*>(1);
    fxcodepagedup(bytes, nullptr, "UTF-8");
    EXPECT_EQ(bytes, nullptr);
    UChar* units = reinterpret_cast<UChar*>(1);
    fxunicodedup(units, nullptr, "UTF-8");
    EXPECT_EQ(units, nullptr);
    // A code page ICU does not know gives an empty text, never uninitialised memory.
    EXPECT_EQ(dup_bytes(u"abc", "no-such-codepage"), "");
    EXPECT_EQ(dup_units("abc", "no-such-codepage"), u"");
    // The unknown name does not stick: the next name opens.
    EXPECT_EQ(dup_bytes(u"ä", "ISO-8859-1"), "\xE4");
}

TEST(CodePages, DefaultCodePageIsNeverPlainAscii) {
    // Under the "C" locale ICU's default is US-ASCII, which would turn every accented letter into
    // a substitute; UTF-8 takes its place.
    UConverter* converter = fxgetconverter(nullptr);
    ASSERT_NE(converter, nullptr);
    EXPECT_NE(ucnv_getType(converter), UCNV_US_ASCII);
    EXPECT_EQ(dup_units(dup_bytes(u"Größe", nullptr), nullptr), u"Größe");
    // Unlike the converters from fxgetconverter, this one belongs to the caller and has to be
    // closed.
    UConverter* opened = open_default_converter();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(ucnv_getType(opened), UCNV_US_ASCII);
    ucnv_close(opened);
}

TEST(CodePages, ConvertersAreCached) {
    UConverter* latin = fxgetconverter("ISO-8859-1");
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(fxgetconverter("ISO-8859-1"), latin);
    EXPECT_EQ(fxgetconverter(nullptr), fxgetconverter(nullptr));
    UConverter* other = fxgetconverter("ibm-850");
    ASSERT_NE(other, nullptr);
    UErrorCode status = U_ZERO_ERROR;
    // ICU resolves the short alias to its canonical name, so the comparison is made with that one.
    EXPECT_EQ(ucnv_compareNames(ucnv_getName(other, &status), "ibm-850_P100-1995"), 0);
    EXPECT_EQ(fxgetconverter("no-such-codepage"), nullptr);
}

TEST(CodePages, ConvertIntoCallersBuffers) {
    char bytes[8];
    std::memset(bytes, '#', sizeof bytes);
    EXPECT_EQ(fxtocodepage(bytes, 8, u"Größe", -1, "ISO-8859-1"), 5);
    EXPECT_EQ(std::string(bytes), "Gr\xF6\xDF\x65");
    // Too small: ICU's length says how much was needed, and nothing is written past the buffer.
    std::memset(bytes, '#', sizeof bytes);
    // G, r and e take one byte each, ö and ß two each, hence 7 although only 3 fit.
    EXPECT_EQ(fxtocodepage(bytes, 3, u"Größe", -1, "UTF-8"), 7);
    EXPECT_EQ(bytes[3], '#');
    EXPECT_EQ(fxtocodepage(bytes, 8, u"abc", 2, "UTF-8"), 2);
    // The previous call left an a in the first byte, so the zero checked next shows that a null
    // text still terminates the buffer.
    EXPECT_EQ(fxtocodepage(bytes, 8, nullptr, -1, "UTF-8"), 0);
    EXPECT_EQ(bytes[0], 0);

    UChar units[8];
    EXPECT_EQ(fxfromcodepage(units, 8, "\x84h", -1, "ibm-437"), 2);
    EXPECT_EQ(std::u16string(units), u"äh");
    EXPECT_EQ(fxfromcodepage(units, 8, "abc", -1, "no-such-codepage"), 0);
    EXPECT_EQ(units[0], 0);
}

TEST(CodePages, AConverterHandedOutStaysValidWhenOtherCodePagesAreUsed) {
    UConverter* latin = fxgetconverter("ISO-8859-1");
    ASSERT_NE(latin, nullptr);
    // The list ends with a name that cannot be opened, so a failed lookup is also shown to leave
    // the earlier converter alone.
    for (const char* other : {"ibm-850", "koi8-r", "windows-1250", "no-such-codepage"})
        fxgetconverter(other);
    EXPECT_EQ(fxgetconverter("ISO-8859-1"), latin) << "one converter per code page for the whole run";
    UErrorCode status = U_ZERO_ERROR;
    EXPECT_EQ(ucnv_compareNames(ucnv_getName(latin, &status), "ISO-8859-1"), 0);
    char out[8] = {};
    status = U_ZERO_ERROR;
    EXPECT_EQ(ucnv_fromUChars(latin, out, sizeof out, u"\u00e9", 1, &status), 1);
    EXPECT_EQ(out[0], '\xE9');
}

// One thread keeps using the converter it was handed while others convert with other code pages.
TEST(CodePages, ConvertersAreSharedSafelyBetweenThreads) {
    UConverter* latin = fxgetconverter("ISO-8859-1");
    ASSERT_NE(latin, nullptr);
    // The threads only count mismatches; the one check runs after they are all joined.
    std::atomic<int> wrong{0};
    std::thread holder([&] {
        for (int i = 0; i < 3000; ++i) {
            char out[4] = {};
            UErrorCode status = U_ZERO_ERROR;
            if (ucnv_fromUChars(latin, out, sizeof out, u"\u00e9", 1, &status) != 1 || out[0] != '\xE9') ++wrong;
        }
    });
    std::vector<std::thread> others;
    // ISO-8859-1 is left out on purpose: an ICU converter carries state, so only the holder thread
    // here may use latin. Each page listed can encode ö and ß, so the round trip loses nothing.
    for (const char* page : {"ibm-850", "iso-8859-15", "windows-1250", "ibm-437"})
        others.emplace_back([&, page] {
            for (int i = 0; i < 500; ++i)
                if (dup_units(dup_bytes(u"Gr\u00f6\u00dfe", page), page) != u"Gr\u00f6\u00dfe") ++wrong;
        });
    holder.join();
    for (auto& t : others)
        t.join();
    EXPECT_EQ(wrong, 0);
}
