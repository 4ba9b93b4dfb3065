// The boot sector this system writes on a new FAT volume: a jump over the BPB into a short program
// of our own that says the volume cannot start the machine, waits for a key and hands the machine
// back to the BIOS to try the next device.
#pragma once

#include <cstdint>

namespace resizer {

// The shown text.
extern const char FAT_NON_SYSTEM_MESSAGE[];

// Writes the jump, the OEM name, the program (at code_offset, just after the BPB) and the 0x55 0xAA
// signature into a 512-byte sector; the BPB between them is left to the caller.
void PutOwnBootCode(uint8_t* sector, uint32_t code_offset);

} // namespace resizer
