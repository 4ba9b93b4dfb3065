// Sectors the system's own readers hold are never free space: table sectors (an EBR kept only for its
// link), entries of type 0, a Linux extended partition's chain, a volume past its partition's end,
// and a GUID table beside an MBR without a protective entry. Each layout is written by hand
// (tests/disks/held_layouts.py) on 512- and 4096-byte sectors and judged by the outside readers:
// every free region the listing shows holds nothing `sfdisk -J`, `wipefs -n` or a volume's own
// superblock names, and a wipe of each leaves every other byte as it was, the partitions `partx`
// and `sfdisk` list as they were, and each ext4 passing `e2fsck -fn`. A wipe over such sectors
// names what they hold. The table reader itself gets a corruption table.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "disks/held_tables.h"
#include "files/byte_order.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/reader_bounds.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

#include <zlib.h>

namespace {

// A disk in memory for the table reader, 512-byte sectors unless told otherwise.
struct held_image {
    uint32_t sector_size = 512;
    std::vector<uint8_t> bytes;
    // The buffer starts as zeros, so a sector no case writes to has neither a 55 AA signature nor
    // a GUID header.
    explicit held_image(uint64_t sectors, uint32_t size = 512) : sector_size(size), bytes(sectors * size) {}
    uint64_t sectors() const { return bytes.size() / sector_size; }
    uint8_t* at(uint64_t sector) { return &bytes[sector * sector_size]; }
    // Writes one 16-byte entry into the table at byte 446 and signs the sector. `first` is stored
    // as given: in an MBR it is a sector of the disk, in an EBR a data entry counts from that EBR
    // and a link from the start of the extended partition. With the extended partition at 1000, a
    // link of 1500 leads to sector 2500, and a data entry of 10 there starts at 2510.
    void entry(uint64_t sector, unsigned index, uint8_t type, uint32_t first, uint32_t count,
               uint8_t boot = 0) {
        uint8_t* e = at(sector) + 446 + 16 * index;
        e[0] = boot;
        e[4] = type;
        put_le32(e + 8, first);
        put_le32(e + 12, count);
        at(sector)[510] = 0x55;
        at(sector)[511] = 0xAA;
    }
    // The returned function keeps a pointer to this image, so the image must outlive it.
    held_sector_reader reader() const {
        return [this](uint64_t first, uint64_t count, std::vector<uint8_t>& out) {
            // Testing `first` before subtracting keeps the unsigned difference from wrapping, and
            // comparing `count` with the rest avoids a sum that could overflow.
            if (first >= sectors() || count > sectors() - first) return false;
            out.assign(bytes.begin() + std::ptrdiff_t(first * sector_size),
                       bytes.begin() + std::ptrdiff_t((first + count) * sector_size));
            return true;
        };
    }
    held_layout read() const { return readHeldTables(reader(), sectors(), sector_size); }
    // A GUID header at `sector` with `entries` entries of `size` bytes at `array`, its CRCs right.
    void gpt(uint64_t sector, uint64_t alternate, uint64_t array, uint32_t entries = 128,
             uint32_t size = 128) {
        // The entries must be in place before this runs, because the header stores a checksum of
        // the array as it is now. A partition added later makes that checksum fail, which one case
        // below uses on purpose.
        uint8_t* h = at(sector);
        std::memset(h, 0, sector_size);
        std::memcpy(h, "EFI PART", 8);
        put_le32(h + 8, 0x10000);
        put_le32(h + 12, 92);
        put_le64(h + 24, sector);
        put_le64(h + 32, alternate);
        put_le64(h + 72, array);
        put_le32(h + 80, entries);
        put_le32(h + 84, size);
        // Widened to 64 bits because the case with 0x100000 entries of 4096 bytes comes to 2^32,
        // which would wrap to 0 in 32 bits and pass the range test below.
        const uint64_t bytes_of_array = uint64_t(entries) * size;
        // An array that runs past the image cannot be summed, so its checksum stays 0. With 4000
        // sectors, an array at 3990 needs 32 and would end at 4022.
        if (array * sector_size + bytes_of_array <= bytes.size())
            put_le32(h + 88, uint32_t(crc32(0, at(array), uInt(bytes_of_array))));
        // The header's own checksum comes last: it covers the 92 bytes with this field still zero
        // from the memset, and any field set afterwards would break it.
        put_le32(h + 16, uint32_t(crc32(0, h, 92)));
    }
    // Entries are taken to be 128 bytes apart whatever size the header gives. `last` is inclusive,
    // so 34 to 133 is 100 sectors.
    void gpt_partition(uint64_t array, unsigned index, uint64_t first, uint64_t last) {
        uint8_t* e = at(array) + 128 * index;
        // A type GUID of zeros marks an unused entry, so any other value is enough to make this
        // one count.
        std::memset(e, 0x11, 16);
        put_le64(e + 32, first);
        put_le64(e + 40, last);
    }
};

// Turns tables into plain pairs that gtest can compare and print. Their order is kept, so the
// reader must also return them in the order a case lists them.
std::vector<std::pair<uint64_t, uint64_t>> spans_of(const std::vector<held_table>& tables) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (const held_table& t : tables)
        out.emplace_back(t.first, t.count);
    return out;
}

