// The ext2/ext3 check's verdicts against e2fsck's: small volumes made by mke2fs, each given one fault
// (or one healthy oddity) with debugfs or a byte patch. Whatever e2fsck -fn finds damaged, the check
// must not call clean; whatever e2fsck accepts, the check must not call damaged. Volumes of the
// format the engine does not write (large blocks, bigalloc, ext4 features, pending orphans) are
// recognised, named as blkid names them and refused for writing with their reason, unchanged.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// debugfs -w with one command a line.
bool debugfs_write(const std::string& image, const std::string& commands) {
    return run_command("debugfs -w -f - " + shell_quote(image) + " >/dev/null 2>&1 <<'EOF'\n" + commands + "EOF") == 0;
}

int e2fsck_status(const std::string& image, const std::string& options, std::string* output = nullptr) {
    int status = -1;
    const std::string out = command_output("e2fsck " + options + " " + shell_quote(image) + " 2>&1", &status);
    if (output) *output = out;
    return status;
}

// The small volume every fault is made in: 1 KiB blocks, the features the engine writes, a
// directory d with two files, a file f of 5 blocks, a file long of 300 blocks (through single and
// double indirect blocks), a file sparse whose only block is its block 600, a FIFO and a character
// device. Extra mke2fs options (a group size) follow the features.
bool make_verdict_volume(const std::string& image, const std::string& dir, const std::string& features,
                         const std::string& options = "") {
    write_file(dir + "/five", std::string(5000, 'v'));
    write_file(dir + "/small", "hello");
    write_file(dir + "/long", std::string(300 * 1024, 'l'));
    const std::string sparse = shell_quote(dir + "/sparse");
    if (run_command("rm -f " + sparse + " && truncate -s 600K " + sparse + " && printf end >>" + sparse) != 0)
        return false;
    return run_command("rm -f " + shell_quote(image) + " && truncate -s 4M " + shell_quote(image) +
                       " && mke2fs -q -F -t ext2 -b 1024 -I 128 " + options + " -O " + features + " " +
                       shell_quote(image) + " >/dev/null 2>&1") == 0 &&
           debugfs_write(image, "mkdir d\nwrite " + dir + "/small d/x\nwrite " + dir + "/small d/yy\nwrite " + dir +
                                    "/five f\nwrite " + dir + "/long long\nwrite " + dir +
                                    "/sparse sparse\nmknod fifo p\nmknod cdev c 1 3\n");
}

// Python that clears the last bit of group 0's inode or block bitmap block, a padding bit past the
// group's inodes or blocks. Arguments: image, "inode" or "block".
const char* const bitmap_padding_patch = R"(import struct, sys
image, which = sys.argv[1], sys.argv[2]
b = bytearray(open(image, 'rb').read())
block_size = 1024 << struct.unpack_from('<I', b, 1024 + 24)[0]
descriptors = (2 if block_size == 1024 else 1) * block_size
bitmap = struct.unpack_from('<I', b, descriptors + (4 if which == 'inode' else 0))[0]
b[bitmap * block_size + block_size - 1] &= 0x7F
open(image, 'wb').write(b)
)";

// Python that patches the first data block of a directory: entry NAME gets the new name (of the
// same length), the file-type byte, or ("+N") byte N right after its name. Arguments: image,
// directory block, name, new name, type or "+N".
const char* const entry_patch = R"(import struct, sys
image, block, name, value = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4]
b = bytearray(open(image, 'rb').read())
o = block * 1024
p = o
while p < o + 1024:
    number, record, length = struct.unpack_from('<IHB', b, p)
    if number and b[p + 8:p + 8 + length] == name:
        if value.startswith('+'):
            b[p + 8 + length] = int(value[1:])
        elif value.isdigit():
            b[p + 7] = int(value)
        else:
            assert len(value) == length
            b[p + 8:p + 8 + length] = value.encode()
        break
    p += record
else:
    sys.exit('no entry ' + sys.argv[3])
open(image, 'wb').write(b)
)";

std::string first_block(const std::string& image, const std::string& path) {
    const std::string out =
        command_output("debugfs -R " + shell_quote("bmap " + path + " 0") + " " + shell_quote(image) + " 2>/dev/null");
    return std::to_string(std::stoul("0" + out.substr(0, out.find_first_not_of("0123456789"))));
}

