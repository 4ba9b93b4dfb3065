// The ReiserFS processor in process, over memory disks: a corruption table over a volume of ours with
// files in a tree of height 3 (run under the sanitizers too), random damage, the layout rules of new
// volumes, what an in-place resize writes, and the copy of used blocks.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/reiserfs/reiserfs_processor.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "tests/support/test_support.h"

using namespace resizer;

namespace {

constexpr uint64_t MiB = 1024 * 1024;
constexpr uint32_t B = 4096;
// The superblock's byte offset, which is block 65536 / 4096 = 16. The first bitmap block follows
// it at 17 and the journal starts at 18; the helpers below rely on these positions.
constexpr uint64_t SB = 65536;

// The processor keeps working on the disk it is given without owning it, so the disk must outlive
// it. The sector size of 0 is taken from the disk.
std::unique_ptr<ReiserFSProcessor> bound(memory_disk* d, uint64_t first, uint64_t sectors) {
    auto p = std::make_unique<ReiserFSProcessor>();
    p->Setup(d, 0, first, sectors, nullptr, nullptr, nullptr);
    return p;
}

// A new volume of ours over the whole disk.
void create(memory_disk& d, uint64_t first, uint64_t sectors, const char* label = "Test") {
    auto p = bound(&d, first, sectors);
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = FS_KIND_REISERFS;
    params.label_given = 1;
    // The terminating zero is not copied; the label relies on the parameters having been cleared
    // first.
    std::memcpy(params.label, label, std::strlen(label));
    // Layout without a source processor plans a new volume, and Create then writes what was
    // planned, so the order matters.
    p->Layout(params, nullptr);
    p->Create();
}

// 40 MiB of ours with 5 files of 40 blocks in a tree of height 3 (an internal root over two leaves).
const memory_disk& filled_volume() {
    // Built once and shared by the tests, because the fill runs a script over a whole image. A
    // test that changes the volume must work on copy_of it, or the tests after it would see the
    // change.
    static std::unique_ptr<memory_disk> disk;
    if (disk) return *disk;
    disk = std::make_unique<memory_disk>(40 * MiB / 512);
    create(*disk, 0, disk->sectorCount());
    temp_dir dir;
    const std::string image = dir / "volume.img";
    write_file(image, std::string(reinterpret_cast<const char*>(disk->data.data()), disk->data.size()));
    const std::string script = std::string(WIPER_TEST_SCRIPTS) + "/fsengine/reiserfs_fill.py";
    EXPECT_EQ(run_command(python_command() + " " + shell_quote(script) + " fill " + shell_quote(image) +
                          " 0 5 40 5 --split"),
              0);
    // The script works on a file, so the volume goes out and comes back through one. The copy
    // takes its length from the file, which must not have grown past the disk.
    const std::string bytes = read_file(image);
    std::memcpy(disk->data.data(), bytes.data(), bytes.size());
    return *disk;
}

// Takes over the sector contents alone; the new disk starts with its own record of reads and
// writes.
std::unique_ptr<memory_disk> copy_of(const memory_disk& from) {
    auto d = std::make_unique<memory_disk>(from.data.size() / 512);
    d->data = from.data;
    return d;
}

uint8_t* at(memory_disk& d, uint64_t byte) {
    return d.data.data() + byte;
}
uint8_t* block(memory_disk& d, uint32_t b) {
    return at(d, uint64_t(b) * B);
}
uint32_t root_of(memory_disk& d) {
    return get_le32(at(d, SB + 8));
}
// Child n of the internal root.
uint32_t child(memory_disk& d, int n) {
    // A node has a head of 24 bytes with the key count at offset 2, then the 16-byte keys, then
    // the 8-byte child pointers. The root over two leaves has one key, so child 1 is at 24 + 16 +
    // 8 = 48, the offset the damage table uses directly.
    uint8_t* root = block(d, root_of(d));
    return get_le32(root + 24 + 16 * get_le16(root + 2) + 8 * n);
}
// The leaf holding the files: its item 1 is the first file's indirect item.
uint8_t* file_leaf(memory_disk& d) {
    return block(d, child(d, 1));
}
uint8_t* first_pointer(memory_disk& d) {
    // Item heads are 24 bytes each and follow the 24-byte block head. Skipping both the block head
    // and item 0's head reaches item 1's head, whose field at offset 20 says where in the leaf its
    // body starts. For an indirect item that body is a list of 4-byte block numbers.
    uint8_t* leaf = file_leaf(d);
    return leaf + get_le16(leaf + 24 + 24 + 20);
}
void flip_bitmap_bit(memory_disk& d, uint32_t b) {
    // Flips rather than sets, so the same call marks a used block free and a free block used; a
    // set bit means used. It reaches the first bitmap block alone, so b must be below 32768.
    block(d, 17)[b / 8] ^= uint8_t(1u << (b % 8));
}
// The last block the bitmap marks free.
uint32_t free_block(memory_disk& d) {
    // The search reads the first bitmap block alone, which covers the 10240 blocks of the 40 MiB
    // volume. It returns 0 when nothing is free, a value that cannot be mistaken for a result
    // because block 0 is never tried.
    const uint32_t count = get_le32(at(d, SB));
    for (uint32_t b = count - 1; b > 0; --b)
        if (!(block(d, 17)[b / 8] >> (b % 8) & 1)) return b;
    return 0;
}

// Opens and fully checks; "" when both pass, else the message.
std::string open_and_check(ReiserFSProcessor& p) {
    // Examine works on what Open has read, so a failure in Open ends the check and its message is
    // the one returned.
    return failure([&] {
        p.Open();
        p.Examine(false, false, nullptr);
    });
}
fs_parameters reiserfs_parameters() {
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = FS_KIND_REISERFS;
    return params;
}
// Uses a new processor each time, so nothing remembered from an earlier check can hide what is now
// on the disk.
std::string check(memory_disk& d) {
    return open_and_check(*bound(&d, 0, d.sectorCount()));
}

// Puts back every block a damage below may touch (boot area, superblock, first bitmap, the journal's
// first blocks and header, the tree), which is much cheaper than a fresh copy of the volume.
void restore(memory_disk& d, const memory_disk& pristine) {
    // The cast is needed because block() and the tree helpers take a disk that may be changed; the
    // pristine volume is just read here.
    memory_disk& p = const_cast<memory_disk&>(pristine);
    // Blocks 0 to 21 include the first four journal blocks, since the unfinished transaction case
    // writes journal block 3, which is block 18 + 3 = 21. Damage to a block outside the ones
    // copied here would leak into later cases, so a new case may need its block added.
    std::memcpy(block(d, 0), block(p, 0), 22 * B);
    std::memcpy(block(d, 18 + 8192), block(p, 18 + 8192), B);
    // The tree's blocks are looked up in the pristine volume, because the damaged copy's root or
    // child pointers may be the very thing that was changed.
    for (uint32_t b : {root_of(p), child(p, 0), child(p, 1)})
        std::memcpy(block(d, b), block(p, b), B);
}

// The damage is applied to a freshly restored volume, and expected is the whole message that
// opening and checking must give.
struct corruption {
    const char* name;
    std::function<void(memory_disk&)> damage;
    const char* expected;
};

} // namespace

