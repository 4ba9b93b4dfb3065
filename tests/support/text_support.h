// The toolkit's texts (UTF-16) as UTF-8, for comparing with literals and for failure messages.
#pragma once

#include <string>

#include <unicode/unistr.h>

inline std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The UTF-16 units of a text, for comparing with u"" literals.
inline std::u16string u16(const icu::UnicodeString& text) {
    return std::u16string(text.getBuffer(), size_t(text.length()));
}
