// The phase meter: bin phases and the level threshold, the two trace
// layouts with averaging, transfer signs and peak hold, the scales, the
// cursor readouts, the window state, and the whole road from the simulated
// source through the capture to the A-B readout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "forms/LayoutChecks.h"
#include "instruments/ScreenShot.h"
#include "instruments/WinPhase.h"
#include "mainwindow/CaptureFixture.h"
#include "mainwindow/PolyLine.h"
#include "settings/ConfigFile.h"
#include "settings/HelpRequest.h"
#include "vcl/SysUtils.h"
#include "viewers/SCview.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A bin of phase `degrees` and magnitude `magnitude` (as the averaged
// spectrum holds it).
void SetBin(Fft* e, int k, double degrees, double magnitude = 1000.0)
{
    e->Spectrum[k].re = magnitude * std::cos(degrees * Pi / 180);
    e->Spectrum[k].im = magnitude * std::sin(degrees * Pi / 180);
    e->AverageSum[k] = magnitude / e->InverseAverages;
}

void ClearBins(Fft* e)
{
    for (int k = 0; k <= e->HalfSize; ++k) {
        e->Spectrum[k] = {0, 0};
        e->AverageSum[k] = 0;
    }
}

// --- bin phases, without a window ------------------------------------------------

TEST(PhaseBin, ThresholdZeroBinAndRangeGiveZero)
{
    Fft e(16, 1600, 16, 0, 1, 0, 0.0f, 0.0f, nullptr);
    ClearBins(&e);
    e.ThresholdDb = -999;
    // (3, 4): atan2(4, 3) = 53.13010235415598 degrees (python math.atan2).
    e.Spectrum[3] = {3, 4};
    e.AverageSum[3] = 5 / e.InverseAverages;
    const extended level = e.LevelDb(3);
    struct Case {
        const char* name;
        int bin;
        extended threshold;
        double expected;
    };
    const Case cases[] = {
        {"above the threshold", 3, level - 1, 53.13010235415598},
        {"just above: the level one step over", 3, std::nextafter(level, extended(-1e9)), 53.13010235415598},
        {"level equal to the threshold", 3, level, 0.0},
        {"below", 3, level + 1, 0.0},
        {"bin 0", 0, -999, 0.0},
        {"beyond the averaged bins", 9, -999, 0.0},
        {"negative bin", -1, -999, 0.0},
    };
    for (const Case& c : cases) {
        e.ThresholdDb = c.threshold;
        EXPECT_NEAR(double(TWPhase::BinPhase(&e, c.bin)), c.expected, 1e-12) << c.name;
    }

    e.ThresholdDb = 0;
    // A zero magnitude skips the level test: the phase still shows.
    e.Spectrum[4] = {0, 2};
    e.AverageSum[4] = 0;
    EXPECT_NEAR(double(TWPhase::BinPhase(&e, 4)), 90.0, 1e-12);
    // A zero bin has no angle.
    e.Spectrum[5] = {0, 0};
    e.AverageSum[5] = 0;
    EXPECT_EQ(double(TWPhase::BinPhase(&e, 5)), 0.0);
    // The negative real axis reads +180, never -180.
    e.ThresholdDb = -999;
    e.Spectrum[6] = {-1, 0};
    e.AverageSum[6] = 1 / e.InverseAverages;
    EXPECT_NEAR(double(TWPhase::BinPhase(&e, 6)), 180.0, 1e-12);
    EXPECT_EQ(TWPhase::BinPhase(nullptr, 3), 0.0L);
}

TEST(PhasePlot, VisiblePointCount)
{
    struct Case {
        int n, b, p, width, expected;
    };
    const Case cases[] = {
        {2048, 4, 1, 676, 676},  // 512 + 164
        {2048, 1, 1, 400, 512},
        {256, 1, 2, 676, 256},
        {256, 1, 4, 676, 256},   // 128 + 164 = 292, capped at n
        {256, 1, 4, 400, 128},
        {100, 1, 5, 400, 100},   // 512 / 100 = 5: every bin
        {100, 1, 8, 400, 64},
        {0, 1, 1, 676, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWPhase::VisiblePointCount(c.n, c.b, c.p, c.width), c.expected)
            << c.n << " " << c.b << " " << c.p << " " << c.width;
}

TEST(PhasePlot, TracePaintsThePixelsOfTheFullPolyline)
{
    // Columns crowded as on a logarithmic axis, phases jumping anywhere,
    // runs of one, two and many points, repeated points, and traces that
    // end inside a crowded column.
    unsigned seed = 7;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % range);
    };
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 50 + next(400);
        TPolyLine trace(n);
        int x = -3;
        for (int i = 0; i < n; ++i) {
            if (next(4) == 0 || i < 5)
                x += 1 + next(2);
            trace.points[i] = TPoint{x, next(3) == 0 ? 40 : next(120) - 10};
        }
        const int last = n - 1 - next(3);
        TBitmap full, reduced;
        for (TBitmap* bitmap : {&full, &reduced}) {
            bitmap->SetSize(std::max(x + 4, 8), 100);
            bitmap->Canvas()->Brush()->SetColor(clBlack);
            bitmap->Canvas()->FillRect(Rect(0, 0, bitmap->Width(), 100));
        }
        trace.Draw(full.Canvas(), last, TPolyLine::ModeFull, clLime);
        EXPECT_EQ(TWPhase::DrawTrace(trace, reduced.Canvas(), last, clLime), last);
        int differences = 0;
        for (int py = 0; py < 100; ++py)
            for (int px = 0; px < full.Width(); ++px)
                differences += full.Canvas()->Pixels(px, py) != reduced.Canvas()->Pixels(px, py);
        EXPECT_EQ(differences, 0) << "trial " << trial;
    }
}

