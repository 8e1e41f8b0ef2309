// The meter's capture of readings: up to 1000 points against time or
// against a frequency sweep (with an optional channel calibration at every
// sweep frequency first), or one point per manual measurement, and the
// curve viewer that shows them.
#include <algorithm>
#include <cmath>

#include "engine/Fft.h"
#include "impedance/RLCmeter1.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "viewers/Gshow.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"

namespace {

constexpr const char* kSweepCalibrationText =
    "Remove DUT, if connected; the calibration procedure will be executed for each frequency of the selected "
    "range. Please wait.";
constexpr const char* kConnectPartText =
    "Connect DUT and press OK; the measurement process will iterate for each selected frequency. ";

String FrequencyText(extended f) { return FixedText(f, 1); }

}  // namespace

// Both records are replaced whole, including the calibration arrays Aux1 and Aux2. CaptureStep
// sums into Y with +=, so a capture has to start from this cleared state.
void TImpedance1::ClearCapture()
{
    CaptureMain = CurveRecord{};
    CaptureReactance = CurveRecord{};
}

void TImpedance1::ShowCaptureText(const String& text)
{
    Capt->SetCaption(text);
    Capt->SetVisible(true);
    Capt->Repaint();
}

// The sweep's index of F: its bin, capped below the Nyquist bin.
void TImpedance1::SetFirstSweepIndex(extended f)
{
    extended rate = 0, size = 0;
    TestBinShape(rate, size);
    if (rate <= 0 || size <= 0)
        return;
    // With a rate of 40960 and a size of 4096 the bins lie 10 Hz apart: f = 1005 gives k = 100,
    // list index 99 and a test frequency of 1000 Hz. The index is one less than the bin because
    // the list has no entry for bin 0; an f below the first bin ends at index 0, here 10 Hz.
    auto k = TruncSat<std::int32_t>(size * f / rate);
    k = std::min(k, TruncSat<std::int32_t>(size) / 2 - 1);
    ZrlcData.Frequency = std::max(k - 1, 0);
    TestFrequency = TestFrequencyOf(ZrlcData.Frequency);
}

// Moves the sweep to its next test frequency, or stays on the present one with `first`, and
// restarts the tone there. False stands both for a sweep that has passed Stop and for a generator
// error, so callers can only read it as "no further frequency".
bool TImpedance1::NextSweepFrequency(bool first)
{
    if (ToneOn && !StopTone()) {
        Panel1->SetCaption("Generator error.");
        return false;
    }
    ToneOn = false;
    if (!first) {
        // Every step lands on a bin, whatever the rate or block size.
        ZrlcData.Frequency = TruncSat<std::int32_t>(ZrlcData.Frequency + ZrlcData.SweepRes);
        // SweepRes counts bins: from index 99 a step of 10 leads to index 109, which is 1100 Hz
        // with bins of 10 Hz.
        TestFrequency = TestFrequencyOf(ZrlcData.Frequency);
    }
    if (TestFrequency > ZrlcData.Stop) {
        // Past the end the record goes back to the frequency selected in the list; the sweep's
        // tone is already off at this point.
        const int k = std::max(ComboBox2->ItemIndex(), 0);
        ZrlcData.Frequency = k;
        TestFrequency = TestFrequencyOf(k);
        return false;
    }
    TuneInputFilters();
    const std::int32_t rate = Form1 ? Form1->SamplingRate : 0;
    const std::int32_t period = TestFrequency > 0 ? TruncSat<std::int32_t>(rate / TestFrequency) : 0;
    for (THilbert* h : {HilbertV.get(), HilbertI.get()})
        if (h)
            h->SetPeriod(period);
    ToneOn = StartTone();
    if (!ToneOn) {
        Panel1->SetCaption("Generator error.");
        return false;
    }
    // Reloaded as at the start of a measurement, since the tone has just changed.
    ZrlcData.SettleCount = SettleBlocks;
    return true;
}

// Starts a capture, and first the measurement if none runs. Button1's caption is the running
// state: Button1Click leaves it at "Stop", or at "Measure" when the start fails, and that is how a
// failed start is noticed here.
void TImpedance1::Button4Click(TObject*)
{
    Button4->SetEnabled(false);
    CaptMan->SetEnabled(false);
    if (Button1->Caption() == "Measure") {
        Button1Click(Button1);
        if (Button1->Caption() == "Measure") {
            // The measurement did not start: nothing to capture.
            Button4->SetEnabled(true);
            CaptMan->SetEnabled(true);
            return;
        }
        // With the automatic calibration its end starts the capture;
        // without one, nothing else would.
        if (ZrlcData.AutoBias) {
            ZrlcData.CaptureAfterBias = true;
            return;
        }
    }
    CaptureOn = true;
    CaptureClick();
}

