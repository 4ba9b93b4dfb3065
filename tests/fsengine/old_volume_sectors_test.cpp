// The sectors a relocation over its own area counts as needed by the old volume (the put-back's
// verdict calls a sector it could not put back damage there, and only overwritten free space
// elsewhere) must hold every block the volume uses: its data and directories, and its metadata too
// (inode tables, bitmaps, group descriptors, indirect blocks, a journal and its indirect blocks, the
// MFT, $LogFile and $Bitmap, the tree and the reserved area). Each kind's volume, made and filled by
// its own tools, is examined as a relocation examines it; the blocks its own tools call used (the
// free ranges dumpe2fs lists, the $Bitmap ntfscat reads out, the busy ranges debugreiserfs prints)
// must all be needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/old_area_guard.h"
#include "tests/fsengine/relocation_runs.h"
#include "tests/fsengine/relocation_volumes.h"

using namespace resizer;

namespace {

// Blocks the kind's own tools call used, by block number; false in `ok` when they could not be had.
struct used_blocks {
    bool ok = false;
    uint64_t block_bytes = 0;
    std::vector<bool> used;
};

// "a-b, c" ranges of a list into the map, set to value.
void mark_ranges(const std::string& list, std::vector<bool>& map, bool value) {
    static const std::regex range(R"((\d+)(?:-(\d+))?)");
    for (std::sregex_iterator it(list.begin(), list.end(), range), end; it != end; ++it) {
        const uint64_t a = std::stoull((*it)[1]), b = (*it)[2].matched ? std::stoull((*it)[2]) : a;
        for (uint64_t x = a; x <= b && x < map.size(); ++x)
            map[x] = value;
    }
}

used_blocks ext_used(const std::string& image) {
    used_blocks u;
    int status = -1;
    const std::string out = command_output("dumpe2fs " + shell_quote(image) + " 2>/dev/null", &status);
    std::smatch m;
    if (status != 0 || !std::regex_search(out, m, std::regex(R"(Block count:\s+(\d+))"))) return u;
    const uint64_t count = std::stoull(m[1]);
    if (!std::regex_search(out, m, std::regex(R"(Block size:\s+(\d+))"))) return u;
    u.block_bytes = std::stoull(m[1]);
    u.used.assign(count, true);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("  Free blocks: ");
        if (at != std::string::npos) mark_ranges(line.substr(at + 15), u.used, false);
    }
    u.ok = true;
    return u;
}

used_blocks ntfs_used(const std::string& image, uint64_t cluster_bytes, uint64_t clusters) {
    used_blocks u;
    int status = -1;
    const std::string bitmap =
        command_output("ntfscat " + shell_quote(image) + " '$Bitmap' 2>/dev/null", &status);
    if (status != 0 || bitmap.size() * 8 < clusters) return u;
    u.block_bytes = cluster_bytes;
    u.used.resize(clusters);
    for (uint64_t c = 0; c < clusters; ++c)
        u.used[c] = (uint8_t(bitmap[c / 8]) >> (c % 8)) & 1;
    u.ok = true;
    return u;
}

used_blocks reiserfs_used(const std::string& image) {
    used_blocks u;
    int status = -1;
    const std::string out =
        command_output("debugreiserfs -m " + shell_quote(image) + " 2>/dev/null", &status);
    std::smatch m;
    if (status != 0 || !std::regex_search(out, m, std::regex(R"(Count of blocks on the device:\s+(\d+))")))
        return u;
    const uint64_t count = std::stoull(m[1]);
    if (!std::regex_search(out, m, std::regex(R"(Blocksize:\s+(\d+))"))) return u;
    u.block_bytes = std::stoull(m[1]);
    u.used.assign(count, false);
    static const std::regex busy(R"(Busy\s*\(([\d-]+)\))");
    for (std::sregex_iterator it(out.begin(), out.end(), busy), end; it != end; ++it)
        mark_ranges((*it)[1], u.used, true);
    u.ok = true;
    return u;
}

class OldVolumeSectors : public ::testing::TestWithParam<size_t> {};

} // namespace

TEST_P(OldVolumeSectors, EveryBlockTheKindsOwnToolsCallUsedIsNeeded) {
    const relocation_volume volume = relocation_volumes()[GetParam()];
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    const std::string reader = volume.data_kind == "ext"    ? "dumpe2fs"
                               : volume.data_kind == "ntfs" ? "ntfscat"
                                                            : "debugreiserfs";
    if (!have_tool(reader)) GTEST_SKIP() << "needs " << reader;
    RegisterFileSystems();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string bytes = read_file(made);
    const uint64_t first = 2048, n = bytes.size() / 512;
    auto disk = disk_holding(bytes, first, first + n + 64);
    partition_info info = volume_record(*disk, first, n);
    ASSERT_EQ(AnalyseFileSystem(info), nullptr);
    // Examined as a relocation examines its source before it writes anything.
    std::unique_ptr<FSProcessor> processor = OpenProcessor(info, info.kind);
    processor->Examine(false, false, nullptr);
    UsedSectorMap needed;
    processor->UsedSectors(needed);
    ASSERT_NE(needed.blocks.Bits(), 0u) << "no map of the old volume's sectors";

    const used_blocks used = volume.data_kind == "ext" ? ext_used(made)
                             : volume.data_kind == "ntfs"
                                 ? ntfs_used(made, uint64_t(info.block_size) * 512, info.block_count)
                                 : reiserfs_used(made);
    ASSERT_TRUE(used.ok) << "the kind's own tools did not say which blocks are used";
    const uint64_t per_block = used.block_bytes / 512;
    uint64_t used_count = 0;
    std::string missed;
    uint64_t missed_count = 0;
    for (uint64_t b = 0; b < used.used.size(); ++b) {
        if (!used.used[b]) continue;
        ++used_count;
        for (uint64_t s = b * per_block; s < (b + 1) * per_block && s < n; ++s)
            if (!needed.InUse(s)) {
                if (++missed_count <= 10) missed += " " + std::to_string(b);
                break;
            }
    }
    EXPECT_EQ(missed_count, 0u) << missed_count << " used blocks of " << used_count
                                << " not counted as needed, among them:" << missed;
    std::printf("%s: %llu used blocks of %llu bytes\n", volume.name.c_str(), (unsigned long long)used_count,
                (unsigned long long)used.block_bytes);
}

namespace {

// The kinds whose own tools can say which blocks are used.
std::vector<size_t> mapped_kinds() {
    std::vector<size_t> kinds;
    const std::vector<relocation_volume> all = relocation_volumes();
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].data_kind == "ext" || all[k].data_kind == "ntfs" || all[k].data_kind == "reiserfs")
            kinds.push_back(k);
    return kinds;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, OldVolumeSectors, ::testing::ValuesIn(mapped_kinds()),
                         [](const auto& info) { return relocation_volumes()[info.param].name; });
