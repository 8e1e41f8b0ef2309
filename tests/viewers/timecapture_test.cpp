// The time-series viewer: views and appends, the sin(x)/x reconstruction on
// its worker, the spectrum of the visible stretch, navigation, chart and
// text files, and the close refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ScriptedDialogs.h"
#include "engine/Global_var.h"
#include "forms/LayoutChecks.h"
#include "vcl/VirtualKeys.h"
#include "viewers/TimeCapture.h"
#include "viewers/TimeCaptureText.h"
#include "viewers/TimeSeriesRoute.h"
#include "win/Clipboard.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that line ends reach the comparisons unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gathers the text of the recorded dialogs in the order they appeared. Records pile up until
// Clear(), so a test with several steps clears them in between and can then compare the whole
// list.
std::vector<std::string> Texts()
{
    std::vector<std::string> out;
    for (const RecordedDialog& r : ScriptedDialogs().Records())
        out.push_back(r.text);
    return out;
}

struct TimeViewer : ::testing::Test {
    fs::path dir;
    // Owned by the fixture. A test may delete it and put a new viewer in its place, as
    // LongSelectionsAskFirst does; TearDown deletes whichever one is there at the end.
    TCaptureTime* view = nullptr;

    void SetUp() override
    {
        SetSampleFormatBits(16);
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("timecapture_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        view = new TCaptureTime(nullptr);
        view->SetCaptureParams(1000, 44100);
    }

    void TearDown() override
    {
        delete view;
        fs::remove_all(dir);
    }

    // n points of f(h) on the sampling grid of channel A, in view A.
    template <class F>
    void FillA(int n, F f, int rate = 44100)
    {
        // Length and rate go in before the points. Nothing is cleared here, so a test that fills
        // the same viewer repeatedly calls ClearSeries first.
        view->SetCaptureParams(n, rate);
        view->ViewA();
        // Times are in milliseconds: at 44100 Hz point 1 lies at about 0.0227 ms, at 1000 Hz point
        // h lies at h ms.
        for (int h = 0; h < n; ++h)
            view->AddPointA(f(h), h * 1000.0 / rate);
        // Conversions and spectra work on the visible stretch, so the zoom is undone and the chart
        // drawn to bring all the points into view before a test counts them.
        view->Chart1->UndoZoom();
        view->Chart1->Draw();
    }

    // The command is a toggle, so this must be called while the panel is hidden. A failed ASSERT
    // here leaves just this helper; the calling test carries on.
    void ShowSpectrumPanel()
    {
        view->ShowSpectrumCommand();
        ASSERT_TRUE(view->Spectrumenable1->Checked());
    }
};

// --- window and views ------------------------------------------------------------------------

TEST_F(TimeViewer, SeriesAreBuiltInFileOrder)
{
    // A fatal check, because the loop below indexes five series. Chart order differs from the
    // numbers in the names: indexes 0 to 4 are Series1, Series2, Series5, Series3 and Series4.
    ASSERT_EQ(view->Chart1->SeriesCount(), 5);
    const char* titles[5] = {"B (Right)", "A (Left)", "A+B(Left + Right)", "A (Left) D/A", "B (Right) D/A"};
    const bool active[5] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(view->Chart1->Series(i)->Title(), titles[i]);
        EXPECT_EQ(view->Chart1->Series(i)->Active(), active[i]) << i;
    }
    EXPECT_EQ(view->SeriesA(), view->Series2);
    EXPECT_EQ(view->Caption(), "Time Series");
    EXPECT_EQ(view->ClientWidth(), 873);
    EXPECT_EQ(view->ClientHeight(), 646);
    EXPECT_FALSE(view->PanelSpectrum->Visible());
    EXPECT_TRUE(view->Time->Checked());
}

// The spectrum panel and the progress bar are brought up first so that the layout is checked at
// its fullest. Comparing with an empty list makes a failure print the offending entries.
TEST_F(TimeViewer, ControlsFitTheirPlaces)
{
    FillA(64, [](int h) { return std::sin(h * 0.3); });
    ShowSpectrumPanel();
    view->ProgressBar1->SetVisible(true);
    // The longest readout captions a loaded file gives.
    view->Label1->SetCaption("Volt");
    view->Label7->SetCaption("%FS");
    EXPECT_EQ(layout_checks::OutsideParent(view), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::Overlaps(view), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::CaptionsThatDoNotFitOnAnyPage(view), std::vector<std::string>{});
}

