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
// After such boxes, answered with Return, the main window's close question
// stands until it is answered (under a window manager, by its close
// button). With KORVELLE_SHOT_DIR set, the screen is saved while the box
// stands.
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

// Where the generator window's On button lies: the side panel of 96 pixels
// on the window's right holds it at 4, 30, 60 by 30 pixels.
constexpr int kGeneratorOnFromRight = 96 - 4 - 30, kGeneratorOnY = 30 + 15;
// The main window's On button is the first of its tool bar, 36 by 29.
constexpr int kCaptureOnX = 18, kCaptureOnY = 14;

// A window manager on the test's X server (Openbox): frames with a close
// button, focus as on a person's desktop. Ended with the object.
class WindowManager {
public:
    // "" when it manages windows, else why the test must skip.
    std::string Start(const std::string& display)
    {
        if (xserver::Output("command -v openbox").empty())
            return "no window manager (openbox) here";
        started_ = std::filesystem::temp_directory_path() / ("korvelle-wm-" + std::to_string(::getpid()));
        std::filesystem::remove(started_);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::setenv("DISPLAY", display.c_str(), 1);
            const std::string startup = "touch " + started_.string();
            ::execlp("openbox", "openbox", "--startup", startup.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // A guard only: a window mapped before the manager has started is
        // left unmanaged.
        if (!Await([this] { return std::filesystem::exists(started_); }, seconds(60)))
            return "the window manager did not start";
        return "";
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove(started_, ignored);
    }

private:
    std::filesystem::path started_;
    pid_t pid_ = -1;
};

// The real program on an X server and a PulseAudio server of the test's
// own, started from a configuration that holds `seed` alone, so that every
// other key a saved file holds was written by the program. The program is
// killed with the object if it is still running.
class ProgramOnOwnServers {
public:
    ProgramOnOwnServers(std::string name, std::string prefix) : name_(std::move(name)), copy_(prefix) {}
    ~ProgramOnOwnServers()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramOnOwnServers(const ProgramOnOwnServers&) = delete;
    ProgramOnOwnServers& operator=(const ProgramOnOwnServers&) = delete;

    // Why the test must skip; "" when both servers run.
    std::string StartServers(bool windowManager)
    {
        if (std::string why = pulse_.Start(); !why.empty())
            return why;
        if (std::string why = x_.Start(); !why.empty())
            return why;
        if (windowManager)
            return wm_.Start(x_.Display());
        return "";
    }

    // Starts the program and waits until its main window (and, with
    // `generator`, the generator window) shows and the device test after
    // the listing has come and gone. Call through ASSERT_NO_FATAL_FAILURE.
    void Start(const std::string& seed, bool generator)
    {
        ASSERT_EQ(copy_.Error(), "");
        std::ofstream(Configuration()) << seed;
        // Watched from before the program starts: the device test may run
        // before its main window shows.
        events_.emplace(Display(), copy_.Folder() + "/xev.log");
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            const std::string program = copy_.Program();
            if (!std::freopen(ErrorOutput().c_str(), "w", stderr) || ::chdir(copy_.Folder().c_str()) != 0)
                ::_exit(126);
            ::setenv("DISPLAY", Display().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("PULSE_SERVER", pulse_.Address().c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The deadlines below only bound a broken start.
        const auto shown = [&] {
            main_ = FindWindow(Display(), [&](const Window& w) {
                return w.title.find("[Ini = " + Configuration() + "]") != std::string::npos;
            });
            generator_ = generator ? FindWindow(Display(), [](const Window& w) { return w.title == "Waveform Generator"; })
                                   : main_;
            return Exited() || (main_ && generator_);
        };
        ASSERT_TRUE(Await(shown, seconds(90))) << "the program's windows never showed" << Context();
        ASSERT_FALSE(ended_) << "the program ended at its start" << Context();
        // The program tests the devices once their listing has ended, behind
        // a splash, and drops a click that comes meanwhile; a stopped server
        // would hold both. Both are done once the splash has come and gone.
        ASSERT_TRUE(Await([&] { return Exited() || events_->ShownAndGone(); }, seconds(90), milliseconds(100)))
            << "the device test's splash never came and went" << Context();
        ASSERT_FALSE(ended_) << "the program ended at its start" << Context();
    }

    // A click on the generator's On, and its stream on the sound server. A
    // window manager may move the window after it was first seen there: a
    // click that started nothing is made again where the window is now.
    void GeneratorOn()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Window g = GeneratorWindow();
            ASSERT_TRUE(Click(Display(), g.id, g.x + g.width - kGeneratorOnFromRight, g.y + kGeneratorOnY));
            if (Await([&] { return Exited() || pulse_.HasStream("sink-inputs", pid_); }, seconds(20),
                      milliseconds(200)))
                break;
        }
        ASSERT_TRUE(!Exited() && pulse_.HasStream("sink-inputs", pid_))
            << "the clicks on the generator's On started no stream on the sound server" << Context();
    }

