// The per-block pass on the real main window: which engines are transformed
// and in which order the renderer, viewers and instruments are called in
// each channel mode, what the instruments receive, the start rules of a
// scope capture, and the block statistics and level readouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/WorkPair.h"
#include "impedance/RLCmeter1.h"
#include "instruments/AUC.h"
#include "instruments/Freq.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "mainwindow/BlockPassProbe.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

using Steps = std::vector<std::string>;

// Each test gets a main window of its own, with its configuration in a temporary folder. The probe
// and the instrument hooks append to the same `steps_`, so one list shows their calls in the order
// they really happen. Tests either drive a whole pass through Run, or call SamplePass and
// LevelStep directly to look at one stage.
class BlockPass : public ::testing::Test {
protected:
    // The configuration path is set before the form is created, so the window already finds it in
    // place. The probe comes last, so steps made during creation are not recorded.
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/korvelle-pass-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        ASSERT_NE(Form1->EngineA, nullptr);
        ASSERT_NE(Form1->Renderer, nullptr);
        SetBlockPassProbe([this](const std::string& step) { steps_.push_back(step); });
    }

    void TearDown() override
    {
        // The probe holds `this`, so it is removed before the window goes; nothing done during
        // destruction can then reach the step list.
        SetBlockPassProbe({});
        // Deleting a null pointer does nothing, so this also fits the tests that set no task. The
        // member is nulled before the window is deleted, so the window is never left pointing at a
        // dead task.
        delete Form1->ScopeUncertaintyTask;
        Form1->ScopeUncertaintyTask = nullptr;
        delete Form1;
        SetDefaultConfigurationPath("");
        // The folder goes last, after the window is gone and the default path no longer points
        // into it.
        fs::remove_all(folder_);
    }

    // Fills only IntBlock, the samples that SamplePass measures; the transform's input is loaded
    // separately with PutSample. A constant block makes the statistics exact: -500 throughout
    // gives a mean of -500 and an RMS of 500.
    static void FillBlock(Fft* engine, std::int32_t value)
    {
        for (std::int32_t i = 0; i < Form1->BufferPoints; ++i)
            engine->IntBlock[i] = value;
    }

    // A block of `low` with `high` from sample `from` on.
    static void StepBlock(Fft* engine, std::int32_t low, std::int32_t high, std::int32_t from)
    {
        // With `low` under the trigger level and `high` at or above it, the crossing is found at
        // `from`: StepBlock(e, 0, 100, 10) against a level of 50 triggers at sample 10.
        for (std::int32_t i = 0; i < Form1->BufferPoints; ++i)
            engine->IntBlock[i] = i < from ? low : high;
    }

    // The voltmeter and the frequency counter, as their windows open them
    // (both die with the main window).
    static void OpenInstruments()
    {
        // An open window is reused, so this may be called repeatedly in a test. The bound pointer
        // goes back to null when the form is deleted, which the voltmeter test relies on.
        if (!VoltMeter) {
            VoltMeter = NewForm<TVoltMeter>(Form1);
            VoltMeter->BindPointer(&VoltMeter);
        }
        if (!PeakFreq) {
            PeakFreq = NewForm<TPeakFreq>(Form1);
            PeakFreq->BindPointer(&PeakFreq);
        }
    }

    // Records the instruments' operations in the step list, by name.
    void RecordInstruments()
    {
        // The hooks are members of the forms, so these must exist first. Impedance1 is not opened
        // here: it has to be there once the main window is.
        OpenInstruments();
        VoltMeter->OnReading = [this](const char* op, const std::vector<extended>&) {
            const std::string name = op;
            // Any operation other than ShowLeft and ShowRight is recorded as the two-channel call.
            steps_.push_back(name == "ShowLeft"    ? "VoltmeterLeft"
                             : name == "ShowRight" ? "VoltmeterRight"
                                                   : "VoltmeterBoth");
        };
        // The engine is told apart by its address, and the level is dropped; the tests that check
        // levels install their own hook.
        PeakFreq->OnProcessBlock = [this](Fft* e, std::int32_t) {
            steps_.push_back(e == Form1->EngineA ? "Counter A" : "Counter B");
        };
        Impedance1->OnBlock = [this](const char* op) {
            steps_.push_back(std::string(op) == "PrepareBlock" ? "ImpedancePrepare" : "ImpedanceProcess");
        };
    }

    // Sets the mode straight on the form, without the channel box or its handler, and runs one
    // pass to its end. Clearing the list first means the returned copy holds this pass only. The
    // mode and the FFT switch stay set afterwards.
    Steps Run(int mode, bool fftEnabled = true)
    {
        steps_.clear();
        Form1->ChannelMode = mode;
        Form1->FftEnabled = fftEnabled;
        Form1->ProcessBlock();
        return steps_;
    }

    // One pass with the trigger levels the previous scope picture left.
    Steps RunWithLevels(int mode, std::int32_t levelA, std::int32_t levelB)
    {
        Form1->Renderer->triggerLevelA = levelA;
        Form1->Renderer->triggerLevelB = levelB;
        // FFT is off because the capture rules depend on the samples and levels, not on a
        // spectrum.
        return Run(mode, false);
    }

    // Keeps the steps that begin with CaptureScopeStep, in order. Their text carries the arguments
    // (first sample, level A, level B), so a comparison checks the values as well as the call. An
    // empty result means that the pass appended nothing.
    static Steps CaptureSteps(const Steps& steps)
    {
        Steps out;
        for (const std::string& s : steps)
            if (s.rfind("CaptureScopeStep", 0) == 0)
                out.push_back(s);
        return out;
    }

    // A running scope capture under a start rule, waiting for its trigger.
    static void StartScopeCapture(int rule)
    {
        // The rule is the item index in the settings: 0 starts with no threshold, 1 after a
        // crossing, 2 takes only samples above the threshold.
        Setting->Capture->SetItemIndex(rule);
        Form1->ScopeCaptureRunning = true;
        Form1->ScopeCaptureTriggered = false;
        Form1->ScopeCaptureBlocks = 0;
        Form1->ScopeCaptureLastBlock = 0;
        Form1->ScopeCaptureProgress = 0;
        // A target far above the progress of 0 keeps the capture from counting as finished; the
        // stop test does the reverse, with progress 10 and target 9.
        Form1->ScopeCaptureSamples = 1000000;
    }

    fs::path folder_;
    // Written by the probe and the instrument hooks, and emptied at the start of each Run.
    Steps steps_;
};

