// The toolkit's shared utilities: diagnostics, memory helpers, the generator, the dictionary hash,
// key symbols, colours, float classes, user names and mode strings.
#include "toolkit/fxutils.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The memory helpers are tested with a request no allocator can meet; under the address sanitizer
// that must fail as malloc does rather than stop the test.
extern "C" const char* __asan_default_options() {
    // The sanitizer runtime looks this function up by its C name while it starts up, so nothing
    // here calls it and the name and linkage must stay as they are.
    return "allocator_may_return_null=1";
}
#endif

namespace {

// The dictionary hash written out again from its definition, over UTF-16 units.
uint32_t dictionary_hash(const std::u16string& text) {
    // Before each step h is below 2^28, so shifting it left by four pushes its top nibble into
    // bits 28 to 31, where the next lines fold it back in. Unsigned arithmetic wraps when a large
    // unit carries past bit 31.
    uint32_t h = 0;
    for (char16_t u : text) {
        h = (h << 4) + uint32_t(u);
        uint32_t g = h & 0xF0000000u;
        // The shift is done on a signed value, so a top nibble of 8 or more drags ones down with
        // it: g = 0x80000000 gives 0xFFFFFF80, not 0x80. The XOR then also flips bits 8 to 27,
        // which survive the mask below. An unsigned shift would give other hashes for such texts.
        if (g != 0) h ^= uint32_t(int32_t(g) >> 24);
        h &= 0x0FFFFFFFu;
    }
    return h;
}

} // namespace

TEST(FxStrHash, AgreesWithTheDictionaryHashFormula) {
    // The long texts and the run of 0xFFFF units push bits into the top nibble and so exercise the
    // folding step; the short ones never reach it. The accented and surrogate texts show that
    // whole UTF-16 units are hashed, not bytes.
    const std::u16string texts[] = {u"",
                                    u"A",
                                    u"SETTINGS",
                                    u"DESKTOP",
                                    u"a much longer key name than usual",
                                    u"Gr\u00F6\u00DFe",
                                    u"\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF",
                                    u"\U0001F600 surrogates",
                                    u"zzzzzzzzzzzzzzzzzzzzzzzz"};
    for (const auto& text : texts) {
        uint32_t h = fxstrhash(text.c_str());
        EXPECT_EQ(h, dictionary_hash(text));
        EXPECT_LT(h, 1u << 28);
    }
    // One unit is added to a zero hash, so "A" hashes to its own code, 65. These fixed values do
    // not depend on the copy of the formula above.
    EXPECT_EQ(fxstrhash(u"A"), 65u);
    EXPECT_EQ(fxstrhash(u""), 0u);
    EXPECT_EQ(fxstrhash(nullptr), 0u);
}

TEST(FxRandom, IsTheLinearCongruentialStep) {
    FXuint seed = 0;
    // From a seed of zero the product vanishes and only the increment is left. The result is both
    // returned and stored back in the seed.
    EXPECT_EQ(fxrandom(seed), 1013904223u);
    EXPECT_EQ(seed, 1013904223u);
    uint64_t expected = 1013904223u;
    for (int i = 0; i < 100; ++i) {
        // The product of a 32-bit value and a 21-bit factor stays below 2^53, so the 64-bit
        // arithmetic is exact and the mask alone performs the reduction modulo 2^32.
        expected = (expected * 1664525u + 1013904223u) & 0xFFFFFFFFu;
        EXPECT_EQ(fxrandom(seed), FXuint(expected));
    }
}

