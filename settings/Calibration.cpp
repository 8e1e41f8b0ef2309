// Calibration of the readouts against a known signal: the measurement over
// twenty buffer times, the factor in volts per sample unit (or the dB
// reference), and applying or removing it everywhere.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Editcheck.h"
#include "engine/Global_var.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

// Blocks the measurement lasts.
constexpr int MeasureBuffers = 20;
// The form's colour of a typed uncertainty not yet applied.
constexpr TColor PendingEditColour = TColor(12632256);

enum MeasureType { mtPeakToPeak = 0, mtRms = 1, mtPeak = 2, mtDc = 3 };

String Percent3(extended v)
{
    return FloatToStrF(v, ffFixed, 15, 3) + "%";
}

}  // namespace

// Takes the unit from ComboBox2 and the number from Edit1. For dB the number goes to DecibelValue
// and the volt fields keep their values. False means the text was no number: the box has then been
// reset and the user told, so callers just stop.
bool TSetting::ReadReferenceValue()
{
    if (ComboBox2->ItemIndex() == 0)
        UnitDivisor = 1;
    else if (ComboBox2->ItemIndex() == 1)
        UnitDivisor = 1000;
    if (UnitsAreDecibel()) {
        double db = 0;
        if (!TryStrToFloat(Edit1->Text(), db)) {
            Edit1->SetText("0");
            ShowMessage("-- Wrong floating point --");
            return false;
        }
        DecibelValue = db;
        return true;
    }
    extended value = 0;
    if (!TryStrToFloat(Edit1->Text(), value)) {
        Edit1->SetText("1");
        ReferenceVolts = 1;
        ReferenceValue = 1;
        ShowMessage("-- Wrong floating point --");
        return false;
    }
    ReferenceValue = value;
    // ReferenceValue stays the number as typed, which is also what the file stores, while
    // ReferenceVolts is in volts: 500 with millivolts selected gives 500 and 0.5.
    ReferenceVolts = ReferenceValue / UnitDivisor;
    return true;
}

// --- the measurement -------------------------------------------------------------

void TSetting::Button5Click(TObject*)
{
    // An enabled Timer1 is the sign of a running measurement, so a second click does nothing. The
    // reference is read first because a bad number must stop the measurement before any state is
    // changed.
    if (Timer1->Enabled() || !ReadReferenceValue() || !Form1)
        return;
    SaveEnabledBeforeMeasure = Button32->Enabled();
    Button32->SetEnabled(true);
    // Remembered so that the end of the measurement stops the capture only if it was started here,
    // and can return to the user's channel mode.
    WasCapturing = Form1->Capturing ? 1 : 0;
    SavedChannelMode = Form1->ChannelMode;

    // Both channels are measured together.
    Form1->Channels->SetItemIndex(2);
    Channels->SetItemIndex(2);
    Form1->ChannelsChange(Form1->Channels);
    if (!Form1->Capturing && !Form1->StartCapture(false)) {
        // Refused by the device, or its long-buffer question answered
        // Cancel: the start said why, and nothing is measured.
        EndMeasurement(false);
        return;
    }

    // Timer1Timer reads the measure type and the unit again when the time is up, so these boxes
    // must not change in between. EndMeasurement enables them again.
    for (TControl* c : std::initializer_list<TControl*>{Button5, Edit1, ComboBox2, ComboBox9, GroupBox1})
        c->SetEnabled(false);

    // Cleared after the channel switch and the capture start, so the averages hold only blocks
    // added from here on. Timer1Timer divides each sum by CalBlockCount.
    Form1->CalHighestSumA = Form1->CalHighestSumB = Form1->CalLowestSumA = Form1->CalLowestSumB = 0;
    Form1->CalRmsSumA = Form1->CalRmsSumB = 0;
    Form1->CalMeanSumA = Form1->CalMeanSumB = 0;
    Form1->CalBlockCount = 0;

    const extended bufferMs =
        Form1->SamplingRate > 0 ? extended(Form1->FftSize) / Form1->SamplingRate * 1000.0L : 100.0L;
    // For example, 4096 samples at 44100 Hz last 92.88 ms, and twenty such blocks give an interval
    // of 1858 ms. Without a sampling rate the 100 ms fallback gives 2000 ms. The lower bound of 1
    // keeps the interval from becoming zero.
    Timer1->SetInterval(static_cast<unsigned>(std::max<extended>(1, std::round(bufferMs * MeasureBuffers))));
    Timer1->SetEnabled(true);
}

