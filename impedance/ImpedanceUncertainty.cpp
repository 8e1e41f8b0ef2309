/*
 * Keeps running statistics over repeated impedance readings and turns them into a combined
 * uncertainty shown as text. UpdateStatistics adds each reading to the sums and replaces it with
 * the mean so far; ShowCombinedUncertainty later derives the variance from the same sums.
 * ComputeReferenceDeviations supplies how far a reference error would move each result, and the
 * caller passes that in. Both statistics functions pick their quantity through Select, so they
 * must be given the same type within a series.
 */
#include "impedance/ImpedanceUncertainty.h"

#include <cmath>
#include <numbers>

#include "vcl/SysUtils.h"

namespace {

constexpr extended kTwoPi = 2.0L * std::numbers::pi_v<extended>;

// The budget's quantity: "V" works with R, its range with X.
struct QuantityView {
    extended value;     // the selected result
    extended sum;
    extended sumSq;
    extended deviation;
    extended rangeValue;  // what StatMin and StatMax follow
};

// An unlisted type falls back to Z. For qtyV the sums and deviation come from R while the range
// follows X, so value and rangeValue differ only there.
QuantityView Select(const ImpedanceStatistics& s, const ImpedanceResults& r, const ReferenceDeviations& d, int type)
{
    switch (type) {
    case qtyR:
        return {r.ResultR, s.SumR, s.SumSqR, d.ReferenceDeviationR, r.ResultR};
    case qtyL:
        return {r.ResultL, s.SumL, s.SumSqL, d.ReferenceDeviationL, r.ResultL};
    case qtyC:
        return {r.ResultC, s.SumC, s.SumSqC, d.ReferenceDeviationC, r.ResultC};
    case qtyV:
        return {r.ResultR, s.SumR, s.SumSqR, d.ReferenceDeviationR, r.ResultX};
    default:
        return {r.ResultZ, s.SumZ, s.SumSqZ, d.ReferenceDeviation, r.ResultZ};
    }
}

bool Usable(extended v)
{
    return std::isfinite(v) && v != kImpedanceUnknown;
}

}  // namespace

void ImpedanceStatistics::Reset()
{
    // The assignment below resets every field to its default, so the five figures to be kept are
    // copied out first.
    const extended variance = StatVariance, meanVariance = StatMeanVariance;
    const extended combined = CombinedUncertainty, relative = RelativeUncertainty, base = RelativeBase;
    *this = ImpedanceStatistics{};
    // The last figures stay until the next are computed.
    StatVariance = variance;
    StatMeanVariance = meanVariance;
    CombinedUncertainty = combined;
    RelativeUncertainty = relative;
    RelativeBase = base;
}

ReferenceDeviations ComputeReferenceDeviations(const ReferenceDeviationInputs& in, const ImpedanceResults& results)
{
    // The impedance is raised by twice the tolerance: 100 with a tolerance of 0.01 gives dz = 2
    // and zp = 102. Each result is then recomputed from zp with its tare and scale, and compared
    // with the present one.
    const extended dz = 2.0L * in.ImpedanceRaw * in.ReferenceTolerance;
    const extended zp = in.ImpedanceRaw + dz;
    const extended phi = in.PhaseRaw * kTwoPi / 360.0L;
    const extended f = in.TestFrequency;
    ReferenceDeviations d;
    const extended rp = (zp * std::cos(phi) - in.TareR) * in.ResistanceScale;
    d.ReferenceDeviationR = rp - results.ResultR;
    const extended xp = zp * std::sin(phi);
    d.ReferenceDeviationL = results.ResultL - (xp / (kTwoPi * f) - in.TareL * 1e-6L) * in.InductanceScale;
    // The order of subtraction differs between the four deviations, which does no harm because the
    // uncertainty squares them.
    d.ReferenceDeviationC = results.ResultC - (-1.0L / (kTwoPi * f * xp) - in.TareC * 1e-12L) * in.CapacitanceScale;
    d.ReferenceDeviation = (zp - in.TareZ) * in.ResistanceScale - results.ResultZ;
    // A reading without reactance (or frequency) has no capacitance or
    // inductance to move: no term rather than an infinite one.
    if (!std::isfinite(d.ReferenceDeviationC))
        d.ReferenceDeviationC = 0.0L;
    if (!std::isfinite(d.ReferenceDeviationL))
        d.ReferenceDeviationL = 0.0L;
    return d;
}

