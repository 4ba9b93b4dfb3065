// Tables of kinds other than an MBR or a GUID table, or sharing sector 0 with an MBR, are held as the
// system's other readers hold them: libblkid's whole list (`partx --show`), the kernel's rules for
// sub-tables with slices outside their partition and for whole-disk kinds no reader here lists, and
// the running kernel's own list under /sys. Each layout is written by tests/disks/other_tables.py
// on 512- and 4096-byte sectors; every one keeps a partition at bytes [100000 x 512, +20000 x 512)
// that no MBR entry holds. No listed free region holds a byte any reader holds, and a wipe of each
// changes only its own bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "disks/kernel_list.h"
#include "disks/kernel_tables.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/reader_bounds.h"
#include "tests/disks/sector_disk.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint64_t FAR_BYTE = 100000ull * 512, FAR_BYTES = 20000ull * 512;

std::string other_script() {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/other_tables.py");
}

// A 128 MiB image with the layout written, in `dir`.
std::string other_image(const temp_dir& dir, const std::string& layout, uint32_t sector_size) {
    const std::string image = dir / (layout + ".img");
    const int status = run_command("rm -f " + shell_quote(image) + " && truncate -s 64M " +
                                   shell_quote(image) + " && " + other_script() + " " + shell_quote(image) +
                                   " " + layout + " --sector-size " + std::to_string(sector_size));
    return status == 0 ? image : std::string{};
}

// The disk in memory: its first bytes as the image has them (every table a layout writes lies in
// its first 2 MiB), zeros after them.
struct memory_image {
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    uint32_t sector_size = 512;
    uint64_t sectors() const { return size / sector_size; }
    held_sector_reader reader() const {
        return [this](uint64_t first, uint64_t count, std::vector<uint8_t>& out) {
            if (first >= sectors() || count > sectors() - first) return false;
            out.assign(count * sector_size, 0);
            for (uint64_t i = 0; i < out.size() && first * sector_size + i < bytes.size(); ++i)
                out[i] = bytes[first * sector_size + i];
            return true;
        };
    }
};

memory_image load_other_image(const std::string& path, uint32_t sector_size) {
    memory_image m;
    m.sector_size = sector_size;
    m.bytes.resize(2 << 20);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        m.bytes.resize(std::fread(m.bytes.data(), 1, m.bytes.size(), f));
        std::fseek(f, 0, SEEK_END);
        m.size = uint64_t(std::ftell(f));
        std::fclose(f);
    }
    return m;
}

// What the kernel's rules hold, as "first+count#number table/parent" words in the disk's sectors.
std::string kernel_words(const kernel_table_layout& got) {
    std::string out = got.whole.empty() ? "" : "whole " + got.whole;
    for (const kernel_table_partition& p : got.partitions)
        out += (out.empty() ? "" : " ") + std::to_string(p.first) + "+" + std::to_string(p.count) + "#" +
               std::to_string(p.number) + " " + p.table + "/" + std::to_string(p.parent);
    return out;
}

} // namespace

// Sub-tables give every slice the kernel puts, the one outside its partition too, in 512-byte units
// whatever the sector size; whole-disk kinds no reader here lists hold the disk under their name.
TEST(other_tables, the_kernel_rules_read_each_kind) {
    struct rule_case {
        const char* layout;
        const char* on_512;
        const char* on_4096;
    } cases[] = {
        {"minix", "2112+1000#5 minix/1 100000+20000#6 minix/1", "264+125#5 minix/1 12500+2500#6 minix/1"},
        {"solaris", "2112+1000#5 solaris/1 100000+20000#6 solaris/1",
         "264+125#5 solaris/1 12500+2500#6 solaris/1"},
        {"unixware", "2112+1000#5 unixware/1 100000+20000#6 unixware/1",
         "264+125#5 unixware/1 12500+2500#6 unixware/1"},
        {"osf", "whole osf", "whole osf"},
        {"karma", "whole karma", "whole karma"},
        {"amiga", "whole amiga", "whole amiga"},
        {"acorn", "whole acorn", "whole acorn"},
        {"ldm", "whole ldm", "whole ldm"},
        // libblkid lists these; the kernel's rules here add nothing.
        {"sgi", "", ""},
        {"sun", "", ""},
        {"bsd", "", ""},
    };
    temp_dir dir;
    for (const rule_case& c : cases)
        for (const uint32_t size : {512u, 4096u}) {
            SCOPED_TRACE(std::string(c.layout) + ", " + std::to_string(size) + "-byte sectors");
            const std::string image = other_image(dir, c.layout, size);
            ASSERT_FALSE(image.empty());
            const memory_image m = load_other_image(image, size);
            EXPECT_EQ(kernel_words(readKernelTables(m.reader(), m.sectors(), size)),
                      size == 512 ? c.on_512 : c.on_4096);
        }
}

