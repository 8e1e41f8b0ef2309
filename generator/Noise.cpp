#include "generator/Noise.h"

#include "engine/Truncation.h"
#include "generator/GenData.h"
#include "generator/SampleWriters.h"
#include "vcl/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

std::atomic<bool> fixedSeedSet{false};
std::atomic<std::uint32_t> fixedSeed{0};

// Decay factors of the one-pole sections (held as doubles) and the gains of
// the white input (held as extended values).
constexpr double Decay0 = 0.99886;
constexpr double Decay1 = 0.99332;
constexpr double Decay2 = 0.969;
constexpr double Decay3 = 0.8665;
constexpr double Decay4 = 0.55;
constexpr double Decay5 = -0.7616;
constexpr extended Gain0 = 0.0555179L;
constexpr extended Gain1 = 0.0750759L;
constexpr extended Gain2 = 0.153852L;
constexpr extended Gain3 = 0.3104856L;
constexpr extended Gain4 = 0.5329522L;
constexpr extended Gain5 = -0.016898L;
constexpr extended DirectGain = 0.5362L;
constexpr extended DelayedGain = 0.115926L;

// Steps run at construction so that the first sample already carries the
// slow sections' low-frequency content.
constexpr int WarmUpSteps = 30000;

}  // namespace

void SetFixedClockSeed(std::optional<std::uint32_t> seed)
{
    fixedSeed.store(seed.value_or(0), std::memory_order_relaxed);
    fixedSeedSet.store(seed.has_value(), std::memory_order_release);
}

void ReseedRandomFromClock()
{
    if (fixedSeedSet.load(std::memory_order_acquire))
        RandSeed(fixedSeed.load(std::memory_order_relaxed));
    else
        Randomize();
}

extended NoiseSample()
{
    const TGENDATA& d = DatiGeneratore;
    if (d.Distribution == 0)
        return RandG(d.Mean, d.StdDev);
    return d.Mean + d.NoiseHalfWidth * (2 * Random() - 1);
}

void NoiseSamples(std::int32_t* out, std::int64_t count)
{
    const TGENDATA& d = DatiGeneratore;
    if (d.Distribution != 0) {
        const extended mean = d.Mean, halfWidth = d.NoiseHalfWidth;
        for (std::int64_t i = 0; i < count; ++i)
            out[i] = TruncSatInt32(mean + halfWidth * (2 * Random() - 1));
        return;
    }
    const auto mean = static_cast<double>(d.Mean), deviation = static_cast<double>(d.StdDev);
    constexpr double TwoPi = 2 * std::numbers::pi;
    for (std::int64_t i = 0; i < count; i += 2) {
        // 1 - Random() lies in (0, 1], down to 2^-64: finite logarithm.
        const auto u1 = static_cast<double>(1.0L - Random());
        const auto u2 = static_cast<double>(Random());
        const double radius = deviation * std::sqrt(-2.0 * std::log(u1));
        const double angle = TwoPi * u2;
        out[i] = generator_samples::TruncateDouble(mean + radius * std::cos(angle));
        if (i + 1 < count)
            out[i + 1] = generator_samples::TruncateDouble(mean + radius * std::sin(angle));
    }
}

// ---------------------------------------------------------------- PinkNumber

PinkNumber::PinkNumber(std::int32_t amplitude) : PeakAmplitude(amplitude)
{
    ReseedRandomFromClock();
    for (int step = 0; step < WarmUpSteps; ++step) {
        UpdateSections();
        B6 = static_cast<float>(DelayedGain * White());
    }
}

extended PinkNumber::White() const
{
    return (2.0L * Random() - 1.0L) * PeakAmplitude.load(std::memory_order_relaxed);
}

void PinkNumber::UpdateSections()
{
    // One fresh uniform number per term, in this order.
    B0 = static_cast<float>(Decay0 * static_cast<extended>(B0) + Gain0 * White());
    B1 = static_cast<float>(Decay1 * static_cast<extended>(B1) + Gain1 * White());
    B2 = static_cast<float>(Decay2 * static_cast<extended>(B2) + Gain2 * White());
    B3 = static_cast<float>(Decay3 * static_cast<extended>(B3) + Gain3 * White());
    B4 = static_cast<float>(Decay4 * static_cast<extended>(B4) + Gain4 * White());
    B5 = static_cast<float>(Decay5 * static_cast<extended>(B5) + Gain5 * White());
}

std::int32_t PinkNumber::Next()
{
    UpdateSections();
    // B6 still holds the previous call's delayed term here.
    const extended sum = static_cast<extended>(B0) + B1 + B2 + B3 + B4 + B5 + B6 +
                         DirectGain * White();
    std::int32_t sample = TruncSatInt32(sum);
    B6 = static_cast<float>(DelayedGain * White());
    // Limited on both sides: the output must stay symmetric about zero.
    sample = std::clamp(sample, -SampleLimit, SampleLimit);
    LastSample = sample;
    return sample;
}

// ---------------------------------------------------------------- WhiteNoise

void WhiteNoise::Reset()
{
    Sum = 0;
    SeedA = 22222;
    SeedB = 5555555;
}

std::int32_t WhiteNoise::Step()
{
    // Modulo 2^32: done in unsigned arithmetic, where wrapping is defined.
    constexpr std::uint32_t multiplier = 196314165u;
    constexpr std::uint32_t increment = 907633515u;
    SeedA = static_cast<std::int32_t>(static_cast<std::uint32_t>(SeedA) * multiplier + increment);
    SeedB = static_cast<std::int32_t>(static_cast<std::uint32_t>(SeedB) * multiplier + increment);
    // Arithmetic shifts of the signed seeds: each term lies in -4096 .. 4095.
    const std::int32_t combined = (SeedA >> 19) + (SeedB >> 19);
    const std::int32_t difference = combined - Sum;
    Sum = combined;
    return difference;
}

std::int32_t WhiteNoise::NextInt()
{
    return Step() >> 7;
}

extended WhiteNoise::NextFloat()
{
    // The single-precision number nearest to 1/16383.
    constexpr float scale = 6.1038882e-05f;
    return static_cast<extended>(Step()) * scale;
}
