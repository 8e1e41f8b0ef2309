// The program's real message boxes under a window manager: a box with a
// short text is still wide enough for its caption to show whole in the
// frame's title bar, next to the frame's buttons.
// With KORVELLE_SHOT_DIR set, each box is pictured on the screen.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>

#include "gui/WindowFrame.h"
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
    int frameWidth = 0;  // with the window manager's frame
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
        shown.frameWidth = outer ? outer->width() : 0;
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

}  // namespace
