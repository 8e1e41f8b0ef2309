// "On" and "Off" on the real main window: capture from the loopback device
// and from the simulated source, a refused format, and a silent device.
#include "CaptureFixture.h"
#include "settings/ConfigFile.h"
#include "vcl/IniFiles.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "engine/Fft.h"
#include "engine/Levels.h"
#include "engine/MonteCarlo.h"
#include "engine/Recorder.h"
#include "engine/RecorderMono.h"
#include "engine/RecorderSimulated.h"
#include "engine/RecorderStereo.h"
#include "instruments/Volt.h"
#include "mainwindow/BlockPassProbe.h"
#include "mainwindow/ViewWave.h"
#include "settings/ConfigRecords.h"
#include "settings/DisplayColors.h"
#include "vcl/SysUtils.h"

namespace {

using Capture = CaptureFixture;
using Steps = std::vector<std::string>;

// Selects a text in one of the settings window's lists, offering it first
// when the list does not hold it.
void Choose(TComboBox* list, const char* text)
{
    if (list->Items()->IndexOf(text) < 0)
        list->Items()->Add(text);
    list->SetText(text);
}

void PressEnter(TEdit* edit, const char* text, void (TSetting::*handler)(TObject*, char&))
{
    edit->SetText(text);
    char key = 13;
    (Setting->*handler)(edit, key);
}

// The simulated source with every error term at 0: channel A a constant.
void SimulateConstantA()
{
    TMonteCarloSettings& mc = MonteCarloSettings;
    mc.Quantization = mc.Jitter = mc.Offset = mc.Gain = mc.Noise = mc.Integral = mc.Differential = 0;
    UpdateAllTerms(mc);
    Setting->TypeMCL->SetItemIndex(SimDc);
    Setting->TypeMCLChange(Setting->TypeMCL);
    PublishMonteCarloSettings();
}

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

// A rate the device refuses at "On" is not what the next start reads: the
// save keeps the rate of the last start that worked (at first the one the
// configuration gave), and a rate that then works is saved as it is.
TEST_F(Capture, TheRateSavedIsOneThatWorked)
{
    auto savedRate = [this] {
        const std::string file = (folder_ / "saved.INI").string();
        SaveConfiguration(file);
        return TIniFile(file).ReadString("Device", "Sampling", "");
    };
    const String loaded = Setting->ComboBox1->Text();
    ASSERT_EQ(loaded, "40960");

    // The device takes every rate but 96000.
    Loopback().SetFormatFilter(
        [](audio::Direction, const audio::PcmFormat& f) { return f.sampleRate != 96000; });
    auto chooseRate = [](const char* rate) {
        Setting->ComboBox1->SetText(rate);
        Form1->ComboBox1Change(Setting->ComboBox1);
    };
    chooseRate("96000");
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    ASSERT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_EQ(savedRate(), loaded);

    chooseRate("48000");
    Press();
    ASSERT_NE(Form1->CaptureThread, nullptr);
    Press();
    EXPECT_EQ(savedRate(), "48000");

    // Refused again after a start that worked: the save keeps 48000.
    chooseRate("96000");
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    EXPECT_EQ(savedRate(), "48000");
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
    GetData::SilenceLimit = GetData::WatchdogLimit;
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

// The warning names the block being started, also when the points list
// changed without its handler (as a configuration load sets it) and the
// size in force is another one.
TEST_F(Capture, LongBufferWarningNamesTheSizeBeingStarted)
{
    struct Case {
        std::int32_t rate, inForce;
        const char* listed;
        const char* expected;  // nullptr: no question
    };
    for (const Case& c : {Case{2000, 65536, "8192", "about 4seconds, due to the buffer dimension (8192 points)"},
                          Case{1000, 4096, "65536", "about 65seconds, due to the buffer dimension (65536 points)"},
                          Case{2000, 65536, "4096", nullptr}}) {
        ScriptedDialogs().Clear();
        Form1->SamplingRate = c.rate;
        Form1->BufferPoints = c.inForce;
        Setting->ComboBox3->SetText(c.listed);
        ScriptedDialogs().QueueButton(IDCANCEL);
        Press();
        if (!c.expected) {
            EXPECT_TRUE(Boxes().empty()) << c.listed;
            EXPECT_TRUE(Form1->Capturing);
            Press();
            continue;
        }
        EXPECT_FALSE(Form1->Capturing);
        ASSERT_EQ(Boxes().size(), 1u) << c.listed;
        EXPECT_NE(Boxes()[0].find(c.expected), std::string::npos) << Boxes()[0];
    }
}

TEST_F(Capture, RateAndPointsEntriesRefuseWhatTheEngineCannotServe)
{
    struct Case {
        TComboBox* list;
        const char* text;
    };
    const std::int32_t rate = Form1->SamplingRate, points = Form1->BufferPoints;
    for (const Case& c : {Case{Setting->ComboBox1, "50"}, Case{Setting->ComboBox1, "500000"},
                          Case{Setting->ComboBox1, "fast"}, Case{Setting->ComboBox3, "32"},
                          Case{Setting->ComboBox3, "131072"}, Case{Setting->ComboBox3, "many"}}) {
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDOK);
        // The points list only takes its own items: offer the value first.
        if (c.list->Items()->IndexOf(c.text) < 0)
            c.list->Items()->Add(c.text);
        c.list->SetText(c.text);
        if (c.list == Setting->ComboBox1)
            Setting->ApplySamplingRate(c.list);
        else
            Setting->ComboBox3Change(c.list);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Error in value"}) << c.text;
        EXPECT_EQ(Form1->SamplingRate, rate);
        EXPECT_EQ(Form1->BufferPoints, points);
        // The entry shows the value in force again.
        EXPECT_EQ(c.list->Text(), IntToStr(c.list == Setting->ComboBox1 ? rate : points)) << c.text;
    }
}

// Only the device's refusal of the format makes a rate wrong: a device that
// is gone (as one that did not answer in time) says nothing about the value,
// and the rate is taken for when it answers again.
TEST_F(Capture, ARateIsTakenWhenTheDeviceGivesNoAnswerAboutIt)
{
    ASSERT_NE(Form1->SamplingRate, 32000);
    Loopback().Disconnect();
    Choose(Setting->ComboBox1, "32000");
    Setting->ApplySamplingRate(Setting->ComboBox1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form1->SamplingRate, 32000);
    EXPECT_EQ(Setting->ComboBox1->Text(), "32000");
    // The same device, answering that it does not take the rate.
    Loopback().ClearFaults();
    Loopback().RefuseNextOpens(1);
    Choose(Setting->ComboBox1, "22050");
    Setting->ApplySamplingRate(Setting->ComboBox1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error in value"});
    EXPECT_EQ(Form1->SamplingRate, 32000);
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

TEST_F(Capture, ChangingTheInputDeviceRestartsARunningCaptureOnTheNewDevice)
{
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Setting->ComboBox4->SetItemIndex(1);
    Setting->ComboBox4Change(Setting->ComboBox4);
    EXPECT_EQ(Form1->InputDevice, 1);
    EXPECT_TRUE(Form1->Capturing);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, 1);
    EXPECT_EQ(Loopback().OpenStreamCount(), 1u);
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Loopback().OpenStreamCount(), 0u);
}

TEST(LoadByChannelMode, EachModeLoadsItsChannelsIntoTheirEngines)
{
    constexpr int points = 8;
    RecorderS16 recorder(points, 48000, 2, 16, 1);
    const std::int16_t left[points] = {1, -2, 300, -400, 5, 6, -7000, 32767};
    const std::int16_t right[points] = {10, 20, -30, 40, -50, 600, 7, -32768};
    std::int16_t frames[2 * points];
    for (int i = 0; i < points; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    std::memcpy(recorder.BufferData(3), frames, sizeof frames);
    recorder.Headers[3].lpData = reinterpret_cast<LPSTR>(recorder.BufferData(3));
    recorder.CurrentHeader = 3;
    Fft a(points, 48000, points, 0, 1, 0, 0, 0, nullptr);
    Fft b(points, 48000, points, 0, 1, 0, 0, 0, nullptr);

    // What each engine holds afterwards; "-" is untouched.
    struct Case {
        int mode;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {0, "L", "-"},   {1, "-", "R"},   {2, "L", "R"},  {3, "L", "R"}, {4, "L", "R"},  {5, "L", "R"},
        {6, "L+R", "-"}, {7, "L-R", "-"}, {8, "R-L", "-"}, {9, "L", "R"}, {10, "L", "R"}, {11, "-", "-"},
        {-1, "-", "-"},
    };
    auto expected = [&](const std::string& what, int i) -> std::int32_t {
        const std::int32_t l = left[i], r = right[i];
        if (what == "L")
            return l;
        if (what == "R")
            return r;
        if (what == "L+R")
            return l + r;
        if (what == "L-R")
            return l - r;
        if (what == "R-L")
            return r - l;
        return 12345;
    };
    CaptureSettingsSnapshot settings;
    for (const Case& c : cases) {
        std::fill_n(a.IntBlock, points, 12345);
        std::fill_n(b.IntBlock, points, 12345);
        settings.ChannelMode.store(c.mode);
        SampleCursor cursor{};
        EXPECT_EQ(LoadByChannelMode(recorder, cursor, &a, &b, settings), c.mode);
        // Channel B reads the buffer from its start again after channel A.
        for (int i = 0; i < points; ++i) {
            EXPECT_EQ(a.IntBlock[i], expected(c.a, i)) << "mode " << c.mode << " sample " << i;
            EXPECT_EQ(b.IntBlock[i], expected(c.b, i)) << "mode " << c.mode << " sample " << i;
        }
    }

    // Each channel takes its own conditioning: only B inverted here.
    settings.ChannelMode.store(2);
    settings.InvertedB.store(true);
    SampleCursor cursor{};
    LoadByChannelMode(recorder, cursor, &a, &b, settings);
    for (int i = 0; i < points; ++i) {
        EXPECT_EQ(a.IntBlock[i], left[i]) << i;
        EXPECT_EQ(b.IntBlock[i], -static_cast<std::int32_t>(right[i])) << i;
    }
}

TEST_F(Capture, AValidRateOrPointsChangeWhileCapturingRestartsWithTheNewValues)
{
    Choose(Setting->ComboBox7, "2");  // seconds of a scope capture
    Press();
    ASSERT_TRUE(Form1->Capturing);
    struct Case {
        TComboBox* list;
        const char* text;
        std::int32_t rate, points;
    };
    const std::int32_t points = Form1->BufferPoints;
    for (const Case& c : {Case{Setting->ComboBox1, "48000", 48000, points}, Case{Setting->ComboBox3, "2048", 48000, 2048}}) {
        Choose(c.list, c.text);
        if (c.list == Setting->ComboBox1)
            Setting->ApplySamplingRate(c.list);
        else
            Setting->ComboBox3Change(c.list);
        EXPECT_TRUE(Boxes().empty()) << c.text;
        ASSERT_TRUE(Form1->Capturing) << c.text;
        ASSERT_NE(Form1->CaptureThread, nullptr);
        EXPECT_EQ(Form1->OnButton->Caption(), "Off");
        EXPECT_EQ(Form1->SamplingRate, c.rate);
        EXPECT_EQ(Form1->BufferPoints, c.points);
        EXPECT_EQ(Form1->InputRecorder->SampleRate, c.rate);
        EXPECT_EQ(Form1->InputRecorder->PointsPerBuffer, c.points);
        EXPECT_EQ(Form1->ScopeCaptureSamples, 2 * c.rate);
        EXPECT_EQ(Form1->TrackBar4->Max(), c.points - Form1->Panel1->Width());
        // The title, the THD calibration rows and the bin lists follow.
        const std::string title = Form1->Caption();
        EXPECT_NE(title.find("[Points = " + std::to_string(c.points) + "]"), std::string::npos) << title;
        EXPECT_NE(title.find("[Sampling = " + std::to_string(c.rate) + "Hz]"), std::string::npos) << title;
        EXPECT_EQ(std::size_t(Form1->FreqList->Items()->Count()), BinFrequencyTexts(c.rate, Form1->FftSize).size());
        // The new set captures.
        Loopback().AdvanceFrames(std::uint64_t(c.points) * 2);
        EXPECT_TRUE(ServeUntil([] { return Blocks() >= 2; })) << c.text;
    }
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

TEST_F(Capture, RateAndPointsChangesMarkTheFullDaTablesStale)
{
    Form1->DAchA->SetChecked(true);
    Form1->DAchB->SetChecked(false);
    for (auto change : {&TSetting::ApplySamplingRate, &TSetting::ComboBox3Change}) {
        Form1->Renderer->sincStaleA = Form1->Renderer->sincStaleB = false;
        if (change == &TSetting::ApplySamplingRate)
            Choose(Setting->ComboBox1, "44100");
        else
            Choose(Setting->ComboBox3, "1024");
        (Setting->*change)(Setting);
        EXPECT_TRUE(Form1->Renderer->sincStaleA);
        EXPECT_FALSE(Form1->Renderer->sincStaleB);
    }
    EXPECT_EQ(Form1->SamplingRate, 44100);
    EXPECT_EQ(Form1->BufferPoints, 1024);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Capture, AThreadThatDoesNotStopIsReportedAndFreedAtTheNextPress)
{
    Choose(Setting->ComboBox3, "256");  // short buffers keep the stop's wait short
    Form1->CaptureStopGraceMs = 1;
    bool stopped = false;
    // A stop from inside the pass: the thread waits for that very pass, so
    // it cannot end while the stop waits for it.
    SetBlockPassProbe([&stopped](const std::string& step) {
        if (step == "LevelStep" && !stopped) {
            stopped = true;
            Form1->StopCapture(false);
        }
    });
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
    ASSERT_TRUE(ServeUntil([&stopped] { return stopped; }));
    SetBlockPassProbe({});
    EXPECT_TRUE(Form1->CaptureThreadHung);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The capture thread does not stop. Capture is off, but the sound "
                                                "device may stay busy until KL is closed."});
    // The set stays while the thread may still use it, and no new start
    // builds another under it.
    ASSERT_NE(Form1->CaptureThread, nullptr);
    EXPECT_NE(Form1->InputRecorder, nullptr);
    ASSERT_TRUE(ServeUntil([] { return Form1->CaptureThread->Finished(); }));
    Press();
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_FALSE(Form1->CaptureThreadHung);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Loopback().OpenStreamCount(), 0u);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Capture, TheSimulatedSourceTakesItsEntriesAgainWhenItIsBuilt)
{
    const TMonteCarloSettings saved = MonteCarloSettings;
    Setting->MonoStereo->SetItemIndex(1);
    Setting->MonteCarlo->SetChecked(true);
    Setting->sedici->SetChecked(true);
    PressEnter(Setting->Edit47, "50", &TSetting::Edit47KeyPress);
    EXPECT_EQ(MonteCarloSettings.LevelA, 50 * 0.01L * 32767);

    // The bit depth changes to 24; level B is typed but not confirmed.
    SetSampleFormatBits(24);
    Setting->ventiquattro->SetChecked(true);
    Setting->Edit48->SetText("25");
    Setting->Edit50->SetText("1234");
    Form1->FreeCaptureObjects();
    Form1->BuildCaptureObjects();
    EXPECT_EQ(typeid(*Form1->InputRecorder), typeid(RecorderSMC24));
    EXPECT_EQ(MonteCarloSettings.LevelA, 50 * 0.01L * MaxSampleValue);
    EXPECT_EQ(MonteCarloSettings.LevelB, 25 * 0.01L * MaxSampleValue);
    EXPECT_EQ(MonteCarloSettings.FreqA, 1234);
    EXPECT_EQ(Setting->Edit48->Color(), clWindow);
    EXPECT_TRUE(Boxes().empty());

    SetSampleFormatBits(16);
    Setting->sedici->SetChecked(true);
    MonteCarloSettings = saved;
    PublishMonteCarloSettings();
}

