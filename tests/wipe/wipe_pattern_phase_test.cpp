// A pass lays its pattern over the whole range without a break: byte k of the range holds pattern
// byte k mod the pattern's length, whatever block it was written in, whether its block was tried
// again or had a sector skipped, and a verify pass compares every byte at that same phase. Each
// byte of the disk is checked, for lengths that divide the sector and the 64 KiB block, lengths
// that divide the block but not the sector, and lengths that divide neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/process.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/test_support.h"
#include "wipe/da_wipe.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"

namespace {

struct phased_algorithm {
    WProgramRandom random;
    WContainer container;
    WAlgorithm* algorithm = nullptr;
    WPattern* pattern = nullptr;
};

// An algorithm of one write pass of the bytes (or of a random pattern of `random_size` bytes when
// given), repeated, and then, when asked, a verify pass.
std::unique_ptr<phased_algorithm> phase_test_algorithm(const std::vector<uint8_t>& bytes, int random_size,
                                                       int repetitions, bool verify) {
    auto a = std::make_unique<phased_algorithm>();
    const std::string text = "[COMMON]\r\nCP = windows-1252\r\n[P]\r\n";
    EXPECT_TRUE(a->container.parse(text.data(), text.size(), &a->random));
    a->algorithm = a->container.findAlgorithm(1);
    if (random_size) {
        a->pattern = a->algorithm->randomPattern(random_size, "");
    } else {
        a->pattern = a->algorithm->newPattern("", int(bytes.size()), nullptr);
        a->pattern->setBytes(bytes.data(), int(bytes.size()));
    }
    a->algorithm->addPattern(a->pattern);
    auto* write = new WPass(1);
    write->setPattern(a->pattern, repetitions);
    a->algorithm->addPass(write);
    if (verify) {
        auto* check = new WPass(2);
        check->setPattern(a->pattern, 1);
        check->setKind(WPASS_VERIFY);
        a->algorithm->addPass(check);
    }
    return a;
}

// n bytes of which no stretch repeats within the pattern (so that its phase shows in every byte).
std::vector<uint8_t> counting_bytes(size_t n, uint8_t from) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(from + i * 7 + (i >> 8) * 31);
    return v;
}

// The first sector of [first, first + count) whose bytes are not the pattern at its phase in the
// range, skipping the sectors in `left`; count when there is none.
uint64_t first_out_of_phase(memory_disk& disk, uint64_t first, uint64_t count, const uint8_t* pattern,
                            size_t size, const std::vector<uint64_t>& left = {}) {
    const uint32_t sector_size = disk.sectorSize();
    for (uint64_t s = first; s < first + count; ++s) {
        if (std::find(left.begin(), left.end(), s) != left.end()) continue;
        const uint8_t* bytes = disk.sector(s);
        for (uint32_t i = 0; i < sector_size; ++i)
            if (bytes[i] != pattern[((s - first) * sector_size + i) % size]) return s - first;
    }
    return count;
}

// The sector's bytes as the pattern lays them at the sector's place, shifted by `shift` bytes.
std::vector<uint8_t> laid_sector(const std::vector<uint8_t>& pattern, uint64_t offset, uint32_t sector_size,
                                 size_t shift) {
    std::vector<uint8_t> out(sector_size);
    for (uint32_t i = 0; i < sector_size; ++i)
        out[i] = pattern[(offset + i + shift) % pattern.size()];
    return out;
}

struct phase_case {
    const char* name;
    size_t length;  // bytes of a fixed pattern
    int random = 0; // or a random pattern of this many bytes
    uint32_t sector_size = 512;
    unsigned in_flight = 1;
};

void PrintTo(const phase_case& c, std::ostream* os) {
    *os << c.name;
}

const phase_case phase_cases[] = {
    {"3 bytes (divide neither the sector nor the block)", 3},
    {"3 bytes, four blocks in flight", 3, 0, 512, 4},
    {"7 bytes on 4096-byte sectors", 7, 0, 4096},
    {"4 bytes (divide both)", 4},
    {"1024 bytes (divide the block, not the sector)", 1024},
    {"1024 bytes, four blocks in flight", 1024, 0, 512, 4},
    {"768 bytes (divide neither)", 768},
    {"a random pattern of 384 bytes", 0, 384},
    {"a random pattern of 384 bytes, four blocks in flight", 0, 384, 512, 4},
};

class WipePatternPhase : public testing::TestWithParam<phase_case> {};

} // namespace

TEST_P(WipePatternPhase, EveryByteOfTheRangeHoldsThePatternAtItsOffsetFromTheRangesStart) {
    const phase_case& c = GetParam();
    // More than 16 blocks and a part of one, from a start that is no block boundary of the disk.
    const uint64_t sectors = (1u << 20) / c.sector_size * 2 + 17, first = 5, count = sectors - first - 3;
    memory_disk disk(sectors, c.sector_size);
    disk.in_flight = c.in_flight;
    disk.fill_with_sector_numbers();
    auto a = phase_test_algorithm(counting_bytes(c.length, 1), c.random, 2, true);
    io_hook_script script({}, IO_ABORT);
    da_algorithm_wipe w(&disk, a->algorithm);
    ASSERT_TRUE(w.run(first, count));
    EXPECT_EQ(w.outcome(), wipe_outcome::done) << "the verify pass compares at the phase the write laid";
    EXPECT_EQ(w.counts().mismatched, 0u);
    // The last repetition's bytes (a random pattern draws new ones for each).
    const uint8_t* pattern = a->pattern->bytes();
    const size_t size = size_t(a->pattern->size());
    EXPECT_EQ(first_out_of_phase(disk, first, count, pattern, size), count);
    for (uint64_t s : {uint64_t(0), first - 1, first + count, sectors - 1})
        EXPECT_EQ(disk.sector(s)[0], uint8_t(s)) << "sector " << s << " lies outside the range";
}