    void CaptureOn()
    {
        const Window main = MainWindow();
        ASSERT_TRUE(Click(Display(), main.id, main.x + kCaptureOnX, main.y + kCaptureOnY));
    }

    // A dialog of the program named `title`, standing for `owner` when one
    // is named.
    std::optional<Window> Dialog(const std::string& title, const std::optional<Window>& owner = std::nullopt) const
    {
        return FindWindow(Display(), [&](const Window& w) {
            return w.title == title && IsDialog(Display(), w.id) && (!owner || TransientFor(Display(), w.id) == owner->id);
        });
    }

    // True once the program has ended (its status then in Status()).
    bool Exited() { return ended_ || (ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_); }
    int Status() const { return status_; }

    // The screen saved with `what` in the name, where KORVELLE_SHOT_DIR names
    // a folder.
    void Shot(const std::string& what)
    {
        const char* shots = std::getenv("KORVELLE_SHOT_DIR");
        if (shots == nullptr || !x_.Running())
            return;
        const std::string command = "import -display " + Display() + " -window root '" + shots + "/" + name_ + "-" +
                                    what + ".png' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            std::printf("the screen could not be saved\n");
    }
    // What a failed step shows: the windows and the program's error output.
    std::string Context()
    {
        Shot("failed");
        return "\nthe windows on the screen:\n" + xserver::WindowTree(Display()) + "the program's error output:\n" +
               ReadAll(ErrorOutput());
    }

    std::string Display() const { return x_.Display(); }
    std::string Configuration() const { return copy_.Configuration(); }
    std::string ErrorOutput() const { return copy_.Folder() + "/stderr"; }
    pid_t Pid() const { return pid_; }
    // The windows where they are now: the window manager places and frames
    // a window after it was first seen, on a loaded machine long after (a
    // click on the close button where the main window was first seen fell
    // on the desktop above its frame).
    Window MainWindow() const { return Now(*main_); }
    Window GeneratorWindow() const { return Now(*generator_); }
    PulseServer& Pulse() { return pulse_; }
    xserver::XServer& X() { return x_; }

private:
    Window Now(const Window& seen) const
    {
        const auto now = FindWindow(Display(), [&](const Window& w) { return w.id == seen.id; });
        return now ? *now : seen;
    }

    std::string name_;
    PulseServer pulse_;
    xserver::XServer x_;
    WindowManager wm_;
    ProgramCopy copy_;
    std::optional<WindowEvents> events_;
    std::optional<Window> main_, generator_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The configuration a whole save writes: the section written last, and a
// key of the generator's.
void ExpectSavedWhole(const std::string& path)
{
    const std::string values = ReadAll(path);
    EXPECT_NE(values.find("PulseWidth=500"), std::string::npos) << "configuration not saved: " << values;
    EXPECT_NE(values.find("[Viewer]\nManual="), std::string::npos) << "configuration not whole: " << values;
}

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

class QuitDuringBox : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitDuringBox, EndsWithinBoundsAndSavesTheConfigurationWhole)
{
    const QuitCase& c = GetParam();
    const bool generator = c.box == Box::GeneratorWrite;
    const char* boxName = generator ? "the generator's \"Error write\" box" : "the capture's device box";

