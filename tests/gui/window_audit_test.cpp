// Every top-level window and a representative set of the message boxes the
// program shows, audited as a person meets them on a desktop with a window
// manager (openbox) at the screen size the X server was given: each is
// opened as a person opens it (a click on a button, a box or a tab), clicked
// into, dragged by its title bar and closed; a window is then opened again
// after program restarts. After every step the same checks run, read from
// the X server (frame extents, geometry) and from the widgets:
//  - the client size is the laid-out size the window opened with;
//  - every shown control lies wholly inside its parent and its window;
//  - every caption, label and box text fits its control, or wraps;
//  - the frame lies wholly on the screen;
//  - after a restart the window's frame is where and as large as it was
//    left (a window whose place is not saved: where it first opened).
// One table of windows, one set of checks: a new window joins the table.
// With KORVELLE_SHOT_DIR set, the screen is pictured after each first click.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "forms/LayoutChecks.h"
#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "instruments/AUC.h"
#include "instruments/Freq.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/MediaPlayer.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "viewers/DataShow.h"
#include "viewers/Gshow.h"
#include "viewers/SCview.h"
#include "viewers/TimeCapture.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

namespace {

class WindowAudit;

std::string Text(const QRect& r)
{
    std::ostringstream out;
    out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return out.str();
}

std::string Text(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// A window or box of the audit and how a person reaches it.
struct AuditRow {
    const char* name;
    // Before the program starts (a configuration file) or before the window
    // opens (a state the window shows).
    std::function<void(WindowAudit&)> prepare;
    // Opens it as a person does. A modal window or box keeps this running
    // until it is closed: the audit then runs inside its loop.
    std::function<void(WindowAudit&)> open;
    // The top-level window once it is open; null before.
    std::function<QWidget*()> window;
    // Closes it as a person does; empty: the frame's close button.
    std::function<void(WindowAudit&, QWidget*)> close;
    enum Kind { Window, SavedWindow, MainWindow, Box } kind;
    // A fault of the window this audit has found and that is not mended yet:
    // the row is reported as skipped with it, so the run stays a verdict on
    // everything else while the fault stays in sight.
    const char* openFault = nullptr;
};

// A row is named by its name in the test's name.
void PrintTo(const AuditRow& row, std::ostream* out) { *out << row.name; }

// The QMessageBox on the screen whose text holds `part`.
QWidget* BoxWith(const char* part)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text().contains(part))
            return box;
    return nullptr;
}

QWidget* Shown(TForm* form)
{
    if (!form)
        return nullptr;
    QWidget* w = form->Widget()->window();
    return w->isVisible() ? w : nullptr;
}

template <class T>
QWidget* ShownOfKind()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<T*>(TControl::FromWidget(w)))
            return w;
    return nullptr;
}

// Where a person's check of the audit reports: the window, the step.
struct Step {
    std::string row, step;
};

class WindowAudit : public GuiFixture, public ::testing::WithParamInterface<AuditRow> {
public:
    using GuiFixture::Capture;
    using GuiFixture::Loopback;
    using GuiFixture::ServeUntil;
    using GuiFixture::Settle;

    const std::filesystem::path& Folder() const { return folder_; }

    // The program restarted, its window placed by the window manager.
    void RestartPlaced()
    {
        CloseAndStartAgain();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
        Settle();
    }

