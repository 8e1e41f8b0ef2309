// The channels' value panels and the spectrum level readouts of the main
// window, built in-process (offscreen) with a temporary configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/MMSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

class Readouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-readouts-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
        ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        f = Form1;
    }

    void TearDown() override
    {
        delete Form1;
        SetDefaultConfigurationPath("");
        fs::remove_all(folder_);
    }

    fs::path folder_;
    TForm1* f = nullptr;
};

TEST_F(Readouts, SineAndConstantBlocksInVolts)
{
    Setting->YaxisScope->SetItemIndex(0);
    f->VoltsPerUnit = 1;
    f->VoltDecimals = 2;

    // A sine over whole periods reaching +-1000 sample units.
    const int n = 4096;
    long double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const long double v = 1000.0L * std::sin(2 * Pi * 16 * i / n);
        sum += v;
        squares += v * v;
    }
    f->StatisticsCountA = n;
    f->ScopeFrequencyDeviationA = 0.5L;
    f->ShowStatsA(-1000, 1000, 160.0L, squares, sum);
    EXPECT_EQ(f->Rm->Caption(), "707.11");
    EXPECT_EQ(f->Pv->Caption(), "1000.00");
    EXPECT_EQ(f->Pp->Caption(), "2000.00");
    EXPECT_EQ(f->Cf->Caption(), "1.41");
    EXPECT_EQ(f->Mv->Caption(), "0.00");
    EXPECT_EQ(f->Fr->Caption(), "160.00(\u00B10.50)");

    // A constant block of 500 units (the lowest value counts from 0).
    f->StatisticsCountB = n;
    f->ShowStatsB(0, 500, 0, 500.0L * 500.0L * n, 500.0L * n);
    EXPECT_EQ(f->MvR->Caption(), "500.00");
    EXPECT_EQ(f->RmR->Caption(), "500.00");
    EXPECT_EQ(f->PvR->Caption(), "500.00");
    EXPECT_EQ(f->PpR->Caption(), "500.00");
    EXPECT_EQ(f->CfR->Caption(), "1.00");
    EXPECT_EQ(f->FfR->Caption(), "1.00");

    // Silence: no quotient, shown as every reading that cannot be made.
    f->ShowStatsB(0, 0, 0, 0, 0);
    EXPECT_EQ(f->CfR->Caption(), "--.--");
    EXPECT_EQ(f->FfR->Caption(), "--.--");
}

TEST_F(Readouts, CaptionsFollowTheUnitOnlyWhenAsked)
{
    Setting->YaxisScope->SetItemIndex(0);
    f->SetReadoutUnits();
    EXPECT_EQ(f->Label19->Caption(), "TRms (V)");
    EXPECT_EQ(f->Label37->Caption(), "Form factor (V)");
    Setting->YaxisScope->SetItemIndex(1);
    f->SetReadoutUnits();
    EXPECT_EQ(f->Label19->Caption(), "TRms (%fs)");
    EXPECT_EQ(f->Label36->Caption(), "Peak to peak (%fs)");
}

TEST_F(Readouts, PanelsWidenAndNarrow)
{
    f->ChannelMode = 0;
    f->ValuesL->SetChecked(true);
    EXPECT_TRUE(f->ValuesShownA);
    EXPECT_EQ(f->Panel8->Width(), 138);
    f->ValuesL->SetChecked(false);
    EXPECT_FALSE(f->ValuesShownA);
    EXPECT_EQ(f->Panel8->Width(), f->PaintBox3->Width());

    f->ChannelMode = 5;  // XY: a values-only panel without the ruler
    f->ValuesR->SetChecked(true);
    EXPECT_EQ(f->Panel9->Width(), 106);
    EXPECT_FALSE(f->PaintBox4->Visible());
    EXPECT_TRUE(f->RmR->Visible());
    f->ValuesR->SetChecked(false);
    EXPECT_FALSE(f->Panel9->Visible());
    EXPECT_FALSE(f->RmR->Visible());
}

// Engines whose bin 40 holds a known magnitude: against a full scale of
// 10000 and without a window, 1000 reads -20 dB and 316.2 reads -30 dB.
class LevelReadouts : public Readouts {
protected:
    void SetUp() override
    {
        Readouts::SetUp();
        ASSERT_NE(f->Renderer, nullptr);
        ASSERT_NE(f->EngineA, nullptr);
        ASSERT_NE(f->EngineB, nullptr);
        Setting->ComboBox5->SetItemIndex(0);  // no window: no correction
        f->InfoSpectrum->SetChecked(true);
        f->BufferPoints = f->EngineA->FftSize;
        f->BinsPerColumn = 1;
        f->XAxisMode = 3;  // "x2": the cursor is a bin
        SetMagnitudes(f->EngineA, 1000.0L);
        SetMagnitudes(f->EngineB, 1000.0L / std::sqrt(10.0L));
    }

