// Spectrum line traces of the renderer: the common frame of every spectrum
// drawing, bins to points, the peak hold, the cursor point, the grid and the
// cursor readout.
#include "mainwindow/ViewWave.h"
#include "mainwindow/SpectrumLevels.h"

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/Truncation.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Math.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using spectrum_levels::LevelReader;
using spectrum_levels::Magnitude;
using spectrum_levels::MagnitudeSum;

namespace {

// Per bin of every drawing: the truncation without the x87 mode switch.
int Trunc(extended v)
{
    return TruncSatInt32(v);
}

// FloatToStrF gets 15 significant digits as the precision, and decimals sets how many digits
// follow the point.
String Fixed(extended v, int decimals)
{
    return FloatToStrF(v, ffFixed, 15, decimals);
}

// The three readout groups of the channel modes.
bool ChannelBMode(int mode)
{
    // In these modes CursorReadout takes its single level from engineB; in the other one-level
    // cases it takes engineA.
    return mode == 1 || mode == 10;
}
// These modes carry a second trace, so the readout shows an L and an R value and the peak hold
// draws two level lines.
bool TwoChannelMode(int mode)
{
    return mode == 2 || mode == 5;
}

}  // namespace

// --- what the drawings read of the main window ----------------------------------

void ViewWave::RefreshSpectrumView()
{
    // Without the main window the view keeps the values of the last refresh, and the drawing goes
    // on with those.
    if (!Form1)
        return;
    TForm1* f = Form1;
    view.xAxisMode = f->XAxisMode;
    // Held at 1 or more because both numbers serve as divisors further down, as in 512 / p and
    // binCount / q.
    view.columnsPerBin = std::max(f->ColumnsPerBin, 1);
    view.binsPerColumn = std::max(f->BinsPerColumn, 1);
    view.lowHz = f->SpectrumLowHz;
    view.highHz = f->SpectrumHighHz;
    view.pointsPerPixel = f->SpectrumPointsPerPixel;
    view.logX = f->CheckBox12->Checked();
    view.dbScale = f->CheckBox7->Checked();
    view.lines = f->CheckBox3->Checked();
    view.waterfall = f->W3D->Checked();
    // Volts need calibration switched on and a unit other than decibel. Without Setting this is
    // false, so the linear drawing falls back to percent of full scale.
    view.volts = Setting && Setting->Cal->Checked() && !Setting->UnitsAreDecibel();
    view.voltDecimals = f->VoltDecimals;
    view.captureRunning = f->CaptureThread != nullptr;
    view.bufferPoints = f->BufferPoints;
    view.samplingRate = f->SamplingRate;
    view.cursorBin = f->SpectrumCursorBin;
    // Sampling rate times the reciprocal of the transform size: 48000 Hz and 1/4096 give 11.71875
    // Hz per bin. Without engineA the width is 0.
    view.binWidthHz = f->EngineA ? double(f->EngineA->SampleRate * f->EngineA->InverseFftSize) : 0.0;
    view.maxSampleValue = MaxSampleValue;
    view.cursorLabel = f->SpectrumCursorLabel;
    view.engineA = f->EngineA;
    view.engineB = f->EngineB;
    if (Setting) {
        // These pointers reach into the storage of Setting, so they hold only as long as that
        // storage stays where it is. Each refresh takes them anew.
        view.bandLower = Setting->BandLower.data();
        view.bandUpper = Setting->BandUpper.data();
        view.bandCount = Setting->BandCount;
        view.firstBand = Setting->FirstBand;
    }
}

// --- frame -------------------------------------------------------------------

ViewWave::SpectrumFrame ViewWave::BeginSpectrumFrame()
{
    // Has to come first: the drawings call SpectrumLastPoint and read the axis mode, the units and
    // the column widths from view right after this method returns.
    RefreshSpectrumView();
    SpectrumFrame frame;
    frame.width = spectrumBox ? spectrumBox->Width() : 0;
    frame.height = spectrumBox ? spectrumBox->Height() : 0;
    SizeSpectrumBitmaps(frame.width, frame.height);
    // A one-shot request: the flag is reset as it is served. It matters most for the waterfall,
    // whose branch in FinishSpectrumFrame does not repaint the graticule under the new layer.
    if (Form1 && Form1->SpectrumClearPending) {
        Form1->SpectrumClearPending = false;
        ClearCanvas(spectrumBitmap->Canvas());
    }
    spectrumTraceA.baseline = frame.height;
    return frame;
}

// Turns the stored points into a picture and shows it. lastA and lastB are the indices of the last
// valid points, not counts; a lastB of -1 means that there is no second trace. The graticule
// clears the bitmap, so it has to be painted before the traces.
void ViewWave::FinishSpectrumFrame(const SpectrumFrame& frame, int lastA, TColor colourTraceA, int lastB,
                                   TColor colourTraceB)
{
    TCanvas* canvas = spectrumBitmap->Canvas();
    if (view.waterfall) {
        // A layer of the waterfall: only the first trace, blacking out what
        // lies below it so that older layers stay visible above.
        canvas->Pen()->SetColor(colourTraceA);
        canvas->Pen()->SetStyle(psSolid);
        DrawLayeredTrace(spectrumTraceA, lastA);
    } else {
        // Decade lines fit only where the points themselves lie on a logarithmic axis, which is
        // axis mode 1 with logX. In the other modes the points stand at equal distances even when
        // logX is set.
        PaintSpectrumGraticule(canvas, view.xAxisMode == 1 && view.logX);
        spectrumTraceA.Draw(canvas, lastA, view.pointsPerPixel, colourTraceA);
        if (lastB >= 0)
            spectrumTraceB.Draw(canvas, lastB, view.pointsPerPixel, colourTraceB);
    }
    ShowSpectrumPicture(frame);
}

