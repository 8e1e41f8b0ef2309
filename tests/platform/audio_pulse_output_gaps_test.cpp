// The count of silence an output on PulseAudio reports is the silence the
// server played, to the frame. The test's own server plays into a null sink,
// its monitor is recorded by parec, and the output's client thread is held
// once for longer than the server's buffer, as a loaded machine holds it.
// Each frame of the tone carries its own number, so the recording shows the
// silence and how far the tone moved across it.
#include "SoundServer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace {

using namespace std::chrono;
using soundserver::MonitorRecording;
using soundserver::Await;
using soundserver::MsSince;

constexpr int kRate = 48000;

// Frame k of the tone says k: the left sample is 1 + k mod 16384, the right
// -(1 + k / 16384), never zero, so a recording shows both the silence and
// how far the tone moved across it.
constexpr int kCodeBase = 16384;
std::int16_t CodeLeft(std::size_t k) { return static_cast<std::int16_t>(1 + k % kCodeBase); }
std::int16_t CodeRight(std::size_t k) { return static_cast<std::int16_t>(-1 - static_cast<long>(k / kCodeBase)); }
long CodeOf(std::int16_t left, std::int16_t right) {
    if (left < 1 || right > -1) return -1;
    return (left - 1) + static_cast<long>(kCodeBase) * (-right - 1);
}

struct Played {
    std::uint64_t silence = 0;   // zero frames between the tone's first and last frame
    std::uint64_t inserted = 0;  // frames the tone moved beyond its own length
    std::uint64_t unheard = 0;   // frames of the tone the recording never gave
    std::uint64_t counted = 0;
    unsigned reports = 0;
    std::string runs;
};

// Where the output's client thread is held: once the tone plays, or while
// its last buffer is handed over (the gap then falls among the frames the
// device still plays after every header has come back).
enum class HoldAt { Start, End };

