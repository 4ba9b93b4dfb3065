// Finding disks in a device tree made under WIPER_SYSROOT whose entries link to image files, and
// image files as disks. Nothing outside the test's own tree is scanned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "disks/boot_drive_table.h"
#include "disks/computer.h"
#include "disks/device_scan.h"
#include "disks/disk_u.h"
#include "files/process.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/support/test_support.h"

namespace {

// An image of `sectors` 512-byte sectors whose first byte tells it apart.
std::string make_image(const temp_dir& dir, const std::string& name, uint64_t bytes, uint8_t mark) {
    // The size is given in bytes and need not be a multiple of 512. Size 0 leaves an empty file
    // without the mark.
    std::string path = dir / name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    if (bytes) {
        EXPECT_EQ(::pwrite(fd, &mark, 1, 0), 1);
        EXPECT_EQ(::ftruncate(fd, off_t(bytes)), 0);
    }
    ::close(fd);
    return path;
}

// Points the scan at a temporary tree for the length of one test. make_tree() has to come before
// the first disks(), because getLocalComputer() keeps the computer it has scanned; a test that
// builds a second tree calls destroyComputers() in between. The images live in a directory of
// their own, outside the tree.
class DeviceScan : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_TOOL("python3");
        scope = std::make_unique<sysroot_scope>(root.path());
    }
    // Ends the redirection while root still exists. If SetUp did not get as far as making the
    // scope, reset() on the empty pointer does nothing.
    void TearDown() override { scope.reset(); }
    void make_tree(const std::string& arguments) { ASSERT_TRUE(make_sysroot(root.path(), arguments)); }
    std::vector<stddisk*> disks() {
        std::vector<stddisk*> out;
        for (stddisk* d = getLocalComputer()->firstDisk(); d; d = d->nextInComputer())
            out.push_back(d);
        return out;
    }

    temp_dir root;
    temp_dir images;
    std::unique_ptr<sysroot_scope> scope;
};

TEST_F(DeviceScan, IdeScsiAndPlainEntriesInDiscOrder) {
    std::string a = make_image(images, "a.img", 1 << 20, 'a');
    std::string b = make_image(images, "b.img", 3 << 20, 'b');
    std::string cd = make_image(images, "cd.img", 1 << 20, 'c');
    std::string d = make_image(images, "d.img", 1000, 'd');
    // IDE slots fill in pairs, so the CD-ROM takes bus 0 target 1 and the next IDE disk lands on
    // bus 1 target 0. SCSI entries count up their target instead.
    make_tree("ide:" + a + " cdrom:" + cd + " ide:" + b + " scsi:" + b + " scsi:" + a + " plain:" + d);

    std::vector<stddisk*> found = disks();
    ASSERT_EQ(found.size(), 5u); // the CD-ROM is left out
    struct expect {
        uint32_t kind, host, bus, target;
        uint64_t sectors;
    };
    // 1 MiB gives 2048 sectors, 3 MiB gives 6144, and the 1000-byte image gives 1, its remaining
    // 488 bytes being dropped.
    const expect expected[] = {
        {DISK_KIND_IDE, 0, 0, 0, 2048},  {DISK_KIND_IDE, 0, 1, 0, 6144}, {DISK_KIND_SCSI, 0, 0, 0, 6144},
        {DISK_KIND_SCSI, 0, 0, 1, 2048}, {DISK_KIND_NONE, 0, 0, 0, 1},
    };
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i]->kind(), expected[i].kind);
        EXPECT_EQ(found[i]->host(), expected[i].host);
        EXPECT_EQ(found[i]->bus(), expected[i].bus);
        EXPECT_EQ(found[i]->target(), expected[i].target);
        EXPECT_EQ(found[i]->sectorCount(), expected[i].sectors);
        EXPECT_EQ(found[i]->sectorSize(), 512u);
        EXPECT_TRUE(found[i]->present());
        EXPECT_TRUE(found[i]->writable());
        EXPECT_FALSE(found[i]->biosKnown());
        EXPECT_EQ(found[i]->position(), i + 1);
    }
    EXPECT_EQ(found[0]->devicePath(), root / "devfs/ide/host0/bus0/target0/lun0/disc");
    // Disc numbers start at 0 and count the CD-ROM, so the sixth entry is disc5 although it is the
    // fifth disk found.
    EXPECT_EQ(found[4]->devicePath(), root / "devfs/discs/disc5/disc");
}

