// The settings window's sample format, channel delays, FIR length and
// filter-response plot, and the input mixer set-up, on the real windows.
#include <cmath>
#include <string>

#include "CaptureFixture.h"
#include "audio/VirtualMixer.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/Recorder.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "settings/ConfigRecords.h"
#include "vcl/Chart.h"
#include "win/Launch.h"

namespace {

// Works the settings window's controls on the real windows and reads the effect back from the main
// window's fields, the channel engines, the response chart, the impedance meter, the loopback
// mixer and the recorded message boxes. A test usually sets a control, calls its handler with the
// helpers below, then checks both the new value and the messages. The mixer, the format globals
// and the generator data are shared state, so they are put back after use, and the dialog record
// is cleared just before a step whose messages are counted.
class FormatFilters : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        // The mixer is a single shared instance, so a level or fault left by an earlier test in
        // the same process could otherwise decide this one.
        audio::VirtualMixer::Instance().Restore();
    }
    void TearDown() override
    {
        audio::VirtualMixer::Instance().Restore();
        CaptureFixture::TearDown();
    }

    // Sets rate and points as the capture format handlers do.
    static void UseFormat(const char* rate, const char* points)
    {
        Setting->ComboBox1->SetText(rate);
        Setting->ApplySamplingRate(Setting->ComboBox1);
        // A count missing from the list is added first, so the text set next always names an
        // entry.
        if (Setting->ComboBox3->Items()->IndexOf(points) < 0)
            Setting->ComboBox3->Items()->Add(points);
        Setting->ComboBox3->SetText(points);
        Setting->ComboBox3Change(Setting->ComboBox3);
    }

    // Types text into a field and confirms it with the Enter key. The handler is a member pointer,
    // so one helper serves every such field; it takes the key by reference, hence the local
    // variable.
    static void Enter(TEdit* field, const char* text, void (TSetting::*handler)(TObject*, char&))
    {
        field->SetText(text);
        char key = '\r';
        (Setting->*handler)(field, key);
    }
};

TEST_F(FormatFilters, BitDepthSetsLevelsFullScaleAndLabel)
{
    struct Row {
        TRadioButton* button;
        // For n bits these are 2^n, 2^n - 1 and 2^(n-1) - 1; 16 bits give 65536, 65535 and 32767.
        extended levels, range, largest;
        const char* label;
    };
    const Row rows[] = {
        {Setting->otto, 256, 255, 127, "8 bit ZERO dB"},
        {Setting->ventiquattro, 16777216, 16777215, 8388607, "24 bit ZERO dB"},
        {Setting->sedici, 65536, 65535, 32767, "16 bit ZERO dB"},
    };
    for (const Row& r : rows) {
        r.button->SetEnabled(true);
        r.button->SetChecked(true);
        EXPECT_EQ(QuantizationLevels, r.levels) << r.label;
        EXPECT_EQ(FullScaleRange, r.range) << r.label;
        // The zero decibel reference is the whole range, 65535 at 16 bits, and not the largest
        // sample, 32767.
        EXPECT_EQ(Form1->ZeroDbReference, r.range) << r.label;
        EXPECT_EQ(MaxSampleValue, r.largest) << r.label;
        EXPECT_EQ(Setting->Label13->Caption(), r.label);
    }
}

TEST_F(FormatFilters, EveryBitDepthRefreshesTheMetersToneFromTheOutputsFullScale)
{
    // The tone is played in the generator's format: a capture depth change
    // re-reads the output's full scale, which may have changed meanwhile.
    ASSERT_NE(Impedance1, nullptr);
    ZrlcData.Reference = 2;
    struct Row {
        TRadioButton* button;
        int outputBits;
        std::int32_t step;  // trunc(full scale / 8)
    };
    // In the first three rows the capture and output depths differ, so a step taken from the wrong
    // one shows: 8 bit capture with 24 bit output must give 1048575, not 127 / 8 = 15. The last
    // row is 2147483647 / 8, truncated.
    const Row rows[] = {
        {Setting->otto, 24, 1048575},     // 8388607 / 8
        {Setting->sedici, 8, 15},         // 127 / 8
        {Setting->ventiquattro, 16, 4095},  // 32767 / 8
        {Setting->trentadue, 32, 268435455},
    };
    for (const Row& r : rows) {
        // The output depth has to be in place before the button is checked, because the check is
        // what makes the meter read it.
        DatiGeneratore.BitPerS = r.outputBits;
        r.button->SetEnabled(true);
        r.button->SetChecked(true);
        EXPECT_EQ(Impedance1->LeftAmplitudeStep, r.step) << r.outputBits;
        // The amplitude is built from the truncated step: with 8 bit output it is 3 * 15 = 45,
        // where 3 * 127 / 8 would give 47.
        EXPECT_EQ(Impedance1->LeftAmplitude, 3 * r.step) << r.outputBits;
    }
    // The generator data is global. Its depth goes back first, so that checking the 16 bit button
    // also brings the meter's step back to 16 bit output.
    DatiGeneratore.BitPerS = 16;
    Setting->sedici->SetChecked(true);
}

