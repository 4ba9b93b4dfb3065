// The disk layer's record of what reached a disk: writes pending until a flush confirms them, a
// failed flush leaving them unconfirmed, skipped sectors never among the written ones, and every
// entry under the step and pass that made it.
#include <gtest/gtest.h>

#include <vector>

#include "disks/disk.h"
#include "disks/disk_hooks.h"
#include "disks/write_hold.h"
#include "disks/write_record.h"
#include "tests/disks/memory_disk.h"

namespace write_record_test {

int ignore_every_error(uint32_t, int, uint64_t) {
    return IO_IGNORE;
}

struct hook_scope {
    io_error_hook_fn old;
    explicit hook_scope(io_error_hook_fn hook) : old(set_io_error_hook(hook)) {}
    ~hook_scope() {
        set_io_error_hook(old);
        set_write_step(0);
    }
};

sector_set of(std::initializer_list<std::pair<uint64_t, uint64_t>> runs) {
    sector_set s;
    for (const auto& [first, count] : runs)
        s.add(first, count);
    return s;
}

bool same(const sector_set& a, const sector_set& b) {
    return a.runs() == b.runs();
}

TEST(write_record, writes_are_confirmed_by_the_flush_after_them_and_tagged_with_their_step_and_pass) {
    hook_scope hook(ignore_every_error);
    memory_disk disk(256);
    disk.begin_io_run();
    std::vector<uint8_t> bytes(64 * 512, 0x5a);
    uint64_t done = 0;
    set_write_step(1);
    set_write_pass(1);
    ASSERT_TRUE(disk.io(DISK_WRITE, 0, bytes.data(), 64, done));
    EXPECT_TRUE(disk.writeRecord().confirmed({1, 1}).empty()) << "nothing is confirmed before a flush";
    EXPECT_TRUE(same(disk.writeRecord().pending({1, 1}), of({{0, 64}})));
    ASSERT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_TRUE(same(disk.writeRecord().confirmed({1, 1}), of({{0, 64}})));
    EXPECT_TRUE(disk.writeRecord().pending({1, 1}).empty());

    // The second pass's flush fails.
    set_write_pass(2);
    ASSERT_TRUE(disk.io(DISK_WRITE, 64, bytes.data(), 64, done));
    disk.flush_failures = 1;
    disk.io(DISK_FLUSH, 0, nullptr, 1, done);
    EXPECT_TRUE(disk.writeRecord().confirmed({1, 2}).empty());
    EXPECT_TRUE(same(disk.writeRecord().unconfirmed({1, 2}), of({{64, 64}})));
    EXPECT_EQ(disk.writeRecord().failedFlushes(1), 1u);
    // A later flush that succeeds says nothing of what the failed one was to settle.
    ASSERT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_TRUE(disk.writeRecord().confirmed({1, 2}).empty());
    // ... but a read-back of the medium does.
    disk.writeRecord().readBack(64, 6);
    EXPECT_TRUE(same(disk.writeRecord().unconfirmed({1, 2}), of({{70, 58}})));

    // Another step's writes are its own; the step's passes together.
    set_write_step(2);
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 200, bytes.data(), 8));
    ASSERT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_TRUE(same(disk.writeRecord().confirmed({2, 0}), of({{200, 8}})));
    EXPECT_TRUE(same(disk.writeRecord().confirmed({1, 0}, true), of({{0, 70}})));
    EXPECT_TRUE(disk.writeRecord().skippedSectors().empty());
    EXPECT_TRUE(disk.writeRecord().stepWrote(1));
    EXPECT_FALSE(disk.writeRecord().stepWrote(3));

    // A new run forgets it all.
    disk.begin_io_run();
    EXPECT_TRUE(disk.writeRecord().confirmed({2, 0}).empty());
    EXPECT_EQ(disk.writeRecord().failedFlushes(), 0u);
}

