// The impedance meter end to end: the real main window captures from the
// virtual loopback on a manual clock, the meter's tone thread (or the
// generator's loop playback with "LoopGen") plays the test tone, and the
// loopback's jig puts a reference resistor of 1000 ohm and a part between
// the right output and the left input. The expected readings are those of
// rlcmeter_reference.py.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/VirtualLoopback.h"
#include "engine/Fft.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"
#include "impedance/Vscope.h"
#include "mainwindow/CaptureFixture.h"
#include "MeterFixture.h"

namespace {

using audio::JigCircuit;
using meter_test::MeterFixture;
using meter_test::Rref;

// A jig whose left input is 0.9 times as large and 5 degrees late.
JigCircuit Skewed(JigCircuit c)
{
    // The argument is a copy, so the caller's circuit keeps its own gain and lag.
    c.SkewGain = 0.9;
    c.SkewLagDegrees = 5;
    return c;
}

// The tolerance scales with the expected value and shrinks to nothing at 0. Expected zeros
// therefore need EXPECT_NEAR with an absolute limit, as the tests below do.
void ExpectNear(long double value, double expected, double relative, const char* what)
{
    EXPECT_NEAR(double(value), expected, std::abs(expected) * relative) << what;
}

// A readout "<number><unit>": the unit, the decimals and the value within
// `relative` of the expected (plus half a last digit).
void ExpectReading(const std::string& text, double expected, int decimals, const std::string& unit, double relative)
{
    // Guards the subtraction below, which would wrap round for a text shorter than its unit. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(text.size(), unit.size()) << text;
    EXPECT_EQ(text.substr(text.size() - unit.size()), unit) << text;
    const std::string number = text.substr(0, text.size() - unit.size());
    const auto dot = number.find('.');
    ASSERT_NE(dot, std::string::npos) << text;
    // Counts the digits after the point: "100.00" has 6 characters with the point at index 3, so 6
    // - 3 - 1 = 2.
    EXPECT_EQ(int(number.size() - dot - 1), decimals) << text;
    // The half digit allows for rounding in the display. For 100 nF at 5e-4 and 2 decimals the
    // limit is 0.05 + 0.005 = 0.055.
    EXPECT_NEAR(std::stod(number), expected, std::abs(expected) * relative + 0.5 * std::pow(10.0, -decimals)) << text;
}

// --- set-up -----------------------------------------------------------------------

TEST_F(MeterFixture, DefaultsAndDecimals)
{
    // Replaces the shared settings with default ones, which LoadSettings then turns into the
    // window's lists, texts and decimals. Later changes to ZrlcData in this test need another
    // LoadSettings to show.
    ZrlcData = Range{};
    ZrlcData.AutoBias = false;
    Impedance1->LoadSettings();
    EXPECT_EQ(Impedance1->ComboBox1->Text(), "[1] 0.1..1000Ohm");
    EXPECT_EQ(Impedance1->Edit1->Text(), "10.00");
    EXPECT_EQ(Impedance1->ReferenceResistance, 10);
    // 2048 test frequencies at 40960 Hz and 4096 points, 10 Hz apart.
    ASSERT_EQ(Impedance1->ComboBox2->Items()->Count(), 2048);
    // Entry i holds (i + 1) * 10 Hz, as the spacing is 40960 / 4096. Index 99 is therefore 1000
    // Hz, and the list has no 0 Hz entry.
    EXPECT_EQ(Impedance1->ComboBox2->Items()->Strings(99), "1000.00");
    EXPECT_EQ(Impedance1->ComboBox2->Items()->Strings(0), "10.00");

    // Decimals at 16 bits: ohm range 3 gives 1, the phase 4, nF 2, mH 3.
    ZrlcData.Reference = 2;
    ZrlcData.UnitsC = 1;
    ZrlcData.UnitsL = 1;
    Impedance1->LoadSettings();
    EXPECT_EQ(Impedance1->ResistanceDecimals, 1);
    EXPECT_EQ(Impedance1->PhaseDecimals, 4);
    EXPECT_EQ(Impedance1->CapacitanceDecimals, 2);
    EXPECT_EQ(Impedance1->InductanceDecimals, 3);
    EXPECT_EQ(Impedance1->Edit1->Text(), "1000.00");

    // A stored range of 5 (or more) is the sixth resistor without a list
    // selection.
    ZrlcData.Reference = 9;
    Impedance1->LoadSettings();
    // The limit is written back to the shared settings, so the 9 does not survive there.
    EXPECT_EQ(ZrlcData.Reference, 5);
    EXPECT_EQ(Impedance1->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(Impedance1->Edit1->Text(), "1000000.00");
}

TEST_F(MeterFixture, TunedPairsMarkTheFrequencyLabelGreen)
{
    Impedance1->MarkTunedFrequency();
    EXPECT_EQ(Impedance1->Label1->FontColor(), clGreen);
    // Rate and point count are judged together: 81920 is tuned with 8192 points but not with 1024,
    // and 44100 is tuned with 1024 but not with 8192.
    for (auto [rate, points, tuned] : {std::tuple{40960, 4096, true}, {44100, 1024, true}, {81920, 8192, true},
                                       {81920, 1024, false}, {48000, 4096, false}, {44100, 8192, false}})
        EXPECT_EQ(IsTunedPair(rate, points), tuned) << rate << " " << points;
}

TEST_F(MeterFixture, DigitsForSpanTable)
{
    struct Case {
        long double lo, hi;
        int decimals;
    };
    // step = (hi - lo) / 65536 at 16 bits.
    const Case cases[] = {{0.1L, 1000, 3},       {10, 1e5L, 1},    {1000, 1e7L, 0},  {-180, 180, 4},
                          {1.299L, 1299, 3},     {1e4L, 1e8L, 0},  {0, 589823, 1},  {0, 589824, 0},
                          {5, 5, 0}};
    // The full scale 32767 gives the 65536 steps. For -180..180 a step is 0.0055 and needs 4
    // decimals; for 0.1..1000 it is 0.015 and needs 3. The pair 589823 and 589824 sits on either
    // side of a step of exactly 9, where the last decimal is dropped. An empty span gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(DigitsForSpan(c.lo, c.hi, 32767), c.decimals) << double(c.lo) << ".." << double(c.hi);
}

// --- end to end -------------------------------------------------------------------

TEST_F(MeterFixture, ResistorReadsFourHundredSeventyOhm)
{
    Open(JigCircuit::Resistor(470, Rref));
    MeasureAndSettle();
    EXPECT_EQ(Text(Impedance1->Panel1), "470.0 Ohm");
    ExpectNear(ZrlcData.ResultZ, 470, 5e-4, "|Z|");
    ExpectNear(ZrlcData.ResultR, 470, 5e-4, "R");
    // The expected reactance is 0, so the limit is taken from the 470 ohm instead: 0.235 ohm
    // either way.
    EXPECT_NEAR(double(ZrlcData.ResultX), 0, 470 * 5e-4);
    EXPECT_NEAR(double(ZrlcData.ResultPhase), 0, 0.02);
    EXPECT_EQ(Text(Impedance1->ZZ), "470.0 Ohm");
    EXPECT_EQ(Text(Impedance1->RE), "470.0 Ohm");
    // A resistive part has no meaningful C or L, so both panels keep their dashes even though the
    // quantity is chosen automatically.
    EXPECT_EQ(Text(Impedance1->C), "--.--");
    EXPECT_EQ(Text(Impedance1->L), "--.--");
}

struct PartCase {
    const char* name;
    JigCircuit part;
    // Units are ohm, degrees, nF and mH. Both c and l follow from x at 1000 Hz, as C = -1 / (w x)
    // and L = x / w, so the one that does not suit the part is negative: x = -1591.549 gives L =
    // -253.303 mH. Q is x / r = 628.32 / 10 = 62.83, and D is r / |x| = 220 / 159.15 = 1.382.
    double z, r, x, phase, c, l, factor;  // factor: Q (L) or D (C)
    int type;                              // quantity the automatic choice lands on
};

TEST_F(MeterFixture, PartsThroughTheJigReadTheirValues)
{
    const PartCase cases[] = {
        {"100 nF", JigCircuit::Capacitor(100e-9, Rref), 1591.549431, 0, -1591.549431, -90.0, 100.0, -253.302959,
         0.0, 3},
        {"100 mH + 10 ohm", JigCircuit::Inductor(0.1, 10, Rref), 628.398103, 10, 628.318531, 89.088186,
         -253.302959, 100.0, 62.831853, 2},
        {"220 ohm + 1 uF", JigCircuit::SeriesRC(220, 1e-6, Rref), 271.533232, 220, -159.154943, -35.883164,
         1000.0, -25.330296, 1.382301, 3},
    };
    bool first = true;
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.part, first);
        MeasureAndSettle();
        // Checks the quantity the meter chose by itself; the branches below depend on it, because
        // the C and L panels change their meaning with it.
        EXPECT_EQ(ZrlcData.Type, c.type);
        // The automatic quantity: C with its D factor, or L with its Q.
        if (c.type == 3) {
            ExpectReading(Text(Impedance1->Panel1), c.c, 2, " nF", 5e-4);
            ExpectReading(Text(Impedance1->C), c.c, 2, " nF", 5e-4);
            // For a capacitor the L panel carries the D factor, without a unit. The 100 nF row
            // expects 0, so only the half digit of 0.0005 is left as tolerance.
            ExpectReading(Text(Impedance1->L), c.factor, 3, "", 5e-3);
        } else {
            ExpectReading(Text(Impedance1->Panel1), c.l, 3, " mH", 5e-4);
            ExpectReading(Text(Impedance1->L), c.l, 3, " mH", 5e-4);
            // For a coil the roles swap and the C panel carries Q.
            ExpectReading(Text(Impedance1->C), c.factor, 3, "", 5e-3);
        }
        EXPECT_EQ(Impedance1->IndLabel->Caption(), c.type == 3 ? "D-factor" : "Inductance");
        EXPECT_EQ(Impedance1->CapLabel->Caption(), c.type == 3 ? "Capacitance" : "Q-factor");
        // The relative limit amounts to 0.02 degrees at 90 and to about 0.008 degrees at -35.88,
        // plus half of the last digit.
        ExpectReading(Text(Impedance1->PHI), c.phase, 4, " deg", 0.02 / 90);
        ExpectNear(ZrlcData.ResultZ, c.z, 5e-4, "|Z|");
        // The limits for R and X come from |Z|, since either may be zero or small beside it: the
        // coil's 10 ohm is allowed 628.4 * 5e-4 = 0.31 ohm.
        EXPECT_NEAR(double(ZrlcData.ResultR), c.r, c.z * 5e-4);
        EXPECT_NEAR(double(ZrlcData.ResultX), c.x, c.z * 5e-4);
        EXPECT_NEAR(double(ZrlcData.ResultPhase), c.phase, 0.02);
        if (c.type == 3) {
            ExpectNear(ZrlcData.ResultC, c.c, 5e-4, "C");
            // The floor of 1e-3 keeps a usable limit for the ideal capacitor, whose expected D is
            // 0.
            EXPECT_NEAR(double(ZrlcData.ResultDQ), c.factor, std::max(c.factor * 5e-3, 1e-3));
        } else {
            ExpectNear(ZrlcData.ResultL, c.l, 5e-4, "L");
            ExpectNear(ZrlcData.ResultQL, c.factor, 5e-3, "Q");
        }
        // The same button starts and stops, so each part must end stopped or the next start would
        // act as a stop.
        Impedance1->Button1Click(Impedance1->Button1);  // Stop
        EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    }
}

