// Relocations over a volume's own area that meet a write error anywhere. Every kind that holds files,
// its volume made by its own tools (relocation_volumes.h) on a memory disk, is grown and shrunk near
// its smallest size where it lies, and moved up and down over itself by whole clusters (blocks) and
// by a part of one, with and without a change of size or of cluster size. A trial run of each shows
// every sector the relocation writes (its write log), and its result must pass the kind's own checker
// with every file's sha256. Then the relocation is made again with one sector of that log unwritable,
// drawn at random. It fails with a write error and puts back what it overwrote: the old area ends
// byte for byte as it was (as the kind's checker and every file's sha256 accepted it) and `changed` is
// 0. Every other draw, the failed write leaves junk in its sector, as a medium that half took it may:
// then `changed` says exactly whether the old area differs, and the words say that the volume must be
// checked, or that only its free space was overwritten (which its checker and every file then
// confirm), exactly when it does. The same draws are made again with reads failing as well, from a
// moment drawn among the relocation's reads, or at every sector it wrote once its write failed: the
// old area must still end as it was, and `changed` say 1 only for a sector nothing could confirm.
//
// Draws per case: 2 when CI is set in the environment, 6 otherwise. WIPER_PUT_BACK_DRAWS=N sets the
// number per case (N=20 makes over a thousand in all); WIPER_PUT_BACK_SEED=S draws with another seed.
// A failure names the seed, the case and the sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fsengine/generic/factory.h"
#include "tests/fsengine/relocation_runs.h"
#include "tests/fsengine/relocation_volumes.h"

using namespace resizer;

