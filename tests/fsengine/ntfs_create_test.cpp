// New NTFS volumes written by fs-driver create, judged by ntfs-3g and its tools: from the smallest
// area a volume fits in to several GiB on sparse image files, with given and chosen cluster sizes,
// ntfsfix and ntfsresize find them consistent, ntfsinfo shows the fixed layout at the volume's
// start, ntfslabel reads our label, and an ntfs-3g mount takes a random tree of files that reads back
// the same and leaves the volume consistent, as our own check agrees before and after. Areas that
// cannot hold a volume are refused with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "tests/fsengine/ntfs_tools.h"
#include "tests/support/test_support.h"

namespace {

struct create_row {
    const char* name;
    uint64_t sectors;
    unsigned cluster_option; // --cluster, 0: chosen
    unsigned cluster;        // what the volume gets
    int seed;                // 0: no files written through ntfs-3g
};

const create_row create_rows[] = {
    {"Smallest", 6692, 0, 1, 0},
    {"OneSectorClusters", 32768, 0, 1, 1},
    {"FourKiBClustersOddSize", 98307, 8, 8, 2},
    {"EightKiBClusters", 81920, 16, 16, 0},
    {"SixtyFourKiBClusters", 131072, 128, 128, 3},
    {"TwoSectorClustersChosen", 0x100000 + 5, 0, 2, 0},
    {"FourSectorClustersChosen", 0x300000, 0, 4, 0},
    {"SeveralGiB", 10485760, 0, 8, 4},
};

void PrintTo(const create_row& row, std::ostream* out) {
    *out << row.name;
}

class NtfsCreate : public ::testing::TestWithParam<create_row> {};

// The label as given to fs-driver (UTF-8) and as ntfslabel prints it.
const char LABEL[] = "Neu \xC3\xA9t\xC3\xA9 2026";

// Writes a random tree under dir and prints its file and directory counts (the root not counted).
const char MAKE_TREE[] = R"(
import os, random, sys
root, seed = sys.argv[1], int(sys.argv[2])
rng = random.Random(seed)
words = ['report', 'Photo', 'notes', 'caf\u00e9', 'Stra\u00dfe', '\u65e5\u672c', 'data set', 'x' * 120]
files = dirs = 0
def name(k):
    return '%s %d%s' % (rng.choice(words), k, rng.choice(['', '.txt', '.bin', '.tar.gz']))
def fill(path, depth):
    global files, dirs
    for k in range(rng.randint(3, 12)):
        if depth < 4 and rng.random() < 0.25:
            sub = os.path.join(path, name(k) + ' dir')
            os.mkdir(sub)
            dirs += 1
            fill(sub, depth + 1)
        else:
            size = rng.choice([0, 1, 511, 512, 513, 4095, 4096, 4097, 65536, rng.randint(1, 300000)])
            with open(os.path.join(path, name(k)), 'wb') as fh:
                fh.write(rng.randbytes(size))
            files += 1
os.makedirs(root)
fill(root, 0)
print(files, dirs)
)";

uint64_t regex_number(const std::string& text, const std::string& re) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(re))) return UINT64_MAX;
    return std::stoull(m[1]);
}