TEST_F(MeterFixture, ManualRangeMarksOpenShortAndPartsOutsideTheRange)
{
    // The stored choice has to be in place before LoadSettings, which applies it to the window.
    ZrlcData.AutoManual = 1;
    Impedance1->LoadSettings();
    struct Case {
        const char* name;
        JigCircuit part;
        // The main panel adds a mark in brackets to the range text; the |Z| panel shows the text
        // alone.
        const char* main;
        const char* zz;
    };
    // Real parts are refused as well as missing ones: 100 kohm is a hundred times the 1000 ohm
    // reference and 10 ohm is a hundredth of it.
    const Case cases[] = {
        {"open", JigCircuit::OpenLeads(Rref), "OverRange (u)", "OverRange"},
        {"short", JigCircuit::ShortedLeads(Rref), "UnderRange (d)", "UnderRange"},
        {"100 kohm", JigCircuit::Resistor(1e5, Rref), "OverRange (u)", "OverRange"},
        {"10 ohm", JigCircuit::Resistor(10, Rref), "UnderRange (d)", "UnderRange"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.part, first);
        MeasureAndSettle();
        // On failure this prints both levels and the state of the tone, which tells a silent jig
        // from a wrong range decision.
        EXPECT_EQ(Text(Impedance1->Panel1), c.main) << double(Impedance1->VoltageLevel) << " " << double(Impedance1->CurrentLevel) << " " << Impedance1->ToneOn << " " << Impedance1->RightAmplitude;
        EXPECT_EQ(Text(Impedance1->ZZ), c.zz);
        EXPECT_EQ(Text(Impedance1->PHI), "--.--");
        EXPECT_FALSE(Impedance1->ReadingValid);
        Impedance1->Button1Click(Impedance1->Button1);
    }
}

