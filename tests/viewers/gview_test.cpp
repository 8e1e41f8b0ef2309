// The curve viewer: loading curves, fitting, files, clipboard, navigation
// and the point editor.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ScriptedDialogs.h"
#include "viewers/EditChart.h"
#include "viewers/Gshow.h"
#include "win/Clipboard.h"

namespace fs = std::filesystem;

namespace {

// Here Count is the number of points, whereas the viewer's Curve1.Count, checked below, is the
// last index: three points go in as 3 and are held as 2. `y` must be at least as long as `x`, and
// both must fit the record's fixed arrays.
CurveRecord Record(const std::vector<double>& x, const std::vector<double>& y)
{
    CurveRecord r;
    for (std::size_t i = 0; i < x.size(); ++i) {
        r.X[i] = x[i];
        r.Y[i] = y[i];
    }
    r.Count = int(x.size());
    return r;
}

std::string ReadAll(const fs::path& name)
{
    // Binary mode keeps line ends as they are in the file, so the comparisons hold byte for byte.
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The Y of a fitted line at the grid point nearest x.
double LineAt(TChartSeries* s, double x)
{
    // The comparison is strict, so of two equally near points the lower index wins. The series
    // must hold at least one point, as index 0 is read in any case.
    int best = 0;
    for (int i = 1; i < s->Count(); ++i)
        if (std::fabs(s->XValue(i) - x) < std::fabs(s->XValue(best) - x))
            best = i;
    return s->YValue(best);
}

// Gives each test a fresh viewer and a scratch folder. The process number in the folder's name
// keeps test programs running side by side out of each other's files.
struct GviewTest : ::testing::Test {
    fs::path dir;
    TGview* view = nullptr;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("gview_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        view = new TGview(nullptr);
        view->Chart1->Draw();
    }
    void TearDown() override
    {
        // The point editor is a global that FillPointEditor sets, and it goes before the viewer it
        // was opened for. In tests that open none it is null, and deleting null does nothing.
        delete EditPoint;
        delete view;
        fs::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // Picks a fit by its index in the list: 0 is none, 1 the curve through the points, 2 the
    // B-spline and 3 straight segments. The handler is called by hand, so the fit runs whether or
    // not setting the index raises the change event.
    void Fit(int kind)
    {
        view->Tipo->SetItemIndex(kind);
        view->TipoChange(nullptr);
    }
};

TEST_F(GviewTest, StartsWithFourSeriesBoundByIndex)
{
    ASSERT_EQ(view->Chart1->SeriesCount(), 4);
    EXPECT_EQ(view->Smooth()->Title(), "Smooth");
    EXPECT_EQ(view->Points()->Title(), "Points");
    EXPECT_EQ(view->Smooth2()->Title(), "Smooth2");
    EXPECT_EQ(view->Points2()->Title(), "Points2");
    EXPECT_FALSE(view->Smooth()->Active());
    EXPECT_TRUE(view->Points()->Active());
    EXPECT_FALSE(view->Points2()->Active());
    EXPECT_FALSE(view->HasCurve2);
    // Colours hold red in the lowest byte, so 255 is pure red; the point editor test reads the
    // same colour back as clRed.
    EXPECT_EQ(view->Color1, TColor(255));
    EXPECT_EQ(view->Decimals, 2);
    // -1 stands for no cross-hair on the chart.
    EXPECT_EQ(view->CursorX, -1);
    EXPECT_EQ(view->Caption(), "Curve Viewer");
    EXPECT_EQ(view->ClientWidth(), 921);
    EXPECT_EQ(view->ClientHeight(), 482);
}

TEST_F(GviewTest, ProducerOperationsSetCaptionsTitlesAndNames)
{
    view->SetReadoutCaptions("Capture", "Frequency", "|Z|");
    view->SetChartTitles("Z (ohm)", "Impedance capture", "Hz", "Frequency");
    // Each name yields two titles, one with " points" and one with " interpolated" added, so four
    // series are named from two strings.
    view->SetTwoCurveNamesAndColors(255, "R", 0xFF0000, "X");
    view->SetBottomAxisRange(100, 2000);
    EXPECT_EQ(view->GroupBox1->Caption(), "Capture");
    EXPECT_EQ(view->Label2->Caption(), "Frequency");
    EXPECT_EQ(view->Label9->Caption(), "|Z|");
    EXPECT_EQ(view->Chart1->LeftAxis()->Title()->Caption(), "Z (ohm)");
    EXPECT_EQ(view->Chart1->Title()->Caption(), "Impedance capture");
    EXPECT_EQ(view->Chart1->BottomAxis()->Title()->Caption(), "Hz");
    EXPECT_EQ(view->Chart1->Foot()->Caption(), "Frequency");
    EXPECT_EQ(view->Points()->Title(), "R points");
    EXPECT_EQ(view->Smooth()->Title(), "R interpolated");
    EXPECT_EQ(view->Points2()->Title(), "X points");
    EXPECT_EQ(view->Smooth2()->Title(), "X interpolated");
    EXPECT_EQ(view->Points2()->SeriesColor(), TColor(0xFF0000));
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 100);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 2000);
}

TEST_F(GviewTest, LoadCapsAtThousandPoints)
{
    CurveRecord r;
    for (int i = 0; i < CurveRecord::Capacity; ++i) {
        r.X[i] = i;
        r.Y[i] = 2 * i;
    }
    // More than the viewer keeps: it stops at 1000 points, and the last index is then 999.
    r.Count = 1500;
    view->LoadCurve(r);
    EXPECT_EQ(view->Curve1.Count, 999);
    EXPECT_EQ(view->Points()->Count(), 1000);
    // The label of a point carries the curve's colour as decimal text, here the default 255. The
    // chart file test relies on this to get the colour back.
    EXPECT_EQ(view->Points()->Label(0), "255");
    EXPECT_EQ(view->Points()->Title(), " points");
}

// With the last index as the count, an empty curve is -1 and a single point is 0. Asking for a fit
// then has to do nothing, without raising an error box.
TEST_F(GviewTest, EmptyRecordGivesEmptyCurveAndNoFit)
{
    view->LoadCurve(Record({}, {}));
    EXPECT_EQ(view->Curve1.Count, -1);
    EXPECT_EQ(view->Points()->Count(), 0);
    Fit(1);
    EXPECT_EQ(view->Smooth()->Count(), 0);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

// The points go in as 3, 1, 2, and both the working copy and the plotted series must come out as
// 1, 2, 3, each with its own Y.
TEST_F(GviewTest, LoadSortsTheWorkingCopyByX)
{
    view->LoadCurve(Record({3, 1, 2}, {30, 10, 20}));
    ASSERT_EQ(view->Curve1.Count, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view->Curve1.X[i], i + 1);
        EXPECT_EQ(view->Curve1.Y[i], 10 * (i + 1));
        EXPECT_EQ(view->Points()->XValue(i), i + 1);
    }
}

TEST_F(GviewTest, SortKeepsPairsTogetherOnRandomData)
{
    std::vector<double> x, y;
    unsigned seed = 12345;
    for (int i = 0; i < 500; ++i) {
        // A fixed seed gives the same sequence in every run, so a failure can be repeated. With
        // 500 draws from 97 possible values, at least 403 are repeats.
        seed = seed * 1103515245u + 12345u;
        x.push_back(double((seed >> 16) % 97));  // many equal keys
        // Y is computed from X, so a pair that was split by the sort shows up as a Y that no
        // longer equals 3x + 1.
        y.push_back(x.back() * 3 + 1);
    }
    // Both bounds are inclusive, hence size - 1.
    TGview::SortPointsByX(x.data(), y.data(), 0, int(x.size()) - 1);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(y[i], x[i] * 3 + 1);
        if (i > 0) {
            EXPECT_LE(x[i - 1], x[i]);
        }
    }
}

