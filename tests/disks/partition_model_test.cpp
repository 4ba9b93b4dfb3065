// The driver's holder lines against sfdisk, the ordered display list, and volume locking without
// handlers and with a handler of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "disks/disk_hooks.h"
#include "disks/display_list.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/memory_computer.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"

namespace {

// The listing and sfdisk's report are turned into the same five-column text and compared whole, so
// a partition listed in another order fails as a wrong number does.
TEST(DriverList, HolderLinesMatchSfdisk) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    // The type f line gives no size and so takes the rest of the disk. Both later starts fall
    // inside it and become logical partitions 5 and 6; the second is reached through a link entry,
    // which the filter below drops.
    ASSERT_TRUE(
        make_sfdisk_image(image, 64 << 20,
                          "label: dos\nstart=2048, size=8192, type=83, bootable\nstart=20480, type=f\n"
                          "start=22528, size=4096, type=1b\nstart=40000, size=4096, type=83\n"));
    const std::string root = dir / "root";
    ASSERT_TRUE(make_sysroot(root, plain_entry(image) + " >/dev/null"));
    int status = -1;
    const std::string listing = run_da_driver(root, "list", &status);
    EXPECT_EQ(status, 0);
    // The holder lines as (kind first count type active number), free space left out, compared with
    // what sfdisk reports.
    std::string ours = python_output(R"(
import json, sys
for line in sys.stdin.read().splitlines():
    o = json.loads(line)
    # Links deeper in the chain (extended, number 0) are not partitions to sfdisk.
    if "kind" in o and o["kind"] != "free" and not (o["kind"] == "extended" and o["number"] == 0):
        print(o["first"], o["count"], o["type"], int(o["active"]), o["number"])
)",
                                     "<<'EOF'\n" + listing + "EOF\n");
    std::ostringstream expected;
    for (const sfdisk_partition& p : sfdisk_partitions(image))
        expected << p.start << " " << p.size << " " << p.type << " " << int(p.bootable) << " " << p.number
                 << "\n";
    EXPECT_EQ(ours, expected.str()) << listing;
    // Every free line lies between the partitions and carries no type.
    EXPECT_NE(listing.find("\"kind\":\"free\""), std::string::npos);
    // The listing ends in a newline, so the last getline yields an empty string; it holds no
    // "free" and is skipped.
    for (std::istringstream in(listing); !in.eof();) {
        std::string line;
        std::getline(in, line);
        if (line.find("\"free\"") == std::string::npos) continue;
        EXPECT_EQ(line.find("\"type\""), std::string::npos) << line;
    }
}

