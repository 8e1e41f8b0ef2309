// The spectrum's other looks: bar graphs of the zoomed modes, the octave-band
// view with its grid, and the waterfall's layers.
#include "mainwindow/SpectrumLevels.h"
#include "mainwindow/ViewWave.h"

#include "engine/Fft.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Math.h"
#include "vcl/Region.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

using spectrum_levels::LevelReader;
using spectrum_levels::Magnitude;
using spectrum_levels::MagnitudeSum;

namespace {

// Bar tops and heights stay far inside the int range, so that a bottom
// edge minus a top never overflows; anything that far out is off the
// picture anyway.
constexpr int PixelLimit = 1 << 24;

int Trunc(extended v)
{
    // The limit of 2^24 leaves ample room: even the difference of two opposite extremes is 2^25,
    // far below the int maximum near 2^31.
    return std::clamp(TruncSat<int>(v), -PixelLimit, PixelLimit);
}

// A vertical line from y0 to y1, y1 included (a pen line leaves its end).
void VerticalTo(TCanvas* canvas, int x, int y0, int y1)
{
    canvas->MoveTo(x, y0);
    // The end is pushed one pixel further in the drawing direction. From 10 to 4 the pen runs to
    // 3, so row 4 is painted; equal ends go one down and still paint a single pixel.
    canvas->LineTo(x, y1 < y0 ? y1 - 1 : y1 + 1);
}

// These modes draw both engines in one picture. Modes 3 and 4, which DrawOctaveBands handles
// apart, show the difference of the two instead.
bool TwoEngineMode(int mode)
{
    return mode == 2 || mode == 5;
}

}  // namespace

// --- waterfall -----------------------------------------------------------------

void ViewWave::UseFullSpectrumWidth()
{
    SetSpectrumWidth(SpectrumBoxSize().cx);
}

// The old picture goes to layerBitmap at an offset and comes back unshifted. Each call moves every
// older trace by one more offset, so a trace's distance from its first place tells its age.
void ViewWave::ShiftLayers()
{
    if (!spectrumBitmap || !layerBitmap)
        return;
    TCanvas* layer = layerBitmap->Canvas();
    // The strip that the shifted copy leaves uncovered would otherwise keep pixels of the previous
    // round.
    FillCanvasRect(layer, Rect(0, 0, layerBitmap->Width(), layerBitmap->Height()), layer->Brush()->Color());
    layer->Draw(layerShiftX, layerShiftY, spectrumBitmap.get());
    spectrumBitmap->Canvas()->Draw(0, 0, layerBitmap.get());
}

void ViewWave::DrawLayeredTrace(TPolyLine& trace, int last)
{
    // Shifting comes first, so that the new trace stands at its true place, in front of the older
    // ones.
    ShiftLayers();
    trace.DrawFilled(spectrumBitmap->Canvas(), last, view.pointsPerPixel);
}

String ViewWave::TimeStepText(int bufferPoints, int samplingRate)
{
    // The cast comes before the multiplication, which keeps a large buffer from overflowing int.
    // For example, 4096 points at 44100 per second give 92.88; a rate of zero or less gives 0.00
    // instead of a division by zero.
    const extended ms = samplingRate > 0 ? extended(bufferPoints) * 1000 / samplingRate : 0;
    return "Time step = " + FloatToStrF(ms, ffFixed, 15, 2) + " mS";
}

void ViewWave::StartBarPicture()
{
    TCanvas* canvas = spectrumBitmap->Canvas();
    // Clearing would wipe out the older layers, so a waterfall only shifts them and gets no fresh
    // grid.
    if (view.waterfall) {
        ShiftLayers();
        return;
    }
    ClearCanvas(canvas);
    DrawSpectrumGrid(canvas, false);
}

// --- bars in dB ------------------------------------------------------------------

