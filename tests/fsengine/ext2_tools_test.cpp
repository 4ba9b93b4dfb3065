// fs-driver on ext2 and ext3 volumes against e2fsprogs: volumes made by mke2fs and debugfs are
// analysed as dumpe2fs describes them and checked as e2fsck finds them; damage made with debugfs
// gives the message that names it; our own volumes pass e2fsck, carry files written and read back by
// debugfs, and their labels read back with e2label.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {


std::string fixtures() {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/fsengine/ext2_fixtures.py");
}

// mke2fs with 128-byte inodes and the supported features, populated from the tree of seed (or
// empty for seed "-").
bool make_volume(const std::string& image, const std::string& type, uint32_t block, uint64_t bytes,
                 const std::string& seed, const std::string& label = "") {
    return run_command(fixtures() + " make " + shell_quote(image) + " " + type + " " + std::to_string(block) + " " +
                       std::to_string(bytes) + " " + seed + (label.empty() ? "" : " " + shell_quote(label))) == 0;
}

// dumpe2fs -h as a map from field name to value.
std::map<std::string, std::string> dumpe2fs(const std::string& image) {
    std::map<std::string, std::string> fields;
    std::istringstream in(command_output("dumpe2fs -h " + shell_quote(image) + " 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
            ++v;
        fields[line.substr(0, colon)] = line.substr(v);
    }
    return fields;
}

// e2fsck -fnv: its exit status and the counts it prints ("regular files", "directories" ...).
struct e2fsck_result {
    int status = -1;
    std::string output;
    std::string count(const std::string& what) const {
        std::smatch m;
        if (!std::regex_search(output, m, std::regex("\\n\\s*([0-9]+) " + what + "\\n"))) return "<missing>";
        return m[1].str();
    }
};

e2fsck_result e2fsck(const std::string& image) {
    e2fsck_result r;
    r.output = command_output("e2fsck -fnv " + shell_quote(image) + " 2>&1", &r.status);
    return r;
}

std::string hex_uuid(std::string uuid) {
    uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
    return uuid;
}

std::string area(const std::string& image) {
    return shell_quote(image) + " --first 0";
}

struct volume_case {
    const char* type;
    uint32_t block;
    uint64_t bytes;
    const char* label;
};

const volume_case populated_volumes[] = {
    {"ext2", 1024, 24 * MiB, "one-k"},       {"ext2", 2048, 20 * MiB, ""},
    {"ext2", 4096, 40 * MiB, "four-k-volume16"}, {"ext3", 1024, 20 * MiB, "journal"},
    {"ext3", 2048, 24 * MiB, ""},             {"ext3", 4096, 160 * MiB, "big-groups"},
};

} // namespace