// Pairs each start with its partition number; the sector counts are dropped and take no part in
// the comparison.
std::vector<std::pair<uint64_t, uint32_t>> starts_of(const std::vector<held_partition>& partitions) {
    std::vector<std::pair<uint64_t, uint32_t>> out;
    for (const held_partition& p : partitions)
        out.emplace_back(p.first, p.number);
    return out;
}

} // namespace

// The reader takes the tables as the kernel does: every EBR of a chain (one whose data entry is
// empty too), entries of type 0 with a size, 0x85 chains, and a GUID table wherever a valid header
// lies, over the sectors its header gives; damaged input is cut, never followed.
TEST(held_sectors, the_tables_are_read_as_the_kernel_reads_them) {
    using spans = std::vector<std::pair<uint64_t, uint64_t>>;
    using starts = std::vector<std::pair<uint64_t, uint32_t>>;
    // One disk layout with the result expected of it: tables as first sector and count, partitions
    // as first sector and number. `make` is a plain function pointer, so the lambdas cannot
    // capture anything.
    struct table_case {
        const char* name;
        void (*make)(held_image&);
        spans tables;
        starts partitions;
    } cases[] = {
        {"an EBR whose data entry is empty is still a table of the chain",
         [](held_image& d) {
             d.entry(0, 1, 0x05, 1000, 3000);
             d.entry(1000, 0, 0x83, 10, 100);
             d.entry(1000, 1, 0x05, 500, 600);
             // This EBR holds only a link, to 1000 + 1500 = 2500. It counts as a table but uses up
             // no number, so the partition at 2510 is 6 and not 7.
             d.entry(1500, 1, 0x05, 1500, 600);
             d.entry(2500, 0, 0x83, 10, 100);
         },
         {{0, 1}, {1000, 1}, {1500, 1}, {2500, 1}},
         {{1010, 5}, {2510, 6}}},
        {"an entry of type 0 with a size is a partition, in the MBR and in an EBR",
         [](held_image& d) {
             // The type is 0 but the size is not, so the entry keeps its number from its slot in
             // the MBR.
             d.entry(0, 0, 0x00, 100, 200);
             d.entry(0, 1, 0x0F, 1000, 1000);
             d.entry(1000, 0, 0x00, 10, 100);
         },
         {{0, 1}, {1000, 1}},
         {{100, 1}, {1010, 5}}},
        {"a Linux extended partition and its 0x85 links",
         [](held_image& d) {
             d.entry(0, 0, 0x85, 1000, 3000);
             d.entry(1000, 0, 0x83, 10, 100);
             // The link counts from the extended partition: 1000 + 500 = 1500, whose data entry
             // then starts at 1510.
             d.entry(1000, 1, 0x85, 500, 600);
             d.entry(1500, 0, 0x83, 10, 100);
         },
         {{0, 1}, {1000, 1}, {1500, 1}},
         {{1010, 5}, {1510, 6}}},
        {"a chain that links back to itself ends",
         [](held_image& d) {
             d.entry(0, 0, 0x05, 1000, 3000);
             d.entry(1000, 0, 0x83, 10, 100);
             // A link of 0 leads to 1000 + 0, the EBR just read. It has to be listed once and its
             // partition numbered once.
             d.entry(1000, 1, 0x05, 0, 3000);
         },
         {{0, 1}, {1000, 1}},
         {{1010, 5}}},
        {"a link past the disk's end and an EBR without 55 AA end the chain",
         [](held_image& d) {
             d.entry(0, 0, 0x05, 1000, 2000);
             // A second extended partition whose first sector, 3000, is still all zeros, so its
             // chain ends before it yields a table.
             d.entry(0, 1, 0x05, 3000, 500);
             d.entry(1000, 0, 0x83, 10, 100);
             // 1000 + 0xFFFFFF00 is far past the disk, but in 32 bits the sum would wrap to 744, a
             // sector inside it.
             d.entry(1000, 1, 0x05, 0xFFFFFF00, 10);
         },
         {{0, 1}, {1000, 1}},
         {{1010, 5}}},
        {"a partition past the disk's end is cut at it, one starting past it is none",
         [](held_image& d) {
             // This one would end at 8000 on a disk of 4000 sectors and still counts from 3000;
             // the next one starts at 5000 and is dropped.
             d.entry(0, 0, 0x83, 3000, 5000);
             d.entry(0, 1, 0x83, 5000, 5000);
         },
         {{0, 1}},
         {{3000, 1}}},
        {"garbage in an EBR's third entry outside its extended partition is no partition",
         [](held_image& d) {
             d.entry(0, 0, 0x05, 1000, 1000);
             d.entry(1000, 0, 0x83, 10, 100);
             // Counted from its EBR this entry would start at 6000, past both the extended
             // partition's end at 2000 and the disk's at 4000.
             d.entry(1000, 2, 0x83, 5000, 9000);
         },
         {{0, 1}, {1000, 1}},
         {{1010, 5}}},
        {"a boot indicator other than 0 and 0x80 makes the sector a boot sector",
         [](held_image& d) { d.entry(0, 0, 0x83, 100, 200, 0x12); },
         {},
         {}},
        {"a GUID table beside an MBR without 0xEE, with its backup",
         [](held_image& d) {
             // Starts at 34 like the first GUID partition, and the result must show that start
             // only once.
             d.entry(0, 0, 0x83, 34, 100);
             d.gpt_partition(2, 0, 34, 133);
             d.gpt_partition(2, 1, 200, 299);
             // The backup's entries are copied before its header is made, so that the header sums
             // the real entries. They fill 3967 to 3998 and the header sits at 3999, hence one
             // span of 33 sectors.
             std::memcpy(d.at(3999 - 32), d.at(2), 32 * 512);
             d.gpt(1, 3999, 2);
             d.gpt(3999, 1, 3999 - 32);
         },
         {{0, 1}, {1, 33}, {3967, 33}},
         {{34, 1}, {200, 2}}},
        {"a GUID table of 256 entries holds 64 sectors of them, its protective MBR with it",
         [](held_image& d) {
             // With the protective entry, sector 0, the header at 1 and the entries from 2 to 65
             // form a single span of 66: 256 * 128 bytes are 64 sectors. The 0xEE entry itself is
             // not listed as a partition.
             d.entry(0, 0, 0xEE, 1, 3999);
             // Partition numbers count from 1 while indexes count from 0, so index 200 is
             // partition 201. It lies beyond the usual 128 entries and shows that the whole array
             // is read.
             d.gpt_partition(2, 200, 100, 199);
             d.gpt(1, 3999, 2, 256);
         },
         {{0, 66}},
         {{100, 201}}},
        {"only the backup header left: its table and partitions",
         [](held_image& d) {
             // Sector 0 is left blank here, yet it is expected among the tables next to the
             // backup's span.
             d.gpt_partition(3967, 0, 34, 133);
             d.gpt(3999, 1, 3967);
         },
         {{0, 1}, {3967, 33}},
         {{34, 1}}},
        {"a GUID header whose checksum fails is none",
         [](held_image& d) {
             d.gpt(1, 3999, 2);
             // Byte 40 lies inside the 92 checksummed bytes but outside the fields `gpt` fills in,
             // so only the checksum gives the damage away.
             d.at(1)[40] ^= 1;
         },
         {},
         {}},
        {"a GUID header whose entries would run past the disk is none",
         [](held_image& d) { d.gpt(1, 3999, 3990); },
         {},
         {}},
        {"a GUID header of absurd entries is none",
         [](held_image& d) { d.gpt(1, 3999, 2, 0x100000, 4096); },
         {},
         {}},
        {"a GUID header of entries of odd size is none",
         [](held_image& d) { d.gpt(1, 3999, 2, 128, 130); },
         {},
         {}},
        {"entries whose checksum fails: the table is held, its partitions not listed",
         [](held_image& d) {
             // The order is reversed on purpose: the header sums an empty array, and the entry
             // written afterwards makes that sum wrong while the header's own stays right.
             d.gpt(1, 3999, 2);
             d.gpt_partition(2, 0, 34, 133);
         },
         {{0, 1}, {1, 33}},
         {}},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.name);
        held_image d(4000);
        c.make(d);
        const held_layout got = d.read();
        EXPECT_EQ(spans_of(got.tables), c.tables);
        EXPECT_EQ(starts_of(got.partitions), c.partitions);
    }
}