    // A click on the control as a person gives it: the pages holding it are
    // brought forward by their tabs first; a check box is clicked on its box.
    static void Click(TControl* control)
    {
        QWidget* w = control->Widget();
        person::ShowPagesOf(w);
        Settle();
        ASSERT_TRUE(ServeUntil([w] { return w->isVisible() && Exposed(w) && window_frame::Placed(w); }, 120))
            << control->Name() << " is not on the screen";
        const QRect in(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        ASSERT_TRUE(w->window()->rect().contains(in))
            << control->Name() << " at " << Text(in) << " is cut off by its window's client "
            << Text(w->window()->size()) << ": a person cannot click it";
        person::ClickControl(w);
        Settle();
    }

    static bool Exposed(QWidget* w)
    {
        QWindow* handle = w->window()->windowHandle();
        return handle && handle->isExposed();
    }

    // A command of a window's menu bar as a person gives it: a click on the
    // menu's title, then on the item in the menu that opens.
    static void ChooseFromMenu(TMenuItem* menu, TMenuItem* item)
    {
        person::ChooseFromMenu(menu->SubMenu(), item->Action());
        Settle();
    }

    static void ClickTab(QTabWidget* tabs, int index)
    {
        person::ClickTab(tabs, index);
        Settle();
    }

    // Shows the program's window at the start, as the program's own start
    // does, and waits for the window manager to place it.
    void Start()
    {
        ShowMainWindow();
        ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
        Settle();
    }

    // Runs the row's opening; once its window is framed, `audit` runs on
    // it (inside the window's loop when it is modal) and then, unless it is
    // the main window, the window is closed as a person closes it. A modal
    // window's loop ends only once the audit has returned: whether it closed
    // is seen after the opening returns. A window that does not close is
    // hidden at the guard's end, so that a fault cannot hold the test. Real
    // boxes are shown meanwhile, so that a person's box is what is audited.
    bool OpenAndAudit(const AuditRow& row, const std::function<void(QWidget*)>& audit)
    {
        bool done = false, running = false, opened = false;
        QPointer<QWidget> closing;
        // A window the program shows itself (its configuration says it was
        // open) is not opened again: a person sees it there.
        const bool alreadyShown = row.window() != nullptr;
        QTimer guard;
        guard.setSingleShot(true);
        guard.setInterval(120000);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (closing && closing->isVisible())
                closing->hide();
        });
        // A window is audited once it has settled: framed, placed, and where
        // and as large as it was at the poll before (a window the program
        // fits to its contents after showing it moves once more).
        std::optional<QRect> last;
        // What the last poll waited for, for a window that never settles.
        std::string waiting = "no poll yet";
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (running || done)
                return;
            QWidget* w = row.window();
            // A person's opening is over once its steps are done (the
            // settings window closed that covered the player, say), or
            // once a modal window holds them.
            const bool held = w && (w->isModal() || QApplication::activeModalWidget());
            if (!w || (!opened && !held) || !Exposed(w) || !window_frame::Placed(w)) {
                waiting = !w                   ? "no window"
                          : !opened && !held   ? "the opening still running"
                          : !Exposed(w)        ? "not exposed"
                                               : "not placed by the window manager";
                last.reset();
                return;
            }
            const QRect now = window_frame::OuterOf(w);
            const bool settled = last == now;
            if (!settled)
                waiting = "moving: " + (last ? Text(*last) : std::string("-")) + " then " + Text(now);
            last = now;
            if (!settled)
                return;
            running = true;
            Settle();
            audit(w);
            if (row.kind != AuditRow::MainWindow) {
                closing = w;
                guard.start();
                Close(row, w);
            }
            done = true;
        });
        auto scripted = row.kind == AuditRow::Box ? SetDialogResponder(InteractiveDialogResponder()) : nullptr;
        poll.start();
        if (!alreadyShown)
            row.open(*this);
        opened = true;
        // An opening that failed fatally (a control a person cannot reach)
        // opened nothing to wait for.
        const bool seen = !HasFatalFailure() && ServeUntil([&] { return done; }, 120);
        poll.stop();
        EXPECT_TRUE(seen) << row.name << " did not open; the last poll found it " << waiting;
        if (closing) {
            EXPECT_TRUE(ServeUntil([&] { return !closing || !closing->isVisible() || !guard.isActive(); }, 180) &&
                        guard.isActive())
                << row.name << " did not close";
            Settle();
        }
        if (!seen)
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->hide();
        if (scripted)
            SetDialogResponder(scripted);
        return seen;
    }

    static QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

    // The checks of every step.
    void ExpectWhole(QWidget* w, const QSize& laidOut, const std::string& step)
    {
        SCOPED_TRACE(step + " at screen " + Text(ScreenRect().size()));
        Settle();
        const std::optional<QRect> inner = window_frame::Inner(w->winId());
        const std::optional<QRect> outer = window_frame::Outer(w->winId());
        ASSERT_TRUE(inner && outer) << "not framed";
        EXPECT_EQ(Text(inner->size()), Text(laidOut)) << "the client size is not the laid-out size";
        EXPECT_EQ(Text(w->size()), Text(inner->size())) << "the toolkit's size is not the server's";
        EXPECT_TRUE(ScreenRect().contains(*outer)) << "the frame " << Text(*outer) << " leaves the screen "
                                                   << Text(ScreenRect());
        if (auto* form = dynamic_cast<TForm*>(TControl::FromWidget(w))) {
            for (const std::string& f : layout_checks::OutsideParent(form))
                ADD_FAILURE() << f;
            for (TControl* c : layout_checks::AllControls(form)) {
                QWidget* cw = c->Widget();
                if (!cw || !cw->isVisible())
                    continue;
                const QRect in(cw->mapTo(w, QPoint(0, 0)), cw->size());
                EXPECT_TRUE(w->rect().contains(in))
                    << layout_checks::PathOf(c) << " at " << Text(in) << " outside the client " << Text(w->size());
            }
            for (const std::string& f : layout_checks::CaptionsThatDoNotFit(form))
                ADD_FAILURE() << f;
        } else {
            ExpectBoxWhole(w);
        }
    }

    // A box's text shows every word: a label fits its text in one line or
    // wraps it into its height; labels and buttons lie inside the box.
    static void ExpectBoxWhole(QWidget* box)
    {
        for (QWidget* c : box->findChildren<QWidget*>()) {
            if (!c->isVisible())
                continue;
            const QRect in(c->mapTo(box, QPoint(0, 0)), c->size());
            if (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c)) {
                EXPECT_TRUE(box->rect().contains(in)) << c->metaObject()->className() << " at " << Text(in)
                                                      << " outside the box " << Text(box->size());
            }
            auto* label = qobject_cast<QLabel*>(c);
            if (!label || label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
                continue;
            }
            const QRect room = label->contentsRect();
            for (const QString& line : label->text().split('\n')) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), room.width())
                    << "cut: \"" << line.toStdString() << "\" in " << room.width() << " px";
            }
        }
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && !b->text().isEmpty()) {
                EXPECT_LE(b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')), b->width())
                    << b->text().toStdString();
            }
        }
    }

    // Every page of every page control, brought forward by its tab, whole.
    void VisitPages(QWidget* w, const QSize& laidOut)
    {
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                ClickTab(tabs, i);
                ExpectWhole(w, laidOut, "page \"" + tabs->tabText(i).remove('&').toStdString() + "\"");
            }
            ClickTab(tabs, was);
        }
    }

    // A click inside the window where it does nothing: on the window's own
    // background, or else on a label.
    static void ClickInto(QWidget* w)
    {
        std::optional<QPoint> label;
        for (int y = 4; y < w->height(); y += 6)
            for (int x = 4; x < w->width(); x += 6) {
                QWidget* under = w->childAt(x, y);
                if (!under) {
                    person::ClickAt(w, QPoint(x, y));
                    Settle();
                    return;
                }
                if (!label && qobject_cast<QLabel*>(under))
                    label = QPoint(x, y);
            }
        ASSERT_TRUE(label.has_value()) << "no inert place to click in " << w->windowTitle().toStdString();
        person::ClickAt(w, *label);
        Settle();
    }

    // Drags the window by its title bar, towards the middle of the screen;
    // waits until the window manager has moved it. A drag the window manager
    // was held up through never takes: openbox stopped for two seconds just
    // after the press left the window where it was every time, and a loaded
    // machine left it unmoved a minute later. It is made again from the same
    // point, as a person drags again a window that did not follow; which try
    // took is said on stdout.
    void DragByTitleBar(QWidget* w)
    {
        const std::optional<QRect> outer = window_frame::Outer(w->winId());
        const std::optional<QMargins> extents = window_frame::Extents(w->winId());
        ASSERT_TRUE(outer && extents) << "not framed";
        const QPoint from(outer->left() + outer->width() / 3, outer->top() + extents->top() / 2);
        if (!ScreenRect().contains(from)) {
            ADD_FAILURE() << "the title bar lies off the screen at " << from.x() << "," << from.y();
            return;
        }
        const QPoint centre = ScreenRect().center();
        const QPoint by(outer->center().x() < centre.x() ? 40 : -40, outer->center().y() < centre.y() ? 30 : -30);
        auto to = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        const WId id = w->winId();
        // A window manager that takes the drag moves the window at its
        // release, within a second or two even on a loaded machine.
        constexpr int kTries = 3, kWaitS = 30;
        const std::string what = "the drag of \"" + w->windowTitle().toStdString() + "\" by its title bar";
        const int took = person::UntilTaken(what, kTries, [&](int) -> person::Try {
            person::Xdo(QStringList{"mousemove", "--sync"} + to(from));
            person::Xdo({"mousedown", "1"});
            person::Xdo(QStringList{"mousemove", "--sync"} + to(from + by / 2));
            person::Xdo(QStringList{"mousemove", "--sync"} + to(from + by));
            person::Xdo({"mouseup", "1"});
            person::pointerWindow = 0;
            const bool moved = ServeUntil([id, &outer] {
                const auto now = window_frame::Outer(id);
                return now && now->topLeft() != outer->topLeft();
            }, kWaitS);
            return {moved, "the window did not move in " + std::to_string(kWaitS) + " s"};
        });
        EXPECT_GT(took, 0) << "the title bar did not drag the window in " << kTries << " tries";
        if (took > 0)
            std::printf("%s: try %d of %d took\n", what.c_str(), took, kTries);
        ServeUntil([w] { return window_frame::Placed(w); }, 60);
        Settle();
    }

    // Clicks the close button the window manager draws at the right end of
    // the title bar (openbox's default layout ends in it).
    static void ClickFrameClose(QWidget* w)
    {
        const std::optional<QRect> frame = window_frame::Outer(w->winId());
        const std::optional<QMargins> extents = window_frame::Extents(w->winId());
        ASSERT_TRUE(frame && extents) << "not framed";
        const int bar = extents->top();
        const QPoint at(frame->right() - bar / 2 - 2, frame->top() + bar / 2);
        if (!ScreenRect().contains(at)) {
            ADD_FAILURE() << "the frame's close button lies off the screen at " << at.x() << "," << at.y();
            w->hide();
            return;
        }
        person::Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        person::Xdo({"click", "1"});
        person::pointerWindow = 0;
    }

    // Answers a box as a person who lets the program go on: "No" where the
    // box asks, else its default button.
    static void AnswerBox(QWidget* w)
    {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (!answer)
            answer = box->defaultButton();
        if (!answer)
            answer = box->buttons().value(0);
        ASSERT_NE(answer, nullptr);
        person::ClickCentre(answer);
    }

    void Close(const AuditRow& row, QWidget* w)
    {
        if (row.close)
            row.close(*this, w);
        else if (row.kind == AuditRow::Box)
            AnswerBox(w);
        else
            ClickFrameClose(w);
    }

    static void Shot(const AuditRow& row, const char* step)
    {
        const std::string screen = Text(QGuiApplication::primaryScreen()->geometry().size());
        person::Shot(("audit-" + std::string(row.name) + "-" + step + "-" + screen).c_str());
    }

    void TearDown() override
    {
        delete MPLwin;
        MPLwin = nullptr;
        GuiFixture::TearDown();
    }
};

