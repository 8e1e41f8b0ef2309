// The impedance meter's share of real time:
// - MeterBlockPass: the whole per-block pass in mode "A and B" (the
//   capture thread's load of both channels, the meter's preparation, both
//   transforms, the drawings, the meter's evaluation by Fourier or LMS and
//   the readouts)
//   while the meter measures, at one tuned pair of each rate (40960 Hz /
//   4096 points, 44100 Hz / 4096 points, 81920 Hz / 8192 points) by each
//   method; "budget_fraction" is the share of one block's time (goal 0.05),
//   "meter_fraction" the share of the meter's own two steps.
// - ToneFill: one buffer of the test tone (4096 frames, both channels, with
//   a retune every other buffer) at 16 and 24 bits, as the share of the
//   buffer's playing time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "BenchSupport.h"
#include "audio/VirtualLoopback.h"
#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"
#include "mainwindow/CaptureSnapshot.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {


using Clock = std::chrono::steady_clock;

// The source on the right, the part's voltage (a 470 ohm part behind
// 1000 ohm) on the left, at the test frequency of index 99.
void FillTone(Recorder& r, std::int32_t rate, std::int32_t points)
{
    auto* samples = reinterpret_cast<std::int16_t*>(r.BufferData(0));
    const double f = double(rate) * 100 / points;
    for (std::int32_t i = 0; i < r.PointsPerBuffer; ++i) {
        const double s = 30000 * std::sin(2 * M_PI * f * i / rate);
        samples[2 * i] = static_cast<std::int16_t>(s * 470 / 1470);
        samples[2 * i + 1] = static_cast<std::int16_t>(s);
    }
    r.Headers[0].lpData = reinterpret_cast<char*>(r.BufferData(0));
    r.CurrentHeader = 0;
}

void MeterBlockPass(benchmark::State& state)
{
    const auto points = static_cast<std::int32_t>(state.range(0));
    const auto rate = static_cast<std::int32_t>(state.range(1));
    const bool lms = state.range(2) != 0;
    if (!Form1->Visible())
        Form1->Show();
    QCoreApplication::processEvents();
    Setting->MonteCarlo->SetChecked(false);
    Setting->MonoStereo->SetItemIndex(1);
    Setting->sedici->SetChecked(true);
    Setting->ComboBox3->SetText(IntToStr(points));
    Setting->ComboBox5->SetItemIndex(0);  // no window, as the meter sets it
    Form1->SamplingRate = rate;
    Form1->ChannelMode = 2;
    Form1->FreeCaptureObjects();
    Form1->BuildCaptureObjects();
    if (!Form1->InputRecorder || Form1->BufferPoints != points || !Impedance1) {
        state.SkipWithError("the capture set was not built as asked");
        return;
    }
    Recorder& recorder = *Form1->InputRecorder;
    FillTone(recorder, rate, points);
    CaptureSettingsSnapshot settings;
    RefreshCaptureSettings(*Form1, settings);

    // The meter measuring, past its settling.
    TImpedance1& m = *Impedance1;
    ZrlcData.AutoBias = false;
    ZrlcData.Frequency = 99;
    m.ApplyRange(2);  // 1000 ohm
    m.TestFrequency = double(rate) * 100 / points;
    m.HilbertV = std::make_unique<THilbert>(std::int32_t(rate / m.TestFrequency), points);
    m.HilbertI = std::make_unique<THilbert>(std::int32_t(rate / m.TestFrequency), points);
    m.Loop->SetChecked(true);
    if (lms)
        m.LMS1Click(nullptr);
    else
        m.Fourier1Click(nullptr);
    m.Running = true;
    ZrlcData.SettleCount = 0;

    Clock::time_point stepStart{};
    double meterSeconds = 0;
    m.OnBlock = [&](const char*) { stepStart = Clock::now(); };
    double total = 0;
    for (auto _ : state) {
        LoadByChannelMode(recorder, Form1->CaptureCursor, Form1->EngineA, Form1->EngineB, settings);
        Form1->ProcessBlock();
        QCoreApplication::processEvents();
        total += 1;
    }
    // The meter's own steps, timed on their own over the same blocks.
    for (int i = 0; i < 20; ++i) {
        LoadByChannelMode(recorder, Form1->CaptureCursor, Form1->EngineA, Form1->EngineB, settings);
        const Clock::time_point a = Clock::now();
        m.PrepareBlock(Form1->EngineA, Form1->EngineB);
        const Clock::time_point b = Clock::now();
        Form1->EngineA->Transform(false, false);
        Form1->EngineB->Transform(false, false);
        const Clock::time_point c = Clock::now();
        m.ProcessBlock();
        const Clock::time_point d = Clock::now();
        meterSeconds += std::chrono::duration<double>((b - a) + (d - c)).count();
    }
    m.OnBlock = nullptr;
    const double budget = double(points) / rate;
    state.counters["budget_fraction"] = benchmark::Counter(
        budget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["meter_fraction"] = meterSeconds / 20 / budget;
    if (m.Panel1->Caption().rfind("470.0", 0) != 0)
        state.SkipWithError(("the meter did not read the part: " + m.Panel1->Caption()).c_str());
    m.Running = false;
    m.Fourier1Click(nullptr);
    m.HilbertV.reset();
    m.HilbertI.reset();
}

void ToneFill(benchmark::State& state)
{
    const auto bits = static_cast<std::int32_t>(state.range(0));
    constexpr std::int32_t frames = 4096, rate = 40960;
    SinGen tone(bits, rate, 2, frames, 1, 0, 1000, 1000, 20000);
    if (tone.Failed()) {
        state.SkipWithError("the loopback refused the tone");
        return;
    }
    bool retune = false;
    for (auto _ : state) {
        if ((retune = !retune))
            tone.SetRightFrequency(retune ? 1010 : 1000);
        tone.FillBuffer();
        benchmark::DoNotOptimize(tone.BufferData(tone.CurrentIndex));
    }
    const double budget = double(frames) / rate;
    state.counters["budget_fraction"] = benchmark::Counter(
        budget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Third argument: the method (0 Fourier, 1 LMS).
BENCHMARK(MeterBlockPass)
    ->Args({4096, 40960, 0})
    ->Args({4096, 40960, 1})
    ->Args({4096, 44100, 0})
    ->Args({4096, 44100, 1})
    ->Args({8192, 81920, 0})
    ->Args({8192, 81920, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ToneFill)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    SetDialogResponder(std::make_shared<CountingResponder>());
    const int status = RunWithMainWindow(argc, argv);
    SetDialogResponder(nullptr);
    return status;
}
