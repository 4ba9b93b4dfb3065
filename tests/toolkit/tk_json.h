// JSON texts for tk-driver's output.
#pragma once

#include "toolkit/FXWString.h"

#include <cstdio>
#include <string>

// A JSON string of a UTF-16 text: UTF-8, with control characters and lone surrogates escaped.
inline std::string tk_json_string(const FXWString& text) {
    std::string out = "\"";
    for (FXint i = 0; i < text.length(); ++i) {
        UChar32 c = text[i];
        if (U16_IS_LEAD(c) && i + 1 < text.length() && U16_IS_TRAIL(text[i + 1]))
            c = U16_GET_SUPPLEMENTARY(c, text[++i]);
        char escape[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || U_IS_SURROGATE(c)) {
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            out += escape;
        } else {
            FXWString one;
            one.append(c);
            one.toUTF8String(out);
        }
    }
    return out + "\"";
}

// A JSON string of UTF-8 text.
inline std::string tk_json_string(const std::string& text) {
    return tk_json_string(FXWString(text.c_str(), "UTF-8"));
}
