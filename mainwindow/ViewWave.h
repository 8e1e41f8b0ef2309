#pragma once
// The renderer of the two live views, the oscilloscope and the spectrum.
//
// One object holds everything the scope and spectrum drawings read: the
// off-screen pictures, the four traces, the colours, the per-channel scope
// state, the three spectrum Y scales (dB, %fs, volts) and the D/A tables.
// The main window builds it with the capture objects and pushes its settings
// in through the setters between blocks; the drawings read the fields
// directly. GUI thread only: the D/A workers never touch a view. Each builds
// its sin(x)/x table on its own and hands the finished table over, and the
// view takes it on the GUI thread (see the full D/A section below).
//
// The renderer reads a few values of the windows around it (display colours,
// the spectrum's frequency range, the overlay captions, where the views
// live). Those reads are gathered in ViewWave.cpp; the operations that need
// them also come in a form that takes the values as arguments, so that a
// renderer works on paint boxes of its own without a main window.
#include "mainwindow/GraticuleCache.h"
#include "mainwindow/PolyLine.h"
#include "vcl/Color.h"
#include "vcl/Graphics.h"
#include "vcl/SysTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPaintBox;

// Marks the renderer as a drawing helper of the views; carries nothing.
class SimpleControl {};

// The main window's five overlay captions of the spectrum and their show
// flags, as DrawSpectrumCaptions draws them.
struct TSpectrumCaptions {
    String cursorText;
    bool showCursorText = false;
    String levelTextA;
    bool showLevelA = false;
    String thdTextA;
    bool showThdA = false;
    String levelTextB;
    bool showLevelB = false;
    String thdTextB;
    bool showThdB = false;
};

class Fft;
class TLabel;

// The main window's spectrum settings as the spectrum drawings read them.
struct TSpectrumView {
    int xAxisMode = 1;          // 1 fit screen, 2..6 x1..x16, 7 octaves
    int columnsPerBin = 1;
    int binsPerColumn = 1;
    double lowHz = 0.0;
    double highHz = 0.0;
    int pointsPerPixel = 0;     // TPolyLine drawing mode
    bool logX = false;          // logarithmic frequency axis
    bool dbScale = true;        // the dB box
    bool lines = true;          // line traces (else bars)
    bool waterfall = false;
    bool volts = false;         // linear unit: volts, else %fs
    int voltDecimals = 2;
    bool captureRunning = false;
    int bufferPoints = 0;       // the waterfall's time step: one block
    int samplingRate = 0;
    int cursorBin = 0;          // the main window's SpectrumCursorBin
    double binWidthHz = 0.0;    // fs / N of channel A
    extended maxSampleValue = 32767;
    TLabel* cursorLabel = nullptr;
    // The engines and the octave band table, for the readouts that read the
    // spectrum itself rather than the trace.
    Fft* engineA = nullptr;
    Fft* engineB = nullptr;
    const extended* bandLower = nullptr;
    const extended* bandUpper = nullptr;
    int bandCount = 0;
    int firstBand = 0;
};

// A spectrum cursor at column `cursor` between two trace points at columns
// prevX and x reads the nearer point (the lower on a tie): the point whose
// frequency the column is closest to on the screen.
inline bool NearerToNext(int cursor, int prevX, int x)
{
    return x - cursor < cursor - prevX;
}

class ViewWave : public SimpleControl {
public:
    // Grid colours of the graticules.
    static constexpr TColor GridGrey = 0x5A5A5A;
    static constexpr TColor GridWhite = 0xFFFFFF;
    static constexpr TColor CursorColourDefault = 0xFF0080;
    static constexpr TColor CursorTextColour = 0xFFFF00;
    static constexpr int DefaultSpectrumWidth = 512;

    // `unused` is accepted for the callers' sake and ignored. `penChoice`:
    // 0 gives both pens colourA, 1 both colourB, 2 both gridColour; other
    // values leave them black. `capacity` is the number of points of each
    // of the four traces.
    ViewWave(TPaintBox* scope, int unused, int fftSizeN, int height, int width, std::int16_t penChoice,
             TPaintBox* spectrum, int capacity, int divX, int divY, int penWidthPixels);
    ~ViewWave();
    ViewWave(const ViewWave&) = delete;
    ViewWave& operator=(const ViewWave&) = delete;

