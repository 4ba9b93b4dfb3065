// Moving, resizing and converting ext2 and ext3 volumes made by mke2fs and fragmented by debugfs:
// after each relocation e2fsck -fn finds nothing and a read-only mount of the result shows the same
// files, modes, link counts, symbolic-link targets, attributes and data as the source; a relocation
// that cannot be done is refused with nothing written. The same through the disk engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "disks/disk_u.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/test_support.h"

using namespace resizer;

namespace {


// The start of a shell command, with the script path already quoted. Callers add a subcommand
// (make, fragment or manifest) and its arguments, and must quote any path themselves.
std::string fixtures() {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/fsengine/ext2_fixtures.py");
}

// A populated volume (tree, devices, attributes, a sparse 5 GiB file) with files removed and
// written again in the gaps.
bool make_fragmented(const std::string& image, const std::string& type, uint32_t block, uint64_t bytes,
                     int seed) {
    // Both steps get the same seed, and the fragment step runs only on a volume that the make step
    // finished. A false result therefore means the image is missing or half prepared and must not
    // be used.
    return run_command(fixtures() + " make " + shell_quote(image) + " " + type + " " + std::to_string(block) + " " +
                       std::to_string(bytes) + " " + std::to_string(seed)) == 0 &&
           run_command(fixtures() + " fragment " + shell_quote(image) + " " + std::to_string(seed)) == 0;
}

// What a read-only mount shows of every object; status 77 when the kernel does not mount it.
std::string manifest(const std::string& image, int* status) {
    // Callers look at the status before the text: 77 skips the test, and any other non-zero value
    // fails it. The text is compared as a whole string, so source and result must go through this
    // same command.
    return command_output(fixtures() + " manifest " + shell_quote(image), status);
}

// Sectors first .. first + count - 1 of image as a file of their own.
std::string extract(const temp_dir& dir, const std::string& image, uint64_t first, uint64_t count,
                    const std::string& name) {
    // The tools that read the result take a volume starting at byte 0 of a file, so an area inside
    // a disk image is cut out first.
    const std::string out = dir / name;
    take_sectors(image, first, count, out);
    return out;
}

// -f checks even a volume marked clean, and -n opens it read-only and answers no to every
// question, so the check cannot repair what it is judging. Status 0 means no errors. stderr is
// folded into the output, so a failed expectation can print the whole report.
int e2fsck_status(const std::string& image, std::string* output = nullptr) {
    int status = -1;
    const std::string out = command_output("e2fsck -fn " + shell_quote(image) + " 2>&1", &status);
    if (output) *output = out;
    return status;
}

// The file is fed through stdin so that md5sum prints "-" in place of a name. The results for two
// different paths can then be compared as plain strings.
std::string md5(const std::string& path) {
    return command_output("md5sum < " + shell_quote(path));
}

// resize and copy run the driver program. in_process_ratio calls the library from the test itself,
// where the inode ratio can be set in fs_parameters.
enum class how { resize, copy, in_process_ratio };

// One relocation of the source volume. Places and counts are in 512-byte sectors, so a move by
// whole blocks is a multiple of 2 for 1 KiB blocks and of 8 for 4 KiB blocks.
struct relocation_case {
    const char* name;
    how operation;
    int64_t from_first; // the source's place in its image (the volume is put there first)
    int64_t to_first;
    int64_t to_count;   // 0: the smallest size the check reports, plus 10 %
    const char* kind;   // "" keeps the source's kind
    // Read by in_process_ratio alone; the other cases leave it 0.
    uint32_t bytes_per_inode;
};

struct source_volume {
    const char* type;
    uint32_t block;
    uint64_t bytes;
    int seed;
    // The kind as the driver writes it: "2" for ext3 and "3" for ext2. It must agree with type,
    // because it is passed to the check and expected back from every relocation that does not
    // convert.
    const char* kind;
};

// Makes the volume once, records its manifest and smallest size, then runs every case on a fresh
// copy, so no case depends on the result of the one before. The ASSERT macros return from this
// function, so a fatal failure in one case also drops the cases after it and the refusal check at
// the end.
void run_relocations(const source_volume& v, std::initializer_list<relocation_case> cases) {
    temp_dir dir;
    const std::string volume = dir / "volume.img";
    ASSERT_TRUE(make_fragmented(volume, v.type, v.block, v.bytes, v.seed));
    int status = -1;
    const std::string before = manifest(volume, &status);
    // The skip returns from this helper only, so a test that calls it must have nothing left to do
    // afterwards.
    if (status == 77) GTEST_SKIP() << "this kernel does not mount " << v.type << " images read-only";
    ASSERT_EQ(status, 0);
    const uint64_t sectors = v.bytes / 512;
    const driver_result checked = run_driver("check " + shell_quote(volume) + " --first 0 --kind " + v.kind);
    ASSERT_EQ(checked.status, 0) << checked.json;
    // Used twice: with a tenth added it is the target of the shrink cases, and two thirds of it is
    // the size that must be refused.
    const uint64_t smallest = std::stoull(checked.field("minimum_size_sectors"));

    for (const relocation_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "work.img", target = dir / "target.img";
        // Removing the files first makes truncate create an empty sparse image with no bytes left
        // from the previous case. Twice the volume plus 64 MiB leaves room for the larger and
        // shifted targets: 24 MiB gives 112 MiB, or 229376 sectors, while the largest target there
        // ends at sector 70000.
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " " + shell_quote(target) + " && truncate -s " +
                              std::to_string(v.bytes * 2 + 64 * MiB) + " " + shell_quote(image)),
                  0);
        ASSERT_TRUE(put_sectors(image, c.from_first, volume));
        const uint64_t to_count = c.to_count ? uint64_t(c.to_count) : smallest + smallest / 10;
        std::string result_image = image;
        if (c.operation == how::in_process_ratio) {
            // This branch runs in the test process and not in the driver, so the file systems are
            // registered here before the analysis.
            RegisterFileSystems();
            std::unique_ptr<disk_u> disk(disk_u::open(image));
            ASSERT_TRUE(disk);
            resizer::partition_info src, dst;
            ClearPartitionInfo(src);
            src.disk = disk.get();
            src.sector_size = 512;
            src.start = c.from_first;
            src.size = sectors;
            src.probe = 1;
            // Success is a null pointer. The analysis has to come before the parameters are filled
            // in, because src.kind is taken from it below.
            ASSERT_EQ(AnalyseFileSystem(src), nullptr);
            ClearPartitionInfo(dst);
            dst.disk = disk.get();
            dst.sector_size = 512;
            dst.start = c.to_first;
            dst.size = to_count;
            fs_parameters params;
            ClearFsParameters(params);
            // Keeping the source's kind makes the inode ratio the one thing that differs from a
            // plain resize.
            params.kind = src.kind;
            params.inode_parameter = c.bytes_per_inode;
            uint8_t changed = 0;
            ASSERT_EQ(ResizeFileSystem(dst, src, params, changed), nullptr);
            uint64_t done = 0;
            // The image is read back by path through other programs below, so the writes are
            // flushed while the disk is still open.
            disk->io(DISK_FLUSH, 0, nullptr, 1, done);
            // The integer division gives 1 when the inodes times the ratio cover the volume at
            // least once but less than twice, which leaves room for rounding per group. For 23437
            // blocks of 1 KiB and a ratio of 16384, 1465 to 2929 inodes pass.
            EXPECT_EQ(uint64_t(dst.record_count) * c.bytes_per_inode / (uint64_t(dst.block_count) * v.block), 1u)
                << dst.record_count << " inodes for " << dst.block_count << " blocks";
        } else {
            std::string command = (c.operation == how::copy ? "copy " : "resize ") + shell_quote(image) +
                                  " --first " + std::to_string(c.from_first) + " --count " + std::to_string(sectors);
            // A copy needs a destination file that already exists, since the loop removed the last
            // one. From here on the result is looked for in the target, while image still holds
            // the source for the comparison at the end of the case.
            if (c.operation == how::copy) {
                ASSERT_EQ(run_command("truncate -s " + std::to_string(v.bytes * 2) + " " + shell_quote(target)), 0);
                command += " --dest " + shell_quote(target);
                result_image = target;
            }
            command += " --to-first " + std::to_string(c.to_first) + " --to-count " + std::to_string(to_count);
            if (*c.kind) command += " --kind " + std::string(c.kind);
            const driver_result r = run_driver(command);
            ASSERT_EQ(r.status, 0) << r.json;
            // Without a conversion the driver must report the kind the source had.
            EXPECT_EQ(r.field("kind"), *c.kind ? c.kind : v.kind);
        }
        // The whole new area is cut out, not just the blocks in use, so a file system larger than
        // its area would show up in the check.
        const std::string moved = extract(dir, result_image, c.to_first, to_count, "moved.img");
        std::string check;
        EXPECT_EQ(e2fsck_status(moved, &check), 0) << check;
        // The manifest must match after a conversion too, so gaining or losing the journal may not
        // change anything a mount shows.
        EXPECT_EQ(manifest(moved, &status), before);
        EXPECT_EQ(status, 0);
        if (*c.kind) {
            // An independent opinion on the conversion: blkid tells ext3 from ext2 by the journal
            // in the superblock. -p probes the file itself instead of using the cache, and the
            // expected text ends with the newline blkid prints.
            EXPECT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(moved)),
                      std::string(std::string(c.kind) == "2" ? "ext3" : "ext2") + "\n");
        }
        if (c.operation == how::copy) {
            EXPECT_EQ(md5(extract(dir, image, c.from_first, sectors, "source.img")), md5(volume))
                << "a copy leaves the source as it was";
        }
    }

    // Below the smallest size: refused before anything is written.
    const std::string image = dir / "work.img";
    // Replaces the last case's work image with the untouched volume, so the hash of the whole file
    // can show that the refusal wrote nothing.
    ASSERT_EQ(run_command("cp " + shell_quote(volume) + " " + shell_quote(image)), 0);
    const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count " +
                                       std::to_string(sectors) + " --to-first 0 --to-count " +
                                       std::to_string(smallest * 2 / 3));
    EXPECT_EQ(r.status, 1) << r.json;
    EXPECT_EQ(r.field("message"), "Resize impossible");
    EXPECT_EQ(md5(image), md5(volume)) << "a refused shrink writes nothing";
}

} // namespace

