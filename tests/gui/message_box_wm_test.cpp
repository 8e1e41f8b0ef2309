// The program's real message boxes under a window manager: a box with a
// short text is still wide enough for its caption to show whole in the
// frame's title bar, next to the frame's buttons, and a long text shows
// every word, wrapped inside the box, which fits a 1366x768 screen. A key
// held down since before a box opened is no answer to it.
// With KORVELLE_SHOT_DIR set, each box is pictured on the screen.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Get.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "settings/ConfigLimits.h"
#include "win/Dialogs.h"

namespace {

struct BoxCase {
    const char* text;
    const char* caption;
    UINT type;
};

// What the shown box measured.
struct Shown {
    bool seen = false;
    int width = 0;       // the box's own (client) width
    int height = 0;
    int frameWidth = 0;  // with the window manager's frame
    QRect frame;         // the frame on the screen
    // The text's label inside the box, and the room its text takes when
    // laid out at the label's width (wrapped where the label wraps).
    QRect label;
    QSize textNeeds;
};

// Raises a real box through the interactive responder; once the box is on
// the screen it is measured, pictured when asked, and closed with its
// default button. A box that is not on the screen after a minute is closed
// unseen (the check then fails instead of waiting for ever).
Shown RaiseAndMeasure(const BoxCase& c, const QString& shotName)
{
    Shown shown;
    auto scripted = SetDialogResponder(InteractiveDialogResponder());
    QTimer poll;
    poll.setInterval(20);
    int roundsExposed = 0, rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && ++rounds >= 3000 && !shown.seen) {
            poll.stop();
            box->reject();
            return;
        }
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        // The frame is read from the X server (see WindowFrame.h). Measure
        // once the window manager has framed the box, or after a minute's
        // rounds at the least (then the check fails).
        const std::optional<QRect> outer = window_frame::Outer(box->winId());
        if (!outer && ++roundsExposed < 3000)
            return;
        poll.stop();
        shown.seen = true;
        shown.width = box->width();
        shown.height = box->height();
        shown.frameWidth = outer ? outer->width() : 0;
        shown.frame = outer.value_or(QRect());
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            const QRect room = label->contentsRect();
            shown.label = QRect(label->mapTo(box, room.topLeft()), room.size());
            const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
            shown.textNeeds =
                label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text()).size();
        }
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(shotName));
        QAbstractButton* ok = box->defaultButton();
        if (!ok)
            ok = box->buttons().value(0);
        ok->click();
    });
    poll.start();
    MessageBoxW(nullptr, c.text, c.caption, c.type);
    poll.stop();
    SetDialogResponder(scripted);
    return shown;
}

TEST(MessageBoxUnderAWindowManager, ShortTextStillShowsTheWholeCaption)
{
    ASSERT_FALSE(QGuiApplication::primaryScreen() == nullptr);
    const BoxCase cases[] = {
        {"Error in value", "Korvelle", MB_OK},
        {"x", "Sampling rate of the sound card", MB_OK | MB_ICONERROR},
        {"Stop?", "Impedance meter calibration in progress", MB_OKCANCEL | MB_ICONWARNING},
    };
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    int n = 0;
    for (const BoxCase& c : cases) {
        const Shown shown = RaiseAndMeasure(c, QString("message-box-%1.png").arg(++n));
        ASSERT_TRUE(shown.seen) << c.text;
        // The caption, and at least three title-line squares for the frame's
        // icon and buttons.
        const int needed = title.horizontalAdvance(QString::fromUtf8(c.caption)) + 3 * title.height();
        EXPECT_GE(shown.width, needed) << c.caption;
        EXPECT_GT(shown.frameWidth, shown.width) << c.caption;
    }
}

// Long texts as the program raises them: the close question about an
// unsaved calibration, the start-up list of refused configuration values
// with a long path, the alert after the sound server went, the clipboard
// notice. Every word lies inside the text's label and the label inside the
// box; the caption stays whole and the framed box fits a 1366x768 screen
// and lies on this one.
TEST(MessageBoxUnderAWindowManager, LongTextShowsEveryWordInsideTheBox)
{
    ASSERT_FALSE(QGuiApplication::primaryScreen() == nullptr);
    std::vector<TConfigCorrection> refused;
    for (const char* key : {"Frequency", "SweepIndex", "Avg"})
        refused.push_back({"ZRLC", key, "2147483647", "1000"});
    refused.push_back({"UC", "NumInt", "NaN", "100 (the default)"});
    const std::string corrections = ConfigCorrectionsText(
        "/home/a-person-with-a-rather-long-name/.config/korvelle/measurements/korvelle.INI", refused);
    const std::string closeQuestion =
        "The current calibration parameters could NOT be saved; close anyway? \n\n [IF YOU CLOSE WITHOUT SAVING, THE "
        "NEXT START OF KL CALIBRATION WILL NOT BE LOADED]";
    const BoxCase cases[] = {
        {closeQuestion.c_str(), "Warning!", MB_YESNO | MB_ICONWARNING},
        {corrections.c_str(), "Korvelle", MB_OK | MB_ICONWARNING},
        {HardwareFaultText, "Korvelle", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL},
        {"Visible graphics saved in Windows Clipboard.", "Korvelle", MB_OK},
    };
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    int n = 0;
    for (const BoxCase& c : cases) {
        const Shown shown = RaiseAndMeasure(c, QString("message-box-long-%1.png").arg(++n));
        ASSERT_TRUE(shown.seen) << c.text;
        ASSERT_FALSE(shown.label.isEmpty()) << c.text;
        EXPECT_LE(shown.textNeeds.width(), shown.label.width()) << c.text;
        EXPECT_LE(shown.textNeeds.height(), shown.label.height()) << c.text;
        EXPECT_GE(shown.label.left(), 0) << c.text;
        EXPECT_LE(shown.label.right(), shown.width - 1) << c.text;
        EXPECT_LE(shown.label.bottom(), shown.height - 1) << c.text;
        EXPECT_GE(shown.width, title.horizontalAdvance(QString::fromUtf8(c.caption)) + 3 * title.height())
            << c.caption;
        EXPECT_LE(shown.frame.width(), 1366) << c.text;
        EXPECT_LE(shown.frame.height(), 768) << c.text;
        EXPECT_TRUE(screen.contains(shown.frame)) << c.text;
    }
}