    // --- colours, pens and surfaces ---------------------------------------

    // Re-reads the trace colours (channel colours from the main window, the
    // others from the display colours) and resets the spectrum picture's
    // pen and brush. Never throws.
    void ApplyColours();
    // The same with the channel colours given.
    void ApplyColours(TColor channelA, TColor channelB);
    void SetGridColourWhite() { gridColour = GridWhite; }
    void SetGridColourGrey() { gridColour = GridGrey; }
    // The scope pen and the spectrum pen of a channel mode (0 .. 10); any
    // other mode leaves both pens as they are.
    void SelectTraceColours(int mode);
    // Pen width of the two paint boxes and of the scope and spectrum pictures.
    void SetPenWidth(int w);
    // Draws into the views where they currently live (the detached windows
    // in floating mode, else the main window).
    void AttachPaintBoxes();
    void AttachPaintBoxes(TPaintBox* spectrum, TPaintBox* scope);

    // Clears the scope picture and the spectrum box and draws their empty
    // grids: the graticule, and the spectrum grid, logarithmic while the main
    // window's "Log" box is ticked (or as given).
    void ClearViews();
    void ClearViews(bool logarithmic);
    void ClearScopeBitmap();
    void ClearSpectrumBox();
    // Fills a spectrum-box-sized rectangle of the canvas with the background.
    void ClearCanvas(TCanvas* canvas);
    void ScopeLine(int x1, int y1, int x2, int y2);
    void SpectrumBoxLine(int x1, int y1, int x2, int y2);
    void CanvasLine(TCanvas* canvas, int x1, int y1, int x2, int y2);
    void SetScopePen(TColor colour, TPenStyle style);
    void SetCanvasPen(TCanvas* canvas, TColor colour, TPenStyle style);
    void FillCanvasRect(TCanvas* canvas, const TRect& rect, TColor colour);
    // The overlay captions on the spectrum box, with a clear brush, each only
    // while its flag is set. The form without arguments takes them from the
    // main window.
    void DrawSpectrumCaptions();
    void DrawSpectrumCaptions(const TSpectrumCaptions& captions);

    // --- setters and getters ----------------------------------------------

    // The spectrum drawing width and the axis factors derived from it; the
    // logarithmic axis runs from lowHz to highHz (the main window's range in
    // the one-argument form). A lower frequency below 1 Hz counts as 1 Hz, an
    // upper one of 1 Hz or less as 2 Hz.
    void SetSpectrumWidth(int w);
    void SetSpectrumWidth(int w, double lowHz, double highHz);
    int GetSpectrumWidth() const { return spectrumWidth; }
    void SetVerticalPositionA(int p) { verticalPositionA = p; }
    void SetVerticalPositionB(int p) { verticalPositionB = p; }
    void SetZoomA(int z) { zoomA = z; }
    void SetZoomB(int z) { zoomB = z; }
    void SetSpectrumScroll(int bin) { firstBin = bin; }
    void SetTriggerLevelA(int p) { triggerPositionA = p; }
    void SetTriggerLevelB(int p) { triggerPositionB = p; }
    int TriggerLevelA() const { return triggerLevelA; }
    int TriggerLevelB() const { return triggerLevelB; }
    void SetSpectrumCursor(int x, int y)
    {
        spectrumCursorX = x;
        spectrumCursorY = y;
    }
    void SetRulerPoint1(int x, int y)
    {
        rulerX1 = x;
        rulerY1 = y;
    }
    void SetRulerPoint2(int x, int y)
    {
        rulerX2 = x;
        rulerY2 = y;
    }
    // Sample units per pixel in; pixels per sample unit stored. A zero
    // argument stores 1.0.
    void SetVerticalScale(double unitsPerPixel);
    void SetHorizontalScale(double unitsPerPixel);
    void SetSpectrumCursorShown(bool shown) { spectrumCursorShown = shown; }
    // Forgets where the cursor was last shown: its marker line is no longer
    // drawn (the axis it was placed on has changed).
    void ForgetSpectrumCursor()
    {
        spectrumCursorShown = false;
        spectrumCursorPreviousX = -1;
    }
    void SetRulerShown(bool shown) { rulerShown = shown; }
    void SetPeakHold(bool on) { peakHold = on; }
    bool IsPeakHold() const { return peakHold; }
    void SetDbDivisionCount(int n) { dbDivisionCount = n; }
    void SetDbStep(int step) { dbStep = step; }
    void SetDbTop(double top) { dbTop = top; }
    void SetDbPixelScale(double scale) { dbPixelScale = scale; }
    void SetPercentDivisionCount(int n) { percentDivisionCount = n; }
    void SetPercentStep(double step) { percentStep = step; }
    void SetPercentOffset(double offset) { percentOffset = offset; }
    void SetPercentPixelScale(double scale) { percentPixelScale = scale; }
    void SetVoltDivisionCount(int n) { voltDivisionCount = n; }
    void SetVoltStep(double step) { voltStep = step; }
    void SetVoltOffset(double offset) { voltOffset = offset; }
    void SetVoltPixelScale(double scale) { voltPixelScale = scale; }
    void SetCursorUnit(const String& text, double reference)
    {
        cursorUnit = text;
        cursorReference = reference;
    }
    void SetChannelMode(int mode) { channelMode = mode; }
    void SetFullDaA(bool on) { fullDaA = on; }
    void SetFullDaB(bool on) { fullDaB = on; }
    // The trigger window arrives in per mille of full scale.
    void SetTriggerA(double deltaPerMille, bool rising);
    void SetTriggerB(double deltaPerMille, bool rising);
    // Division sizes, centre axes and minor ticks of the scope graticule.
    void SetScopeGrid(int width, int height, int divX, int divY);