// The capture's rate is also what "Sampling" shows.
TEST_F(TimeViewer, CaptureParamsKeepTenForNoLengthAndShowTheRate)
{
    // Zero and negative lengths are both refused with false and replaced by 10, yet the rate given
    // in the same call is still taken.
    for (int length : {0, -5}) {
        EXPECT_FALSE(view->SetCaptureParams(length, 48000));
        EXPECT_EQ(view->CaptureLength, 10);
        EXPECT_EQ(view->SamplingRate, 48000);
        EXPECT_EQ(view->FreqSamp->Text(), "48000");
    }
    view->SetCaptureParams(7, 96000);
    EXPECT_EQ(view->CaptureLength, 7);
    EXPECT_EQ(view->FreqSamp->Text(), "96000");
}

TEST_F(TimeViewer, ViewsSetSeriesAndDaItems)
{
    // Each row holds a view command and what it must leave behind: the active flags of B, A and
    // A+B, the mode, and the enabled state of the two D/A items. ViewAB and ViewXY share mode 2
    // and differ just in the D/A items.
    struct Case {
        void (*op)(TCaptureTime*);
        bool b, a, sum;
        int mode;
        bool daA, daB;
    };
    // After ClearSeries both D/A items are disabled; "unchanged" keeps that.
    const Case cases[] = {
        {[](TCaptureTime* v) { v->ViewA(); }, false, true, false, 0, true, false},
        {[](TCaptureTime* v) { v->ViewB(); }, true, false, false, 1, false, true},
        {[](TCaptureTime* v) { v->ViewAB(); }, true, true, false, 2, true, true},
        {[](TCaptureTime* v) { v->ViewSum(); }, false, false, true, 3, true, false},
        {[](TCaptureTime* v) { v->ViewXY(); }, true, true, false, 2, false, false},
    };
    for (const Case& c : cases) {
        // Each row needs this fresh start. Without it the XY row would inherit the enabled D/A
        // items of the rows before it and its two false values would fail.
        view->ClearSeries();
        c.op(view);
        EXPECT_EQ(view->Series1->Active(), c.b) << c.mode;
        EXPECT_EQ(view->Series2->Active(), c.a) << c.mode;
        EXPECT_EQ(view->Series5->Active(), c.sum) << c.mode;
        EXPECT_EQ(view->ViewMode, c.mode);
        EXPECT_EQ(view->FULLDAChA1->Enabled(), c.daA) << c.mode;
        EXPECT_EQ(view->FULLDAChB1->Enabled(), c.daB) << c.mode;
        EXPECT_FALSE(view->NoData);
    }
    // The views above clear NoData; showing all series sets it again, which is the state
    // SpectrumRefusals uses to get the "load first" message.
    view->ShowAllSeries();
    EXPECT_TRUE(view->NoData);
}

TEST_F(TimeViewer, XYPointsSplitBySignOfY)
{
    view->ViewXY();
    view->AddPointXY(0.5, 0.0);
    view->AddPointXY(-0.25, -1.0);
    view->AddPointXY(0.75, 2.0);
    // Points with y of zero or more go to Series2, here 0.0 and 2.0, and those below zero to
    // Series1, here -1.0. Zero counts as positive.
    ASSERT_EQ(view->Series2->Count(), 2);
    EXPECT_EQ(view->Series2->XValue(0), 0.5);
    EXPECT_EQ(view->Series2->YValue(0), 0.0);
    ASSERT_EQ(view->Series1->Count(), 1);
    EXPECT_EQ(view->Series1->XValue(0), -0.25);
    EXPECT_EQ(view->Series1->YValue(0), -1.0);
}

// One setter reaches three series: the samples, their spectrum line and, with " D/A" appended, the
// converted result.
TEST_F(TimeViewer, TitlesFollowTheirSetters)
{
    view->SetChannelATitle("A-B");
    EXPECT_EQ(view->Series2->Title(), "A-B");
    EXPECT_EQ(view->FastLineSeries2->Title(), "A-B");
    EXPECT_EQ(view->Series3->Title(), "A-B D/A");
    view->SetSumTitle("XY");
    EXPECT_EQ(view->Series5->Title(), "XY");
    // Series3 holds the result for A as well as for A+B, so the sum title replaces the "A-B D/A"
    // set above; the last setter wins.
    EXPECT_EQ(view->Series3->Title(), "XY D/A");
    view->SetChannelBColor(clBlue);
    EXPECT_EQ(view->Series4->SeriesColor(), clBlue);
    EXPECT_EQ(view->FastLineSeries1->SeriesColor(), clBlue);
}

