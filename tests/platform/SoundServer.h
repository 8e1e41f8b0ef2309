#pragma once
// The real sound servers of the end-to-end tests. `make test` starts one
// PulseAudio daemon for the whole run (scripts/pulse-test-server.sh) and
// passes its address in PULSE_SERVER, and one JACK server
// (scripts/jack-test-server.sh) whose name it passes in
// KORVELLE_TEST_JACK_SERVER: only the tests that ask for it meet that one; a test that kills or stops a server
// starts one of its own with the same script, so the shared one stays up for
// the tests running beside it. Without a server the tests skip, saying why.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "win/Events.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"
#include "support/Repeats.h"
#include "support/ServerWatcher.h"
#include "support/ThreadStacks.h"

namespace soundserver {

// Why the shared server cannot be used, or "" when it can.
inline std::string SharedServerMissing() {
    const char* address = std::getenv("PULSE_SERVER");
    if (address == nullptr || *address == '\0')
        return "no test sound server: PULSE_SERVER is not set (run the tests through `make test`, which starts "
               "scripts/pulse-test-server.sh)";
    return "";
}

// Points this process's JACK clients at the run's JACK server; call before
// the first device listing. Why that cannot be done, or "" when it is.
inline std::string JoinTestJackServer() {
    const char* name = std::getenv("KORVELLE_TEST_JACK_SERVER");
    if (name == nullptr || *name == '\0')
        return "no test JACK server: KORVELLE_TEST_JACK_SERVER is not set (run the tests through `make test`, which "
               "starts scripts/jack-test-server.sh)";
    ::setenv("JACK_DEFAULT_SERVER", name, 1);
    return "";
}

// Why no JACK server can run here (the run could not start one), or "".
// Runs the current test once more, in a process of its own (this test
// program), with `environment` ("NAME=value ...") before it; all it wrote.
// A test whose case is a device listing needs it: a process lists once.
inline std::string RunThisTestAgain(const std::string& environment) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = environment + " /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=" + info->test_suite_name() + "." + info->name() + " 2>&1";
    std::string printed;
    std::FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) return printed;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;) printed.append(buffer, n);
    ::pclose(child);
    return printed;
}

inline std::string JackMissing() {
    const char* name = std::getenv("KORVELLE_TEST_JACK_SERVER");
    return name == nullptr || *name == '\0' ? "no JACK server in this test run (KORVELLE_TEST_JACK_SERVER is not set)"
                                              : "";
}

// The device of a direction named exactly `name`, or -1. Waits for the
// device listing (the wave functions wait only a few seconds for it, which a
// loaded machine may take).
template <typename Caps>
int FindDevice(UINT (*count)(), MMRESULT (*caps)(UINT_PTR, Caps*, UINT), const char* name) {
    if (!waveListDevices(120000, nullptr)) {
        // A listing held up that long waits on something: the stacks say on
        // what (a JACK server stopped while the listing connects to it holds
        // it so). On stdout: the listing sends the error output to nowhere.
        std::printf("[ listing  ] the device listing did not finish in 120 s; the stacks of its threads:\n");
        PrintEveryThreadsStack(stdout);
        return -1;
    }
    for (UINT id = 0, n = count(); id < n; ++id) {
        Caps c{};
        if (caps(id, &c, sizeof c) == MMSYSERR_NOERROR && std::strcmp(c.szPname, name) == 0) return static_cast<int>(id);
    }
    return -1;
}

inline int FindInput(const char* name) { return FindDevice(&waveInGetNumDevs, &waveInGetDevCapsW, name); }
inline int FindOutput(const char* name) { return FindDevice(&waveOutGetNumDevs, &waveOutGetDevCapsW, name); }