namespace {

// How a case moves and sizes the volume.
struct put_back_case {
    const char* name;
    int direction;    // -1 down, 0 where it lies, +1 up
    int distance;     // 0 by 64 clusters; 1 by 64 clusters and 3 sectors; 2 by one block group
    int size;         // 0 the same; 1 larger (by a quarter in place, an eighth when moving); -1 near the
                      // smallest size; -2 halfway to it; -3 the smallest size itself
    bool other_cluster; // FAT: clusters of half the size
};

constexpr put_back_case put_back_cases[] = {
    {"grow in place", 0, 0, 1, false},
    {"shrink in place near the smallest size", 0, 0, -1, false},
    {"shrink in place to the smallest size", 0, 0, -3, false},
    {"up by whole clusters", 1, 0, 0, false},
    {"up by a part of one, larger", 1, 1, 1, false},
    {"up by whole clusters into smaller clusters", 1, 0, 0, true},
    {"down by whole clusters, smaller", -1, 0, -2, false},
    {"down by a part of one", -1, 1, 0, false},
    {"down by a part of one into smaller clusters, larger", -1, 1, 1, true},
    {"up by one block group", 1, 2, 0, false},
    {"down by one block group, smaller", -1, 2, -2, false},
};

uint64_t draws_per_case() {
    if (const char* n = std::getenv("WIPER_PUT_BACK_DRAWS")) return std::strtoull(n, nullptr, 10);
    return std::getenv("CI") ? 2 : 6;
}

uint64_t put_back_seed() {
    const char* s = std::getenv("WIPER_PUT_BACK_SEED");
    return s ? std::strtoull(s, nullptr, 10) : 99;
}

// The old sectors that differ from the volume's bytes, at most a few named.
std::string differing_sectors(memory_disk& disk, uint64_t first, const std::string& bytes, uint64_t& count) {
    std::string named;
    count = 0;
    for (uint64_t s = 0; s < bytes.size() / 512; ++s)
        if (std::memcmp(disk.sector(first + s), bytes.data() + s * 512, 512) != 0 && ++count <= 8)
            named += " " + std::to_string(first + s);
    return named;
}

struct put_back_trial;
// The first few sectors outside both the old and the new area that hold anything but the zeros the
// disk was made with: no write of a relocation goes there, failing or not.
std::string written_outside(memory_disk& disk, const put_back_trial& t);

std::string disk_area(memory_disk& disk, uint64_t first, uint64_t count) {
    return std::string(reinterpret_cast<const char*>(disk.sector(first)), count * 512);
}

// One relocation of the table as the kind makes it, tried once without a failure: its write log and
// how many reads it made.
struct put_back_trial {
    const put_back_case* k;
    uint64_t from, n, to, to_count, disk_sectors;
    uint8_t new_cluster;
    std::vector<uint64_t> written; // sorted, each sector once
    uint64_t reads;
};

std::string written_outside(memory_disk& disk, const put_back_trial& t) {
    std::string named;
    const std::vector<uint8_t> zero(512, 0);
    int shown = 0;
    for (uint64_t s = 0; s < t.disk_sectors && shown < 8; ++s) {
        const bool inside = (s >= t.from && s < t.from + t.n) || (s >= t.to && s < t.to + t.to_count);
        if (!inside && std::memcmp(disk.sector(s), zero.data(), 512) != 0) {
            named += " " + std::to_string(s);
            ++shown;
        }
    }
    return named;
}

class RelocationPutBack : public ::testing::TestWithParam<size_t> {
protected:
    // Makes the kind's volume, checks it, and hands each case of the table that the kind can do,
    // after a trial that must succeed, to draw with a random source of its own. Skips when a tool
    // is missing.
    void EachCase(const std::function<void(const put_back_trial&, std::mt19937_64&)>& draw) {
        volume = relocation_volumes()[GetParam()];
        const std::string missing = volume.missing_tool();
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
        RegisterFileSystems();
        made = dir / "volume.img";
        area = dir / "area.img";
        ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
        std::string report;
        ASSERT_TRUE(volume.fsck(made, report)) << report;
        files = volume.files(made, dir.path());
        ASSERT_EQ(files.find("<not mounted>"), std::string::npos);
        bytes = read_file(made);
        const uint64_t n = volume.bytes / 512;
        const uint64_t group = volume.overlap_shift;
        const uint64_t from = std::max<uint64_t>(4096, group + 1024);

        const auto probe = disk_holding(bytes, from, from + n);
        partition_info info = volume_record(*probe, from, n);
        ASSERT_EQ(CheckFileSystem(info), nullptr);
        const uint64_t cluster = info.block_size, smallest = smallest_size(info);
        uint64_t cases_made = 0;

        for (size_t c = 0; c < std::size(put_back_cases); ++c) {
            const put_back_case& k = put_back_cases[c];
            const uint64_t by = k.distance == 2 ? group : 64 * cluster + (k.distance == 1 ? 3 : 0);
            // What the kind cannot do is left out: ext2 moves by whole blocks only, only FAT changes
            // its cluster size, and only volumes of several groups move by one.
            if ((k.distance == 2 && group == 0) || (k.direction != 0 && by % volume.move_unit != 0) ||
                (k.other_cluster && (!IsFatKind(info.kind) || cluster < 2)))
                continue;
            uint64_t to_count = n;
            if (k.size == 1) to_count = k.direction == 0 ? n + n / 4 : n + n / 8;
            if (k.size < 0) {
                if (smallest == 0 || smallest >= n) continue;
                to_count = k.size == -3   ? smallest
                           : k.size == -1 ? smallest + (n - smallest) / 10
                                          : (smallest + n) / 2;
            }
            const uint64_t to = k.direction > 0 ? from + by : k.direction < 0 ? from - by : from;
            put_back_trial t{&k, from, n, to, to_count, std::max(from + n, to + to_count) + 64,
                             k.other_cluster ? uint8_t(cluster / 2) : uint8_t(0), {}, 0};
            SCOPED_TRACE(std::string(k.name) + ": sectors " + std::to_string(from) + "+" + std::to_string(n) +
                         " to " + std::to_string(to) + "+" + std::to_string(to_count) + ", seed " +
                         std::to_string(put_back_seed()));
            {
                auto trial = disk_holding(bytes, from, t.disk_sectors);
                const relocation_run tried = relocate(*trial, from, n, to, to_count, t.new_cluster);
                ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
                write_file(area, disk_area(*trial, to, to_count));
                EXPECT_TRUE(volume.fsck(area, report)) << report;
                EXPECT_EQ(differing_lines(files, volume.files(area, dir.path())), "");
                t.written = tried.written;
                std::sort(t.written.begin(), t.written.end());
                t.written.erase(std::unique(t.written.begin(), t.written.end()), t.written.end());
                ASSERT_FALSE(t.written.empty());
                for (const memory_disk::transfer& x : trial->transfers)
                    t.reads += x.op == DISK_READ;
            }
            ++cases_made;
            std::mt19937_64 random(put_back_seed() * 1000003 + GetParam() * 101 + c);
            draw(t, random);
            if (HasFatalFailure()) return;
        }
        std::printf("%s: %llu relocations, %llu draws (seed %llu)\n", volume.name.c_str(),
                    (unsigned long long)cases_made, (unsigned long long)draws_made,
                    (unsigned long long)put_back_seed());
    }

