// The sector image a new MBR is made from: our own boot code (disks/mbr_boot.S, assembled at build
// time) in bytes 0-425, zeros up to 510, then the signature.
//
// The boot code moves itself out of the way, boots the partition named by a valid boot-manager area
// or else the first active entry, reads its boot sector through the BIOS (extended reads when offered,
// else CHS; five tries), checks the signature and jumps to it with the drive number. Failures print
// "MBR Error 1" (no active partition), "2" (the boot sector cannot be read) or "3" (no signature),
// wait for a key and boot from the first floppy drive.
#pragma once

#include <cstdint>

constexpr unsigned MBR_TEMPLATE_CODE_SIZE = 426;

// The 512-byte template.
const uint8_t* mbr_template();
