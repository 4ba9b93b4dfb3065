// Layout of the zip records the reader uses: signatures, fixed sizes and field offsets. Fields are
// read from the bytes through files/byte_order.h.
#pragma once

#include <cstdint>

namespace zip_record {

// End of central directory.
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t END_SIZE = 22;
constexpr uint32_t END_DISK = 4;              // 2 bytes: number of this disk
constexpr uint32_t END_DIRECTORY_DISK = 6;    // 2: disk holding the central directory
constexpr uint32_t END_ENTRIES_HERE = 8;      // 2: entries on this disk
constexpr uint32_t END_ENTRIES_TOTAL = 10;    // 2: entries in all
constexpr uint32_t END_DIRECTORY_SIZE = 12;   // 4
constexpr uint32_t END_DIRECTORY_OFFSET = 16; // 4: relative to the archive's start
constexpr uint32_t END_COMMENT_LENGTH = 20;   // 2
// The comment that may follow the end record is at most this long, which bounds the search.
constexpr uint32_t MAX_COMMENT = 0xFFFF;

// Central-directory entry, followed by its name, extra field and comment.
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t CENTRAL_SIZE = 46;
constexpr uint32_t CENTRAL_FLAGS = 8;           // 2
constexpr uint32_t CENTRAL_METHOD = 10;         // 2
constexpr uint32_t CENTRAL_CRC = 16;            // 4
constexpr uint32_t CENTRAL_COMPRESSED = 20;     // 4
constexpr uint32_t CENTRAL_UNCOMPRESSED = 24;   // 4
constexpr uint32_t CENTRAL_NAME_LENGTH = 28;    // 2
constexpr uint32_t CENTRAL_EXTRA_LENGTH = 30;   // 2
constexpr uint32_t CENTRAL_COMMENT_LENGTH = 32; // 2
constexpr uint32_t CENTRAL_LOCAL_OFFSET = 42;   // 4: relative to the archive's start
constexpr uint32_t CENTRAL_NAME = 46;

// Local header, followed by its name, extra field and the member's data.
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr uint32_t LOCAL_SIZE = 30;
constexpr uint32_t LOCAL_FLAGS = 6;         // 2
constexpr uint32_t LOCAL_METHOD = 8;        // 2
constexpr uint32_t LOCAL_CRC = 14;          // 4
constexpr uint32_t LOCAL_COMPRESSED = 18;   // 4
constexpr uint32_t LOCAL_UNCOMPRESSED = 22; // 4
constexpr uint32_t LOCAL_NAME_LENGTH = 26;  // 2
constexpr uint32_t LOCAL_EXTRA_LENGTH = 28; // 2

// General-purpose flag bits.
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
// CRC and sizes follow the data instead of standing in the local header.
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;

constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;

} // namespace zip_record
