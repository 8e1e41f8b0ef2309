#include "vcl/Graphics.h"

#include "win/Clipboard.h"
#include "vcl/FileRules.h"
#include "win/MemoryBudget.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

using int64 = std::int64_t;
using int128 = __int128;

// Wide pens up to this width are drawn by stamping their tip.
constexpr int kMaxStampWidth = 16;

// Dash patterns of the thin styled pens, as alternating on/off run lengths
// in pixels, starting with a painted run.
struct DashPattern {
    int runs[6];
    int count;
    int length;
};

const DashPattern* PatternOf(TPenStyle style)
{
    static const DashPattern dash{{18, 6}, 2, 24};
    static const DashPattern dot{{3, 3}, 2, 6};
    static const DashPattern dashDot{{9, 6, 3, 6}, 4, 24};
    static const DashPattern dashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};
    switch (style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    default: return nullptr;
    }
}

bool PatternOn(const DashPattern& p, int64 phase)
{
    int pos = int(phase % p.length);
    for (int i = 0; i < p.count; ++i) {
        if (pos < p.runs[i])
            return (i & 1) == 0;
        pos -= p.runs[i];
    }
    return false;
}

bool Is32Bit(const QImage& img)
{
    const auto f = img.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

inline std::uint32_t* Row(QImage& img, int y)
{
    return reinterpret_cast<std::uint32_t*>(img.scanLine(y));
}

int64 FloorDiv(int128 a, int128 b)  // b > 0
{
    int128 q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return int64(q);
}

// Walks the pixels of the segment (x0,y0)-(x1,y1) that lie inside a w x h
// surface, end point excluded, calling plot(x, y, step) with the step index
// along the major axis. The pixel at step i is the major coordinate advanced
// by i and the minor coordinate rounded from the exact line. Steps outside
// the surface are skipped arithmetically, so points at +-1e9 cost nothing.
// Returns the number of steps of the whole segment.
template <class Plot>
int64 WalkLine(int64 x0, int64 y0, int64 x1, int64 y1, int w, int h, Plot&& plot)
{
    const int64 dx = x1 - x0, dy = y1 - y0;
    const int64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64 n = xMajor ? adx : ady;
    if (n == 0 || w <= 0 || h <= 0)
        return n;
    const int64 m = xMajor ? ady : adx;                 // minor extent
    const int64 ma0 = xMajor ? x0 : y0, mi0 = xMajor ? y0 : x0;
    const int sMa = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMi = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64 limMa = xMajor ? w : h, limMi = xMajor ? h : w;

    // Minor offset at step i: floor((2 i m + n) / 2n), non-decreasing in i.
    auto minorAt = [&](int64 i) { return FloorDiv(int128(2) * i * m + n, int128(2) * n); };

    // Steps whose major coordinate is on the surface.
    int64 lo = 0, hi = n - 1;
    if (sMa > 0) {
        lo = std::max(lo, -ma0);
        hi = std::min(hi, limMa - 1 - ma0);
    } else {
        lo = std::max(lo, ma0 - (limMa - 1));
        hi = std::min(hi, ma0);
    }
    if (lo > hi)
        return n;
    // Minor offsets that keep the minor coordinate on the surface.
    const int64 fLo = sMi > 0 ? -mi0 : mi0 - (limMi - 1);
    const int64 fHi = sMi > 0 ? limMi - 1 - mi0 : mi0;
    int64 q = 0, r = n;  // minor offset and remainder at step lo
    if (lo == 0 && hi == n - 1 && fLo <= 0 && m <= fHi) {
        // Wholly on the surface: the usual case, no search needed.
    } else {
        if (minorAt(hi) < fLo || minorAt(lo) > fHi)
            return n;
        {  // first step with minorAt >= fLo
            int64 a = lo, b = hi;
            while (a < b) {
                const int64 mid = a + (b - a) / 2;
                if (minorAt(mid) >= fLo)
                    b = mid;
                else
                    a = mid + 1;
            }
            lo = a;
        }
        {  // last step with minorAt <= fHi
            int64 a = lo, b = hi;
            while (a < b) {
                const int64 mid = a + (b - a + 1) / 2;
                if (minorAt(mid) <= fHi)
                    a = mid;
                else
                    b = mid - 1;
            }
            hi = a;
        }
        const int128 num = int128(2) * lo * m + n;
        q = int64(num / (int128(2) * n));
        r = int64(num % (int128(2) * n));
    }
    const int64 twoN = 2 * n, twoM = 2 * m;
    for (int64 i = lo; i <= hi; ++i) {
        const int ma = int(ma0 + sMa * i);
        const int mi = int(mi0 + sMi * q);
        if (xMajor)
            plot(ma, mi, i);
        else
            plot(mi, ma, i);
        r += twoM;
        if (r >= twoN) {
            r -= twoN;
            ++q;
        }
    }
    return n;
}

// Everything a thin line reads from the canvas and its surface, gathered
// once per drawing operation: a trace of tens of thousands of short
// segments must not pay for it per segment.
struct ThinTarget {
    uchar* bits;
    qsizetype bpl;
    int w, h;
    std::uint32_t pixel;
    std::uint32_t dashMask;  // bit k: step k of the pattern is painted
    int dashLength;          // 0 for a solid pen
    // Where a dense solid trace marks what it painted (its column runs know
    // it exactly); null where the canvas marked the segments itself.
    TDrawnArea* drawn = nullptr;
};

std::uint32_t DashMask(const DashPattern& p)
{
    std::uint32_t mask = 0;
    for (int k = 0; k < p.length; ++k)
        if (PatternOn(p, k))
            mask |= 1u << k;
    return mask;
}

template <TPenMode Mode>
inline void Paint(std::uint32_t& p, std::uint32_t pixel)
{
    if constexpr (Mode == pmCopy)
        p = pixel;
    else if constexpr (Mode == pmXor)
        p = (p ^ pixel) | 0xFF000000u;
    else if constexpr (Mode == pmNotXor)
        p = ~(p ^ pixel) | 0xFF000000u;
    else
        p = ~p | 0xFF000000u;
}

// One thin segment, end point excluded, with the pattern starting at
// phase; returns the number of steps of the whole segment. The pixels are
// exactly those of WalkLine, each painted once: a segment lying wholly on
// the surface (the usual case) is walked in byte steps without bounds
// checks, and only one that leaves it goes through the clipping walk.
template <TPenMode Mode, bool Dashed>
int64 ThinSegment(const ThinTarget& t, int64 x0, int64 y0, int64 x1, int64 y1, int64 phase)
{
    if (x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < t.w && x1 < t.w && y0 < t.h && y1 < t.h) {
        // Both ends on the surface, so is every pixel between them.
        const int dx = int(x1 - x0), dy = int(y1 - y0);
        const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const qsizetype xStep = dx < 0 ? -4 : 4;
        const qsizetype yStep = dy < 0 ? -t.bpl : t.bpl;
        const bool xMajor = adx >= ady;
        const int n = xMajor ? adx : ady, m = xMajor ? ady : adx;
        const qsizetype majorStep = xMajor ? xStep : yStep, minorStep = xMajor ? yStep : xStep;
        // A byte offset rather than a pointer: after the last step it may
        // point off the image.
        qsizetype at = t.bpl * y0 + 4 * x0;
        // The minor coordinate advances when the remainder of
        // (2 i m + n) / 2n passes 2n, as in WalkLine.
        int r = n;
        const int twoN = 2 * n, twoM = 2 * m;
        int ph = Dashed ? int(phase % t.dashLength) : 0;
        for (int i = 0; i < n; ++i) {
            if (!Dashed || ((t.dashMask >> ph) & 1u))
                Paint<Mode>(*reinterpret_cast<std::uint32_t*>(t.bits + at), t.pixel);
            if constexpr (Dashed) {
                if (++ph == t.dashLength)
                    ph = 0;
            }
            at += majorStep;
            r += twoM;
            if (r >= twoN) {
                r -= twoN;
                at += minorStep;
            }
        }
        return n;
    }
    return WalkLine(x0, y0, x1, y1, t.w, t.h, [&](int x, int y, int64 i) {
        if (Dashed && !((t.dashMask >> ((phase + i) % t.dashLength)) & 1u))
            return;
        Paint<Mode>(reinterpret_cast<std::uint32_t*>(t.bits + t.bpl * y)[x], t.pixel);
    });
}

// Joined thin segments through points; returns the pattern phase after them.
template <TPenMode Mode, bool Dashed>
unsigned ThinSegments(const ThinTarget& t, const TPoint* points, int count, unsigned phase)
{
    for (int i = 1; i < count; ++i) {
        const int64 n = ThinSegment<Mode, Dashed>(t, points[i - 1].x, points[i - 1].y, points[i].x,
                                                  points[i].y, phase);
        if constexpr (Dashed)
            phase = unsigned((phase + n % t.dashLength) % t.dashLength);
    }
    return phase;
}

// The plain copying solid pen, the one a scope or spectrum trace is drawn
// with. Painting a pixel again changes nothing, so only the set of pixels
// matters. A dense trace paints, in each pixel column, rows that touch one
// another (its vertical strokes and the halves of the joins to the next
// column), so the set is gathered as one run of rows per column and painted
// once at the end. The runs are painted across: a row of a band of adjacent
// columns at a time, because walking one column down an image whose rows
// lie a power of two apart lands every pixel in the same cache set.
class ColumnRuns {
public:
    explicit ColumnRuns(const ThinTarget& t) : t_(t)
    {
        top_.assign(std::size_t(t.w), kEmptyTop);
        bottom_.assign(std::size_t(t.w), kEmptyBottom);
    }

    // Rows lo .. hi (lo <= hi, both on the surface) of column x. A run
    // that does not touch the column's present one paints that one first.
    void Add(int x, int lo, int hi)
    {
        int& top = top_[std::size_t(x)];
        int& bottom = bottom_[std::size_t(x)];
        if (top <= bottom && (lo > bottom + 1 || hi < top - 1)) {
            PaintColumn(x, top, bottom);
            if (t_.drawn)
                t_.drawn->Mark(x, top, x + 1, bottom + 1);
        } else if (top <= bottom) {
            top = std::min(top, lo);
            bottom = std::max(bottom, hi);
            return;
        }
        top = lo;
        bottom = hi;
    }

    void Finish()
    {
        for (int band = 0; band < t_.w; band += kBand) {
            const int end = std::min(band + kBand, t_.w);
            int lo = kEmptyTop, hi = kEmptyBottom;
            for (int x = band; x < end; ++x) {
                lo = std::min(lo, top_[std::size_t(x)]);
                hi = std::max(hi, bottom_[std::size_t(x)]);
            }
            if (t_.drawn && lo <= hi)
                t_.drawn->Mark(band, lo, end, hi + 1);
            const int* top = top_.data() + band;
            const int* bottom = bottom_.data() + band;
            for (int y = lo; y <= hi; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(t_.bits + t_.bpl * y) + band;
                if (end - band == kBand)
                    PaintRow<kBand>(row, top, bottom, y);
                else
                    for (int k = 0; k < end - band; ++k)
                        row[k] = top[k] <= y && y <= bottom[k] ? t_.pixel : row[k];
            }
        }
    }

private:
    static constexpr int kBand = 16;  // one cache line of pixels
    static constexpr int kEmptyTop = std::numeric_limits<int>::max();
    static constexpr int kEmptyBottom = std::numeric_limits<int>::min();

    // A whole band's row as four-lane selects: inside a column's run the
    // pen's pixel, elsewhere what was there.
    template <int N>
    void PaintRow(std::uint32_t* row, const int* top, const int* bottom, int y) const
    {
        using Lanes = std::int32_t __attribute__((vector_size(16)));
        constexpr int kLanes = int(sizeof(Lanes) / sizeof(std::int32_t));
        static_assert(N % kLanes == 0);
        const Lanes ys = Lanes{} + y;
        const Lanes pixel = Lanes{} + std::int32_t(t_.pixel);
        for (int k = 0; k < N; k += kLanes) {
            Lanes t, b, r;
            std::memcpy(&t, top + k, sizeof t);
            std::memcpy(&b, bottom + k, sizeof b);
            std::memcpy(&r, row + k, sizeof r);
            const Lanes inside = (t <= ys) & (ys <= b);
            r = (r & ~inside) | (pixel & inside);
            std::memcpy(row + k, &r, sizeof r);
        }
    }

    void PaintColumn(int x, int top, int bottom) const
    {
        uchar* column = t_.bits + 4 * x;
        for (int y = top; y <= bottom; ++y)
            *reinterpret_cast<std::uint32_t*>(column + t_.bpl * y) = t_.pixel;
    }

    const ThinTarget& t_;
    std::vector<int> top_, bottom_;
};

// Below this many points a polyline is painted segment by segment: the
// column runs cost a pass over the surface's width.
constexpr int kColumnRunPoints = 64;

void SolidCopySegments(const ThinTarget& t, const TPoint* points, int count)
{
    if (count < kColumnRunPoints) {
        for (int i = 1; i < count; ++i)
            ThinSegment<pmCopy, false>(t, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, 0);
        return;
    }
    ColumnRuns runs(t);
    for (int i = 1; i < count; ++i) {
        const TPoint a = points[i - 1], b = points[i];
        if (a.x == b.x && a.y != b.y && a.x >= 0 && a.x < t.w && a.y >= 0 && a.y < t.h && b.y >= 0
            && b.y < t.h) {
            // A vertical segment on the surface paints its rows from a.y
            // up to, not including, b.y.
            runs.Add(a.x, a.y < b.y ? a.y : b.y + 1, a.y < b.y ? b.y - 1 : a.y);
        } else {
            WalkLine(a.x, a.y, b.x, b.y, t.w, t.h, [&](int x, int y, int64) { runs.Add(x, y, y); });
        }
    }
    runs.Finish();
}

template <TPenMode Mode>
unsigned ThinSegmentsIn(const ThinTarget& t, const TPoint* points, int count, unsigned phase)
{
    if (t.dashLength)
        return ThinSegments<Mode, true>(t, points, count, phase);
    if constexpr (Mode == pmCopy) {
        SolidCopySegments(t, points, count);
        return phase;
    } else {
        return ThinSegments<Mode, false>(t, points, count, phase);
    }
}

// Joined thin segments through the points in the pen's colour, style and
// mode, the pattern running on from phase (updated). The surface and the
// pen are read once for all of them.
void DrawThinLines(QImage* img, const TPen& pen, const TPoint* points, int count, unsigned& phase,
                   TDrawnArea* drawn = nullptr)
{
    if (!img || pen.Style() == psClear || count < 2)
        return;
    const DashPattern* pattern = PatternOf(pen.Style());
    const ThinTarget t{img->bits(),
                       img->bytesPerLine(),
                       img->width(),
                       img->height(),
                       ToPixel(pen.Color()),
                       pattern ? DashMask(*pattern) : 0u,
                       pattern ? pattern->length : 0,
                       drawn};
    switch (pen.Mode()) {
    case pmCopy: phase = ThinSegmentsIn<pmCopy>(t, points, count, phase); break;
    case pmXor: phase = ThinSegmentsIn<pmXor>(t, points, count, phase); break;
    case pmNotXor: phase = ThinSegmentsIn<pmNotXor>(t, points, count, phase); break;
    case pmNot: phase = ThinSegmentsIn<pmNot>(t, points, count, phase); break;
    }
}

}  // namespace

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin, double xmax,
                 double ymax)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    const double bx = x0 + t1 * dx, by = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    x1 = bx;
    y1 = by;
    return true;
}

