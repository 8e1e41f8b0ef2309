/*
 * Shared chart navigation that keeps no state of its own: the caller passes in the chart, the span
 * and guard variables and the last cross-hair position by reference. DataExtent is the base for
 * zooming out, for turning a bar position into an axis window and for the way back from window to
 * bar position. SyncBars has to run before MoveByBar, because it measures the span that MoveByBar
 * then keeps while sliding the window.
 */
#include "viewers/ChartNavigation.h"

#include <algorithm>
#include <cmath>

#include "vcl/VirtualKeys.h"

namespace chart_nav {

Extent DataExtent(TChart* chart)
{
    // Stays all zeros when no active series has points.
    Extent e;
    bool any = false;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* s = chart->Series(i);
        if (!s->Active() || !s->HasExtent())
            continue;
        // The first series found replaces the zeros instead of being merged with them, so 0 does
        // not creep into the extent: series spanning X 20..500 and 10..300 give 10..500.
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

void SetWindow(TChartAxis* axis, double lo, double hi)
{
    // Going from 0..10 to 20..30, the maximum first becomes 20, then both ends are set.
    if (axis->Maximum() < lo)
        axis->SetMaximum(lo);
    axis->SetMinMax(lo, hi);
}

void ZoomEdges(TChart* chart, bool horizontal, TChartSeries* series, double lowFactor, double highFactor)
{
    if (!series)
        return;
    double lower = 0, upper = 0;
    if (horizontal) {
        const int first = series->FirstValueIndex();
        const int last = series->LastValueIndex();
        // A negative first index or a last one before it means no point is visible, and the axis
        // is left alone.
        if (first < 0 || last < first)
            return;
        lower = series->XValue(first);
        upper = series->XValue(last);
    } else {
        // Screen Y grows downwards, so the bottom edge of the plotting area yields the lower
        // value.
        const TRect r = chart->ChartRect();
        lower = series->YScreenToValue(r.Bottom);
        upper = series->YScreenToValue(r.Top);
    }
    (horizontal ? chart->BottomAxis() : chart->LeftAxis())->SetMinMax(lower * lowFactor, upper * highFactor);
}

void ZoomToData(TChart* chart)
{
    const Extent e = DataExtent(chart);
    chart->BottomAxis()->SetMinMax(e.minX, e.maxX);
    chart->LeftAxis()->SetMinMax(e.minY, e.maxY);
    chart->SetFocus();
}

void MoveByBar(TChart* chart, bool horizontal, double span, int position)
{
    const Extent e = DataExtent(chart);
    const double p = position / 100.0;
    if (horizontal) {
        const double range = e.maxX - e.minX;
        // With a range of 1000 and a span of 200, position 50 gives 500..700; position 95 would
        // give 950..1150 and is held at 800..1000.
        const double lo = std::min(p * range, range - span);
        const double hi = std::min(p * range + span, range);
        SetWindow(chart->BottomAxis(), lo, hi);
    } else {
        // The window keeps its height and stays inside the data.
        const double range = e.maxY - e.minY;
        // For data -80..0 and a span of 20, position 50 gives -40..-20, and position 90 is pulled
        // back from -8 to -20..0. The clamp to minY comes last and wins, so a span taller than the
        // data starts at the data's minimum.
        double lo = e.minY + p * range;
        lo = std::min(lo, e.maxY - span);
        lo = std::max(lo, e.minY);
        SetWindow(chart->LeftAxis(), lo, lo + span);
    }
}

void SyncBars(TChart* chart, TTrackBar* horizontal, TTrackBar* vertical, bool& guard, double& spanX, double& spanY)
{
    guard = true;
    const Extent e = DataExtent(chart);
    auto follow = [](TChartAxis* axis, TTrackBar* bar, double dataMin, double dataMax, double& span) {
        // The span is stored even while the axis scales itself; the bar is moved only for a fixed
        // axis, and the range test keeps the division from meeting zero. Data 0..1000 with the
        // axis starting at 255 gives position 25.
        span = axis->Maximum() - axis->Minimum();
        bar->SetEnabled(!axis->Automatic());
        const double range = dataMax - dataMin;
        if (!axis->Automatic() && range > 0)
            bar->SetPosition(int(std::floor((axis->Minimum() - dataMin) * 100 / range)));
    };
    follow(chart->BottomAxis(), horizontal, e.minX, e.maxX, spanX);
    follow(chart->LeftAxis(), vertical, e.minY, e.maxY, spanY);
    guard = false;
}

// True tells the caller that the axes were zoomed and its bars need a new sync; scrolling and
// undoing a zoom return false. The reference series must not be null, as its axes are read for the
// scroll steps.
bool KeyDown(TChart* chart, TChartSeries* reference, WORD key, TShiftState shift)
{
    if (shift.Contains(ssShift)) {
        double percent = 0;
        if (key == VK_LEFT || key == VK_UP)
            percent = 110;
        else if (key == VK_RIGHT || key == VK_DOWN)
            percent = 90;
        if (percent == 0)
            return false;
        chart->ZoomPercent(percent);
        return true;
    }
    if (key == VK_SPACE) {
        chart->UndoZoom();
        return false;
    }
    TChartAxis* h = reference->GetHorizAxis();
    TChartAxis* v = reference->GetVertAxis();
    // Steps scale with the visible window: on an axis showing 0..200, Right scrolls by 2. The
    // opposite axes get the same shift, so series tied to either side move together.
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
    case VK_HOME:
    case VK_END: break;
    default: return false;
    }
    if (dx != 0) {
        chart->BottomAxis()->Scroll(dx);
        chart->TopAxis()->Scroll(dx);
    }
    if (dy != 0) {
        chart->LeftAxis()->Scroll(dy);
        chart->RightAxis()->Scroll(dy);
    }
    chart->SetFocus();
    return false;
}

void DrawCrosshair(TChart* chart, TColor colourOf, std::int32_t mask, TPoint p)
{
    TCanvas* canvas = chart->Canvas();
    const TRect r = chart->ChartRect();
    TPen* pen = canvas->Pen();
    // The colour is resolved to plain RGB before the mask is applied: black with mask 0xFFFF gives
    // 0x00FFFF, which is yellow in TColor's blue-green-red order.
    pen->SetColor(TColor(ColorToRGB(colourOf) ^ TColor(mask)));
    pen->SetMode(pmXor);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    canvas->MoveTo(p.x, r.Top);
    canvas->LineTo(p.x, r.Bottom);
    canvas->MoveTo(r.Left, p.y);
    canvas->LineTo(r.Right, p.y);
    // Back to copy mode, or later drawing with this canvas pen would be XORed too.
    pen->SetMode(pmCopy);
}

void FollowMouse(TChart* chart, TColor colourOf, std::int32_t mask, TPoint& last, TChartSeries* series,
                 TLabel* xLabel, TLabel* yLabel, int x, int y)
{
    // An x of -1 means no cross-hair is on screen. Erasing works by drawing again at the old
    // place, so colour and mask must be the same as when it was drawn; the reset keeps a mouse
    // outside the plot from bringing it back.
    if (last.x != -1) {
        DrawCrosshair(chart, colourOf, mask, last);
        last = {-1, -1};
    }
    const TRect r = chart->ChartRect();
    if (x < r.Left || x > r.Right || y < r.Top || y > r.Bottom)
        return;
    DrawCrosshair(chart, colourOf, mask, {x, y});
    last = {x, y};
    // Without a series the cross-hair still moves, but the labels keep their last text.
    if (!series)
        return;
    double vx = 0, vy = 0;
    series->GetCursorValues(x, y, vx, vy);
    xLabel->SetCaption(series->GetHorizAxis()->LabelValue(vx));
    yLabel->SetCaption(series->GetVertAxis()->LabelValue(vy));
}

void ToggleMarks(TMenuItem* item, TChart* chart)
{
    item->SetChecked(!item->Checked());
    // Inactive series are switched too, so they already match the menu item when they are shown
    // later.
    for (int i = 0; i < chart->SeriesCount(); ++i)
        chart->Series(i)->Marks()->SetVisible(item->Checked());
    chart->SetFocus();
}

void ToggleLogarithmic(TMenuItem* item, TChart* chart)
{
    item->SetChecked(!item->Checked());
    chart->BottomAxis()->SetLogarithmic(item->Checked());
    chart->SetFocus();
}

void PrintCopies(TPrintDialog* dialog, HWND owner, TChart* chart)
{
    if (!dialog->Execute(owner))
        return;
    // The zero margins stay set on the chart after printing.
    chart->SetPrintMargins(TRect{0, 0, 0, 0});
    for (int i = 0; i < dialog->Copies(); ++i)
        chart->PrintLandscape();
}

}  // namespace chart_nav
