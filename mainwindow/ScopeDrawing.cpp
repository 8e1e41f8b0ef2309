// The oscilloscope picture: graticule, Y-t and XY traces, trigger search,
// zero-crossing estimate, the two-point ruler readout and the full D/A
// hand-off. Every float-to-pixel conversion here truncates toward zero.
#include "mainwindow/ViewWave.h"

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/Truncation.h"
#include "mainwindow/DAprecompute.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// The worker of a channel (0 A, 1 B); null before the main window made them.
TDAprecompute* Worker(int channel)
{
    return channel == 0 ? PreTaskA : PreTaskB;
}

// The time factor as the drawings use it: 0 never reaches them from the
// controls, but counts as 1 if it does.
int TimeFactor(int t)
{
    return t == 0 ? 1 : t;
}

// Per point of the traces: the truncation without the x87 mode switch.
std::int32_t Trunc(extended v)
{
    return TruncSatInt32(v);
}

}  // namespace

// The counter starts at 1 and hands out each number once. Relaxed ordering is enough because only
// uniqueness matters; no other data is published through it.
std::uint64_t ViewWave::NextDaSerial()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A view does not record here which channel it asked for a table, so the workers of both channels
// are told to abandon its serial.
ViewWave::DaOwner::~DaOwner()
{
    for (int channel = 0; channel < 2; ++channel)
        if (TDAprecompute* worker = Worker(channel))
            worker->Abandon(serial);
}

// --- what the scope drawings read of the windows around them -----------------

void ViewWave::RefreshScopeInputs()
{
    // Without a main window the previous snapshot stays in force, so the drawings go on with the
    // values last read.
    if (!Form1)
        return;
    // The helpers below read this copy instead of the controls. A setting they need must be added
    // here and refreshed before the trace is computed.
    ScopeInputs& in = scopeInputs;
    in.samplingRate = Form1->SamplingRate;
    in.timeFactorA = Form1->TimeDivisionA;
    in.timeFactorB = Form1->TimeDivisionB;
    in.triggerA = Form1->CheckBox5->Checked();
    in.triggerB = Form1->CheckBox6->Checked();
    // The settings window's box decides as soon as that window exists; the main window's own box
    // is only the fallback.
    in.triggerLeft = Setting ? Setting->TrigLwR->Checked() : Form1->TrigLwR->Checked();
    // The labels follow the boxes too: the main window's flags start as
    // "A on, B off" while both boxes start clear, and a configuration that
    // leaves a box clear runs no handler to correct them.
    in.labelDaA = Form1->FullDaA && Form1->DAchA->Checked();
    in.labelDaB = Form1->FullDaB && Form1->DAchB->Checked();
    in.pointsPerPixel = Form1->ScopePointsPerPixel;
    in.captureDrawing = Form1->ScopeCaptureDrawing;
    in.captureText = Form1->ScopeCaptureText;
    in.zeroCrossingA = Form1->ValuesShownA;
    in.zeroCrossingB = Form1->ValuesShownB;
    in.percent = Setting && Setting->YaxisScope->ItemIndex() == 1;
    in.voltsPerPixelA = Form1->ScopeVoltsPerPixelA;
    in.voltsPerPixelB = Form1->ScopeVoltsPerPixelB;
    in.voltDecimals = Form1->VoltDecimals;
    // This flag gates the ruler readout, the request for a D/A table and the interpolation, so a
    // stopped scope redraws without any of the three.
    in.captureRunning = Form1->CaptureThread != nullptr;
    // The ruler is measured against the panel of the detached window only if the option is ticked
    // and that window exists; otherwise the main panel counts.
    const bool detached = Setting && Setting->CheckBox10->Checked() && WScope;
    in.rulerView = detached ? WScope->Panel1 : Form1->Panel1;
    in.maxSampleValue = MaxSampleValue;
}

// --- graticule ---------------------------------------------------------------