// --- how a person reaches each window -------------------------------------------

void OpenSettings(WindowAudit&) { WindowAudit::Click(Form1->Button21); }

// The media player is one of the program's first windows, made beside the
// main window at the start.
// The player as the program's start makes it: a start after a restart
// makes a new one, as a new process does.
void MakeMediaPlayer(WindowAudit&)
{
    delete MPLwin;
    MPLwin = nullptr;
    Application->CreateForm(MPLwin);
}

void OpenMediaPlayer(WindowAudit& audit)
{
    OpenSettings(audit);
    WindowAudit::Click(Setting->Multimedia);
    // The player comes up in front of the settings window it was opened
    // from; what is audited is the player alone, so the settings window is
    // closed as a person closes it.
    ASSERT_TRUE(WindowAudit::ServeUntil([] { return Shown(MPLwin) && window_frame::Placed(Shown(MPLwin)); }, 120))
        << "the player did not come up";
    WindowAudit::ClickFrameClose(Setting->Widget()->window());
    ASSERT_TRUE(WindowAudit::ServeUntil([] { return !Shown(Setting); }, 120)) << "the settings window did not close";
}

void OpenScopeEstimator(WindowAudit&) { WindowAudit::Click(Form1->ScopeAUC); }

QWidget* ScopeEstimator()
{
    return Form1->ScopeUncertaintyTask ? Shown(Form1->ScopeUncertaintyTask->Window) : nullptr;
}

