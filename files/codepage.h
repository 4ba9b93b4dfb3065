// Conversion between the 16-bit names of the file objects and the 8-bit byte strings of the kernel,
// through one ICU converter for the configured code page.
//
// No byte is lost on the way in: a byte 0x80-0xFF that is not valid in the code page arrives as the
// unit U+F800 + byte (U+F880-U+F8FF), and such a unit always goes back out as that same byte, so a
// name listed from a directory reopens by that same name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The code page of file names, volume labels handed to mount and the network-share helper.
// UTF-8 until something sets it at start-up; set once, before the first conversion.
extern const char* codepage_name;

// The first and last unit that carry a raw byte.
constexpr char16_t CARRIED_FIRST = 0xF880;
constexpr char16_t CARRIED_LAST = 0xF8FF;

// Conversions through the shared converter of one code page with the carrying rule (the converter
// belongs to files/shared_converter.h). Opening it never aborts: a name ICU does not know gives a
// converter whose conversions fail (null), and other converters are not affected. Every byte of the
// code page converts back to itself.
class codepage_converter {
public:
    explicit codepage_converter(const char* name);
    ~codepage_converter();
    codepage_converter(const codepage_converter&) = delete;
    codepage_converter& operator=(const codepage_converter&) = delete;

    bool is_open() const { return is_open_; }
    // NUL-terminated 8-bit text in the code page, or null when a unit cannot be expressed.
    std::unique_ptr<char[]> to_bytes(const char16_t* text) const;
    // NUL-terminated 16-bit text, or null on failure.
    std::unique_ptr<char16_t[]> from_bytes(const char* text) const;

private:
    std::string name_;
    bool is_open_ = false;
};

// New 8-bit NUL-terminated text in the code page, freed by the caller as an array; null when the
// text cannot be expressed. An empty text gives an empty text.
char* to_codepage(const char16_t* text);
// New 16-bit NUL-terminated text, freed by the caller as an array; null on failure.
char16_t* from_codepage(const char* text);

// Owning forms of the two conversions.
std::unique_ptr<char[]> to_codepage_owned(const char16_t* text);
// As to_codepage_owned, but memory that runs out throws std::bad_alloc, for callers that report it
// as FO_MEMORY themselves rather than as a name that does not convert.
std::unique_ptr<char[]> to_codepage_or_throw(const char16_t* text);
std::unique_ptr<char16_t[]> from_codepage_owned(const char* text);

// Equal with ASCII letters folded to upper case and '\' taken as '/' on both sides.
bool same_path_name(const char16_t* a, const char16_t* b);

// Length in units of a NUL-terminated 16-bit text.
size_t wide_length(const char16_t* text);
// A std::u16string copy of a NUL-terminated text; empty for null.
std::u16string wide_string(const char16_t* text);
