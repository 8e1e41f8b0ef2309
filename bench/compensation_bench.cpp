// The compensation editor's preview: a 9994-point cubic curve evaluated at
// every bin of a 65536-point transform (32768 bins), put into the chart and
// drawn. Goal: a redraw under 20 ms; the counter "share" is the time as a
// share of those 20 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <memory>
#include <vector>

#include "settings/Compensation.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int kPoints = 9994;
constexpr int kFftPoints = 65536;
constexpr double kRate = 40960;
constexpr double kBudgetSeconds = 0.020;

void EnsureApp()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_compensation";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// The editor without a main window, sized for the large transform and
// holding a curve that rises and falls over 5 Hz .. 20 kHz.
std::unique_ptr<TSComp> Editor()
{
    EnsureApp();
    auto e = std::make_unique<TSComp>(nullptr);
    e->HalfPoints = kFftPoints / 2;
    e->HalfSampleRate = kRate / 2;
    e->PreviewLeft.assign(std::size_t(e->HalfPoints) + 10, 0.0L);
    std::vector<String> keys, values;
    for (int i = 0; i < kPoints; ++i) {
        const double f = 5.0 * std::pow(4000.0, double(i) / (kPoints - 1));
        keys.push_back(FloatToStr(f));
        values.push_back(FloatToStr(6.0 * std::sin(i * 0.01)));
    }
    e->ValueListEditor1->Assign(keys, values);
    e->Chart1->SetBounds(0, 0, 404, 296);
    return e;
}

void Share(benchmark::State& state)
{
    state.counters["share"] = benchmark::Counter(double(state.iterations()) * kBudgetSeconds,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PreviewCurveOnly(benchmark::State& state)
{
    auto e = Editor();
    for (auto _ : state)
        benchmark::DoNotOptimize(e->UpdatePreview(1));
    Share(state);
}
BENCHMARK(BM_PreviewCurveOnly)->Unit(benchmark::kMillisecond);

void BM_PreviewRedrawAndDraw(benchmark::State& state)
{
    auto e = Editor();
    e->RedrawPreview();
    for (auto _ : state) {
        e->RedrawPreview();
        e->Chart1->Draw();
    }
    Share(state);
}
BENCHMARK(BM_PreviewRedrawAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
