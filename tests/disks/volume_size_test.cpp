// How far a volume on a whole disk reaches, read from its own header: made by the real tools on a
// smaller stretch than the disk (the volume's end is then where the tool was told it is), and a
// table of damaged headers, none of which may make the volume shorter than the disk without a sound
// size to say so.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "disks/volume_size.h"
#include "files/byte_order.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint64_t size_test_mib = 1 << 20;

// Reads the image file as the engine reads the disk.
volume_header_reader size_test_file_reader(const std::string& path) {
    return [path](uint64_t offset, void* into, size_t length) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(std::streamoff(offset));
        in.read(static_cast<char*>(into), std::streamsize(length));
        return in.good() && size_t(in.gcount()) == length;
    };
}

// Reads the bytes of a header held in memory: what lies past them cannot be read.
volume_header_reader size_test_memory_reader(const std::vector<uint8_t>& bytes) {
    return [&bytes](uint64_t offset, void* into, size_t length) {
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        std::memcpy(into, bytes.data() + offset, length);
        return true;
    };
}

struct made_volume {
    const char* type; // libblkid's name
    const char* tool;
    const char* make; // over @IMAGE@, a file of the volume's own size
    uint64_t mib;     // that size
};

const made_volume made_volumes[] = {
    {"ext4", "mkfs.ext4", "mkfs.ext4 -q -F @IMAGE@", 40},
    {"ext2", "mkfs.ext2", "mkfs.ext2 -q -F -b 4096 @IMAGE@", 24},
    {"btrfs", "mkfs.btrfs", "mkfs.btrfs -q -M @IMAGE@", 40},
    {"xfs", "mkfs.xfs", "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q @IMAGE@", 40},
    {"exfat", "mkfs.exfat", "mkfs.exfat @IMAGE@", 40},
    {"ntfs", "mkntfs", "mkntfs -q -F -f @IMAGE@", 40},
    {"vfat", "mkfs.vfat", "mkfs.vfat @IMAGE@", 40},
    {"vfat", "mkfs.vfat", "mkfs.vfat -F 12 @IMAGE@", 2},
    {"swap", "mkswap", "mkswap @IMAGE@", 40},
    {"reiserfs", "mkfs.reiserfs", "mkfs.reiserfs -q -f @IMAGE@", 40},
};

} // namespace