TEST_F(TimeViewer, PanelsShareTheAreaAndMenusFollow)
{
    FillA(64, [](int h) { return std::sin(h * 0.3); });
    ShowSpectrumPanel();
    const int height = view->PanelCharts->ClientHeight();
    // Each panel gets half the height with a gap of 2 pixels: for a client height of 600 the time
    // panel is 300 high and the spectrum starts at 302.
    EXPECT_EQ(view->PanelTime->Height(), height / 2);
    EXPECT_EQ(view->PanelSpectrum->Top(), height / 2 + 2);
    EXPECT_TRUE(view->Button1->Enabled());
    // Hiding the time panel leaves only the spectrum items.
    view->Time->Click();
    EXPECT_FALSE(view->Print1->Enabled());
    EXPECT_TRUE(view->Printspectrum1->Enabled());
    EXPECT_FALSE(view->Button3->Enabled());
    // Both hidden: nothing moves.
    const int top = view->PanelSpectrum->Top(), height2 = view->PanelSpectrum->Height();
    // The second call hides the spectrum panel again. Its position and height must survive, since
    // there is no visible panel left to share the area.
    view->ShowSpectrumCommand();
    EXPECT_EQ(view->PanelSpectrum->Top(), top);
    EXPECT_EQ(view->PanelSpectrum->Height(), height2);
    EXPECT_FALSE(view->Printspectrum1->Enabled() && view->Print1->Enabled());
}

// --- D/A reconstruction ----------------------------------------------------------------------

TEST(Reconstruction, MatchesTheWholeSincSum)
{
    // Expected values: sum of y_h sinc(j/15 - h), computed with numpy.
    const double y[8] = {0.3, -1, 0.5, 0.25, 0.9, -0.7, 0.1, 0.6};
    // There are 15 outputs for each sample, and output j lies at sample position j/15. Output 15
    // is therefore sample 1 (-1.0), while output 50 falls a third of the way from sample 3 to
    // sample 4.
    const std::vector<float> out = ReconstructSamples(y, 8);
    ASSERT_EQ(out.size(), 120u);
    const std::pair<int, double> expected[] = {{1, 0.19550714020585216},  {7, -0.5682077201013562},
                                               {15, -1.0},                {22, -0.3501046324452376},
                                               {50, 0.4135772228660001},  {119, -0.006085732936954091}};
    // The outputs are floats, whose spacing near 1 is about 1.2e-7, so the tolerance cannot be
    // much tighter than 2e-7.
    for (auto [j, v] : expected)
        EXPECT_NEAR(out[std::size_t(j)], v, 2e-7) << j;
    // At a sample's own position its sinc term is 1 and the others are 0, so output 0 must equal
    // the first sample exactly, as a float.
    EXPECT_EQ(out[0], 0.3f);
}

TEST(Reconstruction, ASineIsRebuiltBetweenItsSamples)
{
    const int n = 2048, fs = 44100;
    std::vector<double> y(n);
    for (int h = 0; h < n; ++h)
        y[std::size_t(h)] = std::sin(2 * std::numbers::pi * 1000 * h / fs);
    const std::vector<float> out = ReconstructSamples(y.data(), n);
    ASSERT_EQ(out.size(), std::size_t(15 * n));
    double worst = 0;
    // Only the middle half is compared, outputs 7680 to 23039. Near the ends the sum lacks the
    // samples that would lie outside the array, so the rebuilt sine deviates more there.
    for (int j = 15 * n / 4; j < 15 * n * 3 / 4; ++j) {
        const double t = j / (15.0 * fs);
        worst = std::max(worst, std::fabs(out[std::size_t(j)] - std::sin(2 * std::numbers::pi * 1000 * t)));
    }
    EXPECT_LT(worst, 1e-3);
}

TEST(Reconstruction, AStopDropsTheOutputItWasSeenAt)
{
    const double y[6] = {1, 2, 3, 4, 5, 6};
    std::atomic<std::int32_t> progress{0};
    // Six samples would give 90 outputs. A stop at index 40 keeps outputs 0 to 39, and the
    // progress counter stands at 40, the index where the stop was seen.
    const std::vector<float> out = ReconstructSamples(y, 6, nullptr, &progress, 40);
    EXPECT_EQ(out.size(), 40u);
    EXPECT_EQ(progress.load(), 40);
    std::atomic<bool> stop{true};
    // A flag that is already set is seen at output 0, so nothing is kept.
    EXPECT_TRUE(ReconstructSamples(y, 6, &stop).empty());
}