TEST(ReiserfsProcessor, TheFilledVolumeIsWhole) {
    memory_disk& d = const_cast<memory_disk&>(filled_volume());
    auto p = bound(&d, 0, d.sectorCount());
    ASSERT_EQ(open_and_check(*p), "");
    EXPECT_EQ(p->file_count, 5u);
    EXPECT_EQ(p->directory_count, 1u);
    // Five files of 40 blocks of 4096 bytes, 819200 bytes in all.
    EXPECT_EQ(p->data_bytes, 5u * 40 * B);
    // The journal's 8192 blocks start at 18 and its header block follows at 8210, so 8211 is the
    // first block outside the reserved area.
    EXPECT_EQ(p->reserved_end, 8211u);
    EXPECT_EQ(p->sb_block, 16u);
    EXPECT_EQ(get_le16(block(d, root_of(d))), 2) << "the root is an internal node";
}

TEST(ReiserfsProcessor, DamagedVolumesAreRefusedWithTheRightMessage) {
    // Many values sit right at a limit. The volume has 10240 blocks, so 10240 is the first number
    // past its end, and 8210 is the last reserved block. A node with n keys takes 24 + 16n + 8(n +
    // 1) bytes: 169 keys need 4088, while 170 need 4112 and no longer fit in 4096. In the same way
    // 200 item heads need 4824 bytes with the block head. A journal of 40000 blocks passes the
    // 32768 that one bitmap block covers.
    const std::vector<corruption> cases = {
        {"garbage magic", [](memory_disk& d) { std::memcpy(at(d, SB + 52), "NotReiser", 9); }, "Invalid format"},
        {"relocated journal", [](memory_disk& d) { std::memcpy(at(d, SB + 52), "ReIsEr3Fs", 9); },
         "Unsupported FS version"},
        {"3.6 of version 3", [](memory_disk& d) { put_le16(at(d, SB + 72), 3); }, "Unsupported FS version"},
        {"3.5 magic with version 2", [](memory_disk& d) { std::memcpy(at(d, SB + 52), "ReIsErFs\0", 10); },
         "Invalid format"},
        {"superblock at 8 KiB",
         [](memory_disk& d) {
             // Clearing the magic at 64 KiB leaves the one at 8 KiB as the sole sign of a ReiserFS
             // volume.
             std::memset(at(d, SB + 52), 0, 10);
             std::memcpy(at(d, 8192 + 52), "ReIsErFs", 8);
         },
         "Unsupported FS version"},
        {"oldest layout at 8 KiB",
         [](memory_disk& d) {
             // As in the case before, but the magic sits 20 bytes into the superblock instead of
             // 52, so it must be looked for at both offsets.
             std::memset(at(d, SB + 52), 0, 10);
             std::memcpy(at(d, 8192 + 20), "ReIsErFs", 8);
         },
         "Unsupported FS version"},
        {"block size 2048", [](memory_disk& d) { put_le16(at(d, SB + 44), 2048); }, "Invalid format"},
        {"block size 4100", [](memory_disk& d) { put_le16(at(d, SB + 44), 4100); }, "Invalid format"},
        {"journal elsewhere", [](memory_disk& d) { put_le32(at(d, SB + 12), 19); }, "Invalid format"},
        {"journal larger than the volume", [](memory_disk& d) { put_le32(at(d, SB + 20), 0xFFFFFFF0); },
         "Invalid format"},
        {"journal past a bitmap group", [](memory_disk& d) { put_le32(at(d, SB + 20), 40000); }, "Invalid format"},
        {"bitmap count", [](memory_disk& d) { put_le16(at(d, SB + 70), 2); }, "Invalid format"},
        {"root past the end", [](memory_disk& d) { put_le32(at(d, SB + 8), 10240); }, "Invalid format"},
        {"root in the journal", [](memory_disk& d) { put_le32(at(d, SB + 8), 8210); }, "Invalid format"},
        {"free count too large", [](memory_disk& d) { put_le32(at(d, SB + 4), 10239); }, "Invalid format"},
        {"object map too large", [](memory_disk& d) { put_le16(at(d, SB + 46), 974); }, "Invalid format"},
        {"object map over its maximum", [](memory_disk& d) { put_le16(at(d, SB + 48), 973); }, "Invalid format"},
        {"block count zero", [](memory_disk& d) { put_le32(at(d, SB), 0); }, "Invalid format"},
        {"larger than the partition", [](memory_disk& d) { put_le32(at(d, SB), 20480); }, "Invalid partition size"},
        {"unfinished transaction",
         [](memory_disk& d) {
             // The header's second word points at journal block 3, and a description with its
             // magic in the last 12 bytes is put there. Both are needed: the pointer has to lead
             // to something that looks like a transaction.
             uint8_t* header = block(d, 18 + 8192);
             put_le32(header, 7);
             put_le32(header + 4, 3);
             uint8_t* description = block(d, 18 + 3);
             put_le32(description + 4, 2);
             std::memcpy(description + B - 12, "ReIsErLB", 8);
         },
         "Journal contains unfinished transactions"},
        {"root of level 0", [](memory_disk& d) { put_le16(block(d, root_of(d)), 0); }, "Node corrupted"},
        {"root of level 6", [](memory_disk& d) { put_le16(block(d, root_of(d)), 6); }, "Node corrupted"},
        {"internal node with too many keys", [](memory_disk& d) { put_le16(block(d, root_of(d)) + 2, 170); },
         "Node corrupted"},
        {"child is the root itself",
         [](memory_disk& d) { put_le32(block(d, root_of(d)) + 24 + 16 + 8, root_of(d)); }, "Node corrupted"},
        {"child in the journal", [](memory_disk& d) { put_le32(block(d, root_of(d)) + 24 + 16 + 8, 100); },
         "Node corrupted"},
        {"child past the end", [](memory_disk& d) { put_le32(block(d, root_of(d)) + 24 + 16 + 8, 10240); },
         "Node corrupted"},
        {"child is a free block", [](memory_disk& d) { put_le32(block(d, root_of(d)) + 24 + 16 + 8, free_block(d)); },
         "Block bitmap corrupted"},
        {"child twice", [](memory_disk& d) { put_le32(block(d, root_of(d)) + 24 + 16 + 8, child(d, 0)); },
         "Node corrupted"},
        {"leaf with too many items", [](memory_disk& d) { put_le16(file_leaf(d) + 2, 200); }, "Node corrupted"},
        {"items overlapping",
         [](memory_disk& d) { put_le16(file_leaf(d) + 24 + 24 + 20, get_le16(file_leaf(d) + 24 + 20)); },
         "Node corrupted"},
        {"item inside the heads", [](memory_disk& d) { put_le16(file_leaf(d) + 24 + 20, 30); }, "Node corrupted"},
        {"item past the block", [](memory_disk& d) { put_le16(file_leaf(d) + 24 + 18, 4000); }, "Node corrupted"},
        {"data block named twice",
         [](memory_disk& d) { put_le32(first_pointer(d) + 4, get_le32(first_pointer(d))); }, "Node corrupted"},
        {"data block that is a node", [](memory_disk& d) { put_le32(first_pointer(d), child(d, 0)); },
         "Node corrupted"},
        {"data block in the reserved area", [](memory_disk& d) { put_le32(first_pointer(d), 17); }, "Node corrupted"},
        {"data block past the end", [](memory_disk& d) { put_le32(first_pointer(d), 0x7FFFFFFF); },
         "Node corrupted"},
        {"data block marked free", [](memory_disk& d) { flip_bitmap_bit(d, get_le32(first_pointer(d))); },
         "Block bitmap corrupted"},
        {"root marked free", [](memory_disk& d) { flip_bitmap_bit(d, root_of(d)); }, "Block bitmap corrupted"},
        {"journal block marked free", [](memory_disk& d) { flip_bitmap_bit(d, 300); }, "Block bitmap corrupted"},
        {"used block nothing names", [](memory_disk& d) { flip_bitmap_bit(d, free_block(d)); }, "Block bitmap corrupted"},
    };
    const memory_disk& pristine = filled_volume();
    auto d = copy_of(pristine);
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.name);
        // Restoring before the damage keeps the cases independent, so each message has one cause.
        restore(*d, pristine);
        c.damage(*d);
        EXPECT_EQ(check(*d), c.expected);
    }
    // Neither a journal header without unflushed transactions nor a hole in a file is damage.
    restore(*d, pristine);
    // The header now points at 8192, just past the last journal block, 8191, so there is no
    // transaction to find and the volume must pass.
    put_le32(block(*d, 18 + 8192), 7);
    put_le32(block(*d, 18 + 8192) + 4, 8192);
    // The bit is cleared before the pointer, because the pointer is what tells which block to
    // free. Clearing the pointer alone would leave a used block that nothing names, which counts
    // as damage.
    flip_bitmap_bit(*d, get_le32(first_pointer(*d) + 8));
    put_le32(first_pointer(*d) + 8, 0);
    EXPECT_EQ(check(*d), "");
}

