// One scope frame: two traces of 65536 points on a 1024 x 512 picture, drawn
// in each trace mode and filled. A frame must stay well under 5 ms, since
// one is drawn after every captured block.
#include "mainwindow/PolyLine.h"

#include "vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr int kPoints = 65536;

// A noisy sine across the picture, 64 points per pixel column, as a
// compressed scope trace holds them.
void Fill(TPolyLine& trace, double phase)
{
    unsigned noise = 12345;
    for (int i = 0; i < kPoints; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double y = kHeight / 2 + 200 * std::sin(i * 0.001 + phase) + int((noise >> 16) % 21) - 10;
        trace.points[std::size_t(i)] = TPoint{int(std::int64_t(i) * kWidth / kPoints), int(y)};
    }
    trace.baseline = kHeight;
}

void ScopeFrame(benchmark::State& state)
{
    const int mode = int(state.range(0));
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    TPolyLine traceA(kPoints), traceB(kPoints);
    Fill(traceA, 0.0);
    Fill(traceB, 1.5);
    for (auto _ : state) {
        traceA.Draw(canvas, kPoints - 1, mode, clLime);
        traceB.Draw(canvas, kPoints - 1, mode, clYellow);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(ScopeFrame)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The layered spectrum's drawing: the area under the newest trace blacked
// out, then its outline.
void FilledFrame(benchmark::State& state)
{
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clLime);
    TPolyLine trace(kPoints);
    Fill(trace, 0.0);
    for (auto _ : state) {
        trace.DrawFilled(canvas, kPoints - 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(FilledFrame)->Unit(benchmark::kMillisecond);

}  // namespace
