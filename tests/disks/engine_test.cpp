// The engine's calling rules, journal, save stack and hooks, without disks (da_init without the
// device scan), and the engine driven through da-driver on sfdisk-made images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "disks/engine/code_table.h"
#include "disks/engine/da.h"
#include "disks/engine/fs_info.h"
#include "disks/engine/journal.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"

namespace {

// Tests built on this fixture count journal records and saved values from zero and expect no
// object to be selected, so each one gets its own da_init and da_done. Both calling_rules and
// journal_rules are aliases of it; the alias only sets the suite name a test is reported under.
struct engine_fixture : ::testing::Test {
    void SetUp() override {
        da_register_file_systems();
        da_init(DA_INIT_NO_SCAN | DA_INIT_JOURNAL);
    }
    void TearDown() override { da_done(); }
};

using calling_rules = engine_fixture;

// Every row runs with no disk, partition or computer selected, which is why most codes that need
// an object answer with a "no such object" error. The rows expecting 0 are queries for which
// having nothing selected is a valid answer.
TEST_F(calling_rules, last_error_is_cleared_by_every_call_but_its_own_query) {
    struct step {
        // True sends the code through da_execute with the argument; false sends it through
        // da_query, which takes no argument, so the argument column has no effect there.
        bool execute;
        uint32_t code;
        uint64_t argument;
        uint64_t expected_error; // DA_LAST_ERROR right after
    };
    const std::vector<step> cases = {
        {true, 0, 0, DA_ERR_UNKNOWN_CODE},           // code 0 is unknown to both
        {false, 0, 0, DA_ERR_UNKNOWN_CODE},
        {false, DA_DISK_LAST_SECTOR, 0, DA_ERR_NO_DISK},
        {false, DA_ARCHIVE_COMPUTER, 0, DA_ERR_NO_COMPUTER},
        {false, DA_PARTITION_TYPE, 0, DA_ERR_NO_PARTITION},
        {false, DA_DISK_ID, 0, 0},                   // identity queries: 0 without an error
        {false, DA_HOLDER, 0, 0},
        {false, DA_PARTITION_NUMBER, 0, 0},
        {false, DA_NEW_START, 0, DA_ERR_NO_PENDING},
        {false, DA_OPERATION_KIND, 0, DA_ERR_NO_PENDING},
        {true, DA_PUSH_MARKER, 0, DA_ERR_UNKNOWN_CODE}, // not a command
        {false, DA_CAPTURE, 0, DA_ERR_UNKNOWN_CODE},    // not a query
        {false, DA_FS_EXT4 + 1, 0, DA_ERR_UNKNOWN_CODE}, // the first code past the table
        {true, DA_POP, 0, DA_ERR_NOTHING_SAVED},
        {true, DA_DELETE_PARTITION, 0, DA_ERR_NO_PARTITION},
        {true, DA_SIZE_SECTORS, 100, DA_ERR_NO_PARTITION}, // a parameter without a partition stores nothing
        {true, DA_BEGIN_CREATE, 0, DA_ERR_NO_DISK},
        {true, DA_WIPE_DISK, 1, DA_ERR_NO_DISK},
        {true, DA_BACKUP_RUN, 0, DA_ERR_NO_IMAGE_WRITER},
        {true, DA_DISK_MBR_MODE, 1, DA_ERR_NO_DISK},
    };
    for (const auto& c : cases) {
        if (c.execute)
            da_execute(c.code, c.argument);
        else
            da_query(c.code);
        EXPECT_EQ(da_query(DA_LAST_ERROR), c.expected_error) << "code " << c.code;
        // Reading the error must not consume it: if DA_LAST_ERROR cleared itself like other
        // queries do, this second read would give 0.
        EXPECT_EQ(da_query(DA_LAST_ERROR), c.expected_error) << "a second read answers the same";
        // This also resets the error between rows. The first two rows both expect
        // DA_ERR_UNKNOWN_CODE, and without the reset the second could pass on the value left by
        // the first.
        da_query(DA_USER_WORD_A);
        EXPECT_EQ(da_query(DA_LAST_ERROR), 0u) << "any other query clears it";
    }
}

TEST_F(calling_rules, every_code_of_the_table_is_recognised_and_none_succeeds_silently_without_objects) {
    size_t count = 0;
    const da_code_info* table = da_code_table(count);
    // The size is pinned, so a code added to or removed from the table has to be matched by a
    // change here.
    ASSERT_EQ(count, 218u);
    for (size_t i = 0; i < count; ++i) {
        // Addresses are compared, not contents: both lookups must return the row itself. Two rows
        // sharing a name would fail here, since a lookup by name can return only one of them.
        EXPECT_EQ(da_code(table[i].code), &table[i]);
        EXPECT_EQ(da_code_by_name(table[i].name), &table[i]);
        if (i) {
            // Strictly less, so a duplicate code fails as well as one placed out of order.
            EXPECT_LT(table[i - 1].code, table[i].code);
        }
        // Each code's reader and handler are in its row: a code that answers has a reader, one
        // that runs has a handler, and nothing else has either.
        EXPECT_EQ(table[i].read != nullptr, table[i].query != query_kind::none) << table[i].name;
        // Two booleans are compared, so the check works in both directions: a command without a
        // handler fails, and so does a handler on a row marked as no command.
        EXPECT_EQ(table[i].run != nullptr, table[i].command != command_kind::none) << table[i].name;
    }
    // Codes whose action another part of the engine completes later refuse instead of succeeding.
    for (uint32_t code : {DA_BEGIN_CHANGE, DA_BEGIN_COPY, DA_BEGIN_COPY_EMPTY, DA_COPY_DISK, DA_COPY_TABLE_SECTOR,
                          DA_OPEN_ARCHIVE, DA_FORMAT, DA_REPLACE_PARTITION, DA_ROOT_ENTRIES}) {
        // DA_OPEN_ARCHIVE takes an archive object: without one (0) it refuses.
        da_execute(code, code == DA_OPEN_ARCHIVE ? 0 : 1);
        EXPECT_NE(da_query(DA_LAST_ERROR), 0u) << table[0].name << " code " << code;
    }
}

TEST_F(calling_rules, cancel_survives_only_until_the_next_command) {
    da_execute(DA_CANCEL, 1);
    EXPECT_EQ(da_query(DA_CANCEL), 1u);
    da_execute(DA_USER_WORD_A, 5);
    // The flag was set by one command and must be gone after the next, whatever that command was;
    // the query in between does not clear it.
    EXPECT_EQ(da_query(DA_CANCEL), 0u);
    // DA_CANCEL leaves the last error alone, and so does reading the flag.
    da_execute(DA_POP, 0);
    // The failed pop just before supplies the error that must survive. It has to come first: as a
    // command, it would clear the cancel flag if it ran after this line.
    da_execute(DA_CANCEL, 1);
    EXPECT_EQ(da_query(DA_CANCEL), 1u);
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_NOTHING_SAVED);
}