// Runs xdotool on the test's X server (XTEST: as a person's keyboard).
bool XdoTool(const char* arguments)
{
    return std::system((std::string("xdotool ") + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Raises "Close Korvelle?" through the interactive responder with Return
// held down since before it opened (a finger still on it after the box
// before, or a release that never reached the X server), and runs `step` on
// the question while it stands with the focus, every 20 ms, until it is
// answered. The key is up again at the end. Its answer.
int AskWithReturnHeld(UINT type, const std::function<void(QMessageBox&)>& step)
{
    auto scripted = SetDialogResponder(InteractiveDialogResponder());
    EXPECT_TRUE(XdoTool("keydown Return"));
    QTimer poll;
    poll.setInterval(20);
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A guard only: three minutes of rounds, then the box is closed and
        // the caller's checks fail.
        if (++rounds > 9000) {
            poll.stop();
            XdoTool("keyup Return");
            if (box)
                box->reject();
            return;
        }
        if (box && box->windowHandle() && box->isActiveWindow())
            step(*box);
    });
    poll.start();
    const int answer = MessageBoxW(nullptr, "Close Korvelle?", "Korvelle", type);
    poll.stop();
    XdoTool("keyup Return");
    SetDialogResponder(scripted);
    return answer;
}

// Return held down as a question opens: its repeats reach the question,
// which stands; once Return is let go, a press on the question answers it
// with its default button. The repeats once answered "Close Korvelle?" with
// Yes a second after it opened.
TEST(MessageBoxUnderAWindowManager, AKeyHeldWhenTheBoxOpensIsNoAnswerUntilPressedOnIt)
{
    person::PressCounter counter(Qt::Key_Return);
    bool watching = false;
    int repeatsWhileStanding = 0;
    bool released = false;
    const int answer = AskWithReturnHeld(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL, [&](QMessageBox& box) {
        if (!watching) {
            watching = true;
            box.windowHandle()->installEventFilter(&counter);
            return;
        }
        // Twenty of the held key's repeats have reached the standing box.
        if (!released && counter.presses >= 20) {
            repeatsWhileStanding = counter.presses;
            released = true;
            XdoTool("keyup Return");
            XdoTool("key Return");
        }
    });
    EXPECT_TRUE(released) << "the box was answered after " << counter.presses << " repeats of the held key";
    EXPECT_GE(repeatsWhileStanding, 20);
    EXPECT_EQ(answer, IDYES);
}

// Sends the window a press of the key, stamped with the time given, as the
// X server sends a key's repeat: its release and its press at one time.
void SendRepeatPress(WId window, quint32 code, quint64 time)
{
    const window_frame::detail::Server& server = window_frame::detail::Connect();
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = static_cast<xcb_keycode_t>(code);
    press.time = static_cast<xcb_timestamp_t>(time);
    press.root = server.root;
    press.event = static_cast<xcb_window_t>(window);
    press.same_screen = 1;
    xcb_send_event(server.connection, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_KEY_PRESS,
                   reinterpret_cast<const char*>(&press));
    xcb_flush(server.connection);
}

// The time and key of the last release of Return that reached a window.
class ReleaseWatch : public QObject {
public:
    quint64 time = 0;
    quint32 code = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return) {
            time = key->timestamp();
            code = key->nativeScanCode();
        }
        return false;
    }
};

// Return held down as a question opens and let go. On a loaded machine the
// program reads the held key's last repeat after the key went up at the
// server, and its press apart from its release (the server sends them at
// one time, with one time stamp): the toolkit cannot tell that press for a
// repeat. It is still the held key, no answer: one read that way answered
// "Close Korvelle?" with Yes once the finger left Return. Escape, pressed
// after, answers the question.
TEST(MessageBoxUnderAWindowManager, AHeldKeysRepeatReadAfterItWentUpIsNoAnswer)
{
    person::PressCounter presses(Qt::Key_Return);
    ReleaseWatch released;
    enum { Opening, LetGo, Repeated, Answered } stage = Opening;
    int repeatSeenAt = 0;
    const int answer = AskWithReturnHeld(MB_OKCANCEL | MB_ICONQUESTION, [&](QMessageBox& box) {
        if (stage == Opening) {
            box.windowHandle()->installEventFilter(&presses);
            box.windowHandle()->installEventFilter(&released);
            stage = LetGo;
            XdoTool("keyup Return");
        } else if (stage == LetGo && released.time != 0) {
            stage = Repeated;
            repeatSeenAt = presses.presses + 1;
            SendRepeatPress(box.winId(), released.code, released.time);
        } else if (stage == Repeated && presses.presses >= repeatSeenAt) {
            stage = Answered;
            XdoTool("key Escape");
        }
    });
    EXPECT_EQ(stage, Answered) << "the question was answered before the repeat was read";
    EXPECT_EQ(answer, IDCANCEL) << "the repeat read after the key went up answered the question";
}

}  // namespace
