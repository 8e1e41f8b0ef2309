// The quadrature reference filter against the real-time budget, and the
// generation of its centre-frequency tables, which runs once on first use
// (goal: at most 50 ms).
//
// BM_HilbertFilter runs 65536 samples through one filter: on the all-pass
// path at 81920 Hz as eight 8192-sample blocks, on the quarter-period delay
// at 48000 Hz as one block. The impedance meter runs two filters per captured
// block; two_filter_share is the part of the 65536 samples' duration that
// two filters take (1.0 = the whole time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "impedance/Hilbert.h"

namespace {

constexpr int kSamples = 65536;

void BM_HilbertFilter(benchmark::State& state)
{
    const bool allPass = state.range(0) == 1;
    const long double fs = allPass ? 81920.0L : 48000.0L;
    const int block = allPass ? 8192 : kSamples;
    std::vector<long double> x(kSamples);
    for (int n = 0; n < kSamples; ++n)
        x[n] = std::sin(0.01L * n);
    THilbert filter(block / 100, block);
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < kSamples / block; ++b)
            filter.Filter(x.data() + b * block, block, 99, fs, 2.0L);
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(filter.Output[block - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.SetLabel(allPass ? "all-pass, 81920 Hz" : "quarter-period delay, 48000 Hz");
    const double budget = kSamples / static_cast<double>(fs);
    state.counters["budget_ms"] = budget * 1e3;
    state.counters["two_filter_share"] = 2.0 * spent.count() / static_cast<double>(state.iterations()) / budget;
}
BENCHMARK(BM_HilbertFilter)->Arg(1)->Arg(0)->ArgName("allpass")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateCentreFrequencyTables(benchmark::State& state)
{
    auto tables = std::make_unique<HilbertTables>();
    for (auto _ : state) {
        GenerateCentreFrequencyTables(*tables);
        benchmark::DoNotOptimize(tables->Fc44100[1000]);
    }
    state.counters["goal_ms"] = 50.0;
}
BENCHMARK(BM_GenerateCentreFrequencyTables)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