void OpenScreenShotViewer(WindowAudit& audit)
{
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(qRgb(40, 120, 200));
    const std::string file = (audit.Folder() / "picture.bmp").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "BMP"));
    ScriptedDialogs().QueueFile(file);
    WindowAudit::Click(Form1->SSview);
}

// "Floating Windows mode", which shows the window when it was shown as the
// mode last ended; else the window's own button on the tool bar. Known
// before the mode starts: while the main window is placed, the audit may
// already have run on the window the mode showed and closed it.
void OpenDetached(WindowAudit&, TControl* button, bool TForm1::*inOwnWindow)
{
    const bool byMode = !Form1->Floating && Form1->*inOwnWindow;
    if (!Form1->Floating)
        WindowAudit::Click(Form1->Button27);
    WindowAudit::ServeUntil([] { return window_frame::Placed(Form1->Widget()); }, 120);
    if (!byMode)
        WindowAudit::Click(button);
}

// Before a detached window closes, the main window beside it: in floating
// mode it is its caption and its whole tool bar.
void ExpectFloatingMainWindowWhole(WindowAudit& audit)
{
    ASSERT_TRUE(Form1->Floating);
    QWidget* main = Form1->Widget()->window();
    audit.ExpectWhole(main, QSize(main->width(), Form1->ToolBar1->Height()), "the main window in floating mode");
}