// Compares whole lists, so a missing, extra or misplaced step fails. The instruments and panels
// are opened first because steps of closed ones would not show up.
TEST_F(BlockPass, EachChannelModeRunsItsSequence)
{
    RecordInstruments();
    // Both the flag and the box are needed for the counter step: mode 0 goes by the flag and mode
    // 3 by the box, as the counter test below shows.
    Form1->FreqMeterShown = true;
    Form1->CheckBox4->SetChecked(true);
    Form1->WidenPanelA();
    Form1->WidenPanelB();
    struct Case {
        int mode;
        Steps steps;
    };
    // Modes 0, 6, 7 and 8 share this sequence.
    const Steps singleA = {"Transform A", "DrawSpectrumA", "AccumulateCapturedSpectrum", "SamplePass A",
                           "VoltmeterLeft", "ShowStatsA", "DrawScopeA", "Counter A", "ShowRealTimeValues",
                           "LevelStep"};
    // The order differs between modes on purpose. Modes 3, 4 and 5 take the sample pass before the
    // transforms, while mode 2 takes it after the spectra; mode 3 transforms B first and mode 4 A
    // first. Modes 9 and 10 end with an inverse transform and draw the scope before the sample
    // pass. A mode outside 0 to 10 leaves only the level step.
    const std::vector<Case> cases = {
        {0, singleA},
        {1,
         {"Transform B", "DrawSpectrumB", "AccumulateCapturedSpectrum", "SamplePass B", "VoltmeterRight", "ShowStatsB",
          "PrepareScopeB", "DrawScopeBOnly", "Counter B", "ShowRealTimeValues", "LevelStep"}},
        {2,
         {"Transform A", "Transform B", "DrawSpectrumAB", "AccumulateCapturedSpectra", "SamplePass both",
          "VoltmeterBoth", "ShowStatsB", "ShowStatsA", "PrepareScopeB", "DrawScopeA", "Counter A",
          "ShowRealTimeValues", "LevelStep"}},
        {3,
         {"SamplePass both", "VoltmeterBoth", "ShowStatsA", "ShowStatsB", "Transform B", "Transform A",
          "DrawSpectrumPair", "AccumulateCapturedSpectra", "PrepareScopeB", "DrawScopeA", "Counter A",
          "ShowRealTimeValues", "LevelStep"}},
        {4,
         {"SamplePass both", "VoltmeterBoth", "ShowStatsA", "ShowStatsB", "Transform A", "Transform B",
          "DrawSpectrumPair", "AccumulateCapturedSpectra", "PrepareScopeB", "DrawScopeA", "Counter A",
          "ShowRealTimeValues", "LevelStep"}},
        {5,
         {"SamplePass both", "VoltmeterBoth", "ShowStatsA", "ShowStatsB", "DrawScopeXY", "Transform A", "Transform B",
          "DrawSpectrumAB", "AccumulateCapturedSpectra", "Counter A", "ShowRealTimeValues", "LevelStep"}},
        {6, singleA},
        {7, singleA},
        {8, singleA},
        {9,
         {"Transform B", "Transform A inverse", "DrawSpectrumA", "AccumulateCapturedSpectrum", "DrawScopeA",
          "SamplePass A", "VoltmeterLeft", "ShowStatsA", "Counter A", "ShowRealTimeValues", "LevelStep"}},
        // Engine B through slot A and channel A's displays.
        {10,
         {"Transform A", "Transform B inverse", "DrawSpectrumB", "AccumulateCapturedSpectrum", "DrawScopeA",
          "SamplePass A", "VoltmeterLeft", "ShowStatsA", "Counter B", "ShowRealTimeValues", "LevelStep"}},
        {11, {"LevelStep"}},
        {-1, {"LevelStep"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.mode), c.steps) << "mode " << c.mode;
}

// LoadedChannelMode takes precedence over ChannelMode while it holds a mode, and -1 leaves
// ChannelMode in charge. Run(2) with 0 loaded therefore gives "SamplePass A" and no "Transform B",
// and the same call with -1 transforms B once.
TEST_F(BlockPass, ABlockRunsTheSequenceOfTheModeItWasLoadedIn)
{
    // The window switched to "A and B" after the capture thread had loaded
    // the block for "A": engine B holds nothing of this block.
    Form1->LoadedChannelMode = 0;
    const Steps steps = Run(2);
    // Run sets only ChannelMode, so the loaded mode is put back by hand before the next pass.
    Form1->LoadedChannelMode = -1;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Transform B"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "SamplePass A"), 1);
    // The next block is loaded in the new mode.
    const Steps next = Run(2);
    EXPECT_EQ(std::count(next.begin(), next.end(), "Transform B"), 1);
}

// Runs the same input once in sequence and once with the parallel switch on, and asks for spectra
// that agree bit for bit. A tolerance would hide a transform that read its partner's data at the
// wrong moment.
TEST_F(BlockPass, ChannelsTransformedSideBySideGiveTheSpectraOfOneAfterTheOther)
{
    // "A and B" as loaded, and "A and B" with engine A left in "A cross B"
    // (the window switched after the load): there A's transform reads B's
    // spectrum as loaded, before B's own transform, so the two must run one
    // after the other.
    Fft* a = Form1->EngineA;
    Fft* b = Form1->EngineB;
    // The switch is not part of the window, so it would outlive this test; its old value is kept
    // and restored at the end.
    const bool parallel = work_pair::Parallel();
    auto bits = [](const Fft* e) {
        // Takes the 10 value bytes of each 80-bit long double, 20 per bin for the real and
        // imaginary parts. The padding that fills up its storage has no defined content and would
        // make equal spectra look different.
        std::vector<unsigned char> out(std::size_t(e->FftSize) * 20);
        for (std::int32_t k = 0; k < e->FftSize; ++k) {
            std::memcpy(out.data() + std::size_t(k) * 20, &e->Spectrum[k].re, 10);
            std::memcpy(out.data() + std::size_t(k) * 20 + 10, &e->Spectrum[k].im, 10);
        }
        return out;
    };
    // 0 leaves engine A independent of B; 9 makes it read its partner, the case in which the order
    // of the two transforms matters.
    for (const int crossA : {0, 9}) {
        a->CrossMode = crossA;
        a->Partner = b;
        Form1->LoadedChannelMode = 2;
        std::vector<std::vector<unsigned char>> spectraA, spectraB;
        for (const bool side : {false, true}) {
            work_pair::SetParallel(side);
            // Both engines are loaded again before each run, as the second would otherwise start
            // from what the first left behind. The channels differ in size, frequency and phase,
            // so mixing them up changes the result.
            for (std::int32_t i = 0; i < a->FftSize; ++i) {
                a->PutSample(i, 3000 * std::sin(0.05L * i) + (i % 3));
                b->PutSample(i, 2000 * std::cos(0.11L * i) - (i % 5));
            }
            const Steps steps = Run(2);
            // Makes sure that the pass really covered both channels; if B were not transformed,
            // the comparison below would say nothing about running side by side.
            ASSERT_EQ(std::count(steps.begin(), steps.end(), "Transform B"), 1);
            spectraA.push_back(bits(a));
            spectraB.push_back(bits(b));
        }
        // Index 0 is the run in sequence, index 1 the one side by side.
        EXPECT_EQ(spectraA[0], spectraA[1]) << crossA;
        EXPECT_EQ(spectraB[0], spectraB[1]) << crossA;
    }
    a->CrossMode = 0;
    Form1->LoadedChannelMode = -1;
    work_pair::SetParallel(parallel);
}

// The cross modes keep their transforms with FFT off because their scope trace is the correlation,
// which comes out of the inverse transform.
TEST_F(BlockPass, WithoutFftOnlyTheCrossModesTransform)
{
    for (int mode = 0; mode <= 10; ++mode) {
        const Steps steps = Run(mode, false);
        int transforms = 0, spectra = 0;
        for (const std::string& s : steps) {
            transforms += s.rfind("Transform", 0) == 0;
            // The shorter prefix matches both AccumulateCapturedSpectrum and
            // AccumulateCapturedSpectra. The whole condition adds 0 or 1 per step, so a cross mode
            // reaches 2: one drawing and one accumulation.
            spectra += s.rfind("DrawSpectrum", 0) == 0 || s.rfind("AccumulateCaptured", 0) == 0;
        }
        const bool cross = mode == 9 || mode == 10;
        EXPECT_EQ(transforms, cross ? 2 : 0) << "mode " << mode;
        EXPECT_EQ(spectra, cross ? 2 : 0) << "mode " << mode;
    }
}

// A stopped scope draws its last block again on a resize and on a change
// of scale or offset: the picture is the one the block's own pass drew, in
// every channel mode (the cross modes show the correlation, in "B cross A"
// engine B's, through channel A's trace alone).
TEST_F(BlockPass, AStoppedScopeRedrawsThePictureTheBlocksPassDrew)
{
    Fft* a = Form1->EngineA;
    Fft* b = Form1->EngineB;
    // With no capture thread nothing can replace the block between the live picture and the
    // redraw.
    ASSERT_EQ(Form1->CaptureThread, nullptr);
    // Returns a deep copy, so that later painting on the canvas cannot change a picture already
    // taken. No target gives a null image.
    auto picture = [] {
        const QImage* shown = Form1->ScopeBox->Canvas()->Target();
        return shown ? shown->copy() : QImage();
    };
    for (int mode = 0; mode <= 10; ++mode) {
        // The mode picked as a person picks it.
        Form1->Channels->SetItemIndex(mode);
        Form1->ChannelsChange(Form1->Channels);
        // Two sines of different periods and sizes, so that every trace
        // differs from the others.
        for (std::int32_t i = 0; i < Form1->BufferPoints; ++i) {
            // Both amplitudes stay inside the 32-bit range, which ends at about 2.147e9, so the
            // rounded values convert without overflow.
            const std::int32_t va = std::int32_t(std::lround(9e8 * std::sin(0.031 * i)));
            const std::int32_t vb = std::int32_t(std::lround(5e8 * std::sin(0.113 * i + 1)));
            a->IntBlock[i] = va;
            b->IntBlock[i] = vb;
            // The block length and the transform size are separate values; the check keeps
            // PutSample within the transform's input when the block is longer.
            if (i < a->FftSize) {
                a->PutSample(i, va);
                b->PutSample(i, vb);
            }
        }
        Run(mode, false);
        const QImage live = picture();
        // Two null images compare equal, so without this the test could pass with nothing drawn.
        ASSERT_FALSE(live.isNull()) << "mode " << mode;
        TCanvas* canvas = Form1->ScopeBox->Canvas();
        // Wipes the picture with a plain colour, so a RedrawScope that drew nothing would be
        // noticed. The check that follows proves that the wipe took effect.
        canvas->Brush()->SetColor(TColor(0x0A0B0C));
        canvas->FillRect(Rect(0, 0, Form1->ScopeBox->Width(), Form1->ScopeBox->Height()));
        ASSERT_NE(picture(), live) << "mode " << mode;
        Form1->RedrawScope();
        EXPECT_TRUE(picture() == live) << "mode " << mode;
    }
    Form1->Channels->SetItemIndex(2);
    Form1->ChannelsChange(Form1->Channels);
}

// FFT is off throughout, as the readings come from the sample pass. Constant blocks allow exact
// comparison: 1000 in A gives TRMS and mean 1000, -500 in B gives TRMS 500 and mean -500. The
// two-channel call thus reads 500, 1000, -500, 1000.
TEST_F(BlockPass, VoltmeterReadsThisBlocksStatistics)
{
    struct Reading {
        std::string op;
        std::vector<extended> values;
    };
    std::vector<Reading> readings;
    OpenInstruments();
    VoltMeter->OnReading = [&](const char* op, const std::vector<extended>& values) {
        const std::string name = op;
        readings.push_back({name == "ShowLeft" ? "left" : name == "ShowRight" ? "right" : "both", values});
    };
    struct Case {
        int mode;
        Reading expected;  // TRMS and mean, B before A in the two-channel call
    };
    const std::vector<Case> cases = {
        {0, {"left", {1000, 1000}}},
        {1, {"right", {500, -500}}},
        {2, {"both", {500, 1000, -500, 1000}}},
        {5, {"both", {500, 1000, -500, 1000}}},
    };
    for (const Case& c : cases) {
        FillBlock(Form1->EngineA, 1000);
        FillBlock(Form1->EngineB, -500);
        readings.clear();
        Run(c.mode, false);
        // Exactly one reading per pass; the assertion also guards the access to element 0 below.
        ASSERT_EQ(readings.size(), 1u) << "mode " << c.mode;
        EXPECT_EQ(readings[0].op, c.expected.op) << "mode " << c.mode;
        EXPECT_EQ(readings[0].values, c.expected.values) << "mode " << c.mode;
    }

    // "Hold" freezes the readings; a closed voltmeter is not fed at all.
    readings.clear();
    // The blocks are still passed through, but no reading is reported, and LeftReading keeps the
    // 1000 of the last pass that fed it.
    VoltMeter->Hold->SetChecked(true);
    Run(2, false);
    EXPECT_TRUE(readings.empty());
    EXPECT_EQ(VoltMeter->LeftReading.Trms, 1000);
    delete VoltMeter;
    ASSERT_EQ(VoltMeter, nullptr);
    // With the pointer null, every mode from 0 to 10 has to get through its pass without a
    // voltmeter.
    for (int mode = 0; mode <= 10; ++mode)
        Run(mode, false);
    EXPECT_TRUE(readings.empty());
}

// The counter runs before the level step, so the level it receives is still that of the block
// before. Where it comes from depends on the mode: modes 0, 2, 4 and 9 take bar A (555), mode 1
// bar B (333), and modes 3 and 10 the stored maximum of A (777).
TEST_F(BlockPass, CounterGetsThePreviousBlocksLevel)
{
    std::vector<std::pair<Fft*, std::int32_t>> calls;
    OpenInstruments();
    PeakFreq->OnProcessBlock = [&](Fft* e, std::int32_t level) { calls.emplace_back(e, level); };
    struct Case {
        int mode;
        bool flag;  // the counter window is shown
        bool box;   // the "Freq. meter" box
        bool called;
        bool engineB;
        std::int32_t level;
    };
    // Before each pass: bar A stands at 555, the previous block's maximum of A
    // is 777, bar B at 333.
    const std::vector<Case> cases = {
        {0, true, false, true, false, 555},  {0, false, true, false, false, 0},
        {1, true, false, true, true, 333},   {2, true, false, true, false, 555},
        {3, false, true, true, false, 777},  {3, true, false, false, false, 0},
        {4, false, true, true, false, 555},  {9, false, true, true, false, 555},
        {10, false, true, true, true, 777},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the level step at the end of a pass overwrites the bars
        // and HighestIntA.
        Form1->SlotLevelBar(0)->SetPosition(555);
        Form1->SlotLevelBar(1)->SetPosition(333);
        Form1->HighestIntA = 777;
        // The box's handler shows the window; the flag is set after it.
        Form1->CheckBox4->SetChecked(c.box);
        Form1->FreqMeterShown = c.flag;
        calls.clear();
        Run(c.mode, false);
        // Checked with ASSERT because calls[0] is read next.
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u) << "mode " << c.mode;
        if (!c.called)
            continue;
        EXPECT_EQ(calls[0].first, c.engineB ? Form1->EngineB : Form1->EngineA) << "mode " << c.mode;
        EXPECT_EQ(calls[0].second, c.level) << "mode " << c.mode;
    }
}

