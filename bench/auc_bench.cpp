// The type-A uncertainty window: a histogram rebuild over a full store of
// 1,000,000 values with 100 and with 100,000 intervals (goal: 100 ms, the
// counter "goal_fraction" is the share of it one rebuild takes), and the
// pushes of one 65536-sample block into the scope estimator (goal: 1 ms;
// "budget_fraction" is the share of the block's real time at 192000 Hz).
#include "BenchSupport.h"
#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kValues = 1000000;
constexpr int kBlock = 65536;

// A smooth spread of values with a slow drift, like a noisy reading.
extended Reading(std::int64_t i)
{
    return 1000 + 3 * std::sin(0.001 * double(i)) + 0.01 * double((i * 7919) % 1000);
}

void Rebuild(benchmark::State& state)
{
    TaskAUC task(true);
    TAuncertainty& w = *task.Window;
    for (int i = 0; i < kValues; ++i)
        w.StoreValue(Reading(i));
    w.NumInt = static_cast<std::int32_t>(state.range(0));
    w.AutoMinMax(kValues);
    w.SetShowProgress(false);
    for (auto _ : state) {
        w.BuildHistogram(kValues);
        benchmark::DoNotOptimize(w.BinCounts.data());
    }
    state.counters["goal_fraction"] =
        benchmark::Counter(0.1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Rebuild)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void PushBlock(benchmark::State& state)
{
    TaskAUC task(true);
    TAuncertainty& w = *task.Window;
    std::int64_t i = 0;
    for (auto _ : state) {
        if (w.Count + kBlock > TAuncertainty::StoreCapacity) {
            state.PauseTiming();
            w.ResetStatistics();
            state.ResumeTiming();
        }
        for (int k = 0; k < kBlock; ++k)
            task.AddValue(extended((i + k) % 65536 - 32768) * 0.0030517578125L);
        i += kBlock;
    }
    state.counters["goal_fraction"] =
        benchmark::Counter(0.001, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["budget_fraction"] = benchmark::Counter(
        double(kBlock) / 192000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PushBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadless(argc, argv);
}
