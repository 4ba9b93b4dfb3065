/*
 * Keeps settings as text in a two-level dictionary: each section name leads to an FXStringDict of
 * keys and values. Reading a file joins its pieces into whole lines and hands them to parseLine,
 * which stores entries in the section last opened by a header. Writing a file goes the other way
 * and emits only entries that carry a mark, with values escaped in the form the parser undoes. The
 * typed readers convert the stored text on each call and fall back to the caller's default, while
 * the typed writers format their value and share writeEntry, which marks the entry and sets
 * modified_.
 */
#include "toolkit/FXSettings.h"

#include "files/regular_input.h"

#include "toolkit/fxcolornames.h"
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Pieces in which lines are read; a longer line is put together from several.
constexpr FXint line_piece = 2000;
// Both limits are inclusive, since the parser complains only once a name has grown past them.
// Blanks before the '=' count towards the key's length, as they are trimmed afterwards.
constexpr size_t max_section_name = 200;
constexpr size_t max_key_name = 199;

// A fixed ASCII set, so parsing does not depend on the locale as std::isspace would.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool section_char(char c) {
    return is_alnum(c) || c == '_' || c == '-' || c == '.' || c == ' ';
}

// Slash, backslash and colon are allowed on top of the section characters, so a path can serve as
// a key. '=' cannot be part of a key because it ends it.
bool key_char(char c) {
    return is_alnum(c) || c == '_' || c == '-' || c == '.' || c == ' ' || c == '/' || c == '\\' || c == ':';
}

// One UTF-8 sequence starting at s[p] (a byte of 0x80 or more): the code point and its length,
// or 0 when the bytes are not one. Surrogates are taken, so a lone one written out comes back.
int utf8_sequence(const std::string& s, size_t p, UChar32& cp) {
    unsigned char lead = FXuchar(s[p]);
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (!length || p + size_t(length) > s.size()) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
    cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char c = FXuchar(s[p + size_t(i)]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. An overlong form is
    // refused by it: E0 80 AF decodes to 0x2F, which is below 0x800.
    static const UChar32 smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF) return 0;
    return length;
}

int hex_digit_value(char c) {
    // Any character counts: those below ':' by their distance from '0', the rest as upper-case
    // letters from 'A' = 10.
    return c < ':' ? c - '0' : std::toupper(FXuchar(c)) - 55;
}

// The quoted value starting after its opening quote at s[p]; FALSE when the line ends inside it.
bool parse_quoted(const std::string& s, size_t p, FXWString& value) {
    // Each pass takes one character, one escape or one UTF-8 sequence. The line still carries its
    // newline, so reaching that or the end of the text means the closing quote is absent; `value`
    // may then be partly filled, and parseLine drops it.
    for (;;) {
        if (p >= s.size() || s[p] == '\n') return false;
        char c = s[p++];
        if (c == '"') return true;
        if (c == '\\') {
            if (p >= s.size() || s[p] == '\n') return false;
            char e = s[p++];
            switch (e) {
            case 'a': value.append(UChar(7)); break;
            case 'b': value.append(UChar(8)); break;
            case 'f': value.append(UChar(12)); break;
            case 'n': value.append(UChar(10)); break;
            case 'r': value.append(UChar(13)); break;
            case 't': value.append(UChar(9)); break;
            case 'v': value.append(UChar(11)); break;
            case 'x': {
                // Exactly two characters belong to a hex escape, and both must be there before the
                // line ends.
                if (p + 1 >= s.size() || s[p] == '\n' || s[p + 1] == '\n') return false;
                int v = 16 * hex_digit_value(s[p]) + hex_digit_value(s[p + 1]);
                p += 2;
                // The result is one unit of 8 bits: \xE9 gives 14 * 16 + 9 = 233. Escaped bytes
                // are not joined as UTF-8, so \xC3\xA9 stays two units, which is what escapeValue
                // relies on for units up to 0xFF.
                value.append(UChar(v & 0xFF));
                break;
            }
            default: value.append(UChar(FXuchar(e))); break;
            }
            continue;
        }
        UChar32 cp = 0;
        // p has already moved past c, hence p - 1 here and length - 1 when the rest of the
        // sequence is skipped below.
        int length = FXuchar(c) >= 0x80 ? utf8_sequence(s, p - 1, cp) : 0;
        if (length) {
            value.append(cp);
            p += size_t(length - 1);
        } else {
            // A byte that starts no valid sequence is taken as the unit of the same value, so a
            // lone 0xE9 reads as U+00E9 and the line is not rejected.
            value.append(UChar(FXuchar(c)));
        }
    }
}

