// The meter's capture of readings: a sweep against frequency over the jig's
// capacitor, a time capture that fills the store, the averaging of `Avg`
// readings per point, the sweep calibration with its two questions, and the
// curve viewer the captured points are handed to.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "MeterFixture.h"
#include "vcl/Chart.h"
#include "viewers/Gshow.h"

namespace {

using audio::JigCircuit;
using meter_test::MeterFixture;
using meter_test::Rref;

class CaptureTest : public MeterFixture {
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        ZrlcData.Start = 100;
        ZrlcData.Stop = 2000;
        ZrlcData.SweepRes = 10;
        ZrlcData.Avg = 1;
    }

    // Quantity |Z| chosen by hand, capture axis time (0) or frequency (1).
    void Choose(int axis)
    {
        Impedance1->Measure->SetItemIndex(1);
        Impedance1->Type->SetItemIndex(0);
        Impedance1->CA->SetItemIndex(axis);
    }

    // Runs blocks until the capture panel shows `end` (at most `limit`).
    // With `rematch` the jig's part is matched to every new test frequency,
    // so that it stands for the analog part at each of them.
    void RunUntil(const std::string& end, int limit, const JigCircuit* rematch = nullptr)
    {
        long double matched = 0;
        for (int i = 0; i < limit && Impedance1->Capt->Caption() != end; ++i) {
            if (rematch && Impedance1->TestFrequency != matched) {
                matched = Impedance1->TestFrequency;
                JigCircuit part = *rematch;
                part.MatchHz = double(matched);
                Loopback().SetJig(part);
            }
            Blocks(1);
        }
        ASSERT_EQ(Impedance1->Capt->Caption(), end);
    }

    // Whatever the viewer shows, after a "Cubic Spline" fit.
    struct Shown {
        std::vector<double> x, y;
        int smooth = 0;
        std::string group, left, chart, bottom, foot, name1, name2;
        bool two = false;
    };
    Shown ViewCapture()
    {
        Shown s;
        const auto shownModally = std::exchange(Impedance1->ShowCaptureViewer, [&s](TGview& v) {
            v.Tipo->SetItemIndex(1);
            v.TipoChange(nullptr);
            for (int i = 0; i < v.Points()->Count(); ++i) {
                s.x.push_back(v.Points()->XValue(i));
                s.y.push_back(v.Points()->YValue(i));
            }
            s.smooth = v.Smooth()->Count();
            s.group = v.GroupBox1->Caption();
            s.left = v.Chart1->LeftAxis()->Title()->Caption();
            s.chart = v.Chart1->Title()->Caption();
            s.bottom = v.Chart1->BottomAxis()->Title()->Caption();
            s.foot = v.Chart1->Foot()->Caption();
            s.name1 = v.Points()->Title();
            s.name2 = v.Points2()->Title();
            s.two = v.HasCurve2;
        });
        Impedance1->ViewCaptClick(Impedance1->ViewCapt);
        Impedance1->ShowCaptureViewer = shownModally;
        return s;
    }
};

// 1 / (2 pi f 100 nF) at 100, 200, ... 2000 Hz (numpy).
const double kCapacitorOhm[20] = {15915.4943, 7957.7472, 5305.1648, 3978.8736, 3183.0989, 2652.5824, 2273.6420,
                                  1989.4368,  1768.3883, 1591.5494, 1446.8631, 1326.2912, 1224.2688, 1136.8210,
                                  1061.0330,  994.7184,  936.2055,  884.1941,  837.6576,  795.7747};

