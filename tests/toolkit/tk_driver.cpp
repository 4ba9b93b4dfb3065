// tk-driver: a script front end over the toolkit for tests and for looking at it by hand.
//
//   tk-driver hash TEXT     fxstrhash of the text, in decimal
//   tk-driver accel TEXT    fxparseaccel of the text, as 0x-hex
//   tk-driver classes       the names of every registered class record, as a JSON array
//   tk-driver match PATTERN NAME [FLAGS]
//                           fxfilematch with the numeric flags (default 0): true or false
//   tk-driver settings FILE the sections and entries of a settings file as one JSON object
//                           {"SECTION": {"KEY": "value", ...}, ...}, names in upper case
//   tk-driver settings-copy IN OUT
//                           reads a settings file and writes every entry back into another
//   tk-driver run SCRIPT    runs an application script (tk_script.h) over the display and input
//                           that WIPER_DISPLAY and WIPER_INPUT choose; windows print the messages
//                           they receive as JSON lines
//   tk-driver png-copy IN.png OUT.png
//                           decodes a PNG with fxloadPNG and writes its pixels again with fxsavePNG
//
// Texts arrive as UTF-8; the settings parser's warnings go to the error stream. Exit codes: 0
// done, 1 a settings file could not be read or written, a script line failed or a PNG could not
// be decoded or written, 2 wrong usage (an unknown command or option, an operand too many or too
// few, an empty file name or text to hash or parse) or an unreadable script. --help prints the usage and exits 0.
#include "tests/support/driver_args.h"
#include "tests/support/driver_command_line.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_png.h"
#include "tests/toolkit/tk_script.h"
#include "tests/toolkit/tk_script_main.h"
#include "toolkit/FXObject.h"
#include "toolkit/FXSettings.h"
#include "toolkit/fxfilematch.h"
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"
#include "files/regular_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The usage with every script command, made once.
const driver_usage& usage() {
    static const std::string text = [] {
        std::string out = "usage: tk-driver hash TEXT | accel TEXT | classes | match PATTERN NAME [FLAGS] | "
                          "settings FILE | settings-copy IN OUT | png-copy IN.png OUT.png | run SCRIPT\n"
                          "script commands:\n";
        for (const TkScriptCommand* command : tk_script_commands())
            out += "  " + command->name + " " + command->usage + "\n";
        return out;
    }();
    static const driver_usage made{"tk-driver", text.c_str(), 2};
    return made;
}

// The store as one JSON object, sections and keys sorted.
std::string settings_json(FXSettings& settings) {
    std::vector<std::pair<std::string, FXint>> sections;
    for (FXint s = settings.first(); s < settings.size(); s = settings.next(s))
        sections.emplace_back(tk_json_string(settings.key(s)), s);
    std::sort(sections.begin(), sections.end());
    std::string out = "{";
    for (size_t i = 0; i < sections.size(); ++i) {
        auto* section = static_cast<FXStringDict*>(settings.data(sections[i].second));
        std::vector<std::string> entries;
        for (FXint e = section->first(); e < section->size(); e = section->next(e))
            entries.push_back(tk_json_string(section->key(e)) + ":" + tk_json_string(FXWString(section->data(e))));
        std::sort(entries.begin(), entries.end());
        out += (i ? "," : "") + sections[i].first + ":{";
        for (size_t e = 0; e < entries.size(); ++e)
            out += (e ? "," : "") + entries[e];
        out += "}";
    }
    return out + "}";
}

// The driver's settings store. It runs as root too, so a settings file is taken only as root's
// other inputs are (files/regular_input.h): root's or the user's, written by nobody else, reached by
// no link or folder of another user's, a regular file of a sane size; the refusal, in why, names
// the part of the way and why. What it writes goes into text, which the copy puts in place whole.
class TkSettings : public FXSettings {
public:
    std::string why;
    std::string text;

protected:
    void openRead(void*& handle, const FXWString& filename) override {
        handle = nullptr;
        const int fd = open_trusted_input(narrowName(filename), INPUT_LIMIT_SETTINGS, false, &why);
        if (fd < 0) return;
        handle = ::fdopen(fd, "r");
        if (!handle) ::close(fd);
    }
    void openWrite(void*& handle, const FXWString&) override { handle = &text; }
    void writeText(const char* line, void* handle) override { static_cast<std::string*>(handle)->append(line); }
    void writeNewline(void* handle) override { static_cast<std::string*>(handle)->push_back('\n'); }
    FXbool closeFile(void* handle, FXbool reading) override {
        return reading ? FXSettings::closeFile(handle, reading) : TRUE;
    }
};

