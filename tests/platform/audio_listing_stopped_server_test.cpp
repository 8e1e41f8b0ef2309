// A sound server stopped (SIGSTOP) while the devices are listed: no wave
// call waits for the list beyond the listing's bound, they go on with the
// built-in devices and the server's ALSA devices marked as not answering,
// one notice names the server, and once the server runs again the listing
// ends with its real devices. The listing happens once per process: this is
// a program run of its own.
#include "SoundServer.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "audio/JackLibrary.h"
#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

std::vector<std::string> notices;
bool listedLater = false;

// The environment's array and the names in it. The listing and the device
// calls must leave both as they are: glibc frees the array when setenv adds
// a name, under any other thread reading the environment at that moment.
struct Environment {
    char** array = nullptr;
    std::vector<std::string> names;
    bool operator==(const Environment&) const = default;
};

Environment EnvironmentNow() {
    Environment e{environ, {}};
    for (char** entry = environ; *entry != nullptr; ++entry)
        e.names.emplace_back(*entry, std::strcspn(*entry, "="));
    return e;
}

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

TEST(ListingOnAStoppedServer, CallsGoOnWithinTheBoundWithItsDevicesMarkedOneNoticeNamesItAndTheRealOnesComeBack) {
    if (const std::string missing = soundserver::SharedServerMissing(); !missing.empty()) GTEST_SKIP() << missing;
    soundserver::PrivateServer server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    const std::string address = std::getenv("PULSE_SERVER");
    const Environment environment = EnvironmentNow();
    server.Signal(SIGSTOP);

    waveSetListingNotice([](const char* text) { notices.emplace_back(text); });
    const auto start = steady_clock::now();
    ASSERT_FALSE(waveListDevices(0, [] { listedLater = true; }));

    // Each call, even the first, which waits for the list up to the bound.
    // The server's devices are listed by name then, after the built-in one,
    // marked, and refuse to open at once.
    const std::vector<std::string> marked = audio::ServerDevices(audio::SoundServer::Pulse);
    for (const std::string& name : marked) std::printf("marked: %s\n", name.c_str());
    ASSERT_NE(std::find(marked.begin(), marked.end(), "pulse"), marked.end()) << "ALSA defines no \"pulse\" device";
    const UINT listed = WAVE_BUILTIN_DEVICES + static_cast<UINT>(marked.size());
    const UINT pulse = WAVE_BUILTIN_DEVICES + static_cast<UINT>(std::find(marked.begin(), marked.end(), "pulse") -
                                                                 marked.begin());
    const long long bound = audio::PortAudioBackend::kListBound.count();
    const long long guard = bound + 1000;
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    struct Call {
        const char* name;
        std::function<MMRESULT()> call;
        MMRESULT expected;
    };
    WAVEINCAPSW inCaps{}, pulseInCaps{};
    WAVEOUTCAPSW outCaps{}, pulseOutCaps{};
    DWORD volume = 0;
    HWAVEIN in = nullptr;
    HWAVEOUT out = nullptr;
    const std::vector<Call> calls = {
        {"waveInGetNumDevs", [] { return MMRESULT(waveInGetNumDevs()); }, listed},
        {"waveOutGetNumDevs", [] { return MMRESULT(waveOutGetNumDevs()); }, listed},
        {"waveInGetDevCapsW(default)", [&] { return waveInGetDevCapsW(WAVE_MAPPER, &inCaps, sizeof inCaps); },
         MMSYSERR_NOERROR},
        {"waveOutGetDevCapsW(default)", [&] { return waveOutGetDevCapsW(WAVE_MAPPER, &outCaps, sizeof outCaps); },
         MMSYSERR_NOERROR},
        {"waveInGetDevCapsW(pulse)", [&] { return waveInGetDevCapsW(pulse, &pulseInCaps, sizeof pulseInCaps); },
         MMSYSERR_NOERROR},
        {"waveOutGetDevCapsW(pulse)", [&] { return waveOutGetDevCapsW(pulse, &pulseOutCaps, sizeof pulseOutCaps); },
         MMSYSERR_NOERROR},
        {"waveInOpen(default, query)", [&] { return waveInOpen(nullptr, WAVE_MAPPER, &w, 0, 0, WAVE_FORMAT_QUERY); },
         MMSYSERR_NOERROR},
        {"waveOutOpen(default, query)",
         [&] { return waveOutOpen(nullptr, WAVE_MAPPER, &w, 0, 0, WAVE_FORMAT_QUERY); }, MMSYSERR_NOERROR},
        {"waveInOpen(pulse, query)", [&] { return waveInOpen(nullptr, pulse, &w, 0, 0, WAVE_FORMAT_QUERY); },
         WAVERR_NOTANSWERING},
        {"waveInOpen(pulse)", [&] { return waveInOpen(&in, pulse, &w, 0, 0, CALLBACK_NULL); }, WAVERR_NOTANSWERING},
        {"waveOutOpen(pulse)", [&] { return waveOutOpen(&out, pulse, &w, 0, 0, CALLBACK_NULL); },
         WAVERR_NOTANSWERING},
        {"waveInOpen(a device not known yet)", [&] { return waveInOpen(nullptr, listed, &w, 0, 0, WAVE_FORMAT_QUERY); },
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
    // The marked devices go by their own names; only they are marked.
    EXPECT_STREQ(pulseInCaps.szPname, "pulse");
    EXPECT_STREQ(pulseOutCaps.szPname, "pulse");
    for (UINT id = 0; id < listed; ++id) {
        EXPECT_EQ(waveDeviceNotAnswering(TRUE, id), id >= WAVE_BUILTIN_DEVICES) << id;
        EXPECT_EQ(waveDeviceNotAnswering(FALSE, id), id >= WAVE_BUILTIN_DEVICES) << id;
        WAVEINCAPSW caps{};
        ASSERT_EQ(waveInGetDevCapsW(id, &caps, sizeof caps), MMSYSERR_NOERROR);
        if (id >= WAVE_BUILTIN_DEVICES) {
            EXPECT_EQ(caps.szPname, marked[id - WAVE_BUILTIN_DEVICES]);
        }
    }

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
    // The real devices replace the marked ones: none is marked, and "pulse"
    // takes a format.
    const int pulseIn = soundserver::FindInput("pulse");
    ASSERT_GE(pulseIn, 0);
    EXPECT_GE(soundserver::FindOutput("pulse"), 0);
    EXPECT_GT(waveInGetNumDevs(), WAVE_BUILTIN_DEVICES);
    for (UINT id = 0; id < waveInGetNumDevs(); ++id) EXPECT_FALSE(waveDeviceNotAnswering(TRUE, id)) << id;
    for (UINT id = 0; id < waveOutGetNumDevs(); ++id) EXPECT_FALSE(waveDeviceNotAnswering(FALSE, id)) << id;
    EXPECT_EQ(waveInOpen(nullptr, static_cast<UINT>(pulseIn), &w, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    // The volume set meanwhile on the default is on the default device now.
    EXPECT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(WAVE_MAPPER), &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x80008000u);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(EnvironmentNow() == environment) << "the listing changed the environment";
}

// A JACK library whose client open never returns (a JACK client that died
// holding the lock of libjack's shared database leaves every open of the
// user so): the listing ends with every other device, JACK's own left out,
// and one notice says that JACK is not answering. Each listing is that of a
// process of its own (this test program run again): once plainly, once with
// every JACK client open of the process (the program's own, PortAudio's,
// ALSA's plug-in's) blocking for good. Both look for a JACK server under a
// name no server has.
constexpr const char* kHungJackChild = "KORVELLE_HUNG_JACK_CHILD";
constexpr const char* kHungJackReport = "[hung jack]";

jack_client_t* NeverReturns(const char*, jack_options_t, jack_status_t*, const char* const*) {
    for (;;) ::pause();
}

// The child's part: lists, and reports the devices and the notices.
void ListWithJackAsAsked(bool hung) {
    if (hung) audio::ReplaceJackOpenForTest(&NeverReturns);
    static std::vector<std::string> jackNotices;
    waveSetJackNotice([](const char* text) { jackNotices.emplace_back(text); });
    waveSetListingNotice([](const char* text) { notices.emplace_back(text); });
    // Bounded only against a listing that never ends: its JACK bound counts
    // time the program ran.
    const bool listed = waveListDevices(300000, nullptr) != FALSE;
    // A notice posted at the listing's end, and any second one after it.
    PumpUntil([] { return !jackNotices.empty(); }, hung ? 30000 : 0);
    PumpUntil([] { return false; }, 200);
    std::ostringstream report;
    report << kHungJackReport << " listed=" << listed << " jack-notices=" << jackNotices.size()
           << " late-notices=" << notices.size() << "\n";
    for (const std::string& text : jackNotices) report << kHungJackReport << " jack-notice " << text << "\n";
    for (const bool input : {true, false}) {
        const UINT count = input ? waveInGetNumDevs() : waveOutGetNumDevs();
        for (UINT id = 0; id < count; ++id) {
            WAVEINCAPSW in{};
            WAVEOUTCAPSW out{};
            const MMRESULT r = input ? waveInGetDevCapsW(id, &in, sizeof in) : waveOutGetDevCapsW(id, &out, sizeof out);
            report << kHungJackReport << (input ? " in " : " out ") << (r == MMSYSERR_NOERROR ? (input ? in.szPname : out.szPname) : "?")
                   << "\n";
        }
    }
    std::fputs(report.str().c_str(), stdout);
    std::fflush(stdout);
}

struct JackListing {
    bool ran = false, listed = false;
    int jackNotices = -1, lateNotices = -1;
    std::vector<std::string> inputs, outputs, jackTexts;
    std::string printed;
};

JackListing ListInAProcessOfItsOwn(const char* how) {
    JackListing l;
    l.printed = soundserver::RunThisTestAgain(std::string(kHungJackChild) + "=" + how +
                                              " JACK_DEFAULT_SERVER=korvelle-no-such-server-" +
                                              std::to_string(::getpid()));
    std::istringstream lines(l.printed);
    const std::string prefix = std::string(kHungJackReport) + " ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        line.erase(0, prefix.size());
        int listed = 0;
        if (std::sscanf(line.c_str(), "listed=%d jack-notices=%d late-notices=%d", &listed, &l.jackNotices,
                        &l.lateNotices) == 3) {
            l.ran = true;
            l.listed = listed != 0;
        } else if (line.rfind("in ", 0) == 0) {
            l.inputs.push_back(line.substr(3));
        } else if (line.rfind("out ", 0) == 0) {
            l.outputs.push_back(line.substr(4));
        } else if (line.rfind("jack-notice ", 0) == 0) {
            l.jackTexts.push_back(line.substr(12));
        }
    }
    return l;
}

TEST(ListingWithAHungJackLibrary, EndsWithEveryOtherDeviceAndOneNoticeSaysJackIsNotAnswering) {
    if (const char* how = std::getenv(kHungJackChild)) return ListWithJackAsAsked(std::strcmp(how, "hung") == 0);
    const JackListing plain = ListInAProcessOfItsOwn("plain");
    ASSERT_TRUE(plain.ran && plain.listed) << "the plain listing did not end; it wrote:\n" << plain.printed;
    const JackListing hung = ListInAProcessOfItsOwn("hung");
    ASSERT_TRUE(hung.ran) << "the listing with JACK hung did not report; it wrote:\n" << hung.printed;
    ASSERT_TRUE(hung.listed) << "the listing with JACK hung never ended; it wrote:\n" << hung.printed;
    // Without a server, ALSA's JACK devices do not open either way: the
    // lists are the same.
    const std::vector<std::string> jack = audio::ServerDevices(audio::SoundServer::Jack);
    const auto withoutJack = [&jack](std::vector<std::string> names) {
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&jack](const std::string& n) { return std::count(jack.begin(), jack.end(), n) > 0; }),
                    names.end());
        return names;
    };
    EXPECT_EQ(hung.inputs, withoutJack(plain.inputs)) << hung.printed;
    EXPECT_EQ(hung.outputs, withoutJack(plain.outputs)) << hung.printed;
    EXPECT_EQ(plain.jackNotices, 0) << plain.printed;
    ASSERT_EQ(hung.jackNotices, 1) << hung.printed;
    EXPECT_NE(hung.jackTexts[0].find("The JACK library is not answering"), std::string::npos) << hung.jackTexts[0];
    // No server notice names JACK as well.
    EXPECT_EQ(hung.lateNotices, 0) << hung.printed;
}

