// The layouts of keyboard.kbd against their sources: every key of every shipped layout in every
// plane (plain, Shift, Caps Lock, AltGr, Num Lock on the keypad) gives the key symbol and the
// character that the source names, with names resolved through the X headers' own keysymdef.h;
// every dead-key composition gives what Unicode normalisation (ICU) composes from the base and the
// accent; and some keys checked by hand against well-known keyboards.
#include "gr/key_layout.h"
#include "tests/gr/keyboard_support.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A unicode of 0 sends x_character on to the Latin-1 rule, so 0 must keep meaning "not stated" and
// can never stand for a character.
struct XSymbol {
    uint32_t value = 0;
    uint32_t unicode = 0; // from keysymdef.h's comment; 0 when it names none
};

// The header is parsed once, on the first call, and the map is shared by all later lookups. If it
// cannot be opened the map stays empty, and each x_value call then reports the name it misses.
const std::map<std::string, XSymbol>& x_symbols() {
    static const std::map<std::string, XSymbol> table = [] {
        std::map<std::string, XSymbol> out;
        std::ifstream in(GR_KEYSYMDEF);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#define XK_", 0) != 0) continue;
            // "#define XK_" is 11 characters long, so names are kept without their prefix, which
            // is how the layout source writes them. A line defining XK_eacute as 0x00e9 gives the
            // name "eacute" and the value 0xE9.
            std::istringstream words(line.substr(11));
            std::string name, value;
            words >> name >> value;
            XSymbol s;
            s.value = uint32_t(std::stoul(value, nullptr, 16));
            // The marker is five characters and the four hex digits after it are read, so U+20AC
            // gives 0x20AC. A comment with something else before the U+, such as a bracket, does
            // not match and leaves unicode at 0.
            const auto u = line.find("/* U+");
            if (u != std::string::npos) s.unicode = uint32_t(std::stoul(line.substr(u + 5, 4), nullptr, 16));
            out.emplace(name, s);
        }
        return out;
    }();
    return table;
}

// An unknown name fails the test with the name in the message, but 0 is returned instead of
// reading through the end iterator, so the remaining checks still run.
uint32_t x_value(const std::string& name) {
    auto it = x_symbols().find(name);
    EXPECT_NE(it, x_symbols().end()) << name;
    return it == x_symbols().end() ? 0 : it->second.value;
}

// The character a key symbol types: the Unicode value keysymdef.h states, the Latin-1 range by the
// X rule that those symbols are their own characters, the control characters of the editing keys,
// the keypad's printing characters, and each dead accent as its spacing form.
uint16_t x_character(const std::string& name) {
    // These come before the header lookup because their key symbol values lie outside Latin-1:
    // BackSpace is 0xFF08, so the range rule at the end would give 0 for it rather than 0x08.
    static const std::map<std::string, uint16_t> others = {
        {"BackSpace", 0x08},      {"Tab", 0x09},
        {"Return", 0x0D},         {"KP_Enter", 0x0D},
        {"Escape", 0x1B},         {"Delete", 0x7F},
        {"KP_Multiply", u'*'},    {"KP_Add", u'+'},
        {"KP_Subtract", u'-'},    {"KP_Divide", u'/'},
        {"KP_Decimal", u'.'},     {"dead_acute", 0xB4},
        {"dead_grave", u'`'},     {"dead_circumflex", u'^'},
        {"dead_diaeresis", 0xA8}, {"dead_tilde", u'~'}};
    // SourceKey::plane gives an empty string for a plane the source leaves out, and "-" holds the
    // place of an empty plane before a filled one. Both type nothing.
    if (name.empty() || name == "-") return 0;
    if (auto it = others.find(name); it != others.end()) return it->second;
    // The length test keeps this to a single digit after the prefix: KP_7 gives '7', while longer
    // names such as KP_Home fall through to the header.
    if (name.size() == 4 && name.rfind("KP_", 0) == 0 && name[3] >= '0' && name[3] <= '9')
        return uint16_t(name[3]);
    auto it = x_symbols().find(name);
    if (it == x_symbols().end()) return 0;
    if (it->second.unicode) return uint16_t(it->second.unicode);
    const uint32_t v = it->second.value;
    // By value alone only the two printable Latin-1 ranges are characters. Shift_L, at 0xFFE1,
    // falls outside them and gives 0, which the tests read as "types nothing".
    return (v >= 0x20 && v <= 0x7E) || (v >= 0xA0 && v <= 0xFF) ? uint16_t(v) : 0;
}