    ProgramOnOwnServers program(std::string("quit-during-") + c.name, "korvelle-quitbox");
    if (std::string why = program.StartServers(false); !why.empty())
        GTEST_SKIP() << why;
    // The generator window opens with the main window.
    ASSERT_NO_FATAL_FAILURE(program.Start(generator ? "[Feature]\nWaveGenerator=1\n" : "", generator));
    if (generator) {
        ASSERT_NO_FATAL_FAILURE(program.GeneratorOn());
        program.Pulse().Stop();
    } else {
        program.Pulse().Stop();
        ASSERT_NO_FATAL_FAILURE(program.CaptureOn());
    }

    // The box: a dialog of the program named as its error boxes are; the
    // generator's stands for the generator window, under the pointer that
    // clicked its On.
    std::optional<Window> box;
    const std::optional<Window> owner =
        generator ? std::optional<Window>(program.GeneratorWindow()) : std::optional<Window>();
    const auto boxShown = [&] {
        box = program.Dialog("Korvelle", owner);
        return program.Exited() || box.has_value();
    };
    ASSERT_TRUE(Await(boxShown, seconds(90), milliseconds(100))) << boxName << " never showed" << program.Context();
    ASSERT_FALSE(program.Exited()) << "the program ended with the sound server stopped" << program.Context();
    program.Shot("box");

    const std::string how = c.signal == 0 ? std::string("the X server was killed") : "signal " + std::to_string(c.signal);
    const auto quitAt = steady_clock::now();
    if (c.signal == 0)
        program.X().Kill();
    else
        ::kill(program.Pid(), c.signal);
    const bool endedInTime = Await([&] { return program.Exited(); }, kEndBound, milliseconds(20));
    const auto took = duration_cast<milliseconds>(steady_clock::now() - quitAt).count();
    if (!endedInTime) {
        // The fault: the end joined a thread that waited for the box.
        ADD_FAILURE() << "the program hung: it had not ended " << took << " ms after " << how << " while "
                      << boxName << " stood (killed with SIGKILL now)" << program.Context();
        return;
    }
    std::printf("ended %lld ms after %s\n", static_cast<long long>(took), how.c_str());
    program.Pulse().Resume();

