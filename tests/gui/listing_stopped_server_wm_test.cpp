// The program started while its PulseAudio server is stopped (SIGSTOP), on
// an X server with a window manager: while the device listing is held by
// the silent server the main window answers a person's clicks and keys
// (the settings window opens from the tool bar, its Device tab is chosen,
// its device list drops down, the window closes), each within a guard
// measured from the click; the lists show the server's devices marked as
// not answering, and once the server runs again they fill with the real
// devices, the saved "pulse" chosen. The listing happens once per process:
// the test is a program run of its own.
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "audio/PortAudioBackend.h"
#include "gui/StoppedServerWindow.h"
#include "gui/PersonInput.h"
#include "gui/ServedProgram.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/ListItems.h"
#include "platform/SoundServer.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;
using person::ClickAt;
using person::ClickCentre;
using person::Key;
using person::Shot;
using person::toolMs;
using person::XdoAnswer;

// What a click may take to be answered, as a guard only: the fault this
// test keeps out held the window until the server answered, which a stopped
// server never does while the test runs, or for the minutes a silent server
// held the listing. That the click was answered while the listing still
// waited is what the test checks; how fast a loaded machine answers is
// printed, not judged.
constexpr long long kGuardMs = 30000;

// What of the window manager's close key reached the program: the key
// itself (which the window manager takes for itself while nobody holds the
// keyboard) and the window manager's request to close a window.
class CloseKeyWatch : public QObject {
public:
    int f4Keys = 0, closeRequests = 0;
    // The X modifier state the last F4 came with (Mod1 is Alt: 0x8).
    quint32 f4State = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
            ++f4Keys;
            f4State = static_cast<QKeyEvent*>(event)->nativeModifiers();
        }
        if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++closeRequests;
        return false;
    }
};