TEST_F(Capture, ASettingsChangeReachesTheRunningSimulatedSourceAtTheNextBlock)
{
    const TMonteCarloSettings saved = MonteCarloSettings;
    Form1->ChannelMode = 0;
    Setting->MonoStereo->SetItemIndex(1);
    Setting->MonteCarlo->SetChecked(true);
    Setting->DCremovalL->SetChecked(false);
    Setting->FiltA->SetItemIndex(0);
    SimulateConstantA();
    Setting->Edit47->SetText("50");
    auto level = [](const char* percent) {
        return static_cast<std::int32_t>(StrToFloat(percent) * 0.01L * MaxSampleValue);
    };

    // The first sample of every block, and the level in force when the
    // block was loaded. Every third pass the level is typed and confirmed
    // anew, between two blocks.
    constexpr int changes = 4;
    struct Block {
        std::int32_t sample, expected;
    };
    std::vector<Block> blocks;
    std::int32_t expected = level("50");
    SetBlockPassProbe([&](const std::string& step) {
        if (step != "LevelStep")
            return;
        blocks.push_back({Form1->EngineA->IntBlock[0], expected});
        if (blocks.size() % 3 == 0 && blocks.size() <= 3 * changes) {
            const char* percent = (blocks.size() / 3) % 2 ? "20" : "50";
            PressEnter(Setting->Edit47, percent, &TSetting::Edit47KeyPress);
            expected = level(percent);
        }
    });
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_TRUE(Form1->CaptureThread->SimulatedReader());
    // The device fills one buffer only: the simulated source then hands out
    // that same buffer block after block, so the buffer alone never tells a
    // new block.
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
    EXPECT_TRUE(ServeUntil([&blocks] { return blocks.size() > 3 * changes + 1; }));
    Press();
    SetBlockPassProbe({});
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i].sample, blocks[i].expected) << "block " << i;
    EXPECT_TRUE(Boxes().empty());
    MonteCarloSettings = saved;
    PublishMonteCarloSettings();
}