// A GUID table on 4096-byte sectors: its 16 KiB of entries are 4 sectors.
TEST(held_sectors, a_guid_tables_entries_are_counted_in_the_disks_sectors) {
    // The span is the MBR, the header and 16384 / 4096 = 4 sectors of entries, 6 in all. The
    // partition starts at sector 6, directly behind it, so counting in 512-byte sectors would make
    // the table overlap it.
    held_image d(1000, 4096);
    d.entry(0, 0, 0xEE, 1, 999);
    d.gpt_partition(2, 0, 6, 100);
    d.gpt(1, 999, 2);
    const held_layout got = d.read();
    EXPECT_EQ(spans_of(got.tables), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 6}}));
    EXPECT_EQ(starts_of(got.partitions), (std::vector<std::pair<uint64_t, uint32_t>>{{6, 1}}));
}

// Random damage to a disk of chains and GUID tables: the reader never loops, never reads outside the
// disk, and never names a sector past its end.
TEST(held_sectors, damaged_tables_never_lead_outside_the_disk) {
    // The seed changes with each run; it is printed and put in the trace so that a failing round
    // can be repeated.
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        held_image d(4000);
        // Two extended partitions, links of three types and a valid GUID table give the damage
        // several paths to disturb. The last link leads to 1000 + 1000 = 2000, a blank sector.
        d.entry(0, 0, 0x05, 1000, 3000);
        d.entry(0, 1, 0x85, 200, 500);
        d.entry(1000, 0, 0x83, 10, 100);
        d.entry(1000, 1, 0x05, 500, 600);
        d.entry(1500, 0, 0x00, 10, 100);
        d.entry(1500, 1, 0x0F, 1000, 600);
        d.gpt_partition(2, 0, 34, 133);
        d.gpt(1, 3999, 2);
        for (int i = 0; i < 12; ++i) {
            // Damage goes only to the MBR, the GUID header and sectors the chains lead to, where a
            // changed byte can alter what the reader does next.
            const uint64_t sector = std::vector<uint64_t>{0, 1, 200, 1000, 1500, 2000}[random() % 6];
            d.at(sector)[random() % 512] = uint8_t(random());
        }
        uint64_t reads = 0;
        const held_layout got =
            readHeldTables(bounded_reader(d.reader(), d.sectors(), reads), d.sectors(), 512);
        // A cap on the reads catches a chain that is walked far longer than this small disk can
        // justify.
        EXPECT_LT(reads, 600u);
        expect_within_disk(got.tables, d.sectors());
        expect_within_disk(got.partitions, d.sectors());
    }
}

