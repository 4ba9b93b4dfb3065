/*
 * Looks up catalogue texts by number and fills them as patterns; an out-of-range number or a null
 * entry gives an empty text, returned without formatting.
 */
#include "widgets/fxqtext.h"

#include "files/catalogue.h"
#include "files/formatting.h"

#include <vector>

FXWString fxqtext(int n) {
    const char16_t* text = n >= 0 && n < MESSAGE_COUNT ? message_texts[n] : nullptr;
    return FXWString(text ? text : u"");
}

FXWString fxqformat(int n, std::initializer_list<icu::Formattable> arguments) {
    const FXWString pattern = fxqtext(n);
    if (pattern.isEmpty()) return pattern;
    std::vector<icu::Formattable> values(arguments);
    return format_message(pattern, values.data(), int32_t(values.size()));
}