// In verify mode a command's argument is checked against the current value: 7 against the stored 7
// leaves no error, 8 against 7 gives DA_ERR_VERIFY_MISMATCH and the stored word stays 7. Queries
// still answer as usual.
TEST_F(calling_rules, verify_mode_compares_instead_of_executing) {
    da_execute(DA_USER_WORD_A, 7);
    da_execute(DA_VERIFY_MODE, 1);
    da_execute(DA_USER_WORD_A, 7);
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    da_execute(DA_USER_WORD_A, 8);
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_VERIFY_MISMATCH);
    EXPECT_EQ(da_query(DA_USER_WORD_A), 7u) << "nothing executed";
    const size_t journal = journal_count();
    da_execute(DA_OPERATION_MARK, 9);
    EXPECT_EQ(journal_count(), journal) << "nothing journaled";
    // The switch itself has to run even in verify mode. If it were compared like the rest, 0
    // against the current 1 would be a mismatch and the mode could never be left.
    da_execute(DA_VERIFY_MODE, 0);
    EXPECT_EQ(da_query(DA_VERIFY_MODE), 0u);
    da_execute(DA_USER_WORD_A, 8);
    EXPECT_EQ(da_query(DA_USER_WORD_A), 8u);
}

// DA_SIZE_SECTORS would be refused at once without a partition. Under capture its value is kept
// instead, and the refusal shows up only when the replay carries it out, which is how the test
// sees that the replay really ran it.
TEST_F(calling_rules, capture_keeps_codes_53_to_75_and_leaves_capture_mode_on_replay) {
    da_execute(DA_CAPTURE, 1);
    da_execute(DA_SIZE_SECTORS, 4096);
    da_execute(DA_USER_WORD_B, 3); // outside the captured range
    da_execute(DA_REPLAY_CAPTURED, 0);
    // The replayed parameter has no partition to act on: it refuses as it would have at once.
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_NO_PARTITION);
    EXPECT_EQ(da_query(DA_USER_WORD_B), 3u);
    da_execute(DA_REPLAY_CAPTURED, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u) << "the flags were cleared: nothing is replayed twice";
    // With capture mode over, this command is refused straight away and the replay after it clears
    // that error, having nothing to do. Were capture still on, 4096 would be kept and the replay
    // would end in DA_ERR_NO_PARTITION.
    da_execute(DA_SIZE_SECTORS, 4096);
    da_execute(DA_REPLAY_CAPTURED, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u) << "capture mode ended with the replay";
}