int ViewWave::DrawDbBars(TCanvas* canvas, const std::vector<double>& levels, TColor pen, int h)
{
    SetCanvasPen(canvas, pen, psSolid);
    const int p = std::max(view.columnsPerBin, 1);
    const extended k = dbPixelScale;
    // The top is cut to whole dB before scaling, so a fractional dbTop does not move the bars.
    const extended top = extended(Trunc(dbTop)) * k;
    int cursorG = 0;
    int previousG = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // g counts pixels up from the view's top edge, so a visible bar has a negative g and its
        // top lies on row -g. With 3 pixels per dB, a top of 10 and a level of -20.5, g is -61 -
        // 30 = -91, which is row 91.
        const int g = Trunc(extended(Trunc(levels[i] * k)) - top);
        const int x = int(i) * p;
        CanvasLine(canvas, x, h, x, -g);
        if (p > 1) {
            CanvasLine(canvas, x, -g, (int(i) + 1) * p, -g);
            // A lower bar shows where its higher neighbour ends.
            if (i > 0 && g < previousG)
                VerticalTo(canvas, x, h - previousG, -previousG);
        }
        // A bar owns the columns x to x + p - 1, so at most one bar matches. With the cursor
        // outside them all the result stays 0, the top row.
        if (x <= spectrumCursorX && spectrumCursorX < x + p)
            cursorG = g;
        previousG = g;
    }
    return cursorG;
}

void ViewWave::DrawSpectrumBarsDb(Fft* engine)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    // Without an engine last is -1: no level is read and no bar drawn, but the empty picture is
    // still prepared and shown.
    const int last = engine ? SpectrumLastPoint(engine, false) : -1;
    const LevelReader level(engine);
    // The size is held at zero or more before the cast, since a negative int would turn into a
    // huge size_t.
    barLevels.resize(std::size_t(std::max(last + 1, 0)));
    for (int i = 0; i <= last; ++i)
        barLevels[std::size_t(i)] = level(firstBin + i);
    StartBarPicture();
    frame.cursorY = -DrawDbBars(spectrumBitmap->Canvas(), barLevels, penColour2, frame.height);
    frame.timeStep = false;
    ShowSpectrumPicture(frame);
}

void ViewWave::DrawSpectrumBarsDbAB(Fft* a, Fft* b)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    // The range comes from engine a alone, and b is read at the same bins, so the two must have
    // matching bin layouts for the bars to compare like with like.
    const int last = a && b ? SpectrumLastPoint(a, false) : -1;
    const LevelReader levelA(a);
    const LevelReader levelB(b);
    const std::size_t count = std::size_t(std::max(last + 1, 0));
    barLevels.resize(count);
    barLevelsB.resize(count);
    for (int i = 0; i <= last; ++i) {
        barLevels[std::size_t(i)] = levelA(firstBin + i);
        barLevelsB[std::size_t(i)] = levelB(firstBin + i);
    }
    StartBarPicture();
    TCanvas* canvas = spectrumBitmap->Canvas();
    frame.cursorY = -DrawDbBars(canvas, barLevels, colourA, frame.height);
    // B is painted second and covers A where they meet. Its return value is dropped because the
    // cursor follows A.
    DrawDbBars(canvas, barLevelsB, colourB, frame.height);
    frame.timeStep = false;
    ShowSpectrumPicture(frame);
}

// A sign of +1 gives A minus B, -1 gives B minus A. The differences then pass through DrawDbBars
// like ordinary levels, so dbTop and dbPixelScale apply to them as well.
void ViewWave::DrawTransferBarsDb(Fft* a, Fft* b, int sign)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int last = a && b ? SpectrumLastPoint(a, false) : -1;
    const LevelReader levelA(a);
    const LevelReader levelB(b);
    barLevels.resize(std::size_t(std::max(last + 1, 0)));
    for (int i = 0; i <= last; ++i) {
        // The transfer bars move in whole dB.
        const double difference = (levelA(firstBin + i) - levelB(firstBin + i)) * sign;
        // Fractions are cut toward zero: a difference of 6.6 becomes 6 and -6.6 becomes -6 before
        // the offset is added.
        barLevels[std::size_t(i)] = Trunc(Trunc(difference) + transferOffset);
    }
    StartBarPicture();
    frame.cursorY = -DrawDbBars(spectrumBitmap->Canvas(), barLevels, penColour2, frame.height);
    frame.timeStep = false;
    ShowSpectrumPicture(frame);
}

// --- stepped outlines in volts or %fs ---------------------------------------------

namespace {

// Risers and treads of one series of heights (pixels above the bottom).
struct StepOutline {
    TCanvas* canvas;
    int h;
    int p;
    // Starting at 0 makes the first riser begin at the bottom edge.
    int previous = 0;

    // Steps must come in rising order of i, because each riser starts at the height the last call
    // left. With h 200, p 4 and a previous height of 50, step 2 at height 80 draws a riser at
    // column 8 from row 150 to 120, then a tread to column 12.
    void Step(int i, int height)
    {
        const int x = i * p;
        canvas->MoveTo(x, h - previous);
        canvas->LineTo(x, h - height);
        if (p > 1) {
            canvas->MoveTo(x, h - height);
            canvas->LineTo((i + 1) * p, h - height);
        }
        previous = height;
    }
};

}  // namespace

