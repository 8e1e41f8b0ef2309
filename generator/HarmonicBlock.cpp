#include "generator/HarmonicBlock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr extended TwoPi = 2 * 3.141592653589793238462643383279502884L;

extended fractionOf(extended t) { return t - std::floor(t); }

// frac(D m^2 / 2) without losing D's low bits to the size of m^2: D is split
// so that m^2 times its high part is exact in extended precision.
extended halfSquareFraction(extended D, std::int64_t m)
{
    const extended m2 = static_cast<extended>(m * m);
    const extended high = std::ldexp(std::trunc(std::ldexp(D, 36)), -36);
    const extended low = D - high;
    return fractionOf(fractionOf(m2 * high * 0.5L) + m2 * low * 0.5L);
}

std::complex<double> narrow(const std::complex<extended>& z)
{
    return {static_cast<double>(z.real()), static_cast<double>(z.imag())};
}

}  // namespace

std::complex<extended> UnitPhasor(extended t)
{
    const extended angle = TwoPi * fractionOf(t);
    return {std::cos(angle), std::sin(angle)};
}

// ------------------------------------------------------------- chirp sum

void ChirpSum::Prepare(int terms, int length, extended step)
{
    terms = std::max(terms, 1);
    length = std::max(length, 1);
    if (terms == terms_ && length == length_ && step == step_)
        return;
    terms_ = terms;
    length_ = length;
    step_ = step;
    int size = 1;
    int bits = 0;
    while (size < terms + length - 1) {
        size <<= 1;
        ++bits;
    }
    if (size != size_) {
        size_ = size;
        twiddle_.resize(static_cast<std::size_t>(std::max(size / 2, 1)));
        for (int k = 0; k < size / 2; ++k)
            twiddle_[static_cast<std::size_t>(k)] = narrow(UnitPhasor(-static_cast<extended>(k) / size));
        reversed_.resize(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) {
            std::uint32_t r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((static_cast<std::uint32_t>(i) >> b) & 1U) << (bits - 1 - b);
            reversed_[static_cast<std::size_t>(i)] = r;
        }
        work_.resize(static_cast<std::size_t>(size));
    }
    const int chirps = std::max(terms, length);
    chirp_.resize(static_cast<std::size_t>(chirps));
    for (int m = 0; m < chirps; ++m)
        chirp_[static_cast<std::size_t>(m)] = narrow(UnitPhasor(halfSquareFraction(step, m)));
    // The kernel exp(-i pi D m^2) for m = -(N-1) .. L-1, negative m wrapped
    // to the end of the transform.
    kernel_.assign(static_cast<std::size_t>(size_), {0.0, 0.0});
    for (int m = 0; m < length; ++m)
        kernel_[static_cast<std::size_t>(m)] = std::conj(chirp_[static_cast<std::size_t>(m)]);
    for (int m = 1; m < terms; ++m)
        kernel_[static_cast<std::size_t>(size_ - m)] = std::conj(chirp_[static_cast<std::size_t>(m)]);
    Transform(kernel_.data(), false);
}

void ChirpSum::Evaluate(const std::complex<double>* a, std::complex<double>* out)
{
    // j n = (j^2 + n^2 - (n - j)^2) / 2 turns the sum into a convolution.
    std::fill(work_.begin(), work_.end(), std::complex<double>(0.0, 0.0));
    for (int j = 0; j < terms_; ++j)
        work_[static_cast<std::size_t>(j)] = a[j] * chirp_[static_cast<std::size_t>(j)];
    Transform(work_.data(), false);
    for (int k = 0; k < size_; ++k) {
        const std::complex<double> a = work_[static_cast<std::size_t>(k)];
        const std::complex<double> b = kernel_[static_cast<std::size_t>(k)];
        work_[static_cast<std::size_t>(k)] = {a.real() * b.real() - a.imag() * b.imag(),
                                              a.real() * b.imag() + a.imag() * b.real()};
    }
    Transform(work_.data(), true);
    const double scale = 1.0 / size_;
    for (int n = 0; n < length_; ++n)
        out[n] = work_[static_cast<std::size_t>(n)] * chirp_[static_cast<std::size_t>(n)] * scale;
}