// --- the window with the main window around it ----------------------------------------

class Phase : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        w = WPhase;
        ASSERT_NE(w, nullptr);
        a = Form1->EngineA;
        b = Form1->EngineB;
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ClearBins(a);
        ClearBins(b);
        a->ThresholdDb = b->ThresholdDb = -999;
        Form1->SpectrumLowHz = 0;
        Form1->SpectrumHighHz = 20000;
        Form1->CheckBox12->SetChecked(false);
        Form1->Peak->SetChecked(false);
        w->CheckBox1->SetChecked(false);
        w->StartDegrees = 180;  // as showing the window gives it
        w->TrackBar15->SetPosition(0);
        Form1->XAxisMode = 1;
        Form1->XAxisZoom = 0;
        Form1->BinsPerColumn = Form1->ColumnsPerBin = 1;
        w->SetClientWidth(742);  // a 676-pixel plot
        w->SetClientHeight(360);
    }

    void TearDown() override
    {
        Form1->Capturing = false;
        CaptureFixture::TearDown();
    }

    // One block of the pass as the spectrum drawing hands it over.
    void Block(int mode, int sign = 0)
    {
        Form1->ChannelMode = mode;
        const bool two = mode == 2 || mode == 3 || mode == 4 || mode == 5;
        Fft* first = mode == 1 || mode == 10 ? b : a;
        w->ProcessBlock(first, two ? b : first, sign);
    }

    TWPhase* w = nullptr;
    Fft* a = nullptr;
    Fft* b = nullptr;
};

TEST_F(Phase, ConstructionBindsTheEnginesAndHidesTheWindow)
{
    EXPECT_EQ(w->BinCount, Form1->FftSize / 2);
    EXPECT_EQ(w->FftA, a);
    EXPECT_EQ(w->FftB, b);
    EXPECT_EQ(w->PhaseA.size(), std::size_t(w->BinCount) + 1);
    EXPECT_EQ(w->PhaseB.size(), std::size_t(w->BinCount) + 1);
    EXPECT_TRUE(PhaseData->Hidden);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->Panel1->Width(), 676);
    // The phase window's frequency list: "None", then bins 1 .. N/2.
    ASSERT_EQ(w->FreqList->Items()->Count(), w->BinCount + 1);
    EXPECT_EQ(w->FreqList->Items()->Strings(0), "None");
    EXPECT_EQ(w->FreqList->ItemIndex(), 0);
    EXPECT_FALSE(w->PhaseDiff->Visible());
}

TEST_F(Phase, LayoutKeepsEveryControlInsideItsParent)
{
    w->Show();
    for (const std::string& fault : layout_checks::OutsideParent(w))
        ADD_FAILURE() << fault;
    for (const std::string& fault : layout_checks::Overlaps(w, {{"Label4", "Input"}}))
        ADD_FAILURE() << fault;
    // The frequency strip starts at the plot's left edge and runs under the
    // degree strip; the degree strip is as high as the plot.
    EXPECT_EQ(w->Panel6->Left(), w->Panel7->Left());
    EXPECT_EQ(w->Panel3->Left(), 0);
    EXPECT_EQ(w->Panel5->Left(), w->Panel2->Width());
    EXPECT_EQ(w->PaintBox2->Width(), w->Panel1->Width() + 49);
    EXPECT_EQ(w->PaintBox3->Height(), w->Panel1->Height());
}

TEST_F(Phase, TransferSignsAreDifferencesNeverWrapped)
{
    const int k = 50;
    SetBin(a, k, -170);
    SetBin(b, k, 180);
    struct Case {
        int mode, sign;
        double expected;
    };
    const Case cases[] = {
        {3, +1, -350.0},  // A/B: A - B
        {4, -1, 350.0},   // B/A: B - A
        {2, 0, -170.0},   // A and B: the first trace is A
        {1, 0, 180.0},    // B alone
        {0, 0, -170.0},
    };
    for (const Case& c : cases) {
        Block(c.mode, c.sign);
        EXPECT_NEAR(w->TraceA->values[k], c.expected, 1e-9) << c.mode;
    }
    EXPECT_NEAR(w->TraceB->values[k], 180.0, 1e-9);
    // The transfer modes draw in the difference colour, "B" in channel B's.
    Block(4, -1);
    EXPECT_EQ(w->TraceColour, w->ColourDifference);
    Block(1);
    EXPECT_EQ(w->TraceColour, w->ColourB);
}

TEST_F(Phase, PerBinLayoutPlacesBinsOnTheLinearAxisAndDegreesOnRows)
{
    SetBin(a, 100, 90);
    Block(0);
    const int h = w->Panel1->Height();
    const int mid = (h - 1) >> 1;
    // Start 180, zoom 1: 0 degrees on the middle row, h / 360 pixels per degree.
    EXPECT_EQ(w->TraceA->points[100].y, mid - int(90 * (h / 360.0)));
    EXPECT_EQ(w->TraceA->points[7].y, mid);
    // Bin 100 of 10 Hz at 676 / 20000 pixels per Hz.
    const double binHz = double(a->SampleRate) / a->FftSize;
    EXPECT_EQ(w->TraceA->points[100].x, int(100 * binHz * 676 / 20000));
    // The automatic range (0 .. fs/2) ends at bin N/2 - 1.
    Form1->SpectrumHighHz = a->SampleRate / 2;
    Block(0);
    EXPECT_EQ(w->LastBin(a), w->BinCount - 1);
}

