// The simulated input source: its waveforms with and without the error
// model, the order of its random draws, the per-block snapshot of its
// settings, the fast square wave against the direct sum, and the source on
// the virtual loopback device feeding the buffer loader like a device reader.
#include "engine/RecorderSimulated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/VirtualLoopback.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "support/ScriptedDialogs.h"
#include "vcl/Math.h"
#include "win/Events.h"

namespace {

using C = ConstantsTable;

// Shared by the generator settings, the readers and Step. The expected phases hold only while all
// three use the same rate.
constexpr int kRate = 44100;
constexpr int kLoopbackDevice = 1;
constexpr std::uint32_t kSeed = 20240611u;

// The simulated source's world: the generator at 44100 Hz and 16 bits, the
// sample format at 16 bits, a fixed seed, and settings with every error
// term off.
class Simulated : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before a test builds a reader, because the pink-noise replay relies on its own
        // sources and the reader's starting from the same seed.
        SetFixedClockSeed(kSeed);
        DatiGeneratore.FreqCampGen = kRate;
        DatiGeneratore.OutDepth8 = false;
        DatiGeneratore.OutDepth16 = true;
        DatiGeneratore.OutDepth24 = false;
        // The two channels get different break points so that a mix-up shows. The draw-order test
        // repeats 0.25 and 0.5 as literals.
        DatiGeneratore.BreakPointTriangleL = 0.25L;
        DatiGeneratore.BreakPointTriangleR = 0.5L;
        SetSampleFormatBits(16);
        // Clears what an earlier test left behind. Several tests also lean on these defaults, such
        // as the sine waveform, a left frequency of 1000 and a phase of 0.
        MonteCarloSettings = TMonteCarloSettings{};
    }
    void TearDown() override
    {
        MonteCarloSettings = TMonteCarloSettings{};
        // Has to follow the reset. Readers work from the published settings, so resetting the
        // global alone would leave this test's values in force for them.
        PublishMonteCarloSettings();
        SetFixedClockSeed(std::nullopt);
    }

    // Readers of each depth are handed back through the 16-bit type, so the tests can reach
    // members such as ErrorSum or PhaseStepLeft without knowing the depth. Any depth other than 8,
    // 24 or 32 gives the 16-bit reader.
    static std::unique_ptr<RecorderSMC16> Make(int points, int bits = 16)
    {
        switch (bits) {
        case 8: return std::make_unique<RecorderSMC8>(points, kRate, 2, 8, kLoopbackDevice);
        case 24: return std::make_unique<RecorderSMC24>(points, kRate, 2, 24, kLoopbackDevice);
        case 32: return std::make_unique<RecorderSMC32>(points, kRate, 2, 32, kLoopbackDevice);
        default: return std::make_unique<RecorderSMC16>(points, kRate, 2, 16, kLoopbackDevice);
        }
    }

    // Edits the global settings without publishing them, so the tests call it before they build
    // the reader. Terms that are not listed keep their values.
    static void SetTerms(std::initializer_list<std::pair<int, extended>> values)
    {
        for (const auto& [term, value] : values)
            UpdateTerm(MonteCarloSettings, term, value);
    }
};

// The phase step the reader derives from a frequency.
extended Step(extended frequency) { return C::TwoPi / kRate * frequency; }

// Drops the fraction towards zero, so 1234.99 becomes 1234 and -77.7 becomes -77. Expected values
// go through this instead of a plain cast, to end at the same integer as the reader.
std::int32_t Trunc(extended v) { return TruncSat<std::int32_t>(v); }

// The documented per-sample computation, replayed from the same random
// state: err, then the waveform's own draws, then the non-linearity's.
extended U(const ErrorTerm& t) { return t.Center + (2 * Random() - 1) * t.HalfWidth; }

