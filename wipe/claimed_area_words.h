// How a wipe names an area that something claims whole (a GUID partition table, a volume made on
// the whole disk, what libblkid names there): what claims it, with its own kind, label and size as
// the disk's account holds them, and every other table and partition of the account the range
// touches. The volumes are left to withVolumesElsewhere's kin, which name each with its own size.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/FXWString.h"

class stddisk;

struct claimed_area_words {
    // "the Btrfs volume “BT” (48 MB)", "the GUID partition table"; the fallback where the account
    // holds nothing that is surely the claimer (an ambivalent probe, a disk not looked at).
    FXWString holder;
    // The tables and partitions the range touches other than the claimer, in the account's order,
    // each as the screen names it; and how many.
    FXWString others;
    int64_t other_count = 0;
    // The account's items (indexes) the holder's words name.
    std::vector<size_t> named;
};

// How the map names what claims the disk: its kind ("GUID partition table", "FAT12"), whether that
// kind is a file system's (the words say "volume" after it), and its label.
struct claimer_name {
    FXWString kind;
    bool file_system = false;
    FXWString label;
};

// The words of the area [first, first + count) of a claimed disk. A volume the engine knows is
// named by the map's name (its FAT's width, its label as its code page reads), with the account's
// size; one libblkid names, by the account alone; `map` names the claimer where the account cannot
// (or where there is no disk).
claimed_area_words claimedAreaWords(const stddisk* disk, uint64_t first, uint64_t count, const claimer_name& map);