TEST_F(Phase, LogarithmicPlacementPutsBinZeroLeftOfThePlot)
{
    Form1->CheckBox12->SetChecked(true);
    Form1->SpectrumLowHz = 20;
    Block(0);
    EXPECT_EQ(w->TraceA->points[0].x, -400);
    // 1000 Hz at log10(1000 / 20) of a decade of 676 / log10(1000) pixels.
    const int k = int(1000 * a->FftSize / double(a->SampleRate));
    EXPECT_EQ(w->TraceA->points[k].x, int(std::log10(50.0) * (676 / std::log10(1000.0))));
    Form1->SpectrumLowHz = 0;
    Block(0);
    EXPECT_EQ(w->TraceA->points[0].x, 0);
}

TEST_F(Phase, LastBinIsCappedAtTheTraceOnly)
{
    // 8000 Hz, 16384 points, upper bound 3000 Hz: bin 6144, beyond
    // 8000 div 4 bins, within the trace.
    w->SetPoints(16384);
    Fft e(16384, 8000, 16384, 0, 1, 0, 0.0f, 0.0f, nullptr);
    ClearBins(&e);
    Form1->SpectrumHighHz = 3000;
    EXPECT_EQ(w->LastBin(&e), 6144);
    Form1->ChannelMode = 0;
    w->ProcessBlock(&e, &e, 0);
    EXPECT_NE(w->TraceA->points[6144].y, 99999);
    EXPECT_EQ(w->TraceA->points[6145].y, 99999);
    Form1->SpectrumHighHz = 100000;
    EXPECT_EQ(w->LastBin(&e), w->BinCount - 1);
}

TEST_F(Phase, GroupedLayoutTakesTheMeanOfEachGroup)
{
    Form1->XAxisMode = 2;
    Form1->XAxisZoom = 1;
    Form1->BinsPerColumn = 4;
    PhaseData->Xpos = 8;
    const double pa[] = {10, 20, 30, 60};
    const double pb[] = {0, 0, 0, -40};
    for (int j = 0; j < 4; ++j) {
        SetBin(a, 8 + j, pa[j]);
        SetBin(b, 8 + j, pb[j]);
    }
    Block(0);
    EXPECT_NEAR(w->TraceA->values[0], 30.0, 1e-9);
    EXPECT_EQ(w->TraceA->points[1].x, 1);
    Block(3, +1);
    EXPECT_NEAR(w->TraceA->values[0], 40.0, 1e-9);  // (10 + 20 + 30 + 100) / 4
    Block(4, -1);
    EXPECT_NEAR(w->TraceA->values[0], -40.0, 1e-9);
    Block(2);
    EXPECT_NEAR(w->TraceB->values[0], -10.0, 1e-9);
    PhaseData->Xpos = 0;
}

TEST_F(Phase, PeakHoldKeepsTheHighestPointOfEachTrace)
{
    const int k = 30;
    SetBin(a, k, 40);
    SetBin(b, k, -20);
    Block(2);
    Form1->Peak->SetChecked(true);
    SetBin(a, k, 10);
    SetBin(b, k, 30);
    Block(2);
    EXPECT_NEAR(w->TraceA->values[k], 40.0, 1e-9);  // held
    EXPECT_NEAR(w->TraceB->values[k], 30.0, 1e-9);  // higher: replaced
    Form1->Peak->SetChecked(false);
    Block(2);
    EXPECT_NEAR(w->TraceA->values[k], 10.0, 1e-9);
}

TEST_F(Phase, AveragingFillsToThePlainMeanThenWeighsExponentially)
{
    w->ComboBox1->SetItemIndex(2);  // "3"
    w->ComboBox1Change(w->ComboBox1);
    EXPECT_EQ(w->AverageCount, 3);
    EXPECT_EQ(PhaseData->Averaging, 2);
    const int k = 12;
    Form1->Capturing = true;
    const double blocks[] = {30, 60, 90, 120};
    for (double p : {blocks[0], blocks[1], blocks[2]}) {
        SetBin(a, k, p);
        SetBin(b, k, -p);
        Block(2);
    }
    EXPECT_EQ(w->AveragedBlocks, 3);
    EXPECT_NEAR(w->PhaseA[k], 60.0, 1e-9);
    EXPECT_NEAR(w->PhaseB[k], -60.0, 1e-9);
    SetBin(a, k, blocks[3]);
    SetBin(b, k, -blocks[3]);
    Block(2);
    EXPECT_NEAR(w->PhaseA[k], 120.0 / 3 + 60.0 * 2 / 3, 1e-9);
    // Stopped, redraws add nothing.
    Form1->Capturing = false;
    const double held = w->PhaseA[k];
    Block(2);
    Block(2);
    EXPECT_EQ(w->PhaseA[k], held);
    // "200": weight 0.995, and the average starts again.
    w->ComboBox1->SetItemIndex(15);
    w->ComboBox1Change(w->ComboBox1);
    EXPECT_EQ(w->AverageCount, 200);
    EXPECT_DOUBLE_EQ(w->AverageWeight, 0.995);
    EXPECT_EQ(w->AveragedBlocks, 0);
    EXPECT_EQ(w->PhaseA[k], 0.0);
    EXPECT_EQ(PhaseData->Averaging, 15);
}

