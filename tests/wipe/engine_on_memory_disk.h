// The engine with one memory disk as the local computer's only disk, for tests that run wipes,
// user operations and commits in this process.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "disks/computer.h"
#include "disks/display_list.h"
#include "disks/engine/da.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/fs_info.h"
#include "disks/engine/user_operation.h"
#include "disks/table_io.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"
#include "wipe/algorithm_wipe_operation.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_queue.h"
#include "wipe/wipe_run_report.h"

inline constexpr uint64_t SECTORS = 65536;

// The layout of the loop-device tests: two primaries around an extended partition with one logical.
inline const char* const standard_layout = "label: dos\n"
                                           "start=2048,size=8192,type=83\n"
                                           "start=12288,type=5\n"
                                           "start=14336,size=4096,type=82\n"
                                           "start=20480,size=4096,type=83\n";

inline const char* const algorithm_text = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n"
                                          "[Check]\r\nwrite = 0x55\r\nverify = previous\r\n"
                                          "[Two]\r\nwrite = 0x11\r\nwrite = 0x22\r\n";

// The engine with one memory disk as the local computer's only disk, its table made by sfdisk and
// every other sector filled with its own number, so a stray write shows. Hooks of the test are put
// back when it goes.
class engine_on_memory_disk {
public:
    static constexpr uint64_t rate_of_memory_disks = 50000000;

    // With second_sectors, a second memory disk of that size follows the first, without a table,
    // every sector filled with its own number.
    explicit engine_on_memory_disk(const std::string& layout, uint64_t sectors = SECTORS, uint64_t second_sectors = 0) {
        temp_dir dir;
        const std::string image = dir / "layout.img";
        ok_ = make_sfdisk_image(image, sectors * 512, layout);
        if (!ok_) return;
        load_message_catalogue();
        init_number_formats();
        da_register_file_systems();
        da_init(DA_INIT_NO_SCAN | DA_INIT_JOURNAL);
        disk = new memory_disk(sectors);
        disk->fill_with_sector_numbers();
        const std::string bytes = read_file(image);
        for (uint64_t s = 0; s < sectors; ++s)
            if (bytes.compare(s * 512, 512, std::string(512, '\0')) != 0)
                std::memcpy(disk->sector(s), bytes.data() + s * 512, 512);
        pristine = disk->data;
        auto* computer = new local_computer;
        computer->appendDisk(disk);
        if (second_sectors) {
            second = new memory_disk(second_sectors);
            second->fill_with_sector_numbers();
            computer->appendDisk(second);
        }
        // What da_init does after its device scan, but with a transfer rate given: measuring a memory
        // disk only copies memory for half a second a disk, and no test here is about the rate.
        da_set_rate_preset(rate_of_memory_disks);
        readTables(computer);
        saveMadeIdCounter();
        analyse_all_partitions(true, nullptr);
        reset_engine(false, false, false);
        rebuildDisplayList();
        da_execute(DA_DISK_NUMBER, 1);
        WProgramRandom random;
        ok_ = container.parse(algorithm_text, std::strlen(algorithm_text), &random);
        wipe_run_records().clear();
    }
    ~engine_on_memory_disk() {
        da_set_rate_preset(0);
        if (!pristine.empty()) da_done();
        deleteAllOperations();
        wipe_run_records().clear();
    }
    bool ok() const { return ok_; }
    WAlgorithm* algorithm(int number) { return container.findAlgorithm(number); }
    // The choice the wizard would make for the holder that holds the sector (0: the whole disk).
    wipe_choice choice_at(int64_t sector) {
        wipe_choice c;
        // Looking is not planning: nothing of it enters the journal.
        da_execute(DA_NO_JOURNAL, 1);
        struct journal_again {
            ~journal_again() { da_execute(DA_NO_JOURNAL, 0); }
        } again;
        da_execute(DA_DISK_NUMBER, 1);
        c.disk_id = uint32_t(da_query(DA_DISK_ID));
        if (sector < 0) return c;
        da_execute(DA_SELECT_AT_SECTOR, uint64_t(sector));
        c.first_sector = da_query(DA_START_SECTOR);
        if (da_query(DA_IS_PARTITION)) {
            c.kind = da_query(DA_PRIMARY) ? 7 : 8;
            c.partition_id = uint32_t(da_query(DA_PARTITION_ID));
        } else {
            c.kind = da_query(DA_IS_FREE_SPACE) ? 6 : 5;
        }
        return c;
    }
    // The choice of a disk whole, by its number from 1.
    wipe_choice whole_disk(int number) {
        da_execute(DA_NO_JOURNAL, 1);
        da_execute(DA_DISK_NUMBER, uint64_t(number));
        wipe_choice c;
        c.disk_id = uint32_t(da_query(DA_DISK_ID));
        da_execute(DA_NO_JOURNAL, 0);
        return c;
    }
    // The wipe operations registered, in order.
    std::vector<AlgorithmWipeOperation*> wipes() const {
        std::vector<AlgorithmWipeOperation*> out;
        for (FXQUserDAOperation* o : registeredOperations())
            if (auto* w = dynamic_cast<AlgorithmWipeOperation*>(o)) out.push_back(w);
        return out;
    }
    // Sectors whose bytes differ from what the disk held at the start.
    std::vector<uint64_t> changed() const {
        std::vector<uint64_t> out;
        for (uint64_t s = 0; s * 512 < pristine.size(); ++s)
            if (std::memcmp(pristine.data() + s * 512, disk->data.data() + s * 512, 512) != 0)
                out.push_back(s);
        return out;
    }
    bool sector_is(uint64_t s, uint8_t byte) const {
        for (size_t i = 0; i < 512; ++i)
            if (disk->data[s * 512 + i] != byte) return false;
        return true;
    }

    memory_disk* disk = nullptr;
    memory_disk* second = nullptr; // the second disk, when one was asked for
    std::vector<uint8_t> pristine;

private:
    bool ok_ = false;
    WContainer container;
    user_operation_hooks hooks;
};

#define ENGINE_OR_SKIP(name, layout)                                                                         \
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";                      \
    engine_on_memory_disk name(layout);                                                                      \
    ASSERT_TRUE(name.ok())
