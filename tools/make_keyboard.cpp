// Compiles the keyboard layout sources (resources/keyboard_layouts.txt) into "keyboard.kbd".
//
//   make_keyboard KEYSYMDEF.H SOURCES OUTPUT
//
// Key symbol names are resolved through the X protocol's keysymdef.h; a name's character is the
// Unicode character that file gives it, the Latin-1 value itself, or, for the few keys that type a
// control character or a keypad character, the value below. Every layout is checked against the
// file format's limits (16-bit symbols and characters, 8-unit names, 127 dead-key tables) and a
// dead key's character may not also be typed plainly in the same layout, since the file tells dead
// keys apart by their character alone. The finished file is checked with the reader's own check.
#include "files/byte_order.h"
#include "gr/keyboard_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Character 0 means that the key types nothing: Shift_L, for example, gets a keysym but no
// character. Both values are held in 32 bits as the header gives them; the 16-bit limit is applied
// in lookup.
struct Symbol {
    uint32_t keysym = 0;
    uint32_t character = 0;
};

// Keyed by the name without its XK_ prefix. read_keysyms must fill the map before the first
// lookup; after that nothing changes it, so references into it stay valid.
std::map<std::string, Symbol> symbols;

// Being noreturn, it lets callers use an iterator or pointer straight after the test that calls
// it.
[[noreturn]] void die(const std::string& what) {
    std::cerr << "make_keyboard: " << what << "\n";
    std::exit(1);
}

void read_keysyms(const char* path) {
    std::ifstream in(path);
    if (!in) die(std::string("cannot read ") + path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string define, name, value;
        if (!(words >> define >> name >> value) || define != "#define" || name.rfind("XK_", 0) != 0) continue;
        Symbol s;
        s.keysym = uint32_t(std::strtoul(value.c_str(), nullptr, 16));
        // The search starts at the value, so only text from there on can supply the character.
        // Without a "U+" the keysym itself serves if it lies in a printable Latin-1 range;
        // otherwise the character stays 0.
        const std::size_t u = line.find("U+", line.find(value));
        if (u != std::string::npos)
            s.character = uint32_t(std::strtoul(line.c_str() + u + 2, nullptr, 16));
        else if ((s.keysym >= 0x20 && s.keysym <= 0x7E) || (s.keysym >= 0xA0 && s.keysym <= 0xFF))
            s.character = s.keysym;
        symbols.emplace(name.substr(3), s); // the first definition of a name holds
    }
    // Keys whose character keysymdef.h does not give.
    const std::pair<const char*, uint32_t> extra[] = {{"BackSpace", 8},     {"Tab", 9},
                                                      {"Return", 13},       {"Escape", 27},
                                                      {"Delete", 127},      {"KP_Enter", 13},
                                                      {"KP_Multiply", '*'}, {"KP_Add", '+'},
                                                      {"KP_Subtract", '-'}, {"KP_Divide", '/'},
                                                      {"KP_Decimal", '.'},  {"dead_grave", 0x60},
                                                      {"dead_acute", 0xB4}, {"dead_circumflex", 0x5E},
                                                      {"dead_tilde", 0x7E}, {"dead_diaeresis", 0xA8}};
    for (const auto& [name, character] : extra) {
        auto it = symbols.find(name);
        if (it == symbols.end()) die(std::string("keysymdef.h lacks ") + name);
        it->second.character = character;
    }
    // KP_7, for example, gets the character '7' (0x37), while its keysym stays the keypad's own.
    for (char d = '0'; d <= '9'; ++d) {
        auto it = symbols.find(std::string("KP_") + d);
        if (it == symbols.end()) die("keysymdef.h lacks the keypad digits");
        it->second.character = uint32_t(d);
    }
}

// Every symbol named in the layout source passes through here, which is why callers can cast
// keysym and character to uint16_t without loss. A symbol too large for 16 bits is an error only
// when the source names it; keysymdef.h may hold any number of them.
const Symbol& lookup(const std::string& name, int line) {
    auto it = symbols.find(name);
    if (it == symbols.end()) die("line " + std::to_string(line) + ": unknown key symbol " + name);
    if (it->second.keysym > 0xFFFF || it->second.character > 0xFFFF)
        die("line " + std::to_string(line) + ": " + name + " does not fit 16 bits");
    return it->second;
}

// One key's entry, nearly as it is written to the file. On a numlock= key altgr and altgr_shifted
// hold no AltGr characters but the character and the keysym of the Num Lock symbol. The names run
// parallel to the planes given in the source, with an empty string for "-".
struct Key {
    bool defined = false;
    uint16_t keysym = 0, plain = 0, shifted = 0, altgr = 0, altgr_shifted = 0;
    uint8_t flags = 0, altgr_flags = 0;
    std::vector<std::string> names; // the plane names, for dead keys
};

