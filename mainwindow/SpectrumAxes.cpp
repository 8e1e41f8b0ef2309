// The spectrum's strips and scales in the main window: the level labels right
// of the view, the frequency labels below it, the division counts, and the
// switches between the dB and the linear scales and between the linear and
// the logarithmic frequency axis.
#include "mainwindow/Scope.h"

#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "instruments/WinPhase.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Math.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

int Trunc(extended v)
{
    return TruncSat<int>(v);
}

String Fixed(extended v, int decimals)
{
    return FloatToStrF(v, ffFixed, 15, decimals);
}

// Divisions of a height at a given pixel size; a scale without size has none.
std::int32_t Divisions(int height, extended pixelsPerDivision)
{
    return pixelsPerDivision > 0 ? Trunc(height / pixelsPerDivision) : 0;
}

bool SpectrumDetached()
{
    return Setting && Setting->CheckBox11->Checked() && WSpectrum;
}

}  // namespace

bool TForm1::SpectrumInVolts() const
{
    return Setting && Setting->Cal->Checked() && !Setting->UnitsAreDecibel();
}

void TForm1::CountDbDivisions()
{
    DbDivisions = Divisions(SpectrumBox ? SpectrumBox->Height() : 0, DbPixelScale * DbStep);
}

void TForm1::CountPercentDivisions()
{
    PercentDivisions = Divisions(SpectrumBox ? SpectrumBox->Height() : 0, PercentPixelScale * PercentStep);
}

void TForm1::CountVoltDivisions()
{
    VoltDivisions = Divisions(SpectrumBox ? SpectrumBox->Height() : 0, VoltPixelScale * VoltStep);
}

// --- level labels ----------------------------------------------------------------

namespace {

// One level label at its place beside grid row `row`; a label of a row at
// the view's top or bottom edge is kept whole inside the strip instead of
// being cut there. Rows outside the view get none.
void StripLabel(TCanvas* canvas, int top, int row, int height, const String& text)
{
    if (row < 0 || row > height)
        return;
    const int th = canvas->TextHeight(text);
    canvas->TextOut(2, std::clamp(top, 0, std::max(height - th, 0)), text);
}

}  // namespace

void TForm1::DrawSpectrumScale()
{
    TPaintBox* strip = SpectrumDetached() ? WSpectrum->PaintBox1 : PaintBox1;
    if (!strip)
        return;
    TCanvas* canvas = strip->Canvas();
    const int w = strip->Width();
    // The labels stand on the rows of the spectrum view beside the strip.
    const int h = SpectrumBox ? SpectrumBox->Height() : strip->Height();
    canvas->Font()->SetName("MS Serif");
    canvas->Font()->SetHeight(-9);
    const int g = canvas->Font()->Height() / 2;
    const int s = std::abs(g) + 2;
    canvas->Font()->SetColor(clBlack);
    canvas->Font()->SetStyle(TFontStyles());
    canvas->Brush()->SetColor(SpectrumGridColour);
    canvas->FillRect(Rect(0, 0, w, strip->Height()));

    String unitLabel;
    if (CheckBox7->Checked()) {
        SpectrumUnitText = "dBr";
        ApplySpectrumUncertaintyUnit();
        unitLabel = "dBr ";
        CountDbDivisions();
        if (Renderer) {
            Renderer->SetDbDivisionCount(DbDivisions);
            Renderer->SetDbStep(Trunc(DbStep));
            Renderer->SetDbTop(DbTop);
            Renderer->SetDbPixelScale(double(DbPixelScale));
        }
        const extended t = DbPixelScale * DbStep;
        if (t > 0 && DbStep != 0) {
            const extended f = (DbTop - DbStep) / DbStep;
            const int first = Trunc((DbStep - DbTop) / DbStep);
            const int o = Trunc((g - 3) - (std::trunc(f) - f) * t);
            extended last = -100;
            const int end = first + Trunc(h / t + 1);
            for (int i = first; i <= end; ++i) {
                const extended y = (i - first) * t;
                if (y - s > last + s) {
                    StripLabel(canvas, Trunc(o + y), Trunc(y), h, Fixed(-(i - 1) * extended(DbStep), 1));
                    last = y;
                }
            }
        }
    } else {
        const bool volts = SpectrumInVolts();
        SpectrumUnitText = volts ? "Vpp" : "%fs";
        ApplySpectrumUncertaintyUnit();
        unitLabel = SpectrumUnitText;
        if (volts)
            CountVoltDivisions();
        else
            CountPercentDivisions();
        const extended pixels = volts ? VoltPixelScale : PercentPixelScale;
        const extended step = volts ? VoltStep : PercentStep;
        const extended offset = volts ? VoltOffset : PercentOffset;
        const std::int32_t count = volts ? VoltDivisions : PercentDivisions;
        if (Renderer) {
            if (volts) {
                Renderer->SetVoltPixelScale(double(pixels));
                Renderer->SetVoltStep(double(step));
                Renderer->SetVoltDivisionCount(count);
                Renderer->SetVoltOffset(double(offset));
            } else {
                Renderer->SetPercentPixelScale(double(pixels));
                Renderer->SetPercentStep(double(step));
                Renderer->SetPercentDivisionCount(count);
                Renderer->SetPercentOffset(double(offset));
            }
        }
        const extended t = step * pixels;
        if (t > 0 && step != 0) {
            const extended u = (step - offset) / step;
            const int first = Trunc(u);
            const int o = Trunc((g - 3) - (std::trunc(u) - u) * t);
            extended last = h + 100;
            for (int i = first; i <= first + count + 1; ++i) {
                const extended y = h - (i - first) * t;
                if (last - s > y + s) {
                    StripLabel(canvas, Trunc(o + y), Trunc(y), h, Fixed((i - 1) * step, 1));
                    last = y;
                }
            }
        }
    }
    canvas->Font()->SetColor(TColor(0xFF0000));
    canvas->Font()->SetStyle(TFontStyles() << fsBold);
    canvas->TextOut(w - canvas->TextWidth(unitLabel), 0, unitLabel);
}

