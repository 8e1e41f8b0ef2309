// The whole work of one captured block for two channels in mode "A and B",
// on the real main window: the capture thread's load of both channels (with
// the default FIR low pass), then the per-block pass (both transforms,
// averaging over 200 spectra, spectrum and scope drawings, levels and block
// statistics), then the repaint of the shown window. Reported as the
// fraction of the block's real-time budget (points / rate) that one block
// takes in wall-clock time: "budget_fraction" for all of it (goal 0.05),
// "cpu_fraction" for the processor time all threads spent on it (the side
// thread's transform included), "load_fraction" for
// the capture thread's load with the input filter, "drawing_fraction" for
// the scope and spectrum drawings and the repaint. "resident_MB" is the
// process's resident memory while the passes run; ResidentWhileCapturing
// reports it with the capture thread running at the largest settings (goal:
// at most 200 MB, "goal_fraction" at most 1).
//
// The main window is shown and laid out as a user's is: a window that was
// never laid out draws a spectrum of another width. "side_thread" 1 runs the
// two channels' transforms side by side (as the program does on two or more
// processors), 0 one after the other (as on one processor).
#include <QApplication>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <filesystem>
#include <memory>

#include "BenchSupport.h"
#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "engine/WorkPair.h"
#include "audio/VirtualLoopback.h"
#include "mainwindow/BlockPassProbe.h"
#include "mainwindow/CaptureSnapshot.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"