TEST(FsExt2Relocation, Ext2With1KiBBlocksGrowsShrinksMovesCopiesAndConverts) {
    SKIP_UNLESS_E2FSPROGS();
    // A block is 2 sectors here, so 0 to 6 is a move up by 3 blocks and 10 to 6 a move down by 2,
    // both far shorter than the volume and so overlapping it. The volume has 49152 sectors; the
    // odd target of 46875 holds 23437 whole blocks and leaves one sector over.
    run_relocations({"ext2", 1024, 24 * MiB, 5, "3"},
                    {
                        {"grow in place", how::resize, 0, 0, 70000, "", 0},
                        {"shrink to near the smallest size", how::resize, 0, 0, 0, "", 0},
                        {"move up by 3 blocks, overlapping", how::resize, 0, 6, 46875, "", 0},
                        {"move down by 2 blocks, overlapping", how::resize, 10, 6, 46000, "", 0},
                        {"copy to another image", how::copy, 0, 2048, 60000, "", 0},
                        {"ext2 to ext3", how::resize, 0, 0, 46875, "2", 0},
                        {"another inode ratio", how::in_process_ratio, 0, 0, 46875, "", 16384},
                    });
}

TEST(FsExt2Relocation, Ext3With4KiBBlocksMovesShrinksAndConverts) {
    SKIP_UNLESS_E2FSPROGS();
    // A block is 8 sectors here, so 0 to 8 moves up by one block and 24 to 8 down by two. The
    // volume has 122880 sectors, so the conversion to 30000 must also fit the files into about a
    // quarter of the space. 117188 is not a multiple of 8 and ends in half a block.
    run_relocations({"ext3", 4096, 60 * MiB, 7, "2"},
                    {
                        {"move up by 1 block and grow", how::resize, 0, 8, 140000, "", 0},
                        {"move down by 2 blocks", how::resize, 24, 8, 117000, "", 0},
                        {"ext3 to ext2, shrunk", how::resize, 0, 0, 30000, "3", 0},
                        {"copy to another image", how::copy, 0, 0, 117188, "", 0},
                        {"shrink to near the smallest size", how::resize, 0, 0, 0, "", 0},
                    });
}

