#include "generator/HarmonicBlock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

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

// frac(D m) the same way.
extended linearFraction(extended D, std::int64_t m)
{
    const auto M = static_cast<extended>(m);
    const extended high = std::ldexp(std::trunc(std::ldexp(D, 36)), -36);
    const extended low = D - high;
    return fractionOf(fractionOf(M * high) + M * low);
}

// Tables of phasors start again from an exact value every RestartStride
// entries and turn between, in extended precision: a few dozen roundings
// of extended at most, far below the double the tables are kept in, for a
// sine and a cosine per RestartStride entries instead of per entry.
constexpr int RestartStride = 64;

void turn(extended& cr, extended& ci, extended wr, extended wi)
{
    const extended nr = cr * wr - ci * wi;
    ci = cr * wi + ci * wr;
    cr = nr;
}

// exp(i 2 pi n dp) for n < count.
void phasorRun(std::complex<double>* out, int count, extended dp)
{
    const std::complex<extended> w = UnitPhasor(dp);
    for (int a = 0; a < count; a += RestartStride) {
        const std::complex<extended> start = UnitPhasor(linearFraction(dp, a));
        extended cr = start.real(), ci = start.imag();
        for (int n = a; n < std::min(count, a + RestartStride); ++n) {
            out[n] = {static_cast<double>(cr), static_cast<double>(ci)};
            turn(cr, ci, w.real(), w.imag());
        }
    }
}

// exp(i pi D m^2) for m < count: c(m + 1) = c(m) r(m) with
// r(m) = exp(i pi D (2m + 1)), and r(m + 1) = r(m) exp(i 2 pi D).
void chirpRun(std::complex<double>* out, int count, extended D)
{
    const std::complex<extended> w = UnitPhasor(D);
    for (int a = 0; a < count; a += RestartStride) {
        const std::complex<extended> c0 = UnitPhasor(halfSquareFraction(D, a));
        const std::complex<extended> r0 = UnitPhasor(linearFraction(D, a) + D / 2);
        extended cr = c0.real(), ci = c0.imag(), rr = r0.real(), ri = r0.imag();
        for (int m = a; m < std::min(count, a + RestartStride); ++m) {
            out[m] = {static_cast<double>(cr), static_cast<double>(ci)};
            turn(cr, ci, rr, ri);
            turn(rr, ri, w.real(), w.imag());
        }
    }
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
        factors_ = SharedFactors(size);
        work_.resize(static_cast<std::size_t>(size));
    }
    const int chirps = std::max(terms, length);
    chirp_.resize(static_cast<std::size_t>(chirps));
    chirpRun(chirp_.data(), chirps, step);
    // The kernel exp(-i pi D m^2) for m = -(N-1) .. L-1, negative m wrapped
    // to the end of the transform.
    kernel_.assign(static_cast<std::size_t>(size_), {0.0, 0.0});
    for (int m = 0; m < length; ++m)
        kernel_[static_cast<std::size_t>(m)] = std::conj(chirp_[static_cast<std::size_t>(m)]);
    for (int m = 1; m < terms; ++m)
        kernel_[static_cast<std::size_t>(size_ - m)] = std::conj(chirp_[static_cast<std::size_t>(m)]);
    Forward(kernel_.data());
}

