#include "generator/Custom.h"
#include "generator/GenData.h"
#include "generator/Wavesynthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr extended Pi = std::numbers::pi_v<long double>;

// A synthesis object at 44100 Hz, 16 bits, with a cleared harmonic table.
class Synth44k : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFixedClockSeed(7u);
        DatiGeneratore.FreqCampGen = 44100;
        DatiGeneratore.OutDepth8 = false;
        DatiGeneratore.OutDepth16 = true;
        DatiGeneratore.OutDepth24 = false;
        DatiGeneratore.BreakPointTriangleL = 0.25L;
        AllocateWaveTable();
        ClearWaveTable();
        synth = std::make_unique<WaveSynth>();
    }
    void TearDown() override
    {
        ClearWaveTable();
        SetFixedClockSeed(std::nullopt);
    }

    static void SetHarmonic(TWave& row, const char* name, int amplitude, double frequency,
                            double phase = 0)
    {
        row.Clear();
        row.Name = name;
        row.AmplitudeInt = amplitude;
        row.Frequency = frequency;
        row.Phase = phase;
    }

    std::unique_ptr<WaveSynth> synth;
};

// The sine-series coefficient b_i = 4 * integral over 0 .. 1/2 of
// g(r) sin(2 pi i r), by Simpson's rule on each straight piece of g.
extended IntegratedCoefficient(int i, extended a)
{
    auto g = [a](extended r) {
        const extended rise = a > 0 && r <= a ? r / a : 0;
        const extended fall = a < 0.5L && r >= a ? (0.5L - r) / (0.5L - a) : 0;
        return r <= a ? rise : fall;
    };
    auto integrate = [&](extended lo, extended hi) {
        if (hi <= lo)
            return 0.0L;
        constexpr int steps = 4000;
        const extended h = (hi - lo) / steps;
        extended sum = 0;
        for (int k = 0; k <= steps; ++k) {
            const extended r = lo + k * h;
            const extended w = (k == 0 || k == steps) ? 1 : (k % 2 ? 4 : 2);
            sum += w * g(r) * std::sin(2 * Pi * i * r);
        }
        return sum * h / 3;
    };
    // Integrated piece by piece: g is not smooth at the break point.
    return 4 * (integrate(0, a) + integrate(a, 0.5L));
}

}  // namespace

TEST_F(Synth44k, OddHarmonicSumMatchesADirectSum)
{
    struct Case {
        int count;
        extended x;
        int terms;  // how many terms the sum must hold
    };
    const Case cases[] = {
        {0, 1.0L, 0},      {-3, 1.0L, 0},    {1, 0.7L, 1},       {7, 2.5L, 7},
        {1000, 0.01L, 1000}, {5000, 0.01L, 1000}, {1102, 123.456L, 1000},
    };
    for (const Case& c : cases) {
        extended direct = 0;
        for (int k = 0; k < c.terms; ++k)
            direct += std::sin((2 * k + 1) * c.x) / (2 * k + 1);
        EXPECT_EQ(synth->OddHarmonicSum(c.count, c.x), direct) << "count " << c.count;
    }
    // The square it builds has amplitude pi/4.
    EXPECT_NEAR(static_cast<double>(synth->OddHarmonicSum(1000, Pi / 2)), std::numbers::pi / 4,
                1e-3);
}

TEST(SquareHarmonics, CountStopsBelowHalfTheRate)
{
    EXPECT_EQ(WaveSynth::SquareHarmonicCount(44100, 10), 1102);
    EXPECT_EQ(WaveSynth::SquareHarmonicCount(44100, 1000), 11);
    EXPECT_EQ(WaveSynth::SquareHarmonicCount(44101, 1000), 11);  // the rate's half is whole
    EXPECT_EQ(WaveSynth::SquareHarmonicCount(44100, 30000), 0);
    // A frequency of 0 gives no harmonics rather than a division by zero.
    EXPECT_EQ(WaveSynth::SquareHarmonicCount(44100, 0), 0);
    EXPECT_EQ(WaveSynth::SquareHarmonicCount(44100, -5), 0);
}

