#include "fsengine/fat/fat_boot_code.h"

#include <cstring>

#include "files/byte_order.h"

namespace resizer {

const char FAT_NON_SYSTEM_MESSAGE[] = "Non-system disk, press any key...";

namespace {

// 16-bit real-mode code, loaded at 0000:7C00 by the BIOS. The message's address is patched in at
// MESSAGE_ADDRESS; it follows the code.
constexpr uint8_t PROGRAM[] = {
    0xFA,             // cli
    0x31, 0xC0,       // xor ax, ax
    0x8E, 0xD8,       // mov ds, ax
    0x8E, 0xD0,       // mov ss, ax
    0xBC, 0x00, 0x7C, // mov sp, 0x7C00
    0xFB,             // sti
    0xBE, 0x00, 0x00, // mov si, message
    0xAC,             // print: lodsb
    0x84, 0xC0,       // test al, al
    0x74, 0x09,       // jz wait
    0xB4, 0x0E,       // mov ah, 0x0E (teletype output)
    0xBB, 0x07, 0x00, // mov bx, 0x0007
    0xCD, 0x10,       // int 0x10
    0xEB, 0xF2,       // jmp print
    0x30, 0xE4,       // wait: xor ah, ah
    0xCD, 0x16,       // int 0x16 (read a key)
    0xCD, 0x19,       // int 0x19 (the BIOS tries the next device)
};
constexpr uint32_t MESSAGE_ADDRESS = 12;
constexpr uint32_t LOAD_ADDRESS = 0x7C00;

} // namespace

void PutOwnBootCode(uint8_t* sector, uint32_t code_offset) {
    sector[0] = 0xEB;
    sector[1] = uint8_t(code_offset - 2);
    sector[2] = 0x90;
    std::memcpy(sector + 3, "QVSTART0", 8);
    uint8_t* code = sector + code_offset;
    std::memcpy(code, PROGRAM, sizeof PROGRAM);
    const uint32_t message = code_offset + sizeof PROGRAM;
    put_le16(code + MESSAGE_ADDRESS, uint16_t(LOAD_ADDRESS + message));
    std::memcpy(sector + message, FAT_NON_SYSTEM_MESSAGE, sizeof FAT_NON_SYSTEM_MESSAGE);
    std::memcpy(sector + message + sizeof FAT_NON_SYSTEM_MESSAGE - 1, "\r\n", 3);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

} // namespace resizer