// The layouts as the source file states them, read here independently of the generator.
struct SourceKey {
    // Symbol names in the order plain, Shift, AltGr, AltGr with Shift. The list may be shorter
    // than four, so read it through plane() unless the index is known to exist.
    std::vector<std::string> planes;
    // Set when Caps Lock swaps the plain and Shift planes of this key.
    bool caps = false;
    // The symbol the key gives under Num Lock. The tests take any key where this is not empty as a
    // keypad key.
    std::string numlock;
    std::string plane(std::size_t i) const { return i < planes.size() ? planes[i] : ""; }
};
// Layouts are a vector because their order in the file is itself checked against the keyboard's
// indexes. The dead map goes from an accent's name to its pairs of base and composed symbol names.
struct Source {
    std::vector<std::pair<std::string, std::map<int, SourceKey>>> layouts;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> dead;
};

// Parses the source line by line, with the first word deciding what a line is: a section start, a
// dead-key list, or else a key number followed by its planes and flags. Key lines go to the
// section opened last, so one must be open before the first of them.
const Source& source() {
    static const Source parsed = [] {
        Source out;
        std::map<int, SourceKey> common;
        std::map<int, SourceKey>* target = nullptr;
        std::ifstream in(GR_KEYBOARD_SOURCE);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string head, word;
            if (!(words >> head) || head[0] == '#') continue;
            if (head == "common") {
                target = &common;
            } else if (head == "layout") {
                words >> word;
                // Each layout starts as a copy of the common keys read so far, so the common
                // section has to come first. A later line for the same key number replaces the
                // copied entry whole, planes and flags together.
                out.layouts.emplace_back(word, common);
                // Growing the vector can move its elements, so the pointer is taken afresh right
                // after every insertion.
                target = &out.layouts.back().second;
            } else if (head == "dead") {
                std::string accent;
                words >> accent;
                // Each word is a pair split at its first equals sign: "e=eacute" gives the base
                // "e" and the composed "eacute".
                while (words >> word)
                    out.dead[accent].emplace_back(word.substr(0, word.find('=')),
                                                  word.substr(word.find('=') + 1));
            } else {
                SourceKey key;
                // Words that are not flags become planes in the order they stand. The altgr-caps
                // flag is read over, because no test here combines Caps Lock with AltGr.
                while (words >> word) {
                    if (word == "caps")
                        key.caps = true;
                    else if (word.rfind("numlock=", 0) == 0)
                        key.numlock = word.substr(8);
                    else if (word != "altgr-caps")
                        key.planes.push_back(word);
                }
                (*target)[std::stoi(head)] = key;
            }
        }
        return out;
    }();
    return parsed;
}

// A keyboard with the built layout file loaded. The test keyboard ignores the path argument, so
// the empty string does not matter, and a refused file prints its reason.
struct Loaded {
    TestSmartKeyboard keyboard;
    Loaded() { EXPECT_TRUE(keyboard.loadLayouts("")) << keyboard.refusal(); }
};

// Selecting by name proves that the six names exist; selecting by index and comparing names proves
// that the order matches. The later tests rely on that order when they use one index for both the
// source and the keyboard.
TEST(KeyboardLayouts, ShipsTheSixLayoutsInSourceOrder) {
    Loaded k;
    ASSERT_EQ(k.keyboard.layoutCount(), source().layouts.size());
    for (const char16_t* name : {u"US", u"UK", u"German", u"French", u"Spanish", u"Italian"})
        EXPECT_TRUE(k.keyboard.selectLayout(std::u16string(name)));
    for (std::size_t i = 0; i < source().layouts.size(); ++i) {
        ASSERT_TRUE(k.keyboard.selectLayout(i));
        const std::u16string name = k.keyboard.currentLayout()->name();
        EXPECT_EQ(std::string(name.begin(), name.end()), source().layouts[i].first);
    }
}