void ViewWave::DrawScopeGraticule()
{
    // Draws over whatever the bitmap holds and does not clear it. PaintScopeGraticule clears
    // first, while DrawScopeBOnly relies on the clearing done when B was prepared.
    TCanvas* canvas = scopeBitmap->Canvas();
    SetScopePen(gridColour, psSolid);
    const int boxHeight = ScopeBoxSize().cy;
    const std::int32_t middle = (boxHeight - 1) >> 1;
    // Lines run from the middle outwards, two more on each side than half the divisions: with 8
    // divisions i goes from 0 to 6. This keeps a line on the zero level whatever the height.
    const int rows = (divisionsY >> 1) + 2;
    for (int i = 0; i <= rows; ++i) {
        for (int sign : {1, -1}) {
            const int y = middle + sign * i * pixelsPerDivisionY;
            CanvasLine(canvas, 0, y, scopeWidth, y);
            for (std::int32_t m : minorTicksY)
                CanvasLine(canvas, centreX - 3, y + m, centreX + 4, y + m);
        }
    }
    for (int i = 0; i <= divisionsX; ++i) {
        const int x = i * pixelsPerDivisionX;
        // The left edge gets no line of its own, but i = 0 still has to pass through the loop for
        // the minor ticks of the first division.
        if (i > 0)
            CanvasLine(canvas, x, 0, x, scopeHeight);
        for (std::int32_t m : minorTicksX)
            CanvasLine(canvas, x + m, middle - 3, x + m, middle + 4);
    }
}

// Lays down a fresh background and graticule, from the cache when possible. Either way the
// previous picture is wiped, so it has to run before anything else is drawn.
void ViewWave::PaintScopeGraticule()
{
    const TSize box = ScopeBoxSize();
    QImage* target = scopeBitmap->Canvas()->Target();
    // A bitmap larger than the box keeps its picture outside the box: only
    // a bitmap of the box's size is a whole cached picture.
    if (!target || target->width() != box.cx || target->height() != box.cy) {
        ClearScopeBitmap();
        DrawScopeGraticule();
        return;
    }
    // The key holds each value the graticule drawing reads. A new input to DrawScopeGraticule must
    // be added here too, or a cached picture with the old value would be shown.
    GraticuleCache::Key key = {double(box.cx),
                               double(box.cy),
                               double(DisplayColors[dcBackground]),
                               double(gridColour),
                               double(scopeWidth),
                               double(scopeHeight),
                               double(divisionsX),
                               double(divisionsY),
                               double(pixelsPerDivisionX),
                               double(pixelsPerDivisionY),
                               double(centreX)};
    for (std::int32_t m : minorTicksX)
        key.push_back(m);
    for (std::int32_t m : minorTicksY)
        key.push_back(m);
    // The lambda draws the picture when the cache has none for this key. After a plain copy
    // DrawScopeGraticule has not run, so the pen it would have left must be set by hand.
    const bool copied = scopeGraticule.Paint(
        *target, std::move(key),
        [this] {
            ClearScopeBitmap();
            DrawScopeGraticule();
        },
        scopeBitmap->TrackDrawn());
    if (copied)
        SetScopePen(gridColour, psSolid);  // as the grid leaves it
}

// --- one channel's trace -------------------------------------------------------

namespace {

// The first index (1 .. length/4 - 1) where the block enters the trigger
// window on the chosen slope; 0 when that happens only later or never.
std::int32_t TriggerOffset(const std::int32_t* v, std::int32_t length, std::int32_t level, std::int32_t window,
                           bool rising)
{
    // Only the first quarter is searched, so a shift leaves most of the block to draw: a block of
    // 4096 is tested at indices 1 to 1023.
    const std::int32_t quarter = length / 4;
    // A crossing past the first quarter is ignored anyway: stop there.
    for (std::int32_t i = 1; i < quarter; ++i) {
        // 64-bit arithmetic keeps level plus or minus window from overflowing. With level 100 and
        // window 20, a rise from 95 to 110 triggers, but a jump from 95 to 130 passes over the
        // window and does not.
        const std::int64_t x = v[i];
        if (rising) {
            if (x >= level && x <= std::int64_t(level) + window && v[i] > v[i - 1])
                return i;
        } else {
            if (x >= std::int64_t(level) - window && x <= level && v[i - 1] > v[i])
                return i;
        }
    }
    // Zero doubles as "not found": the caller adds it to the position, so the picture then starts
    // unshifted.
    return 0;
}

}  // namespace