bool patch_entry(const std::string& image, const std::string& directory, const std::string& name,
                 const std::string& value) {
    return run_python(entry_patch, shell_quote(image) + " " + first_block(image, directory) + " " + shell_quote(name) +
                                       " " + shell_quote(value)) == 0;
}

// One fault: debugfs commands and entry patches (directory, name, new name or type byte).
struct entry_change {
    const char* directory;
    const char* name;
    const char* value;
};

struct verdict_case {
    const char* name;
    const char* debugfs;
    std::vector<entry_change> entries;
    bool damaged;        // e2fsck -fn finds something to mend
    const char* message; // the check's, null for success
    uint32_t problems;   // the check's problem flags
    const char* features = "^resize_inode,^dir_index,^ext_attr,^large_file";
    const char* padding = nullptr; // the bitmap ("inode" or "block") whose padding bit is cleared
    const char* options = "";      // more mke2fs options
};

// The features of the volumes made by default, and of volumes that may hold files of 2 GiB and
// more or attribute blocks.
constexpr const char* plain_features = "^resize_inode,^dir_index,^ext_attr,^large_file";
constexpr const char* large_file_features = "^resize_inode,^dir_index,^ext_attr";
constexpr const char* attribute_features = "^resize_inode,^dir_index,^large_file";

