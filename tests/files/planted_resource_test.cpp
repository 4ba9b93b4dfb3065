// Resources planted in the working folder by someone else: the probe runs as root (or as nobody)
// from folders the user nobody may or may not write, and a file there serves only when neither it
// nor its folder can be changed by anyone but root or the user running the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/icu_data.h"
#include "files/resource.h"
#include "tests/files/memory_file.h"
#include "tests/files/resource_probe_tree.h"
#include "tests/support/test_support.h"

namespace {

// The probe, its archive and the planting ground, all reachable by the user nobody.
class PlantedResource : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_PLANTING(ground_);
        ASSERT_EQ(run_command("mkdir -m 755 " + shell_quote(ground_ / "bin") + " && cp " +
                              shell_quote(WIPER_RESOURCE_PROBE) + " " + shell_quote(probe())),
                  0);
        make_zip(probe() + ".dat", {{"res.txt", "from-archive"}});
        ASSERT_EQ(run_command("chmod 644 " + shell_quote(probe() + ".dat")), 0);
    }

    std::string probe() const { return ground_ / "bin/resource_probe"; }

    // The probe started from folder with the arguments (as nobody when asked): what it says on
    // both streams, then "exit N" when it does not end with 0. A FIFO it waited on would end the
    // wait by the timeout, never the test.
    std::string run(const std::string& folder, const std::string& arguments, bool by_nobody = false) const {
        std::string command =
            "cd " + shell_quote(folder) + " && timeout 60 " + shell_quote(probe()) + " " + arguments;
        if (by_nobody) command = as_nobody(command);
        return command_output("{ " + command + "; } 2>&1; rc=$?; [ $rc -eq 0 ] || echo exit $rc");
    }

    planting_ground ground_;
};

std::string passed_over(const std::string& path, const std::string& why) {
    return "resource res.txt: " + path + " is passed over (" + why +
           "); the resource archive's copy is used instead\n";
}

TEST_F(PlantedResource, AFileOthersCouldPlantOrChangeGivesWayToTheArchive) {
    const std::string shared = ground_.shared(), safe = ground_.safe();
    struct planted {
        const char* what;
        std::string folder;
        bool by_nobody;  // planted by the user nobody, else by root
        std::string how; // run in the folder; makes res.txt
        std::string why;
    };
    const std::vector<planted> cases = {
        {"a file of another user in an open folder", shared, true, "echo planted > res.txt",
         "it belongs to another user"},
        {"a file of another user in root's folder", safe, false,
         "echo planted > res.txt && chown 65534 res.txt", "it belongs to another user"},
        {"a file its group may write", safe, false, "echo planted > res.txt && chmod 664 res.txt",
         "others may write it"},
        {"a file all may write", safe, false, "echo planted > res.txt && chmod 646 res.txt",
         "others may write it"},
        {"root's file in a folder all may write", shared, false,
         "echo planted > res.txt && chmod 644 res.txt", "others may write its folder"},
        // Refused on the way to the file, as every reader walks it: the words name the folder.
        {"root's file in a folder its group may write", safe + "/group", false,
         "chmod 775 . && echo planted > res.txt",
         "others may write the folder " + safe + "/group (and it is not sticky)"},
        {"a FIFO", shared, true, "mkfifo res.txt", "it is not a regular file"},
        {"a device", safe, false, "mknod res.txt c 1 3", "it is not a regular file"},
        {"a link to /dev/zero", shared, true, "ln -s /dev/zero res.txt", "it is a symbolic link"},
        {"a link to a good file of root's", shared, true, "ln -s ../safe/good.txt res.txt",
         "it is a symbolic link"},
    };
    write_file(safe + "/good.txt", "good");
    for (const planted& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(c.folder)), 0);
        const std::string make = "cd " + shell_quote(c.folder) + " && rm -f res.txt && " + c.how;
        ASSERT_EQ(run_command(c.by_nobody ? as_nobody(make) : make), 0);
        EXPECT_EQ(run(c.folder, "open res.txt"),
                  passed_over(c.folder + "/res.txt", c.why) + "res.txt: from-archive\n");
        run_command("rm -f " + shell_quote(c.folder + "/res.txt"));
    }
}

