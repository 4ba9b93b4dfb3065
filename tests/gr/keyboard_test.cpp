// The keyboard's behaviour over the shipped layouts: repeats, locks and their LEDs, Caps Lock,
// AltGr, the keypad, the layout chord, the console switch keys, the medium-raw decoding of long key
// codes, and the refusal of damaged layout files.
#include "files/byte_order.h"
#include "gr/keyboard_file.h"
#include "tests/gr/keyboard_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Console key numbers.
constexpr int Esc = 1, Key1 = 2, KeyA = 30, KeyQ = 16, ShiftL = 42, ShiftR = 54, CtrlL = 29, CtrlR = 97,
              AltL = 56, AltR = 100, Caps = 58, NumLock = 69, ScrollLock = 70, Kp7 = 71, F2 = 60, F11 = 87,
              Insert = 110, Space = 57;

// Each test gets its own keyboard. Its LEDs start at 0 and open() takes the locks from them, so
// every test begins with the locks off and on the first layout.
struct Fixture : ::testing::Test {
    TestSmartKeyboard k;
    void SetUp() override { ASSERT_TRUE(k.open()) << k.refusal(); }
};

using Keyboard = Fixture;

// The LEDs are set before open(), since that is when they are read. They must come out unchanged,
// or opening the keyboard would alter the locks the user sees.
TEST_F(Keyboard, OpenTakesTheLockStateFromTheLeds) {
    TestSmartKeyboard other;
    other.leds = GrLedCapsLock | GrLedScrollLock;
    ASSERT_TRUE(other.open());
    EXPECT_EQ(other.modifierState(), GrStateCapsLock | GrStateScrollLock);
    EXPECT_EQ(other.leds, GrLedCapsLock | GrLedScrollLock);
    EXPECT_EQ(other.layoutCount(), 6u);
}

// A repeat is a press of a key that is already down. Only the release ends that, so the last press
// counts as a new one.
TEST_F(Keyboard, HeldKeyRepeatsUntilReleased) {
    GrKeyEvent e = k.press(KeyA);
    EXPECT_EQ(e.code, GrKeyPressCode);
    EXPECT_FALSE(e.repeat);
    EXPECT_EQ(e.keysym, uint32_t('a'));
    EXPECT_TRUE(k.press(KeyA).repeat);
    EXPECT_TRUE(k.press(KeyA).repeat);
    e = k.release(KeyA);
    EXPECT_EQ(e.code, GrKeyReleaseCode);
    EXPECT_FALSE(e.repeat);
    EXPECT_FALSE(k.press(KeyA).repeat);
}

// Starts from whatever the state is and expects exactly one bit flipped: three presses without a
// release toggle once, and a second full tap restores the state and puts the LED out.
TEST_F(Keyboard, LocksToggleOncePerPressAndSetTheirLeds) {
    struct Case {
        int key;
        uint32_t bit;
        int led;
    };
    // Insert is a lock without an LED, so its mask of 0 makes both LED checks hold trivially and
    // only the state bit is tested.
    for (const Case& c :
         {Case{Caps, GrStateCapsLock, GrLedCapsLock}, Case{NumLock, GrStateNumLock, GrLedNumLock},
          Case{ScrollLock, GrStateScrollLock, GrLedScrollLock}, Case{Insert, GrStateInsert, 0}}) {
        SCOPED_TRACE(c.key);
        const uint32_t before = k.modifierState();
        // Auto-repeat of the held key toggles only once.
        k.press(c.key);
        k.press(c.key);
        k.press(c.key);
        EXPECT_EQ(k.modifierState(), before ^ c.bit);
        k.release(c.key);
        EXPECT_EQ(k.leds & c.led, c.led);
        k.tap(c.key);
        EXPECT_EQ(k.modifierState(), before);
        EXPECT_EQ(k.leds & c.led, 0);
    }
}

TEST_F(Keyboard, CapsLockShiftsLettersOnlyAndShiftUndoesIt) {
    k.tap(Caps);
    EXPECT_EQ(k.press(KeyA).text[0], u'A');
    k.release(KeyA);
    EXPECT_EQ(k.tap(Key1).text[0], u'1');
    k.press(ShiftL);
    // Shift and Caps Lock cancel out on a letter, whereas the digit key ignores Caps Lock and so
    // still gives its Shift character.
    EXPECT_EQ(k.tap(KeyA).text[0], u'a');
    EXPECT_EQ(k.tap(Key1).text[0], u'!');
    k.release(ShiftL);
}

