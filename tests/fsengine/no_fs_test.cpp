// The no-file-system processor: raw layouts, copies in every direction and sector size, boot-sector
// patches, signature erasing.
#include <gtest/gtest.h>

#include <vector>

#include "files/byte_order.h"
#include "fsengine/fsnone/no_fs_processor.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"

using namespace resizer;

namespace {

// A FAT-style boot sector at sector s of the disk.
void put_boot_sector(memory_disk& d, uint64_t s) {
    // The 0x11 filler differs from every value the tests later expect in the geometry and
    // hidden-sector fields, so a field that was not rewritten shows up. The jump byte 0xEB and the
    // closing 55 AA are what make the sector look like a boot sector.
    uint8_t* b = d.sector(s);
    std::memset(b, 0x11, 512);
    b[0] = 0xEB;
    b[510] = 0x55;
    b[511] = 0xAA;
}

struct raw_copy {
    NoFSProcessor source, dest;
    fs_parameters params{};
};

} // namespace

// Layout gets sector sizes and counts through Setup with a null disk, so sizing is tested without
// any I/O. A source's byte length is rounded up to whole destination sectors and has to fit the
// destination area; without a source the area itself sets the size.
TEST(FsNoFS, LayoutWithAndWithoutASource) {
    struct row {
        uint32_t dest_sector, dest_size, src_sector, src_fs_size;
        bool ok;
        uint32_t fs_size;
    };
    // 100 sectors of 512 bytes are 51200 bytes, or 12.5 sectors of 4096, so 13 fit and 12 are
    // refused. In the other direction 10 x 4096 needs 80 sectors of 512, and 79 fail. The last row
    // shows that a larger destination area does not enlarge the result: it stays at 100.
    const row rows[] = {
        {512, 100, 512, 100, true, 100}, {512, 99, 512, 100, false, 0},   {4096, 13, 512, 100, true, 13},
        {4096, 12, 512, 100, false, 0},  {512, 80, 4096, 10, true, 80},   {512, 79, 4096, 10, false, 0},
        {1024, 100, 4096, 1, true, 4},   {512, 300, 512, 100, true, 100},
    };
    for (const row& r : rows) {
        NoFSProcessor src, dst;
        src.Setup(nullptr, r.src_sector, 0, r.src_fs_size, nullptr, nullptr, nullptr);
        dst.Setup(nullptr, r.dest_sector, 0, r.dest_size, nullptr, nullptr, nullptr);
        fs_parameters params{};
        EXPECT_EQ(failure([&] { dst.Layout(params, &src); }), r.ok ? "" : "Resize impossible") << r.dest_size;
        if (r.ok) {
            EXPECT_EQ(dst.fs_size, r.fs_size);
            EXPECT_EQ(dst.block_count, r.fs_size);
        }
    }
    NoFSProcessor fresh;
    fresh.Setup(nullptr, 512, 0, 50, nullptr, nullptr, nullptr);
    fs_parameters params{};
    // A block is one sector here, so a cluster size of 2 is refused while 1 is accepted.
    params.cluster_size = 2;
    EXPECT_EQ(failure([&] { fresh.Layout(params, nullptr); }), "Format impossible");
    params.cluster_size = 1;
    fresh.Layout(params, nullptr);
    EXPECT_EQ(fresh.fs_size, 50u);
    EXPECT_EQ(fresh.free_blocks, 50u);
    // Asking for the minimum shrinks the layout from the whole area of 50 sectors to a single one.
    params.minimum_size = 1;
    fresh.Layout(params, nullptr);
    EXPECT_EQ(fresh.fs_size, 1u);
    partition_info info;
    fresh.GetInfo(info);
    EXPECT_EQ(info.block_size, 1u);
    EXPECT_EQ(info.directory_count, 0u);
    EXPECT_EQ(info.kind, 0);
}

