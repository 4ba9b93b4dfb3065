/*
 * Keeps one ICU converter slot per converter name, so that a single index serves the names, the
 * shown names and the converters. The two lists are split afresh from the catalogue on each
 * lookup, while the converters live in a shared vector from de_open_converters to
 * de_close_converters. Outside that span de_converter returns none.
 */
#include "editor/de_encodings.h"

#include <memory>

#include "files/catalogue.h"

namespace {

constexpr int TEXT_CONVERTER_NAMES = 166;
constexpr int TEXT_DEFAULT_CONVERTER = 294;
constexpr int TEXT_DISPLAY_NAMES = 797;

std::vector<UConverter*> converters;

std::vector<std::string> names() {
    const char* text = message_text_narrow(TEXT_CONVERTER_NAMES);
    return de_split_list<char>(text ? text : "");
}

std::vector<std::u16string> displays() {
    const char16_t* text = TEXT_DISPLAY_NAMES < MESSAGE_COUNT ? message_texts[TEXT_DISPLAY_NAMES] : nullptr;
    return de_split_list<char16_t>(text ? text : u"");
}

} // namespace

template <class Char>
std::vector<std::basic_string<Char>> de_split_list(const std::basic_string<Char>& text) {
    // For example, "a,,b," gives "a", an empty name and "b,".
    std::vector<std::basic_string<Char>> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(Char(','), start);
        // A comma that ends the text is no separator: it stays in the last name.
        if (comma == std::basic_string<Char>::npos || comma + 1 == text.size()) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// The template's body is visible only here, so these two instantiations are the character types
// other sources can link to.
template std::vector<std::string> de_split_list<char>(const std::string&);
template std::vector<std::u16string> de_split_list<char16_t>(const std::u16string&);

int32_t de_encoding_count() {
    return int32_t(std::min(names().size(), displays().size()));
}

std::string de_encoding_name(int32_t i) {
    auto list = names();
    return i >= 0 && size_t(i) < list.size() ? list[i] : std::string();
}

std::u16string de_encoding_display(int32_t i) {
    auto list = displays();
    return i >= 0 && size_t(i) < list.size() ? list[i] : std::u16string();
}

int32_t de_encoding_by_name(const std::string& name) {
    auto list = names();
    // The count is the shorter list's length, so list[i] stays in range and a name without a
    // partner is not found.
    for (int32_t i = 0; i < de_encoding_count(); ++i)
        if (list[i] == name) return i;
    return -1;
}

int32_t de_encoding_by_display(const std::u16string& name) {
    auto list = displays();
    for (int32_t i = 0; i < de_encoding_count(); ++i)
        if (list[i] == name) return i;
    return -1;
}

UConverter* de_converter(int32_t i) {
    return i >= 0 && size_t(i) < converters.size() ? converters[i] : nullptr;
}

// With a single-byte, a missing, a multi-byte and a single-byte converter, index 3 has position 1.
int32_t de_encoding_position(int32_t i) {
    int32_t position = 0;
    for (int32_t k = 0; k < i; ++k)
        if (UConverter* c = de_converter(k); c && ucnv_getMaxCharSize(c) == 1) ++position;
    return position;
}

std::string de_default_encoding() {
    const char* text = message_text_narrow(TEXT_DEFAULT_CONVERTER);
    return text ? text : "";
}

bool de_to_ascii(const std::u16string& text, std::string& out) {
    out.clear();
    if (text.empty()) return false;
    for (char16_t c : text) {
        if (c > 127) {
            out.clear();
            return false;
        }
        out.push_back(char(c));
    }
    return true;
}

void de_open_converters() {
    // Closing first makes a repeated call replace the converters instead of appending to them.
    de_close_converters();
    for (const std::string& name : names()) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open(name.c_str(), &status);
        if (U_FAILURE(status) && c) {
            ucnv_close(c);
            c = nullptr;
        }
        // A failed name still takes a slot, or every later converter would move to the wrong
        // index.
        converters.push_back(U_FAILURE(status) ? nullptr : c);
    }
}

// Pointers obtained from de_converter are invalid after this.
void de_close_converters() {
    for (UConverter* c : converters)
        if (c) ucnv_close(c);
    converters.clear();
}

bool de_decode_byte(UConverter* converter, uint8_t byte, char16_t& unit) {
    if (!converter) {
        unit = byte;
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverterToUCallback oldAction = nullptr;
    const void* oldContext = nullptr;
    ucnv_reset(converter);
    // The stop callback turns an unmapped or illegal byte into an error instead of a substitute
    // character.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, &oldAction, &oldContext, &status);
    UChar out[4] = {};
    const char source = char(byte);
    const int32_t length = ucnv_toUChars(converter, out, 4, &source, 1, &status);
    // A separate status is needed: ICU calls do nothing when handed a failed one, so after a bad
    // byte the old callback would not come back.
    UErrorCode restore = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, oldAction, oldContext, nullptr, nullptr, &restore);
    ucnv_reset(converter);
    // The length test also refuses a byte that yields no unit or several; unit is then unchanged.
    if (U_FAILURE(status) || length != 1) return false;
    unit = out[0];
    return true;
}
