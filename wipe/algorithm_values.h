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

// A pattern's bytes as a value gives them: one byte (a number from 0 to 255), or a list of
// elements separated by ':'. A list's element is a number from -255 to 255 or nothing: the compact
// form the file is written in when the usual one would be too long counts negative bytes down from
// 256 (-1 is 0xFF) and leaves zeros out. False for anything else (a word, a bad digit, a number no
// byte holds): such a value is no pattern, and a line that gives it is refused. An empty value is
// the zero byte, as it always was.
bool read_pattern_bytes(std::string_view text, std::vector<uint8_t>& bytes);

// ASCII letters compared without regard to case.
bool equals_nocase(std::string_view a, std::string_view b);
// prefix is a beginning of word (the empty text is a beginning of every word).
bool is_prefix_nocase(std::string_view prefix, std::string_view word);
