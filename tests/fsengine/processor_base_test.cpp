// The processor base: binding to an area, bounded sector access with cancel, block runs, records.
#include <gtest/gtest.h>

#include <vector>

#include "fsengine/generic/fs_processor.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"

using namespace resizer;

namespace {

// The smallest processor: the base's behaviour with nothing of its own.
class bare_processor : public FSProcessor {
public:
    // The number itself has no meaning here, but InfoRecordRoundTripAndLimits expects GetInfo to
    // hand back this same 3 as the record's kind.
    int32_t Kind() const override { return 3; }
    void Open() override {}
    void Examine(bool, bool, const partition_info*) override {}
    void Layout(const fs_parameters&, FSProcessor*) override {}
    void CopyFrom(FSProcessor&) override {}
    void Create() override {}
    void CopyUsedBlocks(FSProcessor&) override {}
};

} // namespace

// The area is sectors 10 to 29 of a disk of 100, so a request just past the area's end still lies
// on the disk. The refusal therefore has to come from the processor's own bound, not from the
// disk.
TEST(FsProcessorBase, SectorAccessStaysInsideTheArea) {
    memory_disk disk(100);
    bare_processor p;
    // A sector size of 0 means the size is taken from the disk, which the next check confirms.
    p.Setup(&disk, 0, 10, 20, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.sector_size, 512u);
    // One sector more than the area holds, so the row that asks for 21 sectors has a buffer large
    // enough whatever the processor does with it.
    std::vector<uint8_t> buffer(512 * 21);
    const std::string read_outside = "Internal error: attempt to read outside partition in generic/fs";
    const std::string write_outside = "Internal error: attempt to write outside partition in generic/fs";
    struct row {
        uint64_t first, count;
        bool ok;
    };
    // Sector numbers count from the area's start, so 19 is its last sector and 20 the first one
    // outside. In the last two rows the sum first + count wraps round, to 1 and to 0, so a bound
    // that merely added the two would let them through.
    for (auto [first, count, ok] : {row{19, 1, true}, row{0, 20, true}, row{20, 1, false}, row{0, 21, false},
                                    row{UINT64_MAX, 2, false}, row{1, UINT64_MAX, false}}) {
        const int reads = disk.reads, writes = disk.writes;
        EXPECT_EQ(failure([&] { p.ReadSectors(first, count, buffer.data()); }), ok ? "" : read_outside);
        EXPECT_EQ(failure([&] { p.WriteSectors(first, count, buffer.data()); }), ok ? "" : write_outside);
        if (!ok) {
            EXPECT_EQ(disk.reads + disk.writes, reads + writes) << "the disk was touched";
        }
    }
    // The two accepted rows wrote 1 + 20 sectors; refused writes must not add to the count.
    EXPECT_EQ(p.written, 21u);
}

TEST(FsProcessorBase, ReadsAndWritesLandAtTheAreasStart) {
    memory_disk disk(64);
    bare_processor p;
    p.Setup(&disk, 512, 8, 16, nullptr, nullptr, nullptr);
    std::vector<uint8_t> data(512, 0xA5);
    // Sector 3 of an area that starts at 8 is disk sector 11. Disk sector 3 must stay zero, which
    // shows that the start was added.
    p.WriteSectors(3, 1, data.data());
    EXPECT_EQ(disk.sector(11)[0], 0xA5);
    EXPECT_EQ(disk.sector(3)[0], 0);
}

// A given size must match the disk's, and a size of 0 needs a disk to take it from. Without a disk
// a given size is accepted as it stands, which is what lets a layout be worked out with no disk at
// all.
TEST(FsProcessorBase, SetupChecksTheSectorSize) {
    memory_disk big(64, 4096);
    bare_processor p;
    EXPECT_EQ(failure([&] { p.Setup(&big, 512, 0, 8, nullptr, nullptr, nullptr); }),
              "Internal error: sector size does not match in generic/fs");
    EXPECT_EQ(failure([&] { p.Setup(nullptr, 0, 0, 8, nullptr, nullptr, nullptr); }),
              "Internal error: sector size not specified in generic/fs");
    EXPECT_EQ(failure([&] { p.Setup(nullptr, 512, 0, 8, nullptr, nullptr, nullptr); }), "");
    EXPECT_EQ(failure([&] { p.Setup(&big, 4096, 0, 8, nullptr, nullptr, nullptr); }), "");
}