// Four samples give 60 outputs, 0 to 59. The plot leaves out the first 15 and the last 30, which
// leaves 15 to 29.
TEST_F(TimeViewer, FourVisiblePointsPlotOutputs15To29)
{
    FillA(4, [](int h) { return double(h + 1); });
    view->DaChannelACommand();
    // The command returns while the conversion is still pending. The menu item stays disabled
    // until WaitForConversions has dealt with the result.
    EXPECT_FALSE(view->IdleA);
    EXPECT_FALSE(view->FULLDAChA1->Enabled());
    view->WaitForConversions();
    EXPECT_TRUE(view->IdleA);
    EXPECT_TRUE(view->ConvertedA);
    EXPECT_TRUE(view->FULLDAChA1->Enabled());
    ASSERT_EQ(view->Series3->Count(), 15);
    // Spacing of the outputs in milliseconds, a fifteenth of the sample interval. Output 15 is
    // thus at 15 * dt, the time of sample 1.
    const double dt = 1000.0 / 44100 / 15;
    EXPECT_NEAR(view->Series3->XValue(0), 15 * dt, 1e-12);
    EXPECT_NEAR(view->Series3->YValue(0), 2.0, 1e-6);  // output 15 is sample 1
    EXPECT_NEAR(view->Series3->XValue(14), 29 * dt, 1e-12);
    EXPECT_TRUE(view->Series3->Active());
    EXPECT_FALSE(view->Series2->Active());
    EXPECT_EQ(view->Series3->Title(), "A (Left) D/A");
    // Removing the mark restores the samples.
    view->DaChannelACommand();
    EXPECT_FALSE(view->Series3->Active());
    EXPECT_TRUE(view->Series2->Active());
}

// Three samples give 45 outputs, so the plotted range would run from 15 to 14 and is empty. That
// counts as a finished conversion: the result series is shown with no points.
TEST_F(TimeViewer, FewPointsGiveAnEmptyResult)
{
    FillA(3, [](int h) { return double(h); });
    view->DaChannelACommand();
    view->WaitForConversions();
    EXPECT_TRUE(view->Series3->Active());
    EXPECT_EQ(view->Series3->Count(), 0);
}

TEST_F(TimeViewer, AStopAtOutputJPlots15ToJMinus31)
{
    FillA(10, [](int h) { return std::cos(h * 0.5); });
    // The first argument picks the channel, 0 for A and 1 for B. The stop has to be set before the
    // command starts the worker.
    view->StopAtOutput(0, 100);
    view->DaChannelACommand();
    view->WaitForConversions();
    // Outputs 15 to 69 are plotted, which makes 55 points. Ten samples run to the end would have
    // given 150 outputs and 105 plotted points.
    ASSERT_EQ(view->Series3->Count(), 100 - 31 - 15 + 1);
    const double dt = 1000.0 / 44100 / 15;
    EXPECT_NEAR(view->Series3->XValue(view->Series3->Count() - 1), 69 * dt, 1e-12);
}

TEST_F(TimeViewer, ClickingTheBarAsksAndStops)
{
    // 2000 points mean 30000 outputs, enough work for the click to arrive during the run, while
    // staying below the size at which the viewer asks before starting.
    FillA(2000, [](int h) { return std::sin(h * 0.2); });
    view->DaChannelACommand();
    ASSERT_FALSE(view->IdleA);
    view->CGauge1->OnMouseDown(view->CGauge1, mbRight, TShiftState(), 0, 0);  // only the left button asks
    EXPECT_TRUE(Texts().empty());
    // The answer is queued before the click because the question is asked inside the mouse
    // handler.
    ScriptedDialogs().QueueButton(IDYES);
    view->CGauge1->OnMouseDown(view->CGauge1, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::StopA});
    EXPECT_TRUE(view->StopA);
    view->WaitForConversions();
    EXPECT_TRUE(view->IdleA);
    // A complete run plots 15 * 2000 - 45 = 29955 points, so a smaller count shows that the stop
    // took effect.
    EXPECT_LT(view->Series3->Count(), 15 * 2000 - 45);
    EXPECT_TRUE(view->Series3->Active());  // a stop is no failure
}

// The limit is inclusive: 4096 points start without a question, 4097 bring the warning.
TEST_F(TimeViewer, LongSelectionsAskFirst)
{
    for (int n : {4096, 4097}) {
        // A new viewer for each size keeps the earlier conversion from bringing up the "compute
        // again" question. The fixture's pointer is reused, so TearDown still frees the last one.
        delete view;
        view = new TCaptureTime(nullptr);
        FillA(n, [](int h) { return double(h % 7); });
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDCANCEL);
        const bool asked = n > 4096;
        view->StopAtOutput(0, 1);  // the length of the run is not the point here
        view->DaChannelACommand();
        view->WaitForConversions();
        if (asked) {
            ASSERT_EQ(Texts().size(), 1u);
            EXPECT_EQ(Texts()[0], TimeViewerText::LongWarningA);
            // Cancel must take the mark off again and leave the item enabled, so that the user can
            // try once more.
            EXPECT_FALSE(view->FULLDAChA1->Checked());
            EXPECT_TRUE(view->FULLDAChA1->Enabled());
            EXPECT_FALSE(view->Series3->Active());
        } else {
            EXPECT_TRUE(Texts().empty());
            EXPECT_TRUE(view->Series3->Active());
            // At 4096 points the queued Cancel was not used; it is dropped here before the next
            // command.
            ScriptedDialogs().Clear();
            view->DaChannelACommand();  // restore
        }
    }
}