// --- cycle --------------------------------------------------------------------------

TEST_F(MeterFixture, FirstResultOnTheTenthBlockAndOneResultWithoutLoop)
{
    Open(JigCircuit::Resistor(470, Rref));
    // Without "Loop" the meter stops by itself after one result.
    Impedance1->Loop->SetChecked(false);
    int prepared = 0, evaluated = 0;
    // Every operation other than "PrepareBlock" counts as evaluated. The hook holds references to
    // the local counters, so it must be removed before they go out of scope.
    Impedance1->OnBlock = [&](const char* op) { ++(std::string(op) == "PrepareBlock" ? prepared : evaluated); };
    Measure();
    // The count falls by one per block: after nine blocks it is 1, and the tenth block is both
    // prepared and evaluated.
    EXPECT_EQ(ZrlcData.SettleCount, 10);
    Blocks(9);
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(ZrlcData.SettleCount, 1);
    Blocks(1);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(evaluated, 1);
    // One result, then the button reads "Measure" again and nothing more is
    // evaluated; the tone thread keeps its device.
    EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    EXPECT_FALSE(Impedance1->Running);
    // Further blocks still arrive after the meter has stopped, and they must not be evaluated.
    Blocks(3);
    EXPECT_EQ(evaluated, 1);
    EXPECT_NE(Impedance1->Tone, nullptr);
    EXPECT_FALSE(Impedance1->Tone->Finished());
    Impedance1->OnBlock = nullptr;
}

