// The channels' value panels beside the scope rulers, the per-block
// statistics readouts, and the spectrum level under the cursor that the
// spectrum view shows among its captions.
#include "mainwindow/Scope.h"

#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Readout figures: fixed point, 18 significant digits at most.
String Figure(extended v, int decimals)
{
    return FloatToStrF(v, ffFixed, 18, decimals);
}

bool ReadoutsInVolts()
{
    return !Setting || Setting->YaxisScope->ItemIndex() == 0;
}

// A ratio that cannot be formed (silence has no crest or form factor).
const char* const NoReading = "--.--";

struct ValuePanel {
    TPanel* frequency;
    TPanel* mean;
    TPanel* trms;
    TPanel* crest;
    TPanel* peak;
    TPanel* peakToPeak;
    TPanel* form;
};

void ShowStats(const ValuePanel& panel, extended lowest, extended highest, extended frequency, extended squares,
               extended sum, extended count, extended deviation, extended k, int d)
{
    // The sample pass of the same block always counted samples; a zero count
    // still gives readable figures rather than a fault.
    const extended n = count != 0 ? count : 1;
    const extended mean = sum / n;
    const extended trms = std::sqrt(squares / n);
    panel.frequency->SetCaption(Figure(frequency, 2) + "(\u00B1" + Figure(deviation, 2) + ")");
    const extended m = mean * k;
    const extended r = trms * k;
    panel.trms->SetCaption(Figure(r, d));
    panel.mean->SetCaption(Figure(m, d));
    panel.peak->SetCaption(Figure(highest * k, d));
    panel.peakToPeak->SetCaption(Figure(std::fabs(highest - lowest) * k, d));
    panel.form->SetCaption(m == 0 ? String(NoReading) : Figure(r / m, d));
    panel.crest->SetCaption(r == 0 ? String(NoReading) : Figure(highest * k / r, d));
}

}  // namespace

void TForm1::SetReadoutUnits()
{
    const bool volts = ReadoutsInVolts();
    const char* const voltCaptions[6] = {"Mean Value (V)",   "TRms (V)",         "Crest factor (V)",
                                         "Peak (V)",         "Peak to peak (V)", "Form factor (V)"};
    const char* const percentCaptions[6] = {"Mean Value (%fs)", "TRms (%fs)",         "Crest factor (%fs)",
                                            "Peak (%fs)",       "Peak to peak (%fs)", "Form factor (%fs)"};
    const char* const* captions = volts ? voltCaptions : percentCaptions;
    TLabel* const labelsA[6] = {Label6, Label19, Label21, Label22, Label23, Label24};
    TLabel* const labelsB[6] = {Label26, Label29, Label30, Label34, Label36, Label37};
    for (int i = 0; i < 6; ++i)
        labelsA[i]->SetCaption(captions[i]);
    for (int i = 0; i < 6; ++i)
        labelsB[i]->SetCaption(captions[i]);
}


namespace {

// The values and their captions beside a channel's ruler: hidden while the
// panel is narrowed to the ruler alone.
void ShowValueControls(std::initializer_list<TControl*> controls, bool shown)
{
    for (TControl* c : controls)
        c->SetVisible(shown);
}

void ShowChannelAControls(TForm1* f, bool shown)
{
    ShowValueControls({f->Label5, f->Label6, f->Label19, f->Label21, f->Label22, f->Label23, f->Label24, f->Fr, f->Mv,
                       f->Rm, f->Cf, f->Pv, f->Pp, f->Ff, f->InfiniteL},
                      shown);
}

void ShowChannelBControls(TForm1* f, bool shown)
{
    ShowValueControls({f->Label25, f->Label26, f->Label29, f->Label30, f->Label34, f->Label36, f->Label37, f->FrR,
                       f->MvR, f->RmR, f->CfR, f->PvR, f->PpR, f->FfR, f->InfiniteR},
                      shown);
}

}  // namespace

void TForm1::WidenPanelA()
{
    ValuesShownA = true;
    Panel8->SetWidth(138);
    ShowChannelAControls(this, true);
}

void TForm1::NarrowPanelA()
{
    ValuesShownA = false;
    Panel8->SetWidth(PaintBox3->Width());
    ShowChannelAControls(this, false);
}

void TForm1::WidenPanelB()
{
    ValuesShownB = true;
    if (ChannelMode == 5) {
        // In XY the channel B ruler has no place: the panel shows values only.
        Panel9->SetWidth(106);
        Panel9->SetVisible(true);
        PaintBox4->SetVisible(false);
    } else {
        Panel9->SetWidth(138);
    }
    ShowChannelBControls(this, true);
}

void TForm1::NarrowPanelB()
{
    ValuesShownB = false;
    Panel9->SetWidth(PaintBox4->Width());
    if (ChannelMode == 5)
        Panel9->SetVisible(false);
    ShowChannelBControls(this, false);
}