using journal_rules = engine_fixture;

TEST_F(journal_rules, commands_are_journaled_only_while_planning_and_outside_the_switch_codes) {
    // A recorded command returns the serial of its journal record, which is above 0; the same
    // command under DA_NO_JOURNAL returns 0 below because no record was made.
    const uint64_t serial = da_execute(DA_OPERATION_MARK, 1);
    EXPECT_GT(serial, 0u);
    EXPECT_EQ(journal_count(), 1u);
    da_execute(DA_USER_WORD_A, 1);  // 78-111: never recorded
    da_execute(DA_CHECK_DISK, 0);   // 16-24: never recorded
    EXPECT_EQ(journal_count(), 1u);
    da_execute(DA_NO_JOURNAL, 1);
    EXPECT_EQ(da_execute(DA_OPERATION_MARK, 2), 0u);
    EXPECT_EQ(journal_count(), 1u);
    da_execute(DA_NO_JOURNAL, 0);
    EXPECT_GT(da_execute(DA_OPERATION_MARK, 3), serial) << "serials only grow";
}

// Six commands leave three records: the second mark and the repeated selection of 301 disappear,
// and the type record of the first operation takes the new value 0x07. The journal then replays
// only the final setting, under the first mark.
TEST_F(journal_rules, repeated_property_settings_of_one_partition_collapse) {
    // Two user-level operations that set the same property of the same partition leave one.
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_PARTITION_ID, 301);
    da_execute(DA_PARTITION_TYPE, 0x0C);
    da_execute(DA_OPERATION_MARK, 2);
    da_execute(DA_PARTITION_ID, 301);
    da_execute(DA_PARTITION_TYPE, 0x07);
    // Only code and argument are gathered; serials are left out because the test is about which
    // records remain and in which order.
    std::vector<std::pair<uint32_t, uint64_t>> records;
    for (journal_record* r = journal_first(); r; r = r->next)
        records.emplace_back(r->code, r->argument);
    const std::vector<std::pair<uint32_t, uint64_t>> expected = {
        {DA_OPERATION_MARK, 1}, {DA_PARTITION_ID, 301}, {DA_PARTITION_TYPE, 0x07}};
    EXPECT_EQ(records, expected);
    // Another partition does not collapse.
    da_execute(DA_PARTITION_ID, 303);
    // The value equals the one already recorded, but it follows the selection of 303, not 301, so
    // both commands are added: 3 + 2 = 5 records.
    da_execute(DA_PARTITION_TYPE, 0x07);
    EXPECT_EQ(journal_count(), 5u);
}

