#include "files/codepage.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <unicode/ucnv.h>

#include "files/shared_converter.h"

// Constant-initialised, so nothing depends on the order in which static initialisers run.
const char* codepage_name = "utf8";

namespace {

bool is_carried(char16_t u) {
    return u >= CARRIED_FIRST && u <= CARRIED_LAST;
}

char16_t carry(uint8_t byte) {
    return byte >= 0x80 ? char16_t(0xF800 + byte) : char16_t(byte);
}

} // namespace

codepage_converter::codepage_converter(const char* name) : name_(name ? name : "") {
    // Opened (and owned) by the registry; a name it cannot open has no converter.
    is_open_ = shared_converter(name_.c_str(), converter_style::carrying) != nullptr;
}

codepage_converter::~codepage_converter() = default;

std::unique_ptr<char[]> codepage_converter::to_bytes(const char16_t* text) const {
    if (!text) return nullptr;
    converter_use converter = use_converter(name_.c_str(), converter_style::carrying);
    // ASCII goes straight through where the code page reads it as itself (not every ASCII byte:
    // the IBM PC code pages read 0x1A, 0x1C and 0x7F as other characters).
    auto direct = [&](char16_t u) { return is_carried(u) || (u < 0x80 && converter.same_as_ascii(uint8_t(u))); };
    std::string out;
    const char16_t* p = text;
    while (*p) {
        if (direct(*p)) {
            out.push_back(char(*p & 0xFF));
            ++p;
            continue;
        }
        // A run of units for the converter, up to the next unit that goes straight through.
        const char16_t* run = p;
        while (*p && !direct(*p)) ++p;
        if (!converter) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        int32_t need = ucnv_fromUChars(converter.get(), nullptr, 0, run, int32_t(p - run), &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return nullptr;
        std::string part(size_t(need) + 1, '\0');
        status = U_ZERO_ERROR;
        ucnv_fromUChars(converter.get(), part.data(), int32_t(part.size()), run, int32_t(p - run), &status);
        if (U_FAILURE(status)) return nullptr;
        out.append(part.data(), size_t(need));
    }
    auto result = std::make_unique<char[]>(out.size() + 1);
    std::memcpy(result.get(), out.data(), out.size());
    result[out.size()] = 0;
    return result;
}

std::unique_ptr<char16_t[]> codepage_converter::from_bytes(const char* text) const {
    if (!text) return nullptr;
    converter_use converter = use_converter(name_.c_str(), converter_style::carrying);
    if (!converter) return nullptr;
    size_t length = std::strlen(text);
    std::vector<UChar> units(length * 2 + 4);
    std::vector<int32_t> offsets(units.size());
    ucnv_resetToUnicode(converter.get());
    UErrorCode status = U_ZERO_ERROR;
    UChar* target = units.data();
    const char* source = text;
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, text + length, offsets.data(), true,
                   &status);
    if (U_FAILURE(status)) return nullptr;
    size_t count = size_t(target - units.data());

    // A unit in the carried range that the code page really decodes (UTF-8 EF A2 80 is U+F880) would
    // go back out as a single byte. Carry every byte of such a character instead, so that the name
    // converts back to exactly the bytes it came from.
    std::u16string out;
    for (size_t i = 0; i < count;) {
        size_t j = i + 1;
        while (j < count && offsets[j] == offsets[i]) ++j;
        size_t from = size_t(offsets[i]);
        size_t to = j < count ? size_t(offsets[j]) : length;
        bool genuine_carried = false;
        for (size_t k = i; k < j; ++k) {
            if (is_carried(units[k]) && !(to - from == j - i && units[k] == carry(uint8_t(text[from + k - i]))))
                genuine_carried = true;
        }
        if (genuine_carried) {
            for (size_t b = from; b < to; ++b) out.push_back(carry(uint8_t(text[b])));
        } else {
            out.append(reinterpret_cast<const char16_t*>(units.data() + i), j - i);
        }
        i = j;
    }
    auto result = std::make_unique<char16_t[]>(out.size() + 1);
    std::memcpy(result.get(), out.data(), out.size() * sizeof(char16_t));
    result[out.size()] = 0;
    return result;
}

namespace {

// Opened on first need and kept for the run; the name is read then, after start-up has set it.
const codepage_converter& file_name_converter() {
    static const codepage_converter converter(codepage_name);
    return converter;
}

// Printable ASCII reads as itself in every code page of names; control characters do not in all
// (the IBM PC code pages), so they wait for the converter.
bool needs_converter(const char16_t* text) {
    for (const char16_t* p = text; *p; ++p)
        if ((*p < 0x20 || *p >= 0x7F) && !is_carried(*p)) return true;
    return false;
}

} // namespace

std::unique_ptr<char[]> to_codepage_owned(const char16_t* text) {
    if (!text) return nullptr;
    // No memory for the result is a conversion that fails, never an exception.
    try {
        return to_codepage_or_throw(text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<char[]> to_codepage_or_throw(const char16_t* text) {
    if (!text) return nullptr;
    // ASCII and carried bytes need no converter: the resource opener names its files before
    // anything else of the Unicode library may be ready.
    if (!needs_converter(text)) {
        size_t n = wide_length(text);
        auto result = std::make_unique<char[]>(n + 1);
        for (size_t i = 0; i < n; ++i) result[i] = char(text[i] & 0xFF);
        result[n] = 0;
        return result;
    }
    return file_name_converter().to_bytes(text);
}

std::unique_ptr<char16_t[]> from_codepage_owned(const char* text) {
    if (!text) return nullptr;
    try {
        return file_name_converter().from_bytes(text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

char* to_codepage(const char16_t* text) {
    return to_codepage_owned(text).release();
}

char16_t* from_codepage(const char* text) {
    return from_codepage_owned(text).release();
}

bool same_path_name(const char16_t* a, const char16_t* b) {
    auto fold = [](char16_t c) -> char16_t {
        if (c >= u'a' && c <= u'z') return char16_t(c - 32);
        if (c == u'\\') return u'/';
        return c;
    };
    for (;; ++a, ++b) {
        char16_t x = fold(*a), y = fold(*b);
        if (x != y) return false;
        if (x == 0) return true;
    }
}

size_t wide_length(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

std::u16string wide_string(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}