struct FitCase {
    int kind;
    double x;
    double y;
};

TEST_F(GviewTest, FitsThroughThreePointsOnThe1001PointGrid)
{
    // (0,0), (1,1), (2,0): the segments, the parabola x(2-x), and the
    // B-spline's (0 + 4 + 0) / 6 at the middle knot.
    const FitCase cases[] = {{3, 0.5, 0.5}, {3, 1.0, 1.0}, {3, 1.5, 0.5}, {3, 2.0, 0.0},
                             {1, 0.5, 0.75}, {1, 1.5, 0.75}, {2, 1.0, 2.0 / 3.0}, {2, 0.0, 0.0}, {2, 2.0, 0.0}};
    // The grid step is 2 / 1000 = 0.002, so 0.5, 1.0 and 1.5 fall on points 250, 500 and 750 and
    // LineAt adds no rounding of its own. For kind 1 the value at 0.5 also tells the end
    // conditions apart: the parabola gives 0.5 * 1.5 = 0.75, where a natural cubic spline would
    // give 0.6875.
    view->LoadCurve(Record({0, 1, 2}, {0, 1, 0}));
    for (const FitCase& c : cases) {
        Fit(c.kind);
        ASSERT_EQ(view->Smooth()->Count(), 1001);
        EXPECT_TRUE(view->Smooth()->Active());
        EXPECT_DOUBLE_EQ(view->Smooth()->XValue(0), 0);
        EXPECT_NEAR(view->Smooth()->XValue(1000), 2, 1e-12);
        EXPECT_NEAR(LineAt(view->Smooth(), c.x), c.y, 1e-9) << "kind " << c.kind << " x " << c.x;
        EXPECT_EQ(view->Smooth()->Title(), " interpolated");
    }
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

// X = 2 occurs twice, which the interpolation cannot take. The viewer then reports it once, sets
// the list back to entry 0 and fills the smooth series with the four points themselves under its
// plain title.
TEST_F(GviewTest, RepeatedKnotFallsBackToNoneWithItsMessage)
{
    view->LoadCurve(Record({1, 2, 2, 3}, {1, 2, 3, 4}));
    Fit(1);
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Error in interpolation routine: knots must be strictly increasing.");
    EXPECT_EQ(records[0].caption, "Korvelle");
    EXPECT_EQ(view->Tipo->ItemIndex(), 0);
    EXPECT_EQ(view->Smooth()->Count(), 4);
    EXPECT_EQ(view->Smooth()->Title(), "Smooth");
}

TEST_F(GviewTest, SecondCurveErrorJoinsBothCurves)
{
    // Only the second curve repeats an X. The first could be fitted alone, yet both must fall back
    // together, and the message names routine 2.
    view->LoadTwoCurves(Record({0, 1, 2, 3}, {0, 1, 4, 9}), Record({0, 1, 1, 2}, {5, 6, 7, 8}));
    EXPECT_TRUE(view->HasCurve2);
    Fit(1);
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Error in interpolation routine 2: knots must be strictly increasing.");
    EXPECT_EQ(view->Tipo->ItemIndex(), 0);
    EXPECT_EQ(view->Smooth()->Count(), 4);
    EXPECT_EQ(view->Smooth2()->Count(), 4);
}

TEST_F(GviewTest, GuardsLeaveTheChartAlone)
{
    // One point has no segment to draw, so even the straight-line fit leaves the series empty.
    view->LoadCurve(Record({1}, {1}));
    Fit(3);
    EXPECT_EQ(view->Smooth()->Count(), 0);

    std::vector<double> x(10), y(10);
    for (int i = 0; i < 10; ++i)
        x[i] = y[i] = i;
    // Ten points beside two: neither curve gets a fit, though the first has plenty of points of
    // its own.
    view->LoadTwoCurves(Record(x, y), Record({0, 1}, {0, 1}));
    Fit(3);
    EXPECT_EQ(view->Smooth()->Count(), 0);
    EXPECT_EQ(view->Smooth2()->Count(), 0);
}

TEST_F(GviewTest, SecondCurveUsesTheFirstCurvesGrid)
{
    // The X ranges do not overlap: the grid runs from 0 to 10 in steps of 0.01, while the second
    // curve's points lie from 20 to 30. Every value of its fitted line is therefore an extension
    // beyond its data.
    view->LoadTwoCurves(Record({0, 5, 10}, {0, 5, 10}), Record({20, 25, 30}, {0, 5, 10}));
    Fit(3);
    ASSERT_EQ(view->Smooth2()->Count(), 1001);
    EXPECT_DOUBLE_EQ(view->Smooth2()->XValue(0), 0);
    EXPECT_NEAR(view->Smooth2()->XValue(1000), 10, 1e-12);
    // Curve 2's first segment, y = x - 20, extended back to x = 0.
    EXPECT_NEAR(view->Smooth2()->YValue(0), -20, 1e-9);
}

// One click hides the points of both curves and a second brings them back; the fitted lines stay
// visible in between.
TEST_F(GviewTest, OriginalPointsHidesBothPointSeries)
{
    view->LoadTwoCurves(Record({0, 1, 2}, {0, 1, 2}), Record({0, 1, 2}, {2, 1, 0}));
    Fit(3);
    view->Ori->Click();
    EXPECT_FALSE(view->Points()->Active());
    EXPECT_FALSE(view->Points2()->Active());
    EXPECT_TRUE(view->Smooth()->Active());
    EXPECT_TRUE(view->Smooth2()->Active());
    view->Ori->Click();
    EXPECT_TRUE(view->Points()->Active());
    EXPECT_TRUE(view->Points2()->Active());
}

TEST_F(GviewTest, TextExportWritesPairsAndThePicture)
{
    view->LoadCurve(Record({3, 1}, {-4, 2.5}));
    const std::string name = Path("data.txt");
    ScriptedDialogs().QueueFile(name);
    view->Saveastext1->Click();
    // The points were loaded as 3, 1 but are written in order of X, with six decimals and a bare
    // line feed. The picture goes beside the text, under the full file name plus ".wmf".
    EXPECT_EQ(ReadAll(name), "1.000000 2.500000\n3.000000 -4.000000\n");
    EXPECT_TRUE(fs::exists(name + ".wmf"));
    EXPECT_GT(fs::file_size(name + ".wmf"), 0u);
}

TEST_F(GviewTest, OnePointCurveGivesEmptyTextAndClipboardLine)
{
    view->LoadCurve(Record({2}, {3}));
    const std::string name = Path("one.txt");
    ScriptedDialogs().QueueFile(name);
    view->Saveastext1->Click();
    EXPECT_EQ(ReadAll(name), "");
    EXPECT_TRUE(fs::exists(name + ".wmf"));

    // Answers the box that confirms the copy. Left to the default it would also get IDOK, but the
    // box would be listed as unexpected.
    ScriptedDialogs().QueueButton(IDOK);
    view->SaveTextinclipboard1->Click();
    EXPECT_EQ(ClipboardText(), "2.000000\t3.000000\n");
    EXPECT_EQ(ScriptedDialogs().Records().back().text, "Text data saved in clipboard.");
}

TEST_F(GviewTest, ExistingTextFileIsKeptWhenOverwriteRefused)
{
    view->LoadCurve(Record({1, 2}, {1, 2}));
    const std::string name = Path("keep.txt");
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the export looks for the file.
    std::ofstream(name) << "old";
    ScriptedDialogs().QueueFile(name);
    // Queued second because the overwrite question comes after the file dialog, and both take
    // their answers from the same queue.
    ScriptedDialogs().QueueButton(IDCANCEL);
    view->Saveastext1->Click();
    EXPECT_EQ(ReadAll(name), "old");
    EXPECT_EQ(ScriptedDialogs().Records().back().text, "File already exist. Overwrite?");
}

TEST_F(GviewTest, TextImportReadsPairsWithAnyLineEnd)
{
    const std::string name = Path("in.txt");
    // Written in binary so that the carriage returns reach the reader unchanged on any platform.
    // The second pair also covers a minus sign and an exponent: 3e1 is 30.
    std::ofstream(name, std::ios::binary) << "5.5 1\r\n-2 3e1\r\n";
    view->LoadTextFile(name);
    ASSERT_EQ(view->Curve1.Count, 1);
    // Sorted by X after the load.
    EXPECT_EQ(view->Curve1.X[0], -2);
    EXPECT_EQ(view->Curve1.Y[0], 30);
    EXPECT_EQ(view->Curve1.X[1], 5.5);
    EXPECT_EQ(view->Curve1.Y[1], 1);
    EXPECT_EQ(view->Points()->Count(), 2);
    EXPECT_EQ(view->Points()->Label(0), "255");
}

TEST_F(GviewTest, TextImportCapsAtThousandPairsAndFitsUnsortedFiles)
{
    const std::string name = Path("many.txt");
    {
        // The block closes the stream, so all 1200 lines are on disk before the viewer reads them.
        std::ofstream out(name);
        for (int i = 1200; i > 0; --i)
            out << i << ' ' << i * 0.5 << '\n';
    }
    // Chosen before the load, so the load itself has to run the fit. That fit needs strictly
    // increasing knots, so the absence of an error box shows that the descending file was sorted
    // first.
    view->Tipo->SetItemIndex(1);
    view->LoadTextFile(name);
    EXPECT_EQ(view->Curve1.Count, 999);
    // The cap applies in file order, before sorting: the first thousand lines hold 1200 down to
    // 201, so 201 becomes the smallest X.
    EXPECT_EQ(view->Curve1.X[0], 201);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    EXPECT_EQ(view->Tipo->ItemIndex(), 1);
    EXPECT_EQ(view->Smooth()->Count(), 1001);
}

TEST_F(GviewTest, UnreadableTextFileIsReported)
{
    view->LoadCurve(Record({1, 2}, {1, 2}));
    const std::string name = Path("missing.txt");
    view->LoadTextFile(name);
    EXPECT_EQ(ScriptedDialogs().Records().back().text, "Could not read file " + name + ": No such file or directory.");
    // The curve loaded before is still there: last index 1, two points.
    EXPECT_EQ(view->Curve1.Count, 1);
}

TEST_F(GviewTest, ChartFileRoundTripKeepsMarkerAndCurves)
{
    view->SetCurveNameAndColor(0xFF0000, "Z");
    view->SetChartTitles("Z (ohm)", "Impedance", "Hz", "Frequency");
    view->LoadCurve(Record({1, 2, 3}, {4, 5, 7}));
    Fit(3);
    const std::string first = Path("a.tee");
    ScriptedDialogs().QueueFile(first);
    view->Save1->Click();
    // Saving puts the marker into the right axis title, so it travels inside the chart file.
    EXPECT_EQ(view->Chart1->RightAxis()->Title()->Caption(), "GenViewer1.$1964");

    TGview other(nullptr);
    EXPECT_TRUE(other.LoadTeeFile(first));
    EXPECT_EQ(other.Curve1.Count, 2);
    EXPECT_EQ(other.Curve1.Y[2], 7);
    // The file is opened in a second viewer that knew nothing of the first, so the colour, the
    // name and the captions can only have come from the file. The readout captions are taken from
    // the axis titles, "Hz" from the bottom and "Z (ohm)" from the left.
    EXPECT_EQ(other.Color1, TColor(0xFF0000));
    EXPECT_FALSE(other.HasCurve2);
    EXPECT_EQ(other.Label2->Caption(), "Hz");
    EXPECT_EQ(other.Label9->Caption(), "Z (ohm)");
    EXPECT_EQ(other.Points()->Title(), "Z points");
    EXPECT_EQ(other.Points()->Label(0), std::to_string(0xFF0000));
    EXPECT_EQ(other.Smooth()->Count(), 3);  // None in a fresh viewer: the points joined

    const std::string second = Path("b.tee");
    ScriptedDialogs().QueueFile(second);
    // Saves the loaded copy again to check that the marker survives a second generation.
    other.Save1->Click();
    const std::string text = ReadAll(second);
    EXPECT_NE(text.find("GenViewer1.$1964"), std::string::npos);
}

TEST_F(GviewTest, ChartFileWithoutActivePointsIsRefused)
{
    view->LoadCurve(Record({1, 2, 3}, {4, 5, 7}));
    // Hides the points before saving. The file is the viewer's own, but with its point series
    // inactive it is refused with the same message as a foreign one.
    view->Ori->Click();
    const std::string name = Path("hidden.tee");
    ScriptedDialogs().QueueFile(name);
    view->Save1->Click();
    TGview other(nullptr);
    EXPECT_FALSE(other.LoadTeeFile(name));
    EXPECT_EQ(ScriptedDialogs().Records().back().text,
              "The .TEE file you are going to read seems not to be created with THD/ZRLC capture. Try another "
              "viewer windows.");
}

TEST_F(GviewTest, BrokenChartFileLeavesTheViewerAsItWas)
{
    view->LoadCurve(Record({1, 2, 3}, {4, 5, 7}));
    const std::string name = Path("broken.tee");
    std::ofstream(name) << "not a chart\n";
    EXPECT_FALSE(view->LoadTeeFile(name));
    // The file must be rejected before anything is replaced: the four series, the three points and
    // the working copy are still those of the load above, and a single box reports the failure.
    EXPECT_EQ(view->Chart1->SeriesCount(), 4);
    EXPECT_EQ(view->Points()->Count(), 3);
    EXPECT_EQ(view->Curve1.Count, 2);
    EXPECT_EQ(ScriptedDialogs().Records().size(), 1u);
}

TEST_F(GviewTest, PrintUsesWhiteBackgroundAndRestoresIt)
{
    int jobs = 0;
    // Sends the print job to a file in the scratch folder and counts it. The hook holds references
    // to this test's locals, so it is removed before they go out of scope.
    SetChartPrintFileHook([&] { return Path(("print" + std::to_string(jobs++) + ".pdf").c_str()); });
    view->LoadCurve(Record({1, 2, 3}, {4, 5, 7}));
    ScriptedDialogs().QueuePrint(true);
    view->Print1->Click();
    SetChartPrintFileHook(nullptr);
    EXPECT_EQ(jobs, 1);
    // The white used for printing must not stay: the screen colour is black again and the margins
    // are zero.
    EXPECT_EQ(view->Chart1->Color(), clBlack);
    EXPECT_EQ(view->Chart1->PrintMargins(), (TRect{0, 0, 0, 0}));
}

TEST_F(GviewTest, TrackBarsFollowTheSavedWindow)
{
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(i);
        y.push_back(i / 10.0 - 5);
    }
    view->LoadCurve(Record(x, y));
    view->Chart1->BottomAxis()->SetMinMax(20, 40);
    view->SyncScrollBars();
    EXPECT_EQ(view->TrackBar3->Position(), -20);
    EXPECT_DOUBLE_EQ(view->SavedXSpan, 20);
    view->TrackBar3->SetPosition(-30);
    // The numbers fit a shift from the saved lower limit by the bar's position, in percent of the
    // saved span and with the sign reversed: 20 + 30 * 20 / 100 = 26, and 26 + 20 = 46. Below,
    // with a span of 100, position 10 gives 0 - 10 = -10.
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 26);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 46);

    view->Chart1->BottomAxis()->SetMinMax(0, 100);
    view->SyncScrollBars();
    view->TrackBar3->SetPosition(10);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), -10);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 90);
}

