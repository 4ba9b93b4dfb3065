// What a relocation over its own area overwrote is put back when it fails: raw moves up and down by
// small and large distances meeting a write error at sectors drawn from their trial's write log, on a
// memory disk and on a disk whose writes stay in a cache until they are waited for (as a block
// device's page cache keeps them); sectors that hold each other's old bytes in a ring; the bound on
// the memory kept, which refuses the move with the old area put back, or gives up only free space;
// holders that cannot be read at the put-back; the verdict on a device that fails its reads or drops its
// writes after a failed write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "disks/disk.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/old_area_guard.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"

using namespace resizer;

namespace {

constexpr uint64_t guard_area_first = 5000, guard_area_count = 20000;
// The disk of the raw moves: the area, and room to move it to on either side.
constexpr uint64_t guard_disk_sectors = guard_area_first + guard_area_count + 15064;

// Random bytes in every sector, so that no two sectors look alike.
void fill_random(std::vector<uint8_t>& bytes, uint64_t seed) {
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const uint64_t v = random();
        std::memcpy(bytes.data() + i, &v, 8);
    }
}

// What the raw moves' disk holds before a move: random bytes from the seed in all of it.
std::vector<uint8_t> guard_disk_bytes(uint64_t seed) {
    std::vector<uint8_t> bytes(guard_disk_sectors * 512);
    fill_random(bytes, seed);
    return bytes;
}

partition_info raw_area(stddisk& d, uint64_t start, uint64_t size) {
    partition_info info;
    ClearPartitionInfo(info);
    info.disk = &d;
    info.sector_size = d.sectorSize();
    info.start = start;
    info.size = size;
    return info;
}

// A disk whose writes, while a caller lets them go unwaited (unsynced_writes), stay in a cache that
// reads see until syncWrites puts them on the medium. A sector that cannot be written fails that
// wait and leaves the cache (a block device's page cache may drop a page whose write-back failed at
// any time): reads then see what the medium kept. Writes that are waited for go through at once.
class cached_disk : public plain_disk {
public:
    explicit cached_disk(uint64_t sectors) : medium(sectors * 512) {
        setLastSector(sectors - 1);
        recomputeCylinders();
        setPresent(true);
    }
    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override {
        auto* bytes = static_cast<uint8_t*>(buffer);
        done = 0;
        if (op == DISK_FLUSH) return true;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t s = first + i;
            uint8_t* p = bytes + i * 512;
            if (op == DISK_READ) {
                auto c = cache.find(s);
                std::memcpy(p, c != cache.end() ? c->second.data() : medium.data() + s * 512, 512);
            } else {
                cache[s].assign(p, p + 512);
                if (unsynced_writes::active()) {
                    dirty.insert(s);
                } else {
                    if (bad.count(s)) return false;
                    std::memcpy(medium.data() + s * 512, p, 512);
                }
            }
            done = i + 1;
        }
        if (op == DISK_WRITE) log.push_back({first, count});
        return true;
    }
    bool syncWrites() override {
        bool ok = true;
        for (const uint64_t s : dirty) {
            if (bad.count(s)) {
                ok = false;
                cache.erase(s);
                continue;
            }
            std::memcpy(medium.data() + s * 512, cache[s].data(), 512);
        }
        dirty.clear();
        ++syncs;
        return ok;
    }
    bool readMedium(uint64_t first, void* buffer, uint64_t count) override {
        std::memcpy(buffer, medium.data() + first * 512, count * 512);
        return true;
    }

    std::vector<uint8_t> medium;
    std::map<uint64_t, std::vector<uint8_t>> cache;
    std::set<uint64_t> dirty, bad;
    std::vector<std::pair<uint64_t, uint64_t>> log;
    int syncs = 0;
};

struct raw_move {
    const char* name;
    int64_t by;
};

const raw_move raw_moves[] = {{"up by one sector", 1}, {"up by 7", 7},      {"up by 8195", 8195},
                              {"up by 15000", 15000},  {"down by one", -1}, {"down by 4099", -4099},
                              {"down by 900", -900}};

