// The compact array, the bitmap and the counted bitmap, checked against plain counting.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fsengine/generic/error.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "fsengine/library/counted_bitmap.h"
#include "fsengine/library/paged_compact_array.h"

using namespace resizer;

namespace {

} // namespace

// The width is the number of bits the maximum itself needs: 255 fits in 8, 256 takes 9. Writing
// the maximum to the last element then shows that the width is enough and that element 8 stays 0.
TEST(FsCompactArray, WidthFollowsTheLargestValue) {
    struct row {
        uint32_t max;
        uint8_t width;
    };
    for (auto [max, width] :
         {row{1, 1}, row{2, 2}, row{3, 2}, row{255, 8}, row{256, 9}, row{0xFFFFFFFF, 32}}) {
        CompactArray a;
        a.Resize(10, max);
        EXPECT_EQ(a.width, width) << max;
        a.Set(9, max);
        EXPECT_EQ(a.Get(9), max);
        EXPECT_EQ(a.Get(8), 0u);
    }
}

TEST(FsCompactArray, ElementsThatStraddleWordsKeepTheirNeighbours) {
    CompactArray a;
    a.Resize(100, 0x7FF); // 11 bits: elements cross word boundaries
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::vector<uint32_t> expect(100);
    // Later rounds write over values that are already there, so Set has to clear an element's old
    // bits and not just add the new ones. Element 2, for instance, takes bits 22 to 32 and so has
    // its last bit in the next 32-bit word.
    for (int round = 0; round < 3; ++round)
        for (uint64_t i = 0; i < 100; ++i) {
            expect[i] = rng() & 0x7FF;
            a.Set(i, expect[i]);
        }
    // Reading waits until all writes are done, so that damage to a neighbour by a later write
    // shows up.
    for (uint64_t i = 0; i < 100; ++i)
        EXPECT_EQ(a.Get(i), expect[i]) << i;
}

TEST(FsCompactArray, ResizeToTheSameShapeClears) {
    CompactArray a;
    a.Resize(5, 9);
    a.Set(3, 9);
    // Count and maximum are unchanged, yet the stored 9 must go: Resize may not return early when
    // the shape is the same.
    a.Resize(5, 9);
    EXPECT_EQ(a.Get(3), 0u);
}

TEST(FsCompactArray, RefusesWhatItCannotHold) {
    CompactArray a;
    a.Resize(4, 9);
    EXPECT_EQ(failure([&] { a.Set(0, 9); }), "");
    // The limit is the maximum given to Resize, not what the width could hold: 9 needs 4 bits, and
    // 10 would fit in them too.
    EXPECT_EQ(failure([&] { a.Set(0, 10); }), "Internal error: invalid array value to set in library/array");
    EXPECT_EQ(failure([&] { a.Get(4); }), "Internal error: invalid array index to get in library/array");
    EXPECT_EQ(failure([&] { a.Set(4, 1); }), "Internal error: invalid array index to set in library/array");
    CompactArray empty;
    EXPECT_EQ(failure([&] { empty.Get(0); }),
              "Internal error: attempt to get element from empty array in library/array");
    EXPECT_EQ(failure([&] { empty.Set(0, 0); }),
              "Internal error: attempt to set element in empty array in library/array");
    // A table whose byte size does not fit 32 bits.
    EXPECT_EQ(failure([&] { a.Resize(uint64_t(1) << 36, 0xFFFF); }), "Not enough memory");
}

// An array with maximum 0 is not an empty one: it has a count and valid indexes, reads as 0 and
// accepts 0, whereas an array that was never resized refuses index 0 outright.
TEST(FsCompactArray, ZeroMaximumStoresNothing) {
    CompactArray a;
    a.Resize(3, 0);
    EXPECT_EQ(a.count, 3u);
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.Get(2), 0u);
    a.Set(2, 0);
    EXPECT_EQ(failure([&] { a.Set(2, 1); }), "Internal error: invalid array value to set in library/array");
}