TEST_F(TimeViewer, DaFailuresAndTheComputeAgainQuestion)
{
    // In the sum view the channel A command works on A+B, so the message for missing points is the
    // one for the sum.
    view->ViewSum();
    view->DaChannelACommand();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], TimeViewerText::NoPointsSum);
    EXPECT_FALSE(view->FULLDAChA1->Checked());
    EXPECT_TRUE(view->FULLDAChA1->Enabled());
    ScriptedDialogs().Clear();
    view->DaChannelBCommand();
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::NoPointsB});
    EXPECT_TRUE(view->FULLDAChB1->Checked());  // B keeps its mark

    // A+B converted, then No to "compute again" hides the A+B series.
    view->ClearSeries();
    view->ViewSum();
    for (int h = 0; h < 5; ++h)
        view->AddPointSum(h, h);
    // The failed attempt above left B's mark set. It is taken off by hand before A+B is converted.
    view->FULLDAChB1->SetChecked(false);
    view->DaChannelACommand();
    view->WaitForConversions();
    EXPECT_EQ(view->Series3->Title(), "A+B(Left + Right) D/A");
    view->DaChannelACommand();  // restore
    EXPECT_TRUE(view->Series5->Active());
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueButton(IDNO);
    // This is the third call in a row: the first converted, the second went back to the samples,
    // and this one finds a finished result and asks. No shows that result again without a new run.
    view->DaChannelACommand();
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::ComputeAgain});
    EXPECT_FALSE(view->Series5->Active());
    EXPECT_TRUE(view->Series3->Active());
    // A second conversion while the result is shown is refused.
    view->FULLDAChA1->SetChecked(false);
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueButton(IDYES);
    ScriptedDialogs().QueueButton(IDOK);
    view->DaChannelACommand();
    EXPECT_EQ(Texts().back(), TimeViewerText::OriginalOnly);
}

TEST_F(TimeViewer, CloseIsRefusedWhileConverting)
{
    FillA(64, [](int h) { return double(h % 5); });
    view->ViewAB();
    for (int h = 0; h < 64; ++h)
        view->AddPointB(h % 3, h * 1000.0 / 44100);
    // 64 samples give 960 outputs, so a stop at 1000000 is never reached and the conversion runs
    // to its end.
    view->StopAtOutput(0, 1000000);
    view->StopAtOutput(1, 1000000);
    view->DaChannelBCommand();
    // Starts as caHide so that a refusal, which sets caNone, can be told from a handler that
    // changed nothing.
    TCloseAction action = caHide;
    ScriptedDialogs().QueueButton(IDOK);
    // The worker may have finished already; pretend it has not been served.
    view->OnClose(view, action);
    if (!view->IdleB) {
        EXPECT_EQ(action, caNone);
        EXPECT_EQ(Texts().back(), TimeViewerText::ClosingWhileB);
    }
    view->WaitForConversions();
    // Starts as caFree for the same reason: the caHide checked below must come from the handler.
    action = caFree;
    view->OnClose(view, action);
    EXPECT_EQ(action, caHide);
}

// --- spectrum --------------------------------------------------------------------------------

TEST(SpectrumPadding, PowersOfTwoFromFour)
{
    // The padding fills up to the next power of two, at least 4: 5 + 3 = 8, 9 + 7 = 16, 1025 +
    // 1023 = 2048. Zero and negative counts also end at 4, so -1 needs 5.
    const std::pair<int, int> cases[] = {{-1, 5}, {0, 4}, {1, 3}, {4, 0}, {5, 3}, {8, 0}, {9, 7}, {1024, 0}, {1025, 1023}};
    for (auto [n, pad] : cases)
        EXPECT_EQ(TCaptureTime::PaddingToPowerOfTwo(n), pad) << n;
}