const verdict_case verdict_cases[] = {
    {"healthy as made", "", {}, false, nullptr, 0},
    // The bad-block inode's pointers count whatever its blocks count says.
    {"bad-block inode points past the end", "sif <1> block[0] 99999\nsif <1> block[IND] 88888\n", {}, true,
     "I-node corrupted", 0},
    {"bad-block inode lists a block it does not count", "sif <1> block[0] 500\n", {}, true, "Invalid block list", 0},
    // Other reserved inodes without blocks keep whatever their pointers hold, as e2fsck lets them.
    {"unused reserved inode with stale pointers", "sif <6> block[0] 99999\nsif <10> block[IND] 500\n", {}, false,
     nullptr, 0},
    // "." and ".." entries past the first two, naming files.
    {"second . and .. entries", "", {{"/d", "x", "."}, {"/d", "yy", ".."}}, true, "Directory corrupted", 0},
    // "." and ".." end with a NUL; other names need none.
    {". entry without its NUL", "", {{"/d", ".", "+120"}}, true, "Directory corrupted", 0},
    {".. entry without its NUL", "", {{"/", "..", "+1"}}, true, "Directory corrupted", 0},
    {"name followed by a byte", "", {{"/d", "x", "+120"}}, false, nullptr, 0},
    // File-type bytes: checked against an inode scanned later (the file) and earlier (the root).
    {"file entry typed as a directory", "", {{"/", "f", "2"}}, true, "Directory corrupted", 0},
    {"FIFO entry typed as a file", "", {{"/", "fifo", "1"}}, true, "Directory corrupted", 0},
    {".. entry typed as a file", "", {{"/d", "..", "1"}}, true, "Directory corrupted", 0},
    {"type byte beyond the types", "", {{"/", "f", "8"}}, true, "Directory corrupted", 0},
    {"type byte not told", "", {{"/", "f", "0"}}, false, nullptr, 0},
    {"type byte without the file-type feature", "", {{"/", "f", "1"}}, true, "Directory corrupted", 0,
     "^resize_inode,^dir_index,^ext_attr,^large_file,^filetype"},
    // Special files: no blocks, no size, no flags of other kinds of inode.
    {"immutable FIFO with a pointer past the device number", "sif fifo flags 0x10\nsif fifo block[5] 7\n", {}, true,
     "I-node corrupted", 0},
    {"append-only device with an indirect pointer", "sif cdev flags 0x20\nsif cdev block[IND] 7\n", {}, true,
     "I-node corrupted", 0},
    {"device with the extents flag", "sif cdev flags 0x80000\n", {}, true, "I-node corrupted", 0},
    {"FIFO that counts a block", "sif fifo block[0] 100\nsif fifo blocks 2\n", {}, true, "Invalid block list", 0},
    {"device with a size", "sif cdev size 5\n", {}, true, "Invalid file size", 0},
    {"immutable FIFO", "sif fifo flags 0x10\n", {}, false, nullptr, 0},
    {"device number in the first pointers", "sif cdev block[1] 0x0103\nsif cdev flags 0x20\n", {}, false, nullptr, 0},
    // A regular file's size against its last block (5 blocks, 0 to 4).
    {"file size far below its last block", "sif f size 2048\n", {}, true, "Invalid file size", 0},
    {"file size one byte short of its last block", "sif f size 4095\n", {}, true, "Invalid file size", 0},
    {"file size ending where its last block starts", "sif f size 4096\n", {}, false, nullptr, 0},
    {"file size past its blocks", "sif f size 100000\n", {}, false, nullptr, 0},
    // ... and against what its pointers can reach: (12 + 256 + 256^2 + 256^3) blocks of 1 KiB.
    {"file size in the high word beyond its pointers", "sif f size 17592186054568\n", {}, true,
     "Invalid file size", 0, large_file_features},
    {"file size one byte beyond its pointers", "sif f size 17247252481\n", {}, true, "Invalid file size", 0,
     large_file_features},
    {"file size as far as its pointers reach", "sif f size 17247252480\n", {}, false, nullptr, 0,
     large_file_features},
    {"file of 5 GiB, sparse", "sif f size 5368709120\n", {}, false, nullptr, 0, large_file_features},
    // A size of 2 GiB and more needs the large-file feature.
    {"file of 2 GiB without the large-file feature", "sif f size 2147483648\n", {}, true, "Invalid file size",
     0},
    {"file one byte short of 2 GiB without the large-file feature", "sif f size 2147483647\n", {}, false,
     nullptr, 0},
    // The same rules for files mapped through indirect blocks: long's last block is its block 299,
    // sparse's only one its block 600.
    {"indirect file's size one byte short of its last block", "sif long size 306175\n", {}, true,
     "Invalid file size", 0},
    {"indirect file's size ending where its last block starts", "sif long size 306176\n", {}, false, nullptr,
     0},
    {"indirect file's size in the high word beyond its pointers", "sif long size 17592186054568\n", {}, true,
     "Invalid file size", 0, large_file_features},
    {"indirect file of 4 GiB and a block", "sif long size 4294968320\n", {}, false, nullptr, 0,
     large_file_features},
    {"sparse file's size one byte short of its only block", "sif sparse size 614399\n", {}, true,
     "Invalid file size", 0},
    {"sparse file's size ending where its only block starts", "sif sparse size 614400\n", {}, false, nullptr,
     0},
    {"sparse file of 16 GiB", "sif sparse size 17179869184\n", {}, false, nullptr, 0, large_file_features},
    // The high half of the attribute block's number, which needs 64-bit block numbers; the journal's
    // word is not read.
    {"attribute block's high half on a file", "sif f file_acl 0x100000000\n", {}, true, "I-node corrupted",
     0},
    {"attribute block's high half on the root", "sif <2> file_acl 0x100000000\n", {}, true,
     "I-node corrupted", 0},
    {"attribute block's high half on a FIFO", "sif fifo file_acl 0x100000000\n", {}, true,
     "I-node corrupted", 0},
    {"attribute block's high half on a directory", "sif d file_acl 0x100000000\n", {}, true,
     "I-node corrupted", 0, attribute_features},
    // Reserved inodes: e2fsck's rules for each.
    {"reserved inode with an attribute block", "ea_set <6> user.x y\n", {}, false, nullptr, 0,
     attribute_features},
    {"reserved inode's attribute block it does not count", "sif <7> file_acl 1234\n", {}, true,
     "Invalid block list", 0, attribute_features},
    {"reserved inode's attribute block past the end", "sif <6> file_acl 99999\n", {}, false, nullptr, 0,
     attribute_features},
    {"reserved inode's attribute word without the attribute feature", "sif <7> file_acl 1234\n", {}, false,
     nullptr, 0},
    {"reserved inode without a mode that counts its pointers",
     "sif <6> block[0] 1500\nsif <6> blocks 2\nsetb 1500\n", {}, true, "Invalid block list", 0},
    {"bad-block inode with an attribute word", "sif <1> file_acl 1234\n", {}, true, "I-node corrupted", 0},
    {"bad-block inode with an owner", "sif <1> uid 5\n", {}, true, "I-node corrupted", 0},
    {"quota inode with a block pointer", "sif <3> block[0] 1234\n", {}, true, "I-node corrupted", 0},
    {"resize inode as a regular file", "sif <7> mode 0100644\n", {}, false, nullptr, 0},
    {"boot loader inode as a directory", "sif <5> mode 040755\n", {}, true, "I-node corrupted", 0},
    {"boot loader inode as a regular file", "sif <5> mode 0100644\n", {}, false, nullptr, 0},
    {"quota inode with a mode", "sif <4> mode 01\n", {}, false, nullptr, 0},
    {"journal inode of a volume without a journal with a block pointer", "sif <8> block[0] 1234\n", {}, true,
     "I-node corrupted", 0},
    {"journal inode of a volume without a journal with a size", "sif <8> size 99999999999999\n", {}, false,
     nullptr, 0},
    // A reserved inode's size is held to what pointers can reach, even without a mode.
    {"reserved inode's size beyond what pointers reach", "sif <9> size 68719476736\n", {}, true,
     "Invalid file size", 0},
    {"reserved inode's size within reach", "sif <6> size 5000\n", {}, false, nullptr, 0},
    // A deletion time below the inode count is an orphan-list link, and no orphan list is pending.
    {"reserved inode with an orphan link", "sif <9> dtime 32\n", {}, true, "I-node corrupted", 0},
    {"unused inode with an orphan link", "sif <100> dtime 5\n", {}, true, "I-node corrupted", 0},
    {"unused inode deleted at a time", "sif <100> dtime 1700000000\n", {}, false, nullptr, 0},
    // Group descriptors whose counts disagree with the bitmaps: a problem, not a failure.
    {"group free-block count", "set_bg 0 free_blocks_count 200\n", {}, true, nullptr, 0x20},
    {"group free-inode count", "set_bg 0 free_inodes_count 3\n", {}, true, nullptr, 0x20},
    {"group directory count", "set_bg 0 used_dirs_count 9\n", {}, true, nullptr, 0x20},
    // So are bitmap bits past the group's inodes or blocks that are not set.
    {"inode bitmap padding", "", {}, true, nullptr, 0x40, plain_features, "inode"},
    {"block bitmap padding", "", {}, true, nullptr, 0x40, plain_features, "block", "-g 4096"},
    {"healthy with groups of half a bitmap", "", {}, false, nullptr, 0, plain_features, nullptr, "-g 4096"},
    // The superblock's totals are counted anew by e2fsck and the check alike.
    // A symbolic link with a size in the high word is a damaged link (problem 0x10), as one of size 0.
    {"symbolic link with a size in the high word", "symlink s d/x\nsif s size 0x100000003\n", {}, true, nullptr,
     0x10},
    {"symbolic link as made", "symlink s d/x\n", {}, false, nullptr, 0},
    {"superblock free counts", "ssv free_blocks_count 100\nssv free_inodes_count 100\n", {}, false, nullptr, 0},
    // Flags of ext4's B-tree directories (on a volume without them, or on no directory), extent
    // trees and inline data: e2fsck weighs each where it walks the inode's pointers.
    {"directory with the index flag", "sif d flags 0x1000\n", {}, true, "I-node corrupted", 0},
    {"root with the index flag", "sif <2> flags 0x1000\n", {}, true, "I-node corrupted", 0},
    {"file with the index flag", "sif f flags 0x1000\n", {}, true, "I-node corrupted", 0},
    {"symbolic link with the index flag", "symlink s d/x\nsif s flags 0x1000\n", {}, true, "I-node corrupted", 0},
    {"unused reserved inode with the index flag", "sif <6> flags 0x1000\n", {}, true, "I-node corrupted", 0},
    {"bad-block inode with the index flag", "sif <1> flags 0x1000\n", {}, false, nullptr, 0},
    {"quota inode with the index flag", "sif <3> flags 0x1000\n", {}, false, nullptr, 0},
    {"directory with the extents flag", "sif d flags 0x80000\n", {}, true, "I-node corrupted", 0},
    {"root with the extents flag", "sif <2> flags 0x80000\n", {}, true, "I-node corrupted", 0},
    {"file with the extents flag", "sif long flags 0x80000\n", {}, true, "I-node corrupted", 0},
    {"symbolic link with the extents flag", "symlink s d/x\nsif s flags 0x80000\n", {}, true, "I-node corrupted",
     0},
    {"bad-block inode with the extents flag", "sif <1> flags 0x80000\n", {}, true, "I-node corrupted", 0},
    {"journal inode of a volume without a journal with the extents flag", "sif <8> flags 0x80000\n", {}, true,
     "I-node corrupted", 0},
    {"unused reserved inode with the extents flag", "sif <6> flags 0x80000\n", {}, false, nullptr, 0},
    {"unused inode with the extents flag", "sif <100> flags 0x80000\n", {}, false, nullptr, 0},
    {"directory with the inline-data flag", "sif d flags 0x10000000\n", {}, true, "I-node corrupted", 0},
    {"root with the inline-data flag", "sif <2> flags 0x10000000\n", {}, true, "I-node corrupted", 0},
    {"file with the inline-data flag", "sif f flags 0x10000000\n", {}, true, "I-node corrupted", 0},
    {"symbolic link with the inline-data flag", "symlink s d/x\nsif s flags 0x10000000\n", {}, true,
     "I-node corrupted", 0},
    {"unused reserved inode with the inline-data flag", "sif <5> flags 0x10000000\n", {}, false, nullptr, 0},
    {"unused inode with the inline-data flag", "sif <100> flags 0x10000000\n", {}, false, nullptr, 0},
};

} // namespace