// Whether a run may have changed a disk is the record's to say: a write counts from the moment it
// passes the disk layer, before the device answered it, and also when the device failed it whole;
// a write turned down before the device (a stop answered before anything was written) never does.
TEST(write_record, a_write_counts_as_a_change_once_sent_whatever_the_device_answers) {
    hook_scope hook(ignore_every_error);
    memory_disk disk(256);
    disk.begin_io_run();
    std::vector<uint8_t> bytes(8 * 512, 0x5a);
    uint64_t done = 0;
    EXPECT_FALSE(disk.writeRecord().touched());

    refuse_disk_writes();
    EXPECT_FALSE(disk.io_once(DISK_WRITE, 0, bytes.data(), 8));
    EXPECT_TRUE(disk.io(DISK_WRITE, 0, bytes.data(), 8, done) == false || done == 0);
    allow_disk_writes();
    EXPECT_FALSE(disk.writeRecord().touched()) << "a write turned down before the device";
    EXPECT_TRUE(disk.written.empty());

    // Seen from the device's side of a write, before it answers: the record has it already.
    bool touched_in_flight = false;
    sector_set sent_in_flight;
    disk.before_io = [&](int op, uint64_t, uint64_t) {
        if (op != DISK_WRITE) return;
        touched_in_flight = disk.writeRecord().touched();
        sent_in_flight = disk.writeRecord().sent();
    };
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 16, bytes.data(), 8));
    disk.before_io = nullptr;
    EXPECT_TRUE(touched_in_flight);
    EXPECT_TRUE(same(sent_in_flight, of({{16, 8}})));

    // A write the device fails whole (every sector skipped) may still have changed the disk.
    disk.begin_io_run();
    for (uint64_t s = 40; s < 44; ++s)
        disk.fail_write(s);
    ASSERT_TRUE(disk.io(DISK_WRITE, 40, bytes.data(), 4, done));
    EXPECT_TRUE(same(disk.writeRecord().skippedSectors(), of({{40, 4}})));
    EXPECT_TRUE(disk.writeRecord().confirmed({0, 0}, true).empty());
    EXPECT_TRUE(disk.writeRecord().touched());
    EXPECT_TRUE(same(disk.writeRecord().sent(), of({{40, 4}})));

    disk.begin_io_run();
    EXPECT_FALSE(disk.writeRecord().touched());
}

// What was read back since a place in the record: a range read back holding what was written
// counts until a later write goes over it; a read-back is no write of its own.
TEST(write_record, read_backs_since_a_mark_hold_until_a_later_write_goes_over_them) {
    hook_scope hook(ignore_every_error);
    memory_disk disk(256);
    disk.begin_io_run();
    std::vector<uint8_t> bytes(16 * 512, 0x5a);
    set_write_step(3);
    disk.writeRecord().readBack(0, 4);
    EXPECT_FALSE(disk.writeRecord().stepWrote(3)) << "a read-back writes nothing";
    EXPECT_FALSE(disk.writeRecord().touched());
    const size_t mark = disk.writeRecord().mark();
    EXPECT_TRUE(disk.writeRecord().readBackSince(mark).empty()) << "what came before the mark is not asked";
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 10, bytes.data(), 16));
    disk.writeRecord().readBack(10, 16);
    EXPECT_TRUE(same(disk.writeRecord().readBackSince(mark), of({{10, 16}})));
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 20, bytes.data(), 2));
    EXPECT_TRUE(same(disk.writeRecord().readBackSince(mark), of({{10, 10}, {22, 4}})))
        << "a write after the read-back leaves its sectors unknown again";
    disk.writeRecord().readBack(20, 2);
    EXPECT_TRUE(same(disk.writeRecord().readBackSince(mark), of({{10, 16}})));
    EXPECT_TRUE(same(disk.writeRecord().readBackSince(0), of({{0, 4}, {10, 16}})));
}

// A write of the bytes a sector already held (a table written back as it was) is noted by the writer
// that read them: the step changed nothing there, confirmed or not, and a later step that writes other
// bytes there is no step of its.
TEST(write_record, a_write_of_the_same_bytes_is_told_as_no_change_of_its_step) {
    hook_scope hook(ignore_every_error);
    memory_disk disk(64);
    disk.begin_io_run();
    std::vector<uint8_t> bytes(512, 0x5a);
    set_write_step(2);
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 0, bytes.data(), 1));
    disk.writeRecord().sameBytes(0, 1);
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 5, bytes.data(), 1));
    EXPECT_TRUE(disk.writeRecord().stepWrote(2)) << "the write went out all the same";
    EXPECT_TRUE(same(disk.writeRecord().unchanged({2, 0}), of({{0, 1}})));
    set_write_step(3);
    set_write_pass(1);
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 0, bytes.data(), 1));
    EXPECT_TRUE(disk.writeRecord().unchanged({3, 0}, true).empty());
    EXPECT_TRUE(same(disk.writeRecord().unchanged({2, 0}, true), of({{0, 1}})));
    disk.begin_io_run();
    EXPECT_TRUE(disk.writeRecord().unchanged({2, 0}, true).empty()) << "a new run forgets it";
}

