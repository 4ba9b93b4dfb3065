// The short real-mode program this system puts into the boot sector of a volume it writes: it shows
// a text of the volume's kind and then hands the machine back. No operating system loader is ever
// written: the volumes this system makes hold no system to start.
#pragma once

#include <cstdint>

namespace resizer {

// What the program does once its text is shown.
enum class BootProgramEnd {
    NEXT_DEVICE,      // waits for a key, then asks the BIOS to try the next boot device (INT 19h)
    WAIT_FOR_RESTART, // halts with interrupts on, so the BIOS still takes Ctrl+Alt+Del
};

// Writes the program at sector + code_offset (the sector is loaded at 0000:7C00), the NUL-ended
// text right after it, a jump from byte 0 to the program and the 0x55 0xAA signature. The bytes in
// between (the file system's own fields) are left as they are. The program and text must end
// before the signature; false (nothing written) when they would not.
bool PutBootProgram(uint8_t* sector, uint32_t code_offset, const char* text, BootProgramEnd end);

} // namespace resizer
