// The whole work of one captured block for two channels in mode "A and B",
// on the real main window: the capture thread's load of both channels (with
// the default FIR low pass), then the per-block pass (both transforms,
// averaging over 200 spectra, spectrum and scope drawings, levels and block
// statistics). Reported as the fraction of the block's real-time budget
// (points / rate) that one block takes: "budget_fraction" below 0.1 leaves
// nine tenths of the time to the rest of the program.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BenchSupport.h"
#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "mainwindow/CaptureSnapshot.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

// Answers every box with its default button and counts them: a benchmark
// that raised a box measured something else.
class CountingResponder : public DialogResponder {
public:
    DialogAnswer Respond(const DialogRequest& request) override
    {
        ++boxes;
        DialogAnswer answer;
        answer.button = MessageBoxDefaultButton(request.type);
        return answer;
    }
    int boxes = 0;
};

std::shared_ptr<CountingResponder> Responder;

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

    for (auto _ : state) {
        LoadByChannelMode(recorder, Form1->CaptureCursor, Form1->EngineA, Form1->EngineB, settings);
        Form1->ProcessBlock();
    }
    if (Responder->boxes != 0)
        state.SkipWithError("a message box was raised");
    // Iterations per second times the budget of one block: inverted, the
    // share of real time one block takes.
    state.counters["budget_fraction"] = benchmark::Counter(
        double(points) / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BlockPassAandB)->Args({4096, 48000})->Args({65536, 192000})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Responder = std::make_shared<CountingResponder>();
    SetDialogResponder(Responder);
    const int status = RunWithMainWindow(argc, argv);
    SetDialogResponder(nullptr);
    return status;
}
