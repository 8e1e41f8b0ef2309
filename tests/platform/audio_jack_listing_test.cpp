// A JACK server that runs and answers keeps its devices in the list when
// this process was held up while the server took the listing's client in:
// the server then refuses that client (it waits two seconds for the new
// client's answers), which says nothing about its devices. The process is
// held up for real, by a client of the test's own (jack_client_stopper)
// that stops it as the listing's client comes; the server of the test's
// own logs the refusal. Each held-up listing is that of a process of its
// own (this test program run again), so that a hold that did not take as
// meant can be made again: a process lists its devices once.
#include "SoundServer.h"

#include <mutex>
#include <vector>

#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"

#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// The stopper, running until the test ends; its lines as they come.
class Stopper {
public:
    Stopper(pid_t target, const char* prefix, int holdMs) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string pid = std::to_string(target), hold = std::to_string(holdMs);
        char* argv[] = {const_cast<char*>(JACK_CLIENT_STOPPER), const_cast<char*>(pid.c_str()),
                        const_cast<char*>(prefix), const_cast<char*>(hold.c_str()), nullptr};
        if (posix_spawn(&pid_, JACK_CLIENT_STOPPER, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Stopper() {
        if (input_ >= 0) ::close(input_);  // it continues us and ends
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Stopper(const Stopper&) = delete;
    Stopper& operator=(const Stopper&) = delete;

    // The next line it wrote, waiting at most `ms` for it ("" if none came).
    std::string Line(int ms) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (const std::size_t end = text_.find('\n'); end != std::string::npos) {
                std::string line = text_.substr(0, end);
                text_.erase(0, end + 1);
                return line;
            }
            const long long left = ms - soundserver::MsSince(start);
            pollfd p{output_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return "";
            char buffer[256];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return "";
            text_.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    std::string text_;
};

constexpr const char* kChildVariable = "KORVELLE_HELD_LISTING_CHILD";
constexpr const char* kReport = "[held listing]";

// What one held-up listing came to, as its process reported it.
struct HeldListing {
    bool ran = false;    // the process reported at all
    bool ready = false;  // the stopper's clients were there before the listing
    bool held = false;   // the stopper held the process up as the listing's client came
    int input = -1, output = -1;
    std::string printed;  // all the process wrote
};

// The child's part: the listing of this process, held up by the stopper as
// the listing's client comes; reports what it found on one line.
void ListHeldUp() {
    // Held longer than the server waits for a new client's answers.
    Stopper stopper(::getpid(), "Korvelle", 2500);
    const bool ready = stopper.Line(30000) == "ready";
    const int input = ready ? soundserver::FindInput("system") : -1;
    const int output = ready ? soundserver::FindOutput("system") : -1;
    const bool held = ready && stopper.Line(30000).rfind("held Korvelle", 0) == 0;
    std::printf("%s ready=%d held=%d input=%d output=%d\n", kReport, ready, held, input, output);
    std::fflush(stdout);
}

// Runs this test once more in a process of its own, whose listing is the
// first and only one of that process (a listing happens once per process).
HeldListing ListInAProcessOfItsOwn() {
    HeldListing l;
    l.printed = soundserver::RunThisTestAgain(std::string(kChildVariable) + "=1");
    const std::size_t at = l.printed.find(kReport);
    if (at == std::string::npos) return l;
    int ready = 0, held = 0;
    l.ran = std::sscanf(l.printed.c_str() + at + std::strlen(kReport), " ready=%d held=%d input=%d output=%d", &ready,
                        &held, &l.input, &l.output) == 4;
    l.ready = ready != 0;
    l.held = held != 0;
    return l;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(AudioJackListing, AServerThatRefusedTheListingsClientBecauseThisProcessAnsweredLateHasItsDevicesListed) {
    if (std::getenv(kChildVariable) != nullptr) return ListHeldUp();
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "late-answer");
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    // The stop lands when the stopper hears of the listing's client, while
    // the server goes on taking that client in: on a loaded machine the
    // server may have had all its answers before the stop, and then refuses
    // nothing. The same listing may also be refused at every try, when the
    // stop caught libjack's notification thread mid-message: that process
    // no longer answers any later client of the server (about one run in ten
    // here), which the process cannot mend from inside. Either is the hold
    // not taking as meant, so the listing is held up again, in a new process,
    // a few times; what the listing then lists is checked as it is.
    constexpr int kHolds = 8;
    HeldListing l;
    bool refusedAndAskedAgain = false;
    int takenIn = 0, refusedAtEveryTry = 0;
    std::string notes;
    for (int hold = 1; hold <= kHolds && !refusedAndAskedAgain; ++hold) {
        const std::size_t logBefore = server.Log().size();
        l = ListInAProcessOfItsOwn();
        ASSERT_TRUE(l.ran) << "the held listing's process did not report; it wrote:\n" << l.printed;
        ASSERT_TRUE(l.ready) << "the stopper's clients did not come; " << server.State();
        ASSERT_TRUE(l.held) << "the listing's client was not held up; it wrote:\n" << l.printed;
        const std::size_t refusals = Count(server.Log().substr(logBefore), "Cannot notify add client");
        const bool everyTryRefused = (l.input < 0 || l.output < 0) && refusals >= 2;
        refusedAndAskedAgain = refusals >= 1 && !everyTryRefused;
        takenIn += refusals == 0;
        refusedAtEveryTry += everyTryRefused;
        if (!refusedAndAskedAgain)
            notes += "hold " + std::to_string(hold) + ": " + std::to_string(refusals) + " refusals, input " +
                     std::to_string(l.input) + ", output " + std::to_string(l.output) + "\n";
    }
    if (!notes.empty()) std::printf("the hold did not take as meant in these listings:\n%s", notes.c_str());
    // Each hold that did not take as meant went one of the two ways above;
    // only a stopper that never held the client up at all is the test's
    // own fault.
    ASSERT_LT(takenIn, kHolds) << "the server took the held client in after all, " << kHolds << " times; "
                               << server.State();
    if (!refusedAndAskedAgain)
        GTEST_SKIP() << "no listing was held up as meant in " << kHolds << " tries: " << takenIn
                     << " taken in after all, " << refusedAtEveryTry
                     << " refused at every try (libjack in the listing's process no longer answered the server)";
    EXPECT_GE(l.input, 0) << "the server runs but \"system\" is not listed; " << server.State() << "\nthe listing wrote:\n"
                          << l.printed;
    EXPECT_GE(l.output, 0) << "the server runs but \"system\" is not listed; " << server.State()
                           << "\nthe listing wrote:\n" << l.printed;
}

// A listing past its bound asks its servers whether they answer; on a loaded
// machine a JACK server that answers may take longer than that question's
// bound to take a new client in. When the listing's own client on it was
// taken in, the server answers: no "not answering" notice names it, and its
// devices are listed. The listing is held after its JACK client came, and
// the question to JACK answered after twice its bound.
TEST(AudioJackListing, ASlowAnswerFromAServerThatTookTheListingsClientInIsNoSilence) {
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "slow-answer");
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    audio::PortAudioBackend& backend = audio::PortAudioBackend::Instance();
    backend.HoldListingAfterJackForTest();
    audio::HoldNextAskForTest(audio::SoundServer::Jack, 2 * audio::PortAudioBackend::kCloseBound);
    std::mutex mutex;
    std::vector<std::string> silent;
    backend.OnListingLate([&](const std::vector<std::string>& servers) {
        std::lock_guard lock(mutex);
        silent = servers;
    });
    backend.ListInBackground(std::chrono::milliseconds(0), {});
    const auto start = std::chrono::steady_clock::now();
    while (!backend.ListingJudgedForTest() && soundserver::MsSince(start) < 120000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(backend.ListingJudgedForTest()) << "the late listing was never judged";
    {
        std::lock_guard lock(mutex);
        for (const std::string& name : silent)
            EXPECT_EQ(name.find("JACK"), std::string::npos) << name << " was told as not answering";
    }
    backend.ReleaseListingForTest();
    EXPECT_GE(soundserver::FindInput("system"), 0) << server.State();
    EXPECT_GE(soundserver::FindOutput("system"), 0) << server.State();
}

// On a machine without a JACK server, a loaded machine can keep the question
// whether JACK answers past its bound (libjack's first client sets up its
// shared state): that is no silent server. A late listing on such a machine
// showed "The sound server JACK is not answering". The question is held past
// its bound, as such a machine holds it, on a machine where no server of the
// name runs; the one still out is asked again at once, as a device's
// failure would.
TEST(AudioJackListing, ALateAnswerWhereNoJackServerRunsIsNoSilence) {
    const std::string nobody = "korvelle-none-" + std::to_string(::getpid());
    const soundserver::ScopedVariable chosen("JACK_DEFAULT_SERVER", nobody);
    audio::HoldNextAskForTest(audio::SoundServer::Jack, 2 * audio::PortAudioBackend::kCloseBound);
    EXPECT_EQ(audio::AskServer(audio::SoundServer::Jack, audio::PortAudioBackend::kCloseBound, false),
              audio::ServerAnswer::Refuses);
    EXPECT_EQ(audio::AskServer(audio::SoundServer::Jack, audio::PortAudioBackend::kCloseBound, false),
              audio::ServerAnswer::Refuses);
}

// The other side of the above: a stopped server's socket still takes the
// question, which it does not answer.
TEST(AudioJackListing, AStoppedJackServerIsSilent) {
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "stopped-ask");
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    server.Signal(SIGSTOP);
    EXPECT_EQ(audio::AskServer(audio::SoundServer::Jack, audio::PortAudioBackend::kCloseBound, false),
              audio::ServerAnswer::Silent)
        << server.State();
    server.Signal(SIGCONT);
}

// What the refusal above once set off: libjack cancels the message thread of
// a refused client while it looks up an error's text, and a lock of the C
// library's catalogues stayed taken, hanging the next listing (three held-up
// listings in about seventy here). The libraries of the process reach a text that
// takes no lock.
TEST(AudioJackListing, TheSoundLibrariesLookUpErrorTextsThatTakeNoLock) {
    Dl_info where{};
    ASSERT_NE(::dladdr(::dlsym(RTLD_DEFAULT, "strerror"), &where), 0);
    ASSERT_NE(where.dli_fname, nullptr);
    EXPECT_EQ(std::string(where.dli_fname).find("libc.so"), std::string::npos)
        << "the libraries reach the C library's strerror, in " << where.dli_fname;
    for (const auto& [error, text] : {std::pair{ENOENT, "No such file or directory"},
                                      std::pair{ECONNREFUSED, "Connection refused"}, std::pair{0, "Success"}})
        EXPECT_STREQ(std::strerror(error), text);
    EXPECT_STREQ(std::strerror(100000), "Unknown error");
}

}  // namespace