// Walks all 128 key numbers rather than just those in the source, so a key the built file has but
// the source lacks is caught too.
TEST(KeyboardLayouts, EveryKeyInEveryPlaneMatchesItsSource) {
    Loaded k;
    for (std::size_t i = 0; i < source().layouts.size(); ++i) {
        const auto& [name, keys] = source().layouts[i];
        ASSERT_TRUE(k.keyboard.selectLayout(i));
        const GrSmartKeyLayout& layout = *k.keyboard.currentLayout();
        for (int n = 0; n < 128; ++n) {
            SCOPED_TRACE(name + " key " + std::to_string(n));
            auto found = keys.find(n);
            // One lookup and its expected results. With clears_alt, translate must also strip Alt
            // and AltGr from the state it was given, because the AltGr character has used them up.
            struct Plane {
                uint32_t state;
                uint32_t keysym;
                uint16_t character;
                bool clears_alt;
            };
            std::vector<Plane> planes;
            if (found == keys.end()) {
                // A key the source does not name must give neither symbol nor character and must
                // leave the state alone, whatever modifiers are set.
                for (uint32_t s : {0u, 1u, 2u, 0x10u, 0x11u, 0x20u, 0x21u})
                    planes.push_back({s, 0, 0, false});
            } else {
                const SourceKey& key = found->second;
                const uint32_t sym = x_value(key.planes[0]);
                const uint16_t plain = x_character(key.plane(0));
                const bool keypad = !key.numlock.empty();
                // A keypad key types nothing with Shift alone, and a key with a single plane types
                // the same with Shift as without it.
                const uint16_t shifted = keypad                  ? 0
                                         : key.planes.size() > 1 ? x_character(key.plane(1))
                                                                 : plain;
                const uint16_t altgr = x_character(key.plane(2)), altgr_shifted = x_character(key.plane(3));
                // The symbol stays that of the plain plane throughout; only the character changes.
                // For a caps key with planes a and A, Caps Lock gives A and Caps Lock with Shift
                // gives a. For a key with 1 and exclam and no caps flag they give 1 and the
                // exclamation mark.
                planes = {{0, sym, plain, false},
                          {GrStateShift, sym, shifted, false},
                          {GrStateCapsLock, sym, key.caps ? shifted : plain, false},
                          {GrStateCapsLock | GrStateShift, sym, key.caps ? plain : shifted, false},
                          {GrStateAlt | GrStateAltGr, sym, altgr, altgr != 0},
                          {GrStateAlt | GrStateAltGr | GrStateShift, sym, altgr_shifted, altgr_shifted != 0}};
                if (keypad) {
                    // Num Lock is what changes a keypad key's symbol as well as its character, and
                    // Shift on top of it brings back the plain plane.
                    planes.push_back({GrStateNumLock, x_value(key.numlock), x_character(key.numlock), false});
                    planes.push_back({GrStateNumLock | GrStateShift, sym, plain, false});
                } else {
                    planes.push_back({GrStateNumLock, sym, plain, false});
                }
            }
            for (const Plane& p : planes) {
                SCOPED_TRACE("state " + std::to_string(p.state));
                uint32_t state = p.state;
                // Starts at a value no plane is expected to give, so a translate that leaves the
                // character unwritten fails even where 0 is expected.
                uint16_t character = 0xFFFF;
                EXPECT_EQ(layout.translate(n, state, character), p.keysym);
                EXPECT_EQ(character, p.character);
                EXPECT_EQ(state, p.clears_alt ? p.state & ~(GrStateAlt | GrStateAltGr) : p.state);
            }
        }
    }
}

// Keys of real keyboards, written down from the keyboards themselves.
TEST(KeyboardLayouts, WellKnownKeys) {
    struct Case {
        const char16_t* layout;
        int key;
        uint32_t state;
        const char* typed; // key symbol name of the character
    };
    // The AltGr cases set GrStateAltGr without GrStateAlt, so they also require that the AltGr bit
    // alone picks the plane.
    const Case cases[] = {
        {u"US", 3, GrStateShift, "at"},
        {u"US", 41, 0, "grave"},
        {u"UK", 3, GrStateShift, "quotedbl"},
        {u"UK", 4, GrStateShift, "sterling"},
        {u"UK", 43, 0, "numbersign"},
        {u"German", 21, 0, "z"},
        {u"German", 44, 0, "y"},
        {u"German", 12, 0, "ssharp"},
        {u"German", 16, GrStateAltGr, "at"},
        {u"German", 18, GrStateAltGr, "EuroSign"},
        {u"German", 39, GrStateShift, "Odiaeresis"},
        {u"French", 16, 0, "a"},
        {u"French", 30, 0, "q"},
        {u"French", 50, 0, "comma"},
        {u"French", 3, 0, "eacute"},
        {u"French", 3, GrStateShift, "2"},
        {u"Spanish", 39, 0, "ntilde"},
        {u"Spanish", 13, 0, "exclamdown"},
        {u"Italian", 39, 0, "ograve"},
        {u"Italian", 40, GrStateShift, "degree"},
    };
    Loaded k;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed));
        ASSERT_TRUE(k.keyboard.selectLayout(std::u16string(c.layout)));
        uint32_t state = c.state;
        uint16_t character = 0;
        k.keyboard.currentLayout()->translate(c.key, state, character);
        EXPECT_EQ(character, x_character(c.typed));
    }
}

// The combining mark of each dead accent, to compose with through Unicode normalisation.
const std::map<std::string, UChar32> combining = {{"dead_grave", 0x300},
                                                  {"dead_acute", 0x301},
                                                  {"dead_circumflex", 0x302},
                                                  {"dead_tilde", 0x303},
                                                  {"dead_diaeresis", 0x308}};