uint64_t guard_draws() {
    if (const char* n = std::getenv("WIPER_PUT_BACK_DRAWS")) return std::strtoull(n, nullptr, 10);
    return std::getenv("CI") ? 3 : 10;
}

// Restores the default bound on kept memory when a test set another.
struct keep_limit_scope {
    explicit keep_limit_scope(uint64_t bytes) { SetKeepLimit(bytes); }
    ~keep_limit_scope() { SetKeepLimit(0); }
};

} // namespace

TEST(RelocationGuard, RawMovesThatFailAnywherePutBackTheOldArea) {
    RegisterFileSystems();
    const uint64_t disk_sectors = guard_disk_sectors;
    const std::vector<uint8_t> original = guard_disk_bytes(5);
    fs_parameters params;
    ClearFsParameters(params);
    std::mt19937_64 random(17);
    for (const raw_move& m : raw_moves) {
        SCOPED_TRACE(m.name);
        const uint64_t from = guard_area_first, to = uint64_t(int64_t(from) + m.by);
        std::vector<uint64_t> written;
        {
            memory_disk d(disk_sectors);
            d.data = original;
            partition_info src = raw_area(d, from, guard_area_count), dst = raw_area(d, to, guard_area_count);
            uint8_t changed = 9;
            ASSERT_EQ(ResizeFileSystem(dst, src, params, changed), nullptr);
            EXPECT_EQ(std::memcmp(d.sector(to), original.data() + from * 512, guard_area_count * 512), 0);
            for (const memory_disk::transfer& t : d.transfers)
                if (t.op == DISK_WRITE)
                    for (uint64_t s = t.first; s < t.first + t.count; ++s)
                        written.push_back(s);
        }
        for (uint64_t k = 0; k < guard_draws(); ++k) {
            const uint64_t bad = written[random() % written.size()];
            const bool junk = k % 2 == 1;
            SCOPED_TRACE("sector " + std::to_string(bad) + (junk ? " takes junk" : " stays"));
            memory_disk d(disk_sectors);
            d.data = original;
            d.fail_write(bad);
            if (junk) d.failed_write_leaves.assign(512, 0x5A);
            partition_info src = raw_area(d, from, guard_area_count), dst = raw_area(d, to, guard_area_count);
            uint8_t changed = 9;
            const coded_message m2 = ResizeFileSystem(dst, src, params, changed);
            ASSERT_EQ(MessageCode(m2), FS_CODE_WRITE_ERROR) << MessageText(m2);
            uint64_t differ = 0;
            for (uint64_t s = from; s < from + guard_area_count; ++s)
                differ += std::memcmp(d.sector(s), original.data() + s * 512, 512) != 0;
            EXPECT_EQ(changed, differ ? 1 : 0) << differ;
            EXPECT_EQ(differ, junk && bad >= from && bad < from + guard_area_count ? 1u : 0u);
        }
    }
}

// The sectors a raw move of the guard's area from `from` to `to` writes when nothing fails, each as
// often as it writes it; the move must succeed.
std::vector<uint64_t> trial_writes(const std::vector<uint8_t>& original, uint64_t from, uint64_t to) {
    memory_disk d(guard_disk_sectors);
    d.data = original;
    fs_parameters params;
    ClearFsParameters(params);
    partition_info src = raw_area(d, from, guard_area_count), dst = raw_area(d, to, guard_area_count);
    uint8_t changed = 9;
    std::vector<uint64_t> written;
    EXPECT_EQ(ResizeFileSystem(dst, src, params, changed), nullptr);
    for (const memory_disk::transfer& t : d.transfers)
        if (t.op == DISK_WRITE)
            for (uint64_t s = t.first; s < t.first + t.count; ++s)
                written.push_back(s);
    return written;
}

