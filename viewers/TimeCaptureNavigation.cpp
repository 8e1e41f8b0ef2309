// Zoom buttons, track bars, keys, cross-hairs, readouts and the capture
// line of the time-series viewer.
#include <algorithm>
#include <cmath>

#include "vcl/VirtualKeys.h"
#include "viewers/TimeCapture.h"

namespace {

struct Extent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Over the chart's series (active or not), as the axis spans them.
Extent DataExtent(TChart* chart)
{
    Extent e;
    bool any = false;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* s = chart->Series(i);
        if (!s->Active() || !s->HasExtent())
            continue;
        if (!any) {
            e = {s->MinXValue(), s->MaxXValue(), s->MinYValue(), s->MaxYValue()};
            any = true;
        } else {
            e.minX = std::min(e.minX, s->MinXValue());
            e.maxX = std::max(e.maxX, s->MaxXValue());
            e.minY = std::min(e.minY, s->MinYValue());
            e.maxY = std::max(e.maxY, s->MaxYValue());
        }
    }
    return e;
}

void SetLimits(TChartAxis* axis, double lo, double hi)
{
    if (axis->Maximum() < lo)
        axis->SetMaximum(lo);
    axis->SetMinMax(lo, hi);
}

}  // namespace

// --- zoom buttons --------------------------------------------------------------------------

void TCaptureTime::Button3Click(TObject*)
{
    const Extent e = DataExtent(Chart1);
    Chart1->BottomAxis()->SetMinMax(e.minX, e.maxX);
    Chart1->LeftAxis()->SetMinMax(e.minY, e.maxY);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
    Chart1->SetFocus();
}

void TCaptureTime::Button1Click(TObject*)
{
    const Extent e = DataExtent(Chart2);
    Chart2->BottomAxis()->SetMinMax(e.minX, e.maxX);
    Chart2->LeftAxis()->SetMinMax(e.minY, e.maxY);
    Chart2->SetFocus();
}

void TCaptureTime::ZoomAxis(TChart* chart, bool horizontal, TChartSeries* series, double lowFactor, double highFactor)
{
    double lower = 0, upper = 0;
    if (horizontal) {
        const int first = series->FirstValueIndex();
        const int last = series->LastValueIndex();
        if (first < 0 || last < first)
            return;
        lower = series->XValue(first);
        upper = series->XValue(last);
    } else {
        const TRect r = chart->ChartRect();
        lower = series->YScreenToValue(r.Bottom);
        upper = series->YScreenToValue(r.Top);
    }
    (horizontal ? chart->BottomAxis() : chart->LeftAxis())->SetMinMax(lower * lowFactor, upper * highFactor);
}