TEST_F(Phase, ReadoutOfTheLastBinStaysInsideTheAverages)
{
    const int k = w->BinCount;  // the last entry of the list: bin N/2
    w->FreqList->SetItemIndex(k);
    w->FreqListChange(w->FreqList);
    ASSERT_TRUE(w->PhaseDiff->Visible());
    w->ComboBox1->SetItemIndex(1);
    w->ComboBox1Change(w->ComboBox1);
    w->PhaseA[k] = 12.5;
    w->PhaseB[k] = 2.5;
    w->ShowPhaseDifference();
    EXPECT_EQ(w->PhaseDiff->Caption(), "A-B = 10.0000 deg");
    // Without averaging the two engines' current bins.
    w->ComboBox1->SetItemIndex(0);
    w->ComboBox1Change(w->ComboBox1);
    SetBin(a, k, -45);
    SetBin(b, k, 45);
    w->ShowPhaseDifference();
    EXPECT_EQ(w->PhaseDiff->Caption(), "A-B = -90.0000 deg");
}

TEST_F(Phase, ReadoutFollowsTheListAndTheChannelModes)
{
    w->FreqList->SetItemIndex(3);
    w->FreqListChange(w->FreqList);
    EXPECT_TRUE(w->PhaseDiff->Visible());
    // Channel modes: the readout needs the engines' own phases.
    for (int mode = 0; mode <= 10; ++mode) {
        const bool shown = mode == 0 || mode == 1 || mode == 2 || mode == 5;
        w->ApplyChannelMode(6);  // "A + B" first: disabled and hidden
        EXPECT_FALSE(w->PhaseDiff->Visible());
        EXPECT_FALSE(w->FreqList->Enabled());
        w->ApplyChannelMode(mode);
        EXPECT_EQ(w->PhaseDiff->Visible(), shown) << mode;
        EXPECT_EQ(w->FreqList->Enabled(), shown) << mode;
        EXPECT_EQ(w->PhaseDiff->Enabled(), shown) << mode;
    }
    w->FreqList->SetItemIndex(0);
    w->FreqListChange(w->FreqList);
    EXPECT_FALSE(w->PhaseDiff->Visible());
    w->EnableReadout();
    EXPECT_FALSE(w->PhaseDiff->Visible());
}

TEST_F(Phase, LinearLabelsShortenAndLengthenAgainstTheLastLabel)
{
    struct Case {
        bool reset;
        float f;
        const char* expected;
    };
    const Case cases[] = {
        {true, 4712, "4.7k"}, {false, 4735, "4.73k"}, {false, 4790, "4.79k"},
        {true, 4735, "4.7k"},  // a new scale starts from an empty memory
        {false, 47, "40"},     {false, 473, "470"},   {false, 7, "7"},
        {false, 123456789.0f, "Over!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->FormatFrequencyLabel(c.reset, c.f), c.expected) << c.f;
    Form1->FULLvalue->SetChecked(true);
    EXPECT_EQ(w->FormatFrequencyLabel(true, 4735), "4735.0");
    Form1->FULLvalue->SetChecked(false);
    Form1->XAxisMode = 3;
    EXPECT_EQ(w->FormatFrequencyLabel(true, 4735), "4735");
}

TEST_F(Phase, LogStripLabelsTheDecadesWhereTheyFall)
{
    w->CheckBox1->SetChecked(true);
    w->DrawFrequencyScale();
    // 0 .. 20000 Hz on 676 pixels: 157.17 pixels per decade, 1k at 471.51.
    TCanvas* c = w->PaintBox2->Canvas();
    c->Font()->SetHeight(10);
    c->Font()->SetStyle(TFontStyles() << fsBold);
    auto centreOf = [&](const char* text) {
        for (const auto& label : w->FrequencyLabels)
            if (label.text == text)
                return label.x + c->TextWidth(text) / 2;
        return -1000;
    };
    EXPECT_NEAR(centreOf("1k"), 471.5, 1.0);
    EXPECT_NEAR(centreOf("10"), 157.2, 1.0);
    EXPECT_NEAR(centreOf("10k"), 628.7, 1.0);
    EXPECT_EQ(centreOf("100k"), -1000);
    for (const auto& label : w->FrequencyLabels)
        for (const char* ninth : {"9", "90", "900", "9k", "90k"})
            EXPECT_NE(label.text, ninth);
}

TEST_F(Phase, UndefinedLogAxisFallsBackToTheLinearRule)
{
    // A lower bound above the upper one: no logarithmic axis exists.
    Form1->CheckBox12->SetChecked(true);
    w->CheckBox1->SetChecked(true);
    Form1->SpectrumLowHz = 5000;
    Form1->SpectrumHighHz = 3000;
    Block(0);
    EXPECT_EQ(w->PixelsPerDecade, 0.0);
    EXPECT_EQ(w->TraceA->points[300].x, int((3000 - 5000) * (676.0 / (3000 - 5000))));
    w->DrawFrequencyScale();
    EXPECT_TRUE(w->FrequencyLabels.empty());
    w->SetLogScale();
    EXPECT_EQ(w->PixelsPerDecade, 0.0);
    // An upper bound of at most 1 Hz counts as 2 Hz, a lower one below 1 Hz as 1 Hz.
    Form1->SpectrumLowHz = -5;
    Form1->SpectrumHighHz = 1;
    w->SetLogScale();
    EXPECT_DOUBLE_EQ(w->InvLowerFrequency, 1.0);
    EXPECT_DOUBLE_EQ(w->PixelsPerDecade, w->PlotWidth / std::log10(2.0));
}

TEST_F(Phase, OctavesWithoutBandsDrawNoLabelsAndTheCursorSaysErr1)
{
    Form1->XAxisMode = 7;
    Form1->CheckBox12->SetChecked(true);
    const int saved = Setting->BandCount;
    Setting->BandCount = 0;
    w->DrawFrequencyScale();
    EXPECT_TRUE(w->FrequencyLabels.empty());
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 100, 50);
    EXPECT_EQ(w->CornerText, "err1");
    // More bands than plot columns: the same.
    Setting->BandCount = 2000;
    w->DrawFrequencyScale();
    EXPECT_TRUE(w->FrequencyLabels.empty());
    w->CornerText.clear();
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 100, 50);
    EXPECT_EQ(w->CornerText, "err1");
    Setting->BandCount = saved;
}

