/*
 * Displays one or two measured curves as points together with a joined or fitted line, and handles
 * their files, printing, zooming and cross cursor. Each curve exists twice: as a chart series and
 * as a CurveRecord that the fit reads, so a change to one must be carried to the other. Producers
 * set names and colours first and then load the records; FormShow calls SplineClick to draw the
 * lines. Chart files and the point editor go the other way, from series to record, through
 * CopySeries. SyncScrollBars saves the visible ranges that the track bars later shift.
 */
#include "viewers/Gshow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>

#include "engine/Fitting.h"
#include "vcl/FileRules.h"
#include "viewers/EditChart.h"
#include "viewers/ViewerFiles.h"
#include "win/Clipboard.h"
#include "win/Dialogs.h"

TGview* Gview = nullptr;

namespace {

constexpr const char* BoxCaption = "Korvelle";
constexpr const char* TextFilter = "Text files (*.txt)|*.TXT";
// 1000 equal steps plus the end point. The factor 0.001 in SplineClick belongs to this number, so
// the two must change together.
constexpr int FitPoints = 1001;
constexpr const char* NotCurveFileText =
    "The .TEE file you are going to read seems not to be created with THD/ZRLC capture. Try another viewer "
    "windows.";

// "%f" in the C locale: fixed, six decimals, '.' whatever the user's locale.
std::string Fixed6(double v)
{
    // The longest finite double has 309 digits before the point; with sign, point and six decimals
    // that is 317 characters, so the buffer suffices.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

std::unique_ptr<TCurveBase> MakeCurve(int kind, const CurveRecord& c)
{
    // Count is the last index, so a record with Count 4 passes five points to the fit.
    const int n = c.Count + 1;
    switch (kind) {
    case 1: return std::make_unique<TInterpolate>(n, c.X, c.Y, 0, 0.0, 0, 0.0);
    case 2: return std::make_unique<TBSpline>(n, c.X, c.Y);
    default: return std::make_unique<TLinear>(n, c.X, c.Y);
    }
}

void ShowFitError(int status, int curveNumber)
{
    const String text = CurveStatusMessage(status, curveNumber);
    if (!text.empty())
        MessageBoxW(nullptr, text, BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
}

}  // namespace

// Starts with an empty single-curve viewer. The four series are used without a null check, so the
// layout has to supply them.
TGview::TGview(TComponent* owner) : TGviewLayout(owner)
{
    RegisterStandardSeries();
    BindSeries();
    Name1.clear();
    Name2.clear();
    CursorX = -1;
    CursorY = -1;
    FSmooth->SetActive(false);
    FSmooth2->SetActive(false);
    FPoints->SetActive(true);
    FPoints2->SetActive(false);
    HasCurve2 = FPoints2->Active();
    for (TChartSeries* s : {FSmooth, FPoints, FSmooth2, FPoints2})
        s->Clear();
    // Red, as colours are stored in the order 0x00BBGGRR.
    Color1 = 255;
    Decimals = 2;
    // Count holds the last valid index, so -1 means an empty record and loops up to and including
    // Count do nothing.
    Curve1.Count = -1;
    Curve2.Count = -1;
    EditPoint = nullptr;
}

TGview::~TGview() = default;

// Ties the series to their positions in the chart: 0 and 1 are line and points of the first curve,
// 2 and 3 those of the second. It has to run again after a chart file is loaded, before any of the
// pointers is used.
void TGview::BindSeries()
{
    FSmooth = Chart1->SeriesCount() > 0 ? Chart1->Series(0) : nullptr;
    FPoints = Chart1->SeriesCount() > 1 ? Chart1->Series(1) : nullptr;
    FSmooth2 = Chart1->SeriesCount() > 2 ? Chart1->Series(2) : nullptr;
    FPoints2 = Chart1->SeriesCount() > 3 ? Chart1->Series(3) : nullptr;
    // The layout's typed references follow; a kind other than designed
    // leaves them null.
    SGENviewer = dynamic_cast<TFastLineSeries*>(FSmooth);
    Series3 = dynamic_cast<TPointSeries*>(FPoints);
    Series2 = dynamic_cast<TFastLineSeries*>(FSmooth2);
    Series4 = dynamic_cast<TPointSeries*>(FPoints2);
}

// ---- producer operations -------------------------------------------------

void TGview::SetReadoutCaptions(const String& group, const String& xLabel, const String& yLabel)
{
    // The point editor reads Label2 and Label9 again as the units of X and Y.
    GroupBox1->SetCaption(group);
    Label2->SetCaption(xLabel);
    Label9->SetCaption(yLabel);
}

void TGview::SetChartTitles(const String& leftAxisTitle, const String& chartTitle, const String& bottomAxisTitle,
                            const String& foot)
{
    Chart1->LeftAxis()->Title()->SetCaption(leftAxisTitle);
    Chart1->Title()->SetCaption(chartTitle);
    Chart1->BottomAxis()->Title()->SetCaption(bottomAxisTitle);
    Chart1->Foot()->SetCaption(foot);
}

void TGview::SetCurveNameAndColor(TColor color, const String& name)
{
    FPoints->SetTitle(name + " points");
    FPoints->SetSeriesColor(color);
    FSmooth->SetTitle(name + " interpolated");
    FSmooth->SetSeriesColor(color);
    // Kept beside the series because LoadCurve and SplineClick apply name and colour again; call
    // this before loading a curve.
    Color1 = color;
    Name1 = name;
}

void TGview::SetTwoCurveNamesAndColors(TColor color1, const String& name1, TColor color2, const String& name2)
{
    SetCurveNameAndColor(color1, name1);
    FPoints2->SetTitle(name2 + " points");
    FPoints2->SetSeriesColor(color2);
    FSmooth2->SetTitle(name2 + " interpolated");
    FSmooth2->SetSeriesColor(color2);
    Color2 = color2;
    Name2 = name2;
}

void TGview::SetBottomAxisRange(double min, double max)
{
    Chart1->BottomAxis()->SetMinMax(min, max);
}

// Copies up to 1000 points of record into curve and series; curve.Count
// becomes the last index.
void TGview::FillPoints(TChartSeries* series, CurveRecord& curve, const CurveRecord& record, TColor color)
{
    const String label = std::to_string(color);
    int i = 0;
    // record.Count is a number of points here, unlike the Count stored in the viewer's own
    // records.
    for (; i < record.Count && i < CurveRecord::Capacity; ++i) {
        curve.X[i] = record.X[i];
        curve.Y[i] = record.Y[i];
        series->AddXY(record.X[i], record.Y[i], label);
    }
    // Five points give Count 4, an empty record gives -1, and 1500 points are cut to 1000 and give
    // 999.
    curve.Count = i - 1;
}

// Replaces the first curve's points and record without drawing a fitted line; that follows with
// the next SplineClick, for example from FormShow.
void TGview::LoadCurve(CurveRecord record)
{
    FPoints->Clear();
    FPoints->SetTitle(Name1 + " points");
    FPoints->SetSeriesColor(Color1);
    FillPoints(FPoints, Curve1, record, Color1);
    Chart1->Repaint();
    // The fit reads the record, so X and Y are put in X order here. An empty record has Count -1
    // and the sort returns at once.
    SortPointsByX(Curve1.X, Curve1.Y, 0, Curve1.Count);
    SyncScrollBars();
}

void TGview::LoadTwoCurves(CurveRecord record1, CurveRecord record2)
{
    FPoints->Clear();
    FPoints->SetTitle(Name1 + " points");
    FPoints->SetSeriesColor(Color1);
    FPoints2->SetActive(true);
    // From here on SplineClick, OriClick and ReloadPointsAndRefit also handle the second curve.
    HasCurve2 = FPoints2->Active();
    FPoints2->Clear();
    FPoints2->SetTitle(Name2 + " points");
    FPoints2->SetSeriesColor(Color2);
    FillPoints(FPoints, Curve1, record1, Color1);
    FillPoints(FPoints2, Curve2, record2, Color2);
    Chart1->Repaint();
    SortPointsByX(Curve1.X, Curve1.Y, 0, Curve1.Count);
    SortPointsByX(Curve2.X, Curve2.Y, 0, Curve2.Count);
    SyncScrollBars();
}

// Adds to the series only. Curve1 does not change, so the caller has to fill the record itself, as
// LoadTextFile does.
void TGview::AddPoint(double x, double y)
{
    FPoints->AddXY(x, y, std::to_string(Color1));
}

// Quicksort over the inclusive range lo to hi with the first X as pivot; each Y moves with its X.
// With X values 3, 1, 2 the pivot is 3: i runs past the end, j stops at index 2, and the final
// swap gives 2, 1, 3. Then only indices 0 and 1 remain to be sorted. Input already in order
// recurses once per point, a depth limited by the record's capacity.
void TGview::SortPointsByX(double* x, double* y, int lo, int hi)
{
    if (lo >= hi)
        return;
    const double pivot = x[lo];
    int i = lo;
    int j = hi + 1;
    for (;;) {
        do
            ++i;
        while (i <= hi && x[i] <= pivot);
        // This scan needs no lower bound, since the pivot itself at lo stops it.
        do
            --j;
        while (x[j] > pivot);
        if (i >= j)
            break;
        std::swap(x[i], x[j]);
        std::swap(y[i], y[j]);
    }
    // j is now the last place whose X is not above the pivot, so the pivot moves to its final
    // position and both recursive calls leave it out.
    std::swap(x[lo], x[j]);
    std::swap(y[lo], y[j]);
    SortPointsByX(x, y, lo, j - 1);
    SortPointsByX(x, y, j + 1, hi);
}

// ---- fitting -------------------------------------------------------------

// The curve's points in array order, without touching title or colour.
void TGview::JoinPoints(TChartSeries* series, const CurveRecord& curve)
{
    // Clearing first keeps repeated calls from piling up points; an empty record leaves an active
    // series without points.
    series->Clear();
    for (int i = 0; i <= curve.Count && i < CurveRecord::Capacity; ++i)
        series->AddXY(curve.X[i], curve.Y[i]);
    series->SetActive(true);
}

void TGview::TipoChange(TObject* /*Sender*/)
{
    SplineClick();
}

// Redraws the lines from the records by the method selected in Tipo: 0 joins the points, the other
// choices fit a curve. A failed fit reports its status, sets the selection to 0 and joins the
// points instead. It is called after loads, edits, a change of method and when the form is shown.
void TGview::SplineClick()
{
    // Count is a last index, so the first curve needs at least two points and a second one at
    // least three; otherwise the lines stay as they are.
    if (Curve1.Count < 1)
        return;
    if (HasCurve2 && Curve2.Count < 2)
        return;

    // One grid for both curves, over the X extent of curve 1's points.
    const long double xmin = FPoints->MinXValue();
    const long double xmax = FPoints->MaxXValue();
    // For X from 20 to 20020 the step is 20: i = 500 gives 10020 and i = 1000 gives 20020, the
    // last point.
    const long double step = (xmax - xmin) * 0.001L;
    auto fill = [&](TChartSeries* series, TCurveBase& curve, const String& name, TColor color) {
        series->Clear();
        series->SetTitle(name + " interpolated");
        series->SetSeriesColor(color);
        for (int i = 0; i < FitPoints; ++i) {
            const double x = double(xmin + i * step);
            series->AddXY(x, curve.Evaluate(x));
        }
        series->SetActive(true);
    };

    // One curve with the method now selected (a failure before may have
    // turned it to "None"); false when its fit failed and it was joined.
    auto fitCurve = [&](TChartSeries* series, const CurveRecord& points, const String& name, TColor color,
                        int number) {
        // ItemIndex is -1 when nothing is selected, which counts as 0. It is read anew for each
        // curve, so a failure of the first makes the second a joined line too.
        const int kind = std::max(0, Tipo->ItemIndex());
        if (kind == 0) {
            JoinPoints(series, points);
            return true;
        }
        auto curve = MakeCurve(kind, points);
        // A negative status means the fit failed, so Evaluate must not be reached for this curve.
        if (curve->Status < 0) {
            ShowFitError(curve->Status, number);
            Tipo->SetItemIndex(0);
            JoinPoints(series, points);
            return false;
        }
        fill(series, *curve, name, color);
        return true;
    };

    fitCurve(FSmooth, Curve1, Name1, Color1, 1);
    // When the second fit fails, the first line has already been drawn by the method that was just
    // deselected. Joining it again keeps both lines in step with the selection.
    if (HasCurve2 && !fitCurve(FSmooth2, Curve2, Name2, Color2, 2))
        JoinPoints(FSmooth, Curve1);
    Chart1->Repaint();
    SyncScrollBars();
}

// ---- display options -----------------------------------------------------

void TGview::ToggleChecked(TMenuItem* item)
{
    item->SetChecked(!item->Checked());
}

void TGview::FocusChart()
{
    // In the VCL, setting the focus to a control that cannot take it raises an exception, hence
    // the test.
    if (Chart1->Visible() && Chart1->CanFocus())
        Chart1->SetFocus();
}

void TGview::Logarithmic1Click(TObject* /*Sender*/)
{
    ToggleChecked(Logarithmic1);
    Chart1->BottomAxis()->SetLogarithmic(Logarithmic1->Checked());
    FocusChart();
}

void TGview::Mark1Click(TObject* /*Sender*/)
{
    ToggleChecked(Mark1);
    FPoints->Marks()->SetVisible(Mark1->Checked());
    FocusChart();
}

void TGview::OriClick(TObject* /*Sender*/)
{
    ToggleChecked(Ori);
    FPoints->SetActive(Ori->Checked());
    // Without the test, showing the points would also activate the unused second series. HasCurve2
    // itself does not change when the points are hidden.
    if (HasCurve2)
        FPoints2->SetActive(Ori->Checked());
}

void TGview::Whitebackground1Click(TObject* /*Sender*/)
{
    ToggleChecked(Whitebackground1);
    Chart1->SetColor(Whitebackground1->Checked() ? clWhite : clBlack);
    Chart1->Repaint();
}

void TGview::CheckBox1Click(TObject* /*Sender*/)
{
    Chart1->SetLegendVisible(CheckBox1->Checked());
}

void TGview::Help1Click(TObject* /*Sender*/)
{
    // The shared help window comes with the main window's help; until then
    // the command does nothing.
}

void TGview::FormShow(TObject* /*Sender*/)
{
    // The lines are made first, so that the reset to the full range takes them into account.
    SplineClick();
    Button1Click(this);
}

void TGview::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    if (EditPoint) {
        // The next click on a series makes a new dialog, because FillPointEditor finds the pointer
        // null.
        delete EditPoint;
        EditPoint = nullptr;
    }
}

// ---- files, clipboard, print ---------------------------------------------

void TGview::ShowFileError(const char* what, const String& fileName, const String& reason)
{
    // Gives for example "Could not read file a.txt: reason." or, with an empty reason, "Could not
    // write file a.txt."
    MessageBoxW(Handle(), std::string("Could not ") + what + " file " + fileName + (reason.empty() ? "" : ": ") +
                              reason + ".",
                BoxCaption, MB_ICONERROR);
}

void TGview::Save1Click(TObject* /*Sender*/)
{
    String name;
    if (!AskChartFileToSave(SaveDialog1, Handle(), name))
        return;
    if (std::filesystem::exists(name) &&
        MessageBoxW(Handle(), "File already exist. Overwrite?", BoxCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // Set before the chart is written, so the marker is on the chart at the time of saving; it
    // stays there afterwards.
    Chart1->RightAxis()->Title()->SetCaption(GviewMarker);
    try {
        SaveChartToFile(Chart1, name, true);
    } catch (const std::exception& e) {
        // The chart file's own text names the file and the reason.
        MessageBoxW(Handle(), e.what(), BoxCaption, MB_ICONERROR);
    }
}

void TGview::Open1Click(TObject* /*Sender*/)
{
    LoadTeeFile(String());
}

// Loads a chart file and rebuilds the records from its series. An empty name asks the user, and
// cancelling returns false without a change.
bool TGview::LoadTeeFile(const String& fileName)
{
    String name = fileName;
    if (name.empty() && !AskChartFileToOpen(OpenDialog1, Handle(), name))
        return false;
    // Read the file aside first: a file that cannot be read, or that has
    // too few series to bind, leaves the viewer as it was.
    try {
        TChart probe(nullptr);
        LoadChartFromFile(&probe, name);
        // BindSeries would leave null pointers for missing series, and the code below uses all
        // four.
        if (probe.SeriesCount() < 4) {
            MessageBoxW(Handle(), NotCurveFileText, BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
            return false;
        }
        LoadChartFromFile(Chart1, name);
    } catch (const std::exception& e) {
        MessageBoxW(Handle(), e.what(), BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    BindSeries();
    // The axis titles of the loaded chart become the captions of the readout.
    Label2->SetCaption(Chart1->BottomAxis()->Title()->Caption());
    Label9->SetCaption(Chart1->LeftAxis()->Title()->Caption());
    // Lines stored in the file are dropped; SplineClick calculates them anew from the points.
    FSmooth->Clear();
    FSmooth2->Clear();
    if (FPoints->Active()) {
        CopySeries(FPoints, Curve1);
        Color1 = FPoints->SeriesColor();
    }
    HasCurve2 = FPoints2->Active();
    if (FPoints2->Active()) {
        CopySeries(FPoints2, Curve2);
        Color2 = FPoints2->SeriesColor();
    }
    if (!FPoints->Active() && !FPoints2->Active()) {
        MessageBoxW(Handle(), NotCurveFileText, BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    SplineClick();
    return true;
}

// Copies a series into a record, cut to the record's capacity. Nothing is sorted here, so the
// record takes over the order of the series. An empty series gives Count -1.
void TGview::CopySeries(TChartSeries* series, CurveRecord& curve)
{
    const int n = std::min(series->Count(), CurveRecord::Capacity);
    for (int i = 0; i < n; ++i) {
        curve.X[i] = series->XValue(i);
        curve.Y[i] = series->YValue(i);
    }
    curve.Count = n - 1;
}

void TGview::Saveastext1Click(TObject* /*Sender*/)
{
    SaveDialog1->SetFilter(TextFilter);
    SaveDialog1->SetDefaultExt("txt");
    SaveDialog1->SetFileName("*.txt");
    if (!SaveDialog1->Execute(Handle()))
        return;
    const String name = SaveDialog1->FileName();
    if (std::filesystem::exists(name) &&
        MessageBoxW(Handle(), "File already exist. Overwrite?", BoxCaption, MB_OKCANCEL) != IDOK)
        return;
    std::string text;
    if (Curve1.Count >= 1)
        for (int i = 0; i <= Curve1.Count; ++i)
            text += Fixed6(Curve1.X[i]) + " " + Fixed6(Curve1.Y[i]) + "\n";
    String reason;
    // If the text cannot be written, no picture is attempted. A picture that fails is reported,
    // but the text file stays.
    if (!file_rules::WriteFileAtomically(name, text, reason)) {
        ShowFileError("write", name, reason);
        return;
    }
    try {
        // The suffix is appended to the whole name, so "a.txt" gets its picture as "a.txt.wmf".
        Chart1->SaveToMetafile(name + ".wmf");
    } catch (const std::exception&) {
        ShowFileError("write", name + ".wmf");
    }
    FocusChart();
}

void TGview::Opentext1Click(TObject* /*Sender*/)
{
    OpenDialog1->SetInitialDir(std::filesystem::current_path().string());
    OpenDialog1->SetFilter(TextFilter);
    OpenDialog1->SetDefaultExt("txt");
    OpenDialog1->SetFileName("*.txt");
    if (OpenDialog1->Execute(Handle()))
        LoadTextFile(OpenDialog1->FileName());
}

void TGview::LoadTextFile(const std::string& fileName)
{
    // Read aside first: a file that cannot be used leaves the curve as it was.
    std::vector<double> xs, ys;
    // The capacity is passed as the limit because the copy loop below has no bound of its own. A
    // reason that is not empty means failure.
    const String reason = ReadCurveText(fileName, CurveRecord::Capacity, xs, ys);
    if (!reason.empty()) {
        ShowFileError("read", fileName, reason);
        return;
    }
    // Text files hold one curve, so the viewer goes back to single-curve mode. HasCurve2 then
    // becomes false and SplineClick ignores what is left in Curve2; it activates the first line
    // again once it has drawn it.
    FSmooth->SetActive(false);
    FSmooth2->SetActive(false);
    FPoints2->SetActive(false);
    FPoints->SetActive(true);
    HasCurve2 = FPoints2->Active();
    for (TChartSeries* s : {FSmooth, FPoints, FSmooth2, FPoints2})
        s->Clear();
    const int n = static_cast<int>(xs.size());
    for (int i = 0; i < n; ++i) {
        Curve1.X[i] = xs[static_cast<std::size_t>(i)];
        Curve1.Y[i] = ys[static_cast<std::size_t>(i)];
        AddPoint(Curve1.X[i], Curve1.Y[i]);
    }
    Curve1.Count = n - 1;
    // Sorted before the fit: the series are in X order anyway, and a fit over
    // file order would fail or cross itself for an unsorted file.
    SortPointsByX(Curve1.X, Curve1.Y, 0, Curve1.Count);
    SplineClick();
    Chart1->Repaint();
}

void TGview::SaveTextinclipboard1Click(TObject* /*Sender*/)
{
    std::string text;
    // One line per point with a tab between X and Y; an empty curve gives an empty text.
    for (int i = 0; i <= Curve1.Count; ++i)
        text += Fixed6(Curve1.X[i]) + "\t" + Fixed6(Curve1.Y[i]) + "\n";
    CopyTextToClipboard(text);
}

void TGview::CopyTextToClipboard(const std::string& text)
{
    PutTextOnClipboard(text, Handle(), BoxCaption);
}

void TGview::Saveclipboard1Click(TObject* /*Sender*/)
{
    Chart1->CopyToClipboardMetafile(true);
    MessageBoxW(Handle(), "Graphic saved in Windows Clipboard.", "", MB_OK);
}

void TGview::Print1Click(TObject* /*Sender*/)
{
    if (!PrintDialog1->Execute(Handle()))
        return;
    // Printed on white, after which the user's background colour returns.
    const TColor back = Chart1->Color();
    Chart1->SetColor(clWhite);
    Chart1->SetPrintMargins(TRect{0, 0, 0, 0});
    for (int i = 0; i < PrintDialog1->Copies(); ++i)
        Chart1->PrintLandscape();
    Chart1->SetColor(back);
}

// The point editor calls this after it has changed a series. The records are refreshed from the
// series before SplineClick, because the fit reads only the records; the axes then return to the
// full range.
void TGview::ReloadPointsAndRefit()
{
    if (FPoints->Active())
        CopySeries(FPoints, Curve1);
    if (HasCurve2)
        CopySeries(FPoints2, Curve2);
    SplineClick();
    Button1Click(this);
}

// ---- navigation ----------------------------------------------------------

void TGview::Button1Click(TObject* /*Sender*/)
{
    TChartAxis* bottom = Chart1->BottomAxis();
    TChartAxis* left = Chart1->LeftAxis();
    // MinValue and MaxValue are the limits that SyncScrollBars also takes as the full extent, so
    // this undoes zooming and scrolling on both axes.
    bottom->SetMinMax(bottom->MinValue(), bottom->MaxValue());
    left->SetMinMax(left->MinValue(), left->MaxValue());
    FocusChart();
}

// The X buttons scale the first and last visible X of "Points"; nothing
// when none is visible.
void TGview::ScaleVisibleX(double lowFactor, double highFactor)
{
    // A negative index means no point lies in the visible range, so there is no value to scale.
    const int first = FPoints->FirstValueIndex();
    const int last = FPoints->LastValueIndex();
    if (first < 0 || last < 0)
        return;
    Chart1->BottomAxis()->SetMinMax(lowFactor * FPoints->XValue(first), highFactor * FPoints->XValue(last));
}

// The Y buttons scale the values of "Points"' vertical axis at the bottom
// and top edges of the plotting rectangle.
void TGview::ScalePlottedY(double lowFactor, double highFactor)
{
    const TChartAxis* axis = FPoints->GetVertAxis();
    // The limits are converted back from screen positions, so repeated clicks start from the range
    // now displayed.
    const double bottom = FPoints->YScreenToValue(axis->IStartPos());
    const double top = FPoints->YScreenToValue(axis->IEndPos());
    Chart1->LeftAxis()->SetMinMax(lowFactor * bottom, highFactor * top);
}

// With visible points from 100 to 1000 this widens the range to 85 to 1150.
void TGview::Button4Click(TObject* /*Sender*/) { ScaleVisibleX(0.85, 1.15); }
// The factors are exchanged to narrow the range: 100 to 1000 becomes 115 to 850.
void TGview::Button5Click(TObject* /*Sender*/) { ScaleVisibleX(1.15, 0.85); }
void TGview::Button8Click(TObject* /*Sender*/) { ScalePlottedY(0.85, 1.15); }
void TGview::Button9Click(TObject* /*Sender*/) { ScalePlottedY(1.15, 0.85); }

// Saves the visible ranges as the base for the track bars and moves the bars to match. It must
// follow any load or refit, or the bars would shift an outdated range.
void TGview::SyncScrollBars()
{
    // Setting a position can trigger the change handlers; while this flag is set they return
    // without moving the axes.
    Syncing = true;
    TChartAxis* bottom = Chart1->BottomAxis();
    SavedXMin = bottom->Minimum();
    SavedXMax = bottom->Maximum();
    SavedXSpan = SavedXMax - SavedXMin;
    const double xr = bottom->MaxValue() - bottom->MinValue();
    // The bar shows the visible minimum as a negative percentage of the full extent. With data
    // from 0 to 1000 and a view starting at 250 the position is -25. An extent of zero is skipped,
    // as it would divide by zero.
    if (xr != 0)
        TrackBar3->SetPosition(-int(std::floor((SavedXMin - bottom->MinValue()) * 100 / xr)));

    TChartAxis* left = Chart1->LeftAxis();
    SavedYMin = left->Minimum();
    SavedYMax = left->Maximum();
    // Two zero limits are taken as a range not set yet, and the full extent replaces them.
    if (SavedYMin == 0 && SavedYMax == 0) {
        SavedYMin = left->MinValue();
        SavedYMax = left->MaxValue();
    }
    SavedYSpan = SavedYMax - SavedYMin;
    const double yr = left->MaxValue() - left->MinValue();
    // Same percentage as for X but with a positive sign: data from -100 to 0 and a view starting
    // at -50 give 50.
    if (yr != 0)
        TrackBar4->SetPosition(int(std::floor((SavedYMin - left->MinValue()) * 100 / yr)));
    Syncing = false;
}

void TGview::TrackBar3Change(TObject* /*Sender*/)
{
    if (Syncing)
        return;
    // One position is one percent of the saved span, negated as in SyncScrollBars. With a saved
    // range of 0 to 1000, position -10 shifts by 100 and shows 100 to 1100. The saved values do
    // not change here, so movements do not add up.
    const double shift = -TrackBar3->Position() * SavedXSpan * 0.01;
    const double newMin = SavedXMin + shift;
    const double newMax = SavedXMax + shift;
    TChartAxis* axis = Chart1->BottomAxis();
    // Automatic scaling is switched off first so that the axis keeps the limits set next.
    axis->SetAutomatic(false);
    axis->SetMinMax(newMin, newMax);
}

void TGview::TrackBar4Change(TObject* /*Sender*/)
{
    if (Syncing)
        return;
    // The sign is positive here, matching the position that SyncScrollBars gives this bar.
    const double shift = TrackBar4->Position() * SavedYSpan * 0.01;
    TChartAxis* axis = Chart1->LeftAxis();
    axis->SetAutomatic(false);
    axis->SetMinMax(SavedYMin + shift, SavedYMax + shift);
}

// Draws in XOR mode, so a second call with the same coordinates restores the pixels and removes
// the cross.
void TGview::DrawCrossCursor(int x, int y)
{
    const TRect r = Chart1->ChartRect();
    TCanvas* canvas = Chart1->Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetMode(pmXor);
    canvas->MoveTo(x, r.Top);
    canvas->LineTo(x, r.Bottom - 1);
    canvas->MoveTo(r.Left, y);
    canvas->LineTo(r.Right - 1, y);
    // Back to normal drawing, or later output on this canvas would be combined with what is
    // already there.
    canvas->Pen()->SetMode(pmCopy);
}

void TGview::Chart1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y)
{
    // The old cross goes first, drawn again at its stored place. CursorX of -1 means that none is
    // on the screen.
    if (CursorX != -1) {
        DrawCrossCursor(CursorX, CursorY);
        CursorX = -1;
    }
    const TRect r = Chart1->ChartRect();
    // Right and bottom edges are outside. Leaving the plot removes the cross, while the captions
    // keep their last values.
    if (X < r.Left || X >= r.Right || Y < r.Top || Y >= r.Bottom)
        return;
    DrawCrossCursor(X, Y);
    CursorX = X;
    CursorY = Y;
    double vx = 0;
    double vy = 0;
    FPoints->GetCursorValues(X, Y, vx, vy);
    Label3->SetCaption(FPoints->GetHorizAxis()->LabelValue(vx));
    Label8->SetCaption(FPoints->GetVertAxis()->LabelValue(vy));
}

void TGview::Chart1AfterDraw(TObject* /*Sender*/)
{
    // A redraw has already wiped the cross. Without this reset the next mouse move would try to
    // erase it and leave a stray one behind.
    CursorX = -1;
}

// ---- point editor --------------------------------------------------------

void TGview::Chart1ClickSeries(TChart* /*Sender*/, TChartSeries* Series, int ValueIndex, TMouseButton /*Button*/,
                               TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    // The viewer passes itself along so that the editor can have the curves refitted after a
    // change.
    ShowPointEditor(this, Series, ValueIndex);
}
