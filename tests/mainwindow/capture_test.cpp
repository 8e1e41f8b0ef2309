// "On" and "Off" on the real main window: capture from the loopback device
// and from the simulated source, a refused format, and a silent device.
#include "CaptureFixture.h"

#include <algorithm>
#include <typeinfo>

#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "engine/RecorderMono.h"
#include "engine/RecorderSimulated.h"
#include "engine/RecorderStereo.h"
#include "mainwindow/BlockPassProbe.h"
#include "vcl/SysUtils.h"

namespace {

using Capture = CaptureFixture;

TEST_F(Capture, OnCapturesOffStopsAndOnAgainRestarts)
{
    for (int round = 0; round < 2; ++round) {
        Press();
        ASSERT_TRUE(Form1->Capturing) << round;
        ASSERT_NE(Form1->CaptureThread, nullptr);
        EXPECT_EQ(Form1->OnButton->Caption(), "Off");
        ASSERT_NE(Form1->Renderer, nullptr);
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
        EXPECT_TRUE(ServeUntil([] { return Blocks() >= 3; })) << round;
        Press();
        EXPECT_FALSE(Form1->Capturing);
        EXPECT_EQ(Form1->CaptureThread, nullptr);
        EXPECT_EQ(Form1->OnButton->Caption(), "On");
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Loopback().OpenStreamCount(), 0u);
}

TEST_F(Capture, SimulatedSourceRunsWithoutTheClockAndNeverTripsTheWatchdog)
{
    Setting->MonteCarlo->SetChecked(true);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_NE(dynamic_cast<RecorderSMC16*>(Form1->InputRecorder), nullptr);
    // One round of buffers from the device; from then on the simulated
    // source hands the same headers out again by itself.
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
    EXPECT_TRUE(ServeUntil([] { return Blocks() >= 100; }));
    EXPECT_FALSE(Form1->CaptureThread->StoppedBySilence());
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Capture, RefusedFormatShowsTwoBoxesAndLeavesTheButtonOnOn)
{
    Loopback().SetFormatFilter([](audio::Direction, const audio::PcmFormat&) { return false; });
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EXPECT_FALSE(Form1->OnButton->Down());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1],
              "Error starting device. Try to select another device or change parameters (SETTINGS windows).");
}

TEST_F(Capture, SilentDeviceStopsTheThreadAtThe82ndUnfinishedHeader)
{
    // Short buffers keep the thread's timed-out waits short.
    Setting->ComboBox3->SetText("1024");
    Loopback().SetStalled(true);
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_TRUE(ServeUntil([] { return Form1->CaptureThread->Finished(); }, 120));
    EXPECT_TRUE(Form1->CaptureThread->StoppedBySilence());
    EXPECT_EQ(Form1->BlockCounter(), -81);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], HardwareFaultText);
    // Still counted as running until the button is pressed.
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->OnButton->Caption(), "Off");
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
}

TEST_F(Capture, LongBufferAsksFirstAndCancelAbandonsTheStart)
{
    Form1->SamplingRate = 2000;
    Setting->ComboBox3->SetText("8192");
    Form1->BufferPoints = 8192;
    ScriptedDialogs().QueueButton(IDCANCEL);
    Press();
    EXPECT_FALSE(Form1->Capturing);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("The time to stop KL is about 4seconds, due to the buffer dimension (8192 points)"),
              std::string::npos);

    // Exactly 4000 ms asks nothing.
    ScriptedDialogs().Clear();
    Form1->SamplingRate = 2048;
    Press();
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_TRUE(Boxes().empty());
    Press();
}

TEST_F(Capture, RateAndPointsEntriesRefuseWhatTheEngineCannotServe)
{
    struct Case {
        TComboBox* list;
        const char* text;
    };
    const std::int32_t rate = Form1->SamplingRate, points = Form1->BufferPoints;
    for (const Case& c : {Case{Setting->ComboBox1, "50"}, Case{Setting->ComboBox1, "500000"},
                          Case{Setting->ComboBox3, "32"}, Case{Setting->ComboBox3, "131072"}}) {
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDOK);
        // The points list only takes its own items: offer the value first.
        if (c.list->Items()->IndexOf(c.text) < 0)
            c.list->Items()->Add(c.text);
        c.list->SetText(c.text);
        if (c.list == Setting->ComboBox1)
            Setting->ComboBox1Change(c.list);
        else
            Setting->ComboBox3Change(c.list);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Error in value"}) << c.text;
        EXPECT_EQ(Form1->SamplingRate, rate);
        EXPECT_EQ(Form1->BufferPoints, points);
        // The entry shows the value in force again.
        EXPECT_EQ(c.list->Text(), IntToStr(c.list == Setting->ComboBox1 ? rate : points)) << c.text;
    }
}