void ViewWave::DrawSpectrumBarsLinear(Fft* engine)
{
    DrawTransferBarsLinear(engine, nullptr, 0);
}

void ViewWave::DrawSpectrumBarsLinearAB(Fft* a, Fft* b)
{
    DrawTransferBarsLinear(a, b, 0);
}

// Sign 0 draws the channel outlines (A alone without b, A and B with it);
// +1 and -1 the transfer function A/B and B/A.
void ViewWave::DrawTransferBarsLinear(Fft* a, Fft* b, int sign)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    const bool transfer = sign != 0;
    const bool both = !transfer && b;
    // A transfer function needs both engines, while the plain outline needs only a. Otherwise last
    // is -1 and the loop draws nothing.
    const int last = a && (b || !transfer) ? SpectrumLastPoint(a, true) : -1;
    extended (*convert)(extended) = view.volts ? ConvertToVolts : ConvertToPercentFullScale;
    const extended offset = view.volts ? voltOffset : percentOffset;
    const extended scale = view.volts ? voltPixelScale : percentPixelScale;
    const int p = std::max(view.columnsPerBin, 1);
    const int q = std::max(view.binsPerColumn, 1);

    // A point's height: the mean of its bins' heights; in the transfer
    // function, the height of the ratio of the summed magnitudes, as the
    // line drawing gives it.
    auto height = [&](const Fft* e, int bin) {
        int sum = 0;
        for (int k = bin; k < bin + q; ++k)
            sum += Trunc((convert(Magnitude(e, k)) + offset) * scale);
        // The heights are cut to whole pixels before averaging, and the division cuts again: 10,
        // 11 and 13 give 34 / 3 = 11.
        return sum / q;
    };
    // Summing before dividing weighs strong bins more than a mean of single ratios would. A silent
    // denominator is replaced by a tiny value, which avoids dividing by zero, and negative heights
    // are held at the bottom edge.
    auto transferHeight = [&](int bin) {
        extended num = MagnitudeSum(sign > 0 ? a : b, bin, q);
        extended den = MagnitudeSum(sign > 0 ? b : a, bin, q);
        if (den == 0.0L)
            den = 0.00001L;
        return std::max(Trunc((convert(num / den) + offset) * scale), 0);
    };

    StartBarPicture();
    TCanvas* canvas = spectrumBitmap->Canvas();
    StepOutline outlineA{canvas, h, p};
    StepOutline outlineB{canvas, h, p};
    int cursorHeight = 0;
    // Point i covers q bins from firstBin + i * q: with firstBin 10 and q 4, point 3 reads bins 22
    // to 25.
    for (int i = 0, bin = firstBin; i <= last; ++i, bin += q) {
        const int ha = transfer ? transferHeight(bin) : height(a, bin);
        // Both outlines share one canvas and take turns at every point, so the pen has to be set
        // again each time.
        SetCanvasPen(canvas, both ? colourA : penColour2, psSolid);
        outlineA.Step(i, ha);
        if (both) {
            SetCanvasPen(canvas, colourB, psSolid);
            outlineB.Step(i, height(b, bin));
        }
        const int x = i * p;
        if (x <= spectrumCursorX && spectrumCursorX < x + p)
            cursorHeight = ha;
    }
    // Heights count up from the bottom but the cursor wants a row, hence the subtraction. A cursor
    // on no point ends at the bottom edge.
    frame.cursorY = h - cursorHeight;
    frame.timeStep = false;
    ShowSpectrumPicture(frame);
}

// --- octave bands ------------------------------------------------------------------

