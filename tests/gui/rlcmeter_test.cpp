// The impedance meter on a real X server: the main window and the generator
// window open, "ZRLC meter" ticked, the loopback's jig set to 470 ohm behind
// a 1000 ohm reference, "Auto Bias" off; "Measure" pressed, the large
// reading shows "470.0 Ohm" and every caption of the meter fits its control;
// the automatic channel calibration on a skewed jig, seen through; and a
// sweep capture over the jig's capacitor opened in the curve viewer.
// With KORVELLE_SHOT_DIR set, the meter's and the viewer's pictures are
// saved there.
#include <cstdlib>

#include <QDir>
#include <QTest>

#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"
#include "vcl/Chart.h"
#include "viewers/Gshow.h"

namespace {

class MeterOnX11 : public GuiFixture {
protected:
    // The main window and the generator window open, the meter shown at
    // 40960 Hz and 1000 Hz on range 3 with the jig given, "Measure" pressed.
    void OpenAndMeasure(const audio::JigCircuit& jig, bool autoBias)
    {
        Open(jig, autoBias);
        QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
        Settle();
        ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
        ASSERT_NE(Impedance1->Tone, nullptr);
    }

    // The same, idle: the meter shown with the jig, nothing pressed.
    void Open(const audio::JigCircuit& jig, bool autoBias)
    {
        ShowMainWindow();
        TForm1& f = *Form1;
        f.OutputDevice = 1;  // the loopback
        f.OutVolume->SetPosition(100);
        ASSERT_NE(GenFun, nullptr);
        ASSERT_NE(Impedance1, nullptr);
        DatiGeneratore.FreqCampGen = 40960;
        DatiGeneratore.BitPerS = 16;
        DatiGeneratore.BuffSamples = 1024;
        DatiGeneratore.NumOfBuff = 3;
        Setting->AutoBias->SetChecked(autoBias);
        ZrlcData.AutoBias = autoBias;
        Setting->LOOPsingen->SetChecked(false);
        ZrlcData.LOOPsingen = false;
        ZrlcData.Reference = 2;
        ZrlcData.AutoManual = 0;
        ZrlcData.Frequency = 99;
        Impedance1->LoadSettings();
        Impedance1->ComboBox2->SetItemIndex(99);
        Loopback().SetJig(jig);

        f.IMD->SetChecked(true);
        meter_ = Impedance1->Widget()->window();
        QWidget* meter = meter_;
        ASSERT_TRUE(ServeUntil([meter] { return meter->windowHandle() && meter->windowHandle()->isExposed(); }, 20));
        Settle();
    }

    // One capture block (four tone buffers): the clock moves a tone buffer
    // at a time and the tone thread refills its ring after each.
    void Block()
    {
        SinGen* tone = Impedance1->Tone;
        const std::uint64_t target = Blocks() + 1;
        for (int k = 0; k < 4; ++k) {
            Loopback().AdvanceFrames(1024, 40960);
            advanced_ += 1;
            const std::int64_t want = tone->BufferCount() + advanced_ - 2;
            ASSERT_TRUE(ServeUntil([tone, want] { return tone->BuffersFilled() >= want; }, 20));
        }
        ASSERT_TRUE(ServeUntil([target] { return Blocks() >= target; }, 20));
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

    QWidget* meter_ = nullptr;
    std::int64_t advanced_ = 0;
};

TEST_F(MeterOnX11, MeasureReadsTheJigsResistor)
{
    OpenAndMeasure(audio::JigCircuit::Resistor(470, 1000), false);
    for (int block = 0; block < 14; ++block)
        Block();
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
    Block();
    Settle();
    EXPECT_EQ(Impedance1->Message->Caption(), "Calibration, do NOT connect DUT yet.");
    Shot("zrlc-calibrating.png");
    int block = 0;
    for (; block < 600 && Impedance1->Message->Caption() != "Connect DUT."; ++block)
        Block();
    Settle();
    ASSERT_EQ(Impedance1->Message->Caption(), "Connect DUT.");
    EXPECT_NEAR(double(ZrlcData.CalibrationBalance), 1 / 0.98, 1e-4);
    EXPECT_NEAR(double(ZrlcData.CalibrationPhase), 0.5, 0.01);
    Shot("zrlc-connect.png");

    Loopback().SetJig(skewed(audio::JigCircuit::Capacitor(100e-9, 1000)));
    for (int k = 0; k < 20; ++k)
        Block();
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
    Open(part, false);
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
        Block();
    }
    Settle();
    ASSERT_EQ(Impedance1->Capt->Caption(), "Capture ENDED");
    ASSERT_EQ(Impedance1->CaptureMain.Count, 10);

    bool shown = false;
    Impedance1->ShowCaptureViewer = [&](TGview& v) {
        // Shown as a window of its own rather than modally, so that the
        // test goes on while it is on the screen.
        v.Show();
        QWidget* w = v.Widget()->window();
        ASSERT_TRUE(ServeUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 20));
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
    };
    QTest::mouseClick(Impedance1->ViewCapt->Widget(), Qt::LeftButton);
    Impedance1->ShowCaptureViewer = nullptr;
    EXPECT_TRUE(shown);
    Impedance1->Close();
    Loopback().SetJig(audio::JigCircuit{});
    Press();  // capture off
}

}  // namespace
