// Synthesis of one block of 65536 stereo frames at 44100 Hz, against the
// block's real-time budget (65536 / 44100 s, about 1.49 s). The counter
// "RealTime" says how many blocks fit into that budget: below 1 the block is
// synthesised slower than it plays.
#include "generator/GenData.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Math.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int Frames = 65536;
constexpr int Rate = 44100;
constexpr double BudgetSeconds = static_cast<double>(Frames) / Rate;
constexpr extended TwoPi = 2 * std::numbers::pi_v<long double>;
constexpr extended Level = 10000;
constexpr extended PhaseRight = TwoPi / 4;  // right channel a quarter period ahead

void ReportBudget(benchmark::State& state)
{
    state.counters["RealTime"] =
        benchmark::Counter(BudgetSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * Frames);
}

std::unique_ptr<WaveSynth> MakeSynth()
{
    DatiGeneratore.FreqCampGen = Rate;
    DatiGeneratore.OutDepth16 = true;
    return std::make_unique<WaveSynth>();
}

void BM_SineBlock(benchmark::State& state)
{
    std::vector<std::int32_t> block(2 * Frames);
    const extended step = TwoPi * 1000 / Rate;
    for (auto _ : state) {
        for (int i = 0; i < Frames; ++i) {
            block[2 * i] = TruncSat<std::int32_t>(std::sin(i * step) * Level);
            block[2 * i + 1] = TruncSat<std::int32_t>(std::sin(i * step + PhaseRight) * Level);
        }
        benchmark::DoNotOptimize(block.data());
    }
    ReportBudget(state);
}
BENCHMARK(BM_SineBlock)->Unit(benchmark::kMillisecond);

// 10 Hz: 1102 odd harmonics lie below 22050 Hz, the sum takes its 1000.
const extended SquareStep = TwoPi * 10 / Rate;
const int SquareCount = WaveSynth::SquareHarmonicCount(Rate, 10);

void BM_SquareBlockDirect(benchmark::State& state)
{
    auto synth = MakeSynth();
    std::vector<std::int32_t> block(2 * Frames);
    for (auto _ : state) {
        for (int i = 0; i < Frames; ++i) {
            block[2 * i] = TruncSat<std::int32_t>(synth->OddHarmonicSum(SquareCount, i * SquareStep) * Level);
            block[2 * i + 1] = TruncSat<std::int32_t>(
                synth->OddHarmonicSum(SquareCount, i * SquareStep + PhaseRight) * Level);
        }
        benchmark::DoNotOptimize(block.data());
    }
    ReportBudget(state);
}
BENCHMARK(BM_SquareBlockDirect)->Unit(benchmark::kMillisecond)->Iterations(1);

// A source whose every block starts again at sample 0 (the simulated input)
// computes the sums once and then reads them back: the same values, so the
// same samples. This is the steady block after the first.
void BM_SquareBlockPrecomputed(benchmark::State& state)
{
    auto synth = MakeSynth();
    OddHarmonicBlock left, right;
    left.Reserve(Frames);
    right.Reserve(Frames);
    left.Samples(*synth, SquareCount, SquareStep, 0, Frames);
    right.Samples(*synth, SquareCount, SquareStep, PhaseRight, Frames);
    std::vector<std::int32_t> block(2 * Frames);
    for (auto _ : state) {
        const extended* l = left.Samples(*synth, SquareCount, SquareStep, 0, Frames);
        const extended* r = right.Samples(*synth, SquareCount, SquareStep, PhaseRight, Frames);
        for (int i = 0; i < Frames; ++i) {
            block[2 * i] = TruncSat<std::int32_t>(l[i] * Level);
            block[2 * i + 1] = TruncSat<std::int32_t>(r[i] * Level);
        }
        benchmark::DoNotOptimize(block.data());
    }
    ReportBudget(state);
}
BENCHMARK(BM_SquareBlockPrecomputed)->Unit(benchmark::kMillisecond);

}  // namespace
