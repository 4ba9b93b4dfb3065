// Finding the machine's disks in a devfs-style device tree:
//
//   ROOT/discs/discN -> ../ide/hostH/busB/targetT/lun0     (an IDE drive: hd + letter in /proc/ide)
//   ROOT/discs/discN -> ../scsi/hostH/busB/targetT/lun0    (a SCSI drive)
//   ROOT/discs/discN                                       (anything else: the entry itself)
//
// and the whole disk is the entry "disc" in the device's directory. ROOT is "/devfs", or "/dev" when
// "/devfs" gives no disk; every path is looked up under WIPER_SYSROOT (files/sysroot.h).
#pragma once

#include <string>

class local_computer;

// Builds the computer's disks from the device tree, then gives them the boot environment's drive
// numbers (disks/boot_drive_table.h). Answers true.
bool scanDevices(local_computer& computer);
// Scans one tree (root is a path as this process opens it) and appends the disks that open, in the
// order of their disc numbers; answers whether any did.
bool scanDeviceTree(local_computer& computer, const std::string& root);