TEST(ReiserfsProcessor, RandomDamageIsRefusedOrPassesButNeverCrashes) {
    const memory_disk& pristine = filled_volume();
    memory_disk& probe = const_cast<memory_disk&>(pristine);
    // Each target is a block that restore puts back; a target outside that set would let damage
    // pile up from round to round.
    const std::vector<uint32_t> targets = {16, 17, root_of(probe), child(probe, 0), child(probe, 1), 18 + 8192};
    // The fixed seed makes the same rounds come up on each run, so a failure can be repeated.
    std::mt19937 random(23);
    int refused = 0, passed = 0;
    auto d = copy_of(pristine);
    for (int round = 0; round < 400; ++round) {
        restore(*d, pristine);
        const uint32_t target = targets[round % targets.size()];
        const int flips = 1 + int(random() % 6);
        // Half of the offsets fall in the first 256 bytes and half in the last 512, 3584 to 4095.
        for (int f = 0; f < flips; ++f) {
            // Mostly the bytes that matter: heads at the start, items at the end.
            const uint32_t offset = (random() % 2) ? random() % 256 : B - 1 - random() % 512;
            block(*d, target)[offset] ^= uint8_t(1u << (random() % 8));
        }
        // Either outcome is accepted for a single round. What the loop looks for is a crash, a
        // hang or a sanitizer report while damaged structures are read.
        if (check(*d).empty())
            ++passed;
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(passed, 0) << "not every byte matters";
}

TEST(ReiserfsProcessor, NewVolumesHaveTheStandardLayout) {
    // The three sectors over 40 MiB do not fill a block, so the volume must come out at 10240
    // blocks and leave them unused.
    memory_disk d(40 * MiB / 512 + 3);
    create(d, 0, d.sectorCount());
    auto p = bound(&d, 0, d.sectorCount());
    ASSERT_EQ(open_and_check(*p), "");
    EXPECT_EQ(p->block_count, 10240u);
    EXPECT_EQ(p->sb_block, 16u);
    EXPECT_EQ(p->reserved_end, 8211u);
    EXPECT_EQ(p->root_block, 8211u);
    EXPECT_EQ(get_le32(at(d, SB + 12)), 18u) << "the journal follows the first bitmap";
    EXPECT_EQ(get_le32(at(d, SB + 20)), 8192u);
    // Blocks 0 to 8210 are reserved and 8211 is the root, which makes 8212 used blocks. The root
    // is also the last used one, so the volume can shrink to 8212 blocks without moving anything.
    EXPECT_EQ(p->free_blocks, 10240u - 8212u);
    EXPECT_EQ(p->SafeShrinkBlocks, 8212u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->label)), "Test");

    // No space at all, one sector short of 8 blocks, and 8212 blocks, where the reserved area and
    // the root would fit with nothing left over. The last shows that a new volume must have more
    // than that bare minimum.
    for (uint64_t sectors : {uint64_t(0), uint64_t(8 * 8 - 1), uint64_t(8 * 8212)}) {
        auto small = std::make_unique<ReiserFSProcessor>();
        small->Setup(nullptr, 512, 0, sectors, nullptr, nullptr, nullptr);
        fs_parameters params;
        ClearFsParameters(params);
        EXPECT_EQ(failure([&] { small->Layout(params, nullptr); }), "Format impossible") << sectors;
    }
    auto other = std::make_unique<ReiserFSProcessor>();
    // 80 MiB is ample, which leaves the requested cluster size as the reason for the refusal.
    other->Setup(nullptr, 512, 0, 80 * MiB / 512, nullptr, nullptr, nullptr);
    fs_parameters params;
    ClearFsParameters(params);
    params.cluster_size = 4;
    EXPECT_EQ(failure([&] { other->Layout(params, nullptr); }), "Format impossible") << "blocks are 4096 bytes";
}

