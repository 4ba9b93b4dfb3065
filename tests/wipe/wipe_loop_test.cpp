// Whole wipes of a real block device: a loop device over an image this test makes. After a pass
// of a fixed pattern the range holds only that pattern and nothing outside it changed; a byte
// changed in the backing file while the verify pass runs is found, so the verify reads the medium.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "disks/disk_u.h"
#include "tests/disks/io_hook_script.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"
#include "wipe/da_wipe.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_hooks.h"

namespace {

constexpr uint64_t IMAGE_BYTES = 8ull << 20;

// An image of recognisable bytes, a copy of it, and a loop device over it.
struct loop_fixture {
    temp_dir dir;
    std::string image = dir / "disk.img";
    std::string copy = dir / "disk.orig";

    explicit loop_fixture() {
        run_command("head -c " + std::to_string(IMAGE_BYTES) + " /dev/urandom > " + shell_quote(image));
        run_command("cp " + shell_quote(image) + " " + shell_quote(copy));
    }
    // The bytes of the range [first, first + count) sectors of the device, as hexdump squeezes them.
    static std::string dump(const std::string& device, uint64_t first, uint64_t count,
                            unsigned sector = 512) {
        return command_output("dd if=" + shell_quote(device) + " bs=" + std::to_string(sector) +
                              " skip=" + std::to_string(first) + " count=" + std::to_string(count) +
                              " iflag=direct status=none | hexdump -v -e '16/1 \"%02x \" \"\\n\"' | sort -u");
    }
    // Whether the image and its copy agree outside [from, to) bytes.
    bool unchanged_outside(uint64_t from, uint64_t to) const {
        int before = run_command("cmp -n " + std::to_string(from) + " " + shell_quote(image) + " " +
                                 shell_quote(copy));
        int after =
            run_command("cmp -i " + std::to_string(to) + " " + shell_quote(image) + " " + shell_quote(copy));
        return before == 0 && after == 0;
    }
};

std::string shipped_algorithms() {
    return read_file(WIPER_ALGORITHM_SOURCE);
}

} // namespace

TEST(WipeLoopDevice, EveryShippedAlgorithmWipesAndVerifiesARangeExactly) {
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("hexdump");
    SKIP_UNLESS_TOOL("cmp");
    WProgramRandom random;
    WContainer container;
    std::string text = shipped_algorithms();
    ASSERT_TRUE(container.parse(text.data(), text.size(), &random));
    for (const auto& algorithm : container.algorithms()) {
        loop_fixture f;
        loop_device loop(f.image);
        ATTACH_OR_SKIP(loop);
        std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
        ASSERT_TRUE(disk) << loop.path();
        io_hook_script script({}, IO_ABORT);
        const uint64_t first = 2049, count = 8191; // odd edges on purpose
        da_algorithm_wipe w(disk.get(), algorithm.get());
        ASSERT_TRUE(w.run(first, count)) << algorithm->name();
        EXPECT_EQ(w.outcome(), wipe_outcome::done) << algorithm->name();
        EXPECT_TRUE(script.asked.empty()) << algorithm->name();
        disk.reset();

        EXPECT_TRUE(f.unchanged_outside(first * 512, (first + count) * 512)) << algorithm->name();
        // Algorithms that end with a fixed byte leave only that byte in the range.
        const WPass* last_write = nullptr;
        for (const auto& pass : algorithm->passes())
            if (pass->kind() == WPASS_WRITE) last_write = pass.get();
        WPattern* pattern = last_write->pattern();
        if (pattern->kind() == WPATTERN_BYTES && pattern->size() == 1) {
            char line[64];
            std::string expected;
            for (int i = 0; i < 16; ++i) {
                std::snprintf(line, sizeof line, i ? " %02x" : "%02x", pattern->bytes()[0]);
                expected += line;
            }
            EXPECT_EQ(loop_fixture::dump(loop.path(), first, count), expected + "\n") << algorithm->name();
        }
    }
}

TEST(WipeLoopDevice, FourKiBSectors) {
    SKIP_UNLESS_LOOP_DEVICES();
    loop_fixture f;
    loop_device loop(f.image, 4096);
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->sectorSize(), 4096u);
    WProgramRandom random;
    WContainer c;
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[A]\r\nwrite = 0x3C\r\nverify = previous\r\n";
    ASSERT_TRUE(c.parse(text.data(), text.size(), &random));
    io_hook_script script({}, IO_ABORT);
    da_algorithm_wipe w(disk.get(), c.findAlgorithm(1));
    ASSERT_TRUE(w.run(3, 500));
    EXPECT_EQ(w.outcome(), wipe_outcome::done);
    disk.reset();
    EXPECT_TRUE(f.unchanged_outside(3 * 4096, 503 * 4096));
    EXPECT_EQ(loop_fixture::dump(loop.path(), 3, 500, 4096),
              "3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c\n");
}

