// The disk browser document over sfdisk-made images scanned by the engine: its items, their texts,
// icons, colours and identity, the iterator's order against sfdisk -J, the engine's selection
// kept, the check states (a whole disk told from all its holders), and a table of failing engine
// queries through an engine double, each of which must show as unknown.
#include "widgets/FXQDaBrowser.h"

#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"
#include "tests/support/text_support.h"
#include "tests/widgets/da_browser_items.h"
#include "tests/widgets/da_machine.h"
#include "widgets/FXQDaEngine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The string starts as "untouched", so an item that leaves it alone shows that word in the failure
// text. A test that expects "" together with answered false therefore also checks that getText
// clears the string when it declines a column.
std::string text(const FXQDaBrowserItem* item, int column, bool* answered = nullptr) {
    FXWString out(u"untouched");
    const bool ok = item->getText(column, out);
    if (answered) *answered = ok;
    return utf8(out);
}

// Stands for a value the engine could not give. It is kept apart from the empty text, which the
// tests expect where a value does not apply, such as partition number 0 or the used amount with no
// file system in use.
const std::string UNKNOWN = "Unknown";

struct DaBrowser : ::testing::Test {
    // Runs once before the tests of this fixture, because the expected texts need the catalogue
    // and the number formats. The loop device test does not use the fixture and makes the same two
    // calls itself.
    static void SetUpTestSuite() {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        init_number_formats();
    }
    // The machine is a member, so it is built anew for each test and one test may delete
    // partitions without spoiling the images of the next. A skip or a failed assertion here keeps
    // the test body from running.
    void SetUp() override {
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        std::string why;
        ASSERT_TRUE(m.build(why)) << why;
    }
    machine m;
};

// Every child of a folder, as owned copies, through the browser's iterator.
const FXQDaHolder* holderAt(const std::vector<std::unique_ptr<FXQDaBrowserItem>>& items, uint64_t first) {
    // The pointer returned is owned by the vector and is valid just as long as it. Items that are
    // not holders fail the cast and are passed over. A holder whose first sector is unknown equals
    // no number, so it is not found even when it is there.
    for (const auto& item : items) {
        const auto* holder = dynamic_cast<const FXQDaHolder*>(item.get());
        if (holder && holder->getFirstSector() == first) return holder;
    }
    return nullptr;
}

// Records what the browser sends its target and its views.
struct Recorder : FXObject {
    // The data pointer is stored as it came and is not owned here, so the disk id is read at once,
    // while the item surely exists. The answer 1 is FOX's sign for a handled message, and with it
    // the browser goes on to yield each disk.
    long handle(FXObject*, FXSelector sel, void* data) override {
        messages.push_back({FXSELTYPE(sel), FXSELID(sel), data});
        if (auto* item = static_cast<const FXQDaBrowserItem*>(data); FXSELTYPE(sel) == SEL_VERIFY && item)
            verified.push_back(item->getDiskId());
        return 1;
    }
    struct message {
        FXuint type, id;
        void* data;
    };
    std::vector<message> messages;
    std::vector<uint64_t> verified;
    // What a view gets with SEL_CHANGED is a number carried in the pointer, not an address, hence
    // the cast back to an integer. The order of arrival is kept and repeats stay, so a test can
    // count the notices. It suits views, since a target gets an item in the same place.
    std::vector<uintptr_t> codes() const {
        std::vector<uintptr_t> out;
        for (const message& m : messages)
            if (m.type == SEL_CHANGED) out.push_back(reinterpret_cast<uintptr_t>(m.data));
        return out;
    }
};

TEST_F(DaBrowser, TheComputerYieldsEveryDiskInOrderAndTellsTheTargetOfEach) {
    Recorder target;
    FXQDaBrowser browser(nullptr, &target, 20070);
    const auto disks = children(browser, nullptr);
    ASSERT_EQ(disks.size(), 2u);
    // One SEL_VERIFY per disk, in the order the disks are yielded. The ids are compared rather
    // than the pointers, because the items handed out need not be the objects the target was
    // shown.
    EXPECT_EQ(target.verified, (std::vector<uint64_t>{disks[0]->getDiskId(), disks[1]->getDiskId()}));
    for (const auto& message : target.messages) EXPECT_EQ(message.id, 20070u);
    const auto* first = static_cast<const FXQDaDisk*>(disks[0].get());
    EXPECT_EQ(first->kind(), DAITEM_DISK);
    EXPECT_EQ(text(first, DACOL_DISK_NUMBER), "1");
    EXPECT_EQ(text(disks[1].get(), DACOL_DISK_NUMBER), "2");
    EXPECT_EQ(text(first, DACOL_DEVICE), m.root + "/devfs/discs/disc0/disc");
    // The expected text comes from the same formatter the rest of the tests use, so this checks
    // the size in bytes that goes into it, sectors times 512, and not the wording.
    EXPECT_EQ(text(first, DACOL_DISK_SIZE), utf8(format_size(DISK_SECTORS * 512.0, SIZE_AUTO, -1)));
    EXPECT_EQ(first->getSectorSize(), 512u);
    EXPECT_EQ(utf8(browser.getItemName(first)), "Disk 1");
    EXPECT_EQ(utf8(browser.getItemName(browser.getRoot())), "This computer");
    bool answered = true;
    // Holders answer columns 0 and 7 elsewhere in these tests, but a disk does not. It has to
    // return false and leave an empty text, which is different from showing an unknown value.
    EXPECT_EQ(text(first, 0, &answered), "");
    EXPECT_FALSE(answered);
    EXPECT_EQ(text(first, 7, &answered), "");
    EXPECT_FALSE(answered);
}

