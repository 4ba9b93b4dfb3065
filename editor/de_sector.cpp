/*
 * Holds one disk sector for the editor: the bytes as read, fetched on first use, and a second
 * buffer that is made only when an edit comes. Setting a value or pasting first passes mayChange,
 * then ensureModified, then records the old bytes and the cursor for undo, and only then changes
 * the second buffer. data() returns that buffer as soon as it exists, so display and later edits
 * see the changes. Only writeBack sends them to the disk.
 */
#include "editor/de_sector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "disks/disk.h"
#include "editor/de_specimen.h"
#include "files/byte_order.h"

namespace {

// Little-endian values of the widths the undo records keep.
template <class T>
T load_le(const uint8_t* p) {
    if constexpr (sizeof(T) == 1) return *p;
    else if constexpr (sizeof(T) == 2) return get_le16(p);
    else if constexpr (sizeof(T) == 4) return get_le32(p);
    else return get_le64(p);
}

template <class T>
void store_le(uint8_t* p, T v) {
    if constexpr (sizeof(T) == 1) *p = v;
    else if constexpr (sizeof(T) == 2) put_le16(p, v);
    else if constexpr (sizeof(T) == 4) put_le32(p, v);
    else put_le64(p, v);
}

} // namespace

template <class T>
void de_undo_value<T>::apply(de_sector& sector) {
    if (uint8_t* bytes = sector.modifiedBytes(); bytes && uint64_t(position) + sizeof(T) <= sector.size())
        store_le<T>(bytes + position, old);
}

template class de_undo_value<uint8_t>;
template class de_undo_value<uint16_t>;
template class de_undo_value<uint32_t>;
template class de_undo_value<uint64_t>;

void de_undo_paste::apply(de_sector& sector) {
    if (uint8_t* bytes = sector.modifiedBytes(); bytes && uint64_t(position) + length <= sector.size())
        std::memcpy(bytes + position, old.get(), length);
}

de_sector::de_sector(stddisk* disk, uint64_t sector)
    : disk_(disk), diskId_(disk ? disk->id() : 0), sector_(sector) {}

de_sector::~de_sector() = default;

uint32_t de_sector::size() const {
    return disk_ ? disk_->sectorSize() : 512;
}

// The first call reads the sector; a failed read clears valid_ but keeps the buffer, so it is not
// tried again until reset. Do not hold on to the pointer: ensureModified makes later calls return
// another buffer, and reset frees both.
const uint8_t* de_sector::data() {
    if (modified_) return modified_.get();
    if (!readBytes_) {
        readBytes_ = std::make_unique<uint8_t[]>(size());
        uint64_t done = 0;
        valid_ = disk_ && disk_->io(DISK_READ, sector_, readBytes_.get(), 1, done);
    }
    return readBytes_.get();
}

void de_sector::hexText(uint32_t position, char out[3]) {
    const uint8_t* bytes = data();
    if (!valid_ || position >= size()) {
        std::memcpy(out, "??", 3);
        return;
    }
    std::snprintf(out, 3, "%02X", bytes[position]);
}

uint8_t de_sector::byteAt(uint32_t position) {
    const uint8_t* bytes = data();
    if (!valid_ || position >= size()) return '?';
    return bytes[position];
}

void de_sector::ensureModified() {
    data();
    if (modified_) return;
    modified_ = std::make_unique<uint8_t[]>(size());
    std::memcpy(modified_.get(), readBytes_.get(), size());
}

// data() comes first because it sets valid_, and the write gate is asked only about a sector that
// was read. The sum is taken in 64 bits so that it cannot wrap: in 512 bytes a four-byte value
// fits at 508 but not at 509.
bool de_sector::mayChange(uint32_t position, uint64_t width) {
    data();
    if (!valid_) return false;
    if (!de_write_gate(disk_)) return false;
    return uint64_t(position) + width <= size();
}

void de_sector::fillRecord(de_undo& record, const de_cursor& cursor, uint32_t position) {
    record.position = position;
    record.cursorOffset = cursor.offset;
    record.cursorInText = cursor.inText;
    record.cursorLowNibble = cursor.lowNibble;
}