// Averages the distance between rising zero crossings. Crossings at 10, 110 and 210 give two
// intervals with a sum of 200, hence a period of 100 samples and 441 Hz at a rate of 44100.
void ViewWave::ZeroCrossingEstimate(const Fft* engine, extended& frequency, extended& deviation) const
{
    frequency = 0;
    const std::int32_t* v = engine->IntBlock;
    const std::int32_t length = engine->FrameLength;
    std::int32_t previous = 0;  // 0: no crossing recorded yet
    std::int32_t previousInterval = 0;
    std::int64_t count = 0;
    extended sum = 0;
    extended jitterSum = 0;
    for (std::int32_t i = 0; i < length - 1; ++i) {
        const std::int32_t a = v[i];
        const std::int32_t b = v[i + 1];
        // The pairs -5 to 3, -5 to 0 and 0 to 3 all count as rising crossings; a flat 0 to 0 does
        // not, because a must be below b.
        if (!(a < b && ((a <= 0 && 0 < b) || (a < 0 && 0 <= b))))
            continue;
        // A passage through an exact zero counts once: at the pair that
        // arrived on the zero.
        if (i > 0 && v[i - 1] < 0 && a == 0 && b > 0)
            continue;
        // The first crossing only opens the first interval; there is nothing to measure yet.
        if (previous == 0) {
            previous = i;
            continue;
        }
        const std::int32_t d = i - previous;
        sum += d;
        // The first three intervals add no jitter, which is why the divisor below is count - 3:
        // five intervals contribute two differences.
        if (count > 2)
            jitterSum += std::abs(d - previousInterval);
        previousInterval = d;
        ++count;
        previous = i;
    }
    // No interval would divide by zero in the period and exactly three would do so in the jitter
    // mean; in both cases the frequency stays at 0.
    if (sum > 0 && count != 3 && count != 0) {
        const extended jitter = jitterSum / extended(count - 3);
        const extended period = sum / extended(count);
        const extended fs = scopeInputs.samplingRate;
        frequency = fs / period;
        deviation = frequency - fs / (period + jitter / extended(count));
    }
}