void ChirpSum::Transform(std::complex<double>* data, bool inverse) const
{
    const int size = size_;
    for (int i = 0; i < size; ++i) {
        const auto r = static_cast<int>(reversed_[static_cast<std::size_t>(i)]);
        if (r > i)
            std::swap(data[i], data[r]);
    }
    // Plain arithmetic on the parts: the library's complex product guards
    // against infinities this transform never meets.
    auto* d = reinterpret_cast<double*>(data);
    const auto* tw = reinterpret_cast<const double*>(twiddle_.data());
    const double sign = inverse ? -1.0 : 1.0;
    for (int half = 1; half < size; half <<= 1) {
        const int stride = size / (2 * half);
        for (int start = 0; start < size; start += 2 * half) {
            for (int k = 0; k < half; ++k) {
                const double wr = tw[2 * k * stride], wi = sign * tw[2 * k * stride + 1];
                double* u = d + 2 * (start + k);
                double* v = d + 2 * (start + k + half);
                const double vr = v[0] * wr - v[1] * wi;
                const double vi = v[0] * wi + v[1] * wr;
                v[0] = u[0] - vr;
                v[1] = u[1] - vi;
                u[0] += vr;
                u[1] += vi;
            }
        }
    }
}

// ------------------------------------------------------------ shape blocks

bool ShapeBlocks::Configure(const std::vector<extended>& coefficients, int spacing, extended dp,
                            extended offset)
{
    if (valid_ && spacing == spacing_ && dp == dp_ && offset == offset_ && coefficients == Coefficients)
        return false;
    Coefficients = coefficients;
    spacing_ = spacing;
    dp_ = dp;
    offset_ = offset;
    valid_ = true;
    Forget();
    const int terms = std::max<int>(static_cast<int>(Coefficients.size()), 1);
    chirp_.Prepare(terms, BlockLength, spacing_ * dp_);
    post_.resize(BlockLength);
    for (int n = 0; n < BlockLength; ++n)
        post_[static_cast<std::size_t>(n)] = narrow(UnitPhasor(static_cast<extended>(n) * dp_));
    a_.resize(static_cast<std::size_t>(terms));
    y_.resize(BlockLength);
    values_.resize(BlockLength);
    return true;
}

extended ShapeBlocks::At(std::int64_t n)
{
    std::int64_t block = n / BlockLength;
    if (n < 0 && block * BlockLength != n)
        --block;
    if (block != block_) {
        if (block_ >= 0 && keep_ > 1) {
            // Keep the block left, dropping the least recently used.
            if (kept_.size() >= keep_)
                kept_.erase(kept_.begin());
            kept_.push_back({block_, values_});
        }
        const auto found = std::find_if(kept_.begin(), kept_.end(), [block](const Kept& k) { return k.block == block; });
        if (found != kept_.end()) {
            values_.swap(found->values);
            kept_.erase(found);
            block_ = block;
        } else {
            Compute(block);
        }
    }
    return values_[static_cast<std::size_t>(n - block * BlockLength)];
}

void ShapeBlocks::Forget()
{
    block_ = -1;
    kept_.clear();
}

void ShapeBlocks::SetKeptBlocks(int count)
{
    keep_ = static_cast<std::size_t>(std::max(count, 1));
    kept_.clear();
}

void ShapeBlocks::Compute(std::int64_t block)
{
    block_ = block;
    if (Coefficients.empty()) {
        std::fill(values_.begin(), values_.end(), 0.0);
        return;
    }
    // The block's first position, then every coefficient turned by the
    // spacing times that position; the rotation runs in extended precision.
    const extended start = fractionOf(static_cast<extended>(block * BlockLength) * dp_ + offset_);
    const std::complex<extended> turn = UnitPhasor(spacing_ * start);
    std::complex<extended> z(1, 0);
    for (std::size_t j = 0; j < Coefficients.size(); ++j) {
        a_[j] = narrow(z * Coefficients[j]);
        z *= turn;
    }
    chirp_.Evaluate(a_.data(), y_.data());
    const std::complex<double> first = narrow(UnitPhasor(start));
    for (int n = 0; n < BlockLength; ++n)
        values_[static_cast<std::size_t>(n)] =
            (y_[static_cast<std::size_t>(n)] * post_[static_cast<std::size_t>(n)] * first).imag();
}
