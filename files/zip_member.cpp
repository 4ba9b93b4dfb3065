// file_in_zip: one member of a zip_file, read front to back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

#include "files/byte_order.h"
#include "files/zip_file.h"
#include "files/zip_records.h"

using namespace zip_record;

namespace {
constexpr uint32_t INPUT_CHUNK = 32768;
}

// The raw-deflate stream and the compressed bytes it is fed from.
struct file_in_zip::inflater {
    z_stream stream{};
    bool started = false;
    bool ended = false;
    uint8_t input[INPUT_CHUNK];
    ~inflater() {
        if (started) inflateEnd(&stream);
    }
};

file_in_zip::file_in_zip(zip_file* owner, const uint8_t* entry)
    : owner_(owner), method_(get_le16(entry + CENTRAL_METHOD)), expected_crc_(get_le32(entry + CENTRAL_CRC)),
      size_(get_le32(entry + CENTRAL_UNCOMPRESSED)), compressed_left_(get_le32(entry + CENTRAL_COMPRESSED)),
      uncompressed_left_(size_) {
    uint16_t flags = get_le16(entry + CENTRAL_FLAGS);
    if ((method_ != METHOD_STORED && method_ != METHOD_DEFLATED) || (flags & FLAG_ENCRYPTED)) {
        fail(FO_UNSUPPORTED);
        return;
    }
    uint64_t header = uint64_t(owner->base_) + get_le32(entry + CENTRAL_LOCAL_OFFSET);
    uint8_t local[LOCAL_SIZE];
    if (!owner->read_at(header, local, LOCAL_SIZE)) {
        fail(FO_READ);
        return;
    }
    bool described_after = get_le16(local + LOCAL_FLAGS) & FLAG_DATA_DESCRIPTOR;
    if (get_le32(local) != LOCAL_SIGNATURE || get_le16(local + LOCAL_METHOD) != method_ ||
        (!described_after && (get_le32(local + LOCAL_CRC) != expected_crc_ ||
                              get_le32(local + LOCAL_COMPRESSED) != compressed_left_ ||
                              get_le32(local + LOCAL_UNCOMPRESSED) != size_))) {
        fail(FO_FORMAT);
        return;
    }
    // The member must be the one the directory names: two directory entries pointing at one local
    // member under different names would let one stored file answer for another.
    uint16_t name_length = get_le16(entry + CENTRAL_NAME_LENGTH);
    if (get_le16(local + LOCAL_NAME_LENGTH) != name_length) {
        fail(FO_FORMAT);
        return;
    }
    if (name_length != 0) {
        std::unique_ptr<uint8_t[]> local_name(new (std::nothrow) uint8_t[name_length]);
        if (!local_name) {
            fail(FO_MEMORY);
            return;
        }
        if (!owner->read_at(header + LOCAL_SIZE, local_name.get(), name_length)) {
            fail(FO_READ);
            return;
        }
        if (std::memcmp(local_name.get(), entry + CENTRAL_NAME, name_length) != 0) {
            fail(FO_FORMAT);
            return;
        }
    }
    position_ =
        header + LOCAL_SIZE + get_le16(local + LOCAL_NAME_LENGTH) + get_le16(local + LOCAL_EXTRA_LENGTH);
    // The data must end before the central directory; a stored member is its own size.
    if (position_ + compressed_left_ > owner->directory_start_ ||
        (method_ == METHOD_STORED && compressed_left_ != size_)) {
        fail(FO_FORMAT);
        return;
    }
    if (method_ == METHOD_DEFLATED) {
        inflater_.reset(new (std::nothrow) inflater);
        if (!inflater_ || inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) {
            fail(FO_MEMORY);
            return;
        }
        inflater_->started = true;
    }
    if (size_ == 0) check_crc();
}

file_in_zip::~file_in_zip() = default;

uint64_t file_in_zip::rewind() {
    fail(FO_UNSUPPORTED);
    return 0;
}

void file_in_zip::check_crc() {
    if (crc_checked_) return;
    crc_checked_ = true;
    if (crc_ != expected_crc_) fail(FO_FORMAT);
}

void file_in_zip::read(void* buffer, uint32_t length, uint32_t& done) {
    done = 0;
    if (length == 0 || error) return;
    if (uncompressed_left_ == 0) {
        check_crc();
        return;
    }
    length = std::min(length, uncompressed_left_);
    auto* out = static_cast<uint8_t*>(buffer);
    if (method_ == METHOD_STORED)
        read_stored(out, length, done);
    else
        read_deflated(out, length, done);
    if (done != 0) {
        crc_ = uint32_t(crc32(crc_, out, done));
        // Checked at once, so a reader that takes exactly the member's size learns of a mismatch.
        if (uncompressed_left_ == 0) {
            if (method_ == METHOD_DEFLATED) check_stream_end();
            check_crc();
        }
    } else {
        fail(FO_FORMAT);
    }
}

void file_in_zip::read_stored(uint8_t* buffer, uint32_t length, uint32_t& done) {
    uint32_t n = std::min(length, compressed_left_);
    if (!owner_->read_at(position_, buffer, n)) {
        fail(FO_READ);
        return;
    }
    position_ += n;
    compressed_left_ -= n;
    uncompressed_left_ -= n;
    done = n;
}

int file_in_zip::inflate_step() {
    z_stream& s = inflater_->stream;
    if (s.avail_in == 0 && compressed_left_ != 0) {
        uint32_t n = std::min(compressed_left_, INPUT_CHUNK);
        if (!owner_->read_at(position_, inflater_->input, n)) {
            fail(FO_READ);
            return Z_ERRNO;
        }
        position_ += n;
        compressed_left_ -= n;
        s.next_in = inflater_->input;
        s.avail_in = n;
    }
    int result = inflate(&s, Z_SYNC_FLUSH);
    if (result == Z_STREAM_END) inflater_->ended = true;
    return result;
}

void file_in_zip::read_deflated(uint8_t* buffer, uint32_t length, uint32_t& done) {
    z_stream& s = inflater_->stream;
    s.next_out = buffer;
    s.avail_out = length;
    while (s.avail_out != 0 && inflate_step() == Z_OK) {
    }
    done = length - s.avail_out;
    uncompressed_left_ -= done;
    // The output was capped at what the member still owes, so room left over means the data
    // ended early or is damaged.
    if (s.avail_out != 0) fail(FO_FORMAT);
}

void file_in_zip::check_stream_end() {
    // The stated size was delivered; the deflate data must end right there. A stream that would
    // give more is a member whose size (and a CRC made over the short data) lies.
    z_stream& s = inflater_->stream;
    uint8_t spare = 0;
    while (!error && !inflater_->ended) {
        s.next_out = &spare;
        s.avail_out = 1;
        int result = inflate_step();
        // More data than stated, or data damaged or cut short.
        if (s.avail_out == 0 || (result != Z_OK && result != Z_STREAM_END)) break;
    }
    if (!inflater_->ended) fail(FO_FORMAT);
}