// Puts the finished bitmap on the box and draws captions and cursor on the box's canvas. Must run
// after the traces are in the bitmap, since what is drawn here has to lie above them.
void ViewWave::ShowSpectrumPicture(const SpectrumFrame& frame)
{
    if (!spectrumBox)
        return;
    if (view.waterfall) {
        // The bitmap keeps the layers: the time step is written on a copy.
        spectrumBox->ShowOwnPicture();
        spectrumBox->Canvas()->Draw(0, 0, spectrumBitmap.get());
        if (frame.timeStep) {
            TCanvas* box = spectrumBox->Canvas();
            // A copy of the brush, not a reference, so that the style and font colour changed for
            // the text can be put back before the cursor is drawn on the same canvas.
            const TBrush savedBrush = *box->Brush();
            const TColor savedFont = box->Font()->Color();
            box->Brush()->SetStyle(bsClear);
            box->Font()->SetColor(TColor(0xFFFFFF));
            // Beside the drawing where there is room; moved left so that the
            // whole text stays readable in a narrow box.
            const String text = TimeStepText(view.bufferPoints, view.samplingRate);
            // With a drawing 400 wide, a box of 500 and a text of 110 pixels, 420 would cut the
            // text off, so it starts at 500 - 110 - 4 = 386. A text wider than the box starts at 0
            // and loses its end rather than its beginning.
            const int x = std::max(0, std::min(spectrumWidth + 20, spectrumBox->Width() - box->TextWidth(text) - 4));
            box->TextOut(x, frame.height - 20, text);
            *box->Brush() = savedBrush;
            box->Font()->SetColor(savedFont);
        }
        // The linear drawing clears this flag, so its waterfall ends here with the time step as
        // the last thing drawn.
        if (!frame.readoutInWaterfall)
            return;
    } else {
        // Every other frame is drawn whole into the bitmap, so the box
        // shows it in place and the cursor and captions below land in it.
        spectrumBox->Show(spectrumBitmap.get());
    }
    // The order decides what lies on top: with captionsFirst the cursor lines cross the captions,
    // otherwise the captions cover the cursor lines.
    if (frame.captionsFirst)
        DrawSpectrumCaptions();
    DrawSpectrumCursor(frame.cursorY, frame.cursorPoint);
    // Shares the conditions under which DrawSpectrumCursor draws its own level line. Under peak
    // hold that method takes the levels of both channels from the held traces, so the line of the
    // current frame is left out here.
    if (frame.twoCursors && view.captureRunning && spectrumCursorShown && !peakHold) {
        // The second channel's level line under the cursor.
        TCanvas* box = spectrumBox->Canvas();
        SetCanvasPen(box, cursorColour, psDash);
        CanvasLine(box, 0, frame.cursorYB, frame.width, frame.cursorYB);
    }
    if (!frame.captionsFirst)
        DrawSpectrumCaptions();
}

void ViewWave::SizeSpectrumBitmaps(int w, int h)
{
    if (spectrumBitmap)
        spectrumBitmap->SetSize(w, h);
    if (layerBitmap)
        layerBitmap->SetSize(w, h);
}

void ViewWave::ResizeSpectrumBitmaps()
{
    const TSize size = SpectrumBoxSize();
    layerShiftX = 2;
    layerShiftY = -6;
    // A layer drifts 2 pixels right per block until it has risen out of the
    // box (H / 6 blocks): the drawing leaves that drift free on the right.
    // A box too narrow for it draws nothing rather than a reversed axis.
    SetSpectrumWidth(std::max(size.cx - 2 * (size.cy / 6), 0));
    for (TBitmap* bitmap : {spectrumBitmap.get(), layerBitmap.get()}) {
        if (!bitmap)
            continue;
        PrepareBitmap(bitmap, penColour2);
        bitmap->SetSize(size.cx, size.cy);
    }
    if (spectrumBitmap)
        spectrumBitmap->Canvas()->Font()->SetColor(TColor(0xFFFFFF));
    if (spectrumBox)
        spectrumBox->Canvas()->SetCopyMode(SRCCOPY);
}

// --- points ------------------------------------------------------------------

int ViewWave::SpectrumLastPoint(const Fft* engine, bool linear) const
{
    // Gives the index of the last point, so callers loop up to and including it. -1 means nothing
    // to draw: their loops then do not run at all.
    int k = 0;
    if (view.xAxisMode == 1) {
        if (!engine || engine->SampleRate <= 0)
            return -1;
        // The bin at the upper frequency, rounded down: 4096 points, 1000 Hz and 48000 Hz give
        // 85.33, so bin 85. The product is formed in extended, where it cannot overflow an int.
        k = Trunc(extended(engine->FftSize) * view.highHz / engine->SampleRate);
        // The last bin of the transform, not a quarter of the sampling rate.
        k = std::min(k, engine->HalfSize);
    } else {
        const int p = std::max(view.columnsPerBin, 1);
        const int q = std::max(view.binsPerColumn, 1);
        // Chooses how many points fill a 512 pixel view. Linear with 2048 bins and 4 bins per
        // column gives 512 points. 256 bins at 2 columns each just fit (512 / 256 >= 2), so all
        // 256 are used. Otherwise the columns decide: at 4 pixels per bin there is room for 128.
        if (linear && binCount >= 512 && q > 1)
            k = binCount / q;
        else if (binCount > 0 && binCount < 512 && 512 / binCount >= p)
            k = binCount;
        else
            k = 512 / p;
        // Pixels beyond 512 add points at the same spacing: a width of 800 at 2 pixels per bin
        // adds 288 / 2 = 144 to the 256. The limit on the next line keeps the result within the
        // bins that exist.
        if (spectrumWidth > 512)
            k += (spectrumWidth - 512) / p;
        k = std::min(k, binCount);
    }
    // A trace never takes more points than it holds.
    return std::min({k, spectrumTraceA.count - 1, spectrumTraceB.count - 1});
}