TEST_F(Phase, ZoomedCursorNamesItsBinsOrSaysOutOfRange)
{
    Form1->XAxisMode = 2;
    Form1->XAxisZoom = 1;
    const int width = w->Panel1->Width();
    // A press at the plot's width is taken, one pixel further is not.
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, width + 1, 10);
    EXPECT_FALSE(w->CursorActive);
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 100, 10);
    EXPECT_TRUE(w->CursorActive);
    EXPECT_EQ(w->CornerText, "1000.00 Hz");  // bin 100 of 10 Hz
    Form1->BinsPerColumn = 2;
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 100, 10);
    EXPECT_EQ(w->CornerText, "2000.00..2020.00 Hz");
    Form1->BinsPerColumn = 1;
    w->TrackBar15->SetMax(w->BinCount);
    w->TrackBar15->SetPosition(w->BinCount - 100);
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 100, 10);
    EXPECT_EQ(w->CornerText, "20480.00 Hz");  // bin N/2 is in range
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 101, 10);
    EXPECT_EQ(w->CornerText, "Out of Range");
    EXPECT_EQ(w->CursorFrequencyText, "20480.00 Hz");
    // Without the left button the cursor ends and the label hides.
    w->Panel1MouseMove(w->Panel1, TShiftState(), 50, 10);
    EXPECT_FALSE(w->CursorActive);
    EXPECT_FALSE(w->ALL->Visible());
    w->TrackBar15->SetPosition(0);
}

TEST_F(Phase, ColumnListingStopsAfter31Lines)
{
    // A 20-pixel plot over 0 .. 20000 Hz: 100 bins of 10 Hz per column. The
    // window allows no such width: the degree strip takes the rest.
    w->Panel4->SetWidth(w->Panel4->Width() + w->Panel1->Width() - 20);
    ASSERT_EQ(w->Panel1->Width(), 20);
    for (int k = 1; k < 1000; ++k)
        SetBin(a, k, 0.1 * k - 50);
    Block(0);
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, 5, 10);
    Block(0);
    const String text = w->ALL->Caption();
    std::vector<String> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != String::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    // 31 lines, then "....".
    ASSERT_EQ(lines.size(), 32u) << text;
    EXPECT_EQ(lines.back(), "....");
    // The highest frequency of the column first: the cursor's own bin.
    const int k = w->PointIndexAt(5);
    ASSERT_GT(k, 31);
    EXPECT_EQ(lines[0], FloatToStrF(w->CursorFrequency, ffFixed, 15, 2) + "Hz  " +
                            FloatToStrF(0.1 * k - 50, ffFixed, 15, 2) + " Deg");
}

TEST_F(Phase, SingleLineReadoutUsesThePointUnderTheCursor)
{
    // 0 .. 500 Hz on 676 pixels: more than a pixel per Hz, one line per
    // readout. Four pixels per bin (a small transform) must not move the
    // readout off the bin the frequency text names.
    Form1->SpectrumHighHz = 500;
    Form1->ColumnsPerBin = 4;
    SetBin(a, 20, 45);
    SetBin(b, 20, -30);
    SetBin(a, 5, 10);
    SetBin(b, 5, 10);
    Block(2);
    const int x = w->TraceA->points[20].x;
    ASSERT_EQ(x, int(200 * (676 / 500.0)));
    w->Panel1MouseDown(w->Panel1, mbLeft, TShiftState::ssLeft, x, 10);
    EXPECT_EQ(w->CursorFrequencyText, "200.00 Hz");
    Block(2);
    EXPECT_EQ(w->ALL->Caption(), "200.00 Hz L=45.00 R=-30.00 R-L = -75.00 Deg");
    Block(0);
    EXPECT_EQ(w->ALL->Caption(), "200.00 Hz 45.00 Degree");
}

