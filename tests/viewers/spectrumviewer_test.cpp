// The spectrum and phase viewer: its window, views and colours, the panel
// layout, text exports, chart files with their markers, the marker scan of
// "Open graph", and the navigation (zoom buttons, track bars, interlock,
// keys, cross-hair).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ScriptedDialogs.h"
#include "forms/LayoutChecks.h"
#include "vcl/VirtualKeys.h"
#include "viewers/DataShow.h"
#include "viewers/ViewerFiles.h"

namespace fs = std::filesystem;

namespace {

// The text of the box for a file that is a chart but not one of this viewer's. Both the spectrum
// and the phase loader use it, and it is compared as a whole.
constexpr const char* NotSpectrumFile =
    "The .TEE file you are going to read seems not created with spectrum capture. Try another viewer windows.";

// Reads in binary mode, so the comparison sees the line ends exactly as they were written.
std::string ReadAll(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode keeps "\r\n" and a missing last line end as given, which the marker cases depend on.
void WriteAll(const fs::path& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// The texts of the boxes recorded since the last Clear(), oldest first, so back() is the latest
// one.
std::vector<std::string> Texts()
{
    std::vector<std::string> out;
    for (const RecordedDialog& r : ScriptedDialogs().Records())
        out.push_back(r.text);
    return out;
}

// Gives each test a fresh viewer and a folder of its own. The fixture owns the viewer: it has no
// parent that would delete it, so TearDown does.
struct SpectrumViewer : ::testing::Test {
    fs::path dir;
    TBodeD* view = nullptr;

    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("spectrumviewer_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SpectrumViewerSetup setup;
        // These three values come back in the checks: type 1 as "Smooth = Hanning", the threshold
        // as "-80 dB", and the rate as a frequency axis up to 22050 Hz.
        setup.windowType = 1;
        setup.thresholdDb = -80;
        setup.samplingRate = 44100;
        view = new TBodeD(nullptr, setup);
    }

    void TearDown() override
    {
        delete view;
        fs::remove_all(dir);
    }

    // n points per channel: A at level -k, B at level -2k, phase k and -k.
    void FillAB(int n)
    {
        // Selects the view of A and B, which decides what the exports and a saved file contain.
        // The two channels differ in slope and in the sign of the phase, so swapped curves are
        // noticed.
        view->ViewAB();
        for (int k = 1; k <= n; ++k) {
            view->AddPointA(-k, 10.0 * k, k);
            view->AddPointB(-2.0 * k, 10.0 * k, -k);
        }
    }

    void SaveChart(TMenuItem* item, const fs::path& name)
    {
        // The dialog opens and is answered inside Click(), so the name has to be queued first.
        ScriptedDialogs().QueueFile(name.string());
        item->Click();
    }
};

TEST_F(SpectrumViewer, WindowAndSeriesAsBuilt)
{
    EXPECT_EQ(view->Caption(), "Frequency spectrum");
    EXPECT_EQ(view->ClientWidth(), 771);
    EXPECT_EQ(view->ClientHeight(), 561);
    EXPECT_EQ(view->Panel1->Height(), 101);
    // Listed by series index: 0 is B, 1 is A and 2 is the sum, the same in both charts. Other
    // tests here use these indexes as well.
    const char* titles[3] = {"B (Right)", "A (Left)", "A+B"};
    const TColor colours[3] = {clRed, clLime, clYellow};
    for (TChart* chart : {view->Chart1, view->Chart2}) {
        ASSERT_EQ(chart->SeriesCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chart->Series(i)->Title(), titles[i]);
            EXPECT_EQ(chart->Series(i)->SeriesColor(), colours[i]);
        }
    }
    // The accessors must name the same objects as the members: A is the second series of the
    // spectrum chart, B the first of the phase chart.
    EXPECT_EQ(view->SpectrumA(), view->Series2);
    EXPECT_EQ(view->PhaseB(), view->FastLineSeries1);
    EXPECT_EQ(view->Chart1->Title()->Caption(), "FREQUENCY SPECTRUM");
    EXPECT_EQ(view->Chart2->Title()->Caption(), "PHASE SPECTRUM");
    EXPECT_EQ(view->Chart2->LeftAxis()->Title()->Caption(), "Dg");
    EXPECT_EQ(view->Chart2->LeftAxis()->Minimum(), -180);
    EXPECT_EQ(view->Chart2->LeftAxis()->Maximum(), 180);
    EXPECT_EQ(view->Label1->Caption(), "Smooth = Hanning");
    EXPECT_EQ(view->Label10->Caption(), "Threshold = -80 dB");
    EXPECT_TRUE(view->PanelSpectrum->Visible());
    EXPECT_TRUE(view->PanelPhase->Visible());
    EXPECT_TRUE(view->Spectrumenable1->Checked());
    // An x of -1 means that no cross-hair is drawn at the moment.
    EXPECT_EQ(view->SpectrumCursor.x, -1);
    EXPECT_EQ(view->PhaseCursor.x, -1);
    // A TColor keeps red in the lowest byte, so 0xFFFF is red plus green. Combined by XOR with the
    // black back wall it gives yellow.
    EXPECT_EQ(view->CursorXorMask, 0xFFFF);
    // No view has been chosen yet, so there is no series for the readouts and zoom buttons to
    // follow.
    EXPECT_EQ(view->CurrentSpectrumSeries, nullptr);
    // Both panels share the area above the bottom panel, the spectrum on top.
    EXPECT_EQ(view->PanelSpectrum->Height(), view->PanelCharts->ClientHeight() / 2);
    EXPECT_EQ(view->PanelPhase->Top(), view->PanelSpectrum->Height());
}

TEST_F(SpectrumViewer, ControlsFitTheirPlaces)
{
    // Long texts are put in before the layout is measured, since a label that fits when empty
    // proves little. Window type 7 has the longest of the "Smooth" captions.
    view->Label2->SetCaption("Hz");
    view->Label9->SetCaption("Volt");
    view->Label3->SetCaption("22,050");
    view->Label8->SetCaption("-123.4567");
    view->Label1->SetCaption(SmoothCaption(7));
    EXPECT_EQ(layout_checks::OutsideParent(view), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::Overlaps(view), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::CaptionsThatDoNotFitOnAnyPage(view), std::vector<std::string>{});
}

TEST(SpectrumViewerSetupTest, SmoothCaptionNamesTheWindowOrError)
{
    // The valid types are 0 to 7; 8 and -1 are the first values beyond either end and must give a
    // text, not a read outside a table.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Smooth = None"},          {1, "Smooth = Hanning"},  {2, "Smooth = Blackman"},
        {3, "Smooth = Blackman Opt."}, {4, "Smooth = Bartlett"}, {5, "Smooth = Hamming"},
        {6, "Smooth = FlatTop"},       {7, "Smooth = Blackman Exact"}, {8, "Smooth = Error"},
        {-1, "Smooth = Error"}};
    for (const auto& [type, text] : cases)
        EXPECT_EQ(SmoothCaption(type), text) << type;
}

TEST(SpectrumViewerSetupTest, FrequencyAxesRunToHalfTheRate)
{
    // Half the rate is taken in whole numbers: 11025 / 2 gives 5512, and the half hertz is
    // dropped.
    for (const auto& [rate, top] : std::vector<std::pair<int, double>>{{44100, 22050}, {11025, 5512}, {8000, 4000}}) {
        SpectrumViewerSetup setup;
        setup.samplingRate = rate;
        TBodeD v(nullptr, setup);
        for (TChart* c : {v.Chart1, v.Chart2}) {
            EXPECT_EQ(c->BottomAxis()->Minimum(), 0) << rate;
            EXPECT_EQ(c->BottomAxis()->Maximum(), top) << rate;
        }
    }
}

TEST_F(SpectrumViewer, ViewsSetActiveSeriesAndCurrentPair)
{
    // A row names the view method and the expected state; b, a and sum stand in the order of the
    // series indexes. The current pair is the one that the readouts and zoom buttons use, and with
    // A and B together it is A's.
    struct Case {
        void (TBodeD::*view)();
        bool b, a, sum;
        int current;  // 0 B, 1 A, 2 A+B
    };
    const Case cases[] = {{&TBodeD::ViewA, false, true, false, 1},
                          {&TBodeD::ViewB, true, false, false, 0},
                          {&TBodeD::ViewAB, true, true, false, 1},
                          {&TBodeD::ViewSum, false, false, true, 2}};
    // The views are applied one after another to the same viewer, so each must also switch off
    // what the one before it had on: ViewSum has to drop the A and B that ViewAB showed.
    for (const Case& c : cases) {
        (view->*c.view)();
        const bool want[3] = {c.b, c.a, c.sum};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view->Chart1->Series(i)->Active(), want[i]);
            EXPECT_EQ(view->Chart2->Series(i)->Active(), want[i]);
        }
        EXPECT_EQ(view->CurrentSpectrumSeries, view->Chart1->Series(c.current));
        EXPECT_EQ(view->CurrentPhaseSeries, view->Chart2->Series(c.current));
    }
}

