// The THD list: Add (taken by the next THD step), Del, View in the curve
// viewer, and the measuring sweep that fills the list frequency by frequency.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

const char* const ThdBoxCaption = "Korvelle";

// A list row reads "<frequency>  <value>"; the frequency is its key.
String RowKey(const String& row)
{
    const auto space = row.find(' ');
    return space == String::npos ? row : row.substr(0, space);
}

}  // namespace

bool TForm1::AddThdRow(extended frequency, extended value)
{
    const String key = FloatToStrF(frequency, ffFixed, 18, 3);
    const String text = FloatToStrF(value, ffFixed, 18, ThdValueDecimals);
    TStrings* rows = ListTHD->Items();
    bool replaced = false;
    for (int i = 0; i < rows->Count(); ++i) {
        if (RowKey(rows->Strings(i)) == key) {
            rows->Delete(i);
            replaced = true;
            break;
        }
    }
    const int at = std::clamp(ListTHD->ItemIndex(), 0, rows->Count());
    rows->Insert(at, key + "  " + text);
    Remove->SetEnabled(true);
    return replaced;
}

std::int32_t TForm1::FindThdRow(extended frequency) const
{
    // The list and its shown rows share one key, the frequency to 3
    // decimals: the entry a replaced row stands for is found by that key.
    const String key = FloatToStrF(frequency, ffFixed, 18, 3);
    for (std::int32_t i = 0; i < ThdList.Count; ++i)
        if (FloatToStrF(ThdList.X[i], ffFixed, 18, 3) == key)
            return i;
    return ThdList.Count;
}

