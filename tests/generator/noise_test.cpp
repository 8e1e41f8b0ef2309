#include "generator/Noise.h"

#include "generator/GenData.h"
#include "vcl/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Builds sources with a known seed instead of the clock, for the test's life.
class FixedSeed : public ::testing::Test {
protected:
    void SetUp() override { SetFixedClockSeed(20260101u); }
    void TearDown() override { SetFixedClockSeed(std::nullopt); }
};

// In-place radix-2 transform; the size must be a power of two.
void Transform(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wlen(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wlen;
            }
        }
    }
}

}  // namespace

TEST(WhiteNoise, ResetRestartsTheSameSequence)
{
    WhiteNoise noise;
    noise.Reset();
    const std::vector<int> firstFour = {noise.NextInt(), noise.NextInt(), noise.NextInt(),
                                        noise.NextInt()};
    EXPECT_EQ(firstFour, (std::vector<int>{12, -64, 27, 30}));

    noise.Reset();
    std::vector<int> first(5000);
    for (int& v : first)
        v = noise.NextInt();
    noise.Reset();
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(noise.NextInt(), first[i]) << "draw " << i;
    // The differenced sum of two terms of -4096 .. 4095 each, shifted by 7.
    for (int v : first) {
        EXPECT_GE(v, -128);
        EXPECT_LE(v, 127);
    }
}

TEST(WhiteNoise, FloatDrawIsTheSameStepScaledToUnity)
{
    WhiteNoise ints, floats;
    ints.Reset();
    floats.Reset();
    for (int i = 0; i < 1000; ++i) {
        const extended f = floats.NextFloat();
        const int step = static_cast<int>(std::lround(static_cast<double>(f * 16383)));
        ASSERT_EQ(step >> 7, ints.NextInt()) << "draw " << i;
        ASSERT_LE(std::fabs(static_cast<double>(f)), 1.0);
    }
}

TEST_F(FixedSeed, PinkSilentAtZeroAmplitudeAfterTheFirstCall)
{
    PinkNumber pink(0);
    EXPECT_EQ(pink.LastSample, 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(pink.Next(), 0);
    EXPECT_EQ(pink.LastSample, 0);
}

TEST_F(FixedSeed, PinkSameSeedSameSequenceAndAmplitudeFollowsTheOwner)
{
    PinkNumber a(10000);
    std::vector<int> first(1000);
    for (int& v : first)
        v = a.Next();
    PinkNumber b(10000);
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(b.Next(), first[i]);

    // The owner lowers the amplitude between draws: the new terms shrink and
    // the filter's memory decays towards silence.
    b.PeakAmplitude = 0;
    for (int i = 0; i < 20000; ++i)
        b.Next();
    EXPECT_LE(std::abs(b.Next()), 1);
}

TEST_F(FixedSeed, PinkLimitedSymmetricallyAt65000)
{
    PinkNumber pink(1000000);
    bool hitTop = false, hitBottom = false;
    for (int i = 0; i < 20000; ++i) {
        const int v = pink.Next();
        ASSERT_GE(v, -PinkNumber::SampleLimit);
        ASSERT_LE(v, PinkNumber::SampleLimit);
        hitTop |= v == PinkNumber::SampleLimit;
        hitBottom |= v == -PinkNumber::SampleLimit;
    }
    EXPECT_TRUE(hitTop);
    EXPECT_TRUE(hitBottom);
}

TEST_F(FixedSeed, PinkSpectrumFallsThreeDecibelsPerOctave)
{
    // Averaged periodogram of a long run, then a least-squares line through
    // the band powers on logarithmic frequency, over three decades.
    constexpr std::size_t size = 32768;
    constexpr int segments = 64;
    PinkNumber pink(1000);
    std::vector<double> power(size / 2, 0.0);
    std::vector<std::complex<double>> buffer(size);
    for (int s = 0; s < segments; ++s) {
        for (std::size_t i = 0; i < size; ++i) {
            // Hann window against leakage from the strong low end.
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size);
            buffer[i] = w * pink.Next();
        }
        Transform(buffer);
        for (std::size_t k = 0; k < size / 2; ++k)
            power[k] += std::norm(buffer[k]);
    }

    // Bins 6 .. 6000: about 8 Hz to 8 kHz at 44.1 kHz. Each band is a tenth
    // of an octave wide, so every octave weighs the same in the fit.
    std::vector<double> logF, levelDb;
    const double lowest = 6, highest = 6000;
    for (double lo = lowest; lo < highest; lo *= std::pow(2.0, 0.1)) {
        const double hi = lo * std::pow(2.0, 0.1);
        double sum = 0;
        int bins = 0;
        for (auto k = static_cast<std::size_t>(std::ceil(lo)); k < hi && k < size / 2; ++k) {
            sum += power[k];
            ++bins;
        }
        if (bins == 0)
            continue;
        logF.push_back(std::log2(std::sqrt(lo * hi)));
        levelDb.push_back(10 * std::log10(sum / bins));
    }
    ASSERT_GT(logF.size(), 50u);
    const double n = static_cast<double>(logF.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < logF.size(); ++i) {
        sx += logF[i];
        sy += levelDb[i];
        sxx += logF[i] * logF[i];
        sxy += logF[i] * levelDb[i];
    }
    const double slopePerOctave = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    // Every term draws its own uniform number, so the sections add as
    // independent noises: their sum falls about 3.27 dB per octave over this
    // range, with ripple below 1 dB.
    EXPECT_NEAR(slopePerOctave, -3.2, 0.25);
    RecordProperty("SlopeDbPerOctave", std::to_string(slopePerOctave));

    // And the bands hug the line: the fall is even, not bent somewhere.
    const double intercept = (sy - slopePerOctave * sx) / n;
    double squares = 0;
    for (std::size_t i = 0; i < logF.size(); ++i) {
        const double miss = levelDb[i] - (intercept + slopePerOctave * logF[i]);
        squares += miss * miss;
        EXPECT_LT(std::fabs(miss), 3.5) << "band " << i;
    }
    EXPECT_LT(std::sqrt(squares / n), 1.0);
}

