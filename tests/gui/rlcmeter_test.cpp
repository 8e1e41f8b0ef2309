// The impedance meter on a real X server: the main window and the generator
// window open, "ZRLC meter" ticked, the loopback's jig set to 470 ohm behind
// a 1000 ohm reference, "Auto Bias" off; "Measure" pressed, the large
// reading shows "470.0 Ohm" and every caption of the meter fits its control;
// the automatic channel calibration on a skewed jig, seen through; and a
// sweep capture over the jig's capacitor opened in the curve viewer.
// With KORVELLE_SHOT_DIR set, the meter's and the viewer's pictures are
// saved there.
#include <cstdlib>
#include <utility>

#include <QDir>
#include <QTest>

#include "support/MeterOnJig.h"
#include "vcl/Chart.h"
#include "viewers/Gshow.h"

namespace {

class MeterOnX11 : public MeterOnJigFixture {
protected:
    // The main window and the generator window open, the meter shown at
    // 40960 Hz and 1000 Hz on range 3 with the jig given, "Measure" pressed.
    void OpenAndMeasure(const audio::JigCircuit& jig, bool autoBias)
    {
        OpenMeter(jig, autoBias);
        QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
        Settle();
        ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
        ASSERT_NE(Impedance1->Tone, nullptr);
    }

    void Shot(const char* name) const
    {
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            meter_->grab().save(QDir(dir).filePath(name));
    }

    void StopAndClose()
    {
        QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
        Loopback().AdvanceFrames(4096, 40960);
        Settle();
        Impedance1->Close();
        Loopback().SetJig(audio::JigCircuit{});
        Press();  // capture off
    }
};

TEST_F(MeterOnX11, MeasureReadsTheJigsResistor)
{
    OpenAndMeasure(audio::JigCircuit::Resistor(470, 1000), false);
    for (int block = 0; block < 14; ++block)
        MeterBlock();
    Settle();
    EXPECT_EQ(Impedance1->Panel1->Caption(), "470.0 Ohm");
    EXPECT_EQ(Impedance1->ZZ->Caption(), "470.0 Ohm");
    gui_checks::ExpectCaptionsFit(meter_);
    Shot("zrlc-meter.png");
    StopAndClose();
}

// "Auto Bias" on a jig whose left input is 0.98 times as large and 0.5
// degrees late: the red calibration message while the automatic level
// brings the LED to lime, then the blue "Connect DUT."; the 100 nF put in
// then reads 100 nF within 0.1 % (uncalibrated it would read 103.5 nF).
TEST_F(MeterOnX11, AutoBiasCalibratesASkewedJigThenReadsTheCapacitor)
{
    auto skewed = [](audio::JigCircuit c) {
        c.SkewGain = 0.98;
        c.SkewLagDegrees = 0.5;
        return c;
    };
    OpenAndMeasure(skewed(audio::JigCircuit::OpenLeads(1000)), true);
    MeterBlock();
    Settle();
    EXPECT_EQ(Impedance1->Message->Caption(), "Calibration, do NOT connect DUT yet.");
    Shot("zrlc-calibrating.png");
    int block = 0;
    for (; block < 600 && Impedance1->Message->Caption() != "Connect DUT."; ++block)
        MeterBlock();
    Settle();
    ASSERT_EQ(Impedance1->Message->Caption(), "Connect DUT.");
    EXPECT_NEAR(double(ZrlcData.CalibrationBalance), 1 / 0.98, 1e-4);
    EXPECT_NEAR(double(ZrlcData.CalibrationPhase), 0.5, 0.01);
    Shot("zrlc-connect.png");

    Loopback().SetJig(skewed(audio::JigCircuit::Capacitor(100e-9, 1000)));
    for (int k = 0; k < 20; ++k)
        MeterBlock();
    Settle();
    EXPECT_NEAR(double(ZrlcData.ResultC), 100e3, 100);  // pF, the window's default unit
    EXPECT_EQ(Impedance1->Message->Caption(), "Measuring...");
    gui_checks::ExpectCaptionsFit(meter_);
    Shot("zrlc-100nF.png");
    StopAndClose();
}

// |Z| of the jig's 100 nF against frequency, 100 to 1000 Hz in steps of ten
// bins, "Capt. auto" pressed; "View capt." opens the curve viewer, whose
// real window shows the ten points with a "Cubic Spline" through them,
// readable axes and whole captions.
TEST_F(MeterOnX11, SweepCaptureIsShownInTheCurveViewer)
{
    audio::JigCircuit part = audio::JigCircuit::Capacitor(100e-9, 1000);
    OpenMeter(part, false);
    ZrlcData.Start = 100;
    ZrlcData.Stop = 1000;
    ZrlcData.SweepRes = 10;
    ZrlcData.Avg = 1;
    Impedance1->Measure->SetItemIndex(1);
    Impedance1->Type->SetItemIndex(0);
    Impedance1->CA->SetItemIndex(1);
    QTest::mouseClick(Impedance1->Button4->Widget(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(Impedance1->CaptureOn);
    ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
    ASSERT_NE(Impedance1->Tone, nullptr);
    // The jig stands for the analog part at every test frequency.
    for (int block = 0; block < 300 && Impedance1->Capt->Caption() != "Capture ENDED"; ++block) {
        if (part.MatchHz != double(Impedance1->TestFrequency)) {
            part.MatchHz = double(Impedance1->TestFrequency);
            Loopback().SetJig(part);
        }
        MeterBlock();
    }
    Settle();
    ASSERT_EQ(Impedance1->Capt->Caption(), "Capture ENDED");
    ASSERT_EQ(Impedance1->CaptureMain.Count, 10);

    bool shown = false;
    const auto shownModally = std::exchange(Impedance1->ShowCaptureViewer, [&](TGview& v) {
        // Shown as a window of its own rather than modally, so that the
        // test goes on while it is on the screen.
        v.Show();
        QWidget* w = v.Widget()->window();
        ASSERT_TRUE(ServeUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        Settle();
        shown = true;
        EXPECT_EQ(v.Points()->Count(), 10);
        v.Tipo->SetItemIndex(1);  // "Cubic Spline"
        v.TipoChange(v.Tipo);
        Settle();
        EXPECT_EQ(v.Smooth()->Count(), 1001);
        EXPECT_EQ(v.Chart1->LeftAxis()->Title()->Caption(), "|Z|(" + Impedance1->Units->Text() + ")");
        EXPECT_EQ(v.Chart1->BottomAxis()->Title()->Caption(), "Hz");
        gui_checks::ExpectCaptionsFit(w);
        // The curve in the meter's colour (0xFF0000 as a colour value: blue).
        const QImage chart = Grab(v.Chart1);
        EXPECT_GT(gui_checks::CountColour(chart, qRgb(0, 0, 255)), 200);
        // The foot "Freq (Hz)" is written along the chart's bottom edge in
        // silver, readable on the black chart.
        EXPECT_EQ(v.Chart1->Foot()->Caption(), "Freq (Hz)");
        EXPECT_GT(gui_checks::CountColour(chart.copy(0, chart.height() - 20, chart.width(), 20), qRgb(192, 192, 192)), 20);
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            w->grab().save(QDir(dir).filePath("curve-viewer-sweep.png"));
        v.Hide();
    });
    QTest::mouseClick(Impedance1->ViewCapt->Widget(), Qt::LeftButton);
    Impedance1->ShowCaptureViewer = shownModally;
    EXPECT_TRUE(shown);
    Impedance1->Close();
    Loopback().SetJig(audio::JigCircuit{});
    Press();  // capture off
}

}  // namespace
