// Wipe operations in this process, over a memory disk whose table sfdisk laid out: how a range is
// widened, what the schedule says, how a run's result tells failures, skips, mismatches and cancels
// apart, that a wipe refuses a range another table entry has come to overlap, and that undoing or
// rolling back queued wipes, or building the schedule's texts, leaves the journal as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "disks/computer.h"
#include "disks/display_list.h"
#include "disks/engine/da.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/fs_info.h"
#include "disks/engine/journal.h"
#include "disks/engine/schedule_text.h"
#include "disks/engine/user_operation.h"
#include "disks/holder.h"
#include "disks/table_io.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"
#include "wipe/algorithm_wipe_operation.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_queue.h"
#include "wipe/wipe_run_report.h"

#include "tests/support/text_support.h"
#include "tests/wipe/engine_on_memory_disk.h"

namespace {

struct widening_case {
    const char* name;
    const char* layout;
    uint64_t at;          // a sector of the holder chosen
    uint64_t first, end;  // the range that will be written
};

} // namespace

TEST(wipe_widening, a_holder_takes_the_unclaimed_sectors_next_to_it_but_never_those_before_the_first_partition) {
    const char* late_start = "label: dos\n"
                             "start=100,size=3996,type=83\n"
                             "start=8192,size=4096,type=83\n";
    const std::vector<widening_case> cases = {
        // Free space before the first partition: it is the chosen holder, so it is wiped up to the
        // partition, but from the first track on.
        {"free before the first partition", standard_layout, 100, 63, 2048},
        // The first partition: not a sector below its start, up to the free region the model lists.
        {"first partition", standard_layout, 2100, 2048, 10269},
        // A first partition that starts before any listed free region: still from its own start.
        {"first partition after unlisted sectors", late_start, 200, 100, 4158},
        // Free space after a partition: down to that partition's end, up to the next table.
        {"free after a partition", standard_layout, 10300, 10240, 12288},
        {"free between two partitions", late_start, 5000, 4096, 8192},
        {"free at the end of the disk", standard_layout, 30000, 24576, SECTORS},
        // A logical partition inside the extended one: from the end of the free region before it
        // (not its table's sector) up to the next logical partition's table.
        {"logical inside extended", standard_layout, 14400, 14112, 18432},
        {"second logical", standard_layout, 20500, 20160, 24633},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const widening_case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_on_memory_disk e(c.layout);
        ASSERT_TRUE(e.ok());
        e.choice_at(int64_t(c.at));
        AlgorithmWipeOperation op(e.algorithm(1), true);
        ASSERT_TRUE(op.valid());
        EXPECT_EQ(op.firstSector(), c.first);
        EXPECT_EQ(op.firstSector() + op.sectorCount(), c.end);
        EXPECT_LE(op.firstSector(), op.targetFirst());
        EXPECT_GE(op.firstSector() + op.sectorCount(), op.targetFirst() + op.targetCount());
        EXPECT_EQ(op.amountOfWork(), op.sectorCount()) << "one pass";
    }
}

TEST(wipe_widening, a_whole_disk_wipe_takes_every_sector_and_a_sector_outside_any_holder_nothing) {
    ENGINE_OR_SKIP(e, standard_layout);
    e.choice_at(2100);
    AlgorithmWipeOperation whole(e.algorithm(3), false);
    EXPECT_TRUE(whole.valid());
    EXPECT_EQ(whole.firstSector(), 0u);
    EXPECT_EQ(whole.sectorCount(), SECTORS);
    EXPECT_EQ(whole.amountOfWork(), 2 * SECTORS) << "two passes";
    e.choice_at(12300); // between the extended table and the free region the model starts at 12348
    AlgorithmWipeOperation none(e.algorithm(1), true);
    EXPECT_FALSE(none.valid());
}

