// A ZFS member at the disk's start is found whatever the disk's table: libblkid's ZFS prober looks
// in the four labels (two at the start, two before the end) for uberblocks, and the disk's reading
// leaves that prober out only where none of those bytes holds an uberblock's magic. Judged by
// `blkid -p` on the same image: the account holds a ZFS member at the disk's start exactly where
// blkid names one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/byte_order.h"
#include "tests/disks/driver_run.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint64_t ZFS_TEST_BYTES = 64ull << 20, ZFS_TEST_LABEL = 256 * 1024;

struct zfs_label_case {
    const char* name;
    bool big_endian;              // the uberblocks' byte order
    std::vector<uint64_t> labels; // where the labels with uberblocks lie, in bytes
    const char* table;            // sfdisk's input, or "" for none
};

// Eight uberblocks in each label (their magic and a transaction number), the rest zeros.
void write_labels(std::string& bytes, const zfs_label_case& c) {
    for (uint64_t label : c.labels)
        for (uint64_t n = 0; n < 8; ++n) {
            uint8_t block[16];
            put_le64(block, 0x00bab10c);
            put_le64(block + 8, 5000 + n);
            if (c.big_endian) {
                std::reverse(block, block + 8);
                std::reverse(block + 8, block + 16);
            }
            bytes.replace(label + ZFS_TEST_LABEL / 2 + n * 1024, sizeof block,
                          std::string(reinterpret_cast<const char*>(block), sizeof block));
        }
}

} // namespace

TEST(zfs_labels, a_member_is_found_exactly_where_blkid_names_one) {
    for (const char* tool : {"sfdisk", "blkid"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is needed to lay out and judge the disk";
    const uint64_t end = ZFS_TEST_BYTES;
    const std::vector<uint64_t> all = {0, ZFS_TEST_LABEL, end - 2 * ZFS_TEST_LABEL, end - ZFS_TEST_LABEL};
    const char* partition = "label: dos\nstart=2048,size=100000,type=83\n";
    const std::vector<zfs_label_case> cases = {
        {"no table, all four labels", false, all, ""},
        {"no table, big-endian uberblocks", true, all, ""},
        {"no table, the labels at the end alone", false, {all[2], all[3]}, ""},
        {"beside an MBR, all four labels", false, all, partition},
        {"beside an MBR, the labels at the start alone, big-endian", true, {all[0], all[1]}, partition},
        {"beside an MBR, the labels at the end alone", false, {all[2], all[3]}, partition},
        {"a partition over the labels at the end",
         false,
         {all[2], all[3]},
         "label: dos\nstart=2048,size=8192,type=83\nstart=129024,size=2048,type=83\n"},
        {"no labels: an MBR alone", false, {}, partition},
    };
    for (const zfs_label_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        std::string bytes(end, '\0');
        write_labels(bytes, c);
        write_file(image, bytes);
        if (*c.table) {
            ASSERT_EQ(run_command("printf %s " + shell_quote(c.table) + " | sfdisk -q " + shell_quote(image) +
                                  " >/dev/null 2>&1"),
                      0);
        }
        const bool named = command_output("blkid -p -o value -s TYPE " + shell_quote(image) + " 2>/dev/null")
                               .find("zfs_member") != std::string::npos;
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        const std::string listing = run_da_driver(root, "list");
        const bool held = listing.find("\"account\":\"volume\",\"type\":\"zfs_member\"") != std::string::npos;
        EXPECT_EQ(held, named) << listing;
        if (!c.labels.empty() && !*c.table) {
            EXPECT_TRUE(named) << "blkid names the member of a bare disk";
        }
    }
}