// Analysis and check of populated volumes agree with dumpe2fs and e2fsck.
TEST(FsExt2Tools, PopulatedVolumesAnalyseAndCheckAsE2fsprogsSee) {
    SKIP_UNLESS_E2FSPROGS();
    int seed = 11;
    for (const volume_case& c : populated_volumes) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.block));
        temp_dir dir;
        const std::string image = dir / "vol.img";
        ASSERT_TRUE(make_volume(image, c.type, c.block, c.bytes, std::to_string(seed++), c.label));
        const e2fsck_result fsck = e2fsck(image);
        ASSERT_EQ(fsck.status, 0) << fsck.output;
        auto dump = dumpe2fs(image);
        const std::string sum_before = command_output("md5sum < " + shell_quote(image));
        const std::string kind = std::string(c.type) == "ext3" ? "2" : "3";

        const driver_result a = run_driver("analyse " + area(image) + " --kind " + kind);
        ASSERT_EQ(a.status, 0) << a.json;
        EXPECT_EQ(a.field("kind"), kind);
        EXPECT_EQ(a.field("block_size"), std::to_string(c.block / 512));
        EXPECT_EQ(a.field("block_count"), dump["Block count"]);
        EXPECT_EQ(a.field("free_blocks"), dump["Free blocks"]);
        EXPECT_EQ(a.field("record_count"), dump["Inode count"]);
        EXPECT_EQ(a.field("free_records"), dump["Free inodes"]);
        EXPECT_EQ(a.field("label"), c.label);
        EXPECT_EQ(a.field("volume_id"), hex_uuid(dump["Filesystem UUID"]));
        EXPECT_EQ(a.field("fs_size"), std::to_string(std::stoull(dump["Block count"]) * c.block / 512));
        if (kind == "2") {
            const std::string bytes = command_output("debugfs -R 'stat <8>' " + shell_quote(image) +
                                                     " 2>/dev/null | sed -n 's/.*Size: \\([0-9]*\\).*/\\1/p' | head -1");
            EXPECT_EQ(std::to_string(std::stoull(a.field("journal_size")) * c.block) + "\n", bytes);
        }

        // Probing finds the same kind.
        EXPECT_EQ(run_driver("analyse " + area(image)).field("kind"), kind);

        const driver_result k = run_driver("check " + area(image) + " --kind " + kind);
        ASSERT_EQ(k.status, 0) << k.json;
        EXPECT_EQ(k.field("checked"), "1");
        EXPECT_EQ(k.field("free_blocks"), dump["Free blocks"]);
        EXPECT_EQ(k.field("free_records"), dump["Free inodes"]);
        EXPECT_EQ(k.field("file_count"), fsck.count("regular files"));
        EXPECT_EQ(k.field("directory_count"), fsck.count("directories"));
        EXPECT_EQ(k.field("bad_blocks"), "0");
        const uint64_t smallest = std::stoull(k.field("minimum_size_sectors"));
        EXPECT_GT(smallest, 0u);
        EXPECT_LE(smallest, std::stoull(k.field("fs_size")));

        // Neither step wrote anything.
        EXPECT_EQ(command_output("md5sum < " + shell_quote(image)), sum_before) << "the analysis or the check wrote";
    }
}

