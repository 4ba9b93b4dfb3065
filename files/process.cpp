/*
 * Finds the program's own path through procfs and fills buffers with random bytes. The 16-bit path
 * is built from the 8-bit one on first use. Random requests go to getrandom, then /dev/urandom,
 * and last to rand().
 */
#include "files/process.h"

#include <new>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <unistd.h>

#include "files/codepage.h"

const char* executable_path() {
    static char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator; the byte held back from its size leaves room for this one.
    path[n < 0 ? 0 : n] = 0;
    return path;
}

const char16_t* executable_path_wide() {
    static const char16_t* wide = []() -> const char16_t* {
        const char* path = executable_path();
        size_t n = 0;
        while (path[n]) ++n;
        auto* out = new (std::nothrow) char16_t[n + 1];
        if (!out) return u""; // no memory at start-up: no path, and no archive beside it
        for (size_t i = 0; i < n; ++i) {
            auto byte = uint8_t(path[i]);
            // Byte 0xE9 becomes 0xF8E9. Without the uint8_t cast, a signed char would be negative
            // and fail the 0x80 test.
            out[i] = byte >= 0x80 ? char16_t(0xF800 + byte) : char16_t(byte);
        }
        out[n] = 0;
        return out;
    }();
    return wide;
}

namespace {

bool fill_from_kernel(uint8_t* out, size_t length) {
    // getrandom draws from the same pool as /dev/urandom without needing the device node, which a
    // minimal boot environment may lack.
    size_t done = 0;
    while (done < length) {
        ssize_t n = getrandom(out + done, length - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes already drawn stay counted in done, so the device supplies only the rest.
            break;
        }
        done += size_t(n);
    }
    if (done == length) return true;

    // Opened once and never closed; a failed open is remembered too, not retried.
    static int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (done < length) {
        ssize_t n = read(fd, out + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file counts as failure, or the loop would spin.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

void random_bytes(void* buffer, size_t length) {
    auto* out = static_cast<uint8_t*>(buffer);
    if (length == 0 || fill_from_kernel(out, length)) return;
    static std::once_flag warned;
    std::call_once(warned, [] {
        std::fprintf(stderr, "no random device: random data comes from the C library's generator\n");
        std::srand(unsigned(std::time(nullptr)));
    });
    // Starts again at 0, overwriting whatever the kernel had delivered.
    for (size_t i = 0; i < length; ++i) out[i] = uint8_t(std::rand());
}
