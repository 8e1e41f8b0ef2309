// The impedance meter's LMS evaluation against the real-time budget: one
// 8192-sample block at 81920 Hz (100 ms of signal) through the part-voltage
// quadrature filter and the LMS solution (the current's quadrature filter
// and the two-weight adaptation). block_share is the part of the block's
// duration this takes (goal: under 0.05).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "impedance/Hilbert.h"
#include "impedance/Lms.h"

namespace {

void BM_LmsBlock(benchmark::State& state)
{
    constexpr int kBlock = 8192;
    constexpr long double kRate = 81920.0L;
    constexpr int kIndex = 99;  // 1000 Hz
    const long double w = 2.0L * 3.14159265358979323846L * (kIndex + 1) / kBlock;
    std::vector<long double> current(kBlock), voltage(kBlock);
    for (int n = 0; n < kBlock; ++n) {
        current[n] = 20000.0L * std::cos(w * n);
        voltage[n] = 12000.0L * std::cos(w * n - 0.7L);
    }
    THilbert hilbertV(0, kBlock), hilbertI(0, kBlock);
    LmsFilterState filter;
    LmsResult result;
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hilbertV.Filter(voltage.data(), kBlock, kIndex, kRate, 2.0L);
        LmsBlock block{current.data(), hilbertV.InputCopy.data(), hilbertV.Output.data(), kBlock, kIndex, kRate,
                       0.3L, 1.01L, 1000.0L, 32767.0L};
        LmsSolve(hilbertI, block, filter, result);
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(result.R);
    }
    const double budget = kBlock / static_cast<double>(kRate);
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["budget_ms"] = budget * 1e3;
    state.counters["block_share"] = spent.count() / static_cast<double>(state.iterations()) / budget;
    state.counters["goal"] = 0.05;
}
BENCHMARK(BM_LmsBlock)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
