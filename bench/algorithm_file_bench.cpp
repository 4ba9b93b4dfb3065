// Reading algorithm files that an attacker or a careless editor could hand over: chains of
// inverses (each definition or pass inverting the one before) and many patterns with names that
// begin alike. Reading and making every pass's bytes must take time in proportion to the file.
//
//   cmake --build build --target algorithm_file_bench && build/bin/algorithm_file_bench [--benchmark_...]
//
// Google Benchmark's own options (--benchmark_filter=... and the rest, and --help) are taken; any
// other word is refused with the usage (exit status 2), as the test drivers refuse theirs.
#include <benchmark/benchmark.h>

#include "tests/support/driver_command_line.h"

#include <string>

#include "tests/wipe/algorithm_fixtures.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"

namespace {

class counting_random : public WRandom {
public:
    uint32_t next() override { return ++value_; }

private:
    uint32_t value_ = 0;
};

// A random root, so every inverse takes bytes drawn at run time.
std::string chained_random_passes(size_t size) {
    return chained_passes(size, "random, 512");
}

// Many names that share their first characters, each looked up by a short beginning.
std::string alike_names(size_t size) {
    std::string text = "[COMMON]\r\n[Names]\r\n";
    int n = 0;
    while (text.size() < size) {
        text += "aaaaaaaaaaaaaaaaaaaaaaaa" + std::to_string(n++) + " = 0x11\r\nwrite = aaaa\r\n";
    }
    return text;
}

template <std::string (*Make)(size_t)>
void read_and_expand(benchmark::State& state) {
    const std::string text = Make(size_t(state.range(0)));
    for (auto _ : state) {
        counting_random source;
        WContainer c;
        bool ok = c.parse(text.data(), text.size(), &source);
        size_t bytes = 0;
        for (const auto& pass : c.algorithms()[0]->passes())
            if (WPattern* p = pass->pattern()) bytes += p->bytes() ? size_t(p->size()) : 0;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(read_and_expand<chained_definitions>)->Arg(20 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(read_and_expand<chained_random_passes>)->Arg(20 << 10)->Arg(128 << 10)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(read_and_expand<alike_names>)->Arg(20 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The library takes its own options out of argv (and answers --help itself); what is left is
    // a mistake.
    benchmark::Initialize(&argc, argv);
    constexpr driver_usage usage{
        "algorithm_file_bench",
        "usage: algorithm_file_bench [--benchmark_filter=REGEX ...] (--help lists them)\n", 2};
    driver_command_line(usage, argc, argv, 1, {});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