// Random damage to every sector a layout's tables lie in: the reader never reads or holds anything
// outside the disk.
TEST(other_tables, damaged_tables_never_lead_outside_the_disk) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    temp_dir dir;
    for (const char* layout : {"minix", "solaris", "unixware", "amiga", "acorn", "ldm"}) {
        const std::string image = other_image(dir, layout, 512);
        ASSERT_FALSE(image.empty());
        memory_image clean = load_other_image(image, 512);
        // A small disk past the tables' sectors, so that damaged slices run past its end.
        clean.bytes.resize(3072 * 512);
        clean.size = clean.bytes.size();
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(std::string(layout) + ", round " + std::to_string(round) + ", seed " +
                         std::to_string(seed));
            memory_image m = clean;
            for (int i = 0; i < 16; ++i) {
                const uint64_t sector = std::vector<uint64_t>{0, 1, 6, 2048, 2049, 2077}[random() % 6];
                m.bytes[sector * 512 + random() % 512] = uint8_t(random());
            }
            uint64_t reads = 0;
            const kernel_table_layout got =
                readKernelTables(bounded_reader(m.reader(), m.sectors(), reads), m.sectors(), 512);
            EXPECT_LT(reads, 64u);
            expect_within_disk(got.partitions, m.sectors());
            expect_within_disk(got.tables, m.sectors());
        }
    }
}

// The kernel's own list: the partitions of the disk whose "dev" matches, in the disk's sectors;
// junk refused, nothing trusted past the disk's end.
TEST(other_tables, the_kernel_list_is_read_from_sys_and_junk_is_refused) {
    temp_dir dir;
    const std::string block = dir / "root/sys/block";
    const auto node = [&](const std::string& path, const std::string& dev, const std::string& number,
                          const std::string& start, const std::string& size) {
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(block + "/" + path)), 0);
        if (!dev.empty()) write_file(block + "/" + path + "/dev", dev + "\n");
        if (!number.empty()) write_file(block + "/" + path + "/partition", number + "\n");
        if (!start.empty()) write_file(block + "/" + path + "/start", start + "\n");
        if (!size.empty()) write_file(block + "/" + path + "/size", size + "\n");
    };
    node("vdz", "254:16", "", "", "");
    node("vdz/vdz1", "254:17", "1", "2048", "65536");
    node("vdz/vdz6", "254:22", "6", "100000", "20000");
    node("vdz/vdz7", "254:23", "7", "12abc", "100");
    node("vdz/vdz8", "254:24", "8", "3000", "0");
    node("vdz/vdz9", "254:25", "9", "262144", "100");        // at the disk's end
    node("vdz/vdz10", "254:26", "10", "262000", "99999999"); // past it: cut
    node("vdz/vdz11", "254:27", "11", "-5", "100");
    node("vdz/vdz12", "254:28", "12", "5000", ""); // no size
    node("vdz/vdz13", "254:29", "13", "123456789012345678901", "100");
    node("vdz/vdz14", "254:30", "x", "7000", "100");
    node("vdz/queue", "", "", "", ""); // not a partition's folder
    node("vdy", "254:0", "", "", "");
    node("vdy/vdy1", "254:1", "1", "4096", "4096");
    sysroot_scope scope(dir / "root");
    const auto words = [](const std::vector<kernel_listed_partition>& list) {
        std::string out;
        for (const kernel_listed_partition& p : list)
            out += (out.empty() ? "" : " ") + std::to_string(p.first) + "+" + std::to_string(p.count) + "#" +
                   std::to_string(p.number);
        return out;
    };
    EXPECT_EQ(words(readKernelList("254:16", 262144, 512)), "2048+65536#1 100000+20000#6 262000+144#10");
    // 4096-byte sectors: each partition holds every sector it touches.
    EXPECT_EQ(words(readKernelList("254:16", 32768, 4096)), "256+8192#1 12500+2500#6 32750+18#10");
    EXPECT_EQ(words(readKernelList("254:0", 262144, 512)), "4096+4096#1");
    EXPECT_EQ(words(readKernelList("254:99", 262144, 512)), "");
    EXPECT_EQ(words(readKernelList("", 262144, 512)), "");
}