TEST_F(MeterFixture, StopDuringSettlingGivesNoResult)
{
    Open(JigCircuit::Resistor(470, Rref));
    int evaluated = 0;
    // The comparison adds 1 for a "ProcessBlock" and 0 for anything else.
    Impedance1->OnBlock = [&](const char* op) { evaluated += std::string(op) == "ProcessBlock"; };
    Measure();
    // Four of the ten settling blocks pass before the stop, so a result is still pending.
    Blocks(4);
    Impedance1->Button1Click(Impedance1->Button1);
    EXPECT_EQ(ZrlcData.SettleCount, 0);
    EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    // Ten more blocks would complete any settling that had survived the stop, so a count of 0
    // proves that it was cancelled.
    Blocks(10);
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(Text(Impedance1->Panel1), "--.--");
    Impedance1->OnBlock = nullptr;
}

TEST_F(MeterFixture, LoopGenPlaysTheToneAndSettlesFifteenBlocks)
{
    // The choice is held both in the settings window and in ZrlcData, and both are set before
    // opening, because it is at opening that the meter does without its tone thread.
    Setting->LOOPsingen->SetChecked(true);
    ZrlcData.LOOPsingen = true;
    Open(JigCircuit::Resistor(470, Rref));
    EXPECT_EQ(Impedance1->Tone, nullptr);
    Measure();
    // Stops the test if playback did not start; the checks below need a running measurement.
    ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
    EXPECT_EQ(ZrlcData.SettleCount, 15);
    EXPECT_NE(Impedance1->ToneBuffer, nullptr);
    // Fifteen blocks settle the generator's playback and three more give readings.
    Blocks(18);
    EXPECT_EQ(Text(Impedance1->Panel1), "470.0 Ohm");
    ExpectNear(ZrlcData.ResultZ, 470, 5e-4, "|Z|");
    Impedance1->Button1Click(Impedance1->Button1);
    // The buffer lasts only as long as the playback: stopping must release it.
    EXPECT_EQ(Impedance1->ToneBuffer, nullptr);
}

TEST_F(MeterFixture, ClosingWhileMeasuringGivesBackTheInputChain)
{
    // Picks a channel setting other than the one the meter forces. Otherwise the return to it at
    // closing could not be seen.
    Form1->Channels->SetItemIndex(0);
    Form1->ChannelsChange(Form1->Channels);
    Open(JigCircuit::Resistor(470, Rref));
    // While open, the meter holds the selector on item 2 and locks it against changes.
    EXPECT_EQ(Form1->Channels->ItemIndex(), 2);
    EXPECT_FALSE(Form1->Channels->Enabled());
    EXPECT_EQ(Setting->ComboBox5->ItemIndex(), 0);
    MeasureAndSettle(2);
    // Closes without pressing Stop first, so closing has to end the measurement itself before it
    // gives the selector back and drops the tone.
    Impedance1->Close();
    EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    EXPECT_FALSE(Impedance1->Running);
    EXPECT_FALSE(Form1->IMD->Checked());
    EXPECT_EQ(Form1->Channels->ItemIndex(), 0);
    EXPECT_TRUE(Form1->Channels->Enabled());
    EXPECT_EQ(Impedance1->Tone, nullptr);
}