// Each draw is a statement of its own because C++ leaves the order of operands in a sum open.
// Folding them into the return expression could take the numbers from the generator in another
// order and break each replay.
extended ReplayError(const TMonteCarloSettings& s)
{
    const extended q = U(s.Terms[TermQuantization]);
    const extended j = U(s.Terms[TermJitter]);
    const extended g = RandG(s.Terms[TermNoise].Center, s.Terms[TermNoise].HalfWidth);
    const extended o = U(s.Terms[TermOffset]);
    const extended a = U(s.Terms[TermGain]);
    return q + j + g + o + a;
}

// Takes one more draw, so it must run after the waveform's own. At v = 0 it adds -0.5 * inl, and
// at v = plus or minus QuantizationLevels the bracket is 1.5 - 0.5 = 1, so the whole inl is added.
// With inl at 0, v comes back unchanged, yet the draw has still been made.
extended ReplayNonlinear(extended v, const TMonteCarloSettings& s)
{
    const extended inl = U(s.Terms[TermIntegral]);
    return v + inl * (3 * v * v / (2 * QuantizationLevels * QuantizationLevels) - 0.5L);
}

}  // namespace

TEST_F(Simulated, WithoutErrorsTheSineIsTheTruncatedSineAndDcTheTruncatedLevel)
{
    struct Case {
        extended levelA, freqA, levelB, freqB;
    };
    const Case cases[] = {
        {16383.5L, 1000, 30000, 500},
        {32767, 997.3L, 0.75L, 44100 / 4},  // under one unit the right sine is all zeros
        {-1234.5L, 50, 100, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("levels " + std::to_string(static_cast<double>(c.levelA)));
        MonteCarloSettings.LevelA = c.levelA;
        MonteCarloSettings.FreqA = c.freqA;
        MonteCarloSettings.LevelB = c.levelB;
        MonteCarloSettings.FreqB = c.freqB;
        // Built after the settings are in place, as the reader takes them over when it is made and
        // later edits have to be handed over first.
        auto r = Make(4096);
        for (int i = 0; i < 4096; ++i) {
            // The phase is i times the step, not a running sum, so no rounding piles up over the
            // 4096 samples. The comparison is exact, so the expected value has to keep this form.
            ASSERT_EQ(r->LeftSample(nullptr, i), Trunc(std::sin(i * Step(c.freqA)) * c.levelA)) << "i " << i;
            ASSERT_EQ(r->RightSample(nullptr, i), Trunc(std::sin(i * Step(c.freqB)) * c.levelB)) << "i " << i;
        }
        EXPECT_EQ(r->ErrorSum, 0);
    }

    MonteCarloSettings.WaveFormA = SimDc;
    MonteCarloSettings.WaveFormB = SimDc;
    // Rounding would give 1235 and -78, and rounding down would give -78, so the pair pins down
    // truncation towards zero.
    MonteCarloSettings.LevelA = 1234.99L;
    MonteCarloSettings.LevelB = -77.7L;
    auto r = Make(64);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(r->LeftSample(nullptr, i), 1234);
        ASSERT_EQ(r->RightSample(nullptr, i), -77);
    }
}

TEST_F(Simulated, APhaseOf90PutsTheRightChannelAQuarterPeriodAheadInEveryBuffer)
{
    // 441 Hz at 44100 Hz: a period of 100 samples, a quarter of 25.
    MonteCarloSettings.FreqA = MonteCarloSettings.FreqB = 441;
    MonteCarloSettings.LevelA = MonteCarloSettings.LevelB = 20000;
    MonteCarloSettings.Phase = 90;
    // Three full periods of 100 samples, so the block ends where the sine starts over. Only the
    // comparison between buffers can then show that each block begins at index 0.
    constexpr int points = 300;
    auto r = Make(points);
    std::vector<std::int32_t> firstLeft, firstRight;
    for (int buffer = 0; buffer < Recorder::HeaderCount; ++buffer) {
        SCOPED_TRACE("buffer " + std::to_string(buffer));
        // The simulated samples do not come from this memory; the address serves to tell the
        // reader which block it is in, and a new one starts a new block.
        const std::uint8_t* data = r->BufferData(buffer);
        std::vector<std::int32_t> left(points), right(points);
        for (int i = 0; i < points; ++i) {
            left[i] = r->LeftSample(data, i);
            right[i] = r->RightSample(data, i);
            ASSERT_EQ(right[i], Trunc(std::sin(i * Step(441) + 90 * C::DegToRad) * 20000)) << "i " << i;
        }
        EXPECT_EQ(left[0], 0);
        EXPECT_EQ(right[0], 20000);  // the peak, where the left one is a quarter period later
        // Stops 25 short of the end because the left partner of sample i is i + 25. The two are
        // computed from different angles and then truncated, so they may end up one unit apart.
        for (int i = 0; i + 25 < points; ++i)
            ASSERT_NEAR(right[i], left[i + 25], 1) << "i " << i;
        // Each buffer starts the waveforms again.
        if (buffer == 0) {
            firstLeft = left;
            firstRight = right;
        } else {
            EXPECT_EQ(left, firstLeft);
            EXPECT_EQ(right, firstRight);
        }
    }
}

