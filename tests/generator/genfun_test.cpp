// The generator window: loading the record with its repairs, the
// logarithmic track bars, levels, noise, volume, On/Off in both modes on
// the loopback, the watchdog, and the loop tones of other instruments.
#include "generator/GenFun.h"

#include "GeneratorTestSupport.h"
#include "engine/Global_var.h"
#include "generator/TaskGF.h"
#include "support/Repeats.h"
#include "win/WindowMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace generator_test;

namespace {

// Drives a generator window through its controls and handlers and checks what lands in the shared
// record DatiGeneratore, in the labels and in the message boxes. SetUp points the host's output at
// the loopback. The window reads the record while Open builds it, so a test that needs special
// settings writes them first. Watchdog ticks are called by hand, and ServeUntil is used where a
// test must wait for the thread or for a posted message.
class GenFunTest : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        GenHost = GeneratorHost{};
        GenHost.OutputDevice = [] { return LoopbackOutput; };
        SetSampleFormatBits(16);
    }
    void TearDown() override
    {
        // The window goes first, while the host callbacks and the fixture's set-up still stand.
        window.reset();
        GenHost = GeneratorHost{};
        GeneratorFixture::TearDown();
    }
    TGenFun& Open()
    {
        // The new form is built before reset deletes the old one, so a second Open in one test has
        // two windows alive for a moment unless window was reset before.
        window.reset(NewForm<TGenFun>(nullptr));
        return *window;
    }
    std::unique_ptr<TGenFun> window;
};

char Enter() { return 13; }

}  // namespace

TEST_F(GenFunTest, TrackBarMapsAreLogarithmicOverTheFullRange)
{
    TGenFun& g = Open();
    ASSERT_EQ(g.TrackBar1->Min(), 1);
    ASSERT_EQ(g.TrackBar1->Max(), 20480);
    // Values computed outside the program.
    EXPECT_EQ(TGenFun::FrequencyToTrackBar(g.TrackBar1, 1000), 14252);
    // The positions follow Min + (Max - Min) ln f / ln Max, rounded up: 1 + 20479 * 9.9035 /
    // 9.9272 = 20431.07 gives 20432, and 1000 Hz at 14251.1 gives 14252.
    EXPECT_EQ(TGenFun::FrequencyToTrackBar(g.TrackBar1, 20000), 20432);
    // One step near the top is about 10 Hz wide, so 20000 Hz comes back as 20008.
    EXPECT_EQ(TGenFun::TrackBarToFrequency(20432, g.TrackBar1), 20008);
    EXPECT_EQ(TGenFun::TrackBarToFrequency(14252, g.TrackBar1), 1000);
    EXPECT_EQ(TGenFun::TrackBarToFrequency(1, g.TrackBar1), 1);
    // Zero has no logarithm, so it must land where 0.01 does.
    EXPECT_EQ(TGenFun::FrequencyToTrackBar(g.TrackBar1, 0), TGenFun::FrequencyToTrackBar(g.TrackBar1, 0.01));
    // Loading puts the bar where the frequency is and keeps the frequency.
    EXPECT_EQ(g.TrackBar1->Position(), 14252);
    EXPECT_EQ(DatiGeneratore.FreqA, 1000);
    EXPECT_EQ(g.Edit1->Text(), "1000.00");
}

TEST_F(GenFunTest, TicksOfTheTenToHundredRange)
{
    const std::vector<int> ticks = TGenFun::FrequencyTickPositions(10, 100);
    // The size is asserted first because begin() + 9 would otherwise run past the end. The marks
    // stand for 20, 30 and so on to 100: 20 lies at 10 + 90 log10(2) = 37.1, rounded up to 38.
    ASSERT_GE(ticks.size(), 9u);
    EXPECT_EQ(std::vector<int>(ticks.begin(), ticks.begin() + 9),
              (std::vector<int>{38, 53, 65, 73, 81, 87, 92, 96, 100}));
}

TEST_F(GenFunTest, LoadRepairsBadDepthAndBufferAndStoresTheRepair)
{
    DatiGeneratore.BitPerS = 32;
    DatiGeneratore.Buff = 11;
    TGenFun& g = Open();
    EXPECT_TRUE(g.sedici->Checked());
    EXPECT_EQ(DatiGeneratore.BitPerS, 16);
    EXPECT_EQ(DatiGeneratore.BuffSamples, 128);
    EXPECT_EQ(DatiGeneratore.Buff, 1);
    // One box for each repaired field, the depth before the buffer.
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "An invalid value in INI file (Bit per samples in Function Generator) has been fixed. Check INI file.",
                  "An invalid value in INI file (Num of Buffer in Function Generator) has been fixed. Check INI file."}));
}

