// The Linux swap processor: both header layouts when reading, the current one when writing.
#include <gtest/gtest.h>

#include <vector>

#include "files/byte_order.h"
#include "fsengine/swap/linux_swap_processor.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"

using namespace resizer;

namespace {

// Builds the newer header in the first 4096-byte page, cleared beforehand so that nothing of an
// earlier header stays. The signature takes the last ten bytes and is copied after the bad page
// list, so it wins over a list that is too long: 638 entries end at 1536 + 4 * 638 = 4088, two
// bytes past its start at 4086.
void new_header(memory_disk& d, uint32_t version, uint32_t last_page, std::vector<uint32_t> bad = {}) {
    uint8_t* page = d.sector(0);
    std::memset(page, 0, 4096);
    put_le32(page + 1024, version);
    put_le32(page + 1028, last_page);
    put_le32(page + 1032, uint32_t(bad.size()));
    for (size_t i = 0; i < bad.size(); ++i)
        put_le32(page + 1536 + 4 * i, bad[i]);
    std::memcpy(page + 4086, "SWAPSPACE2", 10);
}

// Builds the older header, a bit map in which a set bit marks a usable page: page 10 is bit 2 of
// byte 1. The callers leave bit 0 clear, because page 0 holds the header itself.
void old_header(memory_disk& d, std::vector<uint32_t> usable) {
    uint8_t* page = d.sector(0);
    std::memset(page, 0, 4096);
    for (uint32_t bit : usable)
        page[bit / 8] |= uint8_t(1u << (bit % 8));
    std::memcpy(page + 4086, "SWAP-SPACE", 10);
}

struct opened {
    std::string message;
    uint32_t block_count = 0, bad = 0, free = 0;
};

// Copies the counts out because the processor is gone when the function returns. The message is
// empty when Open succeeds; after a failure the tests here look at the message alone.
opened open_swap(memory_disk& d, uint64_t size) {
    LinuxSwapProcessor p;
    p.Setup(&d, 0, 0, size, nullptr, nullptr, nullptr);
    opened o;
    o.message = failure([&] { p.Open(); });
    o.block_count = p.block_count;
    o.bad = p.bad_blocks;
    o.free = p.free_blocks;
    return o;
}

} // namespace

// The highest set bit, 10, makes 11 pages: the header page, page 5 as the bad one and nine free
// ones. The count comes from the map and not from the 1000 sectors, which would hold 125 pages.
TEST(FsSwap, OldLayoutCountsUsableAndBadPages) {
    memory_disk d(1000);
    old_header(d, {1, 2, 3, 4, 6, 7, 8, 9, 10});
    opened o = open_swap(d, 1000);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.block_count, 11u);
    EXPECT_EQ(o.bad, 1u);
    EXPECT_EQ(o.free, 9u);
    old_header(d, {});
    EXPECT_EQ(open_swap(d, 1000).message, "Invalid format");
}

TEST(FsSwap, NewLayoutHeadersThatAreNotSwap) {
    struct row {
        uint32_t version, last_page;
        std::vector<uint32_t> bad;
        const char* message;
    };
    // The 800 sectors hold 100 pages, so 99 is the highest last page that fits. Bad pages must lie
    // between 1 and the last page, without repeats, and leave a page free. The row with 999 is
    // also too large for the area yet expects the format message, so the list length has to be
    // checked before the size.
    const row rows[] = {
        {1, 99, {}, ""},
        {0, 99, {}, "Invalid format"},
        {2, 99, {}, "Unsupported FS version"},
        {1, 0, {}, "Invalid format"},
        {1, 1, {}, ""},
        {1, 99, {5, 7}, ""},
        {1, 99, {0}, "Invalid format"},
        {1, 99, {100}, "Invalid format"},
        {1, 99, {5, 5}, "Invalid format"},
        {1, 2, {1, 2}, "Invalid format"}, // nothing left to swap to
        {1, 999, std::vector<uint32_t>(638, 0), "Invalid format"},
        {1, 200, {}, "Invalid partition size"}, // larger than the 800-sector area
    };
    for (const row& r : rows) {
        memory_disk d(1000);
        std::vector<uint32_t> bad = r.bad;
        // Distinct numbers below the last page of 999 make the row fail for its count and not for
        // a zero or a duplicate. The 2550 bytes from 1536 to 4086 have room for 637 entries.
        if (bad.size() == 638)
            for (uint32_t i = 0; i < 638; ++i)
                bad[i] = i + 1;
        new_header(d, r.version, r.last_page, bad);
        EXPECT_EQ(open_swap(d, 800).message, r.message)
            << r.version << " " << r.last_page << " " << bad.size();
    }
    memory_disk d(1000);
    EXPECT_EQ(open_swap(d, 1000).message, "Invalid format") << "zeros";
    EXPECT_EQ(open_swap(d, 7).message, "Invalid format") << "smaller than a page";
}

