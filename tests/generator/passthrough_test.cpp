// Pass-through: the capture's blocks through the bounded ring into the
// streaming buffers, the other channel synthesised as usual.
#include "generator/PassThrough.h"

#include "GeneratorTestSupport.h"
#include "generator/GenFun.h"
#include "generator/TaskGF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

using namespace generator_test;

namespace {

std::vector<std::int32_t> Ramp(int from, int count)
{
    std::vector<std::int32_t> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), from);
    return v;
}

}  // namespace

TEST(PassThroughRingTest, BlocksOfAnyLengthComeOutInOrder)
{
    PassThroughRing ring(4096);
    // Three capture blocks of 1000, taken as buffers of 700: nothing is
    // read past what was appended, and nothing twice.
    for (int b = 0; b < 3; ++b) {
        const auto left = Ramp(b * 1000, 1000);
        const auto right = Ramp(10000 + b * 1000, 1000);
        ring.Append(left.data(), right.data(), 1000);
    }
    std::vector<std::int32_t> l(700), r(700);
    for (int t = 0; t < 4; ++t) {
        ASSERT_TRUE(ring.Take(l.data(), r.data(), 700));
        EXPECT_EQ(l, Ramp(t * 700, 700)) << t;
        EXPECT_EQ(r, Ramp(10000 + t * 700, 700)) << t;
    }
    EXPECT_EQ(ring.DroppedFrames(), 0);
}

TEST(PassThroughRingTest, ALaggingReaderLosesTheOldestFrames)
{
    PassThroughRing ring(4096);
    for (int b = 0; b < 10; ++b) {
        const auto block = Ramp(b * 1000, 1000);
        ring.Append(block.data(), nullptr, 1000);
    }
    std::vector<std::int32_t> l(2048), r(2048);
    ASSERT_TRUE(ring.Take(l.data(), r.data(), 2048));
    // 10000 appended, 4096 held: the oldest held is frame 5904.
    EXPECT_EQ(l, Ramp(5904, 2048));
    EXPECT_EQ(r, std::vector<std::int32_t>(2048, 0)) << "a missing channel is kept as zeros";
    EXPECT_EQ(ring.DroppedFrames(), 5904);
    // A block longer than the ring keeps its newest frames.
    const auto big = Ramp(100000, 5000);
    ring.Append(big.data(), big.data(), 5000);
    ASSERT_TRUE(ring.Take(l.data(), r.data(), 2048));
    EXPECT_EQ(l, Ramp(100000 + 5000 - 4096, 2048));
}

TEST(PassThroughRingTest, StopEndsAWaitingTake)
{
    PassThroughRing ring(1024);
    const auto few = Ramp(0, 100);
    ring.Append(few.data(), few.data(), 100);
    std::vector<std::int32_t> l(512), r(512);
    bool taken = true;
    std::thread reader([&] { taken = ring.Take(l.data(), r.data(), 512); });
    ring.Stop();
    reader.join();
    EXPECT_FALSE(taken);
    // Later waits end at once too.
    EXPECT_FALSE(ring.Take(l.data(), r.data(), 512));
}