// Plays two seconds of the coded tone on "pulse" of a private server whose
// null sink takes `sinkArgs`, holds the output's client thread `hold` once
// at `at`, and compares the recording of the sink's monitor with the count
// of lost output.
void PlayHeldTone(const char* sinkArgs, milliseconds hold, HoldAt at, Played* played) {
    if (std::string why = soundserver::SharedServerMissing(); !why.empty()) GTEST_SKIP() << why;
    if (std::system("command -v parec >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "parec is not installed (pulseaudio-utils, scripts/install-deps.sh)";
    soundserver::PrivateServer server;
    const std::string why = server.Start(sinkArgs);
    if (!why.empty()) GTEST_SKIP() << why;
    const int device = soundserver::FindOutput("pulse");
    if (device < 0) GTEST_SKIP() << "PortAudio lists no \"pulse\" output (libasound2-plugins missing?)";

    char folder[] = "/tmp/korvelle-gaps-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    MonitorRecording recording(std::string(folder) + "/monitor.raw");
    ASSERT_TRUE(recording.Running());
    // A new server's monitor starts giving samples after its idle block.
    ASSERT_TRUE(Await([&] { return recording.Frames() >= kRate / 10; }, 30000)) << "the monitor gave no samples";

    // Two seconds of the tone in buffers of 50 ms, all queued at once.
    constexpr int kBuffers = 40, kFrames = kRate / 20;
    constexpr std::size_t kToneFrames = static_cast<std::size_t>(kBuffers) * kFrames;
    std::vector<std::int16_t> tone(kToneFrames * 2);
    for (std::size_t k = 0; k < kToneFrames; ++k) {
        tone[2 * k] = CodeLeft(k);
        tone[2 * k + 1] = CodeRight(k);
    }
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, kRate, 16, 16});
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, static_cast<UINT>(device), &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<WAVEHDR> headers(kBuffers);
    const int heldBack = at == HoldAt::End ? 1 : 0;
    for (int i = 0; i < kBuffers; ++i) {
        headers[i].lpData = reinterpret_cast<char*>(tone.data() + static_cast<std::size_t>(i) * kFrames * 2);
        headers[i].dwBufferLength = kFrames * 4;
        ASSERT_EQ(waveOutPrepareHeader(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        if (i < kBuffers - heldBack) {
            ASSERT_EQ(waveOutWrite(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
    }
    const int holdAfter = at == HoldAt::End ? kBuffers - 2 : 2;
    ASSERT_TRUE(Await([&] { return WaveHeaderIsDone(headers[holdAfter]); }, 60000)) << "the tone did not play";
    audio::PortAudioBackend::Instance().HoldNextOutputCallbackForTest(hold);
    if (heldBack > 0) {
        ASSERT_EQ(waveOutWrite(out, &headers[kBuffers - 1], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(Await([&] { return WaveHeaderIsDone(headers[kBuffers - 1]); }, 60000)) << "the tone did not end";

    // A header is done once it is in the program's hands, before it is
    // played, and a gap is counted when play resumes after it: the count is
    // final once the output has played its last frame.
    ASSERT_EQ(waveOutWaitPlayed(out), MMSYSERR_NOERROR);
    WAVELOSS loss{};
    ASSERT_EQ(waveOutGetLoss(out, &loss), MMSYSERR_NOERROR);
    // The tone's end is its last frame with a quarter second of silence
    // after it: a gap that long inside the tone, recorded before the rest
    // of the tone on a loaded machine, is not.
    MonitorRecording::Span heard;
    ASSERT_TRUE(Await(
        [&] {
            if (!recording.HeardEnd(kRate / 4, &heard)) return false;
            const std::vector<std::int16_t>& x = recording.Samples();
            return CodeOf(x[2 * heard.last], x[2 * heard.last + 1]) == static_cast<long>(kToneFrames) - 1;
        },
        30000))
        << "the recording did not hear the tone's last frame and silence after it";
    for (auto& h : headers) waveOutUnprepareHeader(out, &h, sizeof(WAVEHDR));
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    played->counted = loss.lostFrames;
    played->reports = loss.deviceReports;
    const std::vector<std::int16_t>& x = recording.Samples();
    const std::size_t first = heard.first, last = heard.last;
    std::size_t run = 0;
    long previous = -1;
    for (std::size_t f = first; f <= last; ++f) {
        const bool zero = x[2 * f] == 0 && x[2 * f + 1] == 0;
        played->silence += zero;
        if (zero) {
            ++run;
            continue;
        }
        const long k = CodeOf(x[2 * f], x[2 * f + 1]);
        ASSERT_GE(k, 0) << "frame " << f << " is no frame of the tone";
        ASSERT_LT(k, static_cast<long>(kToneFrames)) << "frame " << f;
        ASSERT_GT(k, previous) << "frame " << f << " plays the tone backwards";
        if (run > 0)
            played->runs += " " + std::to_string(run) + " frames between tone frames " + std::to_string(previous) +
                            " and " + std::to_string(k) + ";";
        if (previous >= 0) played->unheard += static_cast<std::uint64_t>(k - previous - 1);
        previous = k;
        run = 0;
    }
    ASSERT_EQ(CodeOf(x[2 * first], x[2 * first + 1]), 0) << "the recording missed the tone's start";
    ASSERT_EQ(previous, static_cast<long>(kToneFrames) - 1) << "the recording missed the tone's end";
    played->inserted = (last - first + 1) - kToneFrames;
    std::printf("sink %s, hold at the %s: silence %llu, moved %llu, unheard %llu, counted %llu in %u reports;%s\n", sinkArgs,
                at == HoldAt::End ? "end" : "start",
                static_cast<unsigned long long>(played->silence), static_cast<unsigned long long>(played->inserted),
                static_cast<unsigned long long>(played->unheard), static_cast<unsigned long long>(played->counted),
                played->reports, played->runs.c_str());
    std::filesystem::remove_all(folder);
}

// The silence a recording of the sink's monitor shows is the count, on a
// sink that never rewinds (where the tone then moved across the gap by
// exactly that silence, no data lost) and on one that rewinds, the server's
// default (where the server renders part of that silence again with the
// late data, which the monitor had already passed on: the tone moves less
// than the silence, by the part the recording never gets). On the rewinding
// sink the server tells play resumed as soon as the late data arrives, so
// the count must be asked for before that data is written. A gap among the
// last frames, played after every header has come back, is counted as well
// once the output has played them. The rewinding sink's count is the one
// its server gave just before the data arrived, and a server held up between
// that answer and the data renders one more block of silence (kRenderBlock:
// every silence recorded there is a whole number of them) that no answer
// tells: there the count may fall short by that one block.
constexpr std::uint64_t kRenderBlock = kRate / 50;

TEST(PulseOutputGaps, TheSilenceCountedIsTheSilenceTheServerPlayed) {
    for (const HoldAt at : {HoldAt::Start, HoldAt::End}) {
        for (const char* sink : {"norewinds=1", ""}) {
            SCOPED_TRACE(std::string("null sink with \"") + sink + "\", hold at the " +
                         (at == HoldAt::End ? "end" : "start"));
            Played p;
            PlayHeldTone(sink, milliseconds(600), at, &p);
            if (HasFatalFailure() || IsSkipped()) return;
            EXPECT_GT(p.silence, 0u) << "the hold made no gap";
            EXPECT_GE(p.reports, 1u);
            if (*sink != '\0') {
                EXPECT_EQ(p.counted, p.silence) << "silence recorded:" << p.runs;
                EXPECT_EQ(p.unheard, 0u) << "a sink that never rewinds lost data";
            } else {
                EXPECT_LE(p.counted, p.silence) << "silence recorded:" << p.runs;
                EXPECT_LE(p.silence - std::min(p.counted, p.silence), kRenderBlock)
                    << "counted " << p.counted << "; silence recorded:" << p.runs;
            }
        }
    }
}

}  // namespace