// One visible point is left out of the transform, so 5 points use size 4 and 1025 use 1024, while
// 2 points are padded up to the smallest size, 4.
TEST_F(TimeViewer, SpectrumSizesFollowTheVisibleCount)
{
    const std::pair<int, int> cases[] = {{2, 4}, {5, 4}, {1025, 1024}};
    for (auto [visible, size] : cases) {
        view->ClearSeries();
        FillA(visible, [](int h) { return double(h % 3); });
        // The panel is opened on the first pass only. Calling the toggle again would hide it, so
        // later passes just recompute.
        if (!view->Spectrumenable1->Checked())
            ShowSpectrumPanel();
        else
            view->ComputeSpectrumCommand();
        // The upper half of the transform is not plotted. Bins are rate / size apart: 11025 Hz for
        // size 4, about 43 Hz for size 1024.
        ASSERT_EQ(view->FastLineSeries2->Count(), size / 2) << visible;
        EXPECT_NEAR(view->FastLineSeries2->XValue(1), 44100.0 / size, 1e-9);
    }
}

TEST_F(TimeViewer, FullScaleSineOnABinReadsZeroDb)
{
    // 1025 visible points: the first 1024 are transformed, bin 64.
    FillA(1025, [](int h) { return 100.0 * std::sin(2 * std::numbers::pi * 64 * h / 1024); });
    ShowSpectrumPanel();
    ASSERT_EQ(view->FastLineSeries2->Count(), 512);
    EXPECT_NEAR(view->FastLineSeries2->YValue(64), 0.0, 0.01);
    EXPECT_NEAR(view->FastLineSeries2->XValue(64), 44100.0 * 64 / 1024, 1e-9);
    EXPECT_LT(view->FastLineSeries2->YValue(100), -100);
    EXPECT_FALSE(view->Button2->Enabled());
}

TEST_F(TimeViewer, VoltCapturesAreScaledBackToSamples)
{
    // 1 volt per 16384 sample units: a 32767-unit sine is 1.99994 V.
    view->SetSampleUnitsPerValue(16384);
    // Multiplied by 16384 the amplitude is 32767 units again. Measured against 32768 instead, that
    // would read only about 0.0003 dB lower, well inside the tolerance.
    FillA(1025, [](int h) { return 32767.0 / 16384 * std::sin(2 * std::numbers::pi * 32 * h / 1024); });
    ShowSpectrumPanel();
    EXPECT_NEAR(view->FastLineSeries2->YValue(32), 0.0, 0.01);
}

// Each step meets a different refusal: no data at all, a view without points, and an XY view. The
// XY view is given a point so that the message cannot be the one for an empty view.
TEST_F(TimeViewer, SpectrumRefusals)
{
    view->ShowAllSeries();
    view->ShowSpectrumCommand();
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::LoadFirst});
    EXPECT_FALSE(view->PanelSpectrum->Visible());
    ScriptedDialogs().Clear();
    view->ViewA();
    view->ShowSpectrumCommand();
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::NoSpectrumPoints});
    ScriptedDialogs().Clear();
    view->ViewXY();
    view->AddPointXY(1, 1);
    view->ShowSpectrumCommand();
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::NoSpectrumOfXY});
    ScriptedDialogs().Clear();
    // Without the panel, "Compute spectrum" says nothing.
    view->ComputeSpectrumCommand();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TimeViewer, FreqSampTakesOnlyPositiveRates)
{
    // Nine visible points give a transform of 8, so a rate of 8000 puts bin 1 at 1000 Hz. The rate
    // in the box therefore rescales the spectrum's frequency axis.
    FillA(9, [](int h) { return double(h); });
    ShowSpectrumPanel();
    view->FreqSamp->SetText("8000");
    view->FreqSamp->OnChange(view->FreqSamp);
    EXPECT_EQ(view->SamplingRate, 8000);
    EXPECT_NEAR(view->FastLineSeries2->XValue(1), 1000.0, 1e-9);
    // Text that is no number, zero and negative rates empty the box, while the last good rate of
    // 8000 stays in use.
    for (const char* bad : {"abc", "0", "-44100"}) {
        view->FreqSamp->SetText(bad);
        view->FreqSamp->OnChange(view->FreqSamp);
        EXPECT_EQ(view->FreqSamp->Text(), "") << bad;
        EXPECT_EQ(view->SamplingRate, 8000);
    }
}

// --- navigation ------------------------------------------------------------------------------

