// The input FIR through a transform (overlap-save). The stream seen by a
// block is the history (the previous block's last M inputs) followed by the
// block, e[t] = x[t - M]. A segment of L = 2^s points starting at e[o]
// gives, in its circular convolution with the taps at positions M .. L - 1,
// the outputs o .. o + L - M - 1; positions below M wrap around and are
// dropped. Two consecutive segments travel as the real and imaginary parts
// of one transform.
//
// The transform runs in double precision on separate real and imaginary
// arrays, whose butterflies the compiler turns into vector operations: the
// engine's extended transform took most of a long block's time, and the
// filter's outputs need no more than double precision (they are integers
// convolved with taps designed in extended and used at float resolution
// further on). The forward transform leaves its bins in bit-reversed order
// and the inverse takes them so, which spares both reorderings: the taps'
// spectrum is kept in the same order.
#include "engine/FftConvolution.h"

#include <algorithm>
#include <cmath>

#include "engine/Fft.h"

namespace {

// Relative costs, in multiply-adds of the direct form (extended), fitted to
// bench_fir's BM_FirOrders: one radix-2 butterfly's share of a transform,
// and the per-point work around the two transforms of a segment pair
// (loading, the spectral product and the output).
constexpr double ButterflyCost = 1.3;
constexpr double PointCost = 13.0;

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

namespace fir_transform {

void FillFactors(double* re, double* im, std::int32_t stages)
{
    const std::int32_t points = std::int32_t(1) << stages;
    re[0] = 1.0;
    im[0] = 0.0;
    if (points < 2)
        return;
    // The widest stage's factors, each from an extended cosine and sine;
    // every narrower stage takes every second factor of the next wider one.
    const std::int32_t widest = points / 2;
    for (std::int32_t j = 0; j < widest; ++j) {
        const extended angle = -ConstantsTable::Pi * static_cast<extended>(j) / static_cast<extended>(widest);
        re[widest + j] = static_cast<double>(std::cos(angle));
        im[widest + j] = static_cast<double>(std::sin(angle));
    }
    for (std::int32_t half = widest / 2; half >= 1; half /= 2) {
        for (std::int32_t j = 0; j < half; ++j) {
            re[half + j] = re[2 * half + 2 * j];
            im[half + j] = im[2 * half + 2 * j];
        }
    }
}

namespace {

// Two doubles as one value, held in a vector register of the baseline
// instruction set. Loaded and stored at any 8-byte boundary.
using Pair = double __attribute__((vector_size(16), aligned(8)));

template <class T>
T Load(const double* p)
{
    return *reinterpret_cast<const T*>(p);
}
template <class T>
void Store(double* p, T v)
{
    *reinterpret_cast<T*>(p) = v;
}

// The forward butterfly: sum, and difference turned by the factor.
struct ForwardButterfly {
    template <class T>
    static void Run(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi)
    {
        const T xr = Load<T>(ar), xi = Load<T>(ai), yr = Load<T>(br), yi = Load<T>(bi);
        const T cr = Load<T>(wr), ci = Load<T>(wi);
        const T dr = xr - yr, di = xi - yi;
        Store(ar, xr + yr);
        Store(ai, xi + yi);
        Store(br, dr * cr - di * ci);
        Store(bi, dr * ci + di * cr);
    }
};

// The inverse butterfly: the second point turned by the conjugate factor,
// then sum and difference.
struct InverseButterfly {
    template <class T>
    static void Run(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi)
    {
        const T xr = Load<T>(ar), xi = Load<T>(ai), yr = Load<T>(br), yi = Load<T>(bi);
        const T cr = Load<T>(wr), ci = Load<T>(wi);
        const T tr = yr * cr + yi * ci, ti = yi * cr - yr * ci;
        Store(ar, xr + tr);
        Store(ai, xi + ti);
        Store(br, xr - tr);
        Store(bi, xi - ti);
    }
};

// One stage whose butterflies span 2 half points, two butterflies at a time
// (one for the stage of single points), with the stage's factors.
template <class Butterfly>
void RunStage(double* re, double* im, const double* wr, const double* wi, std::int32_t points, std::int32_t half)
{
    for (std::int32_t start = 0; start < points; start += 2 * half) {
        double* const ar = re + start;
        double* const ai = im + start;
        if (half == 1) {
            Butterfly::template Run<double>(ar, ai, ar + 1, ai + 1, wr, wi);
            continue;
        }
        for (std::int32_t j = 0; j < half; j += 2)
            Butterfly::template Run<Pair>(ar + j, ai + j, ar + half + j, ai + half + j, wr + j, wi + j);
    }
}

}  // namespace

void Forward(double* re, double* im, const double* factorRe, const double* factorIm, std::int32_t stages)
{
    const std::int32_t points = std::int32_t(1) << stages;
    for (std::int32_t half = points / 2; half >= 1; half /= 2)
        RunStage<ForwardButterfly>(re, im, factorRe + half, factorIm + half, points, half);
}

void Inverse(double* re, double* im, const double* factorRe, const double* factorIm, std::int32_t stages)
{
    const std::int32_t points = std::int32_t(1) << stages;
    for (std::int32_t half = 1; half < points; half *= 2)
        RunStage<InverseButterfly>(re, im, factorRe + half, factorIm + half, points, half);
}

}  // namespace fir_transform

void Fft::UpdateFirSpectrum(std::int32_t stages)
{
    const std::int32_t m = FirLength;
    const extended* h = FirCoefficients;
    if (firSpectrumValid_ && firSpectrumStages_ == stages && std::equal(h, h + m + 1, firSpectrumTaps_))
        return;
    const std::int32_t points = std::int32_t(1) << stages;
    double* re = firSpectrum_;
    double* im = firSpectrum_ + points;
    std::fill(re, re + 2 * points, 0.0);
    for (std::int32_t j = 0; j <= m; ++j)
        re[j] = static_cast<double>(h[j]);
    fir_transform::Forward(re, im, firFactors_, firFactors_ + FirFactorCount(), stages);
    // 1/L is a power of two: the scaling is exact, and the inverse needs
    // no pass of its own.
    const double scale = 1.0 / points;
    for (std::int32_t k = 0; k < 2 * points; ++k)
        re[k] *= scale;
    std::copy(h, h + m + 1, firSpectrumTaps_);
    firSpectrumStages_ = stages;
    firSpectrumValid_ = true;
}

bool Fft::ApplyFirByTransform(extended* out, const std::int32_t* in, std::int32_t count, bool symmetric)
{
    const std::int32_t m = FirLength;
    const std::int32_t n = count;
    // The buffers were planned with the order: a block takes the cheapest
    // transform that fits them, or the direct form.
    const std::int32_t stages = PlanFirTransform(m, n, symmetric, firStages_);
    if (stages == 0)
        return false;
    UpdateFirSpectrum(stages);

    const std::int32_t points = std::int32_t(1) << stages;
    const std::int32_t outputs = points - m;  // per segment
    const extended* history = FirHistory;
    const double* __restrict const hr = firSpectrum_;
    const double* __restrict const hi = firSpectrum_ + points;
    const double* const wr = firFactors_;
    const double* const wi = firFactors_ + FirFactorCount();
    double* __restrict const re = firSegment_;
    double* __restrict const im = firSegment_ + points;

    // e[from .. from + L), with 0 beyond the block (inputs no kept output
    // reads).
    const auto load = [&](double* target, std::int32_t from) {
        std::int32_t t = 0;
        for (; t < points && from + t < m; ++t)
            target[t] = static_cast<double>(history[from + t]);
        for (; t < points && from + t < m + n; ++t)
            target[t] = in[from + t - m];
        std::fill(target + t, target + points, 0.0);
    };

    for (std::int32_t first = 0; first < n; first += 2 * outputs) {
        const std::int32_t second = first + outputs;  // may be past the block
        load(re, first);
        if (second < n)
            load(im, second);
        else
            std::fill(im, im + points, 0.0);
        fir_transform::Forward(re, im, wr, wi, stages);
        for (std::int32_t k = 0; k < points; ++k) {
            const double vr = re[k];
            const double vi = im[k];
            re[k] = vr * hr[k] - vi * hi[k];
            im[k] = vr * hi[k] + vi * hr[k];
        }
        fir_transform::Inverse(re, im, wr, wi, stages);
        const std::int32_t firstEnd = std::min(outputs, n - first);
        for (std::int32_t t = 0; t < firstEnd; ++t)
            out[first + t] = re[m + t];
        if (second < n) {
            const std::int32_t secondEnd = std::min(outputs, n - second);
            for (std::int32_t t = 0; t < secondEnd; ++t)
                out[second + t] = im[m + t];
        }
    }
    return true;
}
