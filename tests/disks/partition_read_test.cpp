// Reading MBR and extended tables into the model, compared with what sfdisk says of the same
// layouts; free space, numbering, and damaged tables made by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <set>

#include "disks/drive_letters.h"
#include "disks/layout.h"
#include "disks/table_io.h"
#include "files/byte_order.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"

namespace {

// One input for ReadLayout: sfdisk gets the script and an image of this many mebibytes, and the
// test then reads the result back. There is no expected result in the row, because sfdisk's own
// listing of the image serves as that.
struct layout_case {
    const char* name;
    uint64_t megabytes;
    const char* script;
};

// Starts and sizes are in sectors of 512 bytes and types are hexadecimal. A line without a size
// lets sfdisk take the space that is left, which is how the extended partitions get room for the
// logical ones after them and how the last row reaches the end of its disk. Types 16, 1b and 1c
// are 6, b and c with 0x10 added, the hidden forms.
const layout_case layouts[] = {
    {"primaries_with_gaps_and_active", 64,
     "label: dos\nstart=2048, size=8192, type=83\nstart=20480, size=4096, type=7, bootable\n"
     "start=40000, size=2000, type=c\n"},
    {"extended_chain_with_hidden_types", 96,
     "label: dos\nstart=2048, size=20480, type=83, bootable\nstart=22528, size=10240, type=7\n"
     "start=40960, type=5\nstart=43008, size=8192, type=83\nstart=53248, size=8192, type=16\n"
     "start=90000, size=4096, type=82\nstart=100000, size=3000, type=1c\n"},
    {"lba_extended_four_entries", 64,
     "label: dos\nstart=63, size=1000, type=4\nstart=2048, size=2048, type=e\nstart=8192, type=f\n"
     "start=10240, size=2048, type=b\nstart=16384, size=2048, type=1b\nstart=120000, size=4000, type=a5\n"},
    {"only_a_label", 16, "label: dos\n"},
    {"partition_reaching_the_last_sector", 16, "label: dos\nstart=2048, type=83\n"},
};

// googletest finds this overload by argument lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const layout_case& c, std::ostream* out) { *out << c.name; }

class ReadLayout : public ::testing::TestWithParam<layout_case> {};

// The model is checked against two independent sources: the list sfdisk prints for the image, and
// the geometry of the disk for the free areas, which sfdisk has no say in. The body runs once for
// each row of layouts.
TEST_P(ReadLayout, ModelAgreesWithSfdisk) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    // The shift by 20 turns mebibytes into bytes; 64 becomes 67108864, which is 131072 sectors.
    ASSERT_TRUE(make_sfdisk_image(image, GetParam().megabytes << 20, GetParam().script));
    opened_disk d(image);
    ASSERT_NE(d.disk, nullptr);
    EXPECT_TRUE(readTables(d.computer.get()));
    EXPECT_EQ(model_partitions(d.disk), sfdisk_partitions(image));

    // Free space: inside the disk, clear of every holder, on track starts and cylinder ends.
    const disk_geometry& g = d.disk->geometry();
    // max_head is the highest head number and heads count from 0, so the number of heads is one
    // more. With 63 sectors and a max_head of 15 this gives 1008. The cast comes first so that the
    // product is computed in 64 bits.
    const uint64_t cylinder = uint64_t(g.sectors_per_track) * (g.max_head + 1);
    // An area is a first sector and a count, so its last sector is first + count - 1 and first +
    // count is the sector after it. The cylinder check uses the latter: an area ends with a
    // cylinder when the next sector starts one.
    for (auto [first, count] : free_areas(d.disk)) {
        EXPECT_LE(first + count - 1, d.disk->lastSector());
        EXPECT_EQ(first % g.sectors_per_track, 0u) << first;
        EXPECT_EQ((first + count) % cylinder, 0u) << first << "+" << count;
        for (holder* h = d.disk->holders.head; h; h = h->next) {
            // Free areas are holders in this same list, so without the skip an area would be
            // compared with itself and reported as an overlap.
            if (h->isFreeSpace()) continue;
            EXPECT_FALSE(holderOverlaps(h, d.disk->id(), first, count)) << first;
        }
        for (const sfdisk_partition& p : sfdisk_partitions(image)) {
            // An extended partition may rightly have free space inside it, between its logical
            // partitions, so its entry is left out of the comparison.
            if (p.type == 5 || p.type == 0x0F) continue;
            // Two ranges are apart when one starts after the other's last sector. This repeats the
            // overlap check with sfdisk's numbers, so that an error in the model's own holders
            // cannot hide itself.
            EXPECT_TRUE(p.start > first + count - 1 || p.start + p.size <= first);
        }
    }
    // The holder list is ordered and nothing is flagged on a layout sfdisk made.
    uint64_t previous = 0;
    for (holder* h = d.disk->holders.head; h; h = h->next) {
        // Equal starts pass; what must not happen is a step backwards.
        EXPECT_GE(h->first_sector, previous);
        previous = h->first_sector;
        EXPECT_EQ(h->flags, 0u) << h->first_sector;
    }
}