bool UpdateStatistics(ImpedanceStatistics& s, ImpedanceResults& r, int type)
{
    const QuantityView q = Select(s, r, ReferenceDeviations{}, type);
    // Rejection comes before any change, so a refused reading leaves both the sums and the results
    // untouched.
    if (!Usable(r.ResultZ) || !Usable(q.value) || !Usable(q.rangeValue))
        return false;

    s.UncertaintyCount += 1.0L;
    s.SumZ += r.ResultZ;
    s.SumPhase += r.ResultPhase;
    s.SumX += r.ResultX;
    s.SumR += r.ResultR;
    s.SumC += r.ResultC;
    s.SumL += r.ResultL;
    if (q.rangeValue < s.StatMin)
        s.StatMin = q.rangeValue;
    if (q.rangeValue > s.StatMax)
        s.StatMax = q.rangeValue;
    s.SumSqZ += r.ResultZ * r.ResultZ;
    s.SumSqPhase += r.ResultPhase * r.ResultPhase;
    s.SumSqX += r.ResultX * r.ResultX;
    s.SumSqR += r.ResultR * r.ResultR;
    s.SumSqC += r.ResultC * r.ResultC;
    s.SumSqL += r.ResultL * r.ResultL;

    const extended n = s.UncertaintyCount;
    // The results now hold means, so the caller must load a fresh reading before the next call or
    // a mean would be summed as data.
    r.ResultR = s.SumR / n;
    r.ResultX = s.SumX / n;
    r.ResultPhase = s.SumPhase / n;
    r.ResultZ = s.SumZ / n;
    r.ResultL = s.SumL / n;
    r.ResultC = s.SumC / n;
    return true;
}

// With 2 decimals this gives 0.29 / (9 x 1000), about 3.2e-5; with 0 or fewer it is 0.29.
extended ResolutionUncertainty(int decimals)
{
    // 0.29 and 9 are the meter's own figures for a rectangular distribution
    // over the last digit, kept as the readings have always been stated.
    if (decimals > 0)
        return 0.29L / (9.0L * std::pow(10.0L, static_cast<extended>(decimals + 1)));
    return 0.29L;
}

bool ShowCombinedUncertainty(ImpedanceStatistics& s, const ImpedanceResults& r, int type,
                             const ReferenceDeviations& deviations, int decimals, extended coverage, bool onMean,
                             const UncertaintyTerms& terms, String& text)
{
    const QuantityView q = Select(s, r, deviations, type);
    // Set even when fewer than two readings make the function return false; text is then left as
    // it was.
    s.RelativeBase = q.value;
    const extended n = s.UncertaintyCount;
    if (n < 2.0L)
        return false;

    // Sample variance from the sums: readings 1, 2, 3 give (14 - 36 / 3) / 2 = 1. The negated
    // comparison below also turns a NaN into 0.
    s.StatVariance = (q.sumSq - q.sum * q.sum / n) / (n - 1.0L);
    // Rounding makes the variance of identical readings slightly negative.
    if (!(s.StatVariance > 0.0L))
        s.StatVariance = 0.0L;
    s.StatMeanVariance = s.StatVariance / n;

    const extended uRes = terms.Instrumental ? ResolutionUncertainty(decimals) : 0.0L;
    const extended uRef = terms.Reference ? 0.29L * q.deviation : 0.0L;
    const extended uA = terms.Statistical ? s.StatMeanVariance : 0.0L;
    // uA is already a variance, so it is added without squaring, unlike the other two terms.
    s.CombinedUncertainty = coverage * std::sqrt(uRes * uRes + uA + uRef * uRef);

    if (onMean)
        s.RelativeUncertainty = s.RelativeBase == 0.0L ? 999.0L : 100.0L * s.CombinedUncertainty / s.RelativeBase;
    else
        s.RelativeUncertainty = s.StatMax == s.StatMin ? 999.0L
                                                       : 100.0L * s.CombinedUncertainty / (s.StatMax - s.StatMin);

    // One digit more than the reading shows, and never a negative count: decimals of -1 or less
    // give 0.
    const int shown = decimals + 1 > 0 ? decimals + 1 : 0;
    text = "± " + FloatToStrF(s.CombinedUncertainty, ffFixed, 18, shown) + " (" +
           FloatToStrF(s.RelativeUncertainty, ffFixed, 18, shown) + "%)";
    return true;
}