TEST(FsExt2Verdicts, TheCheckCallsCleanWhatE2fsckCallsClean) {
    SKIP_UNLESS_E2FSPROGS();
    temp_dir dir;
    for (const verdict_case& c : verdict_cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "vol.img";
        ASSERT_TRUE(make_verdict_volume(image, dir.path(), c.features, c.options));
        if (*c.debugfs) {
            ASSERT_TRUE(debugfs_write(image, c.debugfs));
        }
        if (c.padding) {
            ASSERT_EQ(run_python(bitmap_padding_patch, shell_quote(image) + " " + c.padding), 0);
        }
        for (const entry_change& e : c.entries)
            ASSERT_TRUE(patch_entry(image, e.directory, e.name, e.value)) << e.name;
        std::string fsck;
        const int status = e2fsck_status(image, "-fn", &fsck);
        ASSERT_EQ(status != 0, c.damaged) << "the oracle does not see the case as meant:\n" << fsck;

        const std::string before = read_file(image);
        const driver_result k = run_driver("check " + shell_quote(image) + " --first 0");
        EXPECT_EQ(k.field("message"), c.message ? c.message : "null") << k.json;
        EXPECT_EQ(k.status, c.message ? 1 : 0) << k.json;
        EXPECT_EQ(k.field("problems"), std::to_string(c.problems)) << k.json;
        EXPECT_EQ(k.field("kind"), "3") << k.json;
        // Damage is never called clean: a failure or a problem flag.
        if (c.damaged) {
            EXPECT_TRUE(c.message || c.problems) << "the table calls a damaged volume clean";
        }
        EXPECT_TRUE(read_file(image) == before) << "the check wrote";
    }
}

