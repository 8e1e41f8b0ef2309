// The media player window under a person's clicks, in any order and at any
// pace, on a real X server with a window manager, playing on the test's own
// sound server: a seeded table of 200 sequences of presses of its buttons
// (and double clicks on the file, which open it), some with no pause between
// the clicks. After every run of clicks the window answers: a click on
// another control (the folder list) is handled within a second, and every
// click before it was. After every sequence, the player and what its sink's
// monitor records match what the presses ask for: the tone goes on while the
// file plays, and silence follows otherwise.
#include <QListWidget>
#include <QPushButton>
#include <QStyleHints>
#include <QWindow>

#include <chrono>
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
        QObject::connect(static_cast<QListWidget*>(window_->FileListBox1->Widget()), &QListWidget::itemDoubleClicked,
                         [this] { Handled("open"); });
        // The answer to a run of clicks: the click on the folder list that
        // follows it, handled how long after the run's last click was.
        QObject::connect(static_cast<QListWidget*>(window_->DirectoryListBox1->Widget()),
                         &QListWidget::currentRowChanged, [this] {
                             ++answers_;
                             const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - lastHandledAt_)
                                                 .count();
                             slowestAnswerMs_ = std::max<long long>(slowestAnswerMs_, ms);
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
        lastHandledAt_ = std::chrono::steady_clock::now();
    }

    // Adds to a run of xdotool a click (or a double click) on the point of
    // the widget. The click waits until the server has moved the pointer
    // there (--sync): a press sent right after the move was, on a loaded
    // machine, now and then taken by the toolkit for no click, the first of
    // a run most often. Every move goes to a new point (a control pressed
    // again is clicked on the other side; the probes alternate rows), so
    // the wait always ends.
    static void AddClick(QStringList& args, QWidget* widget, const QPoint& local, bool twice)
    {
        QWidget* top = widget->window();
        const QPoint at = widget->mapTo(top, local);
        args << "mousemove" << "--sync" << "--window" << QString::number(top->winId()) << QString::number(at.x())
             << QString::number(at.y());
        // xdotool waits 100 ms after a click unless told otherwise: 15 ms
        // keeps the clicks as close as a quick hand's (with no wait at all,
        // Qt took some presses and releases on a button for no click).
        args << "click";
        if (twice)
            args << "--repeat" << "2" << "--delay" << "40";
        else
            args << "--delay" << "15";
        args << "1";
    }

    // A sequence's clicks, in one run of xdotool (the window serves its
    // events meanwhile): each run of clicks with no pause between them,
    // then a click on another control, the folder list, then the pause.
    // Every click is handled, and the one on the folder list within a
    // second of the click before it (the X server's own pace not counted).
    void ClickSequence(const Sequence& s, const std::string& context)
    {
        auto* list = static_cast<QListWidget*>(window_->DirectoryListBox1->Widget());
        QStringList args;
        int answers = answers_;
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
            AddClick(args, widget, local, c.press == Press::Open);
            ++issued_;
            if (c.pauseMs == 0 && &c != &s.back())
                continue;
            probeRow_ = 1 - probeRow_;
            AddClick(args, list->viewport(), list->visualItemRect(list->item(probeRow_)).center(), false);
            ++answers;
            if (c.pauseMs > 0)
                args << "sleep" << QString::number(c.pauseMs / 1000.0);
        }
        slowestAnswerMs_ = 0;
        person::Xdo(args);
        ASSERT_TRUE(WaitFor([&] { return answers_ == answers; }, 1000))
            << "the window answered " << answers_ - (answers - 1) << " of the last click on another control a second "
            << "after " << context << "; player: " << window_->Player->BackendTrail();
        EXPECT_LE(slowestAnswerMs_, 1000) << "a click on another control waited that long after " << context;
        slowestOverallMs_ = std::max(slowestOverallMs_, slowestAnswerMs_);
        ASSERT_EQ(handled_, issued_) << "clicks handled after " << context << ": " << handledLog_;
        handledLog_.clear();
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
        std::printf("sequences %d to %d: the slowest answer came %lld ms after the click before it\n", first,
                    first + count - 1, slowestOverallMs_);
        person::Shot(("media-player-" + std::to_string(first)).c_str());
    }

    std::map<Press, bool> rightSide_;  // where each control was clicked last
    int handled_ = 0;
    std::string handledLog_;  // since the latest answer
    int issued_ = 0;
    int probeRow_ = 1;
    int answers_ = 0;
    long long slowestAnswerMs_ = 0;  // of the latest sequence
    long long slowestOverallMs_ = 0;
    std::chrono::steady_clock::time_point lastHandledAt_;
};

// The table in four parts, each on a window and sound server of its own.
TEST_F(MediaPlayerCommandsOnX11, Sequences0To49AreAnsweredAndHeardAsPressed) { Run(0, 50); }
TEST_F(MediaPlayerCommandsOnX11, Sequences50To99AreAnsweredAndHeardAsPressed) { Run(50, 50); }
TEST_F(MediaPlayerCommandsOnX11, Sequences100To149AreAnsweredAndHeardAsPressed) { Run(100, 50); }
TEST_F(MediaPlayerCommandsOnX11, Sequences150To199AreAnsweredAndHeardAsPressed) { Run(150, 50); }

}  // namespace
