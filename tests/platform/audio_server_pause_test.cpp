// A paused program is not a removed device: this process stopped (SIGSTOP)
// and continued while it captures from a sound server goes on capturing,
// the frames of the pause counted as lost; a server stopped as long is told
// apart (the stream says its server is not answering) and capture goes on
// once it runs again. On a PulseAudio server (ALSA's plug-in, "pulse") and
// on a JACK server (its own ports, "system", through our JACK host), each a
// server of the test's own.
#include "PulseCapture.h"

#include <cinttypes>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono;
using pulsecapture::Capture;
using pulsecapture::kRate;
using pulsecapture::LossesHandedOver;
using soundserver::MsSince;

// What may be on its way to the capture at any moment: the server's latency,
// the buffer being filled (4096 frames) and the hand-over's ring (a second).
constexpr long long kOnTheWayMs = 1500;

// What the capture accounted for so far: frames received and counted lost.
std::uint64_t Accounted(const Capture& capture) {
    return capture.Received().size() / 2 + capture.Loss().lostFrames;
}

using Kind = soundserver::PrivateServer::Kind;

// A server and how long the program or the server is held, in seconds.
using Case = std::tuple<Kind, int>;

class ProgramPaused : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (kind_ == Kind::Pulse) {
            if (const std::string why = soundserver::StartWithPulseInput(server_, &input_); !why.empty())
                GTEST_SKIP() << why;
            return;
        }
        if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
        if (const std::string why = server_.Start(); !why.empty()) GTEST_SKIP() << why;
        input_ = soundserver::FindInput(Device());
        ASSERT_GE(input_, 0) << "the JACK server runs but \"system\" is not listed; " << server_.State();
    }
    // The device of the server the case captures from and plays to.
    const char* Device() const { return kind_ == Kind::Pulse ? "pulse" : "system"; }
    milliseconds Hold() const { return seconds(std::get<1>(GetParam())); }

    const Kind kind_ = std::get<0>(GetParam());
    soundserver::PrivateServer server_{kind_, "pause"};
    int input_ = -1;
};

TEST_P(ProgramPaused, CaptureGoesOnAndThePauseIsCountedAsLost) {
    Capture capture(input_, 4096);
    ASSERT_EQ(capture.Result(), MMSYSERR_NOERROR) << server_.State();
    ASSERT_TRUE(capture.Collect(kRate, seconds(60))) << "the server delivered nothing";
    ASSERT_TRUE(LossesHandedOver());
    const std::uint64_t before = Accounted(capture);
    const std::uint64_t lostBefore = capture.Loss().lostFrames;
    const auto from = steady_clock::now();
    const milliseconds held = soundserver::HoldThisProcess(Hold());
    // The server kept recording meanwhile and hands the pause over when the
    // program runs again: every frame of it arrives or is counted lost
    // (what the ring and the buffers cannot take), until the capture has
    // accounted for the time that passed, but for what is on its way (the
    // server's latency, a buffer being filled, the ring). That room is
    // less than the pause, so a pause left uncounted shows however short:
    // the capture catches up with the time that passed only where it is
    // counted.
    const long long roomMs = std::min<long long>(kOnTheWayMs, Hold().count() / 2);
    const auto behind = [&] {
        const std::uint64_t due = static_cast<std::uint64_t>(std::max<long long>(0, MsSince(from) - roomMs)) * kRate / 1000;
        return Accounted(capture) - before < due;
    };
    // And it goes on: two seconds more at least.
    const std::size_t more = capture.Received().size() / 2 + 2 * kRate;
    const auto start = steady_clock::now();
    while ((behind() || capture.Received().size() / 2 < more) && MsSince(start) < 60000 &&
           capture.Collect(capture.Received().size() / 2 + 4096, seconds(60))) {
    }
    EXPECT_EQ(capture.QueueFailure(), MMSYSERR_NOERROR) << "capture ended after the pause";
    EXPECT_FALSE(behind()) << "the pause was not accounted for";
    ASSERT_TRUE(LossesHandedOver());
    const long long spanMs = MsSince(from);
    const std::uint64_t lost = capture.Loss().lostFrames - lostBefore;
    const std::uint64_t accounted = Accounted(capture) - before;
    // Nothing is counted twice: no more than the time that passed and what
    // was on its way as it began.
    EXPECT_LE(accounted, static_cast<std::uint64_t>(spanMs + kOnTheWayMs) * kRate / 1000);
    std::printf("held %lld ms: %" PRIu64 " frames lost, %" PRIu64 " accounted over %lld ms (%" PRIu64 " frames)\n",
                static_cast<long long>(held.count()), lost, accounted, spanMs,
                static_cast<std::uint64_t>(spanMs) * kRate / 1000);
}