TEST_F(SpectrumViewer, ColoursAndTitlesReachTheirSeries)
{
    view->SetChannelAColor(TColor(0x123456));
    // Only channel A has a colour and a title of its own for the phase chart. The setters of B and
    // of the sum reach both charts with one call, as the checks below show.
    view->SetPhaseChannelAColor(TColor(0x654321));
    view->SetChannelBColor(TColor(0x111111));
    view->SetSumColor(TColor(0x222222));
    view->SetChannelATitle("A/B");
    view->SetPhaseChannelATitle("A-B");
    view->SetSumTitle("Sum");
    EXPECT_EQ(view->SpectrumA()->SeriesColor(), TColor(0x123456));
    EXPECT_EQ(view->PhaseA()->SeriesColor(), TColor(0x654321));
    EXPECT_EQ(view->SpectrumB()->SeriesColor(), TColor(0x111111));
    EXPECT_EQ(view->PhaseB()->SeriesColor(), TColor(0x111111));
    EXPECT_EQ(view->PhaseSum()->SeriesColor(), TColor(0x222222));
    EXPECT_EQ(view->SpectrumA()->Title(), "A/B");
    EXPECT_EQ(view->PhaseA()->Title(), "A-B");
    EXPECT_EQ(view->SpectrumSum()->Title(), "Sum");
    EXPECT_EQ(view->PhaseSum()->Title(), "Sum");
}

