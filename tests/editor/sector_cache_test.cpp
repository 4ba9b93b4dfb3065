// The sector cache over counting disk doubles: each sector is read once, changes are undo records,
// entries are kept apart by disk, range reads lay the changes over the disk, and the write gate:
// with the wiper's policy nothing the user types, pastes, fills, reads in or undoes reaches a
// sector, while saving sectors to a file still works.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/de_sector.h"
#include "editor/sector_cache.h"
#include "files/posix_dir.h"
#include "tests/disks/memory_disk.h"
#include "tests/editor/editor_doubles.h"
#include "tests/support/planted_paths.h"
#include "tests/support/test_support.h"
#include "wiper/wiper_de_specimen.h"

namespace {

int reads_of(const memory_disk& disk, uint64_t sector) {
    int n = 0;
    for (auto& t : disk.transfers)
        if (t.op == DISK_READ && t.first <= sector && sector < t.first + t.count) ++n;
    return n;
}

int writes_of(const memory_disk& disk) {
    int n = 0;
    for (auto& t : disk.transfers) n += t.op == DISK_WRITE;
    return n;
}

// A disk of `sectors` sectors whose every byte differs from its neighbours, so a misplaced byte
// shows.
std::unique_ptr<memory_disk> patterned_disk(uint64_t sectors) {
    auto disk = std::make_unique<memory_disk>(sectors);
    for (size_t i = 0; i < disk->data.size(); ++i) disk->data[i] = uint8_t(i * 7 + i / 512);
    return disk;
}

TEST(SectorCache, ReadsEachSectorOnceHoweverOftenItIsLookedAt) {
    fixed_policy open(true);
    editor_scope scope(&open);
    auto disk = patterned_disk(8);
    de_cursor cursor(disk.get(), 3, 0);
    de_sector* s = scope.cache->create(cursor, true);
    EXPECT_EQ(reads_of(*disk, 3), 0) << "nothing is read before the bytes are wanted";
    char hex[3];
    for (uint32_t i = 0; i < 512; ++i) {
        EXPECT_EQ(s->byteAt(i), disk->sector(3)[i]);
        s->hexText(i, hex);
    }
    s->setByte(cursor, 5, 0x11);
    s->data();
    std::vector<uint8_t> range(512 * 8);
    ASSERT_TRUE(scope.cache->readRange(disk.get(), 0, range.data(), 8));
    ASSERT_TRUE(scope.cache->readRange(disk.get(), 2, range.data(), 3));
    EXPECT_EQ(reads_of(*disk, 3), 1) << "the cached sector is never read again";
    EXPECT_EQ(scope.cache->find(cursor), s);
}

enum class op { byte, word, dword, qword, paste, undo };

struct change {
    op what;
    uint32_t position;
    uint64_t value;
    bool force;
};

struct UndoCase {
    const char* name;
    std::vector<change> changes;
    uint64_t records;                                  // undo records after the changes
    std::vector<std::pair<uint32_t, uint8_t>> bytes;   // bytes of the sector after the changes
};

void apply(de_sector& s, de_cursor& cursor, const change& c) {
    cursor.offset = c.position;
    switch (c.what) {
    case op::byte: s.setByte(cursor, c.position, uint8_t(c.value), c.force); break;
    case op::word: s.setWord(cursor, c.position, uint16_t(c.value), c.force); break;
    case op::dword: s.setDword(cursor, c.position, uint32_t(c.value), c.force); break;
    case op::qword: s.setQword(cursor, c.position, c.value, c.force); break;
    case op::paste: {
        uint8_t bytes[3] = {uint8_t(c.value), uint8_t(c.value >> 8), uint8_t(c.value >> 16)};
        s.paste(bytes, 3, cursor, c.position, c.force);
        break;
    }
    case op::undo: s.undoLast(cursor); break;
    }
}

TEST(SectorCache, ChangesLeaveUndoRecordsAndUndoingEveryOneRestoresTheSector) {
    // The sector starts as all zeroes.
    const UndoCase cases[] = {
        {"a changed byte", {{op::byte, 3, 0xAA, false}}, 1, {{3, 0xAA}}},
        {"the same byte again", {{op::byte, 3, 0, false}}, 0, {{3, 0}}},
        {"the same byte forced", {{op::byte, 3, 0, true}}, 1, {{3, 0}}},
        {"a word is little-endian", {{op::word, 4, 0x1234, false}}, 1, {{4, 0x34}, {5, 0x12}}},
        {"a dword at the end", {{op::dword, 508, 0xA1B2C3D4, false}}, 1, {{508, 0xD4}, {511, 0xA1}}},
        {"a qword past the end is refused", {{op::qword, 505, ~0ull, true}}, 0, {{505, 0}, {511, 0}}},
        {"a qword", {{op::qword, 0, 0x0102030405060708, false}}, 1, {{0, 8}, {7, 1}}},
        {"a paste", {{op::paste, 10, 0x332211, false}}, 1, {{10, 0x11}, {12, 0x33}}},
        {"a paste of what is there", {{op::paste, 10, 0, false}}, 0, {{10, 0}}},
        {"a paste at the end is cut there", {{op::paste, 510, 0x332211, false}}, 1, {{510, 0x11}, {511, 0x22}}},
        {"two changes, one undone", {{op::byte, 1, 1, false}, {op::byte, 2, 2, false}, {op::undo, 0, 0, false}}, 1,
         {{1, 1}, {2, 0}}},
        {"undo of nothing", {{op::undo, 0, 0, false}}, 0, {}},
        {"overlapping changes", {{op::word, 6, 0xFFFF, false}, {op::byte, 7, 0x55, false}}, 2, {{6, 0xFF}, {7, 0x55}}},
    };
    fixed_policy open(true);
    for (const UndoCase& c : cases) {
        editor_scope scope(&open);
        memory_disk disk(4);
        de_cursor cursor(&disk, 1, 0);
        de_sector* s = scope.cache->create(cursor, true);
        for (const change& ch : c.changes) apply(*s, cursor, ch);
        EXPECT_EQ(s->undoCount(), c.records) << c.name;
        EXPECT_EQ(s->hasChanges(), c.records != 0) << c.name;
        for (auto [at, value] : c.bytes) EXPECT_EQ(s->data()[at], value) << c.name << " byte " << at;
        // Undo everything: the sector is as read, and the cursor went back to the first change.
        while (s->hasChanges()) s->undoLast(cursor);
        for (uint32_t i = 0; i < 512; ++i) ASSERT_EQ(s->data()[i], 0) << c.name << " byte " << i;
        for (uint32_t i = 0; i < 512; ++i) EXPECT_FALSE(s->isChanged(i)) << c.name;
        if (c.records && c.changes.front().what != op::undo) {
            EXPECT_EQ(cursor.offset, c.changes.front().position) << c.name;
        }
        EXPECT_EQ(writes_of(disk), 0) << c.name << ": changes stay in the cache until written back";
    }
}

TEST(SectorCache, EntriesOfTwoDisksNeverMix) {
    fixed_policy open(true);
    editor_scope scope(&open);
    memory_disk a(4), b(4);
    std::memset(a.sector(0), 0xA0, 512);
    std::memset(b.sector(0), 0xB0, 512);
    de_cursor onA(&a, 0, 0), onB(&b, 0, 0);
    de_sector* sa = scope.cache->create(onA, true);
    de_sector* sb = scope.cache->create(onB, true);
    EXPECT_EQ(scope.cache->find(onA), sa);
    EXPECT_EQ(scope.cache->find(onB), sb);
    EXPECT_EQ(scope.cache->find(&b, 0)->byteAt(0), 0xB0);
    sb->setByte(onB, 0, 0x01);

    // Releasing disk A's sector 0 leaves disk B's, with its change.
    scope.cache->release(onA, true);
    EXPECT_EQ(scope.cache->find(onA), nullptr);
    ASSERT_EQ(scope.cache->find(onB), sb);
    EXPECT_TRUE(sb->hasChanges());

    // A range read of disk A does not take disk B's cached bytes.
    std::vector<uint8_t> buffer(512);
    ASSERT_TRUE(scope.cache->readRange(&a, 0, buffer.data(), 1));
    EXPECT_EQ(buffer[0], 0xA0);
    ASSERT_TRUE(scope.cache->readRange(&b, 0, buffer.data(), 1));
    EXPECT_EQ(buffer[0], 0x01);
}

TEST(SectorCache, PinnedEntriesLeaveWithTheirLastPin) {
    fixed_policy open(true);
    editor_scope scope(&open);
    memory_disk disk(4);
    de_cursor cursor(&disk, 2, 0);
    de_sector* s = scope.cache->create(cursor, true);
    ++s->pins;
    scope.cache->release(cursor, true);
    EXPECT_EQ(scope.cache->find(cursor), s) << "one pin is left";
    scope.cache->release(cursor, true);
    EXPECT_EQ(scope.cache->find(cursor), nullptr);
    scope.cache->release(cursor, true); // nothing to release: nothing happens
    EXPECT_EQ(scope.cache->size(), 0u);
}

TEST(SectorCache, RangeReadsLayCachedChangesOverTheDiskAndStopAtAnUnreadableSector) {
    fixed_policy open(true);
    editor_scope scope(&open);
    auto disk = patterned_disk(10);
    de_cursor c4(disk.get(), 4, 0), c7(disk.get(), 7, 0);
    scope.cache->create(c7, true)->setByte(c7, 100, 0xEE, true);
    scope.cache->create(c4, true)->setWord(c4, 0, 0xBEEF, true);
    std::vector<uint8_t> buffer(512 * 10);
    ASSERT_TRUE(scope.cache->readRange(disk.get(), 0, buffer.data(), 10));
    std::vector<uint8_t> expected = disk->data;
    expected[4 * 512] = 0xEF;
    expected[4 * 512 + 1] = 0xBE;
    expected[7 * 512 + 100] = 0xEE;
    EXPECT_EQ(buffer, expected);

    disk->fail_read(8);
    de_cursor c8(disk.get(), 8, 0);
    de_sector* bad = scope.cache->create(c8, true);
    char hex[3];
    bad->hexText(0, hex);
    EXPECT_STREQ(hex, "??");
    EXPECT_EQ(bad->byteAt(0), '?');
    EXPECT_FALSE(scope.cache->readRange(disk.get(), 6, buffer.data(), 4));
    EXPECT_EQ(scope.feedback.sectorErrors, std::vector<uint64_t>{8});
}

// What the user can do to a disk through the editor; each is tried with the wiper's policy.
struct Attempt {
    const char* name;
    std::function<void(sector_cache&, memory_disk&, de_sector&, de_cursor&)> act;
};

TEST(SectorCache, WithTheWipersPolicyNothingTheUserDoesChangesASector) {
    temp_dir dir;
    write_file(dir / "in.bin", std::string(3000, '\x5A'));
    const std::string file = dir / "in.bin";
    const std::u16string name(file.begin(), file.end());
    const Attempt attempts[] = {
        {"typing a byte", [](auto&, auto&, de_sector& s, de_cursor& c) { s.setByte(c, 3, 0x41, true); }},
        {"typing a word", [](auto&, auto&, de_sector& s, de_cursor& c) { s.setWord(c, 3, 0x4142); }},
        {"typing a dword", [](auto&, auto&, de_sector& s, de_cursor& c) { s.setDword(c, 3, 1); }},
        {"typing a qword", [](auto&, auto&, de_sector& s, de_cursor& c) { s.setQword(c, 3, 1, true); }},
        {"pasting", [](auto&, auto&, de_sector& s, de_cursor& c) {
             uint8_t bytes[16] = {1, 2, 3};
             s.paste(bytes, 16, c, 0, true);
         }},
        {"filling within a sector", [](sector_cache& cache, memory_disk& d, auto&, auto&) {
             de_cursor range(&d, 1, 20);
             range.anchorOffset = 10;
             cache.fill(range, 0xFF);
         }},
        {"filling across sectors", [](sector_cache& cache, memory_disk& d, auto&, auto&) {
             de_cursor range(&d, 6, 100);
             range.anchorSector = 0;
             cache.fill(range, 0xFF);
         }},
        {"reading a file into a sector", [&](sector_cache& cache, memory_disk& d, auto&, auto&) {
             cache.readFromFile(name, de_cursor(&d, 1, 0), 0, 100);
         }},
        {"reading a file into sectors", [&](sector_cache& cache, memory_disk& d, auto&, auto&) {
             cache.readFromFile(name, de_cursor(&d, 1, 0), 0, 3000);
         }},
        {"undoing", [](auto&, auto&, de_sector& s, de_cursor& c) { s.undoLast(c); }},
        {"writing back", [](auto&, auto&, de_sector& s, auto&) { s.writeBack(); }},
        {"reverting a byte", [](auto&, auto&, de_sector& s, auto&) { s.revertByte(3); }},
    };
    for (const Attempt& a : attempts) {
        editor_scope scope(&wiper_de_specimen);
        auto disk = patterned_disk(8);
        const std::vector<uint8_t> before = disk->data;
        de_cursor cursor(disk.get(), 1, 0);
        de_sector* s = scope.cache->create(cursor, true);
        a.act(*scope.cache, *disk, *s, cursor);
        s->writeBack();
        EXPECT_EQ(disk->data, before) << a.name;
        EXPECT_EQ(writes_of(*disk), 0) << a.name << ": no write reached the disk";
        EXPECT_FALSE(scope.cache->anyChanges()) << a.name;
        EXPECT_EQ(s->modifiedBytes(), nullptr) << a.name;
    }
}

TEST(SectorCache, TheGateIsClosedForADiskNotOpenedForWritingWhateverThePolicy) {
    fixed_policy open(true);
    editor_scope scope(&open);
    auto disk = patterned_disk(4);
    disk->setWritable(false);
    const std::vector<uint8_t> before = disk->data;
    de_cursor cursor(disk.get(), 1, 0);
    de_sector* s = scope.cache->create(cursor, true);
    s->setByte(cursor, 0, 0x99, true);
    de_cursor range(disk.get(), 3, 0);
    range.anchorSector = 0;
    scope.cache->fill(range, 0);
    s->writeBack();
    EXPECT_EQ(disk->data, before);
    EXPECT_EQ(writes_of(*disk), 0);
}

TEST(SectorCache, ANewPolicyAnswerClosesTheGateForUndoAndWriteBack) {
    // The gate asks the policy at every change: a policy that stops allowing changes stops the
    // undo and the write-back of changes made before.
    struct switchable : de_specimen {
        bool allow = true;
        bool mayModify() override { return allow; }
        bool ownsApplication() override { return false; }
    } policy;
    editor_scope scope(&policy);
    memory_disk disk(4);
    de_cursor cursor(&disk, 1, 0);
    de_sector* s = scope.cache->create(cursor, true);
    s->setByte(cursor, 0, 0x42);
    policy.allow = false;
    s->undoLast(cursor);
    EXPECT_TRUE(s->hasChanges());
    s->writeBack();
    EXPECT_EQ(writes_of(disk), 0);
    EXPECT_EQ(disk.sector(1)[0], 0);
}

TEST(SectorCache, AFillWithinOneSectorIsOneUndoableRecordAndAcrossSectorsGoesToTheDisk) {
    fixed_policy open(true);
    editor_scope scope(&open);
    auto disk = patterned_disk(300);
    de_cursor at2(disk.get(), 2, 0);
    de_sector* s2 = scope.cache->create(at2, true);
    de_cursor within(disk.get(), 2, 19);
    within.anchorOffset = 10;
    scope.cache->fill(within, 0xCC);
    EXPECT_EQ(s2->undoCount(), 1u);
    for (uint32_t i = 0; i < 512; ++i)
        EXPECT_EQ(s2->data()[i], i >= 10 && i <= 19 ? 0xCC : disk->sector(2)[i]) << i;
    EXPECT_EQ(writes_of(*disk), 0);

    // From byte 500 of sector 2 to byte 3 of sector 250: written straight to the disk over the
    // bytes as shown (sector 2's cached change goes with it), the cached copy's undo records
    // dropped, and a progress dialog for the 248 sectors.
    std::vector<uint8_t> before = disk->data;
    std::memset(before.data() + 2 * 512 + 10, 0xCC, 10);
    de_cursor across(disk.get(), 250, 3);
    across.anchorSector = 2;
    across.anchorOffset = 500;
    scope.cache->fill(across, 0x77);
    for (uint64_t i = 0; i < disk->data.size(); ++i) {
        const uint64_t first = 2 * 512 + 500, last = 250 * 512 + 3;
        ASSERT_EQ(disk->data[i], i >= first && i <= last ? 0x77 : before[i]) << "byte " << i;
    }
    EXPECT_FALSE(s2->hasChanges());
    EXPECT_EQ(s2->data()[500], 0x77) << "the cached copy reads the disk again";
    EXPECT_EQ(scope.feedback.titles, std::vector<int>{1392});
    EXPECT_EQ(scope.feedback.stops, 1);
    EXPECT_GT(scope.feedback.steps, 0);
}

TEST(SectorCache, SavingSectorsToAFileWritesThemWithTheWipersPolicy) {
    editor_scope scope(&wiper_de_specimen);
    temp_dir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(posix_cwd()->path().rfind(dir.path(), 0), 0u) << "the working directory is fixed at first use";
    auto disk = patterned_disk(8);
    de_cursor cursor(disk.get(), 1, 0);
    // A cached sector shows in the file as cached (unchanged here: the policy allows no change).
    scope.cache->create(cursor, true)->setByte(cursor, 0, 0);

    // A new file: bytes 300 of sector 1 to 99 of sector 4.
    de_cursor start(disk.get(), 1, 300);
    const uint64_t count = 512 * 3 - 300 + 100;
    ASSERT_TRUE(scope.cache->saveToFile(u"out.bin", start, 0, count));
    const std::string expected(reinterpret_cast<char*>(disk->sector(1)) + 300, count);
    EXPECT_EQ(read_file(dir / "out.bin"), expected);

    // An existing file is written into at the offset, not truncated.
    write_file(dir / "old.bin", std::string(5000, 'x'));
    ASSERT_TRUE(scope.cache->saveToFile(u"old.bin", de_cursor(disk.get(), 0, 0), 1000, 512));
    std::string old = read_file(dir / "old.bin");
    ASSERT_EQ(old.size(), 5000u);
    EXPECT_EQ(old.substr(1000, 512), std::string(reinterpret_cast<char*>(disk->sector(0)), 512));
    EXPECT_EQ(old.substr(0, 1000), std::string(1000, 'x'));
    EXPECT_EQ(old.substr(1512), std::string(5000 - 1512, 'x'));
    EXPECT_EQ(writes_of(*disk), 0);
}

// Saving over what is already there: an existing file is asked about and then replaced by a whole
// new file renamed into its place (keeping its other bytes, owner and mode); a link or a special
// file is refused, never written through or waited on.
TEST(SectorCache, SavingToAFileAsksBeforeReplacingAndNeverWritesThroughALink) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    editor_scope scope(&wiper_de_specimen);
    auto disk = patterned_disk(8);
    const de_cursor first(disk.get(), 0, 0);
    const std::string sector0(reinterpret_cast<char*>(disk->sector(0)), 512);
    auto wide = [](const std::string& path) { return std::u16string(path.begin(), path.end()); };

