// The media player window under a person's clicks, in any order and at any
// pace, on a real X server with a window manager, playing on the test's own
// sound server: a seeded table of 200 sequences of presses of its buttons
// (and double clicks on the file, which open it), some with no pause between
// the clicks. Every click is handled within a second of the window's own
// time of reaching it, and after every run of clicks so is a click on
// another control (the folder list). After every sequence, the player and what its sink's
// monitor records match what the presses ask for: the tone goes on while the
// file plays, and silence follows otherwise.
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "gui/PersonInput.h"
#include "support/MediaPlayerSound.h"
// (and platform/SoundServer.h, through it)

namespace {

using namespace media_sound;

enum class Press { Open, Play, Pause, Stop, Step, Back, Eject };

const char* Name(Press p)
{
    switch (p) {
    case Press::Open: return "open";
    case Press::Play: return "play";
    case Press::Pause: return "pause";
    case Press::Stop: return "stop";
    case Press::Step: return "step";
    case Press::Back: return "back";
    case Press::Eject: return "eject";
    }
    return "?";
}

struct Click {
    Press press;
    int pauseMs;  // after it; 0: the next click follows at once
};
using Sequence = std::vector<Click>;

constexpr int kSequences = 200;

// The table: 1 to 7 presses each, play and the moves more often than the
// rest, and the pause after a click none at all three times in seven.
std::vector<Sequence> Table()
{
    std::mt19937 random(20261215);
    const Press presses[] = {Press::Open, Press::Open, Press::Play,  Press::Play, Press::Play,
                             Press::Pause, Press::Pause, Press::Stop, Press::Step, Press::Step,
                             Press::Back,  Press::Back,  Press::Eject};
    const int pausesMs[] = {0, 0, 0, 10, 40, 100, 300};
    const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<Sequence> table(kSequences);
    for (Sequence& s : table) {
        const std::size_t n = 1 + pick(7);
        for (std::size_t i = 0; i < n; ++i)
            s.push_back({presses[pick(std::size(presses))], pausesMs[pick(std::size(pausesMs))]});
    }
    return table;
}

std::string Describe(const Sequence& s)
{
    std::ostringstream out;
    for (const Click& c : s)
        out << Name(c.press) << (c.pauseMs > 0 ? " (" + std::to_string(c.pauseMs) + " ms) " : " ");
    return out.str();
}

// How long the calling thread has run on a processor and waited for one so
// far (the kernel's run-queue wait), 0 where the kernel does not say. The
// rest of a stretch it spent blocked: in a lock, a system call, the X server.
struct ThreadTimes {
    std::chrono::nanoseconds running{0};
    std::chrono::nanoseconds waiting{0};
};
ThreadTimes ThisThreadsTimes()
{
    std::ifstream in("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    in >> running >> waiting;
    return in ? ThreadTimes{std::chrono::nanoseconds(running), std::chrono::nanoseconds(waiting)} : ThreadTimes{};
}

// What the presses ask of the player.
struct Expected {
    bool open = false;
    bool playing = false;
    void After(Press p)
    {
        switch (p) {
        case Press::Open: open = true; playing = false; break;
        case Press::Play: playing = open; break;
        case Press::Pause:
        case Press::Stop: playing = false; break;
        case Press::Step:
        case Press::Back: break;
        case Press::Eject: open = false; playing = false; break;
        }
    }
};

class MediaPlayerCommandsOnX11 : public MediaPlayerSoundFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QApplication::platformName(), QString("xcb")) << "run through tests/gui/run-on-xvfb.sh";
        // Two presses of a control 20 px apart are never a double click.
        ASSERT_LT(QGuiApplication::styleHints()->mouseDoubleClickDistance(), 20);
        MediaPlayerSoundFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Five minutes of tone, mono at 8000 Hz: no sequence of the table
        // comes near its end.
        WriteToneWave(folder_ / "long.wav", 8000, 300.0, 1);
        std::filesystem::create_directories(folder_ / "sub");
        window_->Show();
        QWindow* handle = window_->Widget()->window()->windowHandle();
        ASSERT_TRUE(WaitFor([handle] { return handle && handle->isExposed(); }, kGuardMs));
        window_->ShowFolder(folder_.string());
        window_->ComboBox1->SetItemIndex(2);  // "*.wav"
        window_->ComboBox1Change(window_->ComboBox1);
        ASSERT_EQ(window_->FileListBox1->Items()->Count(), 1);
        ASSERT_EQ(window_->DirectoryListBox1->Items()->Count(), 2);  // "[..]", "sub"
        for (Press p : {Press::Play, Press::Pause, Press::Stop, Press::Step, Press::Back, Press::Eject})
            QObject::connect(static_cast<QPushButton*>(Where(p).first), &QPushButton::clicked,
                             [this, p] { Handled(Name(p)); });
        handle->installEventFilter(&arrivals_);
        QObject::connect(static_cast<QListWidget*>(window_->FileListBox1->Widget()), &QListWidget::itemDoubleClicked,
                         [this] { Handled("open"); });
        // The answer to a run of clicks: the click on the folder list that
        // follows it.
        QObject::connect(static_cast<QListWidget*>(window_->DirectoryListBox1->Widget()),
                         &QListWidget::currentRowChanged, [this] {
                             ++answers_;
                             Answered("the folder list");
                         });
        ASSERT_NO_FATAL_FAILURE(StartRecording());
    }

    // Where a press clicks: the widget and the point in it.
    std::pair<QWidget*, QPoint> Where(Press p) const
    {
        if (p == Press::Open) {
            auto* list = static_cast<QListWidget*>(window_->FileListBox1->Widget());
            return {list->viewport(), list->visualItemRect(list->item(0)).center()};
        }
        TButton* b = p == Press::Play    ? window_->PlayButton
                     : p == Press::Pause ? window_->PauseButton
                     : p == Press::Stop  ? window_->StopButton
                     : p == Press::Step  ? window_->StepButton
                     : p == Press::Back  ? window_->BackButton
                                         : window_->EjectButton;
        return {b->Widget(), b->Widget()->rect().center()};
    }

    void Handled(const char* what)
    {
        ++handled_;
        handledLog_ += std::string(what) + " ";
        Answered(what);
    }

    // A click's handler runs while the window serves the press or release
    // that makes it the click, the latest to reach the window. What counts
    // is the window's own time: not the time a loaded machine (the
    // sanitizers' cost beside other programs) kept the GUI thread waiting
    // for a processor, which says nothing of the window.
    void Answered(const char* what)
    {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        const ThreadTimes now = ThisThreadsTimes();
        const auto waited = now.waiting - arrivals_.before.waiting;
        const auto ms = duration_cast<milliseconds>(std::chrono::steady_clock::now() - arrivals_.latest - waited).count();
        if (ms > slowestAnswerMs_) {
            const auto ran = duration_cast<milliseconds>(now.running - arrivals_.before.running).count();
            slowestAnswerMs_ = ms;
            slowestAnswer_ = what + (" (" + std::to_string(ran) + " ms of it running, the rest blocked; and " +
                                     std::to_string(duration_cast<milliseconds>(waited).count()) +
                                     " ms waiting for a processor besides)");
        }
    }

    // The mouse buttons' presses and releases as they reach the window:
    // when the latest did, how many releases did, and where the latest one.
    struct Arrivals : QObject {
        bool eventFilter(QObject* /*object*/, QEvent* event) override
        {
            const bool press = event->type() == QEvent::MouseButtonPress;
            if (press || event->type() == QEvent::MouseButtonRelease) {
                latest = std::chrono::steady_clock::now();
                before = ThisThreadsTimes();
                ++(press ? presses : releases);
                const auto stamp = std::uint32_t(static_cast<QMouseEvent*>(event)->timestamp());
                if (press) {
                    pressGapMs = stamp - lastPressStamp;
                    lastPressStamp = stamp;
                }
                if (!press) {
                    releasedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
                }
            }
            return false;
        }
        std::chrono::steady_clock::time_point latest;
        ThreadTimes before;  // the GUI thread's, at the latest
        int presses = 0;
        int releases = 0;
        // The X server's time of the latest press, and how long after the
        // press before it that was.
        std::uint32_t lastPressStamp = 0;
        std::uint32_t pressGapMs = 0;
        QPoint releasedAt;
    };

    // Clicks (or double-clicks) the point of the widget `pauseMs` from now,
    // through xdotool, and waits until the window has taken the click's
    // releases; only then may the pointer move on. The window manager holds
    // the pointer at every press on a window (it may raise and focus the
    // window first) until it lets the press through, and the X server hands
    // on a release made meanwhile where the pointer is by then: with the
    // move to the next control already made, the window took the release
    // beside the pressed button, which is no click. A loaded machine, whose
    // window manager is late, lost single clicks that way.
    // The move waits until the server has moved the pointer there (--sync);
    // every move goes to a new point (a control pressed again is clicked on
    // the other side; the probes alternate rows), so the wait always ends.
    void ClickAt(QWidget* widget, const QPoint& local, bool twice, int pauseMs, const std::string& context)
    {
        QWidget* top = widget->window();
        const QPoint at = widget->mapTo(top, local);
        QStringList args;
        if (pauseMs > 0)
            args << "sleep" << QString::number(pauseMs / 1000.0);
        args << "mousemove" << "--sync" << "--window" << QString::number(top->winId()) << QString::number(at.x())
             << QString::number(at.y());
        // xdotool waits 100 ms after a click unless told otherwise: 15 ms
        // keeps it near a quick hand's pace; a double click's two clicks
        // come 40 ms apart.
        args << "click";
        if (twice)
            args << "--repeat" << "2" << "--delay" << "40";
        else
            args << "--delay" << "15";
        args << "1";
        const int clicks = twice ? 2 : 1;
        // A double click whose second press the X server took later than
        // the double-click time after the first (xdotool held up on a loaded
        // machine) was two single clicks to anyone: it is made again on the
        // same point, where the pointer still is (so with no move), as a
        // person does whose double click was too slow. So is one whose
        // second click never reached the window: on a heavily loaded machine
        // the window manager, which holds the pointer at each press, now and
        // then let the first click through and never the second (one press
        // and one release in two minutes).
        constexpr int kSecondClickMs = 15000;
        constexpr int kTries = 5;
        const QStringList doubleClickAgain{"click", "--repeat", "2", "--delay", "40", "1"};
        const auto doubleClickMs = std::uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        int presses = 0, releases = 0;
        person::UntilTaken(
            (twice ? "the double click at " : "the click at ") + std::to_string(at.x()) + "," + std::to_string(at.y()), twice ? kTries : 1,
            [&](int n) -> person::Try {
                presses = arrivals_.presses + clicks;
                releases = arrivals_.releases + clicks;
                person::Xdo(n == 1 ? args : doubleClickAgain);
                bool taken = WaitFor([&] { return arrivals_.releases >= releases; }, twice ? kSecondClickMs : kGuardMs);
                if (!taken && twice && n < kTries && arrivals_.presses == presses - 1 &&
                    arrivals_.releases == releases - 1)
                    return {false, "its second click did not reach the window in " + std::to_string(kSecondClickMs) +
                                       " ms"};
                taken = taken || WaitFor([&] { return arrivals_.releases >= releases; }, kGuardMs);
                if (taken && twice && arrivals_.pressGapMs > doubleClickMs)
                    return {false, "its presses came " + std::to_string(arrivals_.pressGapMs) +
                                       " ms apart, two clicks to anyone"};
                return {taken, {}};
            });
        ASSERT_GE(arrivals_.releases, releases)
            << "the window took " << arrivals_.presses - (presses - clicks) << " presses and "
            << arrivals_.releases - (releases - clicks) << " releases of the " << clicks << " clicks at " << at.x()
            << "," << at.y() << " in " << context << "; player: " << window_->Player->BackendTrail();
        clickedAt_ += " " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " (released at " +
                      std::to_string(arrivals_.releasedAt.x()) + "," + std::to_string(arrivals_.releasedAt.y()) + ")";
    }

    // A sequence's clicks, each after the pause before it (the window
    // serving its events meanwhile): after each run of clicks with no pause
    // between them a click on another control, the folder list. Every click
    // is handled, within a second of reaching the window (the X server's and
    // the window manager's own pace not counted).
    void ClickSequence(const Sequence& s, const std::string& context)
    {
        auto* list = static_cast<QListWidget*>(window_->DirectoryListBox1->Widget());
        slowestAnswerMs_ = 0;
        int pauseMs = 0;  // before the next click
        // A second click on the same point within the double-click time is
        // a double click to the toolkit, not a second click (a person
        // pressing a button twice that fast on one spot has double-clicked
        // it): each press of a control lands on the other side of its
        // centre than the last one did, farther apart than a double click
        // may be, however close in time the X server takes them.
        for (const Click& c : s) {
            auto [widget, local] = Where(c.press);
            bool& right = rightSide_[c.press];
            right = !right;
            local.rx() += (right ? 1 : -1) * (c.press == Press::Open ? 20 : 10);
            ++issued_;
            ASSERT_NO_FATAL_FAILURE(ClickAt(widget, local, c.press == Press::Open, pauseMs, context));
            pauseMs = 0;
            ASSERT_EQ(handled_, issued_) << "clicks handled in " << context << ": " << handledLog_
                                         << "; clicked at" << clickedAt_;
            if (c.pauseMs == 0 && &c != &s.back())
                continue;
            probeRow_ = 1 - probeRow_;
            const int answers = answers_ + 1;
            ASSERT_NO_FATAL_FAILURE(
                ClickAt(list->viewport(), list->visualItemRect(list->item(probeRow_)).center(), false, 0, context));
            ASSERT_EQ(answers_, answers) << "the click on another control was not answered in " << context
                                         << "; clicked at" << clickedAt_ << "; player: " << window_->Player->BackendTrail();
            pauseMs = c.pauseMs;
        }
        if (pauseMs > 0)
            person::Xdo({"sleep", QString::number(pauseMs / 1000.0)});
        EXPECT_LE(slowestAnswerMs_, 1000) << "the click on " << slowestAnswer_ << " took that long of the window's own time "
                                          << "to be handled in " << context;
        if (slowestAnswerMs_ > slowestOverallMs_) {
            slowestOverallMs_ = slowestAnswerMs_;
            slowestOverall_ = slowestAnswer_ + " in " + context;
        }
        handledLog_.clear();
        clickedAt_.clear();
    }

    // Plays the sequences [first, first + count) of the table one after
    // the other, the player's state carried from one to the next.
    void Run(int first, int count)
    {
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::vector<Sequence> table = Table();
        TMediaPlayer* player = window_->Player;
        Expected expected;
        for (int i = first; i < first + count; ++i) {
            const Sequence& s = table[std::size_t(i)];
            const std::string context = "sequence " + std::to_string(i) + ": " + Describe(s);
            SCOPED_TRACE(context);
            for (const Click& c : s)
                expected.After(c.press);
            ASSERT_NO_FATAL_FAILURE(ClickSequence(s, context));
            const auto state = [&] {
                return "open " + std::to_string(player->IsOpen()) + ", playing " + std::to_string(player->Playing()) +
                       ", at " + std::to_string(player->PositionMs()) + " ms, error '" + player->ErrorText() +
                       "'; player: " + player->BackendTrail();
            };
            ASSERT_EQ(player->IsOpen(), expected.open) << state();
            ASSERT_EQ(player->Playing(), expected.playing) << state();
            EXPECT_TRUE(player->ErrorText().empty()) << player->ErrorText();
            EXPECT_EQ(window_->Panel1->Caption(), kIdleCaption);
            const std::size_t from = RecordedFrames();
            if (expected.playing) {
                // Still sounding a fifth of a second on (what a pause or a
                // stop left in the sink's buffer is over by then).
                const std::size_t later = from + kMonitorRate / 5;
                ASSERT_TRUE(WaitFor([&] { return Measure(Channel(0, later), kLeftPeak).found; }, kGuardMs))
                    << "nothing heard while playing; " << state() << "; " << RecorderState();
            } else {
                // A tenth of a second of silence comes, after what the sink
                // still held.
                const auto silent = [&] {
                    const std::vector<double> x = Channel(0, from);
                    const ToneMeasure m = Measure(x, kLeftPeak);
                    const std::size_t quiet = m.found ? m.silentAfter : x.size();
                    return quiet >= std::size_t(kMonitorRate / 10);
                };
                ASSERT_TRUE(WaitFor(silent, kGuardMs))
                    << "the tone goes on though nothing plays; " << state() << "; " << RecorderState();
            }
        }
        std::printf("sequences %d to %d: the slowest click, on %s, took %lld ms of the window's own time to be handled\n",
                    first, first + count - 1, slowestOverall_.c_str(), slowestOverallMs_);
        person::Shot(("media-player-" + std::to_string(first)).c_str());
    }

    std::map<Press, bool> rightSide_;  // where each control was clicked last
    int handled_ = 0;
    std::string handledLog_;  // of the latest sequence
    int issued_ = 0;
    int probeRow_ = 1;
    Arrivals arrivals_;
    std::string clickedAt_;  // the window's points of the sequence's clicks
    int answers_ = 0;
    long long slowestAnswerMs_ = 0;  // of the latest sequence
    std::string slowestAnswer_;
    long long slowestOverallMs_ = 0;
    std::string slowestOverall_;
};

// The table in eight parts, each on a window and sound server of its own.
TEST_F(MediaPlayerCommandsOnX11, Sequences0To24AreAnsweredAndHeardAsPressed) { Run(0, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences25To49AreAnsweredAndHeardAsPressed) { Run(25, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences50To74AreAnsweredAndHeardAsPressed) { Run(50, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences75To99AreAnsweredAndHeardAsPressed) { Run(75, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences100To124AreAnsweredAndHeardAsPressed) { Run(100, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences125To149AreAnsweredAndHeardAsPressed) { Run(125, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences150To174AreAnsweredAndHeardAsPressed) { Run(150, 25); }
TEST_F(MediaPlayerCommandsOnX11, Sequences175To199AreAnsweredAndHeardAsPressed) { Run(175, 25); }

}  // namespace