TEST_F(MeterFixture, FailedToneOpenIsAFailedStart)
{
    // Must come before Open, since the tone tries its device as the window opens.
    Loopback().RefuseNextOpens(2);
    Open(JigCircuit::Resistor(470, Rref));
    // The tone object exists even after a failed open and carries the failure flag, which the
    // start then has to respect.
    ASSERT_NE(Impedance1->Tone, nullptr);
    EXPECT_TRUE(Impedance1->Tone->Failed());
    Measure();
    EXPECT_EQ(Impedance1->Button1->Caption(), "Measure");
    EXPECT_FALSE(Impedance1->Running);
    const auto boxes = Boxes();
    // Only the first and the last box are fixed: the device's own complaint, then the meter's
    // report of the failed start. Others may come between them.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.front(), "Attempted to open with an unsupported waveform-audio format.");
    EXPECT_EQ(boxes.back(), "Error. Check device settings.");
}

// --- calibration, tares, uncertainty, vector and LMS ------------------------------

TEST_F(MeterFixture, BiasCalibrationTakesOutTheChannelsSkew)
{
    // The left input 0.9 times as large and 5 degrees late: with the leads
    // open both inputs see the same tone, so "Bias" + "Zero" measure the
    // skew and store the phase (negated) and the balance (1 / 0.9).
    Open(Skewed(JigCircuit::OpenLeads(Rref)));
    MeasureAndSettle(11);
    // Ticking "Bias" gives the button its "Zero" role for the skew; in
    // ZeroStoresTheLeadsAsTareAndReadingsLoseIt the same button stores a tare.
    Impedance1->Cal->SetChecked(true);
    EXPECT_EQ(Impedance1->Button2->Caption(), "Zero");
    EXPECT_TRUE(Impedance1->Button2->Enabled());
    Impedance1->Button2Click(Impedance1->Button2);
    // The click only begins the calibration; the values are gathered over the blocks that follow.
    EXPECT_TRUE(Impedance1->Bias.BiasCalibrating);
    Blocks(10);
    EXPECT_FALSE(Impedance1->Bias.BiasCalibrating);
    EXPECT_NEAR(double(ZrlcData.CalibrationPhase), 5.0, 0.01);
    EXPECT_NEAR(double(ZrlcData.CalibrationBalance), 1 / 0.9, 1e-3);
    EXPECT_EQ(Impedance1->Button2->Caption(), "Reset");
    // The result is also copied to the settings window, with 8 decimals.
    EXPECT_EQ(Setting->Edit38->Text(), FixedText(ZrlcData.CalibrationPhase, 8));
    // Compares the first nine characters only, because a level mark such as " (d)" may follow the
    // words.
    EXPECT_EQ(Text(Impedance1->Panel1).substr(0, 9), "Zero Bias");
    // Leaves the bias display before the part goes in; the stored correction stays in force for
    // the readings.
    Impedance1->Cal->SetChecked(false);

    // The skewed jig with a part now reads the part.
    Loopback().SetJig(Skewed(JigCircuit::Resistor(470, Rref)));
    // No new start is needed: the meter is still running and picks up the changed jig within these
    // blocks.
    Blocks(6);
    ExpectNear(ZrlcData.ResultZ, 470, 1e-3, "|Z|");
    EXPECT_NEAR(double(ZrlcData.ResultPhase), 0, 0.05);
}

TEST_F(MeterFixture, AutoBiasCalibratesAtTheStartThenMeasures)
{
    Setting->AutoBias->SetChecked(true);
    ZrlcData.AutoBias = true;
    Open(Skewed(JigCircuit::OpenLeads(Rref)));
    // The level just below -1 dB (showing the window put the output at
    // full volume), so the automatic level settles at once.
    Form1->OutVolume->SetPosition(88);
    Measure();
    EXPECT_TRUE(ZrlcData.AutoBiasRunning);
    // The message tells the user that the leads have to stay open while the calibration runs.
    EXPECT_EQ(Impedance1->Message->Caption(), kCalibratingMessage);
    Blocks(20);
    EXPECT_FALSE(ZrlcData.AutoBiasRunning);
    EXPECT_NEAR(double(ZrlcData.CalibrationPhase), 5.0, 0.01);
    EXPECT_NEAR(double(ZrlcData.CalibrationBalance), 1 / 0.9, 1e-3);
    EXPECT_EQ(Impedance1->Message->Caption(), "Connect DUT.");

    // The part goes in after the prompt to connect it, and the running meter goes on to measure
    // without another click.
    Loopback().SetJig(Skewed(JigCircuit::Resistor(470, Rref)));
    Blocks(6);
    ExpectNear(ZrlcData.ResultZ, 470, 1e-3, "|Z|");
    EXPECT_EQ(Impedance1->Message->Caption(), "Measuring...");
}

