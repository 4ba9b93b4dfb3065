// The engine's entry points over the operation driver: records in and out, coded messages, probing,
// cancel, the in-place move, the label retry and the faults that must not escape as exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/operation.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"

using namespace resizer;

namespace {

// Registers the processors that exist and restores the table afterwards, so test doubles put in
// free entries do not leak into other tests.
class FsEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before registering, so TearDown gives back the table as it was before this test,
        // with neither the registered processors nor a double left in it.
        saved_ = processor_factories;
        RegisterFileSystems();
    }
    void TearDown() override { processor_factories = saved_; }

    // Clears the whole record before it sets the location, so probe, checked, the cancel flag and
    // the message start out cleared and a test sets only what it is about. Kind 0 is a raw area
    // without a file system.
    static partition_info record(memory_disk& d, uint64_t start, uint64_t size, int32_t kind = 0) {
        partition_info info;
        ClearPartitionInfo(info);
        info.disk = &d;
        info.sector_size = d.sectorSize();
        info.start = start;
        info.size = size;
        info.kind = kind;
        return info;
    }

    // Writes one 4096-byte page: version 1 at 1024, the number of the last page at 1028 and the
    // signature in the last ten bytes. Pages count from 0, so last_page 9 means 10 pages, or 80
    // sectors of 512 bytes. The disk must have 8 sectors from at on.
    static void write_swap_header(memory_disk& d, uint64_t at, uint32_t last_page) {
        uint8_t* page = d.sector(at);
        std::memset(page, 0, 4096);
        put_le32(page + 1024, 1);
        put_le32(page + 1028, last_page);
        std::memcpy(page + 4086, "SWAPSPACE2", 10);
    }

    std::array<ProcessorFactory, 9> saved_{};
};

// Success is a null message, so it gets a text of its own and one string comparison covers both
// outcomes.
std::string text(coded_message m) {
    return m ? MessageText(m) : "(success)";
}

// A stand-in for a file system whose label may need a larger root directory, and whose operations
// fail in the ways a test asks for.
struct double_processor : FSProcessor {
    enum class fault { none, bad_alloc, foreign_exception, resize_required_on_open };
    // Static, because the engine makes its processors itself through the factory table and a test
    // never holds the object. The switches outlast the processor and the test, so call reset
    // before setting them.
    static inline fault on_open = fault::none;
    static inline bool label_needs_resize = true;
    static inline bool layout_takes_label = true;
    static inline bool layout_refuses = false;
    static inline bool layout_keeps_e5_as_05 = false; // as FAT keeps a name's first byte 0xE5
    static inline int layouts = 0;
    static inline fs_parameters last_layout{};

    int32_t Kind() const override { return 5; }
    void Open() override {
        block_count = 10;
        switch (on_open) {
        case fault::bad_alloc:
            throw std::bad_alloc();
        case fault::foreign_exception:
            throw std::runtime_error("not ours");
        case fault::resize_required_on_open:
            throw ResizeRequired();
        case fault::none:
            break;
        }
    }
    void Examine(bool, bool, const partition_info*) override {}
    void Layout(const fs_parameters& params, FSProcessor* source) override {
        // Counted and recorded before any refusal, so a test sees the attempt and its parameters
        // even when the layout throws.
        ++layouts;
        last_layout = params;
        if (layout_refuses) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        block_count = 10;
        // With layout_takes_label off the layout succeeds but the label stays as it was, which the
        // engine has to notice by itself.
        if (layout_takes_label && params.label_given) std::memcpy(label, params.label, sizeof label);
        if (layout_keeps_e5_as_05 && label[0] == 0xE5) label[0] = 0x05;
    }
    void CopyFrom(FSProcessor&) override {}
    void Create() override {}
    void CopyUsedBlocks(FSProcessor&) override {}
    void SetLabel(const fs_parameters& params) override {
        // Tells the engine that the label needs another layout; SetVolumeLabel answers with a
        // Layout of the same kind.
        if (label_needs_resize) throw ResizeRequired();
        std::memcpy(label, params.label, sizeof label);
    }
    static FSProcessor* make() { return new double_processor(); }
    static void reset() {
        on_open = fault::none;
        label_needs_resize = true;
        layout_takes_label = true;
        layout_refuses = false;
        layout_keeps_e5_as_05 = false;
        layouts = 0;
        last_layout = {};
    }
};

} // namespace