TEST_F(SpectrumViewer, AddPointPutsLevelAndPhaseAtTheFrequency)
{
    // Each channel gets another frequency, level and phase, so a point that lands in the wrong
    // curve or axis is seen.
    view->AddPointA(-20, 1000, 45);
    view->AddPointB(-30, 2000, -90);
    view->AddPointSum(-40, 3000, 180);
    EXPECT_EQ(view->SpectrumA()->XValue(0), 1000);
    EXPECT_EQ(view->SpectrumA()->YValue(0), -20);
    EXPECT_EQ(view->PhaseA()->YValue(0), 45);
    EXPECT_EQ(view->SpectrumB()->YValue(0), -30);
    EXPECT_EQ(view->PhaseB()->XValue(0), 2000);
    EXPECT_EQ(view->PhaseSum()->YValue(0), 180);
    // Empties the six series of both charts, including those that hold no point at this moment.
    view->ClearSeries();
    for (TChart* c : {view->Chart1, view->Chart2})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c->Series(i)->Count(), 0);
}

TEST_F(SpectrumViewer, ShowAllSeriesHidesBothPanelsAndActivatesAll)
{
    // Starts from a view with one channel, so that A and the sum have to be switched on by the
    // call.
    view->ViewB();
    view->ShowAllSeries();
    EXPECT_FALSE(view->PanelSpectrum->Visible());
    EXPECT_FALSE(view->PanelPhase->Visible());
    EXPECT_FALSE(view->Spectrumenable1->Checked());
    EXPECT_FALSE(view->Phase1->Checked());
    for (TChart* c : {view->Chart1, view->Chart2})
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(c->Series(i)->Active());
    // With everything active the current pair falls back to channel A. The load tests use this
    // state, with no panel visible, as the starting point for opening a file.
    EXPECT_EQ(view->CurrentSpectrumSeries, view->SpectrumA());
    EXPECT_EQ(view->CurrentPhaseSeries, view->PhaseA());
}

TEST_F(SpectrumViewer, PanelsAndTheirCommandsFollowTheViewItems)
{
    // Only the phase: it fills the area, the spectrum's items are off.
    view->SpectrumViewCommand();
    EXPECT_FALSE(view->PanelSpectrum->Visible());
    EXPECT_EQ(view->PanelPhase->Height(), view->PanelCharts->ClientHeight());
    for (TMenuItem* item : {view->Print1, view->Mark1, view->Logarithmic1})
        EXPECT_FALSE(item->Enabled());
    for (TMenuItem* item : {view->PrintPhase1, view->MarkPhase1, view->LogarithmicPhase1})
        EXPECT_TRUE(item->Enabled());
    // Button1 works on the spectrum chart and Button2 on the phase chart, so they follow the
    // visibility of their panels.
    EXPECT_FALSE(view->Button1->Enabled());
    EXPECT_TRUE(view->Button2->Enabled());
    // Neither: layout and items stay, all ten zoom buttons go off.
    view->PhaseViewCommand();
    EXPECT_EQ(view->PanelPhase->Height(), view->PanelCharts->ClientHeight());
    EXPECT_TRUE(view->PrintPhase1->Enabled());
    EXPECT_FALSE(view->Print1->Enabled());
    for (TButton* b : {view->Button1, view->Button4, view->Button5, view->Button8, view->Button9, view->Button2,
                       view->Button3, view->Button6, view->Button7, view->Button10})
        EXPECT_FALSE(b->Enabled());
}