// Writes one point of a trace. Rows count downwards, so a smaller y is a higher level, and the
// peak hold keeps the smaller one. Position and value are replaced together, so the readout of a
// held point shows the level that produced it.
void ViewWave::StorePoint(TPolyLine& trace, int i, int x, int y, double v) const
{
    if (i < 0 || i >= trace.count)
        return;  // outside the trace: reads as y = 0, which no point beats
    // With a held row of 120, new rows of 120 or 130 are dropped and 119 replaces the point.
    // Without peak hold each call overwrites.
    if (peakHold && y >= trace.points[i].y)
        return;
    trace.points[i] = TPoint{x, y};
    trace.values[i] = v;
}

// Works out the two factors that LogFrequencyX needs, so it has to run again whenever the range or
// the drawing width changes. The limits keep the logarithm defined: a low end below 1 Hz counts as
// 1, a high end of 1 Hz or less counts as 2.
void ViewWave::UpdateLogAxis()
{
    const double lo = view.lowHz < 1.0 ? 1.0 : view.lowHz;
    const double hi = view.highHz <= 1.0 ? 2.0 : view.highHz;
    lowFrequencyReciprocal = 1.0 / lo;
    const double decades = std::log10(hi * lowFrequencyReciprocal);
    // From 20 Hz to 20000 Hz are 3 decades, so a width of 600 gives 200 pixels per decade. A range
    // without extent gets a scale of 0 instead of a division by zero.
    pixelsPerDecade = decades != 0.0 ? spectrumWidth / decades : 0.0;
}

int ViewWave::LogFrequencyX(double f) const
{
    // With 20 Hz at the left edge and 200 pixels per decade, 2000 Hz lies 2 decades up, at x =
    // 400. Frequencies below the low end come out negative, left of the picture.
    if (f > 0.0)
        return Trunc(std::log10(f * lowFrequencyReciprocal) * pixelsPerDecade);
    // Zero has no logarithm. Bin 0 is therefore placed well off the left edge when the range
    // starts above 0 Hz, and on the edge itself when it starts at 0.
    return view.lowHz > 0.0 ? -400 : 0;
}

// Sets up the scale that FitScreenX uses, for whichever axis is in force. Has to run before the
// first FitScreenX of a drawing; FitScreenColumns does this.
void ViewWave::PrepareFitScreenAxis()
{
    if (view.logX) {
        UpdateLogAxis();
        return;
    }
    const double span = view.highHz - view.lowHz;
    if (Form1)
        Form1->SpectrumSpanHz = span;
    // An empty range has no scale; every point then lies at its left edge.
    pixelsPerBin = span != 0.0 ? spectrumWidth / span : 0.0;
}

int ViewWave::FitScreenX(double f)
{
    if (view.logX)
        return LogFrequencyX(f);
    return Trunc((f - view.lowHz) * pixelsPerBin);
}

// Called for each point in turn, with the point before it, to find the one under the cursor. If
// the cursor column lies between the two, NearerToNext settles which one counts. Where several
// points share the cursor's column, cursorY keeps the highest row among them while point moves on
// to the last match.
void ViewWave::TrackCursorY(int i, int x, int y, int prevX, int prevY, int& point, int& cursorY) const
{
    const int c = spectrumCursorX;
    if (!(prevX <= c && c <= x))
        return;
    // Equality is tested first, so a point exactly in the cursor's column wins outright, also when
    // the point before it has the same x.
    if (c == x || NearerToNext(c, prevX, x)) {
        point = i;
        // Callers must start cursorY at a row below the points, or this minimum would keep the
        // starting value instead of a point's row.
        cursorY = std::min(cursorY, y);
    } else {
        point = i - 1;
        cursorY = std::min(cursorY, prevY);
    }
}

// The same search as TrackCursorY for the linear drawing, which counts heights up from the bottom.
// The highest point is therefore a maximum, and the search starts from 0.
void ViewWave::TrackCursorHeight(int i, int x, int h, int prevX, int prevH, int& point, int& height) const
{
    const int c = spectrumCursorX;
    if (!(prevX <= c && c <= x))
        return;
    if (c == x || NearerToNext(c, prevX, x)) {
        point = i;
        height = std::max(height, h);
    } else {
        point = i - 1;
        height = std::max(height, prevH);
    }
}

// --- the dB drawings ----------------------------------------------------------

namespace {

// Rows of dB values in one drawing: the form that truncates top and value
// apart, and the form that truncates the difference. Both stop at the
// bottom edge. The top's part is the same for every bin, so it is worked
// out once a drawing (the same operations, so the same rows).
class DbRows {
public:
    // The two forms can differ by some rows. With top 10.7, scale 3 and value 5.5, Split gives 32
    // - 16 = 16. Whole cuts the top to 10 before scaling and gives 30 - 16 = 14.
    DbRows(double top, double scale, int h)
        : splitTop_(Trunc(top * scale)), wholeTop_(extended(Trunc(top)) * scale), scale_(scale), bottom_(h - 1)
    {
    }
    // Only the bottom edge limits the row. A value above the top gives a negative row, which lies
    // above the picture.
    int Split(double v) const { return std::min(splitTop_ - TruncDoubleSatInt32(v * scale_), bottom_); }
    // Depends on the value only through n, so the row for an n is worked out once and then looked
    // up.
    int Whole(double v) const
    {
        const int n = TruncDoubleSatInt32(v * scale_);
        // Subtracted in 64 bits because n may lie near the limits of int, where a 32 bit
        // difference could overflow. An n outside the table is worked out directly below, with the
        // same result.
        const std::int64_t k = std::int64_t(n) - wholeBase_;
        if (k < 0 || k >= kTabled)
            return WholeOf(n);
        // The extended difference costs far more than a look-up, and a
        // drawing meets only a few hundred distinct n among its bins.
        int& row = wholeRows_[std::size_t(k)];
        if (row == kUnknown)
            row = WholeOf(n);
        return row;
    }

private:
    int WholeOf(int n) const { return std::min(Trunc(wholeTop_ - n), bottom_); }

