// Loop-mode playback: the frames each loop code synthesises, the formats,
// and loops queued on the loopback.
#include "generator/LoopPlayback.h"

#include "GeneratorTestSupport.h"
#include "generator/GenData.h"
#include "generator/Wavesynthesis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace generator_test;

namespace {

// Synthesises loop buffers from a LoopRequest and the shared record DatiGeneratore, then checks
// single frames against values worked out separately. Build covers the synthesis alone, without a
// device; the playback tests use OpenLoop and StopLoopDevice on the loopback instead. Wave code,
// levels and frequency travel in the request, while phase, pulse and sweep settings are read from
// the record, so a test sets those before calling Build.
class LoopTest : public GeneratorFixture {
protected:
    std::unique_ptr<LoopBuffer> Build(int code, int bits = 16, extended f = 1000, extended al = 20000,
                                      extended ar = 20000)
    {
        LoopRequest r;
        r.Code = code;
        r.F = r.F2 = f;
        r.AL = al;
        r.AR = ar;
        // Asks for as many frames as the sample rate, one second; several codes settle on their
        // own count.
        r.N = DatiGeneratore.FreqCampGen;
        r.BitDepth = bits;
        std::string error;
        auto b = SynthesiseLoopBuffer(r, &error);
        // Copied on success too, so lastError belongs to the latest Build.
        lastError = error;
        return b;
    }
    std::string lastError;
};

std::int16_t At16(const LoopBuffer& b, std::int64_t frame, int channel)
{
    std::int16_t v;
    // A 16-bit stereo frame takes 4 bytes, left first: frame 2, right channel, starts at byte 10.
    // The copy avoids reading the byte array through a pointer of another type.
    std::memcpy(&v, b.Data.get() + 4 * frame + 2 * channel, 2);
    return v;
}

}  // namespace

TEST_F(LoopTest, FrameCountsOfTheLoopTable)
{
    struct Case {
        int code;
        bool direction;
        std::int64_t frames;
    };
    DatiGeneratore.TimeToSweep = 1;
    for (const Case c : {Case{WaveSine, false, 40960}, Case{WavePinkNoise, false, 44100},
                         Case{WaveSweep, false, 40960}, Case{WaveSweep, true, 81920},
                         Case{WaveSquareAliased, false, 40960}, Case{LoopTwoSines, false, 40960},
                         Case{WavePassThrough, false, 5}, Case{42, false, 5}}) {
        // The two-way sweep holds an upward and a downward pass of 40960 frames, hence 81920.
        DatiGeneratore.Direction = c.direction;
        auto b = Build(c.code);
        ASSERT_NE(b, nullptr) << c.code;
        EXPECT_EQ(b->Frames, c.frames) << "code " << c.code;
        EXPECT_EQ(b->Bytes, c.frames * 4);
    }
}

TEST_F(LoopTest, WholeHertzToneRepeatsWithoutASeam)
{
    DatiGeneratore.Phase = 90;
    auto b = Build(WaveSine);
    ASSERT_NE(b, nullptr);
    // Values computed outside: trunc(20000 sin(2 pi 1000 i / 40960)).
    EXPECT_EQ(At16(*b, 0, 0), 0);
    // 20000 sin(0.1534) = 3055.9, cut toward zero; the last frame is cut the same way to -3055,
    // which keeps the seam symmetric.
    EXPECT_EQ(At16(*b, 1, 0), 3055);
    EXPECT_EQ(At16(*b, 2, 0), 6040);
    EXPECT_EQ(At16(*b, 40959, 0), -3055) << "the frame before the loop point continues into frame 0";
    EXPECT_EQ(At16(*b, 0, 1), 20000) << "the right channel a quarter period ahead";
    EXPECT_EQ(At16(*b, 1, 1), 19765);
    EXPECT_EQ(At16(*b, 2, 1), 19066);
}

