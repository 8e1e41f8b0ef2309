// "Capture spectrum" on the real main window: the start and its refusal,
// the progress and the ends (count reached, one buffer, peak hold, an early
// end), the fill for every channel mode and level source, a replaced
// viewer, the log viewers and "Open graph", and a whole capture of the
// simulated source reopened from its chart file.
#include "../mainwindow/CaptureFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "mainwindow/SpectrumViewers.h"
#include "mainwindow/ViewWave.h"
#include "settings/DisplayColors.h"
#include "viewers/DataShow.h"
#include "viewers/Gshow.h"
#include "viewers/SCview.h"
#include "viewers/TimeCapture.h"
#include "viewers/ViewerFiles.h"

namespace fs = std::filesystem;

namespace {

// Compared as a whole string with what Boxes() returns, so the message box must match it to the
// character and nothing else may have popped up.
constexpr const char* Refusal = "KL must be ON and with FFT enabled to capture Spectrum.";

// Counts the calls of the ShowViewerModally hook. SetUp sets it back to 0, so each test can
// compare it with an absolute number.
int ViewersShown = 0;
void CountShown(TForm&) { ++ViewersShown; }

// Puts a counter in place of the modal display of a viewer, so a test that opens a graph gets
// control back and goes on. Start, SetBlock and Block then drive a capture step by step: start it,
// set the bins, feed them, and call Timer2Timer for the end step.
struct SpectrumCapture : CaptureFixture {
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ViewersShown = 0;
        ShowViewerModally = CountShown;
    }

    // Starts a capture of `buffers` blocks without the acquisition: the
    // test feeds the blocks itself.
    void Start(const char* buffers, int mode = 2)
    {
        // The mode is written to the field directly, without going through the Channels control.
        // It is set before the click because the start already depends on it: a start in mode 0
        // clears both engines.
        Form1->ChannelMode = mode;
        Setting->ComboBox6->SetText(buffers);
        const bool capturing = Form1->Capturing;
        // Button9Click refuses to start unless Capturing is set, so the flag is raised for the
        // click alone and then put back. The ASSERTs below return from this helper only; the
        // calling test goes on after a failure here.
        Form1->Capturing = true;
        Form1->Button9Click(Form1->Button9);
        Form1->Capturing = capturing;
        ASSERT_NE(BodeD, nullptr);
        ASSERT_TRUE(Form1->SpectrumCaptureRunning);
    }

    // Bin k of the last transform of both engines: A's magnitude a, B's b.
    static void SetBlock(extended a, extended b, int k = 5)
    {
        // Compensation is switched off and every bin zeroed first, so that bin k is the sole
        // source of a level. Bin k turns up at point k - 1 of a curve, because the curves start at
        // bin 1: the default 5 is read back as point 4.
        for (Fft* e : {Form1->EngineA, Form1->EngineB}) {
            e->CompensationEnabled = false;
            for (int i = 0; i < e->FftSize; ++i)
                e->Spectrum[i] = {0, 0};
        }
        Form1->EngineA->Spectrum[k] = {a, 0};
        Form1->EngineB->Spectrum[k] = {b, 0};
    }

    // Feeds whatever both engines hold in Spectrum as one block. Calling it twice without a new
    // SetBlock adds the same bins again.
    static void Block() { Form1->AccumulateCapturedSpectra(Form1->EngineA, Form1->EngineB); }
};

TEST_F(SpectrumCapture, RefusedWithoutAcquisitionOrTransforms)
{
    // Each pair lacks exactly one of the two conditions: first no acquisition with the transforms
    // on, then acquisition with the transforms off. Either one alone must be enough for the
    // refusal.
    for (const auto& [capturing, fft] : {std::pair{false, true}, std::pair{true, false}}) {
        ScriptedDialogs().Clear();
        Form1->Capturing = capturing;
        Form1->FftEnabled = fft;
        Form1->Button9Click(Form1->Button9);
        // Both flags go back to the usual state before the checks, so the second pass starts from
        // the same state as the first.
        Form1->Capturing = false;
        Form1->FftEnabled = true;
        // The records were cleared at the top of the loop, so exactly one box must come from this
        // click.
        EXPECT_EQ(Boxes(), std::vector<std::string>{Refusal});
        EXPECT_EQ(BodeD, nullptr);
        EXPECT_FALSE(Form1->SpectrumCaptureRunning);
        EXPECT_TRUE(Form1->Button9->Enabled());
        EXPECT_FALSE(Form1->ProgressBar3->Visible());
        EXPECT_FALSE(Form1->Timer2->Enabled());
    }
}

