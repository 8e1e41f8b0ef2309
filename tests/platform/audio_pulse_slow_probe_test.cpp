// A format query to a sound server that answers only after the bound (here
// a stopped server, resumed) fails as "not answering" at once, and the device
// is usable again as soon as the late answer comes: a slow server is not a
// hung one. Its own program, so that no close left behind by another case
// holds the device.
#include "SoundServer.h"

#include "audio/PcmFormat.h"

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

}  // namespace
