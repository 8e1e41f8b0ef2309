#pragma once
// The chart component: a control that draws axes, titles, a legend and data
// series (fast lines, points, bars) through the canvas on a back image, with
// mouse zoom and scroll, chart files, metafile pictures, clipboard copies and
// printing.
//
// Series keep contiguous X and Y arrays of doubles in ascending X; labels and
// point colours are stored only once some point has one. The back image is
// redrawn when something changed (or on Repaint); whatever is drawn on
// Canvas() afterwards is an overlay that the next redraw removes.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"


class TChart;
class TChartSeries;
class QImage;
struct TFormatSettings;

// The colour value that stands for "the series' own colour" in a point.
constexpr TColor clTeeColor = clDefault;

// Formats a value with a picture such as "#,##0.####": '0' a digit always
// written, '#' a digit written when needed, ',' in the integer part asks for
// thousands separators, '.' the decimal point. Rounds half away from zero
// and never writes "-0".
String FormatFloat(const String& format, double value, const TFormatSettings& settings);
String FormatFloat(const String& format, double value);  // display separators

// A caption with its font and visibility (chart title, foot, axis titles).
class TChartTitle {
public:
    explicit TChartTitle(std::function<void()> changed) : FChanged(std::move(changed)) {}
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    // Change the font through Font() and call Changed(), or use SetFont.
    TFont* Font() { return &FFont; }
    const TFont& GetFont() const { return FFont; }
    void SetFont(const TFont& font);
    void Changed() { if (FChanged) FChanged(); }

private:
    std::function<void()> FChanged;
    String FCaption;
    bool FVisible = true;
    TFont FFont;
};

enum TAxisKind { akBottomAxis, akLeftAxis, akRightAxis, akTopAxis };

class TChartAxis {
public:
    TChartAxis(TChart* chart, TAxisKind kind);

    TChart* ParentChart() const { return FChart; }
    TAxisKind Kind() const { return FKind; }
    bool Horizontal() const { return FKind == akBottomAxis || FKind == akTopAxis; }

    // An automatic axis spans the data of the active series on it.
    bool Automatic() const { return FAutomatic; }
    void SetAutomatic(bool automatic);
    // The current limits (for an automatic axis, the data extent).
    double Minimum() const;
    double Maximum() const;
    // Single setters turn the axis manual; a value that would cross the other
    // limit is refused and the old value kept.
    void SetMinimum(double value);
    void SetMaximum(double value);
    // Orders the pair; equal values give max = min + 1e-10 * max(1, |min|).
    void SetMinMax(double a, double b);
    // Moves both limits by offset, without any check against the data.
    void Scroll(double offset, bool checkLimits = false);

    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool log);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Inverted() const { return false; }

    TChartTitle* Title() { return &FTitle; }
    const TChartTitle* Title() const { return &FTitle; }
    TFont* LabelsFont() { return &FLabelsFont; }
    const TFont& GetLabelsFont() const { return FLabelsFont; }
    const String& AxisValuesFormat() const { return FFormat; }
    void SetAxisValuesFormat(const String& format);
    // 0 or 90 degrees.
    int LabelsAngle() const { return FLabelsAngle; }
    void SetLabelsAngle(int angle);
    // Distance between labels; 0 chooses a round step that fits.
    double Increment() const { return FIncrement; }
    void SetIncrement(double increment);
    TColor GridColor() const { return FGridColor; }
    void SetGridColor(TColor color);
    bool GridVisible() const { return FGridVisible; }
    void SetGridVisible(bool visible);

    // Pixel of a value on this axis (chart coordinates), and back.
    int CalcPosValue(double value) const;
    int CalcXPosValue(double value) const { return CalcPosValue(value); }
    int CalcYPosValue(double value) const { return CalcPosValue(value); }
    double CalcPosPoint(int pixel) const;
    // The label text of a value, in the axis' format.
    String LabelValue(double value) const;
    // First and last pixel of the axis along its direction.
    int IStartPos() const;
    int IEndPos() const;

    // Data extent over the active series on this axis; 0 when none has a
    // drawable value.
    double MinValue() const;
    double MaxValue() const;

    // The values at which labels are drawn.
    std::vector<double> LabelValues() const;
    // Their texts: the axis' format, widened to the decimals the labels'
    // spacing needs, so that neighbouring labels never read alike.
    std::vector<String> LabelTexts(const std::vector<double>& values) const;

    // A straight map from values to pixels, fixed for one drawing.
    struct Map {
        double origin = 0;  // pixel of value (or log10 value) 0
        double scale = 1;   // pixels per unit
        bool log = false;
        int Pos(double v) const;
        bool Drawable(double v) const { return v == v && v - v == 0 && (!log || v > 0); }
    };
    Map PixelMap() const;