// The meter's step comes first when it measures, so step 0 is enough to tell whether it did. Three
// passes bring the count from 3 to 0, and the meter already measures in the pass that reaches 0,
// not in the one after.
TEST_F(BlockPass, ImpedanceMeterMeasuresInModeTwoOnceItsSkipCountRunsOut)
{
    RecordInstruments();
    Impedance1->Running = true;
    ZrlcData.SettleCount = 3;
    EXPECT_EQ(Run(2)[0], "Transform A");
    EXPECT_EQ(Run(2)[0], "Transform A");
    const Steps third = Run(2);
    // Seven steps reach just past ImpedanceProcess, which shows its place: after both spectra are
    // drawn and accumulated, before the sample pass.
    const Steps head(third.begin(), third.begin() + 7);
    EXPECT_EQ(head, (Steps{"ImpedancePrepare", "Transform A", "Transform B", "DrawSpectrumAB",
                           "AccumulateCapturedSpectra", "ImpedanceProcess", "SamplePass both"}));
    EXPECT_EQ(ZrlcData.SettleCount, 0);

    // Other modes never feed the meter; a stopped meter is not fed either.
    EXPECT_EQ(Run(0)[0], "Transform A");
    // The count is already 0 here, so only the stopped meter can explain the missing step.
    Impedance1->Running = false;
    EXPECT_EQ(Run(2)[0], "Transform A");
}