// A disk that counts its waits for the medium and notes where the first write failed: what comes
// after it is the put-back.
class counting_disk : public memory_disk {
public:
    using memory_disk::memory_disk;
    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override {
        const bool ok = memory_disk::raw_io(op, first, buffer, count, done);
        if (!ok && op == DISK_WRITE && failed_at == NONE) {
            failed_at = transfers.size();
            syncs_at_failure = syncs;
        }
        return ok;
    }
    bool syncWrites() override {
        ++syncs;
        return true;
    }
    static constexpr size_t NONE = SIZE_MAX;
    size_t failed_at = NONE;
    int syncs = 0, syncs_at_failure = 0;
};

// The put-back of a move that met a bad sector writes in large writes and waits once per batch,
// narrowing only around the sector the medium refuses: a few dozen writes and waits in all, not one
// of each for every sector of the batch the bad one lies in. The old area ends as it was.
TEST(RelocationGuard, APutBackMeetingABadSectorWritesInLargeWrites) {
    RegisterFileSystems();
    const std::vector<uint8_t> original = guard_disk_bytes(9);
    fs_parameters params;
    ClearFsParameters(params);
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937_64 random(seed);
    for (const raw_move& m : raw_moves) {
        SCOPED_TRACE(std::string(m.name) + ", seed " + std::to_string(seed));
        const uint64_t from = guard_area_first, to = uint64_t(int64_t(from) + m.by);
        std::vector<uint64_t> written;
        for (const uint64_t s : trial_writes(original, from, to))
            if (s >= from && s < from + guard_area_count) written.push_back(s);
        ASSERT_FALSE(HasFailure());
        if (written.empty()) continue;
        const uint64_t bad = written[random() % written.size()];
        SCOPED_TRACE("sector " + std::to_string(bad));
        counting_disk d(guard_disk_sectors);
        d.data = original;
        d.fail_write(bad);
        partition_info src = raw_area(d, from, guard_area_count), dst = raw_area(d, to, guard_area_count);
        uint8_t changed = 9;
        const coded_message failed = ResizeFileSystem(dst, src, params, changed);
        ASSERT_EQ(MessageCode(failed), FS_CODE_WRITE_ERROR) << MessageText(failed);
        EXPECT_EQ(std::memcmp(d.sector(from), original.data() + from * 512, guard_area_count * 512), 0);
        EXPECT_EQ(changed, 0);
        ASSERT_NE(d.failed_at, counting_disk::NONE);
        size_t writes = 0, single = 0;
        for (size_t i = d.failed_at; i < d.transfers.size(); ++i)
            if (d.transfers[i].op == DISK_WRITE) {
                ++writes;
                single += d.transfers[i].count == 1;
            }
        EXPECT_LE(writes, 80u) << single << " of one sector";
        EXPECT_LE(d.syncs - d.syncs_at_failure, 12);
    }
}

// A user who would skip every sector that fails is never asked: a move over its own area that meets
// a failed write stops there and puts back what it overwrote, rather than go on past a hole.
TEST(RelocationGuard, AFailedWriteIsPutToNobodyAndStopsTheMove) {
    RegisterFileSystems();
    memory_disk d(guard_area_first + guard_area_count + 200);
    fill_random(d.data, 3);
    const std::vector<uint8_t> original = d.data;
    d.fail_write(guard_area_first + 120);
    io_hook_script hook({}, IO_IGNORE_ALL);
    fs_parameters params;
    ClearFsParameters(params);
    partition_info src = raw_area(d, guard_area_first, guard_area_count),
                   dst = raw_area(d, guard_area_first + 100, guard_area_count);
    uint8_t changed = 9;
    const coded_message m = ResizeFileSystem(dst, src, params, changed);
    EXPECT_EQ(MessageCode(m), FS_CODE_WRITE_ERROR) << MessageText(m);
    EXPECT_TRUE(hook.asked.empty()) << hook.asked.size() << " questions";
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(std::memcmp(d.sector(guard_area_first), original.data() + guard_area_first * 512,
                          guard_area_count * 512),
              0);
}