TEST_F(Simulated, EverySampleDrawsItsRandomNumbersInTheDocumentedOrder)
{
    // Each waveform with every error term on, replayed from the same state
    // of the random generator. The pink-noise replay uses a source built as
    // the reader's own were (same fixed seed, same amplitude).
    SetTerms({{TermQuantization, 4},
              {TermJitter, 0.01L},
              {TermOffset, 0.5L},
              {TermGain, 0.25L},
              {TermNoise, 3},
              {TermIntegral, 6},
              {TermDifferential, 9}});
    // Kept in degrees. The sine needs it in radians, while the triangle takes it as a fraction of
    // a period, 30 / 360.
    const extended phaseDeg = 30;
    MonteCarloSettings.LevelA = 12000.5L;
    MonteCarloSettings.LevelB = 9000.25L;
    MonteCarloSettings.FreqA = 1000;
    MonteCarloSettings.FreqB = 1500;
    MonteCarloSettings.Phase = phaseDeg;
    MonteCarloSettings.MeanWhite = 100;
    MonteCarloSettings.StdDevWhite = 2000;
    MonteCarloSettings.MeanWhiteR = -50;
    MonteCarloSettings.StdDevWhiteR = 700;

    // 42 is not a known waveform and must come out as a sine, which is the default branch in both
    // switches below.
    const std::int32_t waves[] = {SimSine, SimTriangle, SimDc, SimWhiteGauss, SimWhiteUniform, SimPink, 42};
    for (std::int32_t wave : waves) {
        SCOPED_TRACE("wave " + std::to_string(wave));
        MonteCarloSettings.WaveFormA = wave;
        MonteCarloSettings.WaveFormB = wave;
        // A new reader for each waveform, so that its pink sources start from the beginning
        // together with the two built next.
        auto r = Make(64);
        PinkNumber pinkLeft(TruncSat<std::int32_t>(MonteCarloSettings.LevelA));
        PinkNumber pinkRight(TruncSat<std::int32_t>(MonteCarloSettings.LevelB));
        WaveSynth synth;
        const TMonteCarloSettings& s = MonteCarloSettings;
        // This is the square root of 3. A uniform value within plus or minus s has a deviation of
        // s divided by that root, so the scaling brings it back to s: 2000 gives a half width of
        // about 3464. The mean is multiplied too, from 100 to about 173.
        const extended uniformScale = std::sqrt(12.0L) * 0.5L;
        for (int i = 0; i < 64; ++i) {
            // Each sample gets its own state, so a mismatch at one index does not spread to the
            // following ones.
            const std::uint32_t state = 1000u + static_cast<std::uint32_t>(i);
            RandSeed(state);
            const std::int32_t left = r->LeftSample(nullptr, i);
            // Saved before the right-hand call, which puts its own error into the same field.
            const extended leftErr = r->ErrorSum;
            const std::int32_t right = r->RightSample(nullptr, i);

            // Back to the state the left sample started from. The replay then runs left and right
            // without reseeding in between, since the right sample goes on where the left one
            // stopped.
            RandSeed(state);
            extended err = ReplayError(s);
            EXPECT_EQ(leftErr, err);
            extended v;
            // On the left, triangle and DC carry err into the non-linearity and receive it again
            // in the final sum. The sine, the two white noises and pink receive it once, at the
            // end.
            switch (wave) {
            case SimTriangle: v = synth.DutyWaveSampleLeft(i, s.FreqA, 0.25L, 0) * s.LevelA + err; break;
            case SimDc: v = s.LevelA + err; break;
            case SimWhiteGauss: v = RandG(s.MeanWhite, s.StdDevWhite); break;
            case SimWhiteUniform: v = (s.MeanWhite + (2 * Random() - 1) * s.StdDevWhite) * uniformScale; break;
            case SimPink: v = pinkLeft.Next(); break;
            default: v = std::sin(i * Step(s.FreqA)) * s.LevelA; break;
            }
            ASSERT_EQ(left, Trunc(ReplayNonlinear(v, s) + err)) << "left " << i;

            err = ReplayError(s);
            const extended phase = s.Phase * C::DegToRad;
            // The right channel differs from the left in two ways: v is cut to an integer before
            // the non-linearity, and the sine takes err into v as well. With no errors, a DC level
            // of 9000.25 would enter the non-linearity as 9000.
            switch (wave) {
            case SimTriangle:
                v = Trunc(synth.DutyWaveSampleRight(i, s.FreqB, 0.5L, phaseDeg / 360) * s.LevelB + err);
                break;
            case SimDc: v = Trunc(s.LevelB + err); break;
            case SimWhiteGauss: v = Trunc(RandG(s.MeanWhiteR, s.StdDevWhiteR)); break;
            case SimWhiteUniform:
                v = Trunc((s.MeanWhiteR + (2 * Random() - 1) * s.StdDevWhiteR) * uniformScale);
                break;
            case SimPink: v = pinkRight.Next(); break;
            default: v = Trunc(std::sin(i * Step(s.FreqB) + phase) * s.LevelB + err); break;
            }
            ASSERT_EQ(right, Trunc(ReplayNonlinear(v, s) + err)) << "right " << i;
        }
    }
}