    // --- fields, read and written by the drawings -------------------------

    std::unique_ptr<TBitmap> spectrumBitmap;
    std::unique_ptr<TBitmap> scopeBitmap;
    // The cleared scope picture with its graticule, from scopeGraticule
    // while the box's size, colours and divisions stay the same.
    GraticuleCache scopeGraticule;
    void PaintScopeGraticule();
    std::unique_ptr<TBitmap> layerBitmap;
    std::int32_t layerShiftX = 0;
    std::int32_t layerShiftY = 0;
    std::int32_t spectrumWidth = DefaultSpectrumWidth;
    TColor gridColour = GridGrey;
    TPolyLine spectrumTraceA;
    TPolyLine spectrumTraceB;
    // Pixels per bin; the fit-screen line drawings put pixels per hertz here.
    double pixelsPerBin = 0.0;
    double pixelsPerDecade = 0.0;
    double lowFrequencyReciprocal = 1.0;
    // dB added to the transfer-function curve by its autoscale.
    double transferOffset = 0.0;
    std::int32_t scopeBaseline = 0;
    // The D/A table this view has taken over from its worker, as rows, row
    // count, delay line and delay length (the A pair here, the delay line
    // further down): views into daTableA / daTableB, null and 0 while the
    // channel has none. They change only with that table, on the GUI thread.
    float** sincTableA = nullptr;
    float** sincTableB = nullptr;
    bool sincStaleA = false;
    bool sincStaleB = false;
    std::int32_t sincRowCountA = 0;
    std::int32_t sincRowCountB = 0;
    String spectrumCursorText;
    String rulerText1;
    String rulerText2;
    std::int32_t penWidth = 1;
    std::int32_t triggerLevelB = 0;
    std::int32_t triggerLevelA = 0;
    TPolyLine scopeTraceA;  // also the XY trace
    TPolyLine scopeTraceB;
    TColor colourA = clBlack;
    TColor colourB = clBlack;
    TColor readoutColourA = clBlack;
    TColor readoutColourB = clBlack;
    TColor cursorColour = CursorColourDefault;
    TColor colourSum = clBlack;
    TColor colourDifference = clBlack;
    TColor colourTransfer = clBlack;
    TColor colourCross = clBlack;
    std::int32_t pixelsPerDivisionY = 0;
    std::int32_t pixelsPerDivisionX = 0;
    std::int32_t scopeHeight = 0;
    std::int32_t scopeWidth = 0;
    // The channel mode's scope pen and spectrum pen.
    TColor penColour1 = clBlack;
    TColor penColour2 = clBlack;
    std::int32_t verticalPositionA = 0;
    std::int32_t verticalPositionB = 0;
    bool tracePreparedB = false;
    double zoomA = 6.0;
    double zoomB = 6.0;
    std::int32_t sampleCount = 0;
    std::int32_t lastIndexB = 0;
    std::int32_t firstBin = 0;
    // Trigger-line positions in scope pixels (the track-bar values).
    std::int32_t triggerPositionA = 0;
    std::int32_t triggerPositionB = 0;
    std::int32_t spectrumCursorX = 0;
    std::int32_t spectrumCursorPreviousX = 0;
    std::int32_t spectrumCursorY = 0;
    std::int32_t rulerX1 = 0;
    std::int32_t rulerY1 = 0;
    std::int32_t rulerX2 = 0;
    std::int32_t rulerY2 = 0;
    std::int32_t channelMode = 0;
    double dbPixelScale = 40.0;
    double voltPixelScale = 0.0;
    double percentPixelScale = 0.0;
    double percentOffset = 0.0;
    double dbTop = 0.0;
    double voltOffset = 0.0;
    bool spectrumCursorShown = false;
    bool rulerShown = false;
    bool peakHold = false;
    // Scope pixels per sample unit, vertically and (XY) horizontally.
    double verticalScale = 0.01;
    double horizontalScale = 0.0;
    TPaintBox* spectrumBox = nullptr;  // not owned
    TPaintBox* scopeBox = nullptr;     // not owned
    std::int32_t fftSize = 0;
    std::int32_t binCount = 0;
    std::int32_t dbStep = 0;
    double voltStep = 0.0;
    double percentStep = 0.0;
    std::int32_t dbDivisionCount = 0;
    std::int32_t voltDivisionCount = 0;
    std::int32_t percentDivisionCount = 0;
    String cursorUnit;
    bool fullDaA = false;
    bool fullDaB = false;
    std::int32_t divisionsX = 0;
    std::int32_t divisionsY = 0;
    // Offsets of the four minor ticks inside one division.
    std::int32_t minorTicksY[4] = {0, 0, 0, 0};
    std::int32_t minorTicksX[4] = {0, 0, 0, 0};
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    double cursorReference = 0.0;
    // Trigger windows as fractions of full scale.
    double triggerDeltaA = 0.0;
    bool risingSlopeA = false;
    double triggerDeltaB = 0.0;
    bool risingSlopeB = false;
    std::int32_t* sincDelayA = nullptr;
    std::int32_t* sincDelayB = nullptr;
    std::int32_t sincDelayLengthA = 0;
    std::int32_t sincDelayLengthB = 0;
    std::int32_t triggerIndexB = 0;
    // Work buffer of the filled octave drawing, sized by that drawing.
    std::vector<TPoint> filledPoints;