TEST_F(SpectrumCapture, StartSetsUpBothBarsAndLocksTheModeControls)
{
    // Leftovers of an earlier capture. Without the clearing at the start they would be added into
    // the new average; mode 0 is used so that B's engine is seen to be cleared in a single-channel
    // mode too.
    Form1->EngineA->Accumulator[3] = 7;
    Form1->EngineB->Accumulator[3] = 7;
    Start("20", 0);  // a single-channel mode clears both engines as well
    EXPECT_EQ(Form1->SpectrumCaptureCount, 20);
    for (TProgressBar* bar : {Form1->ProgressBar3, Setting->ProgressBar3}) {
        EXPECT_TRUE(bar->Visible());
        // The range runs from 0, so a capture of 20 buffers has a maximum of 19.
        EXPECT_EQ(bar->Max(), 19);
        EXPECT_EQ(bar->Position(), 0);
    }
    EXPECT_FALSE(Form1->Button9->Enabled());
    EXPECT_FALSE(Form1->Channels->Enabled());
    EXPECT_FALSE(Form1->Peak->Enabled());
    EXPECT_FALSE(Setting->CheckBox2->Enabled());
    // CheckBox4 is not part of the lock, unlike CheckBox2 just above.
    EXPECT_TRUE(Setting->CheckBox4->Enabled());
    EXPECT_EQ(Setting->Button17->Caption(), "Stop capture spectrum");
    EXPECT_TRUE(Form1->Timer2->Enabled());
    // The interval follows the duration of one buffer but is kept at 1 ms or more, so a
    // BufferTimeMs of 0 still gives a running timer.
    EXPECT_EQ(Form1->Timer2->Interval(), unsigned(std::max<std::int64_t>(Form1->BufferTimeMs, 1)));
    // The viewer exists from the start of the capture but stays hidden until the end step has
    // filled it.
    EXPECT_FALSE(BodeD->Visible());
    EXPECT_EQ(Form1->EngineA->Accumulator[3], 0);
    EXPECT_EQ(Form1->EngineB->Accumulator[3], 0);
    EXPECT_EQ(Form1->EngineB->AccumulatedCount(), 0);
}