TEST_F(Synth44k, DutyCoefficientsMatchTheWaveTheyDescribe)
{
    // 2205 Hz leaves 10 harmonics below 22050 Hz.
    for (extended a : {0.0L, 0.1L, 0.25L, 0.4L, 0.5L}) {
        DutyCoefficientTable& table = synth->LeftCoefficients;
        synth->DutyWaveCoefficients(table, 2205, a);
        ASSERT_EQ(table.Count(), 10);
        for (int i = 1; i <= 10; ++i)
            EXPECT_NEAR(static_cast<double>(table.Entries[i]),
                        static_cast<double>(IntegratedCoefficient(i, a)), 1e-9)
                << "break point " << static_cast<double>(a) << " harmonic " << i;
    }

    // Closed forms: the symmetric triangle and the rising sawtooth.
    synth->DutyWaveCoefficients(synth->LeftCoefficients, 2205, 0.25L);
    synth->DutyWaveCoefficients(synth->RightCoefficients, 2205, 0.5L);
    for (int i = 1; i <= 10; ++i) {
        const extended triangle =
            i % 2 ? 8 / (Pi * Pi * i * i) * ((i - 1) / 2 % 2 ? -1 : 1) : 0.0L;
        const extended sawtooth = 2 / (Pi * i) * (i % 2 ? 1 : -1);
        EXPECT_NEAR(static_cast<double>(synth->LeftCoefficients.Entries[i]),
                    static_cast<double>(triangle), 1e-15);
        EXPECT_NEAR(static_cast<double>(synth->RightCoefficients.Entries[i]),
                    static_cast<double>(sawtooth), 1e-15);
    }
}

TEST_F(Synth44k, DutyCoefficientCountFollowsTheRateAndTheLimit)
{
    struct Case {
        extended f;
        int count;
    };
    for (const Case& c : {Case{20, 1000}, Case{22050, 1}, Case{30000, 0}, Case{0, 0}}) {
        synth->DutyWaveCoefficients(synth->LeftCoefficients, c.f, 0.25L);
        EXPECT_EQ(synth->LeftCoefficients.Count(), c.count) << static_cast<double>(c.f) << " Hz";
    }
    // Above half the rate every sample is silent.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(synth->DutyWaveSampleLeft(n, 30000, 0.25L, 0), 0);
}

TEST_F(Synth44k, TriangleRunsThroughItsQuarterPeriods)
{
    // 441 Hz: 100 samples a period; it starts at r = -0.5.
    const struct {
        int n;
        double expected;
    } points[] = {{0, 0}, {25, -1}, {50, 0}, {75, 1}, {100, 0}};
    for (const auto& p : points)
        EXPECT_NEAR(static_cast<double>(synth->DutyWaveSampleLeft(p.n, 441, 0.25L, 0)), p.expected,
                    0.01)
            << "n " << p.n;
}

TEST_F(Synth44k, SawtoothsAndTheirJump)
{
    // Falling sawtooth: exactly on its jump from -1 up to 1 (r = 0) the
    // sample is 0; on either side the wave is near its peaks.
    EXPECT_EQ(synth->DutyWaveSampleLeft(0, 441, 0, 0.5L), 0);
    EXPECT_LT(synth->DutyWaveSampleLeft(0, 441, 0, 0.49L), -0.9L);
    EXPECT_GT(synth->DutyWaveSampleLeft(0, 441, 0, 0.51L), 0.9L);
    EXPECT_NEAR(static_cast<double>(synth->DutyWaveSampleLeft(0, 441, 0, 0.75L)), 0.5, 0.02);
    // Rising sawtooth: -1 .. 1 across the period, no division by zero.
    EXPECT_NEAR(static_cast<double>(synth->DutyWaveSampleLeft(0, 441, 0.5L, 0.25L)), -0.5, 0.02);
    EXPECT_NEAR(static_cast<double>(synth->DutyWaveSampleLeft(0, 441, 0.5L, 0.75L)), 0.5, 0.02);
    // A negative phase offset still finds the right period.
    EXPECT_NEAR(static_cast<double>(synth->DutyWaveSampleLeft(0, 441, 0.5L, -0.25L)), 0.5, 0.02);
}

