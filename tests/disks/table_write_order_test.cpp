// The tables of one change written together: whichever table sector of the change cannot be
// written, the chain the disk is left with reads the same to sfdisk as to the engine, no logical
// partition lies outside its extended partition, and when the device takes writes again everything
// already written is put back, so the disk is as it was. The failing sector is drawn at random
// among those the change writes (the seed is printed); a device that drops every write after its
// first error shows that the order alone keeps the chain whole where put-back cannot.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "disks/entry_ops.h"
#include "disks/holder.h"
#include "disks/table_io.h"
#include "tests/disks/memory_computer.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace table_write_order_test {

constexpr uint64_t DISK_SECTORS = 40960;

// A primary partition, and an extended one of three logical partitions with a gap before the last.
const char* const layout = "label: dos\n"
                           "start=2048, size=8192, type=83\n"
                           "start=12288, size=16384, type=5\n"
                           "start=12352, size=4096, type=83\n"
                           "start=16512, size=2048, type=83\n"
                           "start=20608, size=4096, type=83\n";

partition_holder* partition_at(stddisk* disk, uint64_t first) {
    holder* h = holder_at(disk, first);
    return h && h->isPartition() ? static_cast<partition_holder*>(h) : nullptr;
}

bool remove_at(stddisk* disk, uint64_t first) {
    partition_holder* p = partition_at(disk, first);
    if (!p) return false;
    p->removeEntry(true, false, nullptr);
    return true;
}

bool make_logical(stddisk* disk, uint64_t first, uint64_t count) {
    return createPartition(
               disk,
               {.first = first, .relative_start = 64, .count = count, .primary = false, .type = 0x83}) !=
           nullptr;
}

// A resize or move of a logical partition, as the engine makes it: the entry goes, and one with the
// new extent is made, written in the same walk.
bool replace_logical(stddisk* disk, uint64_t first, uint64_t new_first, uint64_t new_count) {
    return remove_at(disk, first) && make_logical(disk, new_first, new_count);
}

struct order_case {
    const char* name;
    std::function<bool(stddisk*)> change;
};

const std::vector<order_case> cases = {
    {"delete the last logical", [](stddisk* d) { return remove_at(d, 20608); }},
    {"delete the middle logical", [](stddisk* d) { return remove_at(d, 16512); }},
    {"delete the first logical", [](stddisk* d) { return remove_at(d, 12352); }},
    {"delete two logicals", [](stddisk* d) { return remove_at(d, 20608) && remove_at(d, 16512); }},
    {"create a logical past the extended partition", [](stddisk* d) { return make_logical(d, 30000, 2000); }},
    {"create a logical in the gap", [](stddisk* d) { return make_logical(d, 18700, 1500); }},
    {"grow the last logical past the extended partition",
     [](stddisk* d) { return replace_logical(d, 20608, 20608, 12000); }},
    {"shrink the last logical", [](stddisk* d) { return replace_logical(d, 20608, 20608, 1000); }},
    {"move the last logical further on", [](stddisk* d) { return replace_logical(d, 20608, 33000, 4096); }},
    {"move the middle logical into the gap",
     [](stddisk* d) { return replace_logical(d, 16512, 18700, 1500); }},
};

bool save(const memory_disk& disk, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(disk.data.data()), std::streamsize(disk.data.size()));
    return bool(out);
}

bool load(memory_disk& disk, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(disk.data.data()), std::streamsize(disk.data.size()));
    return bool(in);
}

// The sectors whose bytes differ between the disk and the bytes it started from.
std::set<uint64_t> differing_sectors(const memory_disk& disk, const std::vector<uint8_t>& before) {
    std::set<uint64_t> out;
    const size_t size = disk.sectorSize();
    for (size_t at = 0; at + size <= before.size() && at + size <= disk.data.size(); at += size)
        if (std::memcmp(disk.data.data() + at, before.data() + at, size) != 0) out.insert(at / size);
    return out;
}

