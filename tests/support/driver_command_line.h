// The test drivers' command lines, read alike by each of them before it does anything: `--help`
// (or `-h`) prints the usage on the output stream and ends well; an option the command does not
// know, an option without its value or with an empty one, an option given twice and an operand
// too many or too few are refused with the reason and the usage on the error stream, and the
// driver's status for a bad command line. `--` ends the options, so that an operand starting with
// '-' can follow; right after an option that takes a value, `--` says that the word after it is
// that value, whatever it starts with (`--label -- -x`), while an option word or a lone `--` there
// is no value but a value left out, refused as such. A lone `-` is an operand (standard input),
// and so is a word of '-' and a digit (`-1`): no option is named so, and a number with a sign is
// better refused as the number it is.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

struct driver_usage {
    const char* program; // named in refusals: "da-driver", "da-driver wipe"
    const char* text;    // the usage, ending with a line end
    int refusal_status;  // the exit status of a bad command line
};

// Prints the usage and ends well: asked for, it is no mistake.
[[noreturn]] inline void driver_print_usage(const driver_usage& usage) {
    std::fputs(usage.text, stdout);
    std::exit(0);
}

// Refuses the command line: the reason, then the usage, on the error stream.
[[noreturn]] inline void driver_refuse(const driver_usage& usage, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n%s", usage.program, why.c_str(), usage.text);
    std::exit(usage.refusal_status);
}

// Whether the word stands for an option: '-' and then anything but a digit.
inline bool driver_option_word(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

struct driver_option {
    const char* name; // "--disk"
    bool takes_value = true;
    // Where an empty value means something (an empty label blanks a label's), it is taken.
    bool empty_allowed = false;
};

struct driver_operands {
    size_t least = 0;
    size_t most = 0;
    // Operands are paths and names by default, where an empty word is a mistake.
    bool empty_allowed = false;
};

class driver_command_line {
public:
    // Reads argv[first] on against the command's options and operands; refuses (or prints the
    // usage and ends) as the head of this file says. Returns only for a command line read well.
    driver_command_line(const driver_usage& usage, int argc, char** argv, int first,
                        const std::vector<driver_option>& options, driver_operands operands = {})
        : usage_(usage) {
        bool ended = false;
        for (int i = first; i < argc; ++i) {
            const std::string word = argv[i];
            if (ended || !driver_option_word(word)) {
                if (word.empty() && !operands.empty_allowed) driver_refuse(usage, "an operand is empty");
                operands_.push_back(word);
                if (operands_.size() > operands.most)
                    driver_refuse(usage, "too many operands (from " + word + " on)");
                continue;
            }
            if (word == "--") {
                ended = true;
                continue;
            }
            if (word == "--help" || word == "-h") driver_print_usage(usage);
            const driver_option* known = nullptr;
            for (const driver_option& option : options)
                if (word == option.name) known = &option;
            if (!known)
                driver_refuse(usage, "unknown option " + word + " (a path starting with '-' goes after --)");
            if (values_.count(word)) driver_refuse(usage, word + " is given twice");
            if (!known->takes_value) {
                values_[word] = "";
                continue;
            }
            // An option word or a lone `--` where the value should stand is no value: the value
            // was left out (`--out --screen` would otherwise write a file named --screen).
            if (i + 1 < argc && std::string(argv[i + 1]) == "--") {
                if (i + 2 >= argc) driver_refuse(usage, word + " lacks its value (-- ends the line)");
                ++i;
            } else if (i + 1 >= argc || driver_option_word(argv[i + 1])) {
                driver_refuse(usage, word + " lacks its value" +
                                         (i + 1 < argc ? std::string(" (") + argv[i + 1] +
                                                             " is an option; a value starting with '-' goes after --)"
                                                       : std::string()));
            }
            const std::string value = argv[++i];
            if (value.empty() && !known->empty_allowed)
                driver_refuse(usage, word + " lacks its value (an empty one was given)");
            values_[word] = value;
        }
        if (operands_.size() < operands.least) driver_refuse(usage, "missing operands");
    }

    bool has(const std::string& option) const { return values_.count(option) != 0; }
    // The option's value; null when it was not given.
    const char* value(const std::string& option) const {
        const auto found = values_.find(option);
        return found == values_.end() ? nullptr : found->second.c_str();
    }
    const std::vector<std::string>& operands() const { return operands_; }
    // Refuses the command line for a reason found after reading it (a value that does not read).
    [[noreturn]] void refuse(const std::string& why) const { driver_refuse(usage_, why); }

private:
    driver_usage usage_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> operands_;
};

// The command word (argv[1]) for drivers of several commands: --help before any command prints the
// usage; no command at all, or an option in its place, is refused.
inline std::string driver_command(const driver_usage& usage, int argc, char** argv) {
    if (argc < 2) driver_refuse(usage, "no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") driver_print_usage(usage);
    if (driver_option_word(command)) driver_refuse(usage, "unknown option " + command);
    return command;
}
