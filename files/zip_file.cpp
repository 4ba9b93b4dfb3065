#include "files/zip_file.h"

#include <algorithm>
#include <new>

#include "files/byte_order.h"
#include "files/codepage.h"
#include "files/zip_records.h"

using namespace zip_record;

zip_file::zip_file(ri_file* archive) : archive_(archive) {
    open_archive();
}

zip_file::~zip_file() = default;

bool zip_file::read_at(uint64_t position, void* buffer, uint32_t length) {
    // Every read is an attempt of its own: the archive file is this archive's alone, and one read
    // that failed must not stop every later read of every member.
    archive_->error = FO_OK;
    archive_->seek_set(int64_t(position));
    if (archive_->error) return false;
    if (length == 0) return true;
    uint32_t done = 0;
    archive_->read(buffer, length, done);
    // A short read is left out of the archive file's sticky error: the file is shared by every
    // member, and one member's trouble must not end reading of the others.
    return archive_->error == FO_OK && done == length;
}

bool zip_file::locate_end_record(uint64_t file_size, uint64_t& position) {
    if (file_size < END_SIZE) {
        error = FO_FORMAT;
        return false;
    }
    // The record stands at most a full comment's length before the end: read that whole tail
    // once and look for the signature nearest the end.
    uint32_t tail = uint32_t(std::min<uint64_t>(file_size, END_SIZE + MAX_COMMENT));
    std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[tail]);
    if (!window) {
        error = FO_MEMORY;
        return false;
    }
    uint64_t tail_start = file_size - tail;
    if (!read_at(tail_start, window.get(), tail)) {
        error = FO_READ;
        return false;
    }
    for (uint32_t at = tail - END_SIZE + 1; at-- > 0;) {
        if (get_le32(window.get() + at) == END_SIGNATURE) {
            position = tail_start + at;
            return true;
        }
    }
    error = FO_FORMAT;
    return false;
}

void zip_file::open_archive() {
    uint64_t file_size = archive_->size();
    if (archive_->error) {
        error = FO_READ;
        return;
    }
    uint64_t end = 0;
    if (!locate_end_record(file_size, end)) return;

    uint8_t record[END_SIZE];
    if (!read_at(end, record, END_SIZE)) {
        error = FO_READ;
        return;
    }
    uint16_t entries_here = get_le16(record + END_ENTRIES_HERE);
    uint32_t size = get_le32(record + END_DIRECTORY_SIZE);
    uint32_t offset = get_le32(record + END_DIRECTORY_OFFSET);
    if (get_le16(record + END_ENTRIES_TOTAL) != entries_here || get_le16(record + END_DISK) != 0 ||
        get_le16(record + END_DIRECTORY_DISK) != 0 || entries_here == 0 || uint64_t(size) + offset > end) {
        error = FO_FORMAT;
        return;
    }
    // The central directory ends where the end record begins; where it says it starts tells how
    // much precedes the archive in the file.
    base_ = int64_t(end - size - offset);
    entry_count_ = entries_here;
    directory_start_ = end - size;
    directory_size_ = size;

    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!block) {
        error = FO_MEMORY;
        return;
    }
    if (!read_at(directory_start_, block.get(), size)) {
        error = FO_READ;
        return;
    }
    directory_ = std::move(block);
    if (!directory_is_sound()) {
        directory_.reset();
        error = FO_FORMAT;
    }
}

bool zip_file::directory_is_sound() const {
    const uint8_t* block = directory_.get();
    uint64_t at = 0;
    for (uint32_t i = 0; i < entry_count_; ++i) {
        if (at + CENTRAL_SIZE > directory_size_) return false;
        const uint8_t* entry = block + at;
        if (get_le32(entry) != CENTRAL_SIGNATURE) return false;
        uint64_t length = uint64_t(CENTRAL_SIZE) + get_le16(entry + CENTRAL_NAME_LENGTH) +
                          get_le16(entry + CENTRAL_EXTRA_LENGTH) + get_le16(entry + CENTRAL_COMMENT_LENGTH);
        if (at + length > directory_size_) return false;
        // The member's local header and its compressed data must lie before the central
        // directory; the local name and extra field are checked when the member is opened.
        uint64_t local = uint64_t(base_) + get_le32(entry + CENTRAL_LOCAL_OFFSET);
        if (local + LOCAL_SIZE + get_le32(entry + CENTRAL_COMPRESSED) > directory_start_) return false;
        at += length;
    }
    return true;
}

si_file* zip_file::open_file(const char16_t* name) {
    i_dir::iterator* it = find(name);
    if (!it) return nullptr;
    si_file* file = open_file(it);
    delete it;
    return file;
}

si_file* zip_file::open_file(i_dir::iterator* it) {
    auto* member = dynamic_cast<zip_iterator*>(it);
    if (!member || member->owner() != this || member->error != FO_OK) {
        error = FO_NOT_FOUND;
        return nullptr;
    }
    auto* file = new (std::nothrow) file_in_zip(this, member->entry());
    error = file ? FO_OK : FO_MEMORY;
    return file;
}

i_dir::iterator* zip_file::iterate() {
    if (!directory_) {
        error = FO_FORMAT;
        return nullptr;
    }
    auto* it = new (std::nothrow) zip_iterator(this);
    error = it ? FO_OK : FO_MEMORY;
    return it;
}

i_dir::iterator* zip_file::find(const char16_t* name) {
    i_dir::iterator* it = iterate();
    if (!it) return nullptr;
    while (it->error == FO_OK) {
        if (name && same_path_name(it->name(), name)) return it;
        it->next();
    }
    // The end of the listing becomes the archive's answer: not there.
    error = it->error;
    delete it;
    return nullptr;
}

si_dir* zip_file::open_dir(const char16_t*) {
    error = FO_UNSUPPORTED;
    return nullptr;
}

si_dir* zip_file::open_dir(i_dir::iterator*) {
    error = FO_UNSUPPORTED;
    return nullptr;
}

si_dir* zip_file::open_parent(const char16_t*&) {
    error = FO_UNSUPPORTED;
    return nullptr;
}

i_dir::iterator* zip_file::find(const i_dir::identifier*) {
    error = FO_UNSUPPORTED;
    return nullptr;
}

i_dir::iterator* zip_file::self() {
    error = FO_UNSUPPORTED;
    return nullptr;
}

zip_iterator::zip_iterator(zip_file* owner) : owner_(owner), left_(owner->entry_count_) {
    read_name();
}

void zip_iterator::read_name() {
    const uint8_t* e = entry();
    uint16_t length = get_le16(e + CENTRAL_NAME_LENGTH);
    name_.resize(length);
    // Stored bytes keep their value: resource names are ASCII, and no code page is guessed.
    for (uint16_t i = 0; i < length; ++i)
        name_[i] = char16_t(e[CENTRAL_NAME + i]);
}

void zip_iterator::next() {
    if (error) return;
    if (left_ <= 1) {
        fail(FO_SHORT);
        return;
    }
    const uint8_t* e = entry();
    offset_ += CENTRAL_SIZE + get_le16(e + CENTRAL_NAME_LENGTH) + get_le16(e + CENTRAL_EXTRA_LENGTH) +
               get_le16(e + CENTRAL_COMMENT_LENGTH);
    --left_;
    read_name();
}

uint64_t zip_iterator::size() {
    return get_le32(entry() + CENTRAL_UNCOMPRESSED);
}

uint64_t zip_iterator::allocated_size() {
    return get_le32(entry() + CENTRAL_COMPRESSED);
}