// Writes held in a cache until they are waited for: a holder counts only once the device confirmed
// it, and the write error shows at a wait, long after the write that met it.
TEST(RelocationGuard, WritesThatFailOnlyWhenWaitedForArePutBackFromWhatReachedTheMedium) {
    RegisterFileSystems();
    const uint64_t disk_sectors = guard_disk_sectors;
    const std::vector<uint8_t> original = guard_disk_bytes(7);
    fs_parameters params;
    ClearFsParameters(params);
    std::mt19937_64 random(23);
    // Little memory: the move waits for its writes now and then to let go of what their holders
    // keep, and the failure shows at one of those waits.
    for (const uint64_t limit : {uint64_t(0), uint64_t(8) << 20}) {
        keep_limit_scope scope(limit);
        int most_syncs = 0;
        for (const raw_move& m : raw_moves) {
            SCOPED_TRACE(std::string(m.name) + (limit ? ", little memory" : ""));
            const uint64_t from = guard_area_first, to = uint64_t(int64_t(from) + m.by);
            std::vector<uint64_t> written;
            {
                cached_disk d(disk_sectors);
                d.medium = original;
                partition_info src = raw_area(d, from, guard_area_count),
                               dst = raw_area(d, to, guard_area_count);
                uint8_t changed = 9;
                ASSERT_EQ(ResizeFileSystem(dst, src, params, changed), nullptr);
                EXPECT_EQ(std::memcmp(d.medium.data() + to * 512, original.data() + from * 512,
                                      guard_area_count * 512),
                          0);
                most_syncs = std::max(most_syncs, d.syncs);
                for (const auto& [first, count] : d.log)
                    for (uint64_t s = first; s < first + count; ++s)
                        written.push_back(s);
            }
            for (uint64_t k = 0; k < guard_draws(); ++k) {
                const uint64_t bad = written[random() % written.size()];
                SCOPED_TRACE("sector " + std::to_string(bad));
                cached_disk d(disk_sectors);
                d.medium = original;
                d.bad.insert(bad);
                partition_info src = raw_area(d, from, guard_area_count),
                               dst = raw_area(d, to, guard_area_count);
                uint8_t changed = 9;
                const coded_message failed = ResizeFileSystem(dst, src, params, changed);
                ASSERT_EQ(MessageCode(failed), FS_CODE_WRITE_ERROR) << MessageText(failed);
                uint64_t differ = 0;
                for (uint64_t s = from; s < from + guard_area_count; ++s)
                    differ += std::memcmp(d.medium.data() + s * 512, original.data() + s * 512, 512) != 0;
                EXPECT_EQ(differ, 0u);
                EXPECT_EQ(changed, 0);
            }
        }
        if (limit) {
            EXPECT_GT(most_syncs, 1) << "no move waited for its writes to let go of memory";
        }
    }
}

// Driven by hand: two runs that each take the other's place (a ring of holders), the failure after
// both were written and confirmed; once with a sector of the ring unreadable when the put-back reads
// it as a holder, whose old bytes the reads of the two runs still have. A sector that stays
// unreadable cannot be read back once written: nothing confirms it, though its bytes are right, and
// nothing shows it differing either.
TEST(RelocationGuard, SectorsThatHoldEachOthersOldBytesArePutBack) {
    const struct {
        bool confirmed;
        int unreadable; // times a read of sector 110 fails
        OldAreaGuard::Outcome outcome;
    } cases[] = {{true, 0, OldAreaGuard::Outcome::put_back},
                 {false, 0, OldAreaGuard::Outcome::put_back},
                 {true, 1, OldAreaGuard::Outcome::put_back},
                 {true, memory_disk::FOREVER, OldAreaGuard::Outcome::unconfirmed}};
    for (const auto& [confirmed, unreadable, outcome] : cases) {
        SCOPED_TRACE(std::string(confirmed ? "both confirmed" : "never waited for") +
                     (unreadable == 1 ? ", one unreadable once"
                      : unreadable    ? ", one unreadable for good"
                                      : ""));
        memory_disk d(400);
        fill_random(d.data, 11);
        const std::vector<uint8_t> original = d.data;
        OldAreaGuard guard(d, 100, 200, UsedSectorMap{}, uint64_t(1) << 30);
        std::vector<uint8_t> a(50 * 512), b(50 * 512);
        uint64_t done = 0;
        ASSERT_TRUE(d.io(DISK_READ, 100, a.data(), 50, done));
        guard.AfterRead(100, 50, a.data());
        ASSERT_TRUE(d.io(DISK_READ, 150, b.data(), 50, done));
        guard.AfterRead(150, 50, b.data());
        for (const auto& [at, bytes] : {std::pair{uint64_t(100), &b}, std::pair{uint64_t(150), &a}}) {
            guard.BeforeWrite(at, 50);
            const bool ok = d.io(DISK_WRITE, at, bytes->data(), 50, done);
            guard.AfterWrite(at, 50, bytes->data(), ok);
            if (confirmed) guard.AfterSync(true);
        }
        // What the two hold of each other costs no memory once they count.
        if (confirmed) {
            EXPECT_EQ(guard.KeptBytes(), 0u);
        }
        std::vector<uint8_t> other(512, 0x33);
        // Once: the put-back can write it again.
        d.fail_write(180, 1);
        guard.BeforeWrite(180, 1);
        guard.AfterWrite(180, 1, other.data(), d.io(DISK_WRITE, 180, other.data(), 1, done));
        if (unreadable) d.fail_read(110, unreadable);
        EXPECT_EQ(guard.PutBack(), outcome);
        EXPECT_EQ(d.data, original);
    }
}