private:
    friend class TChart;
    void Changed();
    void Range(double& lo, double& hi) const;
    TChart* FChart;
    TAxisKind FKind;
    bool FAutomatic = true;
    double FMinimum = 0, FMaximum = 0;
    bool FLogarithmic = false;
    bool FVisible = true;
    TChartTitle FTitle;
    TFont FLabelsFont;
    String FFormat = "#,##0.###";
    int FLabelsAngle = 0;
    double FIncrement = 0;
    TColor FGridColor = clGray;
    bool FGridVisible = true;
};

enum TSeriesMarksStyle { smsValue, smsLabel, smsLabelValue, smsXY };

class TSeriesMarks {
public:
    explicit TSeriesMarks(TChartSeries* series) : FSeries(series) {}
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    TSeriesMarksStyle Style() const { return FStyle; }
    void SetStyle(TSeriesMarksStyle style);
    // The text of point i's mark.
    String Text(int index) const;

private:
    TChartSeries* FSeries;
    bool FVisible = false;
    TSeriesMarksStyle FStyle = smsLabelValue;
};

class ChartPainter;

// Contiguous doubles that grow with realloc: a long capture's arrays move by
// remapping their pages instead of being copied at every doubling.
class TChartValues {
public:
    TChartValues() = default;
    ~TChartValues();
    TChartValues(const TChartValues&) = delete;
    TChartValues& operator=(const TChartValues&) = delete;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* data() { return data_; }
    const double* data() const { return data_; }
    double* begin() { return data_; }
    double* end() { return data_ + size_; }
    const double* begin() const { return data_; }
    const double* end() const { return data_ + size_; }
    double& operator[](std::size_t i) { return data_[i]; }
    double operator[](std::size_t i) const { return data_[i]; }
    double at(std::size_t i) const;
    double back() const { return data_[size_ - 1]; }
    void reserve(std::size_t n);
    void push_back(double v)
    {
        if (size_ == capacity_)
            reserve(capacity_ ? capacity_ * 2 : 64);
        data_[size_++] = v;
    }
    // Appends [first, last); pos must be end().
    void insert(double* pos, const double* first, const double* last);
    void erase(double* pos);
    void clear() { size_ = 0; }
    void swap(TChartValues& other) noexcept;

private:
    double* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
    bool mapped_ = false;
};

// A data series. Points keep ascending X: an AddXY below the last X is
// sorted in lazily (equal X keep their insertion order). NaN and infinite
// values are kept but neither drawn nor counted in extents.
class TChartSeries : public TComponent {
public:
    ~TChartSeries() override;

    // The kind's name in chart files ("TFastLineSeries"...).
    virtual String KindName() const = 0;

    TChart* ParentChart() const { return FChart; }
    // Adds the series to a chart (last in its list), or takes it out (null).
    void SetParentChart(TChart* chart);

    const String& Title() const { return FTitle; }
    void SetTitle(const String& title);
    TColor SeriesColor() const { return FColor; }
    void SetSeriesColor(TColor color);
    bool Active() const { return FActive; }
    void SetActive(bool active);
    TSeriesMarks* Marks() { return &FMarks; }
    const TSeriesMarks* Marks() const { return &FMarks; }

    TChartAxis* GetHorizAxis() const;
    TChartAxis* GetVertAxis() const;
    TAxisKind HorizAxis() const { return FHorizAxis; }
    void SetHorizAxis(TAxisKind kind);
    TAxisKind VertAxis() const { return FVertAxis; }
    void SetVertAxis(TAxisKind kind);

    // Returns the index the point has now (after sorting it in).
    int AddXY(double x, double y, const String& label = String(), TColor color = clTeeColor);
    // Whole arrays at once (n points).
    void AddArray(const double* x, const double* y, int n);
    void AddArray(const std::vector<double>& x, const std::vector<double>& y);
    void Clear();
    void Delete(int index);
    int Count() const { return int(FX.size()); }
    double XValue(int index) const;
    double YValue(int index) const;
    // The point's colour: its own when set, else the series colour.
    TColor ValueColor(int index) const;
    String Label(int index) const;
    // The order of X values: ascending, NaN last (a strict weak order).
    static bool XOrder(double a, double b) { return a < b || (a == a && b != b); }
    // The ordered arrays (Count() entries).
    const double* XValues() const;
    const double* YValues() const;
    bool HasLabels() const { return !FLabels.empty(); }
    bool HasColors() const { return !FColors.empty(); }
    // The point's own colour (clTeeColor when it has none).
    TColor OwnColor(int index) const;

