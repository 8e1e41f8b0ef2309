// The detached scope and spectrum windows: their forwarders, closing into
// hiding, the spectrum's offset and undo buttons, the autoscale and the
// band statistics of the transfer views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "CaptureFixture.h"
#include "engine/Fft.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "vcl/SysUtils.h"
#include "viewers/SCview.h"

namespace {

class DetachedWindows : public CaptureFixture {
protected:
    // Fills the averaged spectrum of an engine: bin k holds value(k).
    template <class F>
    static void Fill(Fft* e, F value)
    {
        for (int k = 0; k <= e->HalfSize; ++k)
            e->AverageSum[k] = value(k) / e->InverseAverages;
    }
};

TEST_F(DetachedWindows, ClosingAWindowHidesItAndUnticksItsBox)
{
    Form1->Button13Click(nullptr);
    ASSERT_TRUE(Form1->Floating);
    struct Row {
        TForm* window;
        TCheckBox* box;
    };
    for (const Row& r : {Row{WScope, Setting->CheckBox10}, Row{WSpectrum, Setting->CheckBox11}}) {
        r.box->SetChecked(true);
        ASSERT_TRUE(r.window->Visible()) << r.window->Name();
        r.window->Close();
        EXPECT_FALSE(r.window->Visible()) << r.window->Name();
        EXPECT_FALSE(r.box->Checked()) << r.window->Name();
        // Not destroyed: the box brings the same window back.
        ASSERT_NE(WScope, nullptr);
        ASSERT_NE(WSpectrum, nullptr);
        r.box->SetChecked(true);
        EXPECT_TRUE(r.window->Visible()) << r.window->Name();
    }
    // "Close" in the pop-up menu does the same.
    WScope->Close1->Click();
    EXPECT_FALSE(WScope->Visible());
    EXPECT_FALSE(Setting->CheckBox10->Checked());
}

TEST_F(DetachedWindows, SpectrumOffsetKeepsTheTopWithinItsLimits)
{
    WSpectrum->CheckBox2->SetChecked(true);  // "LogY"
    EXPECT_TRUE(Form1->CheckBox7->Checked());
    WSpectrum->UpDown2->SetMin(-100000);
    WSpectrum->UpDown2->SetMax(100000);
    const double floor = Form1->DbTopMinimum;
    const struct {
        int position;
        double top;
    } cases[] = {{1000, 400}, {400, 400}, {-20, -20}, {-100000, floor}};
    for (const auto& c : cases) {
        WSpectrum->UpDown2->SetPosition(c.position);
        WSpectrum->UpDown2Click(WSpectrum->UpDown2, btNext);
        EXPECT_DOUBLE_EQ(Form1->DbTop, c.top) << c.position;
        EXPECT_EQ(WSpectrum->Label3->Caption(), IntToStr(c.position));
    }
}

TEST_F(DetachedWindows, UndoAfterAutoReturnsTheSavedScale)
{
    Form1->CheckBox7->SetChecked(true);
    Form1->DbPixelScale = 2.0L;
    Form1->DbTop = -12;
    // A spectrum with a 20 dB line makes the autoscale move the scale.
    Fill(Form1->EngineA, [](int k) { return k == 40 ? 10000.0L : 1000.0L; });
    Form1->Button15Click(Form1->Button15);
    EXPECT_FALSE(WSpectrum->AutoscaleBusy);
    EXPECT_NE(double(Form1->DbPixelScale), 2.0);
    WSpectrum->SpeedButton2Click(WSpectrum->SpeedButton2);
    EXPECT_EQ(Form1->TrackBar2->Position(), 20);
    EXPECT_DOUBLE_EQ(double(Form1->DbPixelScale), 2.0);
    EXPECT_DOUBLE_EQ(Form1->DbTop, -12);
}

TEST_F(DetachedWindows, AutoscaleFitsTheHighestAndLowestLevelInDecibels)
{
    Form1->CheckBox7->SetChecked(true);
    Form1->XAxisMode = 1;
    Form1->CheckBox12->SetChecked(false);
    Form1->DbPixelScale = 3.0L;
    Fft* a = Form1->EngineA;
    // Every bin 20 dB below the one line: h - g = 20 dB.
    Fill(a, [](int k) { return k == 40 ? 10000.0L : 1000.0L; });
    WSpectrum->SpeedButton1Click(WSpectrum->SpeedButton1);
    const double h = double(a->LevelDb(40));
    EXPECT_NEAR(double(a->LevelDb(41)), h - 20, 1e-9);
    EXPECT_DOUBLE_EQ(Form1->DbTop, std::clamp(h, Form1->DbTopMinimum, 400.0));
    // The fitted scale, 20 dB over the height, goes through the zoom bar:
    // tenths of a pixel per dB within the bar's range.
    const int position = std::min(int(Form1->SpectrumBox->Height() / 20.0 * 10), Form1->TrackBar2->Max());
    EXPECT_EQ(Form1->TrackBar2->Position(), position);
    EXPECT_NEAR(double(Form1->DbPixelScale), position * 0.1, 1e-9);
    EXPECT_EQ(WSpectrum->UpDown2->Position(), std::trunc(Form1->DbTop));
    EXPECT_FALSE(WSpectrum->AutoscaleBusy);

    // A flat spectrum keeps the pixel scale and only moves the top.
    Form1->DbPixelScale = 3.0L;
    Fill(a, [](int) { return 500.0L; });
    WSpectrum->SpeedButton1Click(WSpectrum->SpeedButton1);
    EXPECT_DOUBLE_EQ(double(Form1->DbPixelScale), 3.0);
    EXPECT_NEAR(Form1->DbTop, double(a->LevelDb(7)), 1e-9);
}

TEST_F(DetachedWindows, LinearAutoscaleWithoutARangeLeavesTheScaleAlone)
{
    Form1->CheckBox7->SetChecked(false);
    Form1->XAxisMode = 1;
    Fill(Form1->EngineA, [](int k) { return k == 40 ? 10000.0L : 1000.0L; });
    const int position = Form1->TrackBar2->Position();
    const extended offset = Form1->PercentOffset;
    Form1->PercentRange = 0;
    WSpectrum->SpeedButton1Click(WSpectrum->SpeedButton1);
    EXPECT_EQ(Form1->TrackBar2->Position(), position);
    EXPECT_EQ(Form1->PercentOffset, offset);
    EXPECT_FALSE(WSpectrum->AutoscaleBusy);
}

// Two engines of 4096 points whose spectra the test writes.
class TransferStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto* e : {&a, &b}) {
            *e = std::make_unique<Fft>(4096, 48000, 4096, 0, 1, 0, 0.0f, 0.0f, nullptr);
            (*e)->SetFullScale(1000.0L, 0.0L);
            std::fill((*e)->AverageSum, (*e)->AverageSum + (*e)->HalfSize + 1, 0.0L);
        }
    }
    std::unique_ptr<Fft> a, b;
};