TEST_F(FsEngine, AnalysingAnEmptyPartitionSaysSo) {
    memory_disk d(100);
    partition_info info = record(d, 10, 0, 7);
    // Both are set so that the refusal is seen to clear them, while disk and start stay as given.
    // The message comes back twice, as the result and in the record.
    info.probe = 1;
    info.checked = 1;
    EXPECT_EQ(text(AnalyseFileSystem(info)), "Invalid partition size");
    EXPECT_EQ(info.message, FS_MSG_INVALID_PARTITION_SIZE);
    EXPECT_EQ(info.probe, 0);
    EXPECT_EQ(info.checked, 0);
    EXPECT_EQ(info.disk, &d);
    EXPECT_EQ(info.start, 10u);
}

TEST_F(FsEngine, PartitionsBeyondThirtyTwoBitSectorsAreRefused) {
    memory_disk d(100);
    // Sector numbers must fit in 32 bits: the largest is 2^32 - 1, so a start of 2^32 is one too
    // many.
    partition_info info = record(d, uint64_t(1) << 32, 10, 0);
    EXPECT_EQ(text(AnalyseFileSystem(info)), "Invalid partition size");
    partition_info big = record(d, 0, uint64_t(1) << 33, 0);
    fs_parameters params{};
    EXPECT_EQ(text(CreateFileSystem(big, params)), "Invalid partition size");
    EXPECT_EQ(d.writes, 0);
    EXPECT_EQ(text(PlanNewFileSystem(big, params)), "Invalid partition size");
}

TEST_F(FsEngine, ProbingFindsTheFileSystemThatIsThere) {
    memory_disk d(200);
    // The swap covers sectors 40 to 119, so an area from 120 on holds nothing; with 80 sectors it
    // ends at 200, just inside the disk.
    write_swap_header(d, 40, 9); // 10 pages = 80 sectors
    struct row {
        int32_t kind;
        uint8_t probe;
        uint64_t start;
        const char* message;
        int32_t found;
    };
    const row rows[] = {
        {5, 1, 40, "(success)", 7},       // wrong guess, swap found
        {7, 0, 40, "(success)", 7},       // the right kind without probing
        {3, 0, 40, "Invalid format", 0},  // a kind without a processor, not probed
        {7, 1, 120, "Invalid format", 0}, // nothing there
        {0, 1, 120, "(success)", 0},      // nothing there, and nothing was expected
        {9, 0, 40, "Invalid format", 0},  // not a kind at all
    };
    for (const row& r : rows) {
        partition_info info = record(d, r.start, 80, r.kind);
        info.probe = r.probe;
        EXPECT_EQ(text(AnalyseFileSystem(info)), r.message) << r.kind << " at " << r.start;
        // On success the record describes what was found, the request to probe is used up and no
        // message remains. A refused row is compared by its text alone.
        if (std::string(r.message) == "(success)") {
            EXPECT_EQ(info.kind, r.found);
            EXPECT_EQ(info.probe, 0);
            EXPECT_EQ(info.message, nullptr);
        }
    }
}

TEST_F(FsEngine, SwapDescriptionAndCheckedFlag) {
    memory_disk d(200);
    write_swap_header(d, 0, 9);
    partition_info info = record(d, 0, 100, 7);
    ASSERT_EQ(text(AnalyseFileSystem(info)), "(success)");
    EXPECT_EQ(info.checked, 0);
    // A block is one 4096-byte page, 8 sectors. Of the 10 pages the header takes one, leaving 9
    // free. fs_size is what the swap covers, 10 * 8 = 80, while size stays the partition's 100.
    EXPECT_EQ(info.block_size, 8u);
    EXPECT_EQ(info.block_count, 10u);
    EXPECT_EQ(info.free_blocks, 9u);
    EXPECT_EQ(info.fs_size, 80u);
    EXPECT_EQ(info.size, 100u);
    EXPECT_EQ(info.directory_count, 0u);
    ASSERT_EQ(text(CheckFileSystem(info)), "(success)");
    EXPECT_EQ(info.checked, 1);
    ASSERT_EQ(text(AnalyseFileSystem(info)), "(success)");
    EXPECT_EQ(info.checked, 0) << "the description replaces the whole record";
}

