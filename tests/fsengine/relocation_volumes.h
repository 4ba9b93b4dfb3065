// Volumes of every kind the engine relocates, made by each file system's own tools and filled through
// their own implementations (mtools, e2fsprogs and the kernel, ntfs-3g, our ReiserFS block writer),
// with how to list their files' sha256 as those implementations read them back and how each kind's
// own fsck judges them. Shared by the relocation tests.
#pragma once

#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_mount.h"
#include "tests/support/test_support.h"

inline constexpr uint64_t overlap_mib = 1024 * 1024;

inline std::string overlap_script(const std::string& name) {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/fsengine/" + name);
}

// The sha256 of every regular file under a directory, with its path; symbolic links as their target.
inline const char overlap_sums_program[] = R"(
import hashlib, os, sys
root = sys.argv[1]
for d, dirs, files in sorted(os.walk(root)):
    dirs.sort()
    for name in sorted(files):
        path = os.path.join(d, name)
        rel = os.path.relpath(path, root)
        if os.path.islink(path):
            print(rel, '->', os.readlink(path))
        elif os.path.isfile(path):
            with open(path, 'rb') as fh:
                print(rel, hashlib.sha256(fh.read()).hexdigest())
)";

// A random tree for a FAT volume written through mtools: files of many sizes in nested directories
// (in ROOT), a list of every other one (GAPS/doomed) to delete again once they are on the volume, so
// that the rest lie in pieces, and larger files (in GAPS) to write into the gaps after that.
inline const char overlap_fill_program[] = R"(
import os, random, sys
root, seed, gaps = sys.argv[1], int(sys.argv[2]), sys.argv[3]
r = random.Random(seed)
os.makedirs(root)
os.makedirs(gaps)
dirs = [root]
for d in range(12):
    p = os.path.join(r.choice(dirs), 'dir%d' % d)
    os.mkdir(p)
    dirs.append(p)
made = []
for f in range(240):
    p = os.path.join(r.choice(dirs), 'file%03d.bin' % f)
    with open(p, 'wb') as fh:
        fh.write(r.randbytes(r.choice([0, 1, 511, 513, 4096, 9000, 30000])))
    made.append(p)
with open(os.path.join(gaps, 'doomed'), 'w') as fh:
    for p in made[::2]:
        fh.write(os.path.relpath(p, root) + '\n')
for f in range(20):
    with open(os.path.join(gaps, 'gap filler %d.dat' % f), 'wb') as fh:
        fh.write(r.randbytes(r.randrange(20000, 120000)))
)";

// A mount of an image file that is always undone (a failed umount fails the test); mounted() false
// when the kernel or the tool refused it.
class overlap_mount : public test_mount {
public:
    overlap_mount(const std::string& command, const std::string& image, const std::string& at)
        : test_mount(command + " " + shell_quote(image), image, at) {}
};

inline std::string mounted_sums(const std::string& mount_command, const std::string& image,
                                const std::string& at) {
    overlap_mount m(mount_command, image, at);
    if (!m.mounted()) return "<not mounted>";
    return python_output(overlap_sums_program, shell_quote(at));
}

inline bool loop_mounts_available() {
    return geteuid() == 0 && access("/dev/loop-control", R_OK | W_OK) == 0;
}

// A FAT volume made by mkfs.fat with the given options and filled through mtools: the tree of the
// fill program, every other file deleted again and larger files written into the gaps, so that
// files lie in pieces.
inline bool make_mtools_fat(const std::string& image, const std::string& work, const std::string& options) {
    const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
    const std::string on = " -i " + shell_quote(image) + " ";
    run_command("rm -rf " + shell_quote(work + "/fill") + " " + shell_quote(work + "/gaps"));
    if (run_command("mkfs.fat " + options + " " + shell_quote(image) + " >/dev/null") != 0 ||
        run_python(overlap_fill_program, shell_quote(work + "/fill") + " 3 " + shell_quote(work + "/gaps")) != 0 ||
        run_command("cd " + shell_quote(work + "/fill") + " && " + mtools + "mcopy -s" + on +
                    "* ::/ >/dev/null 2>&1") != 0)
        return false;
    std::string doomed;
    std::istringstream list(read_file(work + "/gaps/doomed"));
    for (std::string path; std::getline(list, path);)
        doomed += " " + shell_quote("::/" + path);
    return run_command(mtools + "mdel" + on + doomed + " >/dev/null 2>&1") == 0 &&
           run_command("cd " + shell_quote(work + "/gaps") + " && " + mtools + "mcopy" + on +
                       "*.dat ::/ >/dev/null 2>&1") == 0;
}