TEST(FxMemory, HelpersWorkOnTheAddressOfAPointer) {
    char* block = nullptr;
    ASSERT_TRUE(fxcalloc(&block, 16));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], 0);
    std::memcpy(block, "0123456789abcdef", 16);
    // Growing may move the block, which is why the helper takes the pointer's address; the first
    // 16 bytes must come along.
    ASSERT_TRUE(fxresize(&block, 4096));
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    // A junk value that must be overwritten without being read or freed.
    char* copy = reinterpret_cast<char*>(1);
    ASSERT_TRUE(fxmemdup(&copy, 16, block));
    EXPECT_EQ(std::memcmp(copy, block, 16), 0);
    fxfree(&copy);
    EXPECT_EQ(copy, nullptr);
    // The first call set the pointer to null, so freeing through it again does nothing.
    fxfree(&copy);
    // Resizing to zero frees the block and counts as success even though the pointer ends up null.
    EXPECT_TRUE(fxresize(&block, 0));
    EXPECT_EQ(block, nullptr);

    char* none = reinterpret_cast<char*>(1);
    // With no source the copy fails, and the junk pointer is replaced by null, so a caller that
    // ignores the result cannot go on to use it.
    EXPECT_FALSE(fxmemdup(&none, 4, nullptr));
    EXPECT_EQ(none, nullptr);
    // A copy of zero bytes succeeds, unlike the copy from a null source above.
    ASSERT_TRUE(fxmemdup(&none, 0, "x"));
    fxfree(&none);

    // A request no allocator can meet fails and leaves the old block in place.
    ASSERT_TRUE(fxmalloc(&block, 8));
    // Remembered because a failed resize must leave the caller owning the same block, which still
    // has to be freed.
    char* before = block;
    EXPECT_FALSE(fxresize(&block, std::numeric_limits<size_t>::max() / 2));
    EXPECT_EQ(block, before);
    fxfree(&block);
    EXPECT_FALSE(fxmalloc(&block, std::numeric_limits<size_t>::max() / 2));
    EXPECT_EQ(block, nullptr);

    UChar* text = fxstrdup(u"Gr\u00F6\u00DFe");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Gr\u00F6\u00DFe");
    fxfree(&text);
    EXPECT_EQ(fxstrdup(nullptr), nullptr);
}

TEST(FxDiagnostics, TracePrintsOnlyBelowTheTraceLevel) {
    fxsettracelevel(0);
    ::testing::internal::CaptureStderr();
    // A message prints when its level is strictly below the trace level, so with level 0 even a
    // message of level 0 is dropped. At level 5 below, 4 prints and 5 does not.
    fxtrace(0, "hidden %d\n", 0);
    fxsettracelevel(5);
    fxtrace(4, "shown %d\n", 4);
    fxtrace(5, "hidden %d\n", 5);
    // Levels compare as unsigned numbers; read as signed this one would be -1 and would print.
    fxtrace(0xFFFFFFFFu, "hidden high\n");
    // Warnings and messages are not subject to the level, and no newline is added to either:
    // "plain" ends the captured text without one.
    fxwarning("%s::setItemText: index out of range.\n", "FXList");
    fxmessage("plain");
    fxsettracelevel(0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "shown 4\nFXList::setItemText: index out of range.\nplain");
}

namespace {

// Leaves a mark on stderr, the stream a death test matches, so the order of closing and printing
// can be seen.
void say_display_closed() {
    std::fputs("[display closed]", stderr);
}

} // namespace

TEST(FxDiagnosticsDeathTest, FxErrorClosesTheDisplayThenPrintsAndAborts) {
    // In this style the child process runs the test binary afresh and repeats this test up to the
    // statement that dies, so the services set below are installed in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FXDisplayServices services;
    services.close_display = say_display_closed;
    fxsetdisplayservices(services);
    EXPECT_DEATH(fxerror("%s::create: unable to create image.\n", "FXImage"),
                 "\\[display closed\\]FXImage::create: unable to create image\\.");
    EXPECT_DEATH(fxterminate(), "\\[display closed\\]");
    // Default services take the callback away again, for the next statement and for later tests.
    // The anchor in the last pattern then requires the message to come first, with no mark before
    // it.
    fxsetdisplayservices(FXDisplayServices());
    // Without a display there is nothing to close.
    EXPECT_DEATH(fxerror("FXDict::insert: NULL key argument.\n"), "^FXDict::insert: NULL key argument");
}

TEST(FxKeysymChar, GivesTheCharacterAKeyTypes) {
    struct keysym_case {
        FXuint keysym, state;
        UChar expected;
    };
    // With Control, a small letter loses 0x60: 'c' is 0x63 and gives 3, while a capital stays as
    // it is. Keypad symbols from 0xFFAA to 0xFFB9 lose 0xFF80, so 0xFFB5 gives 0x35, the digit 5.
    // With the mode switch, listed keys give their third-level character and others, such as 'w',
    // stay unchanged. Cursor and function keys give 0, as do symbols outside 0x20 to 0xFF that
    // have no rule of their own.
    const keysym_case cases[] = {
        {u'a', 0, u'a'},
        {u'c', CONTROLMASK, 3},
        {u'a', CONTROLMASK, 1},
        {u'z', CONTROLMASK, 26},
        {u'A', CONTROLMASK, u'A'},
        {u'7', MODE_SWITCH_MASK, u'{'},
        {u'8', MODE_SWITCH_MASK, u'['},
        {u'9', MODE_SWITCH_MASK, u']'},
        {u'0', MODE_SWITCH_MASK, u'}'},
        {u'q', MODE_SWITCH_MASK, u'@'},
        {0xDF, MODE_SWITCH_MASK, u'\\'},
        {0xDF, 0, 0xDF},
        {u'w', MODE_SWITCH_MASK, u'w'},
        {0xFF08, 0, 8},
        {0xFF09, 0, 9},
        {0xFF0D, 0, 13},
        {0xFF1B, 0, 27},
        {0xFF80, 0, u' '},
        {0xFF89, 0, 9},
        {0xFF8D, 0, 13},
        {0xFFAA, 0, u'*'},
        {0xFFAB, 0, u'+'},
        {0xFFAD, 0, u'-'},
        {0xFFAE, 0, u'.'},
        {0xFFAF, 0, u'/'},
        {0xFFB0, 0, u'0'},
        {0xFFB5, 0, u'5'},
        {0xFFB9, 0, u'9'},
        {0xFFBD, 0, u'='},
        {0xFFBE, 0, 0},
        {0xFF51, 0, 0},
        {0x1F, 0, 0},
        {0, 0, 0},
        {0x100, 0, 0},
        {0xFF, 0, 0xFF},
        {0x20, 0, u' '},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fxkeysymchar(c.keysym, c.state), c.expected) << std::hex << c.keysym << " " << c.state;
}