TEST_F(MeterFixture, AutoBiasTakesASmallChannelSkewOutOfACapacitorsReading)
{
    // Left input 0.98 times as large and 0.5 degrees late. The expected
    // uncalibrated reading is the jig's circuit seen through the skew at
    // 1000 Hz: C = -1 / (w Im(Rref H' / (1 - H'))), H' = 0.98 e^(-j0.5 deg) H.
    auto skewed = [](JigCircuit c) {
        c.SkewGain = 0.98;
        c.SkewLagDegrees = 0.5;
        return c;
    };
    Open(skewed(JigCircuit::Capacitor(100e-9, Rref)));
    MeasureAndSettle();
    // The skew moves the reactance from -1591.5 to about -1537.6 ohm, so C reads about 3.5 % high.
    // This shows that the later reading of 100 nF is the work of the calibration.
    ExpectNear(ZrlcData.ResultC, 103.507592, 1e-3, "uncalibrated C");
    Measure();  // Stop

    Setting->AutoBias->SetChecked(true);
    ZrlcData.AutoBias = true;
    // The leads must be open for the calibration; with the capacitor still in place its own phase
    // would be taken for skew.
    Loopback().SetJig(skewed(JigCircuit::OpenLeads(Rref)));
    Form1->OutVolume->SetPosition(88);
    Measure();
    EXPECT_EQ(Impedance1->Message->Caption(), kCalibratingMessage);
    Blocks(20);
    EXPECT_FALSE(ZrlcData.AutoBiasRunning);
    EXPECT_NEAR(double(ZrlcData.CalibrationPhase), 0.5, 0.01);
    // A gain of 0.98 gives a balance of 1 / 0.98 = 1.0204, close enough to 1 to need the tighter
    // limit.
    EXPECT_NEAR(double(ZrlcData.CalibrationBalance), 1 / 0.98, 1e-4);
    EXPECT_EQ(Impedance1->Message->Caption(), "Connect DUT.");

    Loopback().SetJig(skewed(JigCircuit::Capacitor(100e-9, Rref)));
    Blocks(6);
    ExpectNear(ZrlcData.ResultC, 100.0, 1e-3, "calibrated C");
    ExpectReading(Text(Impedance1->Panel1), 100.0, 2, " nF", 1e-3);
}

TEST_F(MeterFixture, ZeroStoresTheLeadsAsTareAndReadingsLoseIt)
{
    ZrlcData.Reference = 0;  // 10 ohm: "Zero" is offered on the first range
    Impedance1->LoadSettings();
    // The jig's reference must match the selected 10 ohm range, so it is given here in place of
    // Rref.
    Open(JigCircuit::Resistor(0.5, 10));
    MeasureAndSettle();
    ASSERT_TRUE(Impedance1->Button2->Enabled());
    Impedance1->Button2Click(Impedance1->Button2);
    EXPECT_NEAR(double(ZrlcData.TareZ), 0.5, 1e-3);
    EXPECT_EQ(Impedance1->Button2->Caption(), "Reset");
    // Adds the same 0.5 ohm of leads to a 5 ohm part: 5.5 - 0.5 leaves 5.0.
    Loopback().SetJig(JigCircuit::Resistor(5.5, 10));
    Blocks(6);
    ExpectNear(ZrlcData.ResultZ, 5.0, 1e-3, "|Z| after the tare");
    // With a tare stored, the button clears it instead of taking a new one.
    Impedance1->Button2Click(Impedance1->Button2);  // Reset
    EXPECT_EQ(ZrlcData.TareZ, 0);
    EXPECT_EQ(Impedance1->Button2->Caption(), "Zero");
}