// Turns one block into the channel's polyline and returns its last index, -1 when no point fits.
// The order matters: the zero crossings are taken before the D/A step overwrites samples in the
// block, and the trigger search comes after it so that it sees the interpolated samples. B has to
// be computed before A when A follows B's trigger.
int ViewWave::ComputeScopeTrace(int channel, Fft* engine, int position, int timeFactor)
{
    const bool isA = channel == 0;
    TPolyLine& trace = isA ? scopeTraceA : scopeTraceB;
    const TSize box = ScopeBoxSize();
    scopeBitmap->SetSize(box.cx, box.cy);
    const std::int32_t verticalPosition = isA ? verticalPositionA : verticalPositionB;
    // The baseline is in half pixels, as mapY halves it again. A box 201 high at position 0 gives
    // 200, so a zero sample lands on y = 100, the middle line of the graticule; position 20 moves
    // it down to 110.
    scopeBaseline = box.cy + verticalPosition - 1;
    const double scale = (isA ? zoomA : zoomB) * verticalScale;
    const std::int32_t length = engine->FrameLength;
    sampleCount = length;
    if (!isA) {
        // Tells the next DrawScopeA that a B trace is waiting to be laid over its own.
        tracePreparedB = true;
        // With B alone no DrawScopeA follows to clear the old picture, and DrawScopeBOnly does not
        // clear it either.
        if (channelMode == 1)
            ClearScopeBitmap();
    }
    const int t = TimeFactor(timeFactor);
    const bool fullDa = isA ? fullDaA : fullDaB;
    const bool trigger = isA ? scopeInputs.triggerA : scopeInputs.triggerB;

    if (isA ? scopeInputs.zeroCrossingA : scopeInputs.zeroCrossingB) {
        extended& frequency = isA ? scopeFrequencyA : scopeFrequencyB;
        extended& deviation = isA ? scopeFrequencyDeviationA : scopeFrequencyDeviationB;
        ZeroCrossingEstimate(engine, frequency, deviation);
        if (Form1) {
            (isA ? Form1->ScopeFrequencyA : Form1->ScopeFrequencyB) = frequency;
            (isA ? Form1->ScopeFrequencyDeviationA : Form1->ScopeFrequencyDeviationB) = deviation;
        }
    }

    bool interpolated = false;
    if (fullDa && t < 0) {
        // The stretch ends with the block: position 1000, width 800 and length 1500 leave 500
        // samples.
        std::int32_t n = position + scopeWidth <= length ? scopeWidth : std::max(0, length - position);
        // With the trigger on, the search needs interpolated samples past
        // the picture.
        if (trigger && position + 1 + n + n / 2 <= length)
            n += n / 2;
        interpolated = DaHandOff(channel, engine, position, t, n);
    }
    // Without interpolation, a factor of -4 puts one sample on every fourth pixel. Interpolated
    // samples already fill each pixel, so they advance by one.
    const int step = t < 0 && !interpolated ? -t : 1;

    const std::int32_t* v = engine->IntBlock;
    std::int32_t f = 0;
    if (trigger) {
        // A starts at the index of B's last trigger search, which keeps both traces aligned. This
        // needs PrepareScopeB to have run for the same block.
        if (isA && scopeInputs.triggerLeft) {
            f = triggerIndexB;
        } else {
            const std::int32_t triggerPosition = isA ? triggerPositionA : triggerPositionB;
            // This inverts mapY to find the sample value lying under the trigger line. With
            // baseline 200, line y = 50 and scale 0.01 the level is 10000, and mapY sends 10000
            // back to 50. A zero scale would divide by zero, so the level is then 0.
            const std::int32_t level =
                scale != 0.0 ? -Trunc((2.0L * triggerPosition - scopeBaseline) / extended(scale)) : 0;
            (isA ? triggerLevelA : triggerLevelB) = level;
            // The delta is a fraction of full scale: 0.01 of 32767 gives a window of 327.
            const std::int32_t window = Trunc(scopeInputs.maxSampleValue * (isA ? triggerDeltaA : triggerDeltaB));
            const bool rising = isA ? risingSlopeA : risingSlopeB;
            f = TriggerOffset(v, length, level, window, rising);
            if (!isA)
                triggerIndexB = f;
        }
    }

    // The trigger shift can push the start towards the block's end. With length 1000 and start 900
    // only 100 samples remain for a width of 800, and a start beyond the end leaves none.
    const std::int64_t start = std::int64_t(position) + f;
    const std::int64_t n =
        start + scopeWidth <= length ? scopeWidth : std::max<std::int64_t>(0, std::int64_t(length) - start);
    std::int32_t points = 0;
    auto mapY = [&](std::int32_t sample) {
        return std::int32_t((std::int64_t(scopeBaseline) - Trunc(sample * extended(scale))) >> 1);
    };
    if (t > 1) {
        // Here t samples share each pixel column, so all of them become points and no peak is
        // skipped. With t = 4 and 800 columns that is 3200 points, cut to what the block still
        // holds and to the trace's capacity.
        const std::int64_t k = std::min<std::int64_t>({std::int64_t(t) * n, length - start, trace.count});
        for (std::int64_t i = 0; i < k; ++i)
            trace.points[i] = TPoint{std::int32_t(i / t), mapY(v[start + i])};
        points = std::int32_t(std::max<std::int64_t>(k, 0));
    } else {
        std::int64_t x = 0;
        // The loop ends at the picture's width, the trace's capacity or the block's end, whichever
        // comes first. A step of 4 over 800 pixels gives 200 points, at x = 0, 4 and so on up to
        // 796.
        for (std::int64_t i = 0; x < n && i < trace.count && start + i < length; ++i, x += step) {
            trace.points[i] = TPoint{std::int32_t(x), mapY(v[start + i])};
            ++points;
        }
    }
    const int last = points - 1;
    // B is drawn later by DrawScopeA or DrawScopeBOnly, so its last index has to outlive this
    // call.
    if (!isA)
        lastIndexB = last;
    return last;
}

// --- the pictures ----------------------------------------------------------------

void ViewWave::DrawScopeCaptureText(int x, bool sized)
{
    if (!scopeInputs.captureDrawing)
        return;
    TCanvas* canvas = scopeBitmap->Canvas();
    // The canvas font is shared with the other labels, so a changed size has to be put back
    // afterwards.
    const int savedSize = canvas->Font()->Size();
    canvas->Font()->SetColor(clWhite);
    if (sized)
        canvas->Font()->SetSize(10);
    canvas->TextOut(scopeBitmap->Width() - x, scopeBitmap->Height() - 34, scopeInputs.captureText);
    if (sized)
        canvas->Font()->SetSize(savedSize);
}

// Uses whatever pen is current; the caller sets colour and style beforehand.
void ViewWave::DrawTriggerLine(int y)
{
    ScopeLine(0, y, scopeBitmap->Width(), y);
}