namespace {

// A span of sectors as a reader reports it. `what` is the rest of the line and keeps its leading
// blank, which the search for \" ext4\" further down relies on.
struct held_item {
    uint64_t first = 0, count = 0;
    std::string what;
};

std::string held_script() {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/held_layouts.py");
}

// What the system's readers hold on the device: `held_layouts.py --held`.
std::vector<held_item> held_by_readers(const std::string& device, std::string* text = nullptr) {
    int status = -1;
    const std::string out =
        command_output(held_script() + " --held " + shell_quote(device) + " 2>&1", &status);
    // Not an ASSERT, because gtest's fatal assertions only work in functions that return void.
    EXPECT_EQ(status, 0) << out;
    if (text) *text = out;
    std::vector<held_item> items;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        held_item i;
        // Lines that do not begin with two numbers are skipped, as error output is mixed into the
        // same text. The caller can still compare that whole text through `text`.
        if (!(fields >> i.first >> i.count)) continue;
        std::getline(fields, i.what);
        items.push_back(i);
    }
    return items;
}

struct held_case {
    const char* layout;
    const char* wipe;               // a wipe (da-driver's arguments after --disk 1) whose words...
    std::vector<const char*> named; // ...name these
};

// @1@ and @2@ stand for the first sector of primary partition 1 or 2; `check_held_layout` fills
// them in from the listing.
const held_case held_cases[] = {
    {"ebr-gap", "", {"“L6”"}},
    {"type0", "", {"“T0”", "“P2”"}},
    {"type0-ebr", "", {"“T0”", "“L6”"}},
    {"ext85", "--at @2@", {"“L5”", "“L6”", "“L7”"}},
    // The partition's own words name the ext4 by its superblock, larger than the entry as it is.
    {"longer", "--at @1@", {"the ext4 partition of disk 1 (“BIG”"}},
    {"gpt-beside", "", {"“G1”", "“G2”", "“G3”"}},
};

