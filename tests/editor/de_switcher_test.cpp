// The view switcher: the view it chooses for a sector (a table of made-up sectors, lying boot
// sectors, random bytes, and real sectors written by sfdisk, mkfs.fat and mkntfs), going to the
// partitions a table names and back through the history, and the window's commands as a table of
// enabled states.
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "disks/computer.h"
#include "disks/table_io.h"
#include "editor/de_control.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "editor/fx_de_hex.h"
#include "editor/sector_cache.h"
#include "files/byte_order.h"
#include "files/catalogue.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/editor/editor_doubles.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/live_app.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXTopWindow.h"
#include "wiper/wiper_de_specimen.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The choice from a sector's bytes

std::vector<uint8_t> signed_sector(size_t size = 512) {
    // The size must be at least 512, because the signature goes into bytes 510 and 511 and a
    // smaller vector would be written past its end. Little-endian order stores 0xAA55 as the bytes
    // 55 AA.
    std::vector<uint8_t> s(size, 0);
    put_le16(s.data() + 510, 0xAA55);
    return s;
}

// A boot sector's parameter block: bytes per sector, sectors per cluster, reserved sectors, FATs.
void parameters(std::vector<uint8_t>& s, uint16_t bytesPerSector, uint8_t perCluster, uint16_t reserved, uint8_t fats) {
    // The fields lie at bytes 11-12, 13, 14-15 and 16. Everything else in the sector stays as it
    // was, so a name can be written before or after them.
    put_le16(s.data() + 11, bytesPerSector);
    s[13] = perCluster;
    put_le16(s.data() + 14, reserved);
    s[16] = fats;
}

// Copies the characters without their closing zero, so the bytes behind the name keep their
// values. Nothing checks the length: the caller keeps the place plus the text inside the vector.
void text(std::vector<uint8_t>& s, size_t at, const char* t) {
    for (size_t i = 0; t[i]; ++i) s[at + i] = uint8_t(t[i]);
}