TEST_F(SpectrumViewer, TextExportsWriteTwoOrFourColumns)
{
    // Only channel B: two columns of B.
    view->ViewB();
    view->AddPointB(-1.5, 100, 10);
    view->AddPointB(-2.25, 200, -20);
    EXPECT_EQ(view->SpectrumText(), "100.000000 -1.500000\n200.000000 -2.250000\n");
    EXPECT_EQ(view->PhaseText(), "100.000000 10.000000\n200.000000 -20.000000\n");
    // A and B: A's X, A's Y, B's X, B's Y.
    view->ClearSeries();
    FillAB(2);
    EXPECT_EQ(view->SpectrumText(),
              "10.000000 -1.000000 10.000000 -2.000000\n20.000000 -2.000000 20.000000 -4.000000\n");
    // A channel with fewer points ends the lines, no read past it.
    view->AddPointA(-3, 30, 3);
    view->AddPointA(-4, 40, 4);
    EXPECT_EQ(view->PhaseText(), "10.000000 1.000000 10.000000 -1.000000\n20.000000 2.000000 20.000000 -2.000000\n");
}

TEST_F(SpectrumViewer, TextFileHasItsPictureUnlessUnwritable)
{
    FillAB(3);
    const fs::path name = dir / "data.txt";
    ScriptedDialogs().QueueFile(name.string());
    // The name is free, so there is no question about overwriting. The picture takes the full text
    // name with ".wmf" added: "data.txt.wmf".
    view->Saveastext1->Click();
    EXPECT_EQ(ReadAll(name), view->SpectrumText());
    EXPECT_TRUE(fs::exists(dir / "data.txt.wmf"));
    // Existing file: Cancel keeps it.
    WriteAll(name, "keep");
    ScriptedDialogs().QueueFile(name.string());
    // Answers the overwrite question that follows the file dialog, so both answers must be queued
    // before the click.
    ScriptedDialogs().QueueButton(IDCANCEL);
    view->SavePhaseastext1->Click();
    EXPECT_EQ(ReadAll(name), "keep");
    EXPECT_EQ(Texts().back(), "File already exist. Overwrite?");
    // An empty viewer writes an empty text and still the picture.
    view->ClearSeries();
    const fs::path empty = dir / "empty.txt";
    // Called directly and not through the menu, so no dialog is involved and the result can be
    // read from the return value.
    EXPECT_TRUE(view->SaveTextFile(empty.string(), true));
    EXPECT_EQ(ReadAll(empty), "");
    EXPECT_TRUE(fs::exists(dir / "empty.txt.wmf"));
    // A folder that does not exist: reported, no picture.
    ScriptedDialogs().Clear();
    const fs::path bad = dir / "missing" / "x.txt";
    EXPECT_FALSE(view->SaveTextFile(bad.string(), false));
    // The reason after the colon is the system's own text for a missing folder.
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Could not write file " + bad.string() + ": No such file or directory."});
    EXPECT_FALSE(fs::exists(dir / "missing" / "x.txt.wmf"));
}

TEST_F(SpectrumViewer, SavedSpectrumCarriesItsMarkerAndReopensInItsView)
{
    FillAB(5);
    const fs::path name = dir / "spectrum.tee";
    // Saving puts the marker into the title of the right axis, and the chart file carries it from
    // there. ViewerMarkerKind finds it again: 1 for a spectrum, 2 for a phase file.
    SaveChart(view->Save1, name);
    EXPECT_EQ(view->Chart1->RightAxis()->Title()->Caption(), "FreqViewer1.$1964");
    EXPECT_EQ(ViewerMarkerKind(name.string()), 1);
    const fs::path phase = dir / "phase.tee";
    SaveChart(view->SavePhase1, phase);
    EXPECT_EQ(ViewerMarkerKind(phase.string()), 2);

    TBodeD other(nullptr);
    // Brings the second viewer into the state used for opening: no points, both panels hidden, all
    // series active. The view seen after the load must therefore come from the file.
    other.ClearSeries();
    other.ShowAllSeries();
    ASSERT_TRUE(other.LoadSpectrumTeeFile(name.string()));
    EXPECT_TRUE(other.PanelSpectrum->Visible());
    EXPECT_FALSE(other.PanelPhase->Visible());
    EXPECT_EQ(other.Label2->Caption(), "Hz");
    EXPECT_EQ(other.Label9->Caption(), "dB");
    EXPECT_TRUE(other.SpectrumA()->Active());
    EXPECT_TRUE(other.SpectrumB()->Active());
    EXPECT_FALSE(other.SpectrumSum()->Active());
    ASSERT_EQ(other.SpectrumA()->Count(), 5);
    // The fifth point of B: -2 * 5 = -10.
    EXPECT_EQ(other.SpectrumB()->YValue(4), -10);
    EXPECT_EQ(other.CurrentSpectrumSeries, other.SpectrumA());
    // Compared with what the chart holds after the load: the current series must not be a pointer
    // kept from before it.
    EXPECT_EQ(other.CurrentSpectrumSeries, other.Chart1->Series(1));

    // The phase file reopens in the upper chart with its own titles.
    TBodeD third(nullptr);
    third.ShowAllSeries();
    // The spectrum loader takes a phase file too: it has the three series and a known view.
    // Titles, unit and the axis of -180 to 180 come from the file.
    ASSERT_TRUE(third.LoadSpectrumTeeFile(phase.string()));
    EXPECT_EQ(third.Chart1->Title()->Caption(), "PHASE SPECTRUM");
    EXPECT_EQ(third.Chart1->LeftAxis()->Minimum(), -180);
    EXPECT_EQ(third.Label9->Caption(), "Dg");
}