TEST(schedule_texts, queued_wipes_are_described_with_the_range_that_will_really_be_written) {
    ENGINE_OR_SKIP(e, standard_layout);
    const wipe_choice free = e.choice_at(10300);
    const uint64_t free_count = da_query(DA_SIZE_SECTORS); // the region as the map lists it
    queueWipeOperations({free, e.choice_at(2100)}, e.algorithm(2), after_wipe::nothing);
    const std::vector<FXWString> steps = buildScheduleText(0, false);
    std::vector<std::string> texts;
    for (const FXWString& s : steps)
        texts.push_back(utf8(s));
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    // The free region: named by its own sectors (where the model starts it, the sector that selects
    // it again) and size, then the unused sectors around it that the widened range really written
    // (10240 to 12287) takes in, the algorithm, and its write passes and checks counted apart.
    EXPECT_GT(free.first_sector, 10240u) << "the model starts the region at a track";
    const uint64_t free_last = free.first_sector + free_count - 1;
    const std::string free_size = utf8(format_size(double(free_count) * 512, SIZE_AUTO));
    EXPECT_NE(texts[0].find("free space of disk 1, sectors " + std::to_string(free.first_sector) + " to " +
                            std::to_string(free_last) + " (" + free_size + ", with the " +
                            std::to_string(free.first_sector - 10240) + " unused sectors before it and the " +
                            std::to_string(12287 - free_last) + " after it)"),
              std::string::npos)
        << texts[0];
    EXPECT_NE(texts[0].find("Check"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("1 pass and a check"), std::string::npos) << texts[0];
    // The partition: named by its type (nothing is found in it), with its own size (4 MB, as the map
    // gives it) and the 29 unused sectors after it that make up the widened 8221.
    EXPECT_NE(texts[1].find("Wipe the Linux partition of disk 1 (no file system found, 4 MB, with the 29 unused "
                            "sectors after it)"),
              std::string::npos)
        << texts[1];
    EXPECT_NE(texts[1].find("Check"), std::string::npos) << texts[1];
    for (const std::string& t : texts)
        EXPECT_EQ(t.find('{'), std::string::npos) << "an unfilled placeholder: " << t;
    EXPECT_EQ(scheduleDisplayState().steps, 2u);
}

namespace {

int io_answer = IO_ABORT;
int answer_io(uint32_t, int, uint64_t) { return io_answer; }

// Installs the test's answer to I/O errors while it lives.
struct io_policy {
    io_error_hook_fn before;
    explicit io_policy(int answer) {
        io_answer = answer;
        before = set_io_error_hook(answer_io);
    }
    ~io_policy() { set_io_error_hook(before); }
};

struct outcome_case {
    const char* name;
    int algorithm;
    int answer;
    std::function<void(memory_disk&)> fault;
    run_result result;
    uint32_t message_code;
    const char* message; // a part of the coded message, or empty
    wipe_counts counts;
    bool unreadable = false; // one read skipped, which the disk's count of skipped reads shows
};

} // namespace

// Two disks of the same size and layout: every step of the schedule says which disk it wipes on,
// so that the user can tell the two apart before anything is written.
TEST(schedule_texts, each_step_names_its_disk_so_that_two_disks_alike_are_told_apart) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string layout = "label: dos\nstart=2048,size=4096,type=83\nstart=10240,size=4096,type=c\n";
    ASSERT_TRUE(make_sfdisk_image(dir / "model.img", 8 << 20, layout));
    write_file(dir / "alg.ini", algorithm_text);
    struct target {
        const char* name;
        const char* at;
    } targets[] = {{"a partition", " --at 2048"}, {"a free region", " --at 8000"}, {"the whole disk", ""}};
    for (const target& t : targets) {
        SCOPED_TRACE(t.name);
        std::string lines[2];
        for (int disk = 1; disk <= 2; ++disk) {
            // Each run wipes what it queued: it gets images of its own.
            ASSERT_EQ(run_command("rm -rf " + shell_quote(dir / "root") + " && cp " + shell_quote(dir / "model.img") +
                                  " " + shell_quote(dir / "a.img") + " && cp " + shell_quote(dir / "model.img") + " " +
                                  shell_quote(dir / "b.img")),
                      0);
            ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(dir / "a.img") + " " + plain_entry(dir / "b.img")));
            const std::string out = run_da_driver(dir / "root", "wipe --disk " + std::to_string(disk) + t.at +
                                                                    " --algorithm 1 --algorithms " +
                                                                    shell_quote(dir / "alg.ini") + " </dev/null");
            const size_t at = out.find("{\"schedule\":");
            ASSERT_NE(at, std::string::npos) << out;
            std::string& line = lines[disk - 1];
            line = out.substr(at, out.find('\n', at) - at);
            EXPECT_NE(line.find("disk " + std::to_string(disk)), std::string::npos) << line;
        }
        EXPECT_NE(lines[0], lines[1]);
    }
}