// More old bytes to keep than memory allows: the move stops before the write that would need them,
// puts back what it wrote and says why; free space is given up first, and the old volume is then
// put back whole while its free space is not.
TEST(RelocationGuard, TheBoundOnKeptBytesRefusesTheMoveOrGivesUpOnlyFreeSpace) {
    memory_disk d(400);
    fill_random(d.data, 13);
    const std::vector<uint8_t> original = d.data;
    std::vector<uint8_t> fresh(40 * 512);
    fill_random(fresh, 14);
    uint64_t done = 0;
    {
        SCOPED_TRACE("every sector in use");
        OldAreaGuard guard(d, 100, 200, UsedSectorMap{}, 30 * 512);
        guard.BeforeWrite(100, 20);
        guard.AfterWrite(100, 20, fresh.data(), d.io(DISK_WRITE, 100, fresh.data(), 20, done));
        try {
            guard.BeforeWrite(120, 20);
            ADD_FAILURE() << "a write past the bound was let through";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), FS_MSG_KEEP_LIMIT);
        }
        EXPECT_EQ(guard.PutBack(), OldAreaGuard::Outcome::put_back);
        EXPECT_EQ(d.data, original);
        EXPECT_NE(
            std::string(MessageText(WithPutBackWords(FS_MSG_KEEP_LIMIT, OldAreaGuard::Outcome::put_back)))
                .find("the volume is as it was"),
            std::string::npos);
    }
    {
        SCOPED_TRACE("the second half free");
        UsedSectorMap used;
        used.blocks.Resize(200);
        used.blocks.SetRange(0, 100, 1);
        OldAreaGuard guard(d, 100, 200, std::move(used), 30 * 512);
        // Free space kept first, then given up for what the volume needs.
        guard.BeforeWrite(250, 20);
        guard.AfterWrite(250, 20, fresh.data(), d.io(DISK_WRITE, 250, fresh.data(), 20, done));
        guard.BeforeWrite(100, 20);
        guard.AfterWrite(100, 20, fresh.data() + 20 * 512,
                         d.io(DISK_WRITE, 100, fresh.data() + 20 * 512, 20, done));
        EXPECT_EQ(guard.KeptBytes(), 20u * 512);
        EXPECT_EQ(guard.PutBack(), OldAreaGuard::Outcome::free_space_written);
        EXPECT_EQ(std::memcmp(d.sector(100), original.data() + 100 * 512, 150 * 512), 0);
        EXPECT_NE(std::memcmp(d.sector(250), original.data() + 250 * 512, 20 * 512), 0);
        const std::string words =
            MessageText(WithPutBackWords(FS_MSG_WRITE_ERROR, OldAreaGuard::Outcome::free_space_written));
        EXPECT_NE(words.find("free space"), std::string::npos) << words;
    }
}

