// The chart with two long captures: 8.2 M points per channel, appended in
// blocks of 8192 points as a capture at 81920 points per second per channel
// delivers them (one block every 100 ms), and redrawn on 1024 x 512 pixels.
// Goals: a block append well under 1 ms, a redraw under 20 ms. The counter
// "share" is the time as a share of one block's 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "vcl/Chart.h"
#include "vcl/Forms.h"

namespace {

// Measures appending to, redrawing, zooming and saving a chart with two synthetic signals. The
// append and file benchmarks build a capture of their own, while the redraw and zoom ones share a
// full one, so they set the axes they need before timing. Apart from the file benchmark, each
// reports its time against the 0.1 s that 8192 points last at 81920 a second.
constexpr int kBlock = 8192;
constexpr int kBlocks = 1000;  // 8 192 000 points per series
constexpr double kRate = 81920;
constexpr double kBlockSeconds = kBlock / kRate;

// Must run before any form is built. The platform is set before the application object reads it,
// and argc and argv are static because QApplication keeps referring to them. The object is never
// deleted, so it outlives the static capture in Full.
void EnsureApp()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_chart";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

struct Capture {
    TForm form{nullptr};
    TChart* chart;
    TFastLineSeries* a;
    TFastLineSeries* b;
    std::vector<double> x, ya, yb;

    Capture() : chart(new TChart(&form))
    {
        chart->SetParent(&form);
        chart->SetBounds(0, 0, 1024, 512);
        chart->SetLegendVisible(false);
        a = new TFastLineSeries(&form);
        b = new TFastLineSeries(&form);
        a->SetSeriesColor(clLime);
        b->SetSeriesColor(clRed);
        for (TFastLineSeries* s : {a, b}) {
            s->SetDrawAllPoints(false);
            s->SetParentChart(chart);
        }
        x.resize(kBlock);
        ya.resize(kBlock);
        yb.resize(kBlock);
    }

    // Time runs on across blocks: block 1 starts at 8192 / 81920 = 0.1 s. Both series take the
    // same x values, and the three buffers are reused from call to call.
    void AppendBlock(int block)
    {
        for (int i = 0; i < kBlock; ++i) {
            const double t = (double(block) * kBlock + i) / kRate;
            x[std::size_t(i)] = t;
            ya[std::size_t(i)] = std::sin(2 * M_PI * 1000 * t) + 0.001 * (i % 7);
            yb[std::size_t(i)] = 0.5 * std::cos(2 * M_PI * 50 * t);
        }
        a->AddArray(x, ya);
        b->AddArray(x, yb);
    }

    void Fill()
    {
        for (int k = 0; k < kBlocks; ++k)
            AppendBlock(k);
    }
};

// Filled on the first call only; callers fetch it before their timed loop, which keeps the filling
// out of the figures.
Capture& Full()
{
    static std::unique_ptr<Capture> c = [] {
        EnsureApp();
        auto p = std::make_unique<Capture>();
        p->Fill();
        return p;
    }();
    return *c;
}

// Call after the timed loop, when the iteration count is final. The inverted rate is time /
// (iterations * budget): 100 iterations in 0.2 s with a budget of 0.1 s give 0.02.
void Share(benchmark::State& state, double budgetSeconds)
{
    state.counters["share"] =
        benchmark::Counter(double(state.iterations()) * budgetSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AppendBlockToBothChannels(benchmark::State& state)
{
    EnsureApp();
    Capture c;
    int block = 0;
    for (auto _ : state) {
        // Emptying the series every 1000 blocks, off the clock, bounds them at 8 192 000 points
        // however many iterations run.
        if (block == kBlocks) {
            state.PauseTiming();
            c.a->Clear();
            c.b->Clear();
            block = 0;
            state.ResumeTiming();
        }
        c.AppendBlock(block++);
    }
    Share(state, kBlockSeconds);
}
BENCHMARK(BM_AppendBlockToBothChannels)->Unit(benchmark::kMicrosecond);

void BM_RedrawFullView(benchmark::State& state)
{
    Capture& c = Full();
    c.chart->UndoZoom();
    c.chart->BottomAxis()->SetAutomatic(true);
    c.chart->LeftAxis()->SetAutomatic(true);
    c.chart->Draw();
    for (auto _ : state)
        c.chart->Draw();
    Share(state, kBlockSeconds);
}
BENCHMARK(BM_RedrawFullView)->Unit(benchmark::kMillisecond);

void BM_RedrawZoomedToOnePercent(benchmark::State& state)
{
    Capture& c = Full();
    // The capture lasts 100 s, so this shows 49.5 to 50.5 s, 81920 intervals of each series.
    const double mid = kBlocks * kBlockSeconds / 2, half = kBlocks * kBlockSeconds * 0.005;
    c.chart->BottomAxis()->SetMinMax(mid - half, mid + half);
    c.chart->Draw();
    for (auto _ : state)
        c.chart->Draw();
    Share(state, kBlockSeconds);
    c.chart->BottomAxis()->SetAutomatic(true);
}
BENCHMARK(BM_RedrawZoomedToOnePercent)->Unit(benchmark::kMillisecond);

void BM_ZoomPercentAndRedraw(benchmark::State& state)
{
    Capture& c = Full();
    c.chart->BottomAxis()->SetAutomatic(true);
    c.chart->LeftAxis()->SetAutomatic(true);
    bool in = true;
    for (auto _ : state) {
        // The two factors multiply to 1, so zooming in and out by turns does not drift towards an
        // ever smaller or larger view.
        c.chart->ZoomPercent(in ? 110 : 100.0 / 1.1);
        in = !in;
        c.chart->Draw();
    }
    Share(state, kBlockSeconds);
    c.chart->UndoZoom();
}
BENCHMARK(BM_ZoomPercentAndRedraw)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoadOneSeries(benchmark::State& state)
{
    EnsureApp();
    Capture c;
    // Detached from the chart, the second series stays out of the file, though AppendBlock still
    // fills it.
    c.b->SetParentChart(nullptr);
    for (int k = 0; k < kBlocks; ++k)
        c.AppendBlock(k);
    const String name = QDir::temp().filePath("korvelle_chart_bench.tee").toStdString();
    for (auto _ : state) {
        SaveChartToFile(c.chart, name, true);
        LoadChartFromFile(c.chart, name);
    }
    std::remove(name.c_str());
    // Read through the chart after the last load, so it counts the points that came back from the
    // file.
    state.counters["points"] = double(c.chart->Series(0)->Count());
}
BENCHMARK(BM_SaveAndLoadOneSeries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
