// New NTFS volumes laid out and written in memory: the cluster size each area gets, the smallest and
// largest areas, the places of the system files for the cluster sizes, the boot-sector codings, and
// our own analysis and check of what was written. Nothing is written outside the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/ntfs/file_record.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/runlist.h"
#include "fsengine/ntfs/system_files.h"
#include "tests/disks/memory_disk.h"

using namespace resizer;

namespace {

fs_parameters new_ntfs(uint8_t cluster = 0, bool minimum = false) {
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = FS_KIND_NTFS;
    params.cluster_size = cluster;
    params.minimum_size = minimum ? 1 : 0;
    return params;
}

struct plan_result {
    std::string message; // "" on success
    partition_info info;
};

// Plans a new volume over an area of sectors without a disk, as the engine's planner does.
plan_result plan(uint64_t sectors, uint8_t cluster = 0, bool minimum = false) {
    RegisterFileSystems();
    plan_result r;
    ClearPartitionInfo(r.info);
    r.info.sector_size = 512;
    r.info.start = 63;
    r.info.size = sectors;
    const fs_parameters params = new_ntfs(cluster, minimum);
    if (coded_message m = PlanNewFileSystem(r.info, params)) r.message = MessageText(m);
    return r;
}

// A new volume written over sectors [first, first + count) of a memory disk whose other sectors
// carry a pattern.
struct written_volume {
    memory_disk disk;
    uint64_t first, count;
    std::string message;
    partition_info info;
    written_volume(uint64_t first_, uint64_t count_, uint8_t cluster, const char* label = nullptr)
        : disk(first_ + count_ + 16), first(first_), count(count_) {
        RegisterFileSystems();
        std::memset(disk.data.data(), 0xA5, disk.data.size());
        ClearPartitionInfo(info);
        info.disk = &disk;
        info.sector_size = 512;
        info.start = first;
        info.size = count;
        fs_parameters params = new_ntfs(cluster);
        if (label) {
            params.label_given = 1;
            for (size_t i = 0; label[i]; ++i)
                put_le16(params.label + 2 * i, uint8_t(label[i]));
        }
        if (coded_message m = CreateFileSystem(info, params)) message = MessageText(m);
    }
    // A processor opened on the new volume with its MFT layout loaded.
    std::unique_ptr<NTFSProcessor> open() {
        auto p = std::make_unique<NTFSProcessor>();
        p->Setup(&disk, 512, first, count, nullptr, nullptr, nullptr);
        p->Open();
        p->LoadMft();
        return p;
    }
};

// The first run of the first attribute of type (and name, when given) of record n.
std::pair<int64_t, uint32_t> first_run(NTFSProcessor& p, uint32_t n, uint32_t type,
                                       const char* name = nullptr) {
    FileRecord r(p);
    r.Load(n);
    std::pair<int64_t, uint32_t> run{-2, 0};
    r.EnumAttrs(type, [&](uint32_t a) {
        const uint8_t* at = r.At(a);
        if (!attr::NonResident(at) || attr::NameLength(at) != (name ? std::strlen(name) : 0)) return true;
        ForEachRun(at, p.block_count, [&](int64_t lcn, uint32_t length) {
            run = {lcn, length};
            return false;
        });
        return false;
    });
    return run;
}

} // namespace

TEST(NtfsLayout, ClusterSizeFollowsTheAreaUnlessGivenOrTheSmallestIsAsked) {
    struct row {
        uint64_t sectors;
        uint8_t cluster;
        bool minimum;
        uint32_t expected;
    };
    const row rows[] = {
        {0xFFFFF, 0, false, 1},     {0x100000, 0, false, 2}, {0x1FFFFF, 0, false, 2},
        {0x200000, 0, false, 4},    {0x3FFFFF, 0, false, 4}, {0x400000, 0, false, 8},
        {0xFFFFFFFF, 0, false, 8},  {0x400000, 0, true, 1},  {0x400000, 64, false, 64},
        {0x400000, 128, true, 128},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.sectors) + " sectors, cluster " + std::to_string(r.cluster) +
                     (r.minimum ? ", smallest" : ""));
        const plan_result p = plan(r.sectors, r.cluster, r.minimum);
        ASSERT_EQ(p.message, "");
        EXPECT_EQ(p.info.kind, FS_KIND_NTFS);
        EXPECT_EQ(p.info.block_size, r.expected);
        if (!r.minimum) {
            EXPECT_EQ(p.info.block_count, (r.sectors - 1) / r.expected) << "the last sector keeps the backup";
            EXPECT_EQ(p.info.fs_size, uint64_t(p.info.block_count) * r.expected + 1);
        }
    }
}

