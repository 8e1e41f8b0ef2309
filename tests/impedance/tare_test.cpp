// Tares and the channel calibration of the impedance meter: the stored
// offsets with the texts and edits they produce, and the block counting of a
// calibration. Expected offsets were computed with numpy.
#include "impedance/Tare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "impedance/ImpedanceUncertainty.h"

namespace {

// A reading of |Z| 12.5 ohm at -20 degrees, X 3 ohm at 1000 Hz (the numbers
// need not agree with each other: each quantity takes its own).
TareReading Reading()
{
    // In order: |Z|, phase in degrees, X, frequency. They give R = 12.5 * cos(-20°) = 11.7462 ohm,
    // an imaginary part of 12.5 * sin(-20°) = -4.2753 ohm, and L = 3 / (2π * 1000) = 477.4648 µH.
    return {12.5L, -20.0L, 3.0L, 1000.0L};
}

// One quantity with what a "Zero" click must produce for it: the edit to fill, the button to
// disable, and the texts of the edit and the label. The last field is the label after the "Reset"
// that follows.
struct TareCase {
    int type;
    const char* edit;
    const char* button;
    const char* editText;
    const char* label;
    const char* labelAfterReset;
};

TEST(Tare, ZeroThenResetPerQuantity)
{
    // V uses the same edit and button as R because its real part is kept in TareR; its imaginary
    // part appears only in the label.
    const TareCase cases[] = {
        {qtyZ, "Edit39", "Button57", "12.5000", "T=12.5000Ohm", "T=0.0000Ohm"},
        {qtyR, "Edit30", "Button54", "11.7462", "T=11.7462Ohm", "T=0.0000Ohm"},
        {qtyL, "Edit28", "Button52", "477.4648", "T=477.4648 µH", "T=0.0000 µH"},
        {qtyV, "Edit30", "Button54", "11.7462", "T=11.7462,-4.2753Ohm", "T=0.0000,0.0000Ohm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh record per row, as R and V share a field and one row's tare would show up in the
        // other.
        Range record;
        // The caption passed in is the button's current one and picks the action; the effect
        // returns the caption for the next click.
        TareEffect e = TareClick(record, c.type, "Zero", Reading());
        EXPECT_FALSE(e.Refused);
        EXPECT_EQ(e.Caption, "Reset");
        EXPECT_EQ(e.Label9, c.label);
        ASSERT_EQ(e.Edits.size(), 1u);
        EXPECT_EQ(e.Edits[0].first, c.edit);
        EXPECT_EQ(e.Edits[0].second, c.editText);
        ASSERT_EQ(e.DisabledButtons.size(), 1u);
        EXPECT_EQ(e.DisabledButtons[0], c.button);
        EXPECT_EQ(TareEditName(c.type), String(c.edit));
        EXPECT_TRUE(TareStored(record, c.type));

        // Works on the record just zeroed, so the false from TareStored below shows that the tare
        // was removed, not that it was never there.
        e = TareClick(record, c.type, "Reset", Reading());
        EXPECT_EQ(e.Caption, "Zero");
        EXPECT_EQ(e.Label9, c.labelAfterReset);
        EXPECT_EQ(e.Edits[0].second, "0.0000");
        EXPECT_EQ(e.DisabledButtons[0], c.button);
        EXPECT_FALSE(TareStored(record, c.type));
    }
}

TEST(Tare, StoredValuesInFixedUnits)
{
    // One record takes all the tares in turn, so a click that wrote to another quantity's field
    // would show: TareZ must still be 0 after R, L and V.
    Range record;
    TareClick(record, qtyR, "Zero", Reading());
    EXPECT_NEAR(static_cast<double>(record.TareR), 11.746157759823854, 1e-12);
    TareClick(record, qtyL, "Zero", Reading());
    EXPECT_NEAR(static_cast<double>(record.TareL), 477.46482927568604, 1e-10);
    TareClick(record, qtyV, "Zero", Reading());
    EXPECT_NEAR(static_cast<double>(record.TareI), -4.275251791570859, 1e-12);
    EXPECT_EQ(record.TareZ, 0.0L);
    TareClick(record, qtyZ, "Zero", Reading());
    EXPECT_NEAR(static_cast<double>(record.TareZ), 12.5, 1e-15);
    // An R tare also corrects V's real part: both read TareR.
    TareClick(record, qtyV, "Reset", Reading());
    TareClick(record, qtyR, "Zero", Reading());
    EXPECT_TRUE(TareStored(record, qtyV));
}

TEST(Tare, CapacitanceTareOfAStray100pFOnRange5)
{
    // Range 5 (100 kohm) with the fixture open: 100 pF of stray capacitance
    // at 1000 Hz is X = -1591549.43 ohm.
    Range record;
    // Reference counts from 0, so 4 is range 5.
    record.Reference = 4;
    // An open capacitor has a negative reactance, X = -1 / (2πfC). Solved for C, -1 / (2π * 1000 *
    // -1591549.43) is 1e-10 F, stored as 100 in pF.
    TareReading open{1591549.4309189534L, -90.0L, -1591549.4309189534L, 1000.0L};
    TareEffect e = TareClick(record, qtyC, "Zero", open);
    EXPECT_NEAR(static_cast<double>(record.TareC), 100.0, 1e-9);
    EXPECT_EQ(e.Label9, "T=100.0000 pF");
    EXPECT_EQ(e.Edits[0], (std::pair<String, String>{"Edit29", "100.0000"}));
    EXPECT_EQ(e.DisabledButtons[0], "Button53");
    // ShowTareText writes no space before pF, while the click's own label does; the two texts are
    // not interchangeable.
    EXPECT_EQ(ShowTareText(qtyC, e.Edits[0].second), "T=100.0000pF");

    e = TareClick(record, qtyC, "Reset", open);
    EXPECT_EQ(record.TareC, 0.0L);
    EXPECT_EQ(e.Label9, "T=0.0000 pF");
    EXPECT_EQ(e.Edits[0].second, "0.0000");
}

TEST(Tare, CapacitanceTareWithoutReactanceIsRefused)
{
    for (extended x : {0.0L, std::numeric_limits<extended>::quiet_NaN(), std::numeric_limits<extended>::infinity()}) {
        Range record;
        // A value other than 0 makes any overwrite visible, as a refused click must leave the
        // earlier tare alone.
        record.TareC = 42.0L;
        TareEffect e = TareClick(record, qtyC, "Zero", TareReading{10.0L, 0.0L, x, 1000.0L});
        EXPECT_TRUE(e.Refused);
        EXPECT_EQ(e.Caption, "Zero");
        // A refusal returns no edits and an empty label, so a caller has to look at Refused before
        // it indexes Edits.
        EXPECT_TRUE(e.Edits.empty());
        EXPECT_TRUE(e.Label9.empty());
        EXPECT_EQ(record.TareC, 42.0L);
    }
}

TEST(Tare, ShowTareTexts)
{
    EXPECT_EQ(ShowTareText(qtyZ, "1.0000"), "T=1.0000Ohm");
    EXPECT_EQ(ShowTareText(qtyR, "1.0000"), "T=1.0000Ohm");
    EXPECT_EQ(ShowTareText(qtyL, "1.0000"), "T=1.0000 µH");
    EXPECT_EQ(ShowTareText(qtyC, "1.0000"), "T=1.0000pF");
    EXPECT_EQ(ShowTareText(qtyV, "1.0000"), "T=1.0000ohm");
}

TEST(BiasCalibration, ManualCalibrationTakesPhaseFromBlock5AndBalanceFromTheThirdAfter)
{
    Range record;
    // Both start away from their neutral values, 0 and 1, so that the click's clearing of them can
    // be seen.
    record.CalibrationPhase = 7.0L;
    record.CalibrationBalance = 0.9L;
    BiasCalibration bias;
    ZrlcWorkingFlags flags;
    EXPECT_EQ(ManualCalibrationClick(record, bias, "Zero"), "Zero");
    EXPECT_EQ(record.CalibrationPhase, 0.0L);
    EXPECT_EQ(record.CalibrationBalance, 1.0L);
    EXPECT_TRUE(bias.BiasCalibrating);
    // With true as the first argument the flags can stay at their defaults; the automatic case
    // below passes false and depends on them.
    ASSERT_TRUE(IsCalibrationBlock(true, flags));

    // Block b: the part input lags by 0.5 + b/100 degrees, balance 1 + b/10.
    int phaseBlock = 0;
    BiasEnd end = BiasEnd::None;
    int endBlock = 0;
    for (int b = 1; b <= 10 && end == BiasEnd::None; ++b) {
        const extended balance = 1.0L + b / 10.0L;
        // Within a block the balance step comes before the phase step. The phase is taken late in
        // block 5, so the balance first counts in block 6 and is taken in the third, block 8, as 1
        // + 8/10 = 1.8.
        end = BiasBalanceStep(record, bias, flags, balance);  // the preparation runs first
        if (end != BiasEnd::None) {
            endBlock = b;
            break;
        }
        bool taken = false;
        BiasPhaseStep(record, bias, -(0.5L + b / 100.0L), taken);
        if (taken)
            phaseBlock = b;
    }
    // phaseBlock holds the last block that reported a phase, so 5 also means that no later block
    // took another.
    EXPECT_EQ(phaseBlock, 5);
    // The correction is stored with its sign turned: block 5 measures -(0.5 + 0.05) and 0.55 is
    // kept.
    EXPECT_NEAR(static_cast<double>(record.CalibrationPhase), 0.55, 1e-15);
    EXPECT_EQ(endBlock, 8);
    EXPECT_EQ(end, BiasEnd::Manual);
    EXPECT_NEAR(static_cast<double>(record.CalibrationBalance), 1.8, 1e-15);
    EXPECT_FALSE(bias.BiasCalibrating);
    // Both counters must be back at 0, or the next calibration would start partway through its
    // count.
    EXPECT_EQ(bias.BiasPhaseBlocks, 0);
    EXPECT_EQ(bias.BiasBalanceBlocks, 0);
    EXPECT_TRUE(CalibrationStored(record));
}

TEST(BiasCalibration, AutomaticCalibrationCapsTheBalanceAt3)
{
    Range record;
    BiasCalibration bias;
    ZrlcWorkingFlags flags;
    StartBiasCalibration(record, bias, flags);
    EXPECT_TRUE(flags.AutoBiasRunning);
    EXPECT_FALSE(flags.LevelSettled);
    EXPECT_FALSE(IsCalibrationBlock(false, flags));  // until the level settles
    flags.LevelSettled = true;
    ASSERT_TRUE(IsCalibrationBlock(false, flags));
    BiasEnd end = BiasEnd::None;
    // The bound only keeps the test from hanging if the calibration never reports its end.
    for (int b = 0; b < 20 && end == BiasEnd::None; ++b) {
        end = BiasBalanceStep(record, bias, flags, 4.2L);
        bool taken = false;
        if (end == BiasEnd::None)
            BiasPhaseStep(record, bias, 0.5L, taken);
    }
    EXPECT_EQ(end, BiasEnd::Automatic);
    // The measured 4.2 is above the limit and is stored as 3; the phase of 0.5 is stored as -0.5.
    EXPECT_EQ(record.CalibrationBalance, 3.0L);
    EXPECT_EQ(record.CalibrationPhase, -0.5L);
    EXPECT_FALSE(flags.AutoBiasRunning);
}

TEST(BiasCalibration, SweepCalibrationEndIsLeftToTheSweep)
{
    Range record;
    BiasCalibration bias;
    ZrlcWorkingFlags flags;
    StartBiasCalibration(record, bias, flags);
    flags.LevelSettled = true;
    flags.SweepCalibrating = true;
    BiasEnd end = BiasEnd::None;
    for (int b = 0; b < 20 && end == BiasEnd::None; ++b) {
        end = BiasBalanceStep(record, bias, flags, 1.1L);
        bool taken = false;
        if (end == BiasEnd::None)
            BiasPhaseStep(record, bias, 1.0L, taken);
    }
    // With SweepCalibrating set, reaching the end is only reported: AutoBiasRunning stays on and
    // the measured 1.1 is not stored, so the balance is still 1.
    EXPECT_EQ(end, BiasEnd::Sweep);
    EXPECT_TRUE(flags.AutoBiasRunning);
    EXPECT_EQ(record.CalibrationBalance, 1.0L);
}

TEST(BiasCalibration, ResetDropsTheCalibrationAndCalBoxSwapsCaptions)
{
    Range record;
    // A phase other than 0 is enough to count as a stored calibration, even with the balance
    // untouched.
    record.CalibrationPhase = 0.25L;
    String saved;
    // Ticking the box puts the button's present caption into saved and returns one that depends on
    // the record. The same "Reset" gives "Zero" at the end of this test, where nothing is stored.
    EXPECT_EQ(CalClickCaption(record, true, "Reset", saved), "Reset");  // a calibration is stored
    EXPECT_EQ(saved, "Reset");
    BiasCalibration bias;
    // A "Reset" click during a running calibration must also stop it, besides clearing the stored
    // values.
    bias.BiasCalibrating = true;
    EXPECT_EQ(ManualCalibrationClick(record, bias, "Reset"), "Zero");
    EXPECT_FALSE(bias.BiasCalibrating);
    EXPECT_EQ(record.CalibrationBalance, 1.0L);
    EXPECT_EQ(record.CalibrationPhase, 0.0L);
    EXPECT_EQ(CalClickCaption(record, false, "Zero", saved), "Reset");  // back to the tare's caption

    String saved2;
    EXPECT_EQ(CalClickCaption(record, true, "Reset", saved2), "Zero");  // nothing stored
}

TEST(BiasCalibration, BalanceAndPhaseOfABlock)
{
    const std::vector<extended> source = {0.0L, 1.0L, -1.0L, 0.5L};
    const std::vector<extended> part = {0.0L, 0.5L, -0.25L, 0.0L};
    // The balance is the ratio of the peak-to-peak spans: the source runs from -1 to 1, a span of
    // 2, and the part from -0.25 to 0.5, a span of 0.75.
    EXPECT_NEAR(static_cast<double>(MeasuredBalance(source.data(), part.data(), 4)), 2.0 / 0.75, 1e-15);
    const std::vector<extended> flat(4, 3.0L);
    // A flat part has no span to divide by, so the neutral balance of 1 is returned.
    EXPECT_EQ(MeasuredBalance(source.data(), flat.data(), 4), 1.0L);
    EXPECT_EQ(WrapPhaseOnce(190.0L), -170.0L);
    EXPECT_EQ(WrapPhaseOnce(-190.0L), 170.0L);
    EXPECT_EQ(WrapPhaseOnce(180.0L), 180.0L);
    // -600 + 360 is -240, still below -180; an input more than one turn out of range does not come
    // back into it.
    EXPECT_EQ(WrapPhaseOnce(-600.0L), -240.0L);  // wrapped once only
}

TEST(BiasCalibration, ManualCalibrationTexts)
{
    BiasCalibration bias;
    bias.BiasCalibrating = true;
    // While calibrating, the number passed in is ignored and the fixed text is shown.
    EXPECT_EQ(BiasPreparationText(bias, 1.02L), "Calibrating...");
    EXPECT_EQ(BiasEvaluationText(bias, "Calibrating...", 0.5L), "Calibrating...");
    bias.BiasCalibrating = false;
    const String prepared = BiasPreparationText(bias, 1.02345L);
    EXPECT_EQ(prepared, "Bal=1.0235;");
    // The evaluation appends its phase to the text the preparation made, so it has to run second.
    // Both values are rounded to four decimals, -0.49999 becoming -0.5000.
    EXPECT_EQ(BiasEvaluationText(bias, prepared, -0.49999L), "Bal=1.0235; Ph=-0.5000;");
    EXPECT_STREQ(kCalibratingMessage, "Calibration, do NOT connect DUT yet.");
    // TColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(kCalibratingColour, TColor(0x0000FF));
    EXPECT_STREQ(kConnectMessage, "Connect DUT.");
    EXPECT_EQ(kConnectColour, TColor(0xFF0000));
}

}  // namespace
