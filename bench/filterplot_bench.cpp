// The settings window's filter-response plot at 65536 points with a FIR of
// 4096 taps on both channels (band pass on A, low pass on B): two temporary
// engines, two filtered impulses, two transforms, two series. Reported as
// "budget_fraction" of 100 ms, the longest a click on a filter choice may
// keep the window busy: the goal is well under 1.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "settings/Settings.h"
#include "vcl/Chart.h"

namespace {

void FilterPlot65536(benchmark::State& state)
{
    Setting->ComboBox3->Items()->Add("65536");
    Setting->ComboBox3->SetText("65536");
    Setting->ComboBox3Change(Setting->ComboBox3);
    Setting->Edit59->SetText("4096");
    char enter = '\r';
    Setting->Edit59KeyPress(Setting->Edit59, enter);
    Setting->FiltA->SetItemIndex(3);
    Setting->FiltB->SetItemIndex(1);
    for (auto _ : state) {
        Setting->PlotFilterResponse();
        benchmark::DoNotOptimize(Setting->Series1->Count());
    }
    if (Setting->Series1->Count() != 32768 || Setting->Series2->Count() != 32768)
        state.SkipWithError("the plot does not hold half the transform on both channels");
    state.counters["budget_fraction"] = benchmark::Counter(
        0.1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(FilterPlot65536)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWithMainWindow(argc, argv); }