// The detached window's frame close button: the program stays floating.
void CloseDetached(WindowAudit& audit, QWidget* w)
{
    ExpectFloatingMainWindowWhole(audit);
    WindowAudit::ClickFrameClose(w);
}

// "STANDARD mode": the main window takes the detached windows back.
void LeaveFloatingMode(WindowAudit& audit, QWidget*)
{
    ExpectFloatingMainWindowWhole(audit);
    WindowAudit::Click(Form1->Button27);
    WindowAudit::ServeUntil([] { return window_frame::Placed(Form1->Widget()); }, 120);
}

// The capture on: the button clicked as a person starts it.
void CaptureOn(WindowAudit&)
{
    if (!Form1->Capturing)
        WindowAudit::Click(Form1->OnButton);
    // The click comes through the X server, and a capture asked for before
    // the devices are listed starts when they are: on a loaded machine
    // either may come after the click's own handling has settled.
    ASSERT_TRUE(WindowAudit::ServeUntil([] { return Form1->Capturing; }, 120)) << "the click on On started no capture";
}

// "Capture scope" for its second (the list's default), then the blocks of
// that second and a few more: the time-series viewer shows the capture.
void OpenTimeSeries(WindowAudit& audit)
{
    CaptureOn(audit);
    WindowAudit::Click(Form1->Button12);
    // The end of the capture starts a short timer that shows the viewer.
    auto ended = [] { return Form1->TimerMemoTime->Enabled() || !Form1->ScopeCaptureRunning; };
    for (int i = 0; i < Form1->SamplingRate / Form1->BufferPoints + 4 && !ended(); ++i)
        WindowAudit::Capture(1);
    if (!ended())
        WindowAudit::Click(Form1->Button12);  // the second click ends it and shows what it has
}

