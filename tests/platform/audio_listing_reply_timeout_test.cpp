// A sound server stopped (SIGSTOP) for longer than PulseAudio's client
// library waits for a reply (30 s) while the devices are listed: PortAudio
// gives up on it and leaves its devices out. The listing found the server
// silent and marked its devices, promising the real ones once it answers; so
// when it answers, PortAudio's list is read again and has them. The test
// hook stands in for the 30 s: the listing finds the server's devices left
// out. The listing happens once per process: this is a program run of its own.
#include "SoundServer.h"

#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"

namespace {

std::vector<std::string> notices;
bool listedLater = false;

// The notices come as posted events: the test's loop runs them, and each
// ends the wait of the loop that runs it.
QEventLoop* waiting = nullptr;
void Heard() {
    if (waiting != nullptr) waiting->quit();
}

// Runs the GUI thread's events until done(); a two-minute guard.
bool ServedUntil(const std::function<bool()>& done) {
    QTimer guard;
    guard.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(120000);
    waiting = &loop;
    while (!done() && guard.isActive()) loop.exec();
    waiting = nullptr;
    return done();
}

TEST(ListingPastTheReplyTimeOut, TheServersDevicesLeftOutAreListedOnceItAnswers) {
    if (const std::string missing = soundserver::SharedServerMissing(); !missing.empty()) GTEST_SKIP() << missing;
    soundserver::PrivateServer server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    const std::vector<std::string> named = audio::ServerDevices(audio::SoundServer::Pulse);
    ASSERT_NE(std::find(named.begin(), named.end(), "pulse"), named.end()) << "ALSA defines no \"pulse\" device";
    server.Signal(SIGSTOP);

    audio::PortAudioBackend::Instance().LeaveServerOutOfListingForTest(audio::SoundServer::Pulse);
    waveSetListingNotice([](const char* text) {
        notices.emplace_back(text);
        Heard();
    });
    ASSERT_FALSE(waveListDevices(0, [] {
        listedLater = true;
        Heard();
    }));
    // The server is found silent and its devices marked.
    ASSERT_TRUE(ServedUntil([] { return !notices.empty(); })) << "no notice";
    EXPECT_TRUE(waveDeviceNotAnswering(TRUE, WAVE_BUILTIN_DEVICES));

    // It answers: the listing ends with its real devices, none marked.
    server.Signal(SIGCONT);
    ASSERT_TRUE(ServedUntil([] { return listedLater; })) << "the listing never ended";
    EXPECT_TRUE(waveListDevices(0, nullptr));
    const int pulseIn = soundserver::FindInput("pulse");
    ASSERT_GE(pulseIn, 0) << "the server's devices stayed left out";
    EXPECT_GE(soundserver::FindOutput("pulse"), 0);
    for (UINT id = 0; id < waveInGetNumDevs(); ++id) EXPECT_FALSE(waveDeviceNotAnswering(TRUE, id)) << id;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    EXPECT_EQ(waveInOpen(nullptr, static_cast<UINT>(pulseIn), &w, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
