// Disks are opened for writing only when something is written to them. The witness is the kernel's:
// inotify reports IN_CLOSE_WRITE only when a descriptor that was open for writing is closed, and
// IN_CLOSE_NOWRITE for one that was open read-only. Events are queued when the close happens, so
// once a child process has been waited for, or a disk object destroyed, everything it did is there.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "disks/disk_u.h"
#include "files/catalogue.h"
#include "tests/disks/driver_run.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

// Watches files (image files, device nodes) for closes; what each one saw is read afterwards.
class close_watch {
public:
    close_watch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~close_watch() {
        if (fd_ >= 0) ::close(fd_);
    }
    close_watch(const close_watch&) = delete;
    close_watch& operator=(const close_watch&) = delete;

    bool usable() const { return fd_ >= 0; }
    // Index of the watched file in the answers of take().
    bool add(const std::string& path) {
        const int wd = inotify_add_watch(fd_, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
        if (wd < 0) return false;
        watches_.push_back(wd);
        return true;
    }
    // The events of each watched file since the last take, as counts of closes after writing and
    // closes without.
    struct closes {
        int after_writing = 0;
        int read_only = 0;
    };
    std::vector<closes> take() {
        std::vector<closes> seen(watches_.size());
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                for (size_t i = 0; i < watches_.size(); ++i) {
                    if (watches_[i] != event->wd) continue;
                    if (event->mask & IN_CLOSE_WRITE) ++seen[i].after_writing;
                    if (event->mask & IN_CLOSE_NOWRITE) ++seen[i].read_only;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int fd_;
    std::vector<int> watches_;
};

const char* algorithms = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n"
                         "[Check]\r\nwrite = 0x55\r\nverify = previous\r\n";

// Bytes that no wipe writes: every sector carries its own number.
std::string numbered_sectors(uint64_t sectors, int salt) {
    std::string bytes;
    for (uint64_t s = 0; s < sectors; ++s)
        bytes += std::string(512, char((s + uint64_t(salt)) | 1));
    return bytes;
}

} // namespace

// The disk driver in a child process: discovery leaves every disk unopened for writing, and a
// wipe of one disk opens that one alone, whatever else the run looks at.
TEST(write_open, only_the_disk_a_run_writes_is_ever_opened_for_writing) {
    struct driver_case {
        const char* name;
        std::string arguments; // ALG and QUERIES stand for the files of those names
        int written;              // the disk (1 or 2) opened for writing, 0 none
        int exit_status;
    };
    const std::vector<driver_case> cases = {
        {"list", "list", 0, 0},
        {"queries only", "run QUERIES", 0, 0},
        {"wipe of disk 1", "wipe --disk 1 --algorithm 1 --algorithms ALG", 1, 0},
        {"wipe with verify of disk 2", "wipe --disk 2 --algorithm 2 --algorithms ALG", 2, 0},
    };
    constexpr uint64_t sectors = 2048;
    for (const driver_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string images[2] = {dir / "one.img", dir / "two.img"};
        const std::string original[2] = {numbered_sectors(sectors, 0), numbered_sectors(sectors, 7)};
        for (int i = 0; i < 2; ++i)
            write_file(images[i], original[i]);
        write_file(dir / "ALG", algorithms);
        write_file(dir / "QUERIES", "query DA_DISK_COUNT\nquery DA_DISK_WRITABLE\n");
        const std::string root = dir / "root";
        ASSERT_TRUE(make_sysroot(root, plain_entry(images[0]) + " " + plain_entry(images[1])));

        close_watch watch;
        ASSERT_TRUE(watch.usable()) << "inotify: " << errno;
        ASSERT_TRUE(watch.add(images[0]) && watch.add(images[1]));
        std::string arguments = c.arguments;
        for (const char* name : {"ALG", "QUERIES"})
            if (size_t at = arguments.find(name); at != std::string::npos)
                arguments.replace(at, std::strlen(name), shell_quote(dir / name));
        int status = -1;
        const std::string out = run_da_driver(root, arguments, &status);
        EXPECT_EQ(status, c.exit_status) << out;
        const auto seen = watch.take();

        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("disk " + std::to_string(i + 1));
            EXPECT_GT(seen[i].read_only, 0) << "the disk was looked at, read-only";
            const bool chosen = c.written == i + 1;
            EXPECT_EQ(seen[i].after_writing, chosen ? 1 : 0)
                << (chosen ? "the chosen disk is opened for writing once" : "a disk nobody chose was opened for writing");
            const std::string now = read_file(images[i]);
            if (chosen) {
                EXPECT_NE(now, original[i]);
            } else {
                EXPECT_EQ(now, original[i]) << "a disk nobody chose changed";
            }
        }
    }
}

// The same on a loop device, where the device's read-only flag and the exclusive claim are in play.
TEST(write_open, a_loop_device_is_opened_for_writing_only_by_its_wipe) {
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "disk.img", other = dir / "other.img", root = dir / "root";
    write_file(image, numbered_sectors(4096, 0));
    const std::string untouched = numbered_sectors(2048, 3);
    write_file(other, untouched);
    write_file(dir / "alg.ini", algorithms);
    loop_device loop(image);
    ATTACH_OR_SKIP(loop);
    ASSERT_TRUE(make_sysroot(root, plain_entry(loop.path()) + " " + plain_entry(other)));

    close_watch watch;
    ASSERT_TRUE(watch.usable() && watch.add(loop.path()) && watch.add(other));
    int status = -1;
    std::string out = run_da_driver(root, "list", &status);
    EXPECT_EQ(status, 0) << out;
    auto seen = watch.take();
    EXPECT_GT(seen[0].read_only, 0);
    EXPECT_EQ(seen[0].after_writing, 0) << "listing opened the loop device for writing";
    EXPECT_EQ(seen[1].after_writing, 0);

    out = run_da_driver(root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"), &status);
    EXPECT_EQ(status, 0) << out;
    seen = watch.take();
    // At least once, not exactly: the node of a loop device is the machine's, and a losetup of
    // another program looking for a free device may open it for writing and close it again while the
    // wipe runs (inotify cannot tell whose close it saw; with losetup attaching and detaching beside
    // it, a third of the runs saw two closes). The image-file cases above count the driver's opens
    // exactly.
    EXPECT_GE(seen[0].after_writing, 1) << "the wiped device was not opened for writing";
    EXPECT_EQ(seen[1].after_writing, 0) << "the other disk was opened for writing";
    EXPECT_EQ(read_file(other), untouched);
    const std::string wiped = read_file(loop.path());
    EXPECT_EQ(wiped, std::string(wiped.size(), '\0'));
}

// A bad command line of the disk driver has an exit status of its own (64), apart from a wipe that
// failed (2), says what is wrong, and nothing is opened for writing.
TEST(write_open, a_bad_command_line_says_why_with_a_status_of_its_own_and_writes_nothing) {
    temp_dir dir;
    const std::string image = dir / "one.img", root = dir / "root";
    const std::string original = numbered_sectors(2048, 3);
    write_file(image, original);
    write_file(dir / "ALG", algorithms);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    const std::string alg = shell_quote(dir / "ALG");
    const struct {
        const char* name;
        std::string arguments;
        const char* said;
    } cases[] = {
        {"no command", "", "da-driver wipe --disk N"},
        {"an unknown command", "erase", "da-driver wipe --disk N"},
        {"the first algorithm is 1, not 0", "wipe --disk 1 --algorithm 0 --algorithms " + alg, "counts from 1"},
        {"no algorithm number", "wipe --disk 1 --algorithms " + alg, "--algorithm are needed"},
        {"an algorithm the file does not have", "wipe --disk 1 --algorithm 3 --algorithms " + alg,
         "no algorithm with that number"},
        {"no such disk", "wipe --disk 2 --algorithm 1 --algorithms " + alg, "no such disk"},
        {"an option without its value", "wipe --disk", "lacks its value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_watch watch;
        ASSERT_TRUE(watch.usable() && watch.add(image));
        int status = -1;
        const std::string out = run_da_driver(root, c.arguments + " 2>&1", &status);
        EXPECT_EQ(status, 64) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(watch.take()[0].after_writing, 0);
    }
    EXPECT_EQ(read_file(image), original);
}

namespace {

struct image_disk {
    temp_dir dir;
    std::string path = dir / "disk.img";
    std::unique_ptr<disk_u> disk;
    close_watch watch;

    explicit image_disk(uint64_t sectors = 64) {
        write_file(path, numbered_sectors(sectors, 0));
        disk.reset(disk_u::open(path));
        watch.add(path);
    }
};

} // namespace

TEST(write_open, an_image_is_found_writable_without_being_opened_for_writing) {
    image_disk d;
    ASSERT_TRUE(d.disk);
    EXPECT_TRUE(d.disk->writable()) << "our own file can be written";
    EXPECT_FALSE(d.disk->openedForWriting());
    std::vector<uint8_t> sector(512);
    uint64_t done = 0;
    ASSERT_TRUE(d.disk->io(DISK_READ, 3, sector.data(), 1, done));
    EXPECT_FALSE(d.disk->openedForWriting()) << "a read does not open the disk for writing";
    EXPECT_EQ(sector[0], 3 | 1);

    sector.assign(512, 0xAB);
    ASSERT_TRUE(d.disk->io(DISK_WRITE, 5, sector.data(), 1, done));
    EXPECT_TRUE(d.disk->openedForWriting());
    // Reads after the switch see what was written through the other descriptor.
    std::vector<uint8_t> back(512);
    ASSERT_TRUE(d.disk->io(DISK_READ, 5, back.data(), 1, done));
    EXPECT_EQ(back, sector);
    d.disk.reset();
    const auto seen = d.watch.take();
    EXPECT_EQ(seen[0].after_writing, 1);
    EXPECT_EQ(read_file(d.path).substr(5 * 512, 512), std::string(512, char(0xAB)));
}

TEST(write_open, the_first_writes_of_several_threads_at_once_open_the_disk_once) {
    constexpr int threads = 8;
    image_disk d(threads * 16);
    ASSERT_TRUE(d.disk);
    std::vector<std::thread> writers;
    std::vector<int> ok(threads, 0);
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            std::vector<uint8_t> block(16 * 512, uint8_t(0xC0 + t));
            uint64_t done = 0;
            ok[size_t(t)] = d.disk->io(DISK_WRITE, uint64_t(t) * 16, block.data(), 16, done) && done == 16;
        });
    for (auto& w : writers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(ok[size_t(t)]) << "writer " << t;
    d.disk.reset();
    EXPECT_EQ(d.watch.take()[0].after_writing, 1) << "exactly one descriptor was opened for writing";
    const std::string bytes = read_file(d.path);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(bytes.substr(size_t(t) * 16 * 512, 16 * 512), std::string(16 * 512, char(0xC0 + t)));
}

// When the disk cannot be opened for writing at the moment of the first write, that write fails at
// once with nothing written and the disk says why; the disk is still read as before.
TEST(write_open, a_disk_that_cannot_be_opened_for_writing_refuses_the_write_and_says_why) {
    // The words are the catalogue's, loaded as the program loads it.
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    struct refusal_case {
        const char* name;
        const char* change; // done to the image between discovery and the first write
        const char* reason; // part of the refusal
    };
    const std::vector<refusal_case> cases = {
        {"entry removed", "rm -f", "the disk is no longer there"},
        {"entry replaced", "replace", "names another device now"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        image_disk d;
        ASSERT_TRUE(d.disk);
        ASSERT_TRUE(d.disk->writable());
        EXPECT_TRUE(d.disk->stillThere());
        const std::string kept = d.dir / "kept.img";
        ASSERT_EQ(std::rename(d.path.c_str(), kept.c_str()), 0);
        if (std::string(c.change) == "replace") write_file(d.path, numbered_sectors(64, 9));
        // What the summary asks before the run: the disk found is no longer at its entry.
        EXPECT_FALSE(d.disk->stillThere());
        std::vector<uint8_t> sector(512, 0xEE);
        uint64_t done = 7;
        EXPECT_FALSE(d.disk->io(DISK_WRITE, 2, sector.data(), 1, done));
        EXPECT_EQ(done, 0u);
        EXPECT_FALSE(d.disk->openedForWriting());
        EXPECT_NE(d.disk->writeRefusal().find(c.reason), std::string::npos) << d.disk->writeRefusal();
        // Still readable through the descriptor discovery opened.
        ASSERT_TRUE(d.disk->io(DISK_READ, 2, sector.data(), 1, done));
        EXPECT_EQ(sector[0], 2 | 1);
        EXPECT_EQ(read_file(kept), numbered_sectors(64, 0)) << "the disk found was changed";
        if (std::string(c.change) == "replace") {
            EXPECT_EQ(read_file(d.path), numbered_sectors(64, 9)) << "what the entry names now was changed";
        }
        d.disk->begin_io_run();
        EXPECT_EQ(d.disk->writeRefusal(), "") << "a new run starts without an old refusal";
    }
}
