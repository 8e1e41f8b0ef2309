// The engine's input filters: windowed-sinc FIR designs (low, high, band
// reject, band pass) and two narrow biquads (notch, inverted notch), and the
// block filters that run them on the capture thread with state carried from
// one block to the next.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/Fft.h"

namespace {

constexpr extended TwoPi = ConstantsTable::TwoPi;
constexpr extended FourPi = ConstantsTable::FourPi;

// Windowed-sinc low-pass of order m at fc (a fraction of the sampling rate),
// Blackman-weighted and normalised to unity gain at DC. For an even order the
// response is symmetric about the centre tap; the mirror half is copied from
// the computed half so that the symmetry is exact and the block filter can
// fold the two halves.
void LowPassTaps(std::vector<extended>& h, std::int32_t m, extended fc)
{
    h.assign(static_cast<std::size_t>(m) + 1, 0.0L);
    const std::int32_t c = m / 2;
    const bool symmetric = m % 2 == 0;
    for (std::int32_t i = 0; i <= m; ++i) {
        if (symmetric && i > c) {
            h[i] = h[m - i];
            continue;
        }
        const std::int32_t k = i - c;
        extended v = k == 0 ? TwoPi * fc : std::sin(TwoPi * fc * k) / k;
        // An order of 0 has one tap and nothing to taper.
        if (m > 0)
            v *= 0.42L - 0.5L * std::cos(TwoPi * i / m) + 0.08L * std::cos(FourPi * i / m);
        h[i] = v;
    }
    extended s = 0;
    for (const extended v : h)
        s += v;
    // A cut-off of exactly 0 gives all-zero taps; dividing would only turn
    // them into NaN.
    if (s != 0) {
        for (extended& v : h)
            v /= s;
    }
}

// Spectral inversion: the complement of the response (negate, add 1 at the
// centre tap).
void Invert(std::vector<extended>& h)
{
    for (extended& v : h)
        v = -v;
    h[(h.size() - 1) / 2] += 1.0L;
}

// Low-pass below f1 plus high-pass above f2.
void BandRejectTaps(std::vector<extended>& h, std::int32_t m, extended f1, extended f2)
{
    std::vector<extended> low;
    LowPassTaps(low, m, f1);
    LowPassTaps(h, m, f2);
    Invert(h);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] += low[i];
}

// Taps symmetric about the centre (even order), as every design of this unit
// gives unless an odd order was chosen.
bool IsSymmetric(const extended* h, std::int32_t m)
{
    if (m % 2 != 0)
        return false;
    for (std::int32_t j = 0; j < m / 2; ++j) {
        if (h[j] != h[m - j])
            return false;
    }
    return true;
}

// Outputs 0 .. last - 1, whose taps reach back into the previous block: x(k)
// is in[k] for k >= 0 and history[m + k] for k < 0. Four outputs share each
// tap load; for each tap the four inputs come all from this block, all from
// the history, or (for three taps) from both.
void FirHead(extended* out, const std::int32_t* in, const extended* h, const extended* history, std::int32_t m,
             std::int32_t last)
{
    const auto x = [&](std::int32_t k) -> extended { return k >= 0 ? extended(in[k]) : history[m + k]; };
    std::int32_t i = 0;
    for (; i + 4 <= last; i += 4) {
        extended a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        std::int32_t j = 0;
        // j <= i: every input i - j .. i + 3 - j is in this block.
        for (; j <= i && j <= m; ++j) {
            const extended hj = h[j];
            a0 += hj * in[i - j];
            a1 += hj * in[i + 1 - j];
            a2 += hj * in[i + 2 - j];
            a3 += hj * in[i + 3 - j];
        }
        for (; j <= i + 3 && j <= m; ++j) {
            const extended hj = h[j];
            a0 += hj * x(i - j);
            a1 += hj * x(i + 1 - j);
            a2 += hj * x(i + 2 - j);
            a3 += hj * x(i + 3 - j);
        }
        // j > i + 3: every input is in the history.
        const extended* past = history + m + i;
        for (; j <= m; ++j) {
            const extended hj = h[j];
            a0 += hj * past[-j];
            a1 += hj * past[1 - j];
            a2 += hj * past[2 - j];
            a3 += hj * past[3 - j];
        }
        out[i] = a0;
        out[i + 1] = a1;
        out[i + 2] = a2;
        out[i + 3] = a3;
    }
    for (; i < last; ++i) {
        extended a = 0;
        for (std::int32_t j = 0; j <= m; ++j)
            a += h[j] * x(i - j);
        out[i] = a;
    }
}