TEST_F(SpectrumViewer, OwnOpenShowsThePanelItFilled)
{
    FillAB(4);
    const fs::path name = dir / "spectrum.tee";
    SaveChart(view->Save1, name);
    const fs::path phase = dir / "phase.tee";
    SaveChart(view->SavePhase1, phase);
    // Both panels shown: a load keeps its panel shown.
    ScriptedDialogs().QueueFile(name.string());
    view->Open1->Click();
    EXPECT_TRUE(view->PanelSpectrum->Visible());
    ScriptedDialogs().QueueFile(phase.string());
    // Loads into the lower chart, which has references of its own; they must follow the series
    // that the chart holds after the load.
    view->OpenPhase1->Click();
    EXPECT_TRUE(view->PanelPhase->Visible());
    EXPECT_TRUE(view->Phase1->Checked());
    // The phase references are the loaded chart's.
    EXPECT_EQ(view->CurrentPhaseSeries, view->Chart2->Series(1));
    EXPECT_EQ(view->PhaseA(), view->Chart2->Series(1));
    EXPECT_EQ(view->PhaseA()->Count(), 4);
    // The fourth point of A has the phase 4, which shows that phases and not levels were read.
    EXPECT_EQ(view->PhaseA()->YValue(3), 4);
}

TEST_F(SpectrumViewer, FilesThatMatchNoViewWarnAndKeepChannelAFollowed)
{
    FillAB(3);
    // Must come after FillAB, whose ViewAB switches the sum off. A, B and sum together match none
    // of the four views, and the loader cannot tell what to show.
    view->SpectrumSum()->SetActive(true);  // all three active
    view->AddPointSum(1, 10, 0);
    const fs::path name = dir / "all.tee";
    SaveChart(view->Save1, name);
    TBodeD other(nullptr);
    other.ShowAllSeries();
    ScriptedDialogs().Clear();
    // False here means "loaded, but no known view": the chart has already been replaced when the
    // warning comes. The refusals in the next test leave the old chart in place.
    EXPECT_FALSE(other.LoadSpectrumTeeFile(name.string()));
    EXPECT_EQ(Texts(), std::vector<std::string>{NotSpectrumFile});
    // The loaded chart stays, with its channel A followed.
    EXPECT_EQ(other.SpectrumA()->Count(), 3);
    EXPECT_EQ(other.CurrentSpectrumSeries, other.Chart1->Series(1));
}

TEST_F(SpectrumViewer, FilesWithTooFewSeriesOrUnreadableAreRefused)
{
    FillAB(3);
    // A chart of two series (the time chart of another kind of file would do).
    TChart two(nullptr);
    // Owned by the chart, so they go with it.
    auto* s1 = new TFastLineSeries(&two);
    auto* s2 = new TFastLineSeries(&two);
    two.AddSeries(s1);
    two.AddSeries(s2);
    s1->AddXY(1, 1);
    const fs::path name = dir / "two.tee";
    SaveChartToFile(&two, name.string(), true);
    ScriptedDialogs().Clear();
    EXPECT_FALSE(view->LoadSpectrumTeeFile(name.string()));
    EXPECT_FALSE(view->LoadPhaseTeeFile(name.string()));
    EXPECT_EQ(Texts(), (std::vector<std::string>{NotSpectrumFile, NotSpectrumFile}));
    const fs::path junk = dir / "junk.tee";
    WriteAll(junk, "nothing of a chart\n");
    ScriptedDialogs().Clear();
    EXPECT_FALSE(view->LoadSpectrumTeeFile(junk.string()));
    ASSERT_EQ(Texts().size(), 1u);
    // A file that is no chart at all fails earlier, with a single box of another text.
    EXPECT_NE(Texts()[0], NotSpectrumFile);
    // The viewer keeps what it showed.
    EXPECT_EQ(view->SpectrumA()->Count(), 3);
    EXPECT_EQ(view->PhaseB()->Count(), 3);
    // Same object as before: a refused file must not replace the series, or pointers held by the
    // viewer would no longer match the chart.
    EXPECT_EQ(view->SpectrumA(), view->Series2);
}