std::shared_ptr<const std::vector<ChirpSum::Factors>> ChirpSum::SharedFactors(int size)
{
    // Built once per size for the whole program: the streaming thread and
    // the tool's preview may ask at the same time.
    static std::mutex lock;
    static std::map<int, std::shared_ptr<const std::vector<Factors>>> tables;
    const std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<const std::vector<Factors>>& table = tables[size];
    if (!table) {
        auto factors = std::make_shared<std::vector<Factors>>(static_cast<std::size_t>(std::max(size / 2, 1)));
        for (int h = 2; h < size; h <<= 1)
            for (int k = 0; k < h / 2; ++k) {
                const std::complex<double> w1 = narrow(UnitPhasor(-static_cast<extended>(k) / (2 * h)));
                const std::complex<double> w2 = narrow(UnitPhasor(-static_cast<extended>(2 * k) / (2 * h)));
                const std::complex<double> w3 = narrow(UnitPhasor(-static_cast<extended>(3 * k) / (2 * h)));
                (*factors)[static_cast<std::size_t>(h / 2 - 1 + k)] = {w1.real(), w1.imag(), w2.real(),
                                                                        w2.imag(), w3.real(), w3.imag()};
            }
        table = std::move(factors);
    }
    return table;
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

namespace {

// The halving step of blocks of 2 without factors: sum and difference.
void plainPairs(double* d, int size)
{
    for (int j = 0; j < size; j += 2) {
        double* u = d + 2 * j;
        const double vr = u[2], vi = u[3];
        u[2] = u[0] - vr;
        u[3] = u[1] - vi;
        u[0] += vr;
        u[1] += vi;
    }
}

}  // namespace

namespace {

// One radix-4 pass over blocks of 2h: `butterfly` gets the points k,
// k + h/2, k + h and k + 3h/2 of every block (as pointers to their real
// parts) and the factors of k.
template <class Factors, class Butterfly>
void radix4Pass(double* d, int size, int h, const Factors* f, Butterfly butterfly)
{
    const int q = h / 2;
    for (int start = 0; start < size; start += 2 * h) {
        double* p0 = d + 2 * start;
        double* p1 = p0 + 2 * q;
        double* p2 = p0 + 2 * h;
        double* p3 = p2 + 2 * q;
        for (int k = 0; k < q; ++k)
            butterfly(p0 + 2 * k, p1 + 2 * k, p2 + 2 * k, p3 + 2 * k, f[k]);
    }
}

}  // namespace

// Plain arithmetic on the parts, as times() above.
void ChirpSum::Forward(std::complex<double>* data) const
{
    auto* d = reinterpret_cast<double*>(data);
    const int size = size_;
    int h = size / 2;
    // Two halving steps at once: blocks of 2h, then of h.
    for (; h >= 2; h >>= 2)
        radix4Pass(d, size, h, factors_->data() + (h / 2 - 1),
                   [](double* p0, double* p1, double* p2, double* p3, const Factors& w) {
                       const double s02r = p0[0] + p2[0], s02i = p0[1] + p2[1];
                       const double d02r = p0[0] - p2[0], d02i = p0[1] - p2[1];
                       const double s13r = p1[0] + p3[0], s13i = p1[1] + p3[1];
                       const double d13r = p1[0] - p3[0], d13i = p1[1] - p3[1];
                       p0[0] = s02r + s13r;
                       p0[1] = s02i + s13i;
                       const double ar = s02r - s13r, ai = s02i - s13i;
                       p1[0] = ar * w.w2r - ai * w.w2i;
                       p1[1] = ar * w.w2i + ai * w.w2r;
                       // d02 - i d13 and d02 + i d13.
                       const double br = d02r + d13i, bi = d02i - d13r;
                       p2[0] = br * w.w1r - bi * w.w1i;
                       p2[1] = br * w.w1i + bi * w.w1r;
                       const double cr = d02r - d13i, ci = d02i + d13r;
                       p3[0] = cr * w.w3r - ci * w.w3i;
                       p3[1] = cr * w.w3i + ci * w.w3r;
                   });
    if (h == 1)
        plainPairs(d, size);
}

void ChirpSum::Inverse(std::complex<double>* data) const
{
    auto* d = reinterpret_cast<double*>(data);
    const int size = size_;
    int bits = 0;
    while ((1 << bits) < size)
        ++bits;
    // The steps of Forward in reverse order, with conjugate factors.
    int h = 2;
    if (bits % 2 == 1) {
        plainPairs(d, size);
        h = 4;
    }
    for (; h < size; h <<= 2)
        radix4Pass(d, size, h, factors_->data() + (h / 2 - 1),
                   [](double* p0, double* p1, double* p2, double* p3, const Factors& w) {
                       const double y1r = p1[0] * w.w2r + p1[1] * w.w2i, y1i = p1[1] * w.w2r - p1[0] * w.w2i;
                       const double y2r = p2[0] * w.w1r + p2[1] * w.w1i, y2i = p2[1] * w.w1r - p2[0] * w.w1i;
                       const double y3r = p3[0] * w.w3r + p3[1] * w.w3i, y3i = p3[1] * w.w3r - p3[0] * w.w3i;
                       const double s01r = p0[0] + y1r, s01i = p0[1] + y1i;
                       const double d01r = p0[0] - y1r, d01i = p0[1] - y1i;
                       const double s23r = y2r + y3r, s23i = y2i + y3i;
                       const double d23r = y2r - y3r, d23i = y2i - y3i;
                       p0[0] = s01r + s23r;
                       p0[1] = s01i + s23i;
                       p2[0] = s01r - s23r;
                       p2[1] = s01i - s23i;
                       // (y0 - y1) + i (y2 - y3) and (y0 - y1) - i (y2 - y3).
                       p1[0] = d01r - d23i;
                       p1[1] = d01i + d23r;
                       p3[0] = d01r + d23i;
                       p3[1] = d01i - d23r;
                   });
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
    phasorRun(post_.data(), length_, dp_);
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
    if (last_ < spans_.size() && spans_[last_].index == index) {
        spans_[last_].lastUse = uses_;
        return spans_[last_];
    }
    std::size_t oldest = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (spans_[i].index == index) {
            spans_[i].lastUse = uses_;
            last_ = i;
            return spans_[i];
        }
        if (spans_[i].lastUse < spans_[oldest].lastUse)
            oldest = i;
    }
    Span& span = spans_[oldest];
    span.index = index;
    span.lastUse = uses_;
    Compute(span);
    last_ = oldest;
    return span;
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
        span.index = NoSpan;
        span.lastUse = 0;
    }
    uses_ = 0;
    last_ = 0;
}

void ShapeBlocks::SetKeptSamples(int samples)
{
    keptSamples_ = std::max(samples, 0);
    valid_ = false;  // the next Configure sizes the spans
    spans_.clear();
    last_ = 0;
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
