#include "files/shared_converter.h"

#include <cstdio>
#include <map>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

struct shared_converter_entry {
    std::mutex mutex;
    UConverter* converter = nullptr;
    bool ascii[128] = {};
};

namespace {

// Bytes the code page cannot read become carried units instead of failing the conversion.
void U_CALLCONV carry_bytes_callback(const void*, UConverterToUnicodeArgs* args, const char* bytes,
                                     int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    std::vector<UChar> units;
    for (int32_t i = 0; i < length; ++i) {
        auto byte = uint8_t(bytes[i]);
        units.push_back(byte >= 0x80 ? UChar(0xF800 + byte) : UChar(byte));
    }
    ucnv_cbToUWriteUChars(args, units.data(), int32_t(units.size()), 0, err);
}

UConverter* open_carrying(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    if (U_FAILURE(status) || !c) {
        std::fprintf(stderr, "code page \"%s\" cannot be opened: %s\n", name ? name : "", u_errorName(status));
        if (c) ucnv_close(c);
        return nullptr;
    }
    ucnv_setToUCallBack(c, carry_bytes_callback, nullptr, nullptr, nullptr, &status);
    // A character the code page lacks fails the conversion rather than turning into a substitute
    // byte that would name another file.
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "code page \"%s\": %s\n", name, u_errorName(status));
        ucnv_close(c);
        return nullptr;
    }
    return c;
}

UConverter* open_plain(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
        if (c) ucnv_close(c);
        return nullptr;
    }
    return c;
}

// Which ASCII bytes the code page reads as the unit of the same value and writes back unchanged.
void learn_ascii(shared_converter_entry& entry) {
    entry.ascii[0] = true;
    for (int byte = 1; byte < 128; ++byte) {
        char in[2] = {char(byte), 0};
        UChar unit[4] = {};
        UErrorCode status = U_ZERO_ERROR;
        int32_t units = ucnv_toUChars(entry.converter, unit, 4, in, 1, &status);
        if (U_FAILURE(status) || units != 1 || unit[0] != UChar(byte)) continue;
        char out[8] = {};
        status = U_ZERO_ERROR;
        UChar back = UChar(byte);
        int32_t bytes = ucnv_fromUChars(entry.converter, out, 8, &back, 1, &status);
        entry.ascii[byte] = U_SUCCESS(status) && bytes == 1 && out[0] == char(byte);
    }
    ucnv_reset(entry.converter);
}

struct registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<shared_converter_entry>> entries;
};

// Never destroyed: conversions may still run from other objects' destructors at exit, and the
// system reclaims the converters then anyway.
registry& the_registry() {
    static registry* r = new registry;
    return *r;
}

shared_converter_entry* entry_for_unguarded(const char* name, converter_style style) {
    const bool default_page = !name || !*name;
    std::string key = (style == converter_style::carrying ? "c:" : "p:") + std::string(default_page ? "" : name);
    registry& r = the_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.entries[key];
    if (!slot) {
        slot = std::make_unique<shared_converter_entry>();
        if (style == converter_style::carrying)
            slot->converter = open_carrying(default_page ? nullptr : name);
        else
            slot->converter = default_page ? open_default_converter() : open_plain(name);
        if (slot->converter) learn_ascii(*slot);
    }
    return slot.get();
}

// Null when there is no memory for the entry: the conversion then fails like one of an unknown
// code page.
shared_converter_entry* entry_for(const char* name, converter_style style) {
    try {
        return entry_for_unguarded(name, style);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

UConverter* open_default_converter() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(nullptr, &status);
    if (U_SUCCESS(status) && converter && ucnv_getType(converter) != UCNV_US_ASCII) return converter;
    if (converter) ucnv_close(converter);
    // Plain ASCII is what the "C" locale of a bare boot environment reports; UTF-8 reads every
    // ASCII text the same and loses nothing else.
    return open_plain("UTF-8");
}

converter_use::converter_use(shared_converter_entry* entry) : entry_(entry) {
    if (entry_) lock_ = std::unique_lock<std::mutex>(entry_->mutex);
}

UConverter* converter_use::get() const {
    return entry_ ? entry_->converter : nullptr;
}

bool converter_use::same_as_ascii(unsigned char byte) const {
    return entry_ && entry_->converter && byte < 128 && entry_->ascii[byte];
}

converter_use use_converter(const char* name, converter_style style) {
    return converter_use(entry_for(name, style));
}

UConverter* shared_converter(const char* name, converter_style style) {
    shared_converter_entry* entry = entry_for(name, style);
    return entry ? entry->converter : nullptr;
}