TEST_F(FormatFilters, BitDepthAndMonoRestartARunningCapture)
{
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_EQ(Form1->InputRecorder->Bits, 16);
    Setting->ventiquattro->SetEnabled(true);
    Setting->ventiquattro->SetChecked(true);
    EXPECT_TRUE(Form1->Capturing);
    // The recorder is read again through Form1 and checked for null, since a restart may have
    // replaced the object.
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->Bits, 24);
    EXPECT_EQ(Form1->InputRecorder->Channels, 2);
    Setting->MonoStereo->SetItemIndex(0);
    EXPECT_TRUE(Form1->Capturing);
    // Three buffers of frames leave room for at least one whole block after the restart. The cast
    // keeps the product in 64 bits.
    EXPECT_EQ(Form1->InputRecorder->Channels, 1);
    // The restarted capture takes blocks.
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    EXPECT_TRUE(ServeUntil([] { return Blocks() >= 1; }));
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

TEST_F(FormatFilters, DelaysShowMillisecondsAndRefuseTooLong)
{
    // Both values matter here: the rate turns samples into milliseconds, and the points set the
    // longest delay allowed.
    UseFormat("44100", "4096");
    Enter(Setting->Edit26, "441", &TSetting::Edit26KeyPress);
    EXPECT_EQ(Form1->DelayA, 441);
    // 441 samples / 44100 Hz = 0.01 s, shown as 10 ms.
    EXPECT_EQ(Setting->Label80->Caption(), "= 10.0000 mS");
    Enter(Setting->Edit27, "0", &TSetting::Edit27KeyPress);
    EXPECT_EQ(Setting->Label81->Caption(), "= 0.0000 mS");

    ScriptedDialogs().Clear();
    Enter(Setting->Edit26, "5000", &TSetting::Edit26KeyPress);
    // 5000 samples exceed the 4096 points, so the earlier delay of 441 stays and the single
    // message names the limit.
    EXPECT_EQ(Form1->DelayA, 441);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("4096"), std::string::npos) << Boxes()[0];
}

TEST_F(FormatFilters, FirLengthBelowTenIsRefused)
{
    const std::int32_t before = Form1->FirLength;
    ScriptedDialogs().Clear();
    Enter(Setting->Edit59, "5", &TSetting::Edit59KeyPress);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Value out of range; minimum value allowed = 10."});
    EXPECT_EQ(Form1->FirLength, before);
    Enter(Setting->Edit59, "64", &TSetting::Edit59KeyPress);
    // An accepted length must reach the main window and both channel engines; one left behind
    // would filter with a different length.
    EXPECT_EQ(Form1->FirLength, 64);
    EXPECT_EQ(Form1->EngineA->FirLength, 64);
    EXPECT_EQ(Form1->EngineB->FirLength, 64);
}

TEST_F(FormatFilters, WithoutFiltersBothCurvesLieAtZeroDecibels)
{
    UseFormat("44100", "4096");
    Setting->SmoothLoc->SetItemIndex(0);
    Setting->FiltA->SetItemIndex(0);
    Setting->FiltB->SetItemIndex(0);
    Setting->PlotFilterResponse();
    for (TChartSeries* series : {static_cast<TChartSeries*>(Setting->Series1), static_cast<TChartSeries*>(Setting->Series2)}) {
        // The plot has one value for each bin of half the transform, 4096 / 2 = 2048, spaced 44100
        // / 4096 = 10.77 Hz apart.
        ASSERT_EQ(series->Count(), 2048);
        EXPECT_DOUBLE_EQ(series->XValue(1), 44100.0 / 4096);
        for (int i = 0; i < series->Count(); ++i)
            ASSERT_NEAR(series->YValue(i), 0.0, 1e-9) << i;
    }
    // Hiding channel B empties its series at once and leaves channel A's curve whole.
    Setting->ViewB->SetChecked(false);
    EXPECT_EQ(Setting->Series2->Count(), 0);
    EXPECT_EQ(Setting->Series1->Count(), 2048);
}