// Through the disk engine: the ext3 partition of an sfdisk-made disk is grown and moved by the
// planner; the commit carries the files, sfdisk and e2fsck agree.
TEST(FsExt2Relocation, EngineResizesAnExt3PartitionOfAnSfdiskDisk) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img", area = dir / "area.img", root = dir / "root";
    // The same numbers as in the sfdisk script below. The volume is made with exactly count * 512
    // bytes, 20 MiB, so it fills the partition.
    const uint64_t first = 2048, count = 40960;
    ASSERT_TRUE(make_sfdisk_image(image, 64 * MiB, "label: dos\nstart=2048,size=40960,type=83\n"));
    ASSERT_TRUE(make_fragmented(area, "ext3", 1024, count * 512, 11));
    int status = -1;
    const std::string before = manifest(area, &status);
    if (status == 77) GTEST_SKIP() << "this kernel does not mount ext3 images read-only";
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(put_sectors(image, first, area));
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    // The partition is selected by a sector it contains, its start. 90000 sectors fit on the disk,
    // which has 131072.
    write_file(dir / "script", "rate 50000000\n"
                               "execute DA_DISK_NUMBER 1\n"
                               "execute DA_OPERATION_MARK 1\n"
                               "execute DA_SELECT_AT_SECTOR 2048\n"
                               "query DA_FS_KIND\n"
                               "execute DA_SIZE_SECTORS 90000\n"
                               "query DA_NEW_START\nquery DA_NEW_SIZE\n"
                               "execute DA_END_OPERATION 0\n"
                               "commit\n");
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
    ASSERT_EQ(status, 0) << out;
    // 2 is ext3, the same number the driver uses for its kind.
    EXPECT_NE(out.find("{\"query\":\"DA_FS_KIND\",\"value\":2,"), std::string::npos) << out;
    EXPECT_EQ(sfdisk_verify(image), 0);
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image);
    ASSERT_EQ(parts.size(), 1u);
    // The planner may choose a start and size other than those asked for, so the test requires
    // growth and then works with what sfdisk reads from the table.
    EXPECT_GT(parts[0].size, count);
    const std::string moved = extract(dir, image, parts[0].start, parts[0].size, "moved.img");
    std::string check;
    EXPECT_EQ(e2fsck_status(moved, &check), 0) << check;
    // e2fsck ends its report with the volume's total block count. At two sectors per 1 KiB block
    // this shows that the file system itself was grown to fill the partition, and not just the
    // table entry.
    EXPECT_NE(check.find(std::to_string(parts[0].size / 2) + " blocks"), std::string::npos) << check;
    EXPECT_EQ(manifest(moved, &status), before);
}