// Group-count and bitmap-padding problems do not stand in the way of a resize, which writes the
// counts and the bitmaps anew.
TEST(FsExt2Verdicts, AResizeMendsWrongGroupCountsAndBitmapPadding) {
    SKIP_UNLESS_E2FSPROGS();
    temp_dir dir;
    const std::string image = dir / "vol.img";
    ASSERT_TRUE(make_verdict_volume(image, dir.path(), "^resize_inode,^dir_index,^ext_attr,^large_file"));
    ASSERT_TRUE(debugfs_write(image, "set_bg 0 free_blocks_count 200\nset_bg 0 used_dirs_count 9\n"));
    ASSERT_EQ(run_python(bitmap_padding_patch, shell_quote(image) + " inode"), 0);
    ASSERT_NE(e2fsck_status(image, "-fn"), 0);
    const driver_result before = run_driver("check " + shell_quote(image) + " --first 0");
    ASSERT_EQ(before.status, 0) << before.json;
    EXPECT_EQ(before.field("problems"), "96") << before.json;
    const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count 8192 --to-first 0 --to-count 7000");
    ASSERT_EQ(r.status, 0) << r.json;
    EXPECT_EQ(r.field("problems"), "0") << r.json;
    std::string fsck;
    EXPECT_EQ(e2fsck_status(image, "-fn", &fsck), 0) << fsck;
    const driver_result k = run_driver("check " + shell_quote(image) + " --first 0");
    EXPECT_EQ(k.status, 0) << k.json;
    EXPECT_EQ(k.field("problems"), "0") << k.json;
}