// Runs one layout on `device` (an image file of 512-byte sectors or a loop device over one).
void check_held_layout(const held_case& c, const temp_dir& dir, const std::string& device,
                       uint32_t sector_size) {
    std::string before_text;
    const std::vector<held_item> held = held_by_readers(device, &before_text);
    // Without this check an empty list would let the overlap test below pass without comparing
    // anything.
    ASSERT_FALSE(held.empty());
    const std::string partx = "partx --show -o NR,START,SECTORS " + shell_quote(device) + " 2>&1";
    const std::string partitions = command_output(partx);
    const std::string root = dir / "root";
    ASSERT_TRUE(make_sysroot(root, plain_entry(device)));
    const std::string listing = run_da_driver(root, "list");
    const auto free = listed_free(listing);
    // Spans are half open, so touching is allowed: free 100+50 ends at 150 and may be followed by
    // a held sector 150, but 100+51 would fail.
    for (const auto& [first, count] : free)
        for (const held_item& h : held)
            EXPECT_TRUE(first + count <= h.first || h.first + h.count <= first)
                << "free " << first << "+" << count << " holds" << h.what << " " << h.first << "+" << h.count
                << "\n"
                << listing;
    // The copy is both the reference for the byte comparisons and the source for putting the
    // device back after each wipe.
    ASSERT_EQ(run_command("dd if=" + shell_quote(device) + " of=" + shell_quote(dir / "copy.img") +
                          " bs=1M status=none"),
              0);
    // notrunc writes over the image in place, and fsync gets the bytes out before the next program
    // opens the device.
    const auto restore = [&] {
        return run_command("dd if=" + shell_quote(dir / "copy.img") + " of=" + shell_quote(device) +
                           " bs=1M conv=notrunc,fsync status=none") == 0;
    };
    // The image starts as zeros, so writing 0xFF makes a stray write visible to cmp even in
    // sectors the layout left blank.
    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Ones]\r\nwrite = 0xFF\r\n");
    const std::string algorithm =
        " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null";
    for (const auto& [first, count] : free) {
        SCOPED_TRACE("the wipe of the free region at " + std::to_string(first));
        int status = -1;
        const std::string wipe =
            run_da_driver(root, "wipe --disk 1 --at " + std::to_string(first) + algorithm, &status);
        EXPECT_EQ(status, 0) << wipe;
        // The bounds are taken from what the wipe reports, not from the free region asked for. The
        // check for npos must be fatal, since substr would throw on it.
        const size_t area = wipe.find("\"areas\":[{");
        ASSERT_NE(area, std::string::npos) << wipe;
        const uint64_t wiped = listing_number(wipe.substr(area), "first"),
                       wiped_count = listing_number(wipe.substr(area), "count");
        // Compares only the bytes in front of the area: for one starting at sector 6 of 4096
        // bytes, the first 24576.
        EXPECT_EQ(run_command("cmp -s -n " + std::to_string(wiped * sector_size) + " " + shell_quote(device) +
                              " " + shell_quote(dir / "copy.img")),
                  0)
            << "a byte before the wiped area changed";
        // Skips the same number of bytes in both files, up to the end of the area, and compares
        // the rest.
        EXPECT_EQ(run_command("cmp -s -i " + std::to_string((wiped + wiped_count) * sector_size) + " " +
                              shell_quote(device) + " " + shell_quote(dir / "copy.img")),
                  0)
            << "a byte after the wiped area changed";
        EXPECT_EQ(command_output(partx), partitions) << "the partitions the kernel's reader lists changed";
        std::string after_text;
        held_by_readers(device, &after_text);
        EXPECT_EQ(after_text, before_text) << "what the readers hold changed";
        for (const held_item& h : held) {
            // The volume is cut out to a file of its own with the length the readers gave, so one
            // that runs past its partition's end is still checked whole. With -n e2fsck changes
            // nothing.
            if (h.what.rfind(" ext4", 0) != 0) continue;
            const std::string volume = dir / "volume.img";
            ASSERT_EQ(run_command("dd if=" + shell_quote(device) + " of=" + shell_quote(volume) +
                                  " bs=" + std::to_string(sector_size) + " skip=" + std::to_string(h.first) +
                                  " count=" + std::to_string(h.count) + " status=none"),
                      0);
            EXPECT_EQ(run_command("e2fsck -fn " + shell_quote(volume) + " >/dev/null 2>&1"), 0) << h.what;
        }
        // Each region is wiped on the original bytes, so one wipe cannot hide or cause a failure
        // in the next.
        ASSERT_TRUE(restore());
    }
    // The wipe over what only the readers see names each volume there.
    std::string wipe = std::string("--disk 1 ") + c.wipe;
    for (const auto& [word, number] : {std::pair<std::string, int>{"@1@", 1}, {"@2@", 2}})
        if (const size_t at = wipe.find(word); at != std::string::npos) {
            // The partition's first sector as the listing gives it, in the disk's sectors.
            uint64_t first = UINT64_MAX;
            std::istringstream lines(listing);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("{\"disk\":1,\"kind\":\"primary\"", 0) == 0 &&
                    line.find("\"number\":" + std::to_string(number) + ",") != std::string::npos)
                    first = listing_number(line, "first");
            ASSERT_NE(first, UINT64_MAX) << listing;
            wipe.replace(at, word.size(), std::to_string(first));
        }
    const std::string out = run_da_driver(root, "wipe " + wipe + algorithm);
    // The names are looked for in the first line of output only, so a name printed later does not
    // count.
    const std::string step = out.substr(0, out.find('\n'));
    for (const char* name : c.named)
        EXPECT_NE(step.find(name), std::string::npos) << name << "\n" << step;
    ASSERT_TRUE(restore());
}

