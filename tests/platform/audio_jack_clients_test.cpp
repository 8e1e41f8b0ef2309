// The program's JACK clients live only while they carry a stream: none stays
// on the server after the device listing (a capture on another device
// meanwhile), one per open stream on a JACK device, none after its close.
// A client of the test's own on a server of its own sees every client come
// and go, feeds the capture two constants and hears what is played, so the
// samples are checked exactly on the way through our JACK host.
#include "JackProbe.h"
#include "SoundServer.h"

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/JackHost.h"
#include "audio/PortAudioBackend.h"
#include "audio/PcmFormat.h"

namespace {

using jackprobe::kLeft;
using jackprobe::kRight;
using jackprobe::kBound;
using jackprobe::NoClientLeft;
using jackprobe::OnlyClient;
using jackprobe::Probe;

// Whether a capture from the probe (its outputs joined to ours) comes to a
// whole buffer of the probe's constants: 0.5 and -0.25 of full scale, as
// 16-bit samples; the open stream `in` signals `event` per buffer.
::testing::AssertionResult CapturesTheProbesConstants(HWAVEIN in, HANDLE event) {
    std::vector<std::int16_t> data(2 * 2048);
    WAVEHDR h{};
    bool constant = false;
    waveInStart(in);
    const auto start = std::chrono::steady_clock::now();
    while (!constant && soundserver::MsSince(start) < kBound) {
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<char*>(data.data());
        h.dwBufferLength = static_cast<DWORD>(data.size() * 2);
        if (waveInPrepareHeader(in, &h, sizeof h) != MMSYSERR_NOERROR) return ::testing::AssertionFailure() << "prepare";
        if (waveInAddBuffer(in, &h, sizeof h) != MMSYSERR_NOERROR) return ::testing::AssertionFailure() << "add";
        while (!WaveHeaderIsDone(h) && soundserver::MsSince(start) < kBound) WaitForSingleObject(event, 100);
        waveInUnprepareHeader(in, &h, sizeof h);
        constant = h.dwBytesRecorded == data.size() * 2;
        for (std::size_t i = 0; constant && i < data.size(); i += 2)
            constant = data[i] == 16383 && data[i + 1] == -8191;
    }
    if (constant) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "last frame " << data[data.size() - 2] << ", " << data.back();
}

TEST(AudioJackClients, OnlyAnOpenStreamOnAJackDeviceKeepsAClientOnTheServer) {
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "clients");
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    Probe probe;
    ASSERT_TRUE(probe.Running());