namespace {

QPainter::CompositionMode CompositionOf(TPenMode mode)
{
    switch (mode) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

}  // namespace

QColor ToQColor(TColor color)
{
    const TColor c = ColorToRGB(color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::uint32_t ToPixel(TColor color)
{
    const std::uint32_t c = std::uint32_t(ColorToRGB(color));
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TColor FromPixel(std::uint32_t pixel)
{
    return RGB(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF));
}

// ---------------------------------------------------------------- TFont

void TFont::SetName(const String& name)
{
    if (name != name_) {
        name_ = name;
        ++revision_;
    }
}

int TFont::Size() const
{
    // Points from pixels, rounded as the character height is.
    const int sign = height_ < 0 ? 1 : -1;
    const int h = height_ < 0 ? -height_ : height_;
    return sign * vcl_fonts::PixelsToPoints(h);
}

void TFont::SetSize(int points)
{
    SetHeight(-vcl_fonts::PointsToPixels(points));
}

void TFont::SetHeight(int pixels)
{
    if (pixels != height_) {
        height_ = pixels;
        ++revision_;
    }
}

void TFont::SetStyle(TFontStyles s)
{
    if (!(s == style_)) {
        style_ = s;
        ++revision_;
    }
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    orientation_ = other.orientation_;
    ++revision_;
}

QFont TFont::ToQFont() const
{
    QFont f(vcl_fonts::ScreenFamily(name_));
    if (height_ < 0) {
        f.setPixelSize(-height_);
    } else if (height_ > 0) {
        // A positive height is the whole cell (ascent + descent): scale the
        // character height by this family's cell-to-character ratio.
        QFont probe(f);
        probe.setPixelSize(100);
        const int cell = QFontMetrics(probe).height();
        f.setPixelSize(std::max(1, cell > 0 ? (height_ * 100 + cell / 2) / cell : height_));
    } else {
        f.setPixelSize(11);
    }
    f.setBold(style_.Contains(fsBold));
    f.setItalic(style_.Contains(fsItalic));
    f.setUnderline(style_.Contains(fsUnderline));
    f.setStrikeOut(style_.Contains(fsStrikeOut));
    // Pixel-exact pictures: glyphs in the font colour only, never blended.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// ---------------------------------------------------------------- TCanvas

TCanvas::TCanvas(QImage* target)
{
    SetTarget(target);
}

TCanvas::~TCanvas() = default;

void TCanvas::SetTarget(QImage* target)
{
    target_ = target;
    if (target_ && !target_->isNull() && !Is32Bit(*target_))
        *target_ = target_->convertToFormat(QImage::Format_RGB32);
}

QImage* TCanvas::Surface() const
{
    QImage* img = redirect_ ? redirect_->Surface() : target_;
    return img && !img->isNull() ? img : nullptr;
}

void TCanvas::Note(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    noted_ = true;
    if (TDrawnArea* area = Sink())
        area->Mark(left, top, right, bottom);
}

void TCanvas::NoteSegments(const TPoint* points, int count, int reach)
{
    noted_ = true;
    if (TDrawnArea* area = Sink())
        area->MarkSegments(points, count, reach);
}

void TCanvas::Changed()
{
    if (!noted_) {
        if (TDrawnArea* area = Sink())
            area->MarkAll();
    }
    noted_ = false;
    Notify();
}

void TCanvas::Notify()
{
    if (redirect_)
        redirect_->Notify();
    else if (OnChange)
        OnChange();
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = TPoint{x, y};
    stylePhase_ = 0;
}

void TCanvas::DrawThinSegment(int64 x0, int64 y0, int64 x1, int64 y1)
{
    // Every caller passes int coordinates.
    const TPoint pts[2] = {{int(x0), int(y0)}, {int(x1), int(y1)}};
    DrawThinLines(Surface(), pen_, pts, 2, stylePhase_);
}

void TCanvas::DrawWideSegments(const TPoint* points, int count)
{
    QImage* img = Surface();
    if (!img || pen_.Style() == psClear || count < 2)
        return;
    const int width = pen_.Width();
    if (pen_.Mode() == pmCopy && width <= kMaxStampWidth) {
        // A round pen tip stamped along the thin line: the joins and the
        // end caps come out round, and a long trace costs a few writes per
        // pixel instead of a stroked outline of tens of thousands of points.
        const int w = img->width(), h = img->height();
        const int r = width / 2 + 1;
        int left[kMaxStampWidth], right[kMaxStampWidth];
        const int lo = (width - 1) / 2, hi = width / 2;
        const double c = (hi - lo) / 2.0, radius2 = width * width / 4.0 + 0.25;
        for (int j = -lo; j <= hi; ++j) {
            int a = hi + 1, b = -lo - 1;
            for (int i = -lo; i <= hi; ++i)
                if ((i - c) * (i - c) + (j - c) * (j - c) <= radius2) {
                    a = std::min(a, i);
                    b = std::max(b, i);
                }
            left[j + lo] = a;
            right[j + lo] = b + 1;
        }
        const std::uint32_t pixel = ToPixel(pen_.Color());
        auto stamp = [&](int sx, int sy, int64) {
            const int x = sx - r, y = sy - r;
            for (int j = -lo; j <= hi; ++j) {
                const int yy = y + j;
                if (yy < 0 || yy >= h)
                    continue;
                const int x0 = std::max(x + left[j + lo], 0), x1 = std::min(x + right[j + lo], w);
                if (x0 < x1)
                    std::fill(Row(*img, yy) + x0, Row(*img, yy) + x1, pixel);
            }
        };
        for (int i = 1; i < count; ++i)
            WalkLine(int64(points[i - 1].x) + r, int64(points[i - 1].y) + r, int64(points[i].x) + r,
                     int64(points[i].y) + r, w + 2 * r, h + 2 * r, stamp);
        const TPoint last = points[count - 1];
        if (last.x > -r && last.x < w + r && last.y > -r && last.y < h + r)
            stamp(last.x + r, last.y + r, 0);
        return;
    }
    QPainter p(img);
    QPen qpen(ToQColor(pen_.Color()));
    qpen.setWidth(pen_.Width());
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
    p.setPen(qpen);
    p.setCompositionMode(CompositionOf(pen_.Mode()));
    // Far points are cut at a box just outside the surface, so Qt's
    // rasteriser only ever sees small coordinates and the visible part is
    // the same straight segment. Joined pieces stay one polyline.
    const double margin = pen_.Width() + 2.0;
    const double xmin = -margin, ymin = -margin;
    const double xmax = img->width() + margin, ymax = img->height() + margin;
    QPolygonF piece;
    auto flush = [&] {
        if (piece.size() >= 2)
            p.drawPolyline(piece);
        piece.clear();
    };
    for (int i = 1; i < count; ++i) {
        double ax = points[i - 1].x, ay = points[i - 1].y, bx = points[i].x, by = points[i].y;
        const bool startKept = ax >= xmin && ax <= xmax && ay >= ymin && ay <= ymax;
        if (!ClipSegment(ax, ay, bx, by, xmin, ymin, xmax, ymax)) {
            flush();
            continue;
        }
        if (!startKept || piece.isEmpty()) {
            flush();
            piece << QPointF(ax, ay);
        }
        piece << QPointF(bx, by);
    }
    flush();
}

void TCanvas::DrawSegment(int64 x0, int64 y0, int64 x1, int64 y1)
{
    if (pen_.Width() <= 1) {
        DrawThinSegment(x0, y0, x1, y1);
    } else {
        const TPoint pts[2] = {{int(x0), int(y0)}, {int(x1), int(y1)}};
        DrawWideSegments(pts, 2);
    }
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint ends[2] = {penPos_, TPoint{x, y}};
    NoteSegments(ends, 2, PenReach());
    DrawSegment(penPos_.x, penPos_.y, x, y);
    penPos_ = TPoint{x, y};
    Changed();
}

void TCanvas::Polyline(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    stylePhase_ = 0;
    // A dense solid trace is painted by column runs, which mark their bands
    // as they go: cheaper than marking every segment's box first.
    const bool runsMark = pen_.Width() <= 1 && pen_.Mode() == pmCopy && pen_.Style() != psClear &&
                          !PatternOf(pen_.Style()) && count >= kColumnRunPoints && Surface();
    TDrawnArea* drawn = nullptr;
    if (runsMark) {
        noted_ = true;
        drawn = Sink();
    } else {
        NoteSegments(points, count, PenReach());
    }
    if (pen_.Width() <= 1) {
        DrawThinLines(Surface(), pen_, points, count, stylePhase_, drawn);
    } else {
        DrawWideSegments(points, count);
    }
    Changed();
}

void TCanvas::Polygon(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (brush_.Style() == bsSolid)
        FillPolygonNoNotify(points, count, 1, brush_.Color());
    std::vector<TPoint> closed(points, points + count);
    closed.push_back(points[0]);
    const TPoint save = penPos_;
    Polyline(closed.data(), int(closed.size()));  // notifies
    penPos_ = save;
}

void TCanvas::FillSpan(QImage& img, int y, int x0, int x1, std::uint32_t pixel)
{
    if (y < 0 || y >= img.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, img.width());
    if (x0 >= x1)
        return;
    std::fill(Row(img, y) + x0, Row(img, y) + x1, pixel);
}

void TCanvas::FillRectNoNotify(const TRect& r, TColor color)
{
    QImage* img = Surface();
    if (!img)
        return;
    const std::uint32_t pixel = ToPixel(color);
    const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, img->height());
    const int x0 = std::max(r.Left, 0), x1 = std::min(r.Right, img->width());
    if (top >= bottom || x0 >= x1)
        return;
    // One look-up of the rows for the whole rectangle: a narrow bar is
    // many short rows, and each look-up checks the image for sharing.
    std::uint32_t* row = Row(*img, top);
    const qsizetype stride = img->bytesPerLine() / qsizetype(sizeof(std::uint32_t));
    for (int y = top; y < bottom; ++y, row += stride)
        std::fill(row + x0, row + x1, pixel);
}

void TCanvas::FillRect(const TRect& r)
{
    if (brush_.Style() == bsClear)
        return;
    FillRectNoNotify(r, brush_.Color());
    NoteRect(r);
    Changed();
}

void TCanvas::FrameRect(const TRect& r)
{
    if (brush_.Style() == bsClear || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    const TColor c = brush_.Color();
    FillRectNoNotify(TRect{r.Left, r.Top, r.Right, r.Top + 1}, c);
    FillRectNoNotify(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
    FillRectNoNotify(TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, c);
    FillRectNoNotify(TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, c);
    NoteRect(r);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    NoteAround(x1, y1, x2, y2);
    const bool fill = brush_.Style() == bsSolid;
    if (pen_.Style() == psClear) {
        // Without an outline the filled area is one pixel smaller each way.
        if (fill)
            FillRectNoNotify(TRect{x1, y1, x2 - 1, y2 - 1}, brush_.Color());
        Changed();
        return;
    }
    if (fill)
        FillRectNoNotify(TRect{x1 + 1, y1 + 1, x2 - 1, y2 - 1}, brush_.Color());
    if (pen_.Width() <= 1) {
        if (x2 - x1 <= 1 || y2 - y1 <= 1) {
            if (pen_.Style() == psSolid && pen_.Mode() == pmCopy)
                FillRectNoNotify(TRect{x1, y1, x2, y2}, pen_.Color());
        } else {
            // One closed outline, so every border pixel is painted once (an
            // xor pen must not cancel itself at the corners).
            stylePhase_ = 0;
            DrawThinSegment(x1, y1, x2 - 1, y1);
            DrawThinSegment(x2 - 1, y1, x2 - 1, y2 - 1);
            DrawThinSegment(x2 - 1, y2 - 1, x1, y2 - 1);
            DrawThinSegment(x1, y2 - 1, x1, y1);
        }
    } else if (QImage* img = Surface()) {
        QPainter p(img);
        QPen qpen(ToQColor(pen_.Color()));
        qpen.setWidth(pen_.Width());
        qpen.setJoinStyle(Qt::MiterJoin);
        p.setPen(qpen);
        p.setCompositionMode(CompositionOf(pen_.Mode()));
        p.drawRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    NoteAround(x1, y1, x2, y2);
    QImage* img = Surface();
    if (img && x2 - x1 > 1 && y2 - y1 > 1) {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (pen_.Style() == psClear) {
            p.setPen(Qt::NoPen);
        } else {
            QPen qpen(ToQColor(pen_.Color()));
            qpen.setWidth(pen_.Width() <= 1 ? 0 : pen_.Width());
            p.setPen(qpen);
        }
        if (brush_.Style() == bsSolid)
            p.setBrush(ToQColor(brush_.Color()));
        p.setCompositionMode(CompositionOf(pen_.Mode()));
        // A thin outline covers one pixel more than the rectangle it is
        // given; the right and bottom edges stay outside, as for Rectangle.
        p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    NoteAround(x1, y1, x2, y2);
    QImage* img = Surface();
    const int limit = 1 << 20;
    if (img && x2 - x1 > 1 && y2 - y1 > 1 && pen_.Style() != psClear && x1 > -limit && x2 < limit &&
        y1 > -limit && y2 < limit) {
        // Angles on the screen, counter-clockwise from the positive x axis
        // (y grows downwards), as Qt measures its arcs.
        const double cx = (x1 + x2) / 2.0;
        const double cy = (y1 + y2) / 2.0;
        const double degrees = 180.0 / 3.14159265358979323846;
        const double start = std::atan2(-(y3 - cy), x3 - cx) * degrees;
        const double end = std::atan2(-(y4 - cy), x4 - cx) * degrees;
        double span = end - start;
        const TArcDirection direction = redirect_ ? redirect_->arcDirection_ : arcDirection_;
        if (direction == adCounterClockwise) {
            while (span <= 0.0)
                span += 360.0;
        } else {
            while (span >= 0.0)
                span -= 360.0;
        }
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen qpen(ToQColor(pen_.Color()));
        qpen.setWidth(pen_.Width() <= 1 ? 0 : pen_.Width());
        p.setPen(qpen);
        p.setBrush(Qt::NoBrush);
        p.setCompositionMode(CompositionOf(pen_.Mode()));
        p.drawArc(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), static_cast<int>(std::lround(start * 16.0)),
                  static_cast<int>(std::lround(span * 16.0)));
    }
    Changed();
}

TColor TCanvas::Pixels(int x, int y) const
{
    QImage* img = Surface();
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return clInvalidPixel;
    return FromPixel(reinterpret_cast<const std::uint32_t*>(img->constScanLine(y))[x]);
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    QImage* img = Surface();
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return;
    Row(*img, y)[x] = ToPixel(color);
    Note(x, y, std::int64_t(x) + 1, std::int64_t(y) + 1);
    Changed();
}

const QFont& TCanvas::CurrentFont()
{
    if (qfontRevision_ != font_.Revision()) {
        qfont_ = font_.ToQFont();
        qfontRevision_ = font_.Revision();
    }
    return qfont_;
}

int TCanvas::TextWidth(const String& text)
{
    return QFontMetrics(CurrentFont()).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight(const String& /*text*/)
{
    // The cell height (ascent + descent) is the same for every text.
    return QFontMetrics(CurrentFont()).height();
}

TSize TCanvas::TextExtent(const String& text)
{
    return TSize{TextWidth(text), TextHeight(text)};
}

void TCanvas::DrawText(const TRect* clip, int x, int y, const String& text)
{
    QImage* img = Surface();
    const QString s = QString::fromStdString(text);
    const QFont& font = CurrentFont();
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(s);
    if (img) {
        const bool opaque = brush_.Style() == bsSolid;
        if (font_.Orientation() != 0 && !clip) {
            // Turned text marks no bounds: the whole picture counts as drawn.
            DrawTurnedText(*img, x, y, s, font, width, fm.height(), fm.ascent(), opaque);
            penPos_ = TPoint{x + width, y};
            return;
        }
        if (clip) {
            NoteRect(*clip);
        } else {
            // The cell and the glyphs' ink, which may reach past the cell
            // (overhangs, accents), with a pixel or two of rounding around.
            const QRect ink = s.isEmpty() ? QRect() : fm.boundingRect(s).translated(x, y + fm.ascent());
            const int margin = 2;
            Note(std::int64_t(std::min(x, ink.isNull() ? x : ink.left())) - margin,
                 std::int64_t(std::min(y, ink.isNull() ? y : ink.top())) - margin,
                 std::int64_t(std::max(x + width, ink.isNull() ? x : ink.right() + 1)) + margin,
                 std::int64_t(std::max(y + fm.height(), ink.isNull() ? y : ink.bottom() + 1)) + margin);
        }
        if (opaque) {
            TRect cell = clip ? *clip : TRect{x, y, x + width, y + fm.height()};
            if (clip) {
                cell.Right = std::max(cell.Left, cell.Right);
                cell.Bottom = std::max(cell.Top, cell.Bottom);
            }
            FillRectNoNotify(cell, brush_.Color());
        }
        // Texts far off the surface are not drawn at all: Qt's coordinates
        // must stay small, and nothing of them would show.
        const int limit = 1 << 20;
        if (!s.isEmpty() && x > -limit && x < limit && y > -limit && y < limit) {
            QPainter p(img);
            if (clip)
                p.setClipRect(QRect(clip->Left, clip->Top, clip->Width(), clip->Height()));
            p.setFont(font);
            p.setPen(ToQColor(font_.Color()));
            p.drawText(x, y + fm.ascent(), s);
        }
    }
    penPos_ = TPoint{x + width, y};
}

void TCanvas::DrawTurnedText(QImage& img, int x, int y, const QString& s, const QFont& font, int width, int height,
                             int ascent, bool opaque)
{
    const int limit = 1 << 20;
    if (x <= -limit || x >= limit || y <= -limit || y >= limit)
        return;
    QPainter p(&img);
    p.translate(x, y);
    p.rotate(-font_.Orientation() / 10.0);
    if (opaque)
        p.fillRect(QRect(0, 0, width, height), ToQColor(brush_.Color()));
    if (!s.isEmpty()) {
        p.setFont(font);
        p.setPen(ToQColor(font_.Color()));
        p.drawText(0, ascent, s);
    }
}

void TCanvas::TextOut(int x, int y, const String& text)
{
    DrawText(nullptr, x, y, text);
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const String& text)
{
    DrawText(&r, x, y, text);
    Changed();
}

void TCanvas::Blit(const TRect& destIn, const QImage& srcIn, const TRect& sourceIn)
{
    QImage* img = Surface();
    if (!img || srcIn.isNull())
        return;
    TRect dest = destIn, source = sourceIn;
    const bool mirrorX = (dest.Width() < 0) != (source.Width() < 0);
    const bool mirrorY = (dest.Height() < 0) != (source.Height() < 0);
    if (dest.Width() < 0)
        std::swap(dest.Left, dest.Right);
    if (dest.Height() < 0)
        std::swap(dest.Top, dest.Bottom);
    if (source.Width() < 0)
        std::swap(source.Left, source.Right);
    if (source.Height() < 0)
        std::swap(source.Top, source.Bottom);
    if (dest.Width() == 0 || dest.Height() == 0 || source.Width() == 0 || source.Height() == 0)
        return;

    if (copyMode_ == cmBlackness || copyMode_ == cmWhiteness) {
        FillRectNoNotify(dest, copyMode_ == cmBlackness ? clBlack : clWhite);
        return;
    }

    // Drawing from the surface onto itself, or mirrored: work on a copy of
    // the source part (outside the source image it reads as black).
    QImage piece;
    const QImage* src = &srcIn;
    QRectF srcRect(source.Left, source.Top, source.Width(), source.Height());
    if (&srcIn == img || srcIn.constBits() == img->constBits() || mirrorX || mirrorY) {
        piece = srcIn.copy(QRect(source.Left, source.Top, source.Width(), source.Height()));
        if (mirrorX || mirrorY)
            piece = piece.mirrored(mirrorX, mirrorY);
        src = &piece;
        srcRect = QRectF(0, 0, piece.width(), piece.height());
    }

    // Cut the destination to the surface and the source in proportion, so
    // that far offsets never reach Qt's coordinate arithmetic.
    const int64 cl = std::max<int64>(dest.Left, 0), ct = std::max<int64>(dest.Top, 0);
    const int64 cr = std::min<int64>(dest.Right, img->width()), cb = std::min<int64>(dest.Bottom, img->height());
    if (cl >= cr || ct >= cb)
        return;
    const double sx = srcRect.width() / dest.Width(), sy = srcRect.height() / dest.Height();
    const QRectF clippedSrc(srcRect.left() + (cl - dest.Left) * sx, srcRect.top() + (ct - dest.Top) * sy,
                            (cr - cl) * sx, (cb - ct) * sy);

    QPainter p(img);
    switch (copyMode_) {
    case cmSrcPaint: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case cmSrcAnd: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case cmSrcInvert: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: p.setCompositionMode(QPainter::CompositionMode_Source); break;
    }
    p.drawImage(QRectF(double(cl), double(ct), double(cr - cl), double(cb - ct)), *src, clippedSrc);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* src, const TRect& source)
{
    if (src) {
        if (QImage* s = src->Surface())
            Blit(dest, *s, source);
    }
    NoteRect(dest);
    Changed();
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap)
{
    // A box showing the bitmap's pixels has them there already.
    const QImage* surface = Surface();
    const bool inPlace = bitmap && x == 0 && y == 0 && surface && !bitmap->Empty() &&
                         surface->constBits() == bitmap->Image().constBits();
    if (bitmap && !bitmap->Empty() && !inPlace)
        Blit(Bounds(x, y, bitmap->Width(), bitmap->Height()), bitmap->Image(),
             Rect(0, 0, bitmap->Width(), bitmap->Height()));
    if (bitmap && !inPlace)
        NoteRect(Bounds(x, y, bitmap->Width(), bitmap->Height()));
    else
        Note(0, 0, 0, 0);
    Changed();
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap* bitmap)
{
    if (bitmap && !bitmap->Empty())
        Blit(dest, bitmap->Image(), Rect(0, 0, bitmap->Width(), bitmap->Height()));
    NoteRect(dest);
    Changed();
}

void TCanvas::FillPolygonNoNotify(const TPoint* points, int count, int fillMode, TColor color)
{
    QImage* img = Surface();
    if (!img || !points || count < 3)
        return;
    // Scan-line fill sampling pixel centres: a pixel is inside when its
    // centre is, which leaves the right and bottom edges of a rectangle out.
    struct Edge {
        int64 yTop, yBottom;  // rows yTop .. yBottom-1 are crossed
        long double x0, y0, slope;
        int dir;
    };
    std::vector<Edge> edges;
    edges.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const TPoint a = points[i], b = points[(i + 1) % count];
        if (a.y == b.y)
            continue;
        Edge e;
        e.dir = b.y > a.y ? 1 : -1;
        const TPoint& top = a.y < b.y ? a : b;
        const TPoint& bottom = a.y < b.y ? b : a;
        e.yTop = top.y;
        e.yBottom = bottom.y;
        e.x0 = top.x;
        e.y0 = top.y;
        e.slope = (long double)(int64(bottom.x) - top.x) / (long double)(int64(bottom.y) - top.y);
        edges.push_back(e);
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });

    const std::uint32_t pixel = ToPixel(color);
    std::vector<const Edge*> active;
    std::vector<std::pair<long double, int>> crossings;
    std::size_t next = 0;
    for (int y = 0; y < img->height(); ++y) {
        while (next < edges.size() && edges[next].yTop <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return e->yBottom <= y; });
        if (active.empty()) {
            if (next == edges.size())
                break;
            continue;
        }
        const long double yc = y + 0.5L;
        crossings.clear();
        for (const Edge* e : active)
            crossings.emplace_back(e->x0 + (yc - e->y0) * e->slope, e->dir);
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += fillMode == 1 ? 1 : crossings[k].second;
            const bool inside = fillMode == 1 ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            // Pixels whose centre x + 0.5 lies in [left, right).
            const long double left = std::ceil(crossings[k].first - 0.5L);
            const long double right = std::ceil(crossings[k + 1].first - 0.5L);
            const int x0 = int(std::clamp<long double>(left, -1.0L, img->width() + 1.0L));
            const int x1 = int(std::clamp<long double>(right, -1.0L, img->width() + 1.0L));
            FillSpan(*img, y, x0, x1, pixel);
        }
    }
}

void TCanvas::FillPolygon(const TPoint* points, int count, int fillMode, TColor color)
{
    FillPolygonNoNotify(points, count, fillMode, color);
    Changed();
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(&image_)) {}

TBitmap::~TBitmap()
{
    StopShowing();
}

void TBitmap::SetShownBy(std::function<void()> takeCopy)
{
    if (auto previous = std::exchange(shownBy_, std::move(takeCopy)))
        previous();
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    StopShowing();  // the picture a box shows in place is about to go
    QImage next;
    if (width > 0 && height > 0) {
        if (!memory_budget::Allows(std::size_t(width) * std::size_t(height) * 4))
            throw std::bad_alloc();
        next = QImage(width, height, QImage::Format_RGB32);
        if (next.isNull())
            throw std::bad_alloc();
        next.fill(ToPixel(canvas_->Brush()->Color()));
        const int w = std::min(width, Width()), h = std::min(height, Height());
        for (int y = 0; y < h; ++y)
            std::memcpy(next.scanLine(y), image_.constScanLine(y), std::size_t(w) * 4);
    }
    image_ = std::move(next);
    if (drawn_)
        drawn_->MarkAll();
}

void TBitmap::Assign(const TBitmap* other)
{
    if (!other || other == this)
        return;
    StopShowing();
    image_ = other->image_.copy();
    pixelFormat_ = other->pixelFormat_;
    if (drawn_)
        drawn_->MarkAll();
}

void TBitmap::SaveToFile(const String& path) const
{
    const QImage out = pixelFormat_ == pf24bit ? image_.convertToFormat(QImage::Format_RGB888) : image_;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (out.isNull() || !out.save(&buffer, "BMP"))
        throw EFCreateError("Cannot create file \"" + path + "\"");
    String reason;
    if (!file_rules::WriteFileAtomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), reason))
        throw EFCreateError("Cannot create file \"" + path + "\": " + reason);
}

bool TBitmap::CopyToClipboard() const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image_.isNull() || !image_.save(&buffer, "PNG"))
        return false;
    return SetClipboardFormats({{"image/png", png.toStdString()}});
}

