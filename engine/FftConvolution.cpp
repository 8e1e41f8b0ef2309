// The input FIR through the engine's transform (overlap-save). The stream
// seen by a block is the history (the previous block's last M inputs)
// followed by the block, e[t] = x[t - M]. A segment of L = 2^s points
// starting at e[o] gives, in its circular convolution with the taps at
// positions M .. L - 1, the outputs o .. o + L - M - 1; positions below M
// wrap around and are dropped. Two consecutive segments travel as the real
// and imaginary parts of one transform.
#include "engine/FftConvolution.h"

#include <algorithm>
#include <cmath>

#include "engine/Fft.h"

namespace {

using fft_storage::Split;

// Relative costs, in multiply-adds of the direct form, measured on the
// block benchmark: one radix-2 butterfly's share of the transform, and the
// per-point work around the two transforms of a segment pair (loading, the
// spectral product, the reordering and the output).
constexpr double ButterflyCost = 11.0;
constexpr double PointCost = 12.0;

// The largest transform the filter uses: 2^16 points keep its buffers at a
// few MiB (the engine's memory is budgeted).
constexpr std::int32_t MaxFirStages = 16;

}  // namespace

std::int32_t PlanFirTransform(std::int32_t order, std::int32_t count, bool symmetric, std::int32_t maxStages)
{
    if (order < 1 || count < 1)
        return 0;
    const double products = symmetric ? order / 2 + 1 : order + 1;
    double best = static_cast<double>(count) * products;
    std::int32_t bestStages = 0;
    for (std::int32_t s = 2; s <= std::min(maxStages, MaxFirStages); ++s) {
        const std::int64_t points = std::int64_t(1) << s;
        if (points <= order)
            continue;
        const std::int64_t outputs = points - order;  // per segment
        const std::int64_t segments = (count + outputs - 1) / outputs;
        const std::int64_t pairs = (segments + 1) / 2;
        // Two transforms of L/2 s butterflies per pair.
        const double cost =
            static_cast<double>(pairs) * static_cast<double>(points) * (s * ButterflyCost + PointCost);
        if (cost < best) {
            best = cost;
            bestStages = s;
        }
    }
    return bestStages;
}

void Fft::UpdateFirSpectrum(std::int32_t stages)
{
    const std::int32_t m = FirLength;
    const extended* h = FirCoefficients;
    if (firSpectrumValid_ && firSpectrumStages_ == stages && std::equal(h, h + m + 1, firSpectrumTaps_))
        return;
    const std::int32_t points = std::int32_t(1) << stages;
    const std::int32_t shift = StageCount - stages;
    ComplexBin* z = firSegment_;
    for (std::int32_t t = 0; t < points; ++t)
        Split::Store(z + t, 0.0L, 0.0L);
    for (std::int32_t j = 0; j <= m; ++j)
        Split::Store(z + (BitReverse[j] >> shift), h[j], 0.0L);
    RunSplitTransform(z, stages);
    // 1/L is a power of two: the scaling is exact, and the inverse needs
    // no pass of its own.
    const extended scale = 1.0L / points;
    for (std::int32_t k = 0; k <= points / 2; ++k) {
        extended re, im;
        Split::Load(z + k, re, im);
        Split::Store(firSpectrum_ + k, re * scale, im * scale);
    }
    std::copy(h, h + m + 1, firSpectrumTaps_);
    firSpectrumStages_ = stages;
    firSpectrumValid_ = true;
}

bool Fft::ApplyFirByTransform(extended* out, const std::int32_t* in, std::int32_t count, bool symmetric)
{
    const std::int32_t m = FirLength;
    const std::int32_t n = count;
    // The buffers were planned with the order (at most N points, for the
    // engine's factors and bit-reversal order): a block takes the cheapest
    // transform that fits them, or the direct form.
    const std::int32_t stages = PlanFirTransform(m, n, symmetric, firStages_);
    if (stages == 0)
        return false;
    UpdateFirSpectrum(stages);

    const std::int32_t points = std::int32_t(1) << stages;
    const std::int32_t half = points / 2;
    const std::int32_t shift = StageCount - stages;
    const std::int32_t outputs = points - m;  // per segment
    const extended* history = FirHistory;
    const ComplexBin* spectrum = firSpectrum_;
    ComplexBin* z = firSegment_;

    // e[t] for 0 <= t < m + n, 0 beyond (inputs no kept output reads).
    const std::int32_t streamLength = m + n;
    const auto stream = [&](std::int32_t t) -> extended {
        if (t < m)
            return history[t];
        return t < streamLength ? static_cast<extended>(in[t - m]) : 0.0L;
    };
    // Bin k of the segments' spectrum becomes conj(Z H / L), with H of bins
    // above L/2 the conjugate of its mirror (the taps are real).
    const auto product = [&](const ComplexBin* v, std::int32_t k, ComplexBin* target) {
        extended vr, vi, hr, hi;
        Split::Load(v, vr, vi);
        const bool upper = k > half;
        Split::Load(spectrum + (upper ? points - k : k), hr, hi);
        if (upper)
            hi = -hi;
        Split::Store(target, vr * hr - vi * hi, -(vr * hi + vi * hr));
    };

    for (std::int32_t first = 0; first < n; first += 2 * outputs) {
        const std::int32_t second = first + outputs;  // may be past the block
        for (std::int32_t t = 0; t < points; ++t)
            Split::Store(z + (BitReverse[t] >> shift), stream(first + t), second < n ? stream(second + t) : 0.0L);
        RunSplitTransform(z, stages);
        // The product, conjugated, back into bit-reversed order: the forward
        // transform of conj(Y) is L conj(y) in natural order.
        for (std::int32_t k = 0; k < points; ++k) {
            const std::int32_t j = BitReverse[k] >> shift;
            if (j > k) {
                ComplexBin pk;
                product(z + k, k, &pk);
                product(z + j, j, z + k);
                z[j] = pk;
            } else if (j == k) {
                product(z + k, k, z + k);
            }
        }
        RunSplitTransform(z, stages);
        const std::int32_t firstEnd = std::min(outputs, n - first);
        const std::int32_t secondEnd = second < n ? std::min(outputs, n - second) : 0;
        for (std::int32_t t = 0; t < firstEnd; ++t) {
            extended re, im;
            Split::Load(z + m + t, re, im);
            out[first + t] = re;
            if (t < secondEnd)
                out[second + t] = -im;
        }
    }
    return true;
}