TEST_F(SpectrumCapture, ProgressRunsToCountLessOneAndTheNextBlockEnds)
{
    Start("4");
    SetBlock(1, 1);
    std::vector<int> positions;
    // The position shown after a block is the number of blocks taken before it: the four blocks
    // give 0, 1, 2, 3, and the capture is still running after the fourth. It takes a fifth call to
    // notice that the count is reached.
    for (int i = 0; i < 4; ++i) {
        Block();
        positions.push_back(Form1->ProgressBar3->Position());
        EXPECT_EQ(Setting->ProgressBar3->Position(), positions.back());
        EXPECT_TRUE(Form1->SpectrumCaptureRunning);
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
    Block();  // asks for 4, shown as the maximum
    EXPECT_EQ(Form1->ProgressBar3->Position(), 3);
    EXPECT_FALSE(Form1->SpectrumCaptureRunning);
    // The sums have been turned into averages by now, and the counters are back at 0 for the next
    // capture.
    EXPECT_EQ(Form1->EngineA->AccumulatedCount(), 0);
    EXPECT_EQ(Form1->EngineB->AccumulatedCount(), 0);
    // The end step gives the controls back and shows the filled viewer.
    Form1->Timer2Timer(Form1->Timer2);
    EXPECT_FALSE(Form1->Timer2->Enabled());
    EXPECT_TRUE(Form1->Button9->Enabled());
    EXPECT_TRUE(Form1->Channels->Enabled());
    EXPECT_TRUE(Form1->Peak->Enabled());
    EXPECT_TRUE(Setting->CheckBox2->Enabled());
    EXPECT_FALSE(Form1->ProgressBar3->Visible());
    EXPECT_FALSE(Setting->ProgressBar3->Visible());
    EXPECT_EQ(Setting->Button17->Caption(), "Start capture spectrum");
    ASSERT_NE(BodeD, nullptr);
    EXPECT_TRUE(BodeD->Visible());
    // One point per bin from 1 up to half the buffer less one; bin 0 is left out. A buffer of 4096
    // points gives 2047.
    EXPECT_EQ(BodeD->SpectrumA()->Count(), Form1->BufferPoints / 2 - 1);
    BodeD->Hide();
}

TEST_F(SpectrumCapture, OneBufferEndsAtTheSecondBlock)
{
    // The smallest count: the bars get the range 0 to 0, yet one block must still be taken before
    // the capture ends.
    Start("1");
    SetBlock(3, 6);
    Block();
    EXPECT_TRUE(Form1->SpectrumCaptureRunning);
    // A value far from the first block's, so that a wrongly added second block would show: A would
    // then average (3 + 100) / 2 = 51.5 instead of 3.
    SetBlock(100, 100);
    Block();
    EXPECT_FALSE(Form1->SpectrumCaptureRunning);
    // The second block added nothing: the average is the first block.
    EXPECT_DOUBLE_EQ(double(Form1->EngineA->Accumulator[5]), double(3 * Form1->EngineA->AmplitudeScale));
    EXPECT_DOUBLE_EQ(double(Form1->EngineB->Accumulator[5]), double(6 * Form1->EngineB->AmplitudeScale));
}

TEST_F(SpectrumCapture, AnEarlyEndAveragesTheBlocksSoFar)
{
    Start("10");
    // B gets twice A's magnitude, 2, 4, 6. The count of 10 is never reached, so the division must
    // use the three blocks taken and not the ten asked for.
    for (int j = 1; j <= 3; ++j) {
        SetBlock(j, 2 * j);
        Block();
    }
    // The second click comes through the settings window's button.
    Setting->Button17->Click();
    EXPECT_FALSE(Form1->SpectrumCaptureRunning);
    EXPECT_EQ(Setting->Button17->Caption(), "Start capture spectrum");
    Form1->Timer2Timer(Form1->Timer2);
    Fft* a = Form1->EngineA;
    // (1 + 2 + 3) / 3 = 2 times the amplitude scale.
    EXPECT_DOUBLE_EQ(double(a->Accumulator[5]), double(2 * a->AmplitudeScale));
    EXPECT_EQ(a->AccumulatedCount(), 0);
    // The captured level is built from the averaged magnitude, lowered by the reference and raised
    // by the window correction. The engine's own settings are used, so the check holds for any of
    // them.
    const double expected = 20 * std::log10(double(2 * a->AmplitudeScale)) - double(a->ReferenceDb) +
                            double(a->WindowCorrectionDb);
    EXPECT_NEAR(double(Form1->CapturedLevelDb(a, 5)), expected, 1e-9);
    // Bin 6 was zero in every block. It has no logarithm, and -999 stands for "no level".
    EXPECT_EQ(Form1->CapturedLevelDb(a, 6), -999);
    ASSERT_NE(BodeD, nullptr);
    EXPECT_NEAR(BodeD->SpectrumA()->YValue(4), expected, 1e-9);  // bin 5
    BodeD->Hide();
}

TEST_F(SpectrumCapture, PhasesComeFromTheLastTransformTheCaptureTook)
{
    Start("10");
    SetBlock(1, 1);
    // Written after SetBlock, which would wipe these bins again, and before Block, which is when
    // the capture has to keep them.
    Form1->EngineA->Spectrum[5] = {0, 2};   // 90 degrees
    Form1->EngineB->Spectrum[5] = {-2, 0};  // 180 degrees
    for (Fft* e : {Form1->EngineA, Form1->EngineB}) {
        e->ReferenceDb = 0;
        e->WindowCorrectionDb = 0;
        e->ThresholdDb = -80;
        // An average sum of 1 with a factor of 1 is 0 dB, well above the threshold of -80. Below
        // the threshold the phase would read 0 and the test would not see where the bins came
        // from.
        e->InverseAverages = 1;
        e->AverageSum[5] = 1;
    }
    Block();
    // Between blocks the capture thread loads the next samples into the
    // engines: the fill must not read them as bins.
    Form1->EngineA->Spectrum[5] = {3, 0};
    Form1->EngineB->Spectrum[5] = {0, -3};
    Setting->Button17->Click();
    Form1->Timer2Timer(Form1->Timer2);
    ASSERT_NE(BodeD, nullptr);
    EXPECT_NEAR(BodeD->PhaseA()->YValue(4), 90, 1e-9);
    EXPECT_NEAR(BodeD->PhaseB()->YValue(4), 180, 1e-9);
    BodeD->Hide();
}

TEST_F(SpectrumCapture, AnEndBeforeTheFirstBlockGivesNoLevels)
{
    Start("10");
    // A left click on the progress bar is another way to end a capture, besides the two buttons.
    // No block has been fed, so the average has a count of 0 to cope with.
    Form1->ProgressBar3MouseDown(Form1->ProgressBar3, mbLeft, TShiftState(), 0, 0);
    EXPECT_FALSE(Form1->SpectrumCaptureRunning);
    // Has to come before the end step, because the fill in that step picks the level source; this
    // box selects decibels.
    Form1->CheckBox7->SetChecked(true);
    Form1->Timer2Timer(Form1->Timer2);
    ASSERT_NE(BodeD, nullptr);
    // Samples every 97th point rather than each one; no bin got a block, so any of them must read
    // -999.
    for (int i = 0; i < BodeD->SpectrumA()->Count(); i += 97)
        EXPECT_EQ(BodeD->SpectrumA()->YValue(i), -999) << i;
    BodeD->Hide();
}

TEST_F(SpectrumCapture, PeakHoldEndsAtTheFirstBlockWithoutAdding)
{
    // Checked before the start, which locks the Peak control for the duration of the capture. With
    // peak hold there is nothing to average: the levels come from the held traces, so the first
    // block just ends the capture.
    Form1->Peak->SetChecked(true);
    Start("10");
    SetBlock(5, 5);
    Block();
    EXPECT_FALSE(Form1->SpectrumCaptureRunning);
    EXPECT_EQ(Form1->EngineA->AccumulatedCount(), 0);
    EXPECT_EQ(Form1->EngineA->Accumulator[5], 0);
    EXPECT_EQ(Form1->ProgressBar3->Position(), 0);
}

// --- the fill --------------------------------------------------------------------------------

enum class Source { Decibel, Volts, Percent };

// One row of the fill table. level and phase are what the curve named by series must show; when
// two is set they belong to A, and the test checks B's curve separately.
struct FillCase {
    int mode;
    Source source;
    int series;  // 0 B, 1 A, 2 A+B: the curve that gets the points (A's for two)
    bool two;    // "A and B", "XY": A and B both
    double level;
    double phase;
    const char* title;
};

// Engine A: capture average 10 (20 dB), moving average 0.5, bin phase 45
// degrees; engine B: 1 (0 dB), 0.25, 180 degrees. Volts 2 per unit,
// percent 100 per unit, transfer offset 3 dB.
void PrepareEngines()
{
    // Each bin of an engine gets the same values, so a test may read any point of a curve. The
    // capture average (acc) and the moving average (avg) differ on purpose: the decibel curves use
    // the first, the volt and percent curves the second, and a mix-up shows in the result.
    auto prepare = [](Fft* e, extended acc, extended avg, ComplexBin x) {
        e->ReferenceDb = 0;
        e->WindowCorrectionDb = 0;
        e->WindowGain = 1;
        e->ThresholdDb = -80;
        e->InverseAverages = 1;
        for (int k = 0; k < e->FftSize; ++k) {
            e->Accumulator[k] = acc;
            e->Spectrum[k] = x;
        }
        // AverageSum is filled up to and including HalfSize, a different range from the arrays
        // above. With InverseAverages at 1 the sum is itself the average.
        for (int k = 0; k <= e->HalfSize; ++k)
            e->AverageSum[k] = avg;
    };
    // In volts A reads 0.5 * 2 = 1 and B 0.25 * 2 = 0.5; in percent A reads 0.5 * 100 = 50 and B
    // 25. The table of fill cases rests on these numbers.
    prepare(Form1->EngineA, 10, 0.5, {1, 1});
    prepare(Form1->EngineB, 1, 0.25, {-1, 0});
    Form1->VoltsPerUnit = 2;
    Form1->PercentPerUnit = 100;
    Form1->Renderer->transferOffset = 3;
}

void ChooseSource(Source s)
{
    // Peak hold would take the levels from the held traces and override the choice made here. With
    // it off, CheckBox7 selects decibels; otherwise Cal decides between volts and percent of full
    // scale.
    Form1->Peak->SetChecked(false);
    Form1->CheckBox7->SetChecked(s == Source::Decibel);
    Setting->ComboBox2->SetItemIndex(0);  // Volt
    Setting->Cal->SetChecked(s == Source::Volts);
}

void Fill(int mode)
{
    // Runs the fill without a capture before it. The viewer has to be made first, as the fill
    // writes its points into BodeD, and the engines are prepared just before they are read.
    Form1->ChannelMode = mode;
    NewSpectrumViewer(Form1);
    PrepareEngines();
    Form1->FillCapturedSpectrum();
}

TEST_F(SpectrumCapture, FillFollowsTheChannelModeAndLevelSource)
{
    // Mode 3 subtracts B from A: 20 - 0 + 3 = 23 dB and 45 - 180 = -135 degrees; mode 4 is the
    // reverse, 0 - 20 + 3 = -17 dB and 135 degrees. In volts and percent the difference carries no
    // offset: 1 - 0.5 = 0.5, and 25 - 50 = -25. Modes 6 to 9 show engine A's level and phase, and
    // mode 10 shows engine B's in A's curve.
    const FillCase cases[] = {
        {0, Source::Decibel, 1, false, 20, 45, "A (Left)"},
        {1, Source::Decibel, 0, false, 0, 180, "B (Right)"},
        {2, Source::Decibel, 1, true, 20, 45, "A (Left)"},
        {3, Source::Decibel, 1, false, 23, -135, "A/B"},
        {4, Source::Decibel, 1, false, -17, 135, "B/A"},
        {5, Source::Volts, 1, true, 1, 45, "A (Left)"},
        {6, Source::Decibel, 2, false, 20, 45, "A+B"},
        {7, Source::Percent, 1, false, 50, 45, "A-B"},
        {8, Source::Decibel, 1, false, 20, 45, "B-A"},
        {9, Source::Volts, 1, false, 1, 45, "A cross B"},
        {10, Source::Decibel, 1, false, 0, 180, "B cross A"},
        {10, Source::Percent, 1, false, 25, 180, "B cross A"},
        {3, Source::Volts, 1, false, 0.5, -135, "A/B"},
        {4, Source::Percent, 1, false, -25, 135, "B/A"},
    };
    const int n = Form1->BufferPoints / 2 - 1;
    // Inside this test fs is the sample rate and hides the alias for std::filesystem.
    const double fs = Form1->EngineA->SampleRate, size = Form1->EngineA->FftSize;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(int(c.source)));
        ChooseSource(c.source);
        Fill(c.mode);
        ASSERT_NE(BodeD, nullptr);
        const char* unit = c.source == Source::Decibel ? "dB" : c.source == Source::Volts ? "Volt" : "%FS";
        EXPECT_EQ(BodeD->Chart1->LeftAxis()->Title()->Caption(), unit);
        for (int i = 0; i < 3; ++i) {
            // Series 0 is B's, so it is expected as well when a mode shows A and B. The remaining
            // series must be both empty and inactive, in either chart.
            const bool filled = i == c.series || (c.two && i == 0);
            EXPECT_EQ(BodeD->Chart1->Series(i)->Count(), filled ? n : 0) << i;
            EXPECT_EQ(BodeD->Chart1->Series(i)->Active(), filled) << i;
            EXPECT_EQ(BodeD->Chart2->Series(i)->Count(), filled ? n : 0) << i;
        }
        TChartSeries* level = BodeD->Chart1->Series(c.series);
        TChartSeries* phase = BodeD->Chart2->Series(c.series);
        EXPECT_EQ(level->Title(), c.title);
        EXPECT_NEAR(level->YValue(9), c.level, 1e-9);
        EXPECT_NEAR(phase->YValue(9), c.phase, 1e-9);
        EXPECT_DOUBLE_EQ(level->XValue(0), fs / size);
        // Point i belongs to bin i + 1, which puts the last point at bin n.
        EXPECT_DOUBLE_EQ(level->XValue(n - 1), n * fs / size);
        if (c.two) {
            TChartSeries* b = BodeD->Chart1->Series(0);
            // The rows with two curves use decibels or volts, so 0.5 is B's value in volts. A
            // percent row with two set would need 25 here.
            const double levelB = c.source == Source::Decibel ? 0 : 0.5;
            EXPECT_NEAR(b->YValue(9), levelB, 1e-9);
            EXPECT_NEAR(BodeD->Chart2->Series(0)->YValue(9), 180, 1e-9);
        }
        EXPECT_TRUE(BodeD->Visible());
        BodeD->Hide();
    }
}