// The three numbers in a capture step are the first sample and the two levels. Only rule 2 passes
// the real levels on; rules 0 and 1 pass 0 for both.
TEST_F(BlockPass, ScopeCaptureStartRules)
{
    // No sample lies under `below`, so sample 0 already crosses it; `above` is a level that the
    // blocks used here never reach.
    const std::int32_t below = std::numeric_limits<std::int32_t>::min();
    const std::int32_t above = std::numeric_limits<std::int32_t>::max();

    // "after crossing trigger threshold", mode "A and B": a block where only
    // A crosses waits; then the earlier of the two crossings; then whole blocks.
    StartScopeCapture(1);
    // A crosses at sample 10 while B stays at 0, so two-channel mode waits. Once B crosses at 4,
    // the capture starts at the smaller index, 4. The next pass is already triggered and starts at
    // 0.
    StepBlock(Form1->EngineA, 0, 100, 10);
    FillBlock(Form1->EngineB, 0);
    EXPECT_TRUE(CaptureSteps(RunWithLevels(2, 50, 50)).empty());
    StepBlock(Form1->EngineB, 0, 100, 4);
    EXPECT_EQ(CaptureSteps(RunWithLevels(2, 50, 50)), Steps{"CaptureScopeStep(4, 0, 0)"});
    EXPECT_EQ(CaptureSteps(RunWithLevels(2, 50, 50)), Steps{"CaptureScopeStep(0, 0, 0)"});

    // "only samples > trigger threshold" passes the levels on, and keeps
    // waiting for a crossing at every block.
    StartScopeCapture(2);
    StepBlock(Form1->EngineA, 0, 100, 20);
    // Level 50 is first reached at sample 20. Level 7 of B is passed along although mode 0
    // measures only A. With level 200 nothing crosses, and the earlier trigger does not carry
    // over.
    EXPECT_EQ(CaptureSteps(RunWithLevels(0, 50, 7)), Steps{"CaptureScopeStep(20, 50, 7)"});
    EXPECT_TRUE(CaptureSteps(RunWithLevels(0, 200, 7)).empty());

    // "B cross A" measures engine B through slot A, so its crossing starts
    // the capture.
    StartScopeCapture(2);
    // The lowest possible level is given to slot A, so the capture starts at sample 0 and the same
    // level appears as the second argument.
    EXPECT_EQ(CaptureSteps(RunWithLevels(10, below, 0)),
              Steps{"CaptureScopeStep(0, " + std::to_string(below) + ", 0)"});

    // "with no threshold" appends every block from its start.
    StartScopeCapture(0);
    EXPECT_EQ(CaptureSteps(RunWithLevels(1, above, above)), Steps{"CaptureScopeStep(0, 0, 0)"});

    // More than three passes without an appended block.
    StartScopeCapture(2);
    for (int pass = 1; pass <= 4; ++pass) {
        // Reset before each pass, so the check sees only what this pass wrote: the text survives
        // passes 1 to 3 and changes in the fourth.
        Form1->ScopeCaptureText = "Capturing...";
        RunWithLevels(0, above, above);
        EXPECT_EQ(Form1->ScopeCaptureText, pass <= 3 ? "Capturing..." : "Waiting for samples...") << pass;
    }
    EXPECT_EQ(WScope->Caption(), "Waiting for samples...");
}

