// The impedance meter on a real X server: the main window and the generator
// window open, "ZRLC meter" ticked, the loopback's jig set to 470 ohm behind
// a 1000 ohm reference, "Auto Bias" off; "Measure" pressed, the large
// reading shows "470.0 Ohm" and every caption of the meter fits its control;
// and the automatic channel calibration on a skewed jig, seen through.
// With KORVELLE_SHOT_DIR set, the meter window's pictures are saved there.
#include <cstdlib>

#include <QDir>
#include <QTest>

#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"

namespace {

class MeterOnX11 : public GuiFixture {
protected:
    // The main window and the generator window open, the meter shown at
    // 40960 Hz and 1000 Hz on range 3 with the jig given, "Measure" pressed.
    void OpenAndMeasure(const audio::JigCircuit& jig, bool autoBias)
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
        QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
        Settle();
        ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
        ASSERT_NE(Impedance1->Tone, nullptr);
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

}  // namespace