TEST_F(SpectrumCapture, FillColoursTheDerivedCurves)
{
    ChooseSource(Source::Decibel);
    Fill(3);
    EXPECT_EQ(BodeD->SpectrumA()->SeriesColor(), DisplayColors[dcTransfer]);
    // In a transfer mode the two charts differ: the level is a ratio in the transfer colour, while
    // the phase is a difference and takes that colour and the title "A-B".
    EXPECT_EQ(BodeD->PhaseA()->SeriesColor(), DisplayColors[dcDifference]);
    EXPECT_EQ(BodeD->PhaseA()->Title(), "A-B");
    Fill(9);
    EXPECT_EQ(BodeD->SpectrumA()->SeriesColor(), DisplayColors[dcCross]);
    Fill(6);
    EXPECT_EQ(BodeD->SpectrumSum()->SeriesColor(), DisplayColors[dcSum]);
    Fill(8);
    EXPECT_EQ(BodeD->PhaseA()->SeriesColor(), DisplayColors[dcDifference]);
    BodeD->Hide();
}

TEST_F(SpectrumCapture, PhaseNeedsALevelAboveTheThreshold)
{
    ChooseSource(Source::Decibel);
    Form1->ChannelMode = 2;
    NewSpectrumViewer(Form1);
    PrepareEngines();
    // A exactly at the threshold, B above it; a bin of zeros reads 0.
    Form1->EngineA->ThresholdDb = 20 * std::log10(0.5L);
    Form1->EngineB->Spectrum[10] = {0, 0};
    Form1->FillCapturedSpectrum();
    EXPECT_EQ(BodeD->PhaseA()->YValue(0), 0);
    EXPECT_EQ(BodeD->PhaseB()->YValue(0), 180);
    // Point 9 is bin 10, the one just zeroed: its level passes the threshold, but its phase reads
    // 0.
    EXPECT_EQ(BodeD->PhaseB()->YValue(9), 0);
    // In a transfer mode the difference needs both channels.
    Form1->ChannelMode = 3;
    // Fills the same viewer again. Each fill starts from empty curves, so the indexes below count
    // the new points.
    Form1->FillCapturedSpectrum();
    EXPECT_EQ(BodeD->PhaseA()->YValue(0), 0);
    // A level of -999 in one channel gives the plain difference.
    Form1->EngineA->ThresholdDb = -80;
    Form1->EngineB->Accumulator[3] = 0;
    Form1->FillCapturedSpectrum();
    // B's captured level of bin 3 is now -999, and the subtraction takes it as a number: 20 -
    // (-999) + 3 = 1022. The phase is still there, since B's moving average was not touched.
    EXPECT_NEAR(BodeD->SpectrumA()->YValue(2), 20 + 999 + 3, 1e-9);
    EXPECT_NEAR(BodeD->PhaseA()->YValue(2), -135, 1e-9);
    BodeD->Hide();
}