TEST_F(GviewTest, FifteenPercentButtonsScaleTheLimits)
{
    std::vector<double> x, y;
    for (int i = 10; i <= 100; i += 10) {
        x.push_back(i);
        y.push_back(i);
    }
    view->LoadCurve(Record(x, y));
    // Wider than the data on purpose. The results come from the data's limits, 10 and 100, and not
    // from this window: 10 * 0.85 = 8.5 and 100 * 1.15 = 115.
    view->Chart1->BottomAxis()->SetMinMax(0, 200);
    view->Chart1->Draw();
    view->Button4->Click();
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 8.5);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 115);
    view->Chart1->BottomAxis()->SetMinMax(0, 200);
    view->Button5->Click();
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 11.5);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 85);

    view->Chart1->LeftAxis()->SetAutomatic(false);
    view->Chart1->LeftAxis()->SetMinMax(-10, 10);
    view->Chart1->Draw();
    view->Button8->Click();
    // On this axis the window itself is scaled: -10 * 0.85 = -8.5 and 10 * 1.15 = 11.5. With a
    // negative lower limit both ends move up, so the view shifts and its span stays 20.
    EXPECT_NEAR(view->Chart1->LeftAxis()->Minimum(), -8.5, 1e-9);
    EXPECT_NEAR(view->Chart1->LeftAxis()->Maximum(), 11.5, 1e-9);
}

