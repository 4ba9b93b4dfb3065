// An entry identifier made of opaque bytes, shared between copies. The POSIX directory uses the
// entry's 8-bit name with its terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "files/file_object.h"

class binary_identifier : public i_dir::identifier {
public:
    // Copies the bytes; an identifier of length 0 holds no block.
    binary_identifier(const void* bytes, size_t length);
    i_dir::identifier* clone() const override;

    const uint8_t* bytes() const { return block_ ? block_->data() : nullptr; }
    size_t length() const { return block_ ? block_->size() : 0; }

private:
    binary_identifier() = default;
    std::shared_ptr<const std::vector<uint8_t>> block_;
};