// Through the disk engine, a move down of a two-group ext3 partition over itself on a disk (a FUSE
// file of ours) that cannot write the first sector the move writes before the partition, found by
// the same commit on a copy whose bytes there are random: the commit fails, the table still gives
// the old start and the ext3 there passes e2fsck -fn with every file as it was.
TEST(FsExt2Relocation, EngineMoveMeetingAnUnwritableSectorLeavesTheExt3PartitionWhole) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_FAILING_FILES();
    temp_dir dir;
    const std::string image = dir / "disk.img", area = dir / "area.img", before = dir / "before.img",
                      trial = dir / "trial.img";
    // The move goes down by 1552 sectors, or 776 blocks, much less than the partition's 32768
    // sectors, so old and new areas overlap. A group of 1 KiB blocks holds 8192 blocks, so these
    // 16384 blocks make two groups.
    const uint64_t first = 34816, count = 32768, to = 33264;
    ASSERT_TRUE(make_sfdisk_image(image, 40 * MiB, "label: dos\nstart=34816,size=32768,type=83\n"));
    ASSERT_TRUE(make_fragmented(area, "ext3", 1024, count * 512, 11));
    int status = -1;
    const std::string files = manifest(area, &status);
    if (status == 77) GTEST_SKIP() << "this kernel does not mount ext3 images read-only";
    ASSERT_EQ(status, 0);
    // Random bytes make the writes visible: a sector of zeros written over zeros would look
    // unchanged when the trial is compared with the copy taken before it.
    ASSERT_TRUE(fill_sectors(image, to, first - to, "/dev/urandom"));
    ASSERT_TRUE(put_sectors(image, first, area));
    // Three equal images: before is the reference, trial is given up to find out where the move
    // writes, and image stays untouched until the run that must fail.
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(before) + " && cp " + shell_quote(image) +
                          " " + shell_quote(trial)),
              0);
    const std::string script = "rate 50000000\n"
                               "execute DA_DISK_NUMBER 1\n"
                               "execute DA_OPERATION_MARK 1\n"
                               "execute DA_SELECT_AT_SECTOR 34816\n"
                               "execute DA_START_SECTOR " + std::to_string(to) + "\n"
                               "execute DA_END_OPERATION 0\n"
                               "commit\n";
    write_file(dir / "script", script);
    ASSERT_TRUE(make_sysroot(dir / "trial-root", plain_entry(trial)));
    const std::string tried = run_da_driver(dir / "trial-root", "run " + shell_quote(dir / "script"), &status);
    // The trial has to succeed, which shows that the later failure comes from the unwritable
    // sector and not from the plan.
    ASSERT_EQ(status, 0) << tried;
    std::vector<sfdisk_partition> parts = sfdisk_partitions(trial);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_LT(parts[0].start, first);
    // Looks only at the gap between the new start and the old one. Sectors from first onwards
    // belong to the old partition and are left out.
    const std::vector<uint64_t> written = first_and_last_changed(before, trial, parts[0].start, first);
    ASSERT_FALSE(written.empty()) << "the move wrote nothing before the partition";

    {
        // The same script on an equal image should reach the sector found in the trial. The block
        // around this ends the failing file's life before the image is read directly below.
        failing_file failing(image, dir / "fuse", {}, {written.front()});
        ASSERT_TRUE(failing.mounted()) << failing.reason();
        ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(failing.path())));
        const std::string out = run_da_driver(dir / "root", "run " + shell_quote(dir / "script"), &status);
        EXPECT_NE(status, 0) << out;
    }
    parts = sfdisk_partitions(image);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].start, first);
    // Cut out at the old start with the old count, because that is where the volume must still be
    // whole after the failed commit.
    const std::string kept = extract(dir, image, first, count, "kept.img");
    std::string check;
    EXPECT_EQ(e2fsck_status(kept, &check), 0) << check;
    EXPECT_EQ(manifest(kept, &status), files);
}