    // The rows of the n that put a point within 2048 rows of the top.
    static constexpr int kTabled = 4096;
    // Marks an empty entry. No tabled row can equal it, as those lie within about 2048 rows of the
    // top or at the bottom edge.
    static constexpr int kUnknown = std::numeric_limits<int>::min();
    int splitTop_;
    extended wholeTop_;
    double scale_;
    int bottom_;
    // Centres the table on the n that falls on row 0. The initialiser reads wholeTop_, and members
    // are initialised in the order of declaration, so it has to stay below that member.
    std::int64_t wholeBase_ = std::int64_t(Trunc(wholeTop_)) - kTabled / 2;
    // Mutable because Whole is const and still fills it. The entries belong to one top, scale and
    // height, so a DbRows must not outlive the drawing it was made for.
    mutable std::vector<int> wholeRows_ = std::vector<int>(kTabled, kUnknown);
};

}  // namespace

// Fills binColumns with the x of bins 0 to last for the fit-to-screen axis. The drawings read it
// by bin index straight afterwards, with the same last.
void ViewWave::FitScreenColumns(const Fft* engine, int last)
{
    // Stands before the early return, so the axis factors follow the present range even when there
    // is nothing to draw.
    PrepareFitScreenAxis();
    if (!engine || last < 0)
        return;
    // The buffer only grows. After a shorter drawing, the entries beyond last still hold columns
    // of an earlier one and must not be read.
    if (binColumns.size() < std::size_t(last) + 1)
        binColumns.resize(std::size_t(last) + 1);
    int* x = binColumns.data();
    const double step = double(engine->SampleRate * engine->InverseFftSize);
    if (!view.logX) {
        for (int i = 0; i <= last; ++i)
            x[i] = FitScreenX(step * i);
        return;
    }
    // Above the lowest bins many bins share a column. A column's run of bins
    // ends below its upper boundary, lo x 10^((x + 1) / pixelsPerDecade);
    // the estimate is checked with the mapping itself, and since the axis
    // only rises, the bins between share the column LogFrequencyX gives.
    const bool runs = step > 0.0 && pixelsPerDecade > 0.0 && std::isfinite(pixelsPerDecade);
    // Example with 20 Hz at the left, 200 pixels per decade and bins of 10 Hz: bin 1000 falls in
    // column 539. The boundary is 10^(540 / 200) x 20 / 10 = 1002.4, so end becomes 1002, and bins
    // 1000 to 1002 get their column from one calculation.
    for (int i = 0; i <= last;) {
        const int column = LogFrequencyX(step * i);
        x[i] = column;
        int end = i;
        // Bin 0 is left out because LogFrequencyX places 0 Hz by a rule of its own, not by the
        // curve that the estimate inverts.
        if (runs && i > 0) {
            const double boundary =
                std::pow(10.0, (column + 1.0) / pixelsPerDecade) / (lowFrequencyReciprocal * step);
            end = std::min(last, Trunc(std::ceil(boundary)) - 1);
            // Rounding can carry the estimate one bin into the next column. The last bin is then
            // dropped and the new end tested once more.
            if (end > i + 1 && LogFrequencyX(step * end) != column)
                --end;
            if (end > i + 1 && LogFrequencyX(step * end) != column)
                end = i;  // the estimate is off: bin by bin
        }
        for (int k = i + 1; k <= end; ++k)
            x[k] = column;
        // The estimate may end before i, so the larger of the two is taken. Without it the loop
        // could step back or stand still.
        i = std::max(end, i) + 1;
    }
}

// Draws one spectrum in dB. Axis mode 1 spreads the bins from 0 over the frequency range; the
// other modes start at firstBin and give each bin a fixed number of pixels.
void ViewWave::DrawSpectrumLinesDb(Fft* engine)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    const DbRows rows(dbTop, dbPixelScale, h);
    const int last = SpectrumLastPoint(engine, false);
    const LevelReader level(engine);
    int cursorPoint = 0;
    // One row below the picture, so the first point that TrackCursorY finds replaces it. If none
    // is found, the level line falls outside the box.
    int cursorY = h;
    if (engine && view.xAxisMode == 1) {
        FitScreenColumns(engine, last);
        int prevX = 0;
        int prevY = h;
        for (int i = 0; i <= last; ++i) {
            const double v = level(i);
            const int x = binColumns[std::size_t(i)];
            const int y = rows.Split(v);
            StorePoint(spectrumTraceA, i, x, y, v);
            TrackCursorY(i, x, y, prevX, prevY, cursorPoint, cursorY);
            prevX = x;
            prevY = y;
        }
    } else if (engine) {
        const int p = view.columnsPerBin;
        for (int i = 0; i <= last; ++i) {
            const double v = level(firstBin + i);
            const int x = i * p;
            const int y = rows.Split(v);
            StorePoint(spectrumTraceA, i, x, y, v);
            // A point owns the p pixels from its x on: with p = 4, point 10 covers columns 40 to
            // 43. cursorPoint stays 0 here, as the readout in these modes derives the index from
            // the cursor's column.
            if (x <= spectrumCursorX && spectrumCursorX < x + p)
                cursorY = y;
        }
    }
    frame.cursorY = cursorY;
    frame.cursorPoint = cursorPoint;
    FinishSpectrumFrame(frame, last, penColour2, -1, penColour2);
}