TEST(ReiserfsProcessor, AnInPlaceGrowWritesOnlyTheSuperblockAndBitmaps) {
    const memory_disk& pristine = filled_volume();
    auto d = std::make_unique<memory_disk>(200 * MiB / 512);
    // The contents go straight into the disk's memory, past its record of written sectors, so that
    // record later shows the resize alone.
    std::memcpy(d->data.data(), pristine.data.data(), pristine.data.size());
    // Source and target are two processors over the same disk with the same start. The source must
    // be opened and examined before the target's Layout, which plans from what it found.
    auto s = bound(d.get(), 0, pristine.sectorCount());
    auto t = bound(d.get(), 0, d->sectorCount());
    ASSERT_EQ(open_and_check(*s), "");
    ASSERT_EQ(failure([&] {
                  t->Layout(reiserfs_parameters(), s.get());
                  t->CopyFrom(*s);
              }),
              "");
    EXPECT_EQ(t->block_count, 200 * MiB / B);
    std::set<uint64_t> expected;
    // Block 16 is the superblock and 17 the first bitmap. The grown volume has 51200 blocks, more
    // than the 32768 one bitmap block covers, so a second bitmap appears at 32768, the first block
    // of its group.
    for (uint32_t b : {16u, 17u, 32768u})
        for (uint64_t k = 0; k < 8; ++k)
            expected.insert(b * 8 + k);
    // Comparing whole sets catches a stray write as well as a missing one; the tree and the data
    // must not be touched.
    EXPECT_EQ(d->written, expected);
    EXPECT_EQ(check(*d), "");
}

