// Compiles the catalogue source (resources/messages.txt) into the binary catalogue the program
// loads at start-up.
//
//   make_catalogue SOURCE OUTPUT
//
// The source has one text per line: the message number, a TAB, the text in UTF-8 (the escapes
// \n, \t and \\ are the only ones). Blank lines and lines starting with '#' are skipped; numbers not listed
// become empty texts. Every fault is reported as SOURCE:LINE: reason, and any fault means no
// output at all: a duplicate or out-of-range number, a malformed line, text that is not UTF-8, a
// text that ICU does not accept as a message pattern, or a narrow entry (a converter name) that is
// not ASCII or names a converter ICU does not know.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/parseerr.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "files/byte_order.h"
#include "files/catalogue.h"

namespace {

struct entry {
    int line = 0;
    std::string text; // UTF-8, escapes resolved
};

class compiler {
public:
    explicit compiler(std::string source) : source_(std::move(source)) {}

    bool read();
    bool write(const std::string& output) const;

private:
    void fault(int line, const std::string& reason) {
        std::cerr << source_ << ":" << line << ": " << reason << "\n";
        ++faults_;
    }
    bool unescape(int line, const std::string& raw, std::string& text);
    void check_text(int line, int number, const std::string& text);

    std::string source_;
    std::map<int, entry> entries_;
    int faults_ = 0;
};

bool compiler::unescape(int line, const std::string& raw, std::string& text) {
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
        ++i;
        if (next == 'n')
            text += '\n';
        else if (next == 't')
            text += '\t';
        else if (next == '\\')
            text += '\\';
        else {
            fault(line, "unknown escape \\" + std::string(next ? 1 : 0, next) + " (only \\n, \\t and \\\\)");
            return false;
        }
    }
    return true;
}

void compiler::check_text(int line, int number, const std::string& text) {
    if (is_narrow_message(number)) {
        for (unsigned char c : text) {
            if (c >= 0x80 || c < 0x20) {
                fault(line,
                      "entry " + std::to_string(number) + " is a converter name and must be printable ASCII");
                return;
            }
        }
        // A comma-separated list of converter names; each must open.
        std::stringstream names(text);
        std::string name;
        while (!text.empty() && std::getline(names, name, ',')) {
            UErrorCode status = U_ZERO_ERROR;
            UConverter* converter = ucnv_open(name.c_str(), &status);
            if (converter) ucnv_close(converter);
            if (U_FAILURE(status) || name.empty())
                fault(line, "ICU knows no converter named \"" + name + "\" (" + u_errorName(status) + ")");
        }
        return;
    }
    icu::UnicodeString wide = icu::UnicodeString::fromUTF8(text);
    // fromUTF8 replaces bad sequences with U+FFFD; converting back reveals them.
    std::string round_trip;
    wide.toUTF8String(round_trip);
    if (round_trip != text) {
        fault(line, "the text is not valid UTF-8");
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    icu::MessageFormat pattern(wide, icu::Locale::getRoot(), where, status);
    if (U_FAILURE(status)) {
        fault(line, std::string("not a valid ICU message pattern (") + u_errorName(status) +
                        " at character " + std::to_string(where.offset) + ")");
    }
}

bool compiler::read() {
    std::ifstream in(source_, std::ios::binary);
    if (!in) {
        std::cerr << source_ << ": cannot be read\n";
        return false;
    }
    std::string raw_line;
    int line = 0;
    while (std::getline(in, raw_line)) {
        ++line;
        if (!raw_line.empty() && raw_line.back() == '\r') raw_line.pop_back();
        if (raw_line.empty() || raw_line[0] == '#') continue;
        size_t tab = raw_line.find('\t');
        std::string digits = raw_line.substr(0, tab);
        if (tab == std::string::npos || digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            fault(line, "expected a message number, a TAB and the text");
            continue;
        }
        int number = std::stoi(digits);
        if (number >= MESSAGE_COUNT) {
            fault(line, "message number " + digits + " is out of range (0-" +
                            std::to_string(MESSAGE_COUNT - 1) + ")");
            continue;
        }
        auto earlier = entries_.find(number);
        if (earlier != entries_.end()) {
            fault(line, "message " + std::to_string(number) + " is already given on line " +
                            std::to_string(earlier->second.line));
            continue;
        }
        std::string text;
        if (!unescape(line, raw_line.substr(tab + 1), text)) continue;
        check_text(line, number, text);
        entries_[number] = {line, text};
    }
    return faults_ == 0;
}

bool compiler::write(const std::string& output) const {
    // The block starts with one 16-bit zero, shared by every empty text of either form.
    std::vector<uint8_t> block(2, 0);
    std::vector<uint32_t> offsets(MESSAGE_COUNT, 0);
    for (const auto& [number, e] : entries_) {
        if (e.text.empty()) continue;
        offsets[number] = uint32_t(block.size());
        if (is_narrow_message(number)) {
            block.insert(block.end(), e.text.begin(), e.text.end());
            block.push_back(0);
            // Keep every UTF-16 text at an even offset.
            if (block.size() % 2) block.push_back(0);
        } else {
            icu::UnicodeString wide = icu::UnicodeString::fromUTF8(e.text);
            for (int32_t i = 0; i < wide.length(); ++i) {
                uint8_t unit[2];
                put_le16(unit, wide.charAt(i));
                block.insert(block.end(), unit, unit + 2);
            }
            block.push_back(0);
            block.push_back(0);
        }
    }
    std::vector<uint8_t> file(MESSAGE_HEADER_SIZE);
    put_le32(file.data(), MESSAGE_COUNT);
    put_le32(file.data() + 4, uint32_t(block.size()));
    for (int n = 0; n < MESSAGE_COUNT; ++n)
        put_le32(file.data() + 8 + 4 * n, offsets[n]);
    file.insert(file.end(), block.begin(), block.end());

    // Written beside the target and renamed, so a failed run never leaves a partial catalogue.
    std::string partial = output + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!out.flush()) {
            std::cerr << output << ": cannot be written\n";
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": cannot be written\n";
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_catalogue SOURCE OUTPUT\n";
        return 2;
    }
    compiler c(argv[1]);
    if (!c.read()) {
        std::remove(argv[2]);
        return 1;
    }
    return c.write(argv[2]) ? 0 : 1;
}