    // Pixel of point i (chart coordinates) and of a value on the series' axes.
    int CalcXPos(int index) const;
    int CalcYPos(int index) const;
    int CalcXPosValue(double value) const;
    int CalcYPosValue(double value) const;
    double XScreenToValue(int x) const;
    double YScreenToValue(int y) const;
    // The values under the chart's last mouse position (or a given pixel).
    void GetCursorValues(double& x, double& y) const;
    void GetCursorValues(int px, int py, double& x, double& y) const;

    // Points with min <= X <= max of the horizontal axis: first and last
    // index (binary search); -1 when none.
    int FirstValueIndex() const;
    int LastValueIndex() const;

    // Extents of the drawable values; 0 for an empty series.
    double MinXValue() const;
    double MaxXValue() const;
    double MinYValue() const;
    double MaxYValue() const;
    // True when at least one point is drawable.
    bool HasExtent() const;

    // Room an automatic horizontal axis leaves beyond the first and last
    // X (half a bar for bars).
    virtual double XMargin() const { return 0; }

    // The point under a pixel, or -1.
    virtual int Clicked(int x, int y) const;

    // Drawing inside the plot area.
    virtual void DrawSeries(ChartPainter& painter) const = 0;
    // A small sample of the series for the legend.
    virtual void DrawLegendSample(ChartPainter& painter, const TRect& r) const;

    // Kind-specific properties for chart files: name/value texts.
    virtual void WriteProperties(std::vector<std::pair<String, String>>& out) const;
    // False for an unknown property or a bad value.
    virtual bool ReadProperty(const String& name, const String& value);

    // Internal: min/max of Y over [a, b) and whether all those points are
    // drawable on a linear axis (finite); used by the fast drawings.
    struct Range {
        double lo, hi;
        bool allFinite;
    };
    Range YRange(int a, int b) const;

protected:
    explicit TChartSeries(TComponent* owner);
    void Changed() const;
    void Sort() const;
    // Index of the first point with X >= v (or > v when after), in sorted order.
    int LowerIndex(double v, bool after) const;
    mutable TChartValues FX, FY;

private:
    friend class TChart;
    void Summarize() const;
    TChart* FChart = nullptr;
    String FTitle;
    TColor FColor = clRed;
    bool FActive = true;
    TSeriesMarks FMarks{this};
    TAxisKind FHorizAxis = akBottomAxis;
    TAxisKind FVertAxis = akLeftAxis;
    mutable std::vector<String> FLabels;   // empty until a label is set
    mutable std::vector<TColor> FColors;   // empty until a colour is set
    mutable bool FSorted = true;
    // Per 64 points: min and max Y of the finite values and whether all are
    // finite; valid for the first FSummarized points.
    struct Block {
        double lo, hi;
        bool allFinite;
    };
    mutable std::vector<Block> FBlocks;
    mutable std::size_t FSummarized = 0;
    // The Y range of all points, kept until the points change.
    mutable Range FAll{};
    mutable bool FAllValid = false;
    const Range& AllRange() const;
};

// A line through the points. With DrawAllPoints off a pixel column with
// many points is drawn as one stroke between its extremes, which gives
// exactly the pixels of the full line for the thin solid pen.
class TFastLineSeries : public TChartSeries {
public:
    explicit TFastLineSeries(TComponent* owner) : TChartSeries(owner) {}
    String KindName() const override { return "TFastLineSeries"; }
    bool DrawAllPoints() const { return FDrawAllPoints; }
    void SetDrawAllPoints(bool all);
    bool FastPen() const { return FFastPen; }
    void SetFastPen(bool fast) { FFastPen = fast; }
    TPen* LinePen() { return &FPen; }
    const TPen& GetLinePen() const { return FPen; }
    int Clicked(int x, int y) const override;
    void DrawSeries(ChartPainter& painter) const override;
    void WriteProperties(std::vector<std::pair<String, String>>& out) const override;
    bool ReadProperty(const String& name, const String& value) override;

private:
    bool FDrawAllPoints = true;
    bool FFastPen = false;
    TPen FPen;
};

// Compatible spelling used by the line kinds the file reader also knows.
class TLineSeries : public TFastLineSeries {
public:
    explicit TLineSeries(TComponent* owner) : TFastLineSeries(owner) {}
    String KindName() const override { return "TLineSeries"; }
};