void TForm1::ValuesLClick(TObject* /*Sender*/)
{
    if (ValuesL->Checked())
        WidenPanelA();
    else
        NarrowPanelA();
}

void TForm1::ValuesRClick(TObject* /*Sender*/)
{
    if (ValuesR->Checked())
        WidenPanelB();
    else
        NarrowPanelB();
}

void TForm1::ShowStatsA(extended lowest, extended highest, extended frequency, extended squares, extended sum)
{
    const bool volts = ReadoutsInVolts();
    ShowStats({Fr, Mv, Rm, Cf, Pv, Pp, Ff}, lowest, highest, frequency, squares, sum, StatisticsCountA,
              ScopeFrequencyDeviationA, volts ? VoltsPerUnit : PercentPerUnit, volts ? VoltDecimals : PercentDecimals);
}

void TForm1::ShowStatsB(extended lowest, extended highest, extended frequency, extended squares, extended sum)
{
    const bool volts = ReadoutsInVolts();
    ShowStats({FrR, MvR, RmR, CfR, PvR, PpR, FfR}, lowest, highest, frequency, squares, sum, StatisticsCountB,
              ScopeFrequencyDeviationB, volts ? VoltsPerUnit : PercentPerUnit, volts ? VoltDecimals : PercentDecimals);
}

void TForm1::ShowRealTimeValues(std::int32_t cursor)
{
    if (!InfoSpectrum->Checked())
        return;
    std::int32_t c = cursor;
    std::int32_t s = std::max(BinsPerColumn, 1);
    if (XAxisMode == 1) {
        c = SpectrumBinAtX(c);
        s = 1;
    }
    if (c > BufferPoints / 2 && XAxisMode != 1) {
        LevelTextA = LevelTextB = "Out of Range";
        return;
    }
    RealTimeValueA = RealTimeValueB = -999.0;

    const bool transfer = ChannelMode == 3 || ChannelMode == 4;
    const bool channelB = ChannelMode == 1 || ChannelMode == 10;
    const bool readA = !channelB;
    const bool readB = channelB || transfer || ChannelMode == 2 || ChannelMode == 5;
    const bool db = CheckBox7->Checked();
    const bool volts = Setting && Setting->Cal->Checked();
    const String unit = db ? " dB" : volts ? " Volt" : " %fs";
    const int decimals = db || !volts ? 2 : VoltDecimals;
    auto text = [&](double v) { return Figure(v, decimals) + unit; };
    const bool octaves = db && XAxisMode == 7;

    if (!octaves && Renderer && Renderer->IsPeakHold()) {
        // The held traces hold what the view shows at each point: a level, a
        // value already in the linear unit, or the transfer value with its
        // offset. They are read as they are, and the single-trace drawings
        // of the channel-B and transfer modes hold theirs in the first trace.
        const TPolyLine& first = Renderer->spectrumTraceA;
        const std::int32_t i = c / s;
        if (transfer) {
            RealTimeValueA = first.Value(i);
            LevelTextA = text(RealTimeValueA);
            return;
        }
        if (readA)
            RealTimeValueA = first.Value(i);
        if (readB)
            RealTimeValueB = (readA ? Renderer->spectrumTraceB : first).Value(i);
    } else {
        auto valueOf = [&](const Fft* e) -> double {
            if (!e)
                return -999.0;
            if (octaves) {
                const int n = Setting ? Setting->BandCount : 0;
                if (n <= 0)
                    return -999.0;
                // A band is at least one pixel wide, even on a view narrower
                // than the band count.
                const int width = std::max(SpectrumWidth / n, 1);
                const int j = std::min(c / width, n - 1);
                return double(
                    e->BandLevelDb(j + Setting->FirstBand, Setting->BandLower.data(), Setting->BandUpper.data()));
            }
            return double(db ? e->BandSumDb(c, s) : e->BandSum(c, s));
        };
        auto convert = [&](double v) { return db ? v : double(volts ? ToVolts(v) : ToPercentFullScale(v)); };
        if (readA)
            RealTimeValueA = valueOf(EngineA);
        if (readB)
            RealTimeValueB = valueOf(EngineB);
        if (transfer) {
            const double num = ChannelMode == 3 ? RealTimeValueA : RealTimeValueB;
            const double den = ChannelMode == 3 ? RealTimeValueB : RealTimeValueA;
            if (db) {
                LevelTextA = text(num - den + (Renderer ? Renderer->transferOffset : 0.0));
            } else {
                // The linear transfer function is the ratio of the two
                // channels, as its trace draws it.
                LevelTextA = text(convert(num / (den == 0.0 ? 0.00001 : den)));
            }
            return;
        }
        if (readA)
            RealTimeValueA = convert(RealTimeValueA);
        if (readB)
            RealTimeValueB = convert(RealTimeValueB);
    }
    if (readA)
        LevelTextA = text(RealTimeValueA);
    if (readB)
        LevelTextB = text(RealTimeValueB);
}