TEST_F(Simulated, TermsOfZeroWidthAddExactlyNothingButStillDraw)
{
    // All terms off: the noise waveforms are their own values, untouched;
    // the draws still happen, so the random sequence moves on the same.
    MonteCarloSettings.WaveFormA = SimWhiteGauss;
    MonteCarloSettings.MeanWhite = 10.75L;
    MonteCarloSettings.StdDevWhite = 300;
    // LevelA and the terms stay at their defaults, so nothing but the Gaussian draw shapes the
    // sample.
    auto r = Make(16);
    for (int i = 0; i < 16; ++i) {
        RandSeed(77u + i);
        const std::int32_t sample = r->LeftSample(nullptr, i);
        EXPECT_EQ(r->ErrorSum, 0);
        // The same state again, now to walk through the sequence by hand: six numbers for the
        // error terms, then the waveform.
        RandSeed(77u + i);
        for (int k = 0; k < 6; ++k) Random();  // four uniform terms and a Gaussian one (two draws)
        // This matches only if the six draws before it were really made. A reader that skipped its
        // zero-width terms would start its Gaussian at another place in the sequence.
        const extended v = RandG(10.75L, 300);
        Random();  // the non-linearity's
        EXPECT_EQ(sample, Trunc(v));
    }
    // A Gaussian noise term of deviation 0 is exactly its mean.
    EXPECT_EQ(RandG(0, 0), 0);
}

TEST_F(Simulated, MonoIsLeftPlusRightWithTheLeftDrawnFirst)
{
    MonteCarloSettings.WaveFormA = SimWhiteGauss;
    MonteCarloSettings.WaveFormB = SimWhiteUniform;
    // With noise on, both channels draw for their error as well as for their waveform, so fetching
    // the right one first would change the two samples and with them the sum.
    SetTerms({{TermNoise, 2}});
    auto r = Make(16);
    for (int i = 0; i < 16; ++i) {
        RandSeed(5u + i);
        const std::int32_t mono = r->MonoSample(nullptr, i);
        // The replay starts at the state the mono call started from, and the two calls that follow
        // must stay in this order, left before right.
        RandSeed(5u + i);
        const std::int32_t left = r->LeftSample(nullptr, i);
        const std::int32_t right = r->RightSample(nullptr, i);
        EXPECT_EQ(mono, left + right) << "i " << i;
    }
}