TEST_F(LoopTest, ThreePulsesOfPeriod4096HundredthsHold122Frames)
{
    // Times are in microseconds: 500 + 500 is 1 ms, or 40.96 frames at 40960 Hz. Three periods
    // make 122.88 frames, cut to 122.
    DatiGeneratore.PulseWidth = 500;
    DatiGeneratore.PulseRepetition = 500;
    DatiGeneratore.TypeOfRepetition = 2;
    DatiGeneratore.PulseNumber = 3;
    auto b = Build(WavePulse, 16, 0, 1000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Frames, 122);
    std::vector<int> starts;
    for (int i = 0; i < 122; ++i) {
        // The right level was left at 20000, yet both channels must match: the pulse takes the
        // left level for both.
        EXPECT_EQ(At16(*b, i, 0), At16(*b, i, 1));
        if (At16(*b, i, 0) == 1000 && (i == 0 || At16(*b, i - 1, 0) == 0))
            starts.push_back(i);
    }
    // A pulse starts at the first whole frame at or after its time: 40.96 gives 41 and 81.92 gives
    // 82.
    EXPECT_EQ(starts, (std::vector<int>{0, 41, 82}));
    EXPECT_EQ(At16(*b, 20, 0), 1000);
    EXPECT_EQ(At16(*b, 21, 0), 0) << "20.48 frames of pulse";
}

TEST_F(LoopTest, RequestWithoutAFrameIsRefused)
{
    // One microsecond is 0.04 of a frame, so the period holds no whole frame.
    DatiGeneratore.PulseWidth = 1;
    DatiGeneratore.PulseRepetition = 0;
    DatiGeneratore.TypeOfRepetition = 1;
    EXPECT_EQ(Build(WavePulse), nullptr);
    EXPECT_EQ(lastError, "Nothing to play with these settings.");
    EXPECT_EQ(Build(LoopTextWave), nullptr) << "no text waveform loaded";
}

TEST_F(LoopTest, DepthsAndTheirZeroLevels)
{
    auto silent8 = Build(WavePassThrough, 8);
    ASSERT_NE(silent8, nullptr);
    // Five stereo frames of one byte a channel; 8-bit samples are unsigned, so silence is 128 and
    // not 0.
    EXPECT_EQ(silent8->Bytes, 10u);
    for (DWORD i = 0; i < silent8->Bytes; ++i)
        EXPECT_EQ(silent8->Data[i], 128);

    const WAVEFORMATEX f24 = LoopFormatFor(40960, 24);
    // 24-bit samples travel in 32-bit containers, which makes a stereo frame 8 bytes.
    EXPECT_EQ(f24.wBitsPerSample, 32);
    EXPECT_EQ(f24.nBlockAlign, 8);
    EXPECT_EQ(f24.nAvgBytesPerSec, 8u * 40960);
    auto dc24 = Build(WaveDcNegative, 24, 0, 70000);
    ASSERT_NE(dc24, nullptr);
    EXPECT_EQ(dc24->Bytes, 40960u * 8);
    std::int32_t v;
    std::memcpy(&v, dc24->Data.get() + 8 * 100 + 4, 4);
    // The 24-bit value sits in the upper three bytes of its container, hence the factor 256. This
    // is the right channel of frame 100, and it too follows the left level.
    EXPECT_EQ(v, -70000 * 256);

    auto dcAndSine = Build(LoopDcAndSine, 16, 1000, 1234, 20000);
    EXPECT_EQ(At16(*dcAndSine, 7, 0), 1234);
    EXPECT_EQ(At16(*dcAndSine, 1, 1), 3055);
}

TEST_F(LoopTest, StopWithoutAHandleFreesTheBufferAndReportsFalse)
{
    auto b = Build(WaveSine);
    // release() gives the buffer away, so the test must not touch it afterwards.
    EXPECT_FALSE(StopLoopDevice(nullptr, b.release()));
    EXPECT_FALSE(StopLoopDevice(nullptr, nullptr));
}