// --- frequency labels ------------------------------------------------------------

extended TForm1::FrequencyAtX(std::int32_t x)
{
    if (!EngineA || EngineA->FftSize <= 0)
        return 0;
    const extended fs = EngineA->SampleRate;
    const extended n = EngineA->FftSize;
    if (XAxisMode == 1)
        return fs * SpectrumBinAtX(x) / n;
    const int bin = Trunc(extended(x) * BinsPerColumn / std::max(ColumnsPerBin, 1)) + TrackBar15->Position();
    return fs * bin / n;
}

String TForm1::FormatFrequencyLabel(bool reset, float frequency)
{
    if (XAxisMode > 1 || FULLvalue->Checked())
        return Fixed(frequency, FULLvalue->Checked() ? 1 : 0);

    if (reset)
        PreviousFrequencyLabel.clear();
    // Saturating: a frequency far beyond the label range still reads "Over!".
    const std::int64_t n = TruncSat<std::int64_t>(extended(frequency));
    const String d = std::to_string(n < 0 ? -n : n);
    const std::size_t length = d.size();
    if (length == 1)
        return d;
    if (length >= 9)
        return "Over!";

    // Rounded text, and the finer text used when the rounded one would repeat
    // the previous label.
    String rounded;
    String finer;
    switch (length) {
    case 2:
        rounded = d.substr(0, 1) + "0";
        finer = d.substr(0, 2);
        break;
    case 3:
        rounded = d.substr(0, 2) + "0";
        finer = d.substr(0, 3);
        break;
    case 4:
        rounded = d.substr(0, 1) + "." + d.substr(1, 1) + "k";
        finer = d.substr(0, 1) + "." + d.substr(1, 2) + "k";
        break;
    case 5:
        rounded = d.substr(0, 2) + "." + d.substr(2, 1) + "k";
        finer = d.substr(0, 2) + "." + d.substr(2, 2) + "k";
        break;
    case 6:
        rounded = d.substr(0, 3) + "." + d.substr(3, 1) + "k";
        finer = d.substr(0, 3) + "." + d.substr(3, 2) + "k";
        break;
    case 7:
        rounded = d.substr(0, 1) + "." + d.substr(1, 1) + "M";
        finer = d.substr(0, 1) + "." + d.substr(1, 2) + "M";
        break;
    default:  // 8
        rounded = d.substr(0, 2) + "." + d.substr(2, 1) + "M";
        finer = d.substr(0, 2) + "." + d.substr(2, 2) + "M";
        break;
    }
    const String sign = n < 0 ? "-" : "";
    const String label = rounded == PreviousFrequencyLabel ? finer : rounded;
    PreviousFrequencyLabel = rounded;
    return sign + label;
}

namespace {

// The strip's font, in the style of the label about to be measured or drawn.
void SetStripFont(TCanvas* canvas, const TFontStyles& style)
{
    canvas->Font()->SetHeight(10);
    canvas->Font()->SetColor(clBlack);
    canvas->Font()->SetStyle(style);
}

// Centre column of octave band k, b pixels wide.
int OctaveBandCentre(int k, int b)
{
    return (2 * k * b + b) / 2;
}

// Pixels of one octave band: at least one, even on a view narrower than
// the band count.
int OctaveBandPixels(int width, int bands)
{
    return std::max(Trunc(double(width) / bands), 1);
}

}  // namespace

