// What libblkid found on a disk, named as a person reads it ("Linux RAID member", "LUKS encrypted
// volume", "GUID partition table") from the catalogue; a type the catalogue does not know keeps
// libblkid's own word. libblkid's words themselves stay what the engine's queries answer.
#pragma once

#include <string>

#include "disks/foreign_signature.h"
#include "toolkit/FXWString.h"

// A superblock's type (libblkid's TYPE).
FXWString foreignTypeText(const std::string& type);
// A partition table's type (libblkid's PTTYPE).
FXWString foreignTableText(const std::string& type);
// What claims the disk: its table, or its volume or member; each finding of an ambivalent probe
// ("xfs / btrfs") named in turn.
FXWString foreignSignatureText(const foreign_signature& signature);
// The same in UTF-8, for texts that are built as such.
std::string foreignSignatureUtf8(const foreign_signature& signature);

class stddisk;
// A wipe's words (`words`) of the sectors [first, first + count) of the disk, followed by what they
// mean for a volume of several devices that the range touches (a btrfs over two partitions, an LVM
// volume group of several physical volumes): that the volume is lost on all of them, and where the
// others are, as the disks' accounts show them. The words as they are where the range touches none.
FXWString withVolumesElsewhere(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count);
