// A test double loaded into fs-driver with LD_PRELOAD: the writes of one image file meet what a
// plain file's writes may meet on a busy or full machine, chosen by the test, at a write it chose
// (counted, not timed). Everything else passes through unchanged.
//
//   WIPER_TEST_WRITE_IMAGE  the image file's full path
//   WIPER_TEST_WRITE_LOG    a file that gets a line per write call to the image ("OFFSET LENGTH")
//   WIPER_TEST_WRITE_WAY    what the writes meet, from the write call numbered WIPER_TEST_WRITE_AT
//                           (1 for the first) on:
//                             short   each call writes only part of what it is given (a length
//                                     that is no multiple of a sector)
//                             eintr   each call is interrupted before it writes anything, once
//                             eagain  that call answers EAGAIN, once
//                             enospc  that call writes a part and the next call answers ENOSPC;
//                                     the file has no room from then on
//                             enospc_once  the same, and the room is back after that one call
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/preload_fd.h"

namespace {

using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);

pwrite_fn real_pwrite() {
    static pwrite_fn real = reinterpret_cast<pwrite_fn>(dlsym(RTLD_NEXT, "pwrite"));
    return real;
}

bool is_the_image(int fd) {
    return preload_fd_is_named_file(fd, "WIPER_TEST_WRITE_IMAGE");
}

std::atomic<unsigned long> calls{0};
// The call that met an interruption, so that the same request's retry goes through.
std::atomic<unsigned long> interrupted{0};
// enospc: the call after a partial write answers ENOSPC; the rest too unless once.
std::atomic<bool> full{false};
std::atomic<unsigned long> full_from{0};

void log_call(off_t offset, size_t length) {
    const char* log = getenv("WIPER_TEST_WRITE_LOG");
    if (!log) return;
    if (FILE* f = fopen(log, "a")) {
        fprintf(f, "%lld %zu\n", (long long)offset, length);
        fclose(f);
    }
}

// A part of length that is no multiple of a sector, and never the whole.
size_t part_of(size_t length) {
    if (length <= 1) return 0;
    const size_t part = length / 2 + 100;
    return part < length ? part : length - 1;
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset) {
    if (!is_the_image(fd)) return real_pwrite()(fd, buffer, length, offset);
    const unsigned long call = ++calls;
    log_call(offset, length);
    const char* way = getenv("WIPER_TEST_WRITE_WAY");
    const char* at_text = getenv("WIPER_TEST_WRITE_AT");
    const unsigned long at = at_text ? strtoul(at_text, nullptr, 10) : 1;
    if (!way || call < at) return real_pwrite()(fd, buffer, length, offset);
    if (strcmp(way, "short") == 0) {
        const size_t part = part_of(length);
        return part ? real_pwrite()(fd, buffer, part, offset) : real_pwrite()(fd, buffer, length, offset);
    }
    if (strcmp(way, "eintr") == 0) {
        if (interrupted.load() != call - 1 || call == at) {
            interrupted = call;
            errno = EINTR;
            return -1;
        }
        return real_pwrite()(fd, buffer, length, offset);
    }
    if (strcmp(way, "eagain") == 0) {
        if (call == at) {
            errno = EAGAIN;
            return -1;
        }
        return real_pwrite()(fd, buffer, length, offset);
    }
    const bool once = strcmp(way, "enospc_once") == 0;
    if (strcmp(way, "enospc") == 0 || once) {
        if (call == at) {
            // Room for a part of it only.
            full = true;
            full_from = call;
            const size_t part = part_of(length);
            if (part) return real_pwrite()(fd, buffer, part, offset);
        }
        if (full.load() && (!once || call == full_from.load() + 1)) {
            errno = ENOSPC;
            return -1;
        }
        return real_pwrite()(fd, buffer, length, offset);
    }
    return real_pwrite()(fd, buffer, length, offset);
}
