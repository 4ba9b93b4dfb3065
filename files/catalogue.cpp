#include "files/catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "files/byte_order.h"
#include "files/resource.h"

const char16_t* message_texts[MESSAGE_COUNT];

const char* message_text_narrow(int n) {
    if (n < 0 || n >= MESSAGE_COUNT || !is_narrow_message(n)) return nullptr;
    return reinterpret_cast<const char*>(message_texts[n]);
}

const char* catalogue_status_text(catalogue_status status) {
    switch (status) {
    case catalogue_status::ok:
        return "loaded";
    case catalogue_status::missing:
        return "was not found in the working directory or the resource archive";
    case catalogue_status::unreadable:
        return "cannot be read";
    case catalogue_status::too_short:
        return "is shorter than its header says";
    case catalogue_status::wrong_count:
        return "does not hold the expected number of texts";
    case catalogue_status::bad_offset:
        return "has a text offset outside its text block";
    case catalogue_status::unterminated:
        return "has a text without its terminator";
    case catalogue_status::no_memory:
        return "does not fit in memory";
    case catalogue_status::too_large:
        return "is far larger than any catalogue";
    }
    return "is unusable";
}

message_catalogue::message_catalogue() = default;
message_catalogue::~message_catalogue() = default;

namespace {

// The position just after the last zero unit at or after offset in one parity's units, or 0 when
// there is none: every text that starts at or before it is terminated inside the block.
uint64_t last_zero_unit(const uint8_t* block, uint32_t block_size, uint32_t parity) {
    if (block_size < parity + 2) return 0;
    // The start of the last whole unit of this parity, then backwards.
    for (uint64_t at = (uint64_t(block_size) - parity - 2) / 2 * 2 + parity;; at -= 2) {
        if (get_le16(block + at) == 0) return at + 2;
        if (at < parity + 2) return 0;
    }
}

} // namespace

catalogue_status message_catalogue::parse(const uint8_t* data, size_t size) {
    if (!data || size < MESSAGE_HEADER_SIZE) return catalogue_status::too_short;
    if (get_le32(data) != uint32_t(MESSAGE_COUNT)) return catalogue_status::wrong_count;
    uint32_t block_size = get_le32(data + 4);
    if (uint64_t(MESSAGE_HEADER_SIZE) + block_size > size) return catalogue_status::too_short;
    const uint8_t* block = data + MESSAGE_HEADER_SIZE;

    // The block is decoded once, not text by text: UTF-16 texts may start at any offset (the format
    // has no alignment rule), so the units of both parities are decoded into host order, and each
    // text points into them. Numbers that share an offset, or texts that overlap, cost nothing more.
    // A text is terminated when a zero unit (a zero byte, for the narrow ones) lies at or after its
    // start, so one scan from the end of each parity tells for every offset.
    uint64_t zero_end[2] = {last_zero_unit(block, block_size, 0), last_zero_unit(block, block_size, 1)};
    const void* last_zero_byte = block_size ? ::memrchr(block, 0, block_size) : nullptr;
    uint64_t narrow_end = last_zero_byte ? uint64_t(static_cast<const uint8_t*>(last_zero_byte) - block) + 1 : 0;

    bool parity_used[2] = {false, false};
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        uint32_t offset = get_le32(data + 8 + 4 * n);
        if (offset >= block_size) return catalogue_status::bad_offset;
        if (is_narrow_message(n)) {
            if (offset >= narrow_end) return catalogue_status::unterminated;
        } else {
            if (uint64_t(offset) + 2 > zero_end[offset % 2]) return catalogue_status::unterminated;
            parity_used[offset % 2] = true;
        }
    }

    // Units of even offsets, units of odd offsets, then the narrow texts' bytes as they stand.
    const uint64_t units_per_parity = uint64_t(block_size) / 2 + 1;
    const uint64_t byte_units = uint64_t(block_size) / 2 + 1;
    std::unique_ptr<char16_t[]> texts(new (std::nothrow) char16_t[2 * units_per_parity + byte_units]);
    std::unique_ptr<const char16_t*[]> table(new (std::nothrow) const char16_t*[MESSAGE_COUNT]);
    if (!texts || !table) return catalogue_status::no_memory;
    char16_t* units[2] = {texts.get(), texts.get() + units_per_parity};
    for (uint32_t parity = 0; parity < 2; ++parity) {
        if (!parity_used[parity]) continue;
        for (uint64_t i = 0; parity + 2 * i + 2 <= block_size; ++i)
            units[parity][i] = char16_t(get_le16(block + parity + 2 * i));
    }
    auto* bytes = reinterpret_cast<uint8_t*>(texts.get() + 2 * units_per_parity);
    if (block_size) std::memcpy(bytes, block, block_size);
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        uint32_t offset = get_le32(data + 8 + 4 * n);
        if (is_narrow_message(n))
            table[n] = reinterpret_cast<const char16_t*>(bytes + offset);
        else
            table[n] = units[offset % 2] + offset / 2;
    }
    texts_ = std::move(texts);
    table_ = std::move(table);
    return catalogue_status::ok;
}

const char16_t* message_catalogue::text(int n) const {
    if (!table_ || n < 0 || n >= MESSAGE_COUNT || is_narrow_message(n)) return nullptr;
    return table_[n];
}

const char* message_catalogue::narrow(int n) const {
    if (!table_ || n < 0 || n >= MESSAGE_COUNT || !is_narrow_message(n)) return nullptr;
    return reinterpret_cast<const char*>(table_[n]);
}

catalogue_status load_message_catalogue() {
    // Made once and never freed: message_texts points into it until the process ends, static
    // finalisers included.
    static message_catalogue* catalogue = new message_catalogue;
    if (catalogue->loaded()) return catalogue_status::ok;

    std::unique_ptr<si_file> file(resource_open_hook(MESSAGE_CATALOGUE_NAME));
    if (!file) return catalogue_status::missing;
    resource_data data = read_resource(file.get(), resource_size_limit(MESSAGE_CATALOGUE_NAME));
    if (!data) {
        if (file->error == FO_MEMORY) return catalogue_status::no_memory;
        if (file->error == FO_FORMAT) return catalogue_status::too_large;
        return file->error == FO_OK ? catalogue_status::too_short : catalogue_status::unreadable;
    }
    catalogue_status status = catalogue->parse(data.bytes.get(), data.size);
    if (status != catalogue_status::ok) return status;
    for (int n = 0; n < MESSAGE_COUNT; ++n)
        message_texts[n] = catalogue->table()[n];
    return status;
}

void load_message_catalogue_or_exit() {
    catalogue_status status = load_message_catalogue();
    if (status == catalogue_status::ok) return;
    std::fprintf(stderr, "The message catalogue \"%s\" %s; the program cannot start without it.\n",
                 MESSAGE_CATALOGUE_NAME, catalogue_status_text(status));
    // An end the program chose, told by its exit code: not a crash by signal, which would leave a
    // core behind and look like a fault of the program.
    std::exit(1);
}