template <class T>
void de_sector::setValue(const de_cursor& cursor, uint32_t position, T value, bool force) {
    if (!mayChange(position, sizeof(T))) return;
    ensureModified();
    uint8_t* at = modified_.get() + position;
    const T old = load_le<T>(at);
    // An equal value leaves no undo record unless forced. The modified buffer exists by now all
    // the same, so its presence does not prove a difference; isChanged compares the bytes.
    if (!force && old == value) return;
    auto* record = new de_undo_value<T>;
    fillRecord(*record, cursor, position);
    record->old = old;
    undo_.append(record);
    store_le<T>(at, value);
}

void de_sector::setByte(const de_cursor& c, uint32_t position, uint8_t value, bool force) {
    setValue<uint8_t>(c, position, value, force);
}
void de_sector::setWord(const de_cursor& c, uint32_t position, uint16_t value, bool force) {
    setValue<uint16_t>(c, position, value, force);
}
void de_sector::setDword(const de_cursor& c, uint32_t position, uint32_t value, bool force) {
    setValue<uint32_t>(c, position, value, force);
}
void de_sector::setQword(const de_cursor& c, uint32_t position, uint64_t value, bool force) {
    setValue<uint64_t>(c, position, value, force);
}

void de_sector::paste(const uint8_t* bytes, uint32_t length, const de_cursor& cursor, uint32_t position, bool force) {
    // Ruling out a position at or past the end keeps size() - position from wrapping. Twenty bytes
    // at 500 in a 512-byte sector are cut to 12.
    if (!bytes || length == 0 || position >= size()) return;
    // A run past the end of the sector is cut there: the rest belongs to the next sector.
    length = std::min<uint32_t>(length, size() - position);
    if (!mayChange(position, length)) return;
    ensureModified();
    uint8_t* at = modified_.get() + position;
    if (!force && std::memcmp(at, bytes, length) == 0) return;
    auto* record = new de_undo_paste;
    fillRecord(*record, cursor, position);
    record->length = length;
    record->old = std::make_unique<uint8_t[]>(length);
    std::memcpy(record->old.get(), at, length);
    undo_.append(record);
    std::memmove(at, bytes, length);
}

void de_sector::undoLast(de_cursor& cursor) {
    if (undo_.empty() || !de_write_gate(disk_)) return;
    auto* record = static_cast<de_undo*>(undo_.last()->element);
    record->apply(*this);
    // Only the place within the sector comes from the record; disk and sector stay the cursor's
    // own.
    cursor.moveTo(de_cursor(cursor.disk, cursor.sector, record->cursorOffset, record->cursorInText,
                            record->cursorLowNibble));
    undo_.remove(record);
    delete record;
}

void de_sector::revertByte(uint32_t position) {
    if (modified_ && readBytes_ && position < size()) modified_[position] = readBytes_[position];
}

bool de_sector::isChanged(uint32_t position) const {
    return valid_ && modified_ && readBytes_ && position < size() && modified_[position] != readBytes_[position];
}

// Keeps the bytes as read, so the next data() needs no disk access; reset drops them too and
// forces a new read.
void de_sector::discardChanges() {
    modified_.reset();
    undo_.clear();
}

void de_sector::reset() {
    readBytes_.reset();
    modified_.reset();
    undo_.clear();
}

void de_sector::writeBack() {
    if (modified_) de_write_sector(disk_, sector_, modified_.get());
    reset();
}

// Marks FAT directory entries, 32 bytes each with the attributes at byte 11: 1 for a long-name
// entry, 2 for a volume label, 0 for the rest and for an unreadable sector. At most 16 are looked
// at, which fills a 512-byte sector.
void de_sector::fillEntryKinds() {
    const uint8_t* bytes = data();
    const uint32_t entries = std::min<uint32_t>(16, size() / 32);
    for (uint32_t i = 0; i < 16; ++i) {
        entryKinds[i] = 0;
        if (i >= entries || !valid_) continue;
        const uint8_t attributes = bytes[i * 32 + 11];
        // 0x0F contains the 0x08 bit, so it must be tested first: 0x0F gives 1, while 0x28 gives
        // 2.
        if (attributes == 0x0F) entryKinds[i] = 1;
        else if (attributes & 0x08) entryKinds[i] = 2;
    }
}