// Outputs first .. last - 1 whose taps lie wholly in this block. Four outputs
// share each tap load, so four independent sums run side by side.
void FirBody(extended* out, const std::int32_t* in, const extended* h, std::int32_t m, std::int32_t first,
             std::int32_t last)
{
    std::int32_t i = first;
    for (; i + 4 <= last; i += 4) {
        const std::int32_t* x = in + i;
        extended a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (std::int32_t j = 0; j <= m; ++j) {
            const extended hj = h[j];
            a0 += hj * x[-j];
            a1 += hj * x[1 - j];
            a2 += hj * x[2 - j];
            a3 += hj * x[3 - j];
        }
        out[i] = a0;
        out[i + 1] = a1;
        out[i + 2] = a2;
        out[i + 3] = a3;
    }
    for (; i < last; ++i) {
        extended a = 0;
        for (std::int32_t j = 0; j <= m; ++j)
            a += h[j] * in[i - j];
        out[i] = a;
    }
}

// As FirBody for symmetric taps (even order m): the two inputs that share a
// tap are added first, exactly, in 64-bit integers, which halves the
// multiplications. Six outputs per tap load are as many sums as the
// extended-precision registers hold beside the tap and the product.
void FirBodySymmetric(extended* out, const std::int32_t* in, const extended* h, std::int32_t m, std::int32_t first,
                      std::int32_t last)
{
    const std::int32_t c = m / 2;
    const extended hc = h[c];
    std::int32_t i = first;
    for (; i + 6 <= last; i += 6) {
        const std::int32_t* x = in + i;
        const std::int32_t* y = in + i - m;
        extended a0 = hc * x[-c], a1 = hc * x[1 - c], a2 = hc * x[2 - c];
        extended a3 = hc * x[3 - c], a4 = hc * x[4 - c], a5 = hc * x[5 - c];
        for (std::int32_t j = 0; j < c; ++j) {
            const extended hj = h[j];
            a0 += hj * static_cast<extended>(std::int64_t{x[-j]} + y[j]);
            a1 += hj * static_cast<extended>(std::int64_t{x[1 - j]} + y[1 + j]);
            a2 += hj * static_cast<extended>(std::int64_t{x[2 - j]} + y[2 + j]);
            a3 += hj * static_cast<extended>(std::int64_t{x[3 - j]} + y[3 + j]);
            a4 += hj * static_cast<extended>(std::int64_t{x[4 - j]} + y[4 + j]);
            a5 += hj * static_cast<extended>(std::int64_t{x[5 - j]} + y[5 + j]);
        }
        out[i] = a0;
        out[i + 1] = a1;
        out[i + 2] = a2;
        out[i + 3] = a3;
        out[i + 4] = a4;
        out[i + 5] = a5;
    }
    for (; i < last; ++i) {
        extended a = hc * in[i - c];
        for (std::int32_t j = 0; j < c; ++j)
            a += h[j] * static_cast<extended>(std::int64_t{in[i - j]} + in[i - m + j]);
        out[i] = a;
    }
}

}  // namespace

// --- settings -------------------------------------------------------------------

void Fft::SetFirLength(std::int32_t order)
{
    bool refused = false;
    {
        LockBorGuard guard;
        try {
            ResizeFir(std::max(order, 0));
            PrepareFirTransform();
        } catch (const std::bad_alloc&) {
            // The old taps, history and transform buffers are untouched: the
            // capture keeps filtering with the previous order.
            refused = true;
        }
    }
    // Outside the lock: the capture thread must not wait on a message box.
    if (refused)
        ShowFirMemoryError();
}

void Fft::SetInputFilter(std::int32_t type, extended cutoff1, extended cutoff2)
{
    FilterType = type;
    Cutoff1 = static_cast<float>(cutoff1);
    Cutoff2 = static_cast<float>(cutoff2);
    DesignInputFilter();
}

void Fft::DesignInputFilter()
{
    const extended f1 = Cutoff1, f2 = Cutoff2;
    switch (FilterType) {
    case 1:
        DesignFirLowPass(f1);
        break;
    case 2:
        DesignFirHighPass(f1);
        break;
    case 3:
        DesignFirBandPass(f1, f2);
        break;
    case 4:
        DesignFirBandReject(f1, f2);
        break;
    case 5:
        DesignIirNotch(f1);
        break;
    case 6:
        DesignIirInvertedNotch(f1);
        break;
    default:
        break;  // no filter: nothing to design
    }
}

// --- FIR designs ------------------------------------------------------------------
// Each design builds its taps aside and copies them in under LockBor, so the
// capture thread, which holds the lock for a whole block, filters that block
// with one set of taps. The history is left alone: the filtered signal stays
// continuous across a redesign.

namespace {

void InstallTaps(extended* target, const std::vector<extended>& taps)
{
    LockBorGuard guard;
    std::copy(taps.begin(), taps.end(), target);
}

}  // namespace

void Fft::DesignFirLowPass(extended f)
{
    std::vector<extended> h;
    LowPassTaps(h, FirLength, f / SampleRate);
    InstallTaps(FirCoefficients, h);
}

