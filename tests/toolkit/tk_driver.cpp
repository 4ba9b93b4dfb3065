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
// be decoded or written, 2 wrong usage or an unreadable script.
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_png.h"
#include "tests/toolkit/tk_script.h"
#include "tests/toolkit/tk_script_main.h"
#include "toolkit/FXObject.h"
#include "toolkit/FXSettings.h"
#include "toolkit/fxfilematch.h"
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"
#include "tests/support/driver_args.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: tk-driver hash TEXT | accel TEXT | classes | match PATTERN NAME [FLAGS] | "
                         "settings FILE | settings-copy IN OUT | png-copy IN.png OUT.png | run SCRIPT\n"
                         "script commands:\n");
    for (const TkScriptCommand* command : tk_script_commands())
        std::fprintf(stderr, "  %s %s\n", command->name.c_str(), command->usage.c_str());
    return 2;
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

// Reads a settings file with every value marked, so that all of them are written back. What is
// no settings file (a folder, a FIFO, a device, a giant) is said as such.
bool read_settings(FXSettings& settings, const char* file) {
    const std::string problem = driver_input_problem(file, INPUT_LIMIT_SETTINGS);
    if (problem.empty() && settings.parseFile(FXWString(file, "UTF-8"), TRUE)) return true;
    std::fprintf(stderr, "tk-driver: %s\n", problem.empty() ? ("cannot read " + std::string(file)).c_str() : problem.c_str());
    return false;
}

bool parse_flags(const char* text, FXuint& flags) {
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text, &end, 0);
    if (!*text || *end || errno || value > 0xFFFFFFFFul || text[0] == '-') return false;
    flags = FXuint(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "hash") == 0 && argc == 3) {
        FXWString text(argv[2], "UTF-8");
        std::printf("%u\n", fxstrhash(text.text()));
        return 0;
    }
    if (std::strcmp(command, "accel") == 0 && argc == 3) {
        FXWString text(argv[2], "UTF-8");
        std::printf("0x%x\n", fxparseaccel(text));
        return 0;
    }
    if (std::strcmp(command, "classes") == 0 && argc == 2) {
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
    if (std::strcmp(command, "match") == 0 && (argc == 4 || argc == 5)) {
        FXuint flags = 0;
        if (argc == 5 && !parse_flags(argv[4], flags)) return usage();
        std::printf("%s\n", fxfilematch(FXWString(argv[2], "UTF-8"), FXWString(argv[3], "UTF-8"), flags) ? "true"
                                                                                                   : "false");
        return 0;
    }
    if (std::strcmp(command, "settings") == 0 && argc == 3) {
        FXSettings settings;
        if (!read_settings(settings, argv[2])) return 1;
        std::printf("%s\n", settings_json(settings).c_str());
        return 0;
    }
    if (std::strcmp(command, "settings-copy") == 0 && argc == 4) {
        FXSettings settings;
        if (!read_settings(settings, argv[2])) return 1;
        // A store without sections writes no file; the copy of an empty file is still a file.
        FILE* out = settings.no() == 0 ? fxwfopen_output(FXWString(argv[3], "UTF-8")) : nullptr;
        if (out) std::fclose(out);
        if ((settings.no() == 0 && !out) || !settings.unparseFile(FXWString(argv[3], "UTF-8"))) {
            std::fprintf(stderr, "tk-driver: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (std::strcmp(command, "run") == 0 && argc == 3) return tk_run_script(argv[2]);
    if (std::strcmp(command, "png-copy") == 0 && argc == 4) return tk_png_copy(argv[2], argv[3]);
    return usage();
}
