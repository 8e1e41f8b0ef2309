// The LMS evaluation. The adaptation is checked against
// tests/impedance/lms_reference.py (numpy least squares and a float64 run of
// the recursion on analytic tones); the whole evaluation with the quadrature
// filter is checked against the impedance a DFT of the same block gives at
// the test bin, on the supported (rate, block size) pairs.
#include "impedance/Lms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "impedance/Hilbert.h"

namespace {

constexpr extended kPi = std::numbers::pi_v<extended>;
// Peak value of a 16-bit sample; tone amplitudes are given as fractions of it.
constexpr extended kFull = 32767.0L;

// a and b are the amplitudes of current and voltage, theta the lead of the voltage in degrees. The
// weights are fractions of the reference resistance: (b / a) * balance at the angle theta +
// calPhase. For "calibrated" that is 0.5 * 1.2 = 0.6 at -27.5 degrees, so R is 0.6 cos 27.5° =
// 0.5322 and X is -0.2770. "lowlevel" is the case that has not converged by the end of its block,
// so its lms and lsq columns differ.
struct ReferenceCase {
    const char* name;
    int n;
    int k;
    double a, b, theta, calPhase, balance;
    double lsqR, lsqX, lmsR, lmsX, errPercent;
};

// Printed by tests/impedance/lms_reference.py.
constexpr ReferenceCase kReference[] = {
    {"resistor", 4096, 99, 0.5, 0.25, 0, 0, 1, 0.49999999999999989, 1.7793276702085793e-19, 0.50000000000000011,
     -4.0528534099156414e-17, 2.3283422628565917e-14},
    {"inductive", 4096, 99, 0.5, 0.40000000000000002, 60, 0, 1, 0.40000000000000019, 0.69282032302755181,
     0.4000000000000119, 0.6928203230275648, 1.9518014148687233e-13},
    {"capacitive", 4096, 99, 0.59999999999999998, 0.29999999999999999, -90, 0, 1, -2.8481922090470168e-15,
     -0.4999999999999995, -5.1462100903473657e-14, -0.5, 5.0180496014790393e-13},
    {"calibrated", 8192, 400, 0.69999999999999996, 0.34999999999999998, -30, 2.5, 1.2, 0.53220649990694269,
     -0.27704916794099166, 0.53220649990691027, -0.27704916794096679, 3.5576621964517365e-13},
    {"lowlevel", 1024, 20, 0.050000000000000003, 0.040000000000000001, 45, 0, 1, 0.56568542494923846,
     0.56568542494923546, 0.41283275525387564, 0.36133898689465216, 37.766115170253563},
};

// Each Q series is its partner moved ahead by 90 degrees, computed exactly, so the adaptation can
// be tested without the quadrature filter.
struct Tones {
    std::vector<extended> current, currentQ, voltage, voltageQ;
};

Tones MakeTones(int n, int k, extended a, extended b, extended thetaDeg)
{
    Tones t;
    // Index k stands for DFT bin k + 1: k = 99 with 4096 points at 40960 Hz is bin 100, or 1000
    // Hz. A whole number of cycles fits the block, so the same block can be repeated without a
    // jump in the tone.
    const extended w = 2.0L * kPi * static_cast<extended>(k + 1) / static_cast<extended>(n);
    const extended th = thetaDeg * kPi / 180.0L;
    for (int i = 0; i < n; ++i) {
        const extended p = w * static_cast<extended>(i);
        t.current.push_back(a * kFull * std::cos(p));
        t.currentQ.push_back(a * kFull * std::cos(p + kPi / 2.0L));
        t.voltage.push_back(b * kFull * std::cos(p + th));
        t.voltageQ.push_back(b * kFull * std::cos(p + th + kPi / 2.0L));
    }
    return t;
}

TEST(Lms, AdaptationMatchesLeastSquaresAndTheReferenceRecursion)
{
    for (const auto& c : kReference) {
        SCOPED_TRACE(c.name);
        Tones t = MakeTones(c.n, c.k, c.a, c.b, c.theta);
        // LmsAdapt takes the current pair already scaled to ±1, while the voltage pair goes in at
        // sample scale together with MaxSampleValue. Leaving out the division would make the
        // weights wrong by the factor 32767.
        std::vector<extended> x1(t.current), x2(t.currentQ);
        for (int i = 0; i < c.n; ++i) {
            x1[i] /= kFull;
            x2[i] /= kFull;
        }
        LmsBlock block;
        block.VoltageCopy = t.voltage.data();
        block.VoltageQuadrature = t.voltageQ.data();
        block.BufferPoints = c.n;
        block.CalibrationPhase = c.calPhase;
        block.CalibrationBalance = c.balance;
        block.ReferenceResistance = 1000.0L;
        block.MaxSampleValue = kFull;
        LmsFilterState state;
        state.LmsWeightR = 123.0L;  // a previous block's weights are not carried over
        LmsResult r;
        LmsAdapt(x1.data(), x2.data(), block, state, r);

        EXPECT_NEAR(static_cast<double>(state.LmsWeightR), c.lmsR, 1e-10);
        EXPECT_NEAR(static_cast<double>(state.LmsWeightX), c.lmsX, 1e-10);
        // The weights become ohms through the reference resistance alone: 0.4 * 1000 is 400 ohm
        // for "inductive".
        EXPECT_NEAR(static_cast<double>(r.R), 1000.0 * c.lmsR, 1e-7);
        EXPECT_NEAR(static_cast<double>(r.X), 1000.0 * c.lmsX, 1e-7);
        // The converged cases lie below 1e-12 % and "lowlevel" at 37.8 %, so the 1e-6 limit splits
        // them clearly. An unconverged block still reports its weights as R and X and is only
        // marked as not accepted.
        if (c.errPercent > 1e-6) {
            EXPECT_NEAR(static_cast<double>(r.ErrorPercent), c.errPercent, 1e-8);
            EXPECT_FALSE(r.Accepted);
        } else {
            // Converged: the weights are the least-squares answer.
            EXPECT_LT(r.ErrorPercent, 1e-9L);
            EXPECT_TRUE(r.Accepted);
            EXPECT_NEAR(static_cast<double>(state.LmsWeightR), c.lsqR, 1e-12);
            EXPECT_NEAR(static_cast<double>(state.LmsWeightX), c.lsqX, 1e-12);
            const double phase = std::atan2(c.lsqX, c.lsqR) * 180.0 / std::numbers::pi;
            EXPECT_NEAR(static_cast<double>(r.Phase), phase, 1e-9);
        }
        // The step size is the same after converged and unconverged blocks.
        EXPECT_EQ(state.LmsStep, 0.9L);
    }
}

TEST(Lms, PureResistorGivesNoReactanceAndZeroPhase)
{
    Tones t = MakeTones(4096, 99, 0.5L, 0.5L, 0.0L);
    std::vector<extended> x1(t.current), x2(t.currentQ);
    for (std::size_t i = 0; i < x1.size(); ++i) {
        x1[i] /= kFull;
        x2[i] /= kFull;
    }
    // The first pointer, the raw current, may be null here because LmsAdapt reads the current from
    // x1 and x2; LmsSolve is the one given it. Equal amplitudes make the weight 1, so R equals the
    // 100 ohm reference.
    LmsBlock block{nullptr, t.voltage.data(), t.voltageQ.data(), 4096, 99, 40960.0L, 0.0L, 1.0L, 100.0L, kFull};
    LmsFilterState state;
    LmsResult r;
    LmsAdapt(x1.data(), x2.data(), block, state, r);
    EXPECT_TRUE(r.Accepted);
    EXPECT_NEAR(static_cast<double>(r.R), 100.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(r.X), 0.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(r.Phase), 0.0, 1e-9);
}

TEST(Lms, SilentBlockIsAnInvalidReadingWithoutNaN)
{
    // One buffer of zeros serves as current, voltage and voltage quadrature. With no signal there
    // is nothing to divide by, and the result must be a full 100 % error with zero readings, not
    // NaN.
    std::vector<extended> zero(1024, 0.0L);
    THilbert hilbert(0, 1024);
    LmsBlock block{zero.data(), zero.data(), zero.data(), 1024, 20, 40960.0L, 0.0L, 1.0L, 1000.0L, kFull};
    LmsFilterState state;
    LmsResult r;
    EXPECT_FALSE(LmsSolve(hilbert, block, state, r));
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.ErrorPercent, 100.0L);
    EXPECT_EQ(r.R, 0.0L);
    EXPECT_EQ(r.X, 0.0L);
    EXPECT_EQ(r.Phase, 0.0L);
}

