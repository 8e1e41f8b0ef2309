// Windows keep the size and place they were given, under a window manager,
// whatever a person does with them: the settings window (fixed size) keeps
// its laid-out client area and its whole button row after a click into it
// and a drag by its title; the main window and the detached views' stored
// sizes come back to the pixel at every restart, and so does the main
// window's place after a round trip through the floating windows mode; the
// screen-shot viewer's frame stays on the screen.
// With KORVELLE_SHOT_DIR set, the screen is saved after each step.
#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <string>

#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "settings/Settings.h"
#include "vcl/IniFiles.h"
#include "vcl/StdCtrls.h"
#include "viewers/SCview.h"

namespace {

bool Placed(const TForm* form) { return window_frame::Placed(form->Widget()); }

// The window itself (without its frame) as the X server has it.
QRect ClientOnScreen(const TForm* form)
{
    return window_frame::Inner(form->Widget()->winId()).value_or(QRect());
}

// The settings window shows its laid-out client area, cannot be sized away
// from it, and holds its whole button row inside it.
void ExpectSettingsWhole(const std::string& when)
{
    SCOPED_TRACE("settings window " + when);
    const QSize laidOut(TSettingLayout::DesignClientWidth, TSettingLayout::DesignClientHeight);
    QWidget* w = Setting->Widget();
    EXPECT_EQ(ClientOnScreen(Setting).size(), laidOut);
    EXPECT_EQ(w->size(), laidOut);
    EXPECT_EQ(w->minimumSize(), laidOut);
    EXPECT_EQ(w->maximumSize(), laidOut);
    for (TButton* b : {Setting->Button1, Setting->Button2, Setting->Button3, Setting->Button6, Setting->Button4,
                       Setting->Button20}) {
        EXPECT_TRUE(b->Widget()->isVisible()) << b->Caption();
        EXPECT_TRUE(w->rect().contains(b->Widget()->geometry()))
            << b->Caption() << " at " << b->Top() << " of " << w->height();
    }
    gui_checks::ExpectCaptionsFit(w);
}

// The sizes and places the configuration file holds.
std::array<int, 12> StoredPlaces(const std::filesystem::path& file)
{
    TIniFile ini(file.string());
    std::array<int, 12> values{};
    int i = 0;
    for (const char* key : {"MainWinTop", "MainWinLeft", "MainWinHeight", "MainWinWidth", "ScopeTop", "ScopeLeft",
                            "ScopeHeight", "ScopeWidth", "SpectrumTop", "SpectrumLeft", "SpectrumHeight",
                            "SpectrumWidth"})
        values[i++] = ini.ReadInteger("Main", key, -1);
    return values;
}

std::string Listed(const std::array<int, 12>& values)
{
    std::string text;
    for (int v : values)
        text += std::to_string(v) + " ";
    return text;
}

}  // namespace

class WindowGeometryUnderAWindowManager : public GuiFixture {
protected:
    void ShowFramedMainWindow()
    {
        ShowMainWindow();
        ASSERT_TRUE(ServeUntil([] { return Placed(Form1); }, 120));
    }

    void Restart()
    {
        CloseAndStartAgain();
        ASSERT_TRUE(ServeUntil([] { return Placed(Form1); }, 120));
    }

    std::filesystem::path ConfigurationFile() const { return folder_ / "korvelle.INI"; }

    static void Shot(const char* name)
    {
        Settle();
        person::Shot(name);
    }
};

