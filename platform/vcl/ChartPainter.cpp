// The canvas painter of the chart and the exact column spans of thin lines.
#include "vcl/ChartPainter.h"

#include <QImage>

#include <algorithm>
#include <climits>

// --- canvas painter ----------------------------------------------------------

CanvasChartPainter::CanvasChartPainter(QImage* image) : image_(image), canvas_(image) {}

CanvasChartPainter::~CanvasChartPainter() = default;

// Coordinates pass to the chosen canvas unshifted, so while a clip is open they count from
// RasterOrigin() and not from the corner of the full image.
TCanvas* CanvasChartPainter::Current() { return clipCanvas_ ? clipCanvas_.get() : &canvas_; }

void CanvasChartPainter::FillRect(const TRect& r, TColor color)
{
    TCanvas* c = Current();
    c->Brush()->SetColor(color);
    c->FillRect(r);
}

void CanvasChartPainter::FrameRect(const TRect& r, TColor color)
{
    // An empty rectangle must stop here: with Bottom equal to Top, the bottom bar would start at
    // Bottom - 1 and paint a row outside r.
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1}, color);
    // Right and Bottom are exclusive, hence the - 1. For {0, 0, 4, 3} the bottom bar is row 2 and
    // the right bar column 3.
    FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, color);
    FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, color);
    FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, color);
}

void CanvasChartPainter::Polyline(const TPoint* points, int count, TColor color, int width, TPenStyle style)
{
    TCanvas* c = Current();
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(width);
    c->Pen()->SetStyle(style);
    // The pen keeps its settings between calls, so the mode is set along with the rest.
    c->Pen()->SetMode(pmCopy);
    c->Polyline(points, count);
}

// The fill goes first so that the outline, which lies inside r, stays visible on top of it.
void CanvasChartPainter::Rectangle(const TRect& r, TColor pen, TColor brush)
{
    if (brush != clNone)
        FillRect(r, brush);
    if (pen != clNone)
        FrameRect(r, pen);
}

void CanvasChartPainter::Ellipse(const TRect& r, TColor pen, TColor brush)
{
    TCanvas* c = Current();
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);
    if (pen == clNone) {
        c->Pen()->SetStyle(psClear);
    } else {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(pen);
    }
    if (brush == clNone) {
        c->Brush()->SetStyle(bsClear);
    } else {
        c->Brush()->SetColor(brush);
    }
    c->Ellipse(r);
}

void CanvasChartPainter::Text(int x, int y, const String& text, const TFont& font, int angle)
{
    if (text.empty())
        return;
    TCanvas* c = Current();
    // Any angle other than 90 is drawn as level text.
    if (angle != 90) {
        c->Font()->Assign(font);
        c->Brush()->SetStyle(bsClear);
        c->TextOut(x, y, text);
        return;
    }
    // Upright text drawn on a scratch image, then turned a quarter left.
    const TSize e = MeasureChartText(text, font);
    if (e.cx <= 0 || e.cy <= 0)
        return;
    QImage scratch(e.cx, e.cy, QImage::Format_RGB32);
    TCanvas sc(&scratch);
    // The key marks background pixels of the scratch image. It must differ from the text colour,
    // or the glyphs themselves would be skipped in the copy, so font colour 0x010203 switches to
    // the other key.
    const TColor key = (ColorToRGB(font.Color()) & 0xFFFFFF) == 0x010203 ? TColor(0x030201) : TColor(0x010203);
    sc.Brush()->SetColor(key);
    sc.FillRect(TRect{0, 0, e.cx, e.cy});
    sc.Font()->Assign(font);
    sc.Brush()->SetStyle(bsClear);
    sc.TextOut(0, 0, text);
    const std::uint32_t keyPixel = ToPixel(key) & 0xFFFFFFu;
    // The target is the image of the current canvas, so an open clip also bounds the turned text.
    QImage* target = c->Target();
    if (!target)
        return;
    for (int ty = 0; ty < e.cy; ++ty) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(ty));
        for (int tx = 0; tx < e.cx; ++tx) {
            if ((row[tx] & 0xFFFFFFu) == keyPixel)
                continue;
            // Scratch columns run upwards and scratch rows run to the right. With (x, y) = (5, 50)
            // and a 30 by 10 text, scratch pixel (0, 0) lands at (5, 50) and (29, 9) at (14, 21).
            const int X = x + ty, Y = y - tx;
            // Pixels are written straight into the scan line, past the canvas, so the bounds are
            // checked here.
            if (X >= 0 && Y >= 0 && X < target->width() && Y < target->height())
                reinterpret_cast<std::uint32_t*>(target->scanLine(Y))[X] = row[tx];
        }
    }
}