namespace {

// White noise runs from the generator record's noise settings, with the
// record back at its defaults afterwards.
class NoiseRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGeneratorDefaults(DatiGeneratore);
        DatiGeneratore.Distribution = 0;
        DatiGeneratore.Mean = 100;
        DatiGeneratore.StdDev = 1000;
    }
    void TearDown() override { SetGeneratorDefaults(DatiGeneratore); }
};

}  // namespace

TEST_F(NoiseRuns, GaussianPairsAreTheBoxMullerCosineAndSineOfTwoDraws)
{
    RandSeed(99u);
    std::int32_t got[7];
    NoiseSamples(got, 7);
    const extended next = Random();
    // The same draws, transformed here in extended precision: each pair of
    // uniform numbers gives mean + sd r cos(2 pi u2) and mean + sd r sin(2 pi u2).
    RandSeed(99u);
    std::vector<long double> ideal;
    for (int pair = 0; pair < 4; ++pair) {
        const long double u1 = 1.0L - Random();
        const long double u2 = Random();
        const long double r = 1000 * std::sqrt(-2 * std::log(u1));
        ideal.push_back(100 + r * std::cos(2 * std::numbers::pi_v<long double> * u2));
        ideal.push_back(100 + r * std::sin(2 * std::numbers::pi_v<long double> * u2));
    }
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i], static_cast<std::int32_t>(std::trunc(ideal[static_cast<std::size_t>(i)]))) << i;
    EXPECT_EQ(next, Random()) << "an odd count still takes the last pair's two draws";
}

TEST_F(NoiseRuns, GaussianRunHasItsMeanSpreadAndNoCorrelation)
{
    RandSeed(12345u);
    constexpr int Count = 200000;
    std::vector<std::int32_t> v(Count);
    NoiseSamples(v.data(), Count);
    double sum = 0, squares = 0, lag = 0;
    int withinOne = 0;
    for (int i = 0; i < Count; ++i) {
        const double x = v[static_cast<std::size_t>(i)] - 100.0;
        sum += x;
        squares += x * x;
        if (i > 0)
            lag += x * (v[static_cast<std::size_t>(i) - 1] - 100.0);
        if (std::fabs(x) <= 1000)
            ++withinOne;
    }
    const double mean = sum / Count;
    const double deviation = std::sqrt(squares / Count - mean * mean);
    // Five standard errors: 2.2 for the mean, 1.6 for the spread, 0.001
    // for the share within one deviation (0.6827), 0.0022 for the
    // correlation of neighbours (a pair shares its radius).
    EXPECT_NEAR(mean, 0, 12);
    EXPECT_NEAR(deviation, 1000, 8);
    EXPECT_NEAR(static_cast<double>(withinOne) / Count, 0.6827, 0.005);
    EXPECT_NEAR(lag / Count / (deviation * deviation), 0, 0.011);
}

TEST_F(NoiseRuns, UniformRunsAreNoiseSampleTruncated)
{
    DatiGeneratore.Distribution = 1;
    DatiGeneratore.Mean = -20.5;
    DatiGeneratore.NoiseHalfWidth = 300;
    RandSeed(7u);
    std::int32_t got[65];
    NoiseSamples(got, 65);
    RandSeed(7u);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(got[i], static_cast<std::int32_t>(std::trunc(-20.5L + 300 * (2 * Random() - 1)))) << i;
}