TEST(FsBitmap, SetClearTestAndBounds) {
    Bitmap b;
    b.Resize(20);
    b.Set(0);
    b.Set(19);
    EXPECT_TRUE(b.Test(0));
    EXPECT_TRUE(b.Test(19));
    // Test answers false past the end, while Set and Clear below refuse the same index. The
    // searches rely on this when they treat positions past the end as clear.
    EXPECT_FALSE(b.Test(20));
    EXPECT_FALSE(b.Test(1000));
    b.Clear(19);
    EXPECT_FALSE(b.Test(19));
    EXPECT_EQ(failure([&] { b.Set(20); }), "Internal error: invalid bitmap index in library/bitmap");
    EXPECT_EQ(failure([&] { b.Clear(20); }), "Internal error: invalid bitmap index in library/bitmap");
    // Bit i is bit i mod 8 of byte i / 8.
    b.Set(10);
    // Bit 10 lies in byte 10 / 8 = 1 at bit 10 mod 8 = 2, hence 0x04.
    EXPECT_EQ(b.Bytes()[1], 0x04);
}

TEST(FsBitmap, SetRangeAcrossPartialAndWholeBytes) {
    struct row {
        uint64_t first, end;
    };
    // The end is exclusive. The ranges cover a part of one byte (3-5), a partial byte, whole bytes
    // and a partial byte (3-29), exactly one byte (8-16) and two partial bytes with nothing
    // between (7-9). An empty or reversed range, such as 50-40, changes nothing and is no error.
    for (auto [first, end] :
         {row{0, 0}, row{3, 5}, row{3, 29}, row{8, 16}, row{0, 100}, row{7, 9}, row{50, 40}}) {
        Bitmap b;
        b.Resize(100);
        b.SetRange(first, end, 1);
        for (uint64_t i = 0; i < 100; ++i)
            EXPECT_EQ(b.Test(i), i >= first && i < end) << first << "-" << end;
        // The comparison guards the subtraction, which for 50-40 would wrap around in unsigned
        // arithmetic.
        EXPECT_EQ(b.CountSet(0, 100), end > first ? end - first : 0);
        b.SetRange(first, end, 0);
        EXPECT_EQ(b.CountSet(0, 100), 0u);
    }
    Bitmap b;
    b.Resize(16);
    // Only one position is out of range, but the bounds check has to come before the first write,
    // or bits 4 to 15 would already be set.
    EXPECT_EQ(failure([&] { b.SetRange(4, 17, 1); }),
              "Internal error: invalid bitmap index in library/bitmap");
    EXPECT_EQ(b.CountSet(0, 16), 0u) << "a refused range changes nothing";
}

// A bitmap with runs of every kind: full bytes, full 128-bit blocks, empty ones and scattered bits.
Bitmap random_bitmap(uint64_t bits, unsigned seed) {
    Bitmap b;
    b.Resize(bits);
    std::mt19937 rng(seed);
    // The inner loop advances i; a run is at least 1 long, so the outer loop always ends.
    for (uint64_t i = 0; i < bits;) {
        const uint64_t run = 1 + rng() % 300;
        // Mode 0 leaves the run clear, 1 sets all of it and 2 sets bits at random. Runs reach 300
        // bits, and one of 255 or more contains a whole aligned 128-bit block wherever it starts.
        const int mode = int(rng() % 3);
        for (uint64_t k = 0; k < run && i < bits; ++k, ++i)
            if (mode == 1 || (mode == 2 && rng() % 2)) b.Set(i);
    }
    return b;
}