TEST(volume_size, the_header_of_a_volume_made_by_its_tool_gives_its_size) {
    for (const made_volume& v : made_volumes) {
        SCOPED_TRACE(v.make);
        if (!have_tool(v.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", v.type, v.tool);
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img";
        std::string make = v.make;
        make.replace(make.find("@IMAGE@"), 7, shell_quote(image));
        // The volume is made on its own stretch; the disk is larger, and what follows is not its.
        ASSERT_EQ(run_command("truncate -s " + std::to_string(v.mib) + "M " + shell_quote(image) + " && " + make +
                              " >/dev/null 2>&1 && truncate -s 64M " + shell_quote(image)),
                  0);
        ASSERT_NE(command_output("blkid -p -o value -s TYPE " + shell_quote(image)).find(v.type), std::string::npos);
        EXPECT_EQ(volumeSizeFromHeader(v.type, size_test_file_reader(image), 64 * size_test_mib),
                  v.mib * size_test_mib);
    }
}

TEST(volume_size, an_iso_9660_image_reaches_as_far_as_its_file) {
    SKIP_UNLESS_TOOL("xorriso");
    temp_dir dir;
    const std::string image = dir / "image.iso";
    write_file(dir / "a", "some text");
    ASSERT_EQ(run_command("xorriso -as mkisofs -quiet -V ISOV -o " + shell_quote(image) + " " +
                          shell_quote(dir / "a") + " >/dev/null 2>&1"),
              0);
    const uint64_t bytes = std::filesystem::file_size(image);
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
    EXPECT_EQ(volumeSizeFromHeader("iso9660", size_test_file_reader(image), 64 * size_test_mib), bytes);
}

// A squashfs image says how many bytes it uses; its file is those, padded to 4 KiB. An image of one
// small file uses a few hundred bytes: far less than any other kind's header, and still its size.
TEST(volume_size, a_squashfs_image_reaches_as_far_as_the_bytes_it_uses) {
    SKIP_UNLESS_TOOL("mksquashfs");
    for (const int file_bytes : {300000, 3}) {
        SCOPED_TRACE(file_bytes);
        temp_dir dir;
        const std::string image = dir / "image.sqfs";
        std::filesystem::create_directories(dir / "files");
        ASSERT_EQ(run_command("head -c " + std::to_string(file_bytes) + " /dev/urandom > " +
                              shell_quote(dir / "files/a") + " && mksquashfs " + shell_quote(dir / "files") + " " +
                              shell_quote(image) + " -quiet >/dev/null 2>&1"),
                  0);
        const uint64_t bytes = std::filesystem::file_size(image);
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
        const uint64_t size = volumeSizeFromHeader("squashfs", size_test_file_reader(image), 64 * size_test_mib);
        EXPECT_LE(size, bytes);
        EXPECT_GT(size, bytes - 4096);
    }
}

TEST(volume_size, an_lvm_physical_volume_gives_its_devices_size) {
    SKIP_UNLESS_TOOL("pvcreate");
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "pv.img";
    ASSERT_EQ(run_command("truncate -s 48M " + shell_quote(image)), 0);
    {
        // pvcreate writes to block devices only.
        loop_device loop(image);
        ATTACH_OR_SKIP(loop);
        ASSERT_EQ(run_command("pvcreate -q -f " + shell_quote(loop.path()) + " >/dev/null 2>&1"), 0);
    }
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
    EXPECT_EQ(volumeSizeFromHeader("LVM2_member", size_test_file_reader(image), 64 * size_test_mib),
              48 * size_test_mib);
}

namespace {

// A header of each kind giving 48 MiB, laid out by the field offsets of its format.
std::vector<uint8_t> sound_header(const std::string& type) {
    std::vector<uint8_t> b(70 * 1024);
    if (type == "ext4") {
        put_le16(&b[1024 + 0x38], 0xEF53);
        put_le32(&b[1024 + 0x18], 2); // 4 KiB blocks
        put_le32(&b[1024 + 0x04], 12288);
    } else if (type == "btrfs") {
        std::memcpy(&b[65536 + 0x40], "_BHRfS_M", 8);
        put_le64(&b[65536 + 0xD1], 48 * size_test_mib);
    } else if (type == "xfs") {
        std::memcpy(&b[0], "XFSB", 4);
        put_be32(&b[4], 4096);
        put_be32(&b[8], 0);
        put_be32(&b[12], 12288);
    } else if (type == "exfat") {
        std::memcpy(&b[3], "EXFAT   ", 8);
        put_le64(&b[72], 98304);
        b[108] = 9;
    } else if (type == "ntfs") {
        std::memcpy(&b[3], "NTFS    ", 8);
        put_le16(&b[11], 512);
        put_le64(&b[0x28], 98303);
    } else if (type == "vfat") {
        put_le16(&b[11], 512);
        put_le32(&b[32], 98304);
    } else if (type == "swap") {
        std::memcpy(&b[4096 - 10], "SWAPSPACE2", 10);
        put_le32(&b[1024], 1);
        put_le32(&b[1028], 12287);
    } else if (type == "iso9660") {
        b[32768] = 1;
        std::memcpy(&b[32769], "CD001", 5);
        put_le32(&b[32768 + 80], 24576);
        put_le16(&b[32768 + 128], 2048);
    } else if (type == "reiserfs") {
        std::memcpy(&b[65536 + 52], "ReIsEr2Fs", 9);
        put_le16(&b[65536 + 44], 4096);
        put_le32(&b[65536], 12288);
    } else if (type == "squashfs") {
        std::memcpy(&b[0], "hsqs", 4);
        put_le64(&b[40], 48 * size_test_mib);
    } else if (type == "linux_raid_member") {
        put_le32(&b[4096], 0xA92B4EFC);
        put_le32(&b[4096 + 4], 1);
        put_le64(&b[4096 + 128], 2048);
        put_le64(&b[4096 + 136], 98304 - 2048);
        put_le64(&b[4096 + 144], 8);
    }
    return b;
}

// Where each kind keeps the field that counts its units, and its width in bytes.
struct count_field {
    const char* type;
    size_t at, width;
    bool big_endian;
};
const count_field count_fields[] = {
    {"ext4", 1024 + 0x04, 4, false}, {"btrfs", 65536 + 0xD1, 8, false}, {"xfs", 8, 8, true},
    {"exfat", 72, 8, false},         {"ntfs", 0x28, 8, false},          {"vfat", 32, 4, false},
    {"swap", 1028, 4, false},        {"iso9660", 32768 + 80, 4, false}, {"linux_raid_member", 4096 + 136, 8, false},
    {"reiserfs", 65536, 4, false},   {"squashfs", 40, 8, false},
};

void put_count(std::vector<uint8_t>& b, const count_field& f, uint64_t v) {
    for (size_t i = 0; i < f.width; ++i)
        b[f.at + (f.big_endian ? f.width - 1 - i : i)] = uint8_t(v >> (8 * i));
}

} // namespace

TEST(volume_size, a_damaged_header_never_makes_the_volume_shorter_than_it_can_be) {
    const uint64_t disk = 64 * size_test_mib;
    for (const count_field& f : count_fields) {
        SCOPED_TRACE(f.type);
        const std::vector<uint8_t> sound = sound_header(f.type);
        EXPECT_EQ(volumeSizeFromHeader(f.type, size_test_memory_reader(sound), disk), 48 * size_test_mib);

        // What matters is how far the volume is taken to reach: where the header gives no sound
        // size, to the disk's end.
        const auto reach = [&](const std::vector<uint8_t>& b) {
            const uint64_t size = volumeSizeFromHeader(f.type, size_test_memory_reader(b), disk);
            return size ? size : disk;
        };
        const bool md = std::string(f.type) == "linux_raid_member";
        struct damage {
            const char* name;
            std::function<void(std::vector<uint8_t>&)> apply;
            uint64_t expected;
        } damages[] = {
            {"the header cut short", [&](std::vector<uint8_t>& b) { b.resize(f.at); }, disk},
            {"a count of zero", [&](std::vector<uint8_t>& b) { put_count(b, f, 0); }, disk},
            // Less than the header itself; an md member's data starts after its 1 MiB offset.
            {"a count of one unit", [&](std::vector<uint8_t>& b) { put_count(b, f, 1); }, md ? 2049 * 512 : disk},
            {"every bit of the count set",
             [&](std::vector<uint8_t>& b) { put_count(b, f, f.width == 8 ? UINT64_MAX : UINT32_MAX); }, disk},
            {"a count past the disk's end",
             [&](std::vector<uint8_t>& b) { put_count(b, f, f.width == 8 ? (uint64_t(1) << 40) : 0x7FFFFFFF); }, disk},
            {"nothing at all", [&](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), 0); }, disk},
        };
        for (const damage& d : damages) {
            SCOPED_TRACE(d.name);
            std::vector<uint8_t> b = sound;
            d.apply(b);
            EXPECT_EQ(reach(b), d.expected);
        }
    }
    // Units that no such volume has: its size is not read from them.
    struct unit_case {
        const char* type;
        size_t at;
        uint64_t value;
        size_t width;
    } units[] = {
        {"ext4", 1024 + 0x18, 7, 4},  {"xfs", 4, 3000, 4}, {"exfat", 108, 13, 1}, {"exfat", 108, 8, 1},
        {"ntfs", 11, 700, 2},         {"vfat", 11, 0, 2},  {"iso9660", 32768 + 128, 100, 2},
        {"linux_raid_member", 4096 + 144, 0, 8}, // the superblock not where it says it is
        {"reiserfs", 65536 + 44, 3000, 2},
    };
    for (const unit_case& u : units) {
        SCOPED_TRACE(std::string(u.type) + " at " + std::to_string(u.at));
        std::vector<uint8_t> b = sound_header(u.type);
        for (size_t i = 0; i < u.width; ++i)
            b[u.at + i] = uint8_t(u.value >> (8 * i));
        EXPECT_EQ(volumeSizeFromHeader(u.type, size_test_memory_reader(b), disk), 0u);
    }
    // Kinds whose header records no size where it lies: the volume runs to the disk's end.
    const std::vector<uint8_t> any = sound_header("ext4");
    EXPECT_EQ(volumeSizeFromHeader("crypto_LUKS", size_test_memory_reader(any), disk), 0u);
    EXPECT_EQ(volumeSizeFromHeader("", size_test_memory_reader(any), disk), 0u);
}