// Driven by hand: a run of old sectors overwritten once its holder (a run written elsewhere with its
// old bytes) was confirmed, then some holder sectors unreadable at the put-back. The old bytes of
// those come from what was read of them while memory still has it; once the reads of the rest of
// the area have pushed them out of memory, nothing confirms what the sectors hold: they stay as they
// are, and the volume counts as unconfirmed (as overwritten in its free space, when it does not need them).
TEST(RelocationGuard, AnUnreadableHolderIsNeverCalledPutBackWithoutTheOldBytes) {
    const struct {
        const char* name;
        bool unreadable, pushed_out, free;
        OldAreaGuard::Outcome outcome;
    } cases[] = {
        {"holders readable", false, true, false, OldAreaGuard::Outcome::put_back},
        {"two holder sectors unreadable, the old bytes read still in memory", true, false, false,
         OldAreaGuard::Outcome::put_back},
        {"two holder sectors unreadable, nothing else has the old bytes", true, true, false,
         OldAreaGuard::Outcome::unconfirmed},
        {"the same in free space", true, true, true, OldAreaGuard::Outcome::free_space_written},
    };
    // The area's other sectors read fill more than the memory the relocation's reads are held in.
    const uint64_t area = 100, count = 210000, holder = area + count + 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_disk d(holder + 100);
        fill_random(d.data, 19);
        const std::vector<uint8_t> original = d.data;
        UsedSectorMap used;
        if (c.free) {
            used.blocks.Resize(count);
            used.blocks.SetRange(0, count, 1);
            used.blocks.SetRange(0, 50, 0);
        }
        OldAreaGuard guard(d, area, count, std::move(used), uint64_t(1) << 30);
        uint64_t done = 0;
        std::vector<uint8_t> old(50 * 512), fresh(50 * 512);
        fill_random(fresh, 20);
        ASSERT_TRUE(d.io(DISK_READ, area, old.data(), 50, done));
        guard.AfterRead(area, 50, old.data());
        // The holder, outside the area, and confirmed: the old sectors' bytes cost no memory.
        guard.BeforeWrite(holder, 50);
        guard.AfterWrite(holder, 50, old.data(), d.io(DISK_WRITE, holder, old.data(), 50, done));
        guard.AfterSync(true);
        guard.BeforeWrite(area, 50);
        guard.AfterWrite(area, 50, fresh.data(), d.io(DISK_WRITE, area, fresh.data(), 50, done));
        EXPECT_EQ(guard.KeptBytes(), 0u);
        if (c.pushed_out)
            for (uint64_t s = area + 50; s < area + count; s += 1024) {
                const uint64_t n = std::min<uint64_t>(1024, area + count - s);
                guard.AfterRead(s, n, d.sector(s));
            }
        if (c.unreadable) {
            d.fail_read(holder + 3);
            d.fail_read(holder + 47);
        }
        // The relocation failed on: its next write is refused.
        d.fail_write(area + 60, 1);
        guard.BeforeWrite(area + 60, 1);
        guard.AfterWrite(area + 60, 1, fresh.data(), d.io(DISK_WRITE, area + 60, fresh.data(), 1, done));
        EXPECT_EQ(guard.PutBack(), c.outcome);
        std::vector<uint64_t> differ;
        for (uint64_t s = area; s < area + count; ++s)
            if (std::memcmp(d.sector(s), original.data() + s * 512, 512) != 0) differ.push_back(s);
        const std::vector<uint64_t> left = c.unreadable && c.pushed_out
                                               ? std::vector<uint64_t>{area + 3, area + 47}
                                               : std::vector<uint64_t>{};
        EXPECT_EQ(differ, left);
    }
}

