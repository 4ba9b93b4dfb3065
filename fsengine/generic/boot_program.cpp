#include "fsengine/generic/boot_program.h"

#include <cstring>

#include "files/byte_order.h"

namespace resizer {

namespace {

// 16-bit real-mode code. The text's address is patched in at TEXT_ADDRESS; the loop ends by jumping
// over the last instruction to whichever ending follows.
constexpr uint8_t PRINT[] = {
    0xFA,             // cli
    0x31, 0xC0,       // xor ax, ax
    0x8E, 0xD8,       // mov ds, ax
    0x8E, 0xD0,       // mov ss, ax
    0xBC, 0x00, 0x7C, // mov sp, 0x7C00
    0xFB,             // sti
    0xBE, 0x00, 0x00, // mov si, text
    0xAC,             // print: lodsb
    0x84, 0xC0,       // test al, al
    0x74, 0x09,       // jz end
    0xB4, 0x0E,       // mov ah, 0x0E (teletype output)
    0xBB, 0x07, 0x00, // mov bx, 0x0007
    0xCD, 0x10,       // int 0x10
    0xEB, 0xF2,       // jmp print
};
constexpr uint8_t NEXT_DEVICE[] = {
    0x30, 0xE4, // end: xor ah, ah
    0xCD, 0x16, // int 0x16 (read a key)
    0xCD, 0x19, // int 0x19 (the BIOS tries the next device)
};
constexpr uint8_t WAIT_FOR_RESTART[] = {
    0xF4,       // end: hlt
    0xEB, 0xFD, // jmp end
};
constexpr uint32_t TEXT_ADDRESS = 12;
constexpr uint32_t LOAD_ADDRESS = 0x7C00;
constexpr uint32_t SIGNATURE = 510;

} // namespace

bool PutBootProgram(uint8_t* sector, uint32_t code_offset, const char* text, BootProgramEnd end) {
    const uint8_t* tail = end == BootProgramEnd::NEXT_DEVICE ? NEXT_DEVICE : WAIT_FOR_RESTART;
    const uint32_t tail_size =
        end == BootProgramEnd::NEXT_DEVICE ? sizeof NEXT_DEVICE : sizeof WAIT_FOR_RESTART;
    const uint32_t text_offset = code_offset + sizeof PRINT + tail_size;
    const uint32_t text_size = uint32_t(std::strlen(text)) + 1;
    if (code_offset < 3 || code_offset - 2 > 0x7F || text_offset + text_size > SIGNATURE) return false;
    sector[0] = 0xEB;
    sector[1] = uint8_t(code_offset - 2);
    sector[2] = 0x90;
    uint8_t* code = sector + code_offset;
    std::memcpy(code, PRINT, sizeof PRINT);
    std::memcpy(code + sizeof PRINT, tail, tail_size);
    put_le16(code + TEXT_ADDRESS, uint16_t(LOAD_ADDRESS + text_offset));
    std::memcpy(sector + text_offset, text, text_size);
    sector[SIGNATURE] = 0x55;
    sector[SIGNATURE + 1] = 0xAA;
    return true;
}

} // namespace resizer
