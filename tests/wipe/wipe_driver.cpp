// Runs one wipe algorithm over a device or image through the wipe engine, for the benchmark and
// for trying things by hand (not part of the program):
//
//   wipe-driver [--ignore-errors] DEVICE 'write = 0x00|verify = previous' [FIRST COUNT]
//
// Pass lines are separated by '|'. Prints the outcome, the sectors in the range, the seconds in
// all and the seconds of each repetition (a flush ends each write repetition). FIRST and COUNT are
// whole numbers (decimal or 0x hexadecimal), COUNT is not 0 and the range lies on the disk:
// anything else is a usage error and nothing is written; so is a pass line without a pattern
// ('write = ', which an algorithm file would read as the zero byte, is here a word left out).
// --help prints the usage. --ignore-errors answers "ignore all" to the first sector that fails (the
// run goes on past every bad sector, as a user who answered so), where it is aborted otherwise.
// Exit status: 0 done (with --ignore-errors also done with sectors skipped), 1 the wipe did not end well
// (why, when the disk said it, on the error stream) or the device cannot be opened, 64 a bad command line.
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
#include "tests/support/driver_command_line.h"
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

constexpr driver_usage usage{
    "wipe-driver", "usage: wipe-driver [--ignore-errors] DEVICE 'pass lines separated by |' [FIRST COUNT]\n",
    64};

int ignore_every_error(uint32_t, int, uint64_t) {
    return IO_IGNORE_ALL;
}

// The algorithm the pass lines make, read before the device is opened: a line without a pattern
// ("write = ", which a file reads as the zero byte) is a word left out, as is an empty line between
// two '|'.
bool read_passes(const std::string& passes, WContainer& container, WRandom* random, std::string& why) {
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[cli]\r\n";
    size_t start = 0;
    for (;;) {
        const size_t bar = passes.find('|', start);
        const std::string line =
            passes.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const size_t equals = line.find('=');
        if (line.find_first_not_of(' ') == std::string::npos ||
            (equals != std::string::npos && line.find_first_not_of(' ', equals + 1) == std::string::npos)) {
            why = "the pass line '" + line + "' names no pattern";
            return false;
        }
        text += line + "\r\n";
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (!container.parse(text.data(), text.size(), random) || !container.findAlgorithm(1)) {
        why = "the pass lines do not read as an algorithm";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const driver_command_line words(usage, argc, argv, 1, {{"--ignore-errors", false}}, {2, 4, true});
    const bool ignore_errors = words.has("--ignore-errors");
    if (ignore_errors) set_io_error_hook(ignore_every_error);
    const std::vector<std::string>& operands = words.operands();
    if (operands.size() == 3) words.refuse("FIRST and COUNT go together");
    if (operands[0].empty()) words.refuse("DEVICE is empty");
    uint64_t first = 0, count = 0;
    if (operands.size() == 4 &&
        !(driver_number(operands[2].c_str(), first) && driver_number(operands[3].c_str(), count)))
        words.refuse("FIRST and COUNT are whole numbers (decimal or 0x hexadecimal)");
    WProgramRandom random;
    WContainer container;
    std::string why;
    if (!read_passes(operands[1], container, &random, why)) words.refuse(why);
    const std::string& device = operands[0];
    std::unique_ptr<disk_u> disk(disk_u::open(device, &why));
    if (!disk) {
        // Under the driver's own name, with the part of the way refused and why.
        std::fprintf(stderr, "wipe-driver: cannot open %s: %s\n", device.c_str(), why.c_str());
        return 1;
    }
    if (operands.size() == 2) count = disk->sectorCount();
    if (first > disk->sectorCount() || count > disk->sectorCount() - first)
        words.refuse(std::to_string(count) + " sectors from sector " + std::to_string(first) +
                     " are not all on " + device + ", which has " + std::to_string(disk->sectorCount()) +
                     " sectors");
    // An empty range would wipe nothing and end as a run that failed: it is a word written wrong.
    if (operands.size() == 4 && count == 0) words.refuse("COUNT is at least 1 (no sector would be wiped)");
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
                  (::access(device.c_str(), W_OK) != 0 ? std::strerror(errno) : "the device is read-only") +
                  ")";
        if (!why.empty()) std::fprintf(stderr, "wipe-driver: the run was aborted: %s\n", why.c_str());
    }
    const bool skips_allowed = ignore_errors && wipe.outcome() == wipe_outcome::done_with_skips;
    return ok && (wipe.outcome() == wipe_outcome::done || skips_allowed) ? 0 : 1;
}