bool TSetting::MeasurementRunning() const { return Timer1->Enabled(); }

void TSetting::CancelMeasurement()
{
    // A cancelled measurement discards its sums: the measured values, the percentages and
    // CalibrationReady stay as they were before it began.
    if (MeasurementRunning())
        EndMeasurement(false);
}

// Common end of a refused start, a cancel and a completed run. ranItsTime is true only for the
// last, and then Timer1Timer decides about Button32 itself, because that depends on whether any
// block was counted.
void TSetting::EndMeasurement(bool ranItsTime)
{
    // Stopped before anything else, so MeasurementRunning() is already false if one of the calls
    // below leads back to CancelMeasurement.
    Timer1->SetEnabled(false);
    if (!Form1)
        return;
    // The previous mode returns in every case, and so does the capture state
    // when the measurement ran its time; a cancelled one leaves the capture
    // to whoever cancelled it.
    Form1->Channels->SetItemIndex(SavedChannelMode);
    Channels->SetItemIndex(SavedChannelMode);
    Form1->ChannelsChange(Form1->Channels);
    if (ranItsTime) {
        if (!WasCapturing && Form1->Capturing)
            Form1->StopCapture(false);
        // "On"/"Off" shows what runs now, also where the capture ended
        // during the measurement by other means. A cancel comes from the
        // button itself or from a command that stops the capture, and each
        // of those sets the button.
        Form1->OnButton->SetCaption(Form1->Capturing ? "Off" : "On");
        Form1->OnButton->SetDown(Form1->Capturing);
    }

    for (TControl* c : std::initializer_list<TControl*>{Button5, Edit1, ComboBox2, ComboBox9, GroupBox1})
        c->SetEnabled(true);
    // "dB" keeps the measure type disabled.
    ComboBox9->SetEnabled(!UnitsAreDecibel());
    if (!ranItsTime)
        Button32->SetEnabled(SaveEnabledBeforeMeasure);
}