TEST(Lms, AcceptanceEndsJustBelowFifteenPercent)
{
    EXPECT_TRUE(LmsAccepted(14.999999L));
    EXPECT_FALSE(LmsAccepted(15.0L));
    EXPECT_FALSE(LmsAccepted(15.000001L));
    // NaN has to be refused as well. A test of the form error < 15 does that, since comparisons
    // with NaN are false; rewriting it as !(error >= 15) would let NaN through.
    EXPECT_FALSE(LmsAccepted(std::nan("")));
}

TEST(Lms, ErrorText)
{
    EXPECT_EQ(LmsErrorText(1.234567L), "Err = 1.2346% (to balance)");
    EXPECT_EQ(LmsErrorText(0.0L), "Err = 0.0000% (to balance)");
}

// The impedance the block holds at the test bin, by a DFT of both channels.
std::complex<double> DftImpedance(const std::vector<extended>& v, const std::vector<extended>& i, int bin,
                                  double rref)
{
    // Both sums start at zero. The phase at which the block begins and the scaling of the sums
    // cancel in the ratio, leaving rref * V / I; with the negative exponent a leading voltage
    // gives a positive phase, the same sign as in LmsResult.
    std::complex<double> sv, si;
    const double n = static_cast<double>(v.size());
    for (std::size_t j = 0; j < v.size(); ++j) {
        const std::complex<double> e = std::polar(1.0, -2.0 * std::numbers::pi * bin * static_cast<double>(j) / n);
        sv += static_cast<double>(v[j]) * e;
        si += static_cast<double>(i[j]) * e;
    }
    return rref * sv / si;
}