TEST_F(WindowGeometryUnderAWindowManager, SettingsKeepsItsClientAreaAfterAClickAndADrag)
{
    ShowFramedMainWindow();
    person::ClickCentre(Form1->Button21->Widget());  // the tool bar's "Settings"
    ASSERT_TRUE(ServeUntil([] { return Placed(Setting); }, 120))
        << "shown " << Setting->Widget()->isVisible() << ", framed " << window_frame::Framed(Setting->Widget());
    Shot("settings-opened");
    ExpectSettingsWhole("as opened");

    // A click into it activates it (where the frame once took the client's
    // place), on a label of its first page.
    Setting->Widget()->clearFocus();
    Form1->Widget()->activateWindow();
    ASSERT_TRUE(ServeUntil([] { return !Setting->Widget()->isActiveWindow(); }, 120));
    auto* label = dynamic_cast<TControl*>(Setting->FindComponent("LabelPoints"));
    ASSERT_NE(label, nullptr);
    person::ClickCentre(label->Widget());
    ASSERT_TRUE(ServeUntil([] { return Setting->Widget()->isActiveWindow() && Placed(Setting); }, 120))
        << "active " << Setting->Widget()->isActiveWindow() << ", framed " << window_frame::Framed(Setting->Widget());
    Shot("settings-clicked");
    ExpectSettingsWhole("after a click into it");

    // Dragged by its title bar.
    const QRect before = window_frame::OuterOf(Setting->Widget());
    const QPoint grip(before.center().x(), before.top() + 8);
    const QPoint step(120, 80);
    person::Xdo({"mousemove", "--sync", QString::number(grip.x()), QString::number(grip.y())});
    person::Xdo({"mousedown", "1"});
    person::Xdo({"mousemove", "--sync", QString::number(grip.x() + step.x() / 2),
                 QString::number(grip.y() + step.y() / 2)});
    person::Xdo({"mousemove", "--sync", QString::number(grip.x() + step.x()), QString::number(grip.y() + step.y())});
    person::Xdo({"mouseup", "1"});
    person::pointerWindow = 0;
    const QPoint moved = before.topLeft() + step;
    ASSERT_TRUE(ServeUntil([moved] { return window_frame::OuterOf(Setting->Widget()).topLeft() == moved; }, 120))
        << window_frame::OuterOf(Setting->Widget()).x() << "," << window_frame::OuterOf(Setting->Widget()).y();
    ASSERT_TRUE(ServeUntil([] { return Placed(Setting); }, 120));
    Shot("settings-dragged");
    ExpectSettingsWhole("after a drag");

    // Its buttons take a person's click: OK closes it.
    person::ClickCentre(Setting->Button1->Widget());
    EXPECT_TRUE(ServeUntil([] { return !Setting->Widget()->isVisible(); }, 120));
}

// The main window as it first opens, and as a person sized it, comes back
// to the pixel at every restart; the detached views, never opened, keep
// the sizes and places the configuration holds.
TEST_F(WindowGeometryUnderAWindowManager, ThreeRestartsKeepTheMainWindowAndTheStoredViews)
{
    ShowFramedMainWindow();
    for (const QSize sized : {QSize(0, 0), QSize(1180, 760)}) {
        SCOPED_TRACE(sized.isEmpty() ? "as first opened" : "as sized by a person");
        if (!sized.isEmpty()) {
            // Sized through the window manager, as a person's drag sizes it.
            const QRect outer = window_frame::OuterOf(Form1->Widget());
            const QRect client = ClientOnScreen(Form1);
            person::Xdo({"windowsize", QString::number(Form1->Widget()->winId()),
                         QString::number(sized.width() - (outer.width() - client.width())),
                         QString::number(sized.height() - (outer.height() - client.height()))});
            ASSERT_TRUE(ServeUntil([sized] { return window_frame::OuterOf(Form1->Widget()).size() == sized; }, 120))
                << window_frame::OuterOf(Form1->Widget()).width() << "x"
                << window_frame::OuterOf(Form1->Widget()).height();
            // The program has heard of it before it is closed.
            ASSERT_TRUE(ServeUntil([sized] { return Form1->Width() == sized.width() && Form1->Height() == sized.height(); }, 120))
                << Form1->Width() << "x" << Form1->Height();
        }
        // A window first sized before any frame was known takes its least
        // size by a frame it only guessed; from the start after it on, the
        // saved size and place are what it shows.
        Restart();
        Restart();
        const QRect first = window_frame::OuterOf(Form1->Widget());
        if (!sized.isEmpty()) {
            EXPECT_EQ(first.size(), sized);
        }
        std::array<int, 12> stored{};
        for (int round = 1; round <= 3; ++round) {
            Restart();
            // A window placed wrongly is seen as such once the guard runs out.
            ServeUntil([first] { return window_frame::OuterOf(Form1->Widget()) == first; }, 60);
            const QRect now = window_frame::OuterOf(Form1->Widget());
            EXPECT_EQ(now, first) << "restart " << round << ": " << now.width() << "x" << now.height() << "+"
                                  << now.x() << "+" << now.y() << " against " << first.width() << "x"
                                  << first.height() << "+" << first.x() << "+" << first.y();
            // What each close wrote is what the one before it wrote.
            if (round == 1)
                stored = StoredPlaces(ConfigurationFile());
            EXPECT_EQ(StoredPlaces(ConfigurationFile()), stored)
                << "restart " << round << ": " << Listed(StoredPlaces(ConfigurationFile())) << "against "
                << Listed(stored);
        }
        Shot(sized.isEmpty() ? "main-restarted" : "main-sized-restarted");
    }
}

