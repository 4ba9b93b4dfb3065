// A test double for the data syncs a program asks of the kernel, loaded in front of the C library
// with LD_PRELOAD: fdatasync and fsync are counted across both, and those the environment names
// answer EIO, as the kernel answers a sync whose write-back failed. The sync itself still runs, so
// the bytes on the image are what they would be; only the answer changes.
//
//   WIPER_TEST_SYNC_COUNT  a file that gets one line per call, its number (from 1)
//   WIPER_TEST_SYNC_FAIL   N: call N fails; N-: call N and every later one fail
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

using sync_fn = int (*)(int);

std::atomic<unsigned long> failing_sync_calls{0};

// Counts the call and answers whether it is one that fails.
bool failing_sync_fails() {
    const unsigned long call = ++failing_sync_calls;
    if (const char* log = std::getenv("WIPER_TEST_SYNC_COUNT"); log && *log) {
        if (FILE* out = std::fopen(log, "a")) {
            std::fprintf(out, "%lu\n", call);
            std::fclose(out);
        }
    }
    const char* fail = std::getenv("WIPER_TEST_SYNC_FAIL");
    if (!fail || !*fail) return false;
    char* end = nullptr;
    const unsigned long first = std::strtoul(fail, &end, 10);
    return end && *end == '-' ? call >= first : call == first;
}

int failing_sync_answer(sync_fn real, int fd) {
    const int result = real ? real(fd) : -1;
    if (failing_sync_fails()) {
        errno = EIO;
        return -1;
    }
    return result;
}

} // namespace

extern "C" int fdatasync(int fd) {
    static sync_fn real = reinterpret_cast<sync_fn>(dlsym(RTLD_NEXT, "fdatasync"));
    return failing_sync_answer(real, fd);
}

extern "C" int fsync(int fd) {
    static sync_fn real = reinterpret_cast<sync_fn>(dlsym(RTLD_NEXT, "fsync"));
    return failing_sync_answer(real, fd);
}
