// The LMS method's error text in the meter's status label: written by every
// LMS evaluation, overwritten in the same block by "........." outside a
// calibration, so that it stands only while an automatic calibration runs
// (from the block its level settles until the block it ends); never with
// "Bias" checked, where the calibration's own text stays.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "impedance/RLCmeter1.h"
#include "settings/Settings.h"
#include "MeterFixture.h"

namespace {

using audio::JigCircuit;
using meter_test::MeterFixture;
using meter_test::Rref;

bool IsErrorText(const std::string& text)
{
    return std::regex_match(text, std::regex(R"(Err = \d+\.\d{4}% \(to balance\))"));
}

TEST_F(MeterFixture, LmsErrorTextStandsWhileTheAutomaticCalibrationRuns)
{
    Setting->AutoBias->SetChecked(true);
    ZrlcData.AutoBias = true;
    Setting->Method->SetItemIndex(1);
    Setting->MethodClick(Setting->Method);
    Open(JigCircuit::OpenLeads(Rref));
    ASSERT_TRUE(Impedance1->LMS1->Checked());
    // Just below -1 dB, so that the automatic level settles at once.
    Form1->OutVolume->SetPosition(88);
    Measure();
    ASSERT_TRUE(ZrlcData.AutoBiasRunning);
    int shown = 0;
    for (int block = 0; block < 40 && ZrlcData.AutoBiasRunning; ++block) {
        Blocks(1);
        // What the previous block left on screen.
        if (ZrlcData.AutoBiasRunning && ZrlcData.LevelSettled && Impedance1->Running && ZrlcData.SettleCount == 0) {
            const std::string text = Text(Impedance1->Label10);
            EXPECT_TRUE(IsErrorText(text)) << text;
            EXPECT_EQ(text, Impedance1->LmsMessage);
            shown += IsErrorText(text);
        }
    }
    EXPECT_FALSE(ZrlcData.AutoBiasRunning);
    EXPECT_GE(shown, 2);
    // Both inputs see the same tone with the leads open: a tiny residual.
    EXPECT_LT(std::stod(Impedance1->LmsMessage.substr(6)), 1.0) << Impedance1->LmsMessage;
    // The calibration over, the next evaluation writes over it.
    Loopback().SetJig(JigCircuit::Resistor(470, Rref));
    Blocks(2);
    EXPECT_EQ(Text(Impedance1->Label10), ".........");
    EXPECT_TRUE(IsErrorText(Impedance1->LmsMessage)) << Impedance1->LmsMessage;
}

TEST_F(MeterFixture, LmsErrorTextIsNotWrittenWithBiasChecked)
{
    Setting->Method->SetItemIndex(1);
    Setting->MethodClick(Setting->Method);
    Open(JigCircuit::OpenLeads(Rref));
    MeasureAndSettle(11);
    EXPECT_EQ(Text(Impedance1->Label10), ".........");
    Impedance1->Cal->SetChecked(true);
    Blocks(2);
    const std::string text = Text(Impedance1->Label10);
    EXPECT_FALSE(IsErrorText(text)) << text;
    EXPECT_NE(text.find("Ph="), std::string::npos) << text;
    EXPECT_TRUE(IsErrorText(Impedance1->LmsMessage)) << Impedance1->LmsMessage;
}

}  // namespace