TEST_F(Synth44k, TablesFollowTheirOwnFrequenciesOnly)
{
    WaveSynth fresh;
    const extended reference1 = fresh.DutyWaveSampleLeft(17, 1000, 0.3L, 0);
    const extended reference2 = fresh.DutyWaveSampleLeft(17, 3000, 0.1L, 0);

    // Alternating frequencies on one table recompute it every call.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(synth->DutyWaveSampleLeft(17, 1000, 0.3L, 0), reference1);
        EXPECT_EQ(synth->LeftCoefficients.Count(), 22);
        EXPECT_EQ(synth->DutyWaveSampleLeft(17, 3000, 0.1L, 0), reference2);
        EXPECT_EQ(synth->LeftCoefficients.Count(), 7);
    }
    // The other table, and another object's, stay as they were.
    synth->DutyWaveSampleRight(17, 3000, 0.1L, 0);
    EXPECT_EQ(synth->DutyWaveSampleLeft(17, 1000, 0.3L, 0), reference1);
    EXPECT_EQ(synth->DutyWaveSampleRight(17, 3000, 0.1L, 0), reference2);
    EXPECT_EQ(synth->RightCoefficients.LastDutyFrequency, 3000);
    EXPECT_EQ(fresh.LeftCoefficients.LastDutyFrequency, 3000);
}

TEST_F(Synth44k, RateConstantsFollowTheRecord)
{
    EXPECT_EQ(synth->SamplePeriod, 1.0L / 44100);
    EXPECT_EQ(synth->AngularStep, 2 * Pi / 44100);
    EXPECT_EQ(synth->FullScale, 1 << 16);

    synth->Noise.NextInt();
    DatiGeneratore.FreqCampGen = 0;
    DatiGeneratore.OutDepth24 = true;
    synth->UpdateRateConstants();
    EXPECT_EQ(synth->SamplePeriod, 1);
    EXPECT_EQ(synth->AngularStep, 2 * Pi);
    EXPECT_EQ(synth->SamplePeriodCopy, 1);
    EXPECT_EQ(synth->FullScale, 1 << 24);  // the deepest accepted format wins
    EXPECT_EQ(synth->Noise.NextInt(), 12);  // the noise starts again

    DatiGeneratore.OutDepth16 = DatiGeneratore.OutDepth24 = false;
    synth->UpdateRateConstants();
    EXPECT_EQ(synth->FullScale, 1 << 24);  // no format known: unchanged
    DatiGeneratore.OutDepth8 = true;
    synth->UpdateRateConstants();
    EXPECT_EQ(synth->FullScale, 1 << 8);
    DatiGeneratore.OutDepth8 = false;
    DatiGeneratore.OutDepth16 = true;
    DatiGeneratore.FreqCampGen = 44100;
}

TEST_F(Synth44k, PulseTimingInSamples)
{
    DatiGeneratore.PulseWidth = 500;
    DatiGeneratore.PulseRepetition = 1500;
    DatiGeneratore.PulseNumber = 10;
    DatiGeneratore.TypeOfRepetition = 1;
    synth->PulseTrainSamples = 123;
    synth->UpdatePulseTiming();
    EXPECT_NEAR(static_cast<double>(synth->PulseWidthSamples), 22.05, 1e-12);
    EXPECT_NEAR(static_cast<double>(synth->PulsePeriodSamples), 88.2, 1e-12);
    EXPECT_EQ(synth->PulseTrainSamples, 123);  // only a counted train sets it
    DatiGeneratore.TypeOfRepetition = 2;
    synth->UpdatePulseTiming();
    EXPECT_NEAR(static_cast<double>(synth->PulseTrainSamples), 882, 1e-9);
}

