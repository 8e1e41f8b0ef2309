// Plays the generator window's loop of a 1 kHz sine (level 20000) on the
// ALSA "pulse" device for a given number of seconds, stops it the chosen
// way and prints how long the stop took, so that a recording of the sound
// server's output made at the same time shows how a stopped loop ends; not
// a test.
//
//   probe_loop_stop SECONDS off|close|tone
//     off    Off in loop mode
//     close  the generator window destroyed while its loop plays
//     tone   an instrument's test tone (both channels), stopped
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PulseProbeSupport.h"
#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "generator/LoopPlayback.h"
#include "support/ScriptedDialogs.h"
#include "vcl/ProcessSetup.h"
#include "vcl/SysUtils.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS off|close|tone\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string how = argv[2];
    pulse_probe::PrepareProcess();
    QApplication app(argc, argv);
    const int device = pulse_probe::FindPulseOutput();
    if (device < 0)
        return 2;

    pulse_probe::SetProbeGenerator(1000, 1000);
    TGenFun* window = pulse_probe::NewProbeGenerator(device);

    HWAVEOUT tone = nullptr;
    LoopBuffer* toneBuffer = nullptr;
    if (how == "tone") {
        toneBuffer = window->StartLoopSignal(nullptr, &tone, 2, 20000, 20000, 1000, 1000);
    } else {
        window->Loop->SetChecked(true);
        window->OnOffClick(nullptr);
    }
    if (how == "tone" ? toneBuffer == nullptr : window->OwnLoop == nullptr) {
        std::fprintf(stderr, "the loop did not start on \"pulse\"\n");
        return 2;
    }
    std::printf("looping 1000 Hz at 48000 Hz on \"pulse\"\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        gui::ServePendingSynchronize();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto stopAt = std::chrono::steady_clock::now();
    if (how == "off")
        window->OnOffClick(nullptr);
    else if (how == "tone")
        window->StopLoopPlayback(tone, toneBuffer);
    const bool destroy = how == "close";
    if (destroy)
        delete window;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopAt).count();
    std::printf("stop (%s) took %.1f ms\n", how.c_str(), ms);
    for (const auto& box : ScriptedDialogs().Records())
        std::printf("box: %s\n", box.text.c_str());
    if (!destroy)
        delete window;
    SetDialogResponder(nullptr);
    return 0;
}
