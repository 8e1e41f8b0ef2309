// The voltmeter: readouts by measure and unit, the layouts by channel mode,
// the overall uncertainty text, the uncertainty windows and the saved state.
// Expected numbers are worked out by hand from the definitions (20·log10,
// the sample variance) rather than by the code under test.
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/MonteCarlo.h"
#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "mainwindow/CaptureFixture.h"
#include "settings/ConfigRecords.h"
#include "vcl/IniFiles.h"

namespace {

class Voltmeter : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        savedVolt_ = DATIVOLT;
        savedCarlo_ = MonteCarloSettings;
        for (auto& t : MonteCarloSettings.Terms)
            t = {};
        MonteCarloSettings.Coverage = 2;
        MonteCarloSettings.OnMean = 1;
        Form1->VoltsPerUnit = 1;
        Form1->ZeroDbReference = 65535;
        Open(0);
    }
    void TearDown() override
    {
        delete VoltMeter;
        DATIVOLT = savedVolt_;
        MonteCarloSettings = savedCarlo_;
        CaptureFixture::TearDown();
    }
    void Open(std::int32_t mode)
    {
        delete VoltMeter;
        VoltMeter = NewForm<TVoltMeter>(Form1);
        VoltMeter->BindPointer(&VoltMeter);
        VoltMeter->SetChannelLayout(mode, true);
    }
    // The block extremes the per-block pass publishes.
    static void Extremes(std::int32_t highA, std::int32_t lowA, std::int32_t highB = 0, std::int32_t lowB = 0)
    {
        Form1->HighestIntA = highA;
        Form1->LowestIntA = lowA;
        Form1->HighestIntB = highB;
        Form1->LowestIntB = lowB;
    }
    static String Left() { return VoltMeter->VoltShow->Caption(); }
    static String Right() { return VoltMeter->VoltShowR->Caption(); }

    TVoltData savedVolt_;
    TMonteCarloSettings savedCarlo_;
};

TEST_F(Voltmeter, ReadsEachMeasureInEachUnit)
{
    // A 50 % sine of a 16-bit card at 1 V per unit: TRMS 11584, extremes
    // ±16383. dB: 20·log10(11584) = 81.277; dB cal: 20·log10(32766/65535)
    // = -6.021.
    Extremes(16383, -16383);
    struct Case {
        TRadioButton* TVoltMeterLayout::*measure;
        TRadioButton* TVoltMeterLayout::*unit;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {&TVoltMeter::RMS, &TVoltMeter::V, "11584 V"},      {&TVoltMeter::RMS, &TVoltMeter::dB, "81.28 dB"},
        {&TVoltMeter::PTP, &TVoltMeter::V, "32766 V"},      {&TVoltMeter::DC, &TVoltMeter::V, "0 V"},
        {&TVoltMeter::MEAN, &TVoltMeter::V, "-3 V"},        {&TVoltMeter::MEAN, &TVoltMeter::dB, "-inf dB"},
        {&TVoltMeter::DC, &TVoltMeter::dB, "-inf dB"},      {&TVoltMeter::RMS, &TVoltMeter::dBCal, "-6.02 dBcal"},
        {&TVoltMeter::MEAN, &TVoltMeter::dBCal, "-6.02 dBcal"}, {&TVoltMeter::RMS, &TVoltMeter::mV, "11584000 mV"},
    };
    for (const Case& c : cases) {
        (VoltMeter->*c.measure)->SetChecked(true);
        (VoltMeter->*c.unit)->SetChecked(true);
        VoltMeter->ShowLeft(11584, -3);
        EXPECT_EQ(Left(), c.shown) << (VoltMeter->*c.measure)->Caption() << " " << (VoltMeter->*c.unit)->Caption();
    }
    EXPECT_EQ(VoltMeter->Risoluzione->Caption(), "Resolution = 1 V");
    // A peak-to-peak of 0 has no level.
    Extremes(0, 0);
    VoltMeter->dBCal->SetChecked(true);
    VoltMeter->ShowLeft(11584, -3);
    EXPECT_EQ(Left(), "-inf dB");
}