TEST_F(GenFunTest, LoadRepairsValuesThatWouldDivideByZero)
{
    DatiGeneratore.TimeToSweep = 0;
    DatiGeneratore.FreqCampGen = 0;
    DatiGeneratore.FromFreq = 0;
    DatiGeneratore.ToFreq = 1e9;
    Open();
    EXPECT_EQ(DatiGeneratore.TimeToSweep, 1);
    EXPECT_EQ(DatiGeneratore.FreqCampGen, 44100);
    EXPECT_NEAR(static_cast<double>(DatiGeneratore.FromFreq), 0.1, 1e-12);
    // Half of the repaired rate of 44100, the highest frequency that rate can carry.
    EXPECT_EQ(DatiGeneratore.ToFreq, 22050);
    EXPECT_EQ(BoxTexts().size(), 4u);
}

TEST_F(GenFunTest, DepthChangeKeepsTheLevelsShareOfFullScale)
{
    DatiGeneratore.LevelL = 16383;
    TGenFun& g = Open();
    ASSERT_EQ(g.TrackBar2->Max(), 32767);
    // Checking the radio button is enough to run the depth change; no handler is called here.
    g.otto->SetChecked(true);
    EXPECT_EQ(g.TrackBar2->Max(), 127);
    // 16383 * 127 / 32767 = 63.5, cut to 63.
    EXPECT_EQ(DatiGeneratore.LevelL, 63);
    EXPECT_EQ(g.TrackBar2->Position(), 63);
    EXPECT_EQ(DatiGeneratore.BitPerS, 8);
}

TEST_F(GenFunTest, LevelInPercentAndNoiseInPercentOfFullScale)
{
    TGenFun& g = Open();
    g.Edit5->SetText("50");
    char key = Enter();
    g.Edit5KeyPress(g.Edit5, key);
    // 50 % of 32767 is 16383.5, cut to 16383; that is 49.998 % of the bar, so the label below
    // shows 49.
    EXPECT_EQ(DatiGeneratore.LevelL, 16383);
    EXPECT_EQ(g.Label3->Caption(), "A = 49 %");

    g.Edit3->SetText("10");
    g.Button14Click(nullptr);
    // Noise is measured against 65536 steps, not against the 32767 of the level bar: 10 % is
    // 6553.6.
    EXPECT_NEAR(static_cast<double>(DatiGeneratore.Mean), 6553.6, 1e-9);
    g.Edit4->SetText("1");
    g.Button15Click(nullptr);
    EXPECT_NEAR(static_cast<double>(DatiGeneratore.StdDev), 655.36, 1e-9);
    // The half-width is the deviation times the square root of 3, as for a uniform distribution:
    // 655.36 * 1.73205 = 1135.12.
    EXPECT_NEAR(static_cast<double>(DatiGeneratore.NoiseHalfWidth), 1135.12, 0.005);
    g.Edit4->SetText("-1");
    g.Button15Click(nullptr);
    EXPECT_NEAR(static_cast<double>(DatiGeneratore.StdDev), 655.36, 1e-9) << "a negative deviation is refused";
}

TEST_F(GenFunTest, VolumeBarsMirrorEachOther)
{
    TGenFun& g = Open();
    g.TrackBar8->SetPosition(32767);
    EXPECT_EQ(g.TrackBar7->Position(), 32767);
    EXPECT_EQ(g.Label7->Caption(), "50%");
    EXPECT_EQ(g.Label14->Caption(), "50%");
}

TEST_F(GenFunTest, TrackBarMovesKeepTheFrequencyPlayingAsStart)
{
    TGenFun& g = Open();
    g.TrackBar1->SetPosition(15000);
    g.TrackBar1->SetPosition(16000);
    // Nothing is playing, so the two moves count as one change: the start stays at 1000 and the
    // frequency of position 15000 is not kept.
    EXPECT_EQ(DatiGeneratore.OldFreqA, 1000);
    EXPECT_EQ(DatiGeneratore.FreqA, TGenFun::TrackBarToFrequency(16000, g.TrackBar1));
    g.Edit1->SetText("2000");
    g.Button7Click(nullptr);
    // The button makes a new change, so what FreqA held until now becomes the start.
    EXPECT_EQ(DatiGeneratore.OldFreqA, TGenFun::TrackBarToFrequency(16000, g.TrackBar1));
    EXPECT_EQ(DatiGeneratore.FreqA, 2000);
}

