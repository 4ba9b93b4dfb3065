// Conversion between UTF-16 texts and 8-bit texts in ICU code pages, through a small cache of
// converters: opening a converter is far dearer than converting a short text with it.
#include "toolkit/FXWString.h"

#include <mutex>
#include <string>

#include <unicode/ucnv.h>

namespace {

// One slot for the default code page and one for the last named one. The operation texts of the
// disk engine are also built on its worker thread, so every use holds the lock.
struct converter_cache {
    std::mutex mutex;
    UConverter* default_converter = nullptr;
    UConverter* named_converter = nullptr;
    bool named = false;
    std::string name;
};

// Never destroyed: conversions may still run from other objects' destructors at exit, and the
// system reclaims the converters then anyway.
converter_cache& cache() {
    static converter_cache* c = new converter_cache;
    return *c;
}

UConverter* cached_converter(converter_cache& c, const char* codepage) {
    if (!codepage || !*codepage) {
        if (!c.default_converter) c.default_converter = open_default_converter();
        return c.default_converter;
    }
    if (!c.named || c.name != codepage) {
        if (c.named_converter) ucnv_close(c.named_converter);
        UErrorCode status = U_ZERO_ERROR;
        c.named_converter = ucnv_open(codepage, &status);
        if (U_FAILURE(status) && c.named_converter) {
            ucnv_close(c.named_converter);
            c.named_converter = nullptr;
        }
        // A name that fails is remembered too, so it is not tried again for every text.
        c.name = codepage;
        c.named = true;
    }
    return c.named_converter;
}

} // namespace

UConverter* open_default_converter() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(nullptr, &status);
    if (U_SUCCESS(status) && converter && ucnv_getType(converter) != UCNV_US_ASCII) return converter;
    if (converter) ucnv_close(converter);
    // Plain ASCII is what the "C" locale of a bare boot environment reports; UTF-8 reads every
    // ASCII text the same and loses nothing else.
    status = U_ZERO_ERROR;
    converter = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status)) {
        if (converter) ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

UConverter* fxgetconverter(const char* codepage) {
    converter_cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return cached_converter(c, codepage);
}

namespace {

// Converts into the caller's buffer by convert (ucnv_fromUChars or ucnv_toUChars); the length the
// whole text needs, or 0 when the code page cannot be opened.
template <typename Out, typename In, typename Convert>
FXint convert_into(Out* destination, FXint capacity, const In* source, FXint length, const char* codepage,
                   Convert convert) {
    if (destination && capacity > 0) destination[0] = 0;
    if (!source) return 0;
    converter_cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    UConverter* converter = cached_converter(c, codepage);
    if (!converter) return 0;
    UErrorCode status = U_ZERO_ERROR;
    return convert(converter, destination, capacity, source, length, &status);
}

} // namespace

FXint fxtocodepage(char* destination, FXint capacity, const UChar* source, FXint length,
                   const char* codepage) {
    return convert_into(destination, capacity, source, length, codepage, ucnv_fromUChars);
}

FXint fxfromcodepage(UChar* destination, FXint capacity, const char* source, FXint length,
                     const char* codepage) {
    return convert_into(destination, capacity, source, length, codepage, ucnv_toUChars);
}

namespace {

// A new terminated copy of text converted by convert (ucnv_fromUChars or ucnv_toUChars); empty
// when the code page cannot be opened or the text does not convert.
template <typename Out, typename In, typename Convert>
Out* converted_copy(const In* text, const char* codepage, Convert convert) {
    converter_cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    UConverter* converter = cached_converter(c, codepage);
    // Measured first: a unit can take more than three bytes (escape sequences of the ISO-2022
    // code pages, four-byte GB18030 characters).
    int32_t need = 0;
    if (converter) {
        UErrorCode status = U_ZERO_ERROR;
        need = convert(converter, nullptr, 0, text, -1, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) need = 0;
    }
    Out* out = new Out[size_t(need) + 1];
    out[0] = 0;
    if (need > 0) {
        UErrorCode status = U_ZERO_ERROR;
        convert(converter, out, need + 1, text, -1, &status);
        if (U_FAILURE(status)) out[0] = 0;
    }
    return out;
}

} // namespace

void fxcodepagedup(char*& out, const UChar* text, const char* codepage) {
    out = text ? converted_copy<char>(text, codepage, ucnv_fromUChars) : nullptr;
}

void fxunicodedup(UChar*& out, const char* text, const char* codepage) {
    out = text ? converted_copy<UChar>(text, codepage, ucnv_toUChars) : nullptr;
}
