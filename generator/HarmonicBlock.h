#pragma once
// Harmonic sums over a run of consecutive samples. A band-limited shape of
// N harmonics costs N sines per sample when each sample is summed on its
// own; over a run of L samples the same values are one chirp transform
// (three transforms of a size above N + L), a few hundred times cheaper for
// the thousand-harmonic shapes of slow tones and envelopes.
#include "vcl/SysTypes.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

// Y[n] = sum over j < N of a[j] exp(i 2 pi D j n), for n = 0 .. L-1, with D
// in periods. The tables that follow from (N, L, D) are kept while those
// stay the same.
class ChirpSum {
public:
    // The transform size for N terms and at least L values: the smallest
    // power of two of N + L - 1 or more.
    static int SizeFor(int terms, int length);

    void Prepare(int terms, int length, extended step);
    // a holds Terms() values; out receives Length() values.
    void Evaluate(const std::complex<double>* a, std::complex<double>* out);

    int Terms() const { return terms_; }
    int Length() const { return length_; }
    extended Step() const { return step_; }

private:
    // The forward transform takes natural order to bit-reversed order, the
    // inverse one bit-reversed order back to natural order: the product
    // with the kernel between them does not care about the order, so no
    // reordering pass is needed. Both run two halving steps per pass over
    // the data (radix 4), with one plain step first or last when the size
    // is an odd power of two.
    void Forward(std::complex<double>* data) const;
    void Inverse(std::complex<double>* data) const;

    // The factors of a pass over blocks of 2h: w^k, w^2k and w^3k with
    // w = exp(-i 2 pi / (2h)), for k < h/2, at entries h/2 - 1 on.
    struct Factors {
        double w1r, w1i, w2r, w2i, w3r, w3i;
    };

    int terms_ = -1;
    int length_ = -1;
    extended step_ = 0;
    int size_ = 0;  // transform size, a power of two
    std::vector<std::complex<double>> chirp_;     // exp(i pi D m^2), m < max(N, L)
    std::vector<std::complex<double>> kernel_;    // transform of exp(-i pi D m^2), bit-reversed
    static std::shared_ptr<const std::vector<Factors>> SharedFactors(int size);
    std::shared_ptr<const std::vector<Factors>> factors_;
    std::vector<std::complex<double>> work_;
};

// exp(i 2 pi t) for a position t in periods, from the position's fraction.
std::complex<extended> UnitPhasor(extended t);

// One band-limited periodic shape over spans of consecutive samples:
//   value(n) = Im sum_j b[j] exp(i 2 pi ((g j + 1) x(n))),  x(n) = start + n dp,
// with the coefficients b and the harmonic spacing g (1: every harmonic
// from the first; 2: the odd ones) set by the owner. Each span is one chirp
// transform; spans start at multiples of a length that follows from the
// coefficients alone, so a sample's value does not depend on which call
// asked for it first.
class ShapeBlocks {
public:
    // The alignment of the callers' own blocks (the custom function's); a
    // span is never shorter.
    static constexpr int BlockLength = 2048;

    // Sets the shape: coefficients, spacing, step dp and offset (periods).
    // Returns true when anything differs from the shape held, which then
    // forgets its spans.
    bool Configure(const std::vector<extended>& coefficients, int spacing, extended dp, extended offset);
    bool Matches(int spacing, extended dp, extended offset) const
    {
        return valid_ && spacing == spacing_ && dp == dp_ && offset == offset_;
    }
    // The value at sample n.
    extended At(std::int64_t n);
    // The values from sample n to the end of its span: returns a pointer
    // to them (valid until the next call) and their number in *count.
    const double* Run(std::int64_t n, int* count);
    void Forget();
    // How many samples of computed spans are kept besides the two a
    // streaming caller needs (a block of its own may straddle two spans):
    // a preview that draws the same stretch again and again keeps them all.
    void SetKeptSamples(int samples);

    std::vector<extended> Coefficients;

private:
    static constexpr std::int64_t NoSpan = INT64_MIN;  // no sample's span
    struct Span {
        std::int64_t index = NoSpan;
        unsigned lastUse = 0;
        std::vector<double> values;
    };
    Span& Find(std::int64_t index);
    void Compute(Span& span);

    bool valid_ = false;
    int spacing_ = 1;
    extended dp_ = 0;
    extended offset_ = 0;
    int length_ = BlockLength;  // samples per span
    int keptSamples_ = 0;
    unsigned uses_ = 0;
    std::vector<Span> spans_;
    std::size_t last_ = 0;  // the span found last, where the next call most likely looks
    ChirpSum chirp_;
    std::vector<std::complex<double>> post_;  // exp(i 2 pi n dp)
    std::vector<std::complex<double>> a_;
    std::vector<std::complex<double>> y_;
};