INSTANTIATE_TEST_SUITE_P(Lengths, WipePatternPhase, testing::ValuesIn(phase_cases));

// A block whose write failed is made again sector by sector: a sector tried again, and the sectors
// after one that was skipped, still carry the pattern at their own phase.
TEST(WipePatternPhaseErrors, RetriedAndSkippedSectorsLeaveTheRestInPhase) {
    for (unsigned in_flight : {1u, 4u}) {
        SCOPED_TRACE(in_flight);
        const uint64_t sectors = 2000, first = 3, count = 1990;
        memory_disk disk(sectors);
        disk.in_flight = in_flight;
        disk.fill_with_sector_numbers();
        // Inside the second and the fifth block, neither at a block's start.
        const uint64_t retried = first + 128 + 41, skipped = first + 4 * 128 + 77;
        disk.fail_write(retried, 1);
        disk.fail_write(skipped);
        io_hook_script script({IO_RETRY, IO_IGNORE}, IO_ABORT);
        const std::vector<uint8_t> bytes = counting_bytes(5, 0x31);
        auto a = phase_test_algorithm(bytes, 0, 1, false);
        da_algorithm_wipe w(&disk, a->algorithm);
        ASSERT_TRUE(w.run(first, count));
        EXPECT_EQ(w.outcome(), wipe_outcome::done_with_skips);
        ASSERT_EQ(script.asked.size(), 2u);
        EXPECT_EQ(first_out_of_phase(disk, first, count, bytes.data(), bytes.size(), {skipped}), count);
        EXPECT_EQ(disk.sector(skipped)[0], uint8_t(skipped)) << "the skipped sector keeps what it held";
    }
}

// The verify pass holds each sector to the pattern at its own phase: a sector that reads back the
// pattern as a block of its own would start it (its phase taken from the block, not the range) is
// found different, and a sector whose read is skipped is not compared and counts as no difference.
TEST(WipePatternPhaseErrors, AVerifyComparesEverySectorAtItsPhaseInTheRange) {
    const uint64_t sectors = 1200, first = 0, count = 1200;
    const std::vector<uint8_t> bytes = counting_bytes(3, 0x92);
    const uint64_t second_block = 128, later = 5 * 128 + 3, unreadable = 3 * 128 + 9;
    memory_disk disk(sectors);
    // The second block's first sector as a pattern restarted at the block; a sector of the sixth
    // block shifted by one byte.
    disk.lie(second_block, laid_sector(bytes, 0, 512, 0));
    disk.lie(later, laid_sector(bytes, later * 512, 512, 1));
    disk.fail_read(unreadable);
    io_hook_script script({}, IO_IGNORE);
    auto a = phase_test_algorithm(bytes, 0, 1, true);
    da_algorithm_wipe w(&disk, a->algorithm);
    ASSERT_TRUE(w.run(first, count));
    EXPECT_EQ(w.outcome(), wipe_outcome::done_with_mismatches);
    EXPECT_EQ(w.counts().mismatched, 2u);
    EXPECT_TRUE(w.sectors().different.contains(second_block));
    EXPECT_TRUE(w.sectors().different.contains(later));
    EXPECT_FALSE(w.sectors().different.contains(unreadable));
    EXPECT_TRUE(w.sectors().unread.contains(unreadable));
    // The bytes a sector reads back when they are right are no difference.
    EXPECT_EQ(laid_sector(bytes, second_block * 512, 512, 0),
              std::vector<uint8_t>(disk.sector(second_block), disk.sector(second_block) + 512));
}

// The wipe as a device sees it: `wipe-driver` over an image file lays the pattern of the report
// (0x92 0x49 0x24) over 1 MiB from sector 3 on, every byte at its phase, and its own verify pass agrees.
TEST(WipePatternPhaseDriver, AnImageHoldsThePatternContinuouslyAndNothingOutsideTheRangeChanges) {
    SKIP_UNLESS_TOOL("cmp");
    temp_dir dir;
    const std::string image = dir / "disk.img", copy = dir / "disk.orig";
    const uint64_t sectors = 2100, first = 3, count = 2048;
    ASSERT_EQ(run_command("head -c " + std::to_string(sectors * 512) + " /dev/urandom > " +
                          shell_quote(image) + " && cp " + shell_quote(image) + " " + shell_quote(copy)),
              0);
    std::string self = executable_path();
    const std::string driver = self.substr(0, self.rfind('/')) + "/wipe-driver";
    int status = -1;
    const std::string out = command_output(shell_quote(driver) + " " + shell_quote(image) +
                                               " 'write = 0x92:0x49:0x24|verify = previous' " +
                                               std::to_string(first) + " " + std::to_string(count) + " 2>&1",
                                           &status);
    ASSERT_EQ(status, 0) << out;
    const std::string after = read_file(image), before = read_file(copy);
    ASSERT_EQ(after.size(), sectors * 512);
    const uint8_t pattern[] = {0x92, 0x49, 0x24};
    size_t breaks = 0, first_break = 0;
    for (uint64_t k = 0; k < count * 512; ++k)
        if (uint8_t(after[first * 512 + k]) != pattern[k % 3] && breaks++ == 0) first_break = k;
    EXPECT_EQ(breaks, 0u) << "the first byte out of phase is byte " << first_break << " of the range";
    EXPECT_EQ(after.substr(0, first * 512), before.substr(0, first * 512));
    EXPECT_EQ(after.substr((first + count) * 512), before.substr((first + count) * 512));
}