TEST_F(GviewTest, ZoomOutSpansAllActiveSeries)
{
    view->LoadCurve(Record({2, 4, 8}, {-1, 3, 5}));
    // Starts zoomed in on part of the curve, so the limits found afterwards must have been set by
    // the button.
    view->Chart1->BottomAxis()->SetMinMax(3, 4);
    view->Button1->Click();
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 2);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 8);
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Minimum(), -1);
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Maximum(), 5);
}

TEST_F(GviewTest, CrossHairReadoutAndErase)
{
    view->LoadCurve(Record({0, 10}, {0, 100}));
    // The axes are fitted to the data and the chart drawn first, because the plot rectangle and
    // the pixel-to-value conversion used below depend on both.
    view->Button1Click(nullptr);
    view->Chart1->Draw();
    const TRect r = view->Chart1->ChartRect();
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    view->Chart1MouseMove(nullptr, TShiftState(), cx, cy);
    EXPECT_EQ(view->CursorX, cx);
    const std::string xText = view->Label3->Caption();
    const std::string yText = view->Label8->Caption();
    EXPECT_EQ(xText, view->Chart1->BottomAxis()->LabelValue(view->Points()->XScreenToValue(cx)));
    EXPECT_EQ(yText, view->Chart1->LeftAxis()->LabelValue(view->Points()->YScreenToValue(cy)));
    // Five pixels beyond the right edge: the cross-hair goes, but the readout keeps the last
    // values shown inside the plot.
    view->Chart1MouseMove(nullptr, TShiftState(), r.Right + 5, cy);
    EXPECT_EQ(view->CursorX, -1);
    EXPECT_EQ(view->Label3->Caption(), xText);
    view->Chart1MouseMove(nullptr, TShiftState(), cx, cy);
    // A redraw wipes the cross-hair too, so the remembered position has to be dropped with it.
    view->Chart1->Draw();
    EXPECT_EQ(view->CursorX, -1);
}

