// The main window's close sequence and its final release.
//
// Closing asks first and may be refused; once it goes ahead every activity
// stops in a fixed order: the instruments and the generator, then the
// configuration is written, then the capture thread before the wave input it
// reads, then the display workers, and only then the windows they use.
#include <cstdio>

#include "engine/Get.h"
#include "engine/Recorder.h"
#include "generator/GenFun.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/DAprecompute.h"
#include "mainwindow/Scope.h"
#include "mainwindow/UncertaintyStop.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigRecords.h"
#include "settings/Settings.h"
#include "viewers/TimeCapture.h"
#include "win/Dialogs.h"

namespace {

bool AskYes(HWND owner, const char* text, const char* caption, UINT icon)
{
    return MessageBoxW(owner, text, caption, MB_YESNO | icon | MB_SYSTEMMODAL) == IDYES;
}

// Stops a display worker that may be parked, and frees it once it has ended.
void StopWorker(TDAprecompute*& worker)
{
    if (!worker)
        return;
    worker->Terminate();
    if (worker->Suspended())
        worker->Resume();
    if (worker->WaitFor() == 1) {
        delete worker;
        worker = nullptr;
    }
}

template <class T>
void FreeWindow(T*& window)
{
    if (!window)
        return;
    T* form = window;
    window = nullptr;
    delete form;
}

void FreeRing(std::int32_t**& ring)
{
    if (!ring)
        return;
    for (int row = 0; row < CaptureRingRows; ++row)
        delete[] ring[row];
    delete[] ring;
    ring = nullptr;
}

}  // namespace

std::uint32_t UncertaintyStopWaitMs = 100;

void TForm1::StopAUncertaintyTask(TaskAUC*& task, TCheckBox* box, const String& caption, std::int32_t& tries,
                                  TTimer* killer)
{
    if (!task)
        return;
    task->Terminate();
    if (task->Suspended())
        task->Resume();
    if (task->WaitFor(UncertaintyStopWaitMs)) {
        delete task;
        task = nullptr;
        box->SetEnabled(true);
        killer->SetEnabled(false);
        box->SetCaption(caption);
        return;
    }
    // Ticking the box again finds its handler busy: the estimator stays.
    box->SetChecked(true);
    if (tries == 20) {
        killer->SetEnabled(false);
        tries = 0;
        box->SetEnabled(true);
        box->SetCaption(caption);
    } else {
        killer->SetEnabled(true);
        box->SetCaption("Wait");
        box->Repaint();
    }
}