TEST_F(SpectrumCapture, HeldTracesGiveOnePointPerDrawnColumn)
{
    ChooseSource(Source::Decibel);
    Form1->Peak->SetChecked(true);
    Form1->BinsPerColumn = 4;
    Form1->ChannelMode = 2;
    NewSpectrumViewer(Form1);
    PrepareEngines();
    Form1->BinsPerColumn = 4;
    TPolyLine& a = Form1->Renderer->spectrumTraceA;
    TPolyLine& b = Form1->Renderer->spectrumTraceB;
    // Each trace gets a slope of its own, so a value tells both the trace and the index it was
    // read from.
    for (int p = 0; p < a.count; ++p) {
        a.SetValue(p, -p);
        b.SetValue(p, -2.0 * p);
    }
    Form1->FillCapturedSpectrum();
    // Four bins share a drawn column, and the first column is skipped as bin 0 is elsewhere. With
    // 4096 points that makes 2048 / 4 - 1 = 511.
    const int points = (Form1->BufferPoints / 2) / 4 - 1;
    ASSERT_EQ(BodeD->SpectrumA()->Count(), points);
    const double fs = Form1->EngineA->SampleRate, size = Form1->EngineA->FftSize;
    EXPECT_DOUBLE_EQ(BodeD->SpectrumA()->XValue(0), 4 * fs / size);
    EXPECT_DOUBLE_EQ(BodeD->SpectrumA()->XValue(points - 1), 4.0 * points * fs / size);
    // Point i reads trace index i + 1: point 0 gives -1 for A, and point 9 gives -2 * 10 = -20 for
    // B.
    EXPECT_EQ(BodeD->SpectrumA()->YValue(0), -1);
    EXPECT_EQ(BodeD->SpectrumB()->YValue(9), -20);
    // Points past a trace's end read -999.
    if (points >= a.count) {
        EXPECT_EQ(BodeD->SpectrumA()->YValue(a.count - 1), -999);
    }
    // Transfer: the difference of the held traces.
    Form1->ChannelMode = 3;
    Form1->FillCapturedSpectrum();
    // Index 10 of both traces: -10 - (-20) = 10. The transfer offset of 3 set by PrepareEngines is
    // not added to held traces.
    EXPECT_EQ(BodeD->SpectrumA()->YValue(9), -10 + 20);
    BodeD->Hide();
}