TEST_F(Voltmeter, DecimalsFollowTheVoltsPerUnitAndTheUnit)
{
    // 1 mV per unit: four decimals in volts, one in millivolts; the
    // resolution text keeps its volts until the next layout.
    Form1->VoltsPerUnit = 0.001L;
    VoltMeter->SetChannelLayout(2, true);
    EXPECT_EQ(Form1->VoltDecimals, 4);
    EXPECT_EQ(VoltMeter->Risoluzione->Caption(), "Resolution = 0.0010 V");
    VoltMeter->ShowBoth(500, 707.11L, 0, 0);
    EXPECT_EQ(Left(), "0.7071 V");
    EXPECT_EQ(Right(), "0.5000 V");
    VoltMeter->mV->SetChecked(true);
    EXPECT_EQ(Form1->VoltDecimals, 1);
    VoltMeter->ShowBoth(500, 707.11L, 0, 0);
    EXPECT_EQ(Left(), "707.1 mV");
    EXPECT_EQ(Right(), "500.0 mV");
    EXPECT_EQ(VoltMeter->Risoluzione->Caption(), "Resolution = 0.0010 V");
    // dB above 1 V: 0.5 V is -6.02 dB.
    VoltMeter->dB->SetChecked(true);
    VoltMeter->ShowBoth(500, 1000, 0, 0);
    EXPECT_EQ(Left(), "0.00 dB");
    EXPECT_EQ(Right(), "-6.02 dB");
    // A layout while dB is chosen goes back to volts.
    VoltMeter->SetChannelLayout(2, true);
    EXPECT_TRUE(VoltMeter->V->Checked());
    EXPECT_EQ(VoltMeter->UnitText, "V");
    // A full scale below 1 V reads in millivolts.
    Form1->VoltsPerUnit = 0.00001L;
    VoltMeter->SetChannelLayout(0, true);
    EXPECT_TRUE(VoltMeter->mV->Checked());
    EXPECT_EQ(VoltMeter->Risoluzione->Caption(), "Resolution = 0.010 mV");
}

TEST_F(Voltmeter, DcIsTheSumOfTheExtremesFromZeroAndPpTheirSpan)
{
    struct Case {
        std::int32_t high, low;
        const char* dc;
        const char* pp;
    };
    // A level that stays at +100 keeps the minimum at 0; a sine of 200
    // around 100 reaches 300 and -100.
    const std::vector<Case> cases = {{100, 0, "100 V", "100 V"}, {300, -100, "200 V", "400 V"},
                                     {0, -250, "-250 V", "250 V"}};
    for (const Case& c : cases) {
        Extremes(c.high, c.low, c.high, c.low);
        VoltMeter->DC->SetChecked(true);
        VoltMeter->ShowLeft(0, 0);
        EXPECT_EQ(Left(), c.dc);
        VoltMeter->PTP->SetChecked(true);
        VoltMeter->ShowLeft(0, 0);
        EXPECT_EQ(Left(), c.pp);
    }
    // dB cal at the full-scale reference is 0 dB whatever the measure.
    Extremes(32768, -32767);
    VoltMeter->dBCal->SetChecked(true);
    VoltMeter->ShowLeft(0, 0);
    EXPECT_EQ(Left(), "0.00 dBcal");
}

TEST_F(Voltmeter, ChannelModesChooseTheReadouts)
{
    struct Case {
        std::int32_t mode;
        bool left, right;
    };
    const std::vector<Case> cases = {{0, true, false}, {1, false, true}, {2, true, true},  {5, true, true},
                                     {6, true, false}, {9, true, false}, {10, true, false}, {42, true, false}};
    for (const Case& c : cases) {
        VoltMeter->SetChannelLayout(c.mode, true);
        EXPECT_EQ(VoltMeter->VoltShow->Visible(), c.left) << c.mode;
        EXPECT_EQ(VoltMeter->VoltShowR->Visible(), c.right) << c.mode;
    }
    VoltMeter->SetBounds(10, 10, 500, 240);
    VoltMeter->SetChannelLayout(2, false);
    const int h = VoltMeter->ClientHeight() - VoltMeter->Panel3->Height();
    EXPECT_EQ(VoltMeter->VoltShow->Height(), h / 2);
    EXPECT_EQ(VoltMeter->VoltShowR->Height(), h - h / 2);
    EXPECT_EQ(VoltMeter->Caption(), "Volt Meter ** " + VoltMeter->SourceName + "  WARNING: VOLT calibration NOT applied!");
    VoltMeter->SetSourceAndColours("Ch A and B", clRed, clYellow, clBlack, true);
    EXPECT_EQ(VoltMeter->Caption(), "Volt Meter ** Ch A and B");
    // Mode 1 is fed on the right only.
    VoltMeter->SetChannelLayout(1, true);
    VoltMeter->ShowRight(42, 0);
    EXPECT_EQ(Right(), "42 V");
    EXPECT_EQ(Left(), "--.--");
}