TEST_F(MeterFixture, UncertaintyAndVectorFollowTheReadings)
{
    Impedance1->HC->SetChecked(true);
    // The vector window is used through this pointer below, so the test cannot go on without it.
    ASSERT_NE(Vect, nullptr);
    EXPECT_TRUE(Vect->Visible());
    Open(JigCircuit::SeriesRC(220, 1e-6, Rref));
    Measure();
    Impedance1->Mean->SetEnabled(true);
    Impedance1->Mean->SetChecked(true);
    EXPECT_TRUE(Impedance1->UC->Visible());
    // Ten blocks settle and the rest give readings, enough for the statistics to hold at least two
    // values.
    Blocks(16);
    EXPECT_GE(double(Impedance1->Statistics.UncertaintyCount), 2.0);
    // A search limited to position 0 serves as a test for the leading sign.
    EXPECT_EQ(Text(Impedance1->UC).rfind("± ", 0), 0u) << Text(Impedance1->UC);
    const VectorReading& v = Vect->LastReading();
    EXPECT_TRUE(v.Valid);
    EXPECT_NEAR(double(v.Z), 271.533232, 271.53 * 5e-4);
    EXPECT_NEAR(double(v.Phase), -35.883164, 0.02);
    // Unticking hides the vector window and does not destroy it, so the pointer can still be used.
    Impedance1->HC->SetChecked(false);
    EXPECT_FALSE(Vect->Visible());
}

TEST_F(MeterFixture, LmsMethodReadsTheSamePart)
{
    // Opening the meter applies the settings window's method, so the choice
    // is made there, as a user makes it.
    Setting->Method->SetItemIndex(1);
    // The handler is called by hand after the index is set, so that the choice takes effect before
    // the meter opens.
    Setting->MethodClick(Setting->Method);
    Open(JigCircuit::Inductor(0.1, 10, Rref));
    EXPECT_EQ(Impedance1->Caption(), "ZRLC meter LMS method");
    MeasureAndSettle();
    EXPECT_EQ(ZrlcData.MeasurementMethod, 1);
    EXPECT_TRUE(Impedance1->ReadingValid);
    // The limits are wider than in the Fourier tests: 2e-3 against 5e-4 for L, and 0.1 against
    // 0.02 degrees for the phase.
    ExpectNear(ZrlcData.ResultL, 100.0, 2e-3, "L by LMS");
    EXPECT_NEAR(double(ZrlcData.ResultPhase), 89.088186, 0.1);
    Setting->Method->SetItemIndex(0);
    // With the meter still open, the change must reach both its stored method and its caption at
    // once.
    Setting->MethodClick(Setting->Method);
    EXPECT_EQ(ZrlcData.MeasurementMethod, 0);
    EXPECT_EQ(Impedance1->Caption(), "ZRLC meter FOURIER method");
}

// --- edge cases ---------------------------------------------------------------------

TEST(MeterEdges, LedBandsAndPhaseWrap)
{
    // The colours are in blue-green-red order, so 0x0000FF is red. Above -1 dB is red, from -1
    // down to just above -1.5 is green, and from -1.5 down is yellow; each limit belongs to the
    // lower band.
    EXPECT_EQ(LevelLedColour(-0.999L), TColor(0x0000FF));
    EXPECT_EQ(LevelLedColour(-1.0L), TColor(0x00FF00));
    EXPECT_EQ(LevelLedColour(-1.499L), TColor(0x00FF00));
    EXPECT_EQ(LevelLedColour(-1.5L), TColor(0x00FFFF));
    EXPECT_EQ(LevelLedColour(-120.0L), TColor(0x00FFFF));
    struct Case {
        long double in, out;
    };
    // Whole turns are removed until the angle lies in -180..180 with both ends allowed: 190
    // becomes -170, 725 becomes 5, and 540 and -540 keep their signs as 180 and -180.
    for (const Case& c : {Case{190, -170}, Case{540, 180}, Case{-190, 170}, Case{-540, -180}, Case{180, 180},
                          Case{-35.5L, -35.5L}, Case{725, 5}})
        EXPECT_EQ(double(WrapPhase(c.in)), double(c.out)) << double(c.in);
}

struct ReadoutCase {
    const char* name;
    ReadoutInput in;
    // The results are given outright and not worked out from the levels, so a row can combine
    // states that a real block would seldom produce.
    long double r, x, c, l;  // results in display units
    const char* main;
    const char* capPanel;
    const char* indPanel;
    const char* re;
    const char* im;
};