// The holders against sfdisk -J: the partitions in their order with their first sectors, sizes and
// numbers, tables left out, and free space where sfdisk lists nothing.
TEST_F(DaBrowser, TheHoldersOfADiskFollowSfdiskAndLeaveTheTablesOut) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    ASSERT_FALSE(disks.empty());
    const auto holders = children(browser, disks[0].get());
    std::vector<sfdisk_partition> seen;
    uint64_t previous_end = 0;
    for (const auto& item : holders) {
        const auto* holder = dynamic_cast<const FXQDaHolder*>(item.get());
        ASSERT_NE(holder, nullptr) << "only holders under a disk, tables left out";
        holder->load();
        ASSERT_TRUE(holder->getFirstSector() && holder->getSizeSectors());
        // Ranges are taken as start and end past the last sector, so neighbours that touch pass:
        // the partition at 2048 has 4096 sectors, which gives 6144, exactly where the next one
        // starts.
        EXPECT_GE(*holder->getFirstSector(), previous_end) << "in on-disk order, not overlapping";
        previous_end = *holder->getFirstSector() + *holder->getSizeSectors();
        EXPECT_EQ(holder->getParent()->equals(disks[0].get()), 1);
        if (holder->kind() == DAITEM_PRIMARY || holder->kind() == DAITEM_LOGICAL) {
            // The holder is turned into the record sfdisk would give, so the two lists compare by
            // value. A hidden type 7 comes as 0x07 with the hidden flag and becomes 0x17. An
            // absent type becomes 999, which no type byte can equal, so it shows as a mismatch
            // instead of passing.
            sfdisk_partition p;
            p.start = *holder->getFirstSector();
            p.size = *holder->getSizeSectors();
            // The engine names the type without its hiding bit and keeps that as the hide state.
            p.type = unsigned(holder->getTypeByte().value_or(999)) | ((holder->getFlags() & DAFLAG_HIDDEN) ? 0x10 : 0);
            p.bootable = (holder->getFlags() & DAFLAG_ACTIVE) != 0;
            p.number = unsigned(holder->getPartitionNumber().value_or(0));
            seen.push_back(p);
            // In a DOS table the numbers 1 to 4 belong to the four slots of the first sector and
            // logical partitions count from 5, even when a slot is empty.
            EXPECT_EQ(holder->kind() == DAITEM_PRIMARY, p.number <= 4) << p;
        } else {
            EXPECT_EQ(holder->kind(), DAITEM_FREE);
        }
    }
    std::vector<sfdisk_partition> expected;
    // sfdisk lists the extended partition as an entry of type 5, while the browser leaves that
    // container out, so it is dropped before the lists are compared.
    for (const sfdisk_partition& p : sfdisk_partitions(m.disk))
        if (p.type != 0x05) expected.push_back(p);
    EXPECT_EQ(seen, expected);
    EXPECT_GT(holders.size(), expected.size()) << "free space is listed too";
}

// What each partition shows: a table of columns, icons and colours per first sector.
TEST_F(DaBrowser, PartitionTextsIconsAndColours) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    const auto holders = children(browser, disks[0].get());
    struct row {
        uint64_t first;
        int kind;
        const char* name;
        const char* hex;
        const char* fs;
        const char* attributes;
        const char* label;
        const char* number;
        uint64_t last;
        FXColor color;
    } rows[] = {
        {2048, DAITEM_PRIMARY, nullptr, "83h", "No file system", "primary,active", "", "1", 6143, 0xff00ccff},
        {6144, DAITEM_PRIMARY, nullptr, "7h", "No file system", "primary,hidden", "", "2", 8191, 0xff00ccff},
        {12288, DAITEM_LOGICAL, nullptr, "83h", "No file system", "", "", "5", 14335, 0xffcc6666},
        {16384, DAITEM_LOGICAL, nullptr, "0Eh", "FAT12", "", "WIPEME", "6", 17407, 0xffcc6666},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.first);
        const FXQDaHolder* h = holderAt(holders, r.first);
        ASSERT_NE(h, nullptr);
        h->load();
        EXPECT_EQ(h->kind(), r.kind);
        if (r.name) {
            EXPECT_EQ(text(h, DACOL_NAME), r.name);
        }
        // The name follows the width of the FAT the volume has.
        const uint32_t fat_width = std::string(r.fs) == "FAT12" ? 12 : 16;
        // The expected name is made from the holder's own type byte and file system kind, so this
        // checks that the column hands on the right values, the FAT width included. The row
        // labelled WIPEME is the one that needs width 12.
        EXPECT_EQ(text(h, DACOL_NAME),
                  utf8(partitionTypeFsText(uint8_t(*h->getTypeByte()), int32_t(*h->getFsKind()), false, fat_width)));
        EXPECT_EQ(text(h, DACOL_TYPE_HEX), r.hex);
        EXPECT_EQ(text(h, DACOL_FS_NAME), r.fs);
        EXPECT_EQ(text(h, DACOL_ATTRIBUTES), r.attributes);
        bool answered = false;
        EXPECT_EQ(text(h, DACOL_LABEL, &answered), r.label);
        // An empty label is still an answer: the partition has a place for one and nothing stands
        // in it. A holder that is gone gives the same empty text but returns false.
        EXPECT_TRUE(answered);
        EXPECT_EQ(text(h, DACOL_PARTITION_NUMBER), r.number);
        EXPECT_EQ(text(h, DACOL_FIRST_SECTOR), std::to_string(r.first));
        EXPECT_EQ(text(h, DACOL_LAST_SECTOR), std::to_string(r.last));
        // The last sector is part of the partition, hence the added one: 6143 - 2048 + 1 is 4096
        // sectors, or 2 MiB.
        EXPECT_EQ(text(h, DACOL_SIZE), utf8(format_size((r.last - r.first + 1) * 512.0, SIZE_AUTO, -1)));
        EXPECT_EQ(browser.getItemColor(h), r.color);
        // An item is named by its label, and by its file system when the label is empty. The
        // partition at 16384 is thus called "WIPEME" and the one at 2048 "No file system".
        const FXWString expected_name =
            std::string(r.label).empty() ? FXWString(r.fs) : FXWString(r.label);
        EXPECT_EQ(utf8(browser.getItemName(h)), utf8(expected_name));
    }
    // The hidden primary is the only hidden one; the first the only active one.
    EXPECT_TRUE(holderAt(holders, 6144)->getFlags() & DAFLAG_HIDDEN);
    EXPECT_FALSE(holderAt(holders, 2048)->getFlags() & DAFLAG_HIDDEN);
    EXPECT_TRUE(holderAt(holders, 2048)->getFlags() & DAFLAG_ACTIVE);
    // Free space is named so and shown in the colour of unallocated space.
    for (const auto& item : holders) {
        if (item->kind() != DAITEM_FREE) continue;
        EXPECT_EQ(text(item.get(), DACOL_NAME), "Free space");
        EXPECT_EQ(browser.getItemColor(item.get()), 0xff33cc66u);
        bool answered = false;
        text(item.get(), DACOL_USED, &answered);
        EXPECT_FALSE(answered) << "no amounts without a file system in use";
    }
    EXPECT_EQ(browser.getItemColor(disks[0].get()), 0xff666666u);
}