// Cut to 32 bits, a start of 2^32 would become 0 and a size of 2^32 + 5 would become 5. Both look
// like ordinary areas, so they have to be refused before any narrowing.
TEST(FsProcessorBase, SectorNumbersBeyondThirtyTwoBitsAreRefusedNotCut) {
    bare_processor p;
    EXPECT_EQ(failure([&] { p.Setup(nullptr, 512, uint64_t(1) << 32, 8, nullptr, nullptr, nullptr); }),
              "Invalid partition size");
    EXPECT_EQ(failure([&] { p.Setup(nullptr, 512, 0, (uint64_t(1) << 32) + 5, nullptr, nullptr, nullptr); }),
              "Invalid partition size");
}

TEST(FsProcessorBase, FailedTransfersAndCancel) {
    memory_disk disk(64);
    std::vector<uint8_t> buffer(512 * 4);
    bare_processor p;
    cancel_byte cancel{0};
    p.Setup(&disk, 0, 0, 64, &cancel, nullptr, nullptr);
    // The read of sectors 4 and 5 fails because of its second sector alone, and a failed write
    // leaves the written count at 0.
    disk.fail_read(5);
    disk.fail_write(6);
    EXPECT_EQ(failure([&] { p.ReadSectors(4, 2, buffer.data()); }), "Read error");
    EXPECT_EQ(failure([&] { p.WriteSectors(6, 1, buffer.data()); }), "Write error");
    EXPECT_EQ(p.written, 0u);
    // Cancel is noticed before the next transfer, which is not made: a transfer that went through
    // (the last one of a file system, say) is never called stopped after the fact.
    buffer[0] = 0x77;
    EXPECT_EQ(failure([&] { p.WriteSectors(10, 1, buffer.data()); }), "");
    EXPECT_EQ(p.written, 1u);
    cancel = 1;
    // A different byte from the 0x77 already written, so that finding 0x77 in sector 10 afterwards
    // proves the cancelled write never reached the disk.
    buffer[0] = 0x78;
    EXPECT_EQ(failure([&] { p.WriteSectors(10, 1, buffer.data()); }), "Operation canceled by user");
    EXPECT_EQ(failure([&] { p.ReadSectors(10, 1, buffer.data()); }), "Operation canceled by user");
    EXPECT_EQ(disk.sector(10)[0], 0x77);
    EXPECT_EQ(p.written, 1u);
    // Detached, the processor ignores the caller's byte but still exports it.
    p.DetachCancel();
    // The cancel byte is still 1 here; the read succeeds because the processor no longer looks at
    // it.
    EXPECT_EQ(failure([&] { p.ReadSectors(10, 1, buffer.data()); }), "");
    partition_info info;
    p.GetInfo(info);
    EXPECT_EQ(info.cancel_flag, &cancel);
}

TEST(FsProcessorBase, TransferBlocksJoinsConsecutiveBlocks) {
    memory_disk disk(64);
    fill_numbered(disk);
    bare_processor p;
    p.Setup(&disk, 0, 0, 64, nullptr, nullptr, nullptr);
    p.block_size = 2;
    // With blocks of 2 sectors, 3, 4 and 5 are one read of sectors 6 to 11. The list is not
    // sorted, so the step from 9 back to 1 starts a new run, and 1 and 2 join again.
    const uint32_t blocks[] = {3, 4, 5, 9, 1, 2};
    std::vector<uint8_t> buffer(6 * 2 * 512);
    const int reads = disk.reads;
    p.TransferBlocks(p, &FSProcessor::ReadInto, blocks, 6, buffer.data());
    EXPECT_EQ(disk.reads - reads, 3) << "runs 3-5, 9, 1-2";
    // Data must arrive in the order of the list, not of the disk: block 9 is entry 3, so disk
    // sectors 18 and 19 belong in buffer sectors 6 and 7.
    for (int i = 0; i < 6; ++i)
        for (int half = 0; half < 2; ++half)
            EXPECT_EQ(
                std::memcmp(buffer.data() + (i * 2 + half) * 512, disk.sector(blocks[i] * 2 + half), 512), 0)
                << i;
}

