#pragma once
// What the spectrum drawings read of an engine's averaged spectrum: the
// linear magnitude of a bin and the level of a bin in dB.
#include "engine/Fft.h"

#include <cmath>

namespace spectrum_levels {

// Linear magnitude of bin k as the level readers see it; bins the averaged
// spectrum does not hold read as silence, so a zoomed view scrolled past the
// last bin never reads beyond it.
inline extended Magnitude(const Fft* e, int k)
{
    if (!e || k < 0 || k > e->HalfSize)
        return 0.0L;
    return e->AveragedMagnitude(k) * e->WindowGain;
}

inline extended MagnitudeSum(const Fft* e, int first, int count)
{
    extended sum = 0.0L;
    for (int k = first; k < first + count; ++k)
        sum += Magnitude(e, k);
    return sum;
}

// The levels of one engine's bins as Fft::LevelDb gives them, computed in
// double precision: a frame takes the level of every bin of two channels,
// and the display needs no more than a double's digits.
class LevelReader {
public:
    explicit LevelReader(const Fft* e)
        : sum_(e ? e->AverageSum : nullptr),
          inverse_(e ? double(e->InverseAverages) : 0.0),
          offset_(e ? double(e->ReferenceDb - e->WindowCorrectionDb) : 0.0),
          half_(e ? e->HalfSize : -1)
    {
    }

    double operator()(int bin) const
    {
        if (!sum_ || bin < 0 || bin > half_)
            return -999.0;
        const double v = double(sum_[bin]) * inverse_;
        if (!(v > 0.0))
            return -9999.0;
        const double db = std::log(v) * DbPerNeper - offset_;
        return std::isfinite(db) ? db : -99999.0;
    }

private:
    static constexpr double DbPerNeper = 8.6858896380650365530;  // 20 / ln 10
    const extended* sum_;
    double inverse_;
    double offset_;
    int half_;
};

}  // namespace spectrum_levels
