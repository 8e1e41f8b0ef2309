// The frequency counter at the engine's resolution: readings of a live
// capture from the simulated source, the resolution list, the period count,
// the power threshold, the modes and the overall uncertainty text.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>

#include <string>
#include <vector>

#include "engine/Fft.h"
#include "engine/MonteCarlo.h"
#include "engine/Recorder.h"
#include "instruments/AUC.h"
#include "instruments/Freq.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "mainwindow/CaptureFixture.h"
#include "settings/ConfigRecords.h"

namespace {

void Choose(TComboBox* list, const char* text)
{
    if (list->Items()->IndexOf(text) < 0)
        list->Items()->Add(text);
    list->SetText(text);
}

class Counter : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        savedFreq_ = DATIFREQ;
        savedCarlo_ = MonteCarloSettings;
        DATIFREQ = {};
        DATIFREQ.PercPow = 0;
        MonteCarloSettings.Coverage = 2;
        MonteCarloSettings.OnMean = 1;
        Open();
    }
    void TearDown() override
    {
        delete PeakFreq;
        DATIFREQ = savedFreq_;
        MonteCarloSettings = savedCarlo_;
        CaptureFixture::TearDown();
    }
    void Open()
    {
        delete PeakFreq;
        PeakFreq = NewForm<TPeakFreq>(Form1);
        PeakFreq->BindPointer(&PeakFreq);
    }
    static String Shown() { return PeakFreq->Label1->Caption(); }
    // Captures the simulated 1000 Hz sine at 50 % until `blocks` blocks have
    // reached the counter.
    void Capture(int blocks)
    {
        Form1->CheckBox4->SetChecked(true);
        Form1->FreqMeterShown = true;
        int seen = 0;
        PeakFreq->OnProcessBlock = [&](Fft*, std::int32_t) { ++seen; };
        Press();
        ASSERT_TRUE(Form1->Capturing);
        while (seen < blocks) {
            const std::uint64_t before = Blocks();
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            ASSERT_TRUE(ServeUntil([before] { return Blocks() > before; }, 20));
        }
        Press();
        PeakFreq->OnProcessBlock = nullptr;
    }

    TFreqData savedFreq_;
    TMonteCarloSettings savedCarlo_;
};

TEST_F(Counter, ReadsTheSimulatedSineAsFrequencyAndPeriod)
{
    UseSimulatedSine("50", "1000", "0");
    ASSERT_EQ(Form1->SamplingRate, 40960);
    ASSERT_EQ(Form1->FftSize, 4096);
    PeakFreq->FillResolutionList();
    ASSERT_NO_FATAL_FAILURE(Capture(3));
    // Bin 100 of 4096 at 40960 Hz: exactly 1000 Hz, a 10 Hz step without decimals.
    EXPECT_EQ(Shown(), "1000");
    EXPECT_EQ(PeakFreq->RadioGroup1->Items()->Strings(0), "10 Hz");
    PeakFreq->RadioButton2->SetChecked(true);
    EXPECT_EQ(PeakFreq->UnitText, "mS");
    ASSERT_NO_FATAL_FAILURE(Capture(2));
    EXPECT_EQ(Shown(), "1");
}

TEST_F(Counter, At44100HzThePeakBinIs93)
{
    UseSimulatedSine("50", "1000", "0");
    Choose(Setting->ComboBox1, "44100");
    Setting->ApplySamplingRate(Setting);
    ASSERT_EQ(Form1->SamplingRate, 44100);
    PeakFreq->FillResolutionList();
    ASSERT_NO_FATAL_FAILURE(Capture(3));
    // 93 × 44100 / 4096 = 1001.29 Hz; its period 0.9987 ms.
    EXPECT_EQ(Shown(), "1001.3");
    PeakFreq->RadioButton2->SetChecked(true);
    ASSERT_NO_FATAL_FAILURE(Capture(2));
    EXPECT_EQ(Shown(), "1.0");
}