TEST_F(GviewTest, PointEditorLinesApplyAndDelete)
{
    view->SetReadoutCaptions("Ydata", "Hz", "ohm");
    view->LoadCurve(Record({1, 5, 9}, {12.3456, 2, 4}));
    Fit(3);
    TEditPoint* e = FillPointEditor(view, view->Points(), 0);
    ASSERT_EQ(e, EditPoint);
    const auto& lines = e->Memo1->Lines();
    ASSERT_EQ(lines->Count(), 11);
    EXPECT_EQ(lines->Strings(0), "Point Info: ");
    EXPECT_EQ(lines->Strings(1), "Point Index: 0");
    // The viewer's two decimals turn 12.3456 into 12.35, and the units are the readout captions
    // set above.
    EXPECT_EQ(lines->Strings(2), "Point Y-Value: 12.35 ohm");
    EXPECT_EQ(lines->Strings(3), "Point X-Value: 1 Hz");
    EXPECT_EQ(lines->Strings(4), "Point Color: clRed");
    EXPECT_EQ(lines->Strings(8), "Extra info: ");

    // A second click reuses the dialog with only the new lines.
    e = FillPointEditor(view, view->Points(), 1);
    EXPECT_EQ(e, EditPoint);
    EXPECT_EQ(e->Memo1->Lines()->Count(), 11);
    // Apply stays disabled until the text is edited.
    EXPECT_FALSE(e->Button2->Enabled());
    e->Edit1->SetText("7");
    EXPECT_TRUE(e->Button2->Enabled());
    e->Button2->Click();
    EXPECT_EQ(view->Points()->XValue(1), 5);
    EXPECT_EQ(view->Points()->YValue(1), 7);
    // The edited point loses its label, while the new value reaches both the series and the
    // working copy.
    EXPECT_EQ(view->Points()->Label(1), "");
    EXPECT_EQ(view->Curve1.Y[1], 7);
    // The fit was run again: the grid from 1 to 9 has a step of 0.008, so X = 5 is point 500,
    // where the segments pass through the new Y of 7.
    EXPECT_DOUBLE_EQ(LineAt(view->Smooth(), 5), 7);

    FillPointEditor(view, view->Points(), 2);
    // Deleting asks first: No leaves all three points, and Yes removes one, which leaves two
    // points and a last index of 1.
    ScriptedDialogs().QueueButton(IDNO);
    EditPoint->Button3->Click();
    EXPECT_EQ(view->Points()->Count(), 3);
    ScriptedDialogs().QueueButton(IDYES);
    EditPoint->Button3->Click();
    EXPECT_EQ(view->Points()->Count(), 2);
    EXPECT_EQ(view->Curve1.Count, 1);
    EXPECT_EQ(ScriptedDialogs().Records().back().caption, "Warning!");
}

