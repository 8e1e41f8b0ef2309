// The combined uncertainty of the impedance reading. Expected figures come
// from tests/impedance/uncertainty_reference.py (numpy, from the readings
// themselves).
#include "impedance/ImpedanceUncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The reference reading of the script: |Z| 150 ohm at 30 degrees, 1000 Hz,
// 1 % tolerance, tares R 0.5 ohm, L 2 µH, C 3 pF, Z 0.25 ohm; ohm, mH, nF.
ReferenceDeviationInputs ReferenceInputs()
{
    // The matching results follow from these by hand: raw R is 150 cos 30° = 129.9038 ohm, and
    // taking off the 0.5 ohm tare gives the 129.4038 used below. The L and C tares are in smaller
    // units than the results, so 2 µH takes only 0.002 from a value in mH and 3 pF only 0.003 from
    // one in nF.
    ReferenceDeviationInputs in;
    in.ImpedanceRaw = 150.0L;
    in.PhaseRaw = 30.0L;
    in.TestFrequency = 1000.0L;
    in.ReferenceTolerance = 0.01L;
    in.TareR = 0.5L;
    in.TareL = 2.0L;
    in.TareC = 3.0L;
    in.TareZ = 0.25L;
    in.ResistanceScale = 1.0L;
    in.InductanceScale = 1e3L;
    in.CapacitanceScale = 1e9L;
    return in;
}

ImpedanceResults ReferenceResults()
{
    // X carries no tare, while Z does: 150 - 0.25 = 149.75. C is negative because the part is
    // inductive at 30 degrees; -1 / (2 pi 1000 * 75) is -2122.0659 nF before its tare.
    ImpedanceResults r;
    r.ResultR = 129.4038105676658L;
    r.ResultZ = 149.75L;
    r.ResultX = 74.99999999999999L;
    r.ResultL = 11.93462073189215L;
    r.ResultC = -2122.068907891938L;
    r.ResultPhase = 30.0L;
    return r;
}

TEST(ImpedanceUncertainty, ReferenceDeviations)
{
    // The deviations come from the raw values, not the tared ones: R gives 0.02 * 129.9038 =
    // 2.598, twice the 1 % tolerance, where the tared 129.4038 would give 2.588. C is the odd one,
    // with 0.02 / 1.02 of -2122.0659, and the sign of L is opposite to that of its value.
    const ReferenceDeviations d = ComputeReferenceDeviations(ReferenceInputs(), ReferenceResults());
    EXPECT_NEAR(static_cast<double>(d.ReferenceDeviationR), 2.598076211353316, 1e-11);
    EXPECT_NEAR(static_cast<double>(d.ReferenceDeviationL), -0.2387324146378429, 1e-11);
    EXPECT_NEAR(static_cast<double>(d.ReferenceDeviationC), -41.60913544886125, 1e-8);
    EXPECT_NEAR(static_cast<double>(d.ReferenceDeviation), 3.0, 1e-11);
}

struct IdenticalCase {
    int type;
    int decimals;
    extended coverage;
    double u;
    double r;
    const char* text;
};