TEST_F(DeviceScan, IdeMediaFileDecides) {
    std::string a = make_image(images, "a.img", 1 << 20, 'a');
    make_tree("ide:" + a + " ide:" + a + " ide:" + a + " ide:" + a);
    // The media files are changed after the tree is made and before the first scan. hda is ruled
    // out as "cdrom", hdb because "dis" is not the whole word "disk"; hdd keeps what make_tree()
    // gave it.
    write_file(root / "proc/ide/hda/media", "cdrom\n");
    write_file(root / "proc/ide/hdb/media", "dis");
    ::unlink((root / "proc/ide/hdc/media").c_str()); // no kernel entry: counts as a disk
    std::vector<stddisk*> found = disks();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->target(), 0u);
    EXPECT_EQ(found[0]->bus(), 1u);    // hdc
    EXPECT_EQ(found[1]->target(), 1u); // hdd
}

TEST_F(DeviceScan, DevIsScannedOnlyWhenDevfsGivesNothing) {
    std::string a = make_image(images, "a.img", 1 << 20, 'a');
    std::string b = make_image(images, "b.img", 2 << 20, 'b');
    make_tree("--tree dev scsi:" + b);
    ASSERT_EQ(disks().size(), 1u);
    EXPECT_EQ(disks()[0]->sectorCount(), 4096u);
    // Drops the computer with its scanned disks; without this the next disks() would return the
    // first tree's list.
    destroyComputers();

    make_tree("--tree devfs scsi:" + a);
    ASSERT_EQ(disks().size(), 1u);
    EXPECT_EQ(disks()[0]->sectorCount(), 2048u);
}

TEST_F(DeviceScan, OnlyDiscEntriesThatOpenCount) {
    std::string a = make_image(images, "a.img", 1 << 20, 'a');
    std::string empty = make_image(images, "empty.img", 0, 0);
    std::string small = make_image(images, "small.img", 511, 's');
    // The four entries become disc0 to disc3, and of these disc0 alone is usable: the empty file
    // and the 511-byte file hold no whole sector, and the last one's target does not exist.
    make_tree("plain:" + a + " plain:" + empty + " plain:" + small + " plain:" + images / "missing.img");
    // Entries that are not "disc" and digits are not looked at; numbers sort as numbers.
    std::string discs = root / "devfs/discs/";
    // discx and disc are copies of the working disc0 and would open if they were looked at, so
    // their absence from the result shows that the name decides.
    ASSERT_EQ(run_command("cp -a " + shell_quote(discs + "disc0") + " " + shell_quote(discs + "disc10") +
                          " && cp -a " + shell_quote(discs + "disc0") + " " + shell_quote(discs + "discx") +
                          " && cp -a " + shell_quote(discs + "disc0") + " " + shell_quote(discs + "disc") +
                          " && mkdir " + shell_quote(discs + "disc2x")),
              0);
    make_image(images, "nine.img", 9 * 512, '9');
    ASSERT_EQ(run_command("mkdir " + shell_quote(discs + "disc9") + " && ln -s " +
                          shell_quote(images / "nine.img") + " " + shell_quote(discs + "disc9/disc")),
              0);
    std::vector<stddisk*> found = disks();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->devicePath(), discs + "disc0/disc");
    // A sort by text would put disc10 ahead of disc9.
    EXPECT_EQ(found[1]->devicePath(), discs + "disc9/disc");
    EXPECT_EQ(found[2]->devicePath(), discs + "disc10/disc");
}

