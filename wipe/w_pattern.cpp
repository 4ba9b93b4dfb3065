#include "wipe/w_pattern.h"

#include "wipe/w_random.h"

WPattern::WPattern(std::string name, int size, WRandom* random)
    : name_(name.empty() ? NONAME : std::move(name)), random_(random), size_(size), kind_(WPATTERN_RANDOM) {
    if (size_ > WPATTERN_MAX_RANDOM) size_ = WPATTERN_MAX_RANDOM;
}

WPattern::WPattern(std::string name, const uint8_t* bytes, int size)
    : name_(name.empty() ? NONAME : std::move(name)) {
    setBytes(bytes, size);
}

WPattern* WPattern::inverse(std::string name, WPattern* base) {
    auto* p = new WPattern;
    p->name_ = name.empty() ? NONAME : std::move(name);
    p->kind_ = WPATTERN_INVERSE;
    p->base_ = base;
    p->size_ = base ? base->size() : 0;
    return p;
}

int WPattern::size() const {
    if (kind_ == WPATTERN_INVERSE) return base_ ? base_->size() : 0;
    return size_;
}

void WPattern::setBytes(const uint8_t* bytes, int size) {
    kind_ = WPATTERN_BYTES;
    base_ = nullptr;
    size_ = size > 0 && bytes ? size : 0;
    bytes_.assign(bytes, bytes + size_);
    have_bytes_ = true;
}

bool WPattern::canMakeBytes() const {
    // An inverse chain is finite: a pattern can only invert one built before it.
    switch (kind_) {
    case WPATTERN_RANDOM:
        return random_ && size_ > 0;
    case WPATTERN_INVERSE:
        return base_ && base_ != this && base_->canMakeBytes();
    default:
        return size_ > 0;
    }
}

const uint8_t* WPattern::bytes() {
    if (!canMakeBytes()) return nullptr;
    if (kind_ == WPATTERN_INVERSE) {
        const uint8_t* source = base_->bytes();
        if (!source) return nullptr;
        size_ = base_->size();
        bytes_.resize(size_t(size_));
        for (int i = 0; i < size_; ++i)
            bytes_[size_t(i)] = uint8_t(~source[i]);
        have_bytes_ = true;
        return bytes_.data();
    }
    if (!have_bytes_ && kind_ == WPATTERN_RANDOM) {
        bytes_.resize(size_t(size_));
        // Whole values in memory order, then the first bytes of one more for the remainder.
        int whole = size_ / 4;
        for (int i = 0; i < whole; ++i) {
            uint32_t v = random_->next();
            for (int k = 0; k < 4; ++k)
                bytes_[size_t(4 * i + k)] = uint8_t(v >> (8 * k));
        }
        if (int rest = size_ % 4) {
            uint32_t v = random_->next();
            for (int k = 0; k < rest; ++k)
                bytes_[size_t(4 * whole + k)] = uint8_t(v >> (8 * k));
        }
        have_bytes_ = true;
    }
    return bytes_.data();
}

void WPattern::dropRandomBytes() {
    if (kind_ != WPATTERN_RANDOM) return;
    have_bytes_ = false;
    bytes_.clear();
}