    // --- scope drawing -------------------------------------------------------
    // What the scope drawings read of the windows around them, gathered at
    // the start of every drawing (RefreshScopeInputs); without a main window
    // the values the owner set here stay.
    struct ScopeInputs {
        int samplingRate = 44100;
        int timeFactorA = 1, timeFactorB = 1;      // the ruler readout's time factors
        bool triggerA = false, triggerB = false;   // the "Trig" boxes
        bool triggerLeft = false;                  // channel A triggers on channel B
        bool labelDaA = false, labelDaB = false;   // the "D/A On" labels
        int pointsPerPixel = 0;                    // TPolyLine drawing mode
        bool captureDrawing = false;               // scope capture status overlay
        String captureText;
        bool zeroCrossingA = false, zeroCrossingB = false;
        bool percent = false;                      // Y axis in %fs, else volts
        extended voltsPerPixelA = 0, voltsPerPixelB = 0;
        int voltDecimals = 2;
        bool captureRunning = true;                // a capture thread exists
        TPaintBox* rulerView = nullptr;            // where the ruler lines go; null: the scope box
        extended maxSampleValue = 32767;
    };
    ScopeInputs scopeInputs;
    void RefreshScopeInputs();
    // Results of the last zero-crossing estimates (copied to the main window).
    extended scopeFrequencyA = 0, scopeFrequencyDeviationA = 0;
    extended scopeFrequencyB = 0, scopeFrequencyDeviationB = 0;