TEST_F(Voltmeter, OverallUncertaintyShowsTheRunningMean)
{
    // 1 V per unit, no decimals: the resolution term is 0.29 V and a
    // constant reading gives U = 2 × 0.29 = 0.58, 0.005 % of 11584.
    VoltMeter->UC->SetChecked(true);
    EXPECT_TRUE(VoltMeter->UCL->Visible());
    VoltMeter->ShowLeft(11584, 0);
    EXPECT_EQ(VoltMeter->UCL->Caption(), "(1) ± 0.0 (0.0%)");
    VoltMeter->ShowLeft(11584, 0);
    EXPECT_EQ(VoltMeter->UCL->Caption(), "(2) ± 0.6 (0.0%)");
    EXPECT_EQ(Left(), "11584 V");
    // Without "%OnMean" a span of 0 gives 999 %.
    MonteCarloSettings.OnMean = 0;
    VoltMeter->ShowLeft(11584, 0);
    EXPECT_EQ(VoltMeter->UCL->Caption(), "(3) ± 0.6 (999.0%)");

    // 1 mV per unit (four decimals): 1, 2 and 3 V have mean 2 and s² = 1, so
    // U = 2·√(1/3 + (0.29/9e5)²) = 1.15470 and p = 57.73503 %.
    MonteCarloSettings.OnMean = 1;
    Form1->VoltsPerUnit = 0.001L;
    VoltMeter->SetChannelLayout(0, true);
    VoltMeter->RMS->SetChecked(true);
    VoltMeter->MEAN->SetChecked(true);  // a measure click resets the statistics
    for (extended mean : {1000.0L, 2000.0L, 3000.0L})
        VoltMeter->ShowLeft(0, mean);
    EXPECT_EQ(VoltMeter->UCL->Caption(), "(3) ± 1.15470 (57.73503%)");
    EXPECT_EQ(Left(), "2.0000 V");
    // In millivolts U follows the readout's unit; the statistics stay.
    VoltMeter->mV->SetChecked(true);
    VoltMeter->ShowLeft(0, 2000);
    EXPECT_EQ(VoltMeter->UCL->Caption(), "(4) ± 816.50 (40.82%)");
    EXPECT_EQ(Left(), "2000.0 mV");

    // A calibration uncertainty of ±0.5 % at a mean of 1 V is 0.0029 V.
    Setting->CalibrationUncertainty = 0.5;
    VoltMeter->V->SetChecked(true);
    VoltMeter->UC->SetChecked(false);
    VoltMeter->UC->SetChecked(true);
    VoltMeter->ShowLeft(0, 1000);
    VoltMeter->ShowLeft(0, 1000);
    EXPECT_NEAR(double(VoltMeter->LeftStatistics.CalibrationTerm), 0.0029, 1e-12);
    Setting->CalibrationUncertainty = 0;
}

TEST_F(Voltmeter, HoldFreezesReadoutsStatisticsAndWindows)
{
    VoltMeter->UC->SetChecked(true);
    VoltMeter->ShowA->SetChecked(true);
    ASSERT_NE(VoltMeter->AucTaskLeft, nullptr);
    EXPECT_EQ(VoltMeter->AucTaskRight, nullptr);
    VoltMeter->ShowLeft(100, 0);
    const String shown = Left(), text = VoltMeter->UCL->Caption();
    VoltMeter->Hold->SetChecked(true);
    VoltMeter->ShowLeft(200, 0);
    EXPECT_EQ(Left(), shown);
    EXPECT_EQ(VoltMeter->UCL->Caption(), text);
    EXPECT_EQ(VoltMeter->LeftStatistics.Count, 1);
    EXPECT_EQ(VoltMeter->AucTaskLeft->Window->Count, 1);
}