TEST(wipe_runs, the_result_tells_failures_skips_and_mismatches_apart_and_none_is_a_success) {
    const std::vector<outcome_case> cases = {
        {"clean", 1, IO_ABORT, [](memory_disk&) {}, run_result::success, 0, "", {}},
        {"write error, abort", 1, IO_ABORT, [](memory_disk& d) { d.fail_write(5000); }, run_result::failure,
         resizer::FS_CODE_WRITE_ERROR, "write failed at sector 5000", {}},
        {"write errors, ignore all", 1, IO_IGNORE_ALL,
         [](memory_disk& d) {
             d.fail_write(3000);
             d.fail_write(7000);
         },
         run_result::incomplete, 0, "", {2, 0, 0, 0}},
        // A verify that finds other bytes asks like an I/O error: abort names the sector, ignore counts it.
        {"verify finds other bytes, abort", 2, IO_ABORT,
         [](memory_disk& d) { d.lie(4000, std::vector<uint8_t>(512, 0)); }, run_result::failure,
         resizer::FS_CODE_READ_ERROR, "verify failed at sector 4000", {0, 0, 0, 1}},
        {"verify finds other bytes, ignore", 2, IO_IGNORE,
         [](memory_disk& d) { d.lie(4000, std::vector<uint8_t>(512, 0)); }, run_result::incomplete, 0, "",
         {0, 0, 0, 1}},
        // An unreadable sector is not verified; the count says so (the disk's skipped reads with it),
        // and the zeros the skipped read left are not compared, so it does not differ as well.
        {"verify cannot read, ignore", 2, IO_IGNORE, [](memory_disk& d) { d.fail_read(4000); },
         run_result::incomplete, 0, "", {0, 0, 1, 0}, true},
        {"verify cannot read, abort", 2, IO_ABORT, [](memory_disk& d) { d.fail_read(4000); }, run_result::failure,
         resizer::FS_CODE_READ_ERROR, "read failed at sector 4000", {}},
        // The disk turns the first write down before the device (it could not be opened for
        // writing): nothing is asked, nothing written, and the report says why.
        {"disk cannot be opened for writing", 1, IO_IGNORE,
         [](memory_disk& d) { d.refusal = "the disk could not be opened for writing (Permission denied)"; },
         run_result::failure, resizer::FS_CODE_WRITE_ERROR,
         "The wipe was aborted: the disk could not be opened for writing (Permission denied).", {}},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const outcome_case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_on_memory_disk e(standard_layout);
        ASSERT_TRUE(e.ok());
        queueWipeOperations({e.choice_at(2100)}, e.algorithm(c.algorithm), after_wipe::nothing);
        c.fault(*e.disk);
        io_policy policy(c.answer);
        da_commit();
        const run_summary s = summarize_run();
        EXPECT_EQ(s.result, c.result) << run_result_name(s.result) << " " << s.message;
        EXPECT_EQ(s.message_code, c.message_code) << s.message;
        EXPECT_NE(s.message.find(c.message), std::string::npos) << s.message;
        if (c.result == run_result::failure) {
            EXPECT_NE(s.last_error, 0u);
        }
        EXPECT_EQ(s.counts.skipped_writes, c.counts.skipped_writes);
        EXPECT_EQ(s.counts.unverified, c.counts.unverified);
        EXPECT_EQ(s.counts.mismatched, c.counts.mismatched) << "a skipped read is not a mismatch as well";
        EXPECT_EQ(s.skipped.read, c.unreadable ? 1u : 0u);
        // Whatever happened, nothing outside the widened range was written.
        for (uint64_t sector : e.disk->written)
            EXPECT_TRUE(sector >= 2048 && sector < 10269) << "sector " << sector;
        if (c.answer == IO_ABORT && c.algorithm == 1 && c.result == run_result::failure) {
            for (uint64_t sector : e.changed())
                EXPECT_LT(sector, 5000u) << "written after the aborted sector";
        }
    }
}