// Each row starts from a fresh sector of zeros with the signature set, changes it through its
// lambda and hands it to the chooser with its three flags. A row that changes nothing therefore
// stands for a table with four empty entries.
TEST(ViewChoice, ATableOfSectors) {
    using edit = std::function<void(std::vector<uint8_t>&)>;
    struct choice_case {
        const char* what;
        edit make;
        // Passed on to the chooser as they are. The flag partitionStarts decides what an unnamed
        // signed sector becomes: hex when a partition starts there, a partition table otherwise.
        bool readable, forced, partitionStarts;
        int32_t view;
    } cases[] = {
        {"no signature", [](auto& s) { put_le16(s.data() + 510, 0); }, true, false, false, DE_VIEW_HEX},
        {"no signature, forced", [](auto& s) { put_le16(s.data() + 510, 0x55AA); }, true, true, false, DE_VIEW_HEX},
        {"a table", [](auto&) {}, true, false, false, DE_VIEW_PART_TABLE},
        {"a table at a partition's start", [](auto&) {}, true, false, true, DE_VIEW_HEX},
        {"a table with an active entry", [](auto& s) { s[446 + 16] = 0x80; }, true, false, false, DE_VIEW_PART_TABLE},
        {"boot flags no table writes", [](auto& s) { s[446 + 32] = 0x12; }, true, false, false, DE_VIEW_HEX},
        {"forced over a FAT boot sector",
         [](auto& s) {
             // A full FAT16 boot sector at a partition's start would open in the FAT16 view, as
             // the next row shows. Forcing overrides both the name and the place, but not a
             // missing signature.
             parameters(s, 512, 4, 1, 2);
             text(s, 54, "FAT16   ");
         },
         true, true, true, DE_VIEW_PART_TABLE},
        {"FAT16",
         [](auto& s) {
             parameters(s, 512, 4, 1, 2);
             text(s, 54, "FAT16   ");
         },
         true, false, true, DE_VIEW_FAT16},
        {"FAT12 with 4096-byte sectors",
         [](auto& s) {
             // 4096 is the largest sector size accepted in these rows; 8192, further down, is
             // refused. FAT12 shares the FAT16 view.
             parameters(s, 4096, 1, 1, 2);
             text(s, 54, "FAT12   ");
         },
         true, false, false, DE_VIEW_FAT16},
        {"FAT32",
         [](auto& s) {
             // The FAT32 name belongs at byte 82, not 54, because the longer FAT32 parameter block
             // takes up the bytes in between.
             parameters(s, 512, 8, 32, 2);
             text(s, 82, "FAT32   ");
         },
         true, false, true, DE_VIEW_FAT32},
        {"NTFS",
         [](auto& s) {
             // NTFS has no FATs and no reserved sectors, so zero in both fields must pass here,
             // though the same zeros rule out a FAT32 sector below.
             parameters(s, 512, 8, 0, 0);
             text(s, 3, "NTFS    ");
         },
         true, false, true, DE_VIEW_NTFS},
        {"HPFS",
         [](auto& s) {
             // The name sits at byte 54, where FAT16 has its own, and zero FATs are accepted with
             // it. The sector opens in the FAT16 view.
             parameters(s, 512, 1, 1, 0);
             text(s, 54, "HPFS    ");
         },
         true, false, true, DE_VIEW_FAT16},
        {"unreadable", [](auto&) {}, false, false, false, DE_VIEW_HEX},
        // Lying boot sectors: a file system's name over fields no such boot sector has.
        {"FAT16 named, 0 bytes a sector",
         [](auto& s) {
             // Once the name is disbelieved, the sector is judged like an unnamed one. This one is
             // not a partition's start and its entries have zero boot flags, so it falls back to
             // the table view.
             parameters(s, 0, 4, 1, 2);
             text(s, 54, "FAT16   ");
         },
         true, false, false, DE_VIEW_PART_TABLE},
        {"FAT16 named, 3 sectors a cluster",
         [](auto& s) {
             // A cluster must be a power of two in sectors, so 3 is refused. The fallback is hex
             // this time, since the sector starts a partition.
             parameters(s, 512, 3, 1, 2);
             text(s, 54, "FAT16   ");
         },
         true, false, true, DE_VIEW_HEX},
        {"FAT32 named, no FAT",
         [](auto& s) {
             // The same fields as the good FAT32 row except for the count of FATs, so that count
             // alone causes the refusal.
             parameters(s, 512, 8, 32, 0);
             text(s, 82, "FAT32   ");
         },
         true, false, true, DE_VIEW_HEX},
        {"FAT32 named, no reserved sector",
         [](auto& s) {
             // Only the reserved count differs from the good FAT32 row. That sector is where the
             // boot sector itself lies, so the count cannot be 0.
             parameters(s, 512, 8, 0, 2);
             text(s, 82, "FAT32   ");
         },
         true, false, false, DE_VIEW_PART_TABLE},
        {"NTFS named, 65535 bytes a sector",
         [](auto& s) {
             // The largest value the 16-bit field can hold, and not a power of two.
             parameters(s, 65535, 8, 0, 0);
             text(s, 3, "NTFS    ");
         },
         true, false, true, DE_VIEW_HEX},
        {"NTFS named, 8192 bytes a sector",
         [](auto& s) {
             // A power of two, unlike 65535, so this row needs an upper limit on the sector size
             // and not just a test for powers of two.
             parameters(s, 8192, 8, 0, 0);
             text(s, 3, "NTFS    ");
         },
         true, false, true, DE_VIEW_HEX},
        {"boot code with FAT at 54 over table entries",
         [](auto& s) {
             // Boot code can hold the letters FAT by chance. The parameter bytes are zero here, so
             // the name is disbelieved, and the flag 0x80 with type 0x83 in the first entry makes
             // a good table.
             text(s, 54, "FAT");
             s[446] = 0x80;
             s[446 + 4] = 0x83;
         },
         true, false, false, DE_VIEW_PART_TABLE},
    };
    // The row's description goes into the failure message, as the rows share one check.
    for (const auto& c : cases) {
        std::vector<uint8_t> s = signed_sector();
        c.make(s);
        EXPECT_EQ(de_choose_view(s.data(), s.size(), c.readable, c.forced, c.partitionStarts), c.view) << c.what;
    }
    // Sectors shorter than the signature's place are hex, whatever they hold.
    for (size_t size : {0, 1, 128, 256, 511}) {
        // At 511 bytes the signature's second byte would already lie outside. Forcing is on, so a
        // short sector must be refused before forcing is looked at.
        std::vector<uint8_t> s(size, 0x55);
        EXPECT_EQ(de_choose_view(s.data(), s.size(), true, true, false), DE_VIEW_HEX) << size << " bytes";
    }
    // A null pointer must give hex even when the size claims a full sector, so the size alone
    // cannot be the guard.
    EXPECT_EQ(de_choose_view(nullptr, 512, true, true, false), DE_VIEW_HEX);
}

