// One live frame of each view in a shown window, 1024 pixels wide: the
// spectrum ("A and B", fit screen on a logarithmic axis, 65536 points) and
// the scope (both channels of 65536 samples on the picture), each with the
// repaint the shown window then gets. Reported per frame in ms and as
// "goal_fraction", the frame's share of the goal of 2 ms.
#include "BenchSupport.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "mainwindow/ViewWave.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kWidth = 1024;
constexpr int kSpectrumHeight = 400;
constexpr int kScopeHeight = 512;
constexpr int kPoints = 65536;
constexpr int kRate = 48000;
constexpr double kGoalMs = 2.0;

struct ShownViews {
    TForm form{nullptr};
    TPaintBox* spectrum = nullptr;
    TPaintBox* scope = nullptr;
    Fft a{kPoints, kRate, kPoints, 1, 1, 0, 0.0f, 0.0f, nullptr};
    Fft b{kPoints, kRate, kPoints, 1, 1, 0, 0.0f, 0.0f, nullptr};
    std::unique_ptr<ViewWave> view;

    ShownViews()
    {
        MaxSampleValue = 32767;
        form.SetClientWidth(kWidth);
        form.SetClientHeight(kSpectrumHeight + kScopeHeight);
        scope = new TPaintBox(&form);
        scope->SetParent(&form);
        scope->SetBounds(0, 0, kWidth, kScopeHeight);
        spectrum = new TPaintBox(&form);
        spectrum->SetParent(&form);
        spectrum->SetBounds(0, kScopeHeight, kWidth, kSpectrumHeight);
        a.SetFullScale(65535, 0);
        b.SetFullScale(65535, 0);
        LoadNoisySine(a, 1000.0, 1);
        LoadNoisySine(b, 3000.0, 2);
        a.Transform(false, false);
        b.Transform(false, false);
        view = std::make_unique<ViewWave>(scope, 0, kPoints, kScopeHeight, kWidth, 0, spectrum, kPoints, 10, 8, 1);
        ViewWave& v = *view;
        UseLogSpectrumAB(v, kWidth, kRate);
        v.SetVerticalScale(32767.0 / kScopeHeight);
        v.SetZoomA(1);
        v.SetZoomB(1);
        v.scopeInputs.pointsPerPixel = 2;
        form.Show();
        QCoreApplication::processEvents();
    }
};

template <class Frame>
void Measure(benchmark::State& state, ShownViews& views, Frame&& frame)
{
    double seconds = 0;
    double frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        // The repaint the shown window gets after the frame.
        QCoreApplication::processEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += 1;
    }
    (void)views;
    if (frames > 0) {
        state.counters["frame_ms"] = 1000.0 * seconds / frames;
        state.counters["goal_fraction"] = 1000.0 * seconds / frames / kGoalMs;
    }
}

void SpectrumFrameShown(benchmark::State& state)
{
    ShownViews views;
    Measure(state, views, [&] { views.view->DrawSpectrumLinesDbAB(&views.a, &views.b); });
}
BENCHMARK(SpectrumFrameShown)->Unit(benchmark::kMillisecond);

void ScopeFrameShown(benchmark::State& state)
{
    ShownViews views;
    const int t = kPoints / kWidth;  // the whole block on the picture
    Measure(state, views, [&] {
        views.view->PrepareScopeB(&views.b, 0, t);
        views.view->DrawScopeA(&views.a, 0, t);
    });
}
BENCHMARK(ScopeFrameShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadless(argc, argv);
}