TEST_F(Capture, AModeChangedBetweenTheLoadAndThePassTakesEffectAtTheNextBlock)
{
    Form1->ChannelMode = 0;
    std::vector<Steps> passes;
    Steps current;
    SetBlockPassProbe([&](const std::string& step) {
        if (step.rfind("Transform", 0) == 0)
            current.push_back(step);
        if (step == "LevelStep") {
            passes.push_back(current);
            current.clear();
        }
    });
    const std::uint64_t points = std::uint64_t(Form1->BufferPoints);
    Press();
    Loopback().AdvanceFrames(points);
    ASSERT_TRUE(ServeUntil([&passes] { return passes.size() >= 1; }));
    // Once the cycle's timing is shown the thread waits for the next buffer
    // with the settings it read last.
    Form1->used->SetText("");
    ASSERT_TRUE(ServeUntil([] { return !Form1->used->Text().empty(); }));
    Form1->ChannelMode = 2;  // "A and B", as the mode list sets it
    Loopback().AdvanceFrames(points);
    ASSERT_TRUE(ServeUntil([&passes] { return passes.size() >= 2; }));
    Loopback().AdvanceFrames(points);
    ASSERT_TRUE(ServeUntil([&passes] { return passes.size() >= 3; }));
    Press();
    SetBlockPassProbe({});
    EXPECT_EQ(passes[0], Steps{"Transform A"});
    // Loaded for "A": engine B holds nothing of this block.
    EXPECT_EQ(passes[1], Steps{"Transform A"});
    EXPECT_EQ(passes[2], (Steps{"Transform A", "Transform B"}));
}