TEST_F(Simulated, AFrequencyOfZeroStandsStillWithoutHarmonics)
{
    MonteCarloSettings.FreqA = 0;
    MonteCarloSettings.FreqB = 0;
    // A square wave is built from harmonics. At frequency 0 there are none, so the left channel is
    // silent whatever its level, while the sine on the right holds the value of its phase.
    MonteCarloSettings.WaveFormA = SimSquare;
    MonteCarloSettings.WaveFormB = SimSine;
    MonteCarloSettings.LevelB = 1000;
    MonteCarloSettings.Phase = 90;
    auto r = Make(32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(r->LeftSample(nullptr, i), 0);
        EXPECT_EQ(r->RightSample(nullptr, i), 1000);  // sin(90 degrees) at every sample
    }
    // The derived values are checked too, because they show that a zero frequency leaves a zero
    // step and an empty sum and not some fallback frequency.
    EXPECT_EQ(r->PhaseStepLeft, 0);
    EXPECT_EQ(r->PhaseStepRight, 0);
    EXPECT_EQ(r->HarmonicsLeft, 0);
    EXPECT_EQ(r->HarmonicsRight, 0);
}

TEST_F(Simulated, ASettingsChangeTakesEffectWholeAtTheNextBlockOnly)
{
    MonteCarloSettings.WaveFormA = SimDc;
    MonteCarloSettings.WaveFormB = SimDc;
    MonteCarloSettings.LevelA = 100;
    MonteCarloSettings.LevelB = 200;
    auto r = Make(8);
    // The two addresses stand for two blocks. Reading with the other one is what makes the reader
    // take over new settings.
    const std::uint8_t* first = r->BufferData(0);
    const std::uint8_t* second = r->BufferData(1);
    EXPECT_EQ(r->LeftSample(first, 0), 100);

    // The GUI thread edits and hands over in the middle of a block.
    MonteCarloSettings.LevelA = 300;
    MonteCarloSettings.LevelB = 400;
    MonteCarloSettings.FreqA = 2000;
    // Although it names one channel, the call hands over the whole set: the right level of 400
    // arrives in the next block as well.
    r->PrepareLeftChannel(2000);
    EXPECT_EQ(r->LeftSample(first, 1), 100);
    EXPECT_EQ(r->RightSample(first, 0), 200);
    // Still the default frequency of 1000. The reader's derived values change together with its
    // snapshot and not at the moment of the hand-over.
    EXPECT_EQ(r->PhaseStepLeft, Step(1000));

    // A new block takes all of it at once, both channels.
    EXPECT_EQ(r->RightSample(second, 0), 400);
    EXPECT_EQ(r->LeftSample(second, 0), 300);
    EXPECT_EQ(r->PhaseStepLeft, Step(2000));
    EXPECT_EQ(r->HarmonicsLeft, WaveSynth::SquareHarmonicCount(kRate, 2000));

    // An edit that is not handed over never reaches the reader.
    MonteCarloSettings.LevelA = 999;
    // Starting a block by hand takes the published settings again, and these still hold 300. The
    // edit above reached the global copy alone.
    r->BeginBlock();
    EXPECT_EQ(r->LeftSample(second, 1), 300);
}