// Draws both channels over the frequency range. The columns come from engine a alone and serve
// both traces, so b has to have the same sampling rate and transform size for its points to lie at
// their true frequencies.
void ViewWave::DrawSpectrumLinesDbAB(Fft* a, Fft* b)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    const DbRows rows(dbTop, dbPixelScale, h);
    // Both engines are needed. If one is missing, last is -1, the loop is skipped, and the frame
    // is still finished.
    const int last = a && b ? SpectrumLastPoint(a, false) : -1;
    const LevelReader levelA(a);
    const LevelReader levelB(b);
    int cursorPoint = 1;
    int cursorY = Trunc(view.maxSampleValue + 1);
    FitScreenColumns(a, last);
    if (last >= 0) {
        int prevX = 0;
        int prevY = h;
        for (int i = 0; i <= last; ++i) {
            const double va = levelA(i);
            const double vb = levelB(i);
            const int x = binColumns[std::size_t(i)];
            const int ya = rows.Whole(va);
            const int yb = rows.Whole(vb);
            StorePoint(spectrumTraceA, i, x, ya, va);
            StorePoint(spectrumTraceB, i, x, yb, vb);
            // The cursor follows trace A alone. Since both traces share their columns, the point
            // found is also right for reading the value of B.
            TrackCursorY(i, x, ya, prevX, prevY, cursorPoint, cursorY);
            prevX = x;
            prevY = ya;
        }
    }
    frame.cursorY = cursorY;
    frame.cursorPoint = cursorPoint;
    FinishSpectrumFrame(frame, last, colourA, last, colourB);
}

// The two-channel drawing with a fixed number of pixels per bin, from firstBin on. It finds the
// cursor row of each channel, and twoCursors makes ShowSpectrumPicture draw the line for B.
void ViewWave::DrawSpectrumLinesDbABZoomed(Fft* a, Fft* b)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    const DbRows rows(dbTop, dbPixelScale, h);
    const int last = a && b ? SpectrumLastPoint(a, false) : -1;
    const LevelReader levelA(a);
    const LevelReader levelB(b);
    const int p = view.columnsPerBin;
    int cursorYA = 0;
    int cursorYB = 0;
    for (int i = 0; i <= last; ++i) {
        const double va = levelA(firstBin + i);
        const double vb = levelB(firstBin + i);
        const int x = i * p;
        const int ya = rows.Whole(va);
        const int yb = rows.Whole(vb);
        StorePoint(spectrumTraceA, i, x, ya, va);
        StorePoint(spectrumTraceB, i, x, yb, vb);
        if (x <= spectrumCursorX && spectrumCursorX < x + p) {
            cursorYA = ya;
            cursorYB = yb;
        }
    }
    frame.cursorY = cursorYA;
    frame.cursorYB = cursorYB;
    frame.twoCursors = true;
    frame.captionsFirst = true;
    FinishSpectrumFrame(frame, last, colourA, last, colourB);
}

// Draws the level difference of two channels over the frequency range. A difference in dB stands
// for a ratio of magnitudes, so no division is needed and a silent channel needs no special case
// here.
void ViewWave::DrawTransferLinesDb(Fft* a, Fft* b, int sign)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    const DbRows rows(dbTop, dbPixelScale, h);
    const int last = a && b ? SpectrumLastPoint(a, false) : -1;
    const LevelReader levelA(a);
    const LevelReader levelB(b);
    int cursorPoint = 1;
    int cursorY = Trunc(view.maxSampleValue + 1);
    FitScreenColumns(a, last);
    if (last >= 0) {
        int prevX = 0;
        int prevY = h;
        for (int i = 0; i <= last; ++i) {
            // With A at -20 dB and B at -26 dB, sign 1 gives 6 and sign -1 gives -6. The offset is
            // added after the sign and so keeps its direction. The stored value includes it, and
            // with it the readout of the line trace.
            const double v = (levelA(i) - levelB(i)) * sign + transferOffset;
            const int x = binColumns[std::size_t(i)];
            const int y = rows.Split(v);
            StorePoint(spectrumTraceA, i, x, y, v);
            TrackCursorY(i, x, y, prevX, prevY, cursorPoint, cursorY);
            prevX = x;
            prevY = y;
        }
    }
    frame.cursorY = cursorY;
    frame.cursorPoint = cursorPoint;
    FinishSpectrumFrame(frame, last, penColour2, -1, penColour2);
}

// The transfer drawing at a fixed number of pixels per bin. Its rows come from Whole, not Split as
// in the fit-to-screen form, so the fraction of dbTop is dropped before scaling.
void ViewWave::DrawTransferLinesDbZoomed(Fft* a, Fft* b, int sign)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    const int h = frame.height;
    const DbRows rows(dbTop, dbPixelScale, h);
    const int last = a && b ? SpectrumLastPoint(a, false) : -1;
    const LevelReader levelA(a);
    const LevelReader levelB(b);
    const int p = view.columnsPerBin;
    int cursorY = 0;
    for (int i = 0; i <= last; ++i) {
        const double v = (levelA(firstBin + i) - levelB(firstBin + i)) * sign + transferOffset;
        const int x = i * p;
        const int y = rows.Whole(v);
        StorePoint(spectrumTraceA, i, x, y, v);
        if (x <= spectrumCursorX && spectrumCursorX < x + p)
            cursorY = y;
    }
    frame.cursorY = cursorY;
    FinishSpectrumFrame(frame, last, colourTransfer, -1, colourTransfer);
}

// --- the linear drawing --------------------------------------------------------

