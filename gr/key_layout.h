// One keyboard layout of "keyboard.kbd": for each key number its key symbol (X numbering) and the
// characters of its shift planes, and the layout's dead-key tables. A layout only reads the file
// buffer it was made over; GrCheckKeyboardFile has checked that every offset used here lies inside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modifier state bits of key and pointer events.
constexpr uint32_t GrStateShift = 0x1;
constexpr uint32_t GrStateCapsLock = 0x2;
constexpr uint32_t GrStateControl = 0x4;
constexpr uint32_t GrStateAlt = 0x8;
constexpr uint32_t GrStateAltGr = 0x10;
constexpr uint32_t GrStateNumLock = 0x20;
constexpr uint32_t GrStateScrollLock = 0x40;
constexpr uint32_t GrStateInsert = 0x400;

class GrKeyLayout {
public:
    virtual ~GrKeyLayout() = default;
    // The layout's record; its first 16 bytes are the name (8 UTF-16 units).
    virtual const uint8_t* record() const = 0;
    // The key symbol of key `key` (0 above 127) and in `character` what it types under `state`;
    // AltGr characters take Alt and AltGr out of `state`, since they were used up by the character.
    virtual uint32_t translate(int key, uint32_t& state, uint16_t& character) const = 0;
    // The key symbol of the key that types `character`; 0 when none does.
    virtual uint32_t keySymFor(uint16_t) const { return 0; }
};

class GrSmartKeyLayout : public GrKeyLayout {
public:
    GrSmartKeyLayout(const uint8_t* record, std::vector<const uint8_t*> dead_tables)
        : record_(record), dead_tables_(std::move(dead_tables)) {}

    const uint8_t* record() const override { return record_; }
    uint32_t translate(int key, uint32_t& state, uint16_t& character) const override;
    uint32_t keySymFor(uint16_t character) const override;
    // The index of the dead-key table whose dead character is `character`, or -1.
    virtual int deadTableFor(uint16_t character) const;
    // Replaces `character` by its composition in table `table`; false when the table has none.
    virtual bool compose(int table, uint16_t& character) const;

    std::u16string name() const;

private:
    const uint8_t* entry(int key) const;

    const uint8_t* record_;
    std::vector<const uint8_t*> dead_tables_;
};