    void DrawScopeGraticule();
    // Channel A's trace and the whole picture of the mode.
    void DrawScopeA(Fft* engine, int position, int timeFactor);
    // Channel B's trace into scopeTraceB; draws nothing (clears in mode 1).
    void PrepareScopeB(Fft* engine, int position, int timeFactor);
    void DrawScopeBOnly();
    void DrawScopeXY(Fft* engineA, Fft* engineB);
    void DrawRulerReadout(TColor colour);
    // Pieces of the scope drawings: the zero-crossing frequency estimate of
    // an engine's block, one channel's trace (0 A, 1 B; returns its last
    // index), the overlay texts and lines, the final copy onto the box.
    void ZeroCrossingEstimate(const Fft* engine, extended& frequency, extended& deviation) const;
    int ComputeScopeTrace(int channel, Fft* engine, int position, int timeFactor);
    void DrawScopeCaptureText(int fromRight, bool sized);
    void DrawTriggerLine(int y);
    void CopyScopePicture();
    String RulerLine(const String& label, int timeFactor, double zoom, extended voltsPerPixel, bool noFrequency,
                     int viewHeight) const;

    // Full D/A reconstruction. Each channel's table is built by its worker,
    // which owns it until the view takes it over; the raw fields sincTableA,
    // sincRowCountA, sincDelayA and sincDelayLengthA (and B's) then point
    // into the table the view holds here.
    struct DaTable;
    std::shared_ptr<DaTable> daTableA, daTableB;
    // A view that never asked for a table asks at its first widened picture.
    bool daJobIssuedA = false, daJobIssuedB = false;
    // Identifies this view's jobs to the workers; a table built for another
    // (freed) view is never taken over.
    const std::uint64_t daSerial = NextDaSerial();
    static std::uint64_t NextDaSerial();
    // Abandons this view's running D/A builds when the view goes.
    struct DaOwner {
        std::uint64_t serial;
        ~DaOwner();
    } daOwner{daSerial};
    // Takes over a finished table of the channel's worker (0 A, 1 B), runs
    // the hand-off and the interpolation; true when the stretch was
    // interpolated.
    bool DaHandOff(int channel, Fft* engine, int position, int timeFactor, int n);
    bool DaTableUsable(int channel, const Fft* engine, int n) const;
    // Replaces the stretch v[position + 1 .. position + n] of the engine's
    // integer block with values interpolated through the table.
    void InterpolateDa(Fft* engine, int n, int position, int unitStep, int factor, float** rows,
                       std::int32_t* delay, int delayLength);
    void FreeDaTableA();
    void FreeDaTableB();
    void InvalidateDaA() { sincStaleA = true; }
    void InvalidateDaB() { sincStaleB = true; }
    std::vector<std::int32_t> daScratch;

    // --- spectrum drawing ----------------------------------------------------
    // What the spectrum drawings read of the main window, gathered once per
    // drawing (RefreshSpectrumView); without a main window the values set
    // here by the owner stay.
    TSpectrumView view;
    void RefreshSpectrumView();

    // Line traces; the engines are the channels drawn, `sign` picks A/B (+1)
    // or B/A (-1) in the transfer modes.
    void DrawSpectrumLinesDb(Fft* engine);
    void DrawSpectrumLinesDbAB(Fft* a, Fft* b);
    void DrawSpectrumLinesDbABZoomed(Fft* a, Fft* b);
    void DrawTransferLinesDb(Fft* a, Fft* b, int sign);
    void DrawTransferLinesDbZoomed(Fft* a, Fft* b, int sign);
    void DrawSpectrumLinesLinear(Fft* a, Fft* b, int sign);
    void SizeSpectrumBitmaps(int w, int h);
    // Enters the waterfall geometry: the layer shift, a drawing width that
    // leaves room for the layers' drift, and both spectrum bitmaps at the
    // size of the box.
    void ResizeSpectrumBitmaps();
    void UpdateLogAxis();
    int LogFrequencyX(double f) const;
    // Grid on a canvas (the spectrum picture) or straight on the box.
    void DrawSpectrumGrid(TCanvas* canvas, bool logarithmic);
    // The cleared background and the grid under the spectrum's traces, from
    // spectrumGraticule while their inputs stay the same.
    void PaintSpectrumGraticule(TCanvas* canvas, bool logarithmic);
    GraticuleCache spectrumGraticule;
    void DrawSpectrumGridOnBox(bool logarithmic);
    // Cursor lines and the readout label, after the picture is on the box.
    void DrawSpectrumCursor(int cursorY, int cursorPoint);
    // The fit-screen cursor point: point i at (x, y) after (prevX, prevY);
    // the uppermost point of the cursor column wins (the largest height in
    // the linear form).
    void TrackCursorY(int i, int x, int y, int prevX, int prevY, int& point, int& cursorY) const;
    void TrackCursorHeight(int i, int x, int h, int prevX, int prevH, int& point, int& height) const;

