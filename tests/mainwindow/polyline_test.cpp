// Trace drawing: the column reductions, the three drawing modes and the
// filled drawing, checked pixel by pixel on small surfaces.
#include "mainwindow/PolyLine.h"

#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr TColor kBack = clWhite;
constexpr TColor kInk = clRed;
constexpr int kFar = 1000000000;

using Pixels = std::set<std::pair<int, int>>;
using Points = std::vector<TPoint>;

// A surface cleared to kBack with a canvas on it.
struct Surface {
    QImage image;
    TCanvas canvas;
    Surface(int w, int h) : image(w, h, QImage::Format_RGB32), canvas(&image) { image.fill(ToPixel(kBack)); }
    TColor At(int x, int y) const { return FromPixel(image.pixel(x, y)); }
    Pixels Painted(TColor c) const
    {
        Pixels s;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y) == c)
                    s.insert({x, y});
        return s;
    }
};

// A trace of exactly the given points (capacity = their number).
struct Trace {
    TPolyLine line;
    explicit Trace(const Points& pts) : line(std::int32_t(pts.size()))
    {
        for (std::size_t i = 0; i < pts.size(); ++i)
            line.points[i] = pts[i];
    }
    int Last() const { return line.count - 1; }
    Points Reduced(int last) const { return Points(line.reduced.get(), line.reduced.get() + last + 1); }
};

// What a plain polyline through the points paints on a w x h surface.
Pixels PolylinePixels(const Points& pts, int w, int h)
{
    Surface s(w, h);
    s.canvas.Pen()->SetColor(kInk);
    s.canvas.Polyline(pts.data(), int(pts.size()));
    return s.Painted(kInk);
}

}  // namespace