// mke2fs -l with a bad-block list long enough for an indirect block, and with bad blocks in a
// backup superblock copy: a valid volume that the check must accept.
TEST(FsExt2Tools, VolumesWithBadBlockListsPassTheCheck) {
    SKIP_UNLESS_E2FSPROGS();
    struct row {
        const char* blocks;
        const char* bad_count;
    };
    for (auto [blocks, bad_count] : {row{"3000-3020", "21"}, row{"8193 8194 5000", "3"}}) {
        SCOPED_TRACE(blocks);
        temp_dir dir;
        const std::string image = dir / "vol.img", list = dir / "bad.txt";
        std::string text;
        std::istringstream in(blocks);
        std::string word;
        while (in >> word) {
            const size_t dash = word.find('-');
            if (dash == std::string::npos) {
                text += word + "\n";
            } else {
                for (int b = std::stoi(word.substr(0, dash)); b <= std::stoi(word.substr(dash + 1)); ++b)
                    text += std::to_string(b) + "\n";
            }
        }
        write_file(list, text);
        ASSERT_EQ(run_command("truncate -s 20M " + shell_quote(image)), 0);
        ASSERT_EQ(run_command("mke2fs -q -F -t ext2 -I 128 -b 1024 -O ^dir_index,^resize_inode -l " +
                              shell_quote(list) + " " + shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        ASSERT_EQ(e2fsck(image).status, 0);
        const driver_result k = run_driver("check " + area(image) + " --kind 3");
        EXPECT_EQ(k.status, 0) << k.json;
        EXPECT_EQ(k.field("bad_blocks"), bad_count) << k.json;
        EXPECT_EQ(k.field("free_blocks"), dumpe2fs(image)["Free blocks"]);
    }
}

// Damage made with debugfs (and one byte patched where debugfs has no command): e2fsck complains,
// and our check names the damage.
TEST(FsExt2Tools, DamagedVolumesGiveTheMessageThatNamesTheDamage) {
    SKIP_UNLESS_E2FSPROGS();
    temp_dir dir;
    const std::string pristine = dir / "pristine.img";
    ASSERT_TRUE(make_volume(pristine, "ext2", 1024, 8 * MiB, "5"));
    // Two files of known sizes to damage, one with an extended-attribute block.
    write_file(dir / "a", std::string(3000, 'a'));
    write_file(dir / "b", std::string(5000, 'b'));
    ASSERT_EQ(run_command("debugfs -w -f - " + shell_quote(pristine) + " >/dev/null 2>&1 <<'EOF'\n"
                          "write " + dir / "a" + " a.bin\nwrite " + dir / "b" + " b.bin\n"
                          "ea_set /a.bin user.damage to-be-damaged\nEOF"),
              0);
    ASSERT_EQ(e2fsck(pristine).status, 0);
    auto number = [&](const std::string& request, const std::string& pattern) {
        const std::string out = command_output("debugfs -R " + shell_quote(request) + " " + shell_quote(pristine) +
                                               " 2>/dev/null");
        std::smatch m;
        if (!std::regex_search(out, m, std::regex(pattern))) return std::string("0");
        return m[1].str();
    };
    const std::string file0_block = number("bmap /a.bin 0", "([0-9]+)");
    const std::string file1_block = number("bmap /b.bin 0", "([0-9]+)");
    const std::string attribute_block = number("stat /a.bin", "File ACL: ([0-9]+)");
    const std::string root_block = number("bmap / 0", "([0-9]+)");
    ASSERT_NE(file0_block, "0");
    ASSERT_NE(file1_block, "0");
    ASSERT_NE(attribute_block, "0");

    struct damage {
        const char* name;
        std::string debugfs;  // commands for debugfs -w
        std::string patch;    // python statements on the image's bytes (b), when debugfs has no command
        const char* message;
    };
    const std::vector<damage> table = {
        {"wrong link count", "sif /a.bin links_count 3", "", "Inconsistent link count"},
        {"a block in two files", "sif /b.bin block[0] " + file0_block, "", "Invalid block list"},
        {"a used block free in the bitmap", "freeb " + file1_block, "", "Block bitmap corrupted"},
        {"a used inode free in the bitmap", "freei /dir0", "", "Directory corrupted"},
        {"a file inode with a bad mode", "sif /b.bin mode 0170644", "", "I-node corrupted"},
        {"a directory entry past the end of its block", "",
         // The root's last entry reaches 4 bytes further than the block.
         "o=" + root_block + "*1024\n"
         "p=o\n"
         "while True:\n"
         "  r=b[p+4]|b[p+5]<<8\n"
         "  if p+r>=o+1024: break\n"
         "  p+=r\n"
         "r+=4; b[p+4]=r&255; b[p+5]=r>>8\n",
         "Directory corrupted"},
        {"a bad extended-attribute block", "",
         "o=" + attribute_block + "*1024\nb[o:o+4]=bytes(4)\n", "Extended attributes corrupted"},
        {"a directory size that is not its blocks", "sif /dir0 size 4096", "", "Invalid file size"},
    };
    for (const damage& d : table) {
        SCOPED_TRACE(d.name);
        const std::string image = dir / "damaged.img";
        ASSERT_EQ(run_command("cp " + shell_quote(pristine) + " " + shell_quote(image)), 0);
        if (!d.debugfs.empty()) {
            ASSERT_EQ(run_command("debugfs -w -R " + shell_quote(d.debugfs) + " " + shell_quote(image) +
                                  " >/dev/null 2>&1"),
                      0);
        }
        if (!d.patch.empty()) {
            ASSERT_EQ(run_python("import sys\nb=bytearray(open(sys.argv[1],'rb').read())\n" + d.patch +
                                     "open(sys.argv[1],'wb').write(b)\n",
                                 shell_quote(image)),
                      0);
        }
        EXPECT_NE(e2fsck(image).status, 0) << "e2fsck finds nothing wrong";
        const driver_result k = run_driver("check " + area(image) + " --kind 3");
        EXPECT_EQ(k.status, 1) << k.json;
        EXPECT_EQ(k.field("message"), d.message) << k.json;
    }
}

// A default ext4 volume of this system's mke2fs is refused as a version the engine does not support.
TEST(FsExt2Tools, DefaultExt4VolumeIsRefused) {
    SKIP_UNLESS_E2FSPROGS();
    temp_dir dir;
    const std::string image = dir / "ext4.img";
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image) + " && mke2fs -q -F -t ext4 " +
                          shell_quote(image) + " >/dev/null 2>&1"),
              0);
    struct row {
        const char* kind;
        const char* message;
    };
    // It has a journal, so as ext2 it is not even the format.
    for (auto [kind, message] : {row{"", "Unsupported FS version"}, row{" --kind 2", "Unsupported FS version"},
                                 row{" --kind 3", "Invalid format"}}) {
        SCOPED_TRACE(kind);
        const driver_result a = run_driver("analyse " + area(image) + kind);
        EXPECT_EQ(a.status, 1) << a.json;
        EXPECT_EQ(a.field("message"), message) << a.json;
    }
}

