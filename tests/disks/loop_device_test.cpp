// Real block devices: loop devices over image files the tests make (root only). They exercise the
// kernel's size and sector-size requests, 4096-byte sectors, re-reading the partition table, and the
// exclusive claim that keeps writes off a device someone else holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/hdreg.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "disks/boot_drive_table.h"
#include "disks/computer.h"
#include "disks/disk_u.h"
#include "files/byte_order.h"
#include "files/catalogue.h"
#include "files/process.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

std::string random_image(const temp_dir& dir, const std::string& name, uint64_t bytes) {
    std::string path = dir / name;
    std::vector<uint8_t> data(bytes);
    random_bytes(data.data(), data.size());
    // An empty partition table: random type bytes can read as a disk overlay (0x42, 0x44, 0x54,
    // 0x55), which moves sector 0 and with it the disk's fingerprint.
    if (bytes >= 512) std::fill(data.begin() + 446, data.begin() + 510, uint8_t(0));
    write_file(path, std::string(data.begin(), data.end()));
    return path;
}

std::string sparse_image(const temp_dir& dir, const std::string& name, uint64_t bytes) {
    std::string path = dir / name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, off_t(bytes)), 0);
    ::close(fd);
    return path;
}

uint64_t blockdev(const std::string& option, const std::string& device) {
    int status = -1;
    std::string out = command_output("blockdev " + option + " " + shell_quote(device), &status);
    EXPECT_EQ(status, 0) << out;
    return std::strtoull(out.c_str(), nullptr, 10);
}

std::string base_name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

TEST(HdGeometry, IsTheKernelsOwnStructure) {
    // heads, sectors, cylinders and the start as an unsigned long: 16 bytes on 64-bit machines.
    EXPECT_EQ(sizeof(struct hd_geometry), sizeof(unsigned long) == 8 ? 16u : 8u);
}

class LoopDisk : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { SKIP_UNLESS_LOOP_DEVICES(); }
    temp_dir dir;
};

TEST_P(LoopDisk, SizeAndSectorSizeAgreeWithBlockdev) {
    SKIP_UNLESS_TOOL("blockdev");
    std::string image = sparse_image(dir, "disk.img", 8 << 20);
    loop_device loop(image, GetParam());
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    EXPECT_FALSE(disk->isImage());
    EXPECT_EQ(disk->sectorSize(), blockdev("--getss", loop.path()));
    EXPECT_EQ(disk->sectorCount() * disk->sectorSize() / 512, blockdev("--getsz", loop.path()));
    EXPECT_EQ(disk->sectorCount() * disk->sectorSize(), uint64_t(8) << 20);
    EXPECT_TRUE(disk->writable());
    EXPECT_FALSE(disk->heldElsewhere());
    // A loop device answers no geometry, identity or SCSI inquiry: the defaults stay.
    EXPECT_EQ(disk->geometry().sectors_per_track, 63);
    EXPECT_EQ(disk->geometry().max_head, 15);
    EXPECT_EQ(disk->identifyData(), nullptr);
    EXPECT_EQ(disk->name(), "");
}