TEST_F(TimeViewer, TimeTrackBarMovesAWindowOfTheRememberedWidth)
{
    FillA(1001, [](int h) { return double(h % 10); }, 1000);  // 0 .. 1000 ms
    view->Chart1->BottomAxis()->SetMinMax(0, 100);
    // Stores the present axis width, 100 ms, in TimeWidth. The bar moves a window of that width,
    // so this has to follow a change of the limits made directly on the axis.
    view->SyncTimeTrackBars();
    EXPECT_DOUBLE_EQ(view->TimeWidth, 100);
    // The position is a percentage of the free travel: 1000 ms of data less a 100 ms window leaves
    // 900, so position 100 starts the window at 900.
    view->TrackBar1->SetPosition(100);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 900);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 1000);
    view->TrackBar1->SetPosition(0);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 0);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 100);
    // The vertical bar keeps its window inside the data (0 .. 9).
    view->Chart1->LeftAxis()->SetMinMax(0, 3);
    view->SyncTimeTrackBars();
    view->TrackBar2->SetPosition(100);
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Minimum(), 6);
    EXPECT_DOUBLE_EQ(view->Chart1->LeftAxis()->Maximum(), 9);
}

TEST_F(TimeViewer, ZoomButtonsScaleTheLimits)
{
    FillA(101, [](int h) { return double(h); }, 1000);  // 0 .. 100 ms
    view->Chart1->BottomAxis()->SetMinMax(20, 80);
    view->Chart1->Draw();
    // Each limit is scaled by itself, not about the middle of the window: 20 becomes 17 and 80
    // becomes 92.
    view->Button11->Click();
    EXPECT_NEAR(view->Chart1->BottomAxis()->Minimum(), 20 * 0.85, 1e-9);
    EXPECT_NEAR(view->Chart1->BottomAxis()->Maximum(), 80 * 1.15, 1e-9);
    view->Button3->Click();
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Minimum(), 0);
    EXPECT_DOUBLE_EQ(view->Chart1->BottomAxis()->Maximum(), 100);
}

TEST_F(TimeViewer, KeysScrollAndZoomTheTimeChart)
{
    FillA(101, [](int h) { return double(h); }, 1000);
    view->Chart1->BottomAxis()->SetMinMax(0, 50);
    // An arrow key moves the window by a hundredth of its width, 0.5 ms of 50. With Shift, Left
    // instead narrows it by a factor of 1.1, to about 45.45 ms.
    view->KeyDown(VK_RIGHT, TShiftState());
    EXPECT_NEAR(view->Chart1->BottomAxis()->Minimum(), 0.5, 1e-9);
    EXPECT_NEAR(view->Chart1->BottomAxis()->Maximum(), 50.5, 1e-9);
    view->KeyDown(VK_LEFT, TShiftState(ssShift));
    EXPECT_NEAR(view->TimeWidth, 50 / 1.1, 1e-6);
}

TEST_F(TimeViewer, CaptureLineIsDrawnAtTheMark)
{
    FillA(101, [](int h) { return double(h); }, 1000);
    view->Chart1->LeftAxis()->SetMinMax(-1000, 1000);  // keep the trace away from the line
    view->SetCaptureMark(37);
    view->Chart1->Draw();
    const int x = view->Chart1->BottomAxis()->CalcXPosValue(37);
    const TRect r = view->Chart1->ChartRect();
    const QImage& image = view->Chart1->Image();
    // Counts the rows where the line's column differs from the one 3 pixels to its right, taken as
    // background. A solid line would differ in nearly all rows and a missing one in hardly any,
    // hence the limits of a quarter and three quarters.
    int changed = 0;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        changed += image.pixel(x, y) != image.pixel(x + 3, y);
    EXPECT_GT(changed, (r.Bottom - r.Top) / 4);  // dotted
    EXPECT_LT(changed, (r.Bottom - r.Top) * 3 / 4);
}

// --- files and clipboard ---------------------------------------------------------------------

