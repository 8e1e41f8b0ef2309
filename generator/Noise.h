#pragma once
// The generator's two noise sources: pink noise from filtered uniform white
// noise, and a cheap differenced white noise from two congruential generators.
#include "vcl/SysTypes.h"

#include <atomic>
#include <cstdint>
#include <optional>

// Every noise source and the synthesis object reseed the shared run-time
// random generator from the clock when they are built. Tests fix that seed
// here so that a freshly built source draws a known sequence; std::nullopt
// restores clock seeding.
void SetFixedClockSeed(std::optional<std::uint32_t> seed);
void ReseedRandomFromClock();

// One white-noise value in sample steps from the generator record's noise
// settings: Gaussian (Distribution 0) with Mean and StdDev, otherwise uniform
// over Mean +- NoiseHalfWidth. Draws on the shared run-time generator.
extended NoiseSample();

// `count` white-noise values truncated toward zero, drawn in order from the
// same generator as NoiseSample. Uniform values are NoiseSample's, one draw
// each. Gaussian values come in pairs: the two uniform draws that the
// Box-Muller transform turns into one value give two independent ones
// (the cosine and the sine), computed in double precision, for a fraction
// of the cost per value; an odd count drops the last pair's second value.
void NoiseSamples(std::int32_t* out, std::int64_t count);

// Pink noise, one integer sample per call: six one-pole sections and two
// direct terms over uniform white noise of peak PeakAmplitude.
class PinkNumber {
public:
    explicit PinkNumber(std::int32_t amplitude);

    std::int32_t Next();

    // Largest magnitude of a sample; anything beyond is held at it.
    static constexpr std::int32_t SampleLimit = 65000;

    std::int32_t LastSample = 1;
    // The owner may change the amplitude from another thread between draws;
    // the next term uses the new value.
    std::atomic<std::int32_t> PeakAmplitude;
    // Filter states, kept in single precision on purpose: every update is
    // computed in extended precision and rounded to float when stored.
    float B0 = 0, B1 = 0, B2 = 0, B3 = 0, B4 = 0, B5 = 0, B6 = 0;

private:
    extended White() const;   // one uniform draw scaled to +-PeakAmplitude
    void UpdateSections();    // the six one-pole sections
};

// Two 32-bit linear congruential generators; the output is the difference of
// successive combined values, so its spectrum rises with frequency.
class WhiteNoise {
public:
    void Reset();
    std::int32_t NextInt();
    extended NextFloat();

    std::int32_t Sum = 0;
    std::int32_t SeedA = 0;
    std::int32_t SeedB = 0;

private:
    std::int32_t Step();
};