// No sound is played here. In the rows a low part voltage gives (d), a low current (u) and both
// together (?).
TEST_F(MeterFixture, ReadoutsTable)
{
    auto input = [](bool valid, double v, double i, double phase, int type, bool autoQ, bool easy, bool series,
                    bool bias) {
        ReadoutInput in;
        in.Valid = valid;
        in.VoltageLevel = v;
        in.CurrentLevel = i;
        in.Phase = phase;
        in.Type = type;
        in.AutoQuantity = autoQ;
        in.Easy = easy;
        in.Series = series;
        in.Bias = bias;
        return in;
    };
    // Units ohm, nF, mH; range 3 (1, 2 and 3 decimals).
    const ReadoutCase cases[] = {
        {"|Z| manual, capacitive: no C or L", input(true, 50, 50, -60, 0, false, false, true, false), 100, -200, 795.77,
         -31.83, "223.6 Ohm", "--.--", "--.--", "100.0 Ohm", "j-200.0 Ohm"},
        {"V manual, capacitive: C only", input(true, 50, 50, -60, 4, false, false, true, false), 100, -200, 795.77,
         -31.83, "X=-200.0 R=100.0 Ohm", "795.77 nF", "--.--", "100.0 Ohm", "j-200.0 Ohm"},
        {"V manual, inductive: L only", input(true, 50, 50, 60, 4, false, false, true, false), 100, 200, -795.77,
         31.83, "X=200.0 R=100.0 Ohm", "--.--", "31.830 mH", "100.0 Ohm", "j200.0 Ohm"},
        // X = 0: C is the unknown value, shown like any other, and L is 0.
        {"low part voltage marks (d)", input(true, 3, 50, 0, 1, false, false, true, false), 100, 0, 99999999.0, 0,
         "100.0 Ohm (d)", "99999999.00 nF", "0.000 mH", "100.0 Ohm", "j0.0 Ohm"},
        {"both low marks (?)", input(false, 0.5, 0.5, 0, 0, false, false, true, false), 100, 0, 0, 0,
         "UnderRange (?)", "OverRange", "UnderRange", "UnderRange", "UnderRange"},
        {"bias", input(true, 3, 50, 0, 0, false, false, true, true), 100, 0, 99999999.0, 0, "Zero Bias (d)",
         "99999999.00 nF", "0.000 mH", "100.0 Ohm", "j0.0 Ohm"},
        {"circuit, parallel, R = 0", input(true, 50, 50, -60, 4, true, true, false, false), 0, -200, 795.77,
         -31.83, "R=UnderRange  XC=UnderRange", "795.77 nF", "--.--", "UnderRange", "UnderRange"},
        {"circuit, parallel equivalent", input(true, 50, 50, -60, 4, true, true, false, false), 100, -200, 795.77,
         -31.83, "R=500.0  XC=j-250.0 Ohm", "795.77 nF", "--.--", "500.0", "j-250.0 Ohm"},
        // An invalid block's phase with the last valid results (X = 0).
        {"circuit, parallel, X = 0", input(false, 50, 0.5, -60, 4, true, true, false, false), 100, 0, 99999999.0,
         0, "R=100.0  XC=Infinite (u)", "UnderRange", "OverRange", "100.0", "Infinite"},
        {"auto, exactly -2 degrees is resistive", input(true, 50, 50, -2, 1, true, false, true, false), 100, -3.49,
         45603, -0.556, "100.0 Ohm", "--.--", "--.--", "100.0 Ohm", "j-3.5 Ohm"},
    };
    for (const ReadoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Impedance1->Type->SetItemIndex(c.in.Type);
        // Puts the results where ShowReadouts finds them, in place of a measured block.
        ZrlcData.ResultR = c.r;
        ZrlcData.ResultX = c.x;
        // |Z| is the one result worked out here: R = 100 and X = -200 give 223.6, the first row's
        // main text.
        ZrlcData.ResultZ = std::hypot(double(c.r), double(c.x));
        ZrlcData.ResultC = c.c;
        ZrlcData.ResultL = c.l;
        ZrlcData.ResultPhase = c.in.Phase;
        // Clears the panels so that no text from the row before can pass for this row's.
        for (TPanel* p : {Impedance1->C, Impedance1->L, Impedance1->RE, Impedance1->IM})
            p->SetCaption("--.--");
        Impedance1->ShowReadouts(c.in);
        EXPECT_EQ(Impedance1->MainText, c.main);
        EXPECT_EQ(Text(Impedance1->C), c.capPanel);
        EXPECT_EQ(Text(Impedance1->L), c.indPanel);
        // In the parallel circuit these panels show the equivalent parts: with R = 100 and X =
        // -200, R^2 + X^2 = 50000 gives 50000 / 100 = 500 and 50000 / -200 = -250. X = 0 would
        // divide by zero and reads "Infinite".
        EXPECT_EQ(Text(Impedance1->RE), c.re);
        EXPECT_EQ(Text(Impedance1->IM), c.im);
    }
}

}  // namespace