// A new volume has room for a file of 1 MiB (and what its record, index and the MFT's growth take):
// the smallest area leaves exactly that free.
TEST(NtfsLayout, SmallestAreaHoldsTheSystemFilesLogBitmapAndRoomForAFile) {
    for (uint8_t c : {1, 2, 4, 8, 16, 32, 64, 128}) {
        SCOPED_TRACE("cluster " + std::to_string(c));
        const uint64_t room = (1024 * 1024 + 64 * 1024 + c * 512 - 1) / (c * 512);
        const plan_result smallest = plan(0x1000000, c, true);
        ASSERT_EQ(smallest.message, "");
        EXPECT_EQ(smallest.info.free_blocks, room);
        const uint64_t sectors = smallest.info.fs_size;
        EXPECT_EQ(sectors, uint64_t(smallest.info.block_count) * c + 1);
        const plan_result exact = plan(sectors, c);
        ASSERT_EQ(exact.message, "");
        EXPECT_EQ(exact.info.block_count, smallest.info.block_count);
        EXPECT_EQ(exact.info.free_blocks, room);
        EXPECT_NE(plan(sectors - 1, c).message.find("Format impossible"), std::string::npos);
    }
    // 1-sector clusters: 383 clusters of system files, a 4096-cluster log grown by 34, two bitmap
    // clusters and 2176 free.
    EXPECT_EQ(plan(0x1000000, 0, true).info.fs_size, 383u + 4096 + 34 + 2 + 2176 + 1);
}

TEST(NtfsLayout, AreasThatCannotHoldAVolumeAreRefused) {
    struct row {
        uint64_t sectors;
        uint8_t cluster;
        const char* message;
    };
    // Too small is said with the least size that would do with the clusters (none of 2 MiB or less
    // holds the log alone); a cluster size no volume has is refused as such.
    const char* too_small =
        "Format impossible: an NTFS volume needs at least 3.3 MiB to hold its system files and room for files";
    const char* too_small_128 =
        "Format impossible: an NTFS volume needs at least 3.7 MiB to hold its system files and room for files";
    for (const row& r :
         {row{1, 0, too_small}, row{8, 0, too_small}, row{4481, 0, too_small}, row{20000, 3, "Format impossible"},
          row{20000, 255, "Format impossible"}, row{4482, 128, too_small_128},
          row{0x100000000, 0, "Invalid partition size"}}) {
        SCOPED_TRACE(std::to_string(r.sectors) + " sectors, cluster " + std::to_string(r.cluster));
        EXPECT_EQ(plan(r.sectors, r.cluster).message, r.message);
    }
}

