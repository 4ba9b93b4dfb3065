// What the screen (the disk map's tiles and tips, the lists, the viewer) names an area's contents
// by: the items of the disk's account the area's sectors touch, each with its own kind, label and
// size, as the wipe's words name them. One list, so that no view names a disk from another source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disks/disk_account.h"
#include "toolkit/FXWString.h"

struct account_item_name {
    account_item::kind what = account_item::kind::volume;
    FXWString kind;  // "Btrfs volume", "GUID partition table", "partition 2"
    FXWString label; // empty without one
    FXWString size;  // its own size, as every list and sentence gives it (areaSizeText)
    bool size_known = true;  // false: its kind records none here, it is held to its holder's end
    bool whole = true;       // the area holds all of it; else only a part
    bool nothing_in = false; // a partition in which nothing was found
    std::string type{};      // libblkid's word, as the account holds it
    uint64_t first = 0;      // its first sector
    bool in_partition = false; // a volume found at a partition's start (else at the disk's)
};

// The items the sectors [first, first + count) touch, in the account's order.
std::vector<account_item_name> accountItemNames(const disk_account& account, uint64_t first, uint64_t count);
// One item in a line: "Btrfs volume “BTRLBL” (128 MB)", "partition 2 (8 MB): no file system found",
// with a word where the area holds only a part of it.
FXWString accountItemText(const account_item_name& name);
// The kind, label and size alone, as a tile's face has room for: "Btrfs volume “BTRLBL” (128 MB)".
FXWString accountItemShortText(const account_item_name& name);