// Last page 200 means 201 pages, or 1608 sectors against 800. Catching by type checks the class of
// the error, which the message alone would not show.
TEST(FsSwap, TooLargeForItsPartitionKeepsTheKind) {
    memory_disk d(1000);
    new_header(d, 1, 200);
    LinuxSwapProcessor p;
    p.Setup(&d, 0, 0, 800, nullptr, nullptr, nullptr);
    try {
        p.Open();
        FAIL();
    } catch (const ErrorInSuperblock& e) {
        EXPECT_STREQ(MessageText(e.Message()), "Invalid partition size");
    }
}

TEST(FsSwap, LayoutSizes) {
    const char* too_small = "Format impossible: a swap area needs at least 40 KiB (10 pages of 4 KiB)";
    struct row {
        uint32_t sector_size, area;
        uint8_t cluster, minimum;
        const char* message;
        uint32_t pages;
    };
    // Partial pages are dropped, so 805 sectors give 100 pages. A cluster size of 8 sectors is one
    // page and accepted, 4 is refused. With 4096-byte sectors a page is one sector, which moves
    // the limit from 80 sectors to 10. The last row has room for 0x1FFFFFFF pages and is cut to
    // 0xFFFFFF.
    const row rows[] = {
        {512, 8 * 100 + 5, 0, 0, "", 100},
        {512, 800, 8, 0, "", 100},
        {512, 800, 4, 0, "Format impossible", 0},
        // The smallest area is mkswap's: ten pages.
        {512, 800, 0, 1, "", 10},
        {512, 8, 0, 0, too_small, 0},
        {512, 15, 0, 0, too_small, 0},
        {512, 79, 0, 0, too_small, 0},
        {512, 80, 0, 0, "", 10},
        {4096, 3, 0, 0, too_small, 0},
        {4096, 9, 0, 0, too_small, 0},
        {4096, 10, 0, 0, "", 10},
        {512, 0xFFFFFFFF, 0, 0, "", 0xFFFFFF},
    };
    for (const row& r : rows) {
        LinuxSwapProcessor p;
        p.Setup(nullptr, r.sector_size, 0, r.area, nullptr, nullptr, nullptr);
        fs_parameters params{};
        params.cluster_size = r.cluster;
        params.minimum_size = r.minimum;
        EXPECT_EQ(failure([&] { p.Layout(params, nullptr); }), r.message) << r.area;
        if (!*r.message) {
            EXPECT_EQ(p.block_count, r.pages);
            EXPECT_EQ(p.fs_size, r.pages * (4096 / r.sector_size));
            EXPECT_EQ(p.free_blocks, r.pages - 1);
        }
    }
}