TEST_F(Voltmeter, WindowsGetTheShownUnitAndNothingWithoutALevel)
{
    VoltMeter->SetChannelLayout(2, true);
    VoltMeter->ShowA->SetChecked(true);
    ASSERT_NE(VoltMeter->AucTaskLeft, nullptr);
    ASSERT_NE(VoltMeter->AucTaskRight, nullptr);
    TAuncertainty* left = VoltMeter->AucTaskLeft->Window;
    TAuncertainty* right = VoltMeter->AucTaskRight->Window;
    EXPECT_EQ(left->Caption(), "A-uncertainty calculator -- VOLTMETER Left");
    EXPECT_EQ(right->Caption(), "A-uncertainty calculator -- VOLTMETER Right");
    VoltMeter->dB->SetChecked(true);
    EXPECT_EQ(left->Chart1->BottomAxis()->Title()->Caption(), "dB");
    // 10 V is 20 dB; a TRMS of 0 has no level and is not pushed.
    VoltMeter->ShowBoth(0, 10, 0, 0);
    EXPECT_EQ(left->Count, 1);
    EXPECT_EQ(right->Count, 0);
    EXPECT_DOUBLE_EQ(double(left->StoredValue(0)), 20.0);
    VoltMeter->dBCal->SetChecked(true);
    Extremes(0, 0, 0, 0);
    VoltMeter->ShowBoth(0, 10, 0, 0);
    EXPECT_EQ(left->Count, 0);  // the unit change reset the window
    VoltMeter->V->SetChecked(true);
    VoltMeter->ShowBoth(4, 10, 0, 0);
    EXPECT_EQ(right->Count, 1);
    EXPECT_DOUBLE_EQ(double(right->StoredValue(0)), 4.0);
    VoltMeter->ShowA->SetChecked(false);
    EXPECT_EQ(VoltMeter->AucTaskLeft, nullptr);
    EXPECT_EQ(VoltMeter->AucTaskRight, nullptr);
}

TEST_F(Voltmeter, SavedStateRoundTrips)
{
    // The first resize after opening stores nothing; later ones store at once.
    DATIVOLT = {};
    DATIVOLT.Type = 7;  // out of range: TRMS
    DATIVOLT.Sot = false;
    Open(0);
    EXPECT_TRUE(VoltMeter->RMS->Checked());
    EXPECT_FALSE(VoltMeter->Sot->Checked());
    EXPECT_EQ(VoltMeter->FormStyle(), fsNormal);
    VoltMeter->SkipFirstResize = true;
    const TVoltData untouched = DATIVOLT;
    VoltMeter->SetBounds(30, 40, 590, 190);
    EXPECT_EQ(DATIVOLT.Width, untouched.Width);
    EXPECT_FALSE(VoltMeter->SkipFirstResize);
    VoltMeter->SetBounds(31, 41, 600, 200);
    EXPECT_EQ(DATIVOLT.Left, 31);
    EXPECT_EQ(DATIVOLT.Top, 41);
    EXPECT_EQ(DATIVOLT.Width, 600);
    EXPECT_EQ(DATIVOLT.Height, 200);
    VoltMeter->DC->SetChecked(true);
    VoltMeter->Sot->SetChecked(true);
    VoltMeter->Close();
    EXPECT_EQ(VoltMeter, nullptr);
    EXPECT_EQ(DATIVOLT.Type, 3);
    EXPECT_TRUE(DATIVOLT.Sot);

    Open(0);
    EXPECT_TRUE(VoltMeter->DC->Checked());
    EXPECT_EQ(VoltMeter->FormStyle(), fsStayOnTop);
    EXPECT_EQ(VoltMeter->Left(), 31);
    EXPECT_EQ(VoltMeter->Width(), 600);
}

// The voltmeter's saved place, read from the configuration file at the start
// and again when the meter is closed and opened from the Tools page's "Volt
// meter": the meter lies wholly in the screen's available area, moved in as
// little as it takes; a place that fits stays to the pixel, and a meter
// centred on the screen by its placement rule is centred there whatever
// place was saved.
class VoltmeterPlace : public CaptureFixture {
protected:
    void TearDown() override
    {
        CaptureFixture::TearDown();
        DATIVOLT = saved_;
    }

    // The program started again from a file that opens the meter at a place.
    void StartWithTheMeterAt(int rule, int left, int top)
    {
        delete Form1;
        const std::string path = (folder_ / "korvelle.INI").string();
        std::filesystem::remove(path);
        {
            TIniFile ini(path);
            ini.WriteBool("VoltMeter", "VoltMeter", true);
            ini.WriteInteger("VoltMeter", "VoltMeterPosition", rule);
            ini.WriteInteger("VoltMeter", "Left", left);
            ini.WriteInteger("VoltMeter", "Top", top);
            ini.WriteInteger("VoltMeter", "Width", Width);
            ini.WriteInteger("VoltMeter", "Height", Height);
        }
        StartOnTheLoopback(path);
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
    }

