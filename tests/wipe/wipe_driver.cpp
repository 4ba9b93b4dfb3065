// Runs one wipe algorithm over a device or image through the wipe engine, for the benchmark and
// for trying things by hand (not part of the program):
//
//   wipe-driver DEVICE 'write = 0x00|verify = previous' [FIRST COUNT]
//
// Pass lines are separated by '|'. Prints the outcome, the sectors in the range, the seconds in
// all and the seconds of each repetition (a flush ends each write repetition). FIRST and COUNT are
// whole numbers (decimal or 0x hexadecimal) and the range lies on the disk: anything else is a
// usage error and nothing is written. Exit status: 0 done, 1 the wipe did not end well (why, when
// the disk said it, on the error stream) or the device cannot be opened, 64 a bad command line.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "disks/disk_u.h"
#include "tests/support/driver_args.h"
#include "wipe/da_wipe.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_hooks.h"

namespace {

// Time at the end of each repetition: progress reports a range's end with a position that is a
// whole multiple of the range.
std::chrono::steady_clock::time_point started;
uint64_t range_sectors = 0;
std::string pass_seconds;

void on_progress(uint64_t position, uint64_t) {
    if (range_sectors == 0 || position % range_sectors != 0) return;
    static auto last = started;
    auto now = std::chrono::steady_clock::now();
    char piece[32];
    std::snprintf(piece, sizeof piece, " %.3f", std::chrono::duration<double>(now - last).count());
    pass_seconds += piece;
    last = now;
}

constexpr int BAD_USAGE = 64;

int usage(const char* why) {
    if (why) std::fprintf(stderr, "wipe-driver: %s\n", why);
    std::fprintf(stderr, "usage: wipe-driver DEVICE 'pass lines separated by |' [FIRST COUNT]\n");
    return BAD_USAGE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return usage(nullptr);
    uint64_t first = 0, count = 0;
    if (argc == 5 && !(driver_number(argv[3], first) && driver_number(argv[4], count)))
        return usage("FIRST and COUNT are whole numbers (decimal or 0x hexadecimal)");
    std::unique_ptr<disk_u> disk(disk_u::open(argv[1]));
    if (!disk) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[cli]\r\n";
    for (const char* c = argv[2]; *c; ++c)
        text += *c == '|' ? std::string("\r\n") : std::string(1, *c);
    WProgramRandom random;
    WContainer container;
    if (!container.parse(text.data(), text.size(), &random) || !container.findAlgorithm(1)) {
        std::fprintf(stderr, "the algorithm does not read\n");
        return 1;
    }
    if (argc == 3) count = disk->sectorCount();
    if (first > disk->sectorCount() || count > disk->sectorCount() - first) {
        std::fprintf(stderr, "wipe-driver: %llu sectors from sector %llu are not all on %s, which has %llu sectors\n",
                     (unsigned long long)count, (unsigned long long)first, argv[1],
                     (unsigned long long)disk->sectorCount());
        return usage(nullptr);
    }
    da_algorithm_wipe wipe(disk.get(), container.findAlgorithm(1));
    range_sectors = count;
    set_wipe_progress_hook(on_progress);
    auto start = std::chrono::steady_clock::now();
    started = start;
    bool ok = wipe.run(first, count);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    static const char* names[] = {
        "not_run", "done",    "done_with_skips", "done_unverified", "done_with_mismatches",
        "refused", "aborted", "cancelled"};
    std::printf("outcome %s sectors %llu sector_size %u seconds %.3f passes%s\n", names[int(wipe.outcome())],
                (unsigned long long)count, disk->sectorSize(), seconds, pass_seconds.c_str());
    if (!ok || wipe.outcome() != wipe_outcome::done) {
        // A disk found not writable (the entry's rights, a read-only device) is never opened for
        // writing, so it holds no refusal of its own: said from what turned it down.
        std::string why = disk->writeRefusal();
        if (why.empty() && !disk->writable())
            why = std::string("the disk cannot be written (") +
                  (::access(argv[1], W_OK) != 0 ? std::strerror(errno) : "the device is read-only") + ")";
        if (!why.empty()) std::fprintf(stderr, "wipe-driver: the run was aborted: %s\n", why.c_str());
    }
    return ok && wipe.outcome() == wipe_outcome::done ? 0 : 1;
}