TEST(ReiserfsProcessor, AShrinkBelowTheLastUsedBlockMovesBlocksAndKeepsTheTree) {
    const memory_disk& pristine = filled_volume();
    auto d = copy_of(pristine);
    auto s = bound(d.get(), 0, d->sectorCount());
    // The target is 8700 blocks, which leaves 8700 - 8211 = 489 blocks behind the reserved area
    // for the tree and the files.
    auto t = bound(d.get(), 0, 8700 * 8);
    ASSERT_EQ(open_and_check(*s), "");
    ASSERT_EQ(failure([&] { t->Layout(reiserfs_parameters(), s.get()); }), "");
    // The premise of the test: if the last used block were already below 8700, nothing would have
    // to move and the test would prove nothing.
    EXPECT_GT(s->SafeShrinkBlocks, 8700u) << "the fill scattered blocks to the end";
    EXPECT_NE(t->window_end, 0u) << "the blocks that fit stay where they are";
    ASSERT_EQ(failure([&] { t->CopyFrom(*s); }), "");
    // A new processor reads the result back from the disk, so the check does not lean on what the
    // target still holds in memory.
    auto shrunk = bound(d.get(), 0, 8700 * 8);
    ASSERT_EQ(open_and_check(*shrunk), "");
    EXPECT_EQ(shrunk->file_count, 5u);
    EXPECT_EQ(shrunk->block_count, 8700u);
    EXPECT_EQ(shrunk->free_blocks, t->free_blocks);
}

