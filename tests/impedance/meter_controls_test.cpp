// The impedance meter's minor controls as steps over their state.
#include "impedance/MeterControls.h"

#include <gtest/gtest.h>

namespace {

// In every row with Measure 0 the quantity ends locked, whatever the capture flags say. With
// Measure 1 it is freed only when neither capture flag is set.
TEST(MeterControls, MeasureLocksOrFreesTheQuantity)
{
    struct Case {
        int measure;
        bool captureManual, autoCapture, typeBefore, typeAfter;
    } cases[] = {
        {0, false, false, true, false}, {1, false, false, false, true}, {1, true, false, false, false},
        {1, false, true, false, false}, {0, true, true, true, false},
    };
    for (const auto& c : cases) {
        MeterControls m;
        m.Measure = c.measure;
        m.CaptureManual = c.captureManual;
        m.AutoCaptureOn = c.autoCapture;
        m.TypeEnabled = c.typeBefore;
        EXPECT_EQ(MeasureClick(m), c.measure);
        // The three streamed values name the failing row, since bools print as digits: "110" is
        // Measure 1 with manual capture on and automatic capture off.
        EXPECT_EQ(m.TypeEnabled, c.typeAfter) << c.measure << c.captureManual << c.autoCapture;
    }
}

TEST(MeterControls, CircuitSwitchesToAutoAndBackLeavesAuto)
{
    MeterControls m;
    m.Measure = 1;
    m.Type = 2;
    // Starts unticked so that the forced tick and its later return can be told apart.
    m.SettingsAutoBias = false;
    EasyClick(m, true);
    EXPECT_TRUE(m.Easy);
    EXPECT_EQ(m.Type, qtyV);
    EXPECT_EQ(m.Measure, 0);
    EXPECT_FALSE(m.MeasureEnabled);
    EXPECT_FALSE(m.TypeEnabled);
    EXPECT_TRUE(m.SettingsAutoBias);
    EXPECT_EQ(m.PanelFontSize, 12);
    EXPECT_TRUE(m.PanelTextAtBottom);

    // Dirties both fields first; otherwise the checks after switching back would pass without any
    // clearing.
    m.ImagesVisible = true;
    m.MainText = "1.00 kOhm";
    EasyClick(m, false);
    EXPECT_FALSE(m.Easy);
    EXPECT_EQ(m.Measure, 0);  // stays on "Auto"
    EXPECT_TRUE(m.MeasureEnabled);
    EXPECT_FALSE(m.SettingsAutoBias);  // given back
    EXPECT_FALSE(m.ImagesVisible);
    EXPECT_EQ(m.MainText, "--.--");
    EXPECT_EQ(m.PanelFontSize, 24);
    EXPECT_FALSE(m.PanelTextAtBottom);

    // A ticked "Auto Bias" is given back ticked.
    m.SettingsAutoBias = true;
    // The first round saved an unticked box. This round passes only if the tick is saved afresh at
    // each switch-on, as a stale copy would bring back false.
    EasyClick(m, true);
    EasyClick(m, false);
    EXPECT_TRUE(m.SettingsAutoBias);
}

TEST(MeterControls, LevelSliderRunsFromTopToBottom)
{
    struct Case {
        int position;
        const char* text;
        int level;
    } cases[] = {{0, "100.0%", 100}, {100, "0.0%", 0}, {50, "50.0%", 50}, {27, "73.0%", 73}};
    for (const auto& c : cases) {
        MeterControls m;
        // The slider is upside down: level = 100 - position, so position 27 gives 73 and the text
        // "73.0%".
        TrackBar1Change(m, c.position);
        EXPECT_EQ(m.Label11, c.text);
        EXPECT_EQ(m.OutputLevel, c.level);
    }
}

TEST(MeterControls, AutoLevelButtonToggles)
{
    MeterControls m;
    Button3Click(m);
    EXPECT_EQ(m.Button3Caption, "Stop");
    EXPECT_TRUE(m.AutoLevelOn);
    Button3Click(m);
    EXPECT_EQ(m.Button3Caption, "Auto");
    EXPECT_FALSE(m.AutoLevelOn);
}

TEST(MeterControls, QAndDFactorOnlyRelabelOutsideInductance)
{
    MeterControls m;
    // Walks the quantities 0 to 4; the Q and D items may show for capacitance alone.
    for (int type = 0; type < 5; ++type) {
        m.Type = type;
        PopupMenu1Popup(m);
        EXPECT_EQ(m.QDVisible, type == qtyC);
    }
    // With the label at "Inductance" a click moves the tick but must leave the text, because the
    // panel is then showing a real inductance and not a factor.
    m.IndLabel = "Inductance";
    Q1Click(m);
    EXPECT_TRUE(m.QChecked);
    EXPECT_FALSE(m.DChecked);
    EXPECT_EQ(m.IndLabel, "Inductance");
    m.IndLabel = "D-factor";
    Q1Click(m);
    EXPECT_EQ(m.IndLabel, "Q-factor");
    D1Click(m);
    EXPECT_TRUE(m.DChecked);
    EXPECT_FALSE(m.QChecked);
    EXPECT_EQ(m.IndLabel, "D-factor");
}

TEST(MeterControls, MethodItemsSetCaptionAndMethod)
{
    MeterControls m;
    EXPECT_EQ(m.Caption, "ZRLC meter FOURIER method");
    LMS1Click(m);
    EXPECT_EQ(m.Caption, "ZRLC meter LMS method");
    EXPECT_EQ(m.MeasurementMethod, 1);
    EXPECT_TRUE(m.LmsChecked);
    EXPECT_FALSE(m.FourierChecked);
    // The items select and do not toggle, so a second click must not fall back to method 0.
    LMS1Click(m);  // again: no change
    EXPECT_EQ(m.MeasurementMethod, 1);
    Fourier1Click(m);
    EXPECT_EQ(m.Caption, "ZRLC meter FOURIER method");
    EXPECT_EQ(m.MeasurementMethod, 0);
    EXPECT_TRUE(m.FourierChecked);
    EXPECT_FALSE(m.LmsChecked);
}

TEST(MeterControls, UncertaintyTicksChooseTheTerms)
{
    MeterControls m;
    // The terms start switched on, so the first click on each one removes it.
    StatisticalA1Click(m);
    EXPECT_FALSE(m.Terms.Statistical);
    Instrumental1Click(m);
    EXPECT_FALSE(m.Terms.Instrumental);
    Referenceresistor1Click(m);
    EXPECT_FALSE(m.Terms.Reference);
    // Brings back one term after all three were cleared, which shows that each click flips its own
    // term.
    StatisticalA1Click(m);
    EXPECT_TRUE(m.Terms.Statistical);
    CAClick(m, 1);
    EXPECT_EQ(m.CA, 1);
    EXPECT_STREQ(kZrlcHelpTopic, "Help\\ZRLC.rtf");
}

}  // namespace