TEST_F(CaptureTest, SweepOverTheCapacitorFallsAsItsReactance)
{
    const JigCircuit part = JigCircuit::Capacitor(100e-9, Rref);
    Open(part);
    Choose(1);
    // Idle with "Auto Bias" off: the button starts the measurement and the sweep.
    Impedance1->Button4Click(Impedance1->Button4);
    EXPECT_EQ(Impedance1->Button1->Caption(), "Stop");
    EXPECT_TRUE(Impedance1->CaptureOn);
    EXPECT_FALSE(Impedance1->Button4->Enabled());
    EXPECT_EQ(Impedance1->Capt->Caption(), "Capt. [100.0](1)");
    RunUntil("Capture ENDED", 400, &part);
    EXPECT_FALSE(Impedance1->CaptureOn);
    EXPECT_TRUE(Impedance1->Button4->Enabled());
    EXPECT_TRUE(Impedance1->ViewCapt->Enabled());
    // The sweep's end returns to the window's test frequency, tone off.
    EXPECT_EQ(ZrlcData.Frequency, 99);
    EXPECT_FALSE(Impedance1->ToneOn);

    ASSERT_EQ(Impedance1->CaptureMain.Count, 20);
    ASSERT_EQ(Impedance1->CaptureReactance.Count, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.X[i], 100.0 * (i + 1));
        EXPECT_NEAR(Impedance1->CaptureMain.Y[i], kCapacitorOhm[i], kCapacitorOhm[i] * 1e-3) << i;
        EXPECT_NEAR(Impedance1->CaptureReactance.Y[i], -kCapacitorOhm[i], kCapacitorOhm[i] * 1e-3) << i;
    }

    const Shown s = ViewCapture();
    ASSERT_EQ(s.x.size(), 20u);
    EXPECT_DOUBLE_EQ(s.x[0], 100);
    EXPECT_DOUBLE_EQ(s.x[19], 2000);
    EXPECT_NEAR(s.y[0], 15915.5, 15915.5 * 1e-3);
    EXPECT_NEAR(s.y[9], 1591.5, 1591.5 * 1e-3);
    EXPECT_NEAR(s.y[19], 795.8, 795.8 * 1e-3);
    EXPECT_EQ(s.smooth, 1001);
    EXPECT_EQ(s.group, "Impedance");
    EXPECT_EQ(s.left, "|Z|(" + Impedance1->Units->Text() + ")");
    EXPECT_EQ(s.chart, "Impedance");
    EXPECT_EQ(s.bottom, "Hz");
    EXPECT_EQ(s.foot, "Freq (Hz)");
    EXPECT_FALSE(Impedance1->Capt->Visible());
    // The meter keeps its points: the viewer got a copy.
    EXPECT_EQ(Impedance1->CaptureMain.Count, 20);
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

TEST_F(CaptureTest, TimeCaptureOfTheResistorFillsTheStore)
{
    Open(JigCircuit::Resistor(470, Rref));
    Choose(0);
    Impedance1->Button4Click(Impedance1->Button4);
    EXPECT_EQ(Impedance1->Button1->Caption(), "Stop");
    RunUntil("Capt.[Pt=3]", 20);
    ASSERT_EQ(Impedance1->CaptureMain.Count, 3);
    // The exact block time: 4096 / 40960 s.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.X[i], 100.0 * i);
        EXPECT_NEAR(Impedance1->CaptureMain.Y[i], 470, 470 * 5e-4) << i;
        EXPECT_NEAR(Impedance1->CaptureReactance.Y[i], 0, 470 * 5e-4) << i;
    }
    // Every block a point, until the store is full.
    RunUntil("Capt.[Pt=999]", 1000);
    RunUntil("FULL(1000)", 2);
    EXPECT_FALSE(Impedance1->CaptureOn);
    EXPECT_TRUE(Impedance1->Button4->Enabled());
    EXPECT_TRUE(Impedance1->CaptMan->Enabled());
    ASSERT_EQ(Impedance1->CaptureMain.Count, 1000);
    EXPECT_EQ(Impedance1->CaptureReactance.Count, 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_DOUBLE_EQ(Impedance1->CaptureMain.X[i], 100.0 * i) << i;
        ASSERT_NEAR(Impedance1->CaptureMain.Y[i], 470, 470 * 5e-4) << i;
        ASSERT_NEAR(Impedance1->CaptureReactance.Y[i], 0, 470 * 5e-4) << i;
    }
    // The meter measures on; the store takes no more.
    Blocks(2);
    EXPECT_EQ(Impedance1->CaptureMain.Count, 1000);
    EXPECT_EQ(Impedance1->Capt->Caption(), "FULL(1000)");
    const Shown s = ViewCapture();
    EXPECT_EQ(s.x.size(), 1000u);
    EXPECT_EQ(s.foot, "Time (mS)");
}

