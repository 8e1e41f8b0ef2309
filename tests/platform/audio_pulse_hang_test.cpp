// A sound server that stops answering (SIGSTOP) never holds a close for
// longer than the bound. Its own program: the device whose close was left
// behind stays unusable in this process.
#include "SoundServer.h"

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

TEST(PulseServerHang, AStoppedServerNeverBlocksCloseBeyondTheBound) {
    soundserver::PrivateServer server;
    int device = -1;
    if (const std::string why = soundserver::StartWithPulseInput(server, &device); !why.empty()) GTEST_SKIP() << why;

    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, static_cast<UINT>(device), &w, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT),
              MMSYSERR_NOERROR);
    std::vector<std::int16_t> data(10 * 2048 * 2);
    WAVEHDR headers[10]{};
    for (int i = 0; i < 10; ++i) {
        headers[i].lpData = reinterpret_cast<char*>(data.data() + i * 2048 * 2);
        headers[i].dwBufferLength = 2048 * 4;
        waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR));
        waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR));
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    const auto started = steady_clock::now();
    while (!WaveHeaderIsDone(headers[0]) && MsSince(started) < 10000) WaitForSingleObject(event, 50);
    ASSERT_TRUE(WaveHeaderIsDone(headers[0])) << "the server delivered nothing";

    server.Signal(SIGSTOP);
    std::this_thread::sleep_for(milliseconds(100));  // the stream notices it is not served
    const auto closing = steady_clock::now();
    EXPECT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    for (auto& h : headers) waveInUnprepareHeader(in, &h, sizeof h);
    const MMRESULT closed = waveInClose(in);
    const long long ms = MsSince(closing);
    EXPECT_LE(ms, 1500 + soundserver::kLoadRoomMs) << "close took " << ms << " ms";
    EXPECT_TRUE(closed == MMSYSERR_NOERROR || closed == MMSYSERR_NODRIVER) << closed;
    std::printf("close on a stopped server: %lld ms, result %u\n", ms, closed);

    // Opening it again comes back within the bound too, whatever it answers.
    const auto reopening = steady_clock::now();
    HWAVEIN again = nullptr;
    const MMRESULT r = waveInOpen(&again, static_cast<UINT>(device), &w, 0, 0, CALLBACK_NULL);
    EXPECT_LE(MsSince(reopening), 2500 + soundserver::kLoadRoomMs);
    if (closed == MMSYSERR_NODRIVER) {
        EXPECT_EQ(r, WAVERR_NOTANSWERING);  // marked unusable, its server silent
    }
    if (r == MMSYSERR_NOERROR) waveInClose(again);

    server.Signal(SIGCONT);
    CloseHandle(event);
}

}  // namespace

namespace {

TEST(PulseServerHang, AnOpenOnAStoppedServerComesBackWithinTheBound) {
    soundserver::PrivateServer server;
    int device = -1;
    if (const std::string why = soundserver::StartWithPulseInput(server, &device); !why.empty()) GTEST_SKIP() << why;

    // No question to the server is out when it stops (one of an earlier
    // case's server would be): one that it answers has come back.
    ASSERT_TRUE(soundserver::Await(
        [] {
            return audio::AskServer(audio::SoundServer::Pulse, audio::PortAudioBackend::kCloseBound, false) ==
                   audio::ServerAnswer::Answers;
        },
        60000));
    server.Signal(SIGSTOP);
    const unsigned long joined = audio::QuestionsJoinedForTest(audio::SoundServer::Pulse);
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    const auto opening = steady_clock::now();
    HWAVEIN in = nullptr;
    const MMRESULT r = waveInOpen(&in, static_cast<UINT>(device), &w, 0, 0, CALLBACK_NULL);
    const long long ms = MsSince(opening);
    // The format query is bounded a second, and so is the question to the
    // server that follows its failure.
    EXPECT_LE(ms, 2500 + soundserver::kLoadRoomMs) << "open took " << ms << " ms";
    std::printf("open on a stopped server: %lld ms, result %u\n", ms, r);
    if (r == MMSYSERR_NOERROR) {
        const auto closing = steady_clock::now();
        waveInClose(in);
        EXPECT_LE(MsSince(closing), 1500 + soundserver::kLoadRoomMs);
    } else {
        EXPECT_EQ(r, WAVERR_NOTANSWERING);
        // The server is asked once, when the query passes its bound: a
        // second question, to say why it failed, waited behind the first
        // (out on the stopped server) for a whole bound more.
        EXPECT_EQ(audio::QuestionsJoinedForTest(audio::SoundServer::Pulse), joined)
            << "the failed query asked the silent server again";
    }
    server.Signal(SIGCONT);
}

}  // namespace