void ViewWave::DrawOctaveGrid(TCanvas* canvas, int s, int n)
{
    if (!canvas)
        return;
    const TSize box = SpectrumBoxSize();
    SetCanvasPen(canvas, gridColour, psSolid);
    const double k = dbPixelScale;
    const double d = dbStep * k;
    // The whole-pixel step serves only the remainder below, which must not divide by zero when the
    // scale is very small. The lines themselves advance by the unrounded d, so no rounding error
    // builds up.
    const int step = Trunc(d);
    // The lines sit on the multiples of the dB step below the top.
    const int phase = step != 0 ? Trunc(dbTop * k) % step : 0;
    double lastDrawn = 0.0;
    for (int i = 0; i <= dbDivisionCount + 1; ++i) {
        const double y = i * d;
        // Lines of a dense scale are thinned: at 3 pixels per step only every second one is drawn,
        // at 6, 12 and so on.
        if (y - lastDrawn > 4.0) {
            const int row = Trunc(y + phase);
            CanvasLine(canvas, 0, row, box.cx, row);
            lastDrawn = y;
        }
    }
    if (n <= 0)
        return;  // no bands, no centres
    s = std::max(s, 1);
    // Many bands get a line at every second or later centre: 30 bands give every second one, 10
    // bands give all.
    const int every = std::max(n / 14, 1);
    for (int j = 0; j < box.cx / s; j += every) {
        // The same centre formula places the filled bars in DrawOctaveBands; changing one without
        // the other would move the lines off the bars.
        const int x = (2 * j * s + s) / 2;
        CanvasLine(canvas, x, 0, x, box.cy);
    }
}

