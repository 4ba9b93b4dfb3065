// Sources of 32-bit random values for random wipe patterns. WProgramRandom is the program's own:
// the ISAAC generator (32-bit words, 256-word state), seeded from the kernel's random source the
// first time a value is asked for, so building one costs nothing until it is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class WRandom {
public:
    virtual ~WRandom() = default;
    virtual uint32_t next() = 0;
};

class WProgramRandom : public WRandom {
public:
    // Seeded with 1024 bytes from random_bytes.
    WProgramRandom();
    // Seeded with the given 256 words (fewer are padded with zeros): the generator's sequence from
    // a known seed, for comparing against other ISAAC implementations.
    WProgramRandom(const uint32_t* seed, size_t words);

    // The reference implementation's sequence: results are handed out from the last to the first,
    // and a fresh set of 256 is generated when they run out.
    uint32_t next() override;

private:
    void initialise();
    void generate();

    std::array<uint32_t, 256> results_{};
    std::array<uint32_t, 256> memory_{};
    uint32_t a_ = 0, b_ = 0, c_ = 0;
    uint32_t count_ = 0;
    bool initialised_ = false;
};