TEST_P(LoopDisk, WritesLandExactlyWhereAsked) {
    SKIP_UNLESS_TOOL("cmp");
    const unsigned size = GetParam();
    const uint64_t bytes = 4 << 20;
    std::string image = random_image(dir, "disk.img", bytes);
    std::string expected_path = dir / "expected.img";
    std::string expected = read_file(image);
    {
        loop_device loop(image, size);
        ATTACH_OR_SKIP(loop);
        std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
        ASSERT_TRUE(disk);
        const uint64_t last = bytes / size - 1;
        ASSERT_EQ(disk->lastSector(), last);
        struct write_case {
            uint64_t first, count;
            char fill;
        };
        const write_case writes[] = {
            {0, 1, 'A'}, {1, 2, 'B'}, {7, 40, 'C'}, {last, 1, 'D'}, {last - 300, 200, 'E'},
        };
        for (const auto& w : writes) {
            std::string data(w.count * size, w.fill);
            uint64_t done = 0;
            ASSERT_TRUE(disk->io(DISK_WRITE, w.first, data.data(), w.count, done));
            ASSERT_EQ(done, w.count);
            expected.replace(w.first * size, data.size(), data);
        }
        std::string back(40 * size, 0);
        uint64_t done = 0;
        ASSERT_TRUE(disk->io(DISK_READ, 7, back.data(), 40, done));
        EXPECT_EQ(back, std::string(40 * size, 'C'));
        EXPECT_FALSE(disk->io(DISK_WRITE, last, back.data(), 2, done)); // past the end: refused
        ASSERT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    }
    write_file(expected_path, expected);
    EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(expected_path)), 0);
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, LoopDisk, ::testing::Values(512u, 4096u),
                         [](const auto& info) { return "sectors_of_" + std::to_string(info.param); });

class LoopDevice : public ::testing::Test {
protected:
    void SetUp() override { SKIP_UNLESS_LOOP_DEVICES(); }
    temp_dir dir;
};

std::vector<uint8_t> one_partition_mbr() {
    std::vector<uint8_t> mbr(512, 0);
    uint8_t* entry = mbr.data() + 446;
    entry[4] = 0x83;
    put_le32(entry + 8, 2048);
    put_le32(entry + 12, 4096);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    return mbr;
}

std::string first_partition(const loop_device& loop) {
    return "/sys/block/" + base_name(loop.path()) + "/" + base_name(loop.path()) + "p1";
}

TEST_F(LoopDevice, FlushAfterWritesMakesTheKernelReadTheNewTable) {
    std::vector<uint8_t> mbr = one_partition_mbr();
    struct stat st;
    {
        // Some kernels are built without reading MBR tables at all: nothing to see there.
        std::string probe_image = sparse_image(dir, "probe.img", 8 << 20);
        write_file(dir / "mbr", std::string(mbr.begin(), mbr.end()));
        ASSERT_EQ(run_command("dd status=none conv=notrunc if=" + shell_quote(dir / "mbr") +
                              " of=" + shell_quote(probe_image)),
                  0);
        loop_device probe(probe_image, 512, true);
        ATTACH_OR_SKIP(probe);
        if (::stat(first_partition(probe).c_str(), &st) != 0)
            GTEST_SKIP() << "this kernel shows no partitions of a partitioned loop device";
    }

    std::string image = sparse_image(dir, "disk.img", 8 << 20);
    loop_device loop(image, 512, true);
    ATTACH_OR_SKIP(loop);
    std::string partition = first_partition(loop);
    ASSERT_NE(::stat(partition.c_str(), &st), 0);

    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    uint64_t done = 0;
    // A flush with nothing written asks the kernel nothing and holds nothing.
    EXPECT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_FALSE(disk->holdsWriteClaim());
    EXPECT_EQ(disk->rereadResult(), -1);

    ASSERT_TRUE(disk->io(DISK_WRITE, 0, mbr.data(), 1, done));
    EXPECT_TRUE(disk->holdsWriteClaim());
    EXPECT_NE(::stat(partition.c_str(), &st), 0);
    EXPECT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_FALSE(disk->writtenSinceFlush());
    EXPECT_FALSE(disk->holdsWriteClaim());
    EXPECT_EQ(disk->rereadResult(), 0);
    EXPECT_EQ(::stat(partition.c_str(), &st), 0) << "the kernel did not see the new partition";
    EXPECT_EQ(std::strtoull(read_file(partition + "/size").c_str(), nullptr, 10), 4096u);
}