TEST_F(Synth44k, CustomSampleSumsTheListedHarmonics)
{
    // An empty first name: no function at all.
    SetHarmonic(WAVE[1], "ignored", 1000, 500);
    WAVE[0].Clear();
    for (int n = 0; n < 50; ++n)
        ASSERT_EQ(synth->CustomSample(n, 0, 0), 0);

    // Fundamental 1000 Hz and its second harmonic; each amplitude is peak to
    // peak, so the sines have half of it. Entries after the first empty name
    // are ignored.
    SetHarmonic(WAVE[0], "f", 2000, 1000);
    SetHarmonic(WAVE[1], "2f", 600, 2000, 90);
    WAVE[2].Clear();
    SetHarmonic(WAVE[3], "after the end", 5000, 3000);
    const extended step = 2 * Pi / 44100;
    for (int n : {0, 1, 7, 300, 44099}) {
        const extended expected = 1000 * std::sin(n * 1000 * step) +
                                  300 * std::sin(n * 2000 * step + Pi / 2);
        EXPECT_NEAR(static_cast<double>(synth->CustomSample(n, 0, 0)),
                    static_cast<double>(expected), 1e-9)
            << "n " << n;
        // DeltaF moves the whole function to the chosen frequency (1100 Hz);
        // Phi shifts every harmonic.
        const extended moved = 1000 * std::sin(n * 1100 * step + 0.3L) +
                               300 * std::sin(n * 2200 * step + Pi / 2 + 0.3L);
        EXPECT_NEAR(static_cast<double>(synth->CustomSample(n, 0.3L, 100)),
                    static_cast<double>(moved), 1e-9)
            << "n " << n;
    }
}

TEST_F(Synth44k, CustomSampleKeepsItsPrecisionAcrossAWholeBlockFarFromTheStart)
{
    // Carriers and a sine envelope sampled through whole blocks of 2048
    // samples, at the start and a billion samples in, against sines whose phases are reduced
    // exactly in integers here ((n f) mod 44100 for whole frequencies): the
    // rounding must not grow along the block.
    SetHarmonic(WAVE[0], "f", 2000, 1000, 30);
    SetHarmonic(WAVE[1], "am", 1200, 2500);
    WAVE[1].TypeOfAmplitude = 1;
    WAVE[1].FrequencyAmp = 7;
    WAVE[1].PercModulation = 100;  // m = 0.5: K1 = K2 = 300
    WAVE[1].PhaseAmp = 45;
    SetHarmonic(WAVE[2], "dc", 50, 0);
    auto periods = [](std::int64_t n, std::int64_t f) {
        return static_cast<extended>((n * f) % 44100) / 44100;
    };
    // Far in, the position n f / fs itself carries the rounding of its
    // extended factor, a few 1e-12 periods: the tolerance follows.
    const struct {
        std::int64_t start;
        double tolerance;
    } blocks[] = {{0, 1e-9}, {(std::int64_t{1} << 30) / 2048 * 2048, 1e-7}};
    for (const auto& b : blocks)
        for (std::int64_t n = std::max<std::int64_t>(b.start - 3, 0); n < b.start + 2048 + 3; n += 7) {
            const extended envelope = 300 * std::sin(2 * Pi * periods(n, 7) + Pi / 4) + 300;
            const extended expected = 1000 * std::sin(2 * Pi * periods(n, 1000) + Pi / 6) +
                                      envelope * std::sin(2 * Pi * periods(n, 2500)) + 25;
            ASSERT_NEAR(static_cast<double>(synth->CustomSample(static_cast<std::int32_t>(n), 0, 0)),
                        static_cast<double>(expected), b.tolerance)
                << "n " << n;
        }
}