// The used amount against mtools: the one file of FILE_BYTES takes whole clusters of the size minfo
// reports, and mdir's free bytes are what the partition's other clusters hold.
TEST_F(DaBrowser, TheUsedAmountOfAFatFileSystemIsItsClustersInUse) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    const auto holders = children(browser, disks[0].get());
    const FXQDaHolder* h = holderAt(holders, 16384);
    ASSERT_NE(h, nullptr);
    h->load();
    // The amount columns depend on this flag. Without it the used column is left empty, and the
    // comparisons below would fail for a reason that has nothing to do with the arithmetic.
    ASSERT_TRUE(h->getFlags() & DAFLAG_FS_IN_USE);
    // mtools takes the place of a file system inside an image as a byte offset after "@@", so the
    // sector is multiplied first: 16384 * 512 is 8388608.
    const std::string fat = shell_quote(m.disk + "@@" + std::to_string(16384 * 512));
    const std::string info = command_output("minfo -i " + fat + " ::");
    const size_t at = info.find("cluster size:");
    ASSERT_NE(at, std::string::npos) << info;
    // minfo gives the cluster size in sectors. The 13 skips the words "cluster size:", and stoull
    // passes over the blanks and stops after the digits, so the unit behind them does no harm.
    const uint64_t cluster = std::stoull(info.substr(at + 13)) * 512;
    // The file size is rounded up to whole clusters: with clusters of 2048 bytes, 3000 bytes would
    // take (3000 + 2047) / 2048 = 2 clusters, or 4096 bytes. The partition runs from 16384 to
    // 17407, which is 1024 sectors.
    const uint64_t used = (FILE_BYTES + cluster - 1) / cluster * cluster, whole = 1024 * 512;
    EXPECT_EQ(h->getUsedSectors(), used / 512);
    EXPECT_EQ(text(h, DACOL_USED), utf8(format_size(double(used), h->getSizeUnit(), h->getFractionDigits())));
    // Whole-number division cuts the share off instead of rounding it. Used and free percent are
    // each cut on their own, so together they may come to 99.
    EXPECT_EQ(text(h, DACOL_USED_PERCENT), std::to_string(used * 100 / whole));
    EXPECT_EQ(text(h, DACOL_FREE), utf8(format_size(double(whole - used), h->getSizeUnit(), h->getFractionDigits())));
    EXPECT_EQ(text(h, DACOL_FREE_PERCENT), std::to_string((whole - used) * 100 / whole));
    // mdir's free space is the rest of the clusters, so nothing counted as used is free.
    const std::string listing = command_output("mdir -i " + fat + " ::");
    const size_t free_at = listing.find("bytes free");
    ASSERT_NE(free_at, std::string::npos) << listing;
    std::string digits;
    // mdir writes the amount in groups parted by blanks, such as "519 168 bytes free", so the
    // digits are gathered one by one from the start of that line. If no line break comes before
    // it, rfind gives npos and adding one wraps to 0, the start of the listing.
    for (size_t i = listing.rfind('\n', free_at) + 1; i < free_at; ++i)
        if (isdigit((unsigned char)listing[i])) digits += listing[i];
    // The sum may fall short of the partition but not pass it: the FATs and the root directory
    // take room that mdir does not count as free, while the browser's free amount is simply
    // everything not used.
    EXPECT_LE(used + std::stoull(digits), whole);
}

TEST_F(DaBrowser, LoadingAndIteratingLeaveTheEnginesSelectionAsItWas) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    ASSERT_EQ(disks.size(), 2u);
    // The order of these commands matters: the disk is chosen first, then the sector is looked up
    // on it. The second disk is used because the reads below are about the first one, so a
    // selection that is not put back would show.
    da_execute(DA_DISK_ID, disks[1]->getDiskId());
    da_execute(DA_SELECT_AT_SECTOR, 100);
    da_execute(DA_ORDER_DISK_ID, 0);
    const uint64_t disk = da_query(DA_DISK_ID), holder = da_query(DA_HOLDER), order = da_query(DA_ORDER_DISK_ID);
    // A holder of 0 would mean nothing is selected, and losing the selection could then pass
    // unnoticed in the comparison at the end.
    ASSERT_NE(holder, 0u);
    const auto holders = children(browser, disks[0].get());
    for (const auto& item : holders) item->load();
    disks[0]->load();
    children(browser, nullptr);
    EXPECT_EQ(da_query(DA_DISK_ID), disk);
    EXPECT_EQ(da_query(DA_HOLDER), holder);
    EXPECT_EQ(da_query(DA_ORDER_DISK_ID), order);
}