// Volumes of today's mke2fs with its default features: the read side shows what their superblock
// says (label, kind, block size, counts, as dumpe2fs reads them), and everything that writes is
// refused with the unsupported message, leaving every byte as it was.
TEST(FsExt2Tools, TodaysVolumesAreReadButNeverWritten) {
    SKIP_UNLESS_E2FSPROGS();
    struct row {
        const char* type;
        const char* kind; // what the engine calls it
    };
    for (auto [type, kind] : {row{"ext2", "3"}, row{"ext3", "2"}, row{"ext4", "2"}}) {
        SCOPED_TRACE(type);
        temp_dir dir;
        const std::string image = dir / "today.img", copy = dir / "copy.img";
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image) + " && mke2fs -q -F -t " + type +
                              " -L TODAYVOL " + shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(copy)), 0);
        const std::string dump = command_output("dumpe2fs -h " + shell_quote(image) + " 2>/dev/null");
        auto dumped = [&](const std::string& name) {
            std::smatch m;
            const std::regex re(name + ":\\s+(\\d+)");
            return std::regex_search(dump, m, re) ? m[1].str() : std::string("<missing>");
        };
        const driver_result a = run_driver("analyse " + area(image));
        EXPECT_EQ(a.status, 1) << a.json;
        EXPECT_EQ(a.field("message"), "Unsupported FS version") << a.json;
        EXPECT_EQ(a.field("kind"), kind) << a.json;
        EXPECT_EQ(a.field("label"), "TODAYVOL") << a.json;
        EXPECT_EQ(std::to_string(std::stoul(a.field("block_size")) * 512), dumped("Block size")) << a.json;
        EXPECT_EQ(a.field("block_count"), dumped("Block count")) << a.json;
        EXPECT_EQ(a.field("free_blocks"), dumped("Free blocks")) << a.json;
        EXPECT_EQ(a.field("record_count"), dumped("Inode count")) << a.json;

        const std::string before = read_file(image);
        for (const std::string& write :
             {"label " + area(image) + " --label OTHER", "check " + area(image),
              "resize " + area(image) + " --count 131072 --to-first 0 --to-count 120000",
              "resize " + area(image) + " --count 131072 --to-first 2048 --to-count 129024",
              "copy " + area(image) + " --count 131072 --dest " + shell_quote(copy) + " --to-first 0 --to-count 131072"}) {
            SCOPED_TRACE(write);
            const driver_result w = run_driver(write);
            EXPECT_EQ(w.status, 1) << w.json;
            EXPECT_EQ(w.field("message"), "Unsupported FS version") << w.json;
            EXPECT_TRUE(read_file(image) == before) << "the volume was written";
        }
        EXPECT_EQ(read_file(copy), std::string(64 << 20, '\0')) << "the copy wrote its destination";
        EXPECT_EQ(command_output("e2label " + shell_quote(image) + " 2>/dev/null"), "TODAYVOL\n");
    }
}