void ViewWave::DrawSpectrumLinesLinear(Fft* a, Fft* b, int sign)
{
    SpectrumFrame frame = BeginSpectrumFrame();
    // Its waterfall layers carry neither the cursor readout nor the captions.
    frame.readoutInWaterfall = false;
    const int h = frame.height;
    const bool transfer = channelMode == 3 || channelMode == 4;
    const bool both = TwoChannelMode(channelMode);
    const bool needB = transfer || both;
    // b may be null when a single channel is drawn. The other modes read it in the loop, so
    // without it last becomes -1.
    const int last = a && (b || !needB) ? SpectrumLastPoint(a, true) : -1;

    extended (*convert)(extended) = view.volts ? ConvertToVolts : ConvertToPercentFullScale;
    const double offset = view.volts ? voltOffset : percentOffset;
    const double scale = view.volts ? voltPixelScale : percentPixelScale;
    // Height in pixels above the bottom row. A value of 50 with offset 0 and scale 4 gives 200,
    // which at a box height of 400 is row 399 - 200 = 199. Negative heights are raised to 0, while
    // the top has no limit.
    auto heightOf = [&](extended v) { return std::max(Trunc((v + offset) * scale), 0); };
    // A sign of 0 or more gives A / B, a negative one B / A. A denominator of zero is replaced by
    // 0.00001, so that 0.5 over silence gives 50000 rather than infinity.
    auto ratio = [sign](extended ma, extended mb) {
        extended num = sign >= 0 ? ma : mb;
        extended den = sign >= 0 ? mb : ma;
        if (den == 0.0L)
            den = 0.00001L;
        return num / den;
    };

    const bool fit = view.xAxisMode == 1;
    const int p = view.columnsPerBin;
    // Fit to screen keeps a point for each bin, as binColumns has one column per bin. Otherwise q
    // bins make one point: with firstBin 10 and q = 4, point 0 covers bins 10 to 13 and point 1
    // covers 14 to 17.
    const int q = fit ? 1 : view.binsPerColumn;
    if (fit)
        FitScreenColumns(a, last);

    int cursorPoint = 0;
    int cursorHeight = 0;
    int prevX = 0;
    int prevH = 0;
    int bin = fit ? 0 : firstBin;
    for (int i = 0; i <= last; ++i, bin += q) {
        extended va = 0.0L;
        extended vb = 0.0L;
        if (transfer) {
            // The magnitudes of the group are summed before the division, so the point shows the
            // ratio of the sums, not the sum of the single ratios.
            va = convert(ratio(MagnitudeSum(a, bin, q), MagnitudeSum(b, bin, q)));
        } else {
            for (int k = bin; k < bin + q; ++k)
                va += convert(Magnitude(a, k));
            if (both)
                for (int k = bin; k < bin + q; ++k)
                    vb += convert(Magnitude(b, k));
        }
        const int x = fit ? binColumns[std::size_t(i)] : i * p;
        const int ha = heightOf(va);
        StorePoint(spectrumTraceA, i, x, h - 1 - ha, double(va));
        if (both)
            StorePoint(spectrumTraceB, i, x, h - 1 - heightOf(vb), double(vb));
        if (fit) {
            TrackCursorHeight(i, x, ha, prevX, prevH, cursorPoint, cursorHeight);
            prevX = x;
            prevH = ha;
        } else if (x <= spectrumCursorX && spectrumCursorX < x + p) {
            cursorHeight = ha;
        }
    }
    // Turns the height back into a row, by the same formula as the stored points. A height of 0
    // puts the line on the bottom row.
    frame.cursorY = h - 1 - cursorHeight;
    frame.cursorPoint = cursorPoint;
    FinishSpectrumFrame(frame, last, penColour2, both ? last : -1, colourB);
}

// --- grid --------------------------------------------------------------------

void ViewWave::DrawSpectrumGrid(TCanvas* canvas, bool logarithmic)
{
    if (!canvas)
        return;
    const int w = spectrumBox ? spectrumBox->Width() : 0;
    const int h = spectrumBox ? spectrumBox->Height() : 0;
    SetCanvasPen(canvas, gridColour, psSolid);
    // Truncated to whole pixels the same way at both ends, so the line stays level.
    auto horizontal = [&](double y) { CanvasLine(canvas, 0, Trunc(y), w, Trunc(y)); };

    // Horizontal lines on the multiples of the step of the unit in force,
    // thinned so that no two lie 4 pixels or closer.
    if (view.dbScale) {
        if (dbStep != 0) {
            const double t = dbStep * dbPixelScale;
            const double f = (dbTop - dbStep) / dbStep;
            // Moves the lines onto multiples of the step when the top is not one. With top 25,
            // step 10 and 2 pixels per dB, t is 20 and the fraction of 1.5 gives an offset of 10.
            // The first line then lies at row 10, which is 20 dB.
            const double hOff = (f - std::trunc(f)) * t;
            // Far enough above the box that the first line passes the distance test. At 3 pixels
            // per step, every second line is then drawn, 6 pixels apart.
            double last = -100.0;
            for (int i = 0; i <= dbDivisionCount + 1; ++i) {
                if (i * t - last > 4.0) {
                    horizontal(i * t + hOff);
                    last = i * t;
                }
            }
        }
    } else {
        const bool volts = view.volts;
        const double stepV = volts ? voltStep : percentStep;
        const double offset = volts ? voltOffset : percentOffset;
        const double pixels = volts ? voltPixelScale : percentPixelScale;
        const int count = volts ? voltDivisionCount : percentDivisionCount;
        if (stepV != 0.0) {
            const double t = stepV * pixels;
            const double u = (stepV - offset) / stepV;
            const int first = Trunc(u);
            const double wOff = (u - first) * t;
            double last = h + 100.0;
            for (int i = first; i <= first + count + 1; ++i) {
                const double c = h - (i - first) * t;
                const bool apart = volts ? last - c > 4.0 : last - c >= 4.0;
                if (apart) {
                    horizontal(c + wOff);
                    last = c;
                }
            }
        }
    }

    if (!logarithmic) {
        // Lines at columns 50, 101, 152 and so on, a fixed 51 pixels apart whatever the frequency
        // range.
        for (int i = 1; i <= w / 51; ++i)
            CanvasLine(canvas, 51 * i - 1, 0, 51 * i - 1, h);
        return;
    }
    // The same limits as in UpdateLogAxis. A change to one has to be made in the other, or grid
    // lines and traces would disagree about where a frequency lies.
    const double lo = view.lowHz < 1.0 ? 1.0 : view.lowHz;
    const double hi = view.highHz <= 1.0 ? 2.0 : view.highHz;
    const double decades = std::log10(hi / lo);
    const double p = decades != 0.0 ? w / decades : 0.0;
    auto vertical = [&](double f) {
        const int x = Trunc(std::log10(f / lo) * p);
        CanvasLine(canvas, x, 0, x, h);
    };
    for (double d = 10.0; d <= 100000.0; d *= 10.0)
        if (lo <= d)
            vertical(d);
    // The lines between the decades are drawn last and darker. This pen stays on the canvas, which
    // PaintSpectrumGraticule reproduces when it copies a stored graticule.
    SetCanvasPen(canvas, TColor(0x282828), psSolid);
    for (double d = 1.0; d <= 100000.0; d *= 10.0)
        if (lo <= d * 10.0)
            for (int m = 2; m <= 9; ++m)
                vertical(m * d);
}

