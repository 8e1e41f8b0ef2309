#pragma once
// Saturating float-to-integer conversions, the class library's small maths
// helpers, and the process-wide random generator.
#include "vcl/SysTypes.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Truncates toward zero into Int. Values beyond Int's range clamp to its
// minimum or maximum, NaN gives 0. Every float that becomes a pixel, an index
// or a sample goes through here, so an overflowing value never wraps or
// invokes undefined behaviour.
template <class Int = int>
constexpr Int TruncSat(extended value) noexcept
{
    static_assert(std::is_integral_v<Int>, "TruncSat converts to an integer type");
    using Limits = std::numeric_limits<Int>;
    if (value != value)
        return 0;
    // Both limits are exact in the 64-bit mantissa of extended, and so is
    // max + 1, a power of two: compare against them before converting.
    constexpr extended upper = static_cast<extended>(Limits::max()) + 1.0L;
    constexpr extended lower = static_cast<extended>(Limits::min());
    if (value >= upper)
        return Limits::max();
    if (value <= lower)  // for unsigned types also every negative value
        return Limits::min();
    return static_cast<Int>(value);
}

// Rounds half away from zero into Int, saturating as TruncSat does.
template <class Int = int>
Int RoundSat(extended value) noexcept
{
    if (value != value)
        return 0;
    return TruncSat<Int>(value < 0 ? value - 0.5L : value + 0.5L);
}

// The class library's integer ceiling and floor (saturating at the 32-bit
// limits, NaN gives 0).
int Ceil(extended value) noexcept;
int Floor(extended value) noexcept;
std::int64_t Ceil64(extended value) noexcept;
std::int64_t Floor64(extended value) noexcept;

extended Log2(extended value) noexcept;
extended Log10(extended value) noexcept;

// The process-wide random generator. One generator serves every thread: its
// state is a single atomic word advanced without a lock, so concurrent
// callers each get a distinct draw and never race; with one caller the
// sequence after RandSeed(s) is fixed, which tests rely on.
void Randomize();                      // seed from the clock
void RandSeed(std::uint32_t seed);
extended Random();                     // uniform in [0, 1)
int Random(int range);                 // uniform in [0, range); 0 when range <= 0
extended RandG(extended mean, extended standardDeviation);  // Gaussian
