// A FAT volume grown or shrunk where it lies, whose files were written one after another so that they
// fill it from its start: no cluster need move but those the grown FATs cover, so the resize reads
// and writes the system area and the directories and leaves the files' data alone. The volumes are
// made by mkfs.fat and filled through mtools, the resize runs on a memory disk whose log shows every
// sector read and written, and fsck.fat -n and the files' sha256 (read back by mtools) judge the
// result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disks/disk_hooks.h"
#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/relocation_volumes.h"

using namespace resizer;

namespace {

constexpr uint64_t cost_lead = 2048;

// Random files of 20 to 600 KiB under ROOT in four directories, about BYTES in all.
const char cost_fill_program[] = R"(
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2])
r = random.Random(17)
n = done = 0
while done < total:
    d = os.path.join(root, 'dir%d' % (done * 4 // total))
    os.makedirs(d, exist_ok=True)
    k = r.randrange(20 * 1024, 600 * 1024)
    with open(os.path.join(d, 'file%03d.bin' % n), 'wb') as f:
        f.write(r.randbytes(k))
    n += 1
    done += k
)";

// The first data sector of the FAT volume whose boot sector is given.
uint64_t fat_data_start(const uint8_t* boot) {
    const uint64_t reserved = get_le16(boot + 14), fats = boot[16], root_entries = get_le16(boot + 17);
    const uint64_t per_fat = get_le16(boot + 22) ? get_le16(boot + 22) : get_le32(boot + 36);
    return reserved + fats * per_fat + (root_entries * 32 + 511) / 512;
}

struct cost_case {
    const char* name;
    const char* mkfs_options;
    uint64_t mib;
    uint64_t to_count;
};

} // namespace

TEST(FatInPlaceCost, AGrowOrShrinkWhereNoClusterNeedMoveLeavesTheFilesDataAlone) {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy"})
        if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
    RegisterFileSystems();
    // Sizes whose FATs change by a number of sectors that is not a whole number of clusters, so the
    // data area must be lined up with the clusters it has.
    const cost_case cases[] = {
        {"FAT32 grown by a fifth", "-F 32 -s 2", 80, 80 * 2048 * 6 / 5 + 3},
        {"FAT32 shrunk to 85 %", "-F 32 -s 2", 80, 80 * 2048 * 85 / 100 + 1},
        {"FAT16 grown by a fifth", "-F 16 -s 4", 48, 48 * 2048 * 6 / 5 + 5},
        {"FAT16 shrunk to 80 %", "-F 16 -s 4", 48, 48 * 2048 * 4 / 5 + 2},
    };
    temp_dir dir;
    for (const cost_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string made = dir / "volume.img", tree = dir / "tree";
        const uint64_t n = c.mib * 2048;
        ASSERT_EQ(run_command("rm -rf " + shell_quote(made) + " " + shell_quote(tree) + " && truncate -s " +
                              std::to_string(c.mib) + "M " + shell_quote(made) + " && mkfs.fat " + c.mkfs_options +
                              " " + shell_quote(made) + " >/dev/null"),
                  0);
        ASSERT_EQ(run_python(cost_fill_program, shell_quote(tree) + " " + std::to_string(c.mib * overlap_mib * 6 / 10)),
                  0);
        ASSERT_EQ(run_command("cd " + shell_quote(tree) + " && MTOOLS_SKIP_CHECK=1 mcopy -s -i " + shell_quote(made) +
                              " * ::/ >/dev/null 2>&1"),
                  0);
        const std::string sums = fat_volume_sums(made, dir.path());
        ASSERT_NE(sums.find("file000.bin"), std::string::npos) << sums;
        // The sectors of the largest files' data, counted from the volume's start.
        std::vector<uint64_t> data;
        {
            int status = -1;
            std::istringstream out(command_output(overlap_script("data_sectors.py") + " fat " + shell_quote(made), &status));
            ASSERT_EQ(status, 0);
            for (uint64_t s; out >> s;)
                data.push_back(s);
        }
        ASSERT_FALSE(data.empty());

        const std::string bytes = read_file(made);
        memory_disk disk(cost_lead + std::max(n, c.to_count) + 64);
        std::memcpy(disk.sector(cost_lead), bytes.data(), bytes.size());
        partition_info src;
        ClearPartitionInfo(src);
        src.disk = &disk;
        src.sector_size = 512;
        src.start = cost_lead;
        src.size = n;
        src.probe = 1;
        ASSERT_EQ(AnalyseFileSystem(src), nullptr);
        fs_parameters params;
        ClearFsParameters(params);
        params.kind = src.kind;
        params.cluster_size = uint8_t(src.block_size);
        params.keep_start = 1;
        partition_info dst;
        ClearPartitionInfo(dst);
        dst.disk = &disk;
        dst.sector_size = 512;
        dst.start = cost_lead;
        dst.size = c.to_count;
        dst.kind = src.kind;
        disk.transfers.clear();
        uint8_t changed = 0;
        const coded_message result = ResizeFileSystem(dst, src, params, changed);
        ASSERT_EQ(result, nullptr) << MessageText(result);

        // Data sectors that the new data area keeps where they lie: none is read or written.
        const uint64_t data_start = fat_data_start(disk.sector(cost_lead));
        std::set<uint64_t> kept;
        for (const uint64_t s : data)
            if (s >= data_start) kept.insert(cost_lead + s);
        ASSERT_FALSE(kept.empty());
        uint64_t touched = 0, first_touched = 0;
        for (const memory_disk::transfer& t : disk.transfers) {
            if (t.op != DISK_READ && t.op != DISK_WRITE) continue;
            const auto at = kept.lower_bound(t.first);
            if (at == kept.end() || *at >= t.first + t.count) continue;
            if (!touched++) first_touched = *at - cost_lead;
        }
        EXPECT_EQ(touched, 0u) << "transfers touched the files' data, first at sector " << first_touched;

        const std::string left = dir / "resized.img";
        write_file(left, std::string(reinterpret_cast<const char*>(disk.sector(cost_lead)), dst.fs_size * 512));
        std::string report;
        EXPECT_TRUE(relocation_fsck_fat(left, report)) << report;
        EXPECT_EQ(fat_volume_sums(left, dir.path()), sums);
    }
}