// A sound server of one test, reached by this process's later device opens:
// a PulseAudio daemon (the ALSA plug-in connects at every open), or a JACK
// server (call Start before the process's first device listing).
// Sets an environment variable for a scope and gives back, at its end, the
// value it had (or its absence), so no test leaves its choice of server to
// the tests after it in the same process.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class PrivateServer {
public:
    enum class Kind { Pulse, Jack };
    // `tag` names a JACK server (one name per test that uses one).
    explicit PrivateServer(Kind kind = Kind::Pulse, std::string tag = "")
        : script_(kind == Kind::Pulse ? "pulse-test-server.sh" : "jack-test-server.sh"),
          variable_(kind == Kind::Pulse ? "PULSE_SERVER" : "JACK_DEFAULT_SERVER"), tag_(std::move(tag)) {}
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // "" when it runs, else why not. `sinkArgs` go to the PulseAudio
    // server's null sink (e.g. "norewinds=1"); they reach the script on its
    // command line: a name added to this process's environment would free
    // the environment's array under any thread reading it.
    std::string Start(const std::string& sinkArgs = "") {
        char pattern[] = "/tmp/korvelle-server-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return "no temporary folder for a sound server";
        dir_ = pattern;
        const std::string command = (sinkArgs.empty() ? "" : "PULSE_TEST_SINK_ARGS='" + sinkArgs + "' ") + Script() +
                                    " start " + dir_ + " " + tag_ + " 2>&1";
        std::FILE* out = ::popen(command.c_str(), "r");
        if (out == nullptr) return "cannot run " + Script();
        char line[512] = {};
        std::string text;
        while (std::fgets(line, sizeof line, out) != nullptr) text += line;
        ::pclose(out);
        std::ifstream pidFile(dir_ + "/pid");
        pidFile >> pid_;
        if (pid_ <= 0 || text.empty()) return "the test's own sound server did not start: " + text;
        watch_ = WatchServer(dir_, pid_, Script());
        address_ = text.substr(0, text.find('\n'));
        chosen_.emplace(variable_, address_);
        return "";
    }
    pid_t Pid() const { return pid_; }
    // What the server wrote to its log so far, and whether a client of it
    // answers now (for a test that failed to say what the server was doing).
    std::string Log() const {
        std::ifstream log(dir_ + (std::string(variable_) == "PULSE_SERVER" ? "/pulse.log" : "/jackd.log"));
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }
    std::string State() const {
        const std::string ask = std::string(variable_) == "PULSE_SERVER"
                                    ? "PULSE_SERVER='" + address_ + "' timeout 10 pactl info >/dev/null 2>&1"
                                    : "JACK_DEFAULT_SERVER='" + address_ + "' timeout 10 jack_lsp >/dev/null 2>&1";
        const int status = std::system(ask.c_str());
        return "server " + address_ + (status == 0 ? " answers a client now" : " does not answer a client now") +
               "; its log:\n" + Log();
    }
    void Signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    ~PrivateServer() {
        chosen_.reset();
        if (!dir_.empty()) {
            const std::string command = Script() + " stop " + dir_ + " >/dev/null 2>&1; rm -rf " + dir_;
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not stop the test's sound server\n");
        }
        if (watch_ >= 0) ::close(watch_);  // the watcher finds the folder gone and ends
    }

private:
    // Appended piece by piece: GCC 12 takes the sum of a literal-made
    // string and two more, inlined into some callers, for an overflow.
    std::string Script() const {
        std::string path = KORVELLE_SOURCE_DIR;
        path += "/scripts/";
        path += script_;
        return path;
    }
    const char* script_;
    const char* variable_;
    std::string tag_;
    std::string dir_, address_;
    std::optional<ScopedVariable> chosen_;  // the variable naming the server, while it runs
    pid_t pid_ = 0;
    int watch_ = -1;  // the write end of the watcher's pipe
};

