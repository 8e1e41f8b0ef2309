// End to end through PortAudio and the ALSA "pulse" device on a real sound
// server whose default sink is a null sink and whose default source is that
// sink's monitor: what is played comes back, and what is lost is counted.
#include "PulseCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

using pulsecapture::Capture;
using pulsecapture::kRate;
using pulsecapture::LossesHandedOver;

// One stereo 16-bit buffer played on an output, in a loop until the end
// when asked; closed with the object.
class Playback {
public:
    Playback(int device, std::vector<std::int16_t> samples, bool loop) : samples_(std::move(samples)) {
        const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, kRate, 16, 16});
        result_ = waveOutOpen(&handle_, static_cast<UINT>(device), &w, 0, 0, CALLBACK_NULL);
        if (result_ != MMSYSERR_NOERROR) return;
        header_.lpData = reinterpret_cast<char*>(samples_.data());
        header_.dwBufferLength = static_cast<DWORD>(samples_.size() * 2);
        if (loop) {
            header_.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
            header_.dwLoops = INFINITE;
        }
        waveOutPrepareHeader(handle_, &header_, sizeof header_);
        result_ = waveOutWrite(handle_, &header_, sizeof header_);
    }
    ~Playback() {
        if (handle_ == nullptr) return;
        waveOutReset(handle_);
        waveOutUnprepareHeader(handle_, &header_, sizeof header_);
        EXPECT_EQ(waveOutClose(handle_), MMSYSERR_NOERROR);
    }
    MMRESULT Result() const { return result_; }
    WAVELOSS Loss() const {
        WAVELOSS loss{};
        EXPECT_EQ(waveOutGetLoss(handle_, &loss), MMSYSERR_NOERROR);
        return loss;
    }
    // The header is back: all of it went to the device.
    bool Done() const { return WaveHeaderIsDone(header_); }
    // Until the device has played what it was given.
    void WaitPlayed() { EXPECT_EQ(waveOutWaitPlayed(handle_), MMSYSERR_NOERROR); }
    // Plays the samples once more after what was played.
    MMRESULT Again() {
        header_.dwFlags &= ~WHDR_DONE;
        return waveOutWrite(handle_, &header_, sizeof header_);
    }

private:
    std::vector<std::int16_t> samples_;
    HWAVEOUT handle_ = nullptr;
    WAVEHDR header_{};
    MMRESULT result_ = MMSYSERR_ERROR;
};

class PulseServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = soundserver::SharedServerMissing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        input_ = soundserver::FindInput("pulse");
        output_ = soundserver::FindOutput("pulse");
        if (input_ < 0 || output_ < 0)
            GTEST_SKIP() << "PULSE_SERVER is set but PortAudio lists no \"pulse\" device (libasound2-plugins missing?)";
    }
    void TearDown() override { audio::PortAudioBackend::Instance().HoldPumpsForTest(false); }
    int input_ = -1, output_ = -1;
};

// Frequency from the rising zero crossings of one channel (interpolated), and
// the RMS over whole periods. `periodLimit` > 0 refuses a window in which a
// period differs from it by more than a sample (a gap in the sound).
struct Measured {
    bool whole = false;
    double frequency = 0, rms = 0;
};

Measured Measure(const std::vector<std::int16_t>& stereo, std::size_t firstFrame, std::size_t frames, int channel,
                 double periodLimit = 0) {
    std::vector<double> x(frames);
    for (std::size_t i = 0; i < frames; ++i) x[i] = stereo[(firstFrame + i) * 2 + channel];
    double first = -1, last = -1;
    int periods = -1;
    Measured m;
    for (std::size_t i = 1; i < frames; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (periodLimit > 0 && last >= 0 && std::abs(at - last - periodLimit) > 1.0) return m;
            if (first < 0) first = at;
            last = at;
            ++periods;
        }
    if (periods < 1) return m;
    m.whole = true;
    m.frequency = periods * kRate / (last - first);
    const std::size_t from = static_cast<std::size_t>(std::ceil(first));
    const std::size_t to = static_cast<std::size_t>(std::ceil(last));
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
    m.rms = std::sqrt(sum / static_cast<double>(to - from));
    return m;
}

