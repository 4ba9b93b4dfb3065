/*
 * Turns key values into numbers and bytes: the byte-list reader splits the text at its colons and
 * hands each piece to the number reader, whose value counts there only when numeric is set.
 */
#include "wipe/algorithm_values.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

number_value read_number(std::string_view text) {
    number_value result;
    if (text.empty()) return result;
    std::string copy(text); // strtoll needs a terminator
    const char* start = copy.c_str();
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(start, &end, 0);
    // strtoll saturates at 64 bits; the file's numbers are 32-bit and saturate there.
    if (n > INT32_MAX) n = INT32_MAX;
    if (n < INT32_MIN) n = INT32_MIN;
    result.value = int32_t(n);
    // The number must reach the end of the text: "12x" gives the value 12 but is not numeric.
    result.numeric = end != start && *end == '\0';
    return result;
}

bool read_pattern_bytes(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const bool list = text.find(':') != std::string_view::npos;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        const std::string_view element =
            text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
        const number_value n = read_number(element);
        // Only a list may hold negative numbers: "-1" alone is refused, while "-1:" gives 0xFF and
        // then 0 for the empty piece after the colon.
        if (!n.numeric || n.value > 255 || n.value < (list ? -255 : 0)) {
            bytes.clear();
            return false;
        }
        bytes.push_back(uint8_t(n.value));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return true;
}

static char lower(char c) {
    // tolower is undefined for most negative values, which a plain char can have, hence the cast.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool is_prefix_nocase(std::string_view prefix, std::string_view word) {
    return prefix.size() <= word.size() && equals_nocase(prefix, word.substr(0, prefix.size()));
}
