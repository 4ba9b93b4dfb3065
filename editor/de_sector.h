// A sector of the editor's cache: the bytes read once from the disk, a copy-on-write copy that
// carries the changes, and the undo records of those changes (the last is undone first). A sector
// counts as changed exactly while its undo list is not empty. Every change passes the write gate
// (de_specimen.h) first, so with a read-only policy the cache only ever holds unchanged sectors.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/de_cursor.h"
#include "editor/de_list.h"

class de_sector;

// What a change overwrote, and where the cursor was when it was made.
class de_undo : public list_element {
public:
    uint32_t position = 0;
    uint32_t cursorOffset = 0;
    uint8_t cursorInText = 0;
    uint8_t cursorLowNibble = 0;

    // Writes the old contents back into the sector's modified bytes.
    virtual void apply(de_sector& sector) = 0;
    // Bytes the record covers.
    virtual uint32_t width() const = 0;
};

// An old value of 1, 2, 4 or 8 bytes, kept little-endian as it lay in the sector.
template <class T>
class de_undo_value : public de_undo {
public:
    T old = 0;
    void apply(de_sector& sector) override;
    uint32_t width() const override { return sizeof(T); }
};
using de_undo_byte = de_undo_value<uint8_t>;
using de_undo_word = de_undo_value<uint16_t>;
using de_undo_dword = de_undo_value<uint32_t>;
using de_undo_qword = de_undo_value<uint64_t>;

// A run of old bytes (a paste, a fill within one sector, a file read into one sector).
class de_undo_paste : public de_undo {
public:
    std::unique_ptr<uint8_t[]> old;
    uint32_t length = 0;
    void apply(de_sector& sector) override;
    uint32_t width() const override { return length; }
};

class de_sector : public list_element {
public:
    de_sector(stddisk* disk, uint64_t sector = 0);
    ~de_sector() override;

    stddisk* disk() const { return disk_; }
    // The disk's engine id when the entry was made: with the pointer it names the disk, so a disk
    // object freed and another made at the same address never share entries.
    uint32_t diskId() const { return diskId_; }
    uint64_t sector() const { return sector_; }
    uint32_t size() const;
    // Result of the read; true until the first read.
    bool valid() const { return valid_; }
    int32_t pins = 0;
    int32_t entryKinds[16] = {};

    // The modified bytes when there are any; otherwise the bytes as read, read from the disk the
    // first time. Look at valid() before trusting them.
    const uint8_t* data();
    // Two upper-case hex digits and a NUL into out (3 bytes); "??" when not valid.
    void hexText(uint32_t position, char out[3]);
    // The byte; '?' when not valid.
    uint8_t byteAt(uint32_t position);
    // Makes the modified copy when there is none.
    void ensureModified();

    // Guarded changes of 1, 2, 4 or 8 bytes (little-endian) at position; an undo record is kept
    // when the value differs or force is set. Nothing happens when the sector is not valid, the
    // write gate is closed or the value does not fit in the sector.
    void setByte(const de_cursor& cursor, uint32_t position, uint8_t value, bool force = false);
    void setWord(const de_cursor& cursor, uint32_t position, uint16_t value, bool force = false);
    void setDword(const de_cursor& cursor, uint32_t position, uint32_t value, bool force = false);
    void setQword(const de_cursor& cursor, uint32_t position, uint64_t value, bool force = false);
    // Guarded change of a run of bytes (cut at the end of the sector).
    void paste(const uint8_t* bytes, uint32_t length, const de_cursor& cursor, uint32_t position, bool force);
    // Undoes the last change (through the write gate) and moves the cursor to where it was made.
    void undoLast(de_cursor& cursor);
    // Copies the byte as read back into the modified copy; no record, no gate (nothing changes
    // beyond what an earlier gated change made).
    void revertByte(uint32_t position);
    // Valid, both copies exist and the byte differs from the one read.
    bool isChanged(uint32_t position) const;
    bool hasChanges() const { return !undo_.empty(); }
    uint64_t undoCount() const { return undo_.size(); }
    de_list& undoList() { return undo_; }
    // Drops the modified copy and the undo records.
    void discardChanges();
    // Back to unread: the next data() reads the disk again.
    void reset();
    // Writes the modified copy to the disk through the write gate, then resets in every case.
    void writeBack();
    // Kinds of the 16 FAT directory entries: 1 long name, 2 volume label, 0 otherwise.
    void fillEntryKinds();

    // The modified copy (for undo records); none before a change.
    uint8_t* modifiedBytes() { return modified_.get(); }

private:
    template <class T>
    void setValue(const de_cursor& cursor, uint32_t position, T value, bool force);
    // The checks every change makes first: valid, gate open, the bytes inside the sector.
    bool mayChange(uint32_t position, uint64_t width);
    void fillRecord(de_undo& record, const de_cursor& cursor, uint32_t position);

    stddisk* disk_;
    uint32_t diskId_;
    uint64_t sector_;
    bool valid_ = true;
    std::unique_ptr<uint8_t[]> readBytes_;
    std::unique_ptr<uint8_t[]> modified_;
    de_list undo_{true};
};