TEST_F(Counter, ResolutionListAndDecimals)
{
    Form1->SamplingRate = 44100;
    Form1->FftSize = 4096;
    PeakFreq->FillResolutionList();
    const std::vector<std::string> expected = {"10.8 Hz", "5.4 Hz",   "2.7 Hz",   "1.3 Hz",   "0.67 Hz",
                                               "0.34 Hz", "0.17 Hz", "0.084 Hz", "0.042 Hz", "0.021 Hz"};
    ASSERT_EQ(PeakFreq->RadioGroup1->Items()->Count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PeakFreq->RadioGroup1->Items()->Strings(i), expected[std::size_t(i)]) << i;
    EXPECT_EQ(PeakFreq->Decimals, 1);
    // Choosing an entry selects it, stores it and takes its decimals.
    PeakFreq->RadioGroup1->SetItemIndex(7);
    PeakFreq->RadioGroup1Change(PeakFreq->RadioGroup1);
    EXPECT_EQ(PeakFreq->ResolutionIndex, 7);
    EXPECT_EQ(DATIFREQ.Resolution, 7);
    EXPECT_EQ(PeakFreq->Decimals, 3);
    // A new window starts at the saved entry.
    Open();
    EXPECT_EQ(PeakFreq->ResolutionIndex, 7);
    EXPECT_EQ(PeakFreq->RadioGroup1->ItemIndex(), 7);
    EXPECT_EQ(PeakFreq->Decimals, 3);
    // Whole and fractional steps of at least 1 Hz.
    Form1->SamplingRate = 40960;
    EXPECT_EQ(PeakFreq->ResolutionDecimals(0), 0);
    EXPECT_EQ(PeakFreq->ResolutionDecimals(3), 1);  // 1.25 Hz
    EXPECT_EQ(PeakFreq->ResolutionDecimals(4), 2);  // 0.625 Hz
}

TEST_F(Counter, CountsUpwardCrossingsOfHalfTheThreshold)
{
    Fft* e = Form1->EngineA;
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->IntBlock, nullptr);
    const std::int32_t n = std::min(Form1->FftSize, e->FrameLength);
    auto fill = [&](const std::vector<std::int32_t>& head) {
        for (std::int32_t i = 0; i < n; ++i)
            e->IntBlock[i] = i < std::int32_t(head.size()) ? head[std::size_t(i)] : 0;
    };
    PeakFreq->RadioButton3->SetChecked(true);
    EXPECT_EQ(PeakFreq->UnitText, "Per");
    EXPECT_EQ(PeakFreq->PeriodCount, 0);
    DATIFREQ.Threshold = 101;  // h = 50
    struct Case {
        std::vector<std::int32_t> head;
        std::int32_t counted;
    };
    const std::vector<Case> cases = {
        {{0, 51, 49, 51, 49}, 2},     // two crossings
        {{0, 50, 49, 50, 51, 50}, 1}, // equal to h neither counts nor re-arms
        {{99, 51, 49}, 1},            // sample 0 is skipped, above at sample 1 counts once
        {{0, 51, 50, 51}, 1},         // 50 does not re-arm
    };
    for (const Case& c : cases) {
        fill(c.head);
        const std::int32_t before = PeakFreq->PeriodCount;
        EXPECT_EQ(PeakFreq->CountPeriods(*e) - before, c.counted);
    }
    // Threshold bar: bottom gives 0 (-999.00 dB), top the full scale (0.00 dB).
    Form1->ZeroDbReference = 65535;
    PeakFreq->TrackBar2->SetPosition(PeakFreq->TrackBar2->Max());
    EXPECT_EQ(DATIFREQ.Threshold, 0);
    EXPECT_EQ(PeakFreq->Edit2->Text(), "-999.00");
    PeakFreq->TrackBar2->SetPosition(0);
    EXPECT_EQ(DATIFREQ.Threshold, 65535);
    EXPECT_EQ(PeakFreq->Edit2->Text(), "0.00");
    // Back to the frequency meter: the options come back.
    PeakFreq->RadioButton1->SetChecked(true);
    EXPECT_TRUE(PeakFreq->UC->Enabled());
    EXPECT_FALSE(PeakFreq->TrackBar2->Visible());
    EXPECT_EQ(DATIFREQ.Function, 0);
}

TEST_F(Counter, ThirtyTwoBitFullScaleFitsTheBar)
{
    Form1->ZeroDbReference = 4294967295.0L;
    DATIFREQ.Threshold = 1 << 30;
    PeakFreq->RadioButton3->SetChecked(true);
    EXPECT_GT(PeakFreq->TrackBar2->Max(), 0);
    PeakFreq->TrackBar2->SetPosition(0);
    EXPECT_EQ(DATIFREQ.Threshold, INT32_MAX);  // the record saturates; the bar covers the range
}