// Driven by hand: the relocation wrote over free and used sectors of the old volume, then failed;
// at the put-back some of those sectors cannot be written again. What they hold decides the words:
// a used sector that does not hold its old bytes is damage, free space that does not is only
// overwritten free space, and a sector whose failed write left its old bytes is put back.
TEST(RelocationGuard, SectorsThatCannotBePutBackAreJudgedByWhatTheOldVolumeNeeds) {
    const struct {
        const char* name;
        std::vector<uint64_t> unwritable; // counted from the area's first sector; 0..49 are free
        OldAreaGuard::Outcome outcome;
    } cases[] = {
        {"every sector written back", {}, OldAreaGuard::Outcome::put_back},
        {"a free sector", {7}, OldAreaGuard::Outcome::free_space_written},
        {"the first and last free sectors", {0, 49}, OldAreaGuard::Outcome::free_space_written},
        {"a used sector", {60}, OldAreaGuard::Outcome::damaged},
        {"free and used", {10, 99}, OldAreaGuard::Outcome::damaged},
    };
    const uint64_t area = 100, count = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_disk d(area + count + 100);
        fill_random(d.data, 29);
        const std::vector<uint8_t> original = d.data;
        UsedSectorMap used;
        used.blocks.Resize(count);
        used.blocks.SetRange(0, count, 1);
        used.blocks.SetRange(0, 50, 0);
        OldAreaGuard guard(d, area, count, std::move(used), uint64_t(1) << 30);
        uint64_t done = 0;
        std::vector<uint8_t> fresh(100 * 512);
        fill_random(fresh, 30);
        guard.BeforeWrite(area, 100);
        guard.AfterWrite(area, 100, fresh.data(), d.io(DISK_WRITE, area, fresh.data(), 100, done));
        for (const uint64_t s : c.unwritable)
            d.fail_write(area + s);
        // The relocation failed on: its next write is refused.
        d.fail_write(area + 150, 1);
        guard.BeforeWrite(area + 150, 1);
        guard.AfterWrite(area + 150, 1, fresh.data(), d.io(DISK_WRITE, area + 150, fresh.data(), 1, done));
        const size_t mark = d.writeRecord().mark();
        EXPECT_EQ(guard.PutBack(), c.outcome);
        std::vector<uint64_t> differ;
        for (uint64_t s = area; s < area + count; ++s)
            if (std::memcmp(d.sector(s), original.data() + s * 512, 512) != 0) differ.push_back(s - area);
        EXPECT_EQ(differ, c.unwritable);
        // The verdict's ground: the disk's record holds as read back every old sector written that
        // holds its old bytes again, and none that does not.
        std::vector<uint64_t> read_back, expected;
        const sector_set back = d.writeRecord().readBackSince(mark);
        for (const auto& [a, end] : back.runs())
            for (uint64_t s = a; s < end; ++s)
                read_back.push_back(s - area);
        for (uint64_t s = 0; s <= 150; ++s)
            if ((s < 100 || s == 150) &&
                std::find(c.unwritable.begin(), c.unwritable.end(), s) == c.unwritable.end())
                expected.push_back(s);
        EXPECT_EQ(read_back, expected);
    }
}

namespace {

// How a device behaves once one of its writes failed.
enum class after_error { works, reads_fail, drops_writes };

// A memory disk that, once a write failed, fails every read or answers every write as done without
// making it (a device that has given up, or one that lies), or goes on working.
class broken_after_write_error : public memory_disk {
public:
    broken_after_write_error(uint64_t sectors, after_error how) : memory_disk(sectors), how_(how) {}
    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override {
        if (broken_ && how_ == after_error::reads_fail && op == DISK_READ) {
            done = 0;
            return false;
        }
        if (broken_ && how_ == after_error::drops_writes && op == DISK_WRITE) {
            done = count;
            return true;
        }
        const bool ok = memory_disk::raw_io(op, first, buffer, count, done);
        if (!ok && op == DISK_WRITE) broken_ = true;
        return ok;
    }
    // A device that reads nothing reads nothing past its caches either: the read-back that checks
    // a write made after the failure fails too.
    bool readMedium(uint64_t first, void* buffer, uint64_t count) override {
        if (broken_ && how_ == after_error::reads_fail) return false;
        return memory_disk::readMedium(first, buffer, count);
    }

private:
    after_error how_;
    bool broken_ = false;
};

} // namespace