// Sets up the capture once CaptureOn is set. Against time it just clears the store; against
// frequency without Auto Bias it goes straight to the first frequency; with Auto Bias it runs a
// calibration sweep first, unless points are added by hand. CaptureBusy keeps a second call out
// while the question box is open.
void TImpedance1::CaptureClick()
{
    if (CaptureBusy || !CaptureOn)
        return;
    CaptureBusy = true;
    ClearCapture();
    const bool againstFrequency = CA->ItemIndex() == 1;
    const String counter = "(" + IntToStr(CaptureMain.Count + 1) + ")";
    if (againstFrequency && !ZrlcData.AutoBias) {
        ZrlcData.SweepCalibrating = false;
        SetFirstSweepIndex(ZrlcData.Start);
        NextSweepFrequency(true);
        Measure->SetItemIndex(1);
        ShowCaptureText("Capt. [" + FrequencyText(TestFrequency) + "]" + counter);
    } else if (againstFrequency && !CaptMan->Checked()) {
        if (MessageBoxW(Handle(), kSweepCalibrationText, "Sweep calibration",
                        MB_OKCANCEL | MB_ICONWARNING | MB_TASKMODAL) != IDOK) {
            CaptureOn = false;
            CaptureBusy = false;
            Button4->SetEnabled(true);
            CaptMan->SetEnabled(true);
            Capt->SetVisible(false);
            return;
        }
        CaptureOn = true;
        ZrlcData.SweepCalibrating = true;
        SetFirstSweepIndex(ZrlcData.Start);
        NextSweepFrequency(true);
        Measure->SetItemIndex(1);
        ShowCaptureText("Sweep Calibration: [" + FrequencyText(TestFrequency) + "]" + counter);
        BeginAutoCalibration();
    }
    for (TControl* c : std::initializer_list<TControl*>{Type, CA, ViewCapt, easy})
        c->SetEnabled(false);
    Capt->SetVisible(true);
    // Set after the branches above, so "Circuit" overrules the manual choice made there. Loop has
    // to be ticked, because EndOfMeasure would otherwise stop the tone and release the filters
    // after one block.
    Measure->SetItemIndex(easy->Checked() ? 0 : 1);
    Loop->SetChecked(true);
    CaptureBusy = false;
    ZrlcData.AverageCount = 0;
}

// The store is full: the capture stops there instead of writing past it.
bool TImpedance1::StoreFull()
{
    // Called before a point is written and again after the count has grown, so the capture ends as
    // soon as the last place is filled and CaptureStep does not write at index Capacity.
    if (CaptureMain.Count < CurveRecord::Capacity)
        return false;
    EndCapture("FULL(" + IntToStr(CurveRecord::Capacity) + ")");
    return true;
}

void TImpedance1::EndCapture(const String& text)
{
    CaptureOn = false;
    ZrlcData.SweepCalibrating = false;
    Button4->SetEnabled(true);
    CaptMan->SetEnabled(true);
    ShowCaptureText(text);
}

// PrepareBlock calls this when the calibration of one sweep frequency has finished. The balance
// goes to Aux2 and the phase to Aux1 at the point's index, where the measuring sweep later finds
// the calibration of the same frequency.
void TImpedance1::SweepCalibrationStep()
{
    ZrlcData.AverageCount = 0;
    std::int32_t& n = CaptureMain.Count;
    ShowCaptureText("Sweep Calibration: [" + FrequencyText(TestFrequency) + "][Pt=" + IntToStr(n + 1) + "]");
    // A balance that is not finite is replaced by 1, and a large one is cut to the maximum, before
    // it is stored.
    ZrlcData.CalibrationBalance = std::isfinite(MeasuredBalance) ? std::min(MeasuredBalance, kMaxCalibrationBalance)
                                                                 : 1.0L;
    ShowCalibrationInSettings();
    if (n >= CurveRecord::Capacity) {
        StoreFull();
        return;
    }
    CaptureMain.Aux2[n] = double(ZrlcData.CalibrationBalance);
    CaptureMain.Aux1[n] = double(ZrlcData.CalibrationPhase);
    ++n;
    // The calibration of the next frequency (its start clears the record's
    // calibration: the stored points keep this one).
    BeginAutoCalibration();
    if (NextSweepFrequency(false))
        return;
    // Every frequency is calibrated. The question waits until this block's
    // pass is over; the meter pauses meanwhile.
    Panel1->SetCaption(NoReadingText);
    // PrepareBlock reads this flag at its end and then leaves Running false. StopMeasurement
    // clears it, which makes the posted AskForPart return without asking.
    AwaitingPart = true;
    gui::Post([this] { AskForPart(); });
}

