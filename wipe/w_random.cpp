/*
 * Expands a 256-word seed into a stream of 32-bit values with ISAAC. The constructors only place
 * the seed in results_; the first next() spreads it over memory_ and generates a batch, and later
 * calls hand that batch out and refill it when empty. So results_ holds the seed first and output
 * afterwards.
 */
#include "wipe/w_random.h"

#include <cstring>

#include "files/byte_order.h"
#include "files/process.h"

WProgramRandom::WProgramRandom() {
    uint8_t seed[1024];
    random_bytes(seed, sizeof seed);
    // The seed words are the bytes in order, whatever the machine's byte order.
    for (size_t i = 0; i < results_.size(); ++i)
        results_[i] = get_le32(seed + 4 * i);
    std::memset(seed, 0, sizeof seed);
}

WProgramRandom::WProgramRandom(const uint32_t* seed, size_t words) {
    // Words past the 256th are ignored.
    for (size_t i = 0; i < words && i < results_.size(); ++i)
        results_[i] = seed[i];
}

namespace {

inline void mix(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t& f, uint32_t& g,
                uint32_t& h) {
    a ^= b << 11;
    d += a;
    b += c;
    b ^= c >> 2;
    e += b;
    c += d;
    c ^= d << 8;
    f += c;
    d += e;
    d ^= e >> 16;
    g += d;
    e += f;
    e ^= f << 10;
    h += e;
    f += g;
    f ^= g >> 4;
    a += f;
    g += h;
    g ^= h << 8;
    b += g;
    h += a;
    h ^= a >> 9;
    c += h;
    a += b;
}

} // namespace

void WProgramRandom::initialise() {
    a_ = b_ = c_ = 0;
    uint32_t v[8];
    for (auto& x : v)
        x = 0x9e3779b9; // the golden ratio
    for (int i = 0; i < 4; ++i)
        mix(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    // Two passes: the seed (in the results) into memory, then memory over itself, so every seed
    // word affects every memory word.
    for (int round = 0; round < 2; ++round) {
        // The seed must be consumed here, before generate() overwrites results_ with output.
        const std::array<uint32_t, 256>& source = round == 0 ? results_ : memory_;
        for (size_t i = 0; i < 256; i += 8) {
            for (int k = 0; k < 8; ++k)
                v[k] += source[i + k];
            mix(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            // v carries over between blocks, so in the second round the last seed words also reach
            // the first memory words.
            for (int k = 0; k < 8; ++k)
                memory_[i + k] = v[k];
        }
    }
    generate();
    count_ = 256;
    initialised_ = true;
}

void WProgramRandom::generate() {
    c_ += 1;
    b_ += c_;
    for (size_t i = 0; i < 256; ++i) {
        uint32_t x = memory_[i];
        switch (i & 3) {
        case 0:
            a_ ^= a_ << 13;
            break;
        case 1:
            a_ ^= a_ >> 6;
            break;
        case 2:
            a_ ^= a_ << 2;
            break;
        default:
            a_ ^= a_ >> 16;
            break;
        }
        // The word half the table away: i = 10 reads word 138, not yet replaced in this batch,
        // while i = 200 reads word 72, already new.
        a_ = memory_[(i + 128) & 255] + a_;
        uint32_t y = memory_[(x >> 2) & 255] + a_ + b_;
        memory_[i] = y;
        // x is the word's old value, saved because memory_[i] has just been overwritten.
        b_ = memory_[(y >> 10) & 255] + x;
        results_[i] = b_;
    }
}

uint32_t WProgramRandom::next() {
    if (!initialised_) initialise();
    if (count_ == 0) {
        generate();
        count_ = 256;
    }
    // A count of 256 gives index 255; a count of 1 gives index 0, and the next call refills.
    return results_[--count_];
}