// An ext2 whose inode count was doubled: blkid still names it, e2fsck calls its superblock corrupt
// and the engine does not recognise it, so the partition is carried as raw bytes, which keep their
// size. Asked for a smaller or a larger partition, the engine refuses with its reason instead of
// planning another size, and the commit changes nothing; its own size is still planned, and the
// area carried whole.
TEST(FsExt2Relocation, EngineRefusesSizesAnAreaWhoseFileSystemItDoesNotKnowCannotHave) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("blkid");
    temp_dir dir;
    const std::string image = dir / "disk.img", area = dir / "area.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(image, 32 * MiB, "label: dos\nstart=2048,size=16384,type=83\n"));
    ASSERT_EQ(run_command("truncate -s 8M " + shell_quote(area) + " && mke2fs -q -F -t ext2 -b 1024 -I 128 -O " +
                          "^resize_inode,^dir_index,^ext_attr " + shell_quote(area) + " >/dev/null 2>&1"),
              0);
    // The superblock starts at byte 1024 and its first field is the inode count, a little-endian
    // 32-bit number. Doubling it makes it disagree with the number of groups times the inodes per
    // group, while the magic number stays as it was.
    ASSERT_EQ(run_python("import struct, sys\n"
                         "b = bytearray(open(sys.argv[1], 'rb').read())\n"
                         "struct.pack_into('<I', b, 1024, 2 * struct.unpack_from('<I', b, 1024)[0])\n"
                         "open(sys.argv[1], 'wb').write(b)\n",
                         shell_quote(area)),
              0);
    // This and the next line check the premise: the damage must leave a volume that blkid still
    // names but e2fsck rejects. Otherwise the refusals below would prove nothing about an unknown
    // file system.
    ASSERT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(area)), "ext2\n");
    ASSERT_NE(e2fsck_status(area), 0) << "the oracle does not see the superblock as damaged";
    ASSERT_TRUE(put_sectors(image, 2048, area));
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    const std::string before = md5(image);
    const std::string select = "execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\n"
                               "execute DA_SELECT_AT_SECTOR 2048\nquery DA_FS_KIND\n";
    // One size is half of the area's 16384 sectors, the other larger. 40000 sectors from 2048
    // still fit on the disk of 65536, so the larger size is not refused for want of room.
    for (const char* size : {"8192", "40000"}) {
        SCOPED_TRACE(size);
        write_file(dir / "script", select + "execute DA_SIZE_SECTORS " + size + "\nquery DA_LAST_MESSAGE_CODE\n" +
                                       "execute DA_END_OPERATION 0\ncommit\n");
        int status = -1;
        const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
        // Kind 0 means that the engine recognised no file system in the partition.
        EXPECT_NE(out.find("{\"query\":\"DA_FS_KIND\",\"value\":0,"), std::string::npos) << out;
        // The refusal comes from the size request itself, before the commit. The reason is then
        // read separately through DA_LAST_MESSAGE_CODE.
        EXPECT_NE(out.find("{\"execute\":\"DA_SIZE_SECTORS\",\"argument\":" + std::string(size) +
                           ",\"result\":0,\"error\":15}"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("{\"query\":\"DA_LAST_MESSAGE_CODE\",\"value\":8,"), std::string::npos) << out;
        // The commit still succeeds, since the refused request left nothing to carry out.
        EXPECT_NE(out.find("{\"commit\":true,\"error\":0}"), std::string::npos) << out;
        const std::vector<sfdisk_partition> parts = sfdisk_partitions(image);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].start, 2048u);
        EXPECT_EQ(parts[0].size, 16384u);
        // Hashes the whole disk, table included. It also ensures that the second size starts from
        // the same disk as the first.
        EXPECT_EQ(md5(image), before) << "the refused resize wrote to the disk";
    }

    write_file(dir / "script", select + "execute DA_SIZE_SECTORS 16384\nexecute DA_END_OPERATION 0\ncommit\n");
    int status = -1;
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image);
    ASSERT_EQ(parts.size(), 1u);
    // The planned partition may come out larger than asked, so the size is a lower bound, and the
    // next line compares just the 16384 sectors that held the area, wherever the partition now
    // starts.
    EXPECT_GE(parts[0].size, 16384u) << out;
    EXPECT_EQ(md5(extract(dir, image, parts[0].start, 16384, "carried.img")), md5(area)) << "carried whole";
}