    const int status = program.Status();
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << program.Context();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << program.Context();
    // The generator's thread, let go from the box it waited for, says which
    // box that was.
    if (generator) {
        EXPECT_NE(ReadAll(program.ErrorOutput()).find("Korvelle: Error write\n"), std::string::npos)
            << program.Context();
    }
    ExpectSavedWhole(program.Configuration());
    if (generator) {
        EXPECT_NE(ReadAll(program.Configuration()).find("WaveGenerator=1"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Program, QuitDuringBox, ::testing::ValuesIn(QuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// xdotool on the test's display, with the given arguments.
bool XdoTool(const std::string& display, const std::string& arguments)
{
    const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A click on the close button of a window's frame (Openbox puts it at the
// right end of the title bar).
bool ClickCloseButton(const std::string& display, const Window& window)
{
    const std::string extents =
        xserver::Output("xprop -display " + display + " -id " + window.id + " _NET_FRAME_EXTENTS 2>/dev/null");
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 1": left, right, top, bottom.
    static const std::regex numbers(R"re(= (\d+), (\d+), (\d+), (\d+))re");
    std::smatch m;
    const int top = std::regex_search(extents, m, numbers) ? std::stoi(m[3]) : 20;
    return Click(display, "", window.x + window.width - 12, window.y - top / 2);
}

// The generator's "Error write" boxes, raised while the sound server stood
// still, are answered with Return, each as it comes, as a person does; the
// server goes on, and the main window's close button is clicked. The
// question "Close Korvelle?" stands until it is answered: it once answered
// itself with Yes a second later, and the program ended. The Return that
// answered a box stayed down at the X server (xdotool lets go of it towards
// the window the key had closed), and its repeats answered the question as
// it opened. So a Return a person still holds down when the question opens
// is no answer either; one pressed on it is.
TEST(CloseAfterGeneratorBoxes, TheQuestionWaitsForItsAnswerAndTakesIt)
{
    ProgramOnOwnServers program("close-after-boxes", "korvelle-closebox");
    if (std::string why = program.StartServers(true); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(program.Start("[Feature]\nWaveGenerator=1\n", true));
    const std::string display = program.Display();
    ASSERT_NO_FATAL_FAILURE(program.GeneratorOn());
    program.Pulse().Stop();
    const std::optional<Window> generator = program.GeneratorWindow();
    ASSERT_TRUE(Await([&] { return program.Exited() || program.Dialog("Korvelle", generator); }, seconds(90),
                      milliseconds(100)))
        << "the generator's \"Error write\" box never showed" << program.Context();
    program.Shot("first-box");

    // Each box answered with Return as it comes, until none has come for
    // three seconds; the server goes on after the first. A box that is
    // still there is answered again (a bound on a broken answer only).
    int answered = 0;
    for (int i = 0; i < 40 && !program.Exited(); ++i) {
        std::optional<Window> box;
        if (!Await([&] { return (box = program.Dialog("Korvelle")).has_value(); }, seconds(3), milliseconds(100)))
            break;
        XdoTool(display, "windowactivate --sync " + box->id + " key --window " + box->id + " Return");
        ++answered;
        program.Pulse().Resume();
        std::this_thread::sleep_for(milliseconds(300));
    }
    ASSERT_FALSE(program.Exited()) << "the program ended while its boxes were answered" << program.Context();
    ASSERT_FALSE(program.Dialog("Korvelle").has_value()) << "a box could not be answered" << program.Context();
    std::printf("%d error boxes answered\n", answered);

    // A person's finger still on Return as the question opens: its repeats
    // reach the question.
    ASSERT_TRUE(XdoTool(display, "keydown Return"));
    ASSERT_TRUE(ClickCloseButton(display, program.MainWindow()));
    std::optional<Window> question;
    ASSERT_TRUE(Await([&] { return program.Exited() || (question = program.Dialog("Korvelle")).has_value(); },
                      seconds(60), milliseconds(100)))
        << "no question after the close button" << program.Context();
    ASSERT_FALSE(program.Exited()) << "the program ended without waiting for the question's answer"
                                   << program.Context();
    // Ten seconds: hundreds of the held key's repeats, and ten times the
    // moment it used to take.
    std::this_thread::sleep_for(seconds(10));
    program.Shot("question");
    ASSERT_TRUE(XdoTool(display, "keyup Return"));
    ASSERT_FALSE(program.Exited()) << "the question answered itself: the program ended" << program.Context();
    ASSERT_TRUE(program.Dialog("Korvelle").has_value()) << "the question is gone unanswered" << program.Context();

    // No (Escape) keeps the program and its windows.
    question = program.Dialog("Korvelle");
    ASSERT_TRUE(XdoTool(display, "windowactivate --sync " + question->id + " key Escape"));
    ASSERT_TRUE(Await([&] { return program.Exited() || !program.Dialog("Korvelle"); }, seconds(30)))
        << "the question took no No" << program.Context();
    ASSERT_FALSE(program.Exited()) << "No ended the program" << program.Context();

    // Asked again, Return pressed on it is a Yes: the program ends and its
    // configuration is saved whole.
    ASSERT_TRUE(ClickCloseButton(display, program.MainWindow()));
    ASSERT_TRUE(Await([&] { return program.Exited() || (question = program.Dialog("Korvelle")).has_value(); },
                      seconds(60), milliseconds(100)))
        << "no question after the second close" << program.Context();
    ASSERT_TRUE(XdoTool(display, "windowactivate --sync " + question->id + " key Return"));
    ASSERT_TRUE(Await([&] { return program.Exited(); }, kEndBound)) << "Yes did not end the program" << program.Context();
    ASSERT_TRUE(WIFEXITED(program.Status())) << program.Context();
    EXPECT_EQ(WEXITSTATUS(program.Status()), 0);
    ExpectSavedWhole(program.Configuration());
}

}  // namespace