// The keys are stored by value, so copying a Layout gives an independent set of them.
struct Layout {
    std::string name;
    Key keys[GrKbdKeys];
};

// Reads the rest of a key line: up to four planes in the order plain, shifted, AltGr, AltGr with
// Shift, with flag words allowed anywhere between them. "KP_Home numlock=KP_7" gives KP_Home's
// keysym, no plain character, altgr '7' and altgr_shifted the keysym of KP_7.
Key parse_key(std::istringstream& words, int line) {
    Key key;
    key.defined = true;
    std::vector<uint16_t> planes;
    std::string word;
    while (words >> word) {
        if (word == "caps") {
            key.flags |= GrKbdCapsFlag;
        } else if (word == "altgr-caps") {
            key.altgr_flags |= GrKbdCapsFlag;
        } else if (word.rfind("numlock=", 0) == 0) {
            const Symbol& s = lookup(word.substr(8), line);
            key.flags |= GrKbdKeypadFlag;
            key.altgr = uint16_t(s.character);
            key.altgr_shifted = uint16_t(s.keysym);
        } else if (planes.size() == 4) {
            die("line " + std::to_string(line) + ": more than four planes");
        } else if (word == "-") {
            // The first plane also supplies the key's keysym, so it cannot be left out; a later
            // "-" stores 0, no character.
            if (planes.empty()) die("line " + std::to_string(line) + ": a key needs a symbol");
            planes.push_back(0);
            key.names.push_back("");
        } else {
            const Symbol& s = lookup(word, line);
            if (planes.empty()) key.keysym = uint16_t(s.keysym);
            planes.push_back(uint16_t(s.character));
            key.names.push_back(word);
        }
    }
    if (planes.empty()) die("line " + std::to_string(line) + ": a key needs a symbol");
    // A third or fourth plane would overwrite the two fields that numlock= has filled.
    if ((key.flags & GrKbdKeypadFlag) && planes.size() > 2)
        die("line " + std::to_string(line) + ": a keypad key has no AltGr planes");
    key.plain = planes[0];
    // A key with a single plane types the same character with Shift; write "-" as the second plane
    // for none.
    key.shifted = planes.size() > 1 ? planes[1] : planes[0];
    if (planes.size() > 2) key.altgr = planes[2];
    if (planes.size() > 3) key.altgr_shifted = planes[3];
    if (key.flags & GrKbdKeypadFlag) key.shifted = 0; // Shift gives the key's own symbol
    return key;
}

