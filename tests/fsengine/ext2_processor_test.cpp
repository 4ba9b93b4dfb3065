// The ext2/ext3 processors in process, over memory disks: geometry rules, what opening refuses,
// layouts of new file systems, a corruption table over volumes made by mke2fs (run under the
// sanitizers too), the label flag, and the block copy checked by e2fsck.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files/byte_order.h"
#include "fsengine/ext2fs/ext2fs_processor.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "tests/support/test_support.h"

using namespace resizer;

namespace {

constexpr uint64_t MiB = 1024 * 1024;

// A memory disk holding the image file's bytes.
std::unique_ptr<memory_disk> load(const std::string& path) {
    const std::string bytes = read_file(path);
    auto d = std::make_unique<memory_disk>(bytes.size() / 512);
    std::memcpy(d->data.data(), bytes.data(), bytes.size());
    return d;
}

std::unique_ptr<memory_disk> copy_of(const memory_disk& from) {
    auto d = std::make_unique<memory_disk>(from.data.size() / 512);
    d->data = from.data;
    return d;
}

void save(memory_disk& d, const std::string& path) {
    write_file(path, std::string(reinterpret_cast<const char*>(d.data.data()), d.data.size()));
}

// A small mke2fs volume with a few files, as the fixtures script makes it; empty when mke2fs is absent.
std::unique_ptr<memory_disk> mke2fs_volume(const std::string& type, uint32_t block, uint64_t bytes,
                                           const std::string& seed = "4") {
    if (!have_tool("mke2fs") || !have_tool("debugfs")) return nullptr;
    temp_dir dir;
    const std::string image = dir / "vol.img";
    const std::string script = std::string(WIPER_TEST_SCRIPTS) + "/fsengine/ext2_fixtures.py";
    if (run_command(python_command() + " " + shell_quote(script) + " make " + shell_quote(image) + " " + type + " " +
                    std::to_string(block) + " " + std::to_string(bytes) + " " + seed) != 0)
        return nullptr;
    return load(image);
}

template <typename P> std::unique_ptr<P> bound(memory_disk* d, uint64_t sectors, uint32_t sector_size = 512) {
    auto p = std::make_unique<P>();
    p->Setup(d, d ? 0 : sector_size, 0, sectors, nullptr, nullptr, nullptr);
    return p;
}

// An ext3 processor when ext3 is set, else an ext2 one, bound like bound().
std::unique_ptr<Ext2fsProcessor> bound_kind(bool ext3, memory_disk* d, uint64_t sectors) {
    if (ext3) return bound<Ext3fsProcessor>(d, sectors);
    return bound<Ext2fsProcessor>(d, sectors);
}

// Opens and fully checks; "" on success, else the message.
template <typename P = Ext2fsProcessor> std::string check(memory_disk& d) {
    auto p = bound<P>(&d, d.sectorCount());
    return failure([&] {
        p->Open();
        p->Examine(false, false, nullptr);
    });
}

uint8_t* superblock(memory_disk& d) {
    return d.data.data() + 1024;
}

} // namespace

TEST(FsExt2, SparseSuperblockCopiesAndIndirectBlocks) {
    Ext2fsProcessor p;
    p.features = FEAT_SPARSE_SUPER;
    p.group_count = 30;
    std::vector<uint32_t> with_copy;
    for (uint32_t g = 0; g < 30; ++g)
        if (p.GroupHasSuper(g)) with_copy.push_back(g);
    EXPECT_EQ(with_copy, (std::vector<uint32_t>{0, 1, 3, 5, 7, 9, 25, 27}));
    EXPECT_EQ(p.SuperCopies(), 8u);
    p.features = 0;
    EXPECT_EQ(p.SuperCopies(), 30u);
    EXPECT_TRUE(p.GroupHasSuper(2));

    p.pointers_per_block = 256;
    EXPECT_EQ(p.BlocksWithIndirect(12), 12u);
    EXPECT_EQ(p.BlocksWithIndirect(13), 14u);
    EXPECT_EQ(p.BlocksWithIndirect(12 + 256), 12u + 256 + 1);
    EXPECT_EQ(p.BlocksWithIndirect(12 + 256 + 1), 12u + 256 + 1 + 3);
    EXPECT_EQ(p.BlocksWithIndirect(1024), 1024u + 4 + 1);
}

