#pragma once
// The working storage of the engine's transform, and the input FIR of a long
// block through a double-precision transform of its own.
//
// Loading and storing an 80-bit extended value is several times slower than
// the arithmetic on it, and a pass of two stages moves every bin through
// memory once. Between its first and last pass the transform therefore keeps each
// part of a bin as two doubles, hi = the part rounded to double and lo = the
// rest. The rest of an extended value needs at most 11 bits, so it is exact
// as a double, and hi + lo, added in extended precision, gives back the
// value bit for bit: the split storage changes no result (for magnitudes up
// to the double range, far above any spectrum of captured samples). A split
// bin takes the 32 bytes of a ComplexBin, so one buffer may hold either,
// pass by pass.
//
// The FIR through a transform is overlap-save block convolution in double
// precision (FftConvolution.cpp), two real segments packed into one complex
// transform (the taps are real, so the real and imaginary parts of the
// result are the two segments' outputs). The engine filters with it
// whenever it costs less than the direct sum of products. The inputs are
// integers, exact in a double; the outputs differ from the direct sum by
// the rounding of double arithmetic, which scales with the block's largest
// values (about 1e-15 of them), far below a float's resolution.
#include <cstdint>

#include "engine/Global_var.h"

namespace fft_storage {

using AliasExtended = extended __attribute__((__may_alias__));
using AliasDouble = double __attribute__((__may_alias__));

static_assert(sizeof(ComplexBin) == 4 * sizeof(double), "a split bin fills a ComplexBin");

// A bin as the engine keeps it: two extended values.
struct Wide {
    static void Load(const ComplexBin* p, extended& re, extended& im)
    {
        const auto* v = reinterpret_cast<const AliasExtended*>(p);
        re = v[0];
        im = v[1];
    }
    static void Store(ComplexBin* p, extended re, extended im)
    {
        auto* v = reinterpret_cast<AliasExtended*>(p);
        v[0] = re;
        v[1] = im;
    }
};

// A bin as two (hi, lo) pairs of doubles: re = hi + lo, im = hi + lo.
struct Split {
    static void Load(const ComplexBin* p, extended& re, extended& im)
    {
        const auto* v = reinterpret_cast<const AliasDouble*>(p);
        re = static_cast<extended>(v[0]) + v[1];
        im = static_cast<extended>(v[2]) + v[3];
    }
    static void Store(ComplexBin* p, extended re, extended im)
    {
        auto* v = reinterpret_cast<AliasDouble*>(p);
        const double reHi = static_cast<double>(re);
        const double imHi = static_cast<double>(im);
        v[0] = reHi;
        v[1] = static_cast<double>(re - reHi);
        v[2] = imHi;
        v[3] = static_cast<double>(im - imHi);
    }
};

}  // namespace fft_storage

// The number of stages s of the transform (2^s points per segment) that
// filters count samples through order taps (order + 1 taps) in the least
// time, at most maxStages; 0 when the direct form is at least as fast, or no
// transform of up to maxStages stages fits the order. symmetric: the taps
// are symmetric, which halves the direct form's products.
std::int32_t PlanFirTransform(std::int32_t order, std::int32_t count, bool symmetric, std::int32_t maxStages);

namespace fir_transform {

// The transform's factors for every size up to 2^stages points: entry
// half + j (1 <= half < 2^stages a power of two, j < half) is
// exp(-i pi j / half), the factor of butterfly j in the stage whose
// butterflies span 2 half points. re and im hold 2^stages entries each
// (entry 0 unused).
void FillFactors(double* re, double* im, std::int32_t stages);

// The forward transform of 2^stages points in place, natural order in,
// bit-reversed order out (decimation in frequency).
void Forward(double* re, double* im, const double* factorRe, const double* factorIm, std::int32_t stages);

// The inverse, bit-reversed order in, natural order out, times 2^stages
// (decimation in time).
void Inverse(double* re, double* im, const double* factorRe, const double* factorIm, std::int32_t stages);

}  // namespace fir_transform
