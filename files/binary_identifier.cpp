#include "files/binary_identifier.h"

#include <new>

binary_identifier::binary_identifier(const void* bytes, size_t length) {
    if (length == 0) return;
    auto p = static_cast<const uint8_t*>(bytes);
    block_ = std::make_shared<const std::vector<uint8_t>>(p, p + length);
}

i_dir::identifier* binary_identifier::clone() const {
    // Shares the block: nothing but the small object itself is allocated, and that without throwing.
    auto* copy = new (std::nothrow) binary_identifier;
    if (copy) copy->block_ = block_;
    return copy;
}