TEST_F(LoopDevice, KernelRereadsTheTableThroughOurClaim) {
    // Whether or not this kernel shows loop partitions, it must accept the request: the kernel
    // refuses a re-read to anyone but the holder of the exclusive claim we hold while writing.
    std::string image = sparse_image(dir, "disk.img", 8 << 20);
    loop_device loop(image, 512, true);
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    std::vector<uint8_t> mbr = one_partition_mbr();
    uint64_t done = 0;
    ASSERT_TRUE(disk->io(DISK_WRITE, 0, mbr.data(), 1, done));
    ASSERT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_EQ(disk->rereadResult(), 0) << std::strerror(disk->rereadResult());
}

TEST_F(LoopDevice, ReadOnlyDeviceIsReadButNeverWritten) {
    std::string image = random_image(dir, "disk.img", 1 << 20);
    const std::string before = read_file(image);
    loop_device loop(image, 512, false, true);
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    EXPECT_FALSE(disk->writable());
    io_hook_script hook({}, IO_IGNORE);
    std::vector<uint8_t> data(4 * 512, 0x42);
    uint64_t done = 9;
    EXPECT_FALSE(disk->io(DISK_WRITE, 2, data.data(), 4, done));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(hook.asked.empty());
    EXPECT_TRUE(disk->io(DISK_READ, 2, data.data(), 4, done));
    EXPECT_EQ(std::string(data.begin(), data.end()), before.substr(2 * 512, 4 * 512));
    disk.reset();
    EXPECT_EQ(read_file(image), before);
}

