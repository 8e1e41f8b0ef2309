// The streaming fillers beyond the periodic shapes: pulses, noise and the
// custom function, checked sample by sample against values computed outside
// the program.
#include "generator/TaskGF.h"

#include "GeneratorTestSupport.h"
#include "generator/Custom.h"
#include "generator/GenData.h"
#include "generator/Noise.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace generator_test;

namespace {

// Three harmonics (1000 Hz 10000 steps, 3000 Hz 3000 steps at 90 degrees,
// 5000 Hz 2000 steps) at 40960 Hz: the left channel at half level, the right
// at a quarter with the frequencies doubled (offset 1000 Hz) and 90 degrees.
const std::vector<int> CustomLeft = {1500, 2801, 3417, 3249, 2552, 1830, 1592, 2107, 3274, 4680, 5814, 6314, 6124, 5471, 4705, 4073, 3588, 3045, 2177, 866, -735, -2244, -3222, -3419, -2924, -2144, -1621, -1763, -2653, -4008, -5332, -6165, -6292, -5820, -5067, -4352, -3812, -3331, -2647, -1548, -49, 1561, 2841, 3425, 3228, 2520, 1808, 1598, 2143, 3329, 4734, 5848, 6319, 6104, 5441, 4676, 4051, 3570, 3018, 2133, 806, -801, -2295, -3245};
// The first value shows the make-up: 90 degrees on, the 1000 Hz row stands at its crest with 2500
// and the 5000 Hz row at its crest with 500, while the 3000 Hz row crosses zero, so the sum is
// 3000.
const std::vector<int> CustomRight = {3000, 1804, 822, 1180, 1722, 928, -637, -1609, -2115, -2840, -3124, -2146, -943, -1001, -1683, -1247, 279, 1452, 1984, 2658, 3164, 2472, 1149, 865, 1569, 1494, 105, -1251, -1868, -2471, -3125, -2754, -1425, -796, -1402, -1654, -497, 998, 1756, 2295, 3021, 2971, 1748, 811, 1212, 1720, 870, -693, -1632, -2139, -2869, -3109, -2089, -916, -1029, -1695, -1198, 341, 1481, 2004, 2689, 3163, 2420, 1109};



// The frames 0 .. frames - 1 of a channel across the ring.
std::vector<int> Stream16(FuncGen& g, int channel, int frames)
{
    std::vector<int> v;
    for (int i = 0; i < frames; ++i)
        v.push_back(Sample16(g, i / g.BufferSamples, i % g.BufferSamples, channel));
    return v;
}

// Sets up a 16-bit stereo ring of eight 64-frame buffers. Constructing a FuncGen already fills the
// ring, so settings, wave table and seed must be in place before it; the tests then read the
// samples without starting the thread.
class StreamFillTest : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        DatiGeneratore.BuffSamples = 64;
        DatiGeneratore.NumOfBuff = 7;  // "8"
        DatiGeneratore.FreqCampGen = 40960;
        DatiGeneratore.BitPerS = 16;
        DatiGeneratore.Phase = 90;
        DatiGeneratore.Left = DatiGeneratore.Right = true;
        // 250 us high, 750 us low at 40960 Hz: W = 10.24, P = 40.96 samples.
        DatiGeneratore.PulseWidth = 250;
        DatiGeneratore.PulseRepetition = 750;
        DatiGeneratore.PulseNumber = 3;
        AllocateWaveTable();
        ClearWaveTable();
    }
    void TearDown() override
    {
        ClearWaveTable();
        // The seed is shared by the whole program, so a test that fixed it must not pass it on to
        // the next one.
        SetFixedClockSeed(std::nullopt);
        GeneratorFixture::TearDown();
    }
    // Pulses of the given height at the given starts, 11 frames each.
    static std::vector<int> Pulses(int frames, const std::vector<int>& starts, int height)
    {
        // A start is the first whole sample at or after k P: 40.96 gives 41, 81.92 gives 82. The
        // pulse stays high while the sample lies before k P + W, so the second one covers 41 .. 51
        // (up to 51.2), eleven samples although W is 10.24.
        std::vector<int> v(static_cast<std::size_t>(frames), 0);
        for (int s : starts)
            for (int i = s; i < s + 11 && i < frames; ++i)
                v[static_cast<std::size_t>(i)] = height;
        return v;
    }
};

}  // namespace