TEST_F(Phase, CursorBinIsTheLastOneDrawnAtOrLeftOfItsColumn)
{
    // The bin read at a column comes from the axis, not from the last
    // block's points; with a block drawn on that same axis the two agree on
    // every column, whether bins pile up on columns or spread out, on a
    // logarithmic axis from 0 Hz (bin 0 then stands right of the bins below
    // 1 Hz), and on a range that runs backwards.
    struct Case {
        double low, high;
        bool logarithmic;
    };
    const Case cases[] = {{0, 20000, false}, {0, 500, false},  {100, 300, false}, {0, 20000, true},
                          {20, 20000, true}, {0, 2.5, true},   {5000, 3000, false}};
    for (const Case& c : cases) {
        Form1->SpectrumLowHz = c.low;
        Form1->SpectrumHighHz = c.high;
        Form1->CheckBox12->SetChecked(c.logarithmic);
        Block(0);
        const int last = w->LastBin(a);
        ASSERT_GE(last, 0);
        for (int x = -2; x <= w->Panel1->Width() + 1; ++x) {
            int drawn = -1;
            for (int i = last; i >= 0 && drawn < 0; --i)
                if (w->TraceA->points[i].x <= x)
                    drawn = i;
            ASSERT_EQ(w->PointIndexAt(x), drawn) << c.low << ".." << c.high << (c.logarithmic ? " log" : "")
                                                 << " at column " << x;
        }
    }
    Form1->CheckBox12->SetChecked(false);
}

TEST_F(Phase, UnfilledPointsReadZeroBelowThePlot)
{
    ASSERT_EQ(w->TraceA->Value(w->BinCount - 1), 0.0);
    EXPECT_GT(w->TraceA->Point(w->BinCount - 1).y, w->Panel1->Height());
    // Outside the trace: -999.
    EXPECT_EQ(w->TraceA->Value(w->BinCount), -999.0);
}

TEST_F(Phase, ResetSetsZoomOneAndStart180)
{
    w->UpDown1->SetPosition(4);
    w->UpDown1Click(w->UpDown1, btNext);
    w->UpDown2->SetPosition(90);
    w->UpDown2Click(w->UpDown2, btNext);
    EXPECT_EQ(w->YZoom, 4);
    EXPECT_EQ(PhaseData->YZoom, 4);
    EXPECT_EQ(w->StartDegrees, 90.0);
    w->Button2Click(w->Button2);
    EXPECT_EQ(w->YZoom, 1);
    EXPECT_EQ(w->StartDegrees, 180.0);
    EXPECT_EQ(PhaseData->YZoom, 1);
    EXPECT_EQ(PhaseData->Start, 180);
    EXPECT_EQ(w->Label2->Caption(), "1");
    EXPECT_EQ(w->Label3->Caption(), "180");
    EXPECT_DOUBLE_EQ(w->PixelsPerDegree, w->Panel1->Height() / 360.0);
}

TEST_F(Phase, ClosingUnticksBothPhaseBoxesWithoutShowingAgain)
{
    PhaseData->YZoom = 4;
    Setting->CheckBox14->SetChecked(true);
    ASSERT_TRUE(w->Visible());
    EXPECT_FALSE(PhaseData->Hidden);
    EXPECT_TRUE(Form1->CheckBox14->Checked());
    // The saved zoom is in effect as soon as the window shows.
    EXPECT_EQ(w->YZoom, 4);
    EXPECT_EQ(w->UpDown1->Position(), 4);
    w->SetBounds(40, 50, 600, 380);
    w->Close();
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(PhaseData->Hidden);
    EXPECT_FALSE(Setting->CheckBox14->Checked());
    EXPECT_FALSE(Form1->CheckBox14->Checked());
    EXPECT_EQ(Setting->PhaseClosing, 0);
    EXPECT_EQ(PhaseData->PhaseLeft, 40);
    EXPECT_EQ(PhaseData->PhaseTop, 50);
    EXPECT_EQ(PhaseData->PhaseWidth, 600);
    EXPECT_EQ(PhaseData->PhaseHeight, 380);
    // Showing it again restores the rectangle.
    Setting->CheckBox14->SetChecked(true);
    EXPECT_EQ(w->Left(), 40);
    EXPECT_EQ(w->Width(), 600);
    Setting->CheckBox14->SetChecked(false);
}

TEST_F(Phase, PhaseSectionRoundTrips)
{
    const TPhaseData saved{31, 22, 333, 544, 0, true, 7, 3, 90, 12, true};
    *PhaseData = saved;
    Setting->TrackBar15->SetPosition(-55);
    Setting->CheckBox14->SetChecked(false);
    const String file = (folder_ / "phase.INI").string();
    SaveConfiguration(file);
    *PhaseData = TPhaseData{};
    Form1->LoadConfiguration(file);
    EXPECT_EQ(PhaseData->PhaseTop, saved.PhaseTop);
    EXPECT_EQ(PhaseData->PhaseLeft, saved.PhaseLeft);
    EXPECT_EQ(PhaseData->PhaseHeight, saved.PhaseHeight);
    EXPECT_EQ(PhaseData->PhaseWidth, saved.PhaseWidth);
    EXPECT_EQ(PhaseData->PhasePosition, 0);
    EXPECT_EQ(PhaseData->LogX, saved.LogX);
    EXPECT_EQ(PhaseData->Averaging, saved.Averaging);
    EXPECT_EQ(PhaseData->YZoom, saved.YZoom);
    EXPECT_EQ(PhaseData->Start, saved.Start);
    EXPECT_EQ(PhaseData->Xpos, saved.Xpos);
    EXPECT_EQ(Setting->TrackBar15->Position(), -55);
}

