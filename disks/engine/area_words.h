// The words that sentences (the schedule, the wipe's description, the stop report) use for an area
// and a run: what a partition holds, named plainly; its size, the same wherever the area is named,
// with the unused sectors a wipe writes beside it; and how many write passes and checks a run makes.
// The type table's names (partition_types.cpp) stay what the type lists show: several of them
// carry commas or parentheses ("NTFS, HPFS", "FAT16 (<32M)") that do not read inside a sentence.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/FXWString.h"

// A plain name of an MBR partition type ("Linux", "Linux swap", "NTFS or exFAT"), empty for a type
// that has none worth saying.
FXWString plainPartitionTypeText(uint8_t type);
// A plain name of a GUID partition type given as its GUID text (any case); "unknown type" for one
// this program does not know, empty for an empty GUID.
FXWString guidPartitionTypeText(const std::string& guid);

// A type as a sentence names it: its plain name, else "type 0xCD".
FXWString partitionTypeWords(uint8_t type);
// A partition as a sentence names it in a word or two: the file system found in it (fs_name, empty
// for none), else its type as partitionTypeWords says it.
FXWString partitionNameWords(uint8_t type, const FXWString& fs_name);
// What a GUID partition holds, for the parentheses after its name: the volume libblkid found
// (volume, empty for none) with its label, else the type's plain name and that no file system was
// found; then the size.
FXWString guidPartitionDetails(const std::string& guid, const FXWString& volume, const FXWString& label,
                               const FXWString& size);
// "NAME (DETAILS)".
FXWString areaWithDetails(const FXWString& name, const FXWString& details);

struct partition_words {
    FXWString name;    // "FAT12", "Linux swap"; empty when neither content nor type says anything
    FXWString details; // what goes in the parentheses: the type where it is needed, label, size
};
// How a sentence names a partition: by the file system found in it (fs_name empty for none), else
// by its type's plain name with what libblkid found in it (found: its name as claim_names.h gives it,
// "Btrfs volume"; empty for nothing) or, only where that found nothing either, "no file system
// found"; by its type code where the type has no plain name. `size` is the size text as the
// sentence gives it (areaSizeText, with slackText where a wipe writes more).
partition_words partitionWords(uint8_t type, const FXWString& fs_name, const FXWString& label,
                               const FXWString& size, const FXWString& found = FXWString());

// An area's size as every list, map and sentence gives it (one unit and precision chosen by the
// amount).
FXWString areaSizeText(uint64_t bytes);
// The size followed by the unused sectors a wipe writes before and after the area, when any.
FXWString slackText(const FXWString& size, uint64_t before, uint64_t after);
// "1 pass", "1 pass and a check", "3 passes and a check".
FXWString passesText(int64_t writes, int64_t checks);
