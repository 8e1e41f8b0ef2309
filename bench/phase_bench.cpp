// One block of the phase meter at its largest: 65536 points in "A and B",
// averaging over 200 blocks, on a logarithmic frequency axis over a
// 1024-pixel plot, every bin above the threshold (noise on both channels,
// so every bin takes its atan2): both averages, the points of both traces,
// the grid, the traces and the copy onto the plot. The meter runs once per
// captured block on the GUI thread; the goal is at most 5 ms a block.
// "budget_fraction" is the share of the block's real time (points / rate)
// that it takes.
#include "BenchSupport.h"
#include "engine/Fft.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"

namespace {

constexpr int kPoints = 65536;
constexpr int kRate = 192000;
constexpr int kPlotWidth = 1024;

void PhaseBlockAandB(benchmark::State& state)
{
    Fft a(kPoints, kRate, kPoints, 0, 1, 0, 0.0f, 0.0f, nullptr);
    Fft b(kPoints, kRate, kPoints, 0, 1, 0, 0.0f, 0.0f, nullptr);
    a.SetFullScale(65535, 0);
    b.SetFullScale(65535, 0);
    LoadNoisySine(a, 1000.0, 1);
    LoadNoisySine(b, 3000.0, 2);
    a.ThresholdDb = b.ThresholdDb = -200;

    TWPhase* w = WPhase;
    w->SetClientWidth(kPlotWidth + w->Panel2->Width() + w->Panel4->Width());
    w->SetClientHeight(420);
    w->SetPoints(kPoints);
    w->CheckBox1->SetChecked(true);
    w->ComboBox1->SetItemIndex(15);  // "200"
    w->ComboBox1Change(w->ComboBox1);
    Form1->ChannelMode = 2;
    Form1->XAxisMode = 1;
    Form1->CheckBox12->SetChecked(true);
    Form1->SpectrumLowHz = 20;
    Form1->SpectrumHighHz = kRate / 2;
    Form1->Capturing = true;  // the averages take each block
    if (w->Panel1->Width() != kPlotWidth || w->AverageCount != 200) {
        state.SkipWithError("the phase window was not set up as asked");
        return;
    }
    for (auto _ : state)
        w->ProcessBlock(&a, &b, 0);
    Form1->Capturing = false;
    state.counters["budget_fraction"] = benchmark::Counter(
        double(kPoints) / kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(PhaseBlockAandB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithMainWindow(argc, argv);
}
