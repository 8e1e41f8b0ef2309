// The impedance meter at every (sampling rate, points) pair its 90-degree
// filter has tables for: the jig's parts read by the Fourier and the LMS
// methods, each pair chosen in the settings window before the meter is
// opened, as a person does it (the capture's engines still hold the
// previous rate and size until "Measure" starts the capture). The expected
// readings are those of tuned_rates_reference.py; the tolerances are the
// meter's at 40960 Hz and 4096 points.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "audio/VirtualLoopback.h"
#include "generator/GenData.h"
#include "impedance/RLCmeter1.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "MeterFixture.h"

namespace {

using audio::JigCircuit;
using meter_test::MeterFixture;
using meter_test::Rref;

struct TunedPair {
    std::int32_t rate, points, bin;
    int frequency;  // index into the parts' readings
};

void PrintTo(const TunedPair& p, std::ostream* os) { *os << p.rate << " Hz, " << p.points << " points, bin " << p.bin; }

// The test frequencies: rate x bin / points.
constexpr double Frequencies[] = {1000.0, 1001.293945, 990.527344};

struct Reading {
    double z, r, x, phase;  // ohm, degrees
    double c, l;            // nF, mH
};

struct PartRow {
    const char* name;
    JigCircuit part;
    bool capacitive;  // checked as C, else as L (the resistor as neither)
    bool reactive;
    Reading at[3];
};

const PartRow Parts[] = {
    {"470 ohm", JigCircuit::Resistor(470, Rref), false, false,
     {{470.000000, 470.000000, 0.000000, 0.000000, 0.000000, 0.000000},
      {470.000000, 470.000000, 0.000000, 0.000000, 0.000000, 0.000000},
      {470.000000, 470.000000, 0.000000, 0.000000, 0.000000, 0.000000}}},
    {"100 nF", JigCircuit::Capacitor(100e-9, Rref), true, true,
     {{1591.549431, 0.000000, -1591.549431, -90.000000, 100.000000, -253.302959},
      {1589.492714, 0.000000, -1589.492714, -90.000000, 100.000000, -252.648709},
      {1606.769809, 0.000000, -1606.769809, -90.000000, 100.000000, -258.170922}}},
    {"100 mH + 10 ohm", JigCircuit::Inductor(0.1, 10, Rref), false, true,
     {{628.398103, 10.000000, 628.318531, 89.088186, -253.302959, 100.000000},
      {629.211010, 10.000000, 629.131541, 89.089364, -252.648709, 100.000000},
      {622.447019, 10.000000, 622.366685, 89.079468, -258.170922, 100.000000}}},
    {"220 ohm + 1 uF", JigCircuit::SeriesRC(220, 1e-6, Rref), true, true,
     {{271.533232, 220.000000, -159.154943, -35.883164, 1000.000000, -25.330296},
      {271.412732, 220.000000, -158.949271, -35.847987, 1000.000000, -25.264871},
      {272.428141, 220.000000, -160.676981, -36.142521, 1000.000000, -25.817092}}},
};

// What the meter states for each method: |Z|, R and X within a share of
// |Z|, the phase within degrees, C and L within a share of their value.
struct Tolerance {
    const char* method;
    int index;  // of the settings window's "Method"
    double impedance, phase, value;
};
constexpr Tolerance Methods[] = {{"Fourier", 0, 5e-4, 0.02, 5e-4}, {"LMS", 1, 2e-3, 0.1, 2e-3}};

class TunedRates : public MeterFixture, public ::testing::WithParamInterface<TunedPair> {
protected:
    // The pair chosen in the settings window while nothing captures, and the
    // test frequency's bin in the meter's list.
    void Choose(std::int32_t rate, std::int32_t points, std::int32_t bin)
    {
        Setting->ComboBox1->SetText(IntToStr(rate));
        Setting->ApplySamplingRate(Setting->ComboBox1);
        if (Setting->ComboBox3->Items()->IndexOf(IntToStr(points)) < 0)
            Setting->ComboBox3->Items()->Add(IntToStr(points));
        Setting->ComboBox3->SetText(IntToStr(points));
        Setting->ComboBox3Change(Setting->ComboBox3);
        ASSERT_EQ(Form1->SamplingRate, rate);
        ASSERT_EQ(Form1->BufferPoints, points);
        // The tone at the capture's rate, so that the clock moves both alike.
        DatiGeneratore.FreqCampGen = rate;
        ZrlcData.Frequency = bin - 1;
        Impedance1->ComboBox2->SetItemIndex(bin - 1);
    }