TEST(ViewerMarkers, ScanFindsTheMarkerLineAsWritten)
{
    const fs::path dir = fs::temp_directory_path() / ("markers_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string line = "RightAxis.Title.Caption = 'FreqViewer1.$1964'";
    const std::string filler(40, 'x');
    // Builds n lines of harmless text, to place the marker at an exact line number.
    auto lines = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += filler + "\n";
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
        int kind;
    };
    const Case cases[] = {
        {"plain", line + "\n", 1},
        {"indented", "   \t" + line + "\n", 1},
        {"crlf", "Head\r\n" + line + "\r\n", 1},
        {"phase", "RightAxis.Title.Caption = 'FreqViewer2.$1964'\n", 2},
        {"curve", "RightAxis.Title.Caption = 'GenViewer1.$1964'", 3},
        {"time", "RightAxis.Title.Caption = 'TimeViewer1.$1964'\n", 4},
        {"case", "RightAxis.Title.Caption = 'freqviewer1.$1964'\n", 0},
        {"spacing", "RightAxis.Title.Caption='FreqViewer1.$1964'\n", 0},
        {"quoting", "RightAxis.Title.Caption = \"FreqViewer1.$1964\"\n", 0},
        {"line 200", lines(199) + line + "\n", 1},
        {"line 201", lines(200) + line + "\n", 0},
        {"long line first", std::string(256, 'y') + "\n" + line + "\n", 0},
        {"255 characters first", std::string(255, 'y') + "\n" + line + "\n", 1},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        const fs::path p = dir / (std::string(c.name) + ".tee");
        WriteAll(p, c.text);
        EXPECT_EQ(ViewerMarkerKind(p.string()), c.kind) << c.name;
    }
    // A file that cannot be opened counts as one without a marker, with the same result of 0.
    EXPECT_EQ(ViewerMarkerKind((dir / "absent.tee").string()), 0);
    fs::remove_all(dir);
}

// --- navigation ------------------------------------------------------------------------------

struct SpectrumNavigation : SpectrumViewer {
    // A: levels -100 .. -1 dB at 100 .. 10000 Hz; phases -90 .. 90.
    void SetUp() override
    {
        // The base creates the viewer, so it has to run before any points are added.
        SpectrumViewer::SetUp();
        view->ViewA();
        // The last term runs over 99 steps: k = 1 gives -90 and k = 100 gives -90 + 1.8 * 99 * 100
        // / 99 = 90. Every point has a different level and phase.
        for (int k = 1; k <= 100; ++k)
            view->AddPointA(-101 + k, 100.0 * k, -90 + 1.8 * (k - 1) * 100 / 99);
        view->Show();
        // Drawn once here, because the tests work with the plotting area and with the edges as
        // last drawn.
        view->Chart1->Draw();
        view->Chart2->Draw();
    }
    void TearDown() override
    {
        // Hidden before the base deletes the viewer.
        view->Hide();
        SpectrumViewer::TearDown();
    }
};

TEST_F(SpectrumNavigation, ShownWindowEnablesTheBarsOfFixedAxes)
{
    EXPECT_TRUE(view->TrackBar3->Enabled());
    // A bar needs a fixed window to move within. The other three axes have one from the start, and
    // a zoom by rectangle fixes the level axis as well.
    EXPECT_FALSE(view->TrackBar4->Enabled());  // the level axis scales itself
    EXPECT_TRUE(view->TrackBar1->Enabled());
    EXPECT_TRUE(view->TrackBar2->Enabled());
    view->Chart1->ZoomRect(TRect{100, 40, 300, 120});
    EXPECT_TRUE(view->TrackBar4->Enabled());
}