// Once the device failed a write, its word is not taken for what is written after: a flush confirms
// none of it, a read-back of the medium does (io reads back each write it makes then), and a range
// read back holding other bytes (a device that drops writes after an error) stays unconfirmed,
// which write_whole answers as not written.
TEST(write_record, after_a_failed_write_only_a_read_back_confirms_a_write) {
    hook_scope hook(ignore_every_error);
    memory_disk disk(256);
    disk.begin_io_run();
    std::vector<uint8_t> bytes(64 * 512, 0x5a);
    uint64_t done = 0;
    set_write_step(1);
    set_write_pass(1);
    ASSERT_TRUE(disk.io(DISK_WRITE, 0, bytes.data(), 16, done));
    EXPECT_FALSE(disk.writeRecord().distrusted());
    EXPECT_EQ(disk.medium_reads, 0) << "a trusted device's writes are not read back";

    // The bad sector is skipped; the sectors written after it are read back, each as io writes it.
    disk.fail_write(20);
    ASSERT_TRUE(disk.io(DISK_WRITE, 16, bytes.data(), 16, done));
    EXPECT_TRUE(disk.writeRecord().distrusted());
    EXPECT_TRUE(same(disk.writeRecord().skippedSectors({1, 1}), of({{20, 1}})));
    EXPECT_GT(disk.medium_reads, 0);
    // A device that answers later writes as done and drops them: what it answers is not taken.
    disk.drop_writes_after_failure = true;
    disk.write_failed_once = true;
    ASSERT_TRUE(disk.io(DISK_WRITE, 32, bytes.data(), 16, done));
    ASSERT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_TRUE(same(disk.writeRecord().confirmed({1, 1}), of({{0, 20}, {21, 11}})))
        << "the flush confirms what came before the failure, the read-backs what came after";
    EXPECT_TRUE(same(disk.writeRecord().unconfirmed({1, 1}), of({{32, 16}})));
    EXPECT_TRUE(disk.writeRecord().pending({1, 1}).empty());
    // A table written so is not on the disk.
    set_write_step(2);
    EXPECT_FALSE(disk.write_whole(100, bytes.data(), 1));
    EXPECT_TRUE(same(disk.writeRecord().unconfirmed({2, 0}), of({{100, 1}})));
    EXPECT_FALSE(disk.writeRecord().stepWrote(3));
    // Once the device takes writes again, a read-back confirms them without a flush.
    disk.drop_writes_after_failure = false;
    EXPECT_TRUE(disk.write_whole(101, bytes.data(), 1));
    EXPECT_TRUE(same(disk.writeRecord().confirmed({2, 0}), of({{101, 1}})));
    // A read-back finding other bytes takes back what a flush confirmed before.
    set_write_step(1);
    set_write_pass(1);
    disk.lie(5, std::vector<uint8_t>(512, 0x11));
    EXPECT_FALSE(disk.confirmWritten(5, bytes.data(), 1));
    EXPECT_TRUE(same(disk.writeRecord().confirmed({1, 1}), of({{0, 5}, {6, 14}, {21, 11}})));
    EXPECT_TRUE(same(disk.writeRecord().unconfirmed({1, 1}), of({{5, 1}, {32, 16}})));

    // A new run trusts the device again.
    disk.begin_io_run();
    EXPECT_FALSE(disk.writeRecord().distrusted());
    const int reads = disk.medium_reads;
    ASSERT_TRUE(disk.io(DISK_WRITE, 0, bytes.data(), 4, done));
    EXPECT_EQ(disk.medium_reads, reads);
}

// A read-back that found a range differing from what was written shows it so until a later
// read-back finds otherwise or a write goes over it; it is neither confirmed nor a write.
TEST(write_record, read_backs_that_differ_are_kept_apart_from_those_that_hold) {
    hook_scope hook(ignore_every_error);
    memory_disk disk(256);
    disk.begin_io_run();
    std::vector<uint8_t> bytes(16 * 512, 0x5a);
    set_write_step(4);
    const size_t mark = disk.writeRecord().mark();
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 10, bytes.data(), 16));
    disk.writeRecord().readBack(10, 8);
    disk.writeRecord().readBackDiffering(18, 8);
    EXPECT_TRUE(same(disk.writeRecord().readBackSince(mark), of({{10, 8}})));
    EXPECT_TRUE(same(disk.writeRecord().differingSince(mark), of({{18, 8}})));
    EXPECT_FALSE(disk.writeRecord().confirmed({4, 0}).contains(18)) << "a differing sector is not confirmed";
    // Read again: one that differed holds now, one that held differs now.
    disk.writeRecord().readBack(18, 2);
    disk.writeRecord().readBackDiffering(10, 1);
    EXPECT_TRUE(same(disk.writeRecord().readBackSince(mark), of({{11, 9}})));
    EXPECT_TRUE(same(disk.writeRecord().differingSince(mark), of({{10, 1}, {20, 6}})));
    ASSERT_TRUE(disk.io_once(DISK_WRITE, 24, bytes.data(), 2));
    EXPECT_TRUE(same(disk.writeRecord().differingSince(mark), of({{10, 1}, {20, 4}})))
        << "a write after the read-back leaves its sectors unknown again";
    const size_t later = disk.writeRecord().mark();
    EXPECT_TRUE(disk.writeRecord().differingSince(later).empty()) << "what came before the mark is not asked";
}

} // namespace write_record_test