// Without a paint box the finished picture simply stays in the bitmap.
void ViewWave::CopyScopePicture()
{
    if (scopeBox)
        scopeBox->Show(scopeBitmap.get());
}

// Draws A, and B on top of it if PrepareScopeB has run since the last picture. The trace is
// computed first because that step sizes the bitmap on which everything else is placed.
void ViewWave::DrawScopeA(Fft* engine, int position, int timeFactor)
{
    if (!engine || !scopeBitmap)
        return;
    RefreshScopeInputs();
    const int last = ComputeScopeTrace(0, engine, position, timeFactor);
    TCanvas* canvas = scopeBitmap->Canvas();
    const int w = scopeBitmap->Width();

    PaintScopeGraticule();
    scopeTraceA.Draw(canvas, last, scopeInputs.pointsPerPixel, penColour1);
    DrawRulerReadout(readoutColourA);
    // When A follows B's trigger, its own level is not used, so no line is shown for it.
    if (scopeInputs.triggerA && !scopeInputs.triggerLeft) {
        // DrawRulerReadout selects a dotted pen only during a running capture, so the style is set
        // here for the stopped scope as well.
        canvas->Pen()->SetStyle(psDot);
        DrawTriggerLine(triggerPositionA);
    }
    // A clear brush lets the labels be written without a filled box over the traces.
    canvas->Brush()->SetStyle(bsClear);
    if (tracePreparedB) {
        if (scopeInputs.labelDaB) {
            canvas->Font()->SetColor(DisplayColors[dcRight]);
            canvas->TextOut(w - 60, 24, "D/A On");
        }
        scopeTraceB.Draw(canvas, lastIndexB, scopeInputs.pointsPerPixel, colourB);
        DrawRulerReadout(readoutColourB);
        if (scopeInputs.triggerB)
            DrawTriggerLine(triggerPositionB);
        // Consumed: unless B is prepared again, the next picture shows A alone.
        tracePreparedB = false;
    }
    if (scopeInputs.labelDaA) {
        canvas->Font()->SetColor(penColour1);
        canvas->TextOut(w - 60, 8, "D/A On");
    }
    DrawScopeCaptureText(130, true);
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    CopyScopePicture();
}

// Computes B without showing it; a following DrawScopeA or DrawScopeBOnly puts it on the screen.
void ViewWave::PrepareScopeB(Fft* engine, int position, int timeFactor)
{
    if (!engine || !scopeBitmap)
        return;
    RefreshScopeInputs();
    ComputeScopeTrace(1, engine, position, timeFactor);
}

// Shows the trace left by PrepareScopeB, which must run first. The graticule is drawn directly
// rather than through PaintScopeGraticule, whose clearing would erase the trigger line already on
// the bitmap.
void ViewWave::DrawScopeBOnly()
{
    if (!scopeBitmap)
        return;
    RefreshScopeInputs();
    TCanvas* canvas = scopeBitmap->Canvas();
    const int w = scopeBitmap->Width();
    if (scopeInputs.triggerB) {
        SetScopePen(readoutColourB, psDot);
        DrawTriggerLine(triggerPositionB);
    }
    DrawScopeGraticule();
    scopeTraceB.Draw(canvas, lastIndexB, scopeInputs.pointsPerPixel, DisplayColors[dcRight]);
    DrawRulerReadout(readoutColourB);
    canvas->Brush()->SetStyle(bsClear);
    if (scopeInputs.labelDaB) {
        canvas->Font()->SetColor(colourB);
        canvas->TextOut(w - 60, 24, "D/A On");
    }
    DrawScopeCaptureText(130, true);
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    tracePreparedB = false;
    CopyScopePicture();
}