TEST_F(Capture, EachChannelOfThePlayedSignalReachesItsEngine)
{
    Form1->ChannelMode = 2;  // "A and B"
    struct Case {
        bool invertA;
        std::int32_t highestA, lowestA;
    };
    for (const Case& c : {Case{false, 1000, 0}, Case{true, 0, -1000}}) {
        Form1->LeftInverted->SetChecked(c.invertA);
        PlayConstant(1000, -2000, static_cast<unsigned>(Form1->SamplingRate));
        Press();
        ASSERT_TRUE(Form1->Capturing);
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 2);
        // The second block is counted once the first pass has run.
        ASSERT_TRUE(ServeUntil([] { return Blocks() >= 2; }));
        EXPECT_EQ(Form1->HighestIntA, c.highestA) << c.invertA;
        EXPECT_EQ(Form1->LowestIntA, c.lowestA) << c.invertA;
        EXPECT_EQ(Form1->HighestIntB, 0);
        EXPECT_EQ(Form1->LowestIntB, -2000);
        Press();
        Silence();
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Capture, MonoWithMonteCarloStillReadsTheDevice)
{
    Setting->MonteCarlo->SetChecked(true);
    Setting->MonoStereo->SetItemIndex(0);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    EXPECT_EQ(typeid(*Form1->InputRecorder), typeid(RecorderM16));
    EXPECT_FALSE(Form1->CaptureThread->SimulatedReader());
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 2);
    EXPECT_TRUE(ServeUntil([] { return Blocks() >= 2; }));
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Capture, CaptureSetFollowsTheSettings)
{
    struct ReaderCase {
        int channels;  // item of "Number of Channels": 0 mono, 1 stereo
        bool monteCarlo;
        int bits;
        const std::type_info& reader;
    };
    const std::vector<ReaderCase> readers = {
        {1, true, 8, typeid(RecorderSMC8)},    {1, true, 16, typeid(RecorderSMC16)},
        {1, true, 24, typeid(RecorderSMC24)},  {1, true, 32, typeid(RecorderSMC32)},
        {1, false, 8, typeid(RecorderS8)},     {1, false, 16, typeid(RecorderS16)},
        {1, false, 24, typeid(RecorderS24)},   {1, false, 32, typeid(RecorderS32)},
        {0, false, 8, typeid(RecorderM8)},     {0, true, 16, typeid(RecorderM16)},
        {0, false, 24, typeid(RecorderM24)},   {0, true, 32, typeid(RecorderM32)},
    };
    for (const ReaderCase& c : readers) {
        Setting->MonoStereo->SetItemIndex(c.channels);
        Setting->MonteCarlo->SetChecked(c.monteCarlo);
        TRadioButton* depth = c.bits == 8    ? Setting->otto
                              : c.bits == 16 ? Setting->sedici
                              : c.bits == 24 ? Setting->ventiquattro
                                             : Setting->trentadue;
        depth->SetChecked(true);
        Form1->FreeCaptureObjects();
        Form1->BuildCaptureObjects();
        ASSERT_NE(Form1->InputRecorder, nullptr);
        EXPECT_EQ(typeid(*Form1->InputRecorder), c.reader) << c.channels << " " << c.monteCarlo << " " << c.bits;
        EXPECT_EQ(Form1->InputRecorder->Bits, c.bits);
    }

    struct ModeCase {
        int mode;
        int crossA, crossB;
    };
    for (const ModeCase& c : {ModeCase{9, 9, 0}, ModeCase{10, 0, 10}, ModeCase{2, 0, 0}, ModeCase{0, 0, 0}}) {
        Form1->ChannelMode = c.mode;
        Form1->FreeCaptureObjects();
        Form1->BuildCaptureObjects();
        EXPECT_EQ(Form1->EngineA->CrossMode, c.crossA) << c.mode;
        EXPECT_EQ(Form1->EngineB->CrossMode, c.crossB) << c.mode;
        EXPECT_EQ(Form1->EngineA->Partner, Form1->EngineB);
        EXPECT_EQ(Form1->EngineB->Partner, Form1->EngineA);
    }

    // Channel delays stay inside the buffer.
    Setting->MonoStereo->SetItemIndex(1);
    Form1->DelayA = 1 << 20;
    Form1->DelayB = -3;
    Form1->FreeCaptureObjects();
    Form1->BuildCaptureObjects();
    EXPECT_EQ(Form1->InputRecorder->DelayLeft, Form1->BufferPoints - 1);
    EXPECT_EQ(Form1->InputRecorder->DelayRight, 0);
    EXPECT_NE(Form1->Renderer, nullptr);
}

TEST_F(Capture, AutoZeroRunsExactlyOneBlockWithoutAWindow)
{
    Setting->ComboBox5->SetItemIndex(1);  // "Hanning"
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_EQ(Form1->EngineA->WindowType, 1);
    // The window each transform of channel A used.
    std::vector<int> windows;
    SetBlockPassProbe([&windows](const std::string& step) {
        if (step == "Transform A")
            windows.push_back(Form1->EngineA->WindowType);
    });
    Setting->Button13Click(Setting->Button13);
    EXPECT_FALSE(Setting->Button13->Enabled());
    for (std::size_t block = 1; block <= 4; ++block) {
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
        ASSERT_TRUE(ServeUntil([&windows, block] { return windows.size() >= block; })) << block;
    }
    Press();
    SetBlockPassProbe({});
    EXPECT_EQ(std::count(windows.begin(), windows.end(), 0), 1);
    EXPECT_EQ(windows.back(), 1);
    EXPECT_EQ(Setting->ComboBox5->ItemIndex(), 1);
    EXPECT_EQ(Form1->AutoZeroDbState.load(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Capture, ChangingTheInputDeviceStopsCaptureAndLeavesItStopped)
{
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Setting->ComboBox4->SetItemIndex(1);
    Setting->ComboBox4Change(Setting->ComboBox4);
    EXPECT_EQ(Form1->InputDevice, 1);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EXPECT_FALSE(Form1->OnButton->Down());
    EXPECT_EQ(Loopback().OpenStreamCount(), 0u);
}

}  // namespace