TEST_F(PlantedResource, AFileOfRootOrOfTheUserRunningInTheirOwnFolderStillComesFirst) {
    write_file(ground_.safe() + "/res.txt", "root's own");
    EXPECT_EQ(run(ground_.safe(), "open res.txt"), "res.txt: root's own\n");

    // Run as nobody, nobody's own file in nobody's own folder serves, and so does root's.
    const std::string mine = ground_.shared() + "/mine";
    ASSERT_EQ(run_command(as_nobody("mkdir -m 755 " + shell_quote(mine) + " && echo -n nobody\\'s own > " +
                                    shell_quote(mine + "/res.txt"))),
              0);
    EXPECT_EQ(run(mine, "open res.txt", true), "res.txt: nobody's own\n");
    EXPECT_EQ(run(ground_.safe(), "open res.txt", true), "res.txt: root's own\n");
}

// Root's working folder inside another user's folder: she can move it away and put her link at
// its name while the program runs, and the working folder's path, fixed at start-up, would then
// lead later loads into a folder of her choosing (a secret one of root's here). The way is walked
// at every load, as for every file the program reads: her folder on it is said once, and the
// archive serves, before and after her swap. Root's working folder in a sticky folder is root's
// own all the same.
TEST_F(PlantedResource, AWorkingFolderAnotherUserCanMoveIsNeverTrusted) {
    const std::string hers = ground_.shared() + "/hers", work = hers + "/work", secret = ground_.safe() + "/secret";
    ASSERT_EQ(run_command(as_nobody("mkdir -m 755 " + shell_quote(hers) + " && ln -s " + shell_quote(secret) + " " +
                                    shell_quote(hers + "/link"))),
              0);
    ASSERT_EQ(run_command("mkdir -m 755 " + shell_quote(work) + " " + shell_quote(secret)), 0);
    write_file(work + "/res.txt", "root's own");
    write_file(secret + "/res.txt", "root's secret");
    ASSERT_EQ(run_command("chmod 600 " + shell_quote(secret + "/res.txt")), 0);
    EXPECT_EQ(run(work, "open res.txt --replace " + shell_quote(work) + " " + shell_quote(hers + "/moved") +
                            " --replace " + shell_quote(hers + "/link") + " " + shell_quote(work) + " res.txt"),
              "resource res.txt: " + work + "/res.txt is passed over (the folder " + hers +
                  " belongs to another user (uid 65534)); the resource archive's copy is used instead\n"
                  "res.txt: from-archive\nres.txt: from-archive\n");

    const std::string mine = ground_.shared() + "/roots";
    ASSERT_EQ(run_command("mkdir -m 755 " + shell_quote(mine)), 0);
    write_file(mine + "/res.txt", "root's own");
    EXPECT_EQ(run(mine, "open res.txt"), "res.txt: root's own\n");
}

// A 68-byte package whose table of contents claims 0x10000000 items: handed to ICU, its
// converter lookup reads far past the package.
void write_lying_package(const std::string& path) {
    ASSERT_EQ(run_python(R"(
import struct, sys
info = struct.pack("<HHBBBB4s4s4s", 20, 0, 0, 0, 2, 0, b"CmnD", bytes([1, 0, 0, 0]), bytes([3, 0, 0, 0]))
header = (struct.pack("<HBB", 32, 0xDA, 0x27) + info).ljust(32, b"\0")
open(sys.argv[1], "wb").write(header + struct.pack("<I", 0x10000000) + b"\0" * 32)
)",
                         shell_quote(path)),
              0);
    ASSERT_EQ(read_file(path).size(), 68u);
}