// In these calls the first flag picks the direction, false for undo and true for redo. A step
// covers a whole group, a mark with the records after it, and the description returned is the
// argument of that group's mark.
TEST_F(journal_rules, undo_and_redo_move_between_marks_and_a_new_command_drops_the_redo_part) {
    EXPECT_TRUE(da_nothing_to_undo_redo(false));
    EXPECT_TRUE(da_nothing_to_undo_redo(true));
    da_undo_redo(false, false); // nothing recorded: nothing changes
    EXPECT_EQ(journal_undo_cursor(), nullptr);
    da_execute(DA_OPERATION_MARK, 11);
    da_execute(DA_DISK_ID, 0);
    da_execute(DA_OPERATION_MARK, 12);
    da_execute(DA_DISK_ID, 0);
    EXPECT_EQ(da_undo_redo_description(false), 12u);
    // The cursor moves back over group 12 without deleting it: 11 is now the next to undo and 12
    // the next to redo. A second undo takes 11 as well and leaves nothing to undo.
    da_undo_redo(false, false);
    EXPECT_EQ(da_undo_redo_description(false), 11u);
    EXPECT_EQ(da_undo_redo_description(true), 12u);
    da_undo_redo(false, false);
    EXPECT_TRUE(da_nothing_to_undo_redo(false));
    da_undo_redo(true, false);
    EXPECT_EQ(da_undo_redo_description(true), 12u);
    da_undo_redo(true, true);
    EXPECT_TRUE(da_nothing_to_undo_redo(true));
    // Group 12 is undone once more so that mark 13 has a redo part to drop. Its two records go,
    // leaving mark 11, its DA_DISK_ID and mark 13, which makes 3.
    da_undo_redo(false, false);
    da_execute(DA_OPERATION_MARK, 13);
    EXPECT_TRUE(da_nothing_to_undo_redo(true)) << "redo is gone after a new command";
    EXPECT_EQ(journal_count(), 3u);
    // With no redo part left there is nothing to discard, and the count of 3 also shows that the
    // command does not record itself.
    da_execute(DA_DISCARD_REDO, 0);
    EXPECT_EQ(journal_count(), 3u);
}

// DA_PUSH saves the current value of the code given as its argument. From the bottom the stack
// becomes marker, word 1, marker, journal switch 0, word 2, which gives the 5 counted below.
TEST_F(journal_rules, pop_of_the_marker_restores_in_reverse_order_and_stops_at_it) {
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_USER_WORD_A, 1);
    da_execute(DA_PUSH, DA_USER_WORD_A);
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_USER_WORD_A, 2);
    da_execute(DA_PUSH, DA_USER_WORD_A);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_USER_WORD_A, 3);
    EXPECT_EQ(da_query(DA_SAVED_COUNT), 5u);
    const size_t journal = journal_count();
    // Takes values from the top until a marker, which it removes too: the word returns to 2, the
    // journal switch to 0, and two entries remain. The next such pop restores the word to 1 and
    // empties the stack, so a third has nothing to take.
    da_execute(DA_POP, DA_PUSH_MARKER);
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_EQ(da_query(DA_USER_WORD_A), 2u);
    EXPECT_EQ(da_query(DA_NO_JOURNAL), 0u) << "the pushed planning mode is back";
    EXPECT_EQ(da_query(DA_SAVED_COUNT), 2u) << "the lower marker stays";
    EXPECT_EQ(journal_count(), journal) << "restoring switch codes is not recorded";
    da_execute(DA_POP, DA_PUSH_MARKER);
    EXPECT_EQ(da_query(DA_USER_WORD_A), 1u);
    da_execute(DA_POP, DA_PUSH_MARKER);
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_NOTHING_SAVED);
}

