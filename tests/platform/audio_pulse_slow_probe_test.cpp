// A format query to a sound server that answers only after the bound (here
// a stopped server, resumed) fails as "not answering" at once, and the device
// is usable again as soon as the late answer comes: a slow server is not a
// hung one. The same for an open: one slower than a close may be still opens,
// and one past its own bound leaves the device usable once it comes back;
// and for a query or a close slower than a second on a server that answers.
// Each case is its own program, so that no close left behind by another case
// holds the device.
#include "SoundServer.h"

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;
using audio::PortAudioBackend;

// The case's own PulseAudio server, and the "pulse" input on it.
class PulseServerSlowProbe : public ::testing::Test {
protected:
    void SetUp() override {
        int device = -1;
        if (const std::string why = soundserver::StartWithPulseInput(server, &device); !why.empty()) GTEST_SKIP() << why;
        id = static_cast<UINT>(device);
    }
    // Asks until the device takes it (a call left behind has come back),
    // with a guard only; what it last answered.
    static MMRESULT UntilTaken(const std::function<MMRESULT()>& ask) {
        MMRESULT r = ask();
        const auto start = steady_clock::now();
        while (r != MMSYSERR_NOERROR && MsSince(start) < 60000) {
            std::this_thread::sleep_for(milliseconds(50));
            r = ask();
        }
        return r;
    }
    MMRESULT Query() const { return waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY); }

    soundserver::PrivateServer server;
    UINT id = 0;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    PortAudioBackend& backend = PortAudioBackend::Instance();
};

TEST_F(PulseServerSlowProbe, ADeviceWhoseQueryCameBackLateAnswersAgain) {
    ASSERT_EQ(Query(), MMSYSERR_NOERROR);

    server.Signal(SIGSTOP);
    const auto asking = steady_clock::now();
    const MMRESULT stopped = Query();
    EXPECT_LE(MsSince(asking), 2500 + soundserver::kLoadRoomMs);
    EXPECT_EQ(stopped, WAVERR_NOTANSWERING);
    server.Signal(SIGCONT);

    // The query left behind comes back once the server runs again; the
    // device then takes the format as before.
    EXPECT_EQ(UntilTaken([this] { return Query(); }), MMSYSERR_NOERROR)
        << "the device stayed unusable after its server answered";
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

// A query slower than a close may be, on a server that answers (a loaded
// machine), still answers; one past an open's bound is refused, as a device
// there that does not answer, while its server does.
TEST_F(PulseServerSlowProbe, AQuerySlowerThanACloseOnAServerThatAnswersStillAnswers) {

    backend.HoldNextOpenForTest(PortAudioBackend::kCloseBound + milliseconds(500));
    EXPECT_EQ(Query(), MMSYSERR_NOERROR) << "a slow query was refused";

    backend.HoldNextOpenForTest(PortAudioBackend::kOpenBound + milliseconds(1500));
    const auto asking = steady_clock::now();
    EXPECT_EQ(Query(), MMSYSERR_NODRIVER);
    EXPECT_LE(MsSince(asking), PortAudioBackend::kOpenBound.count() + soundserver::kLoadRoomMs);
    // Once the query left behind has come back, the device takes the
    // format again.
    EXPECT_EQ(UntilTaken([this] { return Query(); }), MMSYSERR_NOERROR)
        << "the device stayed unusable after its query came back";
}

TEST_F(PulseServerSlowProbe, AnOpenSlowerThanACloseOpensAndOneLeftBehindFreesItsDeviceWhenItComesBack) {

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
    // the device opens again.
    ASSERT_EQ(UntilTaken([&] {
                  in = nullptr;
                  return waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL);
              }),
              MMSYSERR_NOERROR)
        << "the device stayed unusable after its open came back";
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

// A close slower than a second, of a device whose server answers (a loaded
// machine), lets go of the device; one past an open's bound is refused, and
// the device opens again once the close left behind has come back.
TEST_F(PulseServerSlowProbe, ACloseSlowerThanASecondClosesAndOneLeftBehindFreesItsDeviceWhenItComesBack) {
    HWAVEIN in = nullptr;
    const auto open = [&] {
        in = nullptr;
        return waveInOpen(&in, id, &w, 0, 0, CALLBACK_NULL);
    };
    ASSERT_EQ(open(), MMSYSERR_NOERROR);
    backend.HoldNextCloseForTest(PortAudioBackend::kCloseBound + milliseconds(500));
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR) << "a slow close was refused";

    ASSERT_EQ(open(), MMSYSERR_NOERROR) << "the device stayed unusable after a slow close";
    backend.HoldNextCloseForTest(PortAudioBackend::kOpenBound + milliseconds(1500));
    const auto closing = steady_clock::now();
    EXPECT_EQ(waveInClose(in), MMSYSERR_NODRIVER);
    EXPECT_LE(MsSince(closing), PortAudioBackend::kOpenBound.count() + soundserver::kLoadRoomMs);
    ASSERT_EQ(UntilTaken(open), MMSYSERR_NOERROR) << "the device stayed unusable after its close came back";
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

}  // namespace
