// The generator's output paths against their real-time budgets.
//
// - Synthesis of one 2048-frame buffer at 192000 Hz, stereo, 32-bit samples,
//   per wave type at its worst (square and triangle at 10 Hz, both channels
//   sweeping), as a share of the buffer's 10.67 ms ("BudgetShare"; goal
//   under 0.25, under 0.05 for the sine).
// - Ten seconds of streaming per wave type through the loopback on its
//   real-time clock with a ring of 3 buffers, counting the frames of
//   silence the loopback had to fill in ("UnderrunFrames"; goal 0) beside
//   how late the machine let a thread wake (StreamSupport.h).
// - Building a 10 Hz square loop and a 100 s two-way sweep loop at 96000 Hz
//   ("Seconds"; goal under 1 each).
#include "StreamSupport.h"
#include "audio/VirtualLoopback.h"
#include "generator/GenData.h"
#include "generator/LoopPlayback.h"
#include "generator/TaskGF.h"
#include "generator/Wavesynthesis.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int Rate = 192000;
constexpr int Frames = 2048;
constexpr double BudgetSeconds = static_cast<double>(Frames) / Rate;
constexpr int Loopback = 1;

void Configure(int code, extended frequency, int ringIndex)
{
    SetGeneratorDefaults(DatiGeneratore);
    DatiGeneratore.FreqCampGen = Rate;
    DatiGeneratore.BitPerS = 32;
    DatiGeneratore.OutDepth16 = true;
    DatiGeneratore.BuffSamples = Frames;
    DatiGeneratore.NumOfBuff = ringIndex;
    DatiGeneratore.FreqA = DatiGeneratore.FreqB = frequency;
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = code;
    DatiGeneratore.BreakPointTriangleL = DatiGeneratore.BreakPointTriangleR = 0.25L;
    DatiGeneratore.FromFreq = 10;
    DatiGeneratore.ToFreq = 90000;
    DatiGeneratore.TimeToSweep = 10;
    DatiGeneratore.Phase = 90;
}

struct Type {
    const char* name;
    int code;
    extended frequency;
};
const Type Types[] = {{"Sine", WaveSine, 1000},         {"Square10Hz", WaveSquare, 10},
                      {"Triangle10Hz", WaveTriangle, 10}, {"SweepBoth", WaveSweep, 1000},
                      {"SquareAliased", WaveSquareAliased, 10}, {"DcPositive", WaveDcPositive, 0}};

void BM_FillBuffer(benchmark::State& state)
{
    const Type& t = Types[state.range(0)];
    state.SetLabel(t.name);
    Configure(t.code, t.frequency, 0);
    stream_bench::MeasureFill(
        state, [] { return std::make_unique<FuncGen>(true, 1 << 30, 1 << 30, Loopback); }, t.code, BudgetSeconds);
}
BENCHMARK(BM_FillBuffer)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_StreamTenSeconds(benchmark::State& state)
{
    const Type& t = Types[state.range(0)];
    state.SetLabel(t.name);
    Configure(t.code, t.frequency, 2);  // "3" buffers
    stream_bench::StreamTenSeconds(
        state, [] { return std::make_unique<FuncGen>(true, 1 << 30, 1 << 30, Loopback); }, Frames, Rate, 3);
}
BENCHMARK(BM_StreamTenSeconds)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_BuildLoop(benchmark::State& state)
{
    const bool sweep = state.range(0) == 1;
    state.SetLabel(sweep ? "TwoWaySweep100s" : "Square10Hz");
    SetGeneratorDefaults(DatiGeneratore);
    DatiGeneratore.FreqCampGen = 96000;
    DatiGeneratore.OutDepth16 = true;
    DatiGeneratore.TimeToSweep = 100;
    DatiGeneratore.Direction = true;
    LoopRequest r;
    r.Code = sweep ? WaveSweep : WaveSquare;
    r.F = r.F2 = 10;
    r.AL = r.AR = 30000;
    r.N = 96000;
    r.BitDepth = 16;
    for (auto _ : state) {
        std::string error;
        auto buffer = SynthesiseLoopBuffer(r, &error);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.counters["Seconds"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildLoop)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