void Fft::DesignFirHighPass(extended f)
{
    std::vector<extended> h;
    LowPassTaps(h, FirLength, f / SampleRate);
    Invert(h);
    InstallTaps(FirCoefficients, h);
}

void Fft::DesignFirBandReject(extended f1, extended f2)
{
    std::vector<extended> h;
    BandRejectTaps(h, FirLength, f1 / SampleRate, f2 / SampleRate);
    InstallTaps(FirCoefficients, h);
}

void Fft::DesignFirBandPass(extended f1, extended f2)
{
    std::vector<extended> h;
    BandRejectTaps(h, FirLength, f1 / SampleRate, f2 / SampleRate);
    Invert(h);
    InstallTaps(FirCoefficients, h);
}

// --- IIR designs ------------------------------------------------------------------
// Narrow second-order band reject and band pass around f0 with the pole
// radius R = 1 - 3 BW (BW a fraction of the sampling rate). The state starts
// from zero.

void Fft::DesignIirNotch(extended f0)
{
    const extended w = TwoPi * (f0 / SampleRate);
    const extended r = 1.0L - 3.0L * 0.002L;
    const extended cw = std::cos(w);
    const extended k = (1.0L - 2.0L * r * cw + r * r) / (2.0L - 2.0L * cw);
    LockBorGuard guard;
    IirX1 = IirX2 = IirY1 = IirY2 = 0;
    IirA0 = k;
    IirA1 = -2.0L * k * cw;
    IirA2 = k;
    IirB1 = 2.0L * r * cw;
    IirB2 = -(r * r);
}

void Fft::DesignIirInvertedNotch(extended f0)
{
    const extended w = TwoPi * (f0 / SampleRate);
    const extended r = 1.0L - 3.0L * 0.0003L;
    const extended cw = std::cos(w);
    const extended k = (1.0L - 2.0L * r * cw + r * r) / (2.0L - 2.0L * cw);
    LockBorGuard guard;
    IirX1 = IirX2 = IirY1 = IirY2 = 0;
    IirA0 = 1.0L - k;
    IirA1 = 2.0L * (k - r) * cw;
    IirA2 = r * r - k;
    IirB1 = 2.0L * r * cw;
    IirB2 = -(r * r);
}

// --- block filters ----------------------------------------------------------------

void Fft::ApplyFir(extended* out, const std::int32_t* in, std::int32_t count)
{
    // The GUI thread may release or redesign the taps and history at any
    // time outside this lock.
    LockBorGuard guard;
    ApplyFirHeld(out, in, count);
}

void Fft::ApplyFirHeld(extended* out, const std::int32_t* in, std::int32_t count)
{
    const std::int32_t m = FirLength;
    const std::int32_t n = std::max(count, 0);
    const extended* h = FirCoefficients;
    extended* history = FirHistory;

    // Long blocks through long filters go through the transform; the rest
    // by the direct sums, which need no buffers of their own.
    const bool symmetric = IsSymmetric(h, m);
    if (!ApplyFirByTransform(out, in, n, symmetric)) {
        const std::int32_t head = std::min(m, n);
        FirHead(out, in, h, history, m, head);
        if (symmetric)
            FirBodySymmetric(out, in, h, m, head, n);
        else
            FirBody(out, in, h, m, head, n);
    }

    // The history becomes the last m inputs of the stream so far; a block
    // shorter than the order keeps the newest part of the old history.
    if (n >= m) {
        for (std::int32_t k = 0; k < m; ++k)
            history[k] = in[n - m + k];
    } else {
        std::copy(history + n, history + m, history);
        for (std::int32_t k = 0; k < n; ++k)
            history[m - n + k] = in[k];
    }
}

void Fft::ApplyIir(extended* out, const std::int32_t* in, std::int32_t count)
{
    // Held for the block so that a redesign (which resets the state) never
    // meets half a block.
    LockBorGuard guard;
    ApplyIirHeld(out, in, count);
}

void Fft::ApplyIirHeld(extended* out, const std::int32_t* in, std::int32_t count)
{
    const extended a0 = IirA0, a1 = IirA1, a2 = IirA2, b1 = IirB1, b2 = IirB2;
    extended x1 = IirX1, x2 = IirX2, y1 = IirY1, y2 = IirY2;
    for (std::int32_t i = 0; i < count; ++i) {
        const extended x = in[i];
        const extended y = a0 * x + a1 * x1 + a2 * x2 + b1 * y1 + b2 * y2;
        out[i] = y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    // The last two inputs and outputs: the next block continues the same
    // recursion as if there were no block boundary.
    IirX1 = x1;
    IirX2 = x2;
    IirY1 = y1;
    IirY2 = y2;
}
