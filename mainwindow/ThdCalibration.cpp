// THD calibration: the residual harmonics of the measuring chain stored per
// bin, for one frequency or for each frequency of a sweep, and their reset.
// The storing itself happens block by block in the THD step while
// ThdCalibrating is set; TimerTHD ends each step.
#include <algorithm>
#include <cstdint>

#include "generator/GenFun.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"

// Runs calibration as a small state machine shared by a button and a timer. The click picks the
// bin and slot, starts the tone and the capture, sets ThdCalibrating and arms TimerTHD; each tick
// then either ends the run or moves a sweep to its next bin and arms the timer again. ThdCalStep
// holds the sweep's state: 0 is idle, and from 1 up it is also the slot being filled.
// ThdCaptureWasRunning lets the end of a run leave alone a capture that was already going.
void TForm1::THDcalClick(TObject* /*Sender*/)
{
    ClearThdRunningSums();
    // Index 1 is the external source; any other index, even -1 for no selection, counts as
    // internal.
    const bool internal = Source->ItemIndex() != 1;

    // "Stop" of a running calibration sweep.
    if (ThdCalStep >= 1 && !ThdSweepRunning) {
        TimerTHD->SetEnabled(false);
        if (internal)
            StopThdTone(SweepTone);
        if (!ThdCaptureWasRunning)
            StopCapture(false);
        Labthd->SetCaption("");
        Indicator->SetCaption("--");
        MeasureS->SetEnabled(true);
        ThdCalibrating = false;
        THDLevelSignal->SetPosition(0);
        ThdCalStep = 0;
        THDcal->SetCaption("Calibrate");
        return;
    }

    const bool sweep = AutoTHD->Checked();
    if (sweep) {
        THDcal->SetCaption("Stop");
        MeasureS->SetEnabled(false);
        // List item i stands for bin i + 1: a start bin of 50 selects item 49, and the next call
        // passes 50 again.
        const int item =
            std::clamp(TruncSat<std::int32_t>(Setting->ThdStartBin - 1), 0, FreqList->Items()->Count() - 1);
        FreqList->SetItemIndex(item);
        SetThdBin(item + 1, 1);
        ThdCalStep = 1;
        THDLevelSignal->SetPosition(0);
        Labthd->SetCaption("Cal " + FreqList->Text() + " Hz");
        if (!StartThdTone(SweepTone)) {
            SweepToneFailed();
            ThdCalibrating = false;
            THDcal->SetCaption("Calibrate");
            ThdCalStep = 0;
            return;
        }
    } else {
        // A single calibration measures as it stores: Measure goes down.
        if (!MeasureS->Down()) {
            MeasureS->SetDown(true);
            MeasureSClick(MeasureS);
            // Its tone did not start: there is nothing to calibrate.
            if (!MeasureS->Down())
                return;
        }
        SetThdBin(FreqList->ItemIndex() + 1, 1);
        ClearThdSlot(1);
    }

    auto startCapture = [&] {
        // Must be noted before StartCapture, or a capture begun here would look like the user's
        // own and never be stopped.
        ThdCaptureWasRunning = Capturing;
        if (!Capturing) {
            // The chosen item is put back after the start, so the list still shows the bin being
            // calibrated.
            const int item = FreqList->ItemIndex();
            StartCapture(false);
            FreqList->SetItemIndex(item);
        }
    };
    if (internal) {
        if (!GenFun)
            return;
        FreqList->SetEnabled(false);
        OutVolume->SetEnabled(false);
        Label18->SetEnabled(false);
        startCapture();
        const extended a = AverageCount;
        // Waits 1.43 times the averaging time: 10 averages with a BufferTime of 100 give 1430 ms.
        TimerTHD->SetInterval(TruncSat<std::uint32_t>((a + 0.43L * a) * extended(BufferTime)));
        ThdCalibrating = true;
        Labthd->SetFontColor(clBlack);
        if (sweep) {
            THDcal->SetEnabled(true);
            Labthd->SetCaption("Cal " + FreqList->Text() + " Hz");
        } else {
            Labthd->SetCaption("Calibrating...");
            THDcal->SetEnabled(false);
        }
    } else {
        OutVolume->SetEnabled(false);
        Label18->SetEnabled(false);
        startCapture();
        ThdCalibrating = true;
        Labthd->SetCaption("Ext cal...");
        Labthd->SetFontColor(clBlack);
        THDcal->SetEnabled(false);
    }
    TimerTHD->SetEnabled(true);
}

// Ends one step. The timer works as a one-shot: it is switched off on entry and on again only when
// a further sweep step has been set up.
void TForm1::TimerTHDTimer(TObject* /*Sender*/)
{
    TimerTHD->SetEnabled(false);
    const bool sweep = AutoTHD->Checked();
    const bool internal = Source->ItemIndex() != 1;
    // A sweep keeps both the capture and ThdCalibrating through its steps; finish releases them
    // after the last one.
    if (!sweep) {
        if (!ThdCaptureWasRunning)
            StopCapture(false);
        ThdCalibrating = false;
    }
    if (internal && !MeasureS->Down())
        FreqList->SetEnabled(true);
    OutVolume->SetEnabled(true);
    Label18->SetEnabled(true);
    THDcal->SetEnabled(true);
    // A single calibration is done; measuring goes on with Measure down.
    if (!sweep || !internal)
        return;

    StopThdTone(SweepTone);
    auto finish = [&] {
        if (!ThdCaptureWasRunning)
            StopCapture(false);
        MeasureS->SetEnabled(true);
        ThdCalibrating = false;
        Labthd->SetCaption("");
        Indicator->SetCaption("--");
        THDLevelSignal->SetPosition(0);
        ThdCalStep = 0;
    };
    // Complete at the stop bin, and never past the list or the slots held.
    const std::int32_t next = TruncSat<std::int32_t>(FreqList->ItemIndex() + Setting->ThdStepBin);
    // A bin exactly on the stop bin is still measured. Sweep slots start at 1, so with 32 slots
    // step 31 is the last: 31 + 1 exceeds 31 and the sweep finishes.
    if (ThdCalibration.CurrentBin + Setting->ThdStepBin > Setting->ThdStopBin ||
        next >= FreqList->Items()->Count() || ThdCalStep + 1 > ThdCalibration.CalibrationSlots - 1) {
        finish();
        THDcal->SetCaption("Calibrate");
        return;
    }
    FreqList->SetItemIndex(next);
    ThdCalStep += 1;
    SetThdBin(next + 1, ThdCalStep);
    Labthd->SetCaption("Cal " + FreqList->Text() + " Hz");
    if (!StartThdTone(SweepTone)) {
        SweepToneFailed();
        finish();
        return;
    }
    // Cleared after SetThdBin has moved to the new bin and before the timer runs, so the step
    // starts from an empty slot.
    ClearThdSlot(ThdCalStep);
    if (ThdCalibration.BinFlags)
        ThdCalibration.BinFlags[ThdCalibration.CurrentBin] = 0;
    TimerTHD->SetEnabled(true);
}

void TForm1::CalResetClick(TObject* /*Sender*/)
{
    if (MessageBoxW(Handle(), "Reset calibration parameters?", "Warning!",
                    MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL) != IDYES)
        return;
    ClearThdRunningSums();
    SetThdBin(FreqList->ItemIndex() + 1, 1);
    // Indices 0 to BinCount are cleared inclusive, so the array must hold BinCount + 1 entries.
    if (ThdCalibration.BinFlags)
        std::fill(ThdCalibration.BinFlags, ThdCalibration.BinFlags + ThdCalibration.BinCount + 1, 0);
    ClearThdSlot(1);
}