// "Capture spectrum": the viewer shows once its spectra are summed.
void OpenSpectrumViewer(WindowAudit& audit)
{
    CaptureOn(audit);
    WindowAudit::Click(Form1->Button9);
    for (int i = 0; i < 40 && !Shown(BodeD); ++i)
        WindowAudit::Capture(1);
}

// The capture on, then the device gone.
void LoseTheDevice(WindowAudit& audit)
{
    CaptureOn(audit);
    WindowAudit::Capture(2);
    WindowAudit::Loopback().Disconnect();
}

const AuditRow kRows[] = {
    {"main", nullptr, [](WindowAudit&) {}, [] { return Shown(Form1); }, nullptr, AuditRow::MainWindow},
    {"settings", nullptr, OpenSettings, [] { return Shown(Setting); }, nullptr, AuditRow::Window},
    {"generator", nullptr, [](WindowAudit&) { WindowAudit::Click(Form1->CheckBox9); },
     [] { return Shown(GenFun); }, nullptr, AuditRow::Window},
    {"counter", nullptr, [](WindowAudit&) { WindowAudit::Click(Form1->CheckBox4); },
     [] { return Shown(PeakFreq); }, nullptr, AuditRow::SavedWindow},
    {"voltmeter", nullptr, [](WindowAudit&) { WindowAudit::Click(Form1->CheckBox15); },
     [] { return Shown(VoltMeter); }, nullptr, AuditRow::SavedWindow},
    {"phase", nullptr, [](WindowAudit&) { WindowAudit::Click(Form1->CheckBox14); },
     [] { return Shown(WPhase); }, nullptr, AuditRow::SavedWindow},
    {"impedance", nullptr, [](WindowAudit&) { WindowAudit::Click(Form1->IMD); },
     [] { return Shown(Impedance1); }, nullptr, AuditRow::Window},
    // The estimator has no close button: its box on the main window closes it.
    {"uncertainty", nullptr, OpenScopeEstimator, ScopeEstimator,
     [](WindowAudit&, QWidget*) { WindowAudit::Click(Form1->ScopeAUC); }, AuditRow::Window},
    {"media-player", MakeMediaPlayer, OpenMediaPlayer, [] { return Shown(MPLwin); }, nullptr, AuditRow::Window},
    // Floating mode shows the detached windows. The scope's is closed by its
    // frame's close button: the program goes on floating and starts again
    // so. The spectrum's is closed with the mode, by the same button.
    {"detached-scope", nullptr,
     [](WindowAudit& a) { OpenDetached(a, Form1->Button23, &TForm1::ScopeInOwnWindow); },
     [] { return Shown(WScope); }, CloseDetached, AuditRow::SavedWindow},
    {"detached-spectrum", nullptr,
     [](WindowAudit& a) { OpenDetached(a, Form1->Button24, &TForm1::SpectrumInOwnWindow); },
     [] { return Shown(WSpectrum); }, LeaveFloatingMode, AuditRow::SavedWindow},
    {"screen-shot-viewer", nullptr, OpenScreenShotViewer, ShownOfKind<TSCviewer>, nullptr, AuditRow::Window},
    // "Screenshot > Scope": the viewer shows the shot, fitted to it.
    {"screen-shot", nullptr, [](WindowAudit&) { WindowAudit::Click(Form1->Button2); }, ShownOfKind<TSCviewer>, nullptr,
     AuditRow::Window},
    {"time-series-viewer", nullptr, OpenTimeSeries, [] { return Shown(BodeD1); }, nullptr, AuditRow::Window},
    {"spectrum-viewer", nullptr, OpenSpectrumViewer, [] { return Shown(BodeD); }, nullptr, AuditRow::Window},
    // The THD page's "View": the curve viewer, modal.
    {"curve-viewer", nullptr,
     [](WindowAudit&) {
         ASSERT_TRUE(Form1->View->Enabled());
         WindowAudit::Click(Form1->View);
     },
     ShownOfKind<TGview>, nullptr,
     AuditRow::Window},
    // Boxes.
    {"close-question-box",
     [](WindowAudit&) { Setting->Button32->SetEnabled(true); },  // a calibration not saved
     [](WindowAudit&) { WindowAudit::ClickFrameClose(Form1->Widget()->window()); },
     [] { return BoxWith("calibration parameters"); }, nullptr, AuditRow::Box},
    {"refused-values-box", nullptr, [](WindowAudit& audit) { audit.Start(); },
     [] { return BoxWith("cannot be used as they are"); }, nullptr, AuditRow::Box},
    {"viewer-clipboard-box", nullptr,
     [](WindowAudit& audit) {
         OpenSpectrumViewer(audit);
         ASSERT_TRUE(WindowAudit::ServeUntil([] { return Shown(BodeD) && window_frame::Placed(Shown(BodeD)); }, 120));
         WindowAudit::ChooseFromMenu(BodeD->File1, BodeD->Saveclipboard1);
     },
     [] { return BoxWith("saved in Windows Clipboard"); }, nullptr, AuditRow::Box},
    {"lost-device-box", nullptr, LoseTheDevice, [] { return BoxWith("add/remove of hardware"); }, nullptr,
     AuditRow::Box},
    {"clipboard-box", nullptr,
     [](WindowAudit& audit) {
         OpenScopeEstimator(audit);
         ASSERT_TRUE(WindowAudit::ServeUntil([] { return ScopeEstimator() && window_frame::Placed(ScopeEstimator()); },
                                             120));
         auto* w = dynamic_cast<TAuncertainty*>(TControl::FromWidget(ScopeEstimator()));
         WindowAudit::Click(w->Button5);
     },
     [] { return BoxWith("saved in Windows Clipboard"); }, nullptr, AuditRow::Box},
};