TEST_F(PulseServer, ASinePlayedToPulseIsCapturedFromPulseWithItsFrequencyAndLevel) {
    // One second of 1000 Hz, left at half scale and right at a quarter, played
    // in a loop until reset.
    std::vector<std::int16_t> tone(kRate * 2);
    for (unsigned i = 0; i < kRate; ++i) {
        const double s = std::sin(2 * std::numbers::pi * 1000.0 * i / kRate);
        tone[2 * i] = static_cast<std::int16_t>(std::lround(16384 * s));
        tone[2 * i + 1] = static_cast<std::int16_t>(std::lround(8192 * s));
    }
    Playback playback(output_, tone, true);
    ASSERT_EQ(playback.Result(), MMSYSERR_NOERROR);

    {
        Capture capture(input_, 4800);
        ASSERT_EQ(capture.Result(), MMSYSERR_NOERROR);
        // The idle monitor source takes up to a second and a half to start,
        // and the tone needs the output's latency to come round.
        // Ten seconds: on two loaded cores a clean quarter second may be
        // some seconds apart.
        ASSERT_TRUE(capture.Collect(kRate * 10, seconds(60)));
        const auto& got = capture.Received();
        const std::size_t frames = got.size() / 2;
        // The newest quarter second in which the tone runs without a gap: a
        // sound server on a loaded machine may let its own stream run dry
        // now and then, which no client sees.
        const std::size_t window = kRate / 4;
        std::size_t at = frames - window;
        int windows = 0;
        while (!Measure(got, at, window, 0, 48.0).whole && at >= kRate * 2 + window / 2) {
            at -= window / 2;
            ++windows;
        }
        ASSERT_TRUE(Measure(got, at, window, 0, 48.0).whole) << "no quarter second without a gap in eight seconds";
        if (windows > 0) std::printf("the tone had gaps; measured %d half-windows earlier\n", windows);
        const Measured left = Measure(got, at, window, 0);
        const Measured right = Measure(got, at, window, 1);
        // Both ends run on the server's one clock: the frequency is exact to
        // the resolution of a quarter second of crossings.
        EXPECT_NEAR(left.frequency, 1000.0, 0.01);
        EXPECT_NEAR(right.frequency, 1000.0, 0.01);
        // 16384 / sqrt(2) = 11585.24 (-9.03 dBFS) and 8192 / sqrt(2) = 5792.62.
        EXPECT_NEAR(20 * std::log10(left.rms / 11585.24), 0.0, 0.05);
        EXPECT_NEAR(20 * std::log10(right.rms / 5792.62), 0.0, 0.05);
    }

    // A loaded machine may hold the output's pump up; whatever it lost is
    // counted (the test of underruns checks the count).
    if (const WAVELOSS loss = playback.Loss(); loss.lostFrames > 0)
        std::printf("the output lost %llu frames\n", static_cast<unsigned long long>(loss.lostFrames));
}

TEST_F(PulseServer, SecondsOfCaptureAt48kHzLoseNoFrame) {
    Capture capture(input_, 4096);
    ASSERT_EQ(capture.Result(), MMSYSERR_NOERROR);
    ASSERT_TRUE(capture.Collect(kRate * 4, seconds(20)));
    const WAVELOSS loss = capture.Loss();
    EXPECT_EQ(loss.lostFrames, 0u);
    EXPECT_EQ(loss.deviceReports, 0u);
    EXPECT_EQ(capture.Gaps(), 0);
}

TEST_F(PulseServer, BuffersNotQueuedAgainInTimeCountTheLostFramesAndFlagTheNextBlock) {
    Capture capture(input_, 1024);
    ASSERT_EQ(capture.Result(), MMSYSERR_NOERROR);
    // The consumer stalls: the ten buffers fill and are not given back.
    ASSERT_TRUE(capture.Collect(10 * 1024, seconds(10), false));
    const auto stalled = steady_clock::now();
    // What a loaded machine lost before the stall is no part of it: once the
    // losses were handed over twice, all counted before it are in `before`.
    ASSERT_TRUE(LossesHandedOver());
    const std::uint64_t before = capture.Loss().lostFrames;
    std::uint64_t lost = 0;
    while ((lost = capture.Loss().lostFrames - before) < 4800 && MsSince(stalled) < 30000)
        std::this_thread::sleep_for(milliseconds(10));
    const long long ms = MsSince(stalled);
    ASSERT_GE(lost, 4800u) << "no loss counted in " << ms << " ms";
    // No more can be lost than the device delivered meanwhile.
    EXPECT_LE(lost, static_cast<std::uint64_t>((ms + 200) * kRate / 1000));

    capture.QueueHeld();
    ASSERT_TRUE(capture.Collect(10 * 1024 + 2048, seconds(10)));
    EXPECT_TRUE(capture.AfterGap(10)) << "the first block after the stall does not say it follows a gap";
}

