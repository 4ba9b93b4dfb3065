#include "gr/key_layout.h"

#include "files/byte_order.h"
#include "gr/keyboard_file.h"

const uint8_t* GrSmartKeyLayout::entry(int key) const {
    return record_ + 2 * GrKbdNameUnits + std::size_t(key) * GrKbdKeyEntryBytes;
}

uint32_t GrSmartKeyLayout::translate(int key, uint32_t& state, uint16_t& character) const {
    character = 0;
    if (key < 0 || key >= GrKbdKeys) return 0;
    const uint8_t* e = entry(key);
    const bool shift = state & GrStateShift;
    if ((state & GrStateNumLock) && (e[GrKbdFlags] & GrKbdKeypadFlag)) {
        // Shift reverses Num Lock on the keypad: the key's own symbol, as with Num Lock off.
        if (shift) {
            character = get_le16(e + GrKbdPlain);
            return get_le16(e + GrKbdKeySym);
        }
        character = get_le16(e + GrKbdAltGr);
        return get_le16(e + GrKbdAltGrShifted);
    }
    // A keypad key's AltGr fields hold its Num Lock character and symbol, not AltGr planes: with
    // Num Lock off it types as without AltGr (else AltGr+Home would type a 7, and with Shift a
    // character made from the key symbol).
    if ((state & GrStateAltGr) && !(e[GrKbdFlags] & GrKbdKeypadFlag)) {
        const bool shifted = shift != ((state & GrStateCapsLock) && (e[GrKbdAltGrFlags] & GrKbdCapsFlag));
        character = get_le16(e + (shifted ? GrKbdAltGrShifted : GrKbdAltGr));
        if (character) state &= ~(GrStateAlt | GrStateAltGr);
        return get_le16(e + GrKbdKeySym);
    }
    const bool shifted = shift != ((state & GrStateCapsLock) && (e[GrKbdFlags] & GrKbdCapsFlag));
    character = get_le16(e + (shifted ? GrKbdShifted : GrKbdPlain));
    return get_le16(e + GrKbdKeySym);
}

uint32_t GrSmartKeyLayout::keySymFor(uint16_t character) const {
    if (!character) return 0;
    // The last key number is left out of the search.
    for (int key = 0; key < GrKbdKeys - 1; ++key) {
        const uint8_t* e = entry(key);
        for (std::size_t field : {GrKbdPlain, GrKbdShifted, GrKbdAltGr, GrKbdAltGrShifted})
            if (get_le16(e + field) == character) return get_le16(e + GrKbdKeySym);
    }
    return 0;
}

int GrSmartKeyLayout::deadTableFor(uint16_t character) const {
    if (!character) return -1;
    for (std::size_t i = 0; i < dead_tables_.size(); ++i)
        if (get_le16(dead_tables_[i] + 4) == character) return int(i);
    return -1;
}

bool GrSmartKeyLayout::compose(int table, uint16_t& character) const {
    if (table < 0 || std::size_t(table) >= dead_tables_.size()) return false;
    const uint8_t* t = dead_tables_[std::size_t(table)];
    const uint32_t pairs = get_le32(t + 8);
    for (uint32_t i = 0; i < pairs; ++i) {
        const uint8_t* pair = t + GrKbdDeadHeaderBytes + std::size_t(i) * GrKbdPairBytes;
        // A pair that would compose to nothing is no composition: the caller types both characters.
        if (get_le16(pair) == character && get_le16(pair + 2) != 0) {
            character = get_le16(pair + 2);
            return true;
        }
    }
    return false;
}

std::u16string GrSmartKeyLayout::name() const {
    std::u16string out;
    for (std::size_t i = 0; i < GrKbdNameUnits; ++i) {
        const char16_t unit = char16_t(get_le16(record_ + 2 * i));
        if (!unit) break;
        out.push_back(unit);
    }
    return out;
}