void TImpedance1::AskForPart()
{
    if (!AwaitingPart)
        return;
    AwaitingPart = false;
    const int answer = MessageBoxW(Handle(), kConnectPartText, "Korvelle", MB_OKCANCEL | MB_ICONWARNING | MB_TASKMODAL);
    ZrlcData.SweepCalibrating = false;
    // The count goes back to 0 while Aux1 and Aux2 keep their contents. The measuring sweep starts
    // at the same frequency with the same step, so its point n finds the calibration of frequency
    // n.
    CaptureMain.Count = 0;
    // The calibration restarted by the last step is wound up either way.
    ZrlcData.AutoBiasRunning = false;
    AutoLevelOn = false;
    Button3->SetCaption("Auto");
    Bias.BiasCalibrating = false;
    Bias.BiasBalanceBlocks = 0;
    Bias.BiasPhaseBlocks = 0;
    if (answer != IDOK) {
        // As "Stop": the tone is off already and nothing more is measured.
        StopIfRunning();
        CaptureOn = false;
        Button4->SetEnabled(true);
        CaptMan->SetEnabled(true);
        return;
    }
    ZrlcData.CalibrationBalance = CaptureMain.Aux2[0];
    ZrlcData.CalibrationPhase = CaptureMain.Aux1[0];
    ShowCalibrationInSettings();
    // Makes CaptureStep pass over one reading before it begins to sum.
    ZrlcData.SweepSkipBlock = true;
    SetFirstSweepIndex(ZrlcData.Start);
    NextSweepFrequency(true);
    Measure->SetItemIndex(1);
    Loop->SetChecked(true);
    ShowCaptureText("Capt. [" + FrequencyText(TestFrequency) + "](" + IntToStr(CaptureMain.Count + 1) + ")");
    Message->SetFontColor(TColor(kConnectColour));
    Message->SetCaption(kConnectMessage);
    // Ends the pause that AwaitingPart brought about, provided the meter has not been stopped
    // meanwhile.
    if (Button1->Caption() == "Stop")
        Running = true;
}

// Takes UcValue and ResultX of the block just evaluated. Against time a block is a point; against
// frequency Avg valid readings are summed in Y[n] and divided before the sweep moves on. An
// invalid reading is not counted, so the sweep waits at its frequency until enough valid ones have
// come.
void TImpedance1::CaptureStep()
{
    if (!CaptureOn || !ReadingValid || ZrlcData.SweepCalibrating)
        return;
    const double v = double(ZrlcData.UcValue);
    const double x = double(ZrlcData.ResultX);
    // A reference, so ++n below raises the stored count, and later uses of n mean the next point.
    std::int32_t& n = CaptureMain.Count;
    if (StoreFull())
        return;
    if (CA->ItemIndex() != 1) {
        // The exact block time, not the whole milliseconds of the display.
        const double blockMs =
            Form1 && Form1->SamplingRate > 0 ? double(Form1->BufferPoints) / Form1->SamplingRate * 1000.0 : 0.0;
        CaptureMain.Y[n] = v;
        CaptureReactance.Y[n] = x;
        // A block of 4096 points at 40960 samples per second lasts 100 ms, so the point with index
        // 3 is placed at 300 ms.
        CaptureMain.X[n] = CaptureReactance.X[n] = n * blockMs;
        ShowCaptureText("Capt.[Pt=" + IntToStr(n + 1) + "]");
        ++n;
        ++CaptureReactance.Count;
        StoreFull();
        ZrlcData.SweepSkipBlock = false;
        return;
    }
    const bool skip = ZrlcData.SweepSkipBlock;
    if (!skip) {
        CaptureMain.Y[n] += v;
        CaptureReactance.Y[n] += x;
        CaptureMain.X[n] = CaptureReactance.X[n] = double(TestFrequency);
    }
    ShowCaptureText("Capt. [" + FrequencyText(TestFrequency) + "][Pt=" + IntToStr(n + 1) + "][Avg=" +
                    IntToStr(ZrlcData.AverageCount + 1) + "]");
    ZrlcData.SweepSkipBlock = false;
    if (skip)
        return;
    // With Avg = 4 the readings 10, 12, 11 and 11 add up to 44 and are stored as 11. An Avg below
    // 1 counts as 1.
    ++ZrlcData.AverageCount;
    const std::int32_t avg = std::max(ZrlcData.Avg, 1);
    if (ZrlcData.AverageCount < avg)
        return;
    CaptureMain.Y[n] /= avg;
    CaptureReactance.Y[n] /= avg;
    ++n;
    ++CaptureReactance.Count;
    if (StoreFull())
        return;
    ZrlcData.AverageCount = 0;
    if (!NextSweepFrequency(false)) {
        EndCapture("Capture ENDED");
        ZrlcData.SettleCount = 0;
        ViewCapt->SetEnabled(true);
        return;
    }
    // n already names the next point here, so the calibration found at the new frequency is in
    // force before its first block.
    if (ZrlcData.AutoBias) {
        ZrlcData.CalibrationBalance = CaptureMain.Aux2[n];
        ZrlcData.CalibrationPhase = CaptureMain.Aux1[n];
    }
}

