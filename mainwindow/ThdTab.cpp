// The THD page's own operations: the source choice, the frequency choice,
// Measure with its locks and its tone, and the "+noise" and "Mean" boxes.
// The per-block THD step itself runs in the block pass.
#include <algorithm>
#include <cstdint>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

const char* const ThdBoxCaption = "Korvelle";

}  // namespace

void TForm1::ClearThdRunningSums()
{
    for (Fft* e : {EngineA, EngineB}) {
        if (e) {
            e->ThdSum = 0;
            e->ThdCount = 0;
        }
    }
}

void TForm1::SetThdBin(std::int32_t bin, std::int32_t slot)
{
    ThdCalibration.CurrentBin = bin;
    if (ThdCalibration.SlotOfBin && bin >= 0 && bin <= ThdCalibration.BinCount)
        ThdCalibration.SlotOfBin[bin] = slot;
}

void TForm1::ClearThdSlot(std::int32_t slot)
{
    for (int channel = 0; channel < 2; ++channel) {
        if (extended* row = ThdCalibration.Row(channel, slot))
            std::fill(row, row + ThdCalibration.BinCount + 1, 0.0L);
    }
}

extended TForm1::ThdToneFrequency() const { return StrToFloatDef(FreqList->Text(), 0); }

bool TForm1::StartThdTone(ThdTone& tone)
{
    if (!ThdWindows.StartTone)
        return false;
    const auto level = TruncSat<std::uint32_t>(DatiGeneratore.THDlev * MaxSampleValue * 0.01L);
    const auto f = static_cast<double>(ThdToneFrequency());
    tone.Buffer = ThdWindows.StartTone(&tone.Handle, 2, level, level, f, f);
    tone.Started = true;
    return tone.Buffer != nullptr;
}

void TForm1::StopThdTone(ThdTone& tone)
{
    // Each tone is stopped once, with what it was started with.
    if (!tone.Started)
        return;
    if (ThdWindows.StopTone)
        ThdWindows.StopTone(tone.Handle, tone.Buffer);
    tone = ThdTone{};
}

namespace {

// The settings a THD reading depends on: the sweep, level, averaging and
// type of the settings window and the generator's output format.
void EnableThdDependencies(bool enabled)
{
    for (TControl* c : std::initializer_list<TControl*>{Setting->Edit16, Setting->Edit17, Setting->Edit18,
                                                         Setting->Edit19, Setting->SpectrumAverage, Setting->THDtype})
        c->SetEnabled(enabled);
    if (GenFun) {
        for (TControl* c : std::initializer_list<TControl*>{GenFun->FreqCamp, GenFun->Buff, GenFun->BitPerS,
                                                             GenFun->NumOfBuff})
            c->SetEnabled(enabled);
    }
}

}  // namespace