TEST_F(journal_rules, commit_with_an_empty_journal_still_reports_the_end) {
    // The hooks are lambdas that capture nothing, so what they write to must be static. Statics
    // outlive one run of the test, hence the clearing before use.
    static std::vector<uint64_t> ends;
    static int unmounts;
    ends.clear();
    unmounts = 0;
    auto old_end = da_set_operation_end_hook([](uint32_t code) -> uint64_t {
        ends.push_back(code);
        return 0;
    });
    auto old_unmount = da_set_unmount_hook([](uint32_t) {
        ++unmounts;
        return true;
    });
    // Even with no records to carry out, the unmount hook is called once and the end hook receives
    // DA_COMMIT_FINISHED.
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_EQ(unmounts, 1);
    EXPECT_EQ(ends, std::vector<uint64_t>{DA_COMMIT_FINISHED});
    da_execute(DA_QUIET_COMMIT, 1);
    da_commit();
    EXPECT_EQ(ends.size(), 1u) << "a quiet commit ends without its report";
    da_set_operation_end_hook(old_end);
    da_set_unmount_hook(old_unmount);
}

TEST_F(journal_rules, a_failing_user_operation_stops_the_commit_and_its_error_stays) {
    static std::vector<uint64_t> ran, deleted;
    ran.clear();
    deleted.clear();
    // The hook returns false for operation 2, which makes the commit stop there: 1 and 2 are in
    // ran, 3 is not. The delete hook still gets all three serials, since each record may own data
    // that has to be freed.
    auto old_run = da_set_run_user_operation_hook([](uint64_t serial, uint64_t, uint64_t* id) {
        ran.push_back(*id);
        return *id != 2;
    });
    auto old_delete = da_set_delete_user_operation_hook([](uint64_t serial) { deleted.push_back(serial); });
    da_execute(DA_OPERATION_MARK, 1);
    const uint64_t first = da_execute(DA_USER_OPERATION, 1);
    da_execute(DA_USER_OPERATION, 2);
    da_execute(DA_USER_OPERATION, 3);
    // If this flag carried over, the commit would stop before any operation and ran would be
    // empty.
    da_execute(DA_CANCEL, 1); // a cancel pressed before the run does not carry into it
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_USER_OPERATION);
    EXPECT_EQ(ran, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(deleted.size(), 3u) << "every user-operation record is freed, carried out or not";
    EXPECT_EQ(deleted.front(), first);
    EXPECT_EQ(journal_count(), 0u);
    // The installed hook outlives the local names, so the previous one is put back; engine_hooks
    // below expects to find no run hook at all.
    da_set_run_user_operation_hook(old_run);
    da_set_delete_user_operation_hook(old_delete);
}

TEST_F(journal_rules, a_cancel_during_the_commit_is_not_lost_and_is_reported) {
    // Outside a commit the DA_USER_WORD_A command would clear the cancel flag set on the line
    // before it. During the commit the flag must persist, so operation 2 is not started and the
    // word stays 1. A stopped run is reported as DA_ERR_LOCK_FAILED.
    auto old_run = da_set_run_user_operation_hook([](uint64_t, uint64_t, uint64_t* id) {
        if (*id == 1) da_execute(DA_CANCEL, 1); // the cancel button, pressed while the first runs
        da_execute(DA_USER_WORD_A, *id);        // a command issued from a hook must not clear it
        return true;
    });
    da_execute(DA_USER_OPERATION, 1);
    da_execute(DA_USER_OPERATION, 2);
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_LOCK_FAILED);
    EXPECT_EQ(da_query(DA_USER_WORD_A), 1u) << "the second operation never ran";
    da_set_run_user_operation_hook(old_run);
}