// Has no one-byte form, so cp must be 0x80 or more; escapeValue calls it only above 0xFF. 0x20AC
// comes out as E2 82 AC. Surrogates are not refused, and utf8_sequence takes them back.
void append_utf8(std::string& out, UChar32 cp) {
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    }
    out += char(0x80 | (cp & 0x3F));
}

} // namespace

// Gives the narrow text used for file names in warnings and for section and key names in the
// written file. The converted buffer is owned here and freed after copying; a null result becomes
// an empty string.
std::string FXSettings::narrowName(const FXWString& name) {
    char* converted = nullptr;
    fxcodepagedup(converted, name.text(), nullptr);
    std::string out = converted ? converted : "";
    delete[] converted;
    return out;
}

FXSettings::FXSettings() = default;

FXSettings::~FXSettings() {
    // The base destructor can no longer reach this class's deleteData.
    FXDict::clear();
}

// A section starts as an empty dictionary whatever data is passed, which is why the insert calls
// in this class hand over a null pointer.
void* FXSettings::createData(const void*) {
    return new FXStringDict;
}

// The cast is needed for the FXStringDict destructor to run; deleting through void* would be
// undefined.
void FXSettings::deleteData(void* data) {
    delete static_cast<FXStringDict*>(data);
}

// ---------------------------------------------------------------------------------------------
// File operations

// A settings file is read only when it is a regular file of a sane size: a FIFO would hold the
// program before its first window, a device or a giant would never end.
void FXSettings::openRead(void*& handle, const FXWString& filename) {
    handle = fxwfopen_input(filename, FXlong(INPUT_LIMIT_SETTINGS));
}

// Written only into a folder no other user controls, never through a link or into a FIFO.
void FXSettings::openWrite(void*& handle, const FXWString& filename) {
    handle = fxwfopen_output(filename);
}

// Reads one line or the part of it that fits, keeping its newline. `next` returns a negative
// number at the end of input. With size 5, "abcdefg" and a newline come back as "abcd" and then
// "efg" plus the newline. The result is FALSE only when nothing was read, so an empty buffer with
// TRUE does not mean the end.
FXbool FXSettings::takeLine(char* buffer, FXint size, void* handle, int (*next)(void*), FXbool dropReturns) {
    if (size <= 0) return FALSE;
    FXint count = 0;
    bool any = false;
    while (count < size - 1) {
        int c = next(handle);
        if (c < 0) break;
        any = true;
        if (c == '\r' && dropReturns) continue;
        if (c == '\0') {
            // A NUL would cut the C string short, so the rest of the line is dropped, but its
            // newline is kept. Without that newline parseFile would join the next line to this
            // one.
            while (c >= 0 && c != '\n')
                c = next(handle);
            if (c == '\n') buffer[count++] = '\n';
            break;
        }
        buffer[count++] = char(c);
        if (c == '\n') break;
    }
    buffer[count] = '\0';
    return any ? TRUE : FALSE;
}

FXbool FXSettings::readLine(char* buffer, FXint size, void* handle) {
    // getc returns bytes as non-negative numbers, so bytes of 0x80 and more are not mistaken for
    // the end. Carriage returns are kept: the parser skips them as white space or ends an unquoted
    // value at them.
    return takeLine(
        buffer, size, handle, [](void* file) { return std::getc(static_cast<FILE*>(file)); }, FALSE);
}

FXbool FXSettings::closeFile(void* handle, FXbool reading) {
    FILE* file = static_cast<FILE*>(handle);
    if (reading) {
        std::fclose(file);
        return TRUE;
    }
    // Settings replace the previous file once written: make sure every byte reached the disk.
    bool ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
    // fclose comes first in the condition so that the file is closed even after an earlier step
    // failed.
    return (std::fclose(file) == 0 && ok) ? TRUE : FALSE;
}

// The result of the write is not looked at here; the stream remembers an error, and closeFile
// reports it through ferror.
void FXSettings::writeText(const char* text, void* handle) {
    std::fputs(text, static_cast<FILE*>(handle));
}

void FXSettings::writeNewline(void* handle) {
    std::fputc('\n', static_cast<FILE*>(handle));
}

// ---------------------------------------------------------------------------------------------
// Reading and writing files