// Reads a settings file with every value marked, so that all of them are written back. What is
// no settings file (a folder, a FIFO, a device, a giant, another user's) is said as such.
bool read_settings(TkSettings& settings, const std::string& file) {
    if (settings.parseFile(FXWString(file.c_str(), "UTF-8"), TRUE)) return true;
    std::fprintf(stderr, "tk-driver: %s\n", settings.why.empty() ? ("cannot read " + file).c_str() : settings.why.c_str());
    return false;
}

// The match flags the toolkit knows, each a bit.
constexpr uint64_t known_match_flags =
    MATCH_PATHNAME | MATCH_NOESCAPE | MATCH_PERIOD | MATCH_LEADINGDIR | MATCH_CASEFOLD;

} // namespace

int main(int argc, char** argv) {
    const std::string command = driver_command(usage(), argc, argv);
    // The operands each command takes; patterns and names to match may be empty, files and the
    // texts of hash and accel may not (an empty one is a word left out).
    auto operands = [&](size_t least, size_t most, bool texts) {
        return driver_command_line(usage(), argc, argv, 2, {}, {least, most, texts}).operands();
    };
    if (command == "hash") {
        FXWString text(operands(1, 1, false)[0].c_str(), "UTF-8");
        std::printf("%u\n", fxstrhash(text.text()));
        return 0;
    }
    if (command == "accel") {
        FXWString text(operands(1, 1, false)[0].c_str(), "UTF-8");
        std::printf("0x%x\n", fxparseaccel(text));
        return 0;
    }
    if (command == "classes") {
        operands(0, 0, false);
        std::vector<const FXMetaClass*> records = FXClassRegistry::process().records();
        std::vector<std::string> names;
        for (const FXMetaClass* record : records)
            names.push_back(record->getClassName());
        std::sort(names.begin(), names.end());
        std::string out = "[";
        for (size_t i = 0; i < names.size(); ++i)
            // Class names are C++ identifiers: nothing in them needs escaping.
            out += std::string(i ? "," : "") + "\"" + names[i] + "\"";
        std::printf("%s]\n", out.c_str());
        return 0;
    }
    if (command == "match") {
        const std::vector<std::string> words = operands(2, 3, true);
        // Decimal digits alone (a blank, a '+' or 0x is a mistake, not a flag), and only the known
        // bits: another one would be passed over without a word.
        uint64_t flags = 0;
        if (words.size() == 3 && !driver_decimal(words[2].c_str(), flags))
            driver_refuse(usage(), "FLAGS is a whole number, not '" + words[2] + "'");
        if ((flags & ~known_match_flags) != 0)
            driver_refuse(usage(), "FLAGS holds only the bits 1, 2, 4, 8 and 16, not '" + words[2] + "'");
        std::printf("%s\n", fxfilematch(FXWString(words[0].c_str(), "UTF-8"),
                                        FXWString(words[1].c_str(), "UTF-8"), FXuint(flags))
                                ? "true"
                                : "false");
        return 0;
    }
    if (command == "settings") {
        const std::vector<std::string> words = operands(1, 1, false);
        TkSettings settings;
        if (!read_settings(settings, words[0])) return 1;
        std::printf("%s\n", settings_json(settings).c_str());
        return 0;
    }
    if (command == "settings-copy") {
        const std::vector<std::string> words = operands(2, 2, false);
        TkSettings settings;
        if (!read_settings(settings, words[0])) return 1;
        // Put in place whole (the copy of an empty file is still a file), by the way every output
        // of the driver is written: a refusal says the part of the way and why.
        settings.unparseFile(FXWString());
        return tk_write_output(words[1], settings.text) ? 0 : 1;
    }
    if (command == "run") return tk_run_script(operands(1, 1, false)[0].c_str());
    if (command == "png-copy") {
        const std::vector<std::string> words = operands(2, 2, false);
        return tk_png_copy(words[0].c_str(), words[1].c_str());
    }
    driver_refuse(usage(), "unknown command " + command);
}