// A capture waiting for its trigger appends no blocks, so the end has to be noticed in a pass that
// captures nothing. The controls are first put in the state of a running capture, so the checks on
// them fail unless the pass resets them.
TEST_F(BlockPass, StopWhileWaitingForTheTriggerEndsTheCapture)
{
    for (int rule : {1, 2}) {
        StartScopeCapture(rule);
        Setting->UpDown5->SetPosition(2);
        Form1->PreTriggerRecording = false;
        Form1->CaptureRingPosition = 3;
        Form1->Button12->SetEnabled(false);
        Form1->Button12->SetCaption("Stop");
        Setting->Button14->SetCaption("Stop capture scope");
        Setting->ProgressBar4->SetVisible(true);
        Form1->ScopeCaptureDrawing = true;
        // What the stop controls do: one short of the samples captured.
        Form1->ScopeCaptureProgress = 10;
        // Progress 10 against a target of 9 is past the end, which finishes the capture without a
        // crossing.
        Form1->ScopeCaptureSamples = 9;
        const Steps steps = RunWithLevels(0, 0, 0);
        EXPECT_TRUE(CaptureSteps(steps).empty()) << rule;
        EXPECT_FALSE(Form1->ScopeCaptureRunning);
        EXPECT_FALSE(Form1->ScopeCaptureDrawing);
        EXPECT_TRUE(Form1->Button12->Enabled());
        EXPECT_EQ(Form1->Button12->Caption(), "Capture Scope");
        EXPECT_EQ(WScope->Button2->Caption(), "Capture Scope");
        EXPECT_EQ(Setting->Button14->Caption(), "Start capture scope");
        EXPECT_FALSE(Setting->ProgressBar4->Visible());
        EXPECT_TRUE(Setting->Button14->Enabled());
        // The pre-trigger ring is armed again, except under rule 2.
        EXPECT_EQ(Form1->PreTriggerRecording, rule == 1) << rule;
        // -1 stands before the first row, so the next recorded block goes into row 0.
        EXPECT_EQ(Form1->CaptureRingPosition, -1);
    }
}