TEST_F(SpectrumNavigation, ZoomButtonsScaleTheEdgesOfTheCurrentSeries)
{
    view->Button1->Click();  // zoom out: the data
    EXPECT_EQ(view->Chart1->BottomAxis()->Minimum(), 100);
    EXPECT_EQ(view->Chart1->BottomAxis()->Maximum(), 10000);
    EXPECT_EQ(view->Chart1->LeftAxis()->Minimum(), -100);
    EXPECT_EQ(view->Chart1->LeftAxis()->Maximum(), -1);
    // The buttons scale the edges of the last drawing, so the new window has to be drawn before
    // the next click counts from it.
    view->Chart1->Draw();
    view->Button4->Click();  // -15% x
    // The lower edge is multiplied by 0.85 and the upper by 1.15: 100 becomes 85 and 10000 becomes
    // 11500.
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 85);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 11500);
    // The phase chart is not coupled by the buttons, even interlocked.
    view->Inter->SetChecked(true);
    // There was no drawing since the last click, so the edges are still 100 and 10000 and not 85
    // and 11500: 100 * 1.15 = 115 and 10000 * 0.85 = 8500.
    view->Button5->Click();  // +15% x on the visible 100 .. 10000
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 115);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 8500);
    EXPECT_EQ(view->Chart2->BottomAxis()->Maximum(), 22050);
    // dB edges are negative: "-15% y" narrows the window.
    view->Chart1->LeftAxis()->SetMinMax(-100, -10);
    view->Chart1->Draw();
    // The edges are the values at the plotting area's border pixels.
    const TRect r = view->Chart1->ChartRect();
    const double bottom = view->SpectrumA()->YScreenToValue(r.Bottom);
    const double top = view->SpectrumA()->YScreenToValue(r.Top);
    // A border pixel gives a value close to the axis limit, not always the limit itself. The exact
    // checks below therefore use the values read from the pixels.
    ASSERT_NEAR(bottom, -100, 1);
    ASSERT_NEAR(top, -10, 1);
    view->Button8->Click();
    // With edges of about -100 and -10 the same factors give about -85 and -11.5, so both edges
    // move inwards.
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Minimum(), bottom * 0.85);
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Maximum(), top * 1.15);
    EXPECT_GT(view->Chart1->LeftAxis()->Minimum(), -100);
}

TEST_F(SpectrumNavigation, HorizontalBarMovesTheRememberedWindow)
{
    // Data 100 .. 10000 Hz: R = 9900; a window of half of it.
    view->Chart1->BottomAxis()->SetMinMax(100, 5050);
    view->SyncSpectrumScrollBars();
    EXPECT_DOUBLE_EQ(view->SpectrumSpanX, 4950);
    EXPECT_EQ(view->TrackBar3->Position(), 0);
    view->TrackBar3->SetPosition(100);
    // Position 100 would start the window at 9900, but its end stops at R, which leaves 9900 -
    // 4950 = 4950 as the start. At position 20 there is room: 20 % of 9900 is 1980. The width
    // stays at the remembered 4950.
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 4950);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 9900);
    view->TrackBar3->SetPosition(20);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 1980);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 1980 + 4950);
    // The bar follows a window that starts 25 % into the data.
    view->Chart1->BottomAxis()->SetMinMax(100 + 2475, 5000);
    view->SyncSpectrumScrollBars();
    // (2575 - 100) / 9900 = 0.25, so the start is measured from the first data point.
    EXPECT_EQ(view->TrackBar3->Position(), 25);
}

TEST_F(SpectrumNavigation, DataOfNoWidthLeavesTheBar)
{
    view->ClearSeries();
    // Two points at one frequency give a data width of 0, and the position would be a division by
    // it. The bar has to keep its 40 instead.
    view->AddPointA(-3, 500, 0);
    view->AddPointA(-6, 500, 0);
    // Set before the axis, since moving the bar shifts the window.
    view->TrackBar3->SetPosition(40);
    view->Chart1->BottomAxis()->SetMinMax(0, 1000);
    view->SyncSpectrumScrollBars();
    EXPECT_EQ(view->TrackBar3->Position(), 40);
}

TEST_F(SpectrumNavigation, InterlockCopiesTheFrequencyWindow)
{
    view->Chart2->BottomAxis()->SetMinMax(200, 400);
    view->SyncPhaseScrollBars();
    EXPECT_EQ(view->Chart1->BottomAxis()->Maximum(), 22050);  // not interlocked
    view->Inter->SetChecked(true);
    // The same call as before now copies the window, so the copy depends on the check box and not
    // on a change of the axis.
    view->SyncPhaseScrollBars();  // as a mouse zoom of the phase chart does
    EXPECT_EQ(view->Chart1->BottomAxis()->Minimum(), 200);
    EXPECT_EQ(view->Chart1->BottomAxis()->Maximum(), 400);
    view->Chart1->BottomAxis()->SetMinMax(1000, 2000);
    view->SyncSpectrumScrollBars();
    // A move of the bar is coupled too, in the other direction: from the spectrum to the phase
    // chart.
    view->TrackBar3->SetPosition(50);
    EXPECT_EQ(view->Chart2->BottomAxis()->Minimum(), view->Chart1->BottomAxis()->Minimum());
    EXPECT_EQ(view->Chart2->BottomAxis()->Maximum(), view->Chart1->BottomAxis()->Maximum());
}

