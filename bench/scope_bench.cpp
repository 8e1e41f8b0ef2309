// One live scope frame: two channels of 65536 samples compressed onto a
// 1024-pixel-wide scope (both traces, graticule, copy to the box), and the
// sin(x)/x table build of the full D/A display for 600- and 1920-pixel
// scopes. A frame is drawn after every captured block and must stay well
// under 5 ms; the table is built on a worker and may take longer.
#include "BenchSupport.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "mainwindow/DAprecompute.h"
#include "mainwindow/ViewWave.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 65536;
constexpr int kWidth = 1024;
constexpr int kHeight = 512;

void Fill(Fft& engine, double period, double phase)
{
    unsigned noise = 12345;
    for (int i = 0; i < kPoints; ++i) {
        noise = noise * 1103515245u + 12345u;
        engine.IntBlock[i] =
            std::int32_t(12000 * std::sin(6.283185307179586 * i / period + phase)) + int((noise >> 16) % 201) - 100;
    }
}

void ScopeFrame(benchmark::State& state)
{
    MaxSampleValue = 32767;
    TForm form(nullptr);
    form.SetClientWidth(kWidth + 10);
    form.SetClientHeight(kHeight + 110);
    auto* spectrum = new TPaintBox(&form);
    spectrum->SetParent(&form);
    spectrum->SetBounds(0, 0, 512, 100);
    auto* scope = new TPaintBox(&form);
    scope->SetParent(&form);
    scope->SetBounds(0, 100, kWidth, kHeight);
    Fft a(kPoints, 48000, kPoints, 0, 1, 0, 1000.0f, 2000.0f, nullptr);
    Fft b(kPoints, 48000, kPoints, 0, 1, 0, 1000.0f, 2000.0f, nullptr);
    Fill(a, 1000.0, 0.0);
    Fill(b, 1000.0, 1.5);
    ViewWave view(scope, 0, kPoints, kHeight, kWidth, 0, spectrum, kPoints, 10, 8, 1);
    view.SetVerticalScale(32767.0 / kHeight);
    view.SetZoomA(1);
    view.SetZoomB(1);
    view.SetChannelMode(2);
    view.scopeInputs.pointsPerPixel = int(state.range(0));
    view.scopeInputs.triggerA = true;
    view.SetTriggerLevelA(kHeight / 2);
    view.SetTriggerA(100, true);
    const int t = kPoints / kWidth;  // the whole block on the picture
    for (auto _ : state) {
        view.PrepareScopeB(&b, 0, t);
        view.DrawScopeA(&a, 0, t);
    }
    state.SetLabel(state.range(0) == 0 ? "Full" : "MinMax");
}
BENCHMARK(ScopeFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void SincTableBuild(benchmark::State& state)
{
    const int width = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildSincTable(width, kPoints, 4, 48000));
}
BENCHMARK(SincTableBuild)->Arg(600)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadless(argc, argv);
}
