#pragma once
// The phase meter: for every bin the main window's spectrum shows, the phase
// of one channel, of both, or of their difference, against frequency, with
// averaging, peak hold, a degree and a frequency scale, a mouse cursor and a
// numeric A-B readout of one chosen bin.
//
// Phases are degrees from atan2(im, re), in (-180, 180]; they are never
// wrapped or unwrapped, so averages add raw degrees and transfer
// differences range over (-360, 360). A bin at or below the engines' level
// threshold reads 0 degrees.
//
// The main window builds the window hidden at start and keeps it for the
// whole run; its spectrum drawing hands every spectrum it draws to
// ProcessBlock while the meter is shown. Everything here runs on the GUI
// thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "forms/WPhaseLayout.h"
#include "vcl/Color.h"
#include "vcl/Graphics.h"
#include "vcl/SysTypes.h"

class Fft;
class TForm1;
class TPolyLine;

// The phase window's saved state (section "Phase" of the configuration).
struct TPhaseData {
    std::int32_t PhaseTop = 0;
    std::int32_t PhaseLeft = 0;
    std::int32_t PhaseHeight = 0;
    std::int32_t PhaseWidth = 0;
    std::int32_t PhasePosition = 0;
    bool LogX = false;
    std::int32_t Averaging = 0;  // item index of the averaging list
    std::int32_t YZoom = 0;
    std::int32_t Start = 0;      // degrees
    std::int32_t Xpos = 0;       // first bin of the grouped layout
    // Set while the window is hidden: the spectrum drawing then skips the
    // phase meter. Not saved.
    bool Hidden = true;
};

// The one record, made by the main window before the phase window.
extern TPhaseData* PhaseData;

class TWPhase : public TWPhaseLayout {
public:
    explicit TWPhase(TComponent* owner);
    ~TWPhase() override;

    // True while the window is shown (the spectrum drawing feeds it then).
    static bool Shown();

    // --- data model -------------------------------------------------------------
    std::int32_t BinCount = 0;  // N/2: points per trace
    TColor TraceColour = clBlack;
    bool PeakHold = false;      // the main window's "Hold", as the current block took it
    double PixelsPerDegree = 0;
    double PixelsPerHz = 0;      // linear frequency axis
    double PixelsPerDecade = 0;  // logarithmic frequency axis; 0 while it is undefined
    double InvLowerFrequency = 1;
    double StartDegrees = 180;
    double CentreDegrees = 0;    // the phase on the middle row
    double DegreesPerDivision = 30;
    double DegreeSpan = 360;     // degrees over the full height at zoom 1
    double CursorFrequency = 0;  // Hz
    std::int32_t CursorX = 0, CursorY = 0;
    std::int32_t CursorLineX = 0;  // column of the vertical cursor line
    bool CursorActive = false;
    std::int32_t Divisions = 12;
    Fft* FftA = nullptr;  // the main window's engines, not owned
    Fft* FftB = nullptr;
    String CursorFrequencyText;
    std::int32_t AverageCount = 1;  // 1: no averaging
    double AverageWeight = 0;       // (AverageCount - 1) / AverageCount
    std::int32_t AveragedBlocks = 0;
    // Running phase averages per bin, degrees; bin k at index k, bins 0 .. N/2.
    std::vector<double> PhaseA;
    std::vector<double> PhaseB;
    std::int32_t YZoom = 1;
    std::int32_t PlotWidth = 0;
    String CornerText;  // drawn at the plot's top right by every block
    std::unique_ptr<TBitmap> PlotBitmap;
    std::unique_ptr<TPolyLine> TraceA;
    std::unique_ptr<TPolyLine> TraceB;
    TColor ColourA = clBlack;
    TColor ColourB = clBlack;
    TColor GridColour = TColor(0x5A5A5A);
    TColor CursorColour = TColor(0xFF0080);  // red 128, green 0, blue 255
    TColor ColourSum = clBlack;
    TColor ColourDifference = clBlack;

    // --- per-block computation -------------------------------------------------
    // Binds the main window's engines and rebuilds the traces and averages
    // for an N-point transform.
    void SetPoints(std::int32_t n);
    void ApplyColours();
    // One spectrum: sign +1 or -1 makes the trace the transfer phase
    // sign x (first - second); 0 plots the engines' own phases.
    void ProcessBlock(Fft* first, Fft* second, int sign);
    // Adds the engine's phases into an averaged array (nothing while capture
    // is stopped).
    void AccumulatePhase(std::vector<double>& phase, const Fft* engine);
    // Phase of bin k in degrees; 0 for bin 0, beyond the averaged bins, at
    // or below the threshold, and for a zero bin.
    static extended BinPhase(const Fft* engine, std::int32_t k);
    static void TrackCursorBin(int cursorX, int x, int prevX, int ord, int& cursorOrdinate, int k, int& cursorBin,
                               int prevOrd);
    // The last bin of the per-bin layout for an engine (-1: none).
    std::int32_t LastBin(const Fft* first) const;

    // Where the per-bin layout ("Fit screen") places bin k: the column the
    // per-block pass draws its point in. Taken from the axis as it is now
    // (the main window's range and "Log" box, the plot's width, the
    // engine's bin width), so that the frequency labels and the cursor read
    // the bins the next block will draw where they are drawn, also before
    // that block: after capture On at 65536 points it may be seconds away.
    struct BinColumns {
        double lower = 0;        // Hz at column 0 of the linear axis
        double pixelsPerHz = 0;  // linear axis
        double invLower = 1;     // logarithmic axis: 1 / its lowest frequency
        double pixelsPerDecade = 0;
        double binHz = 0;
        bool logarithmic = false;
        int Column(std::int32_t k) const;
    };
    // The map for an engine's bins on the plot as it is now.
    BinColumns FitScreenColumns(const Fft* engine) const;

