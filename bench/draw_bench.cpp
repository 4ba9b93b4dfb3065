// Full-screen drawing of the image contexts at 16, 24 and 32 bits against plain memory operations of
// the same bytes, measured in one run so that the ratios hold on a busy machine:
//   fill   a 1024x768 fillRegion      against memset of the image's bytes
//   copy   a 1024x768 drawImage       against memcpy of the image's bytes
//   blend  a 1024x768 blendRectangle  against memset (a blend reads and writes every pixel)
//
//   cmake --build build --target draw_bench && build/bin/draw_bench [ROUNDS]
//
// ROUNDS (1 to 1000, default 5) is read whole; --help prints the usage, and any other word is
// refused with it (exit status 2), as the test drivers' command lines are read.
#include "gr/context.h"
#include "gr/image.h"
#include "gr/region.h"
#include "tests/support/driver_args.h"
#include "tests/support/driver_command_line.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int width = 1024, height = 768;

// Seconds a call of `work` takes, the best of `rounds` runs of `inner` calls.
template <class F> double best_seconds(int rounds, int inner, F&& work) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < inner; ++i)
            work(i);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / inner);
    }
    return best;
}

// Keeps the compiler from dropping memory operations whose results nobody reads.
void touch(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

} // namespace

int main(int argc, char** argv) {
    constexpr driver_usage usage{"draw_bench", "usage: draw_bench [ROUNDS]   (1 to 1000, default 5)\n", 2};
    const driver_command_line words(usage, argc, argv, 1, {}, {0, 1});
    uint64_t rounds_given = 5;
    if (!words.operands().empty() && (!driver_number(words.operands()[0].c_str(), rounds_given) ||
                                      rounds_given < 1 || rounds_given > 1000))
        words.refuse("ROUNDS is a whole number from 1 to 1000, not '" + words.operands()[0] + "'");
    const int rounds = int(rounds_given);
    const int inner = 20;
    std::printf("%-6s %5s %12s %12s %8s\n", "what", "bits", "per second", "memory op/s", "ratio");
    for (int bits : {16, 24, 32}) {
        if (!GrSetImageFormat(bits)) {
            std::printf("format %d refused\n", bits);
            return 1;
        }
        GrImage target, source;
        if (!target.create(width, height, 0) || !source.create(width, height, 0)) return 1;
        std::unique_ptr<GrContextI> context(target.createContext());
        if (!context) return 1;
        const std::size_t bytes = target.rowBytes() * height;
        std::vector<uint8_t> plain(bytes), other(bytes, 1);
        const GrRegion screen(GrRect{0, 0, width, height});
        const GrRect rect{0, 0, width, height};

        const double mem_fill = best_seconds(rounds, inner, [&](int i) {
            std::memset(plain.data(), i, bytes);
            touch(plain.data());
        });
        const double mem_copy = best_seconds(rounds, inner, [&](int i) {
            std::memcpy(i % 2 ? plain.data() : other.data(), i % 2 ? other.data() : plain.data(), bytes);
            touch(plain.data());
        });
        const double fill = best_seconds(rounds, inner, [&](int i) {
            context->setForeground(0x102030u * uint32_t(i + 1));
            context->fillRegion(screen);
        });
        const double copy = best_seconds(rounds, inner, [&](int) { context->drawImage(rect, source, 0, 0); });
        const double blend = best_seconds(rounds, inner, [&](int i) {
            context->setForeground(0x405060u + uint32_t(i));
            context->blendRectangle(screen, 128);
        });
        auto row = [&](const char* what, double seconds, double memory) {
            std::printf("%-6s %5d %12.0f %12.0f %8.2f\n", what, bits, 1 / seconds, 1 / memory, memory / seconds);
        };
        row("fill", fill, mem_fill);
        row("copy", copy, mem_copy);
        row("blend", blend, mem_fill);
    }
    return 0;
}
