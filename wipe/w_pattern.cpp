#include "wipe/w_pattern.h"

#include "wipe/w_random.h"

WPattern::WPattern(std::string name, int size, WRandom* random)
    : name_(name.empty() ? NONAME : std::move(name)), random_(random), size_(size), kind_(WPATTERN_RANDOM) {
    if (size_ > WPATTERN_MAX_RANDOM) size_ = WPATTERN_MAX_RANDOM;
    // A size below one makes no bytes; it is kept as 0 so that it reads back as it was written.
    if (size_ < 0) size_ = 0;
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
    if (base) {
        p->root_ = base->root();
        p->inverted_ = !base->invertsRoot();
    }
    p->size_ = p->root_ ? p->root_->size() : 0;
    return p;
}

int WPattern::size() const {
    if (kind_ == WPATTERN_INVERSE) return root_ ? root_->size() : 0;
    return size_;
}

void WPattern::setBytes(const uint8_t* bytes, int size) {
    kind_ = WPATTERN_BYTES;
    base_ = nullptr;
    root_ = nullptr;
    inverted_ = false;
    size_ = size > 0 && bytes ? size : 0;
    bytes_.assign(bytes, bytes + size_);
    have_bytes_ = true;
    have_complement_ = false;
}

bool WPattern::canMakeBytes() const {
    switch (kind_) {
    case WPATTERN_RANDOM:
        return random_ && size_ > 0;
    case WPATTERN_INVERSE:
        // The root is never an inverse, so this looks one step deep.
        return root_ && root_->canMakeBytes();
    default:
        return size_ > 0;
    }
}

const uint8_t* WPattern::bytes() {
    if (!canMakeBytes()) return nullptr;
    if (kind_ == WPATTERN_INVERSE) {
        // The root keeps its complement beside its bytes: a long chain of inverses holds no copies.
        size_ = root_->size();
        return inverted_ ? root_->complementBytes() : root_->bytes();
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
        have_complement_ = false;
    }
    return bytes_.data();
}

const uint8_t* WPattern::complementBytes() {
    const uint8_t* source = bytes();
    if (!source) return nullptr;
    if (!have_complement_) {
        complement_.resize(size_t(size()));
        for (size_t i = 0; i < complement_.size(); ++i)
            complement_[i] = uint8_t(~source[i]);
        have_complement_ = true;
    }
    return complement_.data();
}

void WPattern::dropRandomBytes() {
    if (kind_ != WPATTERN_RANDOM) return;
    have_bytes_ = false;
    have_complement_ = false;
    bytes_.clear();
}