// The sums of every file of a FAT volume as mtools reads it back.
inline std::string fat_volume_sums(const std::string& image, const std::string& work) {
    const std::string read = work + "/read";
    run_command("rm -rf " + shell_quote(read) + " && mkdir -p " + shell_quote(read));
    if (run_command("MTOOLS_SKIP_CHECK=1 mcopy -s -n -i " + shell_quote(image) + " '::/*' " + shell_quote(read) +
                    " >/dev/null 2>&1") != 0)
        return std::string("<not mounted>");
    return python_output(overlap_sums_program, shell_quote(read));
}

// One volume: its kind's name, size, what making, reading and checking it need (tools by name, and
// "loop" when the kernel reads it, "fuse" when ntfs-3g does), how to make it, the sums of its files
// ("" for a kind without files) and its fsck's verdict (true: clean).
struct relocation_volume {
    std::string name;
    uint64_t bytes;
    std::string tools;
    std::string mounts;
    // What data_sectors.py calls the kind ("" for a kind without file data), and the sectors a move
    // must be a multiple of.
    std::string data_kind;
    uint64_t move_unit;
    std::function<bool(const std::string& image, const std::string& work)> make;
    std::function<std::string(const std::string& image, const std::string& work)> files;
    std::function<bool(const std::string& image, std::string& report)> fsck;
    // The sectors a move over itself goes by in the bad-sector cases (0: five eighths of the volume).
    uint64_t overlap_shift = 0;