TEST(FsExt2, OpeningRefusesWhatItCannotHandle) {
    auto pristine = mke2fs_volume("ext3", 1024, 20 * MiB, "-");
    if (!pristine) GTEST_SKIP() << "needs mke2fs and debugfs";
    const uint32_t per_group = get_le32(superblock(*pristine) + 0x28);
    struct row {
        const char* name;
        uint32_t offset, width, value;
        const char* as_ext2;
        const char* as_ext3;
    };
    const row rows[] = {
        {"as made", 0, 0, 0, "Invalid format", ""},
        {"magic", 0x38, 2, 0x1234, "Invalid format", "Invalid format"},
        {"block size", 0x18, 4, 3, "Invalid format", "Invalid format"},
        {"no blocks", 0x04, 4, 0, "Invalid format", "Invalid format"},
        {"inodes per group", 0x28, 4, 100000, "Invalid format", "Invalid format"},
        {"inodes count", 0x00, 4, 7, "Invalid format", "Invalid format"},
        {"first inode", 0x54, 4, 5, "Invalid format", "Invalid format"},
        {"first data block 0 with 1 KiB blocks", 0x14, 4, 0, "Invalid format", "Unsupported FS version"},
        {"inode size 256", 0x58, 2, 256, "Invalid format", "Unsupported FS version"},
        {"creator", 0x48, 4, 3, "Invalid format", "Unsupported FS version"},
        {"extents", 0x60, 4, 0x42, "Invalid format", "Unsupported FS version"},
        {"needs recovery", 0x60, 4, 0x06, "Invalid format", "Journal contains unfinished transactions"},
        {"external journal device", 0x60, 4, 0x0A, "Invalid format", "Invalid format"},
        {"journal inode beyond the inodes", 0xE0, 4, 999999, "Invalid format", "Invalid format"},
        {"reserved inodes beyond the first group", 0x54, 4, per_group + 2, "Invalid format", "Unsupported FS version"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto copy = copy_of(*pristine);
        memory_disk& d = *copy;
        if (r.width == 2) put_le16(superblock(d) + r.offset, uint16_t(r.value));
        if (r.width == 4) put_le32(superblock(d) + r.offset, r.value);
        EXPECT_EQ(failure([&] { bound<Ext2fsProcessor>(&d, d.sectorCount())->Open(); }), r.as_ext2);
        EXPECT_EQ(failure([&] { bound<Ext3fsProcessor>(&d, d.sectorCount())->Open(); }), r.as_ext3);
    }
    // A file system larger than its area.
    EXPECT_EQ(failure([&] { bound<Ext3fsProcessor>(pristine.get(), pristine->sectorCount() - 2)->Open(); }),
              "Invalid partition size");
    // A revision-0 superblock reads 11 as the first inode and 128 as the inode size.
    auto copy = copy_of(*pristine);
        memory_disk& d = *copy;
    put_le32(superblock(d) + 0x4C, 0);
    put_le32(superblock(d) + 0x54, 0);
    put_le16(superblock(d) + 0x58, 0);
    auto p = bound<Ext3fsProcessor>(&d, d.sectorCount());
    EXPECT_EQ(failure([&] { p->Open(); }), "");
    EXPECT_EQ(p->reserved_inodes, 10u);
}

TEST(FsExt2, NewLayoutsChooseAsTheFormatSuggests) {
    struct row {
        bool ext3;
        uint64_t sectors;
        uint32_t block_bytes, bytes_per_inode, journal;
    };
    const row rows[] = {
        {true, 600 * MiB / 512, 4096, 8192, 4096},
        {true, 20 * MiB / 512, 1024, 4096, 1024},
        {false, 2 * MiB / 512, 1024, 8192, 0},
        {false, 40 * MiB / 512, 1024, 4096, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.sectors);
        auto p = bound_kind(r.ext3, nullptr, r.sectors);
        fs_parameters params;
        ClearFsParameters(params);
        ASSERT_EQ(failure([&] { p->Layout(params, nullptr); }), "");
        EXPECT_EQ(p->BlockBytes(), r.block_bytes);
        EXPECT_EQ(p->first_data_block, r.block_bytes == 1024 ? 1u : 0u);
        partition_info info;
        p->GetInfo(info);
        // The ratio the tables were sized by, give or take a table block's rounding.
        EXPECT_GE(info.bytes_per_inode, r.bytes_per_inode);
        EXPECT_LT(info.bytes_per_inode, r.bytes_per_inode * 21 / 20);
        EXPECT_EQ(p->journal_size, r.journal);
        EXPECT_EQ(p->free_inodes, p->inode_count - 11);
        EXPECT_EQ(p->MetadataBlocks() + p->used_data_blocks + p->free_blocks, p->block_count);
    }
    // The smallest layout ends with no free block.
    auto p = bound<Ext2fsProcessor>(nullptr, 40 * MiB / 512);
    fs_parameters params;
    ClearFsParameters(params);
    params.minimum_size = 1;
    ASSERT_EQ(failure([&] { p->Layout(params, nullptr); }), "");
    EXPECT_EQ(p->free_blocks, 0u);
    EXPECT_EQ(p->group_count, 1u);
    // A block size the format does not have.
    params.minimum_size = 0;
    params.cluster_size = 16;
    auto q = bound<Ext2fsProcessor>(nullptr, 40 * MiB / 512);
    EXPECT_EQ(failure([&] { q->Layout(params, nullptr); }), "Format impossible");
    // An area too small for anything.
    params.cluster_size = 0;
    auto tiny = bound<Ext2fsProcessor>(nullptr, 8);
    EXPECT_NE(failure([&] { tiny->Layout(params, nullptr); }), "");
}

TEST(FsExt2, LabelWithoutTheFlagChangesNothing) {
    auto d = mke2fs_volume("ext2", 1024, 4 * MiB, "-");
    if (!d) GTEST_SKIP() << "needs mke2fs and debugfs";
    const std::vector<uint8_t> before = d->data;
    auto p = bound<Ext2fsProcessor>(d.get(), d->sectorCount());
    p->Open();
    fs_parameters params;
    ClearFsParameters(params);
    std::memcpy(params.label, "ignored", 7);
    EXPECT_EQ(failure([&] { p->SetLabel(params); }), "");
    EXPECT_EQ(d->data, before);
    EXPECT_TRUE(d->written.empty());
}

// Every byte of the metadata a check reads, changed at random in many copies of a small populated
// volume: the check either passes or names a failure, never crashes or allocates without bound.
TEST(FsExt2, CorruptedMetadataNeverCrashesTheCheck) {
    for (uint32_t block : {1024u, 4096u}) {
        auto pristine = mke2fs_volume(block == 1024 ? "ext2" : "ext3", block, (block == 1024 ? 6 : 16) * MiB, "9");
        if (!pristine) GTEST_SKIP() << "needs mke2fs and debugfs";
        ASSERT_EQ(check(*pristine), block == 1024 ? "" : "Invalid format");
        if (block == 4096) {
            ASSERT_EQ(check<Ext3fsProcessor>(*pristine), "");
        }
        // The first 300 KiB hold the superblock, descriptors, bitmaps, inode tables and directories.
        const uint64_t span = std::min<uint64_t>(300 * 1024, pristine->data.size());
        std::mt19937 random(block);
        int failures = 0;
        for (int round = 0; round < 300; ++round) {
            auto copy = copy_of(*pristine);
        memory_disk& d = *copy;
            for (int k = 0; k < 1 + round % 4; ++k) {
                const uint64_t at = round % 3 == 0 ? 1024 + random() % 1024 : random() % span;
                d.data[at] = uint8_t(random());
            }
            const std::string message = block == 1024 ? check(d) : check<Ext3fsProcessor>(d);
            if (!message.empty()) ++failures;
            EXPECT_EQ(message.find("Internal error"), std::string::npos) << message;
        }
        EXPECT_GT(failures, 0);
    }
}

// Counts taken from a damaged superblock or descriptor: each refused with a message.
TEST(FsExt2, DamagedCountsAreRefusedBeforeTheyAreUsed) {
    auto pristine = mke2fs_volume("ext2", 1024, 4 * MiB, "2");
    if (!pristine) GTEST_SKIP() << "needs mke2fs and debugfs";
    ASSERT_EQ(check(*pristine), "");
    const uint32_t gd = 2048; // group descriptors in block 2
    struct row {
        const char* name;
        uint32_t offset;
        uint32_t value;
        const char* message;
    };
    const row rows[] = {
        {"block bitmap outside the group", gd + 0, 0xFFFFFFF0u, "Group descriptor corrupted"},
        {"inode bitmap on the block bitmap", gd + 4, 0, "Group descriptor corrupted"},
        {"inode table past the end", gd + 8, 4000, "Group descriptor corrupted"},
        {"blocks per group huge", 1024 + 0x20, 0x7FFFFFFF, "Invalid format"},
        {"free blocks beyond the blocks", 1024 + 0x0C, 0x7FFFFFFF, "Invalid format"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto copy = copy_of(*pristine);
        memory_disk& d = *copy;
        if (r.offset == gd + 4) put_le32(d.data.data() + gd + 4, get_le32(d.data.data() + gd));
        else put_le32(d.data.data() + r.offset, r.value);
        EXPECT_EQ(check(d), r.message);
    }
}

// The block copy of a used volume onto a blank disk gives a volume e2fsck accepts, with its files.
TEST(FsExt2, CopyOfTheUsedBlocksIsAWholeVolume) {
    SKIP_UNLESS_TOOL("e2fsck");
    for (const char* type : {"ext2", "ext3"}) {
        SCOPED_TRACE(type);
        auto source = mke2fs_volume(type, 1024, 12 * MiB, "6");
        if (!source) GTEST_SKIP() << "needs mke2fs and debugfs";
        memory_disk target(source->sectorCount());
        auto p = bound_kind(std::string(type) == "ext3", source.get(), source->sectorCount());
        auto raw = bound<Ext2fsProcessor>(&target, target.sectorCount());
        ASSERT_EQ(failure([&] {
                      p->Open();
                      p->CopyUsedBlocks(*raw);
                  }),
                  "");
        temp_dir dir;
        save(target, dir / "copy.img");
        save(*source, dir / "source.img");
        int status = -1;
        const std::string out = command_output("e2fsck -fn " + shell_quote(dir / "copy.img") + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(command_output("debugfs -R 'cat /file0.bin' " + shell_quote(dir / "copy.img") + " 2>/dev/null"),
                  command_output("debugfs -R 'cat /file0.bin' " + shell_quote(dir / "source.img") + " 2>/dev/null"));
        EXPECT_EQ(raw->written, raw->total_to_write);
    }
}

// Refreshing the superblock copies: a damaged copy of group 1 is rewritten from the primary, with
// its own group number; the primary and everything else stay as they were.
TEST(FsExt2, UpdateBootSectorsRewritesTheCopies) {
    auto d = mke2fs_volume("ext2", 1024, 20 * MiB, "-");
    if (!d) GTEST_SKIP() << "needs mke2fs and debugfs";
    const uint64_t copy = 8193 * 1024; // group 1 starts at block 8193 with 1 KiB blocks
    const std::vector<uint8_t> before = d->data;
    std::memset(d->data.data() + copy, 0, 2048);
    auto p = bound<Ext2fsProcessor>(d.get(), d->sectorCount());
    fs_parameters params;
    ClearFsParameters(params);
    partition_info info;
    ClearPartitionInfo(info);
    ASSERT_EQ(failure([&] { p->UpdateBootSectors(params, info); }), "");
    EXPECT_EQ(get_le16(d->data.data() + copy + 0x5A), 1);
    EXPECT_EQ(get_le16(d->data.data() + copy + 0x38), 0xEF53);
    // The copy carries the primary's fields (the group number aside) and the descriptors follow it.
    std::vector<uint8_t> expected(before.begin() + 1024, before.begin() + 2048);
    put_le16(expected.data() + 0x5A, 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), d->data.begin() + copy));
    EXPECT_TRUE(std::equal(before.begin() + 2048, before.begin() + 3072, d->data.begin() + copy + 1024));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + copy, d->data.begin()));
}