TEST_F(Synth44k, CustomSampleConstantTermsAndTheTwentyEntryLimit)
{
    // 25 constant terms of peak-to-peak 10: only the first 20 sound, each
    // adds half its amplitude, modulated or not.
    for (int i = 0; i < 25; ++i) {
        SetHarmonic(WAVE[i], "dc", 10, 0);
        WAVE[i].TypeOfAmplitude = i % 4;
        WAVE[i].FrequencyAmp = 50;
    }
    EXPECT_EQ(synth->CustomSample(123, 0, 0), 20 * 5);
    // With F0 = 0 the shift is DeltaF times each entry's own frequency: 0.
    EXPECT_EQ(synth->CustomSample(123, 0, 250), 20 * 5);
}

TEST_F(Synth44k, CustomSampleEnvelopes)
{
    // Full-depth sine envelope at 10 Hz on a 1000 Hz carrier of peak 1000:
    // E = trunc(m H) sin(...) + trunc((1 - m) H), m = 0.5 at 100 %.
    SetHarmonic(WAVE[0], "am", 2000, 1000);
    WAVE[0].TypeOfAmplitude = 1;
    WAVE[0].FrequencyAmp = 10;
    WAVE[0].PercModulation = 100;
    WAVE[0].PhaseAmp = 90;
    const extended step = 2 * Pi / 44100;
    for (int n : {0, 5, 1234}) {
        const extended E = 500 * std::sin(n * step * 10 + Pi / 2) + 500;
        EXPECT_NEAR(static_cast<double>(synth->CustomSample(n, 0, 0)),
                    static_cast<double>(E * std::sin(n * 1000 * step)), 1e-9);
    }
    // Without depth the envelope is the plain half amplitude.
    WAVE[0].PercModulation = 0;
    EXPECT_NEAR(static_cast<double>(synth->CustomSample(5, 0, 0)),
                static_cast<double>(1000 * std::sin(5 * 1000 * step)), 1e-9);

    // Square and triangle envelopes of frequency 0 have no harmonics: only
    // the unmodulated part trunc((1 - m) H) remains, and nothing divides by 0.
    WAVE[0].PercModulation = 50;  // m = 0.25: K1 = 250, K2 = 750
    WAVE[0].FrequencyAmp = 0;
    for (int type : {2, 3}) {
        WAVE[0].TypeOfAmplitude = type;
        EXPECT_NEAR(static_cast<double>(synth->CustomSample(5, 0, 0)),
                    static_cast<double>(750 * std::sin(5 * 1000 * step)), 1e-9)
            << "type " << type;
    }
}

TEST_F(Synth44k, CustomSampleSquareAndTriangleEnvelopesAtAnySampleIndex)
{
    // A 1000 Hz carrier of peak 1000 under band-limited envelopes, far from
    // the start too. Expected values summed term by term outside the
    // program, with the phases reduced exactly (n f mod 44100).
    const int indices[] = {0, 777, 44105, 1000003, (1 << 30) + 17};
    // Square envelope at 50 Hz (220 odd harmonics), phase 30 degrees, full
    // depth: E = 500 s(x) + 500.
    const double square[] = {0.0, -72.579926580472, 583.126983776147, -100.424190148304, -281.111344867401};
    // Triangle envelope at 30 Hz (735 harmonics), break point 0.25, phase
    // 45 degrees, depth 50 %: E = 250 t(r) + 750.
    const double triangle[] = {0.0, -614.584611592546, 406.299420865626, -610.788310153675, -314.628871909596};
    SetHarmonic(WAVE[0], "env", 2000, 1000);
    for (int type : {2, 3}) {
        WAVE[0].TypeOfAmplitude = type;
        WAVE[0].FrequencyAmp = type == 2 ? 50 : 30;
        WAVE[0].PhaseAmp = type == 2 ? 30 : 45;
        WAVE[0].PercModulation = type == 2 ? 100 : 50;
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(static_cast<double>(synth->CustomSample(indices[k], 0, 0)),
                        type == 2 ? square[k] : triangle[k], 1e-7)
                << "type " << type << " n " << indices[k];
        // Asked again in another order, the same values.
        for (int k = 4; k >= 0; --k)
            EXPECT_NEAR(static_cast<double>(synth->CustomSample(indices[k], 0, 0)),
                        type == 2 ? square[k] : triangle[k], 1e-7);
    }
    // A changed envelope frequency is heard at once.
    WAVE[0].FrequencyAmp = 0;
    EXPECT_NEAR(static_cast<double>(synth->CustomSample(777, 0, 0)),
                750 * std::sin(777 * 1000 * 2 * Pi / 44100), 1e-7);
}

