// A format query to a sound server that answers only after the bound (here
// a stopped server, resumed) fails as "not answering" at once, and the device
// is usable again as soon as the late answer comes: a slow server is not a
// hung one. The same for an open: one slower than a close may be still opens,
// and one past its own bound leaves the device usable once it comes back.
// Each case is its own program, so that no close left behind by another case
// holds the device.
#include "SoundServer.h"

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

TEST(PulseServerSlowProbe, ADeviceWhoseQueryCameBackLateAnswersAgain) {
    soundserver::PrivateServer server;
    int device = -1;
    if (const std::string why = soundserver::StartWithPulseInput(server, &device); !why.empty()) GTEST_SKIP() << why;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    const UINT id = static_cast<UINT>(device);
    ASSERT_EQ(waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);

    server.Signal(SIGSTOP);
    const auto asking = steady_clock::now();
    const MMRESULT stopped = waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY);
    EXPECT_LE(MsSince(asking), 2500 + soundserver::kLoadRoomMs);
    EXPECT_EQ(stopped, WAVERR_NOTANSWERING);
    server.Signal(SIGCONT);

    // The query left behind comes back once the server runs again; the
    // device then takes the format as before. Asked until it does, with a
    // guard only.
    MMRESULT r = stopped;
    const auto resumed = steady_clock::now();
    while (r != MMSYSERR_NOERROR && MsSince(resumed) < 60000) {
        std::this_thread::sleep_for(milliseconds(50));
        r = waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY);
    }
    EXPECT_EQ(r, MMSYSERR_NOERROR) << "the device stayed unusable after its server answered";
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

// A query slower than a close may be, on a server that answers (a loaded
// machine), still answers; one past an open's bound is refused, as a device
// there that does not answer, while its server does.
TEST(PulseServerSlowProbe, AQuerySlowerThanACloseOnAServerThatAnswersStillAnswers) {
    soundserver::PrivateServer server;
    int device = -1;
    if (const std::string why = soundserver::StartWithPulseInput(server, &device); !why.empty()) GTEST_SKIP() << why;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    const UINT id = static_cast<UINT>(device);
    auto& backend = audio::PortAudioBackend::Instance();
    using audio::PortAudioBackend;

    backend.HoldNextOpenForTest(PortAudioBackend::kCloseBound + milliseconds(500));
    EXPECT_EQ(waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR) << "a slow query was refused";

    backend.HoldNextOpenForTest(PortAudioBackend::kOpenBound + milliseconds(1500));
    const auto asking = steady_clock::now();
    EXPECT_EQ(waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NODRIVER);
    EXPECT_LE(MsSince(asking), PortAudioBackend::kOpenBound.count() + soundserver::kLoadRoomMs);
}

TEST(PulseServerSlowProbe, AnOpenSlowerThanACloseOpensAndOneLeftBehindFreesItsDeviceWhenItComesBack) {
    soundserver::PrivateServer server;
    int device = -1;
    if (const std::string why = soundserver::StartWithPulseInput(server, &device); !why.empty()) GTEST_SKIP() << why;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    const UINT id = static_cast<UINT>(device);
    auto& backend = audio::PortAudioBackend::Instance();
    using audio::PortAudioBackend;

    // Slower than a close may be, well within an open's bound.
    backend.HoldNextOpenForTest(PortAudioBackend::kCloseBound + milliseconds(200));
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR) << "a slow open was refused";
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);

    // Past the open's bound: refused when the bound is reached, and the
    // device is not used while the open is out.
    backend.HoldNextOpenForTest(PortAudioBackend::kOpenBound + milliseconds(1500));
    const auto opening = steady_clock::now();
    in = nullptr;
    EXPECT_NE(waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_LE(MsSince(opening), PortAudioBackend::kOpenBound.count() + soundserver::kLoadRoomMs);
    EXPECT_EQ(in, nullptr);

    // Once the open left behind has come back (and closed what it opened),
    // the device opens again. Asked until it does, with a guard only.
    MMRESULT r = MMSYSERR_NODRIVER;
    const auto refused = steady_clock::now();
    while (r != MMSYSERR_NOERROR && MsSince(refused) < 60000) {
        std::this_thread::sleep_for(milliseconds(50));
        in = nullptr;
        r = waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL);
    }
    ASSERT_EQ(r, MMSYSERR_NOERROR) << "the device stayed unusable after its open came back";
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

}  // namespace