// A raw move over its own area meets a write error at a sector drawn from its trial's writes, on a
// device that then fails every read, drops every write, or goes on working. The words follow what
// the put-back could see: as it was only when every sector it wrote back was read back holding its
// old bytes; damaged only when one was read back differing; could not be confirmed when the reads
// failed, whatever the bytes (a device that reads nothing can show the volume neither whole nor
// broken). `changed` is 0 only for a volume read back as it was.
TEST(RelocationGuard, APutBackIsJudgedByWhatItReadBackAsItWasDifferingOrUnread) {
    RegisterFileSystems();
    const uint64_t disk_sectors = guard_disk_sectors;
    const std::vector<uint8_t> original = guard_disk_bytes(31);
    fs_parameters params;
    ClearFsParameters(params);
    const char* seed_text = std::getenv("WIPER_PUT_BACK_SEED");
    const uint64_t seed = seed_text ? std::strtoull(seed_text, nullptr, 10) : 37;
    std::mt19937_64 random(seed);
    const std::string as_it_was = "the volume is as it was", damaged = "the volume is damaged",
                      unconfirmed = "could not be confirmed";
    std::map<after_error, int> judged; // draws whose words judged a put-back, by device
    for (const raw_move& m : {raw_moves[1], raw_moves[3], raw_moves[5]}) {
        const uint64_t from = guard_area_first, to = uint64_t(int64_t(from) + m.by);
        const std::vector<uint64_t> written = trial_writes(original, from, to);
        ASSERT_FALSE(HasFailure());
        for (const after_error how :
             {after_error::works, after_error::reads_fail, after_error::drops_writes}) {
            for (uint64_t k = 0; k < guard_draws(); ++k) {
                // From the later half: earlier writes reached the medium, so there is something to put back.
                const uint64_t bad =
                    written[written.size() / 2 + random() % (written.size() - written.size() / 2)];
                SCOPED_TRACE(std::string(m.name) + ", seed " + std::to_string(seed) +
                             " (WIPER_PUT_BACK_SEED), sector " + std::to_string(bad) + " fails, then " +
                             (how == after_error::works        ? "the device works"
                              : how == after_error::reads_fail ? "every read fails"
                                                               : "every write is dropped"));
                broken_after_write_error d(disk_sectors, how);
                d.data = original;
                d.fail_write(bad);
                partition_info src = raw_area(d, from, guard_area_count),
                               dst = raw_area(d, to, guard_area_count);
                uint8_t changed = 9;
                const coded_message failed = ResizeFileSystem(dst, src, params, changed);
                ASSERT_EQ(MessageCode(failed), FS_CODE_WRITE_ERROR) << MessageText(failed);
                const std::string text = MessageText(failed);
                const bool same =
                    std::memcmp(d.sector(from), original.data() + from * 512, guard_area_count * 512) == 0;
                if (text == "Write error") {
                    // Nothing of the old area was written.
                    EXPECT_TRUE(same);
                    EXPECT_EQ(changed, 0);
                    continue;
                }
                ++judged[how];
                switch (how) {
                case after_error::works:
                    EXPECT_TRUE(same);
                    EXPECT_NE(text.find(as_it_was), std::string::npos) << text;
                    EXPECT_EQ(changed, 0);
                    break;
                case after_error::reads_fail:
                    EXPECT_NE(text.find(unconfirmed), std::string::npos) << text;
                    EXPECT_EQ(text.find(damaged), std::string::npos) << text;
                    EXPECT_EQ(changed, 1);
                    break;
                case after_error::drops_writes:
                    EXPECT_NE(text.find(same ? as_it_was : damaged), std::string::npos) << text;
                    EXPECT_EQ(changed, same ? 0 : 1) << text;
                    break;
                }
            }
        }
    }
    for (const after_error how : {after_error::works, after_error::reads_fail, after_error::drops_writes})
        EXPECT_GT(judged[how], 0) << "no draw put anything back on one of the devices";
}
