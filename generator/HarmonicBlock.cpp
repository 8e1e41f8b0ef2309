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

// The product in plain arithmetic: the library's guards against
// infinities cost a branch and a call on every product, and these never
// meet one.
std::complex<double> times(std::complex<double> a, std::complex<double> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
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

int ChirpSum::SizeFor(int terms, int length)
{
    int size = 1;
    while (size < std::max(terms, 1) + std::max(length, 1) - 1)
        size <<= 1;
    return size;
}

void ChirpSum::Prepare(int terms, int length, extended step)
{
    terms = std::max(terms, 1);
    length = std::max(length, 1);
    if (terms == terms_ && length == length_ && step == step_)
        return;
    terms_ = terms;
    length_ = length;
    step_ = step;
    const int size = SizeFor(terms, length);
    if (size != size_) {
        size_ = size;
        // Each stage's factors side by side: exp(-i 2 pi k / (2 h)) for
        // k < h at entries h - 1 .. 2 h - 2.
        twiddle_.resize(static_cast<std::size_t>(std::max(size - 1, 1)));
        for (int half = 1; half < size; half <<= 1)
            for (int k = 0; k < half; ++k)
                twiddle_[static_cast<std::size_t>(half - 1 + k)] =
                    narrow(UnitPhasor(-static_cast<extended>(k) / (2 * half)));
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
    Forward(kernel_.data());
}

void ChirpSum::Evaluate(const std::complex<double>* a, std::complex<double>* out)
{
    // j n = (j^2 + n^2 - (n - j)^2) / 2 turns the sum into a convolution.
    for (int j = 0; j < terms_; ++j)
        work_[static_cast<std::size_t>(j)] = times(a[j], chirp_[static_cast<std::size_t>(j)]);
    std::fill(work_.begin() + terms_, work_.end(), std::complex<double>(0.0, 0.0));
    Forward(work_.data());
    auto* w = reinterpret_cast<double*>(work_.data());
    const auto* kernel = reinterpret_cast<const double*>(kernel_.data());
    for (int k = 0; k < size_; ++k) {
        const double ar = w[2 * k], ai = w[2 * k + 1];
        const double br = kernel[2 * k], bi = kernel[2 * k + 1];
        w[2 * k] = ar * br - ai * bi;
        w[2 * k + 1] = ar * bi + ai * br;
    }
    Inverse(work_.data());
    const double scale = 1.0 / size_;
    for (int n = 0; n < length_; ++n)
        out[n] = times(work_[static_cast<std::size_t>(n)], chirp_[static_cast<std::size_t>(n)]) * scale;
}

// Plain arithmetic on the parts, as times() above.
void ChirpSum::Forward(std::complex<double>* data) const
{
    auto* d = reinterpret_cast<double*>(data);
    const int size = size_;
    for (int half = size / 2; half >= 1; half >>= 1) {
        const double* tw = reinterpret_cast<const double*>(twiddle_.data() + (half - 1));
        for (int start = 0; start < size; start += 2 * half) {
            double* u = d + 2 * start;
            double* v = d + 2 * (start + half);
            for (int k = 0; k < half; ++k) {
                const double wr = tw[2 * k], wi = tw[2 * k + 1];
                const double dr = u[2 * k] - v[2 * k], di = u[2 * k + 1] - v[2 * k + 1];
                u[2 * k] += v[2 * k];
                u[2 * k + 1] += v[2 * k + 1];
                v[2 * k] = dr * wr - di * wi;
                v[2 * k + 1] = dr * wi + di * wr;
            }
        }
    }
}

void ChirpSum::Inverse(std::complex<double>* data) const
{
    auto* d = reinterpret_cast<double*>(data);
    const int size = size_;
    for (int half = 1; half < size; half <<= 1) {
        const double* tw = reinterpret_cast<const double*>(twiddle_.data() + (half - 1));
        for (int start = 0; start < size; start += 2 * half) {
            double* u = d + 2 * start;
            double* v = d + 2 * (start + half);
            for (int k = 0; k < half; ++k) {
                const double wr = tw[2 * k], wi = -tw[2 * k + 1];
                const double vr = v[2 * k] * wr - v[2 * k + 1] * wi;
                const double vi = v[2 * k] * wi + v[2 * k + 1] * wr;
                v[2 * k] = u[2 * k] - vr;
                v[2 * k + 1] = u[2 * k + 1] - vi;
                u[2 * k] += vr;
                u[2 * k + 1] += vi;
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
    const int terms = std::max<int>(static_cast<int>(Coefficients.size()), 1);
    // As long a span as the transform that a block of BlockLength needs
    // anyway gives: one transform per span, not per block.
    length_ = ChirpSum::SizeFor(terms, BlockLength) - terms + 1;
    chirp_.Prepare(terms, length_, spacing_ * dp_);
    post_.resize(static_cast<std::size_t>(length_));
    for (int n = 0; n < length_; ++n)
        post_[static_cast<std::size_t>(n)] = narrow(UnitPhasor(static_cast<extended>(n) * dp_));
    a_.resize(static_cast<std::size_t>(terms));
    y_.resize(static_cast<std::size_t>(length_));
    spans_.resize(static_cast<std::size_t>(2 + (keptSamples_ + length_ - 1) / length_));
    Forget();
    return true;
}

ShapeBlocks::Span& ShapeBlocks::Find(std::int64_t index)
{
    if (spans_.empty())  // used before any Configure
        spans_.resize(2);
    ++uses_;
    if (last_ != nullptr && last_->index == index) {
        last_->lastUse = uses_;
        return *last_;
    }
    Span* oldest = &spans_.front();
    for (Span& span : spans_) {
        if (span.index == index) {
            span.lastUse = uses_;
            last_ = &span;
            return span;
        }
        if (span.lastUse < oldest->lastUse)
            oldest = &span;
    }
    oldest->index = index;
    oldest->lastUse = uses_;
    Compute(*oldest);
    last_ = oldest;
    return *oldest;
}

extended ShapeBlocks::At(std::int64_t n)
{
    int count = 0;
    return *Run(n, &count);
}

const double* ShapeBlocks::Run(std::int64_t n, int* count)
{
    std::int64_t index = n / length_;
    if (n < 0 && index * length_ != n)
        --index;
    const Span& span = Find(index);
    const auto offset = static_cast<int>(n - index * length_);
    *count = length_ - offset;
    return span.values.data() + offset;
}

void ShapeBlocks::Forget()
{
    for (Span& span : spans_) {
        span.index = -1;
        span.lastUse = 0;
    }
    uses_ = 0;
    last_ = nullptr;
}

void ShapeBlocks::SetKeptSamples(int samples)
{
    keptSamples_ = std::max(samples, 0);
    valid_ = false;  // the next Configure sizes the spans
    spans_.clear();
    last_ = nullptr;
}

void ShapeBlocks::Compute(Span& span)
{
    span.values.resize(static_cast<std::size_t>(length_));
    if (Coefficients.empty()) {
        std::fill(span.values.begin(), span.values.end(), 0.0);
        return;
    }
    // The span's first position, then every coefficient turned by the
    // spacing times that position; the rotation runs in extended precision.
    const extended start = fractionOf(static_cast<extended>(span.index * length_) * dp_ + offset_);
    const std::complex<extended> turn = UnitPhasor(spacing_ * start);
    const extended tr = turn.real(), ti = turn.imag();
    extended zr = 1, zi = 0;
    for (std::size_t j = 0; j < Coefficients.size(); ++j) {
        a_[j] = {static_cast<double>(zr * Coefficients[j]), static_cast<double>(zi * Coefficients[j])};
        const extended nr = zr * tr - zi * ti;
        zi = zr * ti + zi * tr;
        zr = nr;
    }
    chirp_.Evaluate(a_.data(), y_.data());
    const std::complex<double> first = narrow(UnitPhasor(start));
    for (int n = 0; n < length_; ++n)
        span.values[static_cast<std::size_t>(n)] =
            times(times(y_[static_cast<std::size_t>(n)], post_[static_cast<std::size_t>(n)]), first).imag();
}
