// Per-bin gains of the spectrum engine: the inverse of a measured
// compensation curve, and the A, B or C weighting of sound-level measurement
// multiplied on top. The transform applies BinGain only while
// CompensationEnabled is set; bin 0 (DC) keeps its gain of 1.
#include <cmath>
#include <memory>

#include "engine/Fft.h"
#include "engine/Interpolation.h"

namespace {

// Levels above this are taken as this: a larger correction would only
// amplify noise, and 10^(level / 20) stays far from overflow.
constexpr extended MaxCorrectionDb = 100.0L;

// The smallest curve gain kept, so that the inverse never divides by zero.
constexpr extended MinCurveGain = 0.000001L;

}  // namespace

extended Fft::WeightingDb(std::int32_t type, extended frequency)
{
    if (type < 1 || type > 3)
        return 0.0L;
    // The analogue weighting networks' pole frequencies squared: 20.6 Hz,
    // 12194 Hz (C), 107.7 Hz and 737.9 Hz (A), 158.5 Hz (B). The constants
    // put each curve at 0 dB at 1 kHz. Double precision is plenty here.
    const double f2 = static_cast<double>(frequency * frequency);
    const double c = 10.0 * std::log10(2.24288e16 * f2 * f2 /
                                       ((f2 + 424.31867740600904) * (f2 + 424.31867740600904) *
                                        (f2 + 148699001.40839997) * (f2 + 148699001.40839997)));
    if (type == 3)
        return c;
    if (type == 1)
        return 10.0 * std::log10(1.562339 * f2 * f2 / ((f2 + 11589.0930520225) * (f2 + 544440.818033029))) + c;
    return 10.0 * std::log10(1.025119 * f2 / (f2 + 25118.8645540624)) + c;
}

void Fft::BuildCompensationCurve(const extended* frequencies, const extended* levels, std::int32_t n,
                                 std::int32_t curveType)
{
    if (!frequencies || !levels)
        return;
    const bool spline = curveType != 1 && curveType != 2;
    std::unique_ptr<extended[]> moments;
    if (spline) {
        // The natural spline: no bending at either end, so the curve runs on
        // straight beyond the first and last measured points.
        moments.reset(SplineSetup(n, frequencies, levels, SplineEndMoment, 0.0L, SplineEndMoment, 0.0L));
        if (!moments)
            return;  // too few or unordered points: keep the gains as they are
    }
    for (std::int32_t i = 1; i <= HalfSize; ++i) {
        const extended f = SampleRate * i * InverseFftSize;
        extended v = 0.0L;
        extended slope = 0.0L;
        if (curveType == 1) {
            LinearValue(n, frequencies, levels, f, v, slope);
        } else if (curveType == 2) {
            QuadraticValue(n - 1, frequencies, levels, f, v, slope);
        } else {
            extended second = 0.0L;
            v = SplineValue(n, frequencies, f, levels, moments.get(), slope, second);
        }
        extended g = std::pow(10.0L, v * 0.05L);
        if (g < MinCurveGain)
            g = MinCurveGain;
        BinGain[i] = 1.0L / g;
    }
}

void Fft::SetCompensationGains(extended* curve)
{
    if (!curve)
        return;
    for (std::int32_t i = 1; i <= HalfSize; ++i) {
        // The limit is written back so that the editor shows what is applied.
        if (curve[i] > MaxCorrectionDb)
            curve[i] = MaxCorrectionDb;
        extended g = std::pow(10.0L, curve[i] * 0.05L);
        if (g == 0.0L)
            g = 0.0001L;
        BinGain[i] = 1.0L / g;
    }
}

void Fft::SetWeighting(std::int32_t type)
{
    if (static_cast<std::uint32_t>(type) - 1u > 2u)
        return;  // 0 "None" and unknown values leave the gains alone
    for (std::int32_t i = 1; i <= HalfSize; ++i) {
        extended w = WeightingDb(type, SampleRate * i * InverseFftSize);
        if (w > MaxCorrectionDb)
            w = MaxCorrectionDb;
        BinGain[i] = BinGain[i] * std::pow(10.0L, w * 0.05L);
    }
}

void Fft::ApplyCompensationRecord()
{
    if (!Compensation.Enabled)
        return;
    // The record counts a title row in PointCount: the points are 1 .. count - 1.
    BuildCompensationCurve(Compensation.Frequencies, Compensation.Levels, Compensation.PointCount - 1,
                           Compensation.CurveType);
    SetWeighting(Compensation.Weighting);
}