FXbool FXSettings::parseFile(const FXWString& filename, FXbool mark) {
    // TRUE means that the file could be opened and read through. Faulty lines only cause a warning
    // and are skipped, and `mark` decides whether the entries read here are written again by
    // unparseFile.
    void* handle = nullptr;
    openRead(handle, filename);
    if (!handle) return FALSE;
    std::string file = narrowName(filename);
    FXStringDict* section = nullptr;
    char piece[line_piece];
    FXint number = 0;
    std::string line;
    // `piece` is always one read ahead of `line`, and `more` tells whether it holds anything. A
    // last line without a newline therefore still gets parsed after `more` has turned false.
    bool more = readLine(piece, line_piece, handle);
    while (more) {
        // A line longer than one piece is read whole, never taken as several lines.
        line.assign(piece);
        // A line of 4500 characters and its newline arrives as pieces of 1999, 1999 and 503. The
        // empty test must come first, because back() on an empty string is undefined.
        while (more && (line.empty() || line.back() != '\n')) {
            more = readLine(piece, line_piece, handle);
            if (more) line.append(piece);
        }
        if (more) more = readLine(piece, line_piece, handle);
        parseLine(line, section, file.c_str(), ++number, mark);
    }
    closeFile(handle, TRUE);
    return TRUE;
}

// `section` is both input and output: a header sets it, and the entries on later lines go into it.
// `file` and `number` serve only the warnings.
void FXSettings::parseLine(const std::string& s, FXStringDict*& section, const char* file, FXint number,
                           FXbool mark) {
    size_t p = 0;
    while (p < s.size() && is_space(s[p]))
        ++p;
    if (p == s.size() || s[p] == '#' || s[p] == ';') return;
    if (s[p] == '[') {
        std::string name;
        // The newline at the end of the line is no section character, so a header cut off before
        // its ']' is refused there. Text after the ']' is ignored.
        for (++p; p < s.size() && s[p] != ']'; ++p) {
            if (!section_char(s[p])) {
                fxwarning("%s:%d: illegal section name.\n", file, number);
                return;
            }
            name += s[p];
            if (name.size() > max_section_name) {
                fxwarning("%s:%d: section name too long.\n", file, number);
                return;
            }
        }
        if (name.empty()) {
            fxwarning("%s:%d: illegal section name.\n", file, number);
            return;
        }
        section = static_cast<FXStringDict*>(insert(FXWString(name.c_str(), "UTF-8"), nullptr, FALSE));
        return;
    }
    std::string key;
    for (; p < s.size() && s[p] != '='; ++p) {
        if (!key_char(s[p])) {
            fxwarning("%s:%d: illegal key name.\n", file, number);
            return;
        }
        key += s[p];
        if (key.size() > max_key_name) {
            fxwarning("%s:%d: key name too long.\n", file, number);
            return;
        }
    }
    // Only blanks are trimmed, so "font size = 12" has the key "font size".
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (key.empty()) {
        fxwarning("%s:%d: illegal key name.\n", file, number);
        return;
    }
    if (!section) {
        fxwarning("%s:%d: settings entry should follow a section.\n", file, number);
        return;
    }
    // Reached only by a last line without a newline; on other lines a missing '=' already fails at
    // the newline as an illegal key character.
    if (p == s.size()) {
        fxwarning("%s:%d: expected FX_C('=') to follow key.\n", file, number);
        return;
    }
    // This may run over the newline as well, so "key=" stores an empty value and does not fail.
    for (++p; p < s.size() && is_space(s[p]);)
        ++p;
    FXWString value;
    if (p < s.size() && s[p] == '"') {
        if (!parse_quoted(s, p + 1, value)) {
            fxwarning("%s:%d: error parsing value.\n", file, number);
            return;
        }
    } else {
        // An unquoted value is a run of visible ASCII and ends at the first blank: "640 wide"
        // gives 640. Bytes of 0x80 and more fail this test whether char is signed or not.
        for (; p < s.size() && s[p] >= 0x21 && s[p] <= 0x7E; ++p)
            value.append(UChar(s[p]));
    }
    section->replace(FXWString(key.c_str(), "UTF-8"), value.text(), mark);
}