enum TSeriesPointerStyle { psRectangle, psCircle };

class TPointSeries : public TChartSeries {
public:
    explicit TPointSeries(TComponent* owner) : TChartSeries(owner) {}
    String KindName() const override { return "TPointSeries"; }
    TSeriesPointerStyle PointerStyle() const { return FStyle; }
    void SetPointerStyle(TSeriesPointerStyle style);
    // Half sizes in pixels: a pointer spans 2 * size + 1 pixels.
    int PointerHorizSize() const { return FHorizSize; }
    int PointerVertSize() const { return FVertSize; }
    void SetPointerSize(int horiz, int vert);
    int Clicked(int x, int y) const override;
    void DrawSeries(ChartPainter& painter) const override;
    void DrawLegendSample(ChartPainter& painter, const TRect& r) const override;
    void WriteProperties(std::vector<std::pair<String, String>>& out) const override;
    bool ReadProperty(const String& name, const String& value) override;

private:
    TRect PointerRect(int x, int y) const;
    TSeriesPointerStyle FStyle = psRectangle;
    int FHorizSize = 4, FVertSize = 4;
};

class TBarSeries : public TChartSeries {
public:
    explicit TBarSeries(TComponent* owner) : TChartSeries(owner) {}
    String KindName() const override { return "TBarSeries"; }
    // Bar width as a percentage of the distance between points.
    int BarWidthPercent() const { return FWidthPercent; }
    void SetBarWidthPercent(int percent);
    double XMargin() const override;
    int Clicked(int x, int y) const override;
    void DrawSeries(ChartPainter& painter) const override;
    void DrawLegendSample(ChartPainter& painter, const TRect& r) const override;
    void WriteProperties(std::vector<std::pair<String, String>>& out) const override;
    bool ReadProperty(const String& name, const String& value) override;

private:
    TRect BarRect(int index, int halfWidth) const;
    int HalfWidth() const;
    int FWidthPercent = 70;
};

// Registers the series kinds that chart files may hold (fast line, line,
// point, bar); reading a file with another kind fails.
void RegisterStandardSeries();
// A new series of a registered kind, or null.
TChartSeries* CreateSeriesOfKind(const String& kind, TComponent* owner);

// A failed chart-file read or write: the message names the file (and the
// line for reads).
class EChartFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TChartClickSeries = std::function<void(TChart* sender, TChartSeries* series, int valueIndex,
                                             TMouseButton button, TShiftState shift, int x, int y)>;

class TChart : public TWinControl {
public:
    explicit TChart(TComponent* owner);
    ~TChart() override;

    // Series in their order.
    int SeriesCount() const { return int(FSeries.size()); }
    TChartSeries* Series(int index) const { return FSeries.at(std::size_t(index)); }
    void AddSeries(TChartSeries* series) { series->SetParentChart(this); }
    void RemoveSeries(TChartSeries* series);
    // Deletes every series of the chart.
    void FreeAllSeries();

    TChartTitle* Title() { return &FTitle; }
    TChartTitle* Foot() { return &FFoot; }
    bool LegendVisible() const { return FLegendVisible; }
    void SetLegendVisible(bool visible);
    TColor BackWallColor() const { return FBackWall; }
    // clNone leaves the wall in the chart's colour.
    void SetBackWallColor(TColor color);
    bool View3D() const { return false; }
    void SetView3D(bool) {}
    int Width3D() const { return 0; }
    int Height3D() const { return 0; }
    // Quick axis calculation (kept for callers; the axes are always quick).
    bool FastAxes() const { return FFastAxes; }
    void SetFastAxes(bool fast) { FFastAxes = fast; }
    bool AnimatedZoom() const { return FAnimatedZoom; }
    void SetAnimatedZoom(bool animated) { FAnimatedZoom = animated; }
    int AnimatedZoomSteps() const { return FAnimatedZoomSteps; }
    void SetAnimatedZoomSteps(int steps) { FAnimatedZoomSteps = steps; }
    bool AllowZoom() const { return FAllowZoom; }
    void SetAllowZoom(bool allow) { FAllowZoom = allow; }
    bool AllowPanning() const { return FAllowPanning; }
    void SetAllowPanning(bool allow) { FAllowPanning = allow; }
    // Print margins in percent of the page (left, top, right, bottom).
    TRect PrintMargins() const { return FPrintMargins; }
    void SetPrintMargins(const TRect& margins) { FPrintMargins = margins; }