    // Answered no: the file stays as it was.
    const std::string kept = ground.safe() + "/kept.bin";
    write_file(kept, std::string(2000, 'k'));
    scope.feedback.answer = false;
    EXPECT_FALSE(scope.cache->saveToFile(wide(kept), first, 100, 512));
    ASSERT_EQ(scope.feedback.questions.size(), 1u);
    EXPECT_EQ(scope.feedback.questions[0].first, 1760);
    EXPECT_TRUE(scope.feedback.questions[0].second == wide(kept));
    EXPECT_EQ(read_file(kept), std::string(2000, 'k'));

    // Answered yes: the bytes at the offset, the rest kept, and so are the owner and the mode.
    scope.feedback.answer = true;
    ASSERT_EQ(chown(kept.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    ASSERT_TRUE(scope.cache->saveToFile(wide(kept), first, 100, 512));
    EXPECT_EQ(read_file(kept), std::string(100, 'k') + sector0 + std::string(2000 - 612, 'k'));
    struct stat st {};
    ASSERT_EQ(lstat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Planted by nobody where the file is to go: a link to root's file, a FIFO. Refused, untouched.
    const std::string victim = ground.safe() + "/victim";
    write_file(victim, "root's secret");
    ASSERT_EQ(
        run_command(as_nobody("cd " + shell_quote(ground.shared()) + " && ln -s " + shell_quote(victim) +
                              " link.bin && ln -s " + shell_quote(ground.safe() + "/none") +
                              " dangling.bin && mkfifo fifo.bin")),
        0);
    for (const char* name : {"link.bin", "dangling.bin", "fifo.bin"}) {
        SCOPED_TRACE(name);
        scope.feedback.errors.clear();
        EXPECT_FALSE(scope.cache->saveToFile(wide(ground.shared() + "/" + name), first, 0, 512));
        EXPECT_EQ(scope.feedback.errors, std::vector<int>{1761});
    }
    EXPECT_EQ(read_file(victim), "root's secret");
    EXPECT_EQ(access((ground.safe() + "/none").c_str(), F_OK), -1) << "a dangling link makes nothing";
    EXPECT_EQ(command_output("ls -A " + shell_quote(ground.shared())), "dangling.bin\nfifo.bin\nlink.bin\n");
    EXPECT_EQ(command_output("ls -A " + shell_quote(ground.safe())), "kept.bin\nvictim\n")
        << "nothing left behind";
    EXPECT_EQ(scope.feedback.questions.size(), 2u) << "nothing asked about what is refused";
}

// The way to the file on every path the table plants: where another user controls a link or a
// folder on it, nothing is written anywhere and the user is told so (1762), without a question;
// on root's own ways the bytes are where they belong.
TEST(SectorCache, SavingToAFileNeverFollowsALinkOrFolderOfAnotherUsersOnTheWay) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    editor_scope scope(&wiper_de_specimen);
    auto disk = patterned_disk(8);
    const de_cursor first(disk.get(), 0, 0);
    const std::string sector0(reinterpret_cast<char*>(disk->sector(0)), 512);
    for (const planted_paths::way& way : paths.ways("saved.bin")) {
        SCOPED_TRACE(way.what);
        scope.feedback.errors.clear();
        const std::string before = paths.entries_named("saved.bin");
        const bool saved = scope.cache->saveToFile(std::u16string(way.path.begin(), way.path.end()), first, 0, 512);
        // The file library joins ".." to the name without the file system: no link is followed.
        EXPECT_EQ(saved, !way.lexically.empty());
        if (way.lexically.empty()) {
            EXPECT_EQ(scope.feedback.errors, std::vector<int>{1762});
            EXPECT_EQ(paths.entries_named("saved.bin"), before) << "nothing written anywhere";
            continue;
        }
        EXPECT_EQ(read_file(way.lexically), sector0);
        unlink(way.lexically.c_str());
    }
    EXPECT_TRUE(scope.feedback.questions.empty()) << "nothing asked about a way that is refused";
    EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
    EXPECT_EQ(writes_of(*disk), 0);
}

TEST(SectorCache, ReadingAFileIntoSectorsWithAnOpenPolicy) {
    fixed_policy open(true);
    editor_scope scope(&open);
    temp_dir dir;
    std::string bytes;
    for (int i = 0; i < 2000; ++i) bytes.push_back(char(i % 251));
    write_file(dir / "in.bin", bytes);
    const std::string path = dir / "in.bin";
    const std::u16string name(path.begin(), path.end());
    auto disk = patterned_disk(8);
    const std::vector<uint8_t> before = disk->data;

    // Within one cached sector: one undoable paste; nothing written.
    de_cursor at1(disk.get(), 1, 10);
    de_sector* s1 = scope.cache->create(at1, true);
    scope.cache->readFromFile(name, at1, 5, 20);
    EXPECT_EQ(s1->undoCount(), 1u);
    EXPECT_EQ(std::memcmp(s1->data() + 10, bytes.data() + 5, 20), 0);
    EXPECT_EQ(writes_of(*disk), 0);

    // Across sectors: straight to the disk from byte 400 of sector 2, 1000 bytes.
    scope.cache->readFromFile(name, de_cursor(disk.get(), 2, 400), 0, 1000);
    std::vector<uint8_t> expected = before;
    std::memcpy(expected.data() + 2 * 512 + 400, bytes.data(), 1000);
    EXPECT_EQ(disk->data, expected);

    // A file shorter than asked: an error after the sectors already written.
    scope.cache->readFromFile(name, de_cursor(disk.get(), 0, 0), 1900, 512 * 2);
    EXPECT_EQ(scope.feedback.errors, std::vector<int>{1200});
}

// What is no file to read sectors from (a device that never ends, a folder, a FIFO no one writes
// to) changes nothing, and the read never waits.
TEST(SectorCache, ReadingFromWhatIsNoRegularFileChangesNothing) {
    fixed_policy open(true);
    editor_scope scope(&open);
    temp_dir dir;
    ASSERT_EQ(run_command("cd " + shell_quote(dir.path()) + " && mknod zeros c 1 5 && mkdir folder && mkfifo fifo"), 0);
    auto disk = patterned_disk(8);
    const std::vector<uint8_t> before = disk->data;
    for (const char* kind : {"zeros", "folder", "fifo"}) {
        SCOPED_TRACE(kind);
        const std::string path = dir / kind;
        scope.cache->readFromFile(std::u16string(path.begin(), path.end()), de_cursor(disk.get(), 1, 0), 0, 1024);
        EXPECT_EQ(disk->data, before);
    }
    EXPECT_EQ(writes_of(*disk), 0);
}

} // namespace

namespace {

TEST(SectorCache, ChangesAtEveryPositionNearTheEndStayInsideTheSectorWhateverItsSize) {
    // Every width at every position from size - 9 to size + 1 (and far past the end), on 512- and
    // 4096-byte sectors: inside changes are kept and undone, outside ones refused.
    fixed_policy open(true);
    for (uint32_t size : {512u, 4096u}) {
        editor_scope scope(&open);
        memory_disk disk(4, size);
        de_cursor cursor(&disk, 1, 0);
        de_sector* s = scope.cache->create(cursor, true);
        for (uint32_t position : {size - 9, size - 8, size - 5, size - 4, size - 2, size - 1, size, size + 1, ~0u}) {
            const uint64_t before = s->undoCount();
            s->setByte(cursor, position, 1, true);
            s->setWord(cursor, position, 1, true);
            s->setDword(cursor, position, 1, true);
            s->setQword(cursor, position, 1, true);
            uint8_t run[16] = {};
            s->paste(run, 16, cursor, position, true);
            uint64_t expected = 0;
            for (uint64_t width : {1, 2, 4, 8}) expected += uint64_t(position) + width <= size;
            expected += position < size; // a paste is cut at the end of the sector
            EXPECT_EQ(s->undoCount() - before, expected) << size << " at " << position;
        }
        while (s->hasChanges()) s->undoLast(cursor);
        for (uint32_t i = 0; i < size; ++i) ASSERT_EQ(s->data()[i], 0) << i;
    }
}

TEST(SectorCache, DirectoryEntryKindsOfAnySectorBytes) {
    // Random bytes in sectors of 512 and 4096 bytes: each kind follows the attribute byte alone.
    fixed_policy open(true);
    editor_scope scope(&open);
    uint32_t seed = 12345;
    for (uint32_t size : {512u, 4096u}) {
        memory_disk disk(2, size);
        for (int round = 0; round < 50; ++round) {
            for (auto& b : disk.data) b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
            de_cursor at(&disk, 1, 0);
            de_sector* s = scope.cache->create(at, true);
            s->fillEntryKinds();
            for (int i = 0; i < 16; ++i) {
                const uint8_t attributes = disk.sector(1)[i * 32 + 11];
                const int kind = attributes == 0x0F ? 1 : (attributes & 0x08) ? 2 : 0;
                ASSERT_EQ(s->entryKinds[i], kind) << size << " entry " << i;
            }
            scope.cache->release(at, true);
        }
    }
}

} // namespace
