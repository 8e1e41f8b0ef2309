// The main window's close sequence: its questions and refusals, what a close
// stops and in which order, and the configuration written at exit.
#include "CaptureFixture.h"
#include "StubbornTask.h"
#include "generator/GeneratorTestSupport.h"

#include <atomic>
#include <filesystem>

#include "engine/Recorder.h"
#include "generator/GenFun.h"
#include "generator/TaskGF.h"
#include "instruments/Freq.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "viewers/TimeCapture.h"
#include "vcl/IniFiles.h"
#include "win/MMSystem.h"

namespace {

const std::string CalibrationQuestion =
    "The current calibration parameters could NOT be saved; close anyway? \n\n [IF YOU CLOSE WITHOUT SAVING, THE "
    "NEXT START OF KL CALIBRATION WILL NOT BE LOADED]";
const std::string FunctionQuestion = "The current custom function could NOT be saved; close anyway?";
const std::string CloseQuestion = "Close Korvelle?";

class Shutdown : public CaptureFixture {
protected:
    std::string ConfigPath() const { return (folder_ / "korvelle.INI").string(); }

    TCloseAction Close()
    {
        TCloseAction action = caHide;
        Form1->FormClose(Form1, action);
        return action;
    }

    // Both channels of the time-series viewer are being reconstructed; the
    // reconstructions do not report their end until the test lets them, as
    // long ones still running after the stop request.
    static void StartHeldReconstructions()
    {
        BodeD1 = NewForm<TCaptureTime>(Form1);
        BodeD1->SetCaptureParams(64, 44100);
        BodeD1->ViewAB();
        for (int h = 0; h < 64; ++h) {
            BodeD1->AddPointA(h % 5, h * 1000.0 / 44100);
            BodeD1->AddPointB(h % 3, h * 1000.0 / 44100);
        }
        BodeD1->HoldConversionEnds(true);
        BodeD1->DaChannelACommand();
        BodeD1->DaChannelBCommand();
        ASSERT_FALSE(BodeD1->IdleA);
        ASSERT_FALSE(BodeD1->IdleB);
    }
    static void EndHeldReconstructions()
    {
        BodeD1->HoldConversionEnds(false);
        BodeD1->WaitForConversions();
    }

    // The generator playing a sine of `hz` on the loopback at the capture's
    // 40960 Hz, set as a person types it and clicks "Set", then "On".
    static void StartTone(const char* hz)
    {
        TGenFun& g = *GenFun;
        g.FreqCamp->SetText("40960");
        g.FreqCampChange(nullptr);
        g.Edit1->SetText(hz);
        g.Button7Click(g.Button7);
        g.OnOffClick(nullptr);
        ASSERT_NE(g.GenThread, nullptr);
        ASSERT_FALSE(g.GenThread->OpenFailed);
    }

    // Captures `blocks` blocks of the tone the generator queued before the
    // capture started, one buffer at a time: every buffer the device played
    // is back in the generator's ring, refilled, before the next, so every
    // block holds the tone. The capture is stopped again after them.
    void CaptureTone(int blocks)
    {
        Press();
        ASSERT_TRUE(Form1->Capturing);
        FuncGen& thread = *GenFun->GenThread;
        std::uint64_t played = 0;
        for (int block = 0; block < blocks; ++block) {
            const std::uint64_t target = Blocks() + 1;
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            played += std::uint64_t(Form1->BufferPoints);
            const auto refilled = static_cast<std::int64_t>((played + 2) / std::uint64_t(thread.BufferSamples));
            ASSERT_TRUE(ServeUntil(
                [&] { return Blocks() >= target && thread.BuffersQueued.load() >= thread.NumBuffers + refilled; }, 20))
                << block;
        }
        Press();
        ASSERT_FALSE(Form1->Capturing);
    }
};

TEST_F(Shutdown, QuestionsComeInOrderAndANoKeepsTheProgramRunning)
{
    struct Case {
        const char* name;
        bool calibration, function;
        std::vector<int> answers;
        std::vector<std::string> asked;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"plain, no", false, false, {IDNO}, {CloseQuestion}, false},
        {"plain, yes", false, false, {IDYES}, {CloseQuestion}, true},
        {"calibration, no", true, false, {IDNO}, {CalibrationQuestion}, false},
        // A yes to a warning stands for the confirmation.
        {"calibration, yes", true, false, {IDYES}, {CalibrationQuestion}, true},
        {"function, no", false, true, {IDNO}, {FunctionQuestion}, false},
        {"both, yes then no", true, true, {IDYES, IDNO}, {CalibrationQuestion, FunctionQuestion}, false},
        {"both, yes", true, true, {IDYES, IDYES}, {CalibrationQuestion, FunctionQuestion}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Form1) {
            ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
            Application->CreateForm(Form1);
        }
        std::filesystem::remove(ConfigPath());
        ScriptedDialogs().Clear();
        Setting->Button32->SetEnabled(c.calibration);
        ASSERT_NE(GenFun, nullptr);
        GenFun->Button22->SetEnabled(c.function);  // "Save Function": the function is not saved
        Form1->FreqMeterShown = true;
        for (int a : c.answers)
            ScriptedDialogs().QueueButton(a);

        const TCloseAction action = Close();

        const auto records = ScriptedDialogs().Records();
        ASSERT_EQ(records.size(), c.asked.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].text, c.asked[i]);
            EXPECT_EQ(records[i].type & MB_YESNO, UINT(MB_YESNO));
            EXPECT_EQ(records[i].caption, records[i].text == CloseQuestion ? "Korvelle" : "Warning!");
            EXPECT_EQ(records[i].owner, Form1->Handle());
        }
        if (c.closes) {
            EXPECT_NE(action, caNone);
            EXPECT_TRUE(std::filesystem::exists(ConfigPath()));  // written at exit
            EXPECT_EQ(Setting, nullptr);
            delete Form1;
        } else {
            // Nothing was stopped or written, and the meter is still fed.
            EXPECT_EQ(action, caNone);
            EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
            EXPECT_NE(Setting, nullptr);
            EXPECT_TRUE(Form1->FreqMeterShown);
        }
    }
}