// Moves on one disk, up and down, overlapping and not: the data arrives intact.
TEST(FsNoFS, MovesKeepTheDataWhicheverWayTheyOverlap) {
    struct row {
        uint32_t from, to, count;
    };
    // In order: up by 10 with overlap, down by 10 with overlap, up with none (the source ends at
    // 9010, before 9100), and up by one sector, where all but one sector overlaps. Copying an
    // overlapping upward move from the front would overwrite source sectors before they are read.
    for (auto [from, to, count] :
         {row{10, 20, 9000}, row{20, 10, 9000}, row{10, 9100, 9000}, row{5, 6, 9000}}) {
        memory_disk disk(20000);
        fill_numbered(disk);
        // The expected data has to be saved before the copy, because an overlapping move
        // overwrites part of its own source.
        const std::vector<uint8_t> before(disk.sector(from), disk.sector(from + count));
        NoFSProcessor src, dst;
        src.Setup(&disk, 0, from, count, nullptr, nullptr, nullptr);
        src.Open();
        dst.Setup(&disk, 0, to, count, nullptr, nullptr, nullptr);
        fs_parameters params{};
        dst.Layout(params, &src);
        dst.CopyFrom(src);
        EXPECT_EQ(std::vector<uint8_t>(disk.sector(to), disk.sector(to + count)), before)
            << from << "->" << to;
        EXPECT_EQ(dst.written, count);
    }
}

TEST(FsNoFS, CopyBetweenSectorSizesConvertsAndPads) {
    memory_disk small(100, 512), big(30, 4096);
    fill_numbered(small);
    NoFSProcessor src, dst;
    src.Setup(&small, 0, 0, 20, nullptr, nullptr, nullptr); // 20 x 512 = 2.5 big sectors
    src.Open();
    dst.Setup(&big, 0, 1, 10, nullptr, nullptr, nullptr);
    fs_parameters params{};
    dst.Layout(params, &src);
    EXPECT_EQ(dst.fs_size, 3u);
    dst.CopyFrom(src);
    EXPECT_EQ(std::memcmp(big.sector(1), small.sector(0), 20 * 512), 0);
    const std::vector<uint8_t> zeros(4 * 512, 0);
    // The source ends halfway through the third big sector: 3 x 4096 - 20 x 512 = 2048 bytes,
    // which are the four 512-byte units compared with zeros here.
    EXPECT_EQ(std::memcmp(big.sector(1) + 20 * 512, zeros.data(), zeros.size()), 0) << "padded with zeros";

    // And back to 512-byte sectors: 3 big sectors become 24 small ones.
    memory_disk back(100, 512);
    NoFSProcessor bsrc, bdst;
    bsrc.Setup(&big, 0, 1, 3, nullptr, nullptr, nullptr);
    bsrc.Open();
    bdst.Setup(&back, 0, 4, 50, nullptr, nullptr, nullptr);
    bdst.Layout(params, &bsrc);
    EXPECT_EQ(bdst.fs_size, 24u);
    bdst.CopyFrom(bsrc);
    EXPECT_EQ(std::memcmp(back.sector(4), big.sector(1), 3 * 4096), 0);
}

// CopyFrom rewrites the geometry and start fields of the first sector only when two conditions
// hold: the kind given through SetInfo is 4, 5 or 6, and the sector carries the boot-sector marks.
// Otherwise the sector must arrive byte for byte.
TEST(FsNoFS, BootSectorIsPatchedOnlyForFatOrNtfsAndOnlyWhenItIsOne) {
    struct row {
        int32_t kind;
        bool boot_sector;
        bool patched;
    };
    for (auto [kind, boot_sector, patched] : {row{5, true, true}, row{4, true, true}, row{6, true, true},
                                              row{3, true, false}, row{5, false, false}}) {
        memory_disk disk(400);
        disk.setGeometry({32, 63, 0});
        fill_numbered(disk);
        if (boot_sector) put_boot_sector(disk, 10);
        const std::vector<uint8_t> original(disk.sector(10), disk.sector(11));
        partition_info info{};
        info.sector_size = 512;
        info.size = 50;
        info.kind = kind;
        NoFSProcessor src, dst;
        src.Setup(&disk, 0, 10, 50, nullptr, nullptr, nullptr);
        // SetInfo takes the place of Open here, so the test chooses the kind itself instead of
        // having it read from the disk.
        src.SetInfo(info);
        dst.Setup(&disk, 0, 200, 50, nullptr, nullptr, nullptr);
        fs_parameters params{};
        params.hidden_base = 0;
        dst.Layout(params, &src);
        dst.CopyFrom(src);
        const uint8_t* moved = disk.sector(200);
        if (patched) {
            // Bytes 24 and 26 hold sectors per track and the number of heads. The geometry stores
            // the highest head number, so 63 becomes 64. The four bytes at 28 are the hidden
            // sectors, here the new start, 200.
            EXPECT_EQ(get_le16(moved + 24), 32);
            EXPECT_EQ(get_le16(moved + 26), 64);
            EXPECT_EQ(get_le32(moved + 28), 200u);
            EXPECT_EQ(std::memcmp(moved + 32, original.data() + 32, 480), 0);
        } else {
            EXPECT_EQ(std::memcmp(moved, original.data(), 512), 0) << kind;
        }
    }
}