// The steps of one row: opened, its pages visited, clicked into, dragged
// by its title bar and closed; then three restarts, after the first and the
// third of which it is opened again where it was (the second closes the
// program with the window not shown).
TEST_P(WindowAudit, OpensClickedDraggedClosedAndComesBackAfterRestarts)
{
    const AuditRow& row = GetParam();
    if (row.openFault)
        GTEST_SKIP() << "known fault, not mended yet: " << row.openFault;
    const bool startsItself = row.kind == AuditRow::Box && std::string(row.name) == "refused-values-box";
    if (startsItself)
        WriteConfiguration("[Feature]\nChannel=99\n");
    else
        Start();
    if (row.prepare)
        row.prepare(*this);
    QSize laidOut;
    QRect opened, closed;
    const bool seen = OpenAndAudit(row, [&](QWidget* w) {
        laidOut = w->size();
        opened = window_frame::OuterOf(w);
        ExpectWhole(w, laidOut, "opened");
        if (row.kind != AuditRow::Box)
            VisitPages(w, laidOut);
        ClickInto(w);
        Shot(row, "clicked");
        ExpectWhole(w, laidOut, "clicked into");
        DragByTitleBar(w);
        ExpectWhole(w, laidOut, "dragged");
        closed = window_frame::OuterOf(w);
    });
    if (row.kind == AuditRow::Box || !seen || HasFatalFailure())
        return;
    // A window the program places afresh opens where it opened; one whose
    // place is saved, where it was closed. The main window keeps its saved
    // size, but its placement mode (the file's "Position", the screen's
    // centre unless the user chose another) places it at every start.
    QRect expected = row.kind == AuditRow::SavedWindow ? closed : opened;
    if (row.kind == AuditRow::MainWindow)
        expected.setSize(closed.size());
    for (int restart = 1; restart <= 3; ++restart) {
        RestartPlaced();
        if (HasFatalFailure())
            return;
        if (row.prepare)
            row.prepare(*this);
        if (restart == 2 && row.kind != AuditRow::MainWindow)
            continue;
        const bool again = OpenAndAudit(row, [&](QWidget* w) {
            const std::string step = "after restart " + std::to_string(restart);
            EXPECT_EQ(Text(window_frame::OuterOf(w)), Text(expected)) << step << ": the frame moved or changed size";
            ExpectWhole(w, laidOut, step);
        });
        if (!again)
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowAudit, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<AuditRow>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