TEST(wipe_runs, a_sector_skipped_outside_the_wiped_range_does_not_change_the_result) {
    // The run wipes the primary at 2048; the swap partition's first page cannot be read, and what
    // reads it (the analysis before and after the run) is answered "ignore". The wipe itself wrote
    // and verified every sector it was asked to: the run is a clean success whatever the answer.
    for (const int answer : {IO_IGNORE, IO_IGNORE_ALL}) {
        SCOPED_TRACE(answer);
        ENGINE_OR_SKIP(e, standard_layout);
        queueWipeOperations({e.choice_at(2100)}, e.algorithm(2), after_wipe::nothing);
        for (uint64_t s = 14336; s < 14344; ++s)
            e.disk->fail_read(s);
        io_policy policy(answer);
        da_commit();
        // The engine's own look at the other partition, which the run does not touch.
        uint8_t page[512];
        uint64_t done = 0;
        EXPECT_TRUE(e.disk->io(DISK_READ, 14336, page, 1, done));
        EXPECT_GT(e.disk->skipped_sectors().read, 0u) << "no read outside the range was skipped: the case shows nothing";
        const run_summary s = summarize_run();
        EXPECT_EQ(s.result, run_result::success) << run_result_name(s.result) << " " << s.message;
        EXPECT_EQ(s.skipped.total(), 0u);
    }
}

TEST(wipe_runs, a_cancel_leaves_a_wiped_prefix_and_neither_the_rest_nor_the_after_action_done) {
    ENGINE_OR_SKIP(e, standard_layout);
    // The primary at 2048 with two passes, then deleted: the cancel comes after the 5th block.
    queueWipeOperations({e.choice_at(2100)}, e.algorithm(3), after_wipe::remove);
    int blocks = 0;
    e.disk->after_io = [&](int op, uint64_t first, uint64_t) {
        if (op == DISK_WRITE && first >= 2048 && ++blocks == 5) engine().cancel.store(1);
    };
    da_commit();
    e.disk->after_io = nullptr;
    const run_summary s = summarize_run();
    EXPECT_EQ(s.result, run_result::cancelled) << s.message;
    EXPECT_EQ(s.message_code, resizer::FS_CODE_CANCELLED);
    const std::vector<uint64_t> changed = e.changed();
    ASSERT_FALSE(changed.empty());
    // A prefix of the range carries the first pass's bytes; nothing else changed, not even the
    // table entry that the after-action would have removed.
    EXPECT_EQ(changed.front(), 2048u);
    EXPECT_LT(changed.back(), 10268u);
    for (uint64_t sector = 2048; sector <= changed.back(); ++sector)
        ASSERT_TRUE(e.sector_is(sector, 0x11)) << "sector " << sector;
    ASSERT_EQ(std::memcmp(e.disk->sector(0), e.pristine.data(), 512), 0) << "the table changed";
}

namespace {

struct refusal_case {
    const char* name;
    int64_t at;          // the holder chosen; -1 the whole disk
    const char* changed; // the table the disk holds when the wipe runs; null: as it was
    bool refused;
};

// Puts the tables of an sfdisk layout on the disk, as another program might have, and reads them.
bool relayout(engine_on_memory_disk& e, const std::string& layout) {
    temp_dir dir;
    const std::string image = dir / "changed.img";
    if (!make_sfdisk_image(image, SECTORS * 512, layout)) return false;
    const std::string bytes = read_file(image);
    for (uint64_t s = 0; s < SECTORS; ++s)
        if (bytes.compare(s * 512, 512, std::string(512, '\0')) != 0)
            std::memcpy(e.disk->sector(s), bytes.data() + s * 512, 512);
    return readTables(e.disk);
}

std::string with_second_primary(const char* type) {
    return std::string("label: dos\nstart=2048,size=8192,type=83\nstart=10240,size=2048,type=") + type +
           "\nstart=12288,type=5\nstart=14336,size=4096,type=82\nstart=20480,size=4096,type=83\n";
}

} // namespace