TEST(FsNoFS, AnchoredBootRecordMovesWithTheCopy) {
    memory_disk disk(400);
    disk.setGeometry({32, 63, 0});
    put_boot_sector(disk, 10);
    put_boot_sector(disk, 16); // a backup boot sector inside the area
    partition_info info{};
    info.sector_size = 512;
    info.size = 50;
    info.kind = 6;
    NoFSProcessor src, dst;
    // Anchors are absolute sector numbers and move with the area: 16 - 10 + 100 = 106. The source
    // covers sectors 10 to 59, so 300 is dropped to 0, while 59, the last sector inside, becomes
    // 149.
    const uint32_t anchors[4] = {16, 300, 0, 59};
    src.Setup(&disk, 0, 10, 50, nullptr, nullptr, anchors);
    src.SetInfo(info);
    dst.Setup(&disk, 0, 100, 50, nullptr, nullptr, nullptr);
    fs_parameters params{};
    dst.Layout(params, &src);
    dst.CopyFrom(src);
    EXPECT_EQ(dst.fs_id[0], 106u);
    EXPECT_EQ(dst.fs_id[1], 0u) << "outside the source area: not carried";
    EXPECT_EQ(dst.fs_id[3], 149u);
    EXPECT_EQ(get_le32(disk.sector(106) + 28), 100u) << "its hidden sectors become the new start";
    EXPECT_EQ(get_le16(disk.sector(106) + 26), 64);
}

TEST(FsNoFS, CreateErasesSignaturesAtBothEnds) {
    struct row {
        uint32_t sector_size, area;
        uint64_t head, tail;
    };
    // The head is 136 sectors of 512 bytes or 17 of 4096, the same 69632 bytes, cut to the area
    // when that is smaller. One tail sector is erased as well, but only if the area reaches past
    // the head: 137 sectors give 136 + 1, and 136 give no tail.
    for (auto [ss, area, head, tail] : {row{512, 1000, 136, 1}, row{512, 136, 136, 0}, row{512, 100, 100, 0},
                                        row{512, 137, 136, 1}, row{4096, 100, 17, 1}}) {
        // Ten sectors on either side of the area keep their 0xFF and show any write that strays
        // outside it.
        memory_disk disk(area + 20, ss);
        std::memset(disk.data.data(), 0xFF, disk.data.size());
        NoFSProcessor p;
        p.Setup(&disk, 0, 10, area, nullptr, nullptr, nullptr);
        fs_parameters params{};
        p.Layout(params, nullptr);
        p.Create();
        for (uint64_t s = 0; s < area + 20; ++s) {
            const bool inside = s >= 10 && s < 10 + area;
            // Testing inside first matters: s - 10 is unsigned and would wrap to a huge number for
            // sectors before the area.
            const bool zeroed = inside && (s - 10 < head || s - 10 >= area - tail);
            EXPECT_EQ(disk.sector(s)[ss - 1], zeroed ? 0 : 0xFF) << ss << " " << area << " sector " << s;
        }
        EXPECT_EQ(p.written, head + tail);
    }
}

