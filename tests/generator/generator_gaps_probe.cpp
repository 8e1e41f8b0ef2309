// Streams the generator window's sine on the ALSA "pulse" device for a given
// number of seconds and prints what the window shows of lost output ("Lost:
// N") after Off, beside the streaming thread's debug counters: how late it
// took the buffers the device handed back and how long a refill took. Run
// by scripts/generator-gaps.sh, which records the sound server's output at
// the same time and finds the gaps in it; not a test. PROBE_HOLD_MS=N holds
// the output's callback (the sound server's client thread) once for N ms
// halfway through, as a loaded machine does.
//
//   probe_generator_gaps SECONDS [FREQ_LEFT FREQ_RIGHT [BUFFER_INDEX COUNT_INDEX]]
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PulseProbeSupport.h"
#include "audio/PortAudioBackend.h"
#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "generator/TaskGF.h"
#include "support/ScriptedDialogs.h"
#include "vcl/ProcessSetup.h"
#include "vcl/SysUtils.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SECONDS [FREQ_LEFT FREQ_RIGHT [BUFFER_INDEX COUNT_INDEX]]\n", argv[0]);
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    const double freqL = argc > 3 ? std::atof(argv[2]) : 3;
    const double freqR = argc > 3 ? std::atof(argv[3]) : 997;
    pulse_probe::PrepareProcess();
    QApplication app(argc, argv);
    const int device = pulse_probe::FindPulseOutput();
    if (device < 0)
        return 2;

    pulse_probe::SetProbeGenerator(freqL, freqR, argc > 5 ? std::atoi(argv[4]) : -1, argc > 5 ? std::atoi(argv[5]) : -1);
    TGenFun* window = pulse_probe::NewProbeGenerator(device);

    window->OnOffClick(nullptr);
    if (window->GenThread == nullptr || window->GenThread->OpenFailed) {
        std::fprintf(stderr, "the generator did not start on \"pulse\"\n");
        return 2;
    }
    const FuncGen& thread = *window->GenThread;
    std::printf("playing %g Hz left, %g Hz right, %d buffers of %d frames at 48000 Hz\n", freqL, freqR,
                thread.NumBuffers, thread.BufferSamples);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    const char* holdMs = std::getenv("PROBE_HOLD_MS");
    bool held = holdMs == nullptr || std::atoi(holdMs) <= 0;
    while (std::chrono::steady_clock::now() < end) {
        if (!held && std::chrono::steady_clock::now() > start + std::chrono::seconds(seconds) / 2) {
            audio::PortAudioBackend::Instance().HoldNextOutputCallbackForTest(std::chrono::milliseconds(std::atoi(holdMs)));
            std::printf("held the output callback for %d ms\n", std::atoi(holdMs));
            held = true;
        }
        gui::ServePendingSynchronize();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double wakeWorst = thread.WakeLate.WorstUs.load() / 1000.0, wakeMean = thread.WakeLate.MeanUs() / 1000.0;
    const double refillWorst = thread.Refill.WorstUs.load() / 1000.0, refillMean = thread.Refill.MeanUs() / 1000.0;
    const long long refills = thread.Refill.Count.load();
    window->OnOffClick(nullptr);
    std::printf("buffers refilled: %lld\n", refills);
    std::printf("wake-up late: worst %.3f ms, mean %.3f ms\n", wakeWorst, wakeMean);
    std::printf("refill: worst %.3f ms, mean %.3f ms\n", refillWorst, refillMean);
    std::printf("underflows reported by the device: %llu\n", static_cast<unsigned long long>(window->ShownUnderflows));
    std::printf("shown: %s\n", window->LossCount->Caption().c_str());
    for (const auto& box : ScriptedDialogs().Records())
        std::printf("box: %s\n", box.text.c_str());
    delete window;
    SetDialogResponder(nullptr);
    return 0;
}