// An output too: the device goes on taking frames after the pause, for two
// seconds and more, and its queue still takes calls.
TEST_P(ProgramPaused, AnOutputGoesOn) {
    const int output = soundserver::FindOutput(Device());
    ASSERT_GE(output, 0);
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, kRate, 16, 16});
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, static_cast<UINT>(output), &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR)
        << server_.State();
    std::vector<std::int16_t> silence(kRate / 10 * 2, 0);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(silence.data());
    header.dwBufferLength = static_cast<DWORD>(silence.size() * 2);
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = INFINITE;
    waveOutPrepareHeader(out, &header, sizeof header);
    ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    const auto taken = [out] {
        WAVEPOSITION p{};
        return waveOutGetPlayPosition(out, &p) == MMSYSERR_NOERROR ? p.framesTaken : 0;
    };
    ASSERT_TRUE(soundserver::Await([&] { return taken() >= kRate / 2; }, 60000)) << "the output never played";
    soundserver::HoldThisProcess(Hold());
    const std::uint64_t after = taken();
    EXPECT_TRUE(soundserver::Await([&] { return taken() >= after + 2 * kRate; }, 60000))
        << "the output stopped after the pause";
    EXPECT_EQ(waveOutPause(out), MMSYSERR_NOERROR) << "the output was given up";
    EXPECT_EQ(waveOutRestart(out), MMSYSERR_NOERROR);
    waveOutReset(out);
    waveOutUnprepareHeader(out, &header, sizeof header);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& p) {
    return std::string(std::get<0>(p.param) == Kind::Pulse ? "pulse" : "jack") + "_" +
           std::to_string(std::get<1>(p.param)) + "s";
}

const auto kCases = ::testing::Combine(::testing::Values(Kind::Pulse, Kind::Jack), ::testing::Values(1, 2, 5, 10));

INSTANTIATE_TEST_SUITE_P(Seconds, ProgramPaused, kCases, CaseName);

// The server stopped instead, for the whole hold: its device is told as
// not answering once it has had two seconds to call, never as removed; one
// stopped for a second goes on. Once the server runs again, a capture not
// given up goes on, and one given up opens again and captures.
class ServerPaused : public ProgramPaused {};

TEST_P(ServerPaused, ItsDeviceIsToldAsNotAnsweringNeverAsRemovedAndCapturesOnceItRuns) {
    const milliseconds hold = Hold();
    auto capture = std::make_unique<Capture>(input_, 4096);
    ASSERT_EQ(capture->Result(), MMSYSERR_NOERROR) << server_.State();
    ASSERT_TRUE(capture->Collect(kRate, seconds(60))) << "the server delivered nothing";
    const std::size_t all = std::numeric_limits<std::size_t>::max();
    server_.Signal(SIGSTOP);
    const auto stopped = steady_clock::now();
    // Buffers are queued again as they come back, until the device is given
    // up or the hold has passed.
    capture->Collect(all, hold);
    // Stopped that long, the server is told as not answering: waited for
    // (a guard only) while it stays stopped, however slowly a loaded
    // machine comes to it.
    if (hold >= seconds(5)) capture->Collect(all, seconds(60));
    const MMRESULT told = capture->QueueFailure();
    const long long toldMs = MsSince(stopped);
    // The stop itself lasts the whole hold, told or not.
    std::this_thread::sleep_until(stopped + hold);
    server_.Signal(SIGCONT);
    std::printf("server stopped %lld ms: the queue answered %u after %lld ms\n", MsSince(stopped), told, toldMs);
    if (hold <= seconds(1)) {
        EXPECT_EQ(told, MMSYSERR_NOERROR);
    }
    if (hold >= seconds(5)) {
        EXPECT_NE(told, MMSYSERR_NOERROR) << "a server stopped that long was not told";
    }
    if (told == MMSYSERR_NOERROR) {
        EXPECT_TRUE(capture->Collect(capture->Received().size() / 2 + 2 * kRate, seconds(60)))
            << "capture ended after the server ran again: " << capture->QueueFailure();
        return;
    }
    EXPECT_EQ(told, WAVERR_NOTANSWERING);
    // Not before the device had two seconds to call.
    EXPECT_GE(toldMs, 2000);
    // "Off" and "On" again.
    capture.reset();
    Capture again(input_, 4096);
    ASSERT_EQ(again.Result(), MMSYSERR_NOERROR) << "the device did not open once its server ran again; " << server_.State();
    EXPECT_TRUE(again.Collect(kRate, seconds(60)))
        << "the device did not capture once its server ran again: " << again.QueueFailure();
}

INSTANTIATE_TEST_SUITE_P(Seconds, ServerPaused, kCases, CaseName);

}  // namespace