TEST(ViewChoice, RandomSectorsNeverLeaveTheViewsOrTheirBytes) {
    // Under the sanitizers: sectors of every size around the signature's place, the signature set
    // and the names in place, the rest random; each is its own allocation, so a read past it shows.
    std::mt19937 random(59);
    // The seed is fixed, so a failing round comes back on the next run.
    for (int round = 0; round < 4000; ++round) {
        // Sizes run from 500 to 529, which puts the signature's last byte, 511, outside some
        // sectors and inside others.
        const size_t size = 500 + random() % 30;
        auto bytes = std::make_unique<uint8_t[]>(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(random());
        if (size >= 512) {
            put_le16(bytes.get() + 510, 0xAA55);
            const char* names[] = {"FAT", "NTFS", "HPFS"};
            const size_t places[] = {54, 82, 3};
            // The two indices go through the nine pairs of name and place in nine rounds: round 5
            // puts the second name at places[2], byte 3. Only three letters are copied, so NTFS
            // and HPFS get a random fourth byte.
            std::memcpy(bytes.get() + places[round % 3], names[(round / 3) % 3], 3);
        }
        // The steps 7 and 5 share no factor, so over 35 rounds forced and partition-start sectors
        // occur alone, together and not at all.
        const int32_t view = de_choose_view(bytes.get(), size, true, round % 7 == 0, round % 5 == 0);
        ASSERT_TRUE(view >= 0 && view < DE_VIEW_COUNT) << view;
        if (size < 512) {
            ASSERT_EQ(view, DE_VIEW_HEX);
        }
    }
}

TEST(ViewChoice, NamesAndTextsOfTheSevenViews) {
    // The order is that of the view numbers, and the loop runs to DE_VIEW_COUNT. A new view needs
    // its name added here, or the loop reads past the array.
    const char* names[] = {"Hex", "PartTable", "Fat16Boot", "Fat32Boot", "Fs32Info", "NtfsBoot", "FatDir"};
    for (int32_t i = 0; i < DE_VIEW_COUNT; ++i) {
        ASSERT_NE(de_view_info_of(i), nullptr);
        EXPECT_STREQ(de_view_info_of(i)->savedName, names[i]);
        EXPECT_EQ(de_view_by_saved_name(names[i]), i);
    }
    EXPECT_EQ(de_view_info_of(-1), nullptr);
    EXPECT_EQ(de_view_info_of(DE_VIEW_COUNT), nullptr);
    // Saved names are matched with their case, so the lower-case form is unknown.
    EXPECT_EQ(de_view_by_saved_name("hex"), -1);
    EXPECT_EQ(de_view_by_saved_name(""), -1);
    EXPECT_NE(de_view_maker_of(DE_VIEW_HEX), nullptr);
    EXPECT_EQ(de_view_maker_of(DE_VIEW_COUNT), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Switchers over disks

class Switcher : public LiveApp {
protected:
    // The catalogue is loaded before the application opens, and a failure ends the set-up there.
    void SetUp() override {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        open("800x600x32");
    }
    void TearDown() override {
        // The order matters: the shell takes the switcher and its view down while their disk still
        // exists, and only then do the disk's holders go. The policy is put back last, as a test
        // may have set the fixture's own, which ends with the fixture.
        delete shell;
        shell = nullptr;
        opened.reset();
        computer.reset();
        de_set_policy(previous);
        close();
    }
    // Puts a switcher over count sectors beginning at first, with the cursor on start. The disk
    // must outlive the shell. A test that calls this twice deletes the shell in between.
    void make(stddisk* disk, uint64_t first, uint64_t count, uint64_t start, int32_t initial = DE_VIEW_AUTO) {
        shell = new FXTopWindow(app.get(), w("switcher"), nullptr, nullptr, 0, 0, 0, 640, 400);
        switcher = new de_switcher(initial, shell, disk->id(), first, count, start, 0, nullptr);
        sender = new FXMenuCommand(shell, w("probe"));
        // The children are made before this call, so their windows are created along with the
        // shell's.
        shell->create();
        shell->show();
        settle();
    }
    memory_disk* memoryDisk(uint64_t sectors) {
        computer = std::make_unique<da_computer>();
        auto* disk = new memory_disk(sectors);
        // The disk is handed to the computer, and the returned pointer is for the test's use until
        // TearDown resets the computer.
        computer->appendDisk(disk);
        return disk;
    }
    stddisk* imageDisk(const std::string& path) {
        opened = std::make_unique<opened_disk>(path);
        // An image that does not open gives null, which the callers must check before they call
        // make.
        if (opened->disk) readTables(opened->disk);
        return opened->disk;
    }
    // Calls the handler directly, whatever the command's enabled state. This lets tests send a
    // disabled command and see that the handler itself refuses it.
    void command(FXuint id) { switcher->handle(sender, FXSEL(SEL_COMMAND, id), nullptr); }
    // What the update pass makes of the probe for a command: enabled, and checked.
    bool enabled(FXuint id) {
        // The probe is set to enabled and unchecked first, so no answer is left over from the last
        // query. It follows that a command the switcher leaves alone on update reads as enabled.
        sender->enable();
        sender->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_UNCHECK), nullptr);
        switcher->handle(sender, FXSEL(SEL_UPDATE, id), nullptr);
        return sender->isEnabled();
    }
    bool checked(FXuint id) {
        // Called for its effect: the update pass sets the probe's check mark, which is then read.
        enabled(id);
        return sender->getCheck();
    }
    // Null when another kind of view is shown, so tests that use it start with DE_VIEW_HEX.
    fx_de_hex* hex() { return dynamic_cast<fx_de_hex*>(switcher->view()); }

    fixed_policy writable{true};
    // Read when the fixture is constructed, before a test body can set another policy.
    de_specimen* previous = de_policy();
    std::unique_ptr<da_computer> computer;
    std::unique_ptr<opened_disk> opened;
    FXTopWindow* shell = nullptr;
    de_switcher* switcher = nullptr;
    FXMenuCommand* sender = nullptr;
    temp_dir dir;
};

TEST_F(Switcher, ChoosesTheTableViewForAnSfdiskMbrAndABootViewForMkfsSectors) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    const std::string image = dir / "disk.img";
    // 48 MiB is 98304 sectors of 512 bytes; the last partition ends before 18432 + 70000 = 88432.
    ASSERT_TRUE(make_sfdisk_image(image, uint64_t(48) << 20,
                                  "label: dos\nstart=2048, size=8192, type=6\nstart=10240, size=8192, type=83\n"
                                  "start=18432, size=70000, type=c\n"));
    // FAT16 in the first partition, FAT32 in the third, the second left empty.
    ASSERT_EQ(run_command("mkfs.fat -F 16 -s 1 --offset=2048 " + shell_quote(image) + " 4096 >/dev/null 2>&1"), 0);
    // 35000 KiB are the partition's 70000 sectors. With one sector a cluster that leaves more than
    // the 65525 clusters FAT32 needs, which is why the image is so large.
    ASSERT_EQ(run_command("mkfs.fat -F 32 -s 1 --offset=18432 " + shell_quote(image) + " 35000 >/dev/null 2>&1"), 0);
    stddisk* disk = imageDisk(image);
    ASSERT_NE(disk, nullptr);
    make(disk, 0, disk->lastSector() + 1, 0);
    EXPECT_EQ(switcher->chooseView(), DE_VIEW_PART_TABLE) << "sfdisk's MBR";
    EXPECT_EQ(switcher->wantedView(), DE_VIEW_PART_TABLE);
    struct go_case {
        FXuint id;
        uint64_t sector;
        int32_t view;
    } cases[] = {
        {de_switcher::ID_ENTRY_FIRST, 2048, DE_VIEW_FAT16},
        {de_switcher::ID_ENTRY_FIRST + 1, 10240, DE_VIEW_HEX}, // an empty partition's first sector
        {de_switcher::ID_ENTRY_FIRST + 2, 18432, DE_VIEW_FAT32},
    };
    // Each round ends back on sector 0, because the entry commands read the table under the
    // cursor. Without the step back, the next entry would be looked up in a boot sector.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sector);
        ASSERT_TRUE(enabled(c.id));
        command(c.id);
        EXPECT_EQ(switcher->cursor().sector, c.sector);
        EXPECT_EQ(switcher->cursor().offset, 0u);
        EXPECT_EQ(switcher->wantedView(), c.view);
        EXPECT_EQ(switcher->history().size(), 1u);
        // Back to the table: the entry is used up.
        ASSERT_TRUE(enabled(de_switcher::ID_BACK));
        command(de_switcher::ID_BACK);
        EXPECT_EQ(switcher->cursor().sector, 0u);
        EXPECT_TRUE(switcher->history().empty());
        EXPECT_FALSE(enabled(de_switcher::ID_BACK));
    }
    EXPECT_FALSE(enabled(de_switcher::ID_ENTRY_FIRST + 3)) << "an unused entry names sector 0, the cursor's own";
}