// A volume listing bad blocks is not moved (a bad block cannot be read to be carried): refused
// before anything is written, also when the move would only grow it.
TEST(FsExt2Relocation, VolumeWithBadBlocksIsRefusedWithNothingWritten) {
    SKIP_UNLESS_E2FSPROGS();
    temp_dir dir;
    const std::string image = dir / "vol.img", list = dir / "bad.txt", copy = dir / "copy.img";
    // Block numbers, one to a line, as mke2fs -l reads them. All lie within the 20480 blocks of
    // the 20 MiB volume.
    write_file(list, "3000\n3001\n5000\n");
    // The file is extended to 30 MiB after mke2fs, so the file system stays at 20 MiB with free
    // space behind it for the larger target. The copy is taken last, to match the image as the
    // driver finds it.
    ASSERT_EQ(run_command("truncate -s 20M " + shell_quote(image) + " && mke2fs -q -F -t ext2 -I 128 -b 1024 -O " +
                          "^dir_index,^resize_inode -l " + shell_quote(list) + " " + shell_quote(image) +
                          " >/dev/null 2>&1 && truncate -s 30M " + shell_quote(image) + " && cp " +
                          shell_quote(image) + " " + shell_quote(copy)),
              0);
    // Everything else about this request is possible: 8 sectors are 4 whole blocks, 50000 sectors
    // are more than the present 40960, and the new area ends at 50008 of the file's 61440. That
    // leaves the bad blocks as the reason for the refusal.
    const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count 40960 --to-first 8 " +
                                       "--to-count 50000");
    EXPECT_EQ(r.status, 1) << r.json;
    EXPECT_EQ(r.field("message"), "Resize impossible");
    EXPECT_EQ(md5(image), md5(copy));
}