// A stop that comes as the last step ends is judged by what the records left would change: putting
// back what was selected changes nothing, so the run is finished; a restore into a property, or
// another step, is work the stop cut off.
TEST_F(journal_rules, a_stop_at_the_last_step_counts_only_records_that_would_change_something) {
    const struct {
        const char* what;
        // Rows with DA_POP 0 expect different results, so the argument alone does not decide: what
        // counts is the code whose value the matching push saved. Giving back DA_HOLDER or
        // DA_DISK_ID is only a selection, giving back DA_PARTITION_TYPE changes a partition.
        std::vector<std::pair<uint32_t, uint64_t>> after; // recorded after the step that sees the stop
        bool stopped;
    } cases[] = {
        {"nothing after it", {}, false},
        {"the selection put back, then a mark",
         {{DA_POP, 0}, {DA_POP, 0}, {DA_OPERATION_MARK, 9}, {DA_DISK_ID, 0}}, false},
        {"another step", {{DA_POP, 0}, {DA_USER_OPERATION, 2}}, true},
        {"a value put back into a property", {{DA_POP, 0}, {DA_POP, DA_PARTITION_TYPE}}, true},
        {"a property saved and put back", {{DA_PUSH, DA_PARTITION_TYPE}, {DA_POP, 0}}, true},
    };
    static bool stop_at_first;
    auto old_run = da_set_run_user_operation_hook([](uint64_t, uint64_t, uint64_t* id) {
        // The hook still returns true, so the step itself succeeds and the cancel flag is the only
        // sign of a stop.
        if (*id == 1 && stop_at_first) da_execute(DA_CANCEL, 1); // yes, as the step ends
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row first runs without a stop, where neither a stop nor an error may be reported
        // whatever records follow. Only the second pass can match the row's stopped value.
        for (bool stop : {false, true}) {
            stop_at_first = stop;
            // As a wipe is queued: the selection saved, the step, then whatever follows.
            da_execute(DA_OPERATION_MARK, 1);
            da_execute(DA_PUSH, DA_DISK_ID);
            da_execute(DA_PUSH, DA_HOLDER);
            da_execute(DA_USER_OPERATION, 1);
            for (const auto& [code, argument] : c.after)
                da_execute(code, argument);
            da_commit();
            EXPECT_EQ(da_run_stopped(), stop && c.stopped) << (stop ? "stop" : "no stop");
            EXPECT_EQ(da_query(DA_LAST_ERROR), stop && c.stopped ? DA_ERR_LOCK_FAILED : 0u)
                << (stop ? "stop" : "no stop");
            // Finished or stopped, the commit empties the journal, so the next pass starts without
            // records from this one.
            EXPECT_EQ(journal_count(), 0u);
        }
    }
    da_set_run_user_operation_hook(old_run);
}

// Plain TEST, without da_init: hooks can be called and installed with no engine running. With none
// installed, a user operation counts as successful, its work as 0, and a message is answered by
// its last argument, here 7.
TEST(engine_hooks, defaults_without_hooks_and_installers_hand_back_the_previous_one) {
    EXPECT_EQ(da_get_run_user_operation_hook(), nullptr);
    uint64_t id = 4;
    EXPECT_TRUE(da_invoke_run_user_operation(1, 0, &id));
    EXPECT_EQ(da_invoke_user_operation_work(1, &id, &id, &id), 0u);
    EXPECT_EQ(da_invoke_message(0, 0, 0, 5, "x", 7), 7u);
    EXPECT_EQ(da_invoke_operation_end(10), 0u);
    auto first = [](uint32_t, uint32_t, uint8_t, uint8_t, const char*, uint8_t) -> uint8_t { return 1; };
    auto second = [](uint32_t, uint32_t, uint8_t, uint8_t, const char*, uint8_t) -> uint8_t { return 2; };
    EXPECT_EQ(da_set_message_hook(first), nullptr);
    // The unary plus turns the captureless lambda into a function pointer, so it can be compared
    // with the pointer the installer returns. Installing nullptr at the end removes the second
    // hook and hands it back.
    EXPECT_EQ(da_set_message_hook(second), +first);
    EXPECT_EQ(da_invoke_message(0, 0, 0, 5, "x", 7), 2u) << "only the installed hook is called";
    EXPECT_EQ(da_set_message_hook(nullptr), +second);
}

TEST(duration_estimates, are_64_bit_at_least_one_and_never_divide_by_zero) {
    EXPECT_EQ(estimate_duration(DA_USER_OPERATION, nullptr, nullptr, 0, 0, 0), 1u);
    // Overwriting a disk: passes times the disk's sectors plus one, far past 32 bits.
    const uint64_t sectors = uint64_t(1) << 40;
    // Two passes over 2^40 sectors come to about 2.2 * 10^12, while a 32-bit value ends near 4.3 *
    // 10^9.
    const uint64_t d = estimate_duration(DA_WIPE_DISK, nullptr, nullptr, 2, sectors, 0);
    EXPECT_GT(d, uint64_t(UINT32_MAX));
    // The product cannot fit in 64 bits, so the estimate stops at the largest value instead of
    // wrapping round to a small one.
    EXPECT_EQ(estimate_duration(DA_WIPE_DISK, nullptr, nullptr, UINT64_MAX, UINT64_MAX, 0), UINT64_MAX);
    EXPECT_GE(estimate_duration(DA_BACKUP_RATE, nullptr, nullptr, 0, 0, 0), 1u);
}

// ---- through the driver, on images laid out by sfdisk

// The same scripts run over an image file and, as root, over a loop device attached to it, so the
// real block-device path (ioctls, exclusive claim, table re-read) is exercised too.
struct driver_fixture : ::testing::TestWithParam<bool> {
    temp_dir dir;
    std::string image = dir / "disk.img";
    std::string root = dir / "root";
    // Declared after dir, so it is destroyed first: the device object goes before the directory
    // holding its image.
    std::unique_ptr<loop_device> loop;
    void make(const std::string& script) {
        ASSERT_TRUE(make_sfdisk_image(image, 64ull << 20, script));
        std::string disk = image;
        if (GetParam()) {
            SKIP_UNLESS_LOOP_DEVICES();
            loop = std::make_unique<loop_device>(image);
            ATTACH_OR_SKIP(*loop);
            disk = loop->path();
        }
        // The root lists a single disk, the image or the loop device, which is why the scripts
        // select it as DA_DISK_NUMBER 1.
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk)));
    }
    // Each script starts with the same fixed rate, and that line adds nothing to the output the
    // tests compare. The driver's exit status is returned through the pointer.
    std::string run(const std::string& script, int* status) {
        write_file(dir / "script", "rate 50000000\n" + script);
        return run_da_driver(root, "run " + shell_quote(dir / "script"), status);
    }
};