TEST_F(GenFunTest, StreamingOnAndOffLeaveNothingBehind)
{
    TGenFun& g = Open();
    // Each Off plays what is queued and a fade before the stream closes.
    ClockRunner clock(static_cast<int>(DatiGeneratore.FreqCampGen), nullptr, 4096);
    // The clock runs beside the loop because Off waits for sound to be played. The asserts end the
    // test at the first bad cycle instead of repeating the failure.
    for (int cycle = 0; cycle < Repeats(1000); ++cycle) {
        g.OnOffClick(nullptr);
        ASSERT_NE(g.GenThread, nullptr);
        ASSERT_TRUE(g.IsGenerating());
        ASSERT_EQ(g.OnOff->Caption(), "Off");
        ASSERT_TRUE(g.Timer1->Enabled());
        ASSERT_FALSE(g.FreqCamp->Enabled());
        g.OnOffClick(nullptr);
        ASSERT_EQ(g.GenThread, nullptr);
        ASSERT_FALSE(g.IsGenerating());
        ASSERT_FALSE(g.Timer1->Enabled());
    }
    EXPECT_EQ(g.OnOff->Caption(), "On");
    EXPECT_TRUE(g.FreqCamp->Enabled());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GenFunTest, RefusedFormatIsShownAndTheWatchdogSwitchesOff)
{
    TGenFun& g = Open();
    audio::VirtualLoopback::Instance().RefuseNextOpens(1);
    g.OnOffClick(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Attempted to open with an unsupported waveform-audio format."});
    // The thread object outlives the refused open: it ends on its own, and the window keeps the
    // pointer until the watchdog clears it.
    ASSERT_NE(g.GenThread, nullptr);
    ASSERT_TRUE(ServeUntil([&] { return g.GenThread->ExecuteDone.load(); }));
    for (int tick = 0; tick < 3 && g.GeneratorOn; ++tick)
        g.Timer1Timer(nullptr);
    EXPECT_FALSE(g.GeneratorOn);
    EXPECT_EQ(g.GenThread, nullptr);
}

TEST_F(GenFunTest, AFinishedPulseTrainEndsTheThreadAndTheWatchdogSwitchesOffWithinASecond)
{
    // A single shot and a train of 3 on both channels, set on the pulse
    // page as a person does: the thread ends by itself after the train, and
    // two ticks of the 500 ms watchdog later the window is off.
    struct Case {
        int repetition;  // 0 single shot, 2 counted
        const char* count;
    };
    for (const Case c : {Case{0, "1"}, Case{2, "3"}}) {
        SCOPED_TRACE(c.repetition);
        TGenFun& g = Open();
        // Two ticks of 500 ms make up the second in the test's name.
        ASSERT_EQ(g.Timer1->Interval(), 500u);
        g.WaveLEFT->SetItemIndex(WavePulse);
        g.WaveLEFTChange(g.WaveLEFT);
        g.WaveRIGHT->SetItemIndex(WavePulse);
        g.WaveRIGHTChange(g.WaveRIGHT);
        g.RadioGroup3->SetItemIndex(c.repetition);
        g.PulseWidth->SetText("250");
        g.PulseRepetition->SetText("750");
        g.PulseNumber->SetText(c.count);
        g.ApplyPulseClick(nullptr);
        ASSERT_EQ(DatiGeneratore.TypeOfRepetition, c.repetition);
        g.OnOffClick(nullptr);
        ASSERT_NE(g.GenThread, nullptr);
        ASSERT_TRUE(g.IsGenerating());
        // The ring holds the whole train: the device plays it while the
        // clock advances, the thread sees the end and stops by itself.
        for (int step = 0; step < 40 && !g.GenThread->ExecuteDone.load(); ++step) {
            audio::VirtualLoopback::Instance().AdvanceFrames(std::uint64_t(DatiGeneratore.BuffSamples));
            // Holds the clock back until the thread has refilled more than step buffers, so step 0
            // needs one refill. A thread that has ended refills nothing more, hence the first
            // condition.
            ServeUntil([&] { return g.GenThread->ExecuteDone.load() || g.GenThread->BuffersRefilled.load() > step; });
        }
        ASSERT_TRUE(ServeUntil([&] { return g.GenThread->ExecuteDone.load(); }));
        EXPECT_TRUE(g.GeneratorOn) << "the window learns it from the watchdog";
        for (int tick = 0; tick < 2; ++tick)
            g.Timer1Timer(nullptr);
        EXPECT_FALSE(g.GeneratorOn);
        EXPECT_EQ(g.GenThread, nullptr);
        EXPECT_EQ(g.OnOff->Caption(), "On");
        EXPECT_TRUE(BoxTexts().empty());
        // Destroyed here so that the next case does not open its window beside this one.
        window.reset();
    }
}

TEST_F(GenFunTest, LoopModeOnAndOff)
{
    TGenFun& g = Open();
    g.Loop->SetChecked(true);
    EXPECT_TRUE(DatiGeneratore.Loop);
    EXPECT_FALSE(g.GroupBox7->Visible());
    EXPECT_EQ(g.GroupBox5->Caption(), "Left and  Right");
    g.OnOffClick(nullptr);
    // Loop mode plays through OwnLoop and WaveOutHandle, and the same click handler clears both on
    // Off.
    ASSERT_NE(g.OwnLoop, nullptr);
    EXPECT_EQ(g.OwnLoop->Frames, 40960);
    EXPECT_EQ(g.GetLoopDevice(), g.WaveOutHandle);
    // The loop's frames are synthesised before it starts, so the frequency is locked until Off.
    EXPECT_FALSE(g.TrackBar1->Enabled());
    g.OnOffClick(nullptr);
    EXPECT_EQ(g.OwnLoop, nullptr);
    EXPECT_EQ(g.WaveOutHandle, nullptr);
    EXPECT_TRUE(g.TrackBar1->Enabled());
    g.Loop->SetChecked(false);
    EXPECT_EQ(g.GroupBox5->Caption(), "Left(A) channel");
}

TEST_F(GenFunTest, LoopTonesOfOtherInstruments)
{
    TGenFun& g = Open();
    HWAVEOUT handle = nullptr;
    // The caller holds both the handle and the buffer and gives the pair back to StopLoopPlayback.
    // Here the tone is 997 Hz at level 1000 on both channels.
    LoopBuffer* tone = g.StartLoopSignal(nullptr, &handle, 2, 1000, 1000, 997, 997);
    ASSERT_NE(tone, nullptr);
    EXPECT_TRUE(g.LoopRunning);
    EXPECT_TRUE(g.IsGenerating());
    EXPECT_TRUE(g.StopLoopPlayback(handle, tone));
    EXPECT_FALSE(g.LoopRunning);

    EXPECT_FALSE(g.StopLoopPlayback(nullptr, nullptr));
    audio::VirtualLoopback::Instance().RefuseNextOpens(1);
    EXPECT_EQ(g.StartLoopSignal(nullptr, &handle, 2, 1000, 1000, 997, 997), nullptr);
    EXPECT_FALSE(g.LoopRunning) << "a failed start leaves nothing playing";
}

TEST_F(GenFunTest, DisabledChannelKeepsItsCodeAndPlaysSilence)
{
    DatiGeneratore.WaveFunctL = WaveSquare;
    TGenFun& g = Open();
    g.left->SetChecked(false);
    EXPECT_FALSE(DatiGeneratore.Left);
    EXPECT_EQ(DatiGeneratore.WaveFunctL, WaveSquare) << "the file keeps the chosen wave";
    // The played code depends on the Left switch as well as the stored wave, so ticking the box
    // again brings the square back without a new choice.
    EXPECT_EQ(FuncGen::PlayedCode(0), WaveDisabled);
    EXPECT_FALSE(g.Button7->Visible());
    EXPECT_FALSE(g.TrackBar1->Enabled());
    g.left->SetChecked(true);
    EXPECT_EQ(FuncGen::PlayedCode(0), WaveSquare);
    EXPECT_TRUE(g.Button7->Visible());
}

TEST_F(GenFunTest, CloseOnlyHides)
{
    TGenFun& g = Open();
    bool unticked = false;
    GenHost.WindowClosed = [&] { unticked = true; };
    g.SetVisible(true);
    g.Close();
    EXPECT_TRUE(unticked);
    EXPECT_FALSE(g.Visible());
    EXPECT_NE(window, nullptr);
}

TEST_F(GenFunTest, FrequencyMessageAppliesTheTrackBar)
{
    TGenFun& g = Open();
    g.FreqBarLocked = true;
    // With the lock set the move leaves FreqA at 1000, so the change awaited below comes from the
    // message.
    g.TrackBar1->SetPosition(16000);
    g.FreqBarLocked = false;
    // Posted, not sent: it takes effect when ServeUntil serves the queue.
    ASSERT_TRUE(PostMessageW(g.Handle(), TGenFun::FrequencyMessage, 0, 0));
    ASSERT_TRUE(ServeUntil([&] { return DatiGeneratore.FreqA != 1000; }));
    EXPECT_EQ(DatiGeneratore.FreqA, TGenFun::TrackBarToFrequency(16000, g.TrackBar1));
    EXPECT_EQ(DatiGeneratore.OldFreqA, 1000);
    EXPECT_TRUE(DatiGeneratore.FreqChangedA);
}