TPaintBox* TForm1::FrequencyStrip()
{
    return SpectrumDetached() ? WSpectrum->PaintBox2 : PaintBox2;
}

int TForm1::FrequencyUnitLeft(TCanvas* canvas)
{
    TPaintBox* strip = FrequencyStrip();
    SetStripFont(canvas, TFontStyles() << fsBold);
    return (strip ? strip->Width() : SpectrumWidth) - canvas->TextWidth("Hz");
}

std::vector<FrequencyStripLabel> TForm1::FrequencyStripLabels(TCanvas* canvas)
{
    std::vector<FrequencyStripLabel> labels = FrequencyStripCandidates(canvas);
    // Labels that touch read as one ("7001k"): in the order they were made
    // (decades before the minor labels between them), a label that would
    // come nearer a kept one than the gap, or run under the unit, is left
    // out, as a chart leaves out labels it has no room for.
    const int right = FrequencyUnitLeft(canvas) - FrequencyLabelGap;
    std::vector<std::pair<int, int>> taken;
    std::vector<FrequencyStripLabel> kept;
    for (FrequencyStripLabel& label : labels) {
        SetStripFont(canvas, label.style);
        const int left = label.x;
        const int end = label.x + canvas->TextWidth(label.text);
        bool clear = left >= 0 && end <= right;
        for (const auto& [l, e] : taken)
            clear = clear && (end + FrequencyLabelGap <= l || e + FrequencyLabelGap <= left);
        if (clear) {
            taken.emplace_back(left, end);
            kept.push_back(std::move(label));
        }
    }
    return kept;
}

std::vector<FrequencyStripLabel> TForm1::FrequencyStripCandidates(TCanvas* canvas)
{
    std::vector<FrequencyStripLabel> labels;
    // Labels of a zoomed view are true values, set in italics.
    const TFontStyles plain = XAxisZoom > 0 ? TFontStyles() << fsItalic : TFontStyles();
    const TFontStyles bold = TFontStyles() << fsBold;
    auto width = [canvas](const String& text, const TFontStyles& style) {
        SetStripFont(canvas, style);
        return canvas->TextWidth(text);
    };

    const double lo = SpectrumLowHz < 1.0 ? 1.0 : SpectrumLowHz;
    const double hi = SpectrumHighHz <= 1.0 ? 2.0 : SpectrumHighHz;
    const double decades = std::log10(hi / lo);
    const double p = decades != 0.0 ? SpectrumWidth / decades : 0.0;

    if (XAxisMode == 1 && CheckBox12->Checked()) {
        // Decades in bold; each remembers its left edge as the bound of the
        // minor labels below it.
        static const char* const decadeText[] = {"10", "100", "1k", "10k", "100k"};
        double bound[5] = {0, 0, 0, 0, 0};
        double decade = 10.0;
        for (int k = 0; k < 5; ++k, decade *= 10.0) {
            if (decade < lo)
                continue;
            const double x = std::log10(decade / lo) * p;
            const int tw = width(decadeText[k], bold);
            bound[k] = std::trunc(x - tw / 2);
            if (1 < x && x < SpectrumWidth)
                labels.push_back({Trunc(x - tw / 2), decadeText[k], bold});
        }
        double lastX = 0;
        int lastW = 0;
        auto minor = [&](double value, const String& text, double groupBound) {
            const double x = std::log10(value / lo) * p;
            const int tw = width(text, plain);
            if (x - tw / 2 - 3 > lastX + lastW / 2 && groupBound > x + tw / 2 && x < SpectrumWidth) {
                labels.push_back({Trunc(x - tw / 2), text, plain});
                lastX = x;
                lastW = tw;
            }
        };
        if (lo < 10)
            for (int v = 2; v <= 8; ++v)
                minor(v, IntToStr(v), bound[0]);
        if (lo < 100)
            for (int v = 20; v <= 80; v += 10)
                minor(v, IntToStr(v), bound[1]);
        // The 200k..800k group has no "1M" label above it; the view's right
        // edge bounds it instead.
        const double groupBounds[4] = {bound[2], bound[3], bound[4], double(SpectrumWidth) + 1e9};
        static const char* const suffix[4] = {"", "k", "k", "k"};
        const int scaleOfText[4] = {1, 1, 10, 100};
        int j = 1;
        for (int g = 0; g < 4; ++g, j *= 10) {
            if (1000.0 * j <= lo)
                continue;
            for (int m = 2; m <= 8; ++m) {
                const double value = 100.0 * m * j;
                const String text = g == 0 ? IntToStr(m * 100) : IntToStr(m * scaleOfText[g]) + suffix[g];
                minor(value, text, groupBounds[g]);
            }
        }
    } else if (XAxisMode == 7) {
        const int n = Setting ? Setting->BandCount : 0;
        if (n > 0) {
            const int b = OctaveBandPixels(SpectrumWidth, n);
            int lastM = 0;
            int lastW = 0;
            for (int k = 0; k < n; ++k) {
                const int m = OctaveBandCentre(k, b);
                const int band = Setting->FirstBand + k;
                const String text =
                    band >= 0 && band < TSetting::BandTableSize ? Fixed(Setting->BandCentre[band], 0) : String();
                const int tw = width(text, plain);
                if (m - tw / 2 > lastM + lastW / 2 + 2) {
                    labels.push_back({m - tw / 2, text, plain});
                    lastM = m;
                    lastW = tw;
                }
            }
        }
    } else {
        const int ticks = Trunc(double(SpectrumWidth) / 51);
        const String first = FormatFrequencyLabel(true, float(FrequencyAtX(0)));
        // A text that sorts before "0" (empty, or negative) is never shown,
        // though it still counts as the last label.
        if (!(first < "0"))
            labels.push_back({0, first, plain});
        int lastEdge = 0;
        int lastWidth = width(first, plain);
        for (int k = 1; k <= ticks; ++k) {
            const String text = FormatFrequencyLabel(false, float(FrequencyAtX(51 * k - 1)));
            const int tw = width(text, plain);
            const int e = 51 * k - tw / 2;
            if (e - tw / 2 > lastEdge + lastWidth + 2) {
                if (!(text < "0"))
                    labels.push_back({e, text, plain});
                lastEdge = e;
                lastWidth = tw / 2;
            }
        }
    }
    return labels;
}