// Clears the canvas and draws the grid, or puts back a stored picture of both while nothing they
// depend on has changed.
void ViewWave::PaintSpectrumGraticule(TCanvas* canvas, bool logarithmic)
{
    // Every input of the clearing and the grid: the box's size, the
    // colours, the frequency range and each unit's scale and divisions.
    const TSize box = SpectrumBoxSize();
    // Whatever DrawSpectrumGrid reads has to appear here. A new input that is left out would keep
    // the old grid on screen after that input changes.
    GraticuleCache::Key key = {double(box.cx),
                               double(box.cy),
                               double(DisplayColors[dcBackground]),
                               double(gridColour),
                               logarithmic ? 1.0 : 0.0,
                               view.lowHz,
                               view.highHz,
                               view.dbScale ? 1.0 : 0.0,
                               view.volts ? 1.0 : 0.0,
                               double(dbStep),
                               dbPixelScale,
                               dbTop,
                               double(dbDivisionCount),
                               voltStep,
                               voltOffset,
                               voltPixelScale,
                               double(voltDivisionCount),
                               percentStep,
                               percentOffset,
                               percentPixelScale,
                               double(percentDivisionCount)};
    QImage* target = canvas->Target();
    // The key describes a picture of the box's size. A canvas without an image, or with one of
    // another size, is therefore drawn directly and bypasses the cache.
    if (!target || target->width() != box.cx || target->height() != box.cy) {
        ClearCanvas(canvas);
        DrawSpectrumGrid(canvas, logarithmic);
        return;
    }
    // Only the bitmap's own canvas is tracked: what it and a box showing it
    // in place draw is what the next frame puts back.
    TDrawnArea* drawn = spectrumBitmap && canvas == spectrumBitmap->Canvas() ? spectrumBitmap->TrackDrawn() : nullptr;
    const bool copied = spectrumGraticule.Paint(
        *target, std::move(key),
        [&] {
            ClearCanvas(canvas);
            DrawSpectrumGrid(canvas, logarithmic);
        },
        drawn);
    // The pen as the grid leaves it.
    if (copied)
        SetCanvasPen(canvas, logarithmic ? TColor(0x282828) : gridColour, psSolid);
}

void ViewWave::DrawSpectrumGridOnBox(bool logarithmic)
{
    if (!spectrumBox)
        return;
    // No BeginSpectrumFrame has run on this path, so the range, units and scale flags are fetched
    // here before the grid reads them.
    RefreshSpectrumView();
    spectrumBox->Canvas()->Brush()->SetColor(DisplayColors[dcBackground]);
    DrawSpectrumGrid(spectrumBox->Canvas(), logarithmic);
}

// --- cursor ------------------------------------------------------------------

void ViewWave::DrawSpectrumCursor(int cursorY, int cursorPoint)
{
    if (!view.captureRunning || !spectrumBox)
        return;
    TCanvas* canvas = spectrumBox->Canvas();
    const int w = spectrumBox->Width();
    const int h = spectrumBox->Height();
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    SetCanvasPen(canvas, cursorColour, psDash);
    // Drawn in every call, so that the line stays where the cursor was last
    // shown after the button is released.
    CanvasLine(canvas, spectrumCursorPreviousX, 0, spectrumCursorPreviousX, h);
    if (!spectrumCursorShown)
        return;

    spectrumCursorText.clear();
    const int o = view.xAxisMode == 1 ? cursorPoint : spectrumCursorX;
    // In the other modes the index follows from the column: at 4 pixels per bin, column 43 belongs
    // to point 10.
    const int index = view.xAxisMode == 1 ? o : o / std::max(view.columnsPerBin, 1);
    spectrumCursorPreviousX = spectrumCursorX;

    int r = cursorY;
    // The row passed in belongs to the current frame, while the picture shows the held peaks. The
    // level lines are therefore read back from the traces, first B and then A.
    if (peakHold) {
        if (TwoChannelMode(channelMode)) {
            r = spectrumTraceB.Point(index).y;
            CanvasLine(canvas, 0, r, w, r);
        }
        r = spectrumTraceA.Point(index).y;
    }
    CanvasLine(canvas, 0, r, w, r);

    spectrumCursorText = CursorReadout(cursorPoint);

    if (TLabel* label = view.cursorLabel) {
        // The label goes to the left of a cursor in the right half, so that it has room: in a box
        // 600 wide, a cursor at 400 puts it at 280 and one at 200 puts it at 210.
        if (spectrumCursorX > w / 2)
            label->SetBounds(spectrumCursorX - 120, spectrumCursorY - 10, label->Width(), label->Height());
        else
            label->SetBounds(spectrumCursorX + 10, spectrumCursorY + 10, label->Width(), label->Height());
        label->SetCaption(spectrumCursorText);
        label->Repaint();
    }
}

