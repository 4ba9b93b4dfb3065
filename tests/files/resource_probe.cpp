// A small program over the resource code, for tests that must run it as a separate process:
// copied next to (or joined with) an archive of their own making and started from a working
// directory of their choosing. It prints what it found on the standard output.
//
//   resource_probe open NAME...       per name: "NAME: TEXT" (the whole resource) or "NAME: missing";
//                                     "--replace FROM TO" between names puts FROM in TO's place
//   resource_probe catalogue          the load status, then texts 295, 296, 298 and 1124
//   resource_probe catalogue-or-exit the program's start-up path: exit 1 when the catalogue fails
//   resource_probe icu TYPE NAME      where ICU's data comes from, then ICU data item NAME.TYPE
//
// --help prints the usage; a wrong command line is refused with it (exit status 2).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include <unicode/ucnv.h>
#include <unicode/udata.h>

#include "files/catalogue.h"
#include "files/icu_data.h"
#include "files/resource.h"
#include "tests/support/driver_command_line.h"

namespace {

std::string utf8(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) {
        char16_t c = *text;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

constexpr driver_usage usage{"resource_probe",
                             "usage: resource_probe open NAME... (--replace FROM TO between names)\n"
                             "       resource_probe catalogue | catalogue-or-exit | icu TYPE NAME\n",
                             2};

// Whether the word may stand as a name or as a path of --replace: not empty (a name left out) and,
// before `--`, no option word.
void check_open_word(const std::string& word, bool ended, const char* what) {
    if (word.empty()) driver_refuse(usage, std::string(what) + " is empty");
    if (!ended && driver_option_word(word))
        driver_refuse(usage, "unknown option " + word + " (a name starting with '-' goes after --)");
}

int open_names(int count, char** names) {
    // The whole line is read before the first name is opened: the names, and "--replace FROM TO"
    // between them (FROM and TO are paths, never options); `--` ends the options.
    struct step {
        std::string name, from, to;
    };
    std::vector<step> steps;
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        const std::string word = names[i];
        if (!ended && (word == "--help" || word == "-h")) driver_print_usage(usage);
        if (!ended && word == "--") {
            ended = true;
        } else if (!ended && word == "--replace") {
            if (i + 2 >= count) driver_refuse(usage, "--replace needs FROM and TO");
            check_open_word(names[i + 1], false, "--replace's FROM");
            check_open_word(names[i + 2], false, "--replace's TO");
            steps.push_back({std::string(), names[i + 1], names[i + 2]});
            i += 2;
        } else {
            check_open_word(word, ended, "a NAME");
            steps.push_back({word, std::string(), std::string()});
        }
    }
    if (std::none_of(steps.begin(), steps.end(), [](const step& s) { return !s.name.empty(); }))
        driver_refuse(usage, "open needs a NAME");
    for (const step& s : steps) {
        if (s.name.empty()) {
            // The files of a running program change under it, as an update of its archive would.
            if (::rmdir(s.to.c_str()) != 0) ::unlink(s.to.c_str());
            if (::rename(s.from.c_str(), s.to.c_str()) != 0) std::printf("cannot replace %s\n", s.to.c_str());
            continue;
        }
        uint32_t size = 0;
        std::unique_ptr<uint8_t[]> data(load_resource(s.name.c_str(), &size));
        if (data)
            std::printf("%s: %.*s\n", s.name.c_str(), int(size), reinterpret_cast<const char*>(data.get()));
        else
            std::printf("%s: missing\n", s.name.c_str());
    }
    return 0;
}

int catalogue() {
    catalogue_status status = load_message_catalogue();
    std::printf("status: %s\n", catalogue_status_text(status));
    if (status != catalogue_status::ok) return 1;
    for (int n : {295, 296, 298})
        std::printf("%d: %s\n", n, message_text_narrow(n));
    std::printf("1124: %s\n", utf8(message_texts[1124]).c_str());
    return 0;
}

int icu_data(const char* type, const char* name) {
    // Before anything else touches ICU, as the program's start-up does.
    icu_data_source source = install_icu_data();
    std::printf("source: %s\n", source == icu_data_source::resource   ? "resource"
                                : source == icu_data_source::rejected ? "rejected"
                                                                      : "built-in");
    UErrorCode status = U_ZERO_ERROR;
    UDataMemory* item = udata_open(nullptr, type, name, &status);
    if (U_FAILURE(status) || !item) {
        std::printf("item: %s\n", u_errorName(status));
    } else {
        std::printf("item: %s\n", static_cast<const char*>(udata_getMemory(item)));
        udata_close(item);
    }
    // ICU's own data still serves whatever the supplied package lacks.
    status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("ibm-850", &status);
    std::printf("converter: %s\n", u_errorName(status));
    if (converter) ucnv_close(converter);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = driver_command(usage, argc, argv);
    if (command == "open") return open_names(argc - 2, argv + 2);
    if (command == "catalogue" || command == "catalogue-or-exit") {
        driver_command_line(usage, argc, argv, 2, {});
        if (command == "catalogue") return catalogue();
        load_message_catalogue_or_exit();
        std::printf("loaded\n");
        return 0;
    }
    if (command == "icu") {
        const std::vector<std::string> words =
            driver_command_line(usage, argc, argv, 2, {}, {2, 2}).operands();
        return icu_data(words[0].c_str(), words[1].c_str());
    }
    driver_refuse(usage, "unknown command " + command);
}