// Writes one entry and the table signature; index runs from 0 to 3, as entry 3 ends at byte 510,
// where the signature starts. The boot flag and CHS bytes keep what the sector had, and start is
// stored as given, relative in a sub-table.
void put_entry_fields(uint8_t* sector, int index, uint8_t type, uint32_t start, uint32_t count) {
    uint8_t* e = sector + 446 + 16 * index;
    e[4] = type;
    put_le32(e + 8, start);
    put_le32(e + 12, count);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

TEST(DisplayList, SortKeysAndFilters) {
    memory_fixture f(20160);
    put_entry_fields(f.disk->sector(0), 0, 0x83, 5040, 1000);
    put_entry_fields(f.disk->sector(0), 1, 0x07, 1008, 3000);
    put_entry_fields(f.disk->sector(0), 2, 0x05, 10080, 5000);
    // A logical partition's start counts from its own table: 10080 + 63 = 10143, the last sector
    // in the lists below.
    put_entry_fields(f.disk->sector(10080), 0, 0x06, 63, 500);
    readTables(f.disk);
    display_options& o = displayOptions();
    // The options are one shared object that o refers to, so each change below reaches the next
    // rebuild, and the saved copy has to go back at the end.
    const display_options saved = o;
    o = display_options{};
    o.disk = f.disk;
    auto firsts = [] {
        std::vector<uint64_t> v;
        for (holder* h : rebuildDisplayList())
            v.push_back(h->first_sector);
        return v;
    };
    o.leave_out_free = true;
    EXPECT_EQ(firsts(), (std::vector<uint64_t>{1008, 5040, 10080, 10143}))
        << "the MBR is left out, the first-level table stays";
    // Key 4 puts types 0x05, 0x06, 0x83, 0x07 in this order, which follows neither the starts, nor
    // the sizes (5000, 500, 1000, 3000), nor the raw type numbers.
    o.sort_key = 4;
    EXPECT_EQ(firsts(), (std::vector<uint64_t>{10080, 10143, 5040, 1008}));
    o.sort_key = 2;
    EXPECT_EQ(firsts(), (std::vector<uint64_t>{5040, 1008, 10080, 10143}))
        << "walk order: partitions before links";
    // Descending is the exact reverse of the walk order, so the logical partition comes before the
    // table that holds it.
    o.descending = true;
    EXPECT_EQ(firsts(), (std::vector<uint64_t>{10143, 10080, 1008, 5040}));
    o.descending = false;
    o.include_tables = true;
    o.sort_key = 3;
    EXPECT_EQ(firsts(), (std::vector<uint64_t>{0, 1008, 5040, 10080, 10143}));
    o.leave_out_free = false;
    // With free areas back in, the list is also chained through order_link. The test i + 1 < size
    // keeps an empty list from wrapping below zero; the last holder's link is not checked.
    std::vector<holder*> all = rebuildDisplayList();
    for (size_t i = 0; i + 1 < all.size(); ++i)
        EXPECT_EQ(all[i]->order_link, all[i + 1]);
    o = saved;
}

// A volume handler of the test's own: locks as scripted.
class scripted_handler : public vol_handler {
public:
    // Number of tryLock calls still to fail, counted down by each failure; locks counts successes
    // only.
    int fail_locks = 0;
    int locks = 0, unlocks = 0;
    vol_handler* copy() override { return new scripted_handler(*this); }
    bool isMounted() override { return true; }
    uint8_t letter() override { return letter_; }
    void setLetter(uint8_t l) override { letter_ = l; }
    uint32_t id() override { return 77; }
    uint64_t partitionAppeared(partition_holder*) override { return 1; }
    void partitionGone() override {}
    bool tryLock() override {
        if (fail_locks > 0) {
            --fail_locks;
            return false;
        }
        ++locks;
        return true;
    }
    uint64_t mountObject() override { return 0; }
    void forceUnmount() override {}
    void unlock() override { ++unlocks; }

private:
    uint8_t letter_ = 0;
};

// The hook is a plain function that can capture nothing, so its answer and call count live here
// and each case sets them anew.
int hook_answer = 1;
int hook_calls = 0;
int answer_hook(void*, uint32_t, const char16_t*) {
    ++hook_calls;
    return hook_answer;
}
int progress_calls = 0;
void progress_hook(void*, uint64_t, uint64_t) {
    ++progress_calls;
}

// The partition has no volume handler, so there is nothing to lock: the call succeeds and reports
// no progress.
TEST(VolumeLocks, WithoutHandlersEveryLockSucceedsQuietly) {
    memory_fixture f(20160);
    put_entry_fields(f.disk->sector(0), 0, 0x83, 63, 1000);
    readTables(f.disk);
    progress_calls = 0;
    auto previous = set_disk_progress_hook(progress_hook);
    EXPECT_EQ(countLockable(f.disk), 0u);
    EXPECT_TRUE(lockDiskVolumes(f.disk, VOLUME_LOCK_STOP_ON_FAILURE, nullptr, false));
    EXPECT_EQ(progress_calls, 0);
    set_disk_progress_hook(previous);
}

TEST(VolumeLocks, AnswersOfTheHook) {
    auto previous = set_volume_locked_hook(answer_hook);
    // Answer 1 gives up. Answer 3 goes on without a lock, leaving flags 0 but setting
    // dont_ask_again. Answer 4 goes on as forced, adding VOLUME_LOCK_FORCED to the requested flag
    // 1.
    struct row {
        int answer;
        bool ok;
        uint32_t flags_after;
    } rows[] = {{1, false, 0}, {3, true, 0}, {4, true, VOLUME_LOCK_FORCED | 1}};
    for (const row& r : rows) {
        scripted_handler h;
        h.fail_locks = 100;
        hook_answer = r.answer;
        hook_calls = 0;
        EXPECT_EQ(lockVolume(&h, 1, nullptr, true), r.ok) << r.answer;
        EXPECT_EQ(hook_calls, 1) << r.answer;
        EXPECT_EQ(h.flags, r.flags_after) << r.answer;
        EXPECT_EQ(h.dont_ask_again, r.answer == 3);
        // A forced lock left from answer 4 would make the retry case below count as forced without
        // calling the hook.
        unlockVolume(&h, h.flags);
    }
    // Retry (5) then success.
    scripted_handler h;
    // The first try fails and uses up the one failure, the hook answers 5, and the second try
    // succeeds: one question, one lock.
    h.fail_locks = 1;
    hook_answer = 5;
    hook_calls = 0;
    EXPECT_TRUE(lockVolume(&h, 1, nullptr, true));
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(h.locks, 1);
    unlockVolume(&h, 1);
    EXPECT_EQ(h.unlocks, 1);
    // While one lock is forced, later failures count as forced without asking.
    scripted_handler forced, later;
    forced.fail_locks = later.fail_locks = 100;
    hook_answer = 4;
    hook_calls = 0;
    EXPECT_TRUE(lockVolume(&forced, 1, nullptr, true));
    EXPECT_TRUE(lockVolume(&later, 1, nullptr, true));
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(forceLockCount(), 2u);
    // Each handler is released with its own flags, since the forced bit in them is what ties it to
    // the forced count, here going from 2 back to 0.
    unlockVolume(&forced, forced.flags);
    unlockVolume(&later, later.flags);
    EXPECT_EQ(forceLockCount(), 0u);
    set_volume_locked_hook(previous);
}

} // namespace
