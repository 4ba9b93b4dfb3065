// A test double for the end-to-end wipes, loaded into the wiper with LD_PRELOAD: one image file
// becomes a disk that stores other bytes than it was given in one sector (reads of it come back
// with their first byte inverted), or a disk that holds its writes from a chosen sector on until
// the test lets them go, so that a user's cancel lands in the middle of a wipe however fast or busy
// the machine. Everything else passes through unchanged.
//
//   WIPER_TEST_BAD_IMAGE   the image file's full path
//   WIPER_TEST_BAD_SECTOR  the sector (512 bytes) whose reads are spoiled
//   WIPER_TEST_BAD_MARK    a file that gets one line per spoiled read (the test's proof that the
//                          sector was read back at all)
//   WIPER_TEST_HOLD_FROM   a sector: the first write to the image that reaches it, and every write
//                          to the image after that one, waits ...
//   WIPER_TEST_HOLD_UNTIL  ... until this file exists (the input script's screenshot, written once
//                          the user's answer has been taken)
//   WIPER_TEST_RATE_READS  a file that gets a line for every read of a disk's transfer-rate
//                          measurement (its 256 KiB blocks), from any image: "after" when the file
//                          WIPER_TEST_FIRST_WINDOW (the first window's screenshot) exists, else "before"
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/preload_fd.h"

namespace {

using pread_fn = ssize_t (*)(int, void*, size_t, off_t);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);

pread_fn real_pread() {
    static pread_fn real = reinterpret_cast<pread_fn>(dlsym(RTLD_NEXT, "pread"));
    return real;
}

pwrite_fn real_pwrite() {
    static pwrite_fn real = reinterpret_cast<pwrite_fn>(dlsym(RTLD_NEXT, "pwrite"));
    return real;
}

bool is_bad_image(int fd) {
    return preload_fd_is_named_file(fd, "WIPER_TEST_BAD_IMAGE");
}

void spoil(int fd, void* buffer, ssize_t got, off_t offset) {
    const char* sector = getenv("WIPER_TEST_BAD_SECTOR");
    if (got <= 0 || !sector) return;
    const off_t bad = off_t(strtoull(sector, nullptr, 10)) * 512;
    if (bad < offset || bad >= offset + got || !is_bad_image(fd)) return;
    static_cast<unsigned char*>(buffer)[bad - offset] ^= 0xFF;
    if (const char* mark = getenv("WIPER_TEST_BAD_MARK")) {
        if (FILE* f = fopen(mark, "a")) {
            fputs("spoiled\n", f);
            fclose(f);
        }
    }
}

} // namespace

// Both names of each call: the build may map the plain one onto the 64-bit one.
extern "C" ssize_t shim_pread(int, void*, size_t, off_t) __asm__("pread");
extern "C" ssize_t shim_pread64(int, void*, size_t, off_t) __asm__("pread64");
extern "C" ssize_t shim_pwrite(int, const void*, size_t, off_t) __asm__("pwrite");
extern "C" ssize_t shim_pwrite64(int, const void*, size_t, off_t) __asm__("pwrite64");

// The block a disk's transfer-rate measurement reads; nothing else of the wiper reads as much at once.
constexpr size_t RATE_BLOCK = 256 * 1024;

void log_rate_read() {
    const char* log = getenv("WIPER_TEST_RATE_READS");
    const char* window = getenv("WIPER_TEST_FIRST_WINDOW");
    if (!log || !window) return;
    if (FILE* f = fopen(log, "a")) {
        fputs(access(window, F_OK) == 0 ? "after\n" : "before\n", f);
        fclose(f);
    }
}

ssize_t shim_pread(int fd, void* buffer, size_t count, off_t offset) {
    if (count == RATE_BLOCK) log_rate_read();
    const ssize_t got = real_pread()(fd, buffer, count, offset);
    spoil(fd, buffer, got, offset);
    return got;
}

ssize_t shim_pread64(int fd, void* buffer, size_t count, off_t offset) {
    return shim_pread(fd, buffer, count, offset);
}

// Whether this write waits for the release: once one write reached the sector, all do.
bool held(int fd, size_t count, off_t offset) {
    static std::atomic<bool> holding{false};
    const char* from = getenv("WIPER_TEST_HOLD_FROM");
    if (!from || !getenv("WIPER_TEST_HOLD_UNTIL") || !is_bad_image(fd)) return false;
    const off_t first = off_t(strtoull(from, nullptr, 10)) * 512;
    if (offset + off_t(count) > first) holding = true;
    return holding.load();
}

ssize_t shim_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (held(fd, count, offset)) {
        // No limit here: a test whose release never comes ends the wiper itself.
        while (access(getenv("WIPER_TEST_HOLD_UNTIL"), F_OK) != 0)
            usleep(10000);
    }
    return real_pwrite()(fd, buffer, count, offset);
}

ssize_t shim_pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return shim_pwrite(fd, buffer, count, offset);
}