TEST(NtfsCreateInMemory, SystemFilesLieWhereTheLayoutPutsThem) {
    struct row {
        uint8_t cluster;
        // First cluster and length of: $Boot, MFT bitmap, $MFT, $UpCase, $AttrDef, root index block,
        // $MFTMirr; then the first cluster of $LogFile.
        std::pair<int64_t, uint32_t> boot, mft_bitmap, mft, upcase, attrdef, root, mirror;
        int64_t log;
        uint8_t record_coding, index_coding, index_clusters;
    };
    const row rows[] = {
        {1, {0, 7}, {7, 1}, {8, 32}, {40, 256}, {296, 71}, {367, 8}, {375, 8}, 383, 2, 8, 8},
        {2, {0, 4}, {4, 1}, {5, 16}, {21, 128}, {149, 36}, {185, 4}, {189, 4}, 193, 1, 4, 4},
        {8, {0, 1}, {1, 1}, {2, 4}, {6, 32}, {38, 9}, {47, 1}, {48, 1}, 49, 0xF6, 1, 1},
        {16, {0, 1}, {1, 1}, {2, 2}, {4, 16}, {20, 5}, {25, 1}, {26, 1}, 27, 0xF6, 0xF4, 8},
        {128, {0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 1}, {6, 1}, {7, 1}, 8, 0xF6, 0xF4, 8},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("cluster " + std::to_string(r.cluster));
        written_volume v(100, 40000, r.cluster);
        ASSERT_EQ(v.message, "");
        const uint8_t* boot = v.disk.sector(100);
        EXPECT_EQ(boot[0x0D], r.cluster);
        EXPECT_EQ(boot[0x40], r.record_coding);
        EXPECT_EQ(boot[0x44], r.index_coding);
        EXPECT_EQ(get_le64(boot + 0x28), uint64_t(v.info.block_count) * r.cluster);
        EXPECT_EQ(get_le32(boot + 0x1C), 100u) << "hidden sectors: the area's start";
        auto p = v.open();
        EXPECT_EQ(first_run(*p, NTFSProcessor::REC_BOOT, ATTR_DATA), r.boot);
        EXPECT_EQ(first_run(*p, NTFSProcessor::REC_MFT, ATTR_BITMAP), r.mft_bitmap);
        EXPECT_EQ(first_run(*p, NTFSProcessor::REC_MFT, ATTR_DATA), r.mft);
        EXPECT_EQ(first_run(*p, 10, ATTR_DATA), r.upcase);
        EXPECT_EQ(first_run(*p, 4, ATTR_DATA), r.attrdef);
        EXPECT_EQ(first_run(*p, NTFSProcessor::REC_ROOT, ATTR_INDEX_ALLOCATION, "$I30"), r.root);
        EXPECT_EQ(first_run(*p, NTFSProcessor::REC_MFTMIRR, ATTR_DATA), r.mirror);
        EXPECT_EQ(first_run(*p, NTFSProcessor::REC_LOGFILE, ATTR_DATA).first, r.log);
        EXPECT_EQ(p->mft_lcn, uint32_t(r.mft.first));
        EXPECT_EQ(p->mftmirr_lcn, uint32_t(r.mirror.first));
        FileRecord root(*p);
        root.Load(NTFSProcessor::REC_ROOT);
        EXPECT_TRUE(root.IsDirectory());
        bool found = false;
        root.EnumAttrs(ATTR_INDEX_ROOT, [&](uint32_t a) {
            const uint8_t* at = root.At(a);
            const uint8_t* value = at + attr::ValueOffset(at);
            EXPECT_EQ(get_le32(value + 8), 4096u);
            EXPECT_EQ(value[0x0C], r.index_clusters);
            found = true;
            return false;
        });
        EXPECT_TRUE(found);
    }
}

TEST(NtfsCreateInMemory, OurCheckAcceptsTheNewVolumeAndNothingOutsideTheAreaChanges) {
    for (uint8_t c : {1, 4, 64}) {
        SCOPED_TRACE("cluster " + std::to_string(c));
        // 40001 sectors: the last cluster ends before the area does, so both backup places are used.
        written_volume v(77, 40001, c, "Fresh");
        ASSERT_EQ(v.message, "");
        for (uint64_t s = 0; s < v.disk.sectorCount(); ++s) {
            if (s >= v.first && s < v.first + v.count) continue;
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(v.disk.sector(s)), 512),
                      std::string(512, '\xA5'))
                << "sector " << s << " outside the area";
        }
        const uint64_t last = v.first + v.count - 1;
        EXPECT_EQ(std::memcmp(v.disk.sector(last), v.disk.sector(v.first), 512), 0)
            << "backup in the last sector";
        partition_info checked;
        ClearPartitionInfo(checked);
        checked.disk = &v.disk;
        checked.sector_size = 512;
        checked.start = v.first;
        checked.size = v.count;
        checked.kind = FS_KIND_NTFS;
        ASSERT_EQ(CheckFileSystem(checked), nullptr);
        EXPECT_EQ(checked.block_size, c);
        EXPECT_EQ(checked.block_count, v.info.block_count);
        EXPECT_EQ(checked.free_blocks, v.info.free_blocks);
        EXPECT_EQ(checked.file_count, 0u);
        EXPECT_EQ(checked.directory_count, 1u);
        // The sixteen system records; on clusters that hold more, the MFT's cluster is filled with
        // free records, since ntfs-3g reads a cluster's worth.
        const uint32_t records = std::max(16u, c / 2u);
        EXPECT_EQ(checked.record_count, records);
        EXPECT_EQ(checked.free_records, records - 16);
        EXPECT_EQ(checked.bad_blocks, 0u);
        EXPECT_EQ(checked.problems, 0u);
        EXPECT_EQ(checked.journal_size, v.info.journal_size);
        EXPECT_EQ(get_le16(checked.label), 'F');
        EXPECT_EQ(std::memcmp(checked.label, v.info.label, 64), 0);
    }
}