TEST(wipe_runs, a_range_that_another_entry_has_come_to_overlap_is_refused_and_nothing_written) {
    const std::string primary = with_second_primary("83"), hidden = with_second_primary("1c");
    const std::vector<refusal_case> cases = {
        {"free region, unchanged", 10300, nullptr, false},
        {"free region, now a partition", 10300, primary.c_str(), true},
        {"free region, now a hidden partition", 10300, hidden.c_str(), true},
        {"partition, unchanged", 2100, nullptr, false},
        {"whole disk, its table not cleared", -1, nullptr, true},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_on_memory_disk e(standard_layout);
        ASSERT_TRUE(e.ok());
        e.choice_at(c.at);
        auto* op = new AlgorithmWipeOperation(e.algorithm(1), c.at >= 0);
        if (c.changed) {
            ASSERT_TRUE(relayout(e, c.changed));
        }
        e.pristine = e.disk->data;
        e.disk->written.clear();
        const bool done = op->execute();
        EXPECT_EQ(done, !c.refused);
        ASSERT_EQ(wipe_run_records().size(), 1u);
        if (c.refused) {
            EXPECT_EQ(wipe_run_records()[0].outcome, wipe_outcome::refused);
            EXPECT_EQ(da_query(DA_LAST_MESSAGE_CODE), resizer::FS_CODE_REFUSED);
            const char* text = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT));
            EXPECT_NE(std::string(text ? text : "").find(" was not wiped: "), std::string::npos);
            EXPECT_TRUE(e.disk->written.empty()) << "a refused wipe wrote";
            EXPECT_EQ(summarize_run().result, run_result::failure);
        } else {
            EXPECT_FALSE(e.disk->written.empty());
        }
        delete op;
    }
}

namespace {

// What the journal holds before its undone part: code and argument of every record.
std::vector<std::string> journal_picture() {
    std::vector<std::string> out;
    bool undone = false;
    for (journal_record* r = journal_first(); r; r = r->next) {
        if (r == journal_undo_cursor()) undone = true;
        if (!undone) out.push_back(std::to_string(r->code) + ":" + std::to_string(r->argument));
    }
    return out;
}

} // namespace

TEST(wipe_journal, undo_redo_and_rolling_back_to_the_marker_leave_the_journal_as_before) {
    ENGINE_OR_SKIP(e, standard_layout);
    // Something the user planned before the wipes, so the journal is not empty to begin with.
    da_execute(DA_OPERATION_MARK, 7);
    da_execute(DA_PARTITION_ID, e.choice_at(14400).partition_id);
    da_execute(DA_ACTIVE, 1);
    const std::vector<std::string> before = journal_picture();
    queueWipeOperations({e.choice_at(10300), e.choice_at(2100), e.choice_at(20500)}, e.algorithm(2),
                        after_wipe::remove);
    const std::vector<std::string> queued = journal_picture();
    ASSERT_NE(queued, before);
    da_undo_redo(false, false);
    EXPECT_EQ(journal_picture(), before) << "one undo takes the whole group back";
    da_undo_redo(true, false);
    EXPECT_EQ(journal_picture(), queued);
    rollbackJournal(WIPE_JOURNAL_MARKER);
    EXPECT_EQ(journal_picture(), before);
    EXPECT_EQ(da_undo_redo_description(false), 7u) << "the earlier plan is still the one to undo";
    // Queueing again after going back replaces the undone group; its operations are freed with it.
    queueWipeOperations({e.choice_at(10300)}, e.algorithm(2), after_wipe::nothing);
    EXPECT_EQ(e.wipes().size(), 1u);
    rollbackJournal(WIPE_JOURNAL_MARKER);
    EXPECT_EQ(journal_picture(), before);
}

namespace {

// Every record of the journal, undone ones included, with its serial, and where the undone part
// begins: any record added, dropped or freed shows.
std::vector<std::string> whole_journal() {
    std::vector<std::string> out;
    for (journal_record* r = journal_first(); r; r = r->next)
        out.push_back(std::string(r == journal_undo_cursor() ? "undone from here " : "") + std::to_string(r->code) +
                      ":" + std::to_string(r->argument) + "#" + std::to_string(r->serial));
    if (!journal_undo_cursor()) out.push_back("nothing undone");
    return out;
}

} // namespace

