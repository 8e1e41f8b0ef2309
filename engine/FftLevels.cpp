// Readers of the averaged spectrum: bin and band levels, band sums, the
// smallest and largest bins and bands, and harmonic distortion (THD, THD+N)
// with the calibration residuals of the measuring chain.
//
// Every reader works on the averaged magnitude a(k) of bins 0 .. N/2 and
// never raises: a level that cannot be computed reads -999, -9999 or -99999,
// a distortion figure reads as an error text and leaves the stored results.
#include <algorithm>
#include <cmath>

#include "engine/Fft.h"
#include "vcl/SysUtils.h"

namespace {

constexpr extended NoLevel = -999.0L;        // outside the spectrum, or nothing to sum
constexpr extended EmptyBinLevel = -9999.0L; // the bin holds no energy
constexpr extended FaultLevel = -99999.0L;   // the logarithm failed

// A fundamental must be above this magnitude for a distortion figure to mean
// anything (sample units, about -110 dB of a 16-bit full scale).
constexpr extended MinFundamental = 0.1L;

String FixedText(extended value, int digits) { return FloatToStrF(value, ffFixed, 15, digits); }

// The plain sum of a(start) .. a(start + count - 1); bins outside 0 .. N/2
// hold nothing.
extended MagnitudeSum(const Fft& engine, std::int32_t start, std::int32_t count)
{
    const std::int64_t first = std::max<std::int64_t>(start, 0);
    const std::int64_t last = std::min<std::int64_t>(std::int64_t(start) + count - 1, engine.HalfSize);
    extended sum = 0.0L;
    for (std::int64_t k = first; k <= last; ++k)
        sum += engine.AveragedMagnitude(static_cast<std::int32_t>(k));
    return sum;
}

}  // namespace

// --- levels of bins and bands -------------------------------------------------

extended Fft::LevelDb(std::int32_t bin) const
{
    // The averaged spectrum holds bins 0 .. N/2 only.
    if (bin < 0 || bin > HalfSize)
        return NoLevel;
    const extended v = AveragedMagnitude(bin);
    if (!(v > 0.0L))
        return EmptyBinLevel;
    const extended db = 20.0L * std::log10(v) - ReferenceDb + WindowCorrectionDb;
    return std::isfinite(db) ? db : FaultLevel;
}

extended Fft::BandLevelDb(std::int32_t band, const extended* lowerEdges, const extended* upperEdges) const
{
    if (!lowerEdges || !upperEdges || SampleRate <= 0)
        return NoLevel;
    const extended lo = lowerEdges[band];
    const extended hi = upperEdges[band];
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return NoLevel;
    const auto binFrequency = [this](std::int32_t k) { return SampleRate * k * InverseFftSize; };
    const auto toBin = [this](extended f) {
        const extended k = std::trunc(FftSize * f / SampleRate);
        // Bands above the last bin are cut at N/2; edges below DC start at 0.
        return static_cast<std::int32_t>(std::clamp(k, 0.0L, static_cast<extended>(HalfSize)));
    };

    // First bin at or above the lower edge (the truncation may land one below).
    std::int32_t s = toBin(lo);
    while (s <= HalfSize && binFrequency(s) < lo)
        ++s;
    // Last bin at or below the upper edge.
    std::int32_t e = toBin(hi);
    while (e > 0 && binFrequency(e) > hi)
        --e;

    extended power = 0.0L;
    for (std::int32_t k = s; k <= e; ++k) {
        const extended a = AveragedMagnitude(k);
        power += a * a;
    }
    if (!(power > 0.0L))
        return NoLevel;
    // Band levels are relative to full scale itself: neither the window
    // correction nor the dB offset of the reference applies.
    const extended db = 20.0L * std::log10(std::sqrt(power) / FullScale);
    return std::isfinite(db) ? db : NoLevel;
}

extended Fft::BandSumDb(std::int32_t start, std::int32_t count) const
{
    if (start > HalfSize)
        return NoLevel;
    const extended sum = MagnitudeSum(*this, start, count);
    if (!(sum > 0.0L))
        return NoLevel;
    const extended db = 20.0L * std::log10(sum) - ReferenceDb + WindowCorrectionDb;
    return std::isfinite(db) ? db : NoLevel;
}

extended Fft::BandSum(std::int32_t start, std::int32_t count) const
{
    return MagnitudeSum(*this, start, count) * WindowGain;
}

// --- smallest and largest bins and bands --------------------------------------

std::int32_t Fft::MinBin(std::int32_t start, std::int32_t end) const
{
    start = std::max(start, 0);
    end = std::min(end, HalfSize);
    if (start >= end)
        return start;
    // Starting from the first bin rather than a fixed ceiling: spectra of
    // 24- and 32-bit samples are far above any fixed guess.
    std::int32_t result = start;
    extended best = AveragedMagnitude(start) * WindowGain;
    for (std::int32_t k = start + 1; k < end; ++k) {
        const extended v = AveragedMagnitude(k) * WindowGain;
        if (v < best) {
            best = v;
            result = k;
        }
    }
    return result;
}

std::int32_t Fft::FindPeakBin(std::int32_t start, std::int32_t end) const
{
    end = std::min(end, HalfSize);
    std::int32_t result = start;
    extended best = 0.0L;
    for (std::int32_t k = std::max(start, 0); k < end; ++k) {
        const extended v = AveragedMagnitude(k) * WindowGain;
        if (v > best) {
            best = v;
            result = k;
        }
    }
    return result;
}