TEST_F(LoopDevice, DeviceHeldElsewhereIsNeverWritten) {
    std::string image = random_image(dir, "disk.img", 1 << 20);
    const std::string before = read_file(image);
    loop_device loop(image);
    ATTACH_OR_SKIP(loop);
    // What a mounted file system does to its device: an exclusive claim.
    int holder = ::open(loop.path().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    ASSERT_GE(holder, 0) << std::strerror(errno);

    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    EXPECT_TRUE(disk->heldElsewhere());
    // Nothing the system lists uses it, yet the disk is said to be in use: a tick in the wizard asks
    // this before the run's first write is refused with the same words (the catalogue's, loaded as
    // the program loads it).
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    const std::string in_use = disk->inUseText();
    EXPECT_NE(in_use.find("held by another part of the system"), std::string::npos) << in_use;
    io_hook_script hook({}, IO_IGNORE);
    std::vector<uint8_t> data(8 * 512, 0x42);
    uint64_t done = 7;
    EXPECT_FALSE(disk->io(DISK_WRITE, 0, data.data(), 8, done));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(disk->writeRefusal(), in_use);
    EXPECT_TRUE(hook.asked.empty());
    EXPECT_EQ(disk->skipped_sectors().total(), 0u);
    // Reading goes on as usual.
    EXPECT_TRUE(disk->io(DISK_READ, 0, data.data(), 8, done));
    EXPECT_EQ(std::string(data.begin(), data.end()), before.substr(0, 8 * 512));

    ::close(holder);
    EXPECT_FALSE(disk->heldElsewhere());
    EXPECT_EQ(disk->inUseText(), "");
    std::fill(data.begin(), data.end(), 0x42);
    ASSERT_TRUE(disk->io(DISK_WRITE, 0, data.data(), 8, done));
    // While our writes are under way nobody else can claim the device.
    int other = ::open(loop.path().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    EXPECT_LT(other, 0);
    EXPECT_EQ(errno, EBUSY);
    if (other >= 0) ::close(other);
    ASSERT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    other = ::open(loop.path().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    EXPECT_GE(other, 0);
    if (other >= 0) ::close(other);
}

TEST_F(LoopDevice, MoreThanTwoToTheThirtyTwoSectorsAreNotTruncated) {
    const uint64_t sectors = (uint64_t(1) << 32) + 8;
    std::string image = sparse_image(dir, "huge.img", sectors * 512);
    struct stat st;
    if (::stat(image.c_str(), &st) != 0 || uint64_t(st.st_size) != sectors * 512)
        GTEST_SKIP() << "the temporary file system cannot hold a 2 TiB sparse file";
    loop_device loop(image);
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->sectorCount(), sectors);
    EXPECT_EQ(disk->lastSector(), sectors - 1);

    std::vector<uint8_t> data(512, 0x9D);
    uint64_t done = 0;
    ASSERT_TRUE(disk->io(DISK_WRITE, sectors - 1, data.data(), 1, done));
    ASSERT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    disk.reset();
    int fd = ::open(image.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    uint8_t at_end = 0, before_end = 0;
    EXPECT_EQ(::pread(fd, &at_end, 1, off_t((sectors - 1) * 512)), 1);
    EXPECT_EQ(::pread(fd, &before_end, 1, off_t((sectors - 1) * 512 - 1)), 1);
    ::close(fd);
    EXPECT_EQ(at_end, 0x9D);
    EXPECT_EQ(before_end, 0);
}

class LoopDeviceTree : public LoopDevice {
protected:
    void SetUp() override {
        LoopDevice::SetUp();
        if (IsSkipped()) return;
        SKIP_UNLESS_TOOL("python3");
        scope = std::make_unique<sysroot_scope>(root.path());
    }
    void TearDown() override { scope.reset(); }
    temp_dir root;
    std::unique_ptr<sysroot_scope> scope;
};

TEST_F(LoopDeviceTree, ScanAndDriverSeeLoopDevicesAndImages) {
    std::string small = random_image(dir, "small.img", 2 << 20);
    std::string large = sparse_image(dir, "large.img", 16 << 20);
    std::string file = random_image(dir, "file.img", 1 << 20);
    loop_device a(small);
    ATTACH_OR_SKIP(a);
    loop_device b(large, 4096);
    ATTACH_OR_SKIP(b);
    ASSERT_TRUE(make_sysroot(root.path(), "--bios ide:" + a.path() + " scsi:" + b.path() + " " + plain_entry(file)));

    local_computer* computer = getLocalComputer();
    ASSERT_EQ(computer->diskCount(), 3u);
    stddisk* first = computer->diskAt(1);
    stddisk* second = computer->diskAt(2);
    stddisk* third = computer->diskAt(3);
    EXPECT_EQ(first->sectorCount(), 4096u);
    EXPECT_EQ(first->sectorSize(), 512u);
    EXPECT_EQ(first->kind(), DISK_KIND_IDE);
    EXPECT_EQ(second->sectorCount(), 4096u);
    EXPECT_EQ(second->sectorSize(), 4096u);
    EXPECT_EQ(second->kind(), DISK_KIND_SCSI);
    EXPECT_EQ(third->sectorCount(), 2048u);
    // Disks with 4096-byte sectors take no part in the BIOS match: the third disk is drive 0x81's
    // second candidate, and 0x81 was the large disk's; only 0x80 and 0x82 find their disks.
    EXPECT_EQ(first->biosNumber(), 0x80);
    EXPECT_FALSE(second->biosKnown());
    EXPECT_TRUE(third->biosKnown());
    EXPECT_EQ(third->biosNumber(), 0x82);

    destroyComputers(); // let go of the devices before the driver opens them
    int status = -1;
    std::string out = disk_lines(run_da_driver(root.path(), "list", &status));
    EXPECT_EQ(status, 0);
    std::string expected = "{\"disk\":1,\"path\":\"" + root / "devfs/ide/host0/bus0/target0/lun0/disc" +
                           "\",\"sectors\":4096,\"sector_size\":512,\"bios\":128}\n"
                           "{\"disk\":2,\"path\":\"" +
                           root / "devfs/scsi/host0/bus0/target0/lun0/disc" +
                           "\",\"sectors\":4096,\"sector_size\":4096,\"bios\":null}\n"
                           "{\"disk\":3,\"path\":\"" +
                           root / "devfs/discs/disc2/disc" +
                           "\",\"sectors\":2048,\"sector_size\":512,\"bios\":130}\n";
    EXPECT_EQ(out, expected);
}

} // namespace