void TForm1::SweepToneFailed()
{
    MessageBoxW(Handle(), "Error generating waveform. Check device settings.", ThdBoxCaption,
                MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    StopThdTone(SweepTone);
    MeasureS->SetEnabled(true);
    MeasureS->SetDown(false);
    View->SetEnabled(true);
    Remove->SetEnabled(true);
    AutoTHD->SetEnabled(true);
    THDLevelSignal->SetPosition(0);
}

void TForm1::LockThdSettings()
{
    // A second lock would save the forced values as the ones to give back.
    if (ThdSettingsLocked)
        return;
    ThdSettingsLocked = true;
    EnableThdDependencies(false);
    AutoTHD->SetEnabled(false);

    ThdSavedAveraging = Setting->ComboBox8->ItemIndex();
    ThdSavedWindow = Setting->ComboBox5->ItemIndex();
    // A THD reading needs at least 20 spectra averaged ("20" is item 6).
    if (Setting->SpectrumAverage->ItemIndex() < 6)
        Setting->SpectrumAverage->SetItemIndex(6);
    // A bin-exact internal tone needs no window; an external one does.
    Setting->ComboBox5->SetItemIndex(Source->ItemIndex() == 1 ? 1 : 0);
    Setting->ComboBox8->SetItemIndex(Setting->SpectrumAverage->ItemIndex());
    Setting->ComboBox8Change(Setting->ComboBox8);
    Setting->ComboBox5Change(Setting->ComboBox5);
}

void TForm1::ReleaseThdSettings()
{
    if (!ThdSettingsLocked)
        return;
    ThdSettingsLocked = false;
    EnableThdDependencies(true);
    Setting->ComboBox8->SetItemIndex(ThdSavedAveraging);
    Setting->ComboBox8Change(Setting->ComboBox8);
    Setting->ComboBox5->SetItemIndex(ThdSavedWindow);
    Setting->ComboBox5Change(Setting->ComboBox5);
    AutoTHD->SetEnabled(true);
    Labthd->SetCaption(".....");
}

void TForm1::SourceClick(TObject* /*Sender*/)
{
    const bool internal = Source->ItemIndex() != 1;
    Label17->SetEnabled(internal);
    FreqList->SetEnabled(internal);
    AutoTHD->SetEnabled(internal);
}

void TForm1::FreqListChange(TObject* /*Sender*/) { ThdCalibration.CurrentBin = FreqList->ItemIndex() + 1; }

void TForm1::THDnoiseClick(TObject* /*Sender*/)
{
    // THD+N has no calibration.
    if (THDnoise->Checked()) {
        ThdCalEnabledSaved = THDcal->Enabled();
        THDcal->SetEnabled(false);
    } else {
        THDcal->SetEnabled(ThdCalEnabledSaved);
    }
}

void TForm1::THDmeanClick(TObject* /*Sender*/) { ClearThdRunningSums(); }

void TForm1::MeasureSClick(TObject* /*Sender*/)
{
    const bool down = MeasureS->Down();
    const bool autoSweep = AutoTHD->Checked();
    if (!autoSweep)
        SetThdBin(FreqList->ItemIndex() + 1, 1);
    if (ThdSweepRunning) {
        StopMeasuringSweep();
        return;
    }
    if (down) {
        ClearThdRunningSums();
        LockThdSettings();
    } else {
        ReleaseThdSettings();
    }
    if (autoSweep) {
        if (down)
            StartMeasuringSweep();
        return;
    }

    const bool internal = Source->ItemIndex() != 1;
    auto startCaptureKeepingChoice = [&] {
        if (Capturing)
            return;
        const int item = FreqList->ItemIndex();
        StartCapture(false);
        FreqList->SetItemIndex(item);
    };
    if (internal && down) {
        // Without a generator window or with a tone that would not start,
        // the measurement cannot run: everything it took is given back.
        if (!StartThdTone(MeasureTone)) {
            StopThdTone(MeasureTone);
            MeasureS->SetDown(false);
            ReleaseThdSettings();
            Labthd->SetCaption("");
            Indicator->SetCaption("--");
            Add->SetEnabled(false);
            FreqList->SetEnabled(true);
            MessageBoxW(Handle(), "Error. Check device settings.", ThdBoxCaption,
                        MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
            return;
        }
        Add->SetEnabled(true);
        THDcal->SetEnabled(!THDnoise->Checked());
        FreqList->SetEnabled(false);
        Source->SetEnabled(false);
        startCaptureKeepingChoice();
    } else if (internal) {
        Add->SetEnabled(false);
        StopThdTone(MeasureTone);
        MeasureS->SetDown(false);
        FreqList->SetEnabled(true);
        THDLevelSignal->SetPosition(0);
        Labthd->SetFontColor(clBlack);
        Indicator->SetCaption("--");
        Source->SetEnabled(true);
    } else if (down) {
        Add->SetEnabled(true);
        THDcal->SetEnabled(!THDnoise->Checked());
        Source->SetEnabled(false);
        startCaptureKeepingChoice();
    } else {
        Add->SetEnabled(false);
        Source->SetEnabled(true);
    }
}