// equals: 0 unrelated, 1 the same, 2 contains.
TEST_F(DaBrowser, ItemsCompareByWhatTheyStandFor) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    const auto holders = children(browser, disks[0].get());
    const FXQDaHolder* primary = holderAt(holders, 2048);
    const FXQDaHolder* logical = holderAt(holders, 12288);
    const FXQDaBrowserItem* free_space = nullptr;
    for (const auto& item : holders)
        if (item->kind() == DAITEM_FREE) free_space = item.get();
    ASSERT_TRUE(primary && logical && free_space);
    da_execute(DA_DISK_ID, disks[0]->getDiskId());
    // Sector 10240 lies after the second primary, which ends at 8191, and before the first logical
    // at 12288, so the engine selects the extended table there. The iterator leaves tables out,
    // which is why the item is made from the engine's current object. The caller owns it.
    da_execute(DA_SELECT_AT_SECTOR, 10240);
    ASSERT_EQ(da_query(DA_IS_TABLE), 1u);
    std::unique_ptr<FXQDaBrowserItem> extended(FXQDaBrowserItem::createForCurrent());
    ASSERT_EQ(extended->kind(), DAITEM_EXTENDED);
    EXPECT_EQ(text(extended.get(), 0), "Extended");
    std::unique_ptr<FXQBrowserItem> primary_copy(primary->copy());
    const FXQBrowserItem* computer = browser.getRoot();
    // The relation has a direction, so several pairs appear both ways round: the disk contains the
    // primary and gives 2, the primary asked about the disk gives 0. The extended item contains
    // the logical at 12288 but not the primary at 2048, although both lie on the same disk. The
    // copy shows that identity does not hang on the address.
    struct row {
        const FXQBrowserItem *a, *b;
        int expected;
    } rows[] = {
        {computer, computer, 1},          {computer, disks[0].get(), 2},  {computer, logical, 2},
        {disks[0].get(), computer, 0},    {disks[0].get(), disks[0].get(), 1}, {disks[0].get(), disks[1].get(), 0},
        {disks[0].get(), primary, 2},     {disks[1].get(), primary, 0},   {disks[0].get(), extended.get(), 2},
        {extended.get(), logical, 2},     {extended.get(), primary, 0},   {extended.get(), extended.get(), 1},
        {primary, primary_copy.get(), 1}, {primary, logical, 0},          {primary, free_space, 0},
        {primary, disks[0].get(), 0},     {free_space, free_space, 1},    {logical, extended.get(), 0},
    };
    for (const row& r : rows) EXPECT_EQ(r.a->equals(r.b), r.expected) << text(static_cast<const FXQDaBrowserItem*>(r.a), 0) << " / " << text(static_cast<const FXQDaBrowserItem*>(r.b), 0);
    // The extended item's children are its disk's.
    EXPECT_EQ(children(browser, extended.get()).size(), holders.size());
    // A leaf has no children: a new iterator over it is not valid at once.
    std::unique_ptr<FXQBrowser::iterator> leaf(browser.createIterator(primary));
    ASSERT_NE(leaf, nullptr);
    EXPECT_FALSE(leaf->isValid());
}

// A holder the engine no longer has, after the model changed: its texts say unknown, never
// another holder's values, and a free-space item that became a partition is gone too.
TEST_F(DaBrowser, AHolderThatVanishedShowsAsUnknown) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    const auto holders = children(browser, disks[0].get());
    const FXQDaHolder* logical = holderAt(holders, 16384);
    ASSERT_NE(logical, nullptr);
    EXPECT_EQ(text(logical, DACOL_TYPE_HEX), "0Eh");
    // The text read just before proves the holder was good while its partition existed. The copy
    // is then told to forget what it holds after the deletion, so that load has to look for the
    // partition again.
    std::unique_ptr<FXQDaBrowserItem> stale(static_cast<FXQDaBrowserItem*>(logical->copy()));
    // The delete command has no partition of its own to name and acts on the selected one, so the
    // id has to be set first. The error word is read right after it, before another call can
    // change it.
    da_execute(DA_PARTITION_ID, logical->getPartitionId());
    da_execute(DA_DELETE_PARTITION, 0);
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    stale->invalidate();
    stale->load();
    EXPECT_TRUE(stale->getFlags() & DAFLAG_GONE);
    for (int column : {0, 4, 5, 6, 7, 12, 13, 14}) EXPECT_EQ(text(stale.get(), column), UNKNOWN) << column;
    bool answered = true;
    // The label is the exception among the columns of a vanished holder: it is not answered at
    // all, where the others answer with the word for unknown.
    EXPECT_EQ(text(stale.get(), DACOL_LABEL, &answered), "");
    EXPECT_FALSE(answered);
    // The iteration no longer yields it.
    EXPECT_EQ(holderAt(children(browser, disks[0].get()), 16384), nullptr);
    // A change notice with the disk-data bit drops the cache of what the browser keeps.
    browser.setCurrentItem(holderAt(holders, 2048), FALSE);
    ASSERT_TRUE(static_cast<const FXQDaBrowserItem*>(browser.getCurrentItem())->isLoaded() ||
                (holderAt(holders, 2048)->load(), true));
    browser.setCurrentItem(holderAt(holders, 2048), FALSE);
    // The kept item is loaded before the notice, so that finding it not loaded afterwards can be
    // put down to the notice and not to an item that was never read.
    static_cast<const FXQDaBrowserItem*>(browser.getCurrentItem())->load();
    browser.changed(FXQDaBrowser::CHANGED_DISK_DATA);
    EXPECT_FALSE(static_cast<const FXQDaBrowserItem*>(browser.getCurrentItem())->isLoaded());
}