TEST(NtfsCreateInMemory, FileNamesCarryTheSizesOfTheirData) {
    written_volume v(0, 30000, 4);
    ASSERT_EQ(v.message, "");
    auto p = v.open();
    for (uint32_t n = 0; n <= 10; ++n) {
        SCOPED_TRACE("record " + std::to_string(n));
        FileRecord r(*p);
        r.Load(n);
        uint64_t allocated = 0, size = 0;
        r.EnumAttrs(ATTR_DATA, [&](uint32_t a) {
            const uint8_t* at = r.At(a);
            if (attr::NameLength(at)) return true;
            if (attr::NonResident(at)) {
                allocated = attr::AllocatedSize(at);
                size = attr::DataSize(at);
            }
            return false;
        });
        uint64_t named_allocated = ~0ull, named_size = ~0ull;
        r.EnumAttrs(ATTR_FILE_NAME, [&](uint32_t a) {
            const uint8_t* value = r.At(a) + attr::ValueOffset(r.At(a));
            named_allocated = get_le64(value + 0x28);
            named_size = get_le64(value + 0x30);
            EXPECT_EQ(get_le64(value), 5u | 5ull << 48) << "parent: the root directory";
            return false;
        });
        EXPECT_EQ(named_allocated, allocated);
        EXPECT_EQ(named_size, size);
    }
    // An empty label is an empty volume name.
    FileRecord volume(*p);
    volume.Load(NTFSProcessor::REC_VOLUME);
    int names = 0;
    volume.EnumAttrs(ATTR_VOLUME_NAME, [&](uint32_t a) {
        EXPECT_EQ(attr::ValueLength(volume.At(a)), 0u);
        ++names;
        return true;
    });
    EXPECT_EQ(names, 1);
}

TEST(NtfsSystemFiles, UppercaseTableAttributeDefinitionsAndDescriptors) {
    std::vector<uint16_t> up(UPCASE_UNITS);
    BuildUpcase(up.data());
    struct pair {
        uint16_t from, to;
    };
    for (const pair& p :
         {pair{'a', 'A'}, pair{'z', 'Z'}, pair{'A', 'A'}, pair{0xE9, 0xC9}, pair{0xF7, 0xF7},
          pair{0xFF, 0x178}, pair{0x101, 0x100}, pair{0x102, 0x102}, pair{0x3C2, 0x3A3}, pair{0x3C3, 0x3A3},
          pair{0x430, 0x410}, pair{0x451, 0x401}, pair{0x1F70, 0x1FBA}, pair{0x24D0, 0x24B6},
          pair{0xFF41, 0xFF21}, pair{0xFF5A, 0xFF3A}, pair{0xFFFF, 0xFFFF}}) {
        EXPECT_EQ(up[p.from], p.to) << std::hex << p.from;
    }
    std::vector<uint8_t> defs(ATTRDEF_BYTES, 0);
    PutAttrDef(defs.data());
    EXPECT_EQ(get_le32(defs.data() + 0x80), 0x10u);
    EXPECT_EQ(get_le16(defs.data()), '$');
    EXPECT_EQ(get_le32(defs.data() + 13 * ATTRDEF_ENTRY_BYTES + 0x80), 0xE0u);
    EXPECT_EQ(get_le64(defs.data() + 13 * ATTRDEF_ENTRY_BYTES + 0x98), 65536u);
    EXPECT_EQ(get_le64(defs.data() + 7 * ATTRDEF_ENTRY_BYTES + 0x98), ~0ull);
    EXPECT_EQ(get_le32(defs.data() + 14 * ATTRDEF_ENTRY_BYTES + 0x80), 0u) << "the list ends";
    EXPECT_EQ(SecurityDescriptor(SystemDescriptor::A).size(), 104u);
    EXPECT_EQ(SecurityDescriptor(SystemDescriptor::B).size(), 104u);
    const std::vector<uint8_t> c = SecurityDescriptor(SystemDescriptor::C);
    ASSERT_EQ(c.size(), 80u);
    EXPECT_EQ(get_le32(c.data() + 4), 0x30u);
    EXPECT_EQ(get_le32(c.data() + 8), 0x40u);
    EXPECT_EQ(get_le16(c.data() + 0x16), 0x1Cu);
}