std::int32_t Fft::QuietestBand(const extended* lowerEdges, const extended* upperEdges, std::int32_t count,
                               std::int32_t first) const
{
    // A band must be below 0 dB to be chosen.
    extended best = 0.0L;
    std::int32_t result = 0;
    for (std::int32_t j = 0; j < count; ++j) {
        const extended level = BandLevelDb(first + j, lowerEdges, upperEdges);
        if (level < best) {
            best = level;
            result = j;
        }
    }
    return result;
}

std::int32_t Fft::LoudestBand(const extended* lowerEdges, const extended* upperEdges, std::int32_t count,
                              std::int32_t first) const
{
    extended best = NoLevel;
    std::int32_t result = 0;
    for (std::int32_t j = 0; j < count; ++j) {
        const extended level = BandLevelDb(first + j, lowerEdges, upperEdges);
        if (level > best) {
            best = level;
            result = j;
        }
    }
    return result;
}

extended Fft::MaxBandSum(std::int32_t width) const
{
    if (width < 1)
        return 0.0L;  // no band to consider
    // The band of bins 0 .. width - 1 holds DC and is left out.
    extended best = 0.0L;
    for (std::int32_t start = width; start < HalfSize; start += width) {
        const extended v = BandSum(start, width);
        if (!std::isfinite(v))
            return -1.0L;
        if (v > best)
            best = v;
    }
    return best;
}

// --- harmonic distortion ---------------------------------------------------------

std::int32_t Fft::ThdFundamentalBin(std::int32_t bin, bool useGivenBin) const
{
    // Bin 0 has no harmonics: its multiples would never advance.
    const std::int32_t b = useGivenBin ? bin : FindPeakBin(1, HalfSize);
    return std::max(b, 1);
}

String Fft::ComputeThd(std::int32_t bin, bool useGivenBin, const extended* residuals, std::int32_t type,
                       bool runningMean)
{
    const std::int32_t b = ThdFundamentalBin(bin, useGivenBin);
    const extended a1 = b <= HalfSize ? AveragedMagnitude(b) * WindowGain : 0.0L;

    // The harmonics less what the measuring chain itself produced when it
    // was calibrated (no residuals: nothing to take away).
    extended s = 0.0L;
    for (std::int64_t h = 2 * std::int64_t(b); h <= HalfSize; h += b) {
        const std::int32_t k = static_cast<std::int32_t>(h);
        const extended d = AveragedMagnitude(k) * WindowGain - (residuals ? residuals[k] : 0.0L);
        s += d * d;
    }
    if (!std::isfinite(s))
        return "THD error (01)";
    if (!(a1 > MinFundamental))
        return "THD error (03)";

    extended t;
    if (type == 1)
        t = 100.0L * std::sqrt(s / (a1 * a1 + s));
    else if (type == 2)
        t = 100.0L * s / (a1 * a1);
    else
        t = 100.0L * std::sqrt(s) / a1;
    if (!std::isfinite(t))
        return "THD error (02)";

    ThdCount = ThdCount + 1;
    LastThd = t;
    LastThdBin = b;
    ThdSum = ThdSum + t;
    if (runningMean) {
        t = ThdCount == 0 ? 0.0L : ThdSum / static_cast<extended>(ThdCount);
        LastThd = t;
    }

    String text = "THD " + FixedText(t, 4) + "%";
    if (!useGivenBin)
        text += " (" + FixedText(SampleRate * b * InverseFftSize, 2) + "Hz)";
    return text;
}

String Fft::ComputeThdN(std::int32_t bin, bool useGivenBin)
{
    const std::int32_t b = ThdFundamentalBin(bin, useGivenBin);

    // The fundamental is the power of its bin and the two bins on each side,
    // where a window spreads it; every other bin is noise. Taking the
    // fundamental from its own bin alone would leave a windowed tone with
    // less power than its harmonics, which are summed over all their bins.
    extended p1 = 0.0L;
    extended q = 0.0L;
    extended s = 0.0L;
    for (std::int32_t k = 1; k <= HalfSize; ++k) {
        const extended v = AveragedMagnitude(k) * WindowGain;
        q += v;
        if (k >= b - 2 && k <= b + 2)
            p1 += v * v;
        else
            s += v * v;
    }
    if (!std::isfinite(q) || !std::isfinite(s))
        return "THD+N error (01)";
    if (!(q > MinFundamental))
        return "THD+N error (03)";

    // The amplitude ratio of everything else to the whole signal, comparable
    // with THD-R of the same signal.
    const extended tn = 100.0L * std::sqrt(s / (p1 + s));
    if (!std::isfinite(tn))
        return "THD+N error (02)";

    LastThdN = tn;
    LastThdNBin = b;

    String text = "THD+n " + FixedText(tn, 4) + "%";
    if (!useGivenBin)
        text += " (" + FixedText(SampleRate * b * InverseFftSize, 2) + "Hz)";
    return text;
}

void Fft::StoreThdResiduals(std::int32_t bin, bool useGivenBin, extended* residuals) const
{
    if (!residuals)
        return;
    const std::int32_t b = ThdFundamentalBin(bin, useGivenBin);
    for (std::int64_t h = 2 * std::int64_t(b); h <= HalfSize; h += b)
        residuals[h] = AveragedMagnitude(static_cast<std::int32_t>(h)) * WindowGain;
}
