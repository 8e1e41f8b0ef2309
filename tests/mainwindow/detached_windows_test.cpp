// The detached scope and spectrum windows: their forwarders, closing into
// hiding, the spectrum's offset and undo buttons, the autoscale and the
// band statistics of the transfer views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "CaptureFixture.h"
#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DetachedPlaces.h"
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

bool Overlap(const TWindowRect& a, const TWindowRect& b)
{
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

bool Inside(const TWindowRect& r, const TWorkArea& a)
{
    return r.Left >= a.Left && r.Top >= a.Top && r.Left + r.Width <= a.Left + a.Width &&
           r.Top + r.Height <= a.Top + a.Height;
}

TEST(DetachedPlaces, FirstPlacesPutTheWindowsSideBySideOrApartOnTheScreen)
{
    const TWindowRect scope{0, 0, 462, 282}, spectrum{0, 0, 561, 345};
    struct Case {
        const char* what;
        TWorkArea area;
        TWindowRect scope, spectrum;  // expected, worked out by hand
    };
    const Case cases[] = {
        // 462 + 8 + 561 = 1031 wide, centred: (1920 - 1031) / 2 = 444;
        // the taller one (345) centred: (1050 - 345) / 2 = 352.
        {"wide screen", {0, 0, 1920, 1050}, {444, 352, 462, 282}, {914, 352, 561, 345}},
        {"second screen's origin", {1920, 30, 1280, 994}, {2044, 354, 462, 282}, {2514, 354, 561, 345}},
        // Too narrow for both: left and right edges, a caption height apart
        // around the centred top (600 - 345) / 2 = 127.
        {"narrow screen", {0, 0, 800, 600}, {0, 111, 462, 282}, {239, 143, 561, 345}},
        // Smaller than a window: it shrinks to the screen and stays on it.
        {"tiny screen", {0, 0, 400, 300}, {0, 0, 400, 282}, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TDetachedFirstPlaces p = FirstDetachedPlaces(c.area, scope, spectrum);
        for (const auto& [got, want] : {std::pair{p.Scope, c.scope}, std::pair{p.Spectrum, c.spectrum}}) {
            EXPECT_EQ(got.Left, want.Left);
            EXPECT_EQ(got.Top, want.Top);
            EXPECT_EQ(got.Width, want.Width);
            EXPECT_EQ(got.Height, want.Height);
            EXPECT_TRUE(Inside(got, c.area));
        }
        if (c.area.Width >= 1031) {
            EXPECT_FALSE(Overlap(p.Scope, p.Spectrum));
        }
        // Never the same spot on a screen with room for a window: the
        // captions stay apart.
        if (c.area.Width >= 800) {
            EXPECT_FALSE(p.Scope.Left == p.Spectrum.Left && p.Scope.Top == p.Spectrum.Top);
        }
    }
}

TEST(DetachedPlaces, ASavedCornerWinsAndComesBackOntoAScreen)
{
    // What counts as saved: a designed placement, or any corner but 0, 0.
    EXPECT_FALSE(DetachedPlaceSaved({{0, 0, 462, 282}, poScreenCenter}));
    EXPECT_FALSE(DetachedPlaceSaved({{0, 0, 462, 282}, poDesktopCenter}));
    EXPECT_TRUE(DetachedPlaceSaved({{0, 0, 462, 282}, poDesigned}));
    EXPECT_TRUE(DetachedPlaceSaved({{31, 30, 462, 282}, poScreenCenter}));

    const std::vector<TWorkArea> screens = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        TWindowRect saved;
        int left, top;
    };
    const Case cases[] = {
        {"on the primary screen", {31, 30, 462, 282}, 31, 30},
        {"on the second screen", {2500, 400, 462, 282}, 2500, 400},
        {"hanging off the second screen's right edge", {2900, 400, 462, 282}, 3200 - 462, 400},
        {"off every screen, right", {9000, 400, 462, 282}, 1920 - 462, 400},
        {"off every screen, above", {100, -2000, 462, 282}, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TWindowRect r = FitOntoScreens(c.saved, c.saved, screens, 0, 0);
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Top, c.top);
        EXPECT_EQ(r.Width, 462);
        EXPECT_EQ(r.Height, 282);
    }
}

TEST_F(DetachedWindows, AConfigurationWithoutPlacesOpensThemApartAndASavedPlaceWins)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvelle-detached-places";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "places.INI").string();
    const TWorkArea screen = ScreenWorkArea();
    auto rect = [](const TForm* f) { return TWindowRect{f->Left(), f->Top(), f->Width(), f->Height()}; };

    // No keys for the detached windows: the defaults would put both on the
    // same spot.
    { std::ofstream(path, std::ios::binary) << "[Main]\nFloat=0\n"; }
    Form1->LoadConfiguration(path);
    const TDetachedFirstPlaces first =
        FirstDetachedPlaces(screen, {0, 0, 462, 282}, {0, 0, 561, 345});
    EXPECT_EQ(WScope->Left(), first.Scope.Left);
    EXPECT_EQ(WScope->Top(), first.Scope.Top);
    EXPECT_EQ(WSpectrum->Left(), first.Spectrum.Left);
    EXPECT_EQ(WSpectrum->Top(), first.Spectrum.Top);
    EXPECT_FALSE(WScope->Left() == WSpectrum->Left() && WScope->Top() == WSpectrum->Top());
    // Placed for good: showing does not centre them again.
    EXPECT_EQ(WScope->Position(), poDesigned);
    EXPECT_EQ(WSpectrum->Position(), poDesigned);

    // A saved place wins, even under the old "centre" mode; one off the
    // screen comes back onto it.
    {
        std::ofstream(path, std::ios::binary)
            << "[Main]\nFloat=1\nScopeTop=30\nScopeLeft=31\nScopePosition=4\nScopeHeight=282\n"
               "ScopeWidth=462\nSpectrumTop=40\nSpectrumLeft=41000\nSpectrumPosition=0\n"
               "SpectrumHeight=345\nSpectrumWidth=561\n";
    }
    Form1->LoadConfiguration(path);
    EXPECT_EQ(WScope->Left(), 31);
    EXPECT_EQ(WScope->Top(), 30);
    EXPECT_TRUE(Inside(rect(WSpectrum), screen));
    EXPECT_EQ(WSpectrum->Top(), 40);

    // Shown in floating mode, each opens where it was placed. (The loaded
    // "Float" is held inverted until the applier switches: 1 leaves the
    // window standard here.)
    ASSERT_FALSE(Form1->Floating);
    Form1->Button13Click(nullptr);
    ASSERT_TRUE(Form1->Floating);
    Setting->CheckBox10->SetChecked(true);
    Setting->CheckBox11->SetChecked(true);
    EXPECT_EQ(WScope->Left(), 31);
    EXPECT_EQ(WScope->Top(), 30);
    EXPECT_EQ(WSpectrum->Top(), 40);
    Setting->CheckBox10->SetChecked(false);
    Setting->CheckBox11->SetChecked(false);
    Form1->Button13Click(nullptr);
    std::filesystem::remove_all(folder);
}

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