TEST_F(DeviceScan, DiscNumbersThatDoNotFitAreLeftOutWithAMessage) {
    std::string a = make_image(images, "a.img", 1 << 20, 'a');
    make_tree("plain:" + a);
    const std::string discs = root / "devfs/discs/";
    struct row {
        const char* name;
        bool listed;
    } rows[] = {
        {"disc99999999999999999999", false},          // 20 digits
        {"disc18446744073709551616", false},          // 2^64
        {"disc000000000000000000000000000007", true}, // long, but its number is small
        {"disc18446744073709551615", true},           // the largest that fits
    };
    for (const row& r : rows)
        ASSERT_EQ(run_command("cp -a " + shell_quote(discs + "disc0") + " " + shell_quote(discs + r.name)),
                  0);
    // In a process of its own first: a number that does not fit must not end the program.
    int status = -1;
    const std::string listing =
        command_output("WIPER_SYSROOT=" + shell_quote(root.path()) + " " + shell_quote(da_driver_path()) +
                           " list 2>" + shell_quote(images / "stderr"),
                       &status);
    EXPECT_EQ(status, 0) << listing;
    const std::string messages = read_file(images / "stderr");
    // The rows that fit stand in number order, 7 and then 18446744073709551615, so appending them
    // after disc0 gives the order in which the scan lists them.
    std::vector<std::string> expected_paths = {discs + "disc0/disc"};
    for (const row& r : rows) {
        // A name turns up in the messages exactly when its disk is left out: a skipped entry is
        // reported, a listed one is not.
        EXPECT_EQ(messages.find(r.name) != std::string::npos, !r.listed) << r.name << ": " << messages;
        if (r.listed) expected_paths.push_back(discs + r.name + "/disc");
    }
    std::vector<std::string> found;
    for (stddisk* d : disks())
        found.push_back(d->devicePath());
    EXPECT_EQ(found, expected_paths);
    const std::string listed = disk_lines(listing);
    // One line for disc0 and one for each of the two numbers that fit.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listing;
}

TEST_F(DeviceScan, NoTreeNoDisks) {
    EXPECT_TRUE(disks().empty());
    EXPECT_TRUE(scanDeviceTree(*getLocalComputer(), root / "nowhere") == false);
}

TEST_F(DeviceScan, BootEnvironmentNumbersTheDisks) {
    std::string a = make_image(images, "a.img", 4 << 20, 'a');
    std::string b = make_image(images, "b.img", 2 << 20, 'b');
    make_tree("--bios scsi:" + b + " ide:" + a);
    std::vector<stddisk*> found = disks();
    ASSERT_EQ(found.size(), 2u);
    // The BIOS numbers hard disks from 0x80, here in the order of the list.
    EXPECT_EQ(found[0]->biosNumber(), 0x80);
    EXPECT_EQ(found[1]->biosNumber(), 0x81);
    EXPECT_TRUE(found[0]->biosKnown() && found[1]->biosKnown());
    EXPECT_TRUE(found[1]->sizeFromBios());
    // max_head is the highest head number, so 254 means 255 heads. The image disk opened without
    // BIOS data further down has 15.
    EXPECT_EQ(found[1]->geometry().max_head, 254);
}

TEST_F(DeviceScan, DriverListsWhatTheComputerSees) {
    std::string a = make_image(images, "a.img", 1 << 20, 'a');
    std::string b = make_image(images, "b.img", 3 << 20, 'b');
    make_tree("--bios ide:" + a + " scsi:" + b);
    int status = -1;
    std::string out = disk_lines(run_da_driver(root.path(), "list", &status));
    EXPECT_EQ(status, 0);
    // The / binds tighter than the +, so each path is joined before it is put into the text. 128
    // and 129 are 0x80 and 0x81 in decimal.
    std::string expected = "{\"disk\":1,\"path\":\"" + root / "devfs/ide/host0/bus0/target0/lun0/disc" +
                           "\",\"sectors\":2048,\"sector_size\":512,\"bios\":128}\n"
                           "{\"disk\":2,\"path\":\"" +
                           root / "devfs/scsi/host0/bus0/target0/lun0/disc" +
                           "\",\"sectors\":6144,\"sector_size\":512,\"bios\":129}\n";
    EXPECT_EQ(out, expected);
    EXPECT_NE(run_command(shell_quote(da_driver_path()) + " frobnicate 2>/dev/null"), 0);
}

// Image files are disks: sized from the file, 512-byte sectors, read and written where asked.
class ImageDisk : public ::testing::Test {
protected:
    temp_dir dir;
};