TEST_F(Switcher, ChoosesTheNtfsViewForAnMkntfsBootSector) {
    SKIP_UNLESS_TOOL("mkntfs");
    const std::string image = dir / "ntfs.img";
    // The file is created empty and then stretched to 8 MiB, since mkntfs needs a file of the full
    // size to work in. Its -F is needed because the target is a plain file and not a block device.
    write_file(image, std::string());
    ASSERT_EQ(truncate(image.c_str(), 8 << 20), 0);
    ASSERT_EQ(run_command("mkntfs -F -Q -q " + shell_quote(image) + " >/dev/null 2>&1"), 0);
    stddisk* disk = imageDisk(image);
    ASSERT_NE(disk, nullptr);
    make(disk, 0, disk->lastSector() + 1, 0);
    EXPECT_EQ(switcher->chooseView(), DE_VIEW_NTFS);
    // Checks the view really shown, where the line before checks the choice made from the bytes.
    EXPECT_EQ(switcher->viewIndex(), DE_VIEW_NTFS);
    EXPECT_TRUE(checked(de_switcher::ID_VIEW_FIRST + int(DE_VIEW_NTFS)));
}

TEST_F(Switcher, AnExtendedEntryOpensItsTableAndTheTargetsStayInTheRange) {
    SKIP_UNLESS_TOOL("sfdisk");
    const std::string image = dir / "ext.img";
    ASSERT_TRUE(make_sfdisk_image(image, uint64_t(16) << 20,
                                  "label: dos\nstart=2048, size=4096, type=83\nstart=8192, size=16384, type=5\n"
                                  "start=10240, size=4096, type=83\n"));
    stddisk* disk = imageDisk(image);
    ASSERT_NE(disk, nullptr);
    // sfdisk's layout is the oracle for where the extended partition's table is.
    const auto parts = sfdisk_partitions(image);
    ASSERT_GE(parts.size(), 3u);
    make(disk, 0, disk->lastSector() + 1, 0);
    // The second entry is the extended partition of type 5, whose first sector holds a further
    // table.
    command(de_switcher::ID_ENTRY_FIRST + 1);
    EXPECT_EQ(switcher->cursor().sector, parts[1].start);
    EXPECT_EQ(switcher->wantedView(), DE_VIEW_PART_TABLE) << "forced for an extended entry";
    EXPECT_FALSE(switcher->forcePartitionTable()) << "only for that choice";
    // From the extended table, its first entry is the logical partition: counted from the table.
    command(de_switcher::ID_ENTRY_FIRST);
    EXPECT_EQ(switcher->cursor().sector, parts[2].start);
    EXPECT_EQ(switcher->history().size(), 2u);

    // A range that ends before the partitions: their entries are no targets.
    delete shell;
    shell = nullptr;
    // The range is now sectors 0 to 99, while the first partition starts at 2048. The table is the
    // same; only the range has changed.
    make(disk, 0, 100, 0);
    EXPECT_FALSE(enabled(de_switcher::ID_ENTRY_FIRST));
    // Sent although it is disabled: neither the cursor nor the history may change.
    command(de_switcher::ID_ENTRY_FIRST);
    EXPECT_EQ(switcher->cursor().sector, 0u);
    EXPECT_TRUE(switcher->history().empty());
}