TEST_F(FsEngine, DamagedFileSystemKeepsItsKindWithTheMessage) {
    memory_disk d(200);
    write_swap_header(d, 0, 99); // 800 sectors in a 100-sector partition
    partition_info info = record(d, 0, 100, 0);
    // Kind 0 goes in, so the 7 below can only come from probing: the swap is recognised although
    // it is too large for the partition.
    info.probe = 1;
    EXPECT_EQ(text(AnalyseFileSystem(info)), "Invalid partition size");
    EXPECT_EQ(info.kind, 7);
    EXPECT_EQ(info.message, FS_MSG_INVALID_PARTITION_SIZE);
}

TEST_F(FsEngine, CancelledAnalysisLeavesTheRecordAlone) {
    memory_disk d(200);
    write_swap_header(d, 0, 9);
    cancel_byte cancel{1};
    partition_info info = record(d, 0, 100, 7);
    info.cancel_flag = &cancel;
    // A value that analysing this swap would not give; with the byte-for-byte comparison below, a
    // record that was cleared or half filled shows.
    info.block_count = 1234;
    const partition_info before = info;
    coded_message m = AnalyseFileSystem(info);
    EXPECT_EQ(MessageCode(m), 34);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

TEST_F(FsEngine, CreateAndPlanSwap) {
    memory_disk d(300);
    fs_parameters params{};
    params.kind = 7;
    partition_info plan = record(d, 0, 100, 0);
    plan.disk = nullptr;
    ASSERT_EQ(text(PlanNewFileSystem(plan, params)), "(success)");
    EXPECT_EQ(plan.kind, 7);
    // 100 sectors hold 12 whole pages of 8 sectors; the last 4 sectors stay unused.
    EXPECT_EQ(plan.block_count, 12u);
    EXPECT_EQ(plan.checked, 1);
    EXPECT_EQ(d.writes, 0);

    partition_info dst = record(d, 50, 100, 0);
    ASSERT_EQ(text(CreateFileSystem(dst, params)), "(success)");
    // A new record, so the count is read back from the disk and not left over from the creation.
    partition_info again = record(d, 50, 100, 7);
    ASSERT_EQ(text(AnalyseFileSystem(again)), "(success)");
    EXPECT_EQ(again.block_count, 12u);

    params.kind = 1; // a ReiserFS's journal alone needs 32 MiB
    EXPECT_EQ(text(CreateFileSystem(dst, params)), "Format impossible");
    params.kind = 8; // no such kind
    EXPECT_EQ(text(CreateFileSystem(dst, params)), "Invalid format");
    params.kind = 7;
    dst.disk = nullptr;
    EXPECT_EQ(text(CreateFileSystem(dst, params)),
              "Internal error: destination drive not specified in generic/iface");
}

TEST_F(FsEngine, ResizeOfARecordWithAProblemIsRefusedBeforeReading) {
    memory_disk d(300);
    partition_info src = record(d, 0, 100, 7);
    // Filled in by hand as an analysis would leave it: 12 pages of 8 sectors make 96, and all but
    // the header page are free. The message is the only thing wrong with the record, as the second
    // plan shows by succeeding once it is cleared.
    src.block_size = 8;
    src.block_count = 12;
    src.free_blocks = 11;
    src.fs_size = 96;
    src.message = FS_MSG_INVALID_FORMAT;
    partition_info dst = record(d, 0, 200, 0);
    fs_parameters params{};
    params.kind = 7;
    const int reads = d.reads;
    EXPECT_EQ(text(PlanFileSystemChange(dst, src, params)), "Resize impossible");
    EXPECT_EQ(d.reads, reads);
    src.message = nullptr;
    EXPECT_EQ(text(PlanFileSystemChange(dst, src, params)), "(success)");
    EXPECT_EQ(dst.block_count, 25u);
}

TEST_F(FsEngine, InPlaceMoveIgnoresCancelButASeparateCopyStops) {
    memory_disk d(40000);
    fill_numbered(d);
    cancel_byte cancel{0};
    int writes_seen = 0;
    // Raises the stop after the first write, while most of the copy is still to come. writes_seen
    // equals 1 only once, so it has to go back to 0 for the second part.
    d.after_io = [&](int op, uint64_t, uint64_t) {
        if (op == DISK_WRITE && ++writes_seen == 1) cancel = 1;
    };
    fs_parameters params{};
    params.kind = 0;
    uint8_t changed = 9;

    // Overlapping move up by 100 sectors, several chunks long.
    const std::vector<uint8_t> original(d.sector(1000), d.sector(1000 + 20000));
    partition_info src = record(d, 1000, 20000, 0);
    src.cancel_flag = &cancel;
    partition_info dst = record(d, 1100, 20000, 0);
    EXPECT_EQ(text(ResizeFileSystem(dst, src, params, changed)), "(success)");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(std::vector<uint8_t>(d.sector(1100), d.sector(1100 + 20000)), original);
    EXPECT_EQ(dst.checked, 1);

    // Copy to a separate area: stops after the first transfer.
    cancel = 0;
    writes_seen = 0;
    partition_info far = record(d, 25000, 12000, 0);
    partition_info small_src = record(d, 1100, 12000, 0);
    small_src.cancel_flag = &cancel;
    EXPECT_EQ(MessageCode(ResizeFileSystem(far, small_src, params, changed)), 34);
    EXPECT_EQ(changed, 0) << "the source is intact";
}

// A failed move over its own area puts back what it overwrote and says so; changed tells whether the
// old area differs in the end, which only a sector that cannot be put back leaves it doing.
TEST_F(FsEngine, FailedInPlaceMoveSaysWhetherTheDiskChanged) {
    memory_disk d(40000);
    d.fill_with_sector_numbers();
    const std::vector<uint8_t> before(d.sector(1000), d.sector(21000));
    fs_parameters params{};
    uint8_t changed = 0;
    partition_info src = record(d, 1000, 20000, 0);
    partition_info dst = record(d, 1100, 20000, 0);
    // Moving up over itself has to go from the end backwards, or the copy would destroy source
    // sectors not read yet. Sector 1150 therefore comes in the last chunk, when nearly all of the
    // old area has been overwritten and must be put back.
    d.fail_write(1150); // the last chunk written backwards
    EXPECT_EQ(text(ResizeFileSystem(dst, src, params, changed)),
              "Write error (everything it had overwritten was put back: the volume is as it was)");
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), d.sector(1000)));

    // The failed write left junk, and the sector cannot be put back.
    d.failed_write_leaves.assign(512, 0xEE);
    EXPECT_EQ(text(ResizeFileSystem(dst, src, params, changed)),
              "Write error (not everything it had overwritten could be put back: the volume is damaged "
              "and must be checked)");
    // Sector 1150 belongs to the old area, 1000 to 20999, as well as to the new one, so junk there
    // is a change of the source.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(std::equal(before.begin(), before.end(), d.sector(1000)));
    EXPECT_EQ(d.sector(1150)[0], 0xEE);
    d.failed_write_leaves.clear();

    // Cleared so that the copy below meets just the one bad sector, 30500, inside its target of
    // 30000 to 38999.
    d.write_failures.clear();
    d.fail_write(30500);
    partition_info far = record(d, 30000, 9000, 0);
    partition_info near = record(d, 0, 9000, 0);
    EXPECT_EQ(text(ResizeFileSystem(far, near, params, changed)), "Write error");
    EXPECT_EQ(changed, 0) << "a separate copy leaves the source as it was";
}

