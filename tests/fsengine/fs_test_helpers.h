// Small helpers shared by the file-system engine's tests.
#pragma once

#include <cstring>
#include <string>

#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/error.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/test_support.h"

// The ext2/ext3 tests make, fill, read and check their volumes with e2fsprogs.
#define SKIP_UNLESS_E2FSPROGS()                                                                              \
    do {                                                                                                     \
        SKIP_UNLESS_TOOL("mke2fs");                                                                          \
        SKIP_UNLESS_TOOL("debugfs");                                                                         \
        SKIP_UNLESS_TOOL("dumpe2fs");                                                                        \
        SKIP_UNLESS_TOOL("e2fsck");                                                                          \
    } while (0)

// The text of the engine error that call throws, or "" when it throws none.
inline std::string failure(auto&& call) {
    try {
        call();
    } catch (const resizer::Error& e) {
        return resizer::MessageText(e.Message());
    }
    return "";
}

// Fills every sector with values naming the sector and the offset, so a test sees where each
// sector's bytes went.
inline void fill_numbered(memory_disk& d) {
    const uint64_t ss = d.sectorSize();
    for (uint64_t s = 0; s < d.sectorCount(); ++s)
        for (uint64_t b = 0; b < ss; b += 8) {
            uint64_t v = (s << 16) | b;
            std::memcpy(d.sector(s) + b, &v, 8);
        }
}