    // The listing, while the loopback captures.
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    HWAVEIN loopback = nullptr;
    ASSERT_EQ(waveInOpen(&loopback, 0, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    const int systemIn = soundserver::FindInput("system"), systemOut = soundserver::FindOutput("system");
    ASSERT_GE(systemIn, 0);
    ASSERT_GE(systemOut, 0);
    EXPECT_GE(soundserver::FindInput("jack"), 0) << "ALSA's JACK plug-in is listed as before";
    // The listing's clients came (ours, the ALSA plug-in's probe) and went.
    EXPECT_TRUE(soundserver::Serve([&] { return probe.Came() > 0 && probe.Others().empty(); }, kBound))
        << probe.Came() << " came, " << probe.Others().size() << " stay";
    EXPECT_EQ(waveInClose(loopback), MMSYSERR_NOERROR);

    {
        SCOPED_TRACE("capture on \"system\"");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HWAVEIN in = nullptr;
        ASSERT_EQ(waveInOpen(&in, static_cast<UINT>(systemIn), &w, reinterpret_cast<DWORD_PTR>(event), 0,
                             CALLBACK_EVENT),
                  MMSYSERR_NOERROR);
        const std::string ours = OnlyClient(probe);
        ASSERT_FALSE(ours.empty()) << probe.Others().size() << " clients";
        EXPECT_EQ(probe.Connect(probe.Name() + ":out_1", ours + ":in_1"), 0);
        EXPECT_EQ(probe.Connect(probe.Name() + ":out_2", ours + ":in_2"), 0);
        EXPECT_TRUE(CapturesTheProbesConstants(in, event));
        EXPECT_EQ(probe.Others().size(), 1u);
        waveInReset(in);
        EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
        EXPECT_TRUE(NoClientLeft(probe)) << probe.Others().size() << " stay";
        CloseHandle(event);
    }
    {
        SCOPED_TRACE("output on \"system\"");
        HWAVEOUT out = nullptr;
        ASSERT_EQ(waveOutOpen(&out, static_cast<UINT>(systemOut), &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        std::vector<std::int16_t> data(2 * 4800);
        for (std::size_t i = 0; i < data.size(); i += 2) {
            data[i] = 16384;
            data[i + 1] = -8192;
        }
        WAVEHDR h{};
        h.lpData = reinterpret_cast<char*>(data.data());
        h.dwBufferLength = static_cast<DWORD>(data.size() * 2);
        h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        h.dwLoops = INFINITE;
        ASSERT_EQ(waveOutPrepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &h, sizeof h), MMSYSERR_NOERROR);
        const std::string ours = OnlyClient(probe);
        ASSERT_FALSE(ours.empty()) << probe.Others().size() << " clients";
        EXPECT_EQ(probe.Connect(ours + ":out_1", probe.Name() + ":in_1"), 0);
        EXPECT_EQ(probe.Connect(ours + ":out_2", probe.Name() + ":in_2"), 0);
        EXPECT_TRUE(soundserver::Serve([&] { return probe.Heard(0) == kLeft && probe.Heard(1) == kRight; }, kBound))
            << probe.Heard(0) << ", " << probe.Heard(1);
        waveOutReset(out);
        waveOutUnprepareHeader(out, &h, sizeof h);
        EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
        EXPECT_TRUE(NoClientLeft(probe)) << probe.Others().size() << " stay";
    }
}

// libjack waits for a thread it starts only about a second (a thousand
// sleeps of a millisecond) and then fails the activation; a loaded machine
// gave a new thread its first turn later than that, and took the whole
// open past its first bound (kOpenBound) with the server answering. Such a
// stream opens once its thread runs, and carries the samples.
TEST(AudioJackClients, AStreamWhoseThreadTakesLongerToStartThanLibjackWaitsOpensAndCaptures) {
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "clients");
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    Probe probe;
    ASSERT_TRUE(probe.Running());
    const int systemIn = soundserver::FindInput("system");
    ASSERT_GE(systemIn, 0) << server.State();

    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    using std::chrono::milliseconds;
    for (const milliseconds hold : {milliseconds(1500), audio::PortAudioBackend::kOpenBound + milliseconds(500)}) {
        SCOPED_TRACE("the activation's thread held " + std::to_string(hold.count()) + " ms");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HWAVEIN in = nullptr;
        audio::JackStreamClient::HoldNextActivationThreadForTest(hold);
        ASSERT_EQ(waveInOpen(&in, static_cast<UINT>(systemIn), &w, reinterpret_cast<DWORD_PTR>(event), 0,
                             CALLBACK_EVENT),
                  MMSYSERR_NOERROR)
            << server.State();
        const std::string ours = OnlyClient(probe);
        ASSERT_FALSE(ours.empty()) << probe.Others().size() << " clients";
        // Joined already where a capture ran before in this process: a
        // capture opened again joins the ports its stream last had (the
        // probe's).
        for (const char* c : {"1", "2"}) {
            const int e = probe.Connect(probe.Name() + ":out_" + c, ours + ":in_" + c);
            EXPECT_TRUE(e == 0 || e == EEXIST) << e;
        }
        EXPECT_TRUE(CapturesTheProbesConstants(in, event));
        waveInReset(in);
        EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
        EXPECT_TRUE(NoClientLeft(probe)) << probe.Others().size() << " stay";
        CloseHandle(event);
    }
}

}  // namespace