// --- a replaced viewer, the log viewers and "Open graph" ---------------------------------------

fs::path SavedSpectrum(const fs::path& folder)
{
    TBodeD v(nullptr);
    v.ViewAB();
    for (int k = 1; k <= 8; ++k) {
        v.AddPointA(-k, 100.0 * k, 0);
        v.AddPointB(-2 * k, 100.0 * k, 0);
    }
    const fs::path name = folder / "spectrum.tee";
    ScriptedDialogs().QueueFile(name.string());
    v.Save1->Click();
    return name;
}

TEST_F(SpectrumCapture, AViewerReplacedByAFileIsNotOverwritten)
{
    const fs::path name = SavedSpectrum(folder_);
    Start("10");
    // Takes the place of the viewer that Start made, while the capture is still running.
    Form1->OpenGraphFile(name.string());
    ASSERT_NE(BodeD, nullptr);
    EXPECT_EQ(ViewersShown, 1);
    TBodeD* fileViewer = BodeD;
    SetBlock(1, 1);
    Block();
    Form1->Button9Click(Form1->Button9);  // second click
    Form1->Timer2Timer(Form1->Timer2);
    // The end step must still unlock the controls even though its viewer is gone.
    EXPECT_TRUE(Form1->Button9->Enabled());
    EXPECT_EQ(BodeD, fileViewer);
    // Eight points are the file's; a fill would have left one point per bin.
    EXPECT_EQ(BodeD->SpectrumA()->Count(), 8);
}

TEST_F(SpectrumCapture, ManualSwitchesBetweenTheButtonsAndOpenGraph)
{
    // CheckBox1 is the "Manual" box that the error text of "Open graph" sends the user to. Both
    // states are set in turn, so the result does not depend on how the form starts.
    Form1->CheckBox1->SetChecked(false);
    EXPECT_TRUE(Form1->ViewGraph->Visible());
    for (TButton* b : {Form1->Button3, Form1->Button4, Form1->Gviewer})
        EXPECT_FALSE(b->Visible());
    Form1->CheckBox1->SetChecked(true);
    EXPECT_FALSE(Form1->ViewGraph->Visible());
    for (TButton* b : {Form1->Button3, Form1->Button4, Form1->Gviewer})
        EXPECT_TRUE(b->Visible());
}

