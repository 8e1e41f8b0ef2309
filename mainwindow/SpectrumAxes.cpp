// The spectrum's strips and scales in the main window: the level labels right
// of the view, the frequency labels below it, the division counts, and the
// switches between the dB and the linear scales and between the linear and
// the logarithmic frequency axis.
#include "mainwindow/Scope.h"

#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Math.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <cmath>
#include <cstdlib>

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
                    canvas->TextOut(2, Trunc(o + y), Fixed(-(i - 1) * extended(DbStep), 1));
                    last = y;
                }
            }
        }
    } else {
        const bool volts = SpectrumInVolts();
        SpectrumUnitText = volts ? "Vpp" : "%fs";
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
                    canvas->TextOut(2, Trunc(o + y), Fixed((i - 1) * step, 1));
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

void TForm1::DrawFrequencyAxis()
{
    SpectrumPoints = StrToIntDef(Setting ? Setting->ComboBox3->Text() : String(), 4096);
    TPaintBox* strip = SpectrumDetached() ? WSpectrum->PaintBox2 : PaintBox2;
    if (!strip)
        return;
    TCanvas* canvas = strip->Canvas();
    const int w = strip->Width();
    const int height = strip->Height();
    canvas->Brush()->SetColor(TColor(0x808080));
    canvas->Font()->SetHeight(10);
    canvas->Font()->SetColor(clBlack);
    const TFontStyles plain = XAxisZoom > 0 ? TFontStyles() << fsItalic : TFontStyles();
    canvas->Font()->SetStyle(plain);
    canvas->FillRect(Rect(0, 0, w, height));
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psSolid);

    const double lo = SpectrumLowHz < 1.0 ? 1.0 : SpectrumLowHz;
    const double hi = SpectrumHighHz <= 1.0 ? 2.0 : SpectrumHighHz;
    const double decades = std::log10(hi / lo);
    const double p = decades != 0.0 ? SpectrumWidth / decades : 0.0;

    if (XAxisMode == 1 && CheckBox12->Checked()) {
        // Decades in bold; each remembers its left edge as the bound of the
        // minor labels below it.
        static const char* const decadeText[] = {"10", "100", "1k", "10k", "100k"};
        double bound[5] = {0, 0, 0, 0, 0};
        canvas->Font()->SetStyle(TFontStyles() << fsBold);
        double decade = 10.0;
        for (int k = 0; k < 5; ++k, decade *= 10.0) {
            if (decade < lo)
                continue;
            const double x = std::log10(decade / lo) * p;
            const int tw = canvas->TextWidth(decadeText[k]);
            bound[k] = std::trunc(x - tw / 2);
            if (1 < x && x < SpectrumWidth)
                canvas->TextOut(Trunc(x - tw / 2), 1, decadeText[k]);
        }
        canvas->Font()->SetStyle(plain);
        double lastX = 0;
        int lastW = 0;
        auto minor = [&](double value, const String& text, double groupBound) {
            const double x = std::log10(value / lo) * p;
            const int tw = canvas->TextWidth(text);
            if (x - tw / 2 - 3 > lastX + lastW / 2 && groupBound > x + tw / 2 && x < SpectrumWidth) {
                canvas->TextOut(Trunc(x - tw / 2), 1, text);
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
            // A band is at least one pixel wide, even on a very narrow view.
            const int b = std::max(Trunc(double(SpectrumWidth) / n), 1);
            int lastM = 0;
            int lastW = 0;
            for (int k = 0; k < n; ++k) {
                const int m = (2 * k * b + b) / 2;
                const int band = Setting->FirstBand + k;
                const String text =
                    band >= 0 && band < TSetting::BandTableSize ? Fixed(Setting->BandCentre[band], 0) : String();
                const int tw = canvas->TextWidth(text);
                if (m - tw / 2 > lastM + lastW / 2 + 2) {
                    canvas->TextOut(m - tw / 2, 1, text);
                    lastM = m;
                    lastW = tw;
                }
                canvas->MoveTo(m, 1);
                canvas->LineTo(m, 0);
            }
        }
    } else {
        const int ticks = Trunc(double(SpectrumWidth) / 51);
        for (int k = 0; k <= ticks; ++k) {
            canvas->MoveTo(51 * k - 1, 1);
            canvas->LineTo(51 * k - 1, 0);
        }
        const String first = FormatFrequencyLabel(true, float(FrequencyAtX(0)));
        if (!(first < "0"))
            canvas->TextOut(0, 1, first);
        int lastEdge = 0;
        int lastWidth = canvas->TextWidth(first);
        for (int k = 1; k <= ticks; ++k) {
            const String text = FormatFrequencyLabel(false, float(FrequencyAtX(51 * k - 1)));
            const int tw = canvas->TextWidth(text);
            const int e = 51 * k - tw / 2;
            if (e - tw / 2 > lastEdge + lastWidth + 2) {
                if (!(text < "0"))
                    canvas->TextOut(e, 1, text);
                lastEdge = e;
                lastWidth = tw / 2;
            }
        }
    }
    canvas->Font()->SetColor(TColor(0xFF0000));
    canvas->Font()->SetStyle(TFontStyles() << fsBold);
    canvas->TextOut(w - canvas->TextWidth("Hz"), 0, "Hz");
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
        TrackBar2->SetMin(DbZoomMin);
        TrackBar2->SetMax(DbZoomMax);
        TrackBar2->SetPosition(DbZoom);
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
        TrackBar2->SetMin(volts ? VoltZoomMin : PercentZoomMin);
        TrackBar2->SetMax(volts ? VoltZoomMax : PercentZoomMax);
        TrackBar2->SetPosition(zoom);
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
        Setting->TrackBar14->SetMin(TrackBar2->Min());
        Setting->TrackBar14->SetMax(TrackBar2->Max());
        Setting->TrackBar14->SetPosition(TrackBar2->Position());
    }
    // The window's gain depends on the scale: magnitudes carry the window's
    // correction only on the linear scales.
    SetSpectrumShownInDb(db);
    const std::int32_t window = Setting ? Setting->ComboBox5->ItemIndex() : 0;
    if (EngineB)
        EngineB->BuildWindow(window);
    if (EngineA)
        EngineA->BuildWindow(window);
    TrackBar2->SetFrequency(TrackBar2->Max() / 5);
    if (Setting)
        Setting->TrackBar14->SetFrequency(Setting->TrackBar14->Max() / 5);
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
    RedrawSpectrum();
    DrawFrequencyAxis();
}

void TForm1::Button15Click(TObject* /*Sender*/)
{
    if (SpectrumAutoscaleRunning)
        return;
    SavedDbPixelScale = DbPixelScale;
    SavedDbTop = DbTop;
    // The detached spectrum window's autoscale marks itself running while it
    // works and clears the mark when it ends; without it nothing would ever
    // clear the mark, and the button would stay dead after its first press.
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