TEST(ReiserfsProcessor, TheUsedBlockCopyGivesTheSameVolume) {
    const memory_disk& pristine = filled_volume();
    auto d = copy_of(pristine);
    memory_disk copy(d->sectorCount());
    // Gives the copy contents of its own, so that a block which was not copied can be told from
    // one that was.
    copy.fill_with_sector_numbers();
    auto s = bound(d.get(), 0, d->sectorCount());
    auto raw = std::make_unique<ReiserFSProcessor>(); // only its sector access is used
    raw->Setup(&copy, 0, 0, copy.sectorCount(), nullptr, nullptr, nullptr);
    ASSERT_EQ(failure([&] {
                  s->Open();
                  s->Examine(false, false, nullptr);
                  s->CopyUsedBlocks(*raw);
              }),
              "");
    // The total announced for progress must be exactly what was written, or progress would stop
    // short or run over.
    EXPECT_EQ(raw->written, raw->total_to_write);
    EXPECT_EQ(check(copy), "");
    // Used blocks are copied, free ones are not.
    EXPECT_EQ(0, std::memcmp(block(copy, root_of(*d)), block(*d, root_of(*d)), B));
    // Chosen from the source's bitmap; in the copy this block must still hold the numbers it was
    // filled with.
    const uint32_t unused = free_block(*d);
    EXPECT_NE(0, std::memcmp(block(copy, unused), block(*d, unused), B));
}