TEST_F(GviewTest, ApplyWithBadTextKeepsThePoint)
{
    view->LoadCurve(Record({1, 5, 9}, {1, 2, 4}));
    TEditPoint* e = FillPointEditor(view, view->Points(), 1);
    e->Edit1->SetText("abc");
    // The handler is called directly, so the conversion error arrives here. The point keeps its 2,
    // and the button, which the edit had enabled, is disabled again even though the handler did
    // not finish.
    EXPECT_THROW(e->Button2Click(nullptr), std::exception);
    EXPECT_EQ(view->Points()->YValue(1), 2);
    EXPECT_FALSE(e->Button2->Enabled());
}


TEST_F(GviewTest, DisplayOptionsFollowTheirTicks)
{
    // All X values are positive, as a logarithmic axis needs.
    view->LoadCurve(Record({1, 10, 100}, {1, 2, 3}));
    view->Logarithmic1->Click();
    EXPECT_TRUE(view->Logarithmic1->Checked());
    EXPECT_TRUE(view->Chart1->BottomAxis()->Logarithmic());
    view->Logarithmic1->Click();
    EXPECT_FALSE(view->Chart1->BottomAxis()->Logarithmic());

    view->Mark1->Click();
    EXPECT_TRUE(view->Points()->Marks()->Visible());
    EXPECT_FALSE(view->Points2()->Marks()->Visible());
    view->Mark1->Click();
    EXPECT_FALSE(view->Points()->Marks()->Visible());

    view->Whitebackground1->Click();
    EXPECT_EQ(view->Chart1->Color(), TColor(16777215));
    view->Whitebackground1->Click();
    EXPECT_EQ(view->Chart1->Color(), TColor(0));

    view->CheckBox1->SetChecked(false);
    EXPECT_FALSE(view->Chart1->LegendVisible());
    view->CheckBox1->SetChecked(true);
    EXPECT_TRUE(view->Chart1->LegendVisible());
}