TEST_F(SpectrumCapture, OpenGraphRoutesByMarkerOrSaysItCannot)
{
    const fs::path name = SavedSpectrum(folder_);
    ScriptedDialogs().QueueFile(name.string());
    Form1->CheckBox1->SetChecked(false);
    Form1->ViewGraph->Click();
    ASSERT_NE(BodeD, nullptr);
    EXPECT_EQ(ViewersShown, 1);
    EXPECT_TRUE(BodeD->SpectrumA()->Active());
    EXPECT_TRUE(BodeD->SpectrumB()->Active());
    EXPECT_TRUE(BodeD->PanelSpectrum->Visible());
    EXPECT_FALSE(BodeD->PanelPhase->Visible());

    // A file without a marker: the error box, and the viewers stay.
    const fs::path plain = folder_ / "plain.tee";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is opened.
    std::ofstream(plain) << "nothing\n";
    ScriptedDialogs().Clear();
    Form1->OpenGraphFile(plain.string());
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text,
              "File content NOT recognized automatically.\nTry open manually selecting the proper button, then "
              "save again to upgrade file.\n\nClose this message, click on 'Manual' checkbox and choose a button.");
    EXPECT_EQ(ScriptedDialogs().Records()[0].caption, "Korvelle");
    EXPECT_TRUE(ScriptedDialogs().Records()[0].type & MB_ICONERROR);

    // A time-series file while the time-series window is shown: nothing.
    const fs::path time = folder_ / "time.tee";
    // The marker line alone is enough for the routing; no chart follows it. If the file were
    // opened anyway, a box or a further viewer would show up in the checks below.
    std::ofstream(time) << "RightAxis.Title.Caption = 'TimeViewer1.$1964'\n";
    ASSERT_NE(BodeD1, nullptr);
    BodeD1->Show();
    ScriptedDialogs().Clear();
    Form1->OpenGraphFile(time.string());
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    EXPECT_EQ(ViewersShown, 1);
    BodeD1->Hide();
}

TEST_F(SpectrumCapture, OpenGraphGivesCurveFilesToANewCurveViewer)
{
    const fs::path name = folder_ / "curve.tee";
    {
        // The viewer lives in a block of its own, so it is gone before its file is opened again
        // and Gview must be another one.
        TGview curve(nullptr);
        curve.AddPoint(1, 2);
        curve.AddPoint(3, 4);
        ScriptedDialogs().QueueFile(name.string());
        curve.Save1->Click();
    }
    ASSERT_EQ(ViewerMarkerKind(name.string()), 3);
    Form1->OpenGraphFile(name.string());
    ASSERT_NE(Gview, nullptr);
    EXPECT_EQ(ViewersShown, 1);
    EXPECT_EQ(Gview->GroupBox1->Caption(), "Xaxis");
}

TEST_F(SpectrumCapture, SpectrumLogViewerLeavesNoViewerWhenCancelled)
{
    // No file name is queued, and the scripted dialog then answers as cancelled.
    Form1->Button4->Click();  // the dialog is cancelled
    EXPECT_EQ(BodeD, nullptr);
    EXPECT_EQ(ViewersShown, 0);
}

// Counts the screen shot viewers among the components of Form1. The cast skips controls of other
// types, so the count does not depend on what else the form owns.
int ScreenShotViewers()
{
    int n = 0;
    for (int i = 0; i < Form1->ComponentCount(); ++i)
        if (dynamic_cast<TSCviewer*>(Form1->Components(i)))
            ++n;
    return n;
}

// A fixed time makes the file names predictable. The numbers are used without leading zeros: 9, 5,
// 7 gives "Scope__9.5.7.bmp".
ScreenShotTime NineFiveSeven() { return {9, 5, 7}; }

TEST_F(SpectrumCapture, ScreenshotButtonsShootTheirPanelsAndViewCancelledLeavesNone)
{
    // Screen shots go to the working directory: the test's own folder.
    struct InFolder {
        // The old directory is remembered before the change, and the destructor restores it even
        // when an ASSERT leaves the test early. Later tests in the same process would otherwise
        // run in this folder.
        std::filesystem::path previous = std::filesystem::current_path();
        ~InFolder() { std::filesystem::current_path(previous); }
    } inFolder;
    std::filesystem::current_path(folder_);
    ScreenShotClock = NineFiveSeven;
    Form1->Button2->Click();
    EXPECT_EQ(LastScreenShot().kind, "Scope");
    EXPECT_EQ(LastScreenShot().panel, Form1->PanelScope);
    EXPECT_EQ(LastScreenShot().file, (folder_ / "ScreenShot" / "Scope__9.5.7.bmp").string());
    EXPECT_TRUE(fs::exists(folder_ / "ScreenShot" / "Scope__9.5.7.bmp"));
    Form1->Button1->Click();
    EXPECT_EQ(LastScreenShot().panel, Form1->PanelSpectrum);
    EXPECT_TRUE(fs::exists(folder_ / "ScreenShot" / "Spectrum__9.5.7.bmp"));
    const int viewers = ScreenShotViewers();
    // Each shot leaves a viewer behind, so the following steps compare with this number instead of
    // zero.
    EXPECT_EQ(viewers, 2);
    Form1->SSview->Click();  // the dialog is cancelled
    EXPECT_EQ(ScreenShotViewers(), viewers);
    // "View" of a saved shot: one more viewer, shown with the file's name.
    const String shot = (folder_ / "ScreenShot" / "Scope__9.5.7.bmp").string();
    ScriptedDialogs().QueueFile(shot);
    Form1->SSview->Click();
    EXPECT_EQ(ScreenShotViewers(), viewers + 1);
    TSCviewer* opened = nullptr;
    for (int i = 0; i < Form1->ComponentCount(); ++i) {
        auto* v = dynamic_cast<TSCviewer*>(Form1->Components(i));
        // Found by its caption, which holds the full file name, as the two viewers of the shots
        // are in the same component list.
        if (v && v->Caption() == "Screen shot viewer 1.0 - " + shot)
            opened = v;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->Visible());
}