INSTANTIATE_TEST_SUITE_P(Sfdisk, ReadLayout, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadTables, FreeSpaceOfAPrimariesOnlyLayoutByHand) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    // 16 heads x 63 sectors: cylinders of 1008 sectors; 32 MiB = 65536 sectors, last cylinder 64 partial.
    ASSERT_TRUE(make_sfdisk_image(image, 32 << 20,
                                  "label: dos\nstart=2016, size=2016, type=83\n"
                                  "start=5000, size=1000, type=83\n"));
    opened_disk d(image);
    ASSERT_NE(d.disk, nullptr);
    // The expected counts follow from the bounds: 2016 - 63 = 1953 for the first area. 65 whole
    // cylinders end before sector 65520, so the last 16 of the 65536 sectors belong to no free
    // area.
    readTables(d.disk);
    using area = std::pair<uint64_t, uint64_t>;
    // 1-2015: sector 63 to 2015. 4032-4999: 4032 is a cylinder start; end 4999 rounds down to 4031:
    // nothing. 6000-65535: from 6048 (track start) to 65519 (end of cylinder 64).
    EXPECT_EQ(free_areas(d.disk), (std::vector<area>{{63, 1953}, {6048, 65520 - 6048}}));
}

// Covers what the comparison with sfdisk's list leaves open: the id of a partition, how a hidden
// type is split into type and state, and numbering under a scheme other than 0.
TEST(ReadTables, NumbersIdsAndHiddenStates) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_TRUE(make_sfdisk_image(image, 64 << 20,
                                  "label: dos\nstart=2048, size=2048, type=6\nstart=8192, type=5\n"
                                  "start=10240, size=2048, type=16\nstart=20480, size=2048, type=c\n"
                                  "start=30000, size=2048, type=1c\n"));
    opened_disk d(image);
    ASSERT_NE(d.disk, nullptr);
    readTables(d.disk);
    std::set<uint32_t> ids;
    for (const sfdisk_partition& p : sfdisk_partitions(image)) {
        // The last argument is true for the extended entry, which the model holds as a table and
        // not as a partition.
        holder* h = holder_at(d.disk, p.start, p.type == 5);
        ASSERT_NE(h, nullptr) << p;
        // Scheme 0 has to give the numbers sfdisk gives, where logical partitions start at 5
        // however many primaries there are.
        EXPECT_EQ(h->number(0), p.number) << p;
        if (h->isPartition()) {
            EXPECT_EQ(h->id() % 2, 1u) << "partitions read get odd ids";
            EXPECT_GE(h->id(), 219u);
            ids.insert(h->id());
        }
    }
    // The set drops duplicates, so a size of 4 proves that the partitions at 2048, 10240, 20480
    // and 30000 have distinct ids. The extended entry adds none.
    EXPECT_EQ(ids.size(), 4u);
    holder* hidden16 = holder_at(d.disk, 10240);
    ASSERT_NE(hidden16, nullptr);
    // The byte on disk is 0x16. The model reports it as 0x06 and carries the hidden part in the
    // entry state, so code that looks at the type need not know both forms. In the same way 0x1C
    // becomes 0x0C below.
    EXPECT_EQ(hidden16->typeByte(), 0x06);
    EXPECT_EQ(hidden16->entryState(), ENTRY_HIDDEN);
    holder* hidden1c = holder_at(d.disk, 30000);
    ASSERT_NE(hidden1c, nullptr);
    EXPECT_EQ(hidden1c->typeByte(), 0x0C);
    EXPECT_EQ(hidden1c->entryState(), ENTRY_HIDDEN);
    // Scheme 1 and 2 skip hidden partitions' tables only through hidden links; here the first logical
    // of each table is numbered after the primary.
    EXPECT_EQ(holder_at(d.disk, 2048)->number(1), 1u);
    // The same partition is number 5 under scheme 0, so the two schemes must not be mixed when a
    // number is compared.
    EXPECT_EQ(hidden16->number(1), 2u);
}

// ---- damaged tables made by hand on a memory disk