// Two primaries, then an extended partition from 43008 holding two logical ones. Each logical
// partition starts 2048 sectors after its own table: 43008 + 2048 = 45056 and 55296 + 2048 =
// 57344.
const char* layout =
    "label: dos\n"
    "start=2048,size=20480,type=83,bootable\n"
    "start=22528,size=20480,type=7\n"
    "start=43008,type=5\n"
    "start=45056,size=10240,type=83\n"
    "start=57344,size=10240,type=82\n";

TEST_P(driver_fixture, selects_and_reads_properties_as_sfdisk_sees_them) {
    SKIP_UNLESS_TOOL("sfdisk");
    make(layout);
    // A skip inside make() returns only from make(), so the test has to look for it and return on
    // its own.
    if (IsSkipped()) return;
    auto expected = sfdisk_partitions(image);
    std::string script = "execute DA_DISK_NUMBER 1\n";
    for (const auto& p : expected)
        script += "execute DA_SELECT_AT_SECTOR " + std::to_string(p.start) +
                  "\nquery DA_START_SECTOR\nquery DA_PARTITION_TYPE\nquery DA_ACTIVE\n";
    int status = -1;
    std::string out = run(script, &status);
    EXPECT_EQ(status, 0) << out;
    std::string want = "{\"execute\":\"DA_DISK_NUMBER\",\"argument\":1,\"result\":1,\"error\":0}\n";
    // Commands are journaled here and return their serials: selecting the disk took 1, so the
    // partition selections get 2, 3 and so on. Queries take none.
    uint64_t serial = 2;
    for (const auto& p : expected) {
        want += "{\"execute\":\"DA_SELECT_AT_SECTOR\",\"argument\":" + std::to_string(p.start) +
                ",\"result\":" + std::to_string(serial++) + ",\"error\":0}\n";
        // An extended entry reads as its table, whose first sector is the entry's.
        want += "{\"query\":\"DA_START_SECTOR\",\"value\":" + std::to_string(p.start) + ",\"error\":0}\n";
        want += "{\"query\":\"DA_PARTITION_TYPE\",\"value\":" + std::to_string(p.type) + ",\"error\":0}\n";
        if (p.type == 5)
            want += "{\"query\":\"DA_ACTIVE\",\"value\":0,\"error\":0}\n";
        else
            want += "{\"query\":\"DA_ACTIVE\",\"value\":" + std::string(p.bootable ? "1" : "0") + ",\"error\":0}\n";
    }
    EXPECT_EQ(out, want);
}