// Builds the text for the cursor from one of three sources: band levels for axis mode 7 in dB, the
// stored points for line traces, or sums straight from the spectrum for bars. Unit, decimals and
// conversion are chosen once for all of them.
String ViewWave::CursorReadout(int cursorPoint)
{
    const int w = spectrumBox ? spectrumBox->Width() : 0;
    const bool fit = view.xAxisMode == 1;
    const int o = fit ? cursorPoint : spectrumCursorX;
    const int index = fit ? o : o / std::max(view.columnsPerBin, 1);
    const int q = std::max(view.binsPerColumn, 1);
    const int r = view.cursorBin;
    const double u = view.binWidthHz;
    // Whole Hz per pixel: a scale of 0.025 gives 40. It is 0 when a Hz takes more than one pixel,
    // and the readout then names a single point instead of listing a column.
    const int v = pixelsPerBin > 0.0 && pixelsPerBin <= 1.0 ? Trunc(1.0 / pixelsPerBin) : 0;
    const bool two = TwoChannelMode(channelMode);
    const bool chB = ChannelBMode(channelMode);
    Fft* single = chB ? view.engineB : view.engineA;

    String unit;
    int d = 2;
    // Stays null for dB, which the bars below take as the sign to read a dB sum instead of
    // converting a linear one.
    extended (*convert)(extended) = nullptr;
    if (view.dbScale) {
        unit = " dB";
    } else if (view.volts) {
        unit = " Volt";
        d = view.voltDecimals;
        convert = ConvertToVolts;
    } else {
        unit = " %fs";
        convert = ConvertToPercentFullScale;
    }

    // Every point of the cursor's column, highest frequency first.
    auto listing = [&]() {
        String text;
        const int x0 = spectrumTraceA.Point(o).x;
        int lines = 0;
        for (int i = o; spectrumTraceA.Point(i).x == x0;) {
            // cursorReference is taken as the frequency of point o, and each step down subtracts
            // one bin width. From 1000 Hz with bins of 10 Hz, the third entry reads 980.
            const double fi = cursorReference - (o - i) * u;
            text += Fixed(fi, d) + "Hz  ";
            if (two)
                text += " L=" + Fixed(spectrumTraceA.Value(i), d) + " R=" + Fixed(spectrumTraceB.Value(i), d);
            else
                text += Fixed(spectrumTraceA.Value(i), d);
            text += unit;
            // Looks ahead to the next point, so that a line break is added only when another entry
            // follows.
            if (spectrumTraceA.Point(i - 1).x == x0)
                text += "\n";
            --i;
            ++lines;
            // Ends a long listing after 31 entries and marks with dots that more points remain.
            if (lines > 30 && i > 0) {
                text += "....";
                break;
            }
            if (i < 0)
                break;
        }
        return text;
    };
    auto one = [&](extended level) { return cursorUnit + " " + Fixed(level, d) + unit; };
    auto pair = [&](extended la, extended lb) {
        return cursorUnit + " L=" + Fixed(la, d) + " R=" + Fixed(lb, d) + unit;
    };

    if (view.dbScale && view.xAxisMode == 7) {
        const int n = view.bandCount;
        // Without bands there is nothing to divide the width by, so the readout shows the value
        // that stands for a point outside the trace.
        if (n <= 0 || !view.bandLower || !view.bandUpper)
            return one(TPolyLine::OutsideValue);
        // A band is at least one pixel wide, even on a view narrower than
        // the band count.
        const int bandWidth = std::max(w / n, 1);
        // In a box 600 wide with 31 bands, each takes 19 pixels, and column 250 is band 13. The
        // division leaves 11 pixels over at the right; column 595 would give 31 and is held at the
        // last band, 30.
        const int k = std::min(o / bandWidth, n - 1);
        const int band = view.firstBand + k;
        auto level = [&](const Fft* e) {
            return e ? e->BandLevelDb(band, view.bandLower, view.bandUpper) : extended(TPolyLine::OutsideValue);
        };
        if (two)
            return pair(level(view.engineA), level(view.engineB));
        if (channelMode == 3)
            return one(level(view.engineA) - level(view.engineB));
        if (channelMode == 4)
            return one(level(view.engineB) - level(view.engineA));
        return one(level(single));
    }
    if (view.lines) {
        // Where a pixel spans at least one Hz, several points may share the cursor's column, so
        // all of them are listed.
        if (fit && v > 0)
            return listing();
        // The values come from the traces, not from the engines, so under peak hold the text shows
        // the held levels.
        if (two)
            return pair(spectrumTraceA.Value(index), spectrumTraceB.Value(index));
        return one(spectrumTraceA.Value(index));
    }
    // Bars: the band of the bars under the cursor, from the spectrum itself.
    auto bar = [&](const Fft* e) -> extended {
        if (!e)
            return TPolyLine::OutsideValue;
        // Sums the q bins from the cursor bin on. The linear units convert the finished sum; dB
        // uses the engine's own dB sum.
        return convert ? convert(e->BandSum(r, q)) : e->BandSumDb(r, q);
    };
    if (two)
        return pair(bar(view.engineA), bar(view.engineB));
    return one(bar(single));
}