TEST(wipe_journal, building_the_schedule_text_leaves_the_journal_and_its_redo_part_untouched) {
    for (const bool undone : {false, true}) {
        for (const bool backup : {false, true}) {
            SCOPED_TRACE(std::string(undone ? "with" : "without") + " a redo part, " +
                         (backup ? "backup plan" : "schedule"));
            ENGINE_OR_SKIP(e, standard_layout);
            da_execute(DA_OPERATION_MARK, 7);
            da_execute(DA_PARTITION_ID, e.choice_at(14400).partition_id);
            da_execute(DA_ACTIVE, 1);
            queueWipeOperations({e.choice_at(10300), e.choice_at(2100)}, e.algorithm(2), after_wipe::remove);
            if (undone) da_undo_redo(false, false);
            ASSERT_EQ(journal_undo_cursor() != nullptr, undone);
            const uint64_t selected = da_query(DA_DISK_ID);
            const std::vector<std::string> before = whole_journal();
            const size_t count = journal_count();

            const std::vector<FXWString> steps = buildScheduleText(0, backup);

            EXPECT_EQ(whole_journal(), before);
            EXPECT_EQ(journal_count(), count);
            EXPECT_EQ(da_query(DA_NO_JOURNAL), 0u) << "journaling is on again";
            EXPECT_EQ(da_query(DA_DISK_ID), selected) << "the disk selected before is selected again";
            EXPECT_EQ(e.wipes().size(), 2u) << "the queued wipes are still there, undone or not";
            if (!backup) {
                EXPECT_EQ(steps.size(), undone ? 0u : 3u) << "two wipes and the delete after them, unless undone";
            }
            if (undone) {
                // The undone group can still be redone, whole.
                da_undo_redo(true, false);
                EXPECT_EQ(journal_undo_cursor(), nullptr);
                EXPECT_EQ(buildScheduleText(0, false).size(), 3u);
            }
        }
    }
}

namespace {

// Primaries (the first bootable), an extended partition and two logical ones.
constexpr uint64_t STOP_SECTORS = 26624;
const char* const stop_layout = "label: dos\n"
                                "start=2048,size=4096,type=83,bootable\n"
                                "start=6144,size=4096,type=c\n"
                                "start=12288,type=5\n"
                                "start=14336,size=4096,type=82\n"
                                "start=20480,size=4096,type=83\n";

// Stops the run when it is carried out: a record of it stands at a boundary between other records.
class stop_here : public FXQUserDAOperation {
public:
    bool execute() override {
        da_execute(DA_CANCEL, 1);
        return true;
    }
};

// Moves the journal's last record to position `index` (0 the first), the records from there on
// moving back one: each keeps its code, argument and serial (a user operation is found by its
// record's serial), so the journal is the same but for the place of that one record.
void move_last_record_to(size_t index) {
    std::vector<journal_record*> records;
    for (journal_record* r = journal_first(); r; r = r->next)
        records.push_back(r);
    const journal_record moved = *records.back();
    for (size_t i = records.size() - 1; i > index; --i) {
        records[i]->code = records[i - 1]->code;
        records[i]->argument = records[i - 1]->argument;
        records[i]->serial = records[i - 1]->serial;
    }
    records[index]->code = moved.code;
    records[index]->argument = moved.argument;
    records[index]->serial = moved.serial;
}

// What sfdisk makes of the disk's bytes, with the bootable flags; "" when it finds no partition.
std::string sfdisk_view(const temp_dir& dir, const std::vector<uint8_t>& bytes) {
    const std::string image = dir / "view.img";
    write_file(image, std::string(bytes.begin(), bytes.end()));
    int status = -1;
    const std::string out = command_output("sfdisk -d " + shell_quote(image) + " 2>/dev/null", &status);
    return status == 0 && out.find("start=") != std::string::npos ? out : std::string();
}

uint32_t stopping_step = 0;
uint64_t stop_at_step(uint32_t code) {
    if (code == stopping_step) da_execute(DA_CANCEL, 1);
    return 0;
}

bool stop_while_starting(uint32_t) {
    da_execute(DA_CANCEL, 1);
    return true;
}

} // namespace

