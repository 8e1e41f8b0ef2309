// One job of the counter's high-resolution transform: the peak bin of a
// 4096-point block padded to 4096 × 2^i points, for i = 1, 5 and 9. Reported
// as a share of one block's real time at 48000 Hz (share_of_block: 1 means
// the job takes as long as the block lasts; above 1 some blocks are skipped,
// which the counter allows), and against the engine's transform of the same
// padded size (ratio_to_engine: the job should be no slower). The
// preparation at 2^21 points runs on the GUI thread: its time is how long a
// choice of the resolution list holds the window (goal: under 5 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/Fft.h"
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
    const double perJob = seconds / double(state.iterations());
    state.counters["share_of_block"] = perJob / block;

    // The engine's transform of the padded size, input restored each time.
    const int padded = n * factor;
    Fft engine(padded, 48000, padded, 0, 1, 0, 0.0f, 0.0f, nullptr);
    for (std::int32_t j = 0; j < padded; ++j)
        engine.PutSample(j, j < n ? x[std::size_t(j)] : 0.0);
    const std::vector<ComplexBin> loaded(engine.Spectrum, engine.Spectrum + padded);
    double engineSeconds = 0;
    const int repeats = 3;
    for (int r = 0; r < repeats; ++r) {
        std::copy(loaded.begin(), loaded.end(), engine.Spectrum);
        const auto start = std::chrono::steady_clock::now();
        engine.Transform(false, false);
        engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ratio_to_engine"] = perJob / (engineSeconds / repeats);
}

void PrepareAtTwoToTheTwentyOne(benchmark::State& state)
{
    for (auto _ : state) {
        FreqTask task;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(task.Prepare(4096, 512));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

BENCHMARK(PaddedPeakJob)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(PrepareAtTwoToTheTwentyOne)->UseManualTime()->Unit(benchmark::kMillisecond);
