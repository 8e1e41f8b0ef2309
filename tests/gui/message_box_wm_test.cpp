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
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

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

// The left and right borders the window manager put round window `id`,
// together; -1 while it has published none.
int FrameExtentsWidth(WId id)
{
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"});
    if (!xprop.waitForFinished(10000))
        return -1;
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1"
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const int eq = out.indexOf('=');
    if (eq < 0)
        return -1;
    const QStringList parts = out.mid(eq + 1).split(',');
    bool okL = false, okR = false;
    const int left = parts.value(0).trimmed().toInt(&okL);
    const int right = parts.value(1).trimmed().toInt(&okR);
    return okL && okR ? left + right : -1;
}

// Raises a real box through the interactive responder; once the box is on
// the screen it is measured, pictured when asked, and closed with its
// default button.
Shown RaiseAndMeasure(const BoxCase& c, const QString& shotName)
{
    Shown shown;
    auto scripted = SetDialogResponder(InteractiveDialogResponder());
    QTimer poll;
    poll.setInterval(20);
    int roundsExposed = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        // The frame is read from what the window manager publishes on the
        // window: the toolkit's own view of it lags behind, and on a loaded
        // machine can stay unset. Measure once it is there, or after a long
        // while (then the check fails).
        const int extents = FrameExtentsWidth(box->winId());
        if (extents < 0 && ++roundsExposed < 500)
            return;
        poll.stop();
        shown.seen = true;
        shown.width = box->width();
        shown.frameWidth = extents < 0 ? 0 : box->width() + extents;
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
