// What a wipe of a part of a disk names, judged by facts rather than sentences: for disks made by
// their own tools (a volume smaller than the disk with partitions inside and after it, a GUID table,
// a volume in a partition smaller than the partition, a volume of two devices), every label made and
// every partition `sfdisk -d` lists appears in the schedule with its own size, what claims the disk
// is never given the disk's size, and the run's report names the area as the schedule did.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "disks/engine/area_words.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sector_disk.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"
#include "tests/wipe/catalogue_said.h"

namespace claimed_area_facts {

std::string size_of(uint64_t bytes) {
    std::string out;
    icu::UnicodeString(areaSizeText(bytes)).toUTF8String(out);
    return out;
}

// Each partition `sfdisk -d` lists: its number and its size in bytes, in the device's sectors.
std::vector<std::pair<int, uint64_t>> listed_partitions(const std::string& image) {
    std::istringstream in(command_output("sfdisk -d " + shell_quote(image) + " 2>/dev/null"));
    std::vector<std::pair<int, uint64_t>> out;
    uint64_t sector = 512;
    const std::regex entry(R"(^\S+?(\d+) : start=\s*\d+, size=\s*(\d+))"), size(R"(^sector-size: (\d+))");
    for (std::string line; std::getline(in, line);) {
        if (std::smatch m; std::regex_search(line, m, size)) sector = std::stoull(m[1]);
        if (std::smatch m; std::regex_search(line, m, entry))
            out.emplace_back(std::stoi(m[1]), std::stoull(m[2]) * sector);
    }
    return out;
}

struct volume_made {
    const char* label;
    uint64_t mib; // the size it was made with
};

struct layout_case {
    const char* name;
    const char* tools;
    const char* command; // makes @A@ (and @B@, a second disk, where used) of 128 MiB each
    bool second_disk;
    uint64_t at;         // the sector whose area is wiped
    std::vector<volume_made> volumes;
    bool claimed;        // the area is the disk's, claimed whole (else a partition's)
    std::vector<const char*> said; // other facts: a table's kind, a volume's other devices
    // Where set, the disk is @A@ on a loop device of 4096-byte sectors (@L@), and this is run over it
    // after the command: a table written there counts in those sectors, a volume made there is made
    // of them.
    const char* command_4k = nullptr;
    // Where not negative, how many times the words say "MBR partition table": the MBR is the disk's
    // first sector alone (each link of an extended partition's chain is an extended boot record),
    // and an exFAT's boot sector, which libblkid takes for an empty one, is none.
    int mbr_tables = -1;
};

const layout_case layout_cases[] = {
    {"a btrfs smaller than the disk with a partition inside it and one after it", "mkfs.btrfs sfdisk mkfs.ext4",
     "truncate -s 48M @A@ && mkfs.btrfs -q -M -L BT @A@ && truncate -s 128M @A@ && "
     "printf 'label: dos\\nstart=2048,size=8192,type=83\\nstart=131072,size=65536,type=83\\n' | "
     "sfdisk -q --wipe never @A@ && mkfs.ext4 -q -F -L P2 -E offset=67108864 @A@ 32M",
     false, 100, {{"BT", 48}, {"P2", 32}}, true, {"MBR partition table"}},
    {"an ext4 of 32 MiB with a partition inside it and one after it", "sfdisk mkfs.ext4",
     "truncate -s 32M @A@ && mkfs.ext4 -q -F -L SMALLEXT @A@ && truncate -s 128M @A@ && "
     "printf 'label: dos\\nstart=2048,size=8192,type=83\\nstart=98304,size=65536,type=83\\n' | "
     "sfdisk -q --wipe never @A@",
     false, 5000, {{"SMALLEXT", 32}}, true, {"MBR partition table"}},
    {"a GUID table with an ext4 in its first partition", "sfdisk mkfs.ext4",
     "printf 'label: gpt\\nstart=2048,size=20480\\nstart=22528,size=20480\\n' | sfdisk -q @A@ && "
     "mkfs.ext4 -q -F -L GP1 -E offset=1048576 @A@ 10M",
     false, 30000, {{"GP1", 10}}, true, {"GUID partition table"}},
    {"a btrfs smaller than its partition", "mkfs.btrfs sfdisk",
     "printf 'label: dos\\nstart=2048,size=204800,type=83\\n' | sfdisk -q @A@ && truncate -s 48M @A@.v && "
     "mkfs.btrfs -q -M -L PB @A@.v && dd if=@A@.v of=@A@ bs=512 seek=2048 conv=notrunc status=none",
     false, 3000, {{"PB", 48}}, false, {}},
    {"a btrfs of two devices with a partition table inside it on the first", "mkfs.btrfs sfdisk",
     "mkfs.btrfs -q -L TWO -d single -m raid1 @A@ @B@ && "
     "printf 'label: dos\\nstart=2048,size=8192,type=83\\n' | sfdisk -q --wipe never @A@",
     true, 100, {{"TWO", 128}}, true, {"spans 2 devices", "disk 2"}},
    {"a btrfs smaller than a disk of 4096-byte sectors with a partition inside it and one after it", "mkfs.btrfs sfdisk",
     "truncate -s 48M @A@ && mkfs.btrfs -q -M -L BT4K @A@ && truncate -s 128M @A@", false, 100, {{"BT4K", 48}},
     true, {"MBR partition table"},
     "printf 'label: dos\\nstart=256,size=1024,type=83\\nstart=24576,size=8192,type=83\\n' | "
     "sfdisk -q --no-reread --wipe never @L@"},
    {"an exFAT on the whole disk", "mkfs.exfat", "mkfs.exfat -L EXF @A@", false, 100, {{"EXF", 128}}, true,
     {"exFAT volume"}, nullptr, 0},
    // Its boot sector is a whole 4096-byte sector there, still ending in 55 AA at byte 510.
    {"an exFAT on the whole disk of 4096-byte sectors", "mkfs.exfat", "true", false, 100, {{"EX4K", 128}}, true,
     {"exFAT volume"}, "mkfs.exfat -L EX4K @L@", 0},
};

TEST(claimed_area_facts, a_wipe_of_a_part_names_every_volume_and_partition_its_range_touches_with_its_own_size) {
    SKIP_UNLESS_TOOL("blkid");
    if (!wipe_catalogue_texts::texts_ready()) GTEST_SKIP() << "the catalogue was not built";
    const char* const zero = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";
    for (const layout_case& c : layout_cases) {
        SCOPED_TRACE(c.name);
        bool have = true;
        std::istringstream tools(c.tools);
        for (std::string tool; tools >> tool;)
            if (!have_tool(tool)) {
                std::printf("skipped %s: %s is not on the PATH\n", c.name, tool.c_str());
                have = false;
            }
        if (!have) continue;
        temp_dir dir;
        const std::string a = dir / "a.img", b = dir / "b.img", root = dir / "root";
        std::string command = c.command;
        for (const auto& [word, path] : {std::pair<std::string, std::string>{"@A@", a}, {"@B@", b}})
            for (size_t at; (at = command.find(word)) != std::string::npos;)
                command.replace(at, word.size(), shell_quote(path));
        ASSERT_EQ(run_command("truncate -s 128M " + shell_quote(a) + " " + shell_quote(b) + " && { " + command +
                              "; } >/dev/null 2>&1"),
                  0)
            << command;
        std::unique_ptr<loop_device> loop;
        std::string disk = a;
        if (c.command_4k) {
            if (const std::string why = loop_device::unavailable(); !why.empty()) {
                std::printf("skipped %s: %s\n", c.name, why.c_str());
                continue;
            }
            loop = std::make_unique<loop_device>(a, 4096);
            ASSERT_TRUE(loop->attached()) << loop->reason();
            disk = loop->path();
            std::string over = c.command_4k;
            for (size_t at; (at = over.find("@L@")) != std::string::npos;)
                over.replace(at, 3, shell_quote(disk));
            ASSERT_EQ(run_command("{ " + over + "; } >/dev/null 2>&1"), 0) << over;
            temp_dir listed;
            ASSERT_TRUE(make_sysroot(listed / "root", plain_entry(disk)));
            ASSERT_EQ(listed_sector_size(run_da_driver(listed / "root", "list")), 4096u);
        }
        // The layout is what the tools say it is: a volume that claims the disk is at its start.
        if (c.claimed && std::string(c.said.front()) != "GUID partition table") {
            ASSERT_NE(command_output("wipefs -n " + shell_quote(disk) + " 2>/dev/null").find(c.volumes.front().label),
                      std::string::npos);
        }
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk) + (c.second_disk ? " " + plain_entry(b) : std::string())));
        write_file(dir / "alg.ini", zero);
        const std::string out = run_da_driver(root, "wipe --disk 1 --at " + std::to_string(c.at) +
                                                        " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") +
                                                        " </dev/null 2>/dev/null");
        std::string schedule, report;
        {
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("{\"schedule\":", 0) == 0) schedule += line;
                if (line.rfind("{\"result\":", 0) == 0) report += line;
            }
        }
        ASSERT_FALSE(schedule.empty()) << out;
        for (const volume_made& v : c.volumes) {
            const std::string label = std::string("\u201c") + v.label + "\u201d", own = size_of(v.mib << 20);
            EXPECT_NE(schedule.find(label), std::string::npos) << schedule;
            // Its own size: after its label where the words name it as a volume; in the
            // partition's words, beside the partition's size.
            EXPECT_NE(schedule.find(c.claimed ? label + " (" + own + ")" : own), std::string::npos)
                << "no size of " << v.label << " in: " << schedule;
            // What claims the disk is not given the disk's size unless that is its own.
            if (v.mib != 128) {
                EXPECT_EQ(schedule.find(label + " (" + size_of(128 << 20) + ")"), std::string::npos) << schedule;
            }
        }
        if (c.claimed) {
            for (const auto& [number, bytes] : listed_partitions(disk)) {
                const std::string named = "partition " + std::to_string(number) + " (" + size_of(bytes) + ")";
                EXPECT_NE(schedule.find(named), std::string::npos) << "missing: " << named << "\nin: " << schedule;
            }
            // The run's report names the area as the schedule did: its claimer with its own size.
            const volume_made& holder = c.volumes.front();
            const std::string held = std::string(c.said.front()) == "GUID partition table"
                                         ? std::string("held by the GUID partition table")
                                         : "\u201c" + std::string(holder.label) + "\u201d (" +
                                               size_of(holder.mib << 20) + ")";
            EXPECT_NE(schedule.find(held), std::string::npos) << schedule;
            EXPECT_NE(report.find(held), std::string::npos) << report;
        }
        for (const char* fact : c.said) EXPECT_NE(schedule.find(fact), std::string::npos) << schedule;
        if (c.mbr_tables >= 0) {
            int said = 0;
            for (size_t at = 0; (at = schedule.find("MBR partition table", at)) != std::string::npos; ++at)
                ++said;
            EXPECT_EQ(said, c.mbr_tables) << schedule;
        }
        EXPECT_EQ(schedule.find('{', 1), std::string::npos) << "an unfilled placeholder: " << schedule;
    }
}

