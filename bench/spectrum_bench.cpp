// One live spectrum frame: fit screen, two channels of 32768 bins on a
// logarithmic frequency axis, on a 1024-pixel view: the levels of every bin,
// the points, the grid, both traces and the copy onto the paint box. A frame
// is drawn after every captured block, so it must stay well under 5 ms.
#include "BenchSupport.h"
#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 400;
constexpr int kFftSize = 65536;
constexpr int kRate = 44100;

void SpectrumFrame(benchmark::State& state)
{
    // The paint boxes need the GUI library, headless.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_spectrum";
    static char* argv[] = {name, nullptr};
    Application->Initialize(argc, argv);
    {
        TForm form(nullptr);
        form.SetClientWidth(kWidth);
        form.SetClientHeight(kHeight);
        auto* spectrum = new TPaintBox(&form);
        spectrum->SetParent(&form);
        spectrum->SetBounds(0, 0, kWidth, kHeight);

        Fft a(kFftSize, kRate, kFftSize, 1, 1, 0, 0.0f, 0.0f, nullptr);
        Fft b(kFftSize, kRate, kFftSize, 1, 1, 0, 0.0f, 0.0f, nullptr);
        a.SetFullScale(65535, 0);
        b.SetFullScale(65535, 0);
        LoadNoisySine(a, 1000.0, 1);
        LoadNoisySine(b, 3000.0, 2);

        ViewWave renderer(nullptr, 0, kFftSize, 0, 0, 0, spectrum, kFftSize, 10, 8, 1);
        UseLogSpectrumAB(renderer, kWidth, kRate);

        for (auto _ : state)
            renderer.DrawSpectrumLinesDbAB(&a, &b);
    }
    Application->Finalize();
}
BENCHMARK(SpectrumFrame)->Unit(benchmark::kMillisecond);

}  // namespace
