// Catalogue texts filled as the program fills them, for tests that compare a report's words with
// what the catalogue says.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <unicode/fmtable.h>

#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/support/text_support.h"

namespace wipe_catalogue_texts {

// The catalogue and the number formats, loaded once, as the program loads them.
inline bool texts_ready() {
    static const bool ready = [] {
        init_number_formats();
        return load_message_catalogue() == catalogue_status::ok;
    }();
    return ready;
}

// Text `number` filled with the arguments; "" where the catalogue could not be had or lacks it.
inline std::string said(int number, std::initializer_list<icu::Formattable> arguments = {}) {
    if (!texts_ready() || !message_texts[number]) return "";
    const std::vector<icu::Formattable> values(arguments);
    return utf8(format_message(icu::UnicodeString(message_texts[number]), values.data(), int32_t(values.size())));
}

inline icu::Formattable n(uint64_t value) {
    return icu::Formattable(int64_t(value));
}
inline icu::Formattable t(const std::string& text) {
    return icu::Formattable(icu::UnicodeString::fromUTF8(text));
}

} // namespace wipe_catalogue_texts