TEST_F(FsEngine, RawResizeThatDoesNotFit) {
    memory_disk d(1000);
    fs_parameters params{};
    uint8_t changed = 0;
    partition_info src = record(d, 0, 200, 0);
    // One sector less than the 200 of the source; every sector of a raw area counts as used, so
    // all of them must fit.
    partition_info dst = record(d, 300, 199, 0);
    EXPECT_EQ(text(ResizeFileSystem(dst, src, params, changed)), "Resize impossible");
    EXPECT_EQ(d.writes, 0);
}

TEST_F(FsEngine, FailuresThatAreNotTheEnginesOwnBecomeMessages) {
    processor_factories[5] = double_processor::make;
    double_processor::reset();
    memory_disk d(100);
    struct row {
        double_processor::fault fault;
        const char* message;
    };
    // Each fault is thrown from Open. During a label change ResizeRequired leads to a retry, but
    // coming from here it is reported as an internal error. A foreign exception's own text, "not
    // ours", is not passed on.
    for (auto [fault, message] :
         {row{double_processor::fault::bad_alloc, "Not enough memory"},
          row{double_processor::fault::foreign_exception, "Internal error: unhandled exception"},
          row{double_processor::fault::resize_required_on_open,
              "Internal error: unexpected ResizeRequired exception in generic/iface"}}) {
        double_processor::on_open = fault;
        partition_info info = record(d, 0, 50, 5);
        EXPECT_EQ(text(AnalyseFileSystem(info)), message);
    }
}