TEST(ImpedanceUncertainty, TenIdenticalReadingsLeaveResolutionAndReference)
{
    // The relative figure is the uncertainty over the mean, so it takes the sign of the mean:
    // 12.07 / -2122.07 is -0.5688 %. The text has one decimal more than `decimals` asks for, four
    // for 3 and one for 0.
    const IdenticalCase cases[] = {
        {qtyR, 3, 2.0L, 1.5068842025987035, 1.164482093678955, "± 1.5069 (1.1645%)"},
        {qtyC, 0, 1.0L, 12.07013358876452, -0.5687908410455428, "± 12.1 (-0.6%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ImpedanceStatistics s;
        const ReferenceDeviations d = ComputeReferenceDeviations(ReferenceInputs(), ReferenceResults());
        String text = "unknw";
        for (int i = 0; i < 10; ++i) {
            // A fresh copy for each pass, because UpdateStatistics writes the running mean back
            // into the results it is given.
            ImpedanceResults r = ReferenceResults();
            ASSERT_TRUE(UpdateStatistics(s, r, c.type));
            const bool shown = ShowCombinedUncertainty(s, r, c.type, d, c.decimals, c.coverage, true,
                                                       UncertaintyTerms{}, text);
            EXPECT_EQ(shown, i > 0);
            if (i == 0) {
                EXPECT_EQ(text, "unknw");  // a single reading shows no uncertainty yet
            }
        }
        EXPECT_EQ(s.UncertaintyCount, 10.0L);
        EXPECT_EQ(s.StatVariance, 0.0L);  // clamped: rounding never makes it negative
        // With no scatter, nearly all of the R figure is the reference term: 2.598 / sqrt(12) =
        // 0.75, times coverage 2 gives 1.5 of the 1.5069.
        EXPECT_NEAR(static_cast<double>(s.CombinedUncertainty), c.u, 1e-9 * std::abs(c.u));
        EXPECT_NEAR(static_cast<double>(s.RelativeUncertainty), c.r, 1e-9 * std::abs(c.r));
        EXPECT_EQ(text, c.text);
    }
}

TEST(ImpedanceUncertainty, ScatteredReadingsOfVUseRAndTheRangeOfX)
{
    // For V the uncertainty is computed from the scatter of R alone, while the minimum and maximum
    // follow X, so the two series differ enough to show which one was used.
    const extended rs[] = {10.0L, 10.5L, 9.75L, 10.25L};
    const extended xs[] = {5.0L, 5.5L, 4.5L, 6.0L};
    ReferenceDeviations d;
    d.ReferenceDeviationR = 0.125L;

    for (int variant = 0; variant < 2; ++variant) {
        // The second variant leaves only the scatter. The squared deviations of R from 10.125 sum
        // to 0.3125; divided by 3 and by 4 that is 0.02604, whose root times coverage 2 is the
        // 0.32275 expected below.
        UncertaintyTerms terms;
        if (variant == 1)
            terms.Instrumental = terms.Reference = false;
        ImpedanceStatistics s;
        String text;
        // Declared outside the loop so that the means written by the last update are still there
        // for the checks after it.
        ImpedanceResults r;
        for (int i = 0; i < 4; ++i) {
            r = ImpedanceResults{};
            r.ResultR = rs[i];
            r.ResultX = xs[i];
            // Z has to be filled in although V is under test, since an unknown Z makes
            // UpdateStatistics refuse the reading for other quantities too.
            r.ResultZ = std::hypot(rs[i], xs[i]);
            ASSERT_TRUE(UpdateStatistics(s, r, qtyV));
            ShowCombinedUncertainty(s, r, qtyV, d, 2, 2.0L, false, terms, text);
        }
        // The results are the running means now.
        EXPECT_NEAR(static_cast<double>(r.ResultR), 10.125, 1e-15);
        EXPECT_NEAR(static_cast<double>(r.ResultX), 5.25, 1e-15);
        EXPECT_EQ(s.StatMin, 0.0L);  // starts at 0, positive readings leave it there
        EXPECT_EQ(s.StatMax, 6.0L);
        if (variant == 0) {
            EXPECT_NEAR(static_cast<double>(s.CombinedUncertainty), 0.33079135541871874, 1e-12);
            // With the mean switched off as base, the range is used: 0.33079 / (6 - 0) = 5.513 %.
            // The minimum of 0 counts although no reading was that low.
            EXPECT_NEAR(static_cast<double>(s.RelativeUncertainty), 5.513189256978645, 1e-10);
            EXPECT_EQ(text, "± 0.331 (5.513%)");
        } else {
            EXPECT_NEAR(static_cast<double>(s.CombinedUncertainty), 0.3227486121839514, 1e-12);
        }
    }
}

TEST(ImpedanceUncertainty, RelativeValueOfAZeroBaseIs999)
{
    ReferenceDeviations d;
    // With the mean as base: a mean of 0.
    ImpedanceStatistics s;
    String text;
    // The readings -1 and 1 average to exactly 0, so the division by the mean has no result and
    // 999 stands in for it.
    for (extended v : {-1.0L, 1.0L}) {
        ImpedanceResults r;
        r.ResultR = v;
        r.ResultZ = 1.0L;
        UpdateStatistics(s, r, qtyR);
        ShowCombinedUncertainty(s, r, qtyR, d, 1, 2.0L, true, UncertaintyTerms{}, text);
    }
    EXPECT_EQ(s.RelativeUncertainty, 999.0L);
    // With the range as base: min and max both still 0 after zero readings.
    ImpedanceStatistics t;
    for (int i = 0; i < 3; ++i) {
        ImpedanceResults r;
        r.ResultZ = 0.0L;
        UpdateStatistics(t, r, qtyZ);
        ShowCombinedUncertainty(t, r, qtyZ, d, 1, 2.0L, false, UncertaintyTerms{}, text);
    }
    EXPECT_EQ(t.RelativeUncertainty, 999.0L);
    EXPECT_EQ(text, "± 0.00 (999.00%)");
}

TEST(ImpedanceUncertainty, UnknownAndNonFiniteReadingsStayOutOfTheSums)
{
    ImpedanceStatistics s;
    ImpedanceResults good;
    good.ResultZ = 100.0L;
    good.ResultR = 100.0L;
    good.ResultC = kImpedanceUnknown;  // a resistor has no capacitance
    ImpedanceResults r = good;
    // The unknown C does no harm here: only Z and the quantity being measured decide whether a
    // reading is taken. The same results are refused below once C is the quantity.
    ASSERT_TRUE(UpdateStatistics(s, r, qtyR));

    ImpedanceResults unknownZ = good;
    unknownZ.ResultZ = kImpedanceUnknown;
    EXPECT_FALSE(UpdateStatistics(s, unknownZ, qtyR));
    EXPECT_EQ(unknownZ.ResultZ, kImpedanceUnknown);  // left as it was read
    ImpedanceResults noC = good;
    EXPECT_FALSE(UpdateStatistics(s, noC, qtyC));
    ImpedanceResults nan = good;
    nan.ResultR = std::nan("");
    EXPECT_FALSE(UpdateStatistics(s, nan, qtyR));
    // The refused readings must leave no trace, not even in part. Had Z been added before R was
    // found to be NaN, SumZ would have grown past 100 while the count stayed at 1.
    EXPECT_EQ(s.UncertaintyCount, 1.0L);
    EXPECT_EQ(s.SumR, 100.0L);
    EXPECT_EQ(s.SumZ, 100.0L);
}

TEST(ImpedanceUncertainty, ResolutionTermAndReset)
{
    EXPECT_EQ(ResolutionUncertainty(0), 0.29L);
    EXPECT_NEAR(static_cast<double>(ResolutionUncertainty(2)), 0.29 / 9000.0, 1e-18);
    ImpedanceStatistics s;
    ImpedanceResults r;
    r.ResultZ = 5.0L;
    r.ResultR = -2.0L;
    UpdateStatistics(s, r, qtyR);
    // A negative reading pulls the minimum below its starting 0, which gives the reset something
    // to undo.
    EXPECT_EQ(s.StatMin, -2.0L);
    s.Reset();
    EXPECT_EQ(s.UncertaintyCount, 0.0L);
    EXPECT_EQ(s.SumR, 0.0L);
    EXPECT_EQ(s.SumSqZ, 0.0L);
    EXPECT_EQ(s.StatMin, 0.0L);
    EXPECT_EQ(s.StatMax, 0.0L);
}

}  // namespace
