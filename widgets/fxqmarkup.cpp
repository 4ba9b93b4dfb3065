/*
 * Builds mark-up by copying the arguments into a list, escaping the strings on the way, and
 * formatting the pattern with that list.
 */
#include "widgets/fxqmarkup.h"

#include "files/formatting.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"

#include <vector>

FXWString markupFormat(const FXWString& pattern, std::initializer_list<icu::Formattable> arguments) {
    if (pattern.isEmpty()) return pattern;
    // A copy, because initializer_list elements are const; order and count stay the same, so each
    // argument keeps its position for the pattern.
    std::vector<icu::Formattable> values;
    values.reserve(arguments.size());
    for (const icu::Formattable& argument : arguments) {
        if (argument.getType() == icu::Formattable::kString) {
            icu::UnicodeString text;
            values.emplace_back(escapeMarkup(FXWString(argument.getString(text))));
        } else {
            values.push_back(argument);
        }
    }
    // The pattern itself is not escaped, so its tags survive.
    return format_message(pattern, values.data(), int32_t(values.size()));
}

FXWString fxqmarkup(int n, std::initializer_list<icu::Formattable> arguments) {
    return markupFormat(fxqtext(n), arguments);
}