// ---- the engine double ----

// Forwards to the real engine except for the codes it is told to fail (they answer a value that
// would look plausible, with the last-error word set) or to answer with a value of its own.
struct engine_double {
    // These are static because the engine calls are plain functions without an object to carry
    // state. All doubles share them, so two must not be alive at once: the first to go would empty
    // the tables of the other.
    static std::set<uint32_t> failing;
    static std::map<uint32_t, uint64_t> answers;
    static bool last_failed;
    // A caller learns of a failure by asking for the last error after its query, so the outcome is
    // remembered until the next call, and asking for it does not clear it. Failing wins over a
    // given answer. For a given answer the real query still runs, so the real error word belongs
    // to the same code.
    static uint64_t query(uint32_t code) {
        if (code == DA_LAST_ERROR) return last_failed ? DA_ERR_NO_PARTITION : da_query(code);
        last_failed = failing.count(code) != 0;
        if (last_failed) return 0x1234;
        const uint64_t value = da_query(code);
        auto answer = answers.find(code);
        return answer == answers.end() ? value : answer->second;
    }
    // A command ends the memory of a failed query. Otherwise a selection that succeeded would be
    // reported with the error of the query before it.
    static uint64_t execute(uint32_t code, uint64_t argument) {
        last_failed = false;
        return da_execute(code, argument);
    }
    engine_double() { previous = setDaEngineCalls({query, execute}); }
    ~engine_double() {
        // The former calls go back in before the tables are emptied, and this happens even when an
        // assertion leaves the test early. The next double therefore starts with nothing failing
        // and nothing answered.
        setDaEngineCalls(previous);
        failing.clear();
        answers.clear();
        last_failed = false;
    }
    FXQDaEngineCalls previous;
};
std::set<uint32_t> engine_double::failing;
std::map<uint32_t, uint64_t> engine_double::answers;
bool engine_double::last_failed = false;

TEST_F(DaBrowser, EveryFailedQueryShowsAsUnknownNeverAsTheValueAnswered) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    // The disks are read through the real engine before a double exists, so the holder rows start
    // from a good disk and just the reading of its holders meets the failure.
    const auto disks = children(browser, nullptr);
    struct row {
        uint32_t code;
        uint64_t first; // 0: the disk item
        std::vector<int> columns;
    } rows[] = {
        {DA_DISK_NUMBER, 0, {DACOL_DISK_NUMBER}},
        {DA_DISK_LAST_SECTOR, 0, {DACOL_DISK_SIZE}},
        {DA_DISK_SECTOR_SIZE, 0, {DACOL_DISK_SIZE}},
        {DA_DISK_NAME, 0, {DACOL_DEVICE}},
        {DA_DISK_MODEL, 0, {DACOL_MODEL}},
        {DA_DISK_BUS_KIND, 0, {DACOL_BUS, DACOL_ADDRESS}},
        {DA_START_SECTOR, 2048, {DACOL_FIRST_SECTOR, DACOL_LAST_SECTOR}},
        {DA_SIZE_SECTORS, 2048, {DACOL_SIZE, DACOL_LAST_SECTOR}},
        {DA_DISK_SECTOR_SIZE, 2048, {DACOL_SIZE}},
        {DA_PARTITION_TYPE, 2048, {DACOL_NAME, DACOL_TYPE_HEX}},
        {DA_FS_KIND, 12288, {DACOL_NAME, DACOL_FS_NAME}},
        {DA_PARTITION_NUMBER, 12288, {DACOL_PARTITION_NUMBER}},
        {DA_ACTIVE, 2048, {DACOL_ATTRIBUTES}},
        {DA_HIDE_STATE, 6144, {DACOL_ATTRIBUTES}},
        {DA_FS_FREE_BLOCKS, 16384, {DACOL_USED, DACOL_USED_PERCENT, DACOL_FREE, DACOL_FREE_PERCENT}},
        {DA_SECTORS_PER_CLUSTER, 16384, {DACOL_USED, DACOL_FREE_PERCENT}},
        {DA_DISK_SECTOR_SIZE, 16384, {DACOL_SIZE, DACOL_USED}},
        {DA_FS_KIND, 16384, {DACOL_NAME, DACOL_FS_NAME}},
        // A holder whose partition id cannot be read cannot be found again.
        {DA_PARTITION_ID, 2048, {DACOL_NAME, DACOL_SIZE, DACOL_FIRST_SECTOR}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        engine_double fake;
        engine_double::failing = {r.code};
        // Items made and loaded while the query fails.
        const auto items = r.first ? children(browser, disks[0].get()) : children(browser, nullptr);
        const FXQDaBrowserItem* item = r.first ? holderAt(items, r.first) : items.empty() ? nullptr : items[0].get();
        // A holder whose start could not be read has no first sector to match, so holderAt cannot
        // return it in the rows for that query.
        if (!item && r.code == DA_START_SECTOR) {
            // Without first sectors the holders are found by position instead.
            ASSERT_FALSE(items.empty());
            item = items[1].get();
        }
        ASSERT_NE(item, nullptr);
        for (int column : r.columns) {
            bool answered = false;
            const std::string shown = text(item, column, &answered);
            EXPECT_EQ(shown, UNKNOWN) << "column " << column;
            // An unknown value counts as answered, unlike a column the item does not have, so a
            // view knows there is something to show.
            EXPECT_TRUE(answered);
            // 4660 is 0x1234 in decimal, the value the double gives for a failed query. Seeing it
            // in a text would mean the answer was used without asking for the error.
            EXPECT_EQ(shown.find("4660"), std::string::npos) << "the failed query's answer leaked";
        }
    }
}