    TChartAxis* BottomAxis() { return &FBottom; }
    TChartAxis* LeftAxis() { return &FLeft; }
    TChartAxis* RightAxis() { return &FRight; }
    TChartAxis* TopAxis() { return &FTop; }
    TChartAxis* Axis(TAxisKind kind);
    const TChartAxis* Axis(TAxisKind kind) const;
    // Data extents over the active series on an axis (0 when none).
    double MinXValue(const TChartAxis* axis) const { return axis->MinValue(); }
    double MaxXValue(const TChartAxis* axis) const { return axis->MaxValue(); }
    double MinYValue(const TChartAxis* axis) const { return axis->MinValue(); }
    double MaxYValue(const TChartAxis* axis) const { return axis->MaxValue(); }

    // The plotting rectangle of the last layout.
    TRect ChartRect() const;
    // Draws on the back image; the next redraw removes what was drawn.
    TCanvas* Canvas() const { return FCanvas.get(); }
    const QImage& Image() const;

    // Redraws the back image now (layout, walls, axes, series, legend), then
    // runs OnAfterDraw.
    void Draw();
    // Ask for a redraw (a repaint redraws the chart and removes overlays).
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }

    // Divides each axis' span by percent / 100 around its centre.
    void ZoomPercent(double percent);
    // Zooms to a pixel rectangle (as the rubber band does).
    void ZoomRect(const TRect& r);
    void UndoZoom();
    bool Zoomed() const { return FZoomed; }

    // The last mouse position over the chart.
    TPoint MousePos() const { return FMouse; }

    // Chart files in the text format (see ChartFile.cpp).
    // Pictures: a placeable Windows metafile of the chart at its size.
    void SaveToMetafile(const String& fileName);
    std::string MetafileBytes();
    String SvgText();
    // The picture on the clipboard as PNG and SVG with the metafile bytes.
    void CopyToClipboardMetafile(bool enhanced = true);
    void CopyToClipboardBitmap();
    // One print job each, on the default printer (or the test hook's file).
    void Print();
    void PrintLandscape();
    void PrintPortrait();

    TNotifyEvent OnZoom;
    TNotifyEvent OnUndoZoom;
    TNotifyEvent OnScroll;
    TNotifyEvent OnAfterDraw;
    TChartClickSeries OnClickSeries;

    bool WidgetEvent(QEvent* event) override;
    // Paints the widget (redrawing first when needed); called by the widget.
    void PaintWidget();

    // Internal: drawing the whole chart through a painter of w x h pixels.
    void DrawTo(ChartPainter& painter, int width, int height);
    void Changed();
    void SeriesAdded(TChartSeries* series);
    void SeriesRemoved(TChartSeries* series);

protected:
    void SizeChanged() override;
    void ApplyColor() override;

private:
    void Layout(ChartPainter& painter, int width, int height);
    void DrawAxis(ChartPainter& painter, TChartAxis& axis);
    void DrawLegend(ChartPainter& painter);
    void SaveZoomState();
    void PrintJob(bool landscape);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void XorBand();

    TChart* FSelf = nullptr;  // read by the widget; null once destruction starts
    std::vector<TChartSeries*> FSeries;
    TChartTitle FTitle;
    TChartTitle FFoot;
    TChartAxis FBottom, FLeft, FRight, FTop;
    bool FLegendVisible = true;
    TColor FBackWall = clNone;
    bool FFastAxes = false;
    bool FAnimatedZoom = false;
    int FAnimatedZoomSteps = 8;
    bool FAllowZoom = true;
    bool FAllowPanning = true;
    TRect FPrintMargins{15, 15, 15, 15};
    TRect FChartRect;
    TRect FLegendRect;
    std::unique_ptr<QImage> FImage;
    std::unique_ptr<TCanvas> FCanvas;
    bool FDirty = true;
    bool FPainting = false;
    TPoint FMouse{-1, -1};
    // Mouse drag state.
    enum class Drag { None, Zoom, Scroll } FDrag = Drag::None;
    TPoint FDragStart, FDragLast;
    bool FBandShown = false;
    // Axis state before the first zoom, for UndoZoom.
    struct AxisState {
        bool automatic;
        double min, max;
    };
    bool FZoomed = false;
    AxisState FSaved[4]{};

    friend class TChartAxis;
};

// Chart files: our own versioned UTF-8 text, one property a line. The second
// line is always the right-axis title (viewers keep a marker there).
void SaveChartToFile(TChart* chart, const String& fileName, bool includeData = true);
void LoadChartFromFile(TChart* chart, const String& fileName);

// Test hook: when set, printing writes each job to the PDF file this returns
// instead of the printer.
void SetChartPrintFileHook(std::function<String()> hook);