// A whole-disk wipe stopped at every boundary between the records of its run, and inside the step
// that clears the table before it writes: clearing the table is one step. Stopped before it, the
// disk is as it was (the same table for sfdisk, bootable flag and all, and not a byte changed);
// stopped after it, the table is empty and nothing else changed until the wipe began. Never an
// extended partition of one sector left behind, nor any other half-cleared table.
TEST(wipe_runs, a_whole_disk_wipe_stopped_anywhere_leaves_its_table_as_it_was_or_empty) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables and read them back";
    temp_dir dir;
    size_t records = 0;
    for (size_t at = 0;; ++at) {
        engine_on_memory_disk e(stop_layout, STOP_SECTORS);
        ASSERT_TRUE(e.ok());
        const std::string before = sfdisk_view(dir, e.pristine);
        ASSERT_NE(before.find("bootable"), std::string::npos) << before;
        ASSERT_TRUE(queueWipeOperations({e.choice_at(-1)}, e.algorithm(1), after_wipe::nothing));
        records = journal_count();
        auto* stop = new stop_here; // the engine owns it once scheduled
        stop->setHandle(da_execute(DA_USER_OPERATION, stop->id()));
        ASSERT_EQ(journal_count(), records + 1);
        move_last_record_to(at);
        // Whether the table's step comes before the stop, and whether anything after it would
        // change more than what is selected (the queue ends by putting back the saved selection).
        bool cleared = false, wiped = false, work_after = false, past = false;
        std::string codes;
        for (journal_record* r = journal_first(); r; r = r->next) {
            if (past) work_after |= r->code != DA_POP;
            if (r->serial == stop->handle()) past = true;
            if (past) continue;
            cleared |= r->code == DA_WIPE_DISK;
            wiped |= r->code == DA_USER_OPERATION;
        }
        for (journal_record* r = journal_first(); r; r = r->next)
            codes += (r->serial == stop->handle() ? std::string("STOP") : std::to_string(r->code)) + " ";
        SCOPED_TRACE("the run's records: " + codes);
        da_commit();
        // A stop after the last record that changes something stopped nothing: the run is finished.
        EXPECT_EQ(summarize_run().result, work_after ? run_result::cancelled : run_result::success);
        const std::string after = sfdisk_view(dir, e.disk->data);
        if (!cleared) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(e.changed().empty()) << "sector " << e.changed().front() << " changed";
        } else {
            EXPECT_EQ(after, "") << "a table is left: " << after;
            if (!wiped) {
                EXPECT_EQ(e.changed(), std::vector<uint64_t>{0}) << "only the table's sector";
            }
        }
        if (at == records) break;
    }
    EXPECT_GE(records, 2u);

    // Stopped while the run starts (drives being released), inside the table's step before the table
    // is written (the disk as it was), and inside the wipe's step before it writes (the table empty
    // and nothing else written).
    const struct {
        const char* name;
        uint32_t step; // the step whose announcement stops the run; 0: stopped while the run starts
        bool cleared;
    } inside[] = {{"while the run starts", 0, false}, {"in the table's step", DA_WIPE_DISK, false},
                  {"in the wipe's step", DA_USER_OPERATION, true}};
    for (const auto& c : inside) {
        SCOPED_TRACE(c.name);
        engine_on_memory_disk e(stop_layout, STOP_SECTORS);
        ASSERT_TRUE(e.ok());
        const std::string before = sfdisk_view(dir, e.pristine);
        ASSERT_TRUE(queueWipeOperations({e.choice_at(-1)}, e.algorithm(1), after_wipe::nothing));
        stopping_step = c.step;
        const auto previous_end = da_set_operation_end_hook(c.step ? stop_at_step : nullptr);
        const auto previous_unmount = da_set_unmount_hook(c.step ? nullptr : stop_while_starting);
        da_commit();
        da_set_operation_end_hook(previous_end);
        da_set_unmount_hook(previous_unmount);
        EXPECT_EQ(summarize_run().result, run_result::cancelled);
        EXPECT_EQ(sfdisk_view(dir, e.disk->data), c.cleared ? std::string() : before);
        EXPECT_EQ(e.changed(), c.cleared ? std::vector<uint64_t>{0} : std::vector<uint64_t>{});
    }
}