TEST_F(SpectrumNavigation, KeysMoveOnlyTheSpectrumChart)
{
    view->Chart1->BottomAxis()->SetMinMax(1000, 2000);
    view->Chart1->LeftAxis()->SetMinMax(-50, -10);
    view->KeyDown(VK_RIGHT, TShiftState());
    // A step is 1 % of the width: 1000 Hz wide gives 10 Hz.
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 1010);
    view->KeyDown(VK_PRIOR, TShiftState());
    // Page Up moves the level window by a tenth of its height: 40 dB high gives 4 dB, from -50 to
    // -46.
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Minimum(), -46);
    view->KeyDown(VK_HOME, TShiftState());
    // Home has no effect on the window.
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 1010);
    const double phaseMin = view->Chart2->BottomAxis()->Minimum();
    const double phaseMax = view->Chart2->BottomAxis()->Maximum();
    view->KeyDown(VK_LEFT, TShiftState(ssShift));
    // With Shift the arrow changes the width instead of the position; here the window gets
    // narrower.
    EXPECT_LT(view->Chart1->BottomAxis()->Maximum() - view->Chart1->BottomAxis()->Minimum(), 1000);
    EXPECT_EQ(view->Chart2->BottomAxis()->Minimum(), phaseMin);
    EXPECT_EQ(view->Chart2->BottomAxis()->Maximum(), phaseMax);
}

TEST_F(SpectrumNavigation, CrossHairIsYellowOnBlackAndReadsTheCurrentSeries)
{
    view->Chart1->Draw();
    const TRect r = view->Chart1->ChartRect();
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    const QImage& image = view->Chart1->Image();
    // Three pixels inside the left edge, at the height of the pointer, so it lies on the
    // horizontal line of the cross-hair and away from the vertical one.
    const int px = r.Left + 3, py = y;  // on the horizontal line, clear of the curve
    const QRgb before = image.pixel(px, py);
    view->MouseMove(view->Chart1, x, y);
    EXPECT_EQ(view->SpectrumCursor.x, x);
    // QRgb has red in the high byte, so the viewer's mask 0xFFFF appears here as 0xFFFF00. The top
    // byte is masked out because it holds the alpha value.
    EXPECT_EQ(image.pixel(px, py) & 0xFFFFFF, (before ^ 0xFFFF00) & 0xFFFFFF);
    EXPECT_NE(view->Label3->Caption(), "0");
    // Leaving the plotting area erases it and keeps the readout.
    const String readout = view->Label3->Caption();
    view->MouseMove(view->Chart1, r.Left - 5, y);
    EXPECT_EQ(view->SpectrumCursor.x, -1);
    // Drawing with XOR a second time restores the old pixel, so the chart need not be painted
    // again.
    EXPECT_EQ(image.pixel(px, py), before);
    EXPECT_EQ(view->Label3->Caption(), readout);
}

TEST_F(SpectrumViewer, WhiteBackColourTogglesBothBackWalls)
{
    view->Printwhitebackcolor1->Click();
    EXPECT_EQ(view->Chart1->BackWallColor(), clWhite);
    EXPECT_EQ(view->Chart2->BackWallColor(), clWhite);
    // The second click must bring the black back, in both charts.
    view->Printwhitebackcolor1->Click();
    EXPECT_EQ(view->Chart1->BackWallColor(), clBlack);
    EXPECT_EQ(view->Chart2->BackWallColor(), clBlack);
}

TEST_F(SpectrumViewer, PrintsOneJobPerCopyOfTheChartAsked)
{
    FillAB(3);
    int jobs = 0;
    // The hook is asked for a file name once per job, so its counter is the number of jobs.
    SetChartPrintFileHook([&] { return (dir / ("job" + std::to_string(++jobs) + ".pdf")).string(); });
    ScriptedDialogs().QueueCancel();
    view->Print1->Click();
    EXPECT_EQ(jobs, 0);
    // Confirmed with two copies: they are printed as two separate jobs, each with a file of its
    // own.
    ScriptedDialogs().QueuePrint(true, 2);
    view->PrintPhase1->Click();
    // The lambda refers to the local counter, so it must not stay installed after this test
    // returns.
    SetChartPrintFileHook(nullptr);
    EXPECT_EQ(jobs, 2);
    EXPECT_EQ(view->Chart2->PrintMargins(), (TRect{0, 0, 0, 0}));
    EXPECT_TRUE(fs::exists(dir / "job2.pdf"));
}

TEST_F(SpectrumViewer, SaveClipboardSaysSo)
{
    FillAB(2);
    view->SpectrumViewCommand();  // only the phase shown
    view->Saveclipboard1->Click();
    // Exactly one box, and it appears even though only one of the two charts is visible.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Visible graphics saved in Windows Clipboard."});
}

}  // namespace
