// Linux swap areas: recognised in both header layouts, created and resized with a fresh header
// (a swap area holds nothing that must survive a move). New areas always get the current layout,
// which today's kernels and tools require, with the label and identifier Linux tools show.
#pragma once

#include "fsengine/generic/fs_processor.h"

namespace resizer {

// A new, moved or resized swap area smaller than the smallest Linux takes.
extern const char SWAP_MSG_TOO_SMALL_NEW[];
extern const char SWAP_MSG_TOO_SMALL_RESIZED[];

class LinuxSwapProcessor : public FSProcessor {
public:
    static constexpr uint32_t PAGE = 4096;
    // Pages the old layout's bitmap can describe; the old layout is only ever read.
    static constexpr uint32_t OLD_LAYOUT_PAGES = 32688;
    static constexpr uint32_t MAX_BAD_PAGES = 637;
    static constexpr uint32_t MAX_PAGES = 0xFFFFFF;
    // mkswap's smallest area: the kernel and blkid do not take a smaller one for swap.
    static constexpr uint32_t MIN_PAGES = 10;
    // The header's name field; Linux tools keep it NUL-terminated, so a name has at most 15 bytes.
    static constexpr uint32_t LABEL_BYTES = 16;
    static constexpr uint32_t MAX_LABEL_LENGTH = LABEL_BYTES - 1;

    LinuxSwapProcessor();

    int32_t Kind() const override { return 7; }
    void Open() override;
    void Examine(bool, bool, const partition_info*) override {}
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    void CopyFrom(FSProcessor&) override { Create(); }
    // A move writes a new header and carries nothing over.
    void ReadEverythingMoved() override {}
    void Create() override;
    void CopyUsedBlocks(FSProcessor& target) override;
    void SetLabel(const fs_parameters& params) override;

    // The header page describes the old layout (bitmap, "SWAP-SPACE"); informational.
    bool old_layout = false;
};

} // namespace resizer
