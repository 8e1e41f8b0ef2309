// The test tone's buffers, byte by byte: each sample layout, the fade-in of
// the first buffer, silence at 0 Hz, an odd frame count, two retunes within
// one buffer and the fade to silence. The thread is not started: the tests
// fill buffers by hand on the loopback's output (device 1 = the loopback).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/VirtualLoopback.h"
#include "impedance/TaskGFsin.h"

namespace {

// A sample of amplitude a at frame d of a tone of f Hz at 40960 Hz, as the
// tone computes it independently (double precision; the tone's own is
// 80-bit, so values may differ by one step at a rounding edge).
double Sine(double a, double f, std::int64_t d) { return a * std::sin(double(d) * 2 * M_PI * f / 40960); }

std::int32_t Sample16(const SinGen& g, int buffer, int frame, int channel)
{
    std::int16_t v;
    std::memcpy(&v, g.BufferData(buffer) + 4 * frame + 2 * channel, 2);
    return v;
}

std::unique_ptr<SinGen> Tone(int bits, int frames, double left, double right, int al, int ar)
{
    audio::VirtualLoopback::Instance().ClearFaults();
    auto g = std::make_unique<SinGen>(bits, 40960, 2, frames, 1, left, right, al, ar);
    EXPECT_FALSE(g->Failed());
    return g;
}

TEST(SinGen, FirstBufferFadesInOverItsSecondHalf)
{
    auto g = Tone(16, 1024, 0, 1000, 0, 30000);
    g->FillBuffer();
    for (int d = 0; d < 512; ++d)
        EXPECT_EQ(Sample16(*g, 0, d, 1), 0) << d;
    for (int d = 512; d < 1024; ++d) {
        const double amplitude = std::trunc((d - 512 + 1) * (30000.0 / 512));
        EXPECT_NEAR(Sample16(*g, 0, d, 1), std::trunc(Sine(amplitude, 1000, d)), 1.0) << d;
    }
    // 0 Hz is silent whatever the amplitude; the second buffer plays on.
    g->SetAmplitudes(20000, 30000);
    g->CurrentIndex = 1;
    g->FillBuffer();
    for (int d = 0; d < 1024; ++d) {
        EXPECT_EQ(Sample16(*g, 1, d, 0), 0) << d;
        EXPECT_NEAR(Sample16(*g, 1, d, 1), std::trunc(Sine(30000, 1000, 1024 + d)), 1.0) << d;
    }
    EXPECT_EQ(g->SampleIndex, 2048);
}

TEST(SinGen, TwentyFourBitSamplesSitInTheUpperThreeBytes)
{
    auto g = Tone(24, 64, 500, 1000, 4000000, 8000000);
    EXPECT_EQ(g->BufferBytes(), 64 * 8);
    g->FillBuffer();  // fades in over frames 32 .. 63
    g->CurrentIndex = 1;
    g->FillBuffer();
    for (int d = 0; d < 64; ++d)
        for (int ch = 0; ch < 2; ++ch) {
            std::int32_t slot;
            std::memcpy(&slot, g->BufferData(1) + 8 * d + 4 * ch, 4);
            EXPECT_EQ(slot & 0xFF, 0);
            const double expected = std::trunc(Sine(ch == 0 ? 4000000 : 8000000, ch == 0 ? 500 : 1000, 64 + d));
            EXPECT_NEAR(slot >> 8, expected, 1.0) << d << " " << ch;
        }
}

TEST(SinGen, EightAndThirtyTwoBitLayouts)
{
    auto g8 = Tone(8, 16, 1000, 1000, 100, 127);
    g8->FillBuffer();
    g8->CurrentIndex = 1;
    g8->FillBuffer();
    for (int d = 0; d < 16; ++d)
        EXPECT_NEAR(int(g8->BufferData(1)[2 * d + 1]) - 128, std::trunc(Sine(127, 1000, 16 + d)), 1.0) << d;
    auto g32 = Tone(32, 16, 1000, 1000, 0, 2000000000);
    g32->FillBuffer();
    g32->CurrentIndex = 1;
    g32->FillBuffer();
    for (int d = 0; d < 16; ++d) {
        std::int32_t v;
        std::memcpy(&v, g32->BufferData(1) + 8 * d + 4, 4);
        EXPECT_NEAR(double(v), std::trunc(Sine(2000000000.0, 1000, 16 + d)), 1.0) << d;
    }
    // Amplitudes beyond the format saturate instead of wrapping.
    g8->SetAmplitudes(1000, 1000);
    g8->CurrentIndex = 0;
    g8->FillBuffer();
    for (int d = 0; d < 16; ++d) {
        const double s = std::trunc(Sine(1000, 1000, 32 + d));
        EXPECT_EQ(int(g8->BufferData(0)[2 * d]) - 128, int(std::clamp(s, -128.0, 127.0))) << d;
    }
}

TEST(SinGen, OddFrameCountAndTwoRetunesInOneBuffer)
{
    auto g = Tone(16, 5, 0, 1000, 0, 30000);
    g->FillBuffer();  // fade in from silence
    g->CurrentIndex = 1;
    g->FillBuffer();  // steady at 1000 Hz
    g->SetRightFrequency(2000);
    g->SetRightFrequency(3000);
    g->CurrentIndex = 0;
    g->FillBuffer();
    // n = 5: out over frames 0, 1 at 1000 Hz (the frequency before the first
    // change), in over 2, 3, 4 at 3000 Hz; the ramp stops at the amplitude.
    const double step = 30000.0 / 2;
    for (int k = 0; k < 5; ++k) {
        const std::int64_t d = 10 + k;
        const double expected = k < 2 ? std::trunc(Sine(std::trunc(30000 - (k + 1) * step), 1000, d))
                                      : std::trunc(Sine(std::min(std::trunc((k - 2 + 1) * step), 30000.0), 3000, d));
        EXPECT_NEAR(Sample16(*g, 0, k, 1), expected, 1.0) << k;
    }
}

TEST(SinGen, FadeOutTakesTheToneToSilenceAndANewToneFadesIn)
{
    auto g = Tone(16, 1000, 0, 1000, 0, 30000);
    g->FillBuffer();
    g->CurrentIndex = 1;
    g->FillBuffer();
    g->FadeOut();
    g->CurrentIndex = 0;
    g->FillBuffer();
    for (int k = 0; k < 1000; ++k) {
        const double amplitude = std::trunc(30000 - (k + 1) * (30000.0 / 1000));
        EXPECT_NEAR(Sample16(*g, 0, k, 1), std::trunc(Sine(amplitude, 1000, 2000 + k)), 1.0) << k;
    }
    EXPECT_EQ(Sample16(*g, 0, 999, 1), 0);
    g->CurrentIndex = 1;
    g->FillBuffer();
    for (int k = 0; k < 1000; ++k)
        EXPECT_EQ(Sample16(*g, 1, k, 1), 0) << k;
    // A new tone set after the fade was asked for still gets its fade-out
    // first, then fades in.
    g->FadeOut();
    g->SetAmplitudes(0, 20000);
    g->SetRightFrequency(2000);
    g->CurrentIndex = 0;
    g->FillBuffer();
    g->CurrentIndex = 1;
    g->FillBuffer();
    for (int k = 0; k < 500; ++k)
        EXPECT_EQ(Sample16(*g, 1, k, 1), 0) << k;
    EXPECT_NE(Sample16(*g, 1, 750, 1), 0);
}

// Waits (a generous guard, never the measure) until done() holds.
bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The tone as heard on the loopback's input, 16-bit stereo at 40960 Hz, for
// a thread terminated while it plays: whatever ends it, the tone fades to
// silence, and the last period before the silence is the fade's.
TEST(SinGen, TerminatedWhilePlayingTheToneFadesOutBeforeTheDeviceIsReset)
{
    constexpr int Frames = 256, Buffers = 4;
    constexpr double A = 30000, F = 1000;
    auto& loop = audio::VirtualLoopback::Instance();
    struct Case {
        const char* name;
        bool stopFirst;  // the meter's Stop (FadeOut) just before the end
    };
    for (const Case& c : {Case{"terminated during the tone", false}, Case{"terminated right after Stop", true}}) {
        SCOPED_TRACE(c.name);
        loop.ClearFaults();
        loop.UseManualClock();
        ASSERT_TRUE(loop.RestartClock());
        WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 40960, 40960 * 4, 4, 16, 0};
        HWAVEIN in = nullptr;
        ASSERT_EQ(waveInOpen(&in, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        std::vector<BYTE> recorded(std::size_t{16384} * 4);
        WAVEHDR h{};
        h.lpData = reinterpret_cast<LPSTR>(recorded.data());
        h.dwBufferLength = static_cast<DWORD>(recorded.size());
        ASSERT_EQ(waveInPrepareHeader(in, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(in, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);

        SinGen g(16, 40960, Buffers, Frames, 1, 0, F, 0, static_cast<std::int32_t>(A));
        ASSERT_FALSE(g.Failed());
        g.Resume();
        ASSERT_TRUE(WaitUntil([&] { return g.BuffersQueued() >= Buffers; }));
        // Ten buffers of steady tone, each refilled before the clock moves on.
        for (int k = 1; k <= 10; ++k) {
            loop.AdvanceFrames(Frames, 40960);
            ASSERT_TRUE(WaitUntil([&] { return g.BuffersQueued() >= Buffers + k; })) << k;
        }
        if (c.stopFirst) {
            g.FadeOut();
            loop.AdvanceFrames(Frames, 40960);
            ASSERT_TRUE(WaitUntil([&] { return g.BuffersQueued() >= Buffers + 11; }));
        }
        // The whole ring is queued at full amplitude when the thread is told
        // to end; it must still fade, after what is queued has played. This
        // thread moves the device's clock, and a loaded machine may hold it
        // up longer than a device stands still (a few milliseconds here).
        struct Patience {
            Patience() { SinGen::SetStillDevicePatienceForTest(std::chrono::minutes(1)); }
            ~Patience() { SinGen::SetStillDevicePatienceForTest(std::chrono::milliseconds(0)); }
        } patience;
        const std::int64_t queued = g.BuffersQueued();
        g.Terminate();
        loop.AdvanceFrames(Frames, 40960);
        ASSERT_TRUE(WaitUntil([&] { return g.BuffersQueued() == queued + 1; })) << "the fade is queued";
        loop.AdvanceFrames((Buffers + 1) * Frames, 40960);
        EXPECT_EQ(g.WaitFor(), 1);
        loop.AdvanceFrames(1024, 40960);
        waveInReset(in);
        const std::size_t got = h.dwBytesRecorded / 4;
        waveInUnprepareHeader(in, &h, sizeof h);
        waveInClose(in);

        std::vector<int> right(got);
        for (std::size_t i = 0; i < got; ++i) {
            std::int16_t v;
            std::memcpy(&v, recorded.data() + 4 * i + 2, 2);
            right[i] = v;
        }
        std::size_t last = got;
        while (last > 0 && right[last - 1] == 0)
            --last;
        ASSERT_GT(last, std::size_t{12 * Frames}) << "the tone played to its end";
        EXPECT_GT(got - last, std::size_t{Frames}) << "silence after it";
        // No step anywhere beyond one sample's turn of the full sine, and the
        // last period before the silence (41 frames) is the fade's tail.
        const double turn = A * 2 * M_PI * F / 40960 + 2;
        int worstStep = 0;
        for (std::size_t i = 1; i < got; ++i)
            worstStep = std::max(worstStep, std::abs(right[i] - right[i - 1]));
        EXPECT_LE(worstStep, turn);
        int lastPeriodPeak = 0;
        for (std::size_t i = last - 41; i < last; ++i)
            lastPeriodPeak = std::max(lastPeriodPeak, std::abs(right[i]));
        EXPECT_LE(lastPeriodPeak, A * 42 / Frames + 1) << "the tone was cut, not faded";
    }
    loop.ClearFaults();
}

TEST(SinGen, OpenFailureTextsAndNoTone)
{
    EXPECT_EQ(SinGen::OpenErrorText(2), "Specified device identifier is out of range.");
    EXPECT_EQ(SinGen::OpenErrorText(32), "Attempted to open with an unsupported waveform-audio format.");
    EXPECT_EQ(SinGen::OpenErrorText(99), "Error in generator.");
    audio::VirtualLoopback::Instance().RefuseNextOpens(1);
    SinGen g(16, 40960, 2, 64, 1, 0, 1000, 0, 1000);
    EXPECT_TRUE(g.Failed());
    EXPECT_FALSE(g.Prime());
    audio::VirtualLoopback::Instance().ClearFaults();
}

}  // namespace