void TForm1::FormClose(TObject*, TCloseAction& Action)
{
    // A capability test is scanning rates: the scan stops first, and the
    // close comes back once the test is over.
    if (RateScanRunning) {
        StopRateScan = true;
        CloseAfterRateScan = true;
        Action = caNone;
        return;
    }
    // A reconstruction question of the time-series window is on screen.
    if (TimeSeriesQuestionOpen) {
        Action = caNone;
        return;
    }

    bool warned = false;
    if (Setting && Setting->Button32->Enabled()) {
        warned = true;
        if (!AskYes(Handle(),
                    "The current calibration parameters could NOT be saved; close anyway? \n\n [IF YOU CLOSE "
                    "WITHOUT SAVING, THE NEXT START OF KL CALIBRATION WILL NOT BE LOADED]",
                    "Warning!", MB_ICONWARNING)) {
            Action = caNone;
            return;
        }
    }
    if (GenFun && GenFun->Button22->Enabled()) {
        warned = true;
        if (!AskYes(Handle(), "The current custom function could NOT be saved; close anyway?", "Warning!",
                    MB_ICONWARNING)) {
            Action = caNone;
            return;
        }
    }

    // The frequency meter is no longer fed from here on; a close refused
    // after this point feeds it again, whatever else it has done.
    const bool freqMeterWasShown = FreqMeterShown;
    FreqMeterShown = false;
    auto refuse = [&] {
        FreqMeterShown = freqMeterWasShown;
        Action = caNone;
    };
    // A "yes" to a warning already stands for the confirmation.
    if (!warned && !AskYes(Handle(), "Close Korvelle?", "Korvelle", MB_ICONQUESTION)) {
        refuse();
        return;
    }

    // The file written below keeps the user's channel mode, not the one a
    // running measurement of the known signal borrowed.
    if (Setting)
        Setting->CancelMeasurement();
    StopAUncertaintyTask(SpectrumUncertaintyTask, ShowA, "Spect.", SpectrumStopRetries, Killer);
    StopAUncertaintyTask(ScopeUncertaintyTask, ScopeAUC, "Scope", ScopeStopRetries, KillerScope);

    // Unticking a box runs its own handler, which switches its activity off.
    if (DAchA->Checked())
        DAchA->SetChecked(false);
    if (DAchB->Checked())
        DAchB->SetChecked(false);
    if (IMD->Checked())
        IMD->SetChecked(false);
    if (GeneratorRunning && GeneratorRunning() && StopGenerator)
        StopGenerator();
    // The configuration file written next keeps where the meters stand.
    if (VoltMeter)
        KeepVoltMeterPlacement(*VoltMeter);
    if (WPhase && WPhase->Visible() && PhaseData) {
        PhaseData->PhaseTop = WPhase->Top();
        PhaseData->PhaseLeft = WPhase->Left();
        PhaseData->PhaseHeight = WPhase->Height();
        PhaseData->PhaseWidth = WPhase->Width();
    }

    if (Setting)
        Setting->Button3Click(this);

    if (WPhase && WPhase->Visible())
        WPhase->SetVisible(false);
    if (VoltMeter)
        VoltMeter->Close();

    // The time-series viewer's reconstructions are asked to stop; one that
    // is still running keeps the window open, with everything above done,
    // and closing again asks again. A finished one is plotted here.
    if (BodeD1) {
        BodeD1->StopConversions();
        BodeD1->ServeConversions();
        if (!BodeD1->IdleA || !BodeD1->IdleB) {
            refuse();
            return;
        }
    }

    // The capture thread ends before the wave input it reads is closed; a
    // thread that does not end keeps its device open under it.
    if (CaptureThread)
        StopCapture(false);
    if (InputRecorder && !CaptureThread)
        InputRecorder->Stop();
    if (CheckBox4->Checked())
        CheckBox4->SetChecked(false);
    StopWorker(PreTaskA);
    StopWorker(PreTaskB);

    FreeWindow(BodeD1);
    FreeWindow(WScope);
    FreeWindow(WSpectrum);
    if (Setting)
        Setting->SetVisible(false);
    FreeWindow(Setting);

    FreeRing(CaptureRingA);
    FreeRing(CaptureRingB);
    FreeThdBuffers();
}

void TForm1::EndOnQuitSignal()
{
    // A signal served by a loop that runs while the window is still being
    // built would save a half-loaded configuration over the user's: the end
    // waits until the window is whole.
    if (!Constructed) {
        QuitWhenConstructed = true;
        return;
    }
    KeepStateAtEnd();
    Application->Terminate();
}

void TForm1::EndOnDisplayLost()
{
    // A window still being built has nothing of the user's to keep yet.
    if (!Constructed)
        return;
    // The process then ends at once: its threads end with it, the static
    // objects they use are never destroyed under them, and the sound
    // servers let go of its streams when its connections close.
    KeepStateAtEnd();
}

void TForm1::KeepStateAtEnd()
{
    if (GeneratorRunning && GeneratorRunning() && StopGenerator)
        StopGenerator();
    if (VoltMeter)
        KeepVoltMeterPlacement(*VoltMeter);
    // No box may wait for an answer here: the session is going away.
    SetDecimalSeparator('.');
    SetThousandSeparator(',');
    try {
        SaveConfiguration(ConfigFileName, false);
    } catch (const Exception& e) {
        std::fprintf(stderr, "Korvelle: the configuration could not be saved to \"%s\": %s\n",
                     ConfigFileName.c_str(), e.Message().c_str());
    }
}

void TForm1::FormDestroy(TObject*)
{
    if (InputRecorder && !CaptureThread)
        InputRecorder->Stop();
    FreeLockBor();
    FreeCompensation(CompensationA);
    FreeCompensation(CompensationB);
}