TEST_F(PlantedResource, ALyingUnicodePackageIsPassedOverOrRefusedNeverFollowed) {
    const std::string name = icu_data_resource_name();
    // Planted where anyone may write: never read.
    const std::string planted = ground_.shared() + "/" + name;
    write_lying_package(ground_ / "lying.dat");
    ASSERT_EQ(run_command(as_nobody("cp " + shell_quote(ground_ / "lying.dat") + " " + shell_quote(planted))),
              0);
    std::string said = run(ground_.shared(), "icu wpt probe");
    // The archive holds no Unicode data: the line does not promise a copy from it.
    EXPECT_NE(said.find(planted +
                        " is passed over (it belongs to another user); the resource archive holds none "
                        "either\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("source: built-in\nitem: U_FILE_ACCESS_ERROR\nconverter: U_ZERO_ERROR\n"),
              std::string::npos)
        << said;

    // Root's own, in root's own folder: refused for its table, never given to ICU.
    ASSERT_EQ(run_command("cp " + shell_quote(ground_ / "lying.dat") + " " +
                          shell_quote(ground_.safe() + "/" + name)),
              0);
    said = run(ground_.safe(), "icu wpt probe");
    EXPECT_NE(said.find("cannot be used (U_INVALID_FORMAT_ERROR)"), std::string::npos) << said;
    EXPECT_NE(said.find("source: rejected\nitem: U_FILE_ACCESS_ERROR\nconverter: U_ZERO_ERROR\n"),
              std::string::npos)
        << said;
}

// A resource of root's own far larger than any real one of its kind (a sparse file here) is passed
// over at once with one line, before a byte of it is read: the probe runs with too little address
// space to read one, so reading it would fail otherwise than said. Just above the kind's limit is
// as far as 1900 MiB.
TEST(HugeResource, IsPassedOverByItsKindsLimitBeforeAByteIsRead) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer cannot start within the limit: there only the words are looked at.
    const std::string too_little_memory;
#else
    const std::string too_little_memory = "ulimit -v 400000 && ";
#endif
    const std::string icu = icu_data_resource_name();
    const struct {
        std::string name;
        uint64_t limit;
    } kinds[] = {
        {"scrubber.msg", 16ull << 20}, {"keyboard.kbd", 4ull << 20}, {"quorcode.qgf", 64ull << 20},
        {"algoritm.ini", 1ull << 20},  {"welcome.png", 16ull << 20}, {icu, 256ull << 20},
        {"other.bin", 64ull << 20},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(resource_size_limit(kind.name.c_str()), kind.limit);
        for (uint64_t size : {kind.limit + 1, uint64_t(1900) << 20}) {
            probe_tree t;
            const std::string path = t / ("work/" + kind.name);
            ASSERT_EQ(run_command("truncate -s " + std::to_string(size) + " " + shell_quote(path)), 0);
            EXPECT_EQ(command_output("cd " + shell_quote(t / "work") + " && " + too_little_memory +
                                     shell_quote(t.probe()) + " open " + shell_quote(kind.name) + " 2>&1"),
                      "resource " + kind.name + ": " + path + " is passed over (it is larger than " +
                          std::to_string(kind.limit >> 20) +
                          " MiB, far more than any such file holds); the resource archive holds none either\n" +
                          kind.name + ": missing\n");
        }
    }
    EXPECT_EQ(resource_size_limit("KEYBOARD.KBD"), 4ull << 20) << "the extension's case does not matter";
}

// An archive member whose stated size is beyond its kind's limit is not read at all.
TEST(HugeResource, AMemberStatedLargerThanItsKindsLimitIsNotRead) {
    memory_file file(std::string(100, 'x'));
    const resource_data data = read_resource(&file, 99);
    EXPECT_FALSE(data);
    EXPECT_EQ(file.error, FO_FORMAT);
    EXPECT_EQ(file.reads, 0);
    memory_file fits(std::string(100, 'x'));
    EXPECT_EQ(read_resource(&fits, 100).size, 100u);
}

} // namespace
