/*
 * Draws a histogram series into an off-screen bitmap and copies the finished picture to the
 * caller's canvas in the last step. The series' extremes fix the value and percent ranges, from
 * which two small mappings turn values into pixels for grid, labels and bars alike. Painting order
 * matters: grid first, bars over it, axes last. Without data the frame, grid and percent labels
 * are still drawn.
 */
#include "instruments/AUCPlot.h"

#include <algorithm>
#include <cmath>

#include "instruments/AUC.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int MarginLeft = 46, MarginRight = 12, MarginTop = 30, MarginBottom = 38;
constexpr int Ticks = 4;

String TickText(double v)
{
    return FloatToStrF(v, ffGeneral, 5, 0);
}

}  // namespace

void DrawHistogramPicture(TCanvas& canvas, int width, int height, const HistogramPicture& picture)
{
    if (width <= 0 || height <= 0)
        return;
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TCanvas& c = *bitmap.Canvas();
    c.Brush()->SetColor(clWhite);
    c.FillRect(Rect(0, 0, width, height));
    c.Font()->SetHeight(-11);
    c.Font()->SetColor(clBlack);

    const String title = "Frequency Istogram";
    c.TextOut((width - c.TextWidth(title)) / 2, 4, title);

    // In a picture narrower than its margins the plot keeps one pixel: width 50 gives right =
    // max(47, 38) = 47.
    const int left = MarginLeft, right = std::max(left + 1, width - MarginRight);
    const int top = MarginTop, bottom = std::max(top + 1, height - MarginBottom);

    // Value range: the series' extent, widened by half a bar on each side.
    double xmin = 0, xmax = 1, ymax = 1;
    const HistogramSeries* s = picture.Series;
    const bool data = s && !s->X.empty();
    if (data) {
        xmin = *std::min_element(s->X.begin(), s->X.end());
        xmax = *std::max_element(s->X.begin(), s->X.end());
        // Y must hold at least as many entries as X, because only X is tested for being empty.
        ymax = *std::max_element(s->Y.begin(), s->Y.end());
        const double half = picture.Bars ? picture.BarWidth / 2 : 0;
        xmin -= half;
        xmax += half;
        // A single point at 5 would leave a zero range and a division by zero in px; it becomes 4
        // to 6.
        if (!(xmax > xmin)) {
            xmin -= 1;
            xmax += 1;
        }
        // An all-zero series has no height to scale by, so the axis falls back to 1.
        if (!(ymax > 0) || !std::isfinite(ymax))
            ymax = 1;
        ymax *= 1.05;
    }
    auto px = [&](double x) { return left + TruncSat<int>((x - xmin) / (xmax - xmin) * (right - left)); };
    // Pixels grow downwards, hence the subtraction: at height 200 (top 30, bottom 162) with ymax
    // 21, a value of 20 lands on 162 - 125 = 37.
    auto py = [&](double y) { return bottom - TruncSat<int>(y / ymax * (bottom - top)); };

    // Grid and tick labels.
    c.Pen()->SetColor(0xE0E0E0);
    for (int i = 0; i <= Ticks; ++i) {
        const double y = ymax * i / Ticks;
        const int yy = py(y);
        c.MoveTo(left, yy);
        c.LineTo(right, yy);
        const String t = TickText(y);
        c.TextOut(left - 4 - c.TextWidth(t), yy - c.TextHeight(t) / 2, t);
        const double x = xmin + (xmax - xmin) * i / Ticks;
        const int xx = px(x);
        if (data) {
            const String u = TickText(x);
            const int w = c.TextWidth(u);
            // The inner max keeps the upper limit from falling below 0, which std::clamp requires.
            c.TextOut(std::clamp(xx - w / 2, 0, std::max(0, width - w)), bottom + 3, u);
        }
    }
    // The percent axis's title stands above its labels, beside the title.
    c.TextOut(std::max(0, left - 4 - c.TextWidth("%")), 4, "%");
    c.TextOut((left + right - c.TextWidth(picture.AxisTitle)) / 2, height - c.TextHeight("X") - 3,
              picture.AxisTitle);

    if (data) {
        const double barPixels = picture.BarWidth / (xmax - xmin) * (right - left);
        // A bar fills about 80% of its slot: 20 pixels give half = 8, thus 17 painted pixels.
        const int half = std::max(1, TruncSat<int>(barPixels * 0.4));
        for (std::size_t i = 0; i < s->X.size(); ++i) {
            const int x = px(s->X[i]);
            const int y = py(s->Y[i]);
            if (picture.Bars) {
                c.Brush()->SetColor(clBlue);
                c.FillRect(Rect(x - half, y, x + half + 1, bottom));
            } else {
                c.Brush()->SetColor(clBlue);
                c.FillRect(Rect(x - 1, y - 1, x + 2, y + 2));
            }
        }
    }

    // Axes over the bars.
    c.Pen()->SetColor(clBlack);
    c.MoveTo(left, top);
    c.LineTo(left, bottom);
    // LineTo leaves out its end pixel, so the line aims one past right.
    c.LineTo(right + 1, bottom);

    canvas.Draw(0, 0, &bitmap);
}
