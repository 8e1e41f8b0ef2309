#pragma once
// TruncSat<std::int32_t> for the per-sample and per-bin loops of a block.
//
// Converting an extended value to an integer makes the compiler switch the
// x87 rounding mode to truncation and back around each conversion, and
// loading the control word stalls the pipeline: at 65536 samples or bins a
// block, the switches alone took a large part of the block's pass. Here the
// value is rounded to double and truncated by the SSE conversion, and the
// one case where that differs is mended: the rounding to double can carry a
// value across the next integer away from zero (3 - 2^-60 becomes 3.0),
// never toward zero (an integer below 2^53 is itself a double, and the
// nearest double is never farther than it). Inside the 32-bit range the
// double lies within 2^-22 of the value, so at most one integer is crossed.
// The result is that of TruncSat<std::int32_t> for every extended value,
// NaN (0) and the saturation at both limits included.
#include <cstdint>
#include <limits>

#include "engine/Global_var.h"

inline std::int32_t TruncSatInt32(extended value) noexcept
{
    using Limits = std::numeric_limits<std::int32_t>;
    constexpr extended upper = static_cast<extended>(Limits::max()) + 1.0L;
    constexpr extended lower = static_cast<extended>(Limits::min());
    if (value != value)
        return 0;
    if (value >= upper)
        return Limits::max();
    if (value <= lower)
        return Limits::min();
    // 64 bits: a value just below 2^31 may round up to 2^31 as a double.
    std::int64_t t = static_cast<std::int64_t>(static_cast<double>(value));
    if (value >= 0) {
        if (static_cast<extended>(t) > value)
            --t;
    } else if (static_cast<extended>(t) < value) {
        ++t;
    }
    return static_cast<std::int32_t>(t);
}

// The same for a double: the SSE truncation of a double is exact, so only
// NaN and the limits need care. Gives TruncSatInt32(extended(value)) for
// every double without touching the x87 unit.
inline std::int32_t TruncDoubleSatInt32(double value) noexcept
{
    using Limits = std::numeric_limits<std::int32_t>;
    if (value != value)
        return 0;
    if (value >= 2147483648.0)
        return Limits::max();
    if (value <= -2147483648.0)
        return Limits::min();
    return static_cast<std::int32_t>(value);
}
