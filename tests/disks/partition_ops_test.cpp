// Entry operations of the partition model on disks in memory: hiding partitions, moving entries
// within a table, setting every entry's state, the letter passes of sets 3, 5, 6 and 7, and the
// boot marker looked up on a partition's own disk.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "disks/boot_marker.h"
#include "disks/computer.h"
#include "disks/entry_ops.h"
#include "disks/holder.h"
#include "disks/table_io.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"

namespace {

// 20 cylinders of 16 heads x 63 sectors: one cylinder is 1008 sectors, and everything lies well
// within what CHS reaches, so no letter pass cuts a chain short for being out of reach.
constexpr uint64_t DISK_SECTORS = 20160;
constexpr uint64_t CYL = 1008;

struct entry_spec {
    int index;
    uint8_t type;
    uint32_t start; // as stored in the entry (relative by the usual rules)
    uint32_t count;
    uint8_t boot = 0;
};

void put_entry(uint8_t* sector, const entry_spec& e) {
    uint8_t* p = sector + 446 + 16 * e.index;
    p[0] = e.boot;
    p[4] = e.type;
    put_le32(p + 8, e.start);
    put_le32(p + 12, e.count);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

// One computer; disks are appended as asked and owned by the computer.
struct machine {
    machine() : computer(std::make_unique<da_computer>()) {}
    memory_disk* add_disk(int bios = -1) {
        auto* d = new memory_disk(DISK_SECTORS);
        if (bios >= 0) d->setBiosNumber(uint8_t(bios));
        computer->appendDisk(d);
        return d;
    }
    std::unique_ptr<da_computer> computer;
};

void lay_out(memory_disk* d, uint64_t table_sector, const std::vector<entry_spec>& entries) {
    for (const entry_spec& e : entries)
        put_entry(d->sector(table_sector), e);
    if (entries.empty()) {
        d->sector(table_sector)[510] = 0x55;
        d->sector(table_sector)[511] = 0xAA;
    }
}

// The type byte of each entry of a table, 0 for a free one; what the entries' children believe
// their index to be must agree with where they sit.
std::array<uint8_t, 4> slot_types(table_holder* t) {
    std::array<uint8_t, 4> out{};
    for (unsigned i = 0; i < 4; ++i) {
        out[i] = t->slots[i].entry.type();
        if (holder* c = t->slots[i].child) {
            EXPECT_EQ(c->entry_index, i) << "child of entry " << i;
            EXPECT_EQ(c->parent_table, t) << "child of entry " << i;
        }
    }
    return out;
}

std::array<uint8_t, 4> disk_types(memory_disk* d, uint64_t sector) {
    std::array<uint8_t, 4> out{};
    for (unsigned i = 0; i < 4; ++i)
        out[i] = d->sector(sector)[446 + 16 * i + 4];
    return out;
}

// ---------------------------------------------------------------------------------------------
// setHidden: the partition's own hide state and, for logical partitions, the summary kept on the
// table that holds it (fully hidden, partly hidden, or cleared when a partition is shown again).

TEST(PartitionOps, SetHiddenTracksTheTablesHideState) {
    machine m;
    memory_disk* d = m.add_disk(0x80);
    // A primary, and an extended table at 4032 holding two logical partitions and no link.
    lay_out(d, 0, {{0, 0x83, 63, 945}, {1, 0x05, 4 * CYL, 4 * CYL}});
    lay_out(d, 4 * CYL, {{0, 0x83, 63, 945}, {1, 0x06, CYL, CYL}});
    ASSERT_TRUE(readTables(d));
    table_holder* mbr = d->rootTable();
    ASSERT_NE(mbr, nullptr);
    auto* ext = static_cast<table_holder*>(mbr->slots[1].child);
    ASSERT_NE(ext, nullptr);
    ASSERT_TRUE(ext->isTable());
    holder* primary = mbr->slots[0].child;
    holder* l0 = ext->slots[0].child;
    holder* l1 = ext->slots[1].child;
    ASSERT_TRUE(primary && l0 && l1);

    enum which { P, L0, L1 };
    struct step {
        which target;
        bool hidden;
        uint32_t p, l0, l1, table; // hide states after the step
        const char* why;
    } steps[] = {
        {P, true, 2, 0, 0, 0, "a primary has no extended table to summarise"},
        {L0, true, 2, 2, 0, 1, "one of two used entries hidden: partly hidden"},
        {L1, true, 2, 2, 2, 2, "every used entry hidden: the table is hidden"},
        {L0, false, 2, 0, 2, 0, "showing one again clears the table's state"},
        {P, false, 0, 0, 2, 0, "a primary is shown again on its own"},
        {L0, true, 0, 2, 2, 2, "hiding the last visible one hides the table again"},
    };
    holder* targets[] = {primary, l0, l1};
    for (const step& s : steps) {
        targets[s.target]->setHidden(s.hidden);
        EXPECT_EQ(primary->hide_state, s.p) << s.why;
        EXPECT_EQ(l0->hide_state, s.l0) << s.why;
        EXPECT_EQ(l1->hide_state, s.l1) << s.why;
        EXPECT_EQ(ext->hide_state, s.table) << s.why;
        EXPECT_EQ(mbr->hide_state, 0u) << s.why << ": the MBR is never summarised";
    }
}

// A table with a link to the next table: the link counts as a used entry that is not hidden, so
// hiding the table's only partition leaves the table partly hidden.
TEST(PartitionOps, SetHiddenCountsTheLinkAsAVisibleEntry) {
    machine m;
    memory_disk* d = m.add_disk(0x80);
    lay_out(d, 0, {{0, 0x05, 4 * CYL, 8 * CYL}});
    lay_out(d, 4 * CYL, {{0, 0x83, 63, 945}, {1, 0x05, CYL, 2 * CYL}});
    lay_out(d, 5 * CYL, {{0, 0x83, 63, 945}});
    ASSERT_TRUE(readTables(d));
    auto* t1 = static_cast<table_holder*>(d->rootTable()->slots[0].child);
    ASSERT_TRUE(t1 && t1->isTable());
    auto* t2 = static_cast<table_holder*>(t1->slots[1].child);
    ASSERT_TRUE(t2 && t2->isTable());
    t1->slots[0].child->setHidden(true);
    EXPECT_EQ(t1->hide_state, 1u);
    t2->slots[0].child->setHidden(true);
    EXPECT_EQ(t2->hide_state, 2u) << "the last table holds only the hidden partition";
}

// ---------------------------------------------------------------------------------------------
// makeRoom: frees an entry by shifting towards the nearest free entry, looking at and below the
// index first and above it only when there is none below.

// An MBR whose entry i holds a one-cylinder partition of types[i] (none where it is 0), read into
// the model.
bool mbr_of_types(memory_disk* d, const std::array<uint8_t, 4>& types) {
    std::vector<entry_spec> entries;
    for (int i = 0; i < 4; ++i)
        if (types[i]) entries.push_back({i, types[i], uint32_t((i + 1) * 2 * CYL), uint32_t(CYL)});
    lay_out(d, 0, entries);
    return readTables(d);
}

TEST(PartitionOps, MakeRoomShiftsTowardsTheNearestFreeEntry) {
    // Distinct non-extended types tell the entries apart; 0 marks a free entry.
    constexpr uint8_t A = 0x83, B = 0x82, C = 0x07, D = 0x0B;
    struct row {
        std::array<uint8_t, 4> before;
        unsigned index;
        std::array<uint8_t, 4> after;
        const char* why;
    } rows[] = {
        {{A, 0, B, C}, 3, {A, B, C, 0}, "free entry below: entries 2-3 move down"},
        {{0, A, B, C}, 2, {A, B, 0, C}, "free entry 0 is the nearest below"},
        {{A, 0, 0, B}, 3, {A, 0, B, 0}, "the nearest free entry below wins over a farther one"},
        {{A, B, 0, C}, 0, {0, A, B, C}, "nothing free below: entries 0-1 move up"},
        {{A, B, C, 0}, 1, {A, 0, B, C}, "nothing free below: entries 1-2 move up"},
        {{A, 0, B, C}, 1, {A, 0, B, C}, "the entry is already free: nothing moves"},
        {{A, B, C, D}, 2, {A, B, C, D}, "a full table: nothing moves"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        machine m;
        memory_disk* d = m.add_disk(0x80);
        ASSERT_TRUE(mbr_of_types(d, r.before));
        table_holder* mbr = d->rootTable();
        makeRoom(mbr, r.index);
        EXPECT_EQ(slot_types(mbr), r.after);
        for (unsigned i = 0; i < 4; ++i) {
            holder* c = mbr->slots[i].child;
            if (!c) continue;
            // The child's area still matches its entry's sectors.
            EXPECT_EQ(mbr->slots[i].entry.start(), c->first_sector) << "entry " << i;
            EXPECT_EQ(mbr->slots[i].entry.count(), c->sector_count) << "entry " << i;
        }
    }
}

TEST(PartitionOps, MakeRoomOnAFullTableAnswersFalse) {
    machine m;
    memory_disk* d = m.add_disk(0x80);
    lay_out(d, 0, {{0, 0x83, 2 * CYL, CYL}, {1, 0x83, 4 * CYL, CYL}, {2, 0x83, 6 * CYL, CYL}, {3, 0x83, 8 * CYL, CYL}});
    ASSERT_TRUE(readTables(d));
    EXPECT_FALSE(makeRoom(d->rootTable(), 1)) << "there is nowhere to shift to";
}

// moveEntry: the holder's entry leaves its place, room is made at the wanted index, and the entry
// lands there; with mark the table must reach the disk (dirty or written), without it the disk
// keeps its old order.
TEST(PartitionOps, MoveEntryPlacesTheEntryAtTheWantedIndex) {
    constexpr uint8_t A = 0x83, B = 0x82, C = 0x07, D = 0x0B;
    struct row {
        std::array<uint8_t, 4> before;
        unsigned from, to;
        bool mark;
        std::array<uint8_t, 4> after;
        const char* why;
    } rows[] = {
        {{A, B, C, 0}, 0, 2, true, {B, C, A, 0}, "the vacated entry is the nearest free one below"},
        {{A, B, 0, 0}, 1, 3, false, {A, 0, 0, B}, "a free target is used as it is"},
        {{A, B, C, D}, 3, 0, true, {D, A, B, C}, "a full table: the moved entry's own place makes room"},
        {{0, A, B, 0}, 2, 1, false, {A, B, 0, 0}, "entry 1 pushed down into free entry 0"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        machine m;
        memory_disk* d = m.add_disk(0x80);
        ASSERT_TRUE(mbr_of_types(d, r.before));
        table_holder* mbr = d->rootTable();
        holder* moved = mbr->slots[r.from].child;
        ASSERT_NE(moved, nullptr);
        const uint64_t first = moved->first_sector, count = moved->sector_count;
        const std::array<uint8_t, 4> on_disk_before = disk_types(d, 0);
        moveEntry(moved, r.to, r.mark);
        mbr = d->rootTable();
        EXPECT_EQ(slot_types(mbr), r.after);
        EXPECT_EQ(mbr->slots[r.to].child, moved);
        EXPECT_EQ(moved->entry_index, r.to);
        EXPECT_EQ(mbr->slots[r.to].entry.start(), first) << "the entry's bytes move with it";
        EXPECT_EQ(mbr->slots[r.to].entry.count(), count);
        if (r.mark)
            EXPECT_TRUE(mbr->isDirty() || disk_types(d, 0) == r.after) << "a marked move must reach the disk";
        else {
            EXPECT_FALSE(mbr->isDirty());
            EXPECT_EQ(disk_types(d, 0), on_disk_before) << "an unmarked move is not written";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// setAllEntryStates: every partition (of the computer or only of one disk) takes the state, every
// entry whose child is a table goes back to normal.

TEST(PartitionOps, SetAllEntryStatesCoversPartitionsAndResetsTableEntries) {
    struct row {
        uint32_t state;
        bool only_first_disk;
        const char* why;
    } rows[] = {
        {ENTRY_HIDDEN, false, "hide everything on every disk"},
        {ENTRY_NORMAL, false, "show everything again"},
        {ENTRY_NOT_PRESENT, false, "list everything as not present"},
        {ENTRY_HIDDEN, true, "only the given disk changes"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        machine m;
        std::vector<memory_disk*> disks = {m.add_disk(0x80), m.add_disk(0x81)};
        for (memory_disk* d : disks) {
            // A hidden primary (0x16 reads as 0x06 with state 1), a normal one, and an extended
            // table with one logical partition.
            lay_out(d, 0, {{0, 0x16, 63, 945}, {1, 0x83, CYL, CYL}, {2, 0x05, 4 * CYL, 4 * CYL}});
            lay_out(d, 4 * CYL, {{0, 0x07, 63, 945}});
        }
        ASSERT_TRUE(readTables(m.computer.get()));
        std::vector<std::array<uint32_t, 3>> before;
        for (memory_disk* d : disks) {
            table_holder* mbr = d->rootTable();
            auto* ext = static_cast<table_holder*>(mbr->slots[2].child);
            before.push_back({mbr->slots[0].state, mbr->slots[1].state, ext->slots[0].state});
        }
        ASSERT_EQ(before[0][0], ENTRY_HIDDEN) << "fixture: the 0x16 entry reads as hidden";
        // Give the extended entry a non-normal state so that resetting it shows.
        disks[0]->rootTable()->slots[2].state = ENTRY_HIDDEN;
        disks[1]->rootTable()->slots[2].state = ENTRY_HIDDEN;

        setAllEntryStates(m.computer.get(), r.state, r.only_first_disk ? disks[0] : nullptr, false);
        for (size_t i = 0; i < disks.size(); ++i) {
            SCOPED_TRACE("disk " + std::to_string(i));
            table_holder* mbr = disks[i]->rootTable();
            auto* ext = static_cast<table_holder*>(mbr->slots[2].child);
            ASSERT_NE(ext, nullptr);
            const bool changed = !r.only_first_disk || i == 0;
            if (changed) {
                EXPECT_EQ(mbr->slots[0].state, r.state);
                EXPECT_EQ(mbr->slots[1].state, r.state);
                EXPECT_EQ(ext->slots[0].state, r.state);
                EXPECT_EQ(mbr->slots[2].state, ENTRY_NORMAL) << "a table's entry is always normal";
                EXPECT_EQ(mbr->slots[1].child->entryState(), r.state);
            } else {
                EXPECT_EQ(mbr->slots[0].state, before[i][0]);
                EXPECT_EQ(mbr->slots[1].state, before[i][1]);
                EXPECT_EQ(ext->slots[0].state, before[i][2]);
                EXPECT_EQ(mbr->slots[2].state, ENTRY_HIDDEN) << "the other disk is left alone";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Letter sets 3, 5, 6 and 7 on one BIOS disk. The disk: an active NTFS primary (entry 0), a FAT16
// primary (entry 1), an extended entry (entry 2) leading to a table with a FAT32 logical partition
// and a link to a second table with a FAT16 logical partition, and a FAT32-LBA primary (entry 3).

constexpr uint64_t P0 = 63, P1 = CYL, L1 = 4 * CYL + 63, L2 = 5 * CYL + 63, P3 = 14 * CYL;
constexpr uint8_t NONE = NO_LETTER;

struct letter_row {
    const char* why;
    uint8_t p1_type; // 0x06, or 0x16 for a hidden one
    uint8_t ext_type; // 0x05 or 0x0F in the MBR
    int set;
    std::array<uint8_t, 5> letters; // P0, P1, L1, L2, P3
};

class LetterSets : public ::testing::TestWithParam<letter_row> {};

TEST_P(LetterSets, GiveLettersByThePassRules) {
    const letter_row& r = GetParam();
    machine m;
    memory_disk* d = m.add_disk(0x80);
    lay_out(d, 0,
            {{0, 0x07, uint32_t(P0), 945, 0x80},
             {1, r.p1_type, uint32_t(P1), uint32_t(CYL)},
             {2, r.ext_type, uint32_t(4 * CYL), uint32_t(8 * CYL)},
             {3, 0x0C, uint32_t(P3), uint32_t(2 * CYL)}});
    lay_out(d, 4 * CYL, {{0, 0x0B, 63, 945}, {1, 0x05, uint32_t(CYL), uint32_t(2 * CYL)}});
    lay_out(d, 5 * CYL, {{0, 0x06, 63, 945}});
    ASSERT_TRUE(readTables(m.computer.get()));
    const uint64_t firsts[] = {P0, P1, L1, L2, P3};
    const char* names[] = {"P0", "P1", "L1", "L2", "P3"};
    for (int i = 0; i < 5; ++i) {
        holder* h = holder_at(d, firsts[i]);
        ASSERT_NE(h, nullptr) << names[i];
        EXPECT_EQ(int(h->letter(r.set)), int(r.letters[i])) << names[i] << " in set " << r.set;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PartitionOps, LetterSets,
    ::testing::Values(
        // Set 3 (DOS-visible): the active NTFS primary does not qualify, so the first qualifying
        // primary goes first; then one per extended table; then the remaining primaries.
        letter_row{"set 3, plain chain", 0x06, 0x05, 3, {NONE, 'C', 'D', 'E', 'F'}},
        letter_row{"set 3 follows an LBA extended entry", 0x06, 0x0F, 3, {NONE, 'C', 'D', 'E', 'F'}},
        letter_row{"set 3, hidden FAT16 primary", 0x16, 0x05, 3, {NONE, NONE, 'D', 'E', 'C'}},
        // Set 5: visible FAT12/16 partitions in table order, not below an LBA or hidden extended entry.
        letter_row{"set 5, plain chain", 0x06, 0x05, 5, {NONE, 'C', NONE, 'D', NONE}},
        letter_row{"set 5 skips below an LBA extended entry", 0x06, 0x0F, 5, {NONE, 'C', NONE, NONE, NONE}},
        letter_row{"set 5, hidden FAT16 primary", 0x16, 0x05, 5, {NONE, NONE, NONE, 'C', NONE}},
        // Set 6 (DOS-or-NTFS): the active NTFS primary first; the chain only through 0x05, where
        // the FAT32 table has nothing that qualifies.
        letter_row{"set 6, plain chain", 0x06, 0x05, 6, {'C', 'E', NONE, 'D', NONE}},
        letter_row{"set 6 does not follow an LBA extended entry", 0x06, 0x0F, 6, {'C', 'D', NONE, NONE, NONE}},
        letter_row{"set 6, hidden FAT16 primary", 0x16, 0x05, 6, {'C', NONE, NONE, 'D', NONE}},
        // Set 7 (DOS-visible-or-NTFS): everything visible gets a letter.
        letter_row{"set 7, plain chain", 0x06, 0x05, 7, {'C', 'F', 'D', 'E', 'G'}},
        letter_row{"set 7 follows an LBA extended entry", 0x06, 0x0F, 7, {'C', 'F', 'D', 'E', 'G'}},
        letter_row{"set 7, hidden FAT16 primary", 0x16, 0x05, 7, {'C', NONE, 'D', 'E', 'F'}}),
    [](const ::testing::TestParamInfo<letter_row>& info) {
        std::string name;
        for (const char* c = info.param.why; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// ---------------------------------------------------------------------------------------------
// markerOf in mode 1: the marker on the partition's own disk, naming drive 0x80; with slack the
// first BIOS drive's own marker does not count.

TEST(PartitionOps, MarkerOfOwnDiskWithSlack) {
    struct row {
        bool on_first_drive; // the partition is on BIOS drive 0x80 (else 0x81)
        bool present;
        uint8_t drive;
        uint64_t first; // the marker's first sector
        bool slack;
        bool matches;
        const char* why;
    } rows[] = {
        {false, true, 0x80, CYL + 10, false, true, "second drive, marker names 0x80 inside the partition"},
        {false, true, 0x80, CYL + 10, true, true, "slack only concerns the first BIOS drive"},
        {true, true, 0x80, CYL + 10, false, true, "first drive without slack"},
        {true, true, 0x80, CYL + 10, true, false, "first drive with slack: none"},
        {false, true, 0x81, CYL + 10, false, false, "mode 1 compares with 0x80, not the disk's number"},
        {false, true, 0x80, 3 * CYL, false, false, "first sector past the partition"},
        {false, true, 0x80, CYL - 1, false, false, "first sector before the partition"},
        {false, true, 0x80, 2 * CYL - 1, false, true, "the partition's last sector is within it"},
        {false, false, 0x80, CYL + 10, false, false, "no marker present"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        machine m;
        memory_disk* first = m.add_disk(0x80);
        memory_disk* second = m.add_disk(0x81);
        for (memory_disk* d : {first, second})
            lay_out(d, 0, {{0, 0x06, uint32_t(CYL), uint32_t(CYL)}});
        ASSERT_TRUE(readTables(m.computer.get()));
        memory_disk* own = r.on_first_drive ? first : second;
        memory_disk* other = r.on_first_drive ? second : first;
        const std::array<uint8_t, 4> flags{r.drive, 0x12, 0x34, 0};
        own->setBootMarker(r.first, flags);
        own->setBootMarkerPresent(r.present);
        // The other disk carries a marker that would match, to show mode 1 does not look there.
        other->setBootMarker(CYL + 20, {0x80, 0, 0, 0});
        other->setBootMarkerPresent(true);
        holder* p = holder_at(own, CYL);
        ASSERT_NE(p, nullptr);
        const boot_marker got = markerOf(p, 1, r.slack);
        if (r.matches) {
            EXPECT_EQ(got.first_sector, r.first);
            EXPECT_EQ(got.flags, flags) << "the result is a copy of the marker";
        } else {
            EXPECT_EQ(got.first_sector, 0u);
            EXPECT_EQ(got.flags, (std::array<uint8_t, 4>{}));
        }
    }
}

} // namespace
