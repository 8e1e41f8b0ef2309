#pragma once
// The real main window with its start-up configuration in a temporary
// folder, capturing from the virtual loopback device on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "audio/VirtualLoopback.h"
#include "engine/Get.h"
#include "mainwindow/Scope.h"
#include "mainwindow/UncertaintyStop.h"
#include "settings/Settings.h"
#include "support/LoopbackPlayer.h"
#include "support/LoopbackStart.h"
#include "support/ScriptedDialogs.h"
#include "support/SimulatedSource.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"

class CaptureFixture : public ::testing::Test {
protected:
    static audio::VirtualLoopback& Loopback() { return audio::VirtualLoopback::Instance(); }

    void SetUp() override
    {
        Loopback().UseManualClock();
        Loopback().ClearFaults();
        // The device gets time only when a test moves its clock: the real
        // time a loaded machine takes between two moves is no silence. The
        // tests of the watchdog itself set the program's limit again.
        GetData::SilenceLimit = std::numeric_limits<std::int32_t>::min();
        char name[] = "/tmp/korvelle-capture-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
        // The background device listing ends before the window is made: on a
        // slow machine its late end would otherwise refill the device lists
        // in the middle of a test, over the devices the test chose.
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        WriteStartConfiguration(folder_ / "korvelle.INI");
        StartOnTheLoopback((folder_ / "korvelle.INI").string());
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        Form1->InputDevice = 1;   // wave-input device 0: the loopback
        Form1->OutputDevice = 1;  // wave-output device 0: the loopback, whatever the default is
        // The loopback plays at the device volume, which the master output
        // level sets: full, so that what is played is what is captured.
        Form1->OutVolume->SetPosition(100);
        // An estimator's thread that ends is waited for, however slowly it
        // ends; the tests of one that never ends shorten the wait again.
        UncertaintyStopWaitMs = 60000;
        ScriptedDialogs().Clear();
    }

    // The configuration file the window reads as it starts; none by default,
    // so that it starts from the defaults (on the loopback, as every start
    // here).
    virtual void WriteStartConfiguration(const std::filesystem::path& /*file*/) {}

    void TearDown() override
    {
        Silence();
        delete Form1;
        SetDefaultConfigurationPath("");
        std::filesystem::remove_all(folder_);
        Loopback().ClearFaults();
        Loopback().RestartClock();
        GetData::SilenceLimit = GetData::WatchdogLimit;
    }

    void Press()
    {
        Form1->OnButton->SetDown(!Form1->OnButton->Down());
        Form1->OnButtonClick(Form1->OnButton);
    }

    // Serves the GUI queue (the passes) until the condition holds.
    static bool ServeUntil(const std::function<bool()>& done, int seconds = 60)
    {
        return gui::ServeUntil(done, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
    }

    static std::uint64_t Blocks() { return Form1->CaptureThread ? Form1->CaptureThread->BlocksHandled() : 0; }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& r : ScriptedDialogs().Records())
            texts.push_back(r.text);
        return texts;
    }

    // Plays a constant stereo 16-bit signal on the loopback's output until
    // Silence(); the input captures it bit-exact at the same rate.
    void PlayConstant(std::int16_t left, std::int16_t right, unsigned rate)
    {
        std::vector<std::int16_t> frames(2 * 1024, 0);
        for (std::size_t i = 0; i < frames.size(); i += 2) {
            frames[i] = left;
            frames[i + 1] = right;
        }
        PlayFrames(std::move(frames), rate);
    }

    // Plays one period of 4096 frames of a1·sin(k·x) + a3·sin(3·k·x) on both
    // channels of the loopback at 40960 Hz, looping, rounded to 16 bits; the
    // input captures it bit-exact.
    void PlayTone(int k, double a1, double a3 = 0)
    {
        std::vector<std::int16_t> frames(2 * 4096, 0);
        for (std::size_t i = 0; i < 4096; ++i) {
            const double x = 2 * M_PI * double(i) / 4096;
            const auto v = static_cast<std::int16_t>(std::lround(a1 * std::sin(k * x) + a3 * std::sin(3 * k * x)));
            frames[2 * i] = v;
            frames[2 * i + 1] = v;
        }
        PlayFrames(std::move(frames), 40960);
    }

    // Lets count more blocks of a running capture through the pass, one
    // buffer at a time: the recorder holds only a few.
    static void CaptureBlocks(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::uint64_t target = Blocks() + 1;
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            ASSERT_TRUE(ServeUntil([target] { return Blocks() >= target; }, 20)) << i;
        }
    }

    // Plays interleaved stereo 16-bit frames as a loop until Silence().
    void PlayFrames(std::vector<std::int16_t> frames, unsigned rate) { player_.Play(std::move(frames), rate); }
    void Silence() { player_.Silence(); }

    std::filesystem::path folder_;
    LoopbackPlayer player_;
};
