#pragma once
// A person's clicks and keys on a real X server, through xdotool (the XTEST
// extension), with the program's windows answering the server meanwhile,
// and the screen as a person sees it.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QWindow>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/ServedProgram.h"

namespace person {

// Serves the windows, and lets the X server catch up with them, until the
// condition holds; the bound is a guard against a fault that never lets it
// hold, long enough for a loaded machine never to reach it otherwise.
inline bool Until(const std::function<bool()>& done, int seconds = 120)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sync();
    }
    return done();
}

// How long the latest xdotool run took, to print beside a step's time: a
// step that took long while the tool did not was the window's, one the tool
// took as long was the tool's or the X server's.
inline long long toolMs = 0;

// Runs xdotool to its end while the windows go on answering the server.
inline void Xdo(const QStringList& args)
{
    const ServedRun run = RunServed("xdotool", args);
    toolMs = run.ms;
    EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
}

// Runs xdotool to its end while the program reads nothing from the X
// server, as when it lags behind (a stand-in for a machine that stalls it):
// what the keys do is read once the windows are served again.
inline void XdoStalled(const QStringList& args)
{
    EXPECT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// What xdotool answers to a question (a window's id), on one line.
inline std::string XdoAnswer(const char* question)
{
    std::string answer = RunServed("xdotool", {question}).output;
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

// Clicks the point of the widget; gives the moment of the click, before
// xdotool runs (the window answers while it does). The point is given to
// xdotool relative to the widget's own window, which the X server places
// where the window is now: a position the toolkit has not yet heard of from
// the window manager (late on a loaded machine) would send the click beside
// the window. A second click on the same point of the same window does not
// move the pointer again: xdotool's move then waits for a motion that never
// comes, 15 s before it gives up.
inline WId pointerWindow = 0;
inline QPoint pointerAt;

inline std::chrono::steady_clock::time_point ClickAt(QWidget* widget, const QPoint& local)
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, local);
    if (top->winId() != pointerWindow || at != pointerAt) {
        Xdo({"mousemove", "--sync", "--window", QString::number(top->winId()), QString::number(at.x()),
             QString::number(at.y())});
        pointerWindow = top->winId();
        pointerAt = at;
    }
    const auto clicked = std::chrono::steady_clock::now();
    Xdo({"click", "1"});
    return clicked;
}

inline std::chrono::steady_clock::time_point ClickCentre(QWidget* widget)
{
    return ClickAt(widget, widget->rect().center());
}

// A click on a point of the screen (a window manager's frame); the next
// click on a widget moves the pointer again.
inline void ClickScreen(const QPoint& at)
{
    Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    pointerWindow = 0;
    Xdo({"click", "1"});
}

// A click on a tab, and the wait until its page is in front.
inline void ClickTab(QTabWidget* tabs, int index)
{
    if (tabs->currentIndex() == index)
        return;
    ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(index).center());
    Until([tabs, index] { return tabs->currentIndex() == index; });
}

// The pages that hold the widget brought forward by clicks on their tabs,
// the outermost first.
inline void ShowPagesOf(QWidget* w)
{
    std::vector<std::pair<QTabWidget*, int>> pages;
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        QWidget* stack = p->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(p) >= 0)
            pages.emplace_back(tabs, tabs->indexOf(p));
    }
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        ClickTab(it->first, it->second);
}

// A click on a shown control as a person aims it: a check box or a radio
// button on its box, anything else in its middle.
inline std::chrono::steady_clock::time_point ClickControl(QWidget* w)
{
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return ClickAt(w, QPoint(w->height() / 2, w->height() / 2));
    return ClickCentre(w);
}

// A command of a window's menu bar as a person gives it: a click on the
// menu's title on whichever shown menu bar holds it, then on the item in
// the menu that opens.
inline void ChooseFromMenu(QMenu* list, QAction* item)
{
    ASSERT_NE(list, nullptr);
    QMenuBar* bar = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QMenuBar* b : w->findChildren<QMenuBar*>())
            if (b->isVisible() && b->actions().contains(list->menuAction()))
                bar = b;
    ASSERT_NE(bar, nullptr) << list->title().toStdString() << " is on no shown menu bar";
    ClickAt(bar, bar->actionGeometry(list->menuAction()).center());
    ASSERT_TRUE(Until([list] {
        return list->isVisible() && list->windowHandle() && list->windowHandle()->isExposed();
    })) << list->title().toStdString();
    Until([] { return true; });  // the menu's first paint
    ClickAt(list, list->actionGeometry(item).center());
}

inline std::chrono::steady_clock::time_point Key(const QString& key)
{
    const auto pressed = std::chrono::steady_clock::now();
    Xdo({"key", key});
    return pressed;
}

// What one try of a gesture came to: whether it took, and if not, how the
// window manager held it when a try again may mend that (empty: it failed
// otherwise, and the caller's own checks say how).
struct Try {
    bool took = false;
    std::string held;
};

// A gesture a loaded window manager held is made again, as a person makes
// a double click or a drag again that did not take. The window manager holds
// the pointer at every press on a window or its frame until it lets the press
// through, and heavily loaded it now and then let part of a gesture through
// and never the rest (a double click's second click, a drag of the title bar
// that never moved the window). `once(n)` makes the n-th try (from 1) and
// waits, generously, for what it does; at most `tries` are made. Each try
// that did not take is said on stdout. Gives the try that took, 0 if none.
inline int UntilTaken(const std::string& what, int tries, const std::function<Try(int)>& once)
{
    for (int n = 1; n <= tries; ++n) {
        const Try t = once(n);
        if (t.took)
            return n;
        if (t.held.empty())
            return 0;
        std::printf("%s, try %d of %d: %s: %s\n", what.c_str(), n, tries, t.held.c_str(),
                    n < tries ? "made again" : "no try left");
        std::fflush(stdout);
    }
    return 0;
}

// Counts the presses of a key that reach a window: installed on the
// window's handle, it sees them before the program's own handling, and
// before the program's filters of held keys.
class PressCounter : public QObject {
public:
    explicit PressCounter(int key) : key_(key) {}
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_)
            ++presses;
        return false;
    }

private:
    int key_;
};

// Presses Return as a person does and waits, as a guard against a fault,
// until the press has reached the window; whether it did.
inline bool ReturnReaches(QWidget* window)
{
    PressCounter presses(Qt::Key_Return);
    window->windowHandle()->installEventFilter(&presses);
    Key("Return");
    const bool reached = Until([&presses] { return presses.presses > 0; }, 60);
    window->windowHandle()->removeEventFilter(&presses);
    return reached;
}

// With KORVELLE_SHOT_DIR set, the screen as a person sees it.
inline void Shot(const char* name)
{
    const char* dir = std::getenv("KORVELLE_SHOT_DIR");
    if (dir == nullptr || *dir == '\0')
        return;
    RunServed("import", {"-window", "root", QString(dir) + "/" + name + ".png"});
}

}  // namespace person