TEST_P(driver_fixture, changes_undoes_and_commits_what_sfdisk_then_reads) {
    SKIP_UNLESS_TOOL("sfdisk");
    make(layout);
    if (IsSkipped()) return;
    const std::string before = dir / "before.img";
    // The untouched copy is what changed_sectors compares with at the end, so it has to be made
    // before the driver runs.
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(before)), 0);
    int status = -1;
    // Three marked operations: delete the partition at 45056, retype the one at 2048, activate the
    // one at 22528. Undo takes back only the third, so the first DA_ACTIVE query reads 0; redo
    // brings it back and the second reads 1 before the commit.
    std::string out = run("execute DA_DISK_NUMBER 1\n"
                          "execute DA_OPERATION_MARK 1\n"
                          "execute DA_SELECT_AT_SECTOR 45056\n"
                          "execute DA_DELETE_PARTITION 0\n"
                          "execute DA_OPERATION_MARK 2\n"
                          "execute DA_SELECT_AT_SECTOR 2048\n"
                          "execute DA_PARTITION_TYPE 0x0c\n"
                          "execute DA_OPERATION_MARK 3\n"
                          "execute DA_SELECT_AT_SECTOR 22528\n"
                          "execute DA_ACTIVE 1\n"
                          "undo\n"
                          "execute DA_NO_JOURNAL 1\n" // look without recording, which would drop the redo part
                          "execute DA_SELECT_AT_SECTOR 22528\n"
                          "query DA_ACTIVE\n"
                          "execute DA_NO_JOURNAL 0\n"
                          "redo\n"
                          "execute DA_SELECT_AT_SECTOR 22528\n"
                          "query DA_ACTIVE\n"
                          "commit\n",
                          &status);
    EXPECT_EQ(status, 0) << out;
    // Both queries print the same text apart from the value, so each is matched together with the
    // line after it: the first precedes the journal switch, the second the commit.
    EXPECT_NE(out.find("{\"query\":\"DA_ACTIVE\",\"value\":0,\"error\":0}\n{\"execute\":\"DA_NO_JOURNAL\",\"argument\":0"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"query\":\"DA_ACTIVE\",\"value\":1,\"error\":0}\n{\"commit\":true,\"error\":0}"),
              std::string::npos)
        << out;
    EXPECT_EQ(sfdisk_verify(image), 0);
    std::vector<sfdisk_partition> got = sfdisk_partitions(image);
    std::vector<std::pair<uint64_t, unsigned>> starts;
    // The boot flag is packed above the type byte, so an active partition of type 7 becomes 0x107.
    for (const auto& p : got)
        starts.emplace_back(p.start, p.type | (p.bootable ? 0x100 : 0));
    // The entry at 45056 is gone, and 2048 has lost the boot flag it had in the layout: activating
    // 22528 moved the flag instead of adding a second one.
    const std::vector<std::pair<uint64_t, unsigned>> want = {
        {2048, 0x0C}, {22528, 0x107}, {43008, 0x05}, {57344, 0x82}};
    EXPECT_EQ(starts, want);
    // Only the tables that changed: the MBR and the extended chain's first table, which held the
    // deleted partition. The second table (55296) and its link are left as they were.
    EXPECT_EQ(changed_sectors(before, image), (std::set<uint64_t>{0, 43008}));
}

INSTANTIATE_TEST_SUITE_P(disks, driver_fixture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "loop_device" : "image_file"; });

} // namespace