// Our own volumes: every block size, with and without a journal, sizes at and just past group
// boundaries. e2fsck accepts them, debugfs writes a tree into them that rdump gives back byte for
// byte, and e2label reads our label.
TEST(FsExt2Tools, CreatedVolumesPassE2fsckAndCarryFiles) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_TOOL("e2label");
    struct row {
        const char* kind;
        uint32_t block;
        uint64_t blocks;
    };
    const row rows[] = {
        {"3", 1024, 8193},  {"3", 1024, 8200},  {"3", 1024, 16385 + 300}, {"3", 2048, 16384 + 40},
        {"3", 4096, 5000},  {"2", 1024, 20480}, {"2", 2048, 16384 * 2 + 1}, {"2", 4096, 32768 * 2 + 100},
        {"3", 1024, 2003},  {"2", 4096, 32768 + 50},
    };
    temp_dir dir;
    const std::string tree = dir / "tree";
    ASSERT_EQ(run_command(fixtures() + " tree " + shell_quote(tree) + " 3 plain"), 0);
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("kind ") + r.kind + ", " + std::to_string(r.block) + "-byte blocks, " +
                     std::to_string(r.blocks) + " blocks");
        const std::string image = dir / "ours.img";
        const uint64_t sectors = r.blocks * r.block / 512;
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(sectors * 512) +
                              " " + shell_quote(image)),
                  0);
        const driver_result c = run_driver("create " + area(image) + " --kind " + r.kind + " --cluster " +
                                           std::to_string(r.block / 512) + " --label Our-Label");
        ASSERT_EQ(c.status, 0) << c.json;
        e2fsck_result fsck = e2fsck(image);
        ASSERT_EQ(fsck.status, 0) << fsck.output;
        auto dump = dumpe2fs(image);
        EXPECT_EQ(dump["Block size"], std::to_string(r.block));
        EXPECT_EQ(c.field("block_count"), dump["Block count"]);
        EXPECT_EQ(c.field("free_blocks"), dump["Free blocks"]);
        EXPECT_EQ(c.field("volume_id"), hex_uuid(dump["Filesystem UUID"]));
        EXPECT_EQ(dump.count("Journal inode") == 1, std::string(r.kind) == "2");
        EXPECT_EQ(command_output("e2label " + shell_quote(image) + " 2>/dev/null"), "Our-Label\n");

        // Our analysis and check of our own volume agree with what we wrote.
        const driver_result k = run_driver("check " + area(image));
        ASSERT_EQ(k.status, 0) << k.json;
        EXPECT_EQ(k.field("kind"), r.kind);
        EXPECT_EQ(k.field("free_blocks"), dump["Free blocks"]);

        ASSERT_EQ(run_command(fixtures() + " write " + shell_quote(image) + " " + shell_quote(tree)), 0);
        fsck = e2fsck(image);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
        const std::string out = dir / "out";
        ASSERT_EQ(run_command("rm -rf " + shell_quote(out) + " && mkdir " + shell_quote(out) + " && debugfs -R " +
                              shell_quote("rdump / " + out) + " " + shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(run_command("diff -r --exclude=lost+found " + shell_quote(tree) + " " + shell_quote(out) +
                              " >/dev/null"),
                  0)
            << "the tree read back differs";
        EXPECT_EQ(run_driver("check " + area(image)).status, 0);
    }
}

// A label we write reads back with e2label, and e2fsck finds the superblock copies agreeing.
TEST(FsExt2Tools, LabelReadsBackAndCopiesAgree) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_TOOL("e2label");
    temp_dir dir;
    const std::string image = dir / "vol.img";
    ASSERT_TRUE(make_volume(image, "ext3", 1024, 40 * MiB, "-", "before"));
    for (const char* label : {"after", "sixteen-bytes-xy", ""}) {
        SCOPED_TRACE(label);
        const driver_result l = run_driver("label " + area(image) + " --label " + shell_quote(label));
        ASSERT_EQ(l.status, 0) << l.json;
        EXPECT_EQ(command_output("e2label " + shell_quote(image) + " 2>/dev/null"), std::string(label) + "\n");
        const e2fsck_result fsck = e2fsck(image);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
        // Every backup copy carries the name too.
        for (const char* copy : {"8193", "24577"})
            EXPECT_EQ(command_output("dumpe2fs -o superblock=" + std::string(copy) + " -o blocksize=1024 -h " +
                                     shell_quote(image) + " 2>/dev/null | sed -n 's/^Filesystem volume name: *//p'"),
                      std::string(*label ? label : "<none>") + "\n");
    }
    // Seventeen bytes do not fit: refused, nothing changed.
    const driver_result l = run_driver("label " + area(image) + " --label seventeen-bytes-x");
    EXPECT_EQ(l.status, 1) << l.json;
    EXPECT_EQ(command_output("e2label " + shell_quote(image) + " 2>/dev/null"), "\n");
}

