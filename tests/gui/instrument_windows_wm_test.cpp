// The counter, voltmeter and phase windows under a window manager: their
// saved place and size come back to the pixel at every restart, though the
// configuration is applied before the window manager has framed them.
// The phase window's tool strip shows whole at the default size. Windows
// centred on the main window stay there once framed and activated.
// With KORVELLE_SHOT_DIR set, the screen after each restart is saved there.
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <array>
#include <string>
#include <vector>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "gui/WindowFrame.h"
#include "instruments/Freq.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/ViewWave.h"
#include "settings/Settings.h"
#include "vcl/StdCtrls.h"

namespace {

struct Placement {
    int left, top, width, height;
    bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << p.width << "x" << p.height << "+" << p.left << "+" << p.top;
}

// Where a person sees the window: its frame's place and size on the screen,
// as the X server has them.
Placement PlacementOf(const TForm* form)
{
    const QRect outer = window_frame::OuterOf(form->Widget());
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

bool Framed(const TForm* form) { return window_frame::Framed(form->Widget()); }

// Every control a person sees in the window's bottom strip (the counter's
// options, the voltmeter's measure, unit and boxes) lies whole inside the
// window's client area and inside the panel that holds it, and no two
// controls of one panel cover each other.
void ExpectStripWhole(const TForm* form, const TWinControl* strip, const std::string& when)
{
    SCOPED_TRACE(std::string(form->Name()) + " " + when);
    QWidget* window = form->Widget();
    const QRect client = window->rect();
    std::vector<QWidget*> panels = {strip->Widget()};
    for (QWidget* w : strip->Widget()->findChildren<QWidget*>())
        panels.push_back(w);
    int seen = 0;
    for (QWidget* panel : panels) {
        if (!panel->isVisible())
            continue;
        const QRect inWindow(panel->mapTo(window, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(client.contains(inWindow))
            << panel->objectName().toStdString() << " at " << inWindow.x() << "," << inWindow.y() << " "
            << inWindow.width() << "x" << inWindow.height() << " in " << client.width() << "x" << client.height();
        std::vector<QWidget*> shown;
        for (QObject* o : panel->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow())
                shown.push_back(w);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            ++seen;
            EXPECT_TRUE(panel->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " covers " << shown[j]->objectName().toStdString();
        }
    }
    EXPECT_GE(seen, 8);
}

void ExpectStripsWhole(const std::string& when)
{
    ExpectStripWhole(PeakFreq, PeakFreq->Panel1, when);
    ExpectStripWhole(VoltMeter, VoltMeter->Panel3, when);
}

}  // namespace

class InstrumentWindowsUnderAWindowManager : public GuiFixture {
protected:
    // The three windows, opened by their boxes as a person opens them.
    static std::array<TForm*, 3> Windows() { return {PeakFreq, VoltMeter, WPhase}; }

    static void OpenWindows()
    {
        // A box the configuration ticked may stand for a window not shown
        // yet: ticked again, it shows it.
        TCheckBox* const boxes[3] = {Form1->CheckBox4, Setting->CheckBox16, Setting->CheckBox14};
        for (int i = 0; i < 3; ++i) {
            boxes[i]->SetChecked(true);
            ASSERT_NE(Windows()[i], nullptr);
            if (!Windows()[i]->Widget()->isVisible()) {
                boxes[i]->SetChecked(false);
                boxes[i]->SetChecked(true);
            }
        }
        for (TForm* form : Windows()) {
            const QWidget* w = form->Widget();
            ASSERT_TRUE(ServeUntil([form] { return Framed(form); }, 120))
                << form->Name() << " visible " << w->isVisible() << " mapped " << w->testAttribute(Qt::WA_Mapped);
        }
        Settle();
    }

    // Closes the program as its window's close does (the configuration is
    // written) and starts it again from that configuration.
    void Restart()
    {
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDYES);
        TCloseAction action = caHide;
        Form1->FormClose(Form1, action);
        ASSERT_NE(action, caNone);
        delete Form1;
        Settle();
        ShowMainWindow();
    }
};

TEST_F(InstrumentWindowsUnderAWindowManager, TenRestartsKeepEveryWindowsPlaceAndSize)
{
    ASSERT_FALSE(QGuiApplication::primaryScreen() == nullptr);
    ShowMainWindow();
    OpenWindows();
    ExpectStripsWhole("at the first size");
    // The places a person gave them: moved and sized by hand.
    const Placement chosen[3] = {{60, 520, 420, 190}, {520, 520, 380, 200}, {940, 420, 560, 330}};
    for (int i = 0; i < 3; ++i) {
        TForm* form = Windows()[i];
        form->SetBounds(chosen[i].left, chosen[i].top, chosen[i].width, chosen[i].height);
    }
    Settle();
    std::array<Placement, 3> first{};
    for (int i = 0; i < 3; ++i) {
        // The window manager moves and sizes the frame in answer to the
        // program: the placement is read once it has done so.
        TForm* form = Windows()[i];
        ServeUntil([form, &chosen, i] { return PlacementOf(form) == chosen[i]; }, 120);
        first[i] = PlacementOf(form);
    }

    for (int round = 1; round <= 10; ++round) {
        Restart();
        OpenWindows();
        for (int i = 0; i < 3; ++i) {
            // A window placed wrongly is seen as such once the guard runs out.
            TForm* form = Windows()[i];
            ServeUntil([form, &first, i] { return PlacementOf(form) == first[i]; }, 120);
            EXPECT_EQ(PlacementOf(form), first[i]) << "window " << i << ", restart " << round;
        }
        ExpectStripsWhole("after restart " + std::to_string(round));
        if (round <= 3)
            if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QDir(dir).filePath(QString("instruments-restart-%1.png").arg(round)));
    }
}

// At its default size (563 wide outside) the phase window shows every control
// of its tool strip whole, the phase difference too once a frequency is
// picked, with its widest reading inside its frame.
TEST_F(InstrumentWindowsUnderAWindowManager, ThePhaseToolStripShowsWholeAtTheDefaultWidth)
{
    ShowMainWindow();
    OpenWindows();
    ASSERT_EQ(WPhase->Width(), 563);
    const TWinControl* strip = WPhase->ToolBar1;
    ASSERT_EQ(strip->Left(), 0);
    ASSERT_LE(strip->Width(), WPhase->ClientWidth());
    WPhase->FreqList->Items()->Add("None");
    WPhase->FreqList->Items()->Add("20480.00");
    WPhase->FreqList->SetItemIndex(1);
    WPhase->PhaseDiff->SetVisible(true);
    WPhase->PhaseDiff->SetCaption("A-B = -359.9999 deg");
    Settle();
    // The panel writes its caption inside its frame, two pixels in each side.
    const auto* readout = static_cast<const QFrame*>(WPhase->PhaseDiff->Widget());
    const QString reading = QString::fromStdString(WPhase->PhaseDiff->Caption());
    EXPECT_LE(readout->fontMetrics().horizontalAdvance(reading), readout->contentsRect().width() - 4)
        << reading.toStdString();
    EXPECT_GE(gui_checks::ExpectControlsWhole(strip), 9);
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("phase-default-width.png"));
}

