// "Capture scope" on the real main window: the start rules' steps against
// known trigger crossings, the consecutive-samples test across blocks, the
// history replay, the appends of each channel mode, abort and second press,
// and a whole capture of the simulated source into the time-series viewer.
#include "CaptureFixture.h"

#include <cmath>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/Recorder.h"
#include "mainwindow/WinScope.h"
#include "viewers/TimeCapture.h"

namespace {

using ScopeCapture = CaptureFixture;

// Starts a capture without starting the acquisition: the test feeds the
// blocks itself.
void StartCaptureAt(int mode, int rule, const char* seconds = "1")
{
    Setting->Capture->SetItemIndex(rule);
    Setting->ComboBox7->SetText(seconds);
    Form1->ChannelMode = mode;
    Form1->PreTriggerBuffers = 0;
    Setting->UpDown5->SetPosition(0);
    // Clears what an earlier capture left. With the running flag down as well, the click below
    // counts as a first press: a press during a running capture ends it, and some tests call this
    // helper more than once.
    Form1->ResetScopeCapture();
    Form1->ScopeCaptureRunning = false;
    const bool capturing = Form1->Capturing;
    // A press while nothing is being acquired starts the acquisition too. The flag is raised only
    // around the click, to hold that back, and then gets its former value again.
    Form1->Capturing = true;
    Form1->Button12Click(Form1->Button12);
    Form1->Capturing = capturing;
    ASSERT_NE(BodeD1, nullptr);
    ASSERT_TRUE(Form1->ScopeCaptureRunning);
}

// Writes one whole block by calling f with each sample index. The block stays in the engine until
// the next Fill, so repeated calls of Block see the same samples again.
template <class F>
void Fill(Fft* engine, F f)
{
    for (std::int32_t i = 0; i < Form1->BufferPoints; ++i)
        engine->IntBlock[i] = f(i);
}

// A raw sample as percent of full scale, the unit of the viewer's left axis. The product is formed
// in long double and rounded to double once, at the end.
double Percent(double sample) { return double(sample * (100.0L / MaxSampleValue)); }

// Time between two samples in milliseconds, the unit of the time axis: about 0.0227 at 44100 Hz.
double Period() { return 1000.0 / Form1->SamplingRate; }

// One block through the start rules with the given crossings.
void Block(int mode, std::int32_t levelA, std::int32_t levelB, std::int32_t iA, std::int32_t iB)
{
    // Levels are raw sample values. A crossing is an index into the block, and -1 stands for a
    // block without one.
    Form1->ScopeCaptureStartRules(mode, levelA, levelB, iA, iB);
}

// Before any capture the viewer already offers the settings' rates and
// holds the current one, for a file opened straight away.
TEST_F(ScopeCapture, TheViewerKnowsTheRatesBeforeTheFirstCapture)
{
    ASSERT_NE(BodeD1, nullptr);
    EXPECT_GT(BodeD1->FreqSamp->Items()->Count(), 0);
    EXPECT_EQ(BodeD1->FreqSamp->Text(), Setting->ComboBox1->Text());
    EXPECT_EQ(BodeD1->SamplingRate, Form1->SamplingRate);
}

TEST_F(ScopeCapture, StartSetsUpTheViewerAndTheProgress)
{
    StartCaptureAt(0, 0);
    EXPECT_EQ(Form1->ScopeCaptureSamples, Form1->SamplingRate);
    EXPECT_FALSE(Form1->Button12->Enabled());
    EXPECT_EQ(Setting->Button14->Caption(), "Stop capture scope");
    EXPECT_TRUE(Form1->ProgressBar4->Visible());
    // The bar counts blocks, not samples.
    EXPECT_EQ(Form1->ProgressBar4->Max(), Form1->SamplingRate / Form1->BufferPoints);
    EXPECT_EQ(BodeD1->Series2->Title(), "A");
    EXPECT_EQ(BodeD1->ViewMode, 0);
    EXPECT_EQ(BodeD1->SamplingRate, Form1->SamplingRate);
    EXPECT_EQ(BodeD1->Chart1->LeftAxis()->Title()->Caption(), "%FS");
    // The viewer stays hidden while the capture runs; the end of the capture or a second press
    // shows it.
    EXPECT_FALSE(BodeD1->Visible());
}

TEST_F(ScopeCapture, ZeroSecondsIsOneBlock)
{
    StartCaptureAt(0, 0, "0");
    EXPECT_EQ(Form1->ScopeCaptureSamples, Form1->BufferPoints);
    EXPECT_EQ(Form1->ProgressBar4->Max(), 1);
    Fill(Form1->EngineA, [](int i) { return i; });
    Block(0, 0, 0, 0, -1);
    // Reaching the requested count is not yet the end. A capture of N samples holds the positions
    // 0 to N, so N + 1 points, and the last one needs a further block here.
    EXPECT_EQ(BodeD1->Series2->Count(), Form1->BufferPoints);
    EXPECT_TRUE(Form1->ScopeCaptureRunning);
    Block(0, 0, 0, 0, -1);  // the one more position, then the end
    EXPECT_EQ(BodeD1->Series2->Count(), Form1->BufferPoints + 1);
    EXPECT_FALSE(Form1->ScopeCaptureRunning);
    // The end of a capture only arms this timer; its handler is what brings up the viewer.
    EXPECT_TRUE(Form1->TimerMemoTime->Enabled());
    EXPECT_TRUE(Form1->Button12->Enabled());
}

TEST_F(ScopeCapture, RuleOneStartsAtTheCrossing)
{
    StartCaptureAt(0, 1);
    // The step lies at sample 100, the same index that is later handed over as the crossing.
    Fill(Form1->EngineA, [](int i) { return i < 100 ? 0 : 2000; });
    Block(0, 1000, 0, -1, -1);  // no crossing: nothing
    EXPECT_EQ(BodeD1->Series2->Count(), 0);
    Block(0, 1000, 0, 100, -1);
    const int n = Form1->BufferPoints;
    // The 100 samples before the crossing are dropped, and time counts from the crossing, so the
    // first point lies at 0.
    ASSERT_EQ(BodeD1->Series2->Count(), n - 100);
    EXPECT_EQ(BodeD1->Series2->XValue(0), 0);
    EXPECT_DOUBLE_EQ(BodeD1->Series2->YValue(0), Percent(2000));
    // Once started, every sample of the next block.
    Fill(Form1->EngineA, [](int) { return -5; });
    Block(0, 1000, 0, -1, -1);
    ASSERT_EQ(BodeD1->Series2->Count(), 2 * n - 100);
    // The last of the 2n - 100 points has index 2n - 101. Its time shows that the axis runs on
    // across the block border without a gap.
    EXPECT_NEAR(BodeD1->Series2->XValue(2 * n - 101), (2 * n - 101) * Period(), 1e-9);
}

TEST_F(ScopeCapture, RuleTwoKeepsOnlySamplesAboveTheLevelOnACompressedAxis)
{
    StartCaptureAt(0, 2);
    const int n = Form1->BufferPoints;
    // From sample 10 on, the even samples hold 1500, above the level of 1000, and the odd ones 10,
    // below it. Half of the n - 10 samples after the crossing are therefore kept.
    Fill(Form1->EngineA, [](int i) { return i < 10 ? 0 : (i % 2 == 0 ? 1500 : 10); });
    Block(0, 1000, 0, 10, -1);
    ASSERT_EQ(BodeD1->Series2->Count(), (n - 10) / 2);
    // The second point kept is sample 12, two samples after the crossing at 10. Samples dropped
    // inside a started block still take up their time.
    EXPECT_NEAR(BodeD1->Series2->XValue(1), 2 * Period(), 1e-9);
    Block(0, 1000, 0, -1, -1);  // skipped whole: the axis does not advance
    EXPECT_EQ(Form1->ScopeCaptureProgress, n - 10);
    Fill(Form1->EngineA, [](int) { return 1500; });
    Block(0, 1000, 0, 0, -1);
    // The first point of this block follows the n - 10 positions of the first one directly, as if
    // the skipped block had never come.
    EXPECT_NEAR(BodeD1->Series2->XValue((n - 10) / 2), (n - 10) * Period(), 1e-9);
}

TEST_F(ScopeCapture, ConsecutiveSamplesCountAcrossBlocks)
{
    StartCaptureAt(0, 0);
    const int n = Form1->BufferPoints;
    // Ten more than a block holds, so the first block alone cannot satisfy the test.
    Setting->NumSamples = n + 10;
    Fill(Form1->EngineA, [](int) { return 3; });
    Block(0, 0, 0, 0, -1);
    EXPECT_EQ(BodeD1->Series2->Count(), 0);
    EXPECT_EQ(Form1->ScopeCaptureProgress, 0);
    Block(0, 0, 0, 0, -1);  // the count reaches N in this block: it is appended from its start
    EXPECT_EQ(BodeD1->Series2->Count(), n);
    // A negative sample before N resets the count.
    StartCaptureAt(0, 0);
    Block(0, 0, 0, 0, -1);
    // The first block brings the count to n, and five more samples make n + 5, still short of n +
    // 10 when the negative one arrives. The samples after it in this block do not count either, so
    // the count ends at 0.
    Fill(Form1->EngineA, [](int i) { return i == 5 ? -1 : 3; });
    Block(0, 0, 0, 0, -1);
    EXPECT_EQ(Form1->ConsecutiveCount, 0);
    EXPECT_EQ(BodeD1->Series2->Count(), 0);
    Setting->NumSamples = 1;
}

TEST_F(ScopeCapture, HistoryReplaysTheTriggeringBlockAndMarksTheStart)
{
    StartCaptureAt(0, 1);
    // Set after the start, because StartCaptureAt puts the number of history buffers back to 0.
    Form1->PreTriggerBuffers = 1;
    Form1->PreTriggerRecording = true;
    Form1->CaptureRingPosition = 0;
    const int n = Form1->BufferPoints;
    for (int i = 0; i < n; ++i)
        Form1->CaptureRingA[0][i] = i - 7;
    Block(0, 1000, 0, 100, -1);
    ASSERT_EQ(BodeD1->Series2->Count(), n);
    EXPECT_DOUBLE_EQ(BodeD1->Series2->YValue(0), Percent(-7));
    EXPECT_NEAR(BodeD1->CaptureMarkTime, (n - 100) * Period(), 1e-9);
    EXPECT_FALSE(Form1->PreTriggerRecording);
}

TEST_F(ScopeCapture, EachModeAppendsToItsSeries)
{
    struct Case {
        int mode;
        int a, b, sum;  // points expected in Series2 (A), Series1 (B), Series5
        double valueA;
    };
    const double A = 1000, B = -500;
    // Unequal values of opposite sign tell the modes apart: A - B gives 1500 and B - A gives
    // -1500. Mode 5 has its own test below. Where no point goes to Series2, valueA is not looked
    // at.
    const Case cases[] = {
        {0, 1, 0, 0, A},      {1, 0, 1, 0, 0},      {2, 1, 1, 0, A},       {3, 1, 0, 0, A - B},
        {4, 1, 0, 0, B - A},  {6, 0, 0, 1, 0},      {7, 1, 0, 0, A},       {8, 1, 0, 0, A},
        {9, 1, 0, 0, A},      {10, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Each start empties the series, so the counts belong to one mode alone. The last case,
        // mode 10, stays in force for the checks after the loop.
        StartCaptureAt(c.mode, 0);
        Fill(Form1->EngineA, [&](int) { return std::int32_t(A); });
        Fill(Form1->EngineB, [&](int) { return std::int32_t(B); });
        Block(c.mode, 0, 0, 0, 0);
        const int n = Form1->BufferPoints;
        EXPECT_EQ(BodeD1->Series2->Count(), c.a * n) << c.mode;
        EXPECT_EQ(BodeD1->Series1->Count(), c.b * n) << c.mode;
        EXPECT_EQ(BodeD1->Series5->Count(), c.sum * n) << c.mode;
        if (c.a) {
            EXPECT_DOUBLE_EQ(BodeD1->Series2->YValue(0), Percent(c.valueA)) << c.mode;
        }
    }
    // "B cross A" shows channel B under its own title.
    EXPECT_EQ(BodeD1->ViewMode, 1);
    EXPECT_EQ(BodeD1->Series1->Title(), "B cross A");
}

TEST_F(ScopeCapture, XYSplitsByTheSignOfB)
{
    StartCaptureAt(5, 0);
    EXPECT_TRUE(BodeD1->XYView);
    Fill(Form1->EngineA, [](int i) { return i; });
    // Even samples have y = 0 and odd ones y = -100, so each series gets half of the block.
    Fill(Form1->EngineB, [](int i) { return i % 2 == 0 ? 0 : -100; });
    Block(5, 0, 0, 0, 0);
    const int n = Form1->BufferPoints;
    EXPECT_EQ(BodeD1->Series2->Count(), n / 2);  // y = 0 goes to A
    EXPECT_EQ(BodeD1->Series1->Count(), n / 2);
    // In this view x is channel A in percent, not time. The second point of Series2 is sample 2,
    // whose A value is 2.
    EXPECT_DOUBLE_EQ(BodeD1->Series2->XValue(1), Percent(2));
    EXPECT_FALSE(BodeD1->FULLDAChA1->Enabled());
}

TEST_F(ScopeCapture, AStopBeforeTheRuleStartedAborts)
{
    StartCaptureAt(0, 1);
    Form1->ProgressBar4MouseDown(Form1->ProgressBar4, mbLeft, TShiftState(), 0, 0);
    Block(0, 1000, 0, -1, -1);
    EXPECT_FALSE(Form1->ScopeCaptureRunning);
    EXPECT_TRUE(Form1->Button12->Enabled());
    // Unlike a capture that reached its end, an aborted one does not arm the timer, so the viewer
    // is not brought up.
    EXPECT_FALSE(Form1->TimerMemoTime->Enabled());
    EXPECT_FALSE(BodeD1->Visible());
}

TEST_F(ScopeCapture, SecondPressShowsWhatWasCaptured)
{
    StartCaptureAt(0, 1);
    for (int i = 0; i < 5; ++i)
        Block(0, 1000, 0, -1, -1);
    EXPECT_EQ(Form1->ScopeCaptureText, "Waiting for samples...");
    Form1->Button12Click(Form1->Button12);
    EXPECT_FALSE(Form1->ScopeCaptureRunning);
    // The second press shows the viewer at once, even though no point was captured.
    EXPECT_TRUE(BodeD1->Visible());
    EXPECT_EQ(BodeD1->Series2->Count(), 0);
    EXPECT_EQ(Form1->Button12->Caption(), "Capture Scope");
    EXPECT_FALSE(Form1->ProgressBar4->Visible());
    BodeD1->Hide();
}

TEST_F(ScopeCapture, OneSecondOfTheSimulatedSource)
{
    UseSimulatedSine("50", "1000", "0");
    Setting->ComboBox1->SetText("44100");
    Form1->SamplingRate = 44100;
    Setting->Capture->SetItemIndex(0);
    Setting->ComboBox7->SetText("1");
    Form1->ChannelMode = 0;
    // Here the press has to start the acquisition as well, since Capturing is not raised
    // beforehand.
    Form1->Button12Click(Form1->Button12);
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
    const bool ended = ServeUntil([] { return !Form1->ScopeCaptureRunning; });
    ASSERT_TRUE(ended) << Blocks() << " blocks, " << Form1->ScopeCaptureProgress << " of "
                       << Form1->ScopeCaptureSamples << ", mode " << Form1->ChannelMode << ", count "
                       << BodeD1->Series2->Count() << " capturing " << Form1->Capturing;
    ASSERT_TRUE(Form1->TimerMemoTime->Enabled());
    // The handler is called directly instead of waiting for the timer to fire.
    Form1->TimerMemoTime->OnTimer(Form1->TimerMemoTime);
    Form1->StopCapture(false);
    ASSERT_NE(BodeD1, nullptr);
    EXPECT_TRUE(BodeD1->Visible());
    // One second at 44100 Hz and the one more position: the last point, index 44100, lies at
    // exactly 1000 ms.
    ASSERT_EQ(BodeD1->Series2->Count(), 44101);
    EXPECT_EQ(BodeD1->Series2->XValue(0), 0);
    EXPECT_NEAR(BodeD1->Series2->XValue(44100), 1000.0, 1e-9);
    // The whole capture is in view.
    BodeD1->Chart1->Draw();
    EXPECT_EQ(BodeD1->Series2->FirstValueIndex(), 0);
    EXPECT_EQ(BodeD1->Series2->LastValueIndex(), 44100);
    EXPECT_EQ(BodeD1->Smooth->Items()->Count(), Setting->ComboBox5->Items()->Count());
    BodeD1->Hide();
}

}  // namespace

namespace {

TEST_F(ScopeCapture, AReconstructionRefusalLeavesTheMainWindowClosable)
{
    StartCaptureAt(0, 0);
    // The answer is queued before the command, which opens its message box while it runs.
    ScriptedDialogs().QueueButton(IDOK);
    BodeD1->DaChannelACommand();  // channel A is empty
    ASSERT_FALSE(ScriptedDialogs().Records().empty());
    EXPECT_EQ(ScriptedDialogs().Records().back().text, "There are no points in channel A.");
    EXPECT_FALSE(Form1->TimeSeriesQuestionOpen);
}

}  // namespace