// parec recording the monitor of the test server's sink (16-bit stereo at
// `rate`) into a file until it is destroyed.
class MonitorRecording {
public:
    explicit MonitorRecording(std::string file, int rate = 48000) : file_(std::move(file)) {
        const std::string command = "parec --device=korvelle_test.monitor --format=s16le --rate=" +
                                    std::to_string(rate) + " --channels=2 --raw --latency-msec=20 > '" + file_ +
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
    // The samples recorded so far (interleaved, two channels); each call
    // reads only what the recorder added since the one before, so a test
    // may look as often as it likes.
    const std::vector<std::int16_t>& Samples() const {
        std::ifstream in(file_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(bytesRead_));
        const std::vector<char> more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytesRead_ += more.size();
        pending_.insert(pending_.end(), more.begin(), more.end());
        const std::size_t whole = pending_.size() / 4 * 4;
        const std::size_t at = samples_.size();
        samples_.resize(at + whole / 2);
        std::memcpy(samples_.data() + at, pending_.data(), whole);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
        return samples_;
    }

    // Frames of the recording from its first sounding frame to its last.
    struct Span {
        std::size_t first = 0, last = 0;
    };
    // Where the sound lies so far; false while nothing sounded.
    bool Sounding(Span* span) const {
        const std::vector<std::int16_t>& x = Samples();
        const std::size_t frames = x.size() / 2;
        const auto silent = [&x](std::size_t f) { return x[2 * f] == 0 && x[2 * f + 1] == 0; };
        while (firstSounding_ < frames && silent(firstSounding_)) ++firstSounding_;
        if (firstSounding_ == frames) return false;
        std::size_t l = frames - 1;
        while (silent(l)) --l;
        span->first = firstSounding_;
        span->last = l;
        return true;
    }
    // True once the sound has ended: `quiet` frames of silence recorded
    // after its last frame.
    bool HeardEnd(std::size_t quiet, Span* span) const {
        return Sounding(span) && samples_.size() / 2 - 1 - span->last >= quiet;
    }
    // Frames of silence on both channels inside the span.
    std::uint64_t SilentFrames(const Span& span) const {
        std::uint64_t n = 0;
        for (std::size_t f = span.first; f <= span.last && 2 * f + 1 < samples_.size(); ++f)
            n += samples_[2 * f] == 0 && samples_[2 * f + 1] == 0;
        return n;
    }

private:
    std::string file_;
    int pid_ = -1;
    mutable std::size_t bytesRead_ = 0;
    mutable std::vector<char> pending_;  // a frame's bytes the recorder had not finished
    mutable std::vector<std::int16_t> samples_;
    mutable std::size_t firstSounding_ = 0;  // nothing sounded before it
};

// A PulseAudio server of one test, stopped (SIGSTOP) from its start, or
// from Stop, until Resume or the end of the test, when it runs again before
// it is ended.
class StoppedServer {
public:
    // "" when it runs, stopped, else why the test must skip.
    std::string StartStopped() { return Start(true); }
    // "" when it runs (stopped when `stopped`), else why the test must skip.
    std::string Start(bool stopped) {
        if (std::string missing = SharedServerMissing(); !missing.empty()) return missing;
        if (std::string why = server_.Start(); !why.empty()) return why;
        if (stopped) Stop();
        return "";
    }
    void Stop() {
        if (!stopped_) server_.Signal(SIGSTOP);
        stopped_ = true;
    }
    void Resume() {
        if (stopped_) server_.Signal(SIGCONT);
        stopped_ = false;
    }
    ~StoppedServer() { Resume(); }

private:
    PrivateServer server_;
    bool stopped_ = false;
};

// Starts `server` for a test and finds its "pulse" input: "" when both
// worked, else why the test must skip.
inline std::string StartWithPulseInput(PrivateServer& server, int* device) {
    if (std::string missing = SharedServerMissing(); !missing.empty()) return missing;
    if (std::string why = server.Start(); !why.empty()) return why;
    *device = FindInput("pulse");
    if (*device >= 0) return "";
    return waveListDevices(0, nullptr) ? "PortAudio lists no \"pulse\" input (libasound2-plugins missing?)"
                                       : "the device listing did not finish in 120 s (the stacks are above)";
}

// Serves the GUI queue until the condition holds or `ms` pass, looking at it
// at least every 10 ms (the capture thread's counters wake no waiter).
inline bool Serve(const std::function<bool()>& done, int ms) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(ms);
    while (!done()) {
        if (steady_clock::now() >= deadline) return false;
        gui::ServeUntil(done, std::min(deadline, steady_clock::now() + milliseconds(10)));
    }
    return true;
}

// Room a loaded machine (two busy cores, the sanitizers) adds to each
// real-time bound of the program that a real-server test checks: the
// faults these bounds catch (a close or open that waits for a stopped
// server until it resumes, a lost device nobody is told of) do not end
// within the test at all. Under the sanitizers every step of the program
// costs several times as much, so the room is four times as large there.
constexpr long long kLoadRoomMs = UnderSanitizers ? 12000 : 3000;

// Milliseconds since `start`.
inline long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Waits, polling, until `done` holds or `ms` pass (a guard, not a measure).
inline bool Await(const std::function<bool()>& done, long long ms) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (MsSince(start) > ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Stops this whole process (SIGSTOP: every thread, the sound libraries'
// ones included) for `hold` and continues it, as a debugger's break, Ctrl-Z
// and `fg`, or a paused virtual machine does. A child process holds it; the
// caller goes on once it runs again. The real time from before the stop to
// after the continue, at least `hold`.
inline std::chrono::milliseconds HoldThisProcess(std::chrono::milliseconds hold) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t self = ::getpid();
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Only calls that are safe in the child of a process with threads.
        ::kill(self, SIGSTOP);
        timespec left{static_cast<time_t>(hold.count() / 1000), static_cast<long>(hold.count() % 1000) * 1000000};
        while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) != 0) {
        }
        ::kill(self, SIGCONT);
        ::_exit(0);
    }
    if (holder > 0) {
        int status = 0;
        while (::waitpid(holder, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace soundserver
