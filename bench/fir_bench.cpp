// The input FIR at its default order (a sixteenth of the frame) against the
// real-time budget of one block, and the buffer loader on a stereo buffer.
//
// BM_ApplyFir runs one channel; its counters give the block's duration at
// 44100, 96000 and 192000 Hz (budget_ms_*) and the share of that budget that
// two channels take (two_ch_share_*, 1.0 = the whole block time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Fft.h"
#include "engine/RecorderStereo.h"
#include "win/MemoryBudget.h"

namespace {

std::vector<std::int32_t> RandomBlock(int n)
{
    std::mt19937 gen(42);
    std::uniform_int_distribution<std::int32_t> dist(-30000, 30000);
    std::vector<std::int32_t> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

void BM_ApplyFir(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const auto filterType = static_cast<std::int32_t>(state.range(1));
    Fft engine(points, 44100, points, 1, 1, filterType, 3000.0f, 6000.0f, nullptr);
    const auto input = RandomBlock(points);
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.ApplyFir(engine.TimeBlock, input.data());
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(engine.TimeBlock[points / 2]);
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetLabel(filterType == 1 ? "low pass" : "band pass");
    // The block's duration at each rate, and the share of it that two
    // channels take (1.0 = the whole block time).
    const double perBlock = spent.count() / static_cast<double>(state.iterations());
    for (const int rate : {44100, 96000, 192000}) {
        const double budget = static_cast<double>(points) / rate;
        const std::string suffix = std::to_string(rate);
        state.counters["budget_ms_" + suffix] = budget * 1e3;
        state.counters["two_ch_share_" + suffix] = 2.0 * perBlock / budget;
    }
}
BENCHMARK(BM_ApplyFir)
    ->ArgsProduct({{4096, 65536}, {1, 3}})
    ->ArgNames({"points", "type"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One channel of 65536 samples through FIRs of several orders, by the form
// the engine plans (arg form 0) and by the direct form alone (form 1, the
// transform's buffers refused by the memory budget). ns_per_product is the
// time per output and tap actually summed by the direct form (half the taps
// of the symmetric designs, plus one), the unit of the planner's costs;
// transform_points is the planned segment size (0: direct).
void BM_FirOrders(benchmark::State& state)
{
    constexpr int points = 65536;
    const auto order = static_cast<std::int32_t>(state.range(0));
    const bool direct = state.range(1) != 0;
    Fft engine(points, 44100, points, 1, 1, 0, 0.0f, 0.0f, nullptr);
    // A request budget that grants the taps and refuses the transform's
    // buffers (each larger than the taps).
    if (direct)
        memory_budget::SetLimit((static_cast<std::size_t>(order) + 1) * sizeof(extended));
    engine.SetFirLength(order);
    memory_budget::SetLimit(0);
    engine.SetInputFilter(1, 3000.0, 0);
    if (engine.FirLength != order || (direct && engine.FirTransformSize() != 0)) {
        state.SkipWithError("the filter was not set up as asked");
        return;
    }
    const auto input = RandomBlock(points);
    std::vector<extended> output(points);
    for (auto _ : state) {
        engine.ApplyFir(output.data(), input.data(), points);
        benchmark::DoNotOptimize(output[points / 2]);
    }
    const double products = static_cast<double>(points) * (order / 2 + 1) * static_cast<double>(state.iterations());
    state.counters["ns_per_product"] =
        benchmark::Counter(products * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["transform_points"] = engine.FirTransformSize();
}
BENCHMARK(BM_FirOrders)
    ->ArgsProduct({{8, 16, 32, 64, 128, 256, 1024, 4096}, {0, 1}})
    ->ArgNames({"order", "direct"})
    ->Unit(benchmark::kMicrosecond);

// Both channels of a 16-bit stereo buffer of 65536 frames through the loader
// (Hanning window, DC removal), with no delay and with the longest delay the
// buffer allows (the time must not grow with the delay), without a filter
// and with the FIR low pass at its default order (filter 1).
void BM_ProcessBufferStereo(benchmark::State& state)
{
    constexpr int points = 65536;
    const auto filterType = static_cast<std::int32_t>(state.range(1));
    RecorderS16 recorder(points, 48000, 2, 16, 1);
    recorder.DelayLeft = static_cast<std::int32_t>(state.range(0));
    recorder.DelayRight = static_cast<std::int32_t>(state.range(0));
    std::vector<std::int16_t> frames(2 * points);
    for (int i = 0; i < 2 * points; ++i)
        frames[i] = static_cast<std::int16_t>(i * 37);
    std::memcpy(recorder.BufferData(0), frames.data(), frames.size() * sizeof(std::int16_t));
    Fft left(points, 48000, points, 1, 1, filterType, 3000.0f, 0.0f, nullptr);
    Fft right(points, 48000, points, 1, 1, filterType, 3000.0f, 0.0f, nullptr);
    const bool noFilter = filterType == 0;
    for (auto _ : state) {
        SampleCursor cursor{recorder.BufferData(0), &recorder, 0, points};
        ProcessBuffer(&left, &cursor, 1, noFilter, false, true, false);
        ProcessBuffer(&right, &cursor, 2, noFilter, false, true, false);
        benchmark::DoNotOptimize(left.Spectrum[1].re);
        benchmark::DoNotOptimize(right.Spectrum[1].re);
    }
    state.SetItemsProcessed(state.iterations() * 2 * points);
}
BENCHMARK(BM_ProcessBufferStereo)
    ->Args({0, 0})
    ->Args({65535, 0})
    ->Args({0, 1})
    ->ArgNames({"delay", "filter"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