TEST_F(TimeViewer, SavedChartReloadsInTheSameView)
{
    struct Case {
        void (*view)(TCaptureTime*);
        int mode;
    };
    for (const Case c : {Case{[](TCaptureTime* v) { v->ViewA(); }, 0}, Case{[](TCaptureTime* v) { v->ViewB(); }, 1}, Case{[](TCaptureTime* v) { v->ViewAB(); }, 2},
                         Case{[](TCaptureTime* v) { v->ViewSum(); }, 3}}) {
        view->ClearSeries();
        c.view(view);
        // All three channels get points in each view, so the loader cannot tell the view from
        // which series hold data; it has to come from which are active.
        for (int h = 0; h < 10; ++h) {
            view->AddPointA(h, h);
            view->AddPointB(-h, h);
            view->AddPointSum(2 * h, h);
        }
        const fs::path name = dir / ("view" + std::to_string(c.mode) + ".tee");
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueFile(name.string());
        view->Save1->Click();
        ASSERT_TRUE(fs::exists(name));
        EXPECT_NE(ReadAll(name).find(TimeViewerText::Marker), std::string::npos);

        TCaptureTime other(nullptr);
        // The second viewer starts with all series shown and NoData set, so the mode and the
        // cleared flag checked below must come from the load.
        other.ClearSeries();
        other.ShowAllSeries();
        ASSERT_TRUE(other.LoadTeeFile(name.string()));
        EXPECT_EQ(other.ViewMode, c.mode);
        EXPECT_FALSE(other.NoData);
        EXPECT_EQ(other.SeriesA()->Count(), 10);
        EXPECT_EQ(other.Label7->Caption(), "%FS");
        EXPECT_EQ(other.Chart1->RightAxis()->Title()->Caption(), TimeViewerText::Marker);
        // The layout's names lead to the loaded series, not the freed ones.
        const std::vector<TChartSeries*> named{other.Series1, other.Series2, other.Series5, other.Series3,
                                               other.Series4};
        // Loading replaces the chart's series objects, so the named pointers must be set anew, in
        // chart order. A pointer left behind would refer to a freed series.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(named[size_t(i)], other.Chart1->Series(i)) << i;
    }
}

TEST_F(TimeViewer, FilesOfOtherPatternsAreRefused)
{
    // Three active sample series match none of the four views that can be reloaded, so this file
    // saves normally but is refused on loading.
    view->ShowAllSeries();  // A, B and A+B all active
    view->AddPointA(1, 1);
    const fs::path name = dir / "all.tee";
    ScriptedDialogs().QueueFile(name.string());
    view->Save1->Click();
    ScriptedDialogs().Clear();
    TCaptureTime other(nullptr);
    other.ViewA();
    other.AddPointA(5, 5);
    EXPECT_FALSE(other.LoadTeeFile(name.string()));
    EXPECT_EQ(Texts(), std::vector<std::string>{TimeViewerText::NotScopeFile});
    EXPECT_EQ(other.SeriesA()->YValue(0), 5);  // left as it was
    ScriptedDialogs().Clear();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(dir / "junk.tee") << "not a chart\n";
    ScriptedDialogs().QueueButton(IDOK);
    EXPECT_FALSE(other.LoadTeeFile((dir / "junk.tee").string()));
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(TimeViewer, TextExportWritesPointsAndPicture)
{
    view->ViewAB();
    view->AddPointA(0.5, 0);
    view->AddPointA(-1.25, 1);
    view->AddPointA(2, 2);
    view->AddPointB(3, 0);
    view->AddPointB(4, 1);
    const fs::path name = dir / "data.txt";
    ScriptedDialogs().QueueFile(name.string());
    // Despite its name, Open1 is the item that writes the text file. The picture goes beside it
    // under the same name with ".wmf" appended.
    view->Open1->Click();
    // Two channels stop at the shorter one.
    EXPECT_EQ(ReadAll(name), "0.000000 0.500000 0.000000 3.000000\n1.000000 -1.250000 1.000000 4.000000\n");
    EXPECT_TRUE(fs::exists(dir / "data.txt.wmf"));
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueButton(IDOK);
    view->SavedataasTextinclipboard1->Click();
    EXPECT_EQ(ClipboardText(), "0.000000\t0.500000\t0.000000\t3.000000\n1.000000\t-1.250000\t1.000000\t4.000000\n");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Text data saved in clipboard."});
}

// The text export has no column for A+B, so a sum view gives an empty string even though it holds
// a point.
TEST_F(TimeViewer, SumOnlyExportsNothing)
{
    view->ViewSum();
    view->AddPointSum(1, 1);
    EXPECT_EQ(view->ExportText(false), "");
}

// One item switches both charts to white, and a second click brings the black background back.
TEST_F(TimeViewer, WhiteBackgroundToggles)
{
    view->Printwithwhitebackcolor1->Click();
    EXPECT_EQ(view->Chart1->Color(), clWhite);
    EXPECT_EQ(view->Chart2->Color(), clWhite);
    view->Printwithwhitebackcolor1->Click();
    EXPECT_EQ(view->Chart1->Color(), clBlack);
}

TEST_F(TimeViewer, OpenRouteShowsOnlyAHiddenViewer)
{
    view->ViewA();
    view->AddPointA(1, 1);
    const fs::path name = dir / "route.tee";
    ScriptedDialogs().QueueFile(name.string());
    view->Save1->Click();
    // With this global null the call must return false, although the file was just saved by a
    // viewer.
    BodeD1 = nullptr;
    EXPECT_FALSE(OpenTimeSeriesFile(name.string()));
}

}  // namespace