namespace {


std::shared_ptr<CountingResponder> Responder;

using Clock = std::chrono::steady_clock;

// Processor time of all the process's threads, in seconds.
double ProcessCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ResidentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The main window shown and laid out, as a user's is.
void ShowMainWindow()
{
    if (!Form1->Visible())
        Form1->Show();
    QCoreApplication::processEvents();
}

// Time spent in the pass's drawing steps: from a step whose name starts with
// "Draw" to the next step the pass announces (or the pass's end).
struct DrawingClock {
    Clock::time_point since{};
    bool drawing = false;
    double seconds = 0;
    void Step(const std::string& name)
    {
        const Clock::time_point now = Clock::now();
        if (drawing)
            seconds += std::chrono::duration<double>(now - since).count();
        drawing = name.compare(0, 4, "Draw") == 0;
        since = now;
    }
    void End() { Step(""); }
};

// A stereo 16-bit buffer: a 1 kHz sine on the left, 2.5 kHz on the right,
// both well inside full scale.
void FillBuffer(Recorder& r, std::int32_t rate)
{
    auto* samples = reinterpret_cast<std::int16_t*>(r.BufferData(0));
    for (std::int32_t i = 0; i < r.PointsPerBuffer; ++i) {
        const double t = double(i) / rate;
        samples[2 * i] = static_cast<std::int16_t>(12000 * std::sin(6.283185307179586 * 1000 * t));
        samples[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(6.283185307179586 * 2500 * t));
    }
    r.Headers[0].lpData = reinterpret_cast<char*>(r.BufferData(0));
    r.CurrentHeader = 0;
}

void BlockPassAandB(benchmark::State& state)
{
    const auto points = static_cast<std::int32_t>(state.range(0));
    const auto rate = static_cast<std::int32_t>(state.range(1));
    const bool parallel = work_pair::Parallel();
    work_pair::SetParallel(state.range(2) != 0);
    ShowMainWindow();
    Setting->MonteCarlo->SetChecked(false);
    Setting->MonoStereo->SetItemIndex(1);
    Setting->sedici->SetChecked(true);
    Setting->ComboBox3->SetText(IntToStr(points));
    Setting->ComboBox8->SetText("200");
    Setting->FiltA->SetItemIndex(1);  // FIR low pass with its default order
    Setting->FiltB->SetItemIndex(1);
    Form1->SamplingRate = rate;
    Form1->ChannelMode = 2;
    Form1->FreeCaptureObjects();
    Form1->BuildCaptureObjects();
    if (!Form1->InputRecorder || Form1->BufferPoints != points || Form1->AverageCount != 200 ||
        Form1->EngineA->FilterType != 1) {
        state.SkipWithError("the capture set was not built as asked");
        return;
    }
    Recorder& recorder = *Form1->InputRecorder;
    FillBuffer(recorder, rate);
    CaptureSettingsSnapshot settings;
    RefreshCaptureSettings(*Form1, settings);

    DrawingClock drawing;
    SetBlockPassProbe([&drawing](const std::string& step) { drawing.Step(step); });
    double loadSeconds = 0, repaintSeconds = 0, blockSeconds = 0, total = 0;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        LoadByChannelMode(recorder, Form1->CaptureCursor, Form1->EngineA, Form1->EngineB, settings);
        const Clock::time_point loaded = Clock::now();
        Form1->ProcessBlock();
        drawing.End();
        const Clock::time_point passed = Clock::now();
        // The repaint the shown window gets after each pass.
        QCoreApplication::processEvents();
        const Clock::time_point painted = Clock::now();
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        repaintSeconds += std::chrono::duration<double>(painted - passed).count();
        blockSeconds += std::chrono::duration<double>(painted - start).count();
        total += 1;
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    SetBlockPassProbe(nullptr);
    work_pair::SetParallel(parallel);
    if (Responder->boxes != 0)
        state.SkipWithError("a message box was raised");
    const double budget = double(points) / rate;
    if (total > 0) {
        state.counters["budget_fraction"] = blockSeconds / total / budget;
        state.counters["cpu_fraction"] = cpuSeconds / total / budget;
        state.counters["load_fraction"] = loadSeconds / total / budget;
        state.counters["drawing_fraction"] = (drawing.seconds + repaintSeconds) / total / budget;
        state.counters["repaint_fraction"] = repaintSeconds / total / budget;
    }
    state.counters["resident_MB"] = ResidentMB();
}

// The whole program capturing at the largest settings (65536 points at
// 192 kHz, 200 averages, "A and B", FIR input filters) from the virtual
// loopback: the resident memory before "On" and while the capture thread
// runs, against the goal of 200 MB.
void ResidentWhileCapturing(benchmark::State& state)
{
    auto& loopback = audio::VirtualLoopback::Instance();
    loopback.UseManualClock();
    ShowMainWindow();
    Setting->MonteCarlo->SetChecked(false);
    Setting->MonoStereo->SetItemIndex(1);
    Setting->sedici->SetChecked(true);
    Setting->ComboBox3->SetText("65536");
    Setting->ComboBox8->SetText("200");
    Setting->FiltA->SetItemIndex(1);
    Setting->FiltB->SetItemIndex(1);
    Form1->SamplingRate = 192000;
    Form1->ChannelMode = 2;
    Form1->InputDevice = 1;  // the loopback
    Form1->FreeCaptureObjects();
    Form1->BuildCaptureObjects();
    const double before = ResidentMB();
    double during = 0;
    for (auto _ : state) {
        Form1->OnButton->SetDown(true);
        Form1->OnButtonClick(Form1->OnButton);
        if (!Form1->Capturing || !Form1->CaptureThread) {
            state.SkipWithError("the capture did not start");
            break;
        }
        loopback.AdvanceFrames(65536ull * 4, 192000);
        gui::ServeUntil([] { return Form1->CaptureThread->BlocksHandled() >= 3; },
                        Clock::now() + std::chrono::seconds(60));
        during = ResidentMB();
        Form1->OnButton->SetDown(false);
        Form1->OnButtonClick(Form1->OnButton);
    }
    loopback.RestartClock();
    state.counters["resident_before_on_MB"] = before;
    state.counters["resident_MB"] = during;
    state.counters["goal_fraction"] = during / 200.0;
}

// The two channels' transforms of one block alone (65536 points, 200
// averages), side by side ("side_thread" 1) or one after the other (0), as
// the share of the block's duration: what the side thread saves, without
// the rest of the pass around it.
void TransformPair(benchmark::State& state)
{
    constexpr std::int32_t points = 65536, rate = 192000;
    const bool parallel = work_pair::Parallel();
    work_pair::SetParallel(state.range(0) != 0);
    Fft a(points, rate, points, 0, 200, 0, 0.0f, 0.0f, nullptr);
    Fft b(points, rate, points, 0, 200, 0, 0.0f, 0.0f, nullptr);
    double seconds = 0, total = 0;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < points; ++i) {
            a.PutSample(i, 12000 * std::sin(6.283185307179586 * 1000 * i / rate));
            b.PutSample(i, 8000 * std::sin(6.283185307179586 * 2500 * i / rate));
        }
        const Clock::time_point start = Clock::now();
        work_pair::Run([&a] { a.Transform(false, false); }, [&b] { b.Transform(false, false); });
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        total += 1;
    }
    work_pair::SetParallel(parallel);
    if (total > 0)
        state.counters["pair_fraction"] = seconds / total / (double(points) / rate);
}

BENCHMARK(TransformPair)->ArgName("side_thread")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(ResidentWhileCapturing)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BlockPassAandB)
    ->ArgNames({"points", "rate", "side_thread"})
    ->Args({4096, 48000, 1})
    ->Args({65536, 192000, 1})
    ->Args({65536, 192000, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Responder = std::make_shared<CountingResponder>();
    SetDialogResponder(Responder);
    const int status = RunWithMainWindow(argc, argv);
    SetDialogResponder(nullptr);
    return status;
}