    // The old area after a failed relocation must pass the kind's checker with every file as it was.
    void ExpectTheOldVolumeWhole(memory_disk& disk, const put_back_trial& t) {
        std::string report;
        write_file(area, disk_area(disk, t.from, t.n));
        EXPECT_TRUE(volume.fsck(area, report)) << report;
        EXPECT_EQ(differing_lines(files, volume.files(area, dir.path())), "");
    }

    relocation_volume volume;
    temp_dir dir;
    std::string made, area, files, bytes;
    uint64_t draws_made = 0;
};

} // namespace

TEST_P(RelocationPutBack, AWriteErrorAnywhereLeavesTheOldAreaAsItWasAndChangedSaysSo) {
    EachCase([&](const put_back_trial& t, std::mt19937_64& random) {
        for (uint64_t d = 0; d < draws_per_case(); ++d) {
            const uint64_t sector = t.written[random() % t.written.size()];
            const bool junk = d % 2 == 1;
            SCOPED_TRACE("sector " + std::to_string(sector) + " unwritable" +
                         (junk ? ", its failed write leaving junk" : ""));
            auto disk = disk_holding(bytes, t.from, t.disk_sectors);
            disk->fail_write(sector);
            if (junk) disk->failed_write_leaves.assign(512, 0xA5);
            const relocation_run r = relocate(*disk, t.from, t.n, t.to, t.to_count, t.new_cluster);
            ++draws_made;
            ASSERT_NE(r.message, nullptr) << "the relocation did not meet its unwritable sector";
            EXPECT_EQ(MessageCode(r.message), FS_CODE_WRITE_ERROR) << MessageText(r.message);
            EXPECT_EQ(written_outside(*disk, t), "") << "sectors outside both areas were written";
            uint64_t differ = 0;
            const std::string named = differing_sectors(*disk, t.from, bytes, differ);
            EXPECT_EQ(r.changed, differ ? 1 : 0) << differ << " old sectors differ:" << named;
            // Words of damage or of overwritten free space exactly when the old area differs; free
            // space only where the kind's checker and every file's bytes agree that it is.
            const std::string text = MessageText(r.message);
            const bool checked_words = text.find("must be checked") != std::string::npos;
            const bool free_words = text.find("only some of its free space was overwritten") != std::string::npos;
            EXPECT_EQ(checked_words || free_words, differ != 0) << text;
            if (free_words && junk) ExpectTheOldVolumeWhole(*disk, t);
            if (!junk) {
                EXPECT_EQ(differ, 0u) << "old sectors that differ:" << named;
            } else if (differ) {
                // Only the sector that took the junk.
                EXPECT_EQ(named, " " + std::to_string(sector));
            }
            if (differ && !junk) ExpectTheOldVolumeWhole(*disk, t);
        }
    });
}