struct PairCase {
    double fs;
    int n;
    int k;
};

TEST(Lms, AgreesWithTheFourierImpedanceOnTheTunedPairs)
{
    // The first pair of each block size up to 8192 puts the tone at or near 1000 Hz; the higher k
    // values reach from about 9.7 kHz (901 * 44100 / 4096) to 20 kHz, where the filter has to hold
    // its 90 degrees too.
    const PairCase pairs[] = {{40960, 4096, 99}, {40960, 4096, 1000}, {81920, 8192, 99}, {81920, 8192, 2000},
                              {40960, 1024, 24}, {44100, 4096, 92},   {44100, 4096, 900}};
    // Part phases: resistor, inductive, capacitive, nearly reactive.
    const double thetas[] = {0.0, 35.0, -60.0, 85.0};
    for (const auto& p : pairs) {
        for (double theta : thetas) {
            SCOPED_TRACE(testing::Message() << p.fs << "/" << p.n << " k=" << p.k << " theta=" << theta);
            Tones t = MakeTones(p.n, p.k, 0.6L, 0.3L, theta);
            // Current and voltage need a filter each, because the recursion carries state from one
            // block to the next. The voltage is filtered here, the current inside LmsSolve. State
            // and filters are made anew for each angle, so no case inherits the settling of
            // another.
            THilbert hilbertI(0, p.n), hilbertV(0, p.n);
            LmsFilterState state;
            LmsResult r;
            // The tone is continuous across blocks; the filters' recursion
            // settles over the first blocks.
            for (int block = 0; block < 3; ++block) {
                // This has to run before the block is built, as the block points into the filter's
                // InputCopy and Output buffers.
                hilbertV.Filter(t.voltage.data(), p.n, p.k, p.fs, 2.0L);
                LmsBlock b{t.current.data(), hilbertV.InputCopy.data(), hilbertV.Output.data(), p.n, p.k,
                           static_cast<extended>(p.fs), 0.0L, 1.0L, 1000.0L, kFull};
                LmsSolve(hilbertI, b, state, r);
            }
            const auto z = DftImpedance(t.voltage, t.current, p.k + 1, 1000.0);
            EXPECT_TRUE(r.Accepted) << r.ErrorPercent;
            const double magnitude = std::abs(z);
            // Magnitude and phase are compared instead of R and X, since the limits would mean
            // little for a small component. The tones give 500 ohm, so 0.5 % is 2.5 ohm, but at 85
            // degrees R is only 43.6 ohm and a phase error of 0.3 degrees alone moves it by 2.6
            // ohm.
            EXPECT_NEAR(std::hypot(static_cast<double>(r.R), static_cast<double>(r.X)), magnitude,
                        0.005 * magnitude);
            EXPECT_NEAR(static_cast<double>(r.Phase), std::arg(z) * 180.0 / std::numbers::pi, 0.3);
        }
    }
}

}  // namespace