void TSetting::Timer1Timer(TObject*)
{
    // One run per measurement: the timer would otherwise fire again after another interval.
    Timer1->SetEnabled(false);
    if (!Form1)
        return;
    // Zero blocks means there is nothing to average. The division and every change to the
    // calibration are skipped, and the old values survive.
    const std::int32_t count = Form1->CalBlockCount;
    if (count > 0) {
        CalibrationFileName = "Untitled";
        ShowCalibrationFileName("Calibrate file:Untitled", "Untitled");

        LeftMeanHighest = Form1->CalHighestSumA / count;
        LeftMeanLowest = Form1->CalLowestSumA / count;
        RightMeanHighest = Form1->CalHighestSumB / count;
        RightMeanLowest = Form1->CalLowestSumB / count;
        switch (ComboBox9->ItemIndex()) {
        case mtRms:
            LeftMeasured = Form1->CalRmsSumA / count;
            RightMeasured = Form1->CalRmsSumB / count;
            break;
        case mtPeak:
            // Half the mean peak-to-peak value: the peak of a symmetric signal.
            LeftMeasured = (LeftMeanHighest - LeftMeanLowest) / 2;
            RightMeasured = (RightMeanHighest - RightMeanLowest) / 2;
            break;
        case mtDc:
            LeftMeasured = Form1->CalMeanSumA / count;
            RightMeasured = Form1->CalMeanSumB / count;
            break;
        // Also taken for dB units, where ComboBox2Change has set the type to -1. The dB reference
        // is therefore matched to the mean peak-to-peak value.
        default:
            LeftMeasured = LeftMeanHighest - LeftMeanLowest;
            RightMeasured = RightMeanHighest - RightMeanLowest;
            break;
        }
        ComputeCalibrationPercent();
        Label3->SetCaption(Percent3(RightPercent));
        Label4->SetCaption(Percent3(LeftPercent));

        // The slider runs the opposite way to the level. With a maximum of 65535, position 16384
        // is level 49151, shown as 75.00%. ReapplyCalibration reverses the same subtraction.
        SourceLevel = TrackBar16->Max() - TrackBar16->Position();
        SourceIndex = Input->ItemIndex();
        SourceName = SourceIndex >= 0 && SourceIndex < Input->Items()->Count() ? Input->Items()->Strings(SourceIndex)
                                                                                : String();
        Label64->SetCaption("Selected Source: " + SourceName);
        Label65->SetCaption("Level of selected source:" +
                            FloatToStrF(extended(SourceLevel) * 100.0L / 65535.0L, ffFixed, 15, 2) + "%");
        // With the box already checked the new factor is put to use here at once, and the rulers
        // are redrawn after it because the volt scale has changed.
        if (Cal->Checked()) {
            ApplyVoltCalibration();
            Form1->UpdateScopeRulerA(Form1->ZOOML->Position(), Form1->TrackBar5->Position());
            Form1->UpdateScopeRulerB(Form1->ZOOMR->Position(), Form1->TrackBar7->Position());
            Form1->FormResize(Form1);
            Form1->ResizeScopeView();
        }
    }

    // Runs before the message box below, so the channel mode, the capture state and the controls
    // are already restored while the user reads it.
    EndMeasurement(true);
    if (count > 0) {
        CalibrationReady = 1;
        Cal->SetEnabled(true);
        Button32->SetEnabled(true);
    } else {
        Button32->SetEnabled(SaveEnabledBeforeMeasure);
        MessageBoxW(Handle(),
                    "No signal was measured (no block in 20 buffer times). The calibration was not changed.",
                    "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
    }
}

// --- the factor ------------------------------------------------------------------

void TSetting::ComputeCalibrationPercent()
{
    // The percentages tell how much of the sample range the signal filled; CalClick warns of
    // saturation from 100 up. A peak-to-peak value is compared with the whole span, 65536 for a
    // MaxSampleValue of 32767, so 32768 units give 50%. Peak and DC values are compared with one
    // side of it, so 16384 gives about 50% too.
    const extended m = MaxSampleValue;
    const extended peakToPeakScale = (m + 1) * 2;
    auto percent = [&](extended measured, extended meanHighest, extended meanLowest) -> extended {
        switch (ComboBox9->ItemIndex()) {
        // Uses the peak-to-peak span instead of the RMS value, because clipping depends on the
        // extremes: a signal with a modest RMS can still reach the limits.
        case mtRms: return (meanHighest - meanLowest) * 100 / peakToPeakScale;
        case mtPeak:
        case mtDc: return m != 0 ? measured * 100 / m : 0;
        default: return measured * 100 / peakToPeakScale;
        }
    };
    // A DC mean may be negative; -8192 of 32767 counts as 25%.
    LeftPercent = std::fabs(percent(LeftMeasured, LeftMeanHighest, LeftMeanLowest));
    RightPercent = std::fabs(percent(RightMeasured, RightMeanHighest, RightMeanLowest));
}

// Derives the volts per sample unit from the reference and the left channel's measured value; that
// one factor is stored for the form. Needs ReferenceVolts, ReferenceValue and LeftMeasured to be
// set already, by a measurement or by a loaded file. dB units leave VoltsPerUnit alone and set
// DecibelFullScale instead.
void TSetting::ApplyVoltCalibration()
{
    if (!Form1)
        return;
    if (UnitsAreDecibel()) {
        ApplyDecibelCalibration();
        return;
    }
    Form1->CalibrationReference = double(ReferenceValue);
    switch (ComboBox9->ItemIndex()) {
    case mtPeakToPeak:
    case mtPeak:
    case mtDc:
        // A reference of 2 V measured as 20000 units gives 0.0001 V per unit. The absolute values
        // keep the factor positive when a DC reference and its measured mean differ in sign. A
        // measured 0 would divide by zero, so the factor falls back to 1.
        Form1->VoltsPerUnit = LeftMeasured != 0 ? std::fabs(ReferenceVolts / std::fabs(LeftMeasured)) : 1.0L;
        break;
    case mtRms: Form1->VoltsPerUnit = LeftMeasured != 0 ? ReferenceVolts / LeftMeasured : 1.0L; break;
    default: break;
    }
    UpdateVoltScale();
}

void TSetting::ApplyDecibelCalibration()
{
    // The power is LeftMeasured / 10^(DecibelValue / 20): 10000 units calibrated as 20 dB give a
    // full scale of 1000, and as 0 dB give 10000. Values below 1, including the 0 of a calibration
    // never measured, use FullScaleRange instead.
    if (LeftMeasured >= 1)
        DecibelFullScale = double(std::pow(10.0L, std::log10(LeftMeasured) - 0.05L * DecibelValue));
    else
        DecibelFullScale = double(FullScaleRange);
    // Keeps the full scale from being zero, which has no logarithm and cannot be divided by.
    if (DecibelFullScale == 0)
        DecibelFullScale = 0.001;
}

void TSetting::UpdateVoltScale()
{
    if (!Form1)
        return;
    TForm1* f = Form1;
    // Both polarities together: a MaxSampleValue of 32767 at 0.0001 V per unit gives 6.5536 V.
    // Everything below derives from this, so VoltsPerUnit must be final before the call.
    f->FullScaleVolts = (MaxSampleValue + 1) * f->VoltsPerUnit * 2;
    f->VoltRange = f->FullScaleVolts;
    const int height = f->SpectrumBox ? f->SpectrumBox->Height() : 0;
    // A 400-pixel box over 6.5536 V gives about 61 pixels per volt. With a full scale of 0 the
    // earlier pixel scale stays, which avoids the division.
    if (f->FullScaleVolts != 0)
        f->VoltPixelScale = height / f->FullScaleVolts;
    f->VoltStep = f->FullScaleVolts / std::max(1, f->VoltStepDivisions);
    f->CountVoltDivisions();
    if (f->Renderer) {
        f->Renderer->SetVoltStep(double(f->VoltStep));
        f->Renderer->SetVoltDivisionCount(f->VoltDivisions);
        f->Renderer->SetVoltPixelScale(double(f->VoltPixelScale));
    }
    // A new scale puts the slider at 100, except during startup, when its position is kept.
    // TrackBar14 on this form then follows whichever position resulted.
    if (!f->StartingUp)
        f->TrackBar2->SetPosition(100);
    f->DrawSpectrumScale();
    TrackBar14->SetPosition(f->TrackBar2->Position());
}

// --- the boxes ---------------------------------------------------------------------

void TSetting::ShowCalibrationFileName(const String& caption, const String& hint)
{
    GroupBox1->SetCaption(caption);
    GroupBox1->SetHint(hint);
}

void TSetting::InvalidateCalibration()
{
    // Clearing this makes CalClick and ReapplyCalibration refuse to apply the values. The measured
    // values and the factor already in Form1 are not touched, and Cal keeps its check mark
    // although it is disabled.
    CalibrationReady = 0;
    Cal->SetEnabled(false);
    CalibrationFileName = "Untitled";
    ShowCalibrationFileName("Calibrate file:Untitled", "Untitled");
}

void TSetting::ComboBox2Change(TObject*)
{
    if (UnitsAreDecibel()) {
        ComboBox9->SetItemIndex(-1);
        ComboBox9->SetEnabled(false);
    } else {
        ComboBox9->SetEnabled(true);
        ComboBox9->SetItemIndex(mtPeakToPeak);
    }
    // The rest is what a change of the measure type does.
    ComboBox9Change(ComboBox9);
}

void TSetting::ComboBox9Change(TObject*)
{
    if (!ReadReferenceValue())
        return;
    if (Form1)
        Form1->DrawSpectrumScale();
    // LoadCalibrationFile and Button33Click raise CalibrationBoxesByCode while they set the boxes.
    // Without it, a change made by code could mark the calibration being loaded as unusable.
    if (!CalibrationBoxesByCode)
        InvalidateCalibration();
}

void TSetting::Edit1Change(TObject*)
{
    // A calibration holds only for the reference it was made with, so editing the number discards
    // it. Code that fills the box itself sets ReferenceEditQuiet first.
    if (!ReferenceEditQuiet)
        InvalidateCalibration();
}

void TSetting::Edit52KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key != 13)
        return;
    // The uncertainty is taken over on Enter and not while typing. The -1 lies outside the range 0
    // to 100, so the test below can tell a refused entry from a valid 0.
    const extended value = TextToFloatChecked(Edit52->Text(), -1, 0, 100, true, Handle());
    if (value >= 0) {
        CalibrationUncertainty = value;
        Edit52->SetColor(clWindow);
        // An enabled Cal means there is a calibration to save; an uncertainty alone is no reason
        // to offer saving.
        if (Cal->Enabled())
            Button32->SetEnabled(true);
    }
}

