/*
 * Turns the text of helper output into checked records. Each line is first cut at its raw spaces,
 * then every field is unescaped, and only then is it checked, so an escaped space cannot shift the
 * fields and an escaped '/' or control character is still caught. No state is kept between lines,
 * and one refused name discards its whole line, except in the server list, which loses just that
 * word.
 */
#include "files/mounter/helper_lines.h"

#include "files/hex_digit.h"

#include <cctype>

namespace {

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

bool safe_name(std::string_view name) {
    if (!safe_argument(name)) return false;
    if (name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos;
}

bool safe_argument(std::string_view text) {
    if (text.empty() || text.front() == '-') return false;
    // Read as unsigned, so bytes from 0x80 up (UTF-8 names) pass; as negative chars they would
    // count as below 0x20.
    for (unsigned char c : text)
        if (is_control(c)) return false;
    return true;
}

std::string unescape_field(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // The bound keeps both digits inside the field: a cut-off "\x4" at the end is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
            int high = hex_digit(field[i + 2]), low = hex_digit(field[i + 3]);
            if (high >= 0 && low >= 0) {
                out.push_back(char(high * 16 + low));
                // With the loop's own step this passes all four characters. Decoded bytes are not
                // scanned again: "\x5Cx41" gives the text "\x41", not "A".
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::optional<host_line> parse_host_line(std::string_view line) {
    size_t first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    size_t third = line.find(' ', second + 1);
    if (third == std::string_view::npos || third + 2 != line.size()) return std::nullopt;
    host_line h;
    h.address = unescape_field(line.substr(0, first));
    h.name = unescape_field(line.substr(first + 1, second - first - 1));
    h.workgroup = unescape_field(line.substr(second + 1, third - second - 1));
    h.master = line.back() == 'M';
    // Doubled spaces give an empty field, which is refused here. The address may hold a '/', the
    // two names may not.
    if (!safe_argument(h.address) || !safe_name(h.name) || !safe_name(h.workgroup)) return std::nullopt;
    return h;
}

std::optional<browse_line> parse_browse_line(std::string_view line) {
    size_t first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    browse_line b;
    b.name = unescape_field(line.substr(0, first));
    b.workgroup = unescape_field(line.substr(first + 1, second - first - 1));
    // The rest of the line, further spaces included. It is not checked, so it can hold control
    // characters and is no path or argument.
    b.comment = unescape_field(line.substr(second + 1));
    if (!safe_name(b.name) || !safe_name(b.workgroup)) return std::nullopt;
    return b;
}

std::optional<share_line> parse_share_line(std::string_view line) {
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    share_line s;
    s.name = unescape_field(line.substr(0, space));
    s.comment = unescape_field(line.substr(space + 1));
    if (!safe_name(s.name)) return std::nullopt;
    return s;
}

std::vector<std::string> wins_servers(std::string_view line) {
    static constexpr std::string_view marker = "Winsservers:";
    std::vector<std::string> words;
    size_t at = line.find(marker);
    if (at == std::string_view::npos) return words;
    std::string_view rest = line.substr(at + marker.size());
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
        size_t start = i;
        while (i < rest.size() && !std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
        std::string word(rest.substr(start, i - start));
        // White space at the end of the line leaves an empty last word, which is refused here.
        if (safe_argument(word)) words.push_back(word);
    }
    return words;
}