    // The meter shown at exactly `expected` (outer bounds), inside the
    // screen's available area; the window system has its window there too.
    // (The offscreen platform draws a frame of its own round the window,
    // which the program does not count: only the corner is compared.)
    static void ExpectShownAt(const QRect& expected, const QRect& area)
    {
        ASSERT_NE(VoltMeter, nullptr);
        EXPECT_TRUE(VoltMeter->Widget()->isVisible());
        const QRect placed(VoltMeter->Left(), VoltMeter->Top(), VoltMeter->Width(), VoltMeter->Height());
        EXPECT_EQ(Text(placed), Text(expected));
        EXPECT_EQ(Text(QRect(VoltMeter->Widget()->frameGeometry().topLeft(), expected.size())), Text(expected));
        EXPECT_TRUE(area.contains(placed)) << Text(placed) << " on " << Text(area);
    }
    static std::string Text(const QRect& r)
    {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
               std::to_string(r.y());
    }

    // Closes the meter by the Tools page's "Volt meter" and opens it again
    // there; `meanwhile` runs while it is closed.
    static void Reopen(const std::function<void()>& meanwhile = {})
    {
        Form1->CheckBox15->SetChecked(false);
        ASSERT_EQ(VoltMeter, nullptr);
        if (meanwhile)
            meanwhile();
        Form1->CheckBox15->SetChecked(true);
    }

    static constexpr int Width = 431, Height = 132;
    TVoltData saved_ = DATIVOLT;
};

TEST_F(VoltmeterPlace, ASavedPlaceComesBackWhollyOnTheScreenAtTheStartAndWhenReopened)
{
    const TWorkArea a = ScreenWorkArea();
    const QRect area(a.Left, a.Top, a.Width, a.Height);
    // A screen smaller than the one the meter was saved on at 1480,940, large
    // enough for the meter itself.
    ASSERT_LT(area.right(), 1480 + Width);
    ASSERT_LT(area.bottom(), 940 + Height);
    ASSERT_GT(area.width(), Width + 40);
    ASSERT_GT(area.height(), Height + 30);

    enum Where { AsSaved, TopLeft, BottomRight, Centre };
    struct Case {
        const char* name;
        int rule;  // VoltMeterPosition
        int left, top;
        Where where;
    };
    const std::vector<Case> cases = {
        {"fits", poDesigned, a.Left + 40, a.Top + 30, AsSaved},
        {"off to the left and top", poDesigned, -2000, -2000, TopLeft},
        {"off to the right and bottom", poDesigned, 5000, 5000, BottomRight},
        {"saved at 1480,940 on a larger screen", poDesigned, 1480, 940, BottomRight},
        {"centred on the screen, saved far off", poScreenCenter, 5000, 5000, Centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect expected;
        switch (c.where) {
        case AsSaved: expected = QRect(c.left, c.top, Width, Height); break;
        case TopLeft: expected = QRect(area.left(), area.top(), Width, Height); break;
        case BottomRight:
            expected = QRect(area.left() + area.width() - Width, area.top() + area.height() - Height, Width, Height);
            break;
        case Centre:
            // The spare pixel goes to the right and below.
            expected = QRect(area.left() + (area.width() - Width) / 2, area.top() + (area.height() - Height) / 2,
                             Width, Height);
            break;
        }
        ASSERT_NO_FATAL_FAILURE(StartWithTheMeterAt(c.rule, c.left, c.top));
        {
            SCOPED_TRACE("at the start");
            ExpectShownAt(expected, area);
        }
        {
            SCOPED_TRACE("closed and opened again");
            ASSERT_NO_FATAL_FAILURE(Reopen());
            ExpectShownAt(expected, area);
        }
        {
            // The place saved while it was closed, as a configuration opened
            // meanwhile sets it.
            SCOPED_TRACE("opened again after the saved place changed");
            ASSERT_NO_FATAL_FAILURE(Reopen([&c] {
                DATIVOLT.Left = c.left;
                DATIVOLT.Top = c.top;
            }));
            ExpectShownAt(expected, area);
        }
    }
}

}  // namespace