// The caption of ViewCapt decides what its click does, so changing it here switches ViewCaptClick
// between adding a point and opening the viewer. Manual points lie against frequency, hence CA is
// forced to 1.
void TImpedance1::CaptManClick(TObject*)
{
    if (CaptMan->Checked()) {
        Button4->SetEnabled(false);
        Type->SetEnabled(false);
        CA->SetEnabled(false);
        ClearCapture();
        if (Button1->Caption() == "Stop")
            ViewCapt->SetEnabled(true);
        ViewCapt->SetCaption("Add point");
        ShowCaptureText("Capt.");
        CA->SetItemIndex(1);
        ZrlcData.SweepCalibrating = false;
        return;
    }
    Button4->SetEnabled(true);
    Type->SetEnabled(!CaptureOn && Measure->ItemIndex() == 1);
    CA->SetEnabled(true);
    ViewCapt->SetCaption("View capt.");
    if (Button1->Caption() == "Stop")
        ViewCapt->SetEnabled(false);
    Capt->SetVisible(false);
}

void TImpedance1::ViewCaptClick(TObject*)
{
    std::int32_t& n = CaptureMain.Count;
    if (ViewCapt->Caption() == "Add point") {
        if (n >= CurveRecord::Capacity) {
            // A full store takes no further point.
            ShowCaptureText("FULL(" + IntToStr(CurveRecord::Capacity) + ")");
        } else {
            CaptureMain.Y[n] += double(ZrlcData.UcValue);
            CaptureMain.X[n] = double(TestFrequency);
            ShowCaptureText("Capt. [" + FrequencyText(TestFrequency) + "][Pt=" + IntToStr(n + 1) + "][Avg=" +
                            IntToStr(ZrlcData.AverageCount + 1) + "]");
            ++n;
        }
        // With the meter running this stops it after the point. StopMeasurement then turns the
        // caption into "View capt.", and the next start turns it back into "Add point".
        Button1Click(Button1);
        ViewCapt->SetEnabled(true);
        return;
    }

    Capt->SetCaption("");
    Capt->SetVisible(false);
    const bool againstTime = CA->ItemIndex() != 1;
    const String s = againstTime ? "mS" : "Hz";
    const String t = againstTime ? "Time (mS)" : "Freq (Hz)";
    const int type = std::clamp(Type->ItemIndex(), 0, 4);
    const String u = type == 2 ? UnitsL->Text() : type == 3 ? UnitsC->Text() : Units->Text();
    struct Titles {
        const char* group;
        String left;
        const char* chart;
        const char* curve;
        int decimals;
    };
    // The rows follow the index of the Type group, 0 to 4. The null curve name marks the last row,
    // which is drawn as two curves.
    const Titles titles[] = {
        {"Impedance", "|Z|(" + u + ")", "Impedance", "Z", ResistanceDecimals},
        {"Resistance", "R(" + u + ")", "Resistance", "R", ResistanceDecimals},
        {"Inductance", "L(" + u + ")", "Inductance", "L", InductanceDecimals},
        {"Capacitance", "C(" + u + ")", "Capacitance", "C", CapacitanceDecimals},
        {"Impedance", "Re, Im(" + u + ")", "Impedance (Real, Imaginary)", nullptr, ResistanceDecimals},
    };
    const Titles& row = titles[type];
    TGview viewer(this);
    viewer.SetReadoutCaptions(row.group, s, u);
    viewer.SetChartTitles(row.left, row.chart, s, t);
    if (row.curve)
        viewer.SetCurveNameAndColor(DisplayColors[8], row.curve);
    else
        viewer.SetTwoCurveNamesAndColors(TColor(0x00FF00), "R real", TColor(0x0000FF), "R imaginary");
    if (againstTime)
        viewer.SetDecimals(row.decimals);
    // An empty capture still gets an axis: 0 to 1 against time, Start to Stop against frequency.
    if (againstTime)
        viewer.SetBottomAxisRange(0, n > 0 ? CaptureMain.X[n - 1] : 1);
    else if (n > 0)
        viewer.SetBottomAxisRange(CaptureMain.X[0], CaptureMain.X[n - 1]);
    else
        viewer.SetBottomAxisRange(double(ZrlcData.Start), double(ZrlcData.Stop));
    if (row.curve)
        viewer.LoadCurve(CaptureMain);
    else
        viewer.LoadTwoCurves(CaptureMain, CaptureReactance);
    ShowCaptureViewer(viewer);
}