// Plots B across and A upwards, pairing samples of equal index; time factors and triggers play no
// part.
void ViewWave::DrawScopeXY(Fft* engineA, Fft* engineB)
{
    if (!engineA || !engineB || !scopeBitmap)
        return;
    RefreshScopeInputs();
    const TSize box = ScopeBoxSize();
    scopeBitmap->SetSize(box.cx, box.cy);
    scopeBaseline = box.cy + verticalPositionA - 1;
    // One point per sample, at most as many as the picture is wide, taken from the start of the
    // blocks.
    std::int32_t n = std::min(scopeTraceA.count, scopeWidth);
    sampleCount = n;
    // A block shorter than the picture leaves the rest of the trace out.
    n = std::min({n, engineA->FrameLength, engineB->FrameLength});
    const std::int32_t* a = engineA->IntBlock;
    const std::int32_t* b = engineB->IntBlock;
    const double scaleY = zoomA * verticalScale;
    const double scaleX = zoomB * horizontalScale;
    const std::int32_t centreY = scopeBaseline >> 1;
    // The horizontal centre follows the same half-pixel rule as the baseline: a box 401 wide at
    // position 0 gives 200, and B's vertical position bar shifts the figure sideways.
    const std::int32_t offsetX = (box.cx + verticalPositionB - 1) >> 1;
    for (std::int32_t i = 0; i < n; ++i)
        scopeTraceA.points[i] = TPoint{Trunc(b[i] * extended(scaleX)) + offsetX, centreY - Trunc(a[i] * extended(scaleY))};
    if (n >= 2)
        scopeTraceA.points[n - 2] = TPoint{scopeTraceA.points[n - 1].x + 1, scopeTraceA.points[n - 1].y};

    TCanvas* canvas = scopeBitmap->Canvas();
    PaintScopeGraticule();
    scopeTraceA.Draw(canvas, n - 1, scopeInputs.pointsPerPixel, penColour1);
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    canvas->Brush()->SetStyle(bsClear);
    const int w = scopeBitmap->Width();
    if (scopeInputs.labelDaA) {
        canvas->Font()->SetColor(penColour1);
        canvas->TextOut(w - 60, 8, "D/A On");
    }
    if (scopeInputs.labelDaB) {
        canvas->Font()->SetColor(DisplayColors[dcRight]);
        canvas->TextOut(w - 60, 24, "D/A On");
    }
    DrawScopeCaptureText(128, false);
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    CopyScopePicture();
}

// --- ruler readout -----------------------------------------------------------------

String ViewWave::RulerLine(const String& label, int timeFactor, double zoom, extended voltsPerPixel, bool noFrequency,
                           int viewHeight) const
{
    const ScopeInputs& in = scopeInputs;
    const int t = TimeFactor(timeFactor);
    const int dx = std::abs(rulerX1 - rulerX2);
    extended frequency = 0;
    if (dx != 0 && !noFrequency) {
        const extended fs = in.samplingRate;
        // The distance is taken as one period. At a rate of 44100, 100 pixels read 441 Hz at
        // factor 1, 220.5 Hz at factor 2 and 1764 Hz at factor -4, where four pixels make one
        // sample.
        frequency = t < 0 ? fs * extended(-t) / dx : fs / (extended(t) * dx);
    }
    // Point 2 is where the button went down and point 1 follows the mouse; y grows downwards, so
    // an upward drag makes this positive.
    const int dy = rulerY2 - rulerY1;
    String amplitude;
    if (in.percent) {
        // The view's height stands for full scale at zoom 1: 100 pixels in a view 400 high read 25
        // percent, and 12.5 percent at zoom 2. Zero height or zoom is replaced by 1 to avoid a
        // division by zero.
        const extended h = viewHeight > 0 ? viewHeight : 1;
        const extended z = zoom != 0.0 ? zoom : 1.0;
        amplitude = FloatToStrF(100.0L / (h * z) * std::abs(dy), ffFixed, 15, 3) + " %fullscale";
    } else {
        // The sign stays: dragging upwards reads a positive voltage.
        amplitude = FloatToStrF(noFrequency ? 0.0L : dy * voltsPerPixel, ffFixed, 15, in.voltDecimals) + " Vpp";
    }
    return label + FloatToStrF(frequency, ffFixed, 15, 2) + " Hz " + amplitude;
}