TEST(FsProcessorBase, InfoRecordRoundTripAndLimits) {
    bare_processor p;
    p.Setup(nullptr, 512, 0, 100, nullptr, nullptr, nullptr);
    // These counts sit on the limit that SetInfo accepts: 10 blocks less 2 bad ones leave at most
    // 8 free.
    p.block_count = 10;
    p.bad_blocks = 2;
    p.free_blocks = 8;
    partition_info info;
    p.GetInfo(info);
    EXPECT_EQ(info.kind, 3);
    EXPECT_EQ(info.directory_count, 1u);
    EXPECT_EQ(info.probe, 0);
    EXPECT_EQ(info.message, nullptr);
    EXPECT_EQ(info.checked, 0);

    bare_processor q;
    EXPECT_EQ(failure([&] { q.SetInfo(info); }), "") << "free = blocks - bad is an empty file system";
    // One more than the 8 blocks that are not bad.
    info.free_blocks = 9;
    EXPECT_EQ(failure([&] { q.SetInfo(info); }),
              "Internal error: invalid partition information in generic/fs");
    // More bad blocks than blocks. The free count is set to 0 so that it cannot be the reason for
    // the refusal.
    info.free_blocks = 0;
    info.bad_blocks = 11;
    EXPECT_EQ(failure([&] { q.SetInfo(info); }),
              "Internal error: invalid partition information in generic/fs");
    // Zero blocks with zero bad and zero free agree with each other, so an empty volume needs a
    // refusal of its own.
    info.bad_blocks = 0;
    info.block_count = 0;
    EXPECT_EQ(failure([&] { q.SetInfo(info); }),
              "Internal error: invalid partition information in generic/fs");
}

// Operations a file system may lack fail with a message, while UpdateBootSectors quietly does
// nothing, so callers can run it for any kind that has no boot sectors to change.
TEST(FsProcessorBase, DefaultsOfOperationsAProcessorDoesNotOverride) {
    memory_disk disk(8);
    bare_processor p;
    p.Setup(&disk, 0, 0, 8, nullptr, nullptr, nullptr);
    fs_parameters params{};
    CompactArray map;
    Bitmap bitmap;
    EXPECT_EQ(failure([&] { p.SetLabel(params); }), "Unable to set volume label");
    EXPECT_EQ(failure([&] { p.Snapshot(map, bitmap); }),
              "Internal error: FreezeKit is not supported for this filesystem in generic/fs");
    partition_info info{};
    const int writes = disk.writes;
    p.UpdateBootSectors(params, info);
    EXPECT_EQ(disk.writes, writes);
}

TEST(FsProcessorBase, CreationTimeIsTakenOnce) {
    bare_processor p;
    const uint32_t first = p.CreationTime();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(p.CreationTime(), first);
}

TEST(FsProcessorBase, GeometryFromTheDisk) {
    memory_disk disk(8);
    // The expected head count is one more than the second value, 63 + 1 = 64, while the 32 sectors
    // per track come through unchanged.
    disk.setGeometry({32, 63, 10});
    bare_processor p;
    p.Setup(&disk, 0, 0, 8, nullptr, nullptr, nullptr);
    uint16_t heads = 0, spt = 0;
    p.GetDiskGeometry(heads, spt);
    EXPECT_EQ(heads, 64);
    EXPECT_EQ(spt, 32);
}

// The identifier is already drawn when the processor is constructed; neither Setup nor Layout has
// run here.
TEST(FsProcessorBase, NewProcessorsDrawDifferentIdentifiers) {
    bare_processor a, b;
    EXPECT_NE(std::memcmp(a.volume_id, b.volume_id, 16), 0);
}