void TForm1::DrawFrequencyAxis()
{
    SpectrumPoints = StrToIntDef(Setting ? Setting->ComboBox3->Text() : String(), 4096);
    TPaintBox* strip = FrequencyStrip();
    if (!strip)
        return;
    TCanvas* canvas = strip->Canvas();
    const int w = strip->Width();
    canvas->Brush()->SetColor(TColor(0x808080));
    SetStripFont(canvas, XAxisZoom > 0 ? TFontStyles() << fsItalic : TFontStyles());
    canvas->FillRect(Rect(0, 0, w, strip->Height()));
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psSolid);

    // Ticks: one per 51-pixel division on the linear axis, under the labels;
    // one per band centre in "Octaves", over them. The logarithmic axis has
    // none.
    const bool octaves = XAxisMode == 7;
    if (!octaves && !(XAxisMode == 1 && CheckBox12->Checked())) {
        const int ticks = Trunc(double(SpectrumWidth) / 51);
        for (int k = 0; k <= ticks; ++k) {
            canvas->MoveTo(51 * k - 1, 1);
            canvas->LineTo(51 * k - 1, 0);
        }
    }
    for (const FrequencyStripLabel& label : FrequencyStripLabels(canvas)) {
        SetStripFont(canvas, label.style);
        canvas->TextOut(label.x, 1, label.text);
    }
    if (octaves) {
        const int n = Setting ? Setting->BandCount : 0;
        for (int k = 0; k < n; ++k) {
            const int m = OctaveBandCentre(k, OctaveBandPixels(SpectrumWidth, n));
            canvas->MoveTo(m, 1);
            canvas->LineTo(m, 0);
        }
    }
    const int unitLeft = FrequencyUnitLeft(canvas);
    canvas->Font()->SetColor(TColor(0xFF0000));
    canvas->TextOut(unitLeft, 0, "Hz");
}

// --- switches ------------------------------------------------------------------