TEST(FsBitmap, FindAndCountMatchPlainCounting) {
    for (uint64_t bits : {1ull, 7ull, 64ull, 1000ull}) {
        Bitmap b = random_bitmap(bits, unsigned(bits));
        // Starts go a little past the end of the bitmap, where a search for a set bit must find
        // nothing.
        for (uint64_t from = 0; from < bits + 3; from += 3)
            for (uint64_t n : {0ull, 1ull, 5ull, 40ull}) {
                for (uint64_t end : {bits, bits / 2, bits + 50}) {
                    uint64_t want_set = Bitmap::NOT_FOUND, want_clear = Bitmap::NOT_FOUND;
                    // n is the number of matches to skip, so 0 asks for the first. The counter k
                    // moves only on a set bit, because && skips the increment otherwise.
                    for (uint64_t i = from, k = 0; i < std::min(end, bits); ++i)
                        if (b.Test(i) && k++ == n) {
                            want_set = i;
                            break;
                        }
                    // Unlike the search for set bits, this one runs to end even beyond the bitmap,
                    // since positions there count as clear.
                    for (uint64_t i = from, k = 0; i < end; ++i)
                        if (!b.Test(i) && k++ == n) {
                            want_clear = i;
                            break;
                        }
                    EXPECT_EQ(b.Find(from, n, end), want_set)
                        << bits << " " << from << " " << n << " " << end;
                    EXPECT_EQ(b.FindClear(from, n, end), want_clear)
                        << bits << " " << from << " " << n << " " << end;
                }
                uint64_t count = 0;
                for (uint64_t i = from; i < bits && i < from + 77; ++i)
                    count += b.Test(i);
                // The range may run past the bitmap, or start there; only bits that exist are
                // counted.
                EXPECT_EQ(b.CountSet(from, from + 77), count);
            }
    }
}

TEST(FsBitmap, FindClearBeyondTheEndAnswersTheFirstPositionPast) {
    Bitmap b;
    b.Resize(10);
    b.SetRange(0, 10, 1);
    EXPECT_EQ(b.FindClear(0, 0, 100), 10u);
    // Positions 10 and 11 are the two skipped clear ones, which leaves 12.
    EXPECT_EQ(b.FindClear(4, 2, 100), 12u);
    EXPECT_EQ(b.FindClear(0, 0, 10), Bitmap::NOT_FOUND);
}

TEST(FsCountedBitmap, RankAndSearchesMatchPlainCounting) {
    // Sizes around the 128-bit blocks, including a last block that is completely set.
    for (uint64_t bits : {1ull, 127ull, 128ull, 129ull, 300ull, 1024ull, 5000ull}) {
        for (unsigned seed : {1u, 2u}) {
            Bitmap b = random_bitmap(bits, seed * 1000 + unsigned(bits));
            // Rounds down to the start of the last block: 300 bits give the range 256 to 300. For
            // a multiple of 128 the range is empty, so the random bits stay.
            if (seed == 2) b.SetRange(bits / 128 * 128, bits, 1);
            CountedBitmap c;
            c.Build(b);
            std::vector<uint64_t> set_positions, rank(bits + 1, 0);
            for (uint64_t i = 0; i < bits; ++i) {
                // rank[i] is the number of set bits before i. The extra last element holds the
                // total, and the count for any range is a difference of two entries.
                rank[i + 1] = rank[i] + b.Test(i);
                if (b.Test(i)) set_positions.push_back(i);
            }
            // Larger bitmaps get a coarser step because the loops over first and end grow with the
            // square of the size. Both steps are odd, so the starts fall at varying offsets within
            // the 128-bit blocks.
            const uint64_t step = bits > 1000 ? 37 : 5;
            for (uint64_t first = 0; first <= bits; first += step)
                for (uint64_t end = first; end <= bits + 200; end += step) {
                    const uint64_t e = std::min(end, bits);
                    ASSERT_EQ(c.Rank(first, end), rank[e] - rank[first])
                        << bits << " " << first << " " << end;
                }
            for (uint64_t from = 0; from < bits + 5; from += step)
                for (uint64_t n : {0ull, 1ull, 3ull, 100ull, 700ull}) {
                    // Set: the (n+1)-th set position at or after from.
                    uint64_t want = CountedBitmap::NOT_FOUND;
                    const uint64_t before = from < bits ? rank[from] : rank[bits];
                    // The set bits before from are skipped along with the n asked for. With bits
                    // 2, 5 and 9 set, from 3 and n 1, before is 1 and entry 2 gives 9.
                    if (before + n < set_positions.size() && from < bits) want = set_positions[before + n];
                    ASSERT_EQ(c.FindSet(from, n), want) << bits << " " << from << " " << n;
                    // Clear, with every position past the end clear.
                    uint64_t k = 0, pos = from;
                    // Needs no limit: past the end Test is always false, so k goes on rising until
                    // it reaches n.
                    for (;; ++pos)
                        if (!b.Test(pos) && k++ == n) break;
                    ASSERT_EQ(c.FindClear(from, n), pos) << bits << " " << from << " " << n;
                }
        }
    }
}

