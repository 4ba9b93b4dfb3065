// What libblkid found on a disk, named as a person reads it ("Linux RAID member", "LUKS encrypted
// volume", "GUID partition table") from the catalogue; a type the catalogue does not know keeps
// libblkid's own word. libblkid's words themselves stay what the engine's queries answer.
#pragma once

#include <string>

#include "disks/disk_account.h"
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
// volume group of several physical volumes, an md RAID set): that the volume is lost on all of them,
// or, where its level or profiles keep all of its data on the others and those are listed, that it
// keeps it there; and where the others are, as the disks' accounts show them. Before that, every volume of the
// disk's account the range touches that the words do not name themselves (a second signature at the
// partition's start, a volume at the disk's start that reaches into the range), each with its own
// kind, label and size, as destroyed or damaged. The words as they are where the range touches none.
FXWString withVolumesElsewhere(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count);
// The words followed only by what they mean for the volumes of several devices the range touches,
// and for each file system on a listed disk whose external journal or log the range takes
// (for words that name every volume of the range themselves, as a whole disk's wipe does).
FXWString withMembersElsewhere(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count);

// A volume of an account as the words name it: "the Btrfs volume “BT” (48 MB)"; its size "at most"
// so much where its kind records none.
FXWString accountVolumeText(const account_item& volume, uint32_t sector_size);
// A volume's size as its extent gives it; where its kind records none, the most it can be.
FXWString accountSizeText(const account_item& volume, uint32_t sector_size);
// Whether words that name a volume by `named` (libblkid's type, or what engineKindType gives for
// the engine's own kinds) name a volume libblkid calls `type`. An ambivalent "a / b" names neither.
bool namesVolumeType(const std::string& named, const std::string& type);
// The engine's own kind (resizer::FS_KIND_*) as namesVolumeType takes it; empty for none.
std::string engineKindType(int32_t kind);
// The words followed by every volume of the account that the range [first, first + count) touches
// and `named` (indexes of account.items) leaves out, each with its own kind, label and size, as
// destroyed (wholly inside the range) or damaged; the words as they are where there is none.
FXWString withVolumesNotNamed(const FXWString& words, const disk_account& account, uint64_t first, uint64_t count,
                              const std::vector<size_t>& named);
// The volumes the account finds at the start of the holder `within` (an index of account.items, -1
// the disk's start), as indexes of its items.
std::vector<size_t> volumesWithin(const disk_account& account, int32_t within);
// The kinds of those volumes, joined ("Linux swap volume and Btrfs volume"): how a partition that
// holds several is named before each of them is named with its own label and size.
FXWString volumeKindsText(const disk_account& account, int32_t within);
// The label of a FAT that is the only volume at the holder's start, as the account read it: the one
// words give where the engine's reader keeps none (a label its boot sector alone holds); empty else.
FXWString fatLabelOfAccount(const disk_account& account, int32_t within);
// The volume that words naming the holder `within` (an index of account.items, -1 the disk's start)
// by the kind `named` name: the only volume the account finds at the holder's start, where it is of
// that kind; a holder with several volumes is named by each of them, not by one.
std::vector<size_t> soleVolumeNamed(const disk_account& account, int32_t within, const std::string& named);
