// The custom function's streaming synthesis against its real-time budget:
// one 2048-frame stereo buffer at 192000 Hz with 20 harmonics whose
// envelopes are sines, squares and triangles of different frequencies, as a
// share of the buffer's 10.67 ms ("BudgetShare"; goal under 0.5).
// The custom waveform tool's preview at 48000 Hz with 20 rows: the 48000
// samples one redraw computes ("Milliseconds"; goal under 50).
// The other signals of the same thread per buffer at the same rate (pink
// noise at its 44100 Hz), as the same share ("BudgetShare").
// Ten seconds of streaming the custom function, the noises and pulses
// through the loopback with a ring of 3 buffers ("UnderrunFrames"; goal 0).
#include "StreamSupport.h"
#include "audio/VirtualLoopback.h"
#include "generator/Custom.h"
#include "generator/GenData.h"
#include "generator/TaskGF.h"
#include "generator/Wavesynthesis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int Rate = 192000;
constexpr int Frames = 2048;
constexpr double BudgetSeconds = static_cast<double>(Frames) / Rate;

// The record for the custom function of 20 harmonics below at 192000 Hz,
// both channels playing `code`, with a ring of `ringIndex` + 1 buffers.
void Configure(int code, int ringIndex)
{
    SetGeneratorDefaults(DatiGeneratore);
    DatiGeneratore.FreqCampGen = Rate;
    DatiGeneratore.BitPerS = 32;
    DatiGeneratore.OutDepth16 = true;
    DatiGeneratore.BuffSamples = Frames;
    DatiGeneratore.NumOfBuff = ringIndex;
    DatiGeneratore.Left = DatiGeneratore.Right = true;
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = code;
    DatiGeneratore.Phase = 90;
    DatiGeneratore.PulseWidth = 250;
    DatiGeneratore.PulseRepetition = 750;
    DatiGeneratore.TypeOfRepetition = 1;  // endless
    DatiGeneratore.Mean = 100;
    DatiGeneratore.StdDev = 3000;
    DatiGeneratore.NoiseHalfWidth = 5000;
    AllocateWaveTable();
    ClearWaveTable();
    for (int i = 0; i < SoundingHarmonics; ++i) {
        TWave& w = WAVE[i];
        w.Name = "h" + std::to_string(i);
        w.Frequency = 1000.0 * (i + 1);
        w.AmplitudeInt = 100000000 / (i + 1);
        w.TypeOfAmplitude = 1 + i % 3;  // sine, square, triangle
        w.FrequencyAmp = 3.0 + 7.0 * i;
        w.PercModulation = 60;
    }
}

CustomScaling Scaling()
{
    CustomScaling scaling;
    scaling.OffsetR = 250;
    return scaling;
}

void BM_FillCustom(benchmark::State& state)
{
    Configure(WaveCustom, 0);
    stream_bench::MeasureFill(
        state, [] { return std::make_unique<FuncGen>(true, 1 << 30, 1 << 30, 1, Scaling()); }, WaveCustom,
        BudgetSeconds);
    ClearWaveTable();
}
BENCHMARK(BM_FillCustom)->Unit(benchmark::kMicrosecond);

// The signals besides the custom function, both channels playing each.
struct Signal {
    const char* name;
    int code;
    int distribution;  // white noise: 0 Gaussian, 1 uniform
    int rate;
};
const Signal Signals[] = {{"Custom20Harmonics", WaveCustom, 0, Rate},
                          {"WhiteUniform", WaveWhiteNoise, 1, Rate},
                          {"WhiteGaussian", WaveWhiteNoise, 0, Rate},
                          {"PinkNoise", WavePinkNoise, 0, 44100},
                          {"Pulses", WavePulse, 0, Rate}};

void BM_FillSignal(benchmark::State& state)
{
    const Signal& signal = Signals[state.range(0)];
    state.SetLabel(signal.name);
    Configure(signal.code, 0);
    DatiGeneratore.Distribution = signal.distribution;
    stream_bench::MeasureFill(
        state, [] { return std::make_unique<FuncGen>(true, 1 << 30, 1 << 30, 1, Scaling()); }, signal.code,
        static_cast<double>(Frames) / signal.rate);
    ClearWaveTable();
}
BENCHMARK(BM_FillSignal)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// Ten seconds of each of these shapes streamed through the loopback on its
// real-time clock with a ring of 3 buffers (StreamSupport.h); pink noise
// runs the device at 44100 Hz.
void BM_StreamTenSeconds(benchmark::State& state)
{
    const Signal& signal = Signals[state.range(0)];
    state.SetLabel(signal.name);
    Configure(signal.code, 2);  // "3" buffers
    DatiGeneratore.Distribution = signal.distribution;
    stream_bench::StreamTenSeconds(
        state, [] { return std::make_unique<FuncGen>(true, 1 << 30, 1 << 30, 1, Scaling()); }, Frames, signal.rate, 3);
    ClearWaveTable();
}
BENCHMARK(BM_StreamTenSeconds)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PreviewRedraw(benchmark::State& state)
{
    SetGeneratorDefaults(DatiGeneratore);
    DatiGeneratore.FreqCampGen = 48000;
    DatiGeneratore.OutDepth16 = true;
    TWave rows[SoundingHarmonics];
    for (int i = 0; i < SoundingHarmonics; ++i) {
        rows[i].Clear();
        rows[i].Name = "h" + std::to_string(i);
        rows[i].Frequency = 500.0 * (i + 1);
        rows[i].AmplitudeInt = 60000 / (i + 1);
        rows[i].TypeOfAmplitude = i % 4;
        rows[i].FrequencyAmp = 2.0 + 5.0 * i;
        rows[i].PercModulation = 50;
    }
    WaveSynthVisual visual;
    visual.Rows = rows;
    for (auto _ : state) {
        // A changed row between redraws, as a moved bar gives.
        rows[0].Phase = rows[0].Phase + 1;
        extended peak = 0;
        for (int n = 0; n < 48000; ++n)
            peak = std::max(peak, visual.PreviewSample(n, 8));
        benchmark::DoNotOptimize(peak);
    }
    state.counters["Milliseconds"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