namespace {

struct byte_range {
    uint64_t first = 0, end = 0;
};

// What `partx --show` lists on the device, in bytes (it counts 512-byte units).
std::vector<byte_range> partx_held(const std::string& device) {
    std::vector<byte_range> out;
    std::istringstream lines(
        command_output("partx --show -g -o START,SECTORS " + shell_quote(device) + " 2>/dev/null"));
    for (uint64_t start = 0, count = 0; lines >> start >> count;)
        out.push_back({start * 512, (start + count) * 512});
    return out;
}

struct other_case {
    const char* layout;
    bool whole; // held whole: nothing on the disk is free
};

const other_case other_cases[] = {
    {"sgi", false}, {"sun", false},  {"minix", false}, {"solaris", false}, {"unixware", false}, {"osf", true},
    {"bsd", false}, {"karma", true}, {"amiga", true},  {"acorn", true},    {"ldm", true},
};

void check_other_layout(const other_case& c, const temp_dir& dir, const std::string& device,
                        uint32_t sector_size) {
    std::vector<byte_range> held = partx_held(device);
    // The kernel of the boot environment holds the far partition in every layout.
    held.push_back({FAR_BYTE, FAR_BYTE + FAR_BYTES});
    const std::string root = dir / "root";
    ASSERT_EQ(run_command("rm -rf " + shell_quote(root)), 0);
    ASSERT_TRUE(make_sysroot(root, plain_entry(device)));
    const std::string listing = run_da_driver(root, "list");
    const auto free = listed_free(listing);
    if (c.whole) {
        EXPECT_TRUE(free.empty()) << listing;
    }
    for (const auto& [first, count] : free)
        for (const byte_range& h : held)
            EXPECT_TRUE((first + count) * sector_size <= h.first || h.end <= first * sector_size)
                << "free " << first << "+" << count << " holds bytes " << h.first << "-" << h.end << "\n"
                << listing;
    const std::string copy = dir / "copy.img";
    ASSERT_EQ(run_command("dd if=" + shell_quote(device) + " of=" + shell_quote(copy) +
                          " bs=1M conv=sparse status=none"),
              0);
    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Ones]\r\nwrite = 0xFF\r\n");
    const std::string algorithm =
        " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null";
    for (const auto& [first, count] : free) {
        SCOPED_TRACE("the wipe of the free region at " + std::to_string(first));
        int status = -1;
        const std::string wipe =
            run_da_driver(root, "wipe --disk 1 --at " + std::to_string(first) + algorithm, &status);
        EXPECT_EQ(status, 0) << wipe;
        // The wipe takes the unused sectors beside the region with it, as its words say.
        const size_t area = wipe.find("\"areas\":[{");
        ASSERT_NE(area, std::string::npos) << wipe;
        const uint64_t wiped = listing_number(wipe.substr(area), "first"),
                       wiped_end = wiped + listing_number(wipe.substr(area), "count");
        for (const byte_range& h : held)
            EXPECT_TRUE(wiped_end * sector_size <= h.first || h.end <= wiped * sector_size)
                << "the wipe took bytes " << h.first << "-" << h.end << "\n"
                << wipe;
        EXPECT_EQ(run_command("cmp -s -n " + std::to_string(wiped * sector_size) + " " + shell_quote(device) +
                              " " + shell_quote(copy)),
                  0)
            << "a byte before the wiped area changed\n"
            << wipe;
        EXPECT_EQ(run_command("cmp -s -i " + std::to_string(wiped_end * sector_size) + " " +
                              shell_quote(device) + " " + shell_quote(copy)),
                  0)
            << "a byte after the wiped area changed\n"
            << wipe;
        ASSERT_EQ(run_command("dd if=" + shell_quote(copy) + " of=" + shell_quote(device) +
                              " bs=1M conv=notrunc,fsync status=none"),
                  0);
    }
}

void check_other_layouts(uint32_t sector_size) {
    for (const other_case& c : other_cases) {
        SCOPED_TRACE(std::string(c.layout) + ", " + std::to_string(sector_size) + "-byte sectors");
        temp_dir dir;
        const std::string image = other_image(dir, c.layout, sector_size);
        ASSERT_FALSE(image.empty());
        const disk_of_sectors disk(image, sector_size);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        check_other_layout(c, dir, disk.path(), sector_size);
    }
}

} // namespace

TEST(other_tables, free_space_holds_nothing_another_reader_lists_on_512_byte_sectors) {
    SKIP_UNLESS_TOOL("partx");
    check_other_layouts(512);
}

TEST(other_tables, free_space_holds_nothing_another_reader_lists_on_4096_byte_sectors) {
    SKIP_UNLESS_TOOL("partx");
    SKIP_UNLESS_LOOP_DEVICES();
    check_other_layouts(4096);
}