TEST_F(Phase, ScrollRangeFollowsThePlotWidth)
{
    Form1->XAxisZoom = 0;
    w->TrackBar15->SetMax(77);
    w->UpdateScrollRange();
    EXPECT_EQ(w->TrackBar15->Max(), 77);  // "Fit screen": nothing
    Form1->XAxisZoom = 1;
    w->TrackBar15->SetMax(5000);
    w->TrackBar15->SetPosition(2000);
    w->UpdateScrollRange();
    EXPECT_EQ(w->TrackBar15->Max(), w->BinCount - 676);
    EXPECT_EQ(w->TrackBar15->Position(), w->BinCount - 676);
    // More columns than bins: the bar stays at 0 and keeps its maximum.
    w->SetPoints(512);
    w->TrackBar15->SetPosition(0);
    w->UpdateScrollRange();
    EXPECT_EQ(w->TrackBar15->Position(), 0);
    EXPECT_EQ(w->TrackBar15->Max(), Form1->FftSize / 2 - 676);
}

TEST_F(Phase, MenuAndToolBarCommands)
{
    w->akeaPhasescreenshot1Click(w->akeaPhasescreenshot1);
    EXPECT_EQ(LastScreenShot().kind, "Phase");
    EXPECT_EQ(LastScreenShot().panel, w->Panel3);
    w->Help1Click(w->Help1);
    EXPECT_EQ(LastHelpFile(), "Help\\WinPhase.rtf");
    ScriptedDialogs().Clear();
    w->StayOnTop1Click(w->StayOnTop1);
    EXPECT_EQ(w->FormStyle(), fsNormal);
    w->PhaseThreshold->SetPosition(-60);
    EXPECT_EQ(Setting->TrackBar15->Position(), -60);
    EXPECT_EQ(a->ThresholdDb, -60.0L);
    EXPECT_EQ(b->ThresholdDb, -60.0L);
    EXPECT_EQ(w->PhaseThreshold->Hint(), "Threshold=-60 dB");
    // "LogX" drives the main window's and the settings window's boxes.
    w->CheckBox1->SetChecked(true);
    EXPECT_TRUE(Form1->CheckBox12->Checked());
    EXPECT_TRUE(Setting->CheckBox12->Checked());
    EXPECT_TRUE(PhaseData->LogX);
    Form1->CheckBox12->SetChecked(false);
    EXPECT_FALSE(w->CheckBox1->Checked());
}

TEST_F(Phase, OnFollowsAndDrivesTheCapture)
{
    Press();
    ASSERT_TRUE(Form1->Capturing);
    EXPECT_TRUE(w->On1->Checked());
    // The window shown while capture runs ticks "On" too.
    w->On1->SetChecked(false);
    Setting->CheckBox14->SetChecked(true);
    EXPECT_TRUE(w->On1->Checked());
    // A new capture set rebinds the meter to the new engines.
    EXPECT_EQ(w->FftA, Form1->EngineA);
    EXPECT_EQ(w->FftB, Form1->EngineB);
    w->On1Click(w->On1);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_FALSE(w->On1->Checked());
    w->On1Click(w->On1);
    EXPECT_TRUE(Form1->Capturing);
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_FALSE(w->On1->Checked());
    Setting->CheckBox14->SetChecked(false);
}

// --- the whole road: simulated source, capture, spectrum, A-B readout ------------------

class PhaseCapture : public CaptureFixture {};

TEST_F(PhaseCapture, SimulatedSinesReadTheirPhaseDifference)
{
    auto type = [](TEdit* edit, const char* text, void (TSetting::*enter)(TObject*, char&)) {
        edit->SetText(text);
        char key = 13;
        (Setting->*enter)(edit, key);
    };
    struct Case {
        const char* phaseB;
        const char* levelB;
        int averagingItem;  // 0 "1", 5 "10"
        const char* expected;
    };
    // A: sin at 1000 Hz reads -90 degrees; B leads it by its phase.
    const Case cases[] = {
        {"30", "50", 0, "A-B = -30.0000 deg"},     // A -90, B -60
        {"-150", "50", 0, "A-B = -210.0000 deg"},  // B -240 reads +120: not wrapped
        {"30", "50", 5, "A-B = -30.0000 deg"},
        {"-150", "50", 5, "A-B = -210.0000 deg"},
        {"30", "0", 0, "A-B = -90.0000 deg"},      // B silent reads 0
    };
    Setting->MonoStereo->SetItemIndex(1);
    Setting->ComboBox5->SetItemIndex(0);  // "None"
    type(Setting->Edit47, "50", &TSetting::Edit47KeyPress);
    type(Setting->Edit50, "1000", &TSetting::Edit50KeyPress);
    type(Setting->Edit51, "1000", &TSetting::Edit51KeyPress);
    type(Setting->DevMCL, "0", &TSetting::DevMCLKeyPress);
    type(Setting->DevMCR, "0", &TSetting::DevMCRKeyPress);
    Setting->MonteCarlo->SetChecked(true);
    Form1->ChannelMode = 2;  // "A and B"
    Form1->Xaxis->SetItemIndex(0);
    Setting->CheckBox14->SetChecked(true);
    ASSERT_TRUE(TWPhase::Shown());
    for (const Case& c : cases) {
        type(Setting->Edit49, c.phaseB, &TSetting::Edit49KeyPress);
        type(Setting->Edit48, c.levelB, &TSetting::Edit48KeyPress);
        Press();
        ASSERT_TRUE(Form1->Capturing);
        ASSERT_EQ(Form1->SamplingRate, 40960);
        ASSERT_EQ(Form1->FftSize, 4096);
        TWPhase* w = WPhase;
        w->ComboBox1->SetItemIndex(c.averagingItem);
        w->ComboBox1Change(w->ComboBox1);
        const int item = w->FreqList->Items()->IndexOf("1000.00");
        ASSERT_EQ(item, 100);
        w->FreqList->SetItemIndex(item);
        w->FreqListChange(w->FreqList);
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 14);
        ASSERT_TRUE(ServeUntil([] { return Blocks() >= 12; }));
        EXPECT_EQ(w->PhaseDiff->Caption(), c.expected) << c.phaseB << " " << c.levelB << " " << c.averagingItem;
        Press();
        ASSERT_FALSE(Form1->Capturing);
    }
    EXPECT_TRUE(Boxes().empty());
}