// At the defaults the counter and the generator are centred on the main
// window. Their records' place (0, 0) is set before they are shown; once the
// window manager has framed them and they are activated (a person clicks
// into them), they stay centred and do not jump over the main window's tool
// bar.
TEST_F(InstrumentWindowsUnderAWindowManager, WindowsCentredOnTheMainWindowStayThereWhenActivated)
{
    ShowMainWindow();
    Form1->CheckBox4->SetChecked(true);
    Form1->CheckBox9->SetChecked(true);
    ASSERT_TRUE(ServeUntil([] { return Framed(Form1); }, 120));
    const QRect main = window_frame::OuterOf(Form1->Widget());
    for (TForm* form : {static_cast<TForm*>(PeakFreq), static_cast<TForm*>(GenFun)}) {
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(ServeUntil([form] { return Framed(form); }, 120)) << form->Name();
        QWidget* w = form->Widget();
        w->activateWindow();
        ASSERT_TRUE(ServeUntil([w] { return w->isActiveWindow(); }, 120)) << form->Name();
        Settle();
        // Centred by an outer size whose frame was still estimated: a few
        // pixels off at most, where the record's place lies hundreds away.
        const QPoint centre = window_frame::OuterOf(w).center();
        EXPECT_NEAR(centre.x(), main.center().x(), 30) << form->Name();
        EXPECT_NEAR(centre.y(), main.center().y(), 30) << form->Name();
    }
}