    // Silence but for bin 40.
    static void SetMagnitudes(Fft* e, long double m)
    {
        e->BuildWindow(0);
        e->SetFullScale(10000.0L, 0.0L);
        for (int k = 0; k <= e->HalfSize; ++k)
            e->AverageSum[k] = 0;
        e->AverageSum[40] = m / e->InverseAverages;
    }
};

TEST_F(LevelReadouts, LevelTextsFollowModeScaleAndPeakHold)
{
    ViewWave* r = f->Renderer;
    // What the held traces show at bin 40: a level, a value in the linear
    // unit, or (first trace of the transfer modes) the transfer value with
    // its offset.
    r->spectrumTraceA.SetValue(40, 7.25);
    r->spectrumTraceB.SetValue(40, -3.5);
    r->transferOffset = 1.5;
    // Ticking the box without a calibration sets the factor to 1: the
    // factor of the case comes after it.
    Setting->Cal->SetChecked(true);
    f->VoltsPerUnit = 0.5L;
    f->VoltDecimals = 3;

    struct Case {
        int mode;
        bool db;
        bool held;
        const char* textA;  // "" when not written
        const char* textB;
    };
    const Case cases[] = {
        // From the spectrum: levels, and the transfer difference with the offset.
        {0, true, false, "-20.00 dB", ""},
        {1, true, false, "", "-30.00 dB"},
        {2, true, false, "-20.00 dB", "-30.00 dB"},
        {3, true, false, "11.50 dB", ""},
        {4, true, false, "-8.50 dB", ""},
        // Linear: magnitudes in volts; the transfer function is the ratio.
        {0, false, false, "500.000 Volt", ""},
        {10, false, false, "", "158.114 Volt"},
        {3, false, false, "1.581 Volt", ""},
        {4, false, false, "0.158 Volt", ""},
        // Held: the traces read as they are, never converted or offset twice;
        // the channel-B and transfer drawings hold theirs in the first trace.
        {5, true, true, "7.25 dB", "-3.50 dB"},
        {1, true, true, "", "7.25 dB"},
        {3, true, true, "7.25 dB", ""},
        {2, false, true, "7.250 Volt", "-3.500 Volt"},
        {4, false, true, "7.250 Volt", ""},
    };
    for (const Case& c : cases) {
        f->ChannelMode = c.mode;
        f->CheckBox7->SetChecked(c.db);
        SetMagnitudes(f->EngineA, 1000.0L);  // the dB box rebuilt the windows
        SetMagnitudes(f->EngineB, 1000.0L / std::sqrt(10.0L));
        r->SetPeakHold(c.held);
        f->LevelTextA = f->LevelTextB = "";
        f->ShowRealTimeValues(40);
        EXPECT_EQ(f->LevelTextA, c.textA) << c.mode << " " << c.db << " " << c.held;
        EXPECT_EQ(f->LevelTextB, c.textB) << c.mode << " " << c.db << " " << c.held;
    }

    // Beyond the spectrum in a zoomed mode.
    f->ShowRealTimeValues(f->BufferPoints);
    EXPECT_EQ(f->LevelTextA, "Out of Range");
    EXPECT_EQ(f->LevelTextB, "Out of Range");
}

TEST_F(LevelReadouts, OctaveReadoutReadsTheBandUnderTheCursor)
{
    // Band 3 + k holds bin 10 (k + 1) alone, at -20 - k dB.
    Fft* e = f->EngineA;
    const long double binHz = e->SampleRate * e->InverseFftSize;
    Setting->FirstBand = 3;
    Setting->BandCount = 10;
    SetMagnitudes(e, 0);
    for (int k = 0; k < 10; ++k) {
        const int bin = 10 * (k + 1);
        Setting->BandLower[3 + k] = bin * binHz - 1;
        Setting->BandUpper[3 + k] = bin * binHz + 1;
        e->AverageSum[bin] = 1000.0L * std::pow(10.0L, -k / 20.0L) / e->InverseAverages;
    }
    f->ChannelMode = 0;
    f->XAxisMode = 7;
    f->CheckBox7->SetChecked(true);
    f->Renderer->SetPeakHold(false);

    struct Case {
        int width;
        int cursor;
        const char* text;
    };
    const Case cases[] = {
        {500, 0, "-20.00 dB"},  {500, 49, "-20.00 dB"}, {500, 50, "-21.00 dB"},
        {500, 450, "-29.00 dB"}, {500, 499, "-29.00 dB"},
        // A view narrower than the band count: one pixel per band, the last
        // band for every column past it.
        {5, 3, "-23.00 dB"},    {5, 5, "-25.00 dB"},    {5, 40, "-29.00 dB"},
    };
    for (const Case& c : cases) {
        f->SpectrumWidth = c.width;
        f->ShowRealTimeValues(c.cursor);
        EXPECT_EQ(f->LevelTextA, c.text) << c.width << " " << c.cursor;
    }
}

}  // namespace