void ViewWave::DrawRulerReadout(TColor colour)
{
    if (!scopeInputs.captureRunning || !scopeBitmap)
        return;
    TCanvas* canvas = scopeBitmap->Canvas();
    // The pen is set even when the ruler is hidden, because DrawScopeA draws B's trigger line with
    // it right after this call.
    SetScopePen(colour, psDot);
    if (!rulerShown)
        return;
    TPaintBox* view = scopeInputs.rulerView ? scopeInputs.rulerView : scopeBox;
    const int viewW = view ? view->Width() : scopeBitmap->Width();
    const int viewH = view ? view->Height() : scopeBitmap->Height();
    // Only the two-trace modes fill the second line; clearing it keeps their text from lingering
    // after a mode switch.
    rulerText2.clear();
    ScopeLine(rulerX2, 0, rulerX2, viewH);
    ScopeLine(rulerX1, 0, rulerX1, viewH);
    ScopeLine(0, rulerY2, viewW, rulerY2);
    ScopeLine(0, rulerY1, viewW, rulerY1);

    String label;
    switch (channelMode) {
    case 1: label = "R="; break;
    case 6: label = "L+R="; break;
    case 7: label = "L-R="; break;
    case 8: label = "R-L="; break;
    case 9: label = "R cross L="; break;
    case 10: label = "L cross R="; break;
    default: label = "L="; break;
    }
    const ScopeInputs& in = scopeInputs;
    switch (channelMode) {
    case 1:
    case 10:
        rulerText1 = RulerLine(label, in.timeFactorB, zoomB, in.voltsPerPixelB, false, viewH);
        break;
    case 2:
    case 3:
    case 4:
        rulerText1 = RulerLine(label, in.timeFactorA, zoomA, in.voltsPerPixelA, false, viewH);
        rulerText2 = RulerLine("R=", in.timeFactorB, zoomB, in.voltsPerPixelB, false, viewH);
        break;
    case 5:
        rulerText1 = RulerLine(label, in.timeFactorA, zoomA, in.voltsPerPixelA, true, viewH);
        break;
    default:
        rulerText1 = RulerLine(label, in.timeFactorA, zoomA, in.voltsPerPixelA, false, viewH);
        break;
    }

    const int textW = canvas->TextWidth(rulerText1);
    const int textH = canvas->TextHeight(rulerText1);
    // The text goes on the side of the lines that faces the middle, so it stays in view. In a view
    // 800 wide, a line at 600 puts a text 150 wide at 440, and a line at 100 puts it at 110.
    const int x = rulerX1 > (viewW >> 1) ? rulerX1 - textW - 10 : rulerX1 + 10;
    const int y = rulerY1 > (viewH >> 1) ? rulerY1 - textH - 10 : rulerY1 + 10;
    // The caller goes on writing labels with its own brush, so the whole brush is saved, not just
    // the colour.
    const TBrush savedBrush = *canvas->Brush();
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    canvas->Font()->SetColor(clWhite);
    canvas->TextOut(x, y, rulerText1);
    if (!rulerText2.empty())
        canvas->TextOut(x, y + textH + 1, rulerText2);
    *canvas->Brush() = savedBrush;
}

// --- full D/A ----------------------------------------------------------------------

bool ViewWave::DaTableUsable(int channel, const Fft* engine, int n) const
{
    // A table built for a longer stretch also serves a shorter one, but the frame length and
    // sample rate must match exactly.
    const TDAprecompute* worker = Worker(channel);
    const DaTable* table = (channel == 0 ? daTableA : daTableB).get();
    return worker && worker->Ready() && table && table->frameLength == engine->FrameLength &&
           table->stretch >= n && table->sampleRate == engine->SampleRate;
}

// Returns true when the trace may treat the block as interpolated, one sample per pixel. On false
// the caller spreads the raw samples instead, so the picture goes on while a table is being built.
bool ViewWave::DaHandOff(int channel, Fft* engine, int position, int timeFactor, int n)
{
    TDAprecompute* worker = Worker(channel);
    if (!worker)
        return false;
    const bool isA = channel == 0;
    std::shared_ptr<DaTable>& table = isA ? daTableA : daTableB;
    bool& stale = isA ? sincStaleA : sincStaleB;
    bool& issued = isA ? daJobIssuedA : daJobIssuedB;

    // A finished build for this view becomes its table.
    std::shared_ptr<DaTable> built;
    switch (worker->TakeResult(daSerial, built)) {
    case TDAprecompute::Outcome::Table:
        // The shared pointer owns the data, and the raw pointers set after it point into it. They
        // have to be replaced together.
        table = std::move(built);
        (isA ? sincTableA : sincTableB) = table->rows.data();
        (isA ? sincRowCountA : sincRowCountB) = table->rowCount;
        (isA ? sincDelayA : sincDelayB) = table->delay.get();
        (isA ? sincDelayLengthA : sincDelayLengthB) = table->delayLength;
        break;
    case TDAprecompute::Outcome::OutOfMemory:
        // This runs inside the per-block pass: the box waits for the event
        // loop, so that nothing it lets run can stop capture or rebuild the
        // capture set under the pass.
        gui::Post([] {
            MessageBoxW(nullptr, "Cannot allocate memory for FULL D/A conversion.", "Korvelle",
                        MB_SYSTEMMODAL | MB_ICONWARNING);
        });
        break;
    case TDAprecompute::Outcome::None:
        break;
    }

    // A view that never asked for a table asks at its first widened picture.
    if ((stale || !issued) && scopeInputs.captureRunning && worker->Ready()) {
        // Freeing also abandons this view's serial at the worker, so it must come before SetJob;
        // afterwards it would hit the new job.
        isA ? FreeDaTableA() : FreeDaTableB();
        worker->SetJob(engine, n, position, 1, -timeFactor, daSerial);
        // Both flags are settled now so that the following blocks wait for this job instead of
        // issuing another.
        stale = false;
        issued = true;
        return false;
    }
    if (!DaTableUsable(channel, engine, n))
        return false;
    InterpolateDa(engine, n, position, 1, -timeFactor, table->rows.data(), table->delay.get(), table->delayLength);
    return true;
}