// Writes no terminator: a name of 8 characters fills the field, and a shorter one is followed by
// the zeros the record was created with.
void put_utf16_name(uint8_t* at, const std::string& name, int line) {
    if (name.empty() || name.size() > GrKbdNameUnits)
        die("line " + std::to_string(line) + ": a layout name has 1 to 8 characters");
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (uint8_t(name[i]) > 0x7E) die("line " + std::to_string(line) + ": layout names are ASCII");
        put_le16(at + 2 * i, uint16_t(name[i]));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) die("usage: make_keyboard KEYSYMDEF.H SOURCES OUTPUT");
    read_keysyms(argv[1]);
    std::ifstream in(argv[2]);
    if (!in) die(std::string("cannot read ") + argv[2]);

    Layout common;
    std::map<std::string, std::vector<std::pair<uint16_t, uint16_t>>> dead_tables;
    std::vector<Layout> layouts;
    std::vector<int> layout_lines;
    Layout* target = nullptr;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream words(text);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "common") {
            target = &common;
        } else if (first == "layout") {
            // The layout starts from the common keys read so far; common keys that come later in
            // the source do not reach it.
            Layout next = common;
            if (!(words >> next.name)) die("line " + std::to_string(line) + ": layout without a name");
            layouts.push_back(next);
            layout_lines.push_back(line);
            // push_back may move the earlier layouts, so target is set anew after each one.
            target = &layouts.back();
        } else if (first == "dead") {
            std::string dead, pair;
            if (!(words >> dead) || dead.rfind("dead_", 0) != 0)
                die("line " + std::to_string(line) + ": a table needs a dead key symbol");
            lookup(dead, line);
            // A dead key may have several lines; their pairs are appended to one table. The
            // current section stays as it is, so key lines after a table still go to it.
            auto& pairs = dead_tables[dead];
            while (words >> pair) {
                const std::size_t eq = pair.find('=');
                if (eq == std::string::npos) die("line " + std::to_string(line) + ": pair without '='");
                // "a=agrave" becomes the pair 0x61, 0xE0: the character typed after the dead key,
                // then the one produced.
                pairs.emplace_back(uint16_t(lookup(pair.substr(0, eq), line).character),
                                   uint16_t(lookup(pair.substr(eq + 1), line).character));
            }
        } else {
            if (!target) die("line " + std::to_string(line) + ": a key before any section");
            char* end = nullptr;
            const long number = std::strtol(first.c_str(), &end, 10);
            if (*end || number < 0 || number >= GrKbdKeys)
                die("line " + std::to_string(line) + ": key numbers are 0 to 127");
            // Replaces the whole entry, so a layout that redefines a common key must repeat its
            // planes and flags.
            target->keys[number] = parse_key(words, line);
        }
    }
    if (layouts.empty() || layouts.size() > 0xFFFF) die("no layouts, or too many");

    // The fixed-size records come first and the dead-key tables are appended behind them. Unset
    // keys and unused bytes stay 0.
    std::vector<uint8_t> file(GrKbdHeaderBytes + layouts.size() * GrKbdRecordBytes, 0);
    put_le16(file.data(), uint16_t(layouts.size()));
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        const Layout& layout = layouts[k];
        // Kept as an offset, since appending tables below can move the file's storage.
        const std::size_t record = GrKbdHeaderBytes + k * GrKbdRecordBytes;
        put_utf16_name(file.data() + record, layout.name, layout_lines[k]);
        // The dead keys of this layout, by character, and every character typed plainly.
        std::map<uint16_t, std::string> dead_keys;
        std::set<uint16_t> typed;
        for (int n = 0; n < GrKbdKeys; ++n) {
            const Key& key = layout.keys[n];
            uint8_t* e = file.data() + record + 2 * GrKbdNameUnits + std::size_t(n) * GrKbdKeyEntryBytes;
            put_le16(e + GrKbdKeySym, key.keysym);
            put_le16(e + GrKbdPlain, key.plain);
            put_le16(e + GrKbdShifted, key.shifted);
            e[GrKbdFlags] = key.flags;
            put_le16(e + GrKbdAltGr, key.altgr);
            put_le16(e + GrKbdAltGrShifted, key.altgr_shifted);
            e[GrKbdAltGrFlags] = key.altgr_flags;
            const uint16_t chars[4] = {key.plain, key.shifted, key.altgr, key.altgr_shifted};
            // Going by names leaves out the characters that numlock= put in the AltGr fields, so
            // these never count as typed plainly.
            for (std::size_t p = 0; p < key.names.size(); ++p) {
                if (!chars[p]) continue;
                if (key.names[p].rfind("dead_", 0) == 0)
                    dead_keys[chars[p]] = key.names[p];
                else if (!(p >= 2 && (key.flags & GrKbdKeypadFlag)))
                    typed.insert(chars[p]);
            }
        }
        if (dead_keys.size() > GrKbdMaxDeadTables) die("layout " + layout.name + " has too many dead keys");
        put_le32(file.data() + record + GrKbdDeadCountOffset, uint32_t(dead_keys.size()));
        // This layout's tables follow one another from the present end of the file, so nothing
        // else may be appended until the loop below is done.
        put_le32(file.data() + record + GrKbdDeadOffsetOffset, uint32_t(file.size()));
        for (const auto& [character, name] : dead_keys) {
            // With dead_acute (0xB4) in a layout, a key that types the plain acute, also 0xB4,
            // stops the run.
            if (typed.count(character))
                die("layout " + layout.name + ": the character of " + name + " is also typed plainly");
            auto it = dead_tables.find(name);
            if (it == dead_tables.end()) die("layout " + layout.name + ": no table for " + name);
            const std::size_t at = file.size();
            const std::size_t bytes = GrKbdDeadHeaderBytes + it->second.size() * GrKbdPairBytes;
            file.resize(at + bytes, 0);
            // A table's header holds its size in bytes including the header, the dead character at
            // 4 and the number of pairs at 8.
            put_le32(file.data() + at, uint32_t(bytes));
            put_le16(file.data() + at + 4, character);
            put_le32(file.data() + at + 8, uint32_t(it->second.size()));
            for (std::size_t i = 0; i < it->second.size(); ++i) {
                put_le16(file.data() + at + GrKbdDeadHeaderBytes + GrKbdPairBytes * i, it->second[i].first);
                put_le16(file.data() + at + GrKbdDeadHeaderBytes + GrKbdPairBytes * i + 2,
                         it->second[i].second);
            }
        }
    }
    std::vector<GrKbdLayoutSpan> spans;
    std::string why;
    // Runs before the output is opened, so a result that fails the check leaves an existing file
    // untouched.
    if (!GrCheckKeyboardFile(file.data(), file.size(), spans, why))
        die("the result does not pass the check: " + why);

    // fclose is tested too, because buffered bytes may fail to reach the disk only then.
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0)
        die(std::string("cannot write ") + argv[3]);
    return 0;
}