TEST_F(FormatFilters, ThePlotFollowsNewPointsBeforeTheMainWindowsTransformSize)
{
    // A configuration being loaded sets the points before the main window
    // has sized its transform: the plot must not take the old, smaller size.
    UseFormat("44100", "4096");
    Setting->SmoothLoc->SetItemIndex(0);
    // The field is set directly, without the handlers, so the transform keeps its old size; the
    // assertion after it proves that the case really arises.
    Form1->BufferPoints = 8192;
    ASSERT_LT(Form1->FftSize, Form1->BufferPoints);
    ASSERT_NO_THROW(Setting->PlotFilterResponse());
    // The count follows the new points, 8192 / 2 = 4096, where the old transform size would give
    // 2048.
    EXPECT_EQ(Setting->Series1->Count(), 4096);
    // Going through the handlers brings the points and the windows that depend on them back into
    // step.
    UseFormat("44100", "4096");
}

TEST_F(FormatFilters, IirNotchAtOneKilohertz)
{
    UseFormat("44100", "4096");
    Setting->SmoothLoc->SetItemIndex(0);
    Setting->Edit3->SetText("1000");
    Setting->Button8Click(Setting->Button8);
    const int before = Setting->Series1->Count();
    Setting->FiltA->SetItemIndex(5);  // "IIR Notch"
    ASSERT_EQ(Setting->Series1->Count(), before);
    // Bin 93 is 1001.29 Hz; the impulse response of the notch's biquad over
    // 4096 samples, transformed (computed apart with numpy): -30.2665 dB.
    EXPECT_NEAR(Setting->Series1->XValue(93), 1001.2939453125, 1e-9);
    EXPECT_NEAR(Setting->Series1->YValue(93), -30.2665, 0.005);
    // Bin 92 is 990.53 Hz, about 9.5 Hz below the notch against 1.3 Hz above it for bin 93, so it
    // is cut far less.
    EXPECT_NEAR(Setting->Series1->YValue(92), -13.1845, 0.005);
    EXPECT_NEAR(Setting->Series1->YValue(0), 0.0, 1e-6);
    // Channel B has no filter.
    EXPECT_NEAR(Setting->Series2->YValue(93), 0.0, 1e-9);
    // A notch has a single frequency, so the second cutoff field is closed and the first stays
    // open.
    EXPECT_FALSE(Setting->Edit4->Enabled());
    EXPECT_TRUE(Setting->Edit3->Enabled());
}

TEST_F(FormatFilters, BandFilterWithCutoffsReversedWarnsOnce)
{
    Setting->FiltA->SetItemIndex(3);  // "FIR Band Pass"
    Setting->Edit3->SetText("6000");
    Setting->Edit4->SetText("5000");
    EXPECT_TRUE(Setting->Button8->Enabled());
    ScriptedDialogs().Clear();
    Setting->Button8Click(Setting->Button8);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Warning: Cutoff frequency 1 should be lower than Cutoff frequency 2!"});
    // The warning does not stop the click: the button still closes and the second field has its
    // normal colour.
    EXPECT_FALSE(Setting->Button8->Enabled());
    EXPECT_EQ(Setting->Edit4->Color(), clWindow);
}

TEST_F(FormatFilters, InputLevelMovesTheLoopbackMixer)
{
    // Device item 1: the loopback; its capture line 0 carries the level.
    Setting->ComboBox4->SetItemIndex(1);
    Setting->SetupInputMixer(true);
    ASSERT_TRUE(Setting->TrackBar16->Enabled());
    // The bar runs upside down: its distance from Max is the level, so Max - 20000 gives 20000 in
    // the mixer and on the main window's volume.
    Setting->TrackBar16->SetPosition(Setting->TrackBar16->Max() - 20000);
    const DWORD lineIn = audio::VirtualMixer::Instance().SourceSelectControl() + 1;
    EXPECT_EQ(audio::VirtualMixer::Instance().Value(lineIn), 20000);
    EXPECT_EQ(Form1->Volume->Position(), 20000);
    Setting->Edit15->SetText("50");
    char enter = '\r';
    Setting->Edit15KeyPress(Setting->Edit15, enter);
    // Half of 65535 is truncated to 32767 before the subtraction, so the level expected for 50
    // percent is 32768.
    EXPECT_EQ(audio::VirtualMixer::Instance().Value(lineIn), 65535 - 32767);
}

