// The checks every table reader's damage table makes: it reads only within the disk, a bounded
// number of times, and every place it gives lies within the disk.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "disks/held_tables.h"

// A reader over `read` that counts its calls in `reads` and fails the test on a read past the end.
inline held_sector_reader bounded_reader(const held_sector_reader& read, uint64_t sectors, uint64_t& reads) {
    return [read, sectors, &reads](uint64_t first, uint64_t count, std::vector<uint8_t>& out) {
        ++reads;
        EXPECT_LT(first, sectors);
        EXPECT_LE(count, sectors - std::min(first, sectors));
        return read(first, count, out);
    };
}

// Fails the test for each place (anything with `first` and `count`) that is empty or runs past the end.
template <class Places> void expect_within_disk(const Places& places, uint64_t sectors) {
    for (const auto& p : places)
        EXPECT_TRUE(p.count && p.first + p.count <= sectors) << p.first << "+" << p.count;
}