TEST_F(FsEngine, LabelThatNeedsRoomIsRetriedAsAResizeOfTheSameKind) {
    processor_factories[5] = double_processor::make;
    memory_disk d(100);
    struct row {
        bool layout_takes_label, layout_refuses;
        const char* message;
    };
    // SetLabel throws ResizeRequired in all three rows. The first layout takes the label; the
    // second succeeds without storing it; the third refuses, and its own message is replaced by
    // the one about the label.
    for (auto [takes, refuses, message] :
         {row{true, false, "(success)"}, row{false, false, "Unable to set volume label"},
          row{true, true, "Unable to set volume label"}}) {
        double_processor::reset();
        double_processor::layout_takes_label = takes;
        double_processor::layout_refuses = refuses;
        partition_info info = record(d, 20, 50, 5);
        fs_parameters params{};
        params.kind = 5;
        params.hidden_base = 7;
        params.label_given = 1;
        std::memcpy(params.label, "NEW NAME", 8);
        uint8_t changed = 9;
        EXPECT_EQ(text(SetVolumeLabel(info, params, changed)), message);
        EXPECT_EQ(double_processor::layouts, 1);
        EXPECT_EQ(double_processor::last_layout.kind, 5) << "the source's own kind";
        EXPECT_EQ(double_processor::last_layout.keep_start, 1);
        EXPECT_EQ(double_processor::last_layout.hidden_base, 7u) << "no boot sector: the caller's base";
        if (std::string(message) == "(success)") {
            EXPECT_STREQ(reinterpret_cast<const char*>(info.label), "NEW NAME");
            EXPECT_EQ(info.kind, 5);
            EXPECT_EQ(info.start, 20u);
        }
    }
    // With a boot sector in place, the retry keeps the hidden sectors it records (20 - 12 = 8).
    double_processor::reset();
    // A jump opcode, the 55 AA signature and a count of 12 hidden sectors at byte 28 make sector
    // 20 pass for a boot sector.
    uint8_t* boot = d.sector(20);
    boot[0] = 0xEB;
    boot[510] = 0x55;
    boot[511] = 0xAA;
    put_le32(boot + 28, 12);
    {
        partition_info info = record(d, 20, 50, 5);
        fs_parameters params{};
        // The caller's base differs from the expected 8, so 8 can only come from the boot sector.
        params.hidden_base = 0;
        params.label_given = 1;
        std::memcpy(params.label, "KEEP", 4);
        uint8_t changed = 0;
        EXPECT_EQ(text(SetVolumeLabel(info, params, changed)), "(success)");
        EXPECT_EQ(double_processor::last_layout.hidden_base, 8u);
    }
    // Without the need for room the label is written directly.
    double_processor::reset();
    double_processor::label_needs_resize = false;
    partition_info info = record(d, 20, 50, 5);
    fs_parameters params{};
    params.label_given = 1;
    std::memcpy(params.label, "DIRECT", 6);
    uint8_t changed = 0;
    EXPECT_EQ(text(SetVolumeLabel(info, params, changed)), "(success)");
    EXPECT_EQ(double_processor::layouts, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(info.label), "DIRECT");
}

TEST_F(FsEngine, LabelRetryTakesALeadingE5StoredTheFatWay) {
    processor_factories[5] = double_processor::make;
    memory_disk d(100);
    for (bool fat_way : {false, true}) {
        double_processor::reset();
        double_processor::layout_keeps_e5_as_05 = fat_way;
        partition_info info = record(d, 20, 50, 5);
        fs_parameters params{};
        params.label_given = 1;
        // FAT stores a first byte of 0xE5 as 0x05, because 0xE5 there marks a deleted entry. The
        // label found after the retry may therefore differ from the one asked for in this byte,
        // and the engine must still call it a success.
        std::memcpy(params.label, "\xE5" "TIENNE", 7);
        uint8_t changed = 0;
        EXPECT_EQ(text(SetVolumeLabel(info, params, changed)), "(success)") << fat_way;
        EXPECT_EQ(info.label[0], fat_way ? 0x05 : 0xE5);
    }
}

