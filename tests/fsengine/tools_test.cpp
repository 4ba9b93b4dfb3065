// fs-driver against Linux's own tools: swap areas made by mkswap are recognised, ours are accepted by
// blkid, swaplabel and (as root, on a loop device of our own) swapon; a raw "format" leaves nothing
// that wipefs or blkid would recognise, and nothing outside the area changes.
#include <gtest/gtest.h>

#include <string>

#include "tests/fsengine/driver_run.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

// mkswap is given a whole file, so the area is made in a file of its own and then copied into a
// patterned image at the offset. The driver takes positions in 512-byte sectors and has to report
// page counts that fit the area, not the image.
TEST(FsSwapTools, MkswapAreasAnalyseAsSwap) {
    SKIP_UNLESS_TOOL("mkswap");
    temp_dir dir;
    struct row {
        uint64_t offset, size;
        const char* label;
    };
    // The third area starts at sector 3, which is not a page boundary of the image, and its size
    // of 40 MiB and three pages gives 10243 blocks. The second label has 15 bytes, the longest
    // that fits.
    for (auto [offset, size, label] : {row{0, 1 * MiB, "tiny"}, row{MiB, 8 * MiB, "fifteen-chars-x"},
                                       row{512 * 3, 40 * MiB + 4096 * 3, "x"}}) {
        const std::string area = dir / "area.img", image = dir / "disk.img";
        write_file(image, pattern(offset + size + MiB));
        write_file(area, std::string(size, '\0'));
        ASSERT_EQ(run_command("mkswap -p 4096 -L " + shell_quote(label) + " " + shell_quote(area) +
                              " >/dev/null 2>&1"),
                  0);
        place(image, offset, area);
        const driver_result r =
            run_driver("analyse " + shell_quote(image) + " --first " + std::to_string(offset / 512) +
                       " --count " + std::to_string(size / 512));
        EXPECT_EQ(r.status, 0) << r.json;
        EXPECT_EQ(r.field("kind"), "7") << r.json;
        EXPECT_EQ(r.field("block_count"), std::to_string(size / 4096)) << r.json;
        EXPECT_EQ(r.field("free_blocks"), std::to_string(size / 4096 - 1)) << r.json;
        // Blocks are measured in sectors: 4096 / 512 = 8.
        EXPECT_EQ(r.field("block_size"), "8");
        EXPECT_EQ(r.field("label"), label);
    }
}