TEST_F(Synth44k, PreviewStretchesTimeByTheDivision)
{
    TWave rows[SoundingHarmonics];
    for (TWave& row : rows)
        row.Clear();
    SetHarmonic(rows[0], "f", 2000, 1000);
    SetHarmonic(rows[1], "dc", 100, 0);
    WaveSynthVisual visual;
    visual.Rows = rows;
    // The generator's own table plays no part in the preview.
    SetHarmonic(WAVE[0], "other", 30000, 50);
    for (int n : {0, 3, 800}) {
        const extended expected = 1000 * std::sin(n * 1000 * 2 * Pi / (44100 * 8)) + 50;
        EXPECT_NEAR(static_cast<double>(visual.PreviewSample(n, 8)),
                    static_cast<double>(expected), 1e-9);
    }
    EXPECT_EQ(visual.AngularStep, 2 * Pi / (44100 * 8));
    EXPECT_EQ(visual.PreviewSample(0, 0), 50);  // no division by zero
}

TEST_F(Synth44k, PreviewKeepsItsEnvelopeBlocksValueForValue)
{
    // Square and triangle envelopes over several blocks of the preview:
    // asked again in another order, and by a fresh preview object, each
    // sample is the same to the last bit.
    TWave rows[SoundingHarmonics];
    for (TWave& row : rows)
        row.Clear();
    SetHarmonic(rows[0], "sq", 2000, 1000);
    rows[0].TypeOfAmplitude = 2;
    rows[0].FrequencyAmp = 7;
    SetHarmonic(rows[1], "tri", 1000, 3000);
    rows[1].TypeOfAmplitude = 3;
    rows[1].FrequencyAmp = 11;
    WaveSynthVisual kept;
    kept.Rows = rows;
    const int indices[] = {5, 2100, 4500, 9000, 30000, 44099};
    std::vector<extended> first;
    for (int n : indices)
        first.push_back(kept.PreviewSample(n, 8));
    rows[1].Phase = 10;  // a moved bar: the carriers change, the envelopes stay
    rows[1].Phase = 0;
    for (int k = 5; k >= 0; --k)
        EXPECT_EQ(kept.PreviewSample(indices[k], 8), first[static_cast<std::size_t>(k)]) << indices[k];
    WaveSynthVisual fresh;
    fresh.Rows = rows;
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(fresh.PreviewSample(indices[k], 8), first[static_cast<std::size_t>(k)]) << indices[k];
}

TEST_F(Synth44k, PrecomputedBlockHoldsExactlyTheDirectValues)
{
    OddHarmonicBlock block;
    block.Reserve(1024);
    const extended step = 2 * Pi * 10 / 44100;
    const extended* values = block.Samples(*synth, 1102, step, 0, 1024);
    for (int i = 0; i < 1024; i += 37)
        ASSERT_EQ(values[i], synth->OddHarmonicSum(1102, i * step)) << "i " << i;
    // Another phase gives another block, again value for value.
    values = block.Samples(*synth, 1102, step, 0.5L, 1024);
    for (int i = 0; i < 1024; i += 37)
        ASSERT_EQ(values[i], synth->OddHarmonicSum(1102, i * step + 0.5L)) << "i " << i;
    // A longer block than reserved grows instead of overrunning.
    values = block.Samples(*synth, 3, step, 0, 2000);
    EXPECT_EQ(values[1999], synth->OddHarmonicSum(3, 1999 * step));
}
