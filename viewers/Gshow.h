#pragma once
// The curve viewer: one or two measured curves, each shown as its points and
// a line fitted through them ("None", "Cubic Spline", "Beta Spline",
// "Linear"). Producers hand curves over by value, then show the window
// modally; chart files, text files, the clipboard and printing keep them.
//
// The chart's series are bound by index: 0 "Smooth" (line of curve 1),
// 1 "Points", 2 "Smooth2" (line of curve 2), 3 "Points2". A chart-file load
// replaces the series, so the viewer rebinds them from the loaded chart.
#include <string>

#include "forms/GviewLayout.h"
#include "viewers/CurveRecord.h"

class TGview : public TGviewLayout {
public:
    explicit TGview(TComponent* owner);
    ~TGview() override;

    // Producer operations, in the order producers call them (each optional
    // except the load).
    void SetReadoutCaptions(const String& group, const String& xLabel, const String& yLabel);
    void SetChartTitles(const String& leftAxisTitle, const String& chartTitle, const String& bottomAxisTitle,
                        const String& foot);
    void SetCurveNameAndColor(TColor color, const String& name);
    void SetTwoCurveNamesAndColors(TColor color1, const String& name1, TColor color2, const String& name2);
    void SetDecimals(int n) { Decimals = n; }
    void SetBottomAxisRange(double min, double max);
    void LoadCurve(CurveRecord record);
    void LoadTwoCurves(CurveRecord record1, CurveRecord record2);

    // Files. An empty name asks with the open dialog; true when a curve was
    // loaded.
    bool LoadTeeFile(const String& fileName);
    void LoadTextFile(const std::string& fileName);
    void CopyTextToClipboard(const std::string& text);
    // Re-reads the curves from the point series after an edit, refits and
    // zooms out.
    void ReloadPointsAndRefit();

    void SplineClick();
    void SyncScrollBars();
    void AddPoint(double x, double y);
    void DrawCrossCursor(int x, int y);
    // Quicksort of X with Y carried along, over indices lo..hi.
    static void SortPointsByX(double* x, double* y, int lo, int hi);

    // The bound series.
    TChartSeries* Smooth() const { return FSmooth; }
    TChartSeries* Points() const { return FPoints; }
    TChartSeries* Smooth2() const { return FSmooth2; }
    TChartSeries* Points2() const { return FPoints2; }

    // Working copies: Count is the last index (-1 when empty), sorted by X.
    CurveRecord Curve1;
    CurveRecord Curve2;
    TColor Color1 = 255;
    String Name1;
    TColor Color2 = 0;
    String Name2;
    bool HasCurve2 = false;
    int Decimals = 2;

    // Navigation state.
    int CursorX = -1;
    int CursorY = -1;
    bool Syncing = false;
    double SavedXMin = 0, SavedXMax = 0, SavedXSpan = 0;
    double SavedYMin = 0, SavedYMax = 0, SavedYSpan = 0;

    // Handlers, public so that owners and tests run them as a click would.
    void Button1Click(TObject* Sender) override;
    void Button4Click(TObject* Sender) override;
    void Button5Click(TObject* Sender) override;
    void Button8Click(TObject* Sender) override;
    void Button9Click(TObject* Sender) override;
    void TipoChange(TObject* Sender) override;
    void TrackBar3Change(TObject* Sender) override;
    void TrackBar4Change(TObject* Sender) override;
    void Chart1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void Chart1AfterDraw(TObject* Sender) override;
    void Chart1ClickSeries(TChart* Sender, TChartSeries* Series, int ValueIndex, TMouseButton Button,
                           TShiftState Shift, int X, int Y) override;

protected:
    void Open1Click(TObject* Sender) override;
    void Save1Click(TObject* Sender) override;
    void Saveastext1Click(TObject* Sender) override;
    void SaveTextinclipboard1Click(TObject* Sender) override;
    void Saveclipboard1Click(TObject* Sender) override;
    void Opentext1Click(TObject* Sender) override;
    void Print1Click(TObject* Sender) override;
    void Whitebackground1Click(TObject* Sender) override;
    void Logarithmic1Click(TObject* Sender) override;
    void OriClick(TObject* Sender) override;
    void Mark1Click(TObject* Sender) override;
    void Help1Click(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void Chart1Scroll(TObject* /*Sender*/) override { SyncScrollBars(); }
    void Chart1Zoom(TObject* /*Sender*/) override { SyncScrollBars(); }
    void Chart1UndoZoom(TObject* /*Sender*/) override { SyncScrollBars(); }
    void FormShow(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    void BindSeries();
    void FillPoints(TChartSeries* series, CurveRecord& curve, const CurveRecord& record, TColor color);
    void JoinPoints(TChartSeries* series, const CurveRecord& curve);
    static void CopySeries(TChartSeries* series, CurveRecord& curve);
    void ToggleChecked(TMenuItem* item);
    void FocusChart();
    void ScaleVisibleX(double lowFactor, double highFactor);
    void ScalePlottedY(double lowFactor, double highFactor);
    void ShowFileError(const char* what, const String& fileName, const String& reason = String());

    TChartSeries* FSmooth = nullptr;
    TChartSeries* FPoints = nullptr;
    TChartSeries* FSmooth2 = nullptr;
    TChartSeries* FPoints2 = nullptr;
};

// The main window's viewer for chart files.
extern TGview* Gview;

// The chart-file marker of this viewer (the right-axis title of its files).
inline constexpr const char* GviewMarker = "GenViewer1.$1964";