TEST(NtfsSystemFiles, BootSectorCodingsOfRecordAndIndexSizes) {
    struct row {
        uint32_t sectors, cluster;
        uint8_t coding;
    };
    for (const row& r : {row{2, 1, 2}, row{2, 2, 1}, row{2, 4, 0xF6}, row{8, 8, 1}, row{8, 16, 0xF4},
                         row{8, 128, 0xF4}, row{2, 128, 0xF6}, row{8, 1, 8}}) {
        EXPECT_EQ(NTFSProcessor::ClustersPerUnit(r.sectors, r.cluster), r.coding)
            << r.sectors << " sectors in clusters of " << r.cluster;
    }
    EXPECT_EQ(NTFSProcessor::PadTo(32, 8), 0u);
    EXPECT_EQ(NTFSProcessor::PadTo(8, 16), 8u);
    EXPECT_EQ(NTFSProcessor::PadTo(32, 128), 96u);
}

// A move of a volume over itself: every refusal comes before the first write, a write that fails
// after the data began to move says so and puts back what it overwrote (the caller hears the disk
// is as it was), and a move that ends leaves a volume our check accepts.
TEST(NtfsMoveInMemory, RefusalsWriteNothingAndAFailedMovePutsBackWhatItOverwrote) {
    written_volume v(20000, 20000, 8, "Moving");
    ASSERT_EQ(v.message, "");
    partition_info src;
    ClearPartitionInfo(src);
    src.disk = &v.disk;
    src.sector_size = 512;
    src.start = v.first;
    src.size = v.count;
    src.kind = FS_KIND_NTFS;
    ASSERT_EQ(AnalyseFileSystem(src), nullptr);
    auto move = [&](uint64_t to_first, uint64_t to_count, uint8_t cluster, uint8_t& changed) {
        fs_parameters params = new_ntfs(cluster);
        params.keep_start = 1;
        partition_info dst = src;
        dst.start = to_first;
        dst.size = to_count;
        v.disk.written.clear();
        changed = 9;
        const coded_message m = ResizeFileSystem(dst, src, params, changed);
        return m ? std::string(MessageText(m)) : std::string();
    };
    const uint64_t down = v.first - 1003;
    uint8_t changed = 0;

    struct refusal {
        const char* why;
        uint64_t to_count;
        uint8_t cluster;
    };
    for (const refusal& r : {refusal{"no room for the new log", 3000, 0}, refusal{"another cluster size", v.count, 4}}) {
        SCOPED_TRACE(r.why);
        const std::string said = move(down, r.to_count, r.cluster, changed);
        if (r.cluster == 0) {
            // Too small: the least size that holds the volume is said; a plan for that size goes,
            // one for a cluster less does not.
            EXPECT_EQ(said.rfind("Resize impossible: this NTFS volume needs at least ", 0), 0u) << said;
            const size_t open = said.find(" MiB (");
            ASSERT_NE(open, std::string::npos) << said;
            const uint64_t least = std::stoull(said.substr(open + 6));
            EXPECT_GT(least, r.to_count) << said;
            fs_parameters params = new_ntfs(0);
            params.keep_start = 1;
            partition_info dst = src;
            dst.start = down;
            dst.size = least;
            EXPECT_EQ(PlanFileSystemChange(dst, src, params), nullptr) << said;
            dst = src;
            dst.start = down;
            dst.size = least - 8;
            EXPECT_NE(PlanFileSystemChange(dst, src, params), nullptr) << said;
        } else {
            EXPECT_EQ(said, "Resize impossible");
        }
        EXPECT_EQ(changed, 0);
        EXPECT_TRUE(v.disk.written.empty()) << "a refused move wrote " << v.disk.written.size() << " sectors";
    }

    // The backup boot sector in the destination's last sector is written after the data moved.
    const std::vector<uint8_t> before(v.disk.sector(v.first), v.disk.sector(v.first + v.count));
    v.disk.fail_write(down + v.count - 1);
    EXPECT_EQ(move(down, v.count, 0, changed).rfind("Write error (", 0), 0u);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(v.disk.written.empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), v.disk.sector(v.first))) << "the old volume differs";

    // A fresh volume moved the same way ends whole.
    written_volume again(20000, 20000, 8, "Moving");
    ASSERT_EQ(again.message, "");
    src.disk = &again.disk;
    partition_info dst = src;
    dst.start = down;
    fs_parameters params = new_ntfs();
    params.keep_start = 1;
    ASSERT_EQ(AnalyseFileSystem(src), nullptr);
    ASSERT_EQ(ResizeFileSystem(dst, src, params, changed), nullptr);
    partition_info checked = dst;
    checked.checked = 0;
    EXPECT_EQ(CheckFileSystem(checked), nullptr);
    EXPECT_EQ(get_le16(checked.label), 'M');
}