namespace {

// A mount of an image of ours, undone (with its loop device) whatever happens.
class mounted_image {
public:
    mounted_image(const std::string& image, const std::string& at) : image_(image), at_(at) {
        mounted_ = run_command("mount -o loop " + shell_quote(image) + " " + shell_quote(at) + " >/dev/null 2>&1") == 0;
    }
    ~mounted_image() { unmount(); }
    mounted_image(const mounted_image&) = delete;
    mounted_image& operator=(const mounted_image&) = delete;
    bool mounted() const { return mounted_; }
    bool unmount() {
        if (mounted_ && run_command("umount " + shell_quote(at_)) == 0) {
            mounted_ = false;
            // The kernel lets go of the loop device after umount returns (later still when a probe has
            // it open); until then the image may still lack the last journal writes.
            const std::string failure = wait_for_loop_release(image_);
            if (!failure.empty()) ADD_FAILURE() << failure;
        }
        return !mounted_;
    }

private:
    std::string image_;
    std::string at_;
    bool mounted_ = false;
};

} // namespace

// Volumes the Linux kernel wrote to (files copied in, some deleted again, links of every kind):
// the check passes and its counts agree with e2fsprogs.
TEST(FsExt2Tools, VolumesTheKernelWroteToPassTheCheck) {
    SKIP_UNLESS_E2FSPROGS();
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_TOOL("mount");
    for (auto [type, block] : {std::pair<const char*, uint32_t>{"ext2", 1024}, {"ext3", 4096}}) {
        SCOPED_TRACE(type);
        temp_dir dir;
        const std::string image = dir / "vol.img", at = dir / "mnt", tree = dir / "tree";
        std::string directories;
        ASSERT_TRUE(make_volume(image, type, block, 48 * MiB, "-"));
        ASSERT_EQ(run_command("mkdir " + shell_quote(at)), 0);
        ASSERT_EQ(run_command(fixtures() + " tree " + shell_quote(tree) + " 21"), 0);
        {
            mounted_image mount(image, at);
            if (!mount.mounted()) GTEST_SKIP() << "this kernel does not mount " << type << " images";
            // A chain of 40 directories, one inside the other, as well.
            std::string chain = at;
            for (int depth = 0; depth < 40; ++depth)
                chain += "/level" + std::to_string(depth);
            ASSERT_EQ(run_command("cp -a " + shell_quote(tree + "/.") + " " + shell_quote(at) + " && rm -f " +
                                  shell_quote(at + "/crowded") + "/*-00? && rm -rf " + shell_quote(at + "/dir1") +
                                  " && mknod " + shell_quote(at + "/null") + " c 1 3 && mkdir -p " +
                                  shell_quote(chain)),
                      0);
            // Every directory e2fsck counts: the root and lost+found are directories too.
            directories = command_output("find " + shell_quote(at) + " -type d | wc -l");
            ASSERT_TRUE(mount.unmount());
        }
        const e2fsck_result fsck = e2fsck(image);
        ASSERT_EQ(fsck.status, 0) << fsck.output;
        auto dump = dumpe2fs(image);
        const driver_result k = run_driver("check " + area(image));
        ASSERT_EQ(k.status, 0) << k.json;
        EXPECT_EQ(k.field("kind"), std::string(type) == "ext3" ? "2" : "3");
        EXPECT_EQ(k.field("free_blocks"), dump["Free blocks"]);
        EXPECT_EQ(k.field("free_records"), dump["Free inodes"]);
        EXPECT_EQ(k.field("file_count"), fsck.count("regular files"));
        EXPECT_EQ(k.field("directory_count"), fsck.count("directories"));
        EXPECT_EQ(k.field("directory_count") + "\n", directories);
    }
}
