// A VGA graphics controller emulated over four bit planes in memory (the memory display's planar
// mode, and the tests' check of the planar context), applying each register write and memory access as
// the hardware does in the modes the planar context uses: read mode 0 (a read loads all four
// latches and answers the plane of the read-map select), write mode 2 with the replace, AND, OR and
// XOR functions and the bit mask. Anything else the context might do (another write mode, a read
// mode 1, a register the planar screen has no business with, a byte past the memory) is recorded as a
// fault instead of being guessed at. Only what the hardware holds is kept (planes, latches,
// registers, the first fault): the log of memory writes is for tests that ask for it, since a display
// that runs for hours writes without end.
#pragma once

#include "gr/vga_ports.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GrVgaPlanes final : public GrVgaPorts {
public:
    explicit GrVgaPlanes(std::size_t bytes) : planes_(4, std::vector<uint8_t>(bytes, 0)) {}

    void setRegister(uint8_t index, uint8_t value) override {
        if (index != GrVgaEnableSetReset && index != GrVgaFunction && index != GrVgaReadMap &&
            index != GrVgaMode && index != GrVgaBitMask)
            return fault("register " + std::to_string(index));
        reg[index] = value;
    }
    uint8_t read(std::size_t offset) override {
        if (offset >= size()) return fault("read past the memory"), 0;
        if (reg[GrVgaMode] & 8) fault("read mode 1");
        for (int p = 0; p < 4; ++p)
            latch_[p] = planes_[p][offset];
        return latch_[reg[GrVgaReadMap] & 3];
    }
    void write(std::size_t offset, uint8_t value) override {
        if (offset >= size()) return fault("write past the memory");
        if ((reg[GrVgaMode] & 3) != 2) return fault("write outside write mode 2");
        if (record_writes) writes.push_back({offset, reg[GrVgaBitMask]});
        const uint8_t mask = reg[GrVgaBitMask];
        for (int p = 0; p < 4; ++p) {
            uint8_t d = (value >> p & 1) ? 0xFF : 0x00;
            switch (reg[GrVgaFunction] >> 3 & 3) {
            case 1:
                d &= latch_[p];
                break;
            case 2:
                d |= latch_[p];
                break;
            case 3:
                d ^= latch_[p];
                break;
            default:
                break;
            }
            planes_[p][offset] = uint8_t((d & mask) | (latch_[p] & ~mask));
        }
    }

    std::size_t size() const { return planes_[0].size(); }
    // The colour index of pixel `bit` (0 leftmost) of byte `offset`.
    int index(std::size_t offset, int bit) const {
        int v = 0;
        for (int p = 0; p < 4; ++p)
            v |= (planes_[p][offset] >> (7 - bit) & 1) << p;
        return v;
    }
    bool planeByteZero(std::size_t offset) const {
        return !planes_[0][offset] && !planes_[1][offset] && !planes_[2][offset] && !planes_[3][offset];
    }

    struct Write {
        std::size_t offset;
        uint8_t mask;
    };
    bool record_writes = false; // keep `writes`
    std::vector<Write> writes;  // while record_writes: every memory write with the bit mask in force
    std::string faults;        // empty while the context has done only what the hardware supports
    uint8_t reg[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF};

private:
    void fault(const std::string& what) {
        if (faults.empty()) faults = what;
    }

    std::vector<std::vector<uint8_t>> planes_;
    uint8_t latch_[4] = {0, 0, 0, 0};
};