// CopyUsedBlocks is called on the source and writes to the target, the reverse of CopyFrom, and
// progress goes to the callback given to the target's Setup.
TEST(FsNoFS, CopyUsedBlocksCopiesEverySectorWithProgress) {
    memory_disk disk(300), backup(300);
    fill_numbered(disk);
    NoFSProcessor src, target;
    src.Setup(&disk, 0, 100, 150, nullptr, nullptr, nullptr);
    src.Open();
    // Being static lets the callback use the vector without capturing it. It also outlives one run
    // of the test, hence the clear before use.
    static std::vector<std::pair<uint64_t, uint64_t>> calls;
    calls.clear();
    target.Setup(
        &backup, 0, 0, 150, nullptr,
        [](uint64_t d, uint64_t t) {
            calls.push_back({d, t});
        },
        nullptr);
    src.CopyUsedBlocks(target);
    EXPECT_EQ(std::memcmp(backup.sector(0), disk.sector(100), 150 * 512), 0);
    // This must stop the test when there are too few calls, since front and back are undefined on
    // an empty vector. Only the first call (0 of 150) and the last (150 of 150) are fixed; the
    // steps between are left open.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), std::make_pair(uint64_t(0), uint64_t(150)));
    EXPECT_EQ(calls.back(), std::make_pair(uint64_t(150), uint64_t(150)));
}

// With no file system to tell used sectors from free ones, the bitmap has one set bit per sector.
// The size of 77 is not a multiple of 8, so the last byte is only partly used. No disk is needed.
TEST(FsNoFS, SnapshotMarksEverySectorUsed) {
    NoFSProcessor p;
    p.Setup(nullptr, 512, 0, 77, nullptr, nullptr, nullptr);
    CompactArray map;
    Bitmap bitmap;
    p.Snapshot(map, bitmap);
    EXPECT_EQ(map.count, 1u);
    EXPECT_EQ(map.Get(0), 0u);
    EXPECT_EQ(bitmap.Bits(), 77u);
    EXPECT_EQ(bitmap.CountSet(0, 77), 77u);
}

TEST(FsNoFS, SetInfoNeedsASizeAndASectorSize) {
    NoFSProcessor p;
    partition_info info{};
    info.size = 10;
    // The size is set but the sector size is still zero, which is enough for a refusal. The same
    // processor then accepts the completed information.
    EXPECT_EQ(failure([&] { p.SetInfo(info); }),
              "Internal error: invalid partition information in fsnone/fs_none");
    info.sector_size = 512;
    info.kind = 3;
    p.SetInfo(info);
    EXPECT_EQ(p.boot_sector_update, 0);
    EXPECT_EQ(p.block_count, 10u);
}

// A boot-record anchor that lies outside the area written is dropped, never followed.
TEST(FsNoFS, AnchorOutsideTheAreaIsNeverWritten) {
    memory_disk disk(400);
    put_boot_sector(disk, 10);
    put_boot_sector(disk, 350);
    const std::vector<uint8_t> outside(disk.sector(350), disk.sector(351));
    partition_info info{};
    info.sector_size = 512;
    info.size = 50;
    info.kind = 5;
    NoFSProcessor src, dst;
    src.Setup(&disk, 0, 10, 50, nullptr, nullptr, nullptr);
    src.SetInfo(info);
    // The anchor belongs to the destination's own Setup this time, and sector 350 holds a
    // genuine-looking boot sector. With kind 5 patching is active, so following the anchor would
    // change that sector.
    const uint32_t stale[4] = {350, 0, 0, 0};
    dst.Setup(&disk, 0, 100, 50, nullptr, nullptr, stale);
    fs_parameters params{};
    dst.Layout(params, &src);
    dst.CopyFrom(src);
    EXPECT_EQ(std::vector<uint8_t>(disk.sector(350), disk.sector(351)), outside);
    EXPECT_EQ(dst.fs_id[0], 0u);
    // Patching the boot sector adds nothing to the count: it equals the 50 sectors of the area.
    EXPECT_EQ(dst.written, 50u);
}