// Values the engine gives are shown as the tables of the document say: hexadecimal types, used
// and free shares truncated, "<1" for a share that truncates to nothing, letters sorted.
TEST_F(DaBrowser, ColumnsFromGivenValues) {
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    // A file system of 4096 one-sector clusters (the partition's size) with n of them in use.
    auto using_clusters = [](uint64_t n) {
        // With one-sector clusters, n in use are n sectors of 4096. For 20 the share is 2000 /
        // 4096 = 0, shown as "<1"; for 41 it is 4100 / 4096 = 1. For 4096 nothing is free, and
        // that 0 is shown as "<1" too.
        return std::map<uint32_t, uint64_t>{
            {DA_FS_IN_USE, 1}, {DA_SECTORS_PER_CLUSTER, 1}, {DA_FS_BLOCK_COUNT, 4096}, {DA_FS_FREE_BLOCKS, 4096 - n}};
    };
    struct row {
        std::map<uint32_t, uint64_t> answers;
        int column;
        std::string expected;
    } rows[] = {
        {{{DA_PARTITION_TYPE, 0x0B}}, DACOL_TYPE_HEX, "0Bh"},
        {{{DA_PARTITION_TYPE, 0x07}}, DACOL_TYPE_HEX, "7h"},
        {{{DA_PARTITION_TYPE, 0x83}}, DACOL_TYPE_HEX, "83h"},
        {{{DA_PARTITION_TYPE, 0xAF}}, DACOL_TYPE_HEX, "0AFh"},
        {using_clusters(20), DACOL_USED_PERCENT, "<1"}, // 20 of 4096: 0.49 %
        {using_clusters(41), DACOL_USED_PERCENT, "1"},
        {using_clusters(4096), DACOL_USED_PERCENT, "100"},
        {using_clusters(4096), DACOL_FREE_PERCENT, "<1"},
        {using_clusters(4095), DACOL_FREE_PERCENT, "<1"},
        {using_clusters(1024), DACOL_FREE_PERCENT, "75"},
        {using_clusters(1024), DACOL_USED, "0.5 MB"}, // in the unit of the partition's size
        // More used than the partition holds, or more free than there is, is no amount at all.
        {{{DA_FS_IN_USE, 1}, {DA_SECTORS_PER_CLUSTER, 2}, {DA_FS_BLOCK_COUNT, 4096}, {DA_FS_FREE_BLOCKS, 0}},
         DACOL_USED, UNKNOWN},
        {{{DA_FS_IN_USE, 1}, {DA_SECTORS_PER_CLUSTER, 1}, {DA_FS_BLOCK_COUNT, 10}, {DA_FS_FREE_BLOCKS, 11}},
         DACOL_FREE, UNKNOWN},
        {{{DA_FS_IN_USE, 0}, {DA_SECTORS_PER_CLUSTER, 1}, {DA_FS_BLOCK_COUNT, 10}, {DA_FS_FREE_BLOCKS, 5}},
         DACOL_USED, ""},
        {{{DA_HIDE_STATE, 2}}, DACOL_ATTRIBUTES, "primary,active,hidden"},
        {{{DA_PARTITION_NUMBER, 0}}, DACOL_PARTITION_NUMBER, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.expected);
        engine_double fake;
        engine_double::answers = r.answers;
        // The holders are made anew while the double answers, so that no value read earlier hides
        // the given one. The answers go by code alone and hold for each holder, but just the
        // partition at 2048 is looked at.
        const auto holders = children(browser, disks[0].get());
        const FXQDaHolder* h = holderAt(holders, 2048);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(text(h, r.column), r.expected);
    }
    // Drive letters D, C and none (127) over the disk's holders give "C:, D:".
    {
        engine_double fake;
        std::vector<uint64_t> letters = {'D', 127, 'C', 'D'};
        static std::vector<uint64_t>* queue;
        // A local struct cannot reach the variables of the test, so its static function goes
        // through a static pointer, set here to the letters of this run.
        queue = &letters;
        struct lettering {
            static uint64_t query(uint32_t code) {
                // A letter is taken from the queue just when a holder is selected, so a question
                // asked without one does not use up an entry. Once the queue is empty the double
                // answers. The letters D, none, C and D come out sorted, with the second D and the
                // missing one dropped.
                if (code == DA_DRIVE_LETTER && da_query(DA_HOLDER) && !queue->empty()) {
                    const uint64_t l = queue->front();
                    queue->erase(queue->begin());
                    return l;
                }
                return engine_double::query(code);
            }
        };
        // This takes the place of the double's own calls. The double saved the earlier ones when
        // it was made, so its destructor still puts those back.
        setDaEngineCalls({lettering::query, engine_double::execute});
        // A copy is emptied and read again, so the letters are gathered through the queue while
        // the disk in the list keeps what it has.
        std::unique_ptr<FXQDaDisk> disk(static_cast<FXQDaDisk*>(disks[0]->copy()));
        disk->invalidate();
        disk->load();
        EXPECT_EQ(utf8(disk->getLetters()), "C:, D:");
    }
}