// A press of Shift is reported without the Shift bit and its release with it, while
// modifierState() already shows the result. Code that needs the state after the event must ask the
// keyboard, not the event.
TEST_F(Keyboard, EventStateIsTheStateBeforeTheKeysOwnChange) {
    GrKeyEvent e = k.press(ShiftL);
    EXPECT_EQ(e.state & GrStateShift, 0u);
    EXPECT_EQ(k.modifierState() & GrStateShift, GrStateShift);
    e = k.release(ShiftL);
    EXPECT_EQ(e.state & GrStateShift, GrStateShift);
    EXPECT_EQ(k.modifierState() & GrStateShift, 0u);
}

TEST_F(Keyboard, AltGrCharactersUseUpAltOnlyWhenTheyExist) {
    ASSERT_TRUE(k.selectLayout(std::u16string(u"German")));
    k.press(AltR);
    // On the German layout AltGr with this key types the at sign. The event drops both Alt bits,
    // so the character does not also look like an Alt shortcut.
    GrKeyEvent e = k.tap(KeyQ);
    EXPECT_EQ(e.text[0], u'@');
    EXPECT_EQ(e.state & (GrStateAlt | GrStateAltGr), 0u);
    e = k.tap(KeyA); // no AltGr character: the toolkit sees Alt
    EXPECT_EQ(e.textCount, 0);
    EXPECT_EQ(e.state & (GrStateAlt | GrStateAltGr), GrStateAlt | GrStateAltGr);
    k.release(AltR);
    // The left Alt does not select the AltGr plane: the key keeps its plain character and the
    // event keeps its Alt bit.
    k.press(AltL);
    e = k.tap(KeyQ);
    EXPECT_EQ(e.text[0], u'q');
    EXPECT_EQ(e.state & GrStateAlt, GrStateAlt);
    k.release(AltL);
}

// Num Lock is off after open(), so the key starts as KP_Home with no text. Num Lock turns it into
// KP_7 with a digit, and Shift takes it back to KP_Home, symbol and text both.
TEST_F(Keyboard, KeypadFollowsNumLockAndShiftReversesIt) {
    GrKeyEvent e = k.tap(Kp7);
    EXPECT_EQ(e.keysym, 0xFF95u); // KP_Home
    EXPECT_EQ(e.textCount, 0);
    k.tap(NumLock);
    e = k.tap(Kp7);
    EXPECT_EQ(e.keysym, 0xFFB7u); // KP_7
    EXPECT_EQ(e.text[0], u'7');
    k.press(ShiftR);
    e = k.tap(Kp7);
    EXPECT_EQ(e.keysym, 0xFF95u);
    EXPECT_EQ(e.textCount, 0);
    k.release(ShiftR);
}

