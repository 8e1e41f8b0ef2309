// Windows the program centres on its main window open wholly on the screen
// under a window manager, wherever the main window is: with the main window
// (its tool bar alone in floating windows mode, or whole) at the screen's
// top left, where a restart in floating mode puts it, and at the other
// corners, the settings window and the generator, opened by a person's
// click on "Settings" and on "Wave", show their title bars, tab rows and
// buttons on the screen. Centred on a tool bar at the screen's top they
// once opened with all of that above it, and opened there again.
// With KORVELLE_SHOT_DIR set, the screen is saved with each window open.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <ostream>
#include <string>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "settings/Settings.h"

namespace {

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct PlaceRow {
    const char* name;
    bool floating;  // the main window is its tool bar alone
    Corner corner;
};

void PrintTo(const PlaceRow& row, std::ostream* out) { *out << row.name; }

const PlaceRow kRows[] = {
    {"floating_top_left", true, TopLeft},
    {"floating_top_right", true, TopRight},
    {"floating_bottom_left", true, BottomLeft},
    {"floating_bottom_right", true, BottomRight},
    {"standard_top_left", false, TopLeft},
    {"standard_bottom_right", false, BottomRight},
};

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

bool Placed(const TForm* form) { return form->Widget()->isVisible() && window_frame::Placed(form->Widget()); }

}  // namespace

class CentredWindowsUnderAWindowManager : public GuiFixture, public ::testing::WithParamInterface<PlaceRow> {
protected:
    // The main window's frame put at the row's corner of the screen.
    void PlaceMainWindow(const PlaceRow& row)
    {
        const QRect outer = window_frame::OuterOf(Form1->Widget());
        ASSERT_FALSE(outer.isEmpty());
        const QRect area = ScreenArea();
        const bool right = row.corner == TopRight || row.corner == BottomRight;
        const bool bottom = row.corner == BottomLeft || row.corner == BottomRight;
        // A main window larger than the screen goes as near the corner as it
        // can with its title bar on the screen.
        const QPoint at(right ? std::max(area.left(), area.right() + 1 - outer.width()) : area.left(),
                        bottom ? std::max(area.top(), area.bottom() + 1 - outer.height()) : area.top());
        Form1->SetBounds(at.x(), at.y(), Form1->Width(), Form1->Height());
        ASSERT_TRUE(ServeUntil([at] { return window_frame::OuterOf(Form1->Widget()).topLeft() == at; }, 120))
            << "the main window is at " << Text(window_frame::OuterOf(Form1->Widget())) << ", not at " << at.x()
            << "," << at.y();
        ASSERT_TRUE(ServeUntil([] { return Placed(Form1); }, 120));
        Settle();
    }

    // The window's frame, once placed and settled (no longer moving), lies
    // wholly on the screen.
    static void ExpectOnTheScreen(const TForm* form, const char* what)
    {
        ASSERT_TRUE(ServeUntil([form] { return Placed(form); }, 120)) << what << " did not come up";
        QRect before;
        ServeUntil(
            [form, &before] {
                Settle();
                const QRect now = window_frame::OuterOf(form->Widget());
                const bool still = now == before && Placed(form);
                before = now;
                return still;
            },
            60);
        const QRect outer = window_frame::OuterOf(form->Widget());
        const QRect area = ScreenArea();
        EXPECT_TRUE(area.contains(outer)) << what << " at " << Text(outer) << " on the screen's " << Text(area)
                                          << ", the main window at " << Text(window_frame::OuterOf(Form1->Widget()));
        // The program's own idea of its place is where the window is.
        EXPECT_EQ(Text(QRect(form->Left(), form->Top(), form->Width(), form->Height())), Text(outer)) << what;
    }

    static void Shot(const PlaceRow& row, const char* what)
    {
        Settle();
        person::Shot(("centred-" + std::string(row.name) + "-" + what).c_str());
    }
};

TEST_P(CentredWindowsUnderAWindowManager, SettingsAndGeneratorOpenWhollyOnTheScreen)
{
    const PlaceRow& row = GetParam();
    // As a new process starts: no window's frame known yet.
    ForgetKnownFrames();
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return Placed(Form1); }, 120));
    if (row.floating) {
        person::ClickCentre(Form1->Button27->Widget());  // "Floating Windows mode"
        ASSERT_TRUE(ServeUntil([] { return Form1->Floating; }, 120));
        // Its own windows that the mode shows are not what is looked at.
        Settle();
        ASSERT_TRUE(ServeUntil([] { return Placed(Form1); }, 120));
    }
    PlaceMainWindow(row);
    if (HasFatalFailure())
        return;

    person::ClickCentre(Form1->Button21->Widget());  // "Settings"
    ExpectOnTheScreen(Setting, "the settings window");
    Shot(row, "settings");
    person::ClickCentre(Setting->Button1->Widget());  // "OK"
    ASSERT_TRUE(ServeUntil([] { return !Setting->Widget()->isVisible(); }, 120)) << "the settings window stayed";

    ASSERT_NE(GenFun, nullptr);
    person::ClickCentre(Form1->Name->Widget());  // "Wave"
    ExpectOnTheScreen(GenFun, "the generator");
    Shot(row, "generator");
    // Its "On" button is where a person can click it.
    const QRect outer = window_frame::OuterOf(GenFun->Widget());
    const QWidget* on = GenFun->OnOff->Widget();
    const QRect onScreen(on->mapToGlobal(QPoint(0, 0)), on->size());
    EXPECT_TRUE(ScreenArea().contains(onScreen)) << "the generator's On at " << Text(onScreen);
    EXPECT_TRUE(outer.contains(onScreen));
}

INSTANTIATE_TEST_SUITE_P(MainWindowPlaces, CentredWindowsUnderAWindowManager, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.name); });
