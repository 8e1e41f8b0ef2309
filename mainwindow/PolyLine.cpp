#include "mainwindow/PolyLine.h"

#include "vcl/Region.h"
#include "win/MemoryBudget.h"

#include <algorithm>
#include <utility>

namespace {

// Point arrays hold three spare entries after the trace: the filled drawing
// closes its region through them.
constexpr std::size_t kSparePoints = 3;

// A point no picture reaches: below any view, so an unwritten trace shows
// nothing.
constexpr TPoint kUnsetPoint{99, 99999};

std::int32_t Capacity(std::int32_t n) { return std::max<std::int32_t>(n, 0); }

}  // namespace

TPolyLine::TPolyLine(std::int32_t n)
    : count(Capacity(n)),
      points(memory_budget::NewArray<TPoint>(std::size_t(count) + kSparePoints)),
      reduced(memory_budget::NewArray<TPoint>(std::size_t(count) + kSparePoints)),
      values(memory_budget::NewArray<double>(std::max<std::size_t>(std::size_t(count), 1)))
{
    std::fill_n(points.get(), std::size_t(count) + 1, kUnsetPoint);
    std::fill_n(values.get(), std::size_t(count), 0.0);
}

TPolyLine::~TPolyLine() = default;

TPoint TPolyLine::Point(std::int32_t i) const
{
    return i >= 0 && i < count ? points[std::size_t(i)] : TPoint{0, 0};
}

double TPolyLine::Value(std::int32_t i) const
{
    return i >= 0 && i < count ? values[std::size_t(i)] : OutsideValue;
}

void TPolyLine::SetPoint(std::int32_t i, int x, int y)
{
    if (i >= 0 && i < count)
        points[std::size_t(i)] = TPoint{x, y};
}

void TPolyLine::SetValue(std::int32_t i, double v)
{
    if (i >= 0 && i < count)
        values[std::size_t(i)] = v;
}

int TPolyLine::Clamp(int last) const { return std::min(last, count - 1); }

int TPolyLine::Draw(TCanvas* canvas, int last, int mode, TColor colour)
{
    canvas->Pen()->SetColor(colour);
    canvas->Pen()->SetStyle(psSolid);
    switch (mode) {
    case ModeFull:
        last = Clamp(last);
        if (last >= 0)
            canvas->Polyline(points.get(), last + 1);
        return std::max(last, -1);
    case ModeSingle: return DrawPeak(canvas, last);
    case ModeMinMax: return DrawMinMax(canvas, last);
    default: return -1;
    }
}

int TPolyLine::DrawPeak(TCanvas* canvas, int last)
{
    const int k = ReducePeak(last);
    if (k >= 0)
        canvas->Polyline(reduced.get(), k + 1);
    return k;
}

int TPolyLine::DrawMinMax(TCanvas* canvas, int last)
{
    const int k = ReduceMinMax(last);
    if (k >= 0)
        canvas->Polyline(reduced.get(), k + 1);
    return k;
}

int TPolyLine::ReducePeak(int last)
{
    last = Clamp(last);
    int k = -1;
    // The first point always opens a column, whatever its x: comparing it
    // with a sentinel x would let a point at that x extend a column that
    // does not exist.
    for (int j = 0; j <= last; ++j) {
        const TPoint p = points[std::size_t(j)];
        if (j > 0 && p.x == points[std::size_t(j - 1)].x) {
            if (p.y < reduced[std::size_t(k)].y)
                reduced[std::size_t(k)].y = p.y;
        } else {
            reduced[std::size_t(++k)] = p;
        }
    }
    return k;
}

int TPolyLine::ReduceMinMax(int last)
{
    last = Clamp(last);
    int k = -1;
    int inColumn = 0;  // points seen in the current column
    for (int j = 0; j <= last; ++j) {
        const TPoint p = points[std::size_t(j)];
        if (j == 0 || p.x != points[std::size_t(j - 1)].x) {
            reduced[std::size_t(++k)] = p;
            inColumn = 1;
        } else if (inColumn == 1) {
            // The column's second point: from now on k - 1 holds the
            // uppermost (smallest y) and k the lowest.
            reduced[std::size_t(++k)] = p;
            if (p.y < reduced[std::size_t(k - 1)].y)
                std::swap(reduced[std::size_t(k - 1)].y, reduced[std::size_t(k)].y);
            inColumn = 2;
        } else {
            if (p.y < reduced[std::size_t(k - 1)].y)
                reduced[std::size_t(k - 1)] = p;
            if (p.y > reduced[std::size_t(k)].y)
                reduced[std::size_t(k)] = p;
        }
    }
    return k;
}

int TPolyLine::DrawFilled(TCanvas* canvas, int last, int /*mode*/)
{
    const int b = ReducePeak(last);
    if (b < 0)
        return b;
    // Close the line down to the baseline under its last point and back
    // along the baseline to the left edge; the region's closing edge then
    // returns to the first point. The entry after those two keeps a copy of
    // the first point for owners that walk the closed outline.
    const std::size_t end = std::size_t(b) + 1;
    reduced[end] = TPoint{reduced[end - 1].x, baseline};
    reduced[end + 1] = TPoint{0, baseline};
    reduced[end + 2] = reduced[0];
    HRGN region = CreatePolygonRgn(reduced.get(), b + 3, ALTERNATE);
    FillRgn(canvas->Handle(), region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(region);
    canvas->Polyline(reduced.get(), b + 1);
    return b;
}
