// A sound server stopped (SIGSTOP) while the devices are listed: no wave
// call waits for the list beyond the listing's bound, they go on with the
// built-in devices, one notice names the server, and once the server runs
// again the listing ends with its devices. The listing happens once per
// process: this is a program run of its own.
#include "SoundServer.h"

#include <QCoreApplication>

#include <vector>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

std::vector<std::string> notices;
bool listedLater = false;

// Runs the GUI thread's posted events (where the notices come) until done()
// or `ms` pass.
bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto deadline = steady_clock::now() + milliseconds(ms);
    while (!done() && steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!done()) std::this_thread::sleep_for(milliseconds(5));
    }
    return done();
}

TEST(ListingOnAStoppedServer, CallsGoOnWithinTheBoundOneNoticeNamesTheServerAndItsDevicesComeBack) {
    if (const std::string missing = soundserver::SharedServerMissing(); !missing.empty()) GTEST_SKIP() << missing;
    soundserver::PrivateServer server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    const std::string address = std::getenv("PULSE_SERVER");
    server.Signal(SIGSTOP);

    waveSetListingNotice([](const char* text) { notices.emplace_back(text); });
    const auto start = steady_clock::now();
    ASSERT_FALSE(waveListDevices(0, [] { listedLater = true; }));

    // Each call, even the first, which waits for the list up to the bound.
    const long long bound = audio::PortAudioBackend::kListBound.count();
    const long long guard = bound + 1000;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    struct Call {
        const char* name;
        std::function<MMRESULT()> call;
        MMRESULT expected;
    };
    WAVEINCAPSW inCaps{};
    WAVEOUTCAPSW outCaps{};
    DWORD volume = 0;
    const std::vector<Call> calls = {
        {"waveInGetNumDevs", [] { return MMRESULT(waveInGetNumDevs()); }, WAVE_BUILTIN_DEVICES},
        {"waveOutGetNumDevs", [] { return MMRESULT(waveOutGetNumDevs()); }, WAVE_BUILTIN_DEVICES},
        {"waveInGetDevCapsW(default)", [&] { return waveInGetDevCapsW(WAVE_MAPPER, &inCaps, sizeof inCaps); },
         MMSYSERR_NOERROR},
        {"waveOutGetDevCapsW(default)", [&] { return waveOutGetDevCapsW(WAVE_MAPPER, &outCaps, sizeof outCaps); },
         MMSYSERR_NOERROR},
        {"waveInOpen(default, query)", [&] { return waveInOpen(nullptr, WAVE_MAPPER, &w, 0, 0, WAVE_FORMAT_QUERY); },
         MMSYSERR_NOERROR},
        {"waveOutOpen(default, query)",
         [&] { return waveOutOpen(nullptr, WAVE_MAPPER, &w, 0, 0, WAVE_FORMAT_QUERY); }, MMSYSERR_NOERROR},
        {"waveInOpen(a device not known yet)",
         [&] { return waveInOpen(nullptr, WAVE_BUILTIN_DEVICES, &w, 0, 0, WAVE_FORMAT_QUERY); },
         MMSYSERR_BADDEVICEID},
        {"waveOutSetVolume(default)", [] { return waveOutSetVolume(reinterpret_cast<HWAVEOUT>(WAVE_MAPPER), 0x80008000u); },
         MMSYSERR_NOERROR},
        {"waveOutGetVolume(default)",
         [&] { return waveOutGetVolume(reinterpret_cast<HWAVEOUT>(WAVE_MAPPER), &volume); }, MMSYSERR_NOERROR},
    };
    for (const Call& c : calls) {
        const auto called = steady_clock::now();
        EXPECT_EQ(c.call(), c.expected) << c.name;
        const long long ms = MsSince(called);
        EXPECT_LE(ms, guard) << c.name << " took " << ms << " ms";
        std::printf("%s: %lld ms\n", c.name, ms);
    }
    EXPECT_LE(MsSince(start), guard) << "the calls together waited beyond the listing's bound";
    // The built-in device stands for the default while the list is not known.
    EXPECT_STREQ(inCaps.szPname, "Korvelle Loopback");
    EXPECT_EQ(volume, 0x80008000u);
    EXPECT_FALSE(listedLater);

    // The GUI thread (this one) is served meanwhile: the notice comes on it.
    ASSERT_TRUE(PumpUntil([] { return !notices.empty(); }, 30000)) << "no notice";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("PulseAudio (" + address + ")"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("not answering"), std::string::npos) << notices[0];
    EXPECT_EQ(notices[0].find("JACK"), std::string::npos) << notices[0];
    std::printf("notice after %lld ms: %s\n", MsSince(start), notices[0].c_str());

    // Running again, the server answers the listing, which ends with its
    // devices; the ones who asked are told.
    server.Signal(SIGCONT);
    ASSERT_TRUE(PumpUntil([] { return listedLater; }, 120000)) << "the listing never ended";
    EXPECT_TRUE(waveListDevices(0, nullptr));
    EXPECT_GE(soundserver::FindInput("pulse"), 0);
    EXPECT_GE(soundserver::FindOutput("pulse"), 0);
    EXPECT_GT(waveInGetNumDevs(), WAVE_BUILTIN_DEVICES);
    // The volume set meanwhile on the default is on the default device now.
    EXPECT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(WAVE_MAPPER), &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x80008000u);
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