bool Shown(QWidget* w) { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

class ListingOnStoppedServer : public StoppedServerWindow {
protected:
    // The time from `since` until done() holds, served as the program is;
    // -1 when it does not within the guard or the listing ended first.
    static long long AnsweredAfter(steady_clock::time_point since, const std::function<bool()>& done)
    {
        const bool answered = ServeUntil(done, int(kGuardMs / 1000)) && Form1->DevicesPending;
        return answered ? MsSince(since) : -1;
    }

    static bool AnyMarked(TComboBox* list) { return AnyEntryWith(list->Items(), NotAnsweringMark); }

    static int EntryOf(TComboBox* list, const std::string& text) { return ::EntryOf(list->Items(), text); }
};

TEST_F(ListingOnStoppedServer, TheWindowAnswersClicksWhileTheListingWaitsAndTheListsFillWhenTheServerAnswers)
{
    WriteConfiguration("[Device]\nPoints=6\nSampling=48000\nDevice=2\nDeviceName=pulse\n");
    const auto start = steady_clock::now();
    // When the lists were marked, seen while the test waits for anything
    // (clicks included), not when the test comes to look.
    long long markedMs = -1;
    QTimer markWatch;
    QObject::connect(&markWatch, &QTimer::timeout, [&] {
        if (markedMs < 0 && Form1 && Form1->DevicesMarked)
            markedMs = MsSince(start);
    });
    markWatch.start(5);
    // The window is made and shown without waiting for the listing.
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    ASSERT_TRUE(WaitExposed());
    std::printf("main window shown after %lld ms\n", MsSince(start));
    ASSERT_TRUE(Form1->DevicesPending);

    // The tool bar's Settings button opens the settings window.
    QWidget* settings = Setting->Widget()->window();
    auto clicked = ClickCentre(Form1->Button21->Widget());
    long long ms = AnsweredAfter(clicked, [settings] { return Shown(settings); });
    std::printf("settings window shown %lld ms after the click (xdotool %lld ms; %lld ms from the start)\n", ms, toolMs,
                MsSince(start));
    ASSERT_GE(ms, 0) << "the settings window did not open while the listing waited";
    EXPECT_TRUE(Form1->DevicesPending) << "the listing ended: the server was not stopped";

    // Its Device tab, chosen with the mouse.
    auto* tabs = static_cast<QTabWidget*>(Setting->PageControl1->Widget());
    const int deviceTab = tabs->indexOf(Setting->TabSheet3->Widget());
    ASSERT_GE(deviceTab, 0);
    clicked = ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(deviceTab).center());
    ms = AnsweredAfter(clicked, [] { return Setting->PageControl1->ActivePage() == Setting->TabSheet3; });
    std::printf("Device tab chosen %lld ms after the click (xdotool %lld ms)\n", ms, toolMs);
    ASSERT_GE(ms, 0) << "the Device tab was not chosen while the listing waited";

    // By the listing's bound the input list holds the server's devices,
    // marked, the saved "pulse" chosen on its marked entry.
    const long long bound = audio::PortAudioBackend::kListBound.count() + soundserver::kLoadRoomMs;
    ASSERT_TRUE(ServeUntil([&] { return markedMs >= 0; }, int(bound / 1000) + 1));
    std::printf("lists marked %lld ms from the start\n", markedMs);
    EXPECT_LE(markedMs, bound + 2000) << "the marked devices came late";
    const std::string markedPulse = std::string("pulse") + NotAnsweringMark;
    EXPECT_GT(EntryOf(Setting->ComboBox4, markedPulse), 1);
    EXPECT_EQ(Setting->ComboBox4->Text(), markedPulse);

    // The input list drops down at a click, showing them, and closes at Escape.
    auto* list = static_cast<QComboBox*>(Setting->ComboBox4->Widget());
    clicked = ClickCentre(list);
    ms = AnsweredAfter(clicked, [list] { return list->view() && Shown(list->view()->window()); });
    std::printf("device list dropped down %lld ms after the click (xdotool %lld ms)\n", ms, toolMs);
    ASSERT_GE(ms, 0) << "the device list did not drop down while the listing waited";
    EXPECT_GE(list->findText(QString::fromStdString(markedPulse)), 2);
    Shot("marked-device-list");
    clicked = Key("Escape");
    ms = AnsweredAfter(clicked, [list] { return !list->view()->window()->isVisible(); });
    ASSERT_GE(ms, 0) << "the device list did not close while the listing waited";

    // The window manager's close key closes the settings window, which has
    // the keyboard since the clicks in it.
    // The list's release of the keyboard reaches the X server before the key
    // does: while the toolkit still holds the keyboard, the key comes to the
    // toolkit and the window manager never sees it.
    ASSERT_TRUE(ServeUntil([settings] { return settings->isActiveWindow(); }));
    QApplication::sync();
    CloseKeyWatch closeKey;
    qApp->installEventFilter(&closeKey);
    clicked = Key("alt+F4");
    ms = AnsweredAfter(clicked, [settings] { return !settings->isVisible(); });
    std::printf("settings window closed %lld ms after the key (xdotool %lld ms)\n", ms, toolMs);
    ASSERT_GE(ms, 0) << "the settings window did not close while the listing waited; the settings window is "
                     << settings->winId() << ", the X server's focus " << XdoAnswer("getwindowfocus")
                     << ", the window manager's active window " << XdoAnswer("getactivewindow") << "; the program saw "
                     << closeKey.f4Keys << " F4 key events (the last with modifiers 0x" << std::hex
                     << closeKey.f4State << std::dec << ") and " << closeKey.closeRequests
                     << " requests to close";
    qApp->removeEventFilter(&closeKey);
    EXPECT_TRUE(Form1->DevicesPending) << "the listing ended: the server was not stopped";

    // The server runs again: the listing ends and the lists hold the real
    // devices, unmarked, the saved "pulse" chosen.
    server_.Resume();
    ASSERT_TRUE(ServeUntil([] { return !Form1->DevicesPending; }, 120));
    std::printf("lists filled %lld ms from the start\n", MsSince(start));
    EXPECT_FALSE(AnyMarked(Setting->ComboBox4));
    EXPECT_FALSE(AnyMarked(Setting->ComboBox10));
    const int pulse = EntryOf(Setting->ComboBox4, "pulse");
    ASSERT_GT(pulse, 1);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), pulse);
    EXPECT_EQ(Form1->InputDevice, pulse);
    EXPECT_GT(Setting->ComboBox4->Items()->Count(), EntryOf(Setting->ComboBox4, "Korvelle Loopback") + 1);
}

}  // namespace