// The zoom readout is not painted over by the display colours (a black
// readout with black digits), and its arrows set the zoom of the view the
// detached window draws, the readout showing the position.
TEST_F(DetachedWindows, ZoomReadoutShowsTheZoomItsArrowsSet)
{
    const TColor background = DisplayColors[dcBackground];
    Form1->Floating = true;
    DisplayColors[dcBackground] = clBlack;
    Form1->ApplyDisplayColors();
    EXPECT_NE(WSpectrum->Label2->Color(), clBlack);
    EXPECT_EQ(WSpectrum->Label54->Color(), clBlack);
    Form1->Floating = false;
    DisplayColors[dcBackground] = background;
    Form1->ApplyDisplayColors();

    Form1->CheckBox7->SetChecked(true);  // levels in decibels
    for (int position : {60, 10, 150, 37}) {
        WSpectrum->UpDown1->SetPosition(position);
        WSpectrum->UpDown1Click(WSpectrum->UpDown1, btNext);
        EXPECT_EQ(WSpectrum->Label2->Caption(), IntToStr(position));
        EXPECT_EQ(Form1->TrackBar2->Position(), position);
        EXPECT_DOUBLE_EQ(double(Form1->DbPixelScale), position * 0.1);
        EXPECT_DOUBLE_EQ(Form1->Renderer->dbPixelScale, position * 0.1);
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
