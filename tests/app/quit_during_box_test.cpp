// The real program on an X server of its own, playing or capturing on a
// PulseAudio server of the test's own, which the test then stops (SIGSTOP)
// until one of the program's error boxes stands on the screen: the
// generator's "Error write", raised from its streaming thread, or the
// capture's device box. A quit then (SIGTERM at a logout, SIGHUP when the
// terminal closes, SIGINT from Ctrl-C, or the X server gone) ends the
// program within a few seconds with its configuration saved whole, though
// nobody answered the box. Once a quit served inside the box's loop joined
// the generator's thread, which waited for that very box: the window took
// no click any more, nothing was saved, and only SIGKILL ended the process.
// With KORVELLE_SHOT_DIR set, the screen is saved while the box stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ProgramCopy.h"
#include "XServer.h"
#include "support/ServerWatcher.h"

namespace {

using namespace std::chrono;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// How long the program may take from the quit to its exit. The end saves
// the configuration and joins the sound threads: a second on an idle
// machine, a few on a loaded one (several times that under the sanitizers).
// The fault this catches never ends at all.
constexpr seconds kEndBound = kSanitized ? seconds(20) : seconds(5);

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Polls until `done` holds or `bound` passes (a guard, not a measure).
bool Await(const std::function<bool()>& done, milliseconds bound, milliseconds step = milliseconds(50))
{
    const auto deadline = steady_clock::now() + bound;
    while (!done()) {
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// A PulseAudio daemon of the test's own (scripts/pulse-test-server.sh): the
// test stops it, and it runs again and is ended with the object. A watcher
// does that as well when the test process itself is killed (at its time-out):
// a server left stopped would hold every client that meets it later.
class PulseServer {
public:
    // "" when it runs, else why the test must skip.
    std::string Start()
    {
        char pattern[] = "/tmp/korvelle-quitbox-pulse-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return "no temporary folder for a sound server";
        dir_ = pattern;
        const std::string text = xserver::Output(Script() + " start " + dir_ + " 2>&1");
        std::ifstream pidFile(dir_ + "/pid");
        pidFile >> pid_;
        if (pid_ <= 0 || text.rfind("unix:", 0) != 0)
            return "the test's own sound server did not start: " + text;
        address_ = text.substr(0, text.find('\n'));
        watch_ = soundserver::WatchServer(dir_, pid_, Script());
        return "";
    }
    const std::string& Address() const { return address_; }
    void Stop()
    {
        ::kill(pid_, SIGSTOP);
        stopped_ = true;
    }
    void Resume()
    {
        if (stopped_)
            ::kill(pid_, SIGCONT);
        stopped_ = false;
    }
    // Whether a stream of the process plays on the server's sink now
    // ("sink-inputs") or records from its source ("source-outputs").
    bool HasStream(const std::string& kind, pid_t pid) const
    {
        const std::string streams =
            xserver::Output("PULSE_SERVER='" + address_ + "' timeout 10 pactl list " + kind + " 2>/dev/null");
        return streams.find("application.process.id = \"" + std::to_string(pid) + "\"") != std::string::npos;
    }
    PulseServer() = default;
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;
    ~PulseServer()
    {
        Resume();
        if (!dir_.empty()) {
            const std::string command = Script() + " stop " + dir_ + " >/dev/null 2>&1; rm -rf " + dir_;
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "could not stop the test's sound server\n");
        }
        if (watch_ >= 0)
            ::close(watch_);  // the watcher finds the folder gone and ends
    }

private:
    static std::string Script() { return std::string(KORVELLE_SOURCE_DIR) + "/scripts/pulse-test-server.sh"; }

    std::string dir_, address_;
    pid_t pid_ = 0;
    bool stopped_ = false;
    int watch_ = -1;
};

// A top-level window as another program sees it (no window manager: the
// geometry is the window's own, on the screen).
struct Window {
    std::string id, title;
    int x = 0, y = 0, width = 0, height = 0;
};

std::vector<Window> Windows(const std::string& display)
{
    // 0x200006 "Title": ("korvelle" "korvelle")  780x410+250+307  +250+307
    static const std::regex line(R"re(^\s*(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)re");
    std::vector<Window> found;
    std::istringstream tree(xserver::WindowTree(display));
    std::string text;
    std::smatch m;
    while (std::getline(tree, text))
        if (std::regex_match(text, m, line))
            found.push_back({m[1], m[2], std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[3]), std::stoi(m[4])});
    return found;
}

std::optional<Window> FindWindow(const std::string& display, const std::function<bool(const Window&)>& wanted)
{
    for (const Window& w : Windows(display))
        if (wanted(w))
            return w;
    return std::nullopt;
}

// The window a dialog stands for (WM_TRANSIENT_FOR), or "".
std::string TransientFor(const std::string& display, const std::string& id)
{
    const std::string text = xserver::Output("xprop -display " + display + " -id " + id + " WM_TRANSIENT_FOR 2>/dev/null");
    const std::string::size_type at = text.find("# ");
    return at == std::string::npos ? "" : text.substr(at + 2, text.find('\n', at) - at - 2);
}

bool IsDialog(const std::string& display, const std::string& id)
{
    return xserver::Output("xprop -display " + display + " -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null")
               .find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
}

// A click of the left button at a point of the screen, in front of every
// other window of the program once `raise` is raised.
bool Click(const std::string& display, const std::string& raise, int x, int y)
{
    const std::string command = "DISPLAY=" + display + " xdotool " + (raise.empty() ? "" : "windowraise " + raise + " ") +
                                "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    return std::system(command.c_str()) == 0;
}

// xev on the root window of a display: every top-level window made, shown,
// hidden and destroyed, in order, in a file.
class WindowEvents {
public:
    WindowEvents(const std::string& display, std::string file) : file_(std::move(file))
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execlp("xev", "xev", "-display", display.c_str(), "-root", "-event", "substructure",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WindowEvents()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    // True once a window was shown and then destroyed: the splash that the
    // program shows while it tests the devices after their listing.
    bool ShownAndGone() const
    {
        // "MapNotify event, serial 18, ...\n    event 0x50d, window 0x400014, override NO"
        static const std::regex window(R"re(window (0x[0-9a-f]+))re");
        std::istringstream log(ReadAll(file_));
        std::vector<std::string> shown;
        std::string line, kind;
        std::smatch m;
        while (std::getline(log, line)) {
            if (line.rfind("MapNotify", 0) == 0 || line.rfind("DestroyNotify", 0) == 0) {
                kind = line.substr(0, line.find(' '));
                continue;
            }
            if (kind.empty())
                continue;
            // The second line names the window the event is about.
            std::string::const_iterator from = line.begin();
            std::string id;
            while (std::regex_search(from, line.cend(), m, window)) {
                id = m[1];
                from = m[0].second;
            }
            if (kind == "MapNotify")
                shown.push_back(id);
            else if (std::find(shown.begin(), shown.end(), id) != shown.end())
                return true;
            kind.clear();
        }
        return false;
    }

private:
    std::string file_;
    pid_t pid_ = -1;
};

enum class Box { GeneratorWrite, CaptureDevice };

struct QuitCase {
    const char* name;
    Box box;
    int signal;      // 0: the X server is killed instead
    int exitStatus;  // a lost display ends the process with 1
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

const QuitCase QuitCases[] = {
    {"GeneratorBoxLogout", Box::GeneratorWrite, SIGTERM, 0},
    {"GeneratorBoxTerminalClosed", Box::GeneratorWrite, SIGHUP, 0},
    {"GeneratorBoxCtrlC", Box::GeneratorWrite, SIGINT, 0},
    {"GeneratorBoxDisplayGone", Box::GeneratorWrite, 0, 1},
    {"CaptureBoxLogout", Box::CaptureDevice, SIGTERM, 0},
    {"CaptureBoxDisplayGone", Box::CaptureDevice, 0, 1},
};

// Where the generator window's On button lies: the side panel of 96 pixels
// on the window's right holds it at 4, 30, 60 by 30 pixels.
constexpr int kGeneratorOnFromRight = 96 - 4 - 30, kGeneratorOnY = 30 + 15;
// The main window's On button is the first of its tool bar, 36 by 29.
constexpr int kCaptureOnX = 18, kCaptureOnY = 14;

class QuitDuringBox : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitDuringBox, EndsWithinBoundsAndSavesTheConfigurationWhole)
{
    const QuitCase& c = GetParam();
    const bool generator = c.box == Box::GeneratorWrite;
    const char* boxName = generator ? "the generator's \"Error write\" box" : "the capture's device box";