namespace {

// blkid's low-level probe of the image's type, "" when it finds none.
std::string blkid_type(const std::string& image) {
    return command_output("blkid -p -s TYPE -o value " + shell_quote(image) + " 2>/dev/null | tr -d '\\n'");
}

std::string dumped_field(const std::string& image, const std::string& field) {
    const std::string dump = command_output("dumpe2fs -h " + shell_quote(image) + " 2>/dev/null");
    std::smatch m;
    return std::regex_search(dump, m, std::regex(field + ":\\s+(\\d+)")) ? m[1].str() : "<missing>";
}

// Everything that writes refuses with the message and leaves the volume as it was.
void expect_writes_refused(const std::string& image, const std::string& dir, uint64_t sectors,
                           const std::string& message) {
    const std::string pristine = dir + "/pristine.img", copy = dir + "/copy.img";
    const std::string bytes = std::to_string(sectors * 512);
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(pristine) + " && rm -f " + shell_quote(copy) +
                          " && truncate -s " + bytes + " " + shell_quote(copy)),
              0);
    const std::string area = shell_quote(image) + " --first 0";
    const std::string count = std::to_string(sectors);
    for (const std::string& write :
         {"label " + area + " --label OTHER", "resize " + area + " --count " + count + " --to-first 0 --to-count " +
                                                  std::to_string(sectors - 64),
          "copy " + area + " --count " + count + " --dest " + shell_quote(copy) + " --to-first 0 --to-count " + count}) {
        SCOPED_TRACE(write);
        const driver_result w = run_driver(write);
        EXPECT_EQ(w.status, 1) << w.json;
        EXPECT_EQ(w.field("message"), message) << w.json;
    }
    EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(pristine)), 0) << "the volume was written";
    EXPECT_EQ(run_command("cmp -s -n " + bytes + " " + shell_quote(copy) + " /dev/zero"), 0)
        << "the copy wrote its destination";
}

struct read_only_case {
    const char* name;
    const char* mke2fs; // options after -q -F
    uint64_t mib;
    const char* kind;      // what the engine calls it
    const char* kind_name; // what it is shown as: blkid's type
};

// Healthy volumes of the format that the engine reads but does not write.
const read_only_case read_only_cases[] = {
    {"ext2 with 8 KiB blocks", "-t ext2 -b 8192", 16, "3", "ext2"},
    {"ext2 with 16 KiB blocks", "-t ext2 -b 16384", 16, "3", "ext2"},
    {"ext2 with 64 KiB blocks", "-t ext2 -b 65536", 32, "3", "ext2"},
    {"ext4 with bigalloc", "-t ext4 -O bigalloc -C 16384", 64, "2", "ext4"},
    {"ext4 with 4 KiB bigalloc clusters of 64 KiB", "-t ext4 -b 4096 -O bigalloc -C 65536", 64, "2", "ext4"},
    {"ext4", "-t ext4", 32, "2", "ext4"},
    {"ext4 without a journal", "-t ext4 -O ^has_journal", 32, "3", "ext4"},
    {"ext3 of today", "-t ext3", 32, "2", "ext3"},
    {"ext2 of today", "-t ext2", 32, "3", "ext2"},
};

} // namespace