// Band levels are first turned into rows in bandTops and bandTopsB, and then one of three looks is
// drawn from them: stepped lines, a filled waterfall layer, or solid bars.
void ViewWave::DrawOctaveBands(Fft* e1, Fft* e2, const extended* lower, const extended* upper, int n, int first,
                               TColor colour1, TColor colour2)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    // Missing band limits or a missing first engine leave no bands, yet the frame is still cleared
    // or shifted and shown.
    if (!lower || !upper || !e1)
        n = 0;
    n = std::max(n, 0);
    // A band is at least one pixel wide, however many bands share the view.
    const int s = n > 0 ? std::max(spectrumWidth / n, 1) : 1;
    const extended k = dbPixelScale;
    const bool two = TwoEngineMode(channelMode) && e2;
    const bool transfer = (channelMode == 3 || channelMode == 4) && e2;
    // Only the one-engine pictures keep every band on the picture.
    const bool raise = !TwoEngineMode(channelMode) && !transfer;
    auto rowOf = [&](extended level) { return Trunc(level * k - dbTop * k); };
    // A band below the view is lifted onto its last row: with h 200, a value of -350 becomes -199,
    // row 199. Only the drawing uses this; the stored tops stay as computed, and the cursor reads
    // those.
    auto raised = [h](int w) { return std::max(w, 1 - h); };

    bandTops.resize(std::size_t(n));
    bandTopsB.resize(std::size_t(two ? n : 0));
    for (int j = 0; j < n; ++j) {
        const extended l1 = e1->BandLevelDb(first + j, lower, upper);
        int w = 0;
        if (transfer) {
            const extended l2 = e2->BandLevelDb(first + j, lower, upper);
            const extended difference = channelMode == 3 ? l1 - l2 : l2 - l1;
            // Like the transfer bars, the difference moves in whole dB; mode 3 takes the first
            // engine minus the second, mode 4 the reverse.
            w = rowOf(extended(Trunc(difference)));
        } else {
            w = rowOf(l1);
        }
        bandTops[std::size_t(j)] = w;
        if (two)
            bandTopsB[std::size_t(j)] = rowOf(e2->BandLevelDb(first + j, lower, upper));
    }

    TCanvas* canvas = spectrumBitmap->Canvas();
    if (view.waterfall) {
        // The outline below writes 4n + 1 points, so this size always holds it: 13 of 16 for three
        // bands. It must be set before the waterfall branch indexes into it.
        filledPoints.assign(std::size_t(4 * n + 4), TPoint{0, 0});
        ShiftLayers();
    } else {
        ClearCanvas(canvas);
        DrawOctaveGrid(canvas, s, n);
    }
    SetCanvasPen(canvas, penColour2, psSolid);

    // This value stands when the cursor is on no band and puts the cursor row at 10.
    int cursorW = -10;
    if (view.lines && !view.waterfall) {
        auto riserAndTread = [&](const std::vector<int>& tops, int j) {
            const int w = raise ? raised(tops[std::size_t(j)]) : tops[std::size_t(j)];
            if (j == 0) {
                CanvasLine(canvas, 0, -w, s, -w);
                return;
            }
            const int previous = raise ? raised(tops[std::size_t(j) - 1]) : tops[std::size_t(j) - 1];
            // The riser includes both end rows, so it meets the treads on either side without a
            // gap.
            VerticalTo(canvas, j * s, -w, -previous);
            CanvasLine(canvas, j * s, -w, (j + 1) * s, -w);
        };
        for (int j = 0; j < n; ++j) {
            SetCanvasPen(canvas, penColour2, psSolid);
            riserAndTread(bandTops, j);
            if (two) {
                SetCanvasPen(canvas, colourB, psSolid);
                riserAndTread(bandTopsB, j);
            }
            if (j * s <= spectrumCursorX && spectrumCursorX < (j + 1) * s)
                cursorW = bandTops[std::size_t(j)];
        }
    } else if (view.lines && n > 0) {
        // One layer: engine 1's steps as a closed outline, filled black to
        // hide the older layers behind it, then stroked.
        std::vector<TPoint>& pts = filledPoints;
        std::size_t m = 0;
        int previous = raised(bandTops[0]);
        pts[m++] = TPoint{0, -previous};
        pts[m++] = TPoint{s, -previous};
        for (int j = 1; j < n; ++j) {
            const int w = raised(bandTops[std::size_t(j)]);
            // The outline runs up the riser, back and up again. The retraced line encloses no
            // area, so the fill is unaffected.
            pts[m++] = TPoint{j * s, -w};
            pts[m++] = TPoint{j * s, -previous};
            pts[m++] = TPoint{j * s, -w};
            pts[m++] = TPoint{(j + 1) * s, -w};
            previous = w;
        }
        pts[m] = pts[m - 1];
        ++m;
        // The two bottom corners close the shape, so the fill reaches from the steps down to the
        // bottom edge.
        pts[m++] = TPoint{n * s, h};
        pts[m++] = TPoint{0, h};
        HRGN region = CreatePolygonRgn(pts.data(), int(m), ALTERNATE);
        FillRgn(canvas->Handle(), region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The region is a GDI object made anew for each frame and must be released here, or
        // handles would run out. The stock brush needs no release.
        DeleteObject(region);
        SetCanvasPen(canvas, penColour2, psSolid);
        // The steps are stroked again after the fill, which would otherwise cover part of the
        // line.
        previous = raised(bandTops[0]);
        CanvasLine(canvas, 0, -previous, s, -previous);
        for (int j = 1; j < n; ++j) {
            const int w = raised(bandTops[std::size_t(j)]);
            VerticalTo(canvas, j * s, -w, -previous);
            CanvasLine(canvas, j * s, -w, (j + 1) * s, -w);
            previous = w;
            if (j * s <= spectrumCursorX && spectrumCursorX < (j + 1) * s)
                cursorW = bandTops[std::size_t(j)];
        }
        // The loop above starts at band 1, so the first band's cursor test is made separately.
        if (spectrumCursorX >= 0 && spectrumCursorX < s)
            cursorW = bandTops[0];
    } else {
        // Filled bars centred on their bands, a pixel apart. They are filled
        // strip by strip down the picture: a bar is a few pixels wide and
        // hundreds of rows tall, and a strip's rows stay in the cache while
        // every bar is filled into it.
        const int o = (s - 1) / 2;
        // The right edge of a filled rectangle is exclusive, so a band of one or two pixels would
        // get an empty bar without the 1. At s 7 the bar covers columns 0 to 5 and the next starts
        // at 7.
        const int t = o == 0 ? 1 : o;
        constexpr int Strip = 16;
        for (int y0 = 0; y0 < h; y0 += Strip) {
            const int y1 = std::min(y0 + Strip, h);
            for (int j = 0; j < n; ++j) {
                const int c = (2 * j * s + s) / 2;
                // The bar's top is clipped to the strip. A top at row 40 skips the strips from 0
                // and 16, fills rows 40 to 47 in the third, and fills the later ones whole.
                const int top1 = std::max(-bandTops[std::size_t(j)], y0);
                if (top1 < y1)
                    FillCanvasRect(canvas, Rect(c - o, top1, c + t, y1), colour1);
                if (!two)
                    continue;
                // The second engine's bar uses the same columns and is painted later, so it hides
                // the first from its own top downward.
                const int top2 = std::max(-bandTopsB[std::size_t(j)], y0);
                if (top2 < y1)
                    FillCanvasRect(canvas, Rect(c - o, top2, c + t, y1), colour2);
            }
        }
        for (int j = 0; j < n; ++j) {
            const int c = (2 * j * s + s) / 2;
            // The test uses the bar's painted columns, so a cursor in the gap between two bars
            // finds no band.
            if (c - o <= spectrumCursorX && spectrumCursorX < c + t)
                cursorW = bandTops[std::size_t(j)];
        }
    }
    filledPoints.clear();
    filledPoints.shrink_to_fit();

    frame.cursorY = -cursorW;
    ShowSpectrumPicture(frame);
}
