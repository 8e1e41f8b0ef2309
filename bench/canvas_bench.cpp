// Trace drawing speed: a 65536-point trace on a 1024 x 512 picture, as a
// capture block is drawn before any reduction to pixel columns.
#include "vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr int kPoints = 65536;

// A noisy sine across the picture, 64 points per pixel column.
std::vector<TPoint> Trace(int amplitude)
{
    std::vector<TPoint> pts(kPoints);
    unsigned noise = 12345;
    for (int i = 0; i < kPoints; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double y = kHeight / 2 + amplitude * std::sin(i * 0.001) + int((noise >> 16) % 21) - 10;
        pts[i] = TPoint{int(std::int64_t(i) * kWidth / kPoints), int(y)};
    }
    return pts;
}

void Polyline(benchmark::State& state)
{
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clLime);
    canvas->Pen()->SetWidth(int(state.range(1)));
    // range(0): 0 inside the picture, 1 with most points far outside it
    const std::vector<TPoint> pts = Trace(state.range(0) ? 1000000000 : 200);
    for (auto _ : state) {
        canvas->Polyline(pts.data(), kPoints);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(Polyline)->ArgNames({"far", "width"})->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2});

// The same trace in the combining modes and a dash style, where every step
// of every segment is painted, so that overlapping segments combine as often
// as they overlap.
void PolylineModes(benchmark::State& state)
{
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clLime);
    canvas->Pen()->SetMode(TPenMode(state.range(0)));
    canvas->Pen()->SetStyle(TPenStyle(state.range(1)));
    const std::vector<TPoint> pts = Trace(200);
    for (auto _ : state) {
        canvas->Polyline(pts.data(), kPoints);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(PolylineModes)
    ->ArgNames({"mode", "style"})
    ->Args({pmXor, psSolid})
    ->Args({pmCopy, psDash})
    ->Args({pmXor, psDot});

void MoveToLineTo(benchmark::State& state)
{
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clLime);
    const std::vector<TPoint> pts = Trace(200);
    for (auto _ : state) {
        canvas->MoveTo(pts[0].x, pts[0].y);
        for (int i = 1; i < kPoints; ++i)
            canvas->LineTo(pts[i].x, pts[i].y);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(MoveToLineTo);

}  // namespace
