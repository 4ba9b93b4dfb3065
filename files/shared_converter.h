// The program's one owner of ICU converters. Every part that converts code pages (file names,
// volume labels, the toolkit's text helpers) takes its converter from here; none opens or closes
// one of its own.
//
// A converter is opened on first need and kept until the process ends, so a pointer handed out
// never dangles. A converter keeps state while it converts: converter_use holds the converter's
// own lock, and everything that converts on more than one thread goes through it.
#pragma once

#include <mutex>

struct UConverter;

enum class converter_style {
    // ICU's own behaviour: substitutes for what the code page lacks.
    plain,
    // For names that must come back byte for byte: a byte the code page cannot read becomes the unit
    // U+F800 + byte, and a character the code page lacks fails the conversion.
    carrying,
};

struct shared_converter_entry;

// Exclusive use of one shared converter while the object lives.
class converter_use {
public:
    converter_use() = default;
    explicit converter_use(shared_converter_entry* entry);

    UConverter* get() const;
    explicit operator bool() const { return get() != nullptr; }
    // Whether the byte (below 0x80) and the unit of the same value convert into each other in this
    // code page. Not so for every ASCII byte: the IBM PC code pages read 0x1A, 0x1C and 0x7F as
    // other characters.
    bool same_as_ascii(unsigned char byte) const;

private:
    shared_converter_entry* entry_ = nullptr;
    std::unique_lock<std::mutex> lock_;
};

// The shared converter of the code page (null or empty: the default code page, ICU's default or
// UTF-8 where that is plain ASCII). A name ICU cannot open gives an empty use; it is remembered,
// not tried again.
converter_use use_converter(const char* name, converter_style style = converter_style::plain);

// Opens a converter of the default code page: ICU's default, or UTF-8 where that is plain ASCII.
// The registry's own opener; the caller owns the result.
UConverter* open_default_converter();

// The converter itself, valid for the rest of the run; null when the code page cannot be opened.
// For callers that convert on one thread only; others use use_converter.
UConverter* shared_converter(const char* name, converter_style style = converter_style::plain);