TEST_F(StreamFillTest, EndlessPulsesStartAtWholePeriodsAndLastElevenSamples)
{
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WavePulse;
    DatiGeneratore.TypeOfRepetition = 1;
    FuncGen g(true, 5000, 7000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    const std::vector<int> starts = {0, 41, 82, 123, 164};
    EXPECT_EQ(Stream16(g, 0, 192), Pulses(192, starts, 5000));
    // The fixture's Phase is 90 degrees, which would move the right channel's starts if pulses
    // took it into account.
    EXPECT_EQ(Stream16(g, 1, 192), Pulses(192, starts, 7000)) << "no phase offset on the right";
    EXPECT_FALSE(g.Terminated());
    EXPECT_EQ(g.SamplePosition, 9 * 64) << "the ring of 8 and the slot being refilled";
}

TEST_F(StreamFillTest, LimitedTrainsEndAtTheirWholeSampleLengthThenTerminate)
{
    struct Case {
        int repetition;
        int end;  // trunc(P) for a single shot, trunc(3 P) for three
        std::vector<int> starts;
    };
    // Repetition 0 is the single shot, ending at trunc(40.96) = 40; repetition 2 plays PulseNumber
    // = 3 pulses and ends at trunc(122.88) = 122.
    for (const Case& c : {Case{0, 40, {0}}, Case{2, 122, {0, 41, 82}}}) {
        SCOPED_TRACE(c.repetition);
        DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WavePulse;
        DatiGeneratore.TypeOfRepetition = c.repetition;
        FuncGen g(true, 1000, 1000, LoopbackOutput);
        ASSERT_FALSE(g.OpenFailed);
        // The train, then silence to the end of the ring (not old content).
        EXPECT_EQ(Stream16(g, 0, 8 * 64), Pulses(8 * 64, c.starts, 1000));
        EXPECT_EQ(Stream16(g, 1, 8 * 64), Pulses(8 * 64, c.starts, 1000));
        EXPECT_EQ(g.SamplePosition, c.end);
        EXPECT_TRUE(g.TrainEnded()) << "the buffer that holds the train's end is the last one";
        // An end at 40 lies in the first buffer, 40 / 64 + 1 = 1 queued; an end at 122 lies in the
        // second, 122 / 64 + 1 = 2.
        EXPECT_EQ(g.BuffersQueued.load(), c.end / 64 + 1) << "no buffer of mere silence after it";
        // Started, the thread ends by itself once the device has played it.
        g.Resume();
        // The extra 64 frames cover the rest of the last buffer, which is played whole: 40 + 64 =
        // 104 frames exceed one buffer, and 122 + 64 = 186 exceed two.
        audio::VirtualLoopback::Instance().AdvanceFrames(c.end + 64, 40960);
        EXPECT_TRUE(ServeUntil([&] { return g.ExecuteDone.load(); }));
        g.WaitFor();
    }
}

TEST_F(StreamFillTest, UniformNoiseStaysWithinTheHalfWidthAndDrawsLeftFirst)
{
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveWhiteNoise;
    DatiGeneratore.Distribution = 1;
    DatiGeneratore.Mean = 500;
    DatiGeneratore.NoiseHalfWidth = 1000;
    // The seed has to be fixed before the generator is built, because filling the ring already
    // draws from it.
    SetFixedClockSeed(4711u);
    // The levels of 1 play no part here: the expected values come from the mean and the half width
    // alone.
    FuncGen g(true, 1, 1, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // The same generator, reseeded: the left channel's buffer, then the
    // right one's, buffer after buffer.
    RandSeed(4711u);
    int below = 0, above = 0;
    for (int b = 0; b < g.Slots; ++b)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i) {
                // Random() lies in 0 .. 1 with 1 excluded, so a draw of 0.1 gives 500 + 1000 *
                // -0.8 = -300. One draw belongs to one sample, so a single extra or missing draw
                // would shift every later comparison.
                const int expected = static_cast<int>(std::trunc(500 + 1000 * (2 * Random() - 1)));
                const int got = Sample16(g, b, i, ch);
                ASSERT_EQ(got, expected) << b << " " << ch << " " << i;
                ASSERT_GE(got, -500);
                ASSERT_LE(got, 1500);
                (got < 500 ? below : above) += 1;
            }
    // About half of the draws should fall on each side of the mean; 200 is a loose floor.
    EXPECT_GT(below, 200);
    EXPECT_GT(above, 200);
}

TEST_F(StreamFillTest, GaussianNoiseWithoutSpreadIsTheMeanTruncated)
{
    // The negative mean tells truncation from rounding down: -5.9 must give -5, not -6.
    for (double mean : {123.7, -5.9, 0.0}) {
        DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveWhiteNoise;
        DatiGeneratore.Distribution = 0;
        DatiGeneratore.Mean = mean;
        DatiGeneratore.StdDev = 0;
        FuncGen g(true, 1, 1, LoopbackOutput);
        ASSERT_FALSE(g.OpenFailed);
        const std::vector<int> expected(64, static_cast<int>(std::trunc(mean)));
        EXPECT_EQ(Channel16(g, 3, 0), expected);
        EXPECT_EQ(Channel16(g, 5, 1), expected);
    }
}

TEST_F(StreamFillTest, PinkNoiseFollowsTheChannelLevel)
{
    DatiGeneratore.WaveFunctL = WavePinkNoise;
    DatiGeneratore.WaveFunctR = WaveDisabled;
    FuncGen g(true, 3000, 3000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // Pink noise runs at 44100 Hz even though the fixture asks for 40960.
    EXPECT_EQ(g.SampleRate, 44100u);
    ASSERT_NE(g.PinkL, nullptr);
    int peak = 0;
    for (int v : Stream16(g, 0, 8 * 64))
        peak = std::max(peak, std::abs(v));
    // No seed is fixed here, so the sequence is not known in advance and only a loose lower bound
    // on the peak can be checked.
    EXPECT_GT(peak, 100) << "noise, not silence";
    EXPECT_EQ(Stream16(g, 1, 8 * 64), std::vector<int>(8 * 64, 0));
}

TEST_F(StreamFillTest, CustomFunctionScaledByLevelFractionAndOffset)
{
    auto set = [](int i, double f, std::int32_t amplitude, double phase) {
        WAVE[i].Name = "h" + std::to_string(i);
        WAVE[i].Frequency = f;
        // The table holds twice the peak: 20000 sounds as 10000 steps before the level fraction.
        // In the left channel's first sample only the row at 90 degrees counts, 6000 / 2 * 0.5 =
        // 1500.
        WAVE[i].AmplitudeInt = amplitude;
        WAVE[i].Phase = phase;
        WAVE[i].TypeOfAmplitude = 0;
    };
    set(0, 1000, 20000, 0);
    set(1, 3000, 6000, 90);
    set(2, 5000, 4000, 0);
    // A row after a gap never sounds.
    set(4, 2000, 30000, 0);
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveCustom;
    CustomScaling scaling;
    scaling.FractionL = 0.5;
    scaling.FractionR = 0.25;
    scaling.OffsetR = 1000;
    FuncGen g(true, 1, 1, LoopbackOutput, scaling);
    ASSERT_FALSE(g.OpenFailed);
    const std::vector<int> left = Channel16(g, 0, 0), right = Channel16(g, 0, 1);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // One step of tolerance allows for rounding differences from the values computed outside.
        EXPECT_NEAR(left[i], CustomLeft[i], 1) << i;
        EXPECT_NEAR(right[i], CustomRight[i], 1) << i;
    }
    // And exactly the synthesis' own sample times the fraction, further on.
    WaveSynth synth;
    synth.UpdateRateConstants();
    for (int i = 0; i < 64; ++i) {
        // Slot 5 starts at frame 320, so an exact match here also shows that the sample count runs
        // on from buffer to buffer.
        const int n = 5 * 64 + i;
        EXPECT_EQ(Sample16(g, 5, i, 0), TruncSat<std::int32_t>(synth.CustomSample(n, 0, 0) * 0.5L));
        // The right channel takes the fixture's 90 degrees as pi / 2 and the offset of 1000 Hz.
        EXPECT_EQ(Sample16(g, 5, i, 1),
                  TruncSat<std::int32_t>(synth.CustomSample(n, 3.141592653589793238462643383279502884L / 2, 1000) * 0.25L));
    }
}

TEST_F(StreamFillTest, EditsSoundOnlyWhenPublished)
{
    WAVE[0].Name = "a";
    WAVE[0].Frequency = 1000;
    WAVE[0].AmplitudeInt = 20000;
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveCustom;
    FuncGen g(true, 1, 1, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    auto peak = [&] {
        int m = 0;
        for (int v : Channel16(g, 0, 0))
            m = std::max(m, std::abs(v));
        return m;
    };
    // A half-finished edit of the table is not heard...
    WAVE[0].AmplitudeInt = 0;
    WAVE[0].Name.clear();
    g.FillBuffer(WaveCustom, WaveCustom);
    // The published row peaks near 20000 / 2 = 10000, and 64 frames hold more than one period of
    // 40.96 samples, so the crest is always among them.
    EXPECT_GT(peak(), 9000);
    // ...until it is published whole.
    PublishCustomFunction();
    g.FillBuffer(WaveCustom, WaveCustom);
    // Silence also proves that slot 0 was filled anew, since it still held the sine at the check
    // before.
    EXPECT_EQ(peak(), 0);
}