// The key and modifier state that type `name` in a source layout; false when none does.
bool find_key(const std::map<int, SourceKey>& keys, const std::string& name, int& key, uint32_t& state) {
    // Indexed by plane number, so the order must match that of SourceKey::planes.
    const uint32_t states[] = {0, GrStateShift, GrStateAltGr | GrStateAlt,
                               GrStateAltGr | GrStateAlt | GrStateShift};
    // The map runs in ascending key number, so a symbol found on several keys resolves to the
    // lowest one, and there to its first plane. Keypad keys are passed over because their result
    // depends on Num Lock.
    for (const auto& [n, k] : keys)
        for (std::size_t p = 0; p < k.planes.size() && p < 4; ++p)
            if (k.planes[p] == name && k.numlock.empty()) {
                key = n;
                state = states[p];
                return true;
            }
    // Here key and state have not been written, so callers must test the result before using them.
    return false;
}

// Presses the modifiers of `state`, taps the key, releases the modifiers; the key's press event.
GrKeyEvent type(TestSmartKeyboard& k, int key, uint32_t state) {
    // Key 42 is the left Shift and 100 is AltGr. When a shifted base follows a dead key, the
    // keyboard sees Shift go down in between, so the pending accent has to outlast a modifier
    // press.
    if (state & GrStateShift) k.press(42);
    if (state & GrStateAltGr) k.press(100);
    GrKeyEvent e = k.tap(key);
    if (state & GrStateAltGr) k.release(100);
    if (state & GrStateShift) k.release(42);
    return e;
}

TEST(KeyboardLayouts, DeadKeysComposeAsUnicodeDoes) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    Loaded k;
    // Accents a layout does not have are skipped, so without this count the test could pass having
    // checked nothing.
    int dead_keys_seen = 0;
    for (std::size_t i = 0; i < source().layouts.size(); ++i) {
        const auto& [name, keys] = source().layouts[i];
        ASSERT_TRUE(k.keyboard.selectLayout(i));
        for (const auto& [accent, pairs] : source().dead) {
            int dead_key;
            uint32_t dead_state;
            if (!find_key(keys, accent, dead_key, dead_state)) continue;
            ++dead_keys_seen;
            SCOPED_TRACE(name + " " + accent);
            const uint16_t spacing = x_character(accent);
            // The dead key itself types nothing, not even a NUL.
            GrKeyEvent e = type(k.keyboard, dead_key, dead_state);
            EXPECT_EQ(e.textCount, 0);
            // A key has one symbol, its plain plane's, whichever plane the accent is on.
            EXPECT_EQ(e.keysym, x_value(keys.at(dead_key).planes[0]));
            // Without this the accent would still be pending when the first pair presses the dead
            // key again.
            type(k.keyboard, 57, 0); // space ends it with the accent itself
            for (const auto& [base, composed] : pairs) {
                SCOPED_TRACE(base);
                int key;
                uint32_t state;
                // A pair is listed for all layouts, but this one may have no key that types its
                // base.
                if (!find_key(keys, base, key, state)) continue;
                icu::UnicodeString text(UChar32(x_character(base)));
                text.append(combining.at(accent));
                const icu::UnicodeString expected = nfc->normalize(text, status);
                ASSERT_TRUE(U_SUCCESS(status));
                // For e with U+0301, normalisation gives the single unit U+00E9. A pair with no
                // precomposed character would stay two units long and stop the test here.
                ASSERT_EQ(expected.length(), 1);
                // This checks the source's own pair against Unicode; the key presses below then
                // check that the keyboard composes the same character.
                EXPECT_EQ(x_character(composed), expected.charAt(0));
                type(k.keyboard, dead_key, dead_state);
                e = type(k.keyboard, key, state);
                ASSERT_EQ(e.textCount, 1);
                EXPECT_EQ(e.text[0], expected.charAt(0));
            }
            type(k.keyboard, dead_key, dead_state);
            e = type(k.keyboard, 57, 0);
            ASSERT_EQ(e.textCount, 1);
            EXPECT_EQ(e.text[0], spacing);
            // A key that does not compose: the accent, then the key's own character.
            int other;
            uint32_t other_state;
            // No precomposed q exists for any of these accents, so it serves as the key that does
            // not compose.
            ASSERT_TRUE(find_key(keys, "q", other, other_state));
            type(k.keyboard, dead_key, dead_state);
            e = type(k.keyboard, other, other_state);
            ASSERT_EQ(e.textCount, 2);
            EXPECT_EQ(e.text[0], spacing);
            EXPECT_EQ(e.text[1], u'q');
            // Nothing is left pending.
            e = type(k.keyboard, other, other_state);
            ASSERT_EQ(e.textCount, 1);
            EXPECT_EQ(e.text[0], u'q');
        }
    }
    // Counts layout and accent together, so the same accent on two layouts counts twice.
    EXPECT_GE(dead_keys_seen, 7);
}

} // namespace