// The counterpart of parse_quoted. Anything an unquoted value could not carry, such as a blank, a
// control or a non-ASCII unit, sets `quote`, as does each escape, because escapes are understood
// only inside quotes. C:\a b becomes "C:\\a b", while 640 stays bare.
std::string FXSettings::escapeValue(const FXWString& value) {
    static const char controls[] = "abtnvfr"; // units 7 to 13
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    bool quote = false;
    for (FXint i = 0; i < value.length(); ++i) {
        UChar u = value[i];
        if (u >= 7 && u <= 13) {
            out += '\\';
            // The letters follow the order of the units, so a newline (10) picks index 3, which is
            // 'n'.
            out += controls[u - 7];
            quote = true;
        } else if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
            quote = true;
        } else if (u == ' ') {
            out += ' ';
            quote = true;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0xFF)) {
            // DEL too: an unquoted value ends before it.
            out += "\\x";
            // Both digits are written even for small units, since parse_quoted takes exactly two:
            // 5 becomes \x05.
            out += hex[(u >> 4) & 15];
            out += hex[u & 15];
            quote = true;
        } else if (u > 0xFF) {
            // Beyond 8 bits: as UTF-8, a surrogate pair as the one character it makes.
            UChar32 cp = u;
            // The index moves past the second half here, so a pair is written once: D83D DE00
            // becomes 0x1F600 and four bytes. An unpaired half goes out as three bytes.
            if (U16_IS_LEAD(u) && i + 1 < value.length() && U16_IS_TRAIL(value[i + 1]))
                cp = U16_GET_SUPPLEMENTARY(u, value[++i]);
            append_utf8(out, cp);
            quote = true;
        } else {
            out += char(u);
        }
    }
    return quote ? "\"" + out + "\"" : out;
}