// On a server that answers: the listing, and a device opened, played and
// closed, add no name to the environment and take none from it.
TEST(ListingOnARunningServer, LeavesTheEnvironmentAsItFoundIt) {
    if (const std::string missing = soundserver::SharedServerMissing(); !missing.empty()) GTEST_SKIP() << missing;
    const Environment environment = EnvironmentNow();
    ASSERT_TRUE(waveListDevices(120000, nullptr));
    const int pulse = soundserver::FindOutput("pulse");
    ASSERT_GE(pulse, 0) << "PortAudio lists no \"pulse\" output";
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, static_cast<UINT>(pulse), &w, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<char> silence(4800 * 4);
    WAVEHDR block{};
    block.lpData = silence.data();
    block.dwBufferLength = static_cast<DWORD>(silence.size());
    ASSERT_EQ(waveOutPrepareHeader(out, &block, sizeof block), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &block, sizeof block), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutUnprepareHeader(out, &block, sizeof block), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    EXPECT_TRUE(EnvironmentNow() == environment) << "the device calls changed the environment";
}


// The server's devices as ALSA's configuration names them: its top file,
// the folders and files its hooks load, a user's own file, and the files a
// hook loads while the server answers (as PulseAudio's makes "default" its
// own); a later definition of a name decides its type.
TEST(ServerDevices, ComeFromTheConfigurationFilesWithoutAskingTheServer) {
    char folder[] = "/tmp/korvelle-alsa-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = folder;
    ASSERT_EQ(::mkdir((dir + "/conf.d").c_str(), 0700), 0);
    std::ofstream(dir + "/alsa.conf") << "@hooks [ { func load files [ \"" + dir +
                                             "/conf.d\" \"/nowhere.conf|||" + dir +
                                             "/asound.conf\" \"~/.asoundrc\" ] errors false } ]\n"
                                             "pcm.card { type hw card 0 }\n";
    std::ofstream(dir + "/conf.d/50-studio.conf") << "pcm.studio { type pulse }\n"
                                                     "@hooks [ { func pulse_load_if_running files [ \"" +
                                                         dir + "/takeover.conf\" ] errors false } ]\n";
    std::ofstream(dir + "/takeover.conf") << "pcm.!default { type pulse }\n";
    std::ofstream(dir + "/conf.d/not-a-conf.txt") << "pcm.ignored { type pulse }\n";
    std::ofstream(dir + "/asound.conf") << "pcm.rack { type jack }\n";
    std::ofstream(dir + "/.asoundrc") << "pcm.mine { type jack playback_ports { 0 system:playback_1 } }\n"
                                         "pcm.studio { type hw card 0 }\n";
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return std::pair<bool, std::string>{value != nullptr, value != nullptr ? value : ""};
    };
    const auto home = keep("HOME"), config = keep("ALSA_CONFIG_PATH");
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("ALSA_CONFIG_PATH", (dir + "/alsa.conf").c_str(), 1);
    const std::vector<std::string> pulse = audio::ServerDevices(audio::SoundServer::Pulse);
    const std::vector<std::string> jack = audio::ServerDevices(audio::SoundServer::Jack);
    for (const auto& [name, kept] : {std::pair{"HOME", home}, std::pair{"ALSA_CONFIG_PATH", config}}) {
        if (kept.first)
            ::setenv(name, kept.second.c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(pulse, (std::vector<std::string>{"default"}));  // "studio" became a card in the user's file
    EXPECT_EQ(jack, (std::vector<std::string>{"rack", "mine"}));
    EXPECT_TRUE(audio::ServerDevices(audio::SoundServer::None).empty());
}

}  // namespace