// Checking a disk itself stands for the whole disk; a disk checked because all its holders are
// stands for those holders; the two are told apart until the disk leaves the checked list.
TEST_F(DaBrowser, AWholeDiskIsToldFromAllItsHolders) {
    Recorder target;
    FXQDaBrowser browser(nullptr, &target, 20070);
    browser.setSelectMode(FXQBrowser::SELECT_CHECKS);
    const auto disks = children(browser, nullptr);
    const FXQDaBrowserItem* disk = disks[0].get();
    using K = FXQDaBrowser;
    // Each step starts from the state the one before it left, so their order is part of the test.
    // A toggle checks the disk as a whole, while checkItem without a kind means by its holders. A
    // disk already checked whole stays so when checkItem follows, and unchecking forgets the kind,
    // as the later steps show.
    struct step {
        const char* what;
        std::function<void()> act;
        K::DiskCheck expected;
    } steps[] = {
        {"nothing checked", [] {}, K::DISK_NOT_CHECKED},
        {"the user checks the disk", [&] { browser.toggleCheck(disk, 0, TRUE); }, K::DISK_CHECKED_WHOLE},
        {"its holders check it again", [&] { browser.checkItem(disk); }, K::DISK_CHECKED_WHOLE},
        {"the user unchecks it", [&] { browser.toggleCheck(disk, 0, TRUE); }, K::DISK_NOT_CHECKED},
        {"all holders checked", [&] { browser.checkItem(disk); }, K::DISK_CHECKED_BY_HOLDERS},
        {"one holder unchecked", [&] { browser.uncheckItem(disk); }, K::DISK_NOT_CHECKED},
        {"the wizard checks it whole", [&] { browser.checkItem(disk, K::DISK_CHECKED_WHOLE); }, K::DISK_CHECKED_WHOLE},
        {"unchecked again", [&] { browser.uncheckItem(disk); }, K::DISK_NOT_CHECKED},
        {"by holders once more", [&] { browser.checkItem(disk); }, K::DISK_CHECKED_BY_HOLDERS},
        {"the user unchecks it", [&] { browser.toggleCheck(disk, 0, TRUE); }, K::DISK_NOT_CHECKED},
        {"and checks it", [&] { browser.toggleCheck(disk, 0, TRUE); }, K::DISK_CHECKED_WHOLE},
    };
    for (const step& s : steps) {
        s.act();
        EXPECT_EQ(browser.diskCheckKind(disk), s.expected) << s.what;
        EXPECT_EQ(browser.diskCheckKind(disks[1].get()), K::DISK_NOT_CHECKED) << s.what;
    }
    // A listener told of the check already reads the whole disk.
    browser.toggleCheck(disk, 0, TRUE);
    K::DiskCheck seen = K::DISK_NOT_CHECKED;
    struct Peek : FXObject {
        FXQDaBrowser* b;
        K::DiskCheck* seen;
        // The question is put while the notice is still being delivered, so the browser has to
        // record the kind of check before it tells its target.
        long handle(FXObject*, FXSelector sel, void* data) override {
            if (FXSELTYPE(sel) == SEL_CHANGED && data) *seen = b->diskCheckKind(static_cast<FXQBrowserItem*>(data));
            return 1;
        }
    } peek;
    peek.b = &browser;
    peek.seen = &seen;
    browser.setTarget(&peek, 20070);
    browser.toggleCheck(disk, 0, TRUE);
    EXPECT_EQ(seen, K::DISK_CHECKED_WHOLE);
    // Views hear CHANGED_CHECKED from checkItem and uncheckItem.
    Recorder view;
    // A SEL_PAINT with id 0 makes its sender known to the browser as a view, and from then on it
    // receives the change notices.
    browser.handle(&view, FXSEL(SEL_PAINT, 0), nullptr);
    browser.uncheckItem(disk);
    browser.checkItem(disk);
    EXPECT_EQ(view.codes(), (std::vector<uintptr_t>{128, 128}));
}

TEST_F(DaBrowser, KindsDisabledAndColoursChangedReachTheViews) {
    FXQDaBrowser first(nullptr, nullptr, 0), second(nullptr, nullptr, 0);
    Recorder view1, view2;
    first.handle(&view1, FXSEL(SEL_PAINT, 0), nullptr);
    second.handle(&view2, FXSEL(SEL_PAINT, 0), nullptr);
    const auto disks = children(first, nullptr);
    const auto holders = children(first, disks[0].get());
    // TRUE in the second place disables the kind here, as the checks that follow show. The one
    // kind covers partitions and free space alike and leaves the disk alone.
    first.setKindEnabled(DAITEM_HOLDER, TRUE, TRUE);
    for (const auto& item : holders) EXPECT_FALSE(first.isEnabled(item.get()));
    EXPECT_TRUE(first.isEnabled(disks[0].get()));
    EXPECT_EQ(first.selectItem(holders[0].get(), 0, TRUE), 0) << "a disabled item is refused";
    first.setAllKindsEnabled(FALSE, FALSE);
    for (const auto& item : holders) EXPECT_TRUE(first.isEnabled(item.get()));
    // Two calls changed the kinds but one notice arrived: the call with TRUE, TRUE told the views,
    // and the one with FALSE, FALSE did not.
    EXPECT_EQ(view1.codes(), (std::vector<uintptr_t>{16}));

    const FXColor old = FXQDaBrowser::getColor(FXQDaBrowser::DACOLOR_LOGICAL);
    FXQDaBrowser::setColor(FXQDaBrowser::DACOLOR_LOGICAL, old);
    EXPECT_EQ(view2.codes().size(), 0u) << "the same colour tells nobody";
    // The colours belong to the class and not to one browser, so the views of both browsers must
    // hear of the change.
    FXQDaBrowser::setColor(FXQDaBrowser::DACOLOR_LOGICAL, 0xff0000ff);
    EXPECT_EQ(view2.codes(), (std::vector<uintptr_t>{0x100}));
    EXPECT_EQ(view1.codes().back(), 0x100u);
    EXPECT_EQ(first.getItemColor(holderAt(holders, 12288)), 0xff0000ffu);
    // The old colour is put back because the class keeps it beyond this test, and the table of
    // partition colours expects it.
    FXQDaBrowser::setColor(FXQDaBrowser::DACOLOR_LOGICAL, old);
    FXQDaBrowser::setColor(7, 0);
    EXPECT_EQ(first.getIcon(27), nullptr);
    EXPECT_EQ(first.getIcon(-1), nullptr);
}

