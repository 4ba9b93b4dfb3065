// The exceptions the file-system engine throws inside itself. None leaves an entry point: the
// operation driver turns each into the coded message it carries.
#pragma once

#include <cstdint>
#include <memory>

#include "fsengine/generic/coded_message.h"

namespace resizer {

class Error {
public:
    explicit Error(coded_message message) : message_(message) {}
    virtual ~Error() = default;
    coded_message Message() const { return message_; }
    uint8_t Code() const { return MessageCode(message_); }

private:
    coded_message message_;
};

// The area does not hold this processor's file system (or no processor exists for the kind).
class InvalidFileSystem : public Error {
public:
    InvalidFileSystem() : Error(FS_MSG_INVALID_FORMAT) {}
};

// The file system was recognised but a value of its superblock is impossible; the kind is filled
// in on the way out of the opening so the record can name what was found.
struct partition_info;

class ErrorInSuperblock : public Error {
public:
    explicit ErrorInSuperblock(coded_message message, int32_t kind = 0) : Error(message), kind_(kind) {}
    int32_t Kind() const { return kind_; }
    void SetKind(int32_t kind) { kind_ = kind; }
    // What could still be read of a file system this engine does not handle (its label, sizes and
    // counts), for the read side to show; null when nothing could.
    const std::shared_ptr<const partition_info>& ReadInfo() const { return read_info_; }
    void SetReadInfo(std::shared_ptr<const partition_info> info) { read_info_ = std::move(info); }

private:
    int32_t kind_;
    std::shared_ptr<const partition_info> read_info_;
};

// Writing the label needs room the file system does not have; the driver retries as a resize.
class ResizeRequired : public Error {
public:
    ResizeRequired() : Error(FS_MSG_RESIZE_IMPOSSIBLE) {}
};

} // namespace resizer