// Modes 0 and 1 clear only their own channel's text, modes 2, 9 and 10 both. Both texts are filled
// before each pass, so an untouched one can be told from a cleared one.
TEST_F(BlockPass, IdleThdReadoutClearsTheTextsTheModeNames)
{
    struct Case {
        int mode;
        bool clearsA, clearsB;
    };
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}, Case{9, true, true},
                          Case{10, true, true}}) {
        Form1->ThdTextA = "a";
        Form1->ThdTextB = "b";
        Run(c.mode, false);
        EXPECT_EQ(Form1->ThdTextA, c.clearsA ? "" : "a") << "mode " << c.mode;
        EXPECT_EQ(Form1->ThdTextB, c.clearsB ? "" : "b") << "mode " << c.mode;
    }
}

// The text is the level against full scale: 20*log10(1000/65535) is -36.33 and 20*log10(500/65535)
// is -42.35. The extremes start from 0, so a block of 1000 has a lowest value of 0 and one of -500
// a highest of 0; the bar shows highest minus lowest.
TEST_F(BlockPass, BlockLevelsGiveTheReadoutAndTheBar)
{
    struct Case {
        std::int32_t value;
        const char* text;
        int bar;
        extended highest, lowest;
    };
    Form1->SetFullScale(65535, 0);
    for (const Case& c : {Case{1000, "-36.33dB", 1000, 1000, 0}, Case{0, "-inf dB", 0, 0, 0},
                          Case{-500, "-42.35dB", 500, 0, -500}}) {
        FillBlock(Form1->EngineA, c.value);
        std::int32_t iA = -1, iB = -1;
        // SamplePass adds to these sums, so a test that calls it directly has to clear them
        // itself.
        Form1->StatisticsSumA = Form1->StatisticsSquaresA = Form1->StatisticsCountA = 0;
        Form1->SamplePass(Form1->EngineA, nullptr, 0, 0, iA, iB);
        EXPECT_EQ(Form1->HighestA, c.highest) << c.value;
        EXPECT_EQ(Form1->LowestA, c.lowest) << c.value;
        EXPECT_EQ(Form1->StatisticsSumA / Form1->StatisticsCountA, c.value);
        EXPECT_EQ(std::sqrt(Form1->StatisticsSquaresA / Form1->StatisticsCountA), std::abs(c.value));
        EXPECT_EQ(iB, -1);
        // Copies the extremes into their integer counterparts before clearing them, which is why
        // HighestIntA still holds the block's value when HighestA is 0.
        Form1->LevelStep();
        EXPECT_EQ(Form1->CUL->Caption(), c.text) << c.value;
        EXPECT_EQ(Form1->ProgressBar1->Hint(), c.text) << c.value;
        EXPECT_EQ(Form1->ProgressBar1->Position(), c.bar) << c.value;
        EXPECT_EQ(Form1->HighestIntA, static_cast<std::int32_t>(c.highest));
        EXPECT_EQ(Form1->LowestIntA, static_cast<std::int32_t>(c.lowest));
        // Extremes are cleared after the level step while "Infinite avg" is off.
        EXPECT_EQ(Form1->HighestA, 0);
        EXPECT_EQ(Form1->LowestA, 0);
        // Slot B had no samples.
        EXPECT_EQ(Form1->CUR->Caption(), "-inf dB");
        EXPECT_EQ(Form1->ProgressBar2->Position(), 0);
    }
}

// The extremes include 0, so the blocks of 100, -40 and 10 in A add 100, 0 and 10 to the high sum
// and 0, -40 and 0 to the low sum. The RMS sum of A is 100 + 40 + 10. The third block counts
// although B had no samples in it.
TEST_F(BlockPass, CalibrationSumsRunOnlyWhileTheCalibrationTimerDoes)
{
    Form1->CalHighestSumA = Form1->CalHighestSumB = Form1->CalLowestSumA = Form1->CalLowestSumB = 0;
    Form1->CalRmsSumA = Form1->CalRmsSumB = 0;
    Form1->CalBlockCount = 0;
    // One block without the rest of a pass: fresh sums, the sample pass over both engines, then
    // the level step that feeds the calibration sums.
    auto block = [](std::int32_t a, std::int32_t b) {
        FillBlock(Form1->EngineA, a);
        FillBlock(Form1->EngineB, b);
        Form1->StatisticsSumA = Form1->StatisticsSquaresA = Form1->StatisticsCountA = 0;
        Form1->StatisticsSumB = Form1->StatisticsSquaresB = Form1->StatisticsCountB = 0;
        std::int32_t iA = -1, iB = -1;
        Form1->SamplePass(Form1->EngineA, Form1->EngineB, 0, 0, iA, iB);
        Form1->LevelStep();
    };
    block(100, -300);  // no calibration measurement runs
    EXPECT_EQ(Form1->CalBlockCount, 0);
    EXPECT_EQ(Form1->CalHighestSumA, 0);

    // It is the timer's enabled state that switches the summing on; the test does not wait for a
    // tick.
    Setting->Timer1->SetEnabled(true);
    block(100, -300);
    block(-40, 20);
    // Slot B had no samples in this block: its RMS sum is left alone.
    FillBlock(Form1->EngineA, 10);
    // A count of 0 marks the slot as empty. There is no mean square to form, so B's sum stays at
    // 300 + 20.
    Form1->StatisticsCountB = 0;
    Form1->HighestB = Form1->LowestB = 0;
    std::int32_t iA = -1, iB = -1;
    Form1->StatisticsSumA = Form1->StatisticsSquaresA = Form1->StatisticsCountA = 0;
    Form1->SamplePass(Form1->EngineA, nullptr, 0, 0, iA, iB);
    Form1->LevelStep();
    Setting->Timer1->SetEnabled(false);

    EXPECT_EQ(Form1->CalBlockCount, 3);
    EXPECT_EQ(Form1->CalHighestSumA, 100 + 0 + 10);
    EXPECT_EQ(Form1->CalLowestSumA, 0 - 40 + 0);
    EXPECT_EQ(Form1->CalHighestSumB, 0 + 20 + 0);
    EXPECT_EQ(Form1->CalLowestSumB, -300 + 0 + 0);
    EXPECT_EQ(Form1->CalRmsSumA, 100 + 40 + 10);
    EXPECT_EQ(Form1->CalRmsSumB, 300 + 20);
}