void TForm1::AddClick(TObject* /*Sender*/)
{
    if (ThdList.Count > 200) {
        MessageBoxW(Handle(), "The maximum number of points has been reached", ThdBoxCaption,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    if (MeasureS->Down())
        ThdStoreRequested = true;
}

void TForm1::TakePendingThdAdd(Fft* engine, const String& reading)
{
    // An error keeps the request for a block with a reading: the engine's
    // previous value is not a fresh one.
    if (!ThdStoreRequested || !engine || reading.find("error") != String::npos)
        return;
    const extended f = Source->ItemIndex() == 1 ? engine->LastThdBin * engine->SampleRate * engine->InverseFftSize
                                                : ThdToneFrequency();
    const extended v = THDnoise->Checked() ? engine->LastThdN : engine->LastThd;
    if (AddThdRow(f, v)) {
        const std::int32_t i = FindThdRow(f);
        if (i < ThdList.Count) {
            ThdList.Y[i] = double(v);
            ThdList.X[i] = double(f);
        }
    } else if (ThdList.Count < CurveRecord::Capacity) {
        ThdList.Count += 1;
        ThdList.Y[ThdList.Count - 1] = double(v);
        ThdList.X[ThdList.Count - 1] = double(f);
    }
    ThdStoreRequested = false;
    View->SetEnabled(true);
    Remove->SetEnabled(true);
}

void TForm1::ListTHDSelectCell(TObject* /*Sender*/) { ThdSelectedRow = ListTHD->ItemIndex() + 1; }

void TForm1::RemoveClick(TObject* /*Sender*/)
{
    // The remembered row may have gone with an earlier deletion.
    TStrings* rows = ListTHD->Items();
    const int item = ThdSelectedRow - 1;
    if (item < 0 || item >= rows->Count())
        return;
    const double g = double(StrToFloatDef(RowKey(rows->Strings(item)), NAN));
    std::int32_t i = 0;
    while (i < ThdList.Count && ThdList.X[i] != g)
        ++i;
    if (i >= ThdList.Count) {
        MessageBoxW(Handle(), "Could not cancel - error CC", ThdBoxCaption, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    for (std::int32_t j = i; j + 1 < ThdList.Count; ++j) {
        ThdList.X[j] = ThdList.X[j + 1];
        ThdList.Y[j] = ThdList.Y[j + 1];
    }
    ThdList.X[ThdList.Count - 1] = 0;
    ThdList.Y[ThdList.Count - 1] = 0;
    ThdList.Count -= 1;
    rows->Delete(item);
    if (ThdList.Count == 0)
        Remove->SetEnabled(false);
}

void TForm1::ViewClick(TObject* /*Sender*/)
{
    struct Curve {
        int colour;
        const char* name;
    };
    static const Curve curves[11] = {
        {dcLeft, "(Ch.A)"},           {dcRight, "(Ch.B)"},           {dcLeft, "(Ch.A)"},
        {dcTransfer, "Transf. (A/B)"}, {dcTransfer, "Transf. (B/A)"}, {dcLeft, "(Ch.A)"},
        {dcSum, "Sum (A+B)"},         {dcDifference, "Diff (A-B)"},  {dcDifference, "Diff (B-A)"},
        {dcCross, "Cross (A cross B)"}, {dcCross, "Cross (B cross A)"}};

    ThdCurveView view;
    view.BottomMin = Setting->ThdStart;
    view.BottomMax = Setting->ThdStop;
    view.Group = "Thd";
    view.XLabel = "X(Hz):";
    view.YLabel = "Y(%):";
    view.LeftTitle = THDnoise->Checked() ? "%Thd+n" : "%Thd";
    view.ChartTitle = THDnoise->Checked() ? "THD + noise" : "THD";
    view.BottomTitle = "Hz";
    view.Foot = "Frequency";
    if (ChannelMode >= 0 && ChannelMode < 11) {
        const Curve& c = curves[ChannelMode];
        view.Named = true;
        view.Colour = DisplayColors[c.colour];
        view.Name = c.name;
    }
    view.Curve = ThdList;
    View->SetEnabled(false);
    if (ThdWindows.ShowCurve)
        ThdWindows.ShowCurve(this, view);
    View->SetEnabled(true);
}

void TForm1::AutoTHDClick(TObject* /*Sender*/)
{
    if (AutoTHD->Checked()) {
        ThdSavedSourceEnabled = Source->Enabled();
        ThdSavedViewEnabled = View->Enabled();
        ThdSavedFreqListEnabled = FreqList->Enabled();
        Source->SetEnabled(false);
        View->SetEnabled(false);
        FreqList->SetEnabled(false);
    } else {
        Source->SetEnabled(ThdSavedSourceEnabled);
        View->SetEnabled(ThdSavedViewEnabled);
        FreqList->SetEnabled(ThdSavedFreqListEnabled);
    }
}

// --- measuring sweep -------------------------------------------------------------

void TForm1::StartMeasuringSweep()
{
    ThdList.Count = 0;
    std::fill(ThdList.X, ThdList.X + 200, 0.0);
    std::fill(ThdList.Y, ThdList.Y + 200, 0.0);
    ListTHD->Clear();
    ThdMeanPhase = -1;
    if (!Capturing)
        StartCapture(false);
    ThdSweepIndex = TruncSat<std::int32_t>(Setting->ThdStartBin - 1);
    ThdCalStep = 0;
    if (THDmean->Checked()) {
        ThdMeanPhase = 0;
        THDmean->SetChecked(false);
    }
    const extended a = AverageCount;
    ThdAutoRead->SetInterval(TruncSat<std::uint32_t>((a + 0.33L * a) * extended(BufferTime)));
    MeasureS->SetEnabled(false);
    MeasureS->SetCaption("Stop");
    ThdSweepRunning = true;
    ThdAuto->SetEnabled(true);
}

void TForm1::EndMeasuringSweep()
{
    StopCapture(false);
    Labthd->SetCaption("");
    Indicator->SetCaption("--");
    THDLevelSignal->SetPosition(0);
    MeasureS->SetCaption("Measure");
    MeasureS->SetEnabled(true);
    MeasureS->SetDown(false);
    View->SetEnabled(true);
    Remove->SetEnabled(true);
    AutoTHD->SetEnabled(true);
    ThdSweepIndex = 0;
    ThdCalStep = 0;
    ThdSweepRunning = false;
    ReleaseThdSettings();
}

void TForm1::StopMeasuringSweep()
{
    ThdAutoRead->SetEnabled(false);
    ThdAuto->SetEnabled(false);
    StopThdTone(SweepTone);
    // A stopped sweep gives back what Measure took, as a completed one does.
    EndMeasuringSweep();
}

void TForm1::ThdAutoTimer(TObject* /*Sender*/)
{
    ThdAuto->SetEnabled(false);
    MeasureS->SetEnabled(true);
    MeasureS->SetCaption("Stop");
    // Never past the list or the calibration slots.
    if (ThdSweepIndex < 0 || ThdSweepIndex >= FreqList->Items()->Count() ||
        ThdCalStep + 1 > ThdCalibration.CalibrationSlots - 1) {
        EndMeasuringSweep();
        return;
    }
    FreqList->SetItemIndex(ThdSweepIndex);
    ThdCalStep += 1;
    SetThdBin(ThdSweepIndex + 1, ThdCalStep);
    ClearThdRunningSums();
    if (StartThdTone(SweepTone)) {
        ThdAutoRead->SetEnabled(true);
        return;
    }
    // The sweep still runs: the next click of Measure stops it.
    SweepToneFailed();
}

void TForm1::ThdAutoReadTimer(TObject* /*Sender*/)
{
    // With "Mean" each frequency reads twice: one period for the tone to
    // settle, one to average.
    if (ThdMeanPhase >= 0) {
        ThdMeanPhase += 1;
        if (ThdMeanPhase == 1) {
            THDmean->SetChecked(true);
            ClearThdRunningSums();
            return;
        }
        if (ThdMeanPhase == 2)
            ThdMeanPhase = 0;
    }
    ThdAutoRead->SetEnabled(false);

    // The engine the THD step measured: B in "B" and "B cross A".
    const Fft* e = (ChannelMode == 1 || ChannelMode == 10) ? EngineB : EngineA;
    if (ThdList.Count < CurveRecord::Capacity && e) {
        ThdList.Count += 1;
        const std::int32_t i = ThdList.Count - 1;
        ThdList.X[i] = double(ThdToneFrequency());
        ThdList.Y[i] = double(THDnoise->Checked() ? e->LastThdN : e->LastThd);
        AddThdRow(ThdList.X[i], ThdList.Y[i]);
    }
    StopThdTone(SweepTone);
    ThdSweepIndex = TruncSat<std::int32_t>(ThdSweepIndex + Setting->ThdStepBin);
    const std::int32_t next = ThdSweepIndex + 1;
    if (next > Setting->ThdStopBin || next > FreqList->Items()->Count() ||
        ThdCalStep + 1 > ThdCalibration.CalibrationSlots - 1)
        EndMeasuringSweep();
    else
        ThdAuto->SetEnabled(true);
}
