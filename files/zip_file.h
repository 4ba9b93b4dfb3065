// Read-only access to a zip archive held in a random-access file: the archive as a directory
// (zip_file), a listing of its members (zip_iterator) and one member as a readable file
// (file_in_zip), stored or deflated, checked against its CRC-32.
//
// The archive is located from its end record and every offset is taken relative to where the
// archive really begins, so zip data appended to other bytes (the program's own executable) reads
// like a stand-alone archive, whether or not the tool that appended it adjusted the offsets.
// Only what resource loading needs is there: no writing, no sub-directories as objects, no
// multi-disk or 64-bit archives, stored and deflated members only.
//
// Every record is checked against the archive before it is used: a malformed archive sets
// FO_FORMAT, it never makes the reader look outside the data it has read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/file_object.h"

class zip_iterator;
class file_in_zip;

class zip_file : public si_dir {
public:
    // The archive file stays the caller's: it must outlive this object, its iterators and members,
    // and is deleted by the caller afterwards. The end record and the central directory are read
    // here; when they cannot be, the object stays usable but finds nothing (error 13, 1 or 6).
    explicit zip_file(ri_file* archive);
    ~zip_file() override;
    zip_file(const zip_file&) = delete;
    zip_file& operator=(const zip_file&) = delete;

    // Each operation below sets the error to its outcome. A member's own failures stay in the
    // member's error.
    si_file* open_file(const char16_t* name) override;
    si_file* open_file(i_dir::iterator* it) override;
    // Member names compare without regard to ASCII letter case and with '\' equal to '/'.
    i_dir::iterator* find(const char16_t* name) override;
    i_dir::iterator* iterate() override;
    // Sub-directories and identifiers are not objects here: FO_UNSUPPORTED and null.
    si_dir* open_dir(const char16_t* name) override;
    si_dir* open_dir(i_dir::iterator* it) override;
    si_dir* open_parent(const char16_t*& path) override;
    i_dir::iterator* find(const i_dir::identifier* id) override;
    i_dir::iterator* self() override;
    int relation(i_dir* other) override { return other == this ? 0 : 2; }
    int compare(const i_dir::identifier*, const i_dir::identifier*) override { return 0; }

    // Where the archive begins in the file: 0 for a stand-alone archive, the length of whatever
    // precedes it when it was appended to other data without adjusting its offsets.
    int64_t base_offset() const { return base_; }
    uint32_t entry_count() const { return entry_count_; }
    bool has_directory() const { return directory_ != nullptr; }

private:
    friend class zip_iterator;
    friend class file_in_zip;

    void open_archive();
    bool locate_end_record(uint64_t file_size, uint64_t& position);
    // Checks that every entry of the central directory, with its name, extra field and comment,
    // lies inside the block and that its member lies before the central directory.
    bool directory_is_sound() const;
    // Seeks and reads exactly length bytes; false on any failure of the archive file.
    bool read_at(uint64_t position, void* buffer, uint32_t length);

    ri_file* archive_;
    int64_t base_ = 0;
    uint32_t entry_count_ = 0;
    // Absolute position of the central directory: every member's data lies before it.
    uint64_t directory_start_ = 0;
    uint32_t directory_size_ = 0;
    std::unique_ptr<uint8_t[]> directory_;
};

// Lists the members in central-directory order. Borrows the archive's directory: it must not
// outlive its zip_file. Past the last member the error becomes FO_SHORT.
class zip_iterator : public i_dir::iterator {
public:
    explicit zip_iterator(zip_file* owner);

    void next() override;
    i_dir::identifier* identifier() override { return nullptr; }
    // The member's full stored name, directory part included; each stored byte becomes the
    // 16-bit unit of the same value.
    const char16_t* name() override { return name_.c_str(); }
    uint64_t size() override;
    uint64_t allocated_size() override;
    int32_t kind() override { return KIND_FILE; }

    zip_file* owner() const { return owner_; }
    // The current central-directory entry.
    const uint8_t* entry() const { return owner_->directory_.get() + offset_; }

private:
    void read_name();

    zip_file* owner_;
    uint32_t offset_ = 0;
    uint32_t left_;
    std::u16string name_;
};

// One member, read from start to end. The CRC-32 is checked as soon as the last byte has been
// delivered; a mismatch, or data that ends before the member's size, sets FO_FORMAT.
// Members of one archive share the archive file and seek before every read: one thread at a time.
class file_in_zip : public si_file {
public:
    file_in_zip(zip_file* owner, const uint8_t* entry);
    ~file_in_zip() override;
    file_in_zip(const file_in_zip&) = delete;
    file_in_zip& operator=(const file_in_zip&) = delete;

    void read(void* buffer, uint32_t length, uint32_t& done) override;
    uint64_t size() override { return size_; }
    // A member is read once, front to back: FO_UNSUPPORTED.
    uint64_t rewind() override;

private:
    void read_stored(uint8_t* buffer, uint32_t length, uint32_t& done);
    void read_deflated(uint8_t* buffer, uint32_t length, uint32_t& done);
    // Feeds the stream from the archive when its input is spent, then inflates once.
    int inflate_step();
    void check_crc();
    // After the stated size of a deflated member: the stream must end there (FO_FORMAT if not).
    void check_stream_end();

    zip_file* owner_;
    uint16_t method_;
    uint32_t expected_crc_;
    uint32_t size_;
    uint64_t position_ = 0;
    uint32_t crc_ = 0;
    uint32_t compressed_left_;
    uint32_t uncompressed_left_;
    bool crc_checked_ = false;
    struct inflater;
    std::unique_ptr<inflater> inflater_;
};
