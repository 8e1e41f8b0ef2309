// The time-series viewer and the scope capture that fills it.
// - Ingest: blocks of the capture step into the viewer, in "A and B" and in
//   "XY"; "realtime_x" is seconds of signal taken per second (goal >= 20).
// - D/A of 4096 visible points (goal under 1 s) and how soon a stop is
//   answered (goal within 50 ms).
// - Spectrum of 2^16 and 2^20 visible points; "rss_MB" is the process's
//   peak resident size afterwards.
// - Text export and chart-file save of 8.2 M points per channel.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "BenchSupport.h"
#include "settings/Settings.h"
#include "viewers/TimeCapture.h"

namespace {

// On Linux ru_maxrss counts KiB, so the division gives MiB. It is a high-water mark that never
// falls, so a reading also covers whatever ran earlier in the process.
double PeakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Starts a capture through the button's own handler. Capturing is true only during that call and
// then gets its earlier value back; the mode and the settings fields keep what is written here.
void StartCapture(int mode)
{
    Form1->ScopeCaptureRunning = false;
    Setting->Capture->SetItemIndex(0);
    Setting->ComboBox7->SetText("100");
    Form1->ChannelMode = mode;
    const bool capturing = Form1->Capturing;
    Form1->Capturing = true;
    Form1->Button12Click(Form1->Button12);
    Form1->Capturing = capturing;
}

void Ingest(benchmark::State& state)
{
    const int mode = int(state.range(0));
    Form1->SamplingRate = 81920;
    const std::int32_t n = Form1->BufferPoints;
    // The blocks are filled once and fed again on each pass, so the loop times the capture step
    // and not the sines. A and B differ in frequency, so "XY" does not collapse into a single
    // line.
    for (std::int32_t i = 0; i < n; ++i) {
        Form1->EngineA->IntBlock[i] = std::int32_t(10000 * std::sin(i * 0.01));
        Form1->EngineB->IntBlock[i] = std::int32_t(10000 * std::cos(i * 0.013));
    }
    StartCapture(mode);
    std::int64_t samples = 0;
    for (auto _ : state) {
        // A capture can end before the 2000 passes do; it is started again with the clock paused,
        // so that the setup stays out of the figure.
        if (!Form1->ScopeCaptureRunning) {
            state.PauseTiming();
            StartCapture(mode);
            state.ResumeTiming();
        }
        Form1->CaptureScopeStep(0, 0, 0);
        samples += n;
    }
    // Samples over the rate give seconds of signal, and kIsRate divides them by the measured time:
    // 819200 samples are 10 s, which taken in 0.5 s read as 20.
    state.counters["realtime_x"] = benchmark::Counter(double(samples) / 81920, benchmark::Counter::kIsRate);
    state.counters["points_A"] = BodeD1->Series2->Count();
}
BENCHMARK(Ingest)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void Reconstruct4096(benchmark::State& state)
{
    std::vector<double> y(4096);
    for (std::size_t h = 0; h < y.size(); ++h)
        y[h] = std::sin(h * 0.1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReconstructSamples(y.data(), 4096));
}
BENCHMARK(Reconstruct4096)->Unit(benchmark::kMillisecond);

// The iteration time includes the 20 ms sleep and the thread's start, so the result to read is
// "stop_ms", the worst of the five passes.
void StopAnswer(benchmark::State& state)
{
    std::vector<double> y(4096, 0.5);
    double worst = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::chrono::steady_clock::time_point asked;
        std::thread worker([&] { benchmark::DoNotOptimize(ReconstructSamples(y.data(), 4096, &stop)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The clock is read before the flag is set, so the whole wait up to the join counts. The
        // join also keeps stop and y alive for as long as the worker uses them.
        asked = std::chrono::steady_clock::now();
        stop = true;
        worker.join();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
    }
    state.counters["stop_ms"] = worst;
}
BENCHMARK(StopAnswer)->Iterations(5)->Unit(benchmark::kMillisecond);

void Spectrum(benchmark::State& state)
{
    TCaptureTime view(nullptr);
    view.SetCaptureParams(int(state.range(0)), 44100);
    view.ClearSeries();
    view.ViewA();
    std::vector<double> x(std::size_t(state.range(0)) + 1), y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Times are in milliseconds: at 44100 Hz point 44100 lies at 1000.
        x[i] = i * 1000.0 / 44100;
        y[i] = 50 * std::sin(i * 0.05);
    }
    view.Series2->AddArray(x, y);
    view.Chart1->UndoZoom();
    // Drawn once before the loop, so the first drawing is not timed.
    view.Chart1->Draw();
    for (auto _ : state)
        view.ComputeSpectrum(view.Series2, view.FastLineSeries2, TCompensation{});
    state.counters["rss_MB"] = PeakRssMb();
}
BENCHMARK(Spectrum)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Two channels of 8192000 points, 100 s at 81920 Hz. The three temporary arrays take about 197 MB
// together and are freed when the constructor returns.
struct Big {
    TCaptureTime view{nullptr};
    Big()
    {
        view.ViewAB();
        const std::size_t n = 8192000;
        std::vector<double> x(n), a(n), b(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = i * 1000.0 / 81920;
            a[i] = std::sin(i * 0.001) * 50;
            b[i] = std::cos(i * 0.001) * 50;
        }
        view.Series2->AddArray(x, a);
        view.Series1->AddArray(x, b);
    }
};

void TextExport(benchmark::State& state)
{
    // Built before the loop, so filling the series is not part of the export time.
    Big big;
    for (auto _ : state)
        benchmark::DoNotOptimize(big.view.ExportText(false));
}
BENCHMARK(TextExport)->Iterations(1)->Unit(benchmark::kMillisecond);

void ChartSave(benchmark::State& state)
{
    Big big;
    const auto name = std::filesystem::temp_directory_path() / "bench_timeviewer.tee";
    for (auto _ : state)
        SaveChartToFile(big.view.Chart1, name.string(), true);
    std::filesystem::remove(name);
}
BENCHMARK(ChartSave)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithMainWindow(argc, argv);
}