// The same relocations meeting a write error while reads fail too: from a moment drawn among the
// reads the relocation makes (the put-back's own reads then all fail), or, once the write failed, at
// every sector the relocation wrote, where the old bytes it overwrote were carried. A failed write
// leaves its sector as it was, so the old area must end as it was; `changed` says 1 only where it
// must: when an old sector the relocation wrote (or tried to) cannot be read back to confirm it, and
// the words then say that it could not be confirmed, never that the volume is damaged.
TEST_P(RelocationPutBack, ReadsFailingBesideAWriteErrorLeaveTheOldAreaAsItWasAndChangedFollowsIt) {
    EachCase([&](const put_back_trial& t, std::mt19937_64& random) {
        for (uint64_t d = 0; d < draws_per_case(); ++d) {
            const uint64_t sector = t.written[random() % t.written.size()];
            const bool from_moment = d % 2 == 0;
            const uint64_t moment = random() % (t.reads + 1);
            SCOPED_TRACE("sector " + std::to_string(sector) + " unwritable, reads failing " +
                         (from_moment ? "from read " + std::to_string(moment) + " of " + std::to_string(t.reads)
                                      : std::string("at every written sector once it failed")));
            auto disk = disk_holding(bytes, t.from, t.disk_sectors);
            disk->fail_write(sector);
            uint64_t reads = 0;
            bool write_failed = false, unconfirmable = false;
            disk->before_io = [&](int op, uint64_t first, uint64_t count) {
                const bool at_sector = first <= sector && sector < first + count;
                if (op == DISK_WRITE && at_sector) write_failed = true;
                if (op != DISK_READ) return;
                for (uint64_t s = first; s < first + count; ++s) {
                    const bool fails = from_moment ? reads >= moment
                                                   : write_failed &&
                                                         std::binary_search(t.written.begin(), t.written.end(), s);
                    if (!fails) continue;
                    disk->fail_read(s);
                    // An old sector written (or tried) that reads fail on for good: once it is written
                    // back, nothing can read it back to confirm it.
                    const bool tried = disk->written.count(s) || (write_failed && s == sector);
                    if (tried && s >= t.from && s < t.from + t.n) unconfirmable = true;
                }
                ++reads;
            };
            const relocation_run r = relocate(*disk, t.from, t.n, t.to, t.to_count, t.new_cluster);
            disk->before_io = nullptr;
            ++draws_made;
            ASSERT_NE(r.message, nullptr) << "the relocation met no error";
            const std::string text = MessageText(r.message);
            EXPECT_TRUE(MessageCode(r.message) == FS_CODE_WRITE_ERROR || MessageCode(r.message) == FS_CODE_READ_ERROR)
                << text;
            uint64_t differ = 0;
            const std::string named = differing_sectors(*disk, t.from, bytes, differ);
            EXPECT_EQ(differ, 0u) << "old sectors that differ:" << named;
            EXPECT_EQ(r.changed, differ || unconfirmable ? 1 : 0) << text;
            // Words that call the volume damaged, or its free space overwritten, exactly when
            // `changed` says so.
            const bool damaged_words = text.find("must be checked") != std::string::npos ||
                                       text.find("free space was overwritten") != std::string::npos;
            EXPECT_EQ(damaged_words, r.changed == 1) << text;
            // The old area is as it was: what could not be read back is unconfirmed, never damaged.
            EXPECT_EQ(text.find("is damaged"), std::string::npos) << text;
            if (r.changed && text.find("free space was overwritten") == std::string::npos) {
                EXPECT_NE(text.find("could not be confirmed"), std::string::npos) << text;
            }
            if (differ) ExpectTheOldVolumeWhole(*disk, t);
        }
    });
}

namespace {

// Every kind whose volumes hold files.
std::vector<size_t> put_back_kinds() {
    std::vector<size_t> kinds;
    const std::vector<relocation_volume> all = relocation_volumes();
    for (size_t k = 0; k < all.size(); ++k)
        if (!all[k].data_kind.empty()) kinds.push_back(k);
    return kinds;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, RelocationPutBack, ::testing::ValuesIn(put_back_kinds()),
                         [](const auto& info) { return relocation_volumes()[info.param].name; });