TEST(ReiserfsProcessor, TheRecordCarriesTheCountsAndTheOldFormatFlag) {
    const memory_disk& pristine = filled_volume();
    auto d = copy_of(pristine);
    auto p = bound(d.get(), 0, d->sectorCount());
    p->Open();
    p->Examine(false, false, nullptr);
    // Set by hand after the check, to follow the flag into the record as 32 and back out of it
    // into the second processor.
    p->old_format = 1;
    partition_info info;
    p->GetInfo(info);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.fs_flags, 32u);
    EXPECT_EQ(info.journal_size, 8192u);
    EXPECT_EQ(info.minimum_size_sectors, p->SafeShrinkBlocks * 8);
    // This processor has no disk and never ran Setup. It has to work out the superblock's place
    // and the reserved area from the record, 18 + 8192 + 1 = 8211 for the latter.
    ReiserFSProcessor q;
    q.SetInfo(info);
    EXPECT_EQ(q.sb_block, 16u);
    EXPECT_EQ(q.reserved_end, 8211u);
    EXPECT_EQ(q.SafeShrinkBlocks, p->SafeShrinkBlocks);
    EXPECT_EQ(q.old_format, 1);
    // The reserved area would end at 18 + 40000 + 1 = 40019, beyond block 32768.
    info.journal_size = 40000; // a reserved area past the first group
    EXPECT_EQ(failure([&] { q.SetInfo(info); }), "Internal error: invalid partition information in generic/fs");
}

// The engine plans a change from the record alone, without a disk: the layout works from the counts.
TEST(ReiserfsProcessor, AChangeIsPlannedFromTheRecordAlone) {
    // The factory functions called below find a processor by its kind, so the kinds must be
    // registered first.
    RegisterFileSystems();
    const memory_disk& pristine = filled_volume();
    auto d = copy_of(pristine);
    partition_info src;
    ClearPartitionInfo(src);
    src.disk = d.get();
    src.sector_size = 512;
    src.start = 0;
    src.size = d->sectorCount();
    src.kind = FS_KIND_REISERFS;
    ASSERT_EQ(CheckFileSystem(src), nullptr);
    // The check has filled the record with the volume's counts. Taking the disk away now makes
    // sure that the planning cannot read anything from it.
    src.disk = nullptr;
    // One grow and two shrinks: 15360, 8960 and 7680 blocks against the present 10240.
    for (uint64_t sectors : {uint64_t(60 * MiB / 512), uint64_t(35 * MiB / 512), uint64_t(30 * MiB / 512)}) {
        SCOPED_TRACE(sectors);
        partition_info dst;
        ClearPartitionInfo(dst);
        dst.sector_size = 512;
        dst.size = sectors;
        fs_parameters params;
        ClearFsParameters(params);
        params.kind = FS_KIND_REISERFS;
        const coded_message m = PlanFileSystemChange(dst, src, params);
        // The bound is 8416 blocks, or 67328 sectors. 35 MiB is 71680 sectors and must be planned;
        // 30 MiB is 61440 and must be refused.
        if (sectors < 8211 * 8 + 8 * 205) {
            // Refused with the least size that holds the volume: that size is taken, one block
            // less is not.
            const std::string said = m ? MessageText(m) : "";
            const std::string head = "Resize impossible: this ReiserFS volume needs at least ";
            ASSERT_EQ(said.rfind(head, 0), 0u) << said;
            const size_t open = said.find(" MiB (");
            ASSERT_NE(open, std::string::npos) << said;
            // Skips the six characters of " MiB (" to reach the size in sectors, which is exact
            // where the figure in MiB may be rounded.
            const uint64_t least = std::stoull(said.substr(open + 6));
            EXPECT_GT(least, sectors) << said;
            partition_info at_least = dst;
            at_least.size = least;
            EXPECT_EQ(PlanFileSystemChange(at_least, src, params), nullptr) << said;
            at_least.size = least - 8;
            EXPECT_NE(PlanFileSystemChange(at_least, src, params), nullptr) << said;
            continue;
        }
        ASSERT_EQ(m, nullptr) << MessageText(m);
        EXPECT_EQ(dst.kind, FS_KIND_REISERFS);
        // The used count must stay the same, since the sizes planned here all need a single bitmap
        // block and the tree keeps its blocks.
        EXPECT_EQ(dst.block_count - dst.free_blocks, src.block_count - src.free_blocks);
        EXPECT_EQ(dst.file_count, 5u);
    }
}

