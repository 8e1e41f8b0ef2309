// The simulated input source: one block of 65536 stereo frames at 44100 Hz,
// read through the reader's left and right accessors as the buffer loader
// reads them, against the block's real-time budget (65536 / 44100 s, about
// 1.49 s). The counter "RealTime" says how many blocks fit into that budget:
// below 1 the source is slower than the sound it stands for.
//
// The square wave at 10 Hz needs 1000 harmonics per sample. Its first block
// after a change estimates every sum (falling back to the direct sum only
// where an integer depends on it); later blocks reuse the sums, since every
// block starts again at sample 0.
#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "engine/RecorderSimulated.h"
#include "generator/GenData.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int Frames = 65536;
constexpr int Rate = 44100;
constexpr double BudgetSeconds = static_cast<double>(Frames) / Rate;

void ReportBudget(benchmark::State& state)
{
    state.counters["RealTime"] = benchmark::Counter(BudgetSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * Frames);
}

// Settings for both channels; with `errors` every error term is on.
void Configure(std::int32_t wave, extended frequency, bool errors)
{
    DatiGeneratore.FreqCampGen = Rate;
    DatiGeneratore.OutDepth16 = true;
    SetSampleFormatBits(16);
    MonteCarloSettings = TMonteCarloSettings{};
    MonteCarloSettings.WaveFormA = MonteCarloSettings.WaveFormB = wave;
    MonteCarloSettings.FreqA = MonteCarloSettings.FreqB = frequency;
    MonteCarloSettings.LevelA = MonteCarloSettings.LevelB = 0.5L * MaxSampleValue;
    MonteCarloSettings.Phase = 90;
    if (errors) {
        const extended values[MonteCarloTermCount] = {1, 0.001L, 0.01L, 0.01L, 2, 2, 2};
        for (int t = 0; t < MonteCarloTermCount; ++t)
            UpdateTerm(MonteCarloSettings, t, values[t]);
    }
    PublishMonteCarloSettings();
}

std::unique_ptr<RecorderSMC16> MakeReader()
{
    // Device 1 is never opened here: the accessors need no device.
    return std::make_unique<RecorderSMC16>(Frames, Rate, 2, 16, 1);
}

// One block as the loader fetches it: the left channel, then the right.
void ReadBlock(RecorderSMC16& r, int buffer, std::vector<std::int32_t>& out)
{
    const std::uint8_t* data = r.BufferData(buffer);
    for (int i = 0; i < Frames; ++i)
        out[i] = r.LeftSample(data, i);
    for (int i = 0; i < Frames; ++i)
        out[Frames + i] = r.RightSample(data, i);
}

void BM_SineBlock(benchmark::State& state)
{
    Configure(SimSine, 1000, state.range(0) != 0);
    auto r = MakeReader();
    std::vector<std::int32_t> block(2 * Frames);
    int buffer = 0;
    for (auto _ : state) {
        ReadBlock(*r, buffer, block);
        buffer = (buffer + 1) % Recorder::HeaderCount;
        benchmark::DoNotOptimize(block.data());
    }
    ReportBudget(state);
}
BENCHMARK(BM_SineBlock)->Arg(0)->Arg(1)->ArgName("errors")->Unit(benchmark::kMillisecond);

// The first block after the square's settings change: every sum is new.
void BM_SquareFirstBlock(benchmark::State& state)
{
    Configure(SimSquare, 10, state.range(0) != 0);
    std::vector<std::int32_t> block(2 * Frames);
    int direct = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto r = MakeReader();
        state.ResumeTiming();
        ReadBlock(*r, 0, block);
        benchmark::DoNotOptimize(block.data());
        state.PauseTiming();
        direct += r->SquareLeft.ExactCount() + r->SquareRight.ExactCount();
        r.reset();
        state.ResumeTiming();
    }
    ReportBudget(state);
    state.counters["DirectSums"] = benchmark::Counter(direct, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SquareFirstBlock)->Arg(0)->Arg(1)->ArgName("errors")->Unit(benchmark::kMillisecond)->Iterations(3);

// The blocks after it, with the sums of the first.
void BM_SquareSteadyBlock(benchmark::State& state)
{
    Configure(SimSquare, 10, state.range(0) != 0);
    auto r = MakeReader();
    std::vector<std::int32_t> block(2 * Frames);
    ReadBlock(*r, 0, block);
    int buffer = 1;
    for (auto _ : state) {
        ReadBlock(*r, buffer, block);
        buffer = (buffer + 1) % Recorder::HeaderCount;
        benchmark::DoNotOptimize(block.data());
    }
    ReportBudget(state);
}
BENCHMARK(BM_SquareSteadyBlock)->Arg(0)->Arg(1)->ArgName("errors")->Unit(benchmark::kMillisecond);

}  // namespace