// The links of an extended partition's chain inside a volume that claims the disk are each named
// as an extended boot record: the disk's first sector alone is its MBR. Each is one of the disk's
// sectors, on 512- and 4096-byte ones.
TEST(claimed_area_facts, each_link_of_an_extended_partitions_chain_is_an_extended_boot_record) {
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    SKIP_UNLESS_TOOL("sfdisk");
    if (!wipe_catalogue_texts::texts_ready()) GTEST_SKIP() << "the catalogue was not built";
    for (const uint32_t sector : disk_sector_sizes) {
        SCOPED_TRACE(std::to_string(sector) + "-byte sectors");
        if (!sector_size_usable(sector)) continue;
        temp_dir dir;
        const std::string a = dir / "a.img", root = dir / "root";
        ASSERT_EQ(run_command("{ truncate -s 48M " + shell_quote(a) + " && mkfs.btrfs -q -M -L BTX " + shell_quote(a) +
                              " && truncate -s 128M " + shell_quote(a) + "; } >/dev/null 2>&1"),
                  0);
        // From 1 MiB on, in the disk's sectors: the extended partition of 8 MiB, its logicals of 1 MiB
        // at 2 and 4 MiB.
        const uint64_t mib = (1 << 20) / sector;
        const auto at = [&](uint64_t n) { return std::to_string(n * mib); };
        ASSERT_TRUE(sfdisk_on_sectors(a,
                                      "label: dos\nstart=" + at(1) + ",size=" + at(8) + ",type=5\nstart=" + at(2) +
                                          ",size=" + at(1) + ",type=83\nstart=" + at(4) + ",size=" + at(1) +
                                          ",type=83\n",
                                      sector, "--wipe never"));
        const disk_of_sectors disk(a, sector);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        // The oracle: sfdisk reads the two logicals, each behind its own link.
        const std::string dump = command_output("sfdisk -d " + shell_quote(disk.path()));
        ASSERT_NE(dump.find("6 : start="), std::string::npos) << dump;
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        ASSERT_EQ(listed_sector_size(run_da_driver(root, "list")), sector);
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        const std::string out = run_da_driver(root, "wipe --disk 1 --at 100 --algorithm 1 --algorithms " +
                                                        shell_quote(dir / "alg.ini") + " </dev/null 2>/dev/null");
        const std::string schedule = out.substr(0, out.find('\n'));
        const auto said = [&](const std::string& what) {
            int n = 0;
            for (size_t at = 0; (at = schedule.find(what, at)) != std::string::npos; ++at)
                ++n;
            return n;
        };
        EXPECT_EQ(said("MBR partition table (" + size_of(sector) + ")"), 1) << schedule;
        EXPECT_EQ(said("extended boot record (" + size_of(sector) + ")"), 2) << schedule;
    }
}

} // namespace claimed_area_facts