TEST_F(FormatFilters, DeviceWithoutMixerIsReportedAndCaptureStillRuns)
{
    Setting->ComboBox4->SetItemIndex(1);
    // The fault stays set for the rest of the test, so the later set-ups and the capture all run
    // without a mixer; TearDown restores it.
    audio::VirtualMixer::Instance().SetFault(audio::MixerCall::Open, MMSYSERR_NODRIVER);
    ScriptedDialogs().Clear();
    Setting->SetupInputMixer(false);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "-1(P2) Recording Mixer of selected INPUT device not found. The program can work anyway."});
    EXPECT_FALSE(Setting->TrackBar16->Enabled());
    EXPECT_FALSE(Form1->Volume->Enabled());
    // Where the lists hold the devices they stay open, so that the person
    // can leave a device without a mixer; where they hold the mixer's
    // sources they have nothing to offer.
    for (const int family : {2, 0}) {
        SCOPED_TRACE(family);
        const int was = Form1->OsFamily;
        Form1->OsFamily = family;
        // Both lists are opened first, so that a closed one afterwards is the work of the set-up
        // call and not left from the round before.
        for (TComboBox* list : {Setting->Input, Form1->Input})
            list->SetEnabled(true);
        Setting->SetupInputMixer(true);
        for (TComboBox* list : {Setting->Input, Form1->Input})
            EXPECT_EQ(list->Enabled(), family == 2);
        EXPECT_FALSE(Form1->Volume->Enabled());
        // The real family goes back before the capture below, which must run as on this system.
        Form1->OsFamily = was;
    }
    ScriptedDialogs().Clear();
    Setting->SetupInputMixer(true);
    EXPECT_TRUE(Boxes().empty());
    Press();
    EXPECT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    EXPECT_TRUE(ServeUntil([] { return Blocks() >= 1; }));
    Press();
}

TEST_F(FormatFilters, ConfirmChecksTheRateFirstAndWarnsOfLowRatesOnce)
{
    UseFormat("44100", "4096");
    Setting->ComboBox1Enter(Setting->ComboBox1);
    const std::int32_t rate = Form1->SamplingRate;

    Setting->ComboBox1->SetText("abc");
    Setting->Button30->SetEnabled(true);
    ScriptedDialogs().Clear();
    Setting->Button30Click(Setting->Button30);
    // Text that is no number is dropped silently and the last good rate returns, while the 50
    // below is a number out of range and brings a message.
    EXPECT_EQ(Setting->ComboBox1->Text(), "44100");
    EXPECT_FALSE(Setting->Button30->Enabled());
    EXPECT_EQ(Form1->SamplingRate, rate);
    EXPECT_TRUE(Boxes().empty());

    // A rate the capture refuses: its refusal only, the generator untouched.
    const String generatorRate = GenFun ? GenFun->FreqCamp->Text() : String();
    Setting->ComboBox1->SetText("50");
    ScriptedDialogs().Clear();
    Setting->Button30Click(Setting->Button30);
    // Although 50 is also below 8000, the low rate warning must not join the refusal.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error in value"});
    EXPECT_EQ(Form1->SamplingRate, rate);
    EXPECT_EQ(Setting->ComboBox1->Text(), "44100");
    if (GenFun) {
        EXPECT_EQ(GenFun->FreqCamp->Text(), generatorRate);
    }

    const std::string low =
        "Pay attention! Frequency sampling < 8000 Hz seems to cause wrong results in spectrum calculation. This "
        "message won't be repeated for this session.";
    // The same low rate is confirmed twice: it is applied both times, but only the first round may
    // warn.
    for (int round = 0; round < 2; ++round) {
        Setting->ComboBox1->SetText("4000");
        ScriptedDialogs().Clear();
        Setting->Button30Click(Setting->Button30);
        EXPECT_EQ(Form1->SamplingRate, 4000);
        EXPECT_EQ(Boxes(), round == 0 ? std::vector<std::string>{low} : std::vector<std::string>{}) << round;
    }
}

TEST_F(FormatFilters, OutputVolumeControlStartsTheServerMixerOrTheCardMixer)
{
    std::vector<std::vector<std::string>> started;
    bool accept = false;
    // Records each program asked for in place of starting it; accept decides whether the start
    // seems to succeed.
    SetProgramStarter([&](const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> call{program};
        call.insert(call.end(), arguments.begin(), arguments.end());
        started.push_back(call);
        return accept;
    });
    ScriptedDialogs().Clear();
    Setting->Button40Click(Setting->Button40);
    // With every start refused, the server's mixer is tried first and then the card's mixer in a
    // terminal. Only the last failure is reported, so one box names the terminal.
    const std::vector<std::vector<std::string>> both = {
        {"pavucontrol", "--tab=3"}, {"x-terminal-emulator", "-e", "alsamixer", "-V", "playback"}};
    EXPECT_EQ(started, both);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text, "Could not run program x-terminal-emulator");
    EXPECT_EQ(ScriptedDialogs().Records()[0].caption, "KL Operation Error!");

    started.clear();
    accept = true;
    ScriptedDialogs().Clear();
    Setting->Button40Click(Setting->Button40);
    // Once the first program starts, the second must not be tried.
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"pavucontrol", "--tab=3"}}));
    EXPECT_TRUE(Boxes().empty());
    // The starter holds references to this test's local variables, so it has to be removed before
    // they go out of scope.
    SetProgramStarter(nullptr);
}

}  // namespace