void TSetting::Edit52Change(TObject*)
{
    Edit52->SetColor(PendingEditColour);
}

// --- applying and removing ---------------------------------------------------------

void TSetting::CalClick(TObject*)
{
    if (!Form1)
        return;
    TForm1* f = Form1;
    const bool checked = Cal->Checked();
    f->CalibrationApplied = checked;
    // A checked box is not enough: after InvalidateCalibration it can still be checked with
    // nothing usable behind it, and then the unapplied branch runs.
    const bool applied = checked && CalibrationReady;
    if (applied) {
        if (LeftPercent >= 100 || RightPercent >= 100)
            MessageBoxW(Handle(),
                        "The level of input signal seems to be at maximum level. Possible SATURATION, repeat "
                        "calibration.",
                        "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);

        // The stored index may point to another device once devices were added or removed, so the
        // name at that index is compared with the stored one. An index outside the list counts as
        // an empty name. The check is skipped for the name "NameOff" or with NoCheck checked.
        if (SourceName != "NameOff" && !NoCheck->Checked()) {
            const int count = Input->Items()->Count();
            const String found =
                SourceIndex >= 0 && SourceIndex < count ? TrimRight(Input->Items()->Strings(SourceIndex)) : String();
            if (found != TrimRight(SourceName)) {
                const String question =
                    "WARNING. The name of the stored CALIBRATION input source is NOT matching with his index. The "
                    "list of the devices have been changed. Name stored: " +
                    SourceName + "; Name found: " + found + ". SEARCH FOR A MATCH? ";
                if (MessageBoxW(Handle(), question, "Calibration file: " + CalibrationFileName,
                                MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL) == IDYES) {
                    int match = -1;
                    // Stops at the first entry with the stored name, so of two devices with the
                    // same name the lower index wins. Without a match, or if the user declines,
                    // the stored index is kept and the calibration is still applied.
                    for (int i = 0; i < count && match < 0; ++i)
                        if (TrimRight(Input->Items()->Strings(i)) == TrimRight(SourceName))
                            match = i;
                    if (match >= 0)
                        SourceIndex = match;
                    else
                        MessageBoxW(Handle(),
                                    "Not Found. Re-connect the proper device or calibrate again with a new device.\n "
                                    "\n [NOTE IF YOU EDIT MANUALLY THE CALIBRATION FILE WITH NOTEPAD, AND CHANGE THE "
                                    "INPUT SOURCE NAME IN 'NameOff' this check will be SKIPPED]",
                                    "Warning", MB_ICONWARNING | MB_SYSTEMMODAL);
                }
                ChangeName->SetEnabled(true);
            }
        }
        // Must follow the name search, since it selects the source by the SourceIndex that the
        // search may have corrected.
        ReapplyCalibration();
        f->ReadoutUnit = "Vpp";
        if (!UnitsAreDecibel())
            YaxisScope->SetItemIndex(0);
    } else {
        f->ReadoutUnit = "%fs";
        f->VoltsPerUnit = 1;
        YaxisScope->SetItemIndex(1);
        ChangeName->SetEnabled(false);
    }

    // The source, its level and the reference stay as calibrated.
    const bool unlocked = !applied;
    if (applied) {
        CheckBox1->SetChecked(false);
        Timer2->SetEnabled(false);
    }
    CheckBox1->SetEnabled(unlocked);
    // Locked while a calibration is applied, because it holds only for this source, level and
    // reference. The buttons that measure, load and reset are locked as well, so the user must
    // uncheck Cal first.
    std::vector<TControl*> locked = {Button35, Label62, Label63, TrackBar16, Input, f->Input, f->Volume,
                                     ComboBox2, Edit1, Edit15, Edit52, Button5, Button31, Button33, NoCheck};
    // The other windows may not exist, so their source lists join only when their pointers are
    // set.
    if (WSpectrum)
        locked.push_back(WSpectrum->Input);
    if (WScope)
        locked.push_back(WScope->Input);
    if (WPhase && WPhase->Visible())
        locked.push_back(WPhase->Input);
    for (TControl* c : locked)
        c->SetEnabled(unlocked);
    // The measure type means nothing for dB units.
    ComboBox9->SetEnabled(unlocked && !UnitsAreDecibel());
    f->TrackBar2Change(f->TrackBar2);

    const bool db = f->CheckBox7->Checked();
    f->StepYscale->SetVisible(db);
    f->VOLTstep->SetVisible(!db);
    f->VOLTstep->SetEnabled(applied);
    if (!applied && UnitsAreDecibel())
        Button12Click(Button12);

    if (UnitsAreDecibel() && checked) {
        Button12->SetEnabled(false);
        Button13->SetEnabled(false);
        CheckBox13->SetEnabled(false);
    } else {
        Button12->SetEnabled(true);
        CheckBox13->SetEnabled(true);
        Button13->SetEnabled(f->Capturing);
    }
    if (VoltMeter)
        VoltMeter->SetChannelLayout(f->ChannelMode, checked && !UnitsAreDecibel());
    f->ApplySpectrumUncertaintyUnit();
    f->ApplyScopeUncertaintyUnit();
    f->DrawSpectrumScale();
}

void TSetting::ReapplyCalibration()
{
    if (Form1 && CalibrationReady) {
        TForm1* f = Form1;
        // The volt factor is not kept between uses; it is recomputed from the boxes and the stored
        // measured values. This is why it works equally after a measurement and after loading a
        // file.
        ReadReferenceValue();
        ApplyVoltCalibration();

        // The source and its level as calibrated: the input handlers select
        // the source on the mixer and write the level.
        if (SourceIndex >= 0 && SourceIndex < Input->Items()->Count()) {
            Input->SetItemIndex(SourceIndex);
            InputChange(Input);
        }
        // TrackBar16 is inverted and gets the maximum minus the level, while Volume on the main
        // form takes the level directly. LevelEcho is raised just around that second assignment,
        // marking it as a change made by code.
        TrackBar16->SetPosition(TrackBar16->Max() - SourceLevel);
        ShowInputLevel(SourceLevel);
        LevelEcho = 1;
        f->Volume->SetPosition(SourceLevel);
        LevelEcho = 0;
        for (TComboBox* list : {f->Input, WSpectrum ? WSpectrum->Input : nullptr, WScope ? WScope->Input : nullptr,
                                WPhase ? WPhase->Input : nullptr})
            if (list && SourceIndex < list->Items()->Count())
                list->SetItemIndex(SourceIndex);

        f->UpdateScopeRulerA(f->ZOOML->Position(), f->TrackBar5->Position());
        f->UpdateScopeRulerB(f->ZOOMR->Position(), f->TrackBar7->Position());
        // ApplyVoltCalibration has only computed DecibelFullScale for dB units; the steps here
        // hand it to the form and then pass the recounted divisions to the renderer.
        if (UnitsAreDecibel()) {
            f->SetFullScale(DecibelFullScale, 0);
            f->CountDbDivisions();
            if (f->Renderer) {
                f->Renderer->SetDbDivisionCount(f->DbDivisions);
                f->Renderer->SetPeakHold(f->Peak->Checked());
            }
            f->ApplySpectrumDbScale();
            f->DrawSpectrumScale();
        }
        f->FormResize(f);
        f->ResizeScopeView();
    }
    if (Form1)
        Form1->ValueDecimals(true);
}