// A move up by less than a group over itself: the destination's second bitmap block lands on a used
// data block of the source, which must move away while the blocks around it stay.
TEST(ReiserfsProcessor, AMoveThatPutsABitmapOnADataBlockMovesThatBlock) {
    temp_dir dir;
    const std::string image = dir / "volume.img";
    // 132 MiB is 33792 blocks, so the volume runs 1024 blocks into a second group and has a second
    // bitmap block at 32768.
    const uint64_t sectors = 132 * MiB / 512;
    // Room behind the volume for a move up by less than a group.
    memory_disk d(sectors + 32768 / 4 * 8);
    create(d, 0, sectors);
    write_file(image, std::string(reinterpret_cast<const char*>(d.data.data()), sectors * 512));
    const std::string script = python_command() + " " +
                               shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/fsengine/reiserfs_fill.py");
    ASSERT_EQ(run_command(script + " fill " + shell_quote(image) + " 0 12 40 9"), 0);
    // The script's report on the files before the move, kept to be compared with its report on the
    // moved volume.
    const std::string files = command_output(script + " verify " + shell_quote(image) + " 0");
    const std::string bytes = read_file(image);
    // Replaces the volume's own sectors and leaves the room behind it as it was.
    std::memcpy(d.data.data(), bytes.data(), bytes.size());

    // The first used block of the second group: the move puts the destination's bitmap there.
    uint32_t x = 32769;
    // The search starts at 32769 because 32768 is the bitmap block itself. Using x % 8 for the bit
    // is right without subtracting the group's start, as 32768 is a multiple of 8.
    while (x < 32768 + 32768 / 4 && !(block(d, 32768)[(x - 32768) / 8] >> (x % 8) & 1))
        ++x;
    ASSERT_LT(x, 32768u + 32768 / 4);
    // Moving up by x - 32768 blocks puts the target's block 32768 on the source's block x. With x
    // = 32800, say, the move is 32 blocks or 256 sectors.
    const uint64_t to = uint64_t(x - 32768) * 8;
    auto s = bound(&d, 0, sectors);
    auto t = bound(&d, to, sectors);
    ASSERT_EQ(open_and_check(*s), "");
    ASSERT_EQ(failure([&] { t->Layout(reiserfs_parameters(), s.get()); }), "");
    EXPECT_NE(t->window_end, 0u);
    // Confirms that the setup worked: exactly one used source block lies where the target needs a
    // bitmap.
    EXPECT_EQ(s->used_on_bitmap_slots, 1u);
    ASSERT_EQ(failure([&] { t->CopyFrom(*s); }), "");

    auto moved = bound(&d, to, sectors);
    ASSERT_EQ(open_and_check(*moved), "");
    EXPECT_EQ(moved->file_count, 12u);
    const std::string result = dir / "result.img";
    // The volume now starts x - 32768 blocks into the disk, so the image is cut from there at its
    // unchanged length.
    write_file(result, std::string(reinterpret_cast<const char*>(block(d, x - 32768)), sectors * 512));
    EXPECT_EQ(command_output(script + " verify " + shell_quote(result) + " 0"), files);
    if (have_tool("reiserfsck")) {
        EXPECT_EQ(run_command("reiserfsck --check -y " + shell_quote(result) + " >/dev/null 2>&1"), 0);
    }
}
