#include "files/catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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
    }
    return "is unusable";
}

message_catalogue::message_catalogue() = default;
message_catalogue::~message_catalogue() = default;

namespace {

// Where one text lies in the file's block, and how many 16-bit units its decoded copy takes.
struct text_place {
    uint32_t offset;
    uint32_t length; // units for UTF-16 texts, bytes for narrow ones; terminator not counted
};

uint32_t units_needed(int n, const text_place& place) {
    // A narrow text is kept as bytes inside the 16-bit storage, terminator included.
    return is_narrow_message(n) ? (place.length + 2) / 2 : place.length + 1;
}

} // namespace

catalogue_status message_catalogue::parse(const uint8_t* data, size_t size) {
    if (!data || size < MESSAGE_HEADER_SIZE) return catalogue_status::too_short;
    if (get_le32(data) != uint32_t(MESSAGE_COUNT)) return catalogue_status::wrong_count;
    uint32_t block_size = get_le32(data + 4);
    if (uint64_t(MESSAGE_HEADER_SIZE) + block_size > size) return catalogue_status::too_short;
    const uint8_t* block = data + MESSAGE_HEADER_SIZE;

    // Offsets go into their own table and are checked one by one against the block.
    std::vector<text_place> places(MESSAGE_COUNT);
    uint64_t total_units = 0;
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        uint32_t offset = get_le32(data + 8 + 4 * n);
        if (offset >= block_size) return catalogue_status::bad_offset;
        uint32_t length = 0;
        if (is_narrow_message(n)) {
            const void* end = std::memchr(block + offset, 0, block_size - offset);
            if (!end) return catalogue_status::unterminated;
            length = uint32_t(static_cast<const uint8_t*>(end) - (block + offset));
        } else {
            if (offset % 2 != 0) return catalogue_status::bad_offset;
            uint32_t at = offset;
            while (true) {
                if (uint64_t(at) + 2 > block_size) return catalogue_status::unterminated;
                if (get_le16(block + at) == 0) break;
                at += 2;
            }
            length = (at - offset) / 2;
        }
        places[n] = {offset, length};
        total_units += units_needed(n, places[n]);
    }

    std::unique_ptr<char16_t[]> texts(new (std::nothrow) char16_t[total_units]);
    std::unique_ptr<const char16_t*[]> table(new (std::nothrow) const char16_t*[MESSAGE_COUNT]);
    if (!texts || !table) return catalogue_status::no_memory;
    char16_t* out = texts.get();
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        const text_place& place = places[n];
        table[n] = out;
        if (is_narrow_message(n)) {
            std::memcpy(out, block + place.offset, place.length + 1);
        } else {
            for (uint32_t i = 0; i <= place.length; ++i)
                out[i] = char16_t(get_le16(block + place.offset + 2 * i));
        }
        out += units_needed(n, place);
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
    resource_data data = read_resource(file.get());
    if (!data) {
        if (file->error == FO_MEMORY) return catalogue_status::no_memory;
        return file->error == FO_OK ? catalogue_status::too_short : catalogue_status::unreadable;
    }
    catalogue_status status = catalogue->parse(data.bytes.get(), data.size);
    if (status != catalogue_status::ok) return status;
    for (int n = 0; n < MESSAGE_COUNT; ++n)
        message_texts[n] = catalogue->table()[n];
    return status;
}

void load_message_catalogue_or_abort() {
    catalogue_status status = load_message_catalogue();
    if (status == catalogue_status::ok) return;
    std::fprintf(stderr, "The message catalogue \"%s\" %s; the program cannot start without it.\n",
                 MESSAGE_CATALOGUE_NAME, catalogue_status_text(status));
    std::abort();
}