    static void UseMethod(int index)
    {
        Setting->Method->SetItemIndex(index);
        Setting->MethodClick(Setting->Method);
    }

    // Blocks for a settled reading: the meter's ten, and at least a quarter
    // of a second more for the input filters after a new part.
    static int SettleBlocks(const TunedPair& p) { return 10 + std::max(4, p.rate / 4 / p.points); }
};

TEST_P(TunedRates, PartsReadTheirValuesByBothMethods)
{
    const TunedPair p = GetParam();
    const double f = Frequencies[p.frequency];
    Choose(p.rate, p.points, p.bin);
    bool first = true;
    for (const Tolerance& m : Methods) {
        UseMethod(m.index);
        for (const PartRow& row : Parts) {
            SCOPED_TRACE(std::string(m.method) + " " + row.name);
            JigCircuit part = row.part;
            part.MatchHz = f;  // the jig stands for the circuit at the test frequency
            Connect(part, first);
            if (row.name == Parts[0].name && m.index == 0) {
                EXPECT_EQ(Impedance1->Label1->FontColor(), clGreen);
                EXPECT_EQ(Impedance1->Label1->Caption(), "Freq.(Hz)");
            }
            EXPECT_EQ(Impedance1->LMS1->Checked(), m.index == 1);
            MeasureAndSettle(SettleBlocks(p));
            // The tone on the bin the meter reads, at the rate now in force.
            EXPECT_NEAR(double(Impedance1->TestFrequency), f, 5e-7);
            ASSERT_TRUE(Impedance1->ReadingValid);
            const Reading& e = row.at[p.frequency];
            EXPECT_NEAR(double(ZrlcData.ResultZ), e.z, e.z * m.impedance);
            EXPECT_NEAR(double(ZrlcData.ResultR), e.r, e.z * m.impedance);
            EXPECT_NEAR(double(ZrlcData.ResultX), e.x, e.z * m.impedance);
            EXPECT_NEAR(double(ZrlcData.ResultPhase), e.phase, m.phase);
            if (row.reactive && row.capacitive) {
                EXPECT_NEAR(double(ZrlcData.ResultC), e.c, e.c * m.value);
            } else if (row.reactive) {
                EXPECT_NEAR(double(ZrlcData.ResultL), e.l, e.l * m.value);
            }
            Impedance1->Button1Click(Impedance1->Button1);  // Stop
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NinePairs, TunedRates,
                         ::testing::Values(TunedPair{40960, 4096, 100, 0}, TunedPair{40960, 2048, 50, 0},
                                           TunedPair{40960, 1024, 25, 0}, TunedPair{44100, 4096, 93, 1},
                                           TunedPair{44100, 2048, 46, 2}, TunedPair{44100, 1024, 23, 2},
                                           TunedPair{81920, 8192, 100, 0}, TunedPair{81920, 4096, 50, 0},
                                           TunedPair{81920, 2048, 25, 0}),
                         [](const ::testing::TestParamInfo<TunedPair>& info) {
                             return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.points);
                         });

// A pair without tables: the label "Freq.(Hz)" turns black, also when the
// rate changes while the meter is shown, and green again on a tuned pair.
// The meter still measures, by the quarter-period delay instead of the
// tuned all-pass, but claims no accuracy there.
TEST_F(MeterFixture, UntunedPairShowsTheFrequencyLabelBlack)
{
    Open(JigCircuit::Resistor(470, Rref));
    EXPECT_EQ(Impedance1->Label1->FontColor(), clGreen);
    struct Case {
        const char* rate;
        TColor colour;
    };
    for (const Case& c : {Case{"96000", clBlack}, Case{"44100", clGreen}, Case{"48000", clBlack}}) {
        Setting->ComboBox1->SetText(c.rate);
        Setting->ApplySamplingRate(Setting->ComboBox1);
        EXPECT_EQ(Impedance1->Label1->FontColor(), c.colour) << c.rate;
        EXPECT_EQ(Impedance1->Label1->Caption(), "Freq.(Hz)");
    }
    // The tone thread keeps the generator's 40960 Hz; the loopback brings it
    // to the capture's rate.
    MeasureAndSettle(12);
    ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
    ASSERT_NE(Impedance1->HilbertV, nullptr);
    EXPECT_EQ(Impedance1->HilbertV->c0, 0.0L);  // no all-pass block ran
    EXPECT_NE(Impedance1->Panel1->Caption(), "--.--");
}

}  // namespace