// Kernels since 2.5 accept only the current header: small and large areas both get it.
TEST(FsSwap, CreateWritesTheCurrentLayoutWhateverTheSize) {
    // The older bit map has 4086 bytes before its signature, or 32688 bits, so the last two counts
    // sit on either side of what it could describe. Ten is the smallest area accepted, and the 7
    // spare sectors do not make up a page.
    for (uint32_t pages : {10u, 32688u, 32689u}) {
        memory_disk d(uint64_t(pages) * 8 + 7);
        std::memset(d.data.data(), 0xEE, std::min<size_t>(d.data.size(), 70000));
        LinuxSwapProcessor p;
        p.Setup(&d, 0, 0, uint64_t(pages) * 8 + 7, nullptr, nullptr, nullptr);
        fs_parameters params{};
        params.label_given = 1;
        std::memcpy(params.label, "scratch", 7);
        p.Layout(params, nullptr);
        p.Create();
        const uint8_t* page = d.sector(0);
        EXPECT_EQ(std::memcmp(page + 4086, "SWAPSPACE2", 10), 0);
        EXPECT_EQ(get_le32(page + 1024), 1u);
        EXPECT_EQ(get_le32(page + 1028), pages - 1);
        EXPECT_EQ(get_le32(page + 1032), 0u);
        EXPECT_EQ(std::memcmp(page + 1052, "scratch\0", 8), 0);
        EXPECT_EQ(page[1036 + 6] >> 4, 4) << "a random UUID";
        EXPECT_EQ(page[0], 0) << "nothing of what was there before";

        // A second processor shares no memory with the first, so it has to find the label and
        // identifier on the disk.
        LinuxSwapProcessor again;
        again.Setup(&d, 0, 0, uint64_t(pages) * 8 + 7, nullptr, nullptr, nullptr);
        again.Open();
        EXPECT_EQ(again.block_count, pages);
        EXPECT_EQ(again.free_blocks, pages - 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(again.label), "scratch");
        EXPECT_EQ(std::memcmp(again.volume_id, p.volume_id, 16), 0);
    }
}

TEST(FsSwap, ResizeRefusesOtherKindsAndTooSmallAreas) {
    memory_disk d(100);
    new_header(d, 1, 9);
    LinuxSwapProcessor src;
    src.Setup(&d, 0, 0, 80, nullptr, nullptr, nullptr);
    src.Open();
    fs_parameters params{};
    for (const uint64_t sectors : {8, 79}) {
        LinuxSwapProcessor too_small;
        too_small.Setup(nullptr, 512, 0, sectors, nullptr, nullptr, nullptr);
        EXPECT_EQ(failure([&] { too_small.Layout(params, &src); }),
                  "Resize impossible: a swap area needs at least 40 KiB (10 pages of 4 KiB)");
    }

    // Differs from a swap processor in its kind alone, so the refusal below can come from nothing
    // else.
    struct other : LinuxSwapProcessor {
        int32_t Kind() const override { return 3; }
    } ext2ish;
    LinuxSwapProcessor dst;
    dst.Setup(nullptr, 512, 0, 800, nullptr, nullptr, nullptr);
    EXPECT_EQ(failure([&] { dst.Layout(params, &ext2ish); }), "Resize impossible");
    // A resized swap area keeps the identifier of the one it replaces.
    dst.Layout(params, &src);
    EXPECT_EQ(std::memcmp(dst.volume_id, src.volume_id, 16), 0);
}

// SetLabel changes the header on the disk directly, without a Create, and refuses a name that
// leaves no room for the closing NUL.
TEST(FsSwap, LabelIsWrittenIntoTheHeader) {
    memory_disk d(100);
    new_header(d, 1, 9);
    LinuxSwapProcessor p;
    p.Setup(&d, 0, 0, 80, nullptr, nullptr, nullptr);
    p.Open();
    fs_parameters params{};
    params.label_given = 1;
    // Linux tools keep the 16-byte name NUL-terminated: 15 bytes fit, 16 do not.
    std::memcpy(params.label, "fifteen-chars-x", 15);
    p.SetLabel(params);
    EXPECT_EQ(std::memcmp(d.sector(0) + 1052, "fifteen-chars-x\0", 16), 0);
    std::memcpy(params.label, "sixteen-chars-ok", 16);
    EXPECT_EQ(failure([&] { p.SetLabel(params); }), "Unable to set volume label");
}