    // --- plot --------------------------------------------------------------------
    void DrawFrequencyScale();
    String FormatFrequencyLabel(bool reset, float f);
    void DrawDegreeScale();
    void SetLogScale();
    void DrawGrid(TCanvas* canvas, bool logarithmic);
    // Trace points drawn in the grouped layout on a plot `width` pixels wide.
    static std::int32_t VisiblePointCount(std::int32_t n, std::int32_t b, std::int32_t p, std::int32_t width);
    std::int32_t VisiblePointCount(std::int32_t n, std::int32_t b, std::int32_t p) const;
    void ClearPlot(TCanvas* canvas);
    // Draws points 0 .. last of a trace as one polyline in the colour, with
    // the pixels of the polyline through every point: of each run of points
    // on one column it passes only the first, the column's two extremes and
    // the last to the canvas (in trace order), which paint the same pixels
    // at a fraction of the cost when thousands of bins share a column.
    static int DrawTrace(TPolyLine& trace, TCanvas* canvas, int last, TColor colour);
    static void DrawLine(TCanvas* canvas, int x1, int y1, int x2, int y2);
    void DrawScreenLine(int x1, int y1, int x2, int y2);
    // The labels the last DrawFrequencyScale drew, in order: left edge and text.
    struct StripLabel {
        int x;
        String text;
    };
    std::vector<StripLabel> FrequencyLabels;
    // Where the last DrawDegreeScale wrote its title and labels, title first:
    // each whole inside the degree strip, none over another.
    std::vector<TRect> DegreeTextBoxes;

    // --- readouts and controls ---------------------------------------------------
    void TrackCursorZoomed(TShiftState Shift, int X, int Y);
    void TrackCursorFitted(TShiftState Shift, int X, int Y);
    // The last bin of the per-bin layout whose column is at or left of x
    // (-1: none), by the axis as it is now.
    std::int32_t PointIndexAt(int x) const;
    extended FrequencyAt(int x) const;
    void ShowCursorReadout(int yLine, int pointIndex);
    void ShowPhaseDifference();
    void EnableReadout();
    void DisableReadout();
    // The readout by channel mode: enabled in "A", "B", "A and B" and "XY",
    // disabled and hidden in every other mode.
    void ApplyChannelMode(int channelMode);
    void UpdateScrollRange();
    void RestoreState();

    // --- what the main window calls besides -------------------------------------
    // "None" and then the bin frequencies (bins 1 .. N/2); selects "None".
    void FillFrequencyList(const std::vector<String>& texts);
    // The X-axis mode's state: the X-position strip only in the zoomed modes
    // (at the main window's scroll position), "LogX" only in "Fit screen";
    // then both scales.
    void ApplyXAxisMode(bool zoomed, bool fitScreen, int scrollPosition);
    // The main window's "Log" box changed.
    void FollowLogAxis(bool logarithmic);
    // Degree scale, then frequency scale.
    void RedrawScales();
    // "On" follows the capture state.
    void ShowCaptureState(bool running);

    // --- handlers ---------------------------------------------------------------
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormHide(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void ComboBox1Change(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void UpDown1Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown2Click(TObject* Sender, TUDBtnType Button) override;
    void Button2Click(TObject* Sender) override;
    void InputChange(TObject* Sender) override;
    void FreqListChange(TObject* Sender) override;
    void PhaseThresholdChange(TObject* Sender) override;
    void TrackBar15Change(TObject* Sender) override;
    void PaintBox2Paint(TObject* Sender) override;
    void PaintBox3Paint(TObject* Sender) override;
    void Panel1Paint(TObject* Sender) override;
    void Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void StayOnTop1Click(TObject* Sender) override;
    void Close1Click(TObject* Sender) override;
    void On1Click(TObject* Sender) override;
    void akeaPhasescreenshot1Click(TObject* Sender) override;
    void Help1Click(TObject* Sender) override;

private:
    TForm1* Main() const;
    void RestartAverage();
    void SaveWindowRect();
    void HandleMouse(TShiftState Shift, int X, int Y);
    // Records the cursor; false (the cursor ended, the label hidden) unless
    // the left button is held.
    bool CursorPressed(TShiftState Shift, int X, int Y);
    void LogLabels(TCanvas* canvas, double fmin, double d, int width);
    void OctaveLabels(TCanvas* canvas, int width);
    void LinearLabels(TCanvas* canvas, int width);
    // Writes a frequency label whole inside the strip, left of the "Hz"
    // title (FrequencyLabelLimit); a label that cannot be is left out.
    void StripText(TCanvas* canvas, int x, const String& text);
    int FrequencyLabelLimit = 0;
    // The degree strip's fonts: its labels', or its title's.
    static void UseDegreeFont(TCanvas* canvas, bool title);

    // The last spectrum handed over, replayed when the plot is repainted
    // while capture is stopped; cleared whenever the engines are rebound.
    Fft* LastFirst = nullptr;
    Fft* LastSecond = nullptr;
    int LastSign = 0;
};

extern TWPhase* WPhase;