    PulseServer pulse;
    if (std::string why = pulse.Start(); !why.empty())
        GTEST_SKIP() << why;
    xserver::XServer x;
    if (std::string why = x.Start(); !why.empty())
        GTEST_SKIP() << why;
    const std::string display = x.Display();

    const ProgramCopy copy("korvelle-quitbox");
    ASSERT_EQ(copy.Error(), "");
    const std::string program = copy.Program();
    const std::string config = copy.Configuration();
    const std::string errName = copy.Folder() + "/stderr";
    // The generator window opens with the main window; the file holds
    // nothing else, so every other key a saved file holds was written by
    // the program's end.
    if (generator)
        std::ofstream(config) << "[Feature]\nWaveGenerator=1\n";

    // Watched from before the program starts: the device test may run
    // before its main window shows.
    const WindowEvents events(display, copy.Folder() + "/xev.log");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!std::freopen(errName.c_str(), "w", stderr) || ::chdir(copy.Folder().c_str()) != 0)
            ::_exit(126);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("PULSE_SERVER", pulse.Address().c_str(), 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    // A program left running by a failed step is ended with the test.
    struct Reaper {
        pid_t pid;
        bool* ended;
        ~Reaper()
        {
            if (!*ended) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{pid, &ended};
    const auto exited = [&] { return ended || (ended = ::waitpid(pid, &status, WNOHANG) == pid); };
    // With KORVELLE_SHOT_DIR set, the screen is saved at a failed step and
    // while the box stands.
    const auto shot = [&](const std::string& what) {
        const char* shots = std::getenv("KORVELLE_SHOT_DIR");
        if (shots == nullptr || !x.Running())
            return;
        const std::string command = "import -display " + display + " -window root '" + shots + "/quit-during-" +
                                    c.name + "-" + what + ".png' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            std::printf("the screen could not be saved\n");
    };
    const auto context = [&] {
        shot("failed");
        return "\nthe windows on the screen:\n" + xserver::WindowTree(display) + "the program's error output:\n" +
               ReadAll(errName);
    };

    // The deadlines below only bound a broken start.
    std::optional<Window> mainWindow, owner;
    const auto mainShown = [&] {
        mainWindow = FindWindow(display, [&](const Window& w) {
            return w.title.find("[Ini = " + config + "]") != std::string::npos;
        });
        owner = generator ? FindWindow(display, [](const Window& w) { return w.title == "Waveform Generator"; }) : mainWindow;
        return exited() || (mainWindow && owner);
    };
    ASSERT_TRUE(Await(mainShown, seconds(90))) << "the program's windows never showed" << context();
    ASSERT_FALSE(ended) << "the program ended at its start" << context();

    // The program tests the devices once their listing has ended, behind a
    // splash, and drops a click that comes meanwhile; a stopped server would
    // hold both. Both are done once the splash has come and gone.
    ASSERT_TRUE(Await([&] { return exited() || events.ShownAndGone(); }, seconds(90), milliseconds(100)))
        << "the device test's splash never came and went" << context();
    ASSERT_FALSE(ended) << "the program ended at its start" << context();

    if (generator) {
        ASSERT_TRUE(Click(display, owner->id, owner->x + owner->width - kGeneratorOnFromRight, owner->y + kGeneratorOnY));
        ASSERT_TRUE(Await([&] { return exited() || pulse.HasStream("sink-inputs", pid); }, seconds(60),
                          milliseconds(200)))
            << "the click on the generator's On started no stream on the sound server" << context();
        pulse.Stop();
    } else {
        pulse.Stop();
        ASSERT_TRUE(Click(display, mainWindow->id, mainWindow->x + kCaptureOnX, mainWindow->y + kCaptureOnY));
    }

    // The box: a dialog of the program named as its error boxes are; the
    // generator's stands for the generator window, under the pointer that
    // clicked its On.
    std::optional<Window> box;
    const auto boxShown = [&] {
        box = FindWindow(display, [&](const Window& w) {
            return w.title == "Korvelle" && IsDialog(display, w.id) &&
                   (!generator || TransientFor(display, w.id) == owner->id);
        });
        return exited() || box.has_value();
    };
    ASSERT_TRUE(Await(boxShown, seconds(90), milliseconds(100))) << boxName << " never showed" << context();
    ASSERT_FALSE(ended) << "the program ended with the sound server stopped" << context();
    shot("box");

    const std::string how = c.signal == 0 ? std::string("the X server was killed") : "signal " + std::to_string(c.signal);
    const auto quitAt = steady_clock::now();
    if (c.signal == 0)
        x.Kill();
    else
        ::kill(pid, c.signal);
    const bool endedInTime = Await(exited, kEndBound, milliseconds(20));
    const auto took = duration_cast<milliseconds>(steady_clock::now() - quitAt).count();
    if (!endedInTime) {
        // The fault: the end joined a thread that waited for the box.
        ADD_FAILURE() << "the program hung: it had not ended " << took << " ms after " << how << " while "
                      << boxName << " stood (killed with SIGKILL now)" << context();
        return;
    }
    std::printf("ended %lld ms after %s\n", static_cast<long long>(took), how.c_str());
    pulse.Resume();

    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << context();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << context();
    // The generator's thread, let go from the box it waited for, says which
    // box that was.
    if (generator) {
        EXPECT_NE(ReadAll(errName).find("Korvelle: Error write\n"), std::string::npos) << context();
    }
    const std::string values = ReadAll(config);
    EXPECT_NE(values.find("PulseWidth=500"), std::string::npos) << "configuration not saved: " << values;
    // The section written last.
    EXPECT_NE(values.find("[Viewer]\nManual="), std::string::npos) << "configuration not whole: " << values;
    if (generator) {
        EXPECT_NE(values.find("WaveGenerator=1"), std::string::npos) << values;
    }
}

INSTANTIATE_TEST_SUITE_P(Program, QuitDuringBox, ::testing::ValuesIn(QuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
