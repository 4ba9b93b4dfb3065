// Filling catalogue patterns. ICU's MessageFormat takes any number of arguments and any nesting,
// so the whole pattern is formatted in one pass; splitting it into pieces and feeding filled text
// back through the formatter would read braces and apostrophes inside the arguments (a volume label
// "Tom's", a text with "{") as pattern syntax. What is done here first is only what the catalogue's
// patterns may hold that ICU would refuse or print raw: empty placeholders, placeholder numbers
// with no argument, and placeholders named by a word.
#include "files/formatting.h"

#include "files/catalogue.h"

#include <unicode/messagepattern.h>
#include <unicode/msgfmt.h>

namespace {

// White space as ICU's pattern syntax defines it.
bool is_pattern_space(UChar c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 ||
           c == 0x2029;
}

// Parses the pattern, cutting out every empty placeholder ("{}", "{ }"). ICU reports one as a
// syntax error at its closing brace; anything else it refuses is a real error.
bool parse_without_empty_placeholders(icu::UnicodeString& pattern, icu::MessagePattern& parsed,
                                      UErrorCode& status) {
    for (;;) {
        UParseError where{};
        UErrorCode error = U_ZERO_ERROR;
        parsed.parse(pattern, &where, error);
        if (U_SUCCESS(error)) return true;
        int32_t close = where.offset;
        if (error == U_PATTERN_SYNTAX_ERROR && close > 0 && close < pattern.length() &&
            pattern[close] == u'}') {
            int32_t open = close - 1;
            while (open >= 0 && is_pattern_space(pattern[open]))
                --open;
            if (open >= 0 && pattern[open] == u'{') {
                pattern.remove(open, close + 1 - open);
                continue;
            }
        }
        status = error;
        return false;
    }
}

// The pattern with every placeholder whose number has no argument removed whole (with its format
// and any nested text), and every placeholder named by a word renumbered to argument 0.
icu::UnicodeString fitted_to_arguments(const icu::UnicodeString& pattern, const icu::MessagePattern& parsed,
                                       int32_t count) {
    icu::UnicodeString fitted;
    int32_t copied = 0;
    for (int32_t i = 0; i < parsed.countParts(); ++i) {
        const icu::MessagePattern::Part& start = parsed.getPart(i);
        // Placeholders inside a removed one went with it.
        if (start.getType() != UMSGPAT_PART_TYPE_ARG_START || start.getIndex() < copied) continue;
        const icu::MessagePattern::Part& name = parsed.getPart(i + 1);
        const icu::MessagePattern::Part& end = parsed.getPart(parsed.getLimitPartIndex(i));
        bool named = name.getType() == UMSGPAT_PART_TYPE_ARG_NAME;
        int32_t number = named ? 0 : name.getValue();
        if (number >= count) {
            fitted.append(pattern, copied, start.getIndex() - copied);
            copied = end.getLimit();
        } else if (named) {
            fitted.append(pattern, copied, name.getIndex() - copied);
            fitted.append(u'0');
            copied = name.getLimit();
        }
    }
    fitted.append(pattern, copied, pattern.length() - copied);
    return fitted;
}

} // namespace

void format_message(const icu::UnicodeString& pattern, const icu::Formattable* arguments, int32_t count,
                    icu::UnicodeString& output, UErrorCode& status) {
    if (U_FAILURE(status)) return;
    if (!arguments || count < 0) count = 0;

    icu::UnicodeString text(pattern);
    icu::MessagePattern parsed(status);
    if (U_FAILURE(status) || !parse_without_empty_placeholders(text, parsed, status)) return;
    text = fitted_to_arguments(text, parsed, count);

    UParseError where{};
    icu::MessageFormat format(text, icu::Locale::getDefault(), where, status);
    if (U_FAILURE(status)) return;
    icu::UnicodeString filled;
    icu::FieldPosition ignored(icu::FieldPosition::DONT_CARE);
    format.format(arguments, count, filled, ignored, status);
    if (U_SUCCESS(status)) output.append(filled);
}

FXWString format_message(const icu::UnicodeString& pattern, const icu::Formattable* arguments,
                         int32_t count) {
    FXWString output;
    UErrorCode status = U_ZERO_ERROR;
    format_message(pattern, arguments, count, output, status);
    return output;
}

std::string catalogue_utf8(int number, const icu::Formattable* arguments, int32_t count) {
    icu::UnicodeString output;
    if (number >= 0 && number < MESSAGE_COUNT && message_texts[number]) {
        UErrorCode status = U_ZERO_ERROR;
        format_message(icu::UnicodeString(message_texts[number]), arguments, count, output, status);
    }
    if (output.isEmpty()) {
        output = icu::UnicodeString::fromUTF8("message " + std::to_string(number));
        for (int32_t i = 0; i < count; ++i) {
            output.append(i ? u", " : u": ");
            const icu::Formattable& argument = arguments[i];
            if (argument.getType() == icu::Formattable::kString) {
                icu::UnicodeString text;
                output.append(argument.getString(text));
            } else if (argument.isNumeric()) {
                UErrorCode status = U_ZERO_ERROR;
                output.append(icu::UnicodeString::fromUTF8(std::to_string(argument.getInt64(status))));
            }
        }
    }
    std::string text;
    output.toUTF8String(text);
    return text;
}

std::string catalogue_utf8(int number, const std::string& text) {
    const icu::Formattable argument(icu::UnicodeString::fromUTF8(text));
    return catalogue_utf8(number, &argument, 1);
}