TEST_F(Capture, TimingReadoutShowsUsedAndWaitAndMarksALateCycle)
{
    EXPECT_TRUE(Form1->used->ReadOnly());
    EXPECT_TRUE(Form1->wait->ReadOnly());
    EXPECT_TRUE(Form1->req->ReadOnly());
    Form1->BufferTimeMs = 100;
    struct Case {
        std::int64_t used, wait;
        bool late;
    };
    for (const Case& c : {Case{40, 7, false}, Case{101, 0, true}, Case{100, 3, false}}) {
        Form1->ShowCaptureTiming(c.used, c.wait);
        EXPECT_EQ(Form1->used->Text(), IntToStr(c.used));
        EXPECT_EQ(Form1->wait->Text(), IntToStr(c.wait));
        EXPECT_EQ(Form1->wait->Color(), c.late ? clRed : Form1->Color()) << c.used;
        EXPECT_EQ(Form1->OverLoad->Color(), c.late ? clRed : clLime) << c.used;
    }

    // Live: the builder writes the buffer time, every cycle the two others.
    Form1->used->SetText("");
    Press();
    EXPECT_EQ(Form1->req->Text(), IntToStr(Form1->BufferTimeMs));
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
    EXPECT_TRUE(ServeUntil([] { return !Form1->used->Text().empty() && !Form1->wait->Text().empty(); }));
    Press();
}