// Into the floating windows mode and back, the main window takes its place
// and size again.
TEST_F(WindowGeometryUnderAWindowManager, ReturningFromFloatingWindowsKeepsTheMainWindowsPlace)
{
    ShowFramedMainWindow();
    const QRect standard = window_frame::OuterOf(Form1->Widget());
    Form1->Button27Click(Form1->Button27);
    ASSERT_TRUE(Form1->Floating);
    ASSERT_TRUE(ServeUntil([standard] { return window_frame::OuterOf(Form1->Widget()).height() < standard.height(); },
                           120));
    ASSERT_TRUE(ServeUntil([] { return Placed(Form1); }, 120));
    Shot("main-floating");
    // Its caption and its whole toolbar show.
    const QWidget* bar = Form1->ToolBar1->Widget();
    EXPECT_TRUE(Form1->Widget()->rect().contains(QRect(bar->mapTo(Form1->Widget(), QPoint(0, 0)), bar->size())))
        << "toolbar " << bar->height() << " high in " << ClientOnScreen(Form1).height();
    EXPECT_EQ(ClientOnScreen(Form1).height(), Form1->ToolBar1->Height());
    Form1->Button27Click(Form1->Button27);
    ASSERT_FALSE(Form1->Floating);
    ServeUntil([standard] { return window_frame::OuterOf(Form1->Widget()) == standard; }, 60);
    const QRect back = window_frame::OuterOf(Form1->Widget());
    EXPECT_EQ(back, standard) << back.width() << "x" << back.height() << "+" << back.x() << "+" << back.y();
    Shot("main-back-from-floating");
}

// The viewer of a screen shot, fitted to its picture, keeps its frame on the
// screen: its title bar can be taken and its close button reached.
TEST_F(WindowGeometryUnderAWindowManager, TheScreenShotViewersFrameStaysOnTheScreen)
{
    ShowFramedMainWindow();
    // The shot's file goes to the working folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    TSCviewer* viewer = TakeScreenShot(Form1, "Scope", Form1->PanelScope);
    std::filesystem::current_path(previous);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(ServeUntil([viewer] { return Placed(viewer); }, 120));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Where the window manager first places it is where a person first sees
    // it: the viewer is fitted to its picture before it is shown, so no
    // placement of a smaller window stands for a moment with its title
    // above the screen (it did, under load, 6 times in 14).
    const QRect outer = window_frame::OuterOf(viewer->Widget());
    EXPECT_TRUE(screen.contains(outer)) << outer.width() << "x" << outer.height() << "+" << outer.x() << "+"
                                        << outer.y();
    Shot("screen-shot-viewer");
    delete viewer;
}