TEST(FxColors, HiliteAndShadowColours) {
    // The values fit a channel raised to at least 31, multiplied by 133/100, cut to a whole number
    // and capped at 255: 0x80 is 128 and gives 170, 0xAA, while black gives 41, 0x29. Alpha comes
    // out as 0xFF whatever went in.
    const std::pair<FXColor, FXColor> hilite[] = {{0xFF000000, 0xFF292929}, {0xFFC8C8C8, 0xFFFFFFFF},
                                                  {0xFFC0C0C0, 0xFFFFFFFF}, {0x00C1C1C1, 0xFFFFFFFF},
                                                  {0xFF808080, 0xFFAAAAAA}, {0xFF102030, 0xFF292A3F}};
    for (const auto& [in, out] : hilite)
        EXPECT_EQ(makeHiliteColor(in), out) << std::hex << in;
    // Here each channel fits 66/100 of itself, rounded down: 192 gives 126, 0x7E, and 3, 2, 1 give
    // 1, 1, 0.
    const std::pair<FXColor, FXColor> shadow[] = {{0xFFC0C0C0, 0xFF7E7E7E},
                                                  {0x00FFFFFF, 0xFFA8A8A8},
                                                  {0xFF000000, 0xFF000000},
                                                  {0xFF030201, 0xFF010100}};
    for (const auto& [in, out] : shadow)
        EXPECT_EQ(makeShadowColor(in), out) << std::hex << in;
}

TEST(FxColors, ConvertsBetweenRgbAndHsv) {
    struct hsv_case {
        float r, g, b, h, s, v;
    };
    // Hue is in degrees, the rest run from 0 to 1. In the last row the largest channel is 0.8 and
    // the spread 0.6, so s = 0.6 / 0.8 = 0.75 and h = 240 + 60 * (0.2 - 0.4) / 0.6 = 220. Greys
    // have no hue and use 0.
    const hsv_case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 120, 1, 1},
        {0, 0, 1, 240, 1, 1},
        {1, 1, 0, 60, 1, 1},
        {0, 1, 1, 180, 1, 1},
        {1, 0, 1, 300, 1, 1},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 0, 0, 0, 0, 0},
        {1, 0.5f, 0, 30, 1, 1},
        {0.2f, 0.4f, 0.8f, 220, 0.75f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b);
        // Minus one is no valid result, so an output left unwritten would show.
        float h = -1, s = -1, v = -1;
        fxrgb_to_hsv(h, s, v, c.r, c.g, c.b);
        EXPECT_NEAR(h, c.h, 1e-3);
        EXPECT_NEAR(s, c.s, 1e-5);
        EXPECT_NEAR(v, c.v, 1e-6);
        float r = -1, g = -1, b = -1;
        fxhsv_to_rgb(r, g, b, c.h, c.s, c.v);
        EXPECT_NEAR(r, c.r, 1e-5);
        EXPECT_NEAR(g, c.g, 1e-5);
        EXPECT_NEAR(b, c.b, 1e-5);
    }
    float r = -1, g = -1, b = -1;
    // 360 degrees closes the circle and is the same red as 0.
    fxhsv_to_rgb(r, g, b, 360, 1, 1);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    // A hue outside every sector leaves the outputs as they were.
    r = g = b = -1;
    fxhsv_to_rgb(r, g, b, 400, 1, 1);
    EXPECT_EQ(r, -1.0f);
    // Neither value can be turned into an int sector number, since that conversion is undefined in
    // C++, so both have to be caught before it.
    fxhsv_to_rgb(r, g, b, std::nanf(""), 1, 1);
    fxhsv_to_rgb(r, g, b, 1e30f, 1, 1);
    EXPECT_EQ(r, -1.0f);
}