// Pressing Shift and Control together, in either order, and letting go steps to the next layout
// with one beep. Both keys come up but the step must happen once, and any other key pressed in
// between calls it off.
TEST_F(Keyboard, ShiftControlChordStepsThroughTheLayouts) {
    struct Case {
        const char* name;
        std::vector<int> bytes; // press numbers, release numbers | 0x80
        std::size_t layout;
        int beeps;
    };
    const Case cases[] = {
        {"shift, control, shift up", {ShiftL, CtrlL, ShiftL | 0x80, CtrlL | 0x80}, 1, 1},
        {"control, shift, control up", {CtrlR, ShiftR, CtrlR | 0x80, ShiftR | 0x80}, 1, 1},
        {"a key in between cancels", {ShiftL, CtrlL, KeyA, KeyA | 0x80, ShiftL | 0x80, CtrlL | 0x80}, 0, 0},
        {"shift alone", {ShiftL, ShiftL | 0x80}, 0, 0},
        {"two chords",
         {ShiftL, CtrlL, CtrlL | 0x80, ShiftL | 0x80, CtrlL, ShiftL, ShiftL | 0x80, CtrlL | 0x80},
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new keyboard for each case, so the expected index is the number of chords counted from
        // layout 0.
        TestSmartKeyboard kb;
        ASSERT_TRUE(kb.open());
        for (int b : c.bytes)
            kb.byte(uint8_t(b));
        EXPECT_EQ(kb.currentIndex(), c.layout);
        EXPECT_EQ(kb.beeps, c.beeps);
    }
    // Six chords come back to the first layout.
    for (int i = 0; i < 6; ++i)
        for (int b : {ShiftL, CtrlL, ShiftL | 0x80, CtrlL | 0x80})
            k.byte(uint8_t(b));
    // The index runs 1, 2, 3, 4, 5 and wraps to 0, with a beep for every step, the wrapping one
    // included.
    EXPECT_EQ(k.currentIndex(), 0u);
    EXPECT_EQ(k.beeps, 6);
}

// The result is the symbol of the key that types the character, which is its plain plane's symbol,
// not one made from the character. A character that no layout types gives 0.
TEST_F(Keyboard, KeySymbolForACharacterSearchesEveryLayout) {
    EXPECT_EQ(k.keySymForChar(u'a'), uint32_t('a'));
    EXPECT_EQ(k.keySymForChar(0xF1), 0xF1u);           // ñ only on the Spanish keyboard
    EXPECT_EQ(k.keySymForChar(0x20AC), uint32_t('4')); // the UK euro is AltGr+4, before the German AltGr+E
    EXPECT_EQ(k.keySymForChar(0x263A), 0u);
    // An empty plane also translates to the character 0, so a search for 0 must not take one for a
    // match.
    EXPECT_EQ(k.keySymForChar(0), 0u);
}

TEST(ConsoleKeyboard, ControlAltFunctionKeysSwitchConsoles) {
    struct Case {
        const char* name;
        std::vector<int> held;
        int key;
        int console;
    };
    // The console is the function key's number, plus 10 with Shift: F2 gives 2, or 12. Either
    // Control and either Alt will do, but both kinds are needed. A 0 means no switch was asked
    // for, as for F11 and Esc.
    const Case cases[] = {
        {"Ctrl+Alt+F2", {CtrlL, AltL}, F2, 2},   {"Ctrl+Alt+Shift+F2", {CtrlL, AltL, ShiftL}, F2, 12},
        {"Ctrl+AltGr+F1", {CtrlR, AltR}, 59, 1}, {"Alt+F2 alone", {AltL}, F2, 0},
        {"Ctrl+F2 alone", {CtrlL}, F2, 0},       {"Ctrl+Alt+F11", {CtrlL, AltL}, F11, 0},
        {"Ctrl+Alt+Esc", {CtrlL, AltL}, Esc, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsoleKeyboard kb;
        ASSERT_TRUE(kb.loadLayouts(""));
        for (int h : c.held)
            kb.press(h);
        kb.press(c.key);
        EXPECT_EQ(kb.console, c.console);
        EXPECT_EQ(kb.beeps, c.console ? 1 : 0);
        // Cleared so that the next check sees what the release asks for and not what the press
        // left behind.
        kb.console = 0;
        kb.release(c.key); // the release asks again
        EXPECT_EQ(kb.console, c.console);
    }
}

TEST(ConsoleKeyboard, MediumRawLongCodesAreTakenWholeAndDropped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    // A long code is 0x00 for a press or 0x80 for a release, then two bytes with bit 7 set. In 00
    // 81 80 the last byte belongs to the code and does not start a release. In 00 81 2A the third
    // byte has bit 7 clear, so the code is given up and 2A passes as a short one.
    const Case cases[] = {
        {"short codes pass", {0x1E, 0x9E, 0x7F, 0xFF}, {0x1E, 0x9E, 0x7F, 0xFF}},
        {"a long press is dropped", {0x1E, 0x00, 0x81, 0x80, 0x1F}, {0x1E, 0x1F}},
        {"a long release is dropped", {0x80, 0x81, 0x85, 0x30}, {0x30}},
        {"a torn long code gives the next short one", {0x00, 0x81, 0x2A, 0xAA}, {0x2A, 0xAA}},
        {"two long codes", {0x00, 0x82, 0x83, 0x80, 0x82, 0x83}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrMediumRawDecoder d;
        std::vector<uint8_t> got;
        for (uint8_t b : c.in) {
            uint8_t out = 0;
            // A false result means the byte was held back or dropped, so out is taken only on
            // true.
            if (d.feed(b, out)) got.push_back(out);
        }
        EXPECT_EQ(got, c.out);
    }
}

// Damaged copies of the shipped file: each is refused, whatever it breaks.
TEST(KeyboardFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = built_layout_file();
    // The truncation cases work from this size, so the good file must be larger for them to
    // shorten it at all.
    ASSERT_GT(good.size(), GrKbdMinFileBytes);
    std::vector<GrKbdLayoutSpan> spans;
    std::string why;
    // The undamaged file has to pass first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(GrCheckKeyboardFile(good.data(), good.size(), spans, why)) << why;
    // The German layout (index 2) has dead keys; its record and first table.
    const std::size_t german = GrKbdHeaderBytes + 2 * GrKbdRecordBytes;
    // The record stores where the layout's dead-key tables start in the file, which lets the cases
    // below damage the first table directly.
    const std::size_t table = get_le32(good.data() + german + GrKbdDeadOffsetOffset);
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&, std::size_t german, std::size_t table);
    };
    // The very large values are there for the arithmetic as much as for the bounds: an offset of
    // 0xFFFFFFF0 plus 16 wraps to 0 in 32 bits, so a check that adds before comparing would let it
    // through.
    const Case cases[] = {
        {"empty", [](auto& f, auto, auto) { f.clear(); }},
        {"one byte short of a layout", [](auto& f, auto, auto) { f.resize(GrKbdMinFileBytes - 1); }},
        {"no layouts", [](auto& f, auto, auto) { put_le16(f.data(), 0); }},
        {"more layouts than records", [](auto& f, auto, auto) { put_le16(f.data(), 0xFFFF); }},
        {"records cut off",
         [](auto& f, auto, auto) { f.resize(GrKbdHeaderBytes + 3 * GrKbdRecordBytes + 10); }},
        {"128 dead-key tables",
         [](auto& f, auto g, auto) { put_le32(f.data() + g + GrKbdDeadCountOffset, 128); }},
        {"huge table count",
         [](auto& f, auto g, auto) { put_le32(f.data() + g + GrKbdDeadCountOffset, 0xFFFFFFFF); }},
        {"tables past the end",
         [](auto& f, auto g, auto) { put_le32(f.data() + g + GrKbdDeadOffsetOffset, uint32_t(f.size())); }},
        {"tables far past the end",
         [](auto& f, auto g, auto) { put_le32(f.data() + g + GrKbdDeadOffsetOffset, 0xFFFFFFF0); }},
        {"huge pair count", [](auto& f, auto, auto t) { put_le32(f.data() + t + 8, 0x40000000); }},
        {"table smaller than its pairs", [](auto& f, auto, auto t) { put_le32(f.data() + t, 12); }},
        {"zero-sized table", [](auto& f, auto, auto t) { put_le32(f.data() + t, 0); }},
        {"first table huge, second lost", [](auto& f, auto, auto t) { put_le32(f.data() + t, 0xFFFFFF00); }},
        {"file cut inside the tables", [](auto& f, auto, auto t) { f.resize(t + 14); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = good;
        c.damage(damaged, german, table);
        EXPECT_FALSE(GrCheckKeyboardFile(damaged.data(), damaged.size(), spans, why));
        EXPECT_FALSE(why.empty());
        TestSmartKeyboard kb;
        // The same bytes go through the keyboard as well, which must be left without a current
        // layout and must still take key bytes, giving no event for them.
        EXPECT_FALSE(kb.parseLayouts(damaged));
        EXPECT_EQ(kb.currentLayout(), nullptr);
        GrKeyEvent e;
        EXPECT_EQ(kb.translate(e, uint8_t(KeyA)), 0u); // no layout: no event
        EXPECT_EQ(e.code, 0);
    }
}

// Random damage: whatever the reader accepts can be used for every key in every state without
// reading outside the file (the sanitizer build watches the reads).
TEST(KeyboardFile, RandomDamageIsReadSafely) {
    const std::vector<uint8_t> good = built_layout_file();
    // With a fixed seed the standard generator gives the same sequence on every run, so a failing
    // round can be repeated.
    std::mt19937 rng(27);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> f = good;
        const int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            // Aim at the fields that size things half of the time.
            std::size_t at = rng() % f.size();
            if (rng() % 2) {
                // Picks one of the six layout records, then one of the eight bytes that start at
                // its dead-key count.
                const std::size_t record = GrKbdHeaderBytes + (rng() % 6) * GrKbdRecordBytes;
                at = record + GrKbdDeadCountOffset + rng() % 8;
            }
            f[at] = uint8_t(rng());
        }
        // About a quarter of the rounds also cut the file, to any length from 0 to one byte less
        // than it had.
        if (rng() % 4 == 0) f.resize(rng() % f.size());
        TestSmartKeyboard kb;
        // Refusal is a good outcome here; only files that were accepted go on to be used.
        if (!kb.parseLayouts(f)) continue;
        for (std::size_t l = 0; l < kb.layoutCount(); ++l) {
            kb.selectLayout(l);
            // The 256 bytes are 128 key numbers as press and as release. Nothing clears the
            // keyboard between them, so modifiers, locks and pending accents from earlier bytes
            // carry over and bring in further states.
            for (int b = 0; b < 256; ++b)
                for (int dead_then = 0; dead_then < 2; ++dead_then) {
                    GrKeyEvent e;
                    kb.translate(e, uint8_t(b));
                    // The second byte is either the same one again or Space, so an accent left
                    // pending by the first is followed both by its own key and by the key that
                    // ends it.
                    kb.translate(e, uint8_t(dead_then ? Space : b));
                    // Whatever the file says, no event carries a NUL character as text.
                    for (int t = 0; t < e.textCount; ++t)
                        ASSERT_NE(e.text[t], 0);
                }
        }
    }
}

} // namespace