// A check handed the record of an earlier full check trusts its counts and reads only the inode
// tables that hold used inodes; it still validates every inode it reads.
TEST(FsExt2, TrustedCheckTakesTheCountsOfTheRecord) {
    auto d = mke2fs_volume("ext3", 1024, 20 * MiB, "8");
    if (!d) GTEST_SKIP() << "needs mke2fs and debugfs";
    auto full = bound<Ext3fsProcessor>(d.get(), d->sectorCount());
    ASSERT_EQ(failure([&] {
                  full->Open();
                  full->Examine(false, false, nullptr);
              }),
              "");
    partition_info record;
    full->GetInfo(record);
    EXPECT_GT(record.minimum_size_sectors, 0u);
    EXPECT_EQ(record.usage_words[1], full->journal_blocks);

    const int reads_before = d->reads;
    auto trusted = bound<Ext3fsProcessor>(d.get(), d->sectorCount());
    ASSERT_EQ(failure([&] {
                  trusted->Open();
                  trusted->Examine(false, false, &record);
              }),
              "");
    partition_info again;
    trusted->GetInfo(again);
    EXPECT_EQ(again.free_blocks, record.free_blocks);
    EXPECT_EQ(again.free_records, record.free_records);
    EXPECT_EQ(again.minimum_size_sectors, record.minimum_size_sectors);
    EXPECT_EQ(again.file_count, record.file_count);
    EXPECT_EQ(again.directory_count, record.directory_count);
    EXPECT_EQ(again.journal_size, record.journal_size);
    EXPECT_LT(d->reads - reads_before, reads_before);
}