TEST_F(Shutdown, ARunningReconstructionRefusesAfterTheSaveAndTheNextCloseGoesThrough)
{
    ASSERT_NO_FATAL_FAILURE(StartHeldReconstructions());

    Form1->DAchA->SetChecked(true);
    Form1->FreqMeterShown = true;
    ScriptedDialogs().QueueButton(IDYES);
    EXPECT_EQ(Close(), caNone);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text, CloseQuestion);
    // The reconstructions were asked to stop, and the work before the
    // refusal stays done.
    EXPECT_TRUE(BodeD1->StopA);
    EXPECT_TRUE(BodeD1->StopB);
    ASSERT_TRUE(std::filesystem::exists(ConfigPath()));
    EXPECT_FALSE(TIniFile(ConfigPath()).ReadBool("Feature", "DAchA", true));
    EXPECT_FALSE(Form1->DAchA->Checked());
    // The program stays, and so does the frequency meter's feed.
    EXPECT_TRUE(Form1->FreqMeterShown);
    EXPECT_NE(Setting, nullptr);
    EXPECT_NE(BodeD1, nullptr);

    // Once they have ended, closing again asks again and goes through.
    EndHeldReconstructions();
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueButton(IDYES);
    EXPECT_NE(Close(), caNone);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text, CloseQuestion);
    EXPECT_EQ(BodeD1, nullptr);
}

// As a person met it: the counter open on the generator's 1000 Hz, a
// reconstruction running, the close answered Yes and refused for it (the
// generator stopped on the way), then the generator on again at 2000 Hz: the
// counter follows the new tone. Bins of 10 Hz (4096 points at 40960 Hz) hold
// both tones exactly.
TEST_F(Shutdown, ACloseRefusedForARunningReconstructionKeepsTheCounterReading)
{
    ASSERT_NE(GenFun, nullptr);
    ASSERT_NE(PeakFreq, nullptr);
    ASSERT_EQ(Form1->SamplingRate, 40960);
    ASSERT_EQ(Form1->FftSize, 4096);
    Form1->CheckBox4->SetChecked(true);  // "Freq. meter" on the Tools page
    ASSERT_TRUE(PeakFreq->Visible());
    ASSERT_NO_FATAL_FAILURE(StartTone("1000"));
    ASSERT_NO_FATAL_FAILURE(CaptureTone(3));
    ASSERT_EQ(PeakFreq->Label1->Caption(), "1000");

    ASSERT_NO_FATAL_FAILURE(StartHeldReconstructions());
    ScriptedDialogs().QueueButton(IDYES);
    {
        // The close stops the generator, which plays out what it queued.
        generator_test::ClockRunner clock(40960);
        EXPECT_EQ(Close(), caNone);
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{CloseQuestion});
    EXPECT_FALSE(GenFun->IsGenerating());
    EXPECT_NE(BodeD1, nullptr);
    EXPECT_TRUE(PeakFreq->Visible());

    ASSERT_NO_FATAL_FAILURE(StartTone("2000"));
    ASSERT_NO_FATAL_FAILURE(CaptureTone(3));
    EXPECT_EQ(PeakFreq->Label1->Caption(), "2000");

    {
        generator_test::ClockRunner clock(40960);
        GenFun->SwitchOff();
    }
    EndHeldReconstructions();
}