TEST_F(Capture, VoltMeterBoxOpensFocusesAndClosesTheVoltmeter)
{
    const TVoltData saved = DATIVOLT;
    DATIVOLT.Left = 40;
    DATIVOLT.Top = 50;
    DATIVOLT.Width = 431;
    DATIVOLT.Height = 132;
    Form1->ChannelMode = 1;  // "B": no first readout, the right colour second
    ASSERT_EQ(VoltMeter, nullptr);
    Setting->CheckBox16->SetChecked(true);
    ASSERT_NE(VoltMeter, nullptr);
    TVoltMeter* first = VoltMeter;
    EXPECT_EQ(first->Owner(), Setting);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->Left(), 40);
    EXPECT_EQ(first->Top(), 50);
    EXPECT_EQ(first->Width(), 431);
    EXPECT_EQ(first->Height(), 132);
    EXPECT_EQ(first->ChannelMode, 1);
    EXPECT_EQ(first->SourceName, "Ch B");
    EXPECT_EQ(first->FirstColour, TColor(0));
    EXPECT_EQ(first->SecondColour, DisplayColors[dcRight]);
    EXPECT_EQ(first->BackgroundColour, DisplayColors[dcBackground]);
    EXPECT_TRUE(Form1->CheckBox15->Checked());

    // Ticked while open: the same window, only focused.
    Setting->CheckBox16Click(Setting->CheckBox16);
    EXPECT_EQ(VoltMeter, first);

    // The window's own close unticks both boxes and keeps its placement.
    first->SetBounds(60, 70, 400, 120);
    first->Close();
    EXPECT_EQ(VoltMeter, nullptr);
    EXPECT_FALSE(Setting->CheckBox16->Checked());
    EXPECT_FALSE(Form1->CheckBox15->Checked());
    EXPECT_EQ(DATIVOLT.Left, 60);
    EXPECT_EQ(DATIVOLT.Top, 70);
    EXPECT_EQ(DATIVOLT.Width, 400);
    EXPECT_EQ(DATIVOLT.Height, 120);

    // A new one opens where the last one was; unticking closes it.
    Setting->CheckBox16->SetChecked(true);
    ASSERT_NE(VoltMeter, nullptr);
    EXPECT_EQ(VoltMeter->Left(), 60);
    Setting->CheckBox16->SetChecked(false);
    EXPECT_EQ(VoltMeter, nullptr);
    EXPECT_FALSE(Form1->CheckBox15->Checked());
    DATIVOLT = saved;
}

}  // namespace