TEST_F(GeneratorFixture, PassThroughOnTheLeftAndASineOnTheRight)
{
    DatiGeneratore.FreqCampGen = 48000;
    DatiGeneratore.BitPerS = 16;
    DatiGeneratore.BuffSamples = 256;
    DatiGeneratore.NumOfBuff = 2;  // "3"
    DatiGeneratore.Left = DatiGeneratore.Right = true;
    DatiGeneratore.WaveFunctL = WavePassThrough;
    DatiGeneratore.WaveFunctR = WaveSine;
    DatiGeneratore.FreqB = DatiGeneratore.OldFreqB = 500;
    DatiGeneratore.Phase = 0;
    FuncGen g(true, 10000, 20000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // The pre-filled ring is silent on the pass-through channel.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(Channel16(g, b, 0), std::vector<int>(256, 0)) << b;

    // Captured blocks of 100 frames, beyond the 16-bit range at both ends.
    std::vector<std::int32_t> captured(300);
    for (int i = 0; i < 300; ++i)
        captured[static_cast<std::size_t>(i)] = (i * 397) % 80000 - 40000;
    for (int b = 0; b < 3; ++b)
        g.PassThroughInput()->Append(captured.data() + 100 * b, nullptr, 100);
    const std::int64_t p = g.SamplePosition;
    g.CurrentBuffer = 0;
    g.FillBuffer(FuncGen::PlayedCode(0), FuncGen::PlayedCode(1));
    const std::vector<int> left = Channel16(g, 0, 0);
    const std::vector<int> right = Channel16(g, 0, 1);
    for (int i = 0; i < 256; ++i) {
        const int c = captured[static_cast<std::size_t>(i)];
        ASSERT_EQ(left[static_cast<std::size_t>(i)], std::clamp(c, -32768, 32767)) << i;
        // 20000 sin(2 pi 500 n / 48000), truncated; the phase runs on.
        const double s = 20000 * std::sin(2 * 3.14159265358979323846 * 500 * static_cast<double>((p + i) % 96) / 48000);
        ASSERT_NEAR(right[static_cast<std::size_t>(i)], std::trunc(s), 1) << i;
    }
    EXPECT_EQ(g.SamplePosition, p + 256);
    // 44 frames are left over; the next buffer waits for more until Stop.
    g.RequestStop();
    g.CurrentBuffer = 1;
    g.FillBuffer(FuncGen::PlayedCode(0), FuncGen::PlayedCode(1));
    EXPECT_EQ(Channel16(g, 1, 0), std::vector<int>(256, 0));
}

TEST_F(GeneratorWindowFixture, CaptureReachesOnlyARunningGenerator)
{
    // Nothing streams: the capture's block goes nowhere and nothing waits.
    const auto block = Ramp(0, 64);
    TGenFun::PassThroughCapture(block.data(), block.data(), 64);
    EXPECT_EQ(ActivePassThrough(), nullptr);
    DatiGeneratore.WaveFunctL = WavePassThrough;
    window->OnOffClick(nullptr);
    ASSERT_NE(window->GenThread, nullptr);
    EXPECT_EQ(ActivePassThrough(), window->GenThread->PassThroughInput());
    window->OnOffClick(nullptr);
    EXPECT_EQ(ActivePassThrough(), nullptr);
    TGenFun::PassThroughCapture(block.data(), block.data(), 64);
}

namespace {

// The generator window streaming to the loopback, pass-through on the left
// and a 500 Hz sine on the right, with the loopback's input recording.
class PassThroughEndToEnd : public GeneratorFixture {
protected:
    static constexpr int Rate = 48000;
    static constexpr int Frames = 2048;
    static constexpr int Ring = 3;
    // The thread's buffers: the ring and the one being refilled.
    static constexpr int Slots = Ring + 1;
    static constexpr int Blocks = 6;

    void SetUp() override
    {
        GeneratorFixture::SetUp();
        DatiGeneratore.LevelL = DatiGeneratore.LevelR = 20000;
        DatiGeneratore.FreqB = 500;
        DatiGeneratore.Buff = 5;       // 2048 frames
        DatiGeneratore.NumOfBuff = 2;  // 3 buffers
        DatiGeneratore.Phase = 0;
        window.reset(NewLoopbackGenerator(Rate));
        window->WaveLEFT->SetItemIndex(WavePassThrough);
        window->WaveLEFTChange(window->WaveLEFT);
        window->WaveRIGHT->SetItemIndex(WaveSine);
        window->WaveRIGHTChange(window->WaveRIGHT);
        ASSERT_EQ(OpenLoopbackInput(&input, Rate), MMSYSERR_NOERROR);
        recorded.assign(static_cast<std::size_t>((Slots + Blocks) * Frames * 4), 0);
        ASSERT_TRUE(AddInputBuffer(input, &header, &recorded));
        ASSERT_EQ(waveInStart(input), MMSYSERR_NOERROR);
    }
    void TearDown() override
    {
        waveInReset(input);
        waveInUnprepareHeader(input, &header, sizeof(WAVEHDR));
        waveInClose(input);
        window.reset();
        GenHost = GeneratorHost{};
        GeneratorFixture::TearDown();
    }
    int Recorded(int frame, int channel) const
    {
        std::int16_t v;
        std::memcpy(&v, recorded.data() + 4 * frame + 2 * channel, 2);
        return v;
    }

    std::unique_ptr<TGenFun> window;
    HWAVEIN input = nullptr;
    WAVEHDR header{};
    std::vector<BYTE> recorded;
};

}  // namespace

TEST_F(PassThroughEndToEnd, CapturedBlocksPlayOnTheLeftSampleForSampleAndTheSineOnTheRight)
{
    TGenFun& g = *window;
    g.OnOffClick(nullptr);
    ASSERT_NE(g.GenThread, nullptr);
    ASSERT_FALSE(g.GenThread->OpenFailed);
    std::vector<std::int32_t> captured(static_cast<std::size_t>(Blocks * Frames));
    for (std::size_t i = 0; i < captured.size(); ++i)
        captured[i] = static_cast<std::int32_t>((i * 397) % 60000) - 30000;
    // Each captured block arrives, then the device plays one more buffer;
    // the generator refills that buffer with the block and queues it.
    for (int b = 0; b < Blocks; ++b) {
        TGenFun::PassThroughCapture(captured.data() + b * Frames, nullptr, Frames);
        audio::VirtualLoopback::Instance().AdvanceFrames(Frames, Rate);
        ASSERT_TRUE(ServeUntil([&] {
            return g.GenThread->BuffersRefilled.load() >= b + 1 && g.GenThread->BuffersQueued.load() >= Slots + b + 1;
        })) << b;
    }
    // The queued ring plays out; the generator meanwhile waits for input.
    audio::VirtualLoopback::Instance().AdvanceFrames(Slots * Frames, Rate);
    ASSERT_TRUE(ServeUntil([&] { return WaveHeaderIsDone(header); }));
    // The pre-filled buffers are silent on the left; then the blocks follow.
    for (int i = 0; i < Slots * Frames; ++i)
        ASSERT_EQ(Recorded(i, 0), 0) << i;
    for (int i = 0; i < Blocks * Frames; ++i)
        ASSERT_EQ(Recorded(Slots * Frames + i, 0), captured[static_cast<std::size_t>(i)]) << i;
    // The right channel: the sine, continuous across all of it (after the
    // first buffer's ramp).
    for (int n = Frames; n < (Slots + Blocks) * Frames; ++n)
        ASSERT_NEAR(Recorded(n, 1), std::trunc(20000 * std::sin(2 * 3.14159265358979323846 * 500 * (n % 96) / 48000.0)),
                    1)
            << n;
    g.OnOffClick(nullptr);
    EXPECT_EQ(g.GenThread, nullptr);
}
