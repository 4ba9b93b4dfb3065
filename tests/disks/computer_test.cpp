// Computers, their disk lists and the finders over all of them.
#include <gtest/gtest.h>

#include "disks/computer.h"
#include "disks/disk.h"
#include "tests/disks/memory_disk.h"

namespace {

// Every computer made with new goes into one list shared by the whole process, and the tests
// expect to start with it empty: firstComputer() must be the first one a test makes, and
// localComputer() null. TearDown therefore destroys whatever a test left, also after a failed
// assertion, so the tests don't delete their computers.
class Computers : public ::testing::Test {
protected:
    void TearDown() override { destroyComputers(); }

    // Appends at the end, so the order of the calls is the disk order the tests check. The pointer
    // returned is only for looking: it is dead once the computer's disks are deleted.
    memory_disk* add_disk(da_computer* computer, uint64_t sectors = 8) {
        auto* disk = new memory_disk(sectors);
        computer->appendDisk(disk);
        return disk;
    }
};

TEST_F(Computers, DiskListOrderPositionsAndRemoval) {
    auto* computer = new da_computer;
    memory_disk* a = add_disk(computer);
    memory_disk* c = add_disk(computer);
    auto* b = new memory_disk(8);
    computer->insertDiskAfter(a, b);
    auto* front = new memory_disk(8);
    // A null anchor means the front of the list, which now reads front, a, b, c.
    computer->insertDiskAfter(nullptr, front);

    EXPECT_EQ(computer->diskCount(), 4u);
    EXPECT_EQ(computer->diskAt(1), front);
    EXPECT_EQ(computer->diskAt(2), a);
    EXPECT_EQ(computer->diskAt(3), b);
    EXPECT_EQ(computer->diskAt(4), c);
    // Positions count from 1; one past the end and 0 both give null rather than a neighbour.
    EXPECT_EQ(computer->diskAt(5), nullptr);
    EXPECT_EQ(computer->diskAt(0), nullptr);
    EXPECT_EQ(c->position(), 4u);
    EXPECT_EQ(b->computer(), computer);

    // A deleted disk leaves the list by itself.
    delete b;
    // With b gone the list is front, a, c: c moves from position 4 to 3, and a and c become direct
    // neighbours.
    EXPECT_EQ(computer->diskCount(), 3u);
    EXPECT_EQ(c->position(), 3u);
    EXPECT_EQ(a->nextInComputer(), c);
    EXPECT_EQ(c->previousInComputer(), a);

    // Removing only unlinks: the disk lives on without a computer, at position 0, and the test has
    // to delete it itself.
    computer->removeDisk(front);
    EXPECT_EQ(front->computer(), nullptr);
    EXPECT_EQ(front->position(), 0u);
    EXPECT_EQ(computer->firstDisk(), a);
    computer->removeDisk(front); // not in the list: nothing happens
    EXPECT_EQ(computer->diskCount(), 2u);
    delete front;

    computer->deleteDisks();
    EXPECT_EQ(computer->diskCount(), 0u);
    EXPECT_EQ(computer->lastDisk(), nullptr);
}

TEST_F(Computers, ListIdsFiltersAndDestruction) {
    auto* one = new da_computer;
    auto* two = new da_computer;
    auto* three = new da_computer;
    EXPECT_EQ(firstComputer(), one);
    EXPECT_EQ(nextComputer(nullptr), one);
    EXPECT_EQ(nextComputer(one), two);
    EXPECT_LT(one->id(), two->id());
    EXPECT_EQ(findComputer(three->id()), three);
    EXPECT_EQ(findComputer(0), nullptr);
    // The filter is asked from the start of the list on, so one and two are passed over.
    EXPECT_EQ(nextComputer(nullptr, [&](da_computer* c) { return c == three; }), three);
    EXPECT_EQ(nextComputer(three), nullptr);

    EXPECT_FALSE(anyComputerChanged());
    two->changed = true;
    EXPECT_TRUE(anyComputerChanged());

    one->letter_mask = 0x0F;
    saveLetterMasks();
    // Overwritten between save and restore, so that 0x0F can only come back from the saved copy.
    one->letter_mask = 0;
    restoreLetterMasks();
    EXPECT_EQ(one->letter_mask, 0x0Fu);

    add_disk(two);
    // Takes out the middle computer only; one and three must then be linked to each other, and two
    // must not be used from here on.
    destroyComputers([&](da_computer* c) { return c == two; });
    EXPECT_EQ(nextComputer(one), three);
    EXPECT_EQ(three->previous(), one);
    EXPECT_EQ(nextDisk(nullptr), nullptr);
    // The values a new computer starts with; nothing in this test sets them.
    EXPECT_EQ(one->engine_word, 7u);
    EXPECT_EQ(one->handler_letter_set, 8u);
    EXPECT_EQ(one->disk_order_mode, 0u);
}

TEST_F(Computers, FindersGoAcrossComputers) {
    // Made first and left without disks, so that the walk has to step over it to reach a.
    auto* empty = new da_computer;
    auto* first = new da_computer;
    auto* second = new da_computer;
    memory_disk* a = add_disk(first);
    memory_disk* b = add_disk(first);
    memory_disk* c = add_disk(second);
    (void)empty;

    EXPECT_EQ(nextDisk(nullptr), a);
    EXPECT_EQ(nextDisk(a), b);
    EXPECT_EQ(nextDisk(b), c);
    EXPECT_EQ(nextDisk(c), nullptr);
    EXPECT_EQ(find_disk_by_id(c->id()), c);
    EXPECT_EQ(find_disk_by_id(0), nullptr);

    // Number 0x80 is given out in both computers, which shows that a search stays within one: from
    // a it finds b, from c it finds c.
    b->setBiosNumber(0x80);
    a->setBiosNumber(0x81);
    c->setBiosNumber(0x80);
    EXPECT_EQ(findBiosDisk(first, 0x80), b);
    EXPECT_EQ(findBiosDisk(first, 0x82), nullptr);
    EXPECT_EQ(firstBiosDisk(a), b);
    EXPECT_EQ(firstBiosDisk(c), c);
    b->clearBiosNumber();
    // Null although a still holds 0x81: the search is for 0x80, not for the lowest number left.
    EXPECT_EQ(firstBiosDisk(b), nullptr);

    a->setDiskSignature(0xCAFE);
    b->setDiskSignature(0xCAFE);
    // Two disks share the signature; the earlier in the list wins.
    EXPECT_EQ(findBySignature(first, 0xCAFE), a);
    EXPECT_EQ(findBySignature(second, 0xCAFE), nullptr);
}

TEST_F(Computers, FlushAndNewRunReachEveryDisk) {
    auto* first = new da_computer;
    auto* second = new da_computer;
    memory_disk* a = add_disk(first);
    memory_disk* b = add_disk(second);
    a->fail_read(1);
    EXPECT_EQ(a->answer_io_error(DISK_READ, 1), IO_ABORT); // no hook
    struct ignore_all {
        static int answer(uint32_t, int, uint64_t) { return IO_IGNORE_ALL; }
    };
    // The hook is global, so the former one is put back below before anything else runs.
    auto previous = set_io_error_hook(&ignore_all::answer);
    a->answer_io_error(DISK_READ, 1);
    b->answer_io_error(DISK_WRITE, 2);
    set_io_error_hook(previous);
    // Each disk was asked once and keeps the answer for itself until a new run begins.
    EXPECT_TRUE(a->ignoring_all_errors() && b->ignoring_all_errors());

    beginIoRunOnAllDisks();
    EXPECT_FALSE(a->ignoring_all_errors() || b->ignoring_all_errors());
    EXPECT_EQ(b->skipped_sectors().total(), 0u);

    flushAllDisks();
    EXPECT_EQ(a->flushes, 1);
    EXPECT_EQ(b->flushes, 1);
}

TEST_F(Computers, LocalComputerIsOneAndAsksThePathResolver) {
    EXPECT_EQ(localComputer(), nullptr);
    auto* local = new local_computer;
    EXPECT_EQ(localComputer(), local);
    EXPECT_TRUE(local->isLocal());
    EXPECT_EQ(local->partitionOfPath(u"C:\\x"), 0u);
    // Stands in for the real resolver by looking at the first letter only: a D path gives 221,
    // others 0, the same as without a resolver.
    auto previous =
        set_partition_path_resolver([](const char16_t* path) { return path[0] == u'D' ? 221u : 0u; });
    EXPECT_EQ(local->partitionOfPath(u"D:\\algoritm.ini"), 221u);
    set_partition_path_resolver(previous);

    // A local disk names the local computer and joins it when appended.
    auto* disk = new memory_disk(4);
    local->appendDisk(disk);
    EXPECT_EQ(disk->position(), 1u);
    delete local;
    // The deleted computer must no longer be handed out as the local one.
    EXPECT_EQ(localComputer(), nullptr);
}

} // namespace
