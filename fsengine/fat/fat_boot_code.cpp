/*
 * Fills a boot sector with the message program and the OEM name.
 */
#include "fsengine/fat/fat_boot_code.h"

#include <cstring>
#include <string>

#include "fsengine/generic/boot_program.h"

namespace resizer {

const char FAT_NON_SYSTEM_MESSAGE[] = "Non-system disk, press any key...";

void PutOwnBootCode(uint8_t* sector, uint32_t code_offset) {
    const std::string shown = std::string(FAT_NON_SYSTEM_MESSAGE) + "\r\n";
    PutBootProgram(sector, code_offset, shown.c_str(), BootProgramEnd::NEXT_DEVICE);
    // Bytes 3 to 10, between the jump and the BPB fields.
    std::memcpy(sector + 3, "QVSTART0", 8);
}

} // namespace resizer