TEST_F(PulseServer, AHeldUpPumpOverflowsTheHandOverAndTheLossIsCounted) {
    Capture capture(input_, 4096);
    ASSERT_EQ(capture.Result(), MMSYSERR_NOERROR);
    ASSERT_TRUE(capture.Collect(4096, seconds(10)));
    // What a loaded machine lost before the hold is no part of it.
    ASSERT_TRUE(LossesHandedOver());
    const std::uint64_t before = capture.Loss().lostFrames;
    // Held for longer than the second the hand-over holds.
    // No more is lost than the hold lasted, however long a loaded machine
    // made it.
    const auto holding = steady_clock::now();
    audio::PortAudioBackend::Instance().HoldPumpsForTest(true);
    std::this_thread::sleep_for(milliseconds(1600));
    audio::PortAudioBackend::Instance().HoldPumpsForTest(false);
    const long long heldMs = MsSince(holding);
    ASSERT_TRUE(capture.Collect(4096 * 12, seconds(30)));
    const std::uint64_t lost = capture.Loss().lostFrames - before;
    EXPECT_GE(lost, 4800u);
    EXPECT_LE(lost, static_cast<std::uint64_t>(heldMs * kRate / 1000));
    EXPECT_GE(capture.Gaps(), 1);
}

// After the program's last frame the output plays silence; a pump held up
// then (a loaded machine) lets the device run out of it as well. That is no
// gap in what the program played, until the program plays more after it.
TEST_F(PulseServer, SilenceAfterTheLastFrameIsAGapOnlyOnceDataFollowsIt) {
    Playback playback(output_, std::vector<std::int16_t>(kRate / 5 * 2, 8192), false);
    ASSERT_EQ(playback.Result(), MMSYSERR_NOERROR);
    auto& backend = audio::PortAudioBackend::Instance();
    ASSERT_TRUE(soundserver::Await([&] { return playback.Done(); }, 30000)) << "the header never came back";
    // The header comes back once its frames are in the ring: a loaded
    // device may still drop out while it plays them, a loss of the data's
    // own (seen: 280 frames) that is counted before the silence after it.
    playback.WaitPlayed();
    ASSERT_TRUE(LossesHandedOver());
    const std::uint64_t before = playback.Loss().lostFrames;
    // Longer than the hand-over's 100 ms and the server's buffer.
    backend.HoldPumpsForTest(true);
    std::this_thread::sleep_for(milliseconds(2000));
    backend.HoldPumpsForTest(false);
    ASSERT_TRUE(LossesHandedOver());
    EXPECT_EQ(playback.Loss().lostFrames, before) << "silence after the last frame was counted as lost";

    ASSERT_EQ(playback.Again(), MMSYSERR_NOERROR);
    ASSERT_TRUE(soundserver::Await([&] { return playback.Done(); }, 30000)) << "the header never came back";
    ASSERT_TRUE(LossesHandedOver());
    // The silence between the two plays is a gap in what was played now.
    EXPECT_GT(playback.Loss().lostFrames, before);
}

TEST_F(PulseServer, AnOutputWhoseHandOverRunsDryCountsItsUnderrun) {
    const auto started = steady_clock::now();
    Playback playback(output_, std::vector<std::int16_t>(kRate * 2, 0), true);
    ASSERT_EQ(playback.Result(), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(milliseconds(300));
    // What a loaded machine made the output lose as it started is counted
    // too (the first test above prints it); the hold is judged by what it
    // adds, from where the losses before it were handed over (a loss the
    // pump had not handed over yet was counted as the hold's, more than the
    // time since the hold's start).
    ASSERT_TRUE(LossesHandedOver());
    const std::uint64_t before = playback.Loss().lostFrames;
    // Held for longer than the 100 ms the hand-over holds and the device's
    // own buffer; the count reaches the queue when the pump runs again.
    audio::PortAudioBackend::Instance().HoldPumpsForTest(true);
    std::this_thread::sleep_for(milliseconds(3000));
    audio::PortAudioBackend::Instance().HoldPumpsForTest(false);
    const auto released = steady_clock::now();
    WAVELOSS loss{};
    while ((loss = playback.Loss()).lostFrames == before && MsSince(released) < 30000)
        std::this_thread::sleep_for(milliseconds(10));
    // No more is lost than the real time from the output's start to the
    // count read, however long a loaded machine made the hold or what
    // followed. Not from the hold's start: a loaded machine's dropout that
    // began just before it is one underrun with the hold's, handed over
    // only when data flows again (seen: 48 ms more than since the hold).
    EXPECT_GT(loss.lostFrames, before);
    EXPECT_LE(loss.lostFrames, static_cast<std::uint64_t>(MsSince(started) * kRate / 1000));
    std::printf("the output lost %llu frames (%llu before the hold)\n",
                static_cast<unsigned long long>(loss.lostFrames), static_cast<unsigned long long>(before));
}

}  // namespace