// --- a whole capture --------------------------------------------------------------------------

TEST_F(SpectrumCapture, TenBuffersOfTheSimulatedSineReopenFromTheirFile)
{
    UseSimulatedSine("50", "1000", "0");
    // Channel B at the same frequency.
    Setting->Edit51->SetText("1000");
    char enter = 13;
    // Sends Enter (13) to the edit's key handler after the text is set, as if a user had typed the
    // value and confirmed it.
    Setting->Edit51KeyPress(Setting->Edit51, enter);
    Setting->ComboBox1->SetText("44100");
    Form1->SamplingRate = 44100;
    Form1->Channels->SetItemIndex(2);
    Form1->ChannelsChange(Form1->Channels);
    Form1->CheckBox7->SetChecked(true);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    // Set before the click, which reads the number of buffers.
    Setting->ComboBox6->SetText("10");
    Form1->Button9Click(Form1->Button9);
    ASSERT_TRUE(Form1->SpectrumCaptureRunning);
    // Moves the simulated device ahead so that there are blocks to serve. The capture then ends by
    // itself, one block after the tenth.
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount * 2);
    ASSERT_TRUE(ServeUntil([] { return !Form1->SpectrumCaptureRunning; }, 20)) << Blocks() << " blocks";
    // The end step is called directly instead of waiting for the timer.
    Form1->Timer2Timer(Form1->Timer2);
    Form1->StopCapture(false);
    ASSERT_NE(BodeD, nullptr);
    EXPECT_TRUE(BodeD->Visible());
    const int fs = Form1->SamplingRate, n = Form1->BufferPoints;
    // The numbers below are worked out for this size: 4096 / 2 - 1 = 2047 points.
    ASSERT_EQ(n, 4096);
    for (TChartSeries* s : {BodeD->SpectrumA(), BodeD->SpectrumB(), BodeD->PhaseA(), BodeD->PhaseB()}) {
        ASSERT_EQ(s->Count(), 2047);
        EXPECT_DOUBLE_EQ(s->XValue(0), double(fs) / 4096);
        EXPECT_DOUBLE_EQ(s->XValue(2046), 2047.0 * fs / 4096);
    }
    // Both curves peak at the bin nearest 1000 Hz: 1000 * 4096 / 44100 = 92.9.
    for (TChartSeries* s : {BodeD->SpectrumA(), BodeD->SpectrumB()}) {
        int peak = 0;
        for (int i = 1; i < s->Count(); ++i)
            if (s->YValue(i) > s->YValue(peak))
                peak = i;
        // Index 92 is bin 93, as the curve starts at bin 1. A bin is 44100 / 4096 = 10.77 Hz wide,
        // so the peak is drawn at about 1001 Hz.
        EXPECT_EQ(peak + 1, 93);
        // Twenty bins further on, some 215 Hz away, the curve has to be at least 40 dB lower: a
        // clear line and not just the highest point of noise.
        EXPECT_GT(s->YValue(peak), s->YValue(peak + 20) + 40);
    }
    // A phase of 0 is what a bin below the threshold reads, so the peak must have passed it.
    EXPECT_NE(BodeD->PhaseA()->YValue(92), 0);

    const fs::path name = folder_ / "capture.tee";
    ScriptedDialogs().QueueFile(name.string());
    BodeD->Save1->Click();
    BodeD->Hide();
    Form1->CheckBox1->SetChecked(false);
    ScriptedDialogs().QueueFile(name.string());
    Form1->ViewGraph->Click();
    ASSERT_NE(BodeD, nullptr);
    // Just the reopened file goes through the modal hook; the viewer shown at the end of the
    // capture does not count.
    EXPECT_EQ(ViewersShown, 1);
    EXPECT_TRUE(BodeD->SpectrumA()->Active());
    EXPECT_TRUE(BodeD->SpectrumB()->Active());
    EXPECT_FALSE(BodeD->SpectrumSum()->Active());
    EXPECT_EQ(BodeD->SpectrumA()->Count(), 2047);
    EXPECT_EQ(BodeD->Label9->Caption(), "dB");
}

}  // namespace