TEST_F(LoopTest, LoopPlaysOnTheLoopbackUntilStopped)
{
    HWAVEOUT handle = nullptr;
    LoopRequest r;
    r.Code = WaveDcPositive;
    r.AL = r.AR = 500;
    r.N = 1000;
    LoopBuffer* b = OpenLoop(nullptr, LoopbackOutput, LoopFormatFor(40960, 16), r, &handle);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(handle, nullptr);
    // Five passes of the 1000-frame loop.
    audio::VirtualLoopback::Instance().AdvanceFrames(5000, 40960);
    EXPECT_FALSE(WaveHeaderIsDone(b->Header)) << "an endless loop keeps its header";
    EXPECT_TRUE(StopLoopDevice(handle, b));
}

TEST_F(LoopTest, RefusedFormatShowsTheDeviceTextInAWaveErrorBox)
{
    audio::VirtualLoopback::Instance().RefuseNextOpens(1);
    HWAVEOUT handle = nullptr;
    LoopRequest r;
    r.N = 100;
    EXPECT_EQ(OpenLoop(nullptr, LoopbackOutput, LoopFormatFor(40960, 16), r, &handle), nullptr);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].caption, "Wave Error");
    EXPECT_FALSE(ScriptedDialogs().Records()[0].text.empty());
    EXPECT_FALSE(StopLoopDevice(handle, nullptr));
}

TEST_F(LoopTest, TwoWaySweepFollowsItsPhaseOverBothPasses)
{
    DatiGeneratore.FreqCampGen = 40960;
    DatiGeneratore.FromFreq = 100;
    DatiGeneratore.ToFreq = 15000;
    DatiGeneratore.TimeToSweep = 1;
    DatiGeneratore.Direction = true;
    DatiGeneratore.Phase = 90;
    auto b = Build(WaveSweep);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Frames, 81920);
    // Computed outside with exact phases: theta = f0 i/fs + (f1 - f0) i^2 /
    // (2 s fs^2) periods, the downward pass from frame 40960 with f0 and f1
    // exchanged; the right channel a quarter period ahead.
    struct Frame {
        std::int64_t index;
        int left, right;
    };
    // Frame 5000 is 12.207 + 111.014 = 123.221 periods in, and 20000 sin(2 pi 0.22068) = 19661.
    // Frame 40960 starts the downward pass at phase zero again.
    for (const Frame f : {Frame{0, 0, 20000}, Frame{1, 307, 19997}, Frame{5000, 19661, 3663},
                          Frame{40959, -14901, -13339}, Frame{40960, 0, 20000}, Frame{53305, 15340, 12831},
                          Frame{81919, -307, 19997}}) {
        // One step of tolerance allows for a phase that rounds across a whole number.
        EXPECT_NEAR(At16(*b, f.index, 0), f.left, 1) << f.index;
        EXPECT_NEAR(At16(*b, f.index, 1), f.right, 1) << f.index;
    }
}

TEST_F(LoopTest, SquareLoopHoldsThePerSampleIntegers)
{
    // 10 Hz at 96000 Hz, 24 bits near full scale: 1000 harmonics a frame.
    DatiGeneratore.FreqCampGen = 96000;
    DatiGeneratore.Phase = 90;
    auto b = Build(WaveSquare, 24, 10, 8000000, 7000000);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Frames, 96000);
    WaveSynth reference;
    const extended twoPi = 2 * 3.141592653589793238462643383279502884L;
    // The phase step per frame, from the period of a synthesiser created after the rate was set.
    const extended w = twoPi * reference.SamplePeriod * 10;
    const extended phi = static_cast<extended>(90) * twoPi / 360;
    const int n = WaveSynth::SquareHarmonicCount(96000, 10);
    // A period is 9600 frames and shares no factor with 7, so the steps fall on different phases
    // in successive periods.
    for (std::int64_t i = 0; i < 96000; i += 7) {
        std::int32_t left, right;
        std::memcpy(&left, b->Data.get() + 8 * i, 4);
        std::memcpy(&right, b->Data.get() + 8 * i + 4, 4);
        // The shift drops the container's empty low byte. The match must be exact, so the loop may
        // not differ from the per-sample sum by even one step.
        ASSERT_EQ(left >> 8, reference.TruncatedOddHarmonic(n, w * i, 8000000)) << i;
        ASSERT_EQ(right >> 8, reference.TruncatedOddHarmonic(n, w * i + phi, 7000000)) << i;
    }
}
