// What a write pass lays down: fixed bytes, random bytes, or the bitwise inverse of another pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WRandom;

constexpr int WPATTERN_BYTES = 0;
constexpr int WPATTERN_RANDOM = 1;
constexpr int WPATTERN_INVERSE = 2;

// The largest random pattern; larger sizes are cut to it.
constexpr int WPATTERN_MAX_RANDOM = 512;

class WPattern {
public:
    // Unnamed patterns carry this name; the algorithm file finds them by it like any other.
    static constexpr const char* NONAME = "*NONAME*";

    // A random pattern of size bytes (at most 512) drawn from random. Without a source it can make
    // no bytes.
    WPattern(std::string name, int size, WRandom* random);
    // A fixed pattern of these bytes.
    WPattern(std::string name, const uint8_t* bytes, int size);
    // The inverse of base (not owned; base belongs to the same algorithm). The chain of inverses
    // is resolved here, once: the pattern remembers the non-inverse pattern it ends in and whether
    // it inverts that one, so no later call walks the chain (whose length a file decides).
    static WPattern* inverse(std::string name, WPattern* base);

    const std::string& name() const { return name_; }
    int kind() const { return kind_; }
    // The size in bytes; an inverse pattern takes its base's.
    int size() const;
    WPattern* base() const { return base_; }
    // For an inverse: the pattern its chain ends in (never an inverse), and whether the chain
    // inverts it an odd number of times. Other patterns are their own root, not inverted.
    WPattern* root() const { return kind_ == WPATTERN_INVERSE ? root_ : const_cast<WPattern*>(this); }
    bool invertsRoot() const { return kind_ == WPATTERN_INVERSE && inverted_; }
    WRandom* random() const { return random_; }

    // Makes this a fixed pattern of a copy of the bytes.
    void setBytes(const uint8_t* bytes, int size);
    // The pattern's bytes, size() of them. A random pattern draws them on first use and keeps them
    // until dropRandomBytes; an inverse pattern takes its root's current bytes each time (inverted
    // or not), so it never lags behind a root that drew new ones. Null when no bytes can be had: a size below
    // 1, a random pattern without a source, an inverse without a base or of a base that has none.
    const uint8_t* bytes();
    // The bitwise complement of bytes(), kept until the bytes change; what an inverse of this
    // pattern gives.
    const uint8_t* complementBytes();
    // A random pattern forgets its bytes so that the next bytes() draws new ones; other kinds keep
    // theirs.
    void dropRandomBytes();
    // Whether bytes() can give anything: the checks of bytes() without drawing.
    bool canMakeBytes() const;

private:
    WPattern() = default;

    std::string name_;
    std::vector<uint8_t> bytes_;
    bool have_bytes_ = false;
    std::vector<uint8_t> complement_;
    bool have_complement_ = false;
    WPattern* base_ = nullptr;
    WPattern* root_ = nullptr;
    bool inverted_ = false;
    WRandom* random_ = nullptr;
    int size_ = 0;
    int kind_ = WPATTERN_BYTES;
};