    // Bar graphs of the zoomed modes ("Lines" cleared): dB bars from the
    // bottom edge, and stepped outlines in volts or %fs.
    void DrawSpectrumBarsDb(Fft* engine);
    void DrawSpectrumBarsDbAB(Fft* a, Fft* b);
    void DrawTransferBarsDb(Fft* a, Fft* b, int sign);
    void DrawSpectrumBarsLinear(Fft* engine);
    void DrawSpectrumBarsLinearAB(Fft* a, Fft* b);
    void DrawTransferBarsLinear(Fft* a, Fft* b, int sign);
    // The octave-band view of bands first .. first + n - 1 of the table;
    // colour 1 and 2 fill the bars of engine 1 and 2.
    void DrawOctaveBands(Fft* e1, Fft* e2, const extended* lower, const extended* upper, int n, int first,
                         TColor colour1, TColor colour2);
    // The octave view's grid for bands s pixels wide, a centre line through
    // every (n div 14)-th of its n bands.
    void DrawOctaveGrid(TCanvas* canvas, int s, int n);
    // Leaves the waterfall geometry: the drawing takes the box's width again.
    void UseFullSpectrumWidth();
    // One waterfall layer of a line trace: the layer step, then the trace
    // with the area below it blacked out.
    void DrawLayeredTrace(TPolyLine& trace, int last);
    // Moves the older waterfall layers layerShiftX right and layerShiftY
    // down (up when negative) on spectrumBitmap.
    void ShiftLayers();
    // "Time step = ... mS": one block's duration, beside the waterfall.
    static String TimeStepText(int bufferPoints, int samplingRate);

private:
    struct SpectrumFrame {
        int width = 0;
        int height = 0;
        int cursorY = 0;
        int cursorYB = 0;       // second channel's cursor row (zoomed two-channel drawing)
        bool twoCursors = false;
        bool captionsFirst = false;
        bool timeStep = true;   // a waterfall layer says its time step
        bool readoutInWaterfall = true;
        int cursorPoint = 0;
    };
    SpectrumFrame BeginSpectrumFrame();
    void FinishSpectrumFrame(const SpectrumFrame& frame, int lastA, TColor colourTraceA, int lastB,
                             TColor colourTraceB);
    // The frame's picture step for drawings that paint straight on the
    // bitmap: a layer step in the waterfall, else an empty picture with the
    // linear grid.
    void StartBarPicture();
    // Copies the picture to the box and draws what stands over it.
    void ShowSpectrumPicture(const SpectrumFrame& frame);
    // Bars of one dB series (levels per bar) in the pen; returns the top of
    // the bar under the cursor (0 when none).
    int DrawDbBars(TCanvas* canvas, const std::vector<double>& levels, TColor pen, int h);
    std::vector<double> barLevels, barLevelsB;
    std::vector<int> bandTops, bandTopsB;
    int SpectrumLastPoint(const Fft* engine, bool linear) const;
    void StorePoint(TPolyLine& trace, int i, int x, int y, double v) const;
    int FitScreenX(double f);
    void PrepareFitScreenAxis();
    // The fit-screen columns of bins 0 .. last of the engine's transform,
    // into binColumns (which only grows).
    void FitScreenColumns(const Fft* engine, int last);
    std::vector<int> binColumns;
    String CursorReadout(int cursorPoint);

public:


private:
    // Solid copy-mode pen in the colour, background brush, plain copy mode.
    void PrepareBitmap(TBitmap* bitmap, TColor pen);
    TSize SpectrumBoxSize() const;
    TSize ScopeBoxSize() const;
};

// Linear spectrum values to volts and to percent of full scale, with the
// main window's current factors; without a main window a value stays as it is.
extended ConvertToVolts(extended x);
extended ConvertToPercentFullScale(extended x);