TSize CanvasChartPainter::TextExtent(const String& text, const TFont& font) { return MeasureChartText(text, font); }

void CanvasChartPainter::BeginClip(const TRect& r)
{
    // The left edge is the lower bound for the right one, so an inverted or fully outside
    // rectangle collapses to zero width instead of a negative one.
    const int left = std::clamp(r.Left, 0, image_->width()), right = std::clamp(r.Right, left, image_->width());
    const int top = std::clamp(r.Top, 0, image_->height()), bottom = std::clamp(r.Bottom, top, image_->height());
    // The canvas draws on the clip image, so it goes first. Any clip still open is replaced; clips
    // do not nest.
    clipCanvas_.reset();
    clipImage_.reset();
    if (right <= left || bottom <= top) {
        // Nothing visible: draw on a one-pixel scratch image.
        clipImage_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
        // Shapes placed relative to this origin land some 100000 pixels away from the single
        // scratch pixel.
        origin_ = TPoint{-100000, -100000};
    } else {
        const qsizetype bpl = image_->bytesPerLine();
        // The clip image shares the memory of image_ and keeps its row stride, so drawing reaches
        // the full image at once and EndClip has nothing to copy back. At 4 bytes per pixel, left
        // 10, top 5 and a stride of 800 give offset 4040.
        uchar* bits = image_->bits() + top * bpl + left * 4;
        clipImage_ = std::make_unique<QImage>(bits, right - left, bottom - top, bpl, QImage::Format_RGB32);
        origin_ = TPoint{left, top};
    }
    clipCanvas_ = std::make_unique<TCanvas>(clipImage_.get());
}

void CanvasChartPainter::EndClip()
{
    clipCanvas_.reset();
    clipImage_.reset();
    origin_ = TPoint{};
}

QImage* CanvasChartPainter::Raster() { return clipImage_ ? clipImage_.get() : image_; }

TSize MeasureChartText(const String& text, const TFont& font)
{
    // Image and canvas are kept between calls, so the font is assigned before each measurement.
    static QImage scratch(1, 1, QImage::Format_RGB32);
    static TCanvas canvas(&scratch);
    canvas.Font()->Assign(font);
    return canvas.TextExtent(text);
}

// --- column spans ------------------------------------------------------------

ColumnSpans::ColumnSpans(int width, int height)
    : w_(std::max(width, 0)), h_(std::max(height, 0)), top_(new int[std::size_t(w_) + 1]),
      bottom_(new int[std::size_t(w_) + 1]), firstCol_(INT_MAX), lastCol_(INT_MIN)
{
    // An empty column has top above bottom in value, which lets the first Run take over both
    // through plain min and max.
    std::fill(top_.get(), top_.get() + w_, INT_MAX);
    std::fill(bottom_.get(), bottom_.get() + w_, INT_MIN);
}

// A column holds one span only: runs 2..4 and 7..9 would merge to 2..9. Runs sharing a column must
// therefore touch or overlap for the result to be exact.
void ColumnSpans::Run(int x, int y0, int y1)
{
    if (x < 0 || x >= w_)
        return;
    // A run wholly off the surface ends up with lo > hi: -8..-3 becomes 0..-3 and is dropped.
    int lo = std::max(std::min(y0, y1), 0), hi = std::min(std::max(y0, y1), h_ - 1);
    if (lo > hi)
        return;
    top_[x] = std::min(top_[x], lo);
    bottom_[x] = std::max(bottom_[x], hi);
    firstCol_ = std::min(firstCol_, x);
    lastCol_ = std::max(lastCol_, x);
}

namespace {
using int64 = std::int64_t;
using int128 = __int128;

// Integer division truncates towards zero, which is already the ceiling for negative values; only
// a positive remainder rounds up. 7 / 2 gives 4, -7 / 2 gives -3.
int64 CeilDiv(int128 a, int128 b)  // b > 0
{
    int128 q = a / b;
    if (a % b != 0 && a > 0)
        ++q;
    return int64(q);
}
}  // namespace

