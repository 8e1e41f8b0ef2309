// The block loops' truncation of extended values: the same integer as the
// saturating truncation everywhere, above all where rounding to double would
// carry a value across an integer.
#include "engine/Truncation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "vcl/Math.h"

namespace {

constexpr extended kTiny = 0x1p-60L;  // far below a double's resolution at 1

TEST(TruncSatInt32, EdgesAndValuesJustBelowAnInteger)
{
    const extended inf = std::numeric_limits<extended>::infinity();
    struct Case {
        extended value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0.0L, 0},
        {-0.0L, 0},
        {0.5L, 0},
        {-0.5L, 0},
        {1.0L - kTiny, 0},    // rounds to 1.0 as a double
        {-1.0L + kTiny, 0},   // rounds to -1.0 as a double
        {3.0L - kTiny * 2, 2},
        {-3.0L + kTiny * 2, -2},
        {3.0L + kTiny * 2, 3},
        {-3.0L - kTiny * 2, -3},
        {32767.999999999999L, 32767},
        {1e9L - 0x1p-32L, 999999999},
        {-1e9L + 0x1p-32L, -999999999},
        {2147483647.0L, 2147483647},
        {2147483647.9999999995L, 2147483647},  // rounds to 2^31 as a double
        {2147483648.0L, 2147483647},
        {1e30L, 2147483647},
        {inf, 2147483647},
        {-2147483647.9999999995L, -2147483647},
        {-2147483648.0L, -2147483647 - 1},
        {-2147483648.5L, -2147483647 - 1},
        {-inf, -2147483647 - 1},
        {std::numeric_limits<extended>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncSatInt32(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(TruncSatInt32, AgreesWithTheSaturatingTruncation)
{
    // Integers, integers nudged by a few units in the last place either way,
    // and values spread over the whole range and beyond.
    std::mt19937_64 gen(5);
    std::uniform_int_distribution<std::int64_t> whole(-3000000000LL, 3000000000LL);
    std::uniform_int_distribution<int> nudge(-4, 4);
    std::uniform_real_distribution<double> fraction(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const extended k = static_cast<extended>(whole(gen));
        extended v = k;
        const int steps = nudge(gen);
        for (int s = 0; s < std::abs(steps); ++s)
            v = std::nextafter(v, steps > 0 ? k + 1 : k - 1);
        const extended w = k + static_cast<extended>(fraction(gen));
        ASSERT_EQ(TruncSatInt32(v), TruncSat<std::int32_t>(v)) << static_cast<double>(v);
        ASSERT_EQ(TruncSatInt32(w), TruncSat<std::int32_t>(w)) << static_cast<double>(w);
        // The exact truncation, where it lies inside the range.
        if (std::fabs(v) < 2147483647.0L) {
            ASSERT_EQ(TruncSatInt32(v), static_cast<std::int32_t>(std::trunc(v)));
        }
    }
}

TEST(TruncDoubleSatInt32, GivesTheExtendedFormsIntegerForEveryDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0,
                            -0.0,
                            0.999999999999,
                            -0.999999999999,
                            std::nextafter(2147483648.0, 0.0),
                            2147483648.0,
                            std::nextafter(-2147483648.0, 0.0),
                            -2147483648.0,
                            std::nextafter(-2147483648.0, -inf),
                            -2147483649.0,
                            1e300,
                            -1e300,
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min()};
    for (const double d : edges)
        EXPECT_EQ(TruncDoubleSatInt32(d), TruncSat<std::int32_t>(static_cast<extended>(d))) << d;
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> spread(-3e9, 3e9);
    std::uniform_real_distribution<double> small(-100.0, 100.0);
    for (int i = 0; i < 200000; ++i) {
        const double a = spread(gen), b = small(gen);
        ASSERT_EQ(TruncDoubleSatInt32(a), TruncSat<std::int32_t>(static_cast<extended>(a))) << a;
        ASSERT_EQ(TruncDoubleSatInt32(b), TruncSat<std::int32_t>(static_cast<extended>(b))) << b;
    }
}

}  // namespace