FXbool FXSettings::unparseFile(const FXWString& filename) {
    void* handle = nullptr;
    // The file is opened at the first section, so with no sections no file is touched and the
    // result is TRUE.
    for (FXint s = first(); s < size(); s = next(s)) {
        if (!handle) {
            openWrite(handle, filename);
            if (!handle) return FALSE;
        }
        auto* section = static_cast<FXStringDict*>(data(s));
        bool any = false;
        for (FXint e = section->first(); e < section->size(); e = section->next(e)) {
            // The header waits for the first marked entry, so a section without one leaves no
            // trace in the file.
            if (!section->mark(e)) continue;
            if (!any) {
                writeText(("[" + narrowName(key(s)) + "]").c_str(), handle);
                writeNewline(handle);
                any = true;
            }
            std::string line = narrowName(section->key(e)) + "=" + escapeValue(FXWString(section->data(e)));
            writeText(line.c_str(), handle);
            writeNewline(handle);
        }
        if (any) writeNewline(handle);
    }
    // Failed writes surface only here, so this result must reach the caller before the file is
    // taken as saved.
    if (handle && !closeFile(handle, FALSE)) return FALSE;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Typed access

FXStringDict* FXSettings::findSection(const FXWString& section) const {
    // Null when there is no such section. The readers use this so that a lookup does not create
    // sections, as insertSection does.
    return static_cast<FXStringDict*>(find(section));
}

// `operation` names the public method in the error text. `key` may be null for a caller that has
// none to check.
FXStringDict* FXSettings::insertSection(const char* operation, const FXWString& section, const FXWString* key) {
    if (section.isEmpty()) fxerror("FXSettings::%s: NULL section argument.\n", operation);
    if (key && key->isEmpty()) fxerror("FXSettings::%s: NULL key argument.\n", operation);
    return static_cast<FXStringDict*>(insert(section, nullptr));
}

namespace {

// The stored text of an entry, or null; checks the arguments like every operation.
#define FX_SETTINGS_LOOKUP(operation)                                                                         \
    if (section.isEmpty()) fxerror("FXSettings::" operation ": NULL section argument.\n");                    \
    if (key.isEmpty()) fxerror("FXSettings::" operation ": NULL key argument.\n");                            \
    FXStringDict* group = findSection(section);                                                                \
    const UChar* stored = group ? group->find(key) : nullptr;

} // namespace

FXWString FXSettings::readStringEntry(const FXWString& section, const FXWString& key, const FXWString& def) {
    // The macro expects parameters called `section` and `key` and leaves `stored` behind, null
    // when either the section or the entry is absent. Renaming the parameters breaks it.
    FX_SETTINGS_LOOKUP("readStringEntry")
    return stored ? FXWString(stored) : def;
}

FXint FXSettings::readIntEntry(const FXWString& section, const FXWString& key, FXint def) {
    FX_SETTINGS_LOOKUP("readIntEntry")
    if (!stored) return def;
    FXbool ok = FALSE;
    // Converted in 64 bits first, so that 3000000000 is seen to be out of range and yields the
    // default instead of a truncated number.
    FXlong value = FXWString(stored).toLong(0, &ok);
    return ok && value >= INT32_MIN && value <= INT32_MAX ? FXint(value) : def;
}

FXuint FXSettings::readUnsignedEntry(const FXWString& section, const FXWString& key, FXuint def) {
    FX_SETTINGS_LOOKUP("readUnsignedEntry")
    if (!stored) return def;
    FXWString text(stored);
    FXbool ok = FALSE;
    FXulong value = text.toULong(0, &ok);
    // strtoul takes "-1" as the largest number; a setting that says -1 is no unsigned number.
    return ok && value <= UINT32_MAX && text.indexOf(UChar('-')) < 0 ? FXuint(value) : def;
}

FXdouble FXSettings::readRealEntry(const FXWString& section, const FXWString& key, FXdouble def) {
    FX_SETTINGS_LOOKUP("readRealEntry")
    if (!stored) return def;
    FXdouble value = 0;
    // Reads the number at the start of the text and ignores what follows it, so "1.5mm" gives 1.5.
    return fxwsscanf(stored, L"%lf", &value) == 1 ? value : def;
}

FXColor FXSettings::readColorEntry(const FXWString& section, const FXWString& key, FXColor def) {
    FX_SETTINGS_LOOKUP("readColorEntry")
    // A stored text that names no colour (damage, a typing slip) is refused: the default stays.
    FXColor color = def;
    // Returns `def` itself, so the result does not depend on what a failed parse left in `color`.
    if (stored && !fxparsecolor(FXWString(stored), color)) return def;
    return color;
}

#undef FX_SETTINGS_LOOKUP

// The TRUE passed to replace is the mark that makes unparseFile write the entry. modified_ is set
// without comparing with the old value, so storing the same text again counts as a change.
FXbool FXSettings::writeEntry(const char* operation, const FXWString& section, const FXWString& key,
                              const FXWString& value) {
    FXStringDict* group = insertSection(operation, section, &key);
    group->replace(key, value.text(), TRUE);
    modified_ = TRUE;
    return TRUE;
}

FXbool FXSettings::writeStringEntry(const FXWString& section, const FXWString& key, const FXWString& value) {
    return writeEntry("writeStringEntry", section, key, value);
}

FXbool FXSettings::writeIntEntry(const FXWString& section, const FXWString& key, FXint value) {
    return writeEntry("writeIntEntry", section, key, FXWString().format(L"%d", value));
}

FXbool FXSettings::writeUnsignedEntry(const FXWString& section, const FXWString& key, FXuint value) {
    return writeEntry("writeUnsignedEntry", section, key, FXWString().format(L"%u", value));
}

FXbool FXSettings::writeRealEntry(const FXWString& section, const FXWString& key, FXdouble value) {
    // Sixteen significant digits keep common fractions short: 0.1 is stored as "0.1", where
    // seventeen would give 0.10000000000000001.
    return writeEntry("writeRealEntry", section, key, FXWString().format(L"%.16g", value));
}

FXbool FXSettings::writeColorEntry(const FXWString& section, const FXWString& key, FXColor value) {
    return writeEntry("writeColorEntry", section, key, fxnamefromcolor(value));
}

FXbool FXSettings::deleteEntry(const FXWString& section, const FXWString& key) {
    // Goes through insertSection, so the section exists afterwards even if it did not before. An
    // empty section writes no header, so this does not show in the file.
    FXStringDict* group = insertSection("deleteEntry", section, &key);
    group->remove(key);
    modified_ = TRUE;
    return TRUE;
}

FXbool FXSettings::deleteSection(const FXWString& section) {
    if (section.isEmpty()) fxerror("FXSettings::deleteSection: NULL section argument.\n");
    remove(section);
    modified_ = TRUE;
    return TRUE;
}

// Emptying the settings counts as a change. The destructor calls the base version directly and so
// leaves modified_ alone.
FXbool FXSettings::clear() {
    FXDict::clear();
    modified_ = TRUE;
    return TRUE;
}

FXbool FXSettings::existingSection(const FXWString& section) {
    if (section.isEmpty()) fxerror("FXSettings::existingSection: NULL section argument.\n");
    return findSection(section) ? TRUE : FALSE;
}

FXbool FXSettings::existingEntry(const FXWString& section, const FXWString& key) {
    if (section.isEmpty()) fxerror("FXSettings::existingEntry: NULL section argument.\n");
    if (key.isEmpty()) fxerror("FXSettings::existingEntry: NULL key argument.\n");
    FXStringDict* group = findSection(section);
    // Tests whether an entry was found and not what its text says, so whether the value can be
    // read as a number or colour plays no part.
    return group && group->find(key) ? TRUE : FALSE;
}