TEST_F(ImageDisk, SizeIdentityAndExactPlacement) {
    std::string path = make_image(dir, "disk.img", 64 * 512 + 100, 0);
    std::unique_ptr<disk_u> disk(disk_u::open(path));
    ASSERT_TRUE(disk);
    EXPECT_TRUE(disk->isImage());
    EXPECT_EQ(disk->sectorCount(), 64u); // the partial sector at the end is not part of the disk
    EXPECT_EQ(disk->sectorSize(), 512u);
    EXPECT_EQ(disk->identifyData(), nullptr);
    EXPECT_EQ(disk->name(), "");
    EXPECT_EQ(disk->geometry().sectors_per_track, 63);
    EXPECT_EQ(disk->geometry().max_head, 15);
    EXPECT_EQ(disk->computer(), nullptr);

    std::vector<uint8_t> data(3 * 512, 0x5C);
    uint64_t done = 0;
    // Sectors 10 to 12 are bytes 5120 to 6655; the loop below checks that these and no others hold
    // 0x5C.
    ASSERT_TRUE(disk->io(DISK_WRITE, 10, data.data(), 3, done));
    EXPECT_EQ(done, 3u);
    EXPECT_TRUE(disk->writtenSinceFlush());
    // The flush carries no data, hence the null buffer; it clears the state that the write set.
    ASSERT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_FALSE(disk->writtenSinceFlush());

    std::string bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 64u * 512 + 100);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char expect = i >= 10 * 512 && i < 13 * 512 ? 0x5C : 0;
        ASSERT_EQ(bytes[i], expect) << "byte " << i;
    }
    // Nothing is written past the last whole sector.
    EXPECT_FALSE(disk->io(DISK_WRITE, 63, data.data(), 2, done));
    EXPECT_EQ(read_file(path).size(), 64u * 512 + 100);

    std::vector<uint8_t> back(512);
    ASSERT_TRUE(disk->io(DISK_READ, 12, back.data(), 1, done));
    EXPECT_EQ(back[0], 0x5C);
}

TEST_F(ImageDisk, AddressesBeyondFourGibibytes) {
    // A sparse image of 2^33 + 1 MiB bytes: sector numbers past 2^32 bytes and past 2^24 sectors.
    std::string path = make_image(dir, "big.img", (uint64_t(1) << 33) + (1 << 20), 0);
    std::unique_ptr<disk_u> disk(disk_u::open(path));
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->sectorCount(), ((uint64_t(1) << 33) + (1 << 20)) / 512);
    // This is sector 16777223. With the byte offset cut to 32 bits the data would land at 7 * 512
    // = 3584 instead, and the reads below would find 0 where 0xE1 belongs.
    const uint64_t sector = (uint64_t(1) << 33) / 512 + 7;
    std::vector<uint8_t> data(512, 0xE1);
    uint64_t done = 0;
    ASSERT_TRUE(disk->io(DISK_WRITE, sector, data.data(), 1, done));
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Holds the last byte before the sector, its first byte and the first byte after it, read
    // through a descriptor of the test's own so that the check does not rest on the disk's address
    // calculation.
    uint8_t around[3] = {};
    ASSERT_EQ(::pread(fd, around, 1, off_t(sector * 512 - 1)), 1);
    ASSERT_EQ(::pread(fd, around + 1, 1, off_t(sector * 512)), 1);
    ASSERT_EQ(::pread(fd, around + 2, 1, off_t(sector * 512 + 512)), 1);
    ::close(fd);
    EXPECT_EQ(around[0], 0);
    EXPECT_EQ(around[1], 0xE1);
    EXPECT_EQ(around[2], 0);
}

TEST_F(ImageDisk, NotADisk) {
    EXPECT_EQ(disk_u::open(dir / "missing"), nullptr);
    // A directory can be opened for reading, so a successful open alone does not make a disk.
    EXPECT_EQ(disk_u::open(dir.path()), nullptr);
    std::string empty = make_image(dir, "empty.img", 0, 0);
    EXPECT_EQ(disk_u::open(empty), nullptr);
    // Opening a FIFO for reading normally waits for a writer, and there is none here; the call has
    // to return null and not block.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_EQ(disk_u::open(dir / "fifo"), nullptr);
}

TEST_F(ImageDisk, ReadOnlyImageIsNeverWritten) {
    if (running_as_root()) GTEST_SKIP() << "root opens any file for writing";
    std::string path = make_image(dir, "ro.img", 8 * 512, 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::unique_ptr<disk_u> disk(disk_u::open(path));
    ASSERT_TRUE(disk);
    EXPECT_FALSE(disk->writable());
    // The hook is in place before the write, so it would record a question about a failed
    // transfer. That asked stays empty shows the write is refused before it gets that far.
    io_hook_script hook({}, IO_IGNORE);
    std::vector<uint8_t> data(512, 1);
    uint64_t done = 0;
    EXPECT_FALSE(disk->io(DISK_WRITE, 0, data.data(), 1, done));
    EXPECT_TRUE(hook.asked.empty());
}

} // namespace