void check_held_layouts(uint32_t sector_size) {
    for (const held_case& c : held_cases) {
        SCOPED_TRACE(std::string(c.layout) + ", " + std::to_string(sector_size) + "-byte sectors");
        // A fresh directory per layout, so no image, copy or sysroot carries over.
        temp_dir dir;
        const std::string image = dir / "disk.img";
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image) + " && " + held_script() + " " +
                              shell_quote(image) + " " + c.layout + " --sector-size " +
                              std::to_string(sector_size)),
                  0);
        // A plain image file serves as a disk of 512-byte sectors; another sector size needs a
        // loop device that reports it.
        if (sector_size == 512) {
            check_held_layout(c, dir, image, sector_size);
            continue;
        }
        // Declared after `dir`, so it is destroyed first and detaches before the image is deleted.
        loop_device loop(image, sector_size);
        // A failure and not a skip, because the calling test has already checked that loop devices
        // can be used.
        ASSERT_TRUE(loop.attached()) << loop.reason();
        check_held_layout(c, dir, loop.path(), sector_size);
    }
}

} // namespace

TEST(held_sectors, free_space_holds_nothing_a_reader_names_on_512_byte_sectors) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    SKIP_UNLESS_TOOL("partx");
    SKIP_UNLESS_TOOL("mkfs.ext4");
    SKIP_UNLESS_TOOL("dumpe2fs");
    SKIP_UNLESS_TOOL("e2fsck");
    check_held_layouts(512);
}

TEST(held_sectors, free_space_holds_nothing_a_reader_names_on_4096_byte_sectors) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    SKIP_UNLESS_TOOL("partx");
    SKIP_UNLESS_TOOL("mkfs.ext4");
    SKIP_UNLESS_TOOL("dumpe2fs");
    SKIP_UNLESS_TOOL("e2fsck");
    // Must stand in the test body itself: GTEST_SKIP returns from the function it is in, and from
    // a helper the test would carry on.
    SKIP_UNLESS_LOOP_DEVICES();
    check_held_layouts(4096);
}
