// Accelerator texts and label hot keys against tables of texts.
#include "toolkit/fxutils.h"

#include <gtest/gtest.h>

namespace {

struct text_case {
    const char16_t* text;
    FXuint expected;
};

// A keyboard whose layout types every character with the key of that character, as the base
// keyboard device answers, except one it does not know.
FXuint layout_keysym(FXuint c) {
    return c == u'\u00E6' ? 0 : c;
}

// Installs the display services for one test and removes them again.
struct keyboard_scope {
    explicit keyboard_scope(FXuint (*lookup)(FXuint)) {
        FXDisplayServices services;
        services.keysym_for_char = lookup;
        // The services not set here keep their defaults. The destructor installs defaults too, not
        // the earlier services, so these scopes must not be nested.
        fxsetdisplayservices(services);
    }
    ~keyboard_scope() { fxsetdisplayservices(FXDisplayServices()); }
};

} // namespace

TEST(FxParseAccel, ReadsModifiersAndKeys) {
    // Modifiers sit in the upper half (1 shift, 4 control, 8 alt), the key in the lower. Letters
    // are lower case, or upper case with shift: 0x40073 but 0x50041. Function keys count up from
    // F1 at 0xFFBE, so F12 is 0xFFBE + 11 = 0xFFC9 and F35 is the last. A tab or newline ends the
    // text. With no key after the modifiers the result is 0, but an unknown key word leaves the
    // modifiers alone, as in "Ctrl+Home".
    const text_case cases[] = {
        {u"Ctrl+S", 0x40073},
        {u"Shift+Ctl-a", 0x50041},
        {u"Alt+F4", 0x8FFC1},
        {u"F12", 0xFFC9},
        {u"Ctrl+", 0},
        {u"Ctrl+bksp", 0x4FF08},
        {u"F1", 0xFFBE},
        {u"f9", 0xFFC6},
        {u"F10", 0xFFC7},
        {u"F0", 0},
        {u"F35", 0xFFE0},
        {u"F36", 0},
        {u"Ctrl+F99", 0x40000},
        {u"F123", 0},
        {u"ctrl+alt+delete", 0xC0000},
        {u"CTRL ALT x", 0xC0078},
        {u"Shift+x", 0x10058},
        {u"x", 0x78},
        {u"X", 0x78},
        {u"", 0},
        {u"\t", 0},
        {u"\nCtrl+S", 0},
        {u"Ctrl+S\tcomment", 0x40073},
        {u"Ctrl+S\n", 0x40073},
        {u"+a", 0x61},
        {u"Ctrl++", 0},
        {u"Ctrl+Ctrl+a", 0x40061},
        {u"alt+BK", 0x8FF08},
        {u"Alt", 0},
        {u"Alt+", 0},
        {u"Shift+\u00E4", 0x100C4},
        {u"Ctrl+Home", 0x40000},
        {u"shift", 0},
        {u"Shift+F1", 0x1FFBE},
    };
    // The message gives the text's length because a standard stream does not print char16_t
    // strings.
    for (const auto& c : cases)
        EXPECT_EQ(fxparseaccel(FXWString(c.text)), c.expected) << std::u16string(c.text).size();
}

TEST(FxFindHotKey, FindsTheMarkingAmpersand) {
    // The answer is the index of the ampersand, not of the letter after it. Pairs are skipped as
    // literal ampersands, so "&&&x" gives 2; a tab ends the search, and a final "&" marks nothing.
    const std::pair<const char16_t*, FXint> cases[] = {
        {u"&File", 0}, {u"Save && &Quit", 8}, {u"Tab\t&x", -1}, {u"No hot key", -1},
        {u"End&", -1}, {u"&&", -1},           {u"&&&x", 2},     {u"", -1},
        {u"&", -1},    {u"a&b&c", 1},         {u"&\t", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(fxfindhotkey(FXWString(text)), expected) << std::u16string(text).size();
}

TEST(FxParseHotKey, MapsTheMarkedCharacterThroughTheKeyboard) {
    keyboard_scope keyboard(layout_keysym);
    // Alt (0x80000) is joined to the key of the lower-case character. A mark before a blank or "-"
    // gives 0, although fxfindhotkey may still find it.
    const text_case cases[] = {
        {u"&File", 0x80066},
        {u"Save && &Quit", 0x80071},
        {u"Tab\t&x", 0},
        {u"&1st", 0x80031},
        {u"& space", 0},
        {u"&&", 0},
        {u"End&", 0},
        {u"", 0},
        {u"&\u00C4pfel", 0x800E4},
        {u"&\u00C6sir", 0},
        {u"&-", 0},
        {u"a&&b&C", 0x80063},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fxparsehotkey(FXWString(c.text)), c.expected) << std::u16string(c.text).size();
}

TEST(FxParseHotKey, AnswersNothingWithoutAKeyboard) {
    // Resets the services explicitly, so the result does not depend on which test ran before.
    fxsetdisplayservices(FXDisplayServices());
    EXPECT_EQ(fxparsehotkey(FXWString(u"&File")), 0u);
}

TEST(FxStripHotKey, ShowsTheLabelWithoutItsMarks) {
    // A single mark is dropped, even at the end, and a pair becomes one ampersand. The tab and
    // what follows it are kept.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"&File", u"File"}, {u"Save && &Quit", u"Save & Quit"},
        {u"End&", u"End"},   {u"&&&x", u"&x"},
        {u"", u""},          {u"plain", u"plain"},
        {u"a&\tb", u"a\tb"},
    };
    for (const auto& [label, shown] : cases)
        EXPECT_EQ(fxstriphotkey(FXWString(label)), FXWString(shown));
}

TEST(FxHotKeyTexts, RandomLabelsAndAcceleratorsAreReadSafely) {
    keyboard_scope keyboard(layout_keysym);
    // Ampersands are repeated to make marks and pairs frequent. The last two units are surrogates,
    // which random order often leaves unpaired.
    const char16_t alphabet[] = u"&&&\t\n+- ctrlaltshiftFf19bkx\u00E4\xD800\xDC00";
    const size_t letters = sizeof(alphabet) / sizeof(alphabet[0]) - 1;
    uint32_t seed = 99;
    // Unsigned wrap-around is part of this generator, and the fixed seed repeats the same texts.
    // Letters are picked after a shift by 8 because its lowest bits cycle quickly.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        FXWString text;
        size_t length = next() % 12;
        for (size_t i = 0; i < length; ++i)
            text.append(UChar(alphabet[(next() >> 8) % letters]));
        FXHotKey accel = fxparseaccel(text);
        // The shift binds tighter than the mask; 0xD is 8 + 4 + 1.
        EXPECT_EQ(accel >> 16 & ~0xDu, 0u) << "only shift, control and alt";
        FXint at = fxfindhotkey(text);
        FXHotKey hot = fxparsehotkey(text);
        if (at >= 0) {
            EXPECT_EQ(text.charAt(at), u'&');
            EXPECT_LT(at + 1, text.length());
        }
        // One direction only: a mark may be found and still give no key, as with "& ".
        if (hot) {
            EXPECT_GE(at, 0);
        }
        EXPECT_LE(fxstriphotkey(text).length(), text.length());
    }
}
