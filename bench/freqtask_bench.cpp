// One job of the counter's high-resolution transform: the peak bin of a
// 4096-point block padded to 4096 × 2^i points, for i = 1, 5 and 9. Reported
// as a share of one block's real time at 48000 Hz (share_of_block: 1 means
// the job takes as long as the block lasts; above 1 some blocks are skipped,
// which the counter allows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "instruments/FreqTask.h"

namespace {

void PaddedPeakJob(benchmark::State& state)
{
    const std::int32_t n = 4096;
    const std::int32_t factor = std::int32_t(1) << state.range(0);
    std::vector<double> x(n);
    for (std::int32_t j = 0; j < n; ++j)
        x[std::size_t(j)] = 16383 * std::sin(2 * M_PI * 1000.123 * j / 48000);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PaddedPeakBin(x.data(), n, factor));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double block = double(n) / 48000;
    state.counters["share_of_block"] = seconds / double(state.iterations()) / block;
}

}  // namespace

BENCHMARK(PaddedPeakJob)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);