void put_entry(uint8_t* sector, int index, uint8_t type, uint32_t start, uint32_t count, uint8_t boot = 0) {
    // A table is four entries of 16 bytes from offset 446, so index runs from 0 to 3. Within an
    // entry, byte 0 is the active mark, byte 4 the type, and bytes 8 and 12 start the
    // little-endian first sector and count.
    uint8_t* e = sector + 446 + 16 * index;
    // Clears whatever the slot held before and leaves the cylinder, head and sector fields at
    // zero, so these tables are described by their 32-bit sector numbers alone.
    std::memset(e, 0, 16);
    e[0] = boot;
    e[4] = type;
    put_le32(e + 8, start);
    put_le32(e + 12, count);
    // Each call also signs the sector. A test that wants a table without signature therefore has
    // to clear the bytes after its last put_entry, or never put an entry there.
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

// A model of one computer with one memory disk. Tests write tables straight into the disk's
// sectors and then call readTables; nothing is read while the object is built.
struct hand_disk {
    hand_disk(uint64_t sectors) : computer(std::make_unique<da_computer>()), disk(new memory_disk(sectors)) {
        computer->appendDisk(disk);
    }
    std::unique_ptr<da_computer> computer;
    memory_disk* disk;
};

// Counts along the disk's list of holders, where tables and free areas stand beside the
// partitions; isPartition adds 1 or 0.
int count_partitions(stddisk* d) {
    int n = 0;
    for (holder* h = d->holders.head; h; h = h->next)
        n += h->isPartition();
    return n;
}

// Both chains start at 1000 and go on to 3000, whose link then leads to a table already visited. A
// reader that followed links blindly would not come back, so the test passes by ending at all as
// well as by its checks.
TEST(DamagedTables, ChainsThatLoopEndWithTheTableFlagged) {
    struct row {
        const char* name;
        // Links count from the first table at 1000, so 2000 means sector 3000, the linking table
        // itself, and 0 means 1000.
        uint32_t link_back; // relative to the chain's first table
    } rows[] = {{"link to itself", 2000}, {"link to the first table", 0}};
    for (const row& r : rows) {
        hand_disk h(20000);
        put_entry(h.disk->sector(0), 0, 0x05, 1000, 10000);
        // A logical partition's start counts from its own table, unlike a link: 10 here is sector
        // 1010, and the same 10 in the table at 3000 is sector 3010.
        put_entry(h.disk->sector(1000), 0, 0x83, 10, 100);
        put_entry(h.disk->sector(1000), 1, 0x05, 2000, 1000);
        put_entry(h.disk->sector(3000), 0, 0x83, 10, 100);
        put_entry(h.disk->sector(3000), 1, 0x05, r.link_back, 1000);
        EXPECT_FALSE(readTables(h.disk)) << r.name;
        // One partition from each table: the loop must neither lose the partition beside the bad
        // link nor list one twice.
        EXPECT_EQ(count_partitions(h.disk), 2) << r.name;
        // The flag belongs to the table whose link goes wrong, not to the one the link points at.
        holder* looping = holder_at(h.disk, 3000, true);
        ASSERT_NE(looping, nullptr) << r.name;
        EXPECT_TRUE(looping->flags & HOLDER_CHAIN_DAMAGED) << r.name;
        // Rebuilding again still ends.
        rebuildLayoutOf(h.disk, WALK_COLLAPSE);
        // The count also holds after a collapsing walk, so a damaged table with a partition in it
        // is not folded away.
        EXPECT_EQ(count_partitions(h.disk), 2) << r.name;
    }
}

// No link here goes back, so a check for visited tables alone would not stop the walk; the limit
// on depth has to do it.
TEST(DamagedTables, AbsurdlyDeepChainIsCut) {
    const uint32_t tables = MAX_TABLE_CHAIN + 50;
    // Two sectors for each table and its partition, plus a margin, so that the end of the disk is
    // not what cuts the chain.
    hand_disk h(2 * tables + 100);
    put_entry(h.disk->sector(0), 0, 0x05, 2, 2 * tables);
    for (uint32_t k = 0; k < tables; ++k) {
        uint8_t* s = h.disk->sector(2 + 2 * k);
        put_entry(s, 0, 0x83, 1, 1);
        // Table k is at 2 + 2k with its partition of one sector right after it. For k = 0 that is
        // table 2, partition 3 and a link of 2, which counted from the first table at 2 gives
        // sector 4. The last table has no link, so the chain is well formed but for its length.
        if (k + 1 < tables) put_entry(s, 1, 0x05, 2 * (k + 1), 2);
    }
    EXPECT_FALSE(readTables(h.disk));
    EXPECT_LT(count_partitions(h.disk), int(tables));
    // It is enough that some holder carries the flag; where exactly the chain is cut is left open.
    bool flagged = false;
    for (holder* x = h.disk->holders.head; x; x = x->next)
        flagged |= (x->flags & HOLDER_CHAIN_DAMAGED) != 0;
    EXPECT_TRUE(flagged);
}

TEST(DamagedTables, EntryBeyondTheDiskIsFlaggedAndNoFreeSpaceIsInvented) {
    hand_disk h(20160); // 20 cylinders
    put_entry(h.disk->sector(0), 0, 0x83, 63, 945);
    // It ends before 10080 + 50000 = 60080, on a disk of 20160 sectors.
    put_entry(h.disk->sector(0), 1, 0x83, 10080, 50000); // runs far past the end
    readTables(h.disk);
    holder* beyond = holder_at(h.disk, 10080);
    ASSERT_NE(beyond, nullptr);
    EXPECT_TRUE(beyond->flags & HOLDER_BEYOND_DISK);
    EXPECT_FALSE(holder_at(h.disk, 63)->flags & HOLDER_BEYOND_DISK);
    for (auto [first, count] : free_areas(h.disk)) {
        EXPECT_LT(first + count - 1, 10080u) << "free space after a partition that runs past the disk";
    }
    // The first partition ends at 63 + 945 = 1008, a cylinder start, so the gap up to 10080 is
    // free in full.
    EXPECT_EQ(free_areas(h.disk), (std::vector<std::pair<uint64_t, uint64_t>>{{1008, 10080 - 1008}}));
}

// The partitions cover 1008-4007 and 3024-6023 and share 3024-4007. Free space may end before 1008
// or start from 6024; an area starting at 4008, the end of the first one, would lie inside the
// second.
TEST(DamagedTables, OverlapsAreFlaggedOnBothAndCoverNoFreeSpace) {
    hand_disk h(20160);
    put_entry(h.disk->sector(0), 0, 0x83, 1008, 3000);
    put_entry(h.disk->sector(0), 1, 0x07, 3024, 3000);
    readTables(h.disk);
    EXPECT_TRUE(holder_at(h.disk, 1008)->flags & HOLDER_OVERLAPS);
    EXPECT_TRUE(holder_at(h.disk, 3024)->flags & HOLDER_OVERLAPS);
    for (auto [first, count] : free_areas(h.disk)) {
        EXPECT_TRUE(first + count <= 1008 || first >= 6024) << first << "+" << count;
    }
}

TEST(DamagedTables, UnreadableAndUnsignedTables) {
    hand_disk h(20160);
    put_entry(h.disk->sector(0), 0, 0x83, 63, 900);
    put_entry(h.disk->sector(0), 1, 0x05, 2016, 4000);
    put_entry(h.disk->sector(0), 2, 0x05, 8064, 4000); // a second chain; its table has no signature
    put_entry(h.disk->sector(2016), 0, 0x83, 63, 100);
    // The table at 2016 has good contents and still fails to read, so its holder must show the
    // read error. The table at 8064 can be read and was never signed, which is a different flag.
    h.disk->fail_read(2016);
    readTables(h.disk);
    holder* unreadable = holder_at(h.disk, 2016, true);
    ASSERT_NE(unreadable, nullptr);
    EXPECT_TRUE(unreadable->flags & HOLDER_READ_FAILED);
    holder* unsigned_table = holder_at(h.disk, 8064, true);
    ASSERT_NE(unsigned_table, nullptr);
    EXPECT_TRUE(unsigned_table->flags & HOLDER_NO_SIGNATURE);
    EXPECT_NE(holder_at(h.disk, 63), nullptr) << "the walk goes on past a bad table";
}

// A chain laid out by hand on a disk of 40 cylinders (1008 sectors each): an active primary at 63,
// a primary at 1008, and an extended partition over cylinders 4-23 whose three tables (4032, 6048,
// 8064) each hold one logical partition 63 sectors after the table.
struct chain_disk : hand_disk {
    // Table k is at 4032 + 2016k and its partition starts 63 sectors later and fills the rest of
    // that cylinder, leaving the next one empty. For k = 0 the partition covers 4095-5039 and
    // 5040-6047 is free. The extended partition ends before 4032 + 20160 = 24192.
    chain_disk() : hand_disk(40320) {
        put_entry(disk->sector(0), 0, 0x83, 63, 945, 0x80);
        put_entry(disk->sector(0), 1, 0x07, 1008, 1008);
        put_entry(disk->sector(0), 2, 0x05, 4032, 20160);
        for (uint32_t k = 0; k < 3; ++k) {
            uint8_t* s = disk->sector(4032 + 2016 * k);
            put_entry(s, 0, 0x83, 63, 945);
            if (k < 2) put_entry(s, 1, 0x05, 2016 * (k + 1), 2016);
        }
    }
};

using area_list = std::vector<std::pair<uint64_t, uint64_t>>;

// One way to damage the healthy chain_disk and all that must follow from it: what is read, what is
// free, and which sectors a later write may touch.
struct damage_case {
    const char* name;
    // Runs on the finished chain, before the first read.
    std::function<void(memory_disk&)> damage;
    bool ignore_reads; // the user answers "ignore" to a read error
    bool intact;       // what readTables answers
    // First sectors, in the order of the disk's list.
    std::vector<uint64_t> partitions;
    std::vector<std::pair<uint64_t, uint32_t>> flagged; // a table's sector and flags it must carry
    area_list free;
    // Partitions deleted in turn, each followed by a write walk, and the sectors that walk may write.
    std::vector<std::pair<uint64_t, std::set<uint64_t>>> deletions;
};

void PrintTo(const damage_case& c, std::ostream* out) {
    *out << c.name;
}

// The gaps are 2016-4031 before the extended partition, one cylinder after each of the first two
// logical partitions, and all from 9072 on. The last area runs across the end of the extended
// partition at 24192 as one piece.
const area_list healthy_free = {{2016, 2016}, {5040, 1008}, {7056, 1008}, {9072, 40320 - 9072}};
// With the chain damaged, nothing of its extended partition is free; the rest of the disk is.
const area_list damaged_free = {{2016, 2016}, {24192, 40320 - 24192}};
constexpr uint32_t DAMAGED = HOLDER_CHAIN_DAMAGED;

// In the damaged rows, deleting a logical partition writes the table that held it and nothing
// else, while the healthy chain folds the empty table away and writes its neighbours. The last row
// counts as intact, since an entry past the end of the disk does not break the chain.
const damage_case damage_cases[] = {
    {"healthy chain",
     [](memory_disk&) {},
     false,
     true,
     {63, 1008, 4095, 6111, 8127},
     {},
     healthy_free,
     // Deleting a primary writes the MBR alone; deleting the middle logical partition folds its
     // table away: the first table's link skips it and the extended entry shrinks to the chain.
     {{1008, {0}}, {6111, {0, 4032}}}},
    {"table without signature in the middle",
     [](memory_disk& d) { d.sector(6048)[510] = 0; },
     false,
     false,
     {63, 1008, 4095},
     {{6048, DAMAGED | HOLDER_NO_SIGNATURE}},
     damaged_free,
     {{1008, {0}}, {4095, {4032}}}},
    {"unreadable table in the middle",
     [](memory_disk& d) { d.fail_read(6048); },
     false,
     false,
     {63, 1008, 4095},
     {{6048, DAMAGED | HOLDER_READ_FAILED}},
     damaged_free,
     {{1008, {0}}, {4095, {4032}}}},
    {"unreadable table skipped after ignore",
     [](memory_disk& d) { d.fail_read(6048); },
     true,
     false,
     {63, 1008, 4095},
     {{6048, DAMAGED | HOLDER_READ_FAILED}},
     damaged_free,
     {{1008, {0}}}},
    {"link to itself",
     [](memory_disk& d) { put_entry(d.sector(6048), 1, 0x05, 2016, 2016); },
     false,
     false,
     {63, 1008, 4095, 6111},
     {{6048, DAMAGED}},
     damaged_free,
     {{1008, {0}}, {6111, {6048}}}},
    {"link back to the first table",
     [](memory_disk& d) { put_entry(d.sector(6048), 1, 0x05, 0, 2016); },
     false,
     false,
     {63, 1008, 4095, 6111},
     {{6048, DAMAGED}},
     damaged_free,
     {{1008, {0}}, {6111, {6048}}}},
    {"two tables that only link to each other",
     [](memory_disk& d) {
         // Empties the four entries of both tables and keeps their signatures, so the partitions
         // at 6111 and 8127 are gone from the disk.
         std::memset(d.sector(6048) + 446, 0, 64);
         std::memset(d.sector(8064) + 446, 0, 64);
         // Counted from 4032, a link of 4032 is sector 8064 and the 2016 in the next line is
         // sector 6048. The walk goes 4032, 6048, 8064 and the flag is expected on 8064, whose
         // link closes the circle.
         put_entry(d.sector(6048), 1, 0x05, 4032, 2016);
         put_entry(d.sector(8064), 1, 0x05, 2016, 2016);
     },
     false,
     false,
     {63, 1008, 4095},
     {{8064, DAMAGED}},
     damaged_free,
     {{1008, {0}}, {4095, {4032}}}},
    {"link past the disk's end",
     [](memory_disk& d) { put_entry(d.sector(6048), 1, 0x05, 100000, 2016); },
     false,
     false,
     {63, 1008, 4095, 6111},
     {{104032, DAMAGED | HOLDER_READ_FAILED}},
     damaged_free,
     {{1008, {0}}}},
    {"primary past the disk's end",
     [](memory_disk& d) { put_entry(d.sector(0), 3, 0x83, 50000, 1000); },
     false,
     true,
     {63, 1008, 4095, 6111, 8127, 50000},
     {},
     healthy_free,
     {{1008, {0}}}},
};

class DamagedChain : public ::testing::TestWithParam<damage_case> {};

// Reads the damaged disk, then deletes partitions one at a time, each time comparing the written
// sectors byte by byte and reading the disk again.
TEST_P(DamagedChain, NothingBehindADamagedTableIsLostFreeOrRewritten) {
    const damage_case& c = GetParam();
    chain_disk h;
    c.damage(*h.disk);
    std::unique_ptr<io_hook_script> answers;
    // The pointer is declared outside the condition so that the script lives on through the writes
    // and later reads too, not just the first read.
    if (c.ignore_reads) answers = std::make_unique<io_hook_script>(std::deque<int>{}, IO_IGNORE);
    EXPECT_EQ(readTables(h.disk), c.intact);

    std::vector<uint64_t> partitions;
    for (holder* x = h.disk->holders.head; x; x = x->next)
        if (x->isPartition()) partitions.push_back(x->first_sector);
    EXPECT_EQ(partitions, c.partitions);
    for (auto [sector, flags] : c.flagged) {
        holder* t = nullptr;
        // Only tables are matched, so a flag that a partition carries, such as the one for lying
        // past the end, has no place in the flagged list.
        forEachHolder(h.disk->rootTable(), [&](holder* x) {
            if (x->isTable() && x->first_sector == sector) t = x;
        });
        ASSERT_NE(t, nullptr) << sector;
        // Masking first means that the listed flags must be present while others may be.
        EXPECT_EQ(t->flags & flags, flags) << sector;
    }
    // Free space: exactly the areas that hold nothing, never past the disk's end.
    EXPECT_EQ(free_areas(h.disk), c.free);

    for (const auto& [first, may_write] : c.deletions) {
        SCOPED_TRACE("deleting the partition at " + std::to_string(first));
        const std::vector<uint8_t> before = h.disk->data;
        // Leaves just the sectors of the coming write in the set.
        h.disk->written.clear();
        holder* p = holder_at(h.disk, first);
        ASSERT_NE(p, nullptr);
        // Table and slot are taken down before removeEntry, as p is not used again after it.
        const uint64_t table = p->parent_table->first_sector;
        const unsigned index = p->entry_index;
        p->removeEntry(true, false, nullptr);
        EXPECT_TRUE(write_tables(h.disk)) << "a damaged chain is no failed write";
        // Equality works both ways: a sector written without need fails the test as much as one
        // that was left out.
        EXPECT_EQ(h.disk->written, may_write);
        // When the table that held it was written (not folded away), that entry alone changed in it
        // (an extended table that is written also gets its boot-manager area).
        for (unsigned i = 0; i < 4 && may_write.count(table); ++i) {
            // The loop does not run when the table is not among the sectors to be written, as for
            // 6111 on the healthy chain, where table 6048 is folded away.
            const uint8_t* now = h.disk->sector(table) + 446 + 16 * i;
            const uint8_t* was = before.data() + table * 512 + 446 + 16 * i;
            if (i == index)
                EXPECT_EQ(std::vector<uint8_t>(now, now + 16), std::vector<uint8_t>(16, 0));
            else
                EXPECT_EQ(0, std::memcmp(now, was, 16)) << "entry " << i << " of the table at " << table;
        }
        EXPECT_EQ(0, std::memcmp(h.disk->sector(0), before.data(), 446)) << "boot code and marker area";
        // Read back, every partition not deleted is still there.
        std::vector<uint64_t> expected;
        for (uint64_t s : partitions)
            if (s != first) expected.push_back(s);
        // The shortened list is the starting point for the next deletion.
        partitions = expected;
        // Rebuilds the model from the bytes on the disk, so what is compared is what was written
        // and not what the old model remembered.
        readTables(h.disk);
        std::vector<uint64_t> found;
        for (holder* x = h.disk->holders.head; x; x = x->next)
            if (x->isPartition()) found.push_back(x->first_sector);
        EXPECT_EQ(found, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Hand, DamagedChain, ::testing::ValuesIn(damage_cases), [](const auto& info) {
    // googletest takes letters, digits and underscores in a test name, so the spaces and the
    // apostrophe are replaced: "link to itself" becomes link_to_itself. The cast is needed because
    // isalnum is undefined for negative values.
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Random chains of tables that link anywhere (to themselves, back, past the disk), some without
// signature: every read ends; free space is on the disk and clear of every holder and of what a
// damaged chain may hold; deleting a primary and writing never loses another partition.
TEST(DamagedTables, RandomChainsAreReadAndWrittenWithoutLoss) {
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(1234);
    // Gives 0 to n - 1; n must not be 0. The one variable argument, the number of tables, is at
    // least 2.
    auto below = [&](uint32_t n) { return uint32_t(random() % n); };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        hand_disk h(8064); // 8 cylinders
        put_entry(h.disk->sector(0), 0, 0x83, 63, 900, 0x80);
        const uint32_t base = 1008;
        // One to five more tables follow, between sectors 1009 and 7008, so each can be written on
        // the 8064 sectors. Two may fall on the same sector, and some may never be linked to.
        std::vector<uint32_t> tables = {base};
        for (uint32_t k = 1 + below(5); k > 0; --k)
            tables.push_back(base + 1 + below(6000));
        // With up to 9999 sectors from 1008 on, the extended entry itself may run past the end of
        // the disk.
        put_entry(h.disk->sector(0), 1, 0x05, base, 1000 + below(9000));
        for (uint32_t t : tables) {
            uint8_t* s = h.disk->sector(t);
            if (below(10) < 7) put_entry(s, 0, 0x83, 1 + below(50), 1 + below(300));
            if (below(10) < 8) {
                // Seven times in eight the link goes to one of the tables, which gives loops and
                // self-links; otherwise it goes anywhere up to 19999 sectors after base, often
                // past the end. No target is below base, so the subtraction in the next line
                // cannot wrap.
                const uint32_t to = below(8) ? tables[below(uint32_t(tables.size()))] : base + below(20000);
                put_entry(s, 1 + below(3), below(4) ? 0x05 : 0x0F, to - base, 1 + below(500));
            }
            // Has to come after the entries, because put_entry signs the sector again.
            if (below(10) == 0) s[510] = 0;
        }
        // The answer is not checked, since a round may or may not produce a damaged chain.
        readTables(h.disk);
        std::set<uint64_t> known, table_sectors;
        std::vector<std::pair<uint64_t, uint64_t>> claimed; // first, last
        forEachHolder(h.disk->rootTable(), [&](holder* x) {
            if (x->isPartition()) known.insert(x->first_sector);
            if (x->isTable()) table_sectors.insert(x->first_sector);
            // A holder without sectors has no last sector to compare, so it claims nothing.
            if (x->sector_count) claimed.emplace_back(x->first_sector, x->lastSector());
        });
        // These areas have no holder of their own; they are what a broken chain might still
        // contain, and free space must stay clear of them too.
        for (auto [first, count] : damagedAreas(h.disk))
            claimed.emplace_back(first, first + count - 1);
        for (auto [first, count] : free_areas(h.disk)) {
            ASSERT_LE(first + count - 1, h.disk->lastSector());
            for (auto [a, b] : claimed)
                ASSERT_TRUE(b < first || a > first + count - 1)
                    << first << "+" << count << " over " << a << "-" << b;
        }
        h.disk->written.clear();
        // Sector 63 is in front of the chain, which starts at 1008, so no random table can put
        // another partition there.
        holder_at(h.disk, 63)->removeEntry(true, false, nullptr);
        EXPECT_TRUE(write_tables(h.disk));
        // The permitted sectors come from the read before the deletion. A write to any other
        // sector could have hit the data of a partition.
        for (uint64_t w : h.disk->written)
            EXPECT_TRUE(w == 0 || table_sectors.count(w)) << "sector " << w << " holds no table";
        readTables(h.disk);
        // What is left in known after the second read was there before and is gone now. Partitions
        // that only turn up the second time are not counted as an error.
        known.erase(63);
        forEachHolder(h.disk->rootTable(), [&](holder* x) {
            if (x->isPartition()) known.erase(x->first_sector);
        });
        // The message is built only on failure, when the set has an element, so begin can be
        // dereferenced.
        EXPECT_TRUE(known.empty()) << "a partition was lost, the first at " << *known.begin();
    }
}

TEST(FreeSpace, GapWithoutTrackStartBeforeACylinderEndMakesNothing) {
    hand_disk h(20160);
    // Gap 1000-1007: no track start before the cylinder end at 1007.
    put_entry(h.disk->sector(0), 0, 0x83, 63, 937);
    // The next track start after 1000 is 1008 itself, where this partition begins and runs to the
    // last sector. Rounding the gap inwards would put its start after its end.
    put_entry(h.disk->sector(0), 1, 0x83, 1008, 20160 - 1008);
    readTables(h.disk);
    EXPECT_TRUE(free_areas(h.disk).empty());
}

// Slot 1 of the MBR is left empty on purpose: the FAT partition in slot 2 must be number 3,
// because primaries are numbered by slot and not by count. The argument of letter selects the set,
// so one partition can have different letters, as fat and ntfs both are C in sets 1 and 4.
TEST(DriveLetters, SetsOneTwoFourAndNumbering) {
    hand_disk h(40320);
    // 0x80 is the BIOS number of the first hard disk.
    h.disk->setBiosNumber(0x80);
    put_entry(h.disk->sector(0), 0, 0x07, 63, 945, 0x80);
    put_entry(h.disk->sector(0), 2, 0x06, 1008, 5000);
    put_entry(h.disk->sector(0), 3, 0x05, 10080, 20000);
    put_entry(h.disk->sector(10080), 0, 0x06, 63, 5000);
    // The link counts from the first table: 10080 + 10080 = 20160, and the partition there starts
    // at 20223.
    put_entry(h.disk->sector(10080), 1, 0x05, 10080, 5000);
    put_entry(h.disk->sector(20160), 0, 0x83, 63, 1000);
    readTables(h.disk);
    holder* ntfs = holder_at(h.disk, 63);
    holder* fat = holder_at(h.disk, 1008);
    holder* logical = holder_at(h.disk, 10143);
    holder* second = holder_at(h.disk, 20223);
    ASSERT_TRUE(ntfs && fat && logical && second);
    EXPECT_EQ(fat->letter(1), 'C');
    EXPECT_EQ(logical->letter(1), 'D');
    EXPECT_EQ(ntfs->letter(4), 'C');
    EXPECT_EQ(logical->letter(4), 'D');
    EXPECT_EQ(fat->letter(2), 'C');
    EXPECT_EQ(logical->letter(2), 'D');
    // Set 0 gives the type 7 partition no letter, and C goes to the next one that qualifies.
    EXPECT_EQ(ntfs->letter(0), NO_LETTER);
    EXPECT_EQ(fat->letter(0), 'C');
    EXPECT_EQ(ntfs->number(0), 1u);
    EXPECT_EQ(fat->number(0), 3u);
    EXPECT_EQ(logical->number(0), 5u);
    EXPECT_EQ(second->number(0), 6u);
}

TEST(DriveLetters, LettersRunOutAfterZ) {
    // 25 DOS-visible logical partitions: letters C-Z, then none.
    hand_disk h(100000);
    h.disk->setBiosNumber(0x80);
    put_entry(h.disk->sector(0), 0, 0x05, 1008, 90000);
    for (uint32_t k = 0; k < 25; ++k) {
        uint8_t* s = h.disk->sector(1008 + 2016 * k);
        put_entry(s, 0, 0x06, 63, 1000);
        if (k + 1 < 25) put_entry(s, 1, 0x05, 2016 * (k + 1), 2016);
    }
    readTables(h.disk);
    EXPECT_EQ(holder_at(h.disk, 1008 + 63)->letter(0), 'C');
    // C to Z are 24 letters, so k = 23 takes the last one and k = 24 gets none, while its
    // partition stays in the model.
    EXPECT_EQ(holder_at(h.disk, 1008 + 2016 * 23 + 63)->letter(0), 'Z');
    EXPECT_EQ(holder_at(h.disk, 1008 + 2016 * 24 + 63)->letter(0), NO_LETTER);
}

// A set bit means a free letter, with bit 0 for C. The mask starts with E alone free, bit 2.
TEST(DriveLetters, LetterMaskMoves) {
    uint32_t mask = 0;
    mask |= 1u << ('E' - 'C');
    EXPECT_FALSE(moveLetter(mask, 'D', 'D'));
    EXPECT_FALSE(moveLetter(mask, 0, 'F')) << "F is not free";
    // B would be bit -1, so the range has to be checked before any shift.
    EXPECT_FALSE(moveLetter(mask, 0, 'B')) << "outside C-Z";
    EXPECT_TRUE(moveLetter(mask, 'D', 'E'));
    // The move swapped two bits: E is taken and D, the letter given up, is free. The exact value
    // also shows that the three refused moves left nothing behind.
    EXPECT_EQ(mask, 1u << ('D' - 'C'));
    // A from of 0 means there was no letter before, so one bit is cleared and none is set.
    EXPECT_TRUE(moveLetter(mask, 0, 'D'));
    EXPECT_EQ(mask, 0u);
}

} // namespace