// The disk's image as sfdisk and the engine read it: the same partitions, sfdisk finding nothing
// wrong, and every logical partition inside the extended one.
void expect_one_reading(const std::string& image, const std::string& context) {
    std::string verify;
    sfdisk_verify(image, &verify);
    EXPECT_FALSE(std::regex_search(verify, std::regex("[0-9]+ errors? detected"))) << context << "\n"
                                                                                   << verify;
    const std::vector<sfdisk_partition> listed = sfdisk_partitions(image);
    opened_disk engine(image);
    ASSERT_NE(engine.disk, nullptr);
    readTables(engine.computer.get());
    EXPECT_EQ(model_partitions(engine.disk), listed) << context;
    const sfdisk_partition* extended = nullptr;
    for (const sfdisk_partition& p : listed)
        if (p.type == 0x05 || p.type == 0x0F) extended = &p;
    for (const sfdisk_partition& p : listed)
        if (p.number >= 5) {
            ASSERT_NE(extended, nullptr) << context;
            EXPECT_TRUE(p.start >= extended->start && p.start + p.size <= extended->start + extended->size)
                << context << ": logical " << p.number << " at " << p.start
                << " lies outside the extended partition";
        }
}

class TableWriteOrder : public testing::TestWithParam<order_case> {};

TEST_P(TableWriteOrder, EveryFailureLeavesOneChainAndWhatWasWrittenIsPutBack) {
    SKIP_UNLESS_TOOL("sfdisk");
    const order_case& c = GetParam();
    temp_dir dir;
    const std::string base = dir / "base.img", left = dir / "left.img";
    ASSERT_TRUE(make_sfdisk_image(base, DISK_SECTORS * 512, layout));

    // What the change writes when nothing fails.
    std::vector<uint64_t> sectors;
    {
        memory_fixture f(DISK_SECTORS);
        ASSERT_TRUE(load(*f.disk, base));
        readTables(f.disk);
        ASSERT_TRUE(c.change(f.disk)) << c.name;
        ASSERT_TRUE(write_tables(f.disk)) << c.name;
        sectors.assign(f.disk->written.begin(), f.disk->written.end());
        ASSERT_TRUE(save(*f.disk, left));
        expect_one_reading(left, std::string(c.name) + ", written whole");
    }
    ASSERT_FALSE(sectors.empty());
    std::vector<uint8_t> before;
    {
        memory_fixture f(DISK_SECTORS);
        ASSERT_TRUE(load(*f.disk, base));
        before = f.disk->data;
    }

    const unsigned seed = std::random_device{}();
    std::cout << c.name << ": seed " << seed << ", table sectors written:";
    for (uint64_t s : sectors)
        std::cout << " " << s;
    std::cout << std::endl;
    std::mt19937 draw(seed);
    for (bool drops : {false, true}) {
        // Each table sector once when the change writes few, else a few of them at random.
        std::vector<uint64_t> failing = sectors;
        std::shuffle(failing.begin(), failing.end(), draw);
        if (failing.size() > 3) failing.resize(3);
        for (uint64_t bad : failing) {
            const std::string context = std::string(c.name) + ", sector " + std::to_string(bad) + " failing" +
                                        (drops ? ", later writes dropped" : "") + " (seed " +
                                        std::to_string(seed) + ")";
            memory_fixture f(DISK_SECTORS);
            ASSERT_TRUE(load(*f.disk, base));
            readTables(f.disk);
            ASSERT_TRUE(c.change(f.disk)) << context;
            f.disk->begin_io_run();
            f.disk->fail_write(bad);
            f.disk->drop_writes_after_failure = drops;
            EXPECT_FALSE(write_tables(f.disk)) << context;
            const table_write_outcome outcome = lastTableWrite(f.disk);
            EXPECT_TRUE(outcome.failed) << context;
            EXPECT_EQ(outcome.failed_sector, bad) << context;
            ASSERT_TRUE(save(*f.disk, left));
            expect_one_reading(left, context);
            // What the words will name: every sector that holds other bytes than before.
            std::set<uint64_t> told(outcome.changed.begin(), outcome.changed.end());
            told.insert(outcome.unknown.begin(), outcome.unknown.end());
            const std::set<uint64_t> changed = differing_sectors(*f.disk, before);
            EXPECT_EQ(changed, told) << context;
            if (!drops) {
                EXPECT_TRUE(changed.empty()) << context << ": the disk is as it was";
                EXPECT_TRUE(outcome.changed.empty() && outcome.unknown.empty()) << context;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, TableWriteOrder, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<order_case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace table_write_order_test
