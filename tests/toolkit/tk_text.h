// Texts in the toolkit's tests: UTF-8 literals as wide strings and back.
#pragma once

#include "toolkit/FXWString.h"

#include <string>

inline FXWString w(const std::string& text) {
    return FXWString(text.c_str(), "UTF-8");
}

inline std::string utf8(const FXWString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}