// The current item follows SEL_CHANGED id 0, and selectEngineCurrent the engine's current object.
TEST_F(DaBrowser, TheCurrentItemFollowsItsNoticesAndTheEngine) {
    Recorder target;
    FXQDaBrowser browser(nullptr, &target, 20070);
    const auto disks = children(browser, nullptr);
    const auto holders = children(browser, disks[0].get());
    const FXQDaHolder* logical = holderAt(holders, 12288);
    browser.handle(nullptr, FXSEL(SEL_CHANGED, 0), const_cast<FXQDaHolder*>(logical));
    ASSERT_NE(browser.getCurrentItem(), nullptr);
    EXPECT_EQ(browser.getCurrentItem()->equals(logical), 1);
    EXPECT_TRUE(browser.isSelected(logical)) << "mode 8 selects it too";
    // The messages of the first selection are cleared, so what is found afterwards can come from
    // the repeated notice alone.
    target.messages.clear();
    browser.handle(nullptr, FXSEL(SEL_CHANGED, 0), const_cast<FXQDaHolder*>(logical));
    EXPECT_TRUE(target.messages.empty()) << "the same item again changes nothing";

    da_execute(DA_PARTITION_ID, holderAt(holders, 2048)->getPartitionId());
    browser.selectEngineCurrent();
    EXPECT_EQ(browser.getCurrentItem()->equals(holderAt(holders, 2048)), 1);
    const FXQDaHolder* fat = holderAt(holders, 16384);
    // A file system in use is described by name, used amount and size, and a disk by model and
    // size. The texts are built from the item's own columns, so the test holds for whatever the
    // engine reports.
    EXPECT_EQ(utf8(browser.getItemDescription(fat)),
              text(fat, DACOL_NAME) + " in use as " + text(fat, DACOL_USED) + " on " + text(fat, DACOL_SIZE));
    EXPECT_EQ(utf8(browser.getItemDescription(disks[0].get())), text(disks[0].get(), DACOL_MODEL) + " on " +
                                                                   text(disks[0].get(), DACOL_DISK_SIZE));
}

// A disk of 4096-byte sectors on a loop device: sizes and sectors in its own units.
TEST(DaBrowserLoop, ALargeSectorDiskShowsItsOwnSectors) {
    SKIP_UNLESS_LOOP_DEVICES();
    if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk";
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    init_number_formats();
    temp_dir dir;
    const std::string image = dir / "big.img";
    ASSERT_EQ(run_command("truncate -s 16M " + shell_quote(image)), 0);
    // The sector size is a property of the loop device and not of the image file. Partitioning,
    // listing and scanning therefore all go through the device path. It is declared after the
    // directory and so goes away before it.
    loop_device loop(image, 4096);
    ATTACH_OR_SKIP(loop);
    // sfdisk counts in the device's sectors: start 256 is 256 * 4096 bytes, or 1 MiB, and size
    // 1024 is 4 MiB.
    ASSERT_EQ(run_command("printf 'label: dos\\nstart=256, size=1024, type=83\\nstart=1536, size=512, type=7\\n' | "
                          "sfdisk -q " + shell_quote(loop.path()) + " >/dev/null 2>&1"),
              0);
    const auto expected = sfdisk_partitions(loop.path());
    ASSERT_EQ(expected.size(), 2u);
    machine m;
    std::string why;
    ASSERT_TRUE(m.build(why, loop.path())) << why;
    FXQDaBrowser browser(nullptr, nullptr, 0);
    const auto disks = children(browser, nullptr);
    ASSERT_FALSE(disks.empty());
    disks[0]->load();
    EXPECT_EQ(static_cast<const FXQDaDisk*>(disks[0].get())->getSectorSize(), 4096u);
    EXPECT_EQ(text(disks[0].get(), DACOL_DISK_SIZE), utf8(format_size(16.0 * 1024 * 1024, SIZE_AUTO, -1)));
    const auto holders = children(browser, disks[0].get());
    for (const sfdisk_partition& p : expected) {
        const FXQDaHolder* h = holderAt(holders, p.start);
        ASSERT_NE(h, nullptr) << p;
        EXPECT_EQ(h->getSizeSectors(), p.size);
        // The size is worked out with 4096 bytes to a sector. Had the browser assumed 512, the
        // first partition would show an eighth of its 4 MiB. Its last sector is 256 + 1024 - 1 =
        // 1279, counted in the same large sectors.
        EXPECT_EQ(text(h, DACOL_SIZE), utf8(format_size(p.size * 4096.0, SIZE_AUTO, -1)));
        EXPECT_EQ(text(h, DACOL_LAST_SECTOR), std::to_string(p.start + p.size - 1));
    }
}

} // namespace