TEST_F(Simulated, TheFastSumStaysWithinItsBoundOfTheDirectSum)
{
    auto synth = std::make_unique<WaveSynth>();
    int differing = 0;
    // The counts run from a single harmonic to 1102, so that the bound is tried on short sums as
    // well as long ones.
    for (int count : {1, 11, 110, 1000, 1102}) {
        // Picks the frequency at which the last odd harmonic, number 2 * count - 1, lies just
        // below half the rate. For 11 harmonics that is about 1002.3 Hz, and the 21st harmonic is
        // at about 21048 Hz.
        const extended step = Step(kRate / 4.0L / count);
        for (int i = 0; i < 20000; i += 7) {
            const extended x = i * step + 0.3L;
            // A bound left unset would stay at -1 and fail the check below, since no absolute
            // difference is that small.
            extended bound = -1;
            const extended estimate = synth->OddHarmonicEstimate(count, x, &bound);
            const extended direct = synth->OddHarmonicSum(count, x);
            ASSERT_LE(std::fabs(estimate - direct), bound) << "count " << count << " i " << i;
            // Without this limit, an estimate with a uselessly wide bound would pass the
            // comparison above.
            ASSERT_LT(bound, 1e-12L);
            if (estimate != direct)
                ++differing;
        }
    }
    // Not the direct sum in disguise: the integers below are a real check.
    EXPECT_GT(differing, 0);
    extended bound = -1;
    // No harmonics is a valid request: the sum is empty, and as nothing was estimated, the bound
    // must be exactly 0.
    EXPECT_EQ(synth->OddHarmonicEstimate(0, 1, &bound), 0);
    EXPECT_EQ(bound, 0);
}

TEST_F(Simulated, TheSquareWaveGivesTheIntegersOfTheDirectSum)
{
    // Left and right, with and without error terms, against the documented
    // computation on the direct sum. Long runs at few harmonics, a shorter
    // one at 1000.
    struct Case {
        extended freq, level;
        int points;
        bool errors;
    };
    // In the last row the level is near the top of the 32-bit range. An uncertainty of 1e-12 in
    // the sum then grows to about 0.002 units, so the estimate comes close to an integer boundary
    // far more often than at a level of 3.
    const Case cases[] = {
        {1000, 16383.5L, 20000, false}, {100, 32767, 8000, true},   {441, 3.0L, 20000, false},
        {10, 30000, 600, false},        {10, 2147483000.0L, 400, true},
    };
    auto synth = std::make_unique<WaveSynth>();
    for (const Case& c : cases) {
        SCOPED_TRACE("freq " + std::to_string(static_cast<double>(c.freq)) + " level " +
                     std::to_string(static_cast<double>(c.level)));
        // Starts from the defaults again, as the error terms of the previous case would otherwise
        // stay on.
        MonteCarloSettings = TMonteCarloSettings{};
        if (c.errors)
            SetTerms({{TermQuantization, 2}, {TermNoise, 1}, {TermIntegral, 4}});
        MonteCarloSettings.WaveFormA = MonteCarloSettings.WaveFormB = SimSquare;
        MonteCarloSettings.FreqA = MonteCarloSettings.FreqB = c.freq;
        MonteCarloSettings.LevelA = MonteCarloSettings.LevelB = c.level;
        MonteCarloSettings.Phase = 45;
        const TMonteCarloSettings& s = MonteCarloSettings;
        auto r = Make(c.points);
        // The replay has to sum as many harmonics as the reader does, so it asks the same function
        // for the count.
        const int count = WaveSynth::SquareHarmonicCount(kRate, c.freq);
        const extended phase = 45 * C::DegToRad;
        for (int i = 0; i < c.points; ++i) {
            RandSeed(static_cast<std::uint32_t>(i));
            const std::int32_t left = r->LeftSample(nullptr, i);
            const std::int32_t right = r->RightSample(nullptr, i);
            // Both samples are replayed from the state before the left call, so the left error,
            // its non-linearity and then the right error must be drawn in that order.
            RandSeed(static_cast<std::uint32_t>(i));
            extended err = ReplayError(s);
            const extended sumLeft = synth->OddHarmonicSum(count, i * Step(c.freq));
            // On the left err goes into the non-linearity with the fraction still there, and is
            // added once more before the final truncation.
            ASSERT_EQ(left, Trunc(ReplayNonlinear(sumLeft * s.LevelA + err, s) + err)) << "left " << i;
            err = ReplayError(s);
            // The phase is added to the argument of the whole sum, so harmonic k is shifted by k
            // times 45 degrees and the wave keeps its shape.
            const extended sumRight = synth->OddHarmonicSum(count, i * Step(c.freq) + phase);
            const extended v = Trunc(sumRight * s.LevelB + err);
            ASSERT_EQ(right, Trunc(ReplayNonlinear(v, s) + err)) << "right " << i;
        }
    }
}