TEST(FxFloatClass, ClassifiesSpecialValues) {
    EXPECT_EQ(fxfloatclass(0.0f), 0);
    EXPECT_EQ(fxfloatclass(-1.5f), 0);
    EXPECT_EQ(fxfloatclass(std::numeric_limits<float>::infinity()), 1);
    EXPECT_EQ(fxfloatclass(-std::numeric_limits<float>::infinity()), -1);
    EXPECT_EQ(fxfloatclass(std::numeric_limits<float>::quiet_NaN()), 2);
    // A NaN compares false with everything, so its sign can only come from the sign bit.
    EXPECT_EQ(fxfloatclass(-std::numeric_limits<float>::quiet_NaN()), -2);
    EXPECT_EQ(fxdoubleclass(std::numeric_limits<double>::denorm_min()), 0);
    EXPECT_EQ(fxdoubleclass(std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(fxdoubleclass(-std::numeric_limits<double>::infinity()), -1);
    EXPECT_EQ(fxdoubleclass(std::numeric_limits<double>::quiet_NaN()), 2);
    EXPECT_EQ(fxdoubleclass(-std::numeric_limits<double>::quiet_NaN()), -2);
}

TEST(FxModeString, ShowsTypeAndPermissions) {
    // The modes are st_mode values: 0x41ED is octal 040755, a directory with 755. The set-id and
    // sticky marks replace the execute letter and stay lower case even without execute permission,
    // as 0x8800 (octal 0104000) shows. An unknown type shows as a question mark.
    const std::pair<FXuint, const char16_t*> cases[] = {
        {0x41ED, u"drwxr-xr-x"}, {0x81A4, u"-rw-r--r--"}, {0xA1FF, u"lrwxrwxrwx"}, {0x89ED, u"-rwsr-xr-x"},
        {0x8DED, u"-rwsr-sr-x"}, {0x43FF, u"drwxrwxrwt"}, {0x8800, u"---s------"}, {0x1000, u"p---------"},
        {0x2000, u"c---------"}, {0x6000, u"b---------"}, {0xC000, u"s---------"}, {0x0000, u"?---------"},
        {0x8E00, u"---s--s--t"},
    };
    for (const auto& [mode, text] : cases)
        EXPECT_EQ(fxmodestring(mode), FXWString(text)) << std::hex << mode;
}

TEST(FxUserNames, ComeFromTheSystemDatabasesOrAreNumbers) {
    SKIP_UNLESS_TOOL("getent");
    // The expected names come from getent, which asks the same system databases, so the test does
    // not assume what id 0 is called.
    std::string root = command_output("getent passwd 0 | cut -d: -f1");
    while (!root.empty() && root.back() == '\n')
        root.pop_back();
    EXPECT_EQ(fxusername(0), FXWString(root.c_str()));
    std::string group = command_output("getent group 0 | cut -d: -f1");
    while (!group.empty() && group.back() == '\n')
        group.pop_back();
    EXPECT_EQ(fxgroupname(0), FXWString(group.c_str()));
    // No system has these ids; they show as positive numbers.
    EXPECT_EQ(fxusername(3999999999u), FXWString(u"3999999999"));
    // This is 2^31, which would turn negative if the id passed through a signed 32-bit number.
    EXPECT_EQ(fxgroupname(2147483648u), FXWString(u"2147483648"));
    EXPECT_EQ(fxgetpid(), FXint(getpid()));
}

TEST(FxMkdir, MakesADirectoryAndReportsFailure) {
    temp_dir dir;
    // The toolkit gets the name as UTF-16 while stat below uses the raw UTF-8 bytes, so the
    // directory is found only if the conversion is right.
    FXWString path((dir / "neu-\xC3\xA9").c_str(), "UTF-8");
    EXPECT_EQ(fxmkdir(path, 0755), 0);
    struct stat info;
    ASSERT_EQ(stat((dir / "neu-\xC3\xA9").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The directory exists by now, so making it again fails; so does an empty path.
    EXPECT_EQ(fxmkdir(path, 0755), -1);
    EXPECT_EQ(fxmkdir(FXWString(), 0755), -1);
}

TEST(FxSleep, ReturnsAfterAShortSleep) {
    // Only the return is checked, not how long it took, so a busy machine cannot fail the test.
    fxsleep(0);
    fxsleep(1000);
}