TEST_F(CaptureTest, ManualPointsAreTakenOnePerMeasurement)
{
    Open(JigCircuit::Resistor(470, Rref));
    Choose(0);
    MeasureAndSettle(12);
    Impedance1->CaptMan->SetChecked(true);
    // Manual capture is against frequency whatever the axis showed.
    EXPECT_EQ(Impedance1->CA->ItemIndex(), 1);
    EXPECT_EQ(Impedance1->ViewCapt->Caption(), "Add point");
    EXPECT_TRUE(Impedance1->ViewCapt->Enabled());
    EXPECT_FALSE(Impedance1->Button4->Enabled());
    Impedance1->ViewCaptClick(Impedance1->ViewCapt);
    ASSERT_EQ(Impedance1->CaptureMain.Count, 1);
    EXPECT_NEAR(Impedance1->CaptureMain.Y[0], 470, 470 * 5e-4);
    EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.X[0], 1000);
    EXPECT_EQ(Impedance1->Capt->Caption(), "Capt. [1000.0][Pt=1][Avg=1]");
    // The point ends the measurement.
    EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    EXPECT_EQ(Impedance1->ViewCapt->Caption(), "View capt.");
    EXPECT_TRUE(Impedance1->ViewCapt->Enabled());
    EXPECT_TRUE(Impedance1->CaptMan->Checked());

    // "V": the real and imaginary curves against the same X.
    Impedance1->Type->SetItemIndex(4);
    const Shown s = ViewCapture();
    EXPECT_TRUE(s.two);
    EXPECT_EQ(s.name1, "R real points");
    EXPECT_EQ(s.name2, "R imaginary points");
    EXPECT_EQ(s.chart, "Impedance (Real, Imaginary)");
    EXPECT_EQ(s.foot, "Freq (Hz)");

    Impedance1->CaptMan->SetChecked(false);
    EXPECT_TRUE(Impedance1->Button4->Enabled());
    EXPECT_FALSE(Impedance1->Capt->Visible());
}

// The capture step alone, fed readings by hand at one sweep frequency whose
// next step ends the sweep.
class CaptureStepTest : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        Impedance1->CA->SetItemIndex(1);
        Impedance1->ClearCapture();
        Impedance1->TestFrequency = 1000;
        ZrlcData.Stop = 1000;  // the next frequency lies above
        ZrlcData.SweepRes = 10;
        ZrlcData.Frequency = 99;
        Impedance1->CaptureOn = true;
        ZrlcData.AverageCount = 0;
    }
    void Feed(double v, bool valid)
    {
        Impedance1->ReadingValid = valid;
        ZrlcData.UcValue = v;
        ZrlcData.ResultX = -v;
        Impedance1->CaptureStep();
    }
};

TEST_F(CaptureStepTest, AvgReadingsMakeOnePointOfTheirMean)
{
    ZrlcData.Avg = 3;
    Feed(10, true);
    EXPECT_EQ(Impedance1->Capt->Caption(), "Capt. [1000.0][Pt=1][Avg=1]");
    Feed(999, false);  // not a reading: not counted
    Feed(20, true);
    EXPECT_EQ(Impedance1->CaptureMain.Count, 0);
    EXPECT_EQ(Impedance1->Capt->Caption(), "Capt. [1000.0][Pt=1][Avg=2]");
    Feed(60, true);
    ASSERT_EQ(Impedance1->CaptureMain.Count, 1);
    EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.Y[0], 30);
    EXPECT_DOUBLE_EQ(Impedance1->CaptureReactance.Y[0], -30);
    EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.X[0], 1000);
    EXPECT_EQ(Impedance1->Capt->Caption(), "Capture ENDED");
    EXPECT_FALSE(Impedance1->CaptureOn);
}