namespace {
// Changes one byte of the backing file the first time progress is reported during the verify.
struct corrupter {
    static inline std::string image;
    static inline uint64_t offset = 0;
    static inline uint64_t write_total = 0;
    static inline bool done = false;
    static void on_progress(uint64_t position, uint64_t) {
        if (done || position <= write_total) return;
        int fd = ::open(image.c_str(), O_WRONLY);
        uint8_t byte = 0xC3;
        if (fd >= 0 && ::pwrite(fd, &byte, 1, off_t(offset)) == 1) done = true;
        if (fd >= 0) ::close(fd);
    }
};
} // namespace

TEST(WipeLoopDevice, TheVerifyReadsTheMediumNotTheCache) {
    SKIP_UNLESS_LOOP_DEVICES();
    loop_fixture f;
    loop_device loop(f.image);
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    WProgramRandom random;
    WContainer c;
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[A]\r\nwrite = 0x5A\r\nverify = previous\r\n";
    ASSERT_TRUE(c.parse(text.data(), text.size(), &random));

    const uint64_t count = IMAGE_BYTES / 512;
    const uint64_t bad_sector = count - 3;
    corrupter::image = f.image;
    corrupter::offset = bad_sector * 512 + 100;
    corrupter::write_total = count;
    corrupter::done = false;
    wipe_progress_hook_fn previous = set_wipe_progress_hook(&corrupter::on_progress);
    io_hook_script script({}, IO_IGNORE);
    da_algorithm_wipe w(disk.get(), c.findAlgorithm(1));
    bool ok = w.run(0, count);
    set_wipe_progress_hook(previous);

    ASSERT_TRUE(corrupter::done) << "the byte was changed during the verify";
    EXPECT_TRUE(ok);
    EXPECT_EQ(w.outcome(), wipe_outcome::done_with_mismatches);
    EXPECT_EQ(w.counts().mismatched, 1u);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0], (io_hook_script::question{disk->id(), DISK_VERIFY, bad_sector}));
}

namespace {
// Stops a run at the verify's third progress report, while later reads are still under way.
struct verify_stopper {
    static inline uint64_t write_total = 0;
    static inline int verify_reports = 0;
    static void on_progress(uint64_t position, uint64_t) {
        if (position > write_total) ++verify_reports;
    }
    static bool stop() { return verify_reports >= 3; }
};
} // namespace

// The kernel's I/O contexts of one pass serve the next ones: a verify stopped with its reads under
// way, then whole runs on the same device, each pass hearing only of its own requests (a read of
// the stopped verify taken for one of the next pass would leave a block unread or read twice).
TEST(WipeLoopDevice, PassesAfterAStoppedVerifyReadAndWriteOnlyTheirOwnBlocks) {
    SKIP_UNLESS_LOOP_DEVICES();
    loop_fixture f;
    loop_device loop(f.image);
    ATTACH_OR_SKIP(loop);
    std::unique_ptr<disk_u> disk(disk_u::open(loop.path()));
    ASSERT_TRUE(disk);
    WProgramRandom random;
    WContainer c;
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[A]\r\nwrite = 0x5A\r\nverify = previous\r\n"
                       "[B]\r\nwrite = 0xA5\r\nverify = previous\r\nwrite = 0x3C\r\nverify = previous\r\n";
    ASSERT_TRUE(c.parse(text.data(), text.size(), &random));
    const uint64_t count = IMAGE_BYTES / 512;
    io_hook_script script({}, IO_ABORT);

    verify_stopper::write_total = count;
    verify_stopper::verify_reports = 0;
    wipe_progress_hook_fn previous_progress = set_wipe_progress_hook(&verify_stopper::on_progress);
    wipe_cancel_hook_fn previous_cancel = set_wipe_cancel_hook(&verify_stopper::stop);
    da_algorithm_wipe stopped(disk.get(), c.findAlgorithm(1));
    EXPECT_FALSE(stopped.run(0, count));
    set_wipe_cancel_hook(previous_cancel);
    set_wipe_progress_hook(previous_progress);
    EXPECT_EQ(stopped.outcome(), wipe_outcome::cancelled);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        da_algorithm_wipe w(disk.get(), c.findAlgorithm(2));
        ASSERT_TRUE(w.run(0, count));
        EXPECT_EQ(w.outcome(), wipe_outcome::done);
        EXPECT_EQ(w.counts().mismatched, 0u);
        EXPECT_TRUE(script.asked.empty());
        EXPECT_EQ(loop_fixture::dump(loop.path(), 0, count), "3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c 3c\n");
    }
}