// Capture On at 65536 points and 44100 Hz, "Fit screen" on a linear axis of
// 0 .. 22050 Hz over 676 pixels: from the first block on, the frequency
// strip names at its left edge and at each tick (column 51 k - 1) the last
// bin drawn at or left of that column, column(k) = trunc(k * 44100 / 65536
// * 676 / 22050) = trunc(k * 169 / 8192), the last bin 32767. The texts
// (python, exact fractions): bin 48 at 32.3 Hz reads "30", bin 2472 at
// 1663.4 Hz "1.6k", and so on up to bin 32137 at 21625.4 Hz, "21.6k".
TEST_F(PhaseCapture, LinearStripNamesTheBinsOfTheFirstBlockAfterOn)
{
    Setting->ComboBox1->SetText("44100");
    Setting->ApplySamplingRate(Setting->ComboBox1);
    if (Setting->ComboBox3->Items()->IndexOf("65536") < 0)
        Setting->ComboBox3->Items()->Add("65536");
    Setting->ComboBox3->SetText("65536");
    Setting->ComboBox3Change(Setting->ComboBox3);
    Form1->CheckBox12->SetChecked(false);
    Form1->Xaxis->SetItemIndex(0);  // "Fit screen"
    Form1->XaxisClick(Form1->Xaxis);
    Setting->CheckBox14->SetChecked(true);
    ASSERT_TRUE(TWPhase::Shown());
    TWPhase* w = WPhase;
    w->SetClientWidth(742);  // a 676-pixel plot
    ASSERT_EQ(w->Panel1->Width(), 676);
    ASSERT_FALSE(w->CheckBox1->Checked());

    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_EQ(Form1->SamplingRate, 44100);
    ASSERT_EQ(Form1->FftSize, 65536);
    ASSERT_EQ(Form1->XAxisMode, 1);
    ASSERT_EQ(Form1->SpectrumLowHz, 0.0);
    ASSERT_EQ(Form1->SpectrumHighHz, 22050.0);
    CaptureBlocks(1);

    const std::vector<String> expected = {"30",    "1.6k",  "3.3k",  "4.9k",  "6.6k",  "8.3k",  "9.9k",
                                          "11.6k", "13.3k", "14.9k", "16.6k", "18.2k", "19.9k", "21.6k"};
    const int bins[] = {48, 2472, 4944, 7416, 9888, 12360, 14832, 17304, 19777, 22249, 24721, 27193, 29665, 32137};
    auto texts = [w] {
        std::vector<String> t;
        for (const auto& label : w->FrequencyLabels)
            t.push_back(label.text);
        return t;
    };
    // As the strip stands after the first block, and as it is painted again.
    EXPECT_EQ(texts(), expected);
    w->RedrawScales();
    EXPECT_EQ(texts(), expected);
    // Each label's bin is the last one the block drew at or left of its
    // column: the strip reads what the plot shows.
    ASSERT_EQ(w->BinCount, 32768);
    for (int i = 0; i < 14; ++i) {
        const int column = i == 0 ? 0 : 51 * i - 1;
        EXPECT_LE(w->TraceA->points[bins[i]].x, column) << expected[std::size_t(i)];
        EXPECT_GT(w->TraceA->points[bins[i] + 1].x, column) << expected[std::size_t(i)];
        EXPECT_EQ(w->PointIndexAt(column), bins[i]) << column;
    }
    // On the logarithmic axis from 0 Hz bin 0 stands at the left edge and
    // the bins below 1 Hz left of it: the bin read at each column is still
    // the last one drawn at or left of it.
    w->CheckBox1->SetChecked(true);
    ASSERT_TRUE(Form1->CheckBox12->Checked());
    CaptureBlocks(1);
    ASSERT_LT(w->TraceA->points[1].x, w->TraceA->points[0].x);
    for (int x = -1; x <= w->Panel1->Width(); ++x) {
        int drawn = -1;
        for (int i = 32767; i >= 0 && drawn < 0; --i)
            if (w->TraceA->points[i].x <= x)
                drawn = i;
        ASSERT_EQ(w->PointIndexAt(x), drawn) << "column " << x;
    }
    w->CheckBox1->SetChecked(false);
    Press();
    Setting->CheckBox14->SetChecked(false);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