TEST(FsPagedCompactArray, PagesAreTakenOnlyWhereWritten) {
    PagedCompactArray a;
    a.Resize(1000000, 1000002);
    // About the square root of the words one unpaged array would take (21 bits x 1000000 / 32).
    EXPECT_GE(a.PageSize(), 700u);
    EXPECT_LE(a.PageSize(), 900u);
    EXPECT_EQ(a.AllocatedPages(), 0u);
    EXPECT_EQ(a.Get(999999), 0u) << "an unwritten page reads as 0";
    a.Set(0, 1000002);
    a.Set(1, 7);
    // Still one page: elements 0 and 1 share it, and the earlier read of element 999999 took none.
    EXPECT_EQ(a.AllocatedPages(), 1u);
    a.Set(999999, 5); // the last, shorter page
    EXPECT_EQ(a.AllocatedPages(), 2u);
    EXPECT_EQ(a.Get(0), 1000002u);
    EXPECT_EQ(a.Get(1), 7u);
    EXPECT_EQ(a.Get(999999), 5u);
    // Lies in a page that was never written, between two that were.
    EXPECT_EQ(a.Get(500000), 0u);
    a.Resize(10, 3);
    EXPECT_EQ(a.AllocatedPages(), 0u) << "a new shape frees every page";
    EXPECT_EQ(a.Get(0), 0u);
}

TEST(FsPagedCompactArray, AgreesWithAnUnpagedArray) {
    std::mt19937 random(5);
    for (uint64_t count : {1u, 2u, 3u, 17u, 1000u, 4099u}) {
        PagedCompactArray paged;
        CompactArray plain;
        const uint32_t max = uint32_t(count + 2);
        paged.Resize(count, max);
        plain.Resize(count, max);
        // With 4099 elements, 3000 writes leave at least 1099 untouched, so the comparison also
        // covers elements that must read as 0; with few elements the same ones are overwritten
        // many times.
        for (int i = 0; i < 3000; ++i) {
            const uint64_t at = random() % count;
            // The modulus is max + 1 so that the maximum itself is stored too.
            const uint32_t value = random() % (max + 1);
            paged.Set(at, value);
            plain.Set(at, value);
        }
        for (uint64_t i = 0; i < count; ++i)
            ASSERT_EQ(paged.Get(i), plain.Get(i)) << count << " at " << i;
    }
}

TEST(FsPagedCompactArray, RefusesIndexesOutsideWithItsMessages) {
    PagedCompactArray a;
    // A count of 0 makes the array empty, which is reported differently from an index outside an
    // array that has elements.
    a.Resize(0, 5);
    EXPECT_EQ(failure([&] { a.Get(0); }), "Internal error: attempt to get element from empty compact array in fat/fs_fat");
    EXPECT_EQ(failure([&] { a.Set(0, 1); }), "Internal error: attempt to set element in empty compact array in fat/fs_fat");
    a.Resize(10, 5);
    EXPECT_EQ(failure([&] { a.Get(10); }), "Internal error: invalid compact array index to get in fat/fs_fat");
    EXPECT_EQ(failure([&] { a.Set(10, 1); }), "Internal error: invalid compact array index to set in fat/fs_fat");
    // The index is valid and only the value is too large: 6 would fit in the 3 bits that 5 needs,
    // but exceeds the maximum. The text is the one CompactArray gives for such a value.
    EXPECT_EQ(failure([&] { a.Set(9, 6); }), "Internal error: invalid array value to set in library/array");
}
