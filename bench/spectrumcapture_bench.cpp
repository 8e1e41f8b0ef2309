// The spectrum capture and its viewer.
// - Accumulate: one block of the capture in "A and B" (both analysers'
//   accumulation, the kept bins and the progress bars) at 65536 points;
//   "budget_fraction" is the share of the block's real time at 192000 Hz
//   that it takes (goal under 0.02).
// - FillAndDraw: the fill of 32767 points per curve ("A and B": four
//   curves) and the first drawing of both charts (goal under 100 ms).
#include <utility>

#include "BenchSupport.h"
#include "mainwindow/SpectrumViewers.h"
#include "viewers/DataShow.h"

namespace {

constexpr int Points = 65536;
constexpr int Rate = 192000;

// The main window's analysers and buffer length swapped for 65536-point
// ones for the life of the object.
class LargeAnalysers {
public:
    LargeAnalysers()
        : a_(Points, Rate, Points, 1, 1, 0, 0, 0, nullptr), b_(Points, Rate, Points, 1, 1, 0, 0, 0, nullptr)
    {
        LoadNoisySine(a_, 1000, 1);
        LoadNoisySine(b_, 1000, 2);
        savedA_ = std::exchange(Form1->EngineA, &a_);
        savedB_ = std::exchange(Form1->EngineB, &b_);
        savedPoints_ = std::exchange(Form1->BufferPoints, Points);
        Form1->Peak->SetChecked(false);
        Form1->ChannelMode = 2;
    }
    ~LargeAnalysers()
    {
        Form1->EngineA = savedA_;
        Form1->EngineB = savedB_;
        Form1->BufferPoints = savedPoints_;
    }
    Fft& A() { return a_; }
    Fft& B() { return b_; }

private:
    Fft a_, b_;
    Fft* savedA_ = nullptr;
    Fft* savedB_ = nullptr;
    std::int32_t savedPoints_ = 0;
};

void Accumulate(benchmark::State& state)
{
    LargeAnalysers analysers;
    Form1->SpectrumCaptureCount = 1 << 30;  // never reached
    Form1->SpectrumCaptureRunning = true;
    for (auto _ : state)
        Form1->AccumulateCapturedSpectra(&analysers.A(), &analysers.B());
    Form1->SpectrumCaptureRunning = false;
    const double budget = double(Points) / Rate;
    state.counters["budget_fraction"] = benchmark::Counter(
        budget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Accumulate)->Unit(benchmark::kMillisecond);

void FillAndDraw(benchmark::State& state)
{
    LargeAnalysers analysers;
    for (Fft* e : {&analysers.A(), &analysers.B()}) {
        e->ClearAccumulator();
        e->AccumulateMagnitude(1);
        e->AccumulateMagnitude(1);
    }
    Form1->CheckBox7->SetChecked(true);
    for (auto _ : state) {
        state.PauseTiming();
        TBodeD* viewer = NewSpectrumViewer(Form1);
        state.ResumeTiming();
        Form1->FillCapturedSpectrum();
        viewer->Chart1->Draw();
        viewer->Chart2->Draw();
        state.PauseTiming();
        state.counters["points_per_curve"] = viewer->SpectrumA()->Count();
        viewer->Hide();
        state.ResumeTiming();
    }
}
BENCHMARK(FillAndDraw)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithMainWindow(argc, argv);
}