TEST_F(Simulated, SquareValuesLandingOnIntegersFallBackToTheDirectSum)
{
    // Levels chosen so that the direct sum times the level is an integer
    // (or within rounding of one) at chosen samples: there the estimate
    // alone could truncate the wrong way.
    auto synth = std::make_unique<WaveSynth>();
    const extended freq = 10;
    const int count = WaveSynth::SquareHarmonicCount(kRate, freq);
    int fellBack = 0;
    // Starts at 1 because at sample 0 the sines are all 0, and the level below divides by the sum.
    for (int j : {1, 37, 500, 1103, 2205, 3000}) {
        const extended sum = synth->OddHarmonicSum(count, j * Step(freq));
        for (extended target : {1000.0L, 4096.0L, -3.0L}) {
            MonteCarloSettings = TMonteCarloSettings{};
            MonteCarloSettings.WaveFormA = MonteCarloSettings.WaveFormB = SimSquare;
            MonteCarloSettings.FreqA = MonteCarloSettings.FreqB = freq;
            // Multiplying back by the sum may land exactly on the target or a rounding step beside
            // it. For 4096 the right answer is then 4096 or 4095, and only the direct sum can tell
            // which.
            MonteCarloSettings.LevelA = MonteCarloSettings.LevelB = target / sum;
            // Long enough for j to be the last index. The reader is asked for that sample straight
            // away, so its phase must follow from the index and not from earlier calls.
            auto r = Make(j + 1);
            // Read back from the settings so that the product below uses the very value the reader
            // gets.
            const extended level = MonteCarloSettings.LevelA;
            EXPECT_EQ(r->LeftSample(nullptr, j), Trunc(sum * level)) << "j " << j;
            EXPECT_EQ(r->RightSample(nullptr, j), Trunc(sum * level)) << "j " << j;
            fellBack += r->SquareLeft.ExactCount();
        }
    }
    // Shows that the chosen levels do reach the fallback at least once; otherwise the equalities
    // above could hold without testing it.
    EXPECT_GT(fellBack, 0);
}

// ------------------------------------------------------------ on a device --