TEST(FsExt2Verdicts, VolumesTheEngineDoesNotWriteAreNamedAndRefused) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("dumpe2fs");
    temp_dir dir;
    for (const read_only_case& c : read_only_cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "vol.img";
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(c.mib) + "M " +
                              shell_quote(image) + " && mke2fs -q -F " + c.mke2fs + " -L READONLY " +
                              shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        std::string fsck;
        ASSERT_EQ(e2fsck_status(image, "-fn", &fsck), 0) << fsck;
        ASSERT_EQ(blkid_type(image), c.kind_name);
        for (const char* operation : {"analyse", "check"}) {
            SCOPED_TRACE(operation);
            const driver_result a = run_driver(std::string(operation) + " " + shell_quote(image) + " --first 0");
            EXPECT_EQ(a.status, 1) << a.json;
            EXPECT_EQ(a.field("message"), "Unsupported FS version") << a.json;
            EXPECT_EQ(a.field("kind"), c.kind) << a.json;
            EXPECT_EQ(a.field("kind_name"), c.kind_name) << a.json;
            EXPECT_EQ(a.field("label"), "READONLY") << a.json;
            EXPECT_EQ(std::to_string(std::stoull(a.field("block_size")) * 512), dumped_field(image, "Block size"))
                << a.json;
            EXPECT_EQ(a.field("block_count"), dumped_field(image, "Block count")) << a.json;
            EXPECT_EQ(a.field("free_blocks"), dumped_field(image, "Free blocks")) << a.json;
        }
        expect_writes_refused(image, dir.path(), c.mib << 11, "Unsupported FS version");
    }
}

// An unclean shutdown's orphan list (files unlinked while open, a truncate cut short): e2fsck -p
// releases it without a word of damage; the engine says the volume was not cleanly unmounted and
// writes nothing until that recovery has run, after which the volume checks clean.
TEST(FsExt2Verdicts, APendingOrphanListIsNoDamageButStopsWriting) {
    SKIP_UNLESS_E2FSPROGS();
    struct orphan_case {
        const char* name;
        const char* type;
        const char* kind;
        const char* debugfs;
    };
    const orphan_case cases[] = {
        {"one orphan, unlinked", "ext2", "3", "unlink f\nsif <15> links_count 0\nssv last_orphan 15\n"},
        {"a chain of two", "ext3", "2",
         "unlink f\nsif <15> links_count 0\nunlink d/x\nsif <13> links_count 0\nsif <15> dtime 13\n"
         "ssv last_orphan 15\n"},
        {"a linked file cut short in a truncate", "ext2", "3", "ssv last_orphan 15\n"},
    };
    for (const orphan_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "vol.img", recovered = dir / "recovered.img";
        write_file(dir / "five", std::string(5000, 'v'));
        write_file(dir / "small", "hello");
        ASSERT_EQ(run_command("truncate -s 8M " + shell_quote(image) + " && mke2fs -q -F -t " + c.type +
                              " -b 1024 -I 128 -O ^resize_inode,^dir_index,^ext_attr,^large_file -L ORPHANS " +
                              shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        ASSERT_TRUE(debugfs_write(image, "mkdir d\nwrite " + dir / "small" + " d/x\nwrite " + dir / "small" +
                                             " d/yy\nwrite " + dir / "five" + " f\n"));
        ASSERT_EQ(command_output("debugfs -R 'ls -l /' " + shell_quote(image) + " 2>/dev/null | grep -c ' f$'"), "1\n");
        ASSERT_TRUE(debugfs_write(image, c.debugfs));
        // The oracle: recovery on a copy releases the orphans and ends clean.
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(recovered)), 0);
        std::string fsck;
        ASSERT_EQ(e2fsck_status(recovered, "-p", &fsck), 0) << fsck;

        const driver_result k = run_driver("check " + shell_quote(image) + " --first 0");
        EXPECT_EQ(k.status, 1) << k.json;
        EXPECT_EQ(k.field("message"), "File system was not cleanly unmounted") << k.json;
        EXPECT_EQ(k.field("code"), "36") << k.json;
        EXPECT_EQ(k.field("kind"), c.kind) << k.json;
        EXPECT_EQ(k.field("label"), "ORPHANS") << k.json;
        expect_writes_refused(image, dir.path(), 16384, "File system was not cleanly unmounted");

        const driver_result after = run_driver("check " + shell_quote(recovered) + " --first 0");
        EXPECT_EQ(after.status, 0) << after.json;
        EXPECT_EQ(after.field("problems"), "0") << after.json;
    }
}