// Creates an area inside a patterned image, 2048 sectors or 1 MiB from its start and 32768 sectors
// or 16 MiB long, which makes 4096 pages. The pattern on both sides shows stray writes. The area
// is then cut out into its own file, so that the Linux tools find it at byte 0.
TEST(FsSwapTools, OurSwapAreaIsWhatLinuxToolsExpect) {
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("swaplabel");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    const uint64_t offset = MiB, size = 16 * MiB;
    const std::string before = pattern(offset + size + MiB);
    write_file(image, before);
    const driver_result r =
        run_driver("create " + shell_quote(image) + " --first 2048 --count 32768 --kind 7 --label our-swap");
    ASSERT_EQ(r.status, 0) << r.json;
    EXPECT_EQ(r.field("block_count"), "4096");

    const std::string after = read_file(image);
    // Has to hold before the compares: with a shorter file, std::string::compare would throw for a
    // start past its end.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.compare(0, offset, before, 0, offset), 0) << "bytes before the area changed";
    EXPECT_EQ(after.compare(offset + size, std::string::npos, before, offset + size, std::string::npos), 0)
        << "bytes after the area changed";

    const std::string area = extract(image, offset, size, dir / "area.img");
    int status = -1;
    const std::string probe = command_output("blkid -p -o export " + shell_quote(area), &status);
    EXPECT_EQ(status, 0) << probe;
    EXPECT_NE(probe.find("TYPE=swap"), std::string::npos) << probe;
    EXPECT_NE(probe.find("LABEL=our-swap"), std::string::npos) << probe;
    EXPECT_NE(probe.find("VERSION=1"), std::string::npos) << probe;
    const std::string shown = command_output("swaplabel " + shell_quote(area) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << shown;
    EXPECT_NE(shown.find("LABEL: our-swap"), std::string::npos) << shown;

    // Relabelled by us, read by them.
    const driver_result relabel =
        run_driver("label " + shell_quote(image) + " --first 2048 --count 32768 --label renamed");
    ASSERT_EQ(relabel.status, 0) << relabel.json;
    // Cut out again, because the driver changed the image and the earlier copy still has the old
    // label.
    extract(image, offset, size, area);
    EXPECT_NE(command_output("swaplabel " + shell_quote(area) + " 2>&1").find("LABEL: renamed"),
              std::string::npos);
}

// The area is created on the loop device itself and handed to swapon, so the kernel judges the
// header. Without --count the area runs to the end of the device.
TEST(FsSwapTools, KernelActivatesOurSwapArea) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_TOOL("losetup");
    SKIP_UNLESS_TOOL("swapon");
    SKIP_UNLESS_TOOL("swapoff");
    temp_dir dir;
    const std::string file = dir / "swap.img";
    write_file(file, std::string(32 * MiB, '\0')); // written out, no holes for the kernel to refuse
    loop_device loop(file);
    ATTACH_OR_SKIP(loop);
    const driver_result r =
        run_driver("create " + shell_quote(loop.path()) + " --first 0 --kind 7 --label kernel-ok");
    ASSERT_EQ(r.status, 0) << r.json;
    int status = -1;
    const std::string out = command_output("swapon " + shell_quote(loop.path()) + " 2>&1", &status);
    // A container may deny swapon even to root, which says nothing about the header, so the test
    // is skipped. A failure for another reason still reaches the check below.
    if (status != 0 && out.find("Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "swapon is not permitted here: " << out;
    EXPECT_EQ(status, 0) << out;
    if (status == 0) {
        // Switched off again even when a check below fails, so the loop device can be detached.
        struct swap_off {
            std::string device;
            int status = -1;
            // The status starts at -1, so swapoff runs here unless the explicit call below has
            // already returned 0. This object is declared after the loop device and so is
            // destroyed before it.
            ~swap_off() {
                if (status != 0) run_command("swapoff " + shell_quote(device) + " 2>/dev/null");
            }
        } active{loop.path()};
        EXPECT_NE(read_file("/proc/swaps").find(loop.path()), std::string::npos);
        active.status = run_command("swapoff " + shell_quote(loop.path()));
        EXPECT_EQ(active.status, 0);
    }
}

// mkswap's smallest area is ten pages; blkid does not see a smaller one as swap. Ours are refused
// below that, with the smallest size in the message and nothing written, and taken from it on.
TEST(FsSwapTools, AreasUnderTenPagesAreRefusedAsMkswapRefusesThem) {
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    temp_dir dir;
    for (const uint64_t pages : {2, 5, 9, 10, 11}) {
        SCOPED_TRACE(std::to_string(pages) + " pages");
        const std::string image = dir / "swap.img", theirs = dir / "theirs.img";
        const std::string before = pattern(pages * 4096);
        write_file(image, before);
        write_file(theirs, std::string(pages * 4096, '\0'));
        // mkswap counts as accepting the size when it succeeds and blkid then reports the type;
        // after a failed mkswap the && skips the probe. The output keeps its line end, hence the
        // newline in the comparison.
        const bool mkswap_takes =
            run_command("mkswap -p 4096 " + shell_quote(theirs) + " >/dev/null 2>&1") == 0 &&
            command_output("blkid -p -o value -s TYPE " + shell_quote(theirs)) == "swap\n";
        // Checks the tool and not the driver: a failure here means that the limit of ten, on which
        // the rest of the loop relies, has moved.
        EXPECT_EQ(mkswap_takes, pages >= 10) << "mkswap's smallest area is no longer ten pages";
        const driver_result r = run_driver("create " + shell_quote(image) + " --first 0 --kind 7");
        if (pages < 10) {
            EXPECT_EQ(r.status, 1) << r.json;
            EXPECT_EQ(r.field("code"), "7") << r.json;
            EXPECT_NE(r.field("message").find("at least 40 KiB (10 pages of 4 KiB)"), std::string::npos) << r.json;
            // EXPECT_TRUE on the comparison keeps a mismatch from printing two binary images.
            EXPECT_TRUE(read_file(image) == before) << "a refused swap area was written";
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.json;
        EXPECT_EQ(r.field("block_count"), std::to_string(pages)) << r.json;
        EXPECT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(image)), "swap\n");
    }
}

// Puts a real file system or swap area into an image, lets the driver create kind 0 over it, and
// checks that neither wipefs nor blkid recognises the area afterwards. FAT, ext2 and swap keep
// their signatures at different offsets, so clearing a single spot would not be enough.
TEST(FsRawTools, CreatingKindZeroLeavesNoSignatureBehind) {
    SKIP_UNLESS_TOOL("wipefs");
    SKIP_UNLESS_TOOL("blkid");
    struct row {
        const char* tool;
        const char* command;
    };
    for (auto [tool, command] :
         {row{"mkfs.fat", "mkfs.fat -F 16 -n OLDFAT"}, row{"mkfs.fat", "mkfs.fat -F 32 -n OLDFAT32"},
          row{"mkfs.ext2", "mkfs.ext2 -q -F -L oldext"}, row{"mkswap", "mkswap -p 4096"}}) {
        // Skips the row and not the test, so the other tools are still covered.
        if (!have_tool(tool)) continue;
        temp_dir dir;
        const std::string area = dir / "area.img", image = dir / "disk.img";
        const uint64_t offset = 3 * MiB, size = 40 * MiB;
        const std::string before = pattern(offset + size + MiB);
        write_file(image, before);
        write_file(area, std::string(size, '\0'));
        ASSERT_EQ(run_command(std::string(command) + " " + shell_quote(area) + " >/dev/null 2>&1"), 0)
            << command;
        // Proves that wipefs sees the signature beforehand; without this the empty output below
        // would mean nothing.
        ASSERT_NE(command_output("wipefs -n " + shell_quote(area)), "")
            << command << ": the fixture has a signature";
        place(image, offset, area);
        const std::string placed = read_file(image);

        const driver_result r =
            run_driver("create " + shell_quote(image) + " --first " + std::to_string(offset / 512) +
                       " --count " + std::to_string(size / 512) + " --kind 0");
        ASSERT_EQ(r.status, 0) << r.json;
        EXPECT_EQ(r.field("kind"), "0");

        const std::string after = read_file(image);
        EXPECT_EQ(after.compare(0, offset, placed, 0, offset), 0) << command;
        EXPECT_EQ(after.compare(offset + size, std::string::npos, placed, offset + size, std::string::npos),
                  0)
            << command;
        extract(image, offset, size, area);
        // The error output is joined in, so a complaint from wipefs fails the check instead of
        // passing as silence.
        EXPECT_EQ(command_output("wipefs -n " + shell_quote(area) + " 2>&1"), "") << command;
        int status = -1;
        EXPECT_EQ(command_output("blkid -p " + shell_quote(area) + " 2>&1", &status), "") << command;
        EXPECT_NE(status, 0) << command << ": blkid found something";
    }
}

// A kind number past the engine's (8 on) never reaches it: the driver's command line refuses it
// (drivers_command_line), and the engine's own answer to one is FsEngine.CreateAndPlanSwap's.
TEST(FsDriverErrors, UnknownKindsAndOversizedAreasAnswerWithCodedMessages) {
    temp_dir dir;
    const std::string image = dir / "disk.img";
    write_file(image, std::string(MiB, '\0'));
    struct row {
        const char* arguments;
        const char* code;
        const char* message;
    };
    // The image has 2048 zero sectors, so 100 sectors from 0 lie inside it. The start 4294967296
    // is 2^32, the first value that 32 bits cannot hold.
    for (auto [arguments, code, message] :
         {row{"create IMG --first 0 --count 100 --kind 1", "7", "Format impossible"},
          row{"analyse IMG --first 0 --count 100 --kind 4", "5", "Invalid format"},
          row{"analyse IMG --first 4294967296 --count 100 --kind 0", "6", "Invalid partition size"},
          row{"analyse IMG --first 0 --count 0 --kind 0", "6", "Invalid partition size"},
          row{"label IMG --first 0 --count 100 --kind 0 --label x", "9", "Unable to set volume label"}}) {
        std::string a = arguments;
        a.replace(a.find("IMG"), 3, shell_quote(image));
        const driver_result r = run_driver(a);
        EXPECT_EQ(r.status, 1) << arguments << " " << r.json;
        EXPECT_EQ(r.field("code"), code) << arguments << " " << r.json;
        EXPECT_EQ(r.field("message"), message) << arguments;
    }
    // One compare after the loop is enough, since the rows share the image and none of them may
    // write to it.
    EXPECT_EQ(read_file(image), std::string(MiB, '\0')) << "a refused operation wrote nothing";
}
