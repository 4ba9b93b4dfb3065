// The editor's encodings: two parallel comma-separated lists from the catalogue (the converter
// names as 8-bit text, and the names shown), and the ICU converter of each, opened by de_init.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

// A comma-separated list: a name starts at the first character and after every comma, except that
// a comma at the very end stays part of the last name; an empty text has no names.
template <class Char>
std::vector<std::basic_string<Char>> de_split_list(const std::basic_string<Char>& text);

// Entry i of the 8-bit list or of the display list; empty when there is none (check the count).
std::string de_encoding_name(int32_t i);
std::u16string de_encoding_display(int32_t i);
// Encodings named by both lists.
int32_t de_encoding_count();
// The first index with that name, walking while both lists have an entry; -1 when none.
int32_t de_encoding_by_name(const std::string& name);
int32_t de_encoding_by_display(const std::u16string& name);
// Number of encodings below i whose converter exists and is single-byte (the chooser's position).
int32_t de_encoding_position(int32_t i);
// The default converter name (catalogue text 294).
std::string de_default_encoding();
// Converter i, or none (not opened, or i out of range).
UConverter* de_converter(int32_t i);
// Exactly this one byte through the converter (Latin-1 without one): false when the byte is no
// character by itself (a lead byte, an unassigned code), never a substitute. The converter's
// callback is left as it was.
bool de_decode_byte(UConverter* converter, uint8_t byte, char16_t& unit);
// An 8-bit copy of a text; none (false) when it is empty or holds a character above 127.
bool de_to_ascii(const std::u16string& text, std::string& out);

// Opens one converter per 8-bit name (a failure leaves none); closes them.
void de_open_converters();
void de_close_converters();