    // The first thing this machine lacks for the volume, empty when nothing.
    std::string missing_tool() const {
        std::istringstream list(tools);
        for (std::string tool; list >> tool;)
            if (!have_tool(tool)) return tool;
        if (mounts == "loop" && !loop_mounts_available()) return "root and loop devices to mount the volume";
        if (mounts == "fuse" && access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse for ntfs-3g";
        return {};
    }
};

// The sectors of the largest files' data, counted from the volume's start (data_sectors.py); empty
// when none were found.
inline std::vector<uint64_t> relocation_data_sectors(const relocation_volume& volume, const std::string& image) {
    int status = -1;
    std::istringstream out(command_output(overlap_script("data_sectors.py") + " " + volume.data_kind + " " +
                                              shell_quote(image) + " 2>/dev/null",
                                          &status));
    std::vector<uint64_t> sectors;
    for (uint64_t s; out >> s;)
        sectors.push_back(s);
    return status == 0 ? sectors : std::vector<uint64_t>{};
}

// The kind's volume made by its own tools in an image file of the volume's size.
inline bool make_volume_image(const relocation_volume& volume, const std::string& made, const std::string& dir) {
    return run_command("truncate -s " + std::to_string(volume.bytes) + " " + shell_quote(made)) == 0 &&
           volume.make(made, dir);
}

inline bool relocation_fsck_fat(const std::string& image, std::string& report) {
    int status = -1;
    report = command_output("fsck.fat -n " + shell_quote(image) + " 2>&1", &status);
    return status == 0;
}

inline bool relocation_fsck_ntfs(const std::string& image, std::string& report) {
    int status = -1;
    report = command_output("ntfsfix -n " + shell_quote(image) + " 2>&1", &status);
    return status == 0 && report.find("BAD") == std::string::npos;
}

// A volume of each kind: FAT12, FAT16, FAT32, ext2 and ext3 (one block group, and two with 1 KiB and
// with 4 KiB blocks), ReiserFS, NTFS with its files in one piece each, NTFS with fragmented files,
// compressed and sparse ones, and a swap area.
inline std::vector<relocation_volume> relocation_volumes();

// The volume of that name among relocation_volumes(); one with an empty name where none is.
inline relocation_volume volume_named(const std::string& name) {
    for (relocation_volume& v : relocation_volumes())
        if (v.name == name) return v;
    return {};
}

inline std::vector<relocation_volume> relocation_volumes() {
    std::vector<relocation_volume> all;
    auto fat = [&](const char* name, uint64_t mib, const char* options) {
        all.push_back({name, mib * overlap_mib, "mkfs.fat fsck.fat mcopy mdel", "", "fat", 1,
                       [options](const std::string& image, const std::string& work) {
                           return make_mtools_fat(image, work, options);
                       },
                       fat_volume_sums, relocation_fsck_fat});
    };
    fat("FAT12", 12, "-F 12 -s 8");
    fat("FAT16", 16, "-F 16 -s 4");
    fat("FAT32", 72, "-F 32 -s 2");
    // Made with the fixtures' tree and fragmented. One block group in the plain ones; two in the
    // others, which move over themselves by one group: the target's metadata of one group then lies
    // on the source's of the other, and that of the other group off the source.
    auto ext = [&](const char* name, const char* type, uint32_t block, uint64_t mib, bool groups) {
        all.push_back({name, mib * overlap_mib, "mke2fs debugfs dumpe2fs e2fsck", "loop", "ext", block / 512,
                       [type, block, mib](const std::string& image, const std::string&) {
                           return run_command(overlap_script("ext2_fixtures.py") + " make " + shell_quote(image) +
                                              " " + type + " " + std::to_string(block) + " " +
                                              std::to_string(mib * overlap_mib) + " 4") == 0 &&
                                  run_command(overlap_script("ext2_fixtures.py") + " fragment " +
                                              shell_quote(image) + " 4") == 0;
                       },
                       [](const std::string& image, const std::string&) {
                           int status = -1;
                           const std::string out = command_output(
                               overlap_script("ext2_fixtures.py") + " manifest " + shell_quote(image), &status);
                           return status == 0 ? out : "<not mounted>";
                       },
                       [](const std::string& image, std::string& report) {
                           int status = -1;
                           report = command_output("e2fsck -fn " + shell_quote(image) + " 2>&1", &status);
                           return status == 0;
                       },
                       groups ? uint64_t(8) * block * (block / 512) : 0});
    };
    ext("ext2", "ext2", 4096, 32, false);
    ext("ext3", "ext3", 4096, 32, false);
    ext("ext2_1KiB_groups", "ext2", 1024, 16, true);
    ext("ext3_1KiB_groups", "ext3", 1024, 16, true);
    ext("ext2_4KiB_groups", "ext2", 4096, 136, true);
    ext("ext3_4KiB_groups", "ext3", 4096, 136, true);
    all.push_back({"ReiserFS", 40 * overlap_mib, "mkreiserfs reiserfsck", "", "reiserfs", 1,
                   [](const std::string& image, const std::string&) {
                       return run_command("mkreiserfs -q -ff " + shell_quote(image) + " >/dev/null 2>&1") == 0 &&
                              run_command(overlap_script("reiserfs_fill.py") + " fill " + shell_quote(image) +
                                          " 0 6 40 5 --split") == 0;
                   },
                   [](const std::string& image, const std::string&) {
                       return command_output(overlap_script("reiserfs_fill.py") + " verify " + shell_quote(image) +
                                             " 0");
                   },
                   [](const std::string& image, std::string& report) {
                       int status = -1;
                       report = command_output("reiserfsck --check -y -q " + shell_quote(image) + " 2>&1", &status);
                       return status == 0;
                   }});
    // Plain: a few files copied in whole, each in one piece. Fragmented: the fill program's tree.
    for (const bool fragmented : {false, true}) {
        all.push_back({fragmented ? "NTFS_fragmented" : "NTFS", 24 * overlap_mib,
                       "mkntfs ntfs-3g ntfsfix ntfsls ntfsinfo", "fuse", "ntfs", 1,
                       [fragmented](const std::string& image, const std::string& work) {
                           if (run_command("mkntfs -Q -F -c 4096 " + shell_quote(image) + " >/dev/null 2>&1") != 0)
                               return false;
                           overlap_mount m("ntfs-3g", image, work + "/fill");
                           if (!m.mounted()) return false;
                           if (fragmented)
                               return run_command(overlap_script("ntfs_fill.py") + " " +
                                                  shell_quote(work + "/fill") + " 3 1") == 0;
                           return run_python("import os, random, sys\n"
                                             "r = random.Random(5)\n"
                                             "for i in range(12):\n"
                                             "    with open(os.path.join(sys.argv[1], 'whole%d.bin' % i), 'wb') as f:\n"
                                             "        f.write(r.randbytes(r.randrange(1000, 600000)))\n",
                                             shell_quote(work + "/fill")) == 0;
                       },
                       [](const std::string& image, const std::string& work) {
                           return mounted_sums("ntfs-3g -o ro", image, work + "/read");
                       },
                       relocation_fsck_ntfs});
    }
    all.push_back({"swap", 1 * overlap_mib, "mkswap blkid", "", "", 1,
                   [](const std::string& image, const std::string&) {
                       return run_command("mkswap -L moved " + shell_quote(image) + " >/dev/null 2>&1") == 0;
                   },
                   [](const std::string&, const std::string&) { return std::string(); },
                   [](const std::string& image, std::string& report) {
                       report = command_output("blkid -p -o value -s TYPE " + shell_quote(image) + " 2>&1");
                       return report == "swap\n";
                   }});
    return all;
}
