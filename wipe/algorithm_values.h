// How the algorithm file reads the values of its key lines: numbers in C notation (decimal, octal
// after a leading 0, hexadecimal after 0x) and byte lists such as 0xAA:0x55. Shared by the file
// reader and by the algorithm's pattern-from-text operation.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct number_value {
    int32_t value = 0;
    // The whole text was a number; an empty text is the number 0.
    bool numeric = true;
};

// Optional leading white space and sign; a value outside 32 bits reads as the nearest bound.
number_value read_number(std::string_view text);

// Elements separated by ':', each read as a number (a non-number reads as 0), each kept as its low
// byte. An empty text is one element.
std::vector<uint8_t> read_byte_list(std::string_view text);

// ASCII letters compared without regard to case.
bool equals_nocase(std::string_view a, std::string_view b);
// prefix is a beginning of word (the empty text is a beginning of every word).
bool is_prefix_nocase(std::string_view prefix, std::string_view word);