std::string trimmed_output(const std::string& command) {
    std::string out = tool(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Our analysis and check agree with what create reported.
void expect_our_check(const std::string& image, const ntfs_run& created, uint64_t files, uint64_t directories,
                      const std::string& what) {
    for (const char* operation : {"analyse", "check"}) {
        const ntfs_run run = fs_driver(std::string(operation) + " " + shell_quote(image) + " --first 0");
        ASSERT_EQ(run.status, 0) << what << " " << operation << "\n" << run.json;
        EXPECT_EQ(run["kind"], "4");
        EXPECT_EQ(run["block_size"], created["block_size"]);
        EXPECT_EQ(run["block_count"], created["block_count"]);
        EXPECT_EQ(run["label"], created["label"]);
        if (std::string(operation) == "check") {
            EXPECT_EQ(run.number("file_count"), files) << what << "\n" << run.json;
            EXPECT_EQ(run.number("directory_count"), directories + 1) << what << "\n" << run.json;
            EXPECT_EQ(run["problems"], "0") << what;
        }
    }
}

} // namespace

TEST_P(NtfsCreate, Ntfs3gAndItsToolsAcceptTheVolume) {
    SKIP_UNLESS_NTFS_TOOLS();
    const create_row& row = GetParam();
    temp_dir dir;
    const std::string image = dir / "new.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(row.sectors * 512) + " " + shell_quote(image)), 0);
    std::string arguments =
        "create " + shell_quote(image) + " --first 0 --kind 4 --label " + shell_quote(LABEL);
    if (row.cluster_option) arguments += " --cluster " + std::to_string(row.cluster_option);
    const ntfs_run created = fs_driver(arguments);
    ASSERT_EQ(created.status, 0) << created.json;
    EXPECT_EQ(created["kind"], "4");
    ASSERT_EQ(created.number("block_size"), row.cluster);
    const uint64_t c = row.cluster, clusters = (row.sectors - 1) / c;
    EXPECT_EQ(created.number("block_count"), clusters);

    expect_consistent(image, "new volume");

    // The fixed layout from the volume's start: boot area, MFT bitmap, $MFT, $UpCase, $AttrDef, the
    // root's index block, $MFTMirr.
    const std::string info = tool("ntfsinfo -m " + shell_quote(image));
    const uint64_t boot = 6 / c + 1;
    EXPECT_NE(info.find("Volume Version: 1.2"), std::string::npos) << info;
    EXPECT_EQ(regex_number(info, "Cluster Size: ([0-9]+)"), c * 512) << info;
    EXPECT_EQ(regex_number(info, "Volume Size in Clusters: ([0-9]+)"), clusters) << info;
    EXPECT_EQ(regex_number(info, "MFT Record Size: ([0-9]+)"), 1024u) << info;
    EXPECT_EQ(regex_number(info, "Index Block Size: ([0-9]+)"), 4096u) << info;
    EXPECT_EQ(regex_number(info, "LCN of Data Attribute for FILE_MFT: ([0-9]+)"), boot + 1) << info;
    EXPECT_EQ(regex_number(info, "LCN of Data Attribute for File_MFTMirr: ([0-9]+)"),
              boot - 1 + 7 / c + 31 / c + 256 / c + 70 / c + 5)
        << info;
    EXPECT_EQ(regex_number(info, "FILE_MFTMirr Size: ([0-9]+)"), 4u) << info;
    EXPECT_EQ(regex_number(info, "Size of Attribute Definition Table: ([0-9]+)"), 36000u) << info;
    EXPECT_EQ(regex_number(info, "Free Clusters: ([0-9]+)"), created.number("free_blocks")) << info;
    EXPECT_EQ(trimmed_output("ntfslabel " + shell_quote(image)), LABEL);
    expect_our_check(image, created, 0, 0, "new volume");

    if (!row.seed) return;
    const std::string tree = dir / "tree";
    const std::string counts = python_output(MAKE_TREE, shell_quote(tree) + " " + std::to_string(row.seed));
    uint64_t files = 0, directories = 0;
    ASSERT_EQ(std::sscanf(counts.c_str(), "%lu %lu", &files, &directories), 2) << counts;
    {
        ntfs_mount m(image, dir / "rw", false);
        ASSERT_TRUE(m.mounted()) << tool("ntfs-3g " + shell_quote(image) + " " + shell_quote(dir / "rw"));
        ASSERT_EQ(run_command("cp -r " + shell_quote(tree) + "/. " + shell_quote(dir / "rw")), 0);
    }
    expect_consistent(image, "after ntfs-3g wrote the tree");
    expect_our_check(image, created, files, directories, "after ntfs-3g wrote the tree");
    ntfs_mount m(image, dir / "ro", true);
    ASSERT_TRUE(m.mounted());
    EXPECT_EQ(command_output("diff -r " + shell_quote(tree) + " " + shell_quote(dir / "ro") + " 2>&1"), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, NtfsCreate, ::testing::ValuesIn(create_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NtfsCreateRefused, AreasThatCannotHoldAVolumeAreLeftAlone) {
    struct row {
        uint64_t sectors;
        unsigned cluster;
        const char* message;
    };
    const char* no_room =
        "Format impossible: an NTFS volume needs at least 3.3 MiB to hold its system files and room for files";
    // An area of 2 MiB or less is too small as any other: said so, with the least size that would do
    // with its clusters (128 sectors each).
    const char* no_room_128 =
        "Format impossible: an NTFS volume needs at least 3.7 MiB to hold its system files and room for files";
    for (const row& r : {row{4481, 0, no_room}, row{4482, 0, no_room}, row{6691, 0, no_room},
                         row{6712, 8, no_room}, row{8, 0, no_room}, row{1, 0, no_room},
                         row{4482, 128, no_room_128}, row{20000, 3, "Format impossible"}}) {
        SCOPED_TRACE(std::to_string(r.sectors) + " sectors, cluster " + std::to_string(r.cluster));
        temp_dir dir;
        const std::string image = dir / "small.img";
        write_file(image, std::string(r.sectors * 512, '\0'));
        std::string arguments = "create " + shell_quote(image) + " --first 0 --kind 4";
        if (r.cluster) arguments += " --cluster " + std::to_string(r.cluster);
        const ntfs_run run = fs_driver(arguments);
        EXPECT_EQ(run.status, 1) << run.json;
        EXPECT_EQ(run["message"], r.message);
        EXPECT_EQ(read_file(image), std::string(r.sectors * 512, '\0'));
    }
}

// The smallest new volume, with one-sector clusters and with 4 KiB ones, takes a 1 MiB file through
// ntfs-3g and stays consistent for ntfsfix; one sector less is refused (above).
TEST(NtfsCreate, SmallestVolumesTakeAOneMebibyteFile) {
    SKIP_UNLESS_NTFS_TOOLS();
    struct smallest {
        uint64_t sectors;
        unsigned cluster;
    };
    for (const smallest& v : {smallest{6692, 0}, smallest{6713, 8}}) {
        SCOPED_TRACE(std::to_string(v.sectors) + " sectors, cluster " + std::to_string(v.cluster));
        temp_dir dir;
        const std::string image = dir / "smallest.img", file = dir / "one.bin";
        write_file(image, std::string(v.sectors * 512, '\0'));
        write_file(file, std::string(1024 * 1024, 'x'));
        std::string arguments = "create " + shell_quote(image) + " --first 0 --kind 4";
        if (v.cluster) arguments += " --cluster " + std::to_string(v.cluster);
        const ntfs_run run = fs_driver(arguments);
        ASSERT_EQ(run.status, 0) << run.json;
        {
            ntfs_mount m(image, dir / "rw", false);
            ASSERT_TRUE(m.mounted());
            EXPECT_EQ(run_command("cp " + shell_quote(file) + " " + shell_quote(dir / "rw/one.bin")), 0);
        }
        {
            ntfs_mount m(image, dir / "ro", true);
            ASSERT_TRUE(m.mounted());
            EXPECT_TRUE(read_file(dir / "ro/one.bin") == read_file(file));
        }
        int status = -1;
        const std::string fix = command_output("ntfsfix -n " + shell_quote(image) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << fix;
    }
}

// Sector numbers of an NTFS volume are 32-bit here: a larger area is refused before anything is
// written, so the sparse image stays without a single allocated block.
TEST(NtfsCreateRefused, AreasBeyondThirtyTwoBitSectorNumbers) {
    temp_dir dir;
    const std::string image = dir / "huge.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string((uint64_t(1) << 32) * 512 + 512) + " " +
                          shell_quote(image) + " 2>/dev/null"),
              0);
    const ntfs_run run = fs_driver("create " + shell_quote(image) + " --first 0 --kind 4");
    EXPECT_EQ(run.status, 1) << run.json;
    EXPECT_EQ(run["message"], "Invalid partition size");
    struct stat st {};
    ASSERT_EQ(stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_blocks, 0);
}

// The boot sector jumps over its fields into our own program, which GNU as assembles from this
// listing to the same bytes: it shows its two lines and halts with interrupts on for Ctrl+Alt+Del.
TEST(NtfsCreateBootCode, IsOurOwnProgramAsTheAssemblerMakesIt) {
    SKIP_UNLESS_TOOL("as");
    SKIP_UNLESS_TOOL("objcopy");
    temp_dir dir;
    const std::string image = dir / "boot.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(20000 * 512) + " " + shell_quote(image)), 0);
    ASSERT_EQ(fs_driver("create " + shell_quote(image) + " --first 0 --kind 4").status, 0);
    const std::string boot = read_file(image).substr(0, 512);
    const int code = 0x54, text = code + 31; // the program's length
    write_file(dir / "stub.S", ".code16\n.text\n"
                               "cli\nxorw %ax, %ax\nmovw %ax, %ds\nmovw %ax, %ss\nmovw $0x7C00, %sp\nsti\n"
                               "movw $" +
                                   std::to_string(0x7C00 + text) +
                                   ", %si\n"
                                   "print: lodsb\ntestb %al, %al\njz end\nmovb $0x0E, %ah\nmovw $7, %bx\n"
                                   "int $0x10\njmp print\nend: hlt\njmp end\n");
    ASSERT_EQ(run_command("cd " + shell_quote(dir.path()) +
                          " && as --32 -o stub.o stub.S && objcopy -O binary -j .text stub.o stub.bin"),
              0);
    const std::string program = read_file(dir / "stub.bin");
    ASSERT_EQ(program.size(), 31u);
    EXPECT_EQ(boot.substr(0, 3), "\xEB\x52\x90") << "the jump lands on the program";
    EXPECT_EQ(boot.substr(3, 8), "NTFS    ");
    EXPECT_EQ(boot.substr(code, program.size()), program);
    const std::string shown = "NTLDR is missing\r\nPress Ctrl+Alt+Del to restart\r\n";
    EXPECT_EQ(boot.substr(text, shown.size() + 1), shown + '\0');
    EXPECT_EQ(boot.substr(510), "\x55\xAA");
}