// On a disk of 4096-byte sectors a new file system gets 4 KiB blocks; it checks clean here and in
// e2fsck, and its label is rewritten within the sector that holds the superblock.
TEST(FsExt2, CreatedOnFourKibSectors) {
    memory_disk d(3000, 4096);
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "ext3" : "ext2");
        auto p = bound_kind(journal, &d, d.sectorCount());
        fs_parameters params;
        ClearFsParameters(params);
        ASSERT_EQ(failure([&] {
                      p->Layout(params, nullptr);
                      p->Create();
                  }),
                  "");
        EXPECT_EQ(p->BlockBytes(), 4096u);
        EXPECT_EQ(journal ? check<Ext3fsProcessor>(d) : check(d), "");

        auto q = bound_kind(journal, &d, d.sectorCount());
        std::memcpy(params.label, "four-k", 6);
        params.label_given = 1;
        ASSERT_EQ(failure([&] {
                      q->Open();
                      q->SetLabel(params);
                  }),
                  "");
        if (!have_tool("e2fsck")) continue;
        temp_dir dir;
        save(d, dir / "four-k.img");
        int status = -1;
        const std::string out = command_output("e2fsck -fn " + shell_quote(dir / "four-k.img") + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        if (have_tool("e2label")) {
            EXPECT_EQ(command_output("e2label " + shell_quote(dir / "four-k.img") + " 2>/dev/null"), "four-k\n");
        }
    }
}