TEST_F(CaptureStepTest, FirstBlockAfterSweepCalibrationIsNotCounted)
{
    ZrlcData.Avg = 2;
    ZrlcData.SweepSkipBlock = true;
    Feed(5000, true);
    EXPECT_EQ(Impedance1->Capt->Caption(), "Capt. [1000.0][Pt=1][Avg=1]");
    EXPECT_EQ(ZrlcData.AverageCount, 0);
    EXPECT_FALSE(ZrlcData.SweepSkipBlock);
    Feed(10, true);
    Feed(30, true);
    ASSERT_EQ(Impedance1->CaptureMain.Count, 1);
    EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.Y[0], 20);
}

TEST_F(CaptureTest, StartAboveStopEndsTheSweepAtOnce)
{
    Open(JigCircuit::Resistor(470, Rref));
    ZrlcData.Start = 3000;
    ZrlcData.Stop = 2000;
    Choose(1);
    Impedance1->Button4Click(Impedance1->Button4);
    EXPECT_FALSE(Impedance1->ToneOn);
    EXPECT_EQ(ZrlcData.Frequency, 99);
    EXPECT_DOUBLE_EQ(double(Impedance1->TestFrequency), 1000.0);
}

TEST_F(CaptureTest, SweepCalibrationThenMeasuringPass)
{
    Setting->AutoBias->SetChecked(true);
    ZrlcData.AutoBias = true;
    ZrlcData.Start = 1000;
    ZrlcData.Stop = 1100;
    ZrlcData.SweepRes = 5;  // 1000, 1050 and 1100 Hz
    ZrlcData.Avg = 2;
    // The left input 0.9 times as large and late by an all-pass whose lag
    // grows with frequency: each sweep point needs its own calibration.
    JigCircuit open = JigCircuit::OpenLeads(Rref);
    open.SkewGain = 0.9;
    open.SkewLagDegrees = 5;
    Open(open);
    Form1->OutVolume->SetPosition(88);
    Choose(1);
    // Idle: the start's automatic calibration runs first, its end starts
    // the capture, which asks for the sweep calibration.
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    Impedance1->Button4Click(Impedance1->Button4);
    EXPECT_TRUE(ZrlcData.CaptureAfterBias);
    for (int i = 0; i < 200 && !Impedance1->AwaitingPart && ScriptedDialogs().Records().size() < 2; ++i)
        Blocks(1);
    ASSERT_TRUE(Impedance1->AwaitingPart);
    EXPECT_FALSE(Impedance1->Running);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].caption, "Sweep calibration");
    EXPECT_EQ(Impedance1->CaptureMain.Count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Impedance1->CaptureMain.Aux2[i], 1 / 0.9, 1e-3) << i;
    EXPECT_NEAR(Impedance1->CaptureMain.Aux1[0], 5.0, 0.01);
    EXPECT_GT(Impedance1->CaptureMain.Aux1[2], Impedance1->CaptureMain.Aux1[0] + 0.1);
    // The question comes right after the pass.
    JigCircuit part = JigCircuit::Resistor(470, Rref);
    part.SkewGain = 0.9;
    part.SkewLagDegrees = 5;
    Loopback().SetJig(part);
    QCoreApplication::processEvents();
    ASSERT_EQ(ScriptedDialogs().Records().size(), 2u);
    EXPECT_EQ(ScriptedDialogs().Records()[1].text,
              "Connect DUT and press OK; the measurement process will iterate for each selected frequency. ");
    EXPECT_EQ(ScriptedDialogs().Records()[1].caption, "Korvelle");
    EXPECT_TRUE(Impedance1->Running);
    EXPECT_TRUE(ZrlcData.SweepSkipBlock);
    EXPECT_EQ(Impedance1->CaptureMain.Count, 0);
    RunUntil("Capture ENDED", 200);
    ASSERT_EQ(Impedance1->CaptureMain.Count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(Impedance1->CaptureMain.X[i], 1000.0 + 50 * i);
        EXPECT_NEAR(Impedance1->CaptureMain.Y[i], 470, 470 * 1e-3) << i;
        EXPECT_NEAR(Impedance1->CaptureReactance.Y[i], 0, 470 * 1e-3) << i;
    }
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

}  // namespace
