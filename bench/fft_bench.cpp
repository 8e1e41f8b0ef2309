// The spectrum engine's per-block work (transform, magnitudes, moving
// average) beside FFTW's long-double transform of the same size. Each engine
// benchmark also times FFTW itself in the same run and reports
// ratio_to_fftw = engine time / FFTW time.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "engine/Fft.h"

namespace {

std::vector<long double> RandomSignal(int n)
{
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<long double> dist(-30000.0L, 30000.0L);
    std::vector<long double> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

// FFTW's best out-of-place complex transform of a real block, measured
// (FFTW_MEASURE) at every size so that each ratio compares like with like.
// FFTW keeps what it measured for the rest of the process, so the plan of a
// size is measured once however often a benchmark sets it up.
class FftwLongDouble {
public:
    explicit FftwLongDouble(int n) : n_(n)
    {
        in_ = fftwl_alloc_complex(n);
        out_ = fftwl_alloc_complex(n);
        plan_ = fftwl_plan_dft_1d(n, in_, out_, FFTW_FORWARD, FFTW_MEASURE);
        const auto x = RandomSignal(n);
        for (int i = 0; i < n; ++i) {
            in_[i][0] = x[i];
            in_[i][1] = 0;
        }
    }
    ~FftwLongDouble()
    {
        fftwl_destroy_plan(plan_);
        fftwl_free(in_);
        fftwl_free(out_);
    }
    void Run()
    {
        fftwl_execute(plan_);
        benchmark::DoNotOptimize(out_[n_ / 3][0]);
    }
    // Seconds per transform over repeats runs.
    double Time(int repeats)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r)
            Run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count() / repeats;
    }

private:
    int n_;
    fftwl_complex* in_;
    fftwl_complex* out_;
    fftwl_plan plan_;
};

void BM_FftwLongDouble(benchmark::State& state)
{
    FftwLongDouble fftw(static_cast<int>(state.range(0)));
    for (auto _ : state)
        fftw.Run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One block: restore the bit-reversed input (the loader's work), transform,
// magnitudes of bins 0..N/2 and the moving average over 8 spectra.
void BM_EngineTransform(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Fft engine(n, 44100, n, 0, 8, 0, 0.0f, 0.0f, nullptr);
    const auto x = RandomSignal(n);
    for (int i = 0; i < n; ++i)
        engine.PutSample(i, x[i]);
    std::vector<ComplexBin> loaded(engine.Spectrum, engine.Spectrum + n);

    // Manual time: the restore of the input is the loader's work, not timed.
    double total = 0;
    for (auto _ : state) {
        std::copy(loaded.begin(), loaded.end(), engine.Spectrum);
        const auto start = std::chrono::steady_clock::now();
        engine.Transform(false, false);
        benchmark::DoNotOptimize(engine.AverageSum[n / 3]);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
    }
    const double enginePerBlock = total / static_cast<double>(state.iterations());

    FftwLongDouble fftw(n);
    fftw.Run();  // warm
    const int repeats = static_cast<int>(std::max<std::int64_t>(state.iterations(), 3));
    const double fftwPerBlock = fftw.Time(repeats);
    state.counters["fftw_us"] = fftwPerBlock * 1e6;
    state.counters["ratio_to_fftw"] = enginePerBlock / fftwPerBlock;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_FftwLongDouble)->Arg(4096)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineTransform)->Arg(4096)->Arg(65536)->Arg(1048576)->UseManualTime()->Unit(benchmark::kMicrosecond);