class SimulatedDevice : public Simulated {
protected:
    void SetUp() override
    {
        Simulated::SetUp();
        // The device's time moves only when a test moves it, so no block completes on its own
        // while a test is running.
        loopback().UseManualClock();
        loopback().ClearFaults();
        // An auto-reset event that starts unsignalled and belongs to the fixture. Tests pass its
        // address to Open.
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override
    {
        // A test's filter refers to a vector local to that test. If an assertion ended it early,
        // the filter would still be installed here and point at a dead object.
        loopback().SetFormatFilter(nullptr);
        loopback().ClearFaults();
        CloseHandle(event_);
        // The test body's readers are gone by now, so a stream still open means that a reader did
        // not close its device.
        EXPECT_EQ(loopback().OpenStreamCount(), 0u);
        Simulated::TearDown();
    }
    static audio::VirtualLoopback& loopback() { return audio::VirtualLoopback::Instance(); }

    HANDLE event_ = nullptr;
};

TEST_F(SimulatedDevice, EachDepthOpensTheDeviceInItsOwnFormatWith24BitsIn32BitSlots)
{
    struct Case {
        int bits;
        unsigned container;
    };
    for (const Case c : {Case{8, 8}, Case{16, 16}, Case{24, 32}, Case{32, 32}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        std::vector<audio::PcmFormat> seen;
        // Accepts whatever is asked and only notes it down, so the test sees the exact formats the
        // reader requests.
        loopback().SetFormatFilter([&seen](audio::Direction, const audio::PcmFormat& f) {
            seen.push_back(f);
            return true;
        });
        auto r = Make(64, c.bits);
        EXPECT_EQ(r->Bits, c.bits);
        // 24 bits gives 2 * 32 / 8 = 8 bytes per frame, the same as 32 bits, because the container
        // counts and not the depth.
        EXPECT_EQ(r->BlockAlign, static_cast<int>(2 * c.container / 8));
        ASSERT_TRUE(r->Open(&event_));
        ASSERT_EQ(seen.size(), 2u);  // the query and the open
        for (const audio::PcmFormat& f : seen) {
            EXPECT_EQ(f.channels, 2u);
            EXPECT_EQ(f.sampleRate, static_cast<unsigned>(kRate));
            EXPECT_EQ(f.containerBits, c.container);
        }
        // The reader goes before its filter is removed, and the filter is removed before `seen`
        // leaves scope. The next depth then starts with the device closed.
        r.reset();
        loopback().SetFormatFilter(nullptr);
    }
    // The simulated readers exist for stereo only, and each one accepts just its own depth.
    EXPECT_THROW(RecorderSMC16(64, kRate, 1, 16, kLoopbackDevice), std::invalid_argument);
    EXPECT_THROW(RecorderSMC24(64, kRate, 2, 16, kLoopbackDevice), std::invalid_argument);
}

TEST_F(SimulatedDevice, BlocksRunThroughTheLoaderLikeADeviceReadersWhileTheDeviceKeepsItsBuffers)
{
    constexpr int points = 256;
    MonteCarloSettings.LevelA = 12345;
    MonteCarloSettings.FreqA = 1000;
    MonteCarloSettings.WaveFormB = SimDc;
    MonteCarloSettings.LevelB = -321.5L;
    auto r = Make(points);
    ASSERT_TRUE(r->Open(&event_));
    // Opening has to succeed without a message to the user, and a recorded dialog would mean that
    // it had something to report.
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    // What the capture thread does once the device is open.
    r->Simulated = true;

    // One engine for each channel, so that left and right can be compared separately after each
    // block.
    Fft engineA(points, kRate, points, 0, 1, 0, 0.0f, 0.0f, nullptr);
    Fft engineB(points, kRate, points, 0, 1, 0, 0.0f, 0.0f, nullptr);
    // Goes round the headers twice, so that each buffer is also used again after it has been
    // through the loader once.
    for (int block = 0; block < 2 * Recorder::HeaderCount; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        r->CurrentHeader = block % Recorder::HeaderCount;
        r->Unprepare(r->CurrentHeader);
        // A real capture buffer would be unprepared before its samples are read. With Simulated
        // set the header must stay prepared, since the samples are computed and the memory is
        // still the device's.
        EXPECT_NE(r->Headers[r->CurrentHeader].dwFlags & WHDR_PREPARED, 0u) << "the buffer stays with the device";
        SampleCursor cursor{};
        // Attached anew for each block, because it takes the address of the buffer that
        // CurrentHeader names at that moment.
        r->AttachCursor(cursor);
        ASSERT_EQ(cursor.Source, r.get());
        ASSERT_EQ(cursor.Count, points);
        ProcessBuffer(&engineA, &cursor, 1, true, false, false, false);
        ProcessBuffer(&engineB, &cursor, 2, true, false, false, false);
        for (int i = 0; i < points; ++i) {
            // The expected phase starts from i = 0 in each block, so the sine begins again with
            // each buffer and does not run on from the last one.
            ASSERT_EQ(engineA.IntBlock[i], Trunc(std::sin(i * Step(1000)) * 12345)) << "i " << i;
            ASSERT_EQ(engineB.IntBlock[i], -321) << "i " << i;
        }
    }
    // Stopping ends the recording but keeps the device. It is the reader's destruction below that
    // closes the stream.
    r->Stop();
    EXPECT_FALSE(r->Running);
    EXPECT_EQ(loopback().OpenStreamCount(), 1u) << "the device stays open until the reader goes";
    r.reset();
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
}
