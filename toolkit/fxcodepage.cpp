// Conversion between UTF-16 texts and 8-bit texts in ICU code pages. The converters belong to the
// program's one converter registry: opening one is far dearer than converting a short text with
// it, and none is ever closed while someone may still hold it.
#include "toolkit/FXWString.h"

#include <unicode/ucnv.h>

#include "files/shared_converter.h"

UConverter* fxgetconverter(const char* codepage) {
    return shared_converter(codepage);
}

namespace {

// Converts into the caller's buffer by convert (ucnv_fromUChars or ucnv_toUChars); the length the
// whole text needs, or 0 when the code page cannot be opened.
template <typename Out, typename In, typename Convert>
FXint convert_into(Out* destination, FXint capacity, const In* source, FXint length, const char* codepage,
                   Convert convert) {
    if (destination && capacity > 0) destination[0] = 0;
    if (!source) return 0;
    converter_use converter = use_converter(codepage);
    if (!converter) return 0;
    UErrorCode status = U_ZERO_ERROR;
    return convert(converter.get(), destination, capacity, source, length, &status);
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
    converter_use converter = use_converter(codepage);
    // Measured first: a unit can take more than three bytes (escape sequences of the ISO-2022
    // code pages, four-byte GB18030 characters).
    int32_t need = 0;
    if (converter) {
        UErrorCode status = U_ZERO_ERROR;
        need = convert(converter.get(), nullptr, 0, text, -1, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) need = 0;
    }
    Out* out = new Out[size_t(need) + 1];
    out[0] = 0;
    if (need > 0) {
        UErrorCode status = U_ZERO_ERROR;
        convert(converter.get(), out, need + 1, text, -1, &status);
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
