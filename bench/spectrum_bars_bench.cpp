// The spectrum's octave view and waterfall on a 1024 x 512 view, and the
// octave band table they read. Each drawing runs once per captured block:
// "budget_fraction" is its share of one block's real time (65536 points at
// 44100 Hz), "goal_fraction" its share of the frame goal (1 ms for an octave
// frame, 5 ms for a waterfall layer, layer step included).
#include "BenchSupport.h"
#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "settings/OctaveBands.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr int kFftSize = 65536;
constexpr int kRate = 44100;
constexpr double kBlockSeconds = double(kFftSize) / kRate;

void SetCounters(benchmark::State& state, double goalSeconds)
{
    state.counters["budget_fraction"] = benchmark::Counter(
        kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["goal_fraction"] = benchmark::Counter(
        goalSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A view, two engines holding noisy sines and a renderer on the view.
struct Scene {
    TForm form{nullptr};
    TPaintBox* spectrum = nullptr;
    Fft a{kFftSize, kRate, kFftSize, 1, 1, 0, 0.0f, 0.0f, nullptr};
    Fft b{kFftSize, kRate, kFftSize, 1, 1, 0, 0.0f, 0.0f, nullptr};
    std::unique_ptr<ViewWave> renderer;

    Scene()
    {
        form.SetClientWidth(kWidth);
        form.SetClientHeight(kHeight);
        spectrum = new TPaintBox(&form);
        spectrum->SetParent(&form);
        spectrum->SetBounds(0, 0, kWidth, kHeight);
        a.SetFullScale(65535, 0);
        b.SetFullScale(65535, 0);
        LoadNoisySine(a, 1000.0, 1);
        LoadNoisySine(b, 3000.0, 2);
        renderer = std::make_unique<ViewWave>(nullptr, 0, kFftSize, 0, 0, 0, spectrum, kFftSize, 10, 8, 1);
        renderer->SetSpectrumWidth(kWidth, 20, kRate / 2);
        renderer->SetDbStep(12);
        renderer->SetDbPixelScale(2.0);
        renderer->SetDbTop(12.0);
        renderer->SetDbDivisionCount(16);
        renderer->SetChannelMode(0);
        renderer->penColour2 = 0x00FF00;
    }
};

void StartGui()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_spectrum_bars";
    static char* argv[] = {name, nullptr};
    Application->Initialize(argc, argv);
}

// 1/24 octave at 44100 Hz and 65536 points: 237 bands, as a stepped line
// (Arg 1) or as filled bars (Arg 0).
void OctaveFrame(benchmark::State& state)
{
    StartGui();
    {
        Scene scene;
        std::vector<double> centre(500);
        std::vector<extended> lower(500), upper(500);
        const int n = BuildOctaveBands(5, kRate, kFftSize, centre.data(), lower.data(), upper.data(), 500);
        scene.renderer->view.xAxisMode = 7;
        scene.renderer->view.lines = state.range(0) != 0;
        for (auto _ : state)
            scene.renderer->DrawOctaveBands(&scene.a, &scene.b, lower.data(), upper.data(), n, 0, 0xFFFF00, 0);
        SetCounters(state, 0.001);
    }
    Application->Finalize();
}
BENCHMARK(OctaveFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One waterfall layer of the fit-screen dB trace of 32768 bins: the layer
// step (two bitmap copies), the filled trace and the time step text.
void WaterfallFrame(benchmark::State& state)
{
    StartGui();
    {
        Scene scene;
        ViewWave& r = *scene.renderer;
        r.view.xAxisMode = 1;
        r.view.lowHz = 0;
        r.view.highHz = kRate / 2;
        r.view.waterfall = true;
        r.view.bufferPoints = kFftSize;
        r.view.samplingRate = kRate;
        r.ResizeSpectrumBitmaps();
        for (auto _ : state)
            r.DrawSpectrumLinesDb(&scene.a);
        SetCounters(state, 0.005);
    }
    Application->Finalize();
}
BENCHMARK(WaterfallFrame)->Unit(benchmark::kMillisecond);

// The band table that every capture start and fraction choice rebuilds.
void OctaveTable(benchmark::State& state)
{
    std::vector<double> centre(500);
    std::vector<extended> lower(500), upper(500);
    for (auto _ : state) {
        const int n = BuildOctaveBands(int(state.range(0)), kRate, kFftSize, centre.data(), lower.data(),
                                       upper.data(), 500);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(OctaveTable)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