TEST_F(TransferStatistics, MeanFromBinOneAveragesTheBins1To2047)
{
    // A(i) = i, B(i) = 1: the terms are 20 log10(i); bins 0 and N/2 hold
    // sentinels that must not count.
    for (int i = 1; i < 2048; ++i) {
        a->AverageSum[i] = i;
        b->AverageSum[i] = 1;
    }
    a->AverageSum[0] = a->AverageSum[2048] = 1e30L;
    b->AverageSum[0] = b->AverageSum[2048] = 1;
    // 20 log10(2047!) / 2047, from the log-gamma function.
    const double expected = 57.55654212027184;
    EXPECT_NEAR(TWSpectrum::TransferMean(a.get(), b.get(), 1, 1, 1), expected, 1e-9);
    EXPECT_NEAR(TWSpectrum::TransferMean(a.get(), b.get(), 1, -1, 1), -expected, 1e-9);
    EXPECT_EQ(TWSpectrum::TransferMean(a.get(), b.get(), 2048, 1, 1), 0.0);
}

TEST_F(TransferStatistics, MinimumAndMaximumOverTheBinsFromTheStart)
{
    for (int i = 1; i < 2048; ++i) {
        a->AverageSum[i] = 1000;
        b->AverageSum[i] = 1000;
    }
    a->AverageSum[100] = 10000;  // +20 dB
    a->AverageSum[5] = 100;      // -20 dB, before the start below
    a->AverageSum[2048] = 1e30L; // N/2 is outside the range
    EXPECT_NEAR(TWSpectrum::TransferMaximum(a.get(), b.get(), 1, true, 1), 20.0, 1e-9);
    EXPECT_NEAR(TWSpectrum::TransferMinimum(a.get(), b.get(), 1, true, 1), -20.0, 1e-9);
    EXPECT_NEAR(TWSpectrum::TransferMinimum(a.get(), b.get(), 6, true, 1), 0.0, 1e-9);
    EXPECT_NEAR(TWSpectrum::TransferMinimum(a.get(), b.get(), 1, true, -1), -20.0, 1e-9);
    // Linear: averaged magnitudes times the window gain.
    EXPECT_NEAR(TWSpectrum::TransferMaximum(a.get(), b.get(), 1, false, 1), double(9000 * a->WindowGain), 1e-6);
    // An empty range.
    EXPECT_EQ(TWSpectrum::TransferMinimum(a.get(), b.get(), 2048, true, 1), 999.0);
    EXPECT_EQ(TWSpectrum::TransferMaximum(a.get(), b.get(), 2048, true, 1), -999.0);
}

TEST_F(DetachedWindows, ScopeWindowControlsForwardToTheMainWindow)
{
    WScope->UpDown2->SetPosition(16);
    WScope->UpDown2Click(WScope->UpDown2, btNext);
    EXPECT_EQ(Form1->ZOOML->Position(), 16);
    EXPECT_EQ(WScope->UpDown2->Hint(), "ZOOM x1..256 Current=16");
    WScope->CheckBox1->SetChecked(true);
    EXPECT_TRUE(Form1->DAchB->Checked());
    WScope->Button1Click(WScope->Button1);
    EXPECT_EQ(Setting->PageControl1->ActivePage(), Setting->TabSheet8);
    EXPECT_TRUE(Setting->Visible());
    WSpectrum->Button1Click(WSpectrum->Button1);
    EXPECT_EQ(Setting->PageControl1->ActivePage(), Setting->TabSheet7);
    WScope->akeScopescreenshot1Click(nullptr);
    EXPECT_EQ(LastScreenShot().kind, "Scope");
    EXPECT_EQ(LastScreenShot().panel, WScope->PanelScope);
    WScope->StayOnTop1Click(nullptr);
    EXPECT_EQ(WScope->FormStyle(), fsNormal);
    EXPECT_FALSE(WScope->StayOnTop1->Checked());
}

}  // namespace
