// The VGA graphics controller of the 16-colour planar mode, behind a small interface: the real
// controller (port writes and the mapped video memory) on the machine, a plane emulator in tests.
// Every framebuffer byte covers 8 pixels; reading a byte loads the controller's four latches, and
// writing one combines the written value, the latches and the registers into the four planes.
#pragma once

#include <cstddef>
#include <cstdint>

// Graphics-controller register indices and the values the planar context uses.
enum : uint8_t {
    GrVgaEnableSetReset = 1, // the display sets it once when it opens
    GrVgaFunction = 3,   // data rotate / function select: 0x00 replace, 0x18 XOR
    GrVgaReadMap = 4,    // the plane a read answers (0-3)
    GrVgaMode = 5,       // 2: write mode 2 (the low 4 bits of the written byte are the colour)
    GrVgaBitMask = 8,    // the pixels of the byte a write changes
    GrVgaReplace = 0x00,
    GrVgaXor = 0x18,
    GrVgaWriteMode2 = 2,
};

class GrVgaPorts {
public:
    virtual ~GrVgaPorts() = default;
    // One register: index and value together, as one 16-bit write to the index port 0x3CE.
    virtual void setRegister(uint8_t index, uint8_t value) = 0;
    // The framebuffer byte `offset` bytes from the start of video memory.
    virtual uint8_t read(std::size_t offset) = 0;
    virtual void write(std::size_t offset, uint8_t value) = 0;
};

// The machine's controller over the mapped video memory.
class GrVgaHardware final : public GrVgaPorts {
public:
    explicit GrVgaHardware(uint8_t* memory) : memory_(memory) {}
    // Asks the kernel for the controller's two ports (needs root); false when refused or when this
    // machine has no port instructions.
    bool open();
    void setRegister(uint8_t index, uint8_t value) override;
    uint8_t read(std::size_t offset) override { return memory_[offset]; }
    void write(std::size_t offset, uint8_t value) override { memory_[offset] = value; }

private:
    volatile uint8_t* memory_;
};