void TForm1::CheckBox7Click(TObject* /*Sender*/)
{
    const bool db = CheckBox7->Checked();
    if (WSpectrum)
        WSpectrum->CheckBox2->SetChecked(db);
    if (Setting)
        Setting->CheckBox7->SetChecked(db);
    if (db) {
        StepYscale->SetVisible(true);
        StepYscale->SetEnabled(true);
        VOLTstep->SetVisible(false);
        if (Setting && Setting->Cal->Checked())
            VoltZoom = TrackBar2->Position();
        else
            PercentZoom = TrackBar2->Position();
        // The bar's new range may first clamp its old position, and its
        // handler stores what it shows: the zoom to end with is read first.
        const std::int32_t dbZoom = DbZoom;
        TrackBar2->SetMin(DbZoomMin);
        TrackBar2->SetMax(DbZoomMax);
        TrackBar2->SetPosition(dbZoom);
        DbZoom = SpectrumZoomPosition = TrackBar2->Position();
        if (Setting) {
            Setting->Label25->SetCaption("DbZoom");
            Setting->Button13->SetEnabled(true);
        }
        if (WSpectrum) {
            WSpectrum->UpDown1->SetMin(DbZoomMin);
            WSpectrum->UpDown1->SetMax(DbZoomMax);
            WSpectrum->UpDown1->SetPosition(DbZoom);
            WSpectrum->Label2->SetCaption(IntToStr(DbZoom));
            WSpectrum->UpDown2->SetEnabled(true);
        }
    } else {
        DbZoom = TrackBar2->Position();
        const bool volts = SpectrumInVolts();
        StepYscale->SetVisible(false);
        VOLTstep->SetVisible(true);
        VOLTstep->SetEnabled(volts);
        std::int32_t& zoom = volts ? VoltZoom : PercentZoom;
        const std::int32_t target = zoom;
        TrackBar2->SetMin(volts ? VoltZoomMin : PercentZoomMin);
        TrackBar2->SetMax(volts ? VoltZoomMax : PercentZoomMax);
        TrackBar2->SetPosition(target);
        zoom = SpectrumZoomPosition = TrackBar2->Position();
        if (WSpectrum) {
            WSpectrum->UpDown1->SetMin(TrackBar2->Min());
            WSpectrum->UpDown1->SetMax(TrackBar2->Max());
            WSpectrum->UpDown1->SetPosition(zoom);
            WSpectrum->Label2->SetCaption(IntToStr(zoom));
            WSpectrum->UpDown2->SetEnabled(false);
        }
        if (Setting) {
            Setting->Label25->SetCaption("Zoom");
            Setting->Button13->SetEnabled(false);
        }
    }
    if (Setting) {
        // The settings slider hands every change of its position back to
        // TrackBar2, and its new range may first clamp its old position:
        // the position to end with is read before the range changes.
        const int min = TrackBar2->Min();
        const int max = TrackBar2->Max();
        const int position = TrackBar2->Position();
        Setting->TrackBar14->SetMin(min);
        Setting->TrackBar14->SetMax(max);
        Setting->TrackBar14->SetPosition(position);
    }
    BuildSpectrumWindows();
    TrackBar2->SetFrequency(TrackBar2->Max() / 5);
    if (Setting)
        Setting->TrackBar14->SetFrequency(Setting->TrackBar14->Max() / 5);
    // The strip's unit and labels follow the scale at once, not at the next
    // drag of the strip.
    DrawSpectrumScale();
}

void TForm1::BuildSpectrumWindows()
{
    // Engines made later (a capture start makes new ones) read the scale
    // from the flag: it follows the box even while no engine exists.
    SetSpectrumShownInDb(CheckBox7->Checked());
    const std::int32_t window = Setting ? Setting->ComboBox5->ItemIndex() : 0;
    if (EngineB)
        EngineB->BuildWindow(window);
    if (EngineA)
        EngineA->BuildWindow(window);
}

void TForm1::CheckBox12Click(TObject* /*Sender*/)
{
    const bool logarithmic = CheckBox12->Checked();
    if (WSpectrum)
        WSpectrum->CheckBox1->SetChecked(logarithmic);
    if (Setting)
        Setting->CheckBox12->SetChecked(logarithmic);
    FULLvalue->SetEnabled(!logarithmic);
    if (Setting)
        Setting->FULLvalue->SetEnabled(!logarithmic);
    ForgetSpectrumCursor();
    RedrawSpectrum();
    DrawFrequencyAxis();
    if (WPhase)
        WPhase->FollowLogAxis(logarithmic);
}

void TForm1::Button15Click(TObject* /*Sender*/)
{
    if (SpectrumAutoscaleRunning || (WSpectrum && WSpectrum->AutoscaleBusy))
        return;
    SavedDbPixelScale = DbPixelScale;
    SavedDbTop = DbTop;
    // The detached spectrum window holds the autoscale; it clears its busy
    // mark when it ends.
    if (WSpectrum) {
        WSpectrum->AutoscaleBusy = true;
        WSpectrum->AutoscaleSpectrum();
    }
}

void TForm1::PaintBox1Paint(TObject* /*Sender*/)
{
    if (!SpectrumDetached())
        DrawSpectrumScale();
}

void TForm1::PaintBox2Paint(TObject* /*Sender*/)
{
    DrawFrequencyAxis();
}
