// The impedance meter's LMS error text on a real X server: "Auto Bias" on,
// the method "LMS" chosen in the settings window, the leads of the
// loopback's jig open; "Measure" starts the automatic calibration, and once
// its level has settled the status label under the message line reads
// "Err = x.xxxx% (to balance)" until the calibration ends, where it goes
// back to ".........". With KORVELLE_SHOT_DIR set, the meter's picture
// during the calibration is saved there as zrlc-lms-calibrating.png.
#include <cstdlib>
#include <regex>

#include <QDir>
#include <QTest>

#include "support/MeterOnJig.h"

namespace {

constexpr std::int32_t kToneFrames = 1024;

class LmsCalibrationOnX11 : public MeterOnJigFixture {
protected:
    void NextBlock()
    {
        MeterBlock();
        Settle();
    }
};

TEST_F(LmsCalibrationOnX11, ErrorTextStandsDuringTheAutomaticCalibration)
{
    OpenMeter(audio::JigCircuit::OpenLeads(1000), true, kToneFrames, [] {
        Setting->Method->SetItemIndex(1);  // LMS
        Setting->MethodClick(Setting->Method);
    });
    QWidget* meter = meter_;
    ASSERT_EQ(Impedance1->Caption(), "ZRLC meter LMS method");
    // Just below -1 dB, so that the automatic level settles at once.
    Form1->OutVolume->SetPosition(88);

    QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
    Settle();
    ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
    ASSERT_NE(Impedance1->Tone, nullptr);
    const std::regex errorText(R"(Err = \d+\.\d{4}% \(to balance\))");
    std::string shown;
    for (int block = 0; block < 40 && ZrlcData.AutoBiasRunning && shown.empty(); ++block) {
        NextBlock();
        if (std::regex_match(Impedance1->Label10->Caption(), errorText))
            shown = Impedance1->Label10->Caption();
    }
    ASSERT_FALSE(shown.empty()) << Impedance1->Label10->Caption();
    // The block in which the level settles was prepared as a measurement
    // (no current with the leads open); the next one compares the channels,
    // which see the same tone: a tiny residual.
    NextBlock();
    ASSERT_TRUE(ZrlcData.AutoBiasRunning);
    shown = Impedance1->Label10->Caption();
    ASSERT_TRUE(std::regex_match(shown, errorText)) << shown;
    EXPECT_LT(std::stod(shown.substr(6)), 0.1) << shown;
    EXPECT_EQ(Impedance1->Message->Caption(), "Calibration, do NOT connect DUT yet.");
    // On the screen, whole, beside the calibration message.
    QWidget* label = Impedance1->Label10->Widget();
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(meter->rect().contains(QRect(label->mapTo(meter, QPoint(0, 0)), label->size())));
    gui_checks::ExpectCaptionsFit(meter);
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        meter->grab().save(QDir(dir).filePath("zrlc-lms-calibrating.png"));

    // It stands, renewed every block, until the calibration ends.
    while (ZrlcData.AutoBiasRunning && toneBuffers_ < 400) {
        EXPECT_TRUE(std::regex_match(Impedance1->Label10->Caption(), errorText)) << Impedance1->Label10->Caption();
        NextBlock();
    }
    EXPECT_FALSE(ZrlcData.AutoBiasRunning);
    EXPECT_EQ(Impedance1->Message->Caption(), "Connect DUT.");
    EXPECT_EQ(Impedance1->Label10->Caption(), ".........");

    // Closing the window stops the measurement; the tone fades out over the
    // buffers the clock moves on.
    Impedance1->Close();
    EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    Loopback().AdvanceFrames(4096, 40960);
    Press();  // capture off
}

}  // namespace
