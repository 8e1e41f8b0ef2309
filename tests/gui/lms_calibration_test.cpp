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

#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"

namespace {

constexpr std::int32_t kToneFrames = 1024;

class LmsCalibrationOnX11 : public GuiFixture {
protected:
    // Moves the clock one tone buffer at a time until the next captured
    // block, letting the tone thread refill its ring after each.
    void NextBlock()
    {
        SinGen* tone = Impedance1->Tone;
        const std::uint64_t target = Blocks() + 1;
        for (std::int32_t frames = 0; frames < Form1->BufferPoints; frames += kToneFrames) {
            Loopback().AdvanceFrames(kToneFrames, 40960);
            ++buffers_;
            const std::int64_t want = tone->BufferCount() + buffers_ - 2;
            ASSERT_TRUE(ServeUntil([tone, want] { return tone->BuffersFilled() >= want; }, 20));
        }
        ASSERT_TRUE(ServeUntil([target] { return Blocks() >= target; }, 20));
        Settle();
    }

    std::int64_t buffers_ = 0;
};

TEST_F(LmsCalibrationOnX11, ErrorTextStandsDuringTheAutomaticCalibration)
{
    ShowMainWindow();
    Form1->OutputDevice = 1;  // the loopback
    ASSERT_NE(GenFun, nullptr);
    ASSERT_NE(Impedance1, nullptr);
    DatiGeneratore.FreqCampGen = 40960;
    DatiGeneratore.BitPerS = 16;
    DatiGeneratore.BuffSamples = kToneFrames;
    DatiGeneratore.NumOfBuff = 3;
    Setting->AutoBias->SetChecked(true);
    ZrlcData.AutoBias = true;
    Setting->LOOPsingen->SetChecked(false);
    ZrlcData.LOOPsingen = false;
    Setting->Method->SetItemIndex(1);  // LMS
    Setting->MethodClick(Setting->Method);
    ZrlcData.Reference = 2;
    ZrlcData.Frequency = 99;
    Impedance1->LoadSettings();
    Impedance1->ComboBox2->SetItemIndex(99);
    Loopback().SetJig(audio::JigCircuit::OpenLeads(1000));
    Form1->IMD->SetChecked(true);
    QWidget* meter = Impedance1->Widget()->window();
    ASSERT_TRUE(ServeUntil([meter] { return meter->windowHandle() && meter->windowHandle()->isExposed(); }, 20));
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
    while (ZrlcData.AutoBiasRunning && buffers_ < 400) {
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