TEST_F(Switcher, ALyingTableSectorNeitherCrashesNorLeadsOutOfTheRange) {
    memory_disk* disk = memoryDisk(64);
    // Entries that point before, at, just past and far past the range; the parameter sector at 426
    // points past 32 bits' worth of a small disk.
    uint8_t* s = disk->sector(0);
    put_le16(s + 510, 0xAA55);
    // With 64 sectors the last valid one is 63. Entry 0 names the sector the cursor is already on,
    // so it is no target either.
    const uint32_t starts[] = {0, 63, 64, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        // An entry takes 16 bytes, with its type at byte 4 and its start at byte 8. For entry 2
        // these are bytes 482 and 486.
        s[446 + 16 * i + 4] = 0x83;
        put_le32(s + 446 + 16 * i + 8, starts[i]);
    }
    put_le32(s + 426, 0xFFFFFFF0u);
    make(disk, 0, 64, 0);
    const bool expected[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(enabled(de_switcher::ID_ENTRY_FIRST + i), expected[i]) << "entry " << i;
    EXPECT_FALSE(enabled(de_switcher::ID_PARAMETER_SECTOR));
    for (int i = 0; i < 4; ++i) {
        // Entry 1 is a real target and would move the cursor off the table, after which the other
        // commands would read sector 63. It is sent last.
        if (i == 1) continue;
        command(de_switcher::ID_ENTRY_FIRST + i);
        EXPECT_EQ(switcher->cursor().sector, 0u);
    }
    command(de_switcher::ID_PARAMETER_SECTOR);
    EXPECT_EQ(switcher->cursor().sector, 0u);
    command(de_switcher::ID_ENTRY_FIRST + 1);
    EXPECT_EQ(switcher->cursor().sector, 63u);
}

TEST_F(Switcher, SettingTheCurrentViewOnlyReloadsIt) {
    memory_disk* disk = memoryDisk(8);
    make(disk, 0, 8, 0, DE_VIEW_HEX);
    de_control* view = switcher->view();
    // The history gets one position to show that choosing the current view neither adds to it nor
    // clears it.
    switcher->pushHistory();
    command(de_switcher::ID_VIEW_FIRST);
    EXPECT_EQ(switcher->view(), view) << "the same view";
    EXPECT_EQ(switcher->history().size(), 1u);
    EXPECT_TRUE(checked(de_switcher::ID_VIEW_FIRST));
    for (FXuint id = de_switcher::ID_VIEW_FIRST + 1; id <= de_switcher::ID_VIEW_LAST; ++id) EXPECT_FALSE(checked(id));
}

// The commands' enabled states in the states a window goes through.
TEST_F(Switcher, TheCommandsAsATableOfEnabledStates) {
    memory_disk* disk = memoryDisk(8);
    disk->fill_with_sector_numbers();
    disk->fail_read(5);
    disk->setWritable(true);
    // Sector 0 names sector 3 in its parameter block.
    put_le32(disk->sector(0) + 426, 3);
    make(disk, 0, 8, 2, DE_VIEW_HEX);
    ASSERT_NE(hex(), nullptr);
    using ids = std::set<FXuint>;
    // Each number here that is missing from a row's set must be disabled in that row, so a command
    // added here has to be weighed against every row.
    const ids all = {56, 57, 58, 59, 60, 61, 62, 63, 64, 66, 76, 78, 83, 84, 85, 86, 87};
    // Sector 2 holds 2s: every table entry names sector 2 + 0x02020202, past the range.
    const ids readable = {58, 62, 63};
    auto typeDigit = [&] {
        FXEvent ev;
        ev.text = w("7");
        hex()->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    };
    // Shift+Right twice: a block of the byte the cursor was on.
    auto markBlock = [&] {
        FXEvent ev;
        ev.code = KEY_Right;
        ev.state = SHIFTMASK;
        hex()->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
        hex()->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    };
    struct state_case {
        const char* what;
        de_specimen* policy;
        std::function<void()> enter;
        ids on;
    } cases[] = {
        {"a readable sector", &wiper_de_specimen, [] {}, readable},
        {"the same, writable policy", &writable, [] {}, readable},
        {"an unreadable sector", &writable,
         [&] {
             // Moving the cursor does not go through a command here, so the view is told of the
             // move afterwards. Sector 5 is the one set to fail, and nothing stays enabled on it.
             switcher->cursor().moveTo(de_cursor(disk, 5, 0));
             hex()->cursorMoved(nullptr);
         },
         {}},
        {"a byte typed", &writable, typeDigit, {56, 57, 58, 62, 63, 66}},
        {"a byte typed under the wiper", &wiper_de_specimen, typeDigit, readable},
        {"a block", &wiper_de_specimen, markBlock, {58, 59, 61, 62, 63}},
        {"a block copied", &wiper_de_specimen,
         [&] {
             markBlock();
             command(de_switcher::ID_COPY);
         },
         {58, 59, 60, 61, 62, 63}},
        {"a search pattern", &wiper_de_specimen, [&] { switcher->searchParams().pattern = {1, 2}; },
         {58, 62, 63, 76}},
        {"a position to go back to", &wiper_de_specimen, [&] { switcher->goToSector(3); }, {58, 62, 63, 78}},
        {"a parameter sector in range", &wiper_de_specimen,
         [&] {
             // Sector 0 names sector 3, inside the range of 8. Its table entries are zero and name
             // the cursor's own sector, so they stay disabled. The history is cleared so that
             // going back does not show up as well.
             switcher->goToSector(0);
             switcher->history().clear();
         },
         {58, 62, 63, 87}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each state starts from sector 2, nothing changed, no block, no clipboard, no history.
        de_set_policy(&writable);
        // The cache may not hold sector 2, and then there is nothing to discard.
        if (de_sector* s = de_cache()->find(disk, 2)) s->discardChanges();
        hex()->clearBlock();
        de_the_clipboard().clear();
        switcher->history().clear();
        switcher->searchParams().pattern.clear();
        switcher->cursor().moveTo(de_cursor(disk, 2, 0));
        hex()->cursorMoved(nullptr);
        de_set_policy(c.policy);
        c.enter();
        for (FXuint id : all) EXPECT_EQ(enabled(id), c.on.count(id) == 1) << "command " << id;
    }
    // Search and search again stay enabled on a valid sector under any policy; back needs history.
    de_set_policy(&wiper_de_specimen);
    EXPECT_TRUE(enabled(de_switcher::ID_SEARCH));
    EXPECT_TRUE(enabled(de_switcher::ID_SAVE_TO_FILE));
    if (de_sector* s = de_cache()->find(disk, 2)) s->discardChanges();
}

TEST_F(Switcher, ChangesStopAtTheGateAndTheDiskKeepsItsBytes) {
    memory_disk* disk = memoryDisk(8);
    disk->fill_with_sector_numbers();
    disk->setWritable(true);
    // A copy of the disk's bytes, to compare with after the edit and again after the undo.
    const std::vector<uint8_t> before = disk->data;
    make(disk, 0, 8, 1, DE_VIEW_HEX);
    de_set_policy(&writable);
    FXEvent ev;
    // Sector 1 is filled with the byte 01, which has no hex digit A, so typing one is sure to
    // change it.
    ev.text = w("A");
    hex()->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    de_sector* s = de_cache()->find(disk, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->hasChanges());
    // The wiper's policy closes the gate: undo, undo all and write back leave things as they are.
    de_set_policy(&wiper_de_specimen);
    for (FXuint id : {de_switcher::ID_UNDO, de_switcher::ID_UNDO_ALL, de_switcher::ID_WRITE_BACK}) {
        command(id);
        EXPECT_TRUE(s->hasChanges()) << "command " << id;
    }
    // The typed change lives in the cached sector, and the refused write back has not brought it
    // to the disk.
    EXPECT_TRUE(disk->data == before);
    // Opened, undo takes the change back.
    de_set_policy(&writable);
    command(de_switcher::ID_UNDO);
    EXPECT_FALSE(s->hasChanges());
    EXPECT_TRUE(disk->data == before);
}

} // namespace

namespace {

// A stand-in for a structure view: a second hex view, counted.
int madeViews = 0;
// Counts the call and hands on an ordinary hex view, so a swap can be followed without a real
// table view.
de_control* make_counted_view(de_switcher& switcher) {
    ++madeViews;
    return de_make_hex_view(switcher);
}

class SwitcherSwap : public Switcher {
protected:
    void TearDown() override {
        // The maker is set for the whole program, so it is put back for later tests. The base
        // class's TearDown must still be called, as it deletes the shell and resets the disks.
        de_set_view_maker(DE_VIEW_PART_TABLE, previousMaker);
        Switcher::TearDown();
    }
    de_view_maker previousMaker = de_set_view_maker(DE_VIEW_PART_TABLE, make_counted_view);
};

TEST_F(SwitcherSwap, ChoosingAnotherViewReplacesTheViewAndItsControl) {
    memory_disk* disk = memoryDisk(8);
    put_le16(disk->sector(4) + 510, 0xAA55); // sector 4 reads as a partition table
    make(disk, 0, 8, 0, DE_VIEW_HEX);
    de_control* first = switcher->view();
    ASSERT_NE(first, nullptr);
    // The counter outlives a single test, so it starts from zero here.
    madeViews = 0;
    // A block in the first view: taken down with it, the selection goes too.
    FXEvent ev;
    ev.code = KEY_Right;
    ev.state = SHIFTMASK;
    first->window()->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    first->window()->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    ASSERT_TRUE(first->hasBlock());
    // DE_VIEW_HEX settled only the first view. Going to another sector chooses again from its
    // bytes.
    switcher->goToSector(4);
    settle();
    EXPECT_EQ(madeViews, 1);
    EXPECT_EQ(switcher->viewIndex(), DE_VIEW_PART_TABLE);
    de_control* second = switcher->view();
    ASSERT_NE(second, nullptr); // a new view (it may take the freed one's address)
    // The shell was created long before this view, so the switcher has to create the new window
    // itself.
    EXPECT_TRUE(second->window()->isCreated());
    EXPECT_EQ(switcher->getTarget(), second->window());
    // One control in the list means the old view took itself out when it went; otherwise the list
    // would hold a freed control.
    EXPECT_EQ(de_controls()->size(), 1u);
    EXPECT_EQ(de_controls()->first()->element, second);
    // The old view owned the selection through its block, and the exchange must not keep a deleted
    // window as owner.
    EXPECT_EQ(app->getExchange().ownerOf(FROM_SELECTION), nullptr);
    EXPECT_TRUE(checked(de_switcher::ID_VIEW_FIRST + FXuint(DE_VIEW_PART_TABLE)));
    // Back: the hex view again, at sector 0.
    command(de_switcher::ID_BACK);
    settle();
    EXPECT_EQ(switcher->viewIndex(), DE_VIEW_HEX);
    EXPECT_EQ(switcher->cursor().sector, 0u);
    EXPECT_EQ(de_controls()->size(), 1u);
    // The View menu swaps too, and the current one only reloads.
    command(de_switcher::ID_VIEW_FIRST + FXuint(DE_VIEW_PART_TABLE));
    // The first command makes the second counted view. This one finds it already shown and reloads
    // it, so the count stays at 2.
    command(de_switcher::ID_VIEW_FIRST + FXuint(DE_VIEW_PART_TABLE));
    EXPECT_EQ(madeViews, 2);
    settle();
}

} // namespace