TEST(PolyLine, ReductionsGroupConsecutivePointsOfOneColumn)
{
    constexpr int kSentinelX = -99999999;
    struct Case {
        const char* what;
        Points in;
        int last;
        Points peak, minMax;
    };
    const Case cases[] = {
        {"empty trace", {{0, 5}}, -1, {}, {}},
        {"one point per column", {{0, 5}, {1, 6}, {2, 3}}, 2, {{0, 5}, {1, 6}, {2, 3}}, {{0, 5}, {1, 6}, {2, 3}}},
        {"column 50, 10, 80, 30", {{4, 50}, {4, 10}, {4, 80}, {4, 30}}, 3, {{4, 10}}, {{4, 10}, {4, 80}}},
        {"second point below the first", {{3, 20}, {3, 40}}, 1, {{3, 20}}, {{3, 20}, {3, 40}}},
        {"second point above the first", {{3, 40}, {3, 20}}, 1, {{3, 20}}, {{3, 20}, {3, 40}}},
        {"the last point takes part", {{0, 5}, {0, 6}, {0, 1}}, 2, {{0, 1}}, {{0, 1}, {0, 6}}},
        {"points after the last are left out", {{0, 5}, {0, 6}, {0, 1}}, 1, {{0, 5}}, {{0, 5}, {0, 6}}},
        {"a column opens at each change of x",
         {{0, 5}, {1, 5}, {0, 2}},
         2,
         {{0, 5}, {1, 5}, {0, 2}},
         {{0, 5}, {1, 5}, {0, 2}}},
        {"mixed columns",
         {{0, 10}, {0, 20}, {0, 5}, {1, 7}, {2, 9}, {2, 1}, {2, 4}},
         6,
         {{0, 5}, {1, 7}, {2, 1}},
         {{0, 5}, {0, 20}, {1, 7}, {2, 1}, {2, 9}}},
        {"a first point at the sentinel x still opens a column",
         {{kSentinelX, 7}, {kSentinelX, 3}, {0, 4}},
         2,
         {{kSentinelX, 3}, {0, 4}},
         {{kSentinelX, 3}, {kSentinelX, 7}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace t(c.in);
        const int k = t.line.ReducePeak(c.last);
        EXPECT_EQ(k, int(c.peak.size()) - 1);
        EXPECT_EQ(t.Reduced(k), c.peak);
        const int m = t.line.ReduceMinMax(c.last);
        EXPECT_EQ(m, int(c.minMax.size()) - 1);
        EXPECT_EQ(t.Reduced(m), c.minMax);
    }
}

TEST(PolyLine, FullModeIsAPlainPolylineInASolidPenOfTheColour)
{
    // A zigzag with several points per column, drawn over a dotted pen of
    // width 1: the trace must come out solid and whole.
    Points pts;
    for (int i = 0; i < 40; ++i)
        pts.push_back({i / 3, 2 + (i * 7) % 11});
    Trace t(pts);
    Surface s(16, 16);
    s.canvas.Pen()->SetStyle(psDot);
    s.canvas.Pen()->SetColor(clBlue);
    EXPECT_EQ(t.line.Draw(&s.canvas, t.Last(), TPolyLine::ModeFull, kInk), t.Last());
    EXPECT_EQ(s.canvas.Pen()->Color(), kInk);
    EXPECT_EQ(s.canvas.Pen()->Style(), psSolid);
    EXPECT_EQ(s.Painted(kInk), PolylinePixels(pts, 16, 16));
}

TEST(PolyLine, SingleModeJoinsTheUppermostPointOfEachColumn)
{
    // Uppermost points all on row 3: one horizontal line, end point unpainted.
    Trace t({{0, 5}, {0, 3}, {0, 8}, {1, 9}, {1, 3}, {2, 6}, {2, 3}, {3, 3}});
    Surface s(6, 10);
    EXPECT_EQ(t.line.Draw(&s.canvas, t.Last(), TPolyLine::ModeSingle, kInk), 3);
    EXPECT_EQ(s.Painted(kInk), (Pixels{{0, 3}, {1, 3}, {2, 3}}));
}

TEST(PolyLine, MinMaxModeStrokesEachColumnDownAndJoinsTheNextColumnsTop)
{
    // Column 1 spans rows 2..6, column 2 rows 5..7: a stroke down column 1,
    // its lowest pixel joined to the top of column 2, whose stroke ends one
    // pixel short of its lowest point (the polyline's end).
    Trace t({{1, 6}, {1, 2}, {1, 4}, {2, 5}, {2, 7}});
    Surface s(4, 10);
    EXPECT_EQ(t.line.Draw(&s.canvas, t.Last(), TPolyLine::ModeMinMax, kInk), 3);
    EXPECT_EQ(s.Painted(kInk), (Pixels{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 5}, {2, 6}}));
}

TEST(PolyLine, OnePointPerColumnDrawsTheSamePictureInEveryMode)
{
    Points pts;
    for (int x = 0; x < 24; ++x)
        pts.push_back({x, 8 + ((x * 5) % 9) - 4});
    const Pixels expected = PolylinePixels(pts, 24, 16);
    ASSERT_FALSE(expected.empty());
    for (int mode : {TPolyLine::ModeFull, TPolyLine::ModeSingle, TPolyLine::ModeMinMax}) {
        SCOPED_TRACE(mode);
        Trace t(pts);
        Surface s(24, 16);
        EXPECT_EQ(t.line.Draw(&s.canvas, t.Last(), mode, kInk), t.Last());
        EXPECT_EQ(s.Painted(kInk), expected);
    }
}

TEST(PolyLine, UnknownModeSetsThePenAndDrawsNothing)
{
    for (int mode : {-1, 3, 99}) {
        SCOPED_TRACE(mode);
        Trace t({{0, 0}, {5, 5}});
        Surface s(8, 8);
        EXPECT_EQ(t.line.Draw(&s.canvas, t.Last(), mode, kInk), -1);
        EXPECT_EQ(s.canvas.Pen()->Color(), kInk);
        EXPECT_TRUE(s.Painted(kInk).empty());
    }
}

TEST(PolyLine, EmptyAndOnePointTracesDrawNothing)
{
    // A polyline leaves its last point unpainted, so a single point (or a
    // single one-point column) shows nothing; a column of two points still
    // draws its stroke in MinMax.
    struct Case {
        const char* what;
        Points pts;
        int last;
        int mode;
        int drawn;
        int paintedPixels;
    };
    const Case cases[] = {
        {"empty, full", {{2, 2}}, -1, TPolyLine::ModeFull, -1, 0},
        {"empty, single", {{2, 2}}, -1, TPolyLine::ModeSingle, -1, 0},
        {"empty, minmax", {{2, 2}}, -1, TPolyLine::ModeMinMax, -1, 0},
        {"below empty, full", {{2, 2}}, -7, TPolyLine::ModeFull, -1, 0},
        {"one point, full", {{2, 2}}, 0, TPolyLine::ModeFull, 0, 0},
        {"one point, single", {{2, 2}}, 0, TPolyLine::ModeSingle, 0, 0},
        {"one point, minmax", {{2, 2}}, 0, TPolyLine::ModeMinMax, 0, 0},
        {"one column, single", {{2, 1}, {2, 5}}, 1, TPolyLine::ModeSingle, 0, 0},
        {"one column, minmax", {{2, 1}, {2, 5}}, 1, TPolyLine::ModeMinMax, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace t(c.pts);
        Surface s(8, 8);
        EXPECT_EQ(t.line.Draw(&s.canvas, c.last, c.mode, kInk), c.drawn);
        EXPECT_EQ(int(s.Painted(kInk).size()), c.paintedPixels);
    }
    Trace t({{2, 2}});
    Surface s(8, 8);
    t.line.baseline = 8;
    EXPECT_EQ(t.line.DrawFilled(&s.canvas, -1), -1);
    EXPECT_TRUE(s.Painted(clBlack).empty());
}

TEST(PolyLine, CapacityIsFixedAndAccessOutsideItIsHarmless)
{
    TPolyLine line(4);
    EXPECT_EQ(line.count, 4);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(line.points[std::size_t(i)], (TPoint{99, 99999})) << i;

    // Readers indexing by cursor position may step outside the trace.
    for (int i : {-1, 4, 1000}) {
        EXPECT_EQ(line.Point(i), (TPoint{0, 0})) << i;
        EXPECT_EQ(line.Value(i), -999.0) << i;
        line.SetPoint(i, 1, 1);
        line.SetValue(i, 5.0);
    }
    EXPECT_EQ(line.points[4], (TPoint{99, 99999}));
    line.SetPoint(3, 7, 8);
    line.SetValue(3, 2.5);
    EXPECT_EQ(line.Point(3), (TPoint{7, 8}));
    EXPECT_EQ(line.Value(3), 2.5);

    // A last index past the capacity uses the points that exist and no more.
    const Points pts{{0, 1}, {3, 1}, {3, 6}, {6, 6}};
    for (std::size_t i = 0; i < pts.size(); ++i)
        line.points[i] = pts[i];
    line.points[4] = TPoint{0, 0};  // a spare entry: must never be drawn
    for (int mode : {TPolyLine::ModeFull, TPolyLine::ModeSingle, TPolyLine::ModeMinMax}) {
        SCOPED_TRACE(mode);
        Surface s(8, 8);
        EXPECT_LE(line.Draw(&s.canvas, 1000, mode, kInk), 3);
        // The trace ends at (6, 6), which stays unpainted unless the drawing
        // went on to the spare entry.
        EXPECT_EQ(s.At(6, 6), kBack);
    }
    Surface full(8, 8);
    line.Draw(&full.canvas, 1000, TPolyLine::ModeFull, kInk);
    EXPECT_EQ(full.Painted(kInk), PolylinePixels(pts, 8, 8));
    Surface filled(8, 8);
    line.baseline = 8;
    EXPECT_EQ(line.DrawFilled(&filled.canvas, 1000), 2);

    // A negative capacity is an empty trace.
    TPolyLine none(-5);
    EXPECT_EQ(none.count, 0);
    Surface s(8, 8);
    EXPECT_EQ(none.Draw(&s.canvas, 3, TPolyLine::ModeFull, kInk), -1);
    EXPECT_EQ(none.ReduceMinMax(3), -1);
    EXPECT_EQ(none.DrawFilled(&s.canvas, 3), -1);
    EXPECT_EQ(none.Value(0), -999.0);
}

TEST(PolyLine, PointsFarOutsideTheSurfaceDrawTheirVisiblePart)
{
    // Column 3 reaches a billion pixels above and below the picture: MinMax
    // strokes the whole visible column; a horizontal run from far left to
    // far right covers the whole row.
    Trace column({{0, 4}, {3, -kFar}, {3, kFar}, {3, 4}, {7, 4}});
    Surface s(8, 8);
    EXPECT_EQ(column.line.Draw(&s.canvas, column.Last(), TPolyLine::ModeMinMax, kInk), 3);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(s.At(3, y), kInk) << y;
    EXPECT_EQ(s.Painted(kInk), PolylinePixels({{0, 4}, {3, -kFar}, {3, kFar}, {7, 4}}, 8, 8));

    // Runs from far left to far right: the whole row in Full and Single;
    // MinMax joins the bottom of the left column to the top of the right
    // one, a shallow line across the middle, exactly what the canvas draws.
    const Points row{{-kFar, 6}, {-kFar, 2}, {kFar, 2}, {kFar, 6}};
    struct Case {
        int mode;
        Points reduced;
    };
    const Case cases[] = {
        {TPolyLine::ModeFull, row},
        {TPolyLine::ModeSingle, {{-kFar, 2}, {kFar, 2}}},
        {TPolyLine::ModeMinMax, {{-kFar, 2}, {-kFar, 6}, {kFar, 2}, {kFar, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Trace t(row);
        Surface r(8, 8);
        t.line.Draw(&r.canvas, t.Last(), c.mode, kInk);
        const Pixels painted = r.Painted(kInk);
        EXPECT_EQ(painted, PolylinePixels(c.reduced, 8, 8));
        EXPECT_EQ(painted.size(), 8u);
        if (c.mode != TPolyLine::ModeMinMax) {
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(r.At(x, 2), kInk) << x;
        }
    }

    // Filled far outside: the area under the line down to the baseline.
    Trace wide({{-kFar, 3}, {kFar, 3}});
    wide.line.baseline = 6;
    Surface f(8, 8);
    f.canvas.Pen()->SetColor(kInk);
    wide.line.DrawFilled(&f.canvas, wide.Last());
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(f.At(x, 2), kBack) << x;
        EXPECT_EQ(f.At(x, 3), kInk) << x;
        EXPECT_EQ(f.At(x, 4), clBlack) << x;
        EXPECT_EQ(f.At(x, 5), clBlack) << x;
        EXPECT_EQ(f.At(x, 6), kBack) << x;
    }
}

TEST(PolyLine, FilledDrawingBlacksOutTheAreaUnderTheLine)
{
    // A flat line at row 3 over baseline 8: rows 4..7 black and row 3 the
    // outline, both leaving out the right edge (column 7), rows 0..2 kept.
    Trace flat({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}});
    flat.line.baseline = 8;
    Surface s(8, 8);
    s.canvas.Pen()->SetColor(kInk);
    EXPECT_EQ(flat.line.DrawFilled(&s.canvas, flat.Last()), 7);
    Pixels black, outline;
    for (int x = 0; x < 7; ++x) {
        outline.insert({x, 3});
        for (int y = 4; y < 8; ++y)
            black.insert({x, y});
    }
    EXPECT_EQ(s.Painted(clBlack), black);
    EXPECT_EQ(s.Painted(kInk), outline);
    EXPECT_EQ(s.canvas.Pen()->Color(), kInk);  // the caller's pen, untouched

    // A wavy trace with several points per column: the fill follows the
    // uppermost point of each column. Every pixel clear of the line above
    // it stays, every pixel clear of it below down to the baseline is black.
    Points pts;
    const int tops[] = {6, 4, 4, 9, 10, 7, 3, 3, 5, 8, 8, 6};
    for (int x = 0; x < 12; ++x) {
        pts.push_back({x, tops[x] + 3});
        pts.push_back({x, tops[x]});
        pts.push_back({x, tops[x] + 1});
    }
    Trace wave(pts);
    wave.line.baseline = 14;
    Surface w(12, 16);
    w.canvas.Pen()->SetColor(kInk);
    EXPECT_EQ(wave.line.DrawFilled(&w.canvas, wave.Last()), 11);
    // The outline of a column runs between its neighbours' tops.
    for (int x = 1; x + 1 < 12; ++x) {
        const int high = std::min({tops[x - 1], tops[x], tops[x + 1]});
        const int low = std::max({tops[x - 1], tops[x], tops[x + 1]});
        for (int y = 0; y < high; ++y)
            EXPECT_EQ(w.At(x, y), kBack) << x << "," << y;
        for (int y = low + 1; y < 14; ++y)
            EXPECT_EQ(w.At(x, y), clBlack) << x << "," << y;
        for (int y = 14; y < 16; ++y)
            EXPECT_EQ(w.At(x, y), kBack) << x << "," << y;
    }

    // The filled drawing always reduces to the uppermost points: passing
    // another mode changes nothing.
    for (int mode : {TPolyLine::ModeSingle, TPolyLine::ModeMinMax, 7}) {
        SCOPED_TRACE(mode);
        Surface again(12, 16);
        again.canvas.Pen()->SetColor(kInk);
        EXPECT_EQ(wave.line.DrawFilled(&again.canvas, wave.Last(), mode), 11);
        EXPECT_EQ(again.image, w.image);
    }
}

TEST(PolyLine, FilledLineOnTheBaselineLeavesOnlyTheOutline)
{
    Trace t({{0, 8}, {4, 8}, {9, 8}});
    t.line.baseline = 8;
    Surface s(10, 10);
    s.canvas.Pen()->SetColor(kInk);
    t.line.DrawFilled(&s.canvas, t.Last());
    EXPECT_TRUE(s.Painted(clBlack).empty());
    Pixels row;
    for (int x = 0; x < 9; ++x)
        row.insert({x, 8});
    EXPECT_EQ(s.Painted(kInk), row);
}

TEST(PolyLine, FilledDrawingGoesToTheDeviceContextTheCanvasDrawsOn)
{
    // A canvas redirected to another surface fills and strokes there.
    Surface target(8, 8);
    QImage own(8, 8, QImage::Format_RGB32);
    own.fill(ToPixel(kBack));
    TCanvas canvas(&own);
    canvas.SetHandle(&target.canvas);
    canvas.Pen()->SetColor(kInk);
    Trace t({{0, 2}, {7, 2}});
    t.line.baseline = 8;
    t.line.DrawFilled(&canvas, t.Last());
    EXPECT_FALSE(target.Painted(clBlack).empty());
    EXPECT_FALSE(target.Painted(kInk).empty());
    EXPECT_EQ(FromPixel(own.pixel(3, 5)), kBack);
}

// A dense trace is painted in runs of rows per column rather than segment by
// segment; the pixels must be exactly those of its segments drawn one at a
// time. Pseudo-random traces of every kind a view draws: many points per
// column (a spectrum), columns left behind and visited again, steps of
// several columns, points far off the surface, and a column whose strokes
// do not touch.
TEST(PolyLine, DenseTracesPaintExactlyTheirSegments)
{
    constexpr int kW = 96, kH = 64;
    struct Case {
        const char* name;
        int points;
        int xStepMax;   // x advances 0 .. xStepMax - 1 per point
        int backEvery;  // every so many points x steps back (0: never)
        int yRange;     // y drawn from -yRange/4 .. yRange*3/4
        int farEvery;   // every so many points one lies far off (0: never)
    };
    const Case cases[] = {
        {"spectrum: dozens of points per column", 3000, 2, 0, kH, 0},
        {"noisy trace off the top and bottom", 2000, 2, 0, 3 * kH, 0},
        {"sparse steps of several columns", 200, 6, 0, kH, 0},
        {"columns visited again", 1500, 2, 7, kH, 0},
        {"far points every so often", 1500, 2, 0, kH, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % unsigned(n));
        };
        Points pts;
        int x = -3;
        for (int i = 0; i < c.points; ++i) {
            if (c.backEvery && i % c.backEvery == c.backEvery - 1)
                x -= next(4);
            else
                x += next(c.xStepMax);
            int y = next(c.yRange) - c.yRange / 4;
            if (c.farEvery && i % c.farEvery == 0)
                y = next(2) ? kFar : -kFar;
            pts.push_back(TPoint{x % (kW + 8), y});
        }
        // Two rows far apart in one column: two runs that do not touch.
        pts.push_back(TPoint{10, 2});
        pts.push_back(TPoint{10, 5});
        pts.push_back(TPoint{11, 50});
        pts.push_back(TPoint{10, 55});
        pts.push_back(TPoint{10, 60});

        Surface segments(kW, kH);
        segments.canvas.Pen()->SetColor(kInk);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            segments.canvas.MoveTo(pts[i - 1].x, pts[i - 1].y);
            segments.canvas.LineTo(pts[i].x, pts[i].y);
        }
        const Pixels expected = segments.Painted(kInk);
        ASSERT_GT(expected.size(), 200u);
        EXPECT_EQ(PolylinePixels(pts, kW, kH), expected);
    }
}
