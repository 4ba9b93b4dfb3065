// A disk cloned onto a smaller one: its MBR's last partition runs past the disk's end. The lists
// show the partition as its entry has it, marked as reaching beyond the disk, with no free space
// invented after it; a wipe of that partition is refused with its sector numbers and the disk's
// last sector, writing nothing; the whole disk can still be wiped.
#include <gtest/gtest.h>

#include <string>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

TEST(partition_past_the_end, is_listed_as_its_entry_has_it_and_only_the_whole_disk_is_wiped) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "clone.img", root = dir / "root", before = dir / "before.img";
    // Laid out by sfdisk on a 256 MiB disk, then cut to 128 MiB (262144 sectors).
    ASSERT_TRUE(make_sfdisk_image(image, 256 << 20,
                                  "label: dos\nstart=2048,size=100000,type=83\nstart=102400,size=400000,type=83\n"));
    ASSERT_EQ(run_command("truncate -s 128M " + shell_quote(image) + " && dd if=/dev/urandom of=" +
                          shell_quote(image) + " bs=512 seek=2048 count=260096 conv=notrunc status=none && cp " +
                          shell_quote(image) + " " + shell_quote(before)),
              0);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));

    const std::string listing = run_da_driver(root, "list");
    EXPECT_NE(listing.find("\"kind\":\"primary\",\"first\":102400,\"count\":400000,\"type\":131,\"number\":2,"
                           "\"active\":false,\"state\":0,\"flags\":16}"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("\"kind\":\"free\",\"first\":502400"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("\"kind\":\"free\",\"first\":102400"), std::string::npos) << listing;

    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
    const std::string wipe_command = " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini");
    for (const char* at : {"102400", "200000", "262143"}) {
        SCOPED_TRACE(at);
        int status = -1;
        const std::string out = run_da_driver(root, std::string("wipe --disk 1 --at ") + at + wipe_command, &status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(out.find(" was not wiped: the partition runs from sector 102400 to sector 502399, but the disk "
                           "ends at sector 262143: its sectors on the disk are wiped only with the whole disk."),
                  std::string::npos)
            << out;
        EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(before)), 0)
            << "the refused wipe wrote";
    }

    // The partition that lies whole on the disk is still wiped alone, with the unused sectors after
    // it, and nothing of the partition past the end.
    int status = -1;
    std::string out = run_da_driver(root, "wipe --disk 1 --at 3000" + wipe_command, &status);
    EXPECT_EQ(status, 0) << out;
    std::string bytes = read_file(image), old = read_file(before);
    ASSERT_EQ(bytes.size(), size_t(128 << 20));
    // Only the partition's own bytes are asked about: the random byte after it is zero now and then.
    EXPECT_EQ(bytes.substr(2048 * 512, (102400 - 2048) * 512).find_first_not_of('\0'), std::string::npos)
        << "the first partition is not zero";
    EXPECT_EQ(bytes.compare(0, 2048 * 512, old, 0, 2048 * 512), 0) << "the wipe wrote before its partition";
    EXPECT_EQ(bytes.compare(102400 * 512, std::string::npos, old, 102400 * 512, std::string::npos), 0)
        << "the wipe wrote past its partition";

    out = run_da_driver(root, "wipe --disk 1" + wipe_command, &status);
    EXPECT_EQ(status, 0) << out;
    bytes = read_file(image);
    EXPECT_EQ(bytes.find_first_not_of('\0', 512), std::string::npos) << "a byte of the old disk is left";
}