TEST_F(Shutdown, ClosingWhileCapturingEndsTheThreadThenClosesTheWaveInput)
{
    Press();
    ASSERT_NE(Form1->CaptureThread, nullptr);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 3; }));

    ScriptedDialogs().QueueButton(IDYES);
    EXPECT_NE(Close(), caNone);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_FALSE(Form1->InputRecorder->Running);
    EXPECT_EQ(Form1->InputRecorder->Device.Handle, nullptr);
    EXPECT_EQ(Form1->InputRecorder->Device.Result, WaveInDevice::NotOpen);
    // Only the question: no device error from a thread that outlived its input.
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text, CloseQuestion);
    // The capture state in force at exit is what the file keeps.
    EXPECT_TRUE(std::filesystem::exists(ConfigPath()));
}

TEST_F(Shutdown, TheSavedFileKeepsThePlacesOfTheOpenMeterWindows)
{
    ASSERT_NE(WPhase, nullptr);
    ASSERT_NE(PhaseData, nullptr);
    PhaseData->PhasePosition = 3;
    WPhase->SetVisible(true);
    WPhase->SetBounds(33, 44, 555, 333);
    Setting->CheckBox16->SetChecked(true);  // opens the volt meter
    ASSERT_NE(VoltMeter, nullptr);
    VoltMeter->SetBounds(21, 32, 470, 150);
    ScriptedDialogs().QueueButton(IDYES);
    EXPECT_NE(Close(), caNone);
    TIniFile ini(ConfigPath());
    EXPECT_EQ(ini.ReadInteger("VoltMeter", "Left", 0), 21);
    EXPECT_EQ(ini.ReadInteger("VoltMeter", "Top", 0), 32);
    EXPECT_EQ(ini.ReadInteger("VoltMeter", "Width", 0), 470);
    EXPECT_EQ(ini.ReadInteger("VoltMeter", "Height", 0), 150);
    // Open at exit: the next start opens it again; the window itself is gone.
    EXPECT_TRUE(ini.ReadBool("VoltMeter", "VoltMeter", false));
    EXPECT_EQ(VoltMeter, nullptr);
    EXPECT_EQ(ini.ReadInteger("Phase", "PhaseLeft", 0), 33);
    EXPECT_EQ(ini.ReadInteger("Phase", "PhaseTop", 0), 44);
    EXPECT_EQ(ini.ReadInteger("Phase", "PhaseWidth", 0), 555);
    EXPECT_EQ(ini.ReadInteger("Phase", "PhaseHeight", 0), 333);
    // Placed by the user: the next start uses the stored place.
    EXPECT_EQ(ini.ReadInteger("Phase", "PhasePosition", -1), 0);
    EXPECT_FALSE(WPhase->Visible());
}

TEST_F(Shutdown, AnUncertaintyThreadEndsOrIsRetriedUntilTheTwentiethTry)
{
    // One that ends at once is freed and its box restored.
    Form1->SpectrumUncertaintyTask = new TaskAUC(true);
    Form1->ShowA->SetCaption("Wait");
    Form1->ShowA->SetEnabled(false);
    Form1->Killer->SetEnabled(true);
    std::int32_t tries = 3;
    Form1->StopAUncertaintyTask(Form1->SpectrumUncertaintyTask, Form1->ShowA, "Spect.", tries, Form1->Killer);
    EXPECT_EQ(Form1->SpectrumUncertaintyTask, nullptr);
    EXPECT_EQ(Form1->ShowA->Caption(), "Spect.");
    EXPECT_TRUE(Form1->ShowA->Enabled());
    EXPECT_FALSE(Form1->Killer->Enabled());
    EXPECT_EQ(tries, 3);

    // One that does not end stays, and the timer is armed to try again...
    UncertaintyStopWaitMs = 100;  // the task never ends: each try times out
    auto* stubborn = new StubbornTask;
    stubborn->Resume();
    TaskAUC* task = stubborn;
    tries = 0;
    Form1->StopAUncertaintyTask(task, Form1->ScopeAUC, "Scope", tries, Form1->KillerScope);
    EXPECT_EQ(task, stubborn);
    EXPECT_TRUE(Form1->ScopeAUC->Checked());
    EXPECT_EQ(Form1->ScopeAUC->Caption(), "Wait");
    EXPECT_TRUE(Form1->KillerScope->Enabled());
    EXPECT_EQ(tries, 0);

    // ...until the twentieth try gives up and restores the box.
    tries = 20;
    Form1->StopAUncertaintyTask(task, Form1->ScopeAUC, "Scope", tries, Form1->KillerScope);
    EXPECT_EQ(task, stubborn);
    EXPECT_EQ(tries, 0);
    EXPECT_EQ(Form1->ScopeAUC->Caption(), "Scope");
    EXPECT_TRUE(Form1->ScopeAUC->Enabled());
    EXPECT_FALSE(Form1->KillerScope->Enabled());
    delete stubborn;
}

}  // namespace
