// The count of silence an output on PulseAudio reports is the silence the
// server played, to the frame. The test's own server plays into a null sink
// that never rewinds (what it played stays played), its monitor is recorded
// by parec, and the output's client thread is held once for longer than the
// server's buffer, as a loaded machine holds it. The tone is a constant
// level on both channels, so every zero frame between its first and last
// frame is silence the server played in a gap.
#include "SoundServer.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

constexpr int kRate = 48000;
constexpr std::int16_t kLeft = 8000, kRight = -12000;

// parec recording the sink's monitor into a file until it is destroyed.
class MonitorRecording {
public:
    explicit MonitorRecording(std::string file) : file_(std::move(file)) {
        const std::string command = "parec --device=korvelle_test.monitor --format=s16le --rate=" +
                                    std::to_string(kRate) + " --channels=2 --raw --latency-msec=20 > '" + file_ +
                                    "' 2>/dev/null & echo $!";
        if (std::FILE* out = ::popen(command.c_str(), "r")) {
            if (std::fscanf(out, "%d", &pid_) != 1) pid_ = -1;
            ::pclose(out);
        }
    }
    ~MonitorRecording() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;
    bool Running() const { return pid_ > 0; }
    std::size_t Frames() const {
        struct stat s {};
        return ::stat(file_.c_str(), &s) == 0 ? static_cast<std::size_t>(s.st_size) / 4 : 0;
    }
    std::vector<std::int16_t> Samples() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 4 * 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    std::string file_;
    int pid_ = -1;
};

// Waits, polling, until `done` holds or `ms` pass (a guard, not a measure).
bool Await(const std::function<bool()>& done, long long ms) {
    const auto start = steady_clock::now();
    while (!done()) {
        if (MsSince(start) > ms) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

TEST(PulseOutputGaps, TheSilenceCountedIsTheSilenceTheServerPlayed) {
    if (std::string why = soundserver::SharedServerMissing(); !why.empty()) GTEST_SKIP() << why;
    if (std::system("command -v parec >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "parec is not installed (pulseaudio-utils, scripts/install-deps.sh)";
    soundserver::PrivateServer server;
    ::setenv("PULSE_TEST_SINK_ARGS", "norewinds=1", 1);
    const std::string why = server.Start();
    ::unsetenv("PULSE_TEST_SINK_ARGS");
    if (!why.empty()) GTEST_SKIP() << why;
    const int device = soundserver::FindOutput("pulse");
    if (device < 0) GTEST_SKIP() << "PortAudio lists no \"pulse\" output (libasound2-plugins missing?)";

    char folder[] = "/tmp/korvelle-gaps-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    MonitorRecording recording(std::string(folder) + "/monitor.raw");
    ASSERT_TRUE(recording.Running());
    // A new server's monitor starts giving samples after its idle block.
    ASSERT_TRUE(Await([&] { return recording.Frames() >= kRate / 10; }, 30000)) << "the monitor gave no samples";

    // Two seconds of the level in buffers of 50 ms, all queued at once.
    constexpr int kBuffers = 40, kFrames = kRate / 20;
    std::vector<std::int16_t> tone(static_cast<std::size_t>(kBuffers) * kFrames * 2);
    for (std::size_t i = 0; i < tone.size(); i += 2) {
        tone[i] = kLeft;
        tone[i + 1] = kRight;
    }
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, kRate, 16, 16});
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, static_cast<UINT>(device), &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<WAVEHDR> headers(kBuffers);
    for (int i = 0; i < kBuffers; ++i) {
        headers[i].lpData = reinterpret_cast<char*>(tone.data() + static_cast<std::size_t>(i) * kFrames * 2);
        headers[i].dwBufferLength = kFrames * 4;
        ASSERT_EQ(waveOutPrepareHeader(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // Once the tone plays, the client thread is held for 600 ms: far longer
    // than the server's buffer, far shorter than the two seconds after which
    // the program takes a silent device for gone.
    ASSERT_TRUE(Await([&] { return WaveHeaderIsDone(headers[2]); }, 30000)) << "the tone did not start";
    audio::PortAudioBackend::Instance().HoldNextOutputCallbackForTest(milliseconds(600));
    ASSERT_TRUE(Await([&] { return WaveHeaderIsDone(headers[kBuffers - 1]); }, 60000)) << "the tone did not end";

    // A header is done once it is in the program's ring, before it is
    // played, and a gap is counted when play resumes after it: the count is
    // read once the recording has heard the tone end, a quarter second of
    // silence after its last frame.
    std::vector<std::int16_t> x;
    std::size_t first = 0, last = 0;
    const auto tone_end_recorded = [&] {
        x = recording.Samples();
        const std::size_t frames = x.size() / 2;
        std::size_t f = 0;
        while (f < frames && x[2 * f] == 0 && x[2 * f + 1] == 0) ++f;
        if (f == frames) return false;
        std::size_t l = frames - 1;
        while (x[2 * l] == 0 && x[2 * l + 1] == 0) --l;
        first = f;
        last = l;
        return frames - 1 - l >= static_cast<std::size_t>(kRate / 4);
    };
    ASSERT_TRUE(Await(tone_end_recorded, 30000)) << "the recording did not hear the tone end";
    WAVELOSS loss{};
    ASSERT_EQ(waveOutGetLoss(out, &loss), MMSYSERR_NOERROR);
    for (auto& h : headers) waveOutUnprepareHeader(out, &h, sizeof(WAVEHDR));
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    std::uint64_t silence = 0;
    std::string runs;  // where the silence lay, for a failure's message
    std::size_t run = 0;
    for (std::size_t f = first; f <= last; ++f) {
        const bool zero = x[2 * f] == 0 && x[2 * f + 1] == 0;
        silence += zero;
        if (zero) {
            ++run;
            continue;
        }
        if (run > 0)
            runs += " " + std::to_string(run) + " frames at tone frame " + std::to_string(f - run - first) + ";";
        run = 0;
        ASSERT_EQ(x[2 * f], kLeft) << "frame " << f;
        ASSERT_EQ(x[2 * f + 1], kRight) << "frame " << f;
    }
    std::printf("silence in the tone: %llu frames, counted %llu in %u reports\n",
                static_cast<unsigned long long>(silence), static_cast<unsigned long long>(loss.lostFrames),
                loss.deviceReports);
    EXPECT_GT(silence, 0u) << "the hold made no gap";
    EXPECT_EQ(loss.lostFrames, silence) << "silence recorded:" << runs;
    EXPECT_GE(loss.deviceReports, 1u);
    std::filesystem::remove_all(folder);
}

}  // namespace