void TCaptureTime::Button11Click(TObject*)
{
    ZoomAxis(Chart1, true, CurrentTimeSeries, 0.85, 1.15);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button12Click(TObject*)
{
    ZoomAxis(Chart1, true, CurrentTimeSeries, 1.15, 0.85);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button6Click(TObject*)
{
    ZoomAxis(Chart1, false, CurrentTimeSeries, 0.85, 1.15);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button7Click(TObject*)
{
    ZoomAxis(Chart1, false, CurrentTimeSeries, 1.15, 0.85);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::Button4Click(TObject*) { ZoomAxis(Chart2, true, CurrentSpectrumSeries, 0.85, 1.15); }
void TCaptureTime::Button5Click(TObject*) { ZoomAxis(Chart2, true, CurrentSpectrumSeries, 1.15, 0.85); }
void TCaptureTime::Button8Click(TObject*) { ZoomAxis(Chart2, false, CurrentSpectrumSeries, 0.85, 1.15); }
void TCaptureTime::Button9Click(TObject*) { ZoomAxis(Chart2, false, CurrentSpectrumSeries, 1.15, 0.85); }

// --- track bars ----------------------------------------------------------------------------

void TCaptureTime::TrackBarMoved(TChart* chart, bool horizontal, bool guard, double width, double height,
                                 int position)
{
    if (guard)
        return;
    const Extent e = DataExtent(chart);
    const double p = position / 100.0;
    if (horizontal) {
        const double span = e.maxX - e.minX;
        double lo = p * span;
        if (lo >= span - width)
            lo = span - width;
        double hi = p * span + width;
        if (hi >= span)
            hi = span;
        SetLimits(chart->BottomAxis(), lo, hi);
    } else {
        // The window stays inside the data: its minimum is at most the
        // largest value less the window height.
        const double span = e.maxY - e.minY;
        double lo = e.minY + p * span;
        lo = std::min(lo, e.maxY - height);
        lo = std::max(lo, e.minY);
        const double hi = lo + height;
        SetLimits(chart->LeftAxis(), lo, hi);
    }
}

void TCaptureTime::TrackBar1Change(TObject*)
{
    if (TimeBarsGuard)
        return;
    TrackBarMoved(Chart1, true, false, TimeWidth, TimeHeight, TrackBar1->Position());
    if (AS->Checked() && !FULLDAChA1->Checked() && !FULLDAChB1->Checked())
        Button2Click(Button2);
}

void TCaptureTime::TrackBar2Change(TObject*)
{
    TrackBarMoved(Chart1, false, TimeBarsGuard, TimeWidth, TimeHeight, TrackBar2->Position());
}

void TCaptureTime::TrackBar3Change(TObject*)
{
    TrackBarMoved(Chart2, true, SpectrumBarsGuard, SpectrumWidth, SpectrumHeight, TrackBar3->Position());
}

void TCaptureTime::TrackBar4Change(TObject*)
{
    TrackBarMoved(Chart2, false, SpectrumBarsGuard, SpectrumWidth, SpectrumHeight, TrackBar4->Position());
}

void TCaptureTime::SyncBars(TChart* chart, TTrackBar* h, TTrackBar* v, bool& guard, double& width, double& height)
{
    guard = true;
    const Extent e = DataExtent(chart);
    TChartAxis* bottom = chart->BottomAxis();
    TChartAxis* left = chart->LeftAxis();
    width = bottom->Maximum() - bottom->Minimum();
    const double sx = e.maxX - e.minX;
    h->SetEnabled(!bottom->Automatic());
    if (!bottom->Automatic() && sx > 0)
        h->SetPosition(int(std::floor((bottom->Minimum() - e.minX) * 100 / sx)));
    height = left->Maximum() - left->Minimum();
    const double sy = e.maxY - e.minY;
    v->SetEnabled(!left->Automatic());
    if (!left->Automatic() && sy > 0)
        v->SetPosition(int(std::floor((left->Minimum() - e.minY) * 100 / sy)));
    guard = false;
}

void TCaptureTime::SyncTimeTrackBars()
{
    SyncBars(Chart1, TrackBar1, TrackBar2, TimeBarsGuard, TimeWidth, TimeHeight);
    if (Spectrumenable1->Checked())
        Button2->SetEnabled(true);
}

void TCaptureTime::SyncSpectrumTrackBars()
{
    SyncBars(Chart2, TrackBar3, TrackBar4, SpectrumBarsGuard, SpectrumWidth, SpectrumHeight);
}

// --- keys ----------------------------------------------------------------------------------

void TCaptureTime::FormKeyDown(TObject*, WORD& key, TShiftState shift)
{
    if (shift.Contains(ssShift)) {
        double percent = 0;
        if (key == VK_LEFT || key == VK_UP)
            percent = 110;
        else if (key == VK_RIGHT || key == VK_DOWN)
            percent = 90;
        if (percent != 0) {
            Chart1->ZoomPercent(percent);
            SyncTimeTrackBars();
        }
        return;
    }
    if (key == VK_SPACE) {
        Chart1->UndoZoom();
        return;
    }
    TChartAxis* h = FSeriesA->GetHorizAxis();
    TChartAxis* v = FSeriesA->GetVertAxis();
    const double rx = h->Maximum() - h->Minimum();
    const double ry = v->Maximum() - v->Minimum();
    double dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT: dx = -0.01 * rx; break;
    case VK_RIGHT: dx = 0.01 * rx; break;
    case VK_UP: dy = 0.01 * ry; break;
    case VK_DOWN: dy = -0.01 * ry; break;
    case VK_PRIOR: dy = 0.1 * ry; break;
    case VK_NEXT: dy = -0.1 * ry; break;
    default: break;
    }
    if (dx != 0) {
        Chart1->BottomAxis()->Scroll(dx);
        Chart1->TopAxis()->Scroll(dx);
    }
    if (dy != 0) {
        Chart1->LeftAxis()->Scroll(dy);
        Chart1->RightAxis()->Scroll(dy);
    }
    Chart1->SetFocus();
}

// --- cross-hairs, readouts and the capture line --------------------------------------------

namespace {

TColor CrosshairColour(TChart* chart, std::int32_t mask)
{
    return TColor(ColorToRGB(chart->Color()) ^ TColor(mask));
}

}  // namespace

void TCaptureTime::DrawCrosshair(TPoint p, int chart)
{
    TChart* c = chart == 1 ? Chart1 : Chart2;
    TCanvas* canvas = c->Canvas();
    const TRect r = c->ChartRect();
    TPen* pen = canvas->Pen();
    pen->SetColor(CrosshairColour(c, CrosshairXorMask));
    pen->SetMode(pmXor);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    canvas->MoveTo(p.x, r.Top);
    canvas->LineTo(p.x, r.Bottom);
    canvas->MoveTo(r.Left, p.y);
    canvas->LineTo(r.Right, p.y);
    pen->SetMode(pmCopy);
}

namespace {

void MoveCrosshair(TCaptureTime* w, TChart* chart, int number, TPoint& last, TChartSeries* series, TLabel* xLabel,
                   TLabel* yLabel, int x, int y)
{
    if (last.x != -1) {
        w->DrawCrosshair(last, number);
        last = {-1, -1};
    }
    const TRect r = chart->ChartRect();
    if (x < r.Left || x > r.Right || y < r.Top || y > r.Bottom)
        return;
    w->DrawCrosshair({x, y}, number);
    last = {x, y};
    if (!series)
        return;
    double vx = 0, vy = 0;
    series->GetCursorValues(x, y, vx, vy);
    xLabel->SetCaption(series->GetHorizAxis()->LabelValue(vx));
    yLabel->SetCaption(series->GetVertAxis()->LabelValue(vy));
}

}  // namespace

void TCaptureTime::Chart1MouseMove(TObject*, TShiftState, int x, int y)
{
    MoveCrosshair(this, Chart1, 1, CrosshairTime, CurrentTimeSeries, Label3, Label8, x, y);
}

void TCaptureTime::Chart2MouseMove(TObject*, TShiftState, int x, int y)
{
    MoveCrosshair(this, Chart2, 2, CrosshairSpectrum, CurrentSpectrumSeries, Label4, Label10, x, y);
}

void TCaptureTime::Chart1AfterDraw(TObject*)
{
    CrosshairTime = {-1, -1};
    if (Button2->Enabled() && AS->Checked() && !FULLDAChA1->Checked() && !FULLDAChB1->Checked())
        Button2Click(Button2);
    ShowCaptureLine();
}

void TCaptureTime::ShowCaptureLine()
{
    if (CaptureMarkTime == 0)
        return;
    TCanvas* canvas = Chart1->Canvas();
    const TRect r = Chart1->ChartRect();
    const int x = Chart1->BottomAxis()->CalcXPosValue(CaptureMarkTime);
    TPen* pen = canvas->Pen();
    pen->SetColor(CrosshairColour(Chart1, CrosshairXorMask));
    pen->SetMode(pmXor);
    pen->SetStyle(psDot);
    pen->SetWidth(1);
    canvas->MoveTo(x, r.Top);
    canvas->LineTo(x, r.Bottom);
    pen->SetMode(pmCopy);
    pen->SetStyle(psSolid);
}

void TCaptureTime::Chart2AfterDraw(TObject*)
{
    CrosshairSpectrum = {-1, -1};
}

void TCaptureTime::ASClick(TObject*)
{
    if (Button2->Enabled() && AS->Checked())
        Button2Click(Button2);
}

// --- "X-axis" --------------------------------------------------------------------------------

namespace {

void ToggleMarks(TMenuItem* item, TChart* chart)
{
    item->SetChecked(!item->Checked());
    for (int i = 0; i < chart->SeriesCount(); ++i)
        chart->Series(i)->Marks()->SetVisible(item->Checked());
    chart->SetFocus();
}

void ToggleLog(TMenuItem* item, TChart* chart)
{
    item->SetChecked(!item->Checked());
    chart->BottomAxis()->SetLogarithmic(item->Checked());
    chart->SetFocus();
}

}  // namespace

void TCaptureTime::Marks1Click(TObject*) { ToggleMarks(Marks1, Chart1); }
void TCaptureTime::Marksspectrum1Click(TObject*) { ToggleMarks(Marksspectrum1, Chart2); }
void TCaptureTime::Logarithmic1Click(TObject*) { ToggleLog(Logarithmic1, Chart1); }
void TCaptureTime::Logaritmicspectrum1Click(TObject*) { ToggleLog(Logaritmicspectrum1, Chart2); }