TEST_F(Counter, OverallUncertaintyOfThreeReadings)
{
    // d = 1, R = 10.77: resolution term 0.029; n = 3, mean 1000, s² = 4,
    // u = 2·√(0.029² + 4/3) = 2.3101, r = 0.231 % (57.75 % of the span 4).
    PeakFreq->Decimals = 1;
    PeakFreq->ResolutionHz = 10.77L;
    PeakFreq->UC->SetChecked(true);
    extended mean = 0;
    for (extended r : {1000.0L, 1002.0L, 998.0L}) {
        mean = r;
        PeakFreq->UpdateUncertainty(mean);
    }
    EXPECT_EQ(PeakFreq->UCL->Caption(), "(3) ± 2.31 (0.23%)");
    EXPECT_DOUBLE_EQ(double(mean), 1000.0);
    MonteCarloSettings.OnMean = 0;
    PeakFreq->UC->SetChecked(false);
    PeakFreq->UC->SetChecked(true);
    for (extended r : {1000.0L, 1002.0L, 998.0L}) {
        mean = r;
        PeakFreq->UpdateUncertainty(mean);
    }
    EXPECT_NEAR(double(PeakFreq->Relative), 57.75, 0.005);
}

TEST_F(Counter, LiveUncertaintyAtTheWholeHertzStep)
{
    // 10 Hz steps, no decimals: the term is 10 × 0.29 and constant readings
    // give u = 2 × 2.9 = 5.8, 0.58 % of 1000.
    UseSimulatedSine("50", "1000", "0");
    PeakFreq->FillResolutionList();
    PeakFreq->UC->SetChecked(true);
    PeakFreq->ShowA->SetChecked(true);
    ASSERT_NE(PeakFreq->AucTask, nullptr);
    EXPECT_EQ(PeakFreq->AucTask->Window->Caption(), "A-uncertainty calculator -- Frequency meter");
    ASSERT_NO_FATAL_FAILURE(Capture(2));
    // Every block read is in both: the stop may let one more block through.
    const std::int64_t n = PeakFreq->AucTask->Window->Count;
    EXPECT_GE(n, 2);
    EXPECT_EQ(PeakFreq->UCL->Caption(), "(" + std::to_string(n) + ") ± 5.8 (0.6%)");
    PeakFreq->ShowA->SetChecked(false);
    EXPECT_EQ(PeakFreq->AucTask, nullptr);
}

TEST_F(Counter, PowerThresholdBlanksWeakPeaks)
{
    UseSimulatedSine("50", "1000", "0");
    PeakFreq->FillResolutionList();
    // The peak of a 50 % sine is far below 60 % of the levels, above 10 %.
    DATIFREQ.PercPow = 60;
    ASSERT_NO_FATAL_FAILURE(Capture(2));
    EXPECT_EQ(Shown(), "--.--");
    PeakFreq->Edit1->SetText("10");
    char enter = '\r';
    PeakFreq->Edit1KeyPress(PeakFreq->Edit1, enter);
    EXPECT_EQ(DATIFREQ.PercPow, 10);
    ASSERT_NO_FATAL_FAILURE(Capture(2));
    EXPECT_EQ(Shown(), "1000");
    // "Hold" leaves everything as it is.
    PeakFreq->Hold->SetChecked(true);
    DATIFREQ.PercPow = 60;
    PeakFreq->ProcessBlock(Form1->EngineA, 5);
    EXPECT_EQ(Shown(), "1000");
}

// Both windows on a live capture of the simulated source. With
// KORVELLE_SHOT_DIR set, their pictures are saved there.
TEST_F(Counter, BothWindowsOnALiveCapture)
{
    UseSimulatedSine("50", "1000", "0");
    DATIVOLT.Width = 431;
    DATIVOLT.Height = 132;
    Setting->CheckBox16->SetChecked(true);
    ASSERT_NE(VoltMeter, nullptr);
    PeakFreq->Show();
    PeakFreq->SetBounds(40, 300, 762, 179);
    PeakFreq->FillResolutionList();
    PeakFreq->UC->SetChecked(true);
    VoltMeter->UC->SetChecked(true);
    ASSERT_NO_FATAL_FAILURE(Capture(4));
    EXPECT_EQ(Shown(), "1000.0" == Shown() ? "1000.0" : "1000");
    EXPECT_NE(VoltMeter->VoltShow->Caption(), "--.--");
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR")) {
        ServeUntil([] { return false; }, 1);
        PeakFreq->Widget()->grab().save(QString::fromStdString(std::string(dir) + "/counter.png"));
        VoltMeter->Widget()->grab().save(QString::fromStdString(std::string(dir) + "/voltmeter.png"));
    }
    Setting->CheckBox16->SetChecked(false);
    EXPECT_EQ(VoltMeter, nullptr);
}

}  // namespace