void TBitmap::LoadFromFile(const String& path)
{
    std::string bytes;
    String reason;
    if (!file_rules::ReadWholeFile(path, file_rules::BitmapCap, bytes, reason))
        throw EFOpenError("Cannot open file \"" + path + "\": " + reason);
    QImage loaded;
    if (!loaded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP"))
        throw EInvalidGraphic("Bitmap image is not valid: \"" + path + "\"");
    StopShowing();
    image_ = loaded.convertToFormat(QImage::Format_RGB32);
    if (drawn_)
        drawn_->MarkAll();
}

// ---------------------------------------------------------------- TDrawnArea

namespace {

// The smallest rectangle holding both; an empty one (Left >= Right or
// Top >= Bottom) adds nothing.
TRect Joined(const TRect& a, const TRect& b)
{
    const bool aEmpty = a.Left >= a.Right || a.Top >= a.Bottom, bEmpty = b.Left >= b.Right || b.Top >= b.Bottom;
    if (aEmpty)
        return bEmpty ? TRect{} : b;
    if (bEmpty)
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

}  // namespace

void TDrawnArea::Clear(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (all_ || width != width_ || height != height_)
        unshownAll_ = true;
    else if (any_)
        unshown_ = Joined(unshown_, Bounds());
    width_ = width;
    height_ = height;
    const std::size_t bands = std::size_t((width_ + BandWidth - 1) / BandWidth);
    top_.assign(bands, height_);
    bottom_.assign(bands, 0);
    all_ = false;
    any_ = false;
}

void TDrawnArea::Mark(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    if (all_)
        return;
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width_);
    bottom = std::min<std::int64_t>(bottom, height_);
    if (left >= right || top >= bottom)
        return;
    any_ = true;
    const int first = int(left / BandWidth), last = int((right - 1) / BandWidth);
    for (int band = first; band <= last; ++band) {
        top_[std::size_t(band)] = std::min(top_[std::size_t(band)], int(top));
        bottom_[std::size_t(band)] = std::max(bottom_[std::size_t(band)], int(bottom));
    }
}

void TDrawnArea::MarkSegments(const TPoint* points, int count, int reach)
{
    if (all_ || count < 1 || width_ == 0 || height_ == 0)
        return;
    int band = -1, top = 0, bottom = 0;  // the band gathering, and its rows
    auto flush = [&] {
        if (band < 0)
            return;
        top_[std::size_t(band)] = std::min(top_[std::size_t(band)], top);
        bottom_[std::size_t(band)] = std::max(bottom_[std::size_t(band)], bottom);
        any_ = true;
    };
    // A segment's pixels lie in the box of its end points, widened by the
    // pen's reach around them; one point alone is its own segment.
    for (int i = count > 1 ? 1 : 0; i < count; ++i) {
        const TPoint a = points[i > 0 ? i - 1 : 0], b = points[i];
        const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(std::min(a.x, b.x)) - reach, 0);
        const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(std::max(a.x, b.x)) + 1 + reach, width_);
        const std::int64_t y0 = std::max<std::int64_t>(std::int64_t(std::min(a.y, b.y)) - reach, 0);
        const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(std::max(a.y, b.y)) + 1 + reach, height_);
        if (x0 >= x1 || y0 >= y1)
            continue;
        const int first = int(x0 / BandWidth), last = int((x1 - 1) / BandWidth);
        if (first == last && first == band) {
            top = std::min(top, int(y0));
            bottom = std::max(bottom, int(y1));
            continue;
        }
        flush();
        band = first;
        top = int(y0);
        bottom = int(y1);
        for (int other = first + 1; other <= last; ++other) {
            flush();
            band = other;
        }
    }
    flush();
}

TRect TDrawnArea::Bounds() const
{
    if (all_)
        return TRect{0, 0, width_, height_};
    TRect r{width_, height_, 0, 0};
    for (int band = 0; band < Bands(); ++band) {
        if (Top(band) >= Bottom(band))
            continue;
        r.Left = std::min(r.Left, band * BandWidth);
        r.Right = std::max(r.Right, std::min((band + 1) * BandWidth, width_));
        r.Top = std::min(r.Top, Top(band));
        r.Bottom = std::max(r.Bottom, Bottom(band));
    }
    return r.Left < r.Right ? r : TRect{};
}

TRect TDrawnArea::TakeUnshown()
{
    const TRect changed = unshownAll_ || all_ ? TRect{0, 0, width_, height_} : Joined(unshown_, Bounds());
    unshown_ = TRect{};
    unshownAll_ = false;
    return changed;
}

TDrawnArea* TBitmap::TrackDrawn()
{
    if (!drawn_) {
        drawn_ = std::make_unique<TDrawnArea>();
        canvas_->SetDrawnArea(drawn_.get());
    }
    return drawn_.get();
}
