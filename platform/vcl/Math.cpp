#include "vcl/Math.h"

#include <atomic>
#include <chrono>
#include <numbers>

int Ceil(extended value) noexcept { return TruncSat<int>(std::ceil(value)); }
int Floor(extended value) noexcept { return TruncSat<int>(std::floor(value)); }
std::int64_t Ceil64(extended value) noexcept { return TruncSat<std::int64_t>(std::ceil(value)); }
std::int64_t Floor64(extended value) noexcept { return TruncSat<std::int64_t>(std::floor(value)); }

extended Log2(extended value) noexcept { return std::log2(value); }
extended Log10(extended value) noexcept { return std::log10(value); }

namespace {

// SplitMix64: the state only advances by a constant, so one atomic
// fetch_add per draw makes the generator safe to share between threads
// without a lock (the pink-noise sources, the simulated source and the
// generator draw from it concurrently), and the mixing step turns the
// counter into well-distributed 64-bit numbers.
std::atomic<std::uint64_t> state{0x853C49E6748FEA9BULL};

std::uint64_t Next() noexcept
{
    constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state.fetch_add(golden, std::memory_order_relaxed) + golden;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

void Randomize()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    state.store(static_cast<std::uint64_t>(now), std::memory_order_relaxed);
}

void RandSeed(std::uint32_t seed) { state.store(seed, std::memory_order_relaxed); }

// 64 random bits over 2^64: exact in extended's 64-bit mantissa, below 1.
extended Random() { return std::ldexp(static_cast<extended>(Next()), -64); }

int Random(int range)
{
    if (range <= 0)
        return 0;
    return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(range)) >> 32);
}

// Box-Muller transform; 1 - Random() lies in (0, 1], so the logarithm is finite.
extended RandG(extended mean, extended standardDeviation)
{
    const extended u1 = 1.0L - Random();
    const extended u2 = Random();
    return mean + standardDeviation * std::sqrt(-2.0L * std::log(u1)) *
                      std::cos(2.0L * std::numbers::pi_v<extended> * u2);
}