// ReadoutsDue holds back the texts, the hint and the ShowStatsA step, but not the bar, since the
// counter takes its level from there.
TEST_F(BlockPass, ABlockBetweenShownOnesReachesTheBarsReadersButLeavesTheReadoutsAlone)
{
    Form1->SetFullScale(65535, 0);
    Form1->ValuesShownA = true;
    FillBlock(Form1->EngineA, 1000);
    Run(0, false);
    ASSERT_EQ(Form1->CUL->Caption(), "-36.33dB");
    ASSERT_EQ(Form1->ProgressBar1->Position(), 1000);
    const String mean = Form1->Mv->Caption();

    // Not due: the counter still gets this block's level from the bar.
    OpenInstruments();
    std::vector<std::int32_t> levels;
    PeakFreq->OnProcessBlock = [&levels](Fft*, std::int32_t level) { levels.push_back(level); };
    Form1->FreqMeterShown = true;
    Form1->ReadoutsDue = false;
    FillBlock(Form1->EngineA, -500);
    const Steps notDue = Run(0, false);
    EXPECT_EQ(std::count(notDue.begin(), notDue.end(), "ShowStatsA"), 0);
    EXPECT_EQ(Form1->ProgressBar1->Position(), 500);
    EXPECT_EQ(Form1->CUL->Caption(), "-36.33dB");
    EXPECT_EQ(Form1->ProgressBar1->Hint(), "-36.33dB");
    EXPECT_EQ(Form1->Mv->Caption(), mean);
    Run(0, false);
    // The first pass that is not due gets 1000 from the bar of the shown block, and the second
    // gets the 500 that the first left there. A bar that was held back as well would give 1000
    // twice.
    EXPECT_EQ(levels, (std::vector<std::int32_t>{1000, 500}));

    // The block still holds -500, so the readouts change only because they are due again.
    Form1->ReadoutsDue = true;
    Run(0, false);
    EXPECT_EQ(Form1->CUL->Caption(), "-42.35dB");
    EXPECT_NE(Form1->Mv->Caption(), mean);
    Form1->FreqMeterShown = false;
}

// With the box checked neither the sums nor the extremes are cleared between blocks. For N samples
// per block the sum is 300N - 100N = 200N, and the bar spans both blocks: 300 - (-100) = 400.
TEST_F(BlockPass, InfiniteAverageKeepsSumsAndExtremesAcrossBlocks)
{
    Form1->InfiniteL->SetChecked(true);
    Form1->HighestA = Form1->LowestA = 0;
    Form1->StatisticsSumA = Form1->StatisticsSquaresA = Form1->StatisticsCountA = 0;
    FillBlock(Form1->EngineA, 300);
    Run(0, false);
    FillBlock(Form1->EngineA, -100);
    Run(0, false);
    EXPECT_EQ(Form1->StatisticsCountA, 2 * Form1->BufferPoints);
    EXPECT_EQ(Form1->StatisticsSumA, 200 * Form1->BufferPoints);
    EXPECT_EQ(Form1->ProgressBar1->Position(), 400);
    Form1->InfiniteL->SetChecked(false);
    // With the box off the sums start again within this pass, so the count is back to one block.
    Run(0, false);
    EXPECT_EQ(Form1->StatisticsCountA, Form1->BufferPoints);
}

// The comparison includes equality: level 10 is met at sample 30, where the 10s begin, and level
// -10 at sample 0. Level 11 is never reached and leaves the index at -1.
TEST_F(BlockPass, TriggerIndexIsTheFirstSampleAtTheLevel)
{
    struct Case {
        std::int32_t level;
        std::int32_t index;
    };
    StepBlock(Form1->EngineB, -10, 10, 30);
    for (const Case& c : {Case{10, 30}, Case{-10, 0}, Case{11, -1}, Case{0, 30}}) {
        std::int32_t iA = -1, iB = -1;
        // A null engine is skipped, and its index keeps the value that the caller gave it.
        Form1->SamplePass(nullptr, Form1->EngineB, 0, c.level, iA, iB);
        EXPECT_EQ(iB, c.index) << c.level;
        EXPECT_EQ(iA, -1);
    }
}