TEST_F(FsEngine, SwapLabelThroughTheEngine) {
    memory_disk d(200);
    write_swap_header(d, 0, 9);
    partition_info info = record(d, 0, 100, 7);
    fs_parameters params{};
    params.label_given = 1;
    std::memcpy(params.label, "swappy", 6);
    uint8_t changed = 0;
    ASSERT_EQ(text(SetVolumeLabel(info, params, changed)), "(success)");
    EXPECT_STREQ(reinterpret_cast<const char*>(info.label), "swappy");
    // Kind 0 has no file system and so nowhere to keep a label.
    partition_info raw = record(d, 0, 100, 0);
    EXPECT_EQ(text(SetVolumeLabel(raw, params, changed)), "Unable to set volume label");
}

TEST_F(FsEngine, SnapshotBackupAndFixupOfARawArea) {
    memory_disk d(300), backup(300);
    fill_numbered(d);
    partition_info info = record(d, 100, 50, 0);
    CompactArray map;
    Bitmap bitmap;
    ASSERT_EQ(text(SnapshotFileSystem(info, map, bitmap)), "(success)");
    // Nothing is known about a raw area's contents, so each of its 50 sectors counts as used.
    EXPECT_EQ(bitmap.CountSet(0, bitmap.Bits()), 50u);

    info.checked = 1;
    ASSERT_EQ(text(BackupFileSystem(info, &backup, nullptr)), "(success)");
    EXPECT_EQ(std::memcmp(backup.sector(0), d.sector(100), 50 * 512), 0);
    EXPECT_EQ(text(BackupFileSystem(info, nullptr, nullptr)),
              "Internal error: destination drive not specified in generic/iface");

    // A FAT volume placed at sector 100: its boot sector learns where it now lies.
    uint8_t* boot = d.sector(100);
    boot[0] = 0xEB;
    boot[510] = 0x55;
    boot[511] = 0xAA;
    d.setGeometry({63, 254, 0});
    info.kind = 5;
    fs_parameters params{};
    // The volume starts at 100 and its base is 40, so the hidden sectors are 100 - 40 = 60. The
    // geometry gives 254 as the last head number, counted from 0, which the boot sector stores as
    // 255 heads.
    params.hidden_base = 40;
    ASSERT_EQ(text(FixupFileSystem(info, params)), "(success)");
    EXPECT_EQ(get_le32(boot + 28), 60u);
    EXPECT_EQ(get_le16(boot + 26), 255);
    EXPECT_EQ(get_le16(boot + 24), 63);
}

namespace {

// Makes the kind's file system on a fresh disk, with a stop raised once the nth write went through
// (0: never); answers the engine's message and counts the writes it made.
coded_message create_stopped_after_write(int32_t kind, uint64_t sectors, int nth, int& writes) {
    memory_disk d(sectors + 64);
    cancel_byte cancel{0};
    writes = 0;
    d.after_io = [&](int op, uint64_t, uint64_t) {
        // The count goes up before it is compared, so it is at least 1 and an nth of 0 never
        // matches.
        if (op == DISK_WRITE && ++writes == nth) cancel.store(1);
    };
    partition_info dst;
    ClearPartitionInfo(dst);
    dst.disk = &d;
    dst.sector_size = d.sectorSize();
    dst.start = 32;
    dst.size = sectors;
    dst.cancel_flag = &cancel;
    fs_parameters params{};
    params.kind = kind;
    return CreateFileSystem(dst, params);
}

} // namespace

// A stop that comes while a format makes its last write stops nothing: the file system is whole,
// and the format must say so. One that comes during any earlier write stops it.
TEST_F(FsEngine, AStopDuringTheLastWriteOfAFormatLetsItEnd) {
    for (int32_t kind : {int32_t(FS_KIND_FAT16), int32_t(FS_KIND_EXT2), int32_t(FS_KIND_FAT32)}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // FAT32 needs at least 65525 clusters, more than 16384 sectors can hold even with one
        // sector a cluster.
        const uint64_t sectors = kind == FS_KIND_FAT32 ? 140000 : 16384;
        int all = 0;
        // A run without a stop counts the writes. The runs below rely on the same format making
        // the same writes each time.
        ASSERT_EQ(text(create_stopped_after_write(kind, sectors, 0, all)), "(success)");
        // With a single write, all - 1 would be 0, which means no stop at all.
        ASSERT_GT(all, 1);
        int writes = 0;
        EXPECT_EQ(text(create_stopped_after_write(kind, sectors, all, writes)), "(success)");
        EXPECT_EQ(writes, all);
        EXPECT_EQ(MessageCode(create_stopped_after_write(kind, sectors, all - 1, writes)), FS_CODE_CANCELLED);
        EXPECT_LT(writes, all);
    }
}