// Replaces the samples from position + 1 on with filtered ones, in place. Each output is one table
// row applied to the delay line, its first d coefficients, followed by the block's own samples.
void ViewWave::InterpolateDa(Fft* engine, int n, int position, int /*unitStep*/, int /*factor*/, float** rows,
                             std::int32_t* delay, int delayLength)
{
    // A redraw of a stopped scope would otherwise filter the same block again and advance the
    // delay line.
    if (!scopeInputs.captureRunning || !engine || !rows || n <= 0)
        return;
    std::int32_t* v = engine->IntBlock;
    const std::int32_t length = engine->FrameLength;
    const std::int32_t d = delayLength;
    const std::int64_t s = std::int64_t(position) + 1;
    const std::int32_t m = std::min(length, n);
    // Samples past the block's end take part as zeros rather than being read.
    const std::int32_t available = std::int32_t(std::clamp<std::int64_t>(length - s, 0, m));
    // Each output needs the original samples, so results are gathered here and written back only
    // after the last sum. The buffer never shrinks.
    if (std::int64_t(daScratch.size()) < n)
        daScratch.resize(std::size_t(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const float* r = rows[k + d + 1];
        float sum = 0.0f;
        for (std::int32_t j = 0; j < d; ++j)
            sum += float(delay[j]) * r[j];
        for (std::int32_t j = 0; j < available; ++j)
            sum += float(v[s + j]) * r[d + j];
        // Truncated like the other conversions of this picture, not rounded.
        daScratch[std::size_t(k)] = TruncSat<std::int32_t>(sum);
    }
    // The delay line takes the d samples before the stretch for the next
    // block; a stretch near the start wraps to this block's end.
    if (s >= d) {
        // The delay line is refreshed after the sums have used its old contents and before the
        // write-back, which could overwrite the block's end that the wrapped case copies.
        std::copy(v + s - d, v + s, delay);
    } else if (s <= length) {
        // With d = 64 and s = 1 the tail is 63: the block's last 63 samples come first, then its
        // sample 0. If the tail is longer than the block, the delay line keeps its old contents.
        const std::int64_t tail = d - s;
        if (tail <= length) {
            std::copy(v + length - tail, v + length, delay);
            std::copy(v, v + s, delay + tail);
        }
    }
    // Outputs past the block's end are dropped: s = 900, n = 400 and length 1000 write back 100
    // samples.
    const std::int64_t end = std::min<std::int64_t>(s + n, length);
    if (s < end)
        std::copy(daScratch.begin(), daScratch.begin() + (end - s), v + s);
}

// Drops the table together with the raw pointers into it, so none is left dangling. The stale and
// issued flags are not touched; DaHandOff manages those itself.
void ViewWave::FreeDaTableA()
{
    if (PreTaskA)
        PreTaskA->Abandon(daSerial);
    daTableA.reset();
    sincTableA = nullptr;
    sincRowCountA = 0;
    sincDelayA = nullptr;
    sincDelayLengthA = 0;
}

// Must be kept in step with FreeDaTableA, since DaHandOff picks one or the other by channel and
// expects the same effect.
void ViewWave::FreeDaTableB()
{
    if (PreTaskB)
        PreTaskB->Abandon(daSerial);
    daTableB.reset();
    sincTableB = nullptr;
    sincRowCountB = 0;
    sincDelayB = nullptr;
    sincDelayLengthB = 0;
}