TEST_F(GviewTest, ShowFitsAndZoomsOut)
{
    view->LoadCurve(Record({2, 4, 8}, {-1, 3, 5}));
    view->Tipo->SetItemIndex(3);
    // Neither the fit nor the zoom is asked for here, so showing the window must do both by
    // itself.
    view->Show();
    EXPECT_EQ(view->Smooth()->Count(), 1001);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 2);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 8);
    view->Close();
}

TEST_F(GviewTest, ClosingFreesThePointEditor)
{
    view->LoadCurve(Record({1, 2, 3}, {1, 2, 3}));
    view->Show();
    FillPointEditor(view, view->Points(), 1);
    ASSERT_NE(EditPoint, nullptr);
    view->Close();
    // The global must be null after closing, since the fixture deletes it at the end and a stale
    // pointer would be freed twice.
    EXPECT_EQ(EditPoint, nullptr);
    // A new viewer starts without one.
    FillPointEditor(view, view->Points(), 0);
    TGview another(nullptr);
    EXPECT_EQ(EditPoint, nullptr);
}

TEST_F(GviewTest, ChartFileWithTooFewSeriesIsRefusedAndChangesNothing)
{
    view->LoadCurve(Record({1, 2, 3}, {4, 5, 7}));
    const std::string name = Path("two.tee");
    {
        // The form owns the chart and its series and frees them at the end of the block, once the
        // file is written. Two series are enough for a valid chart file but not for the viewer,
        // which works with four.
        TForm form(nullptr);
        auto* chart = new TChart(&form);
        auto* a = new TFastLineSeries(&form);
        a->SetParentChart(chart);
        auto* b = new TPointSeries(&form);
        b->SetParentChart(chart);
        b->AddXY(1, 1);
        SaveChartToFile(chart, name, true);
    }
    EXPECT_FALSE(view->LoadTeeFile(name));
    EXPECT_EQ(ScriptedDialogs().Records().back().text,
              "The .TEE file you are going to read seems not to be created with THD/ZRLC capture. Try another "
              "viewer windows.");
    // The refused chart has replaced nothing: the viewer still has its own four series and three
    // points.
    EXPECT_EQ(view->Chart1->SeriesCount(), 4);
    EXPECT_EQ(view->Points()->Count(), 3);
}

}  // namespace