// The canvas paints step i of a segment at the major coordinate advanced by
// i and the minor one offset by floor((2 i m + n) / 2n), for i = 0 .. n - 1
// (n the major extent, m the minor): the same steps here, per column.
void ColumnSpans::Segment(TPoint a, TPoint b)
{
    // Widened before subtracting, since the difference of two ints may not fit an int.
    const int64 dx = int64(b.x) - a.x, dy = int64(b.y) - a.y;
    const int64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int sy = dy < 0 ? -1 : 1;
    const int sx = dx < 0 ? -1 : 1;
    if (adx >= ady) {
        const int64 n = adx, m = ady;
        if (n == 0)
            return;
        // One pixel per column; only the columns on the surface.
        int64 lo = 0, hi = n - 1;
        if (sx > 0) {
            // Skips the steps left of column 0: with a.x = -5 the loop starts at i = 5, so its
            // length is bounded by the surface width.
            lo = std::max<int64>(lo, -int64(a.x));
            hi = std::min<int64>(hi, int64(w_) - 1 - a.x);
        } else {
            lo = std::max<int64>(lo, int64(a.x) - (w_ - 1));
            hi = std::min<int64>(hi, a.x);
        }
        for (int64 i = lo; i <= hi; ++i) {
            const int64 off = int64((int128(2) * i * m + n) / (int128(2) * n));
            const int64 y = a.y + sy * off;
            const int x = int(a.x + sx * i);
            if (y >= 0 && y < h_)
                Run(x, int(y), int(y));
        }
        return;
    }
    const int64 n = ady, m = adx;
    // Steps of column k (x = a.x + sx k): offset(i) == k.
    auto yAt = [&](int64 i) { return int64(a.y) + sy * i; };
    if (m == 0) {
        const int64 y0 = yAt(0), y1 = yAt(n - 1);
        // Clamping to -1..h_ makes the values fit an int yet keeps off-surface ends off the
        // surface, so Run still rejects them.
        Run(a.x, int(std::clamp<int64>(y0, -1, h_)), int(std::clamp<int64>(y1, -1, h_)));
        return;
    }
    // Column m is included although b is not painted, because rounding can bring the last steps
    // into b's column.
    int64 kLo = 0, kHi = m;
    if (sx > 0) {
        kLo = std::max<int64>(kLo, -int64(a.x));
        kHi = std::min<int64>(kHi, int64(w_) - 1 - a.x);
    } else {
        kLo = std::max<int64>(kLo, int64(a.x) - (w_ - 1));
        kHi = std::min<int64>(kHi, a.x);
    }
    for (int64 k = kLo; k <= kHi; ++k) {
        // Solving offset(i) == k for i gives (2k - 1)n / 2m <= i < (2k + 1)n / 2m. With n = 10 and
        // m = 4, column 0 takes steps 0..1, column 1 steps 2..3, and column 4 only step 9.
        const int64 i0 = std::max<int64>(0, CeilDiv(int128(2 * k - 1) * n, int128(2) * m));
        const int64 i1 = std::min<int64>(n - 1, CeilDiv(int128(2 * k + 1) * n, int128(2) * m) - 1);
        // The last column can be empty: n = 5, m = 4, k = 4 gives i0 = 5 but i1 = 4.
        if (i0 > i1)
            continue;
        const int64 y0 = yAt(i0), y1 = yAt(i1);
        Run(int(a.x + sx * k), int(std::clamp<int64>(y0, -1, h_)), int(std::clamp<int64>(y1, -1, h_)));
    }
}

// The spans survive painting, so Clear must come before collecting another line.
void ColumnSpans::Paint(QImage& image, TColor color)
{
    if (firstCol_ > lastCol_)
        return;
    const std::uint32_t pixel = ToPixel(color);
    const int w = std::min(w_, image.width()), h = std::min(h_, image.height());
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const int x0 = firstCol_, x1 = std::min(lastCol_, w - 1);
    int y0 = INT_MAX, y1 = INT_MIN;
    for (int x = x0; x <= x1; ++x) {
        // Columns inside the range may have received no run; their sentinels must not enter the
        // row bounds.
        if (top_[x] <= bottom_[x]) {
            y0 = std::min(y0, top_[x]);
            y1 = std::max(y1, bottom_[x]);
        }
    }
    y1 = std::min(y1, h - 1);
    // Row by row: the writes run along the image's memory.
    const int* top = top_.get();
    const int* bottom = bottom_.get();
    for (int y = y0; y <= y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * bpl);
        // Pixels outside a span are written back with their own value; an empty column fails the
        // test for every row.
        for (int x = x0; x <= x1; ++x)
            row[x] = (top[x] <= y && y <= bottom[x]) ? pixel : row[x];
    }
}

void ColumnSpans::Clear()
{
    // Only columns between the first and last used are reset, which keeps reuse cheap for short
    // lines. The check also keeps the INT_MAX and INT_MIN markers out of the pointer arithmetic.
    if (firstCol_ <= lastCol_) {
        std::fill(top_.get() + firstCol_, top_.get() + lastCol_ + 1, INT_MAX);
        std::fill(bottom_.get() + firstCol_, bottom_.get() + lastCol_ + 1, INT_MIN);
    }
    firstCol_ = INT_MAX;
    lastCol_ = INT_MIN;
}
