// Zoom buttons, track bars, keys, cross-hairs, readouts and the capture
// line of the time-series viewer.
#include <algorithm>
#include <cmath>

#include "vcl/VirtualKeys.h"
#include "viewers/ChartNavigation.h"
#include "viewers/TimeCapture.h"


// --- zoom buttons --------------------------------------------------------------------------

void TCaptureTime::Button3Click(TObject*)
{
    chart_nav::ZoomToData(Chart1);
    // A new visible range makes the spectrum out of date. Enabling Button2 marks that, and
    // Chart1AfterDraw recomputes when it finds Button2 enabled and AS checked.
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button1Click(TObject*)
{
    chart_nav::ZoomToData(Chart2);
}

void TCaptureTime::Button11Click(TObject*)
{
    chart_nav::ZoomEdges(Chart1, true, CurrentTimeSeries, 0.85, 1.15);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button12Click(TObject*)
{
    // The same call as in Button11Click with the two factors exchanged; Button6Click and
    // Button7Click form the same kind of pair with the other axis flag.
    chart_nav::ZoomEdges(Chart1, true, CurrentTimeSeries, 1.15, 0.85);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button6Click(TObject*)
{
    chart_nav::ZoomEdges(Chart1, false, CurrentTimeSeries, 0.85, 1.15);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button7Click(TObject*)
{
    chart_nav::ZoomEdges(Chart1, false, CurrentTimeSeries, 1.15, 0.85);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

// Zooming the spectrum leaves the visible samples alone, so these four handlers do not enable
// Button2.
void TCaptureTime::Button4Click(TObject*) { chart_nav::ZoomEdges(Chart2, true, CurrentSpectrumSeries, 0.85, 1.15); }
void TCaptureTime::Button5Click(TObject*) { chart_nav::ZoomEdges(Chart2, true, CurrentSpectrumSeries, 1.15, 0.85); }
void TCaptureTime::Button8Click(TObject*) { chart_nav::ZoomEdges(Chart2, false, CurrentSpectrumSeries, 0.85, 1.15); }
void TCaptureTime::Button9Click(TObject*) { chart_nav::ZoomEdges(Chart2, false, CurrentSpectrumSeries, 1.15, 0.85); }

// --- track bars ----------------------------------------------------------------------------

void TCaptureTime::TrackBar1Change(TObject*)
{
    // Setting a bar's position from code also raises its change event. While the guard is set the
    // handler ignores it, so synchronising the bars does not move the chart again.
    if (TimeBarsGuard)
        return;
    chart_nav::MoveByBar(Chart1, true, TimeWidth, TrackBar1->Position());
    // Moving along time brings other samples into view, so the spectrum is recomputed at once, but
    // not while either D/A item is checked. The vertical bar in TrackBar2Change changes no sample
    // range and skips this.
    if (AS->Checked() && !FULLDAChA1->Checked() && !FULLDAChB1->Checked())
        Button2Click(Button2);
}

void TCaptureTime::TrackBar2Change(TObject*)
{
    if (!TimeBarsGuard)
        chart_nav::MoveByBar(Chart1, false, TimeHeight, TrackBar2->Position());
}

void TCaptureTime::TrackBar3Change(TObject*)
{
    if (!SpectrumBarsGuard)
        chart_nav::MoveByBar(Chart2, true, SpectrumWidth, TrackBar3->Position());
}

void TCaptureTime::TrackBar4Change(TObject*)
{
    if (!SpectrumBarsGuard)
        chart_nav::MoveByBar(Chart2, false, SpectrumHeight, TrackBar4->Position());
}

void TCaptureTime::SyncTimeTrackBars()
{
    chart_nav::SyncBars(Chart1, TrackBar1, TrackBar2, TimeBarsGuard, TimeWidth, TimeHeight);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::SyncSpectrumTrackBars()
{
    chart_nav::SyncBars(Chart2, TrackBar3, TrackBar4, SpectrumBarsGuard, SpectrumWidth, SpectrumHeight);
}

// --- keys ----------------------------------------------------------------------------------

void TCaptureTime::FormKeyDown(TObject*, WORD& key, TShiftState shift)
{
    // The bars are synchronised only when the key was reported as handled.
    if (chart_nav::KeyDown(Chart1, FSeriesA, key, shift))
        SyncTimeTrackBars();
}

// --- cross-hairs, readouts and the capture line --------------------------------------------

namespace {

TColor CrosshairColour(TChart* chart, std::int32_t mask)
{
    // Combining background with mask makes the XOR drawing come out as the mask colour on any
    // plain background. With mask 0xFFFF, black gives pen 0x00FFFF and white gives pen 0xFF0000;
    // both leave 0x00FFFF on the chart. ColorToRGB is needed first because a system colour
    // constant is not an RGB value.
    return TColor(ColorToRGB(chart->Color()) ^ TColor(mask));
}

}  // namespace

void TCaptureTime::DrawCrosshair(TPoint p, int chart)
{
    // Every number other than 1 selects the spectrum chart.
    TChart* c = chart == 1 ? Chart1 : Chart2;
    chart_nav::DrawCrosshair(c, c->Color(), CrosshairXorMask, p);
}

void TCaptureTime::Chart1MouseMove(TObject*, TShiftState, int x, int y)
{
    chart_nav::FollowMouse(Chart1, Chart1->Color(), CrosshairXorMask, CrosshairTime, CurrentTimeSeries, Label3, Label8,
                           x, y);
}

void TCaptureTime::Chart2MouseMove(TObject*, TShiftState, int x, int y)
{
    chart_nav::FollowMouse(Chart2, Chart2->Color(), CrosshairXorMask, CrosshairSpectrum, CurrentSpectrumSeries, Label4,
                           Label10, x, y);
}

void TCaptureTime::Chart1AfterDraw(TObject*)
{
    // A redraw has wiped the cross-hair. Forgetting its position keeps the next mouse move from
    // trying to erase it, which in XOR mode would draw a stray one.
    CrosshairTime = {-1, -1};
    if (Button2->Enabled() && AS->Checked() && !FULLDAChA1->Checked() && !FULLDAChB1->Checked())
        Button2Click(Button2);
    // The redraw wiped the capture line too, so it is drawn anew after each one.
    ShowCaptureLine();
}

void TCaptureTime::ShowCaptureLine()
{
    // Zero means that no mark is set, so a mark at exactly time 0 is not drawn.
    if (CaptureMarkTime == 0)
        return;
    TCanvas* canvas = Chart1->Canvas();
    const TRect r = Chart1->ChartRect();
    // Converted from time to pixels on every draw, so the line follows zooming and scrolling.
    const int x = Chart1->BottomAxis()->CalcXPosValue(CaptureMarkTime);
    TPen* pen = canvas->Pen();
    pen->SetColor(CrosshairColour(Chart1, CrosshairXorMask));
    pen->SetMode(pmXor);
    pen->SetStyle(psDot);
    pen->SetWidth(1);
    canvas->MoveTo(x, r.Top);
    canvas->LineTo(x, r.Bottom);
    // The canvas belongs to the chart, so mode and style are put back; otherwise later drawing
    // with this pen could come out dotted and XORed.
    pen->SetMode(pmCopy);
    pen->SetStyle(psSolid);
}

void TCaptureTime::Chart2AfterDraw(TObject*)
{
    // As for the time chart, the redraw has removed the cross-hair, so there is nothing left to
    // erase.
    CrosshairSpectrum = {-1, -1};
}

void TCaptureTime::ASClick(TObject*)
{
    // Ticking AS while Button2 is enabled catches up at once instead of waiting for the next
    // redraw.
    if (Button2->Enabled() && AS->Checked())
        Button2Click(Button2);
}

// --- "X-axis" --------------------------------------------------------------------------------

void TCaptureTime::Marks1Click(TObject*) { chart_nav::ToggleMarks(Marks1, Chart1); }
void TCaptureTime::Marksspectrum1Click(TObject*) { chart_nav::ToggleMarks(Marksspectrum1, Chart2); }
void TCaptureTime::Logarithmic1Click(TObject*) { chart_nav::ToggleLogarithmic(Logarithmic1, Chart1); }
// Each chart has its own menu item for marks and for the logarithmic scale, so the two charts are
// switched independently.
void TCaptureTime::Logaritmicspectrum1Click(TObject*) { chart_nav::ToggleLogarithmic(Logaritmicspectrum1, Chart2); }