// The position moves on before a row is written, so starting from -1 fills rows 0, 1, 2 and then
// wraps to 0.
TEST_F(BlockPass, PreTriggerRowsCycleThroughTheCount)
{
    Form1->PreTriggerBuffers = 3;
    Form1->PreTriggerRecording = true;
    Form1->CaptureRingPosition = -1;
    std::vector<std::int32_t> rows;
    for (int pass = 0; pass < 5; ++pass) {
        FillBlock(Form1->EngineA, pass + 1);
        FillBlock(Form1->EngineB, -(pass + 1));
        std::int32_t iA = -1, iB = -1;
        Form1->SamplePass(Form1->EngineA, Form1->EngineB, 0, 0, iA, iB);
        rows.push_back(Form1->CaptureRingPosition);
        // The last sample of A's row and the first of B's are checked, with opposite signs, so a
        // short copy or swapped channels would show.
        EXPECT_EQ(Form1->CaptureRingA[Form1->CaptureRingPosition][Form1->BufferPoints - 1], pass + 1);
        EXPECT_EQ(Form1->CaptureRingB[Form1->CaptureRingPosition][0], -(pass + 1));
    }
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 1, 2, 0, 1}));

    // A stored count beyond the ring never writes past its rows.
    Form1->PreTriggerBuffers = 9;
    // Twelve passes are more than the stored count of 9, so the position goes through a full
    // cycle.
    for (int pass = 0; pass < 12; ++pass) {
        std::int32_t iA = -1, iB = -1;
        Form1->SamplePass(Form1->EngineA, nullptr, 0, 0, iA, iB);
        EXPECT_LT(Form1->CaptureRingPosition, CaptureRingRows);
    }
}

TEST_F(BlockPass, ScopeUncertaintyGetsTheFirstSlotsSamplesInItsUnit)
{
    // The fixture deletes this task in TearDown, ahead of the window.
    Form1->ScopeUncertaintyTask = new TaskAUC(true);
    Form1->PercentPerUnit = 0.5L;
    Form1->VoltsPerUnit = 0.25L;
    struct Case {
        int mode;
        const char* unit;
        bool fed;
        extended value;
    };
    for (const Case& c : {Case{2, "%fs", true, 500}, Case{2, "V", true, 250}, Case{2, "Vpp", false, 0},
                          Case{1, "%fs", true, -5}}) {
        FillBlock(Form1->EngineA, 1000);
        FillBlock(Form1->EngineB, -10);
        Form1->ScopeUnitText = c.unit;
        const TAuncertainty* w = Form1->ScopeUncertaintyTask->Window;
        // The window keeps its values from case to case, so only the growth is compared, and
        // `before` is also the index of the first new value.
        const std::int64_t before = w->Count;
        Run(c.mode, false);
        ASSERT_EQ(w->Count - before, c.fed ? Form1->BufferPoints : 0) << c.unit;
        if (c.fed) {
            EXPECT_EQ(w->StoredValue(before), c.value) << c.unit;
            EXPECT_EQ(w->StoredValue(w->Count - 1), c.value) << c.unit;
        }
    }
}

// The separators are first set the other way round, so the pass has to write them itself. Readouts
// such as "-36.33dB" depend on the point.
TEST_F(BlockPass, PassLowersTheWatchdogAndSetsSeparators)
{
    SetDecimalSeparator(',');
    SetThousandSeparator('.');
    Form1->BlockArrived();
    Run(0);
    EXPECT_EQ(Form1->BlockCounter(), 0);
    EXPECT_EQ(DecimalSeparator(), '.');
    EXPECT_EQ(ThousandSeparator(), ',');
}

// Nothing but the flag changes between the passes, so the pass itself must choose the boxes. Going
// back to false shows that the choice is made again and not just once.
TEST_F(BlockPass, ViewsFollowTheWindowMode)
{
    Form1->Floating = true;
    Run(0, false);
    EXPECT_EQ(Form1->ScopeBox, WScope->Panel1);
    EXPECT_EQ(Form1->SpectrumBox, WSpectrum->Panel2);
    EXPECT_EQ(Form1->SpectrumCursorLabel, WSpectrum->Label54);
    Form1->Floating = false;
    Run(0, false);
    EXPECT_EQ(Form1->ScopeBox, Form1->Panel1);
    EXPECT_EQ(Form1->SpectrumBox, Form1->Panel3);
    EXPECT_EQ(Form1->SpectrumCursorLabel, Form1->Label54);
}

// A full scale of 0 has no inverse, so the inverse reference and the engines' full scale fall back
// to 1. With 65535 both follow the value.
TEST_F(BlockPass, FullScaleSetsReferencesAndBarRanges)
{
    Form1->SetFullScale(0, 0);
    EXPECT_EQ(Form1->ZeroDbReference, 0);
    EXPECT_EQ(Form1->InvZeroDbReference, 1.0L);
    EXPECT_EQ(Form1->EngineA->FullScale, 1.0L);
    EXPECT_EQ(Form1->EngineB->ReferenceDb, 0.0L);

    Form1->SetFullScale(65535, 0);
    EXPECT_EQ(Setting->Edit2->Text(), "65535.000");
    EXPECT_EQ(Form1->InvZeroDbReference, 1.0L / 65535);
    EXPECT_EQ(Form1->EngineB->FullScale, 65535.0L);
    // The bars count in quantization levels, and those in the scope window must have the same
    // range as the ones in the main window.
    const int levels = static_cast<int>(QuantizationLevels);
    for (TProgressBar* bar : {Form1->ProgressBar1, Form1->ProgressBar2, Form1->THDLevelSignal, WScope->ProgressBar1,
                              WScope->ProgressBar2})
        EXPECT_EQ(bar->Max(), levels) << bar->Name();
}

}  // namespace
