// The counter, voltmeter and phase windows under a window manager: their
// saved place and size come back to the pixel at every restart, though the
// configuration is applied before the window manager has framed them.
// The phase window's tool strip shows whole at the default size. Windows
// centred on the main window stay there once framed and activated. The
// impedance meter's vector scope closed by the window manager leaves the
// meter's "Vect" box unticked, as the box's own click would.
// With KORVELLE_SHOT_DIR set, the screen after each restart is saved there.
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "gui/WmFixture.h"
#include "impedance/RLCmeter1.h"
#include "impedance/Vscope.h"
#include "instruments/Freq.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/ViewWave.h"
#include "settings/Settings.h"
#include "vcl/Graphics.h"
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

// Pixels of one colour on a canvas of the given size.
int CountColour(TCanvas* canvas, int width, int height, TColor colour)
{
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            n += canvas->Pixels(x, y) == colour;
    return n;
}

// The pixels a title written alone takes in its font: all of them show in
// the strip when it is whole and nothing is written over it.
int TitlePixels(const String& text, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(200, 40);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 200, 40));
    c->Font()->SetHeight(height);
    c->Font()->SetStyle(TFontStyles() << fsBold);
    c->Font()->SetColor(TColor(0xFF0000));
    c->TextOut(10, 10, text);
    return CountColour(c, 200, 40, TColor(0xFF0000));
}

// The phase window's scales as a person sees them: no text pixel on the
// edges of the degree strip, nor on the frequency strip's left, right and
// bottom edges (ticks hang from its top); both titles whole and not written
// over; the degree texts inside the strip and apart.
void ExpectPhaseScalesWhole(const std::string& when)
{
    SCOPED_TRACE("phase window " + when);
    WPhase->RedrawScales();
    struct Strip {
        TPaintBox* box;
        TColor background;
        bool topToo;
        const char* title;
        int fontHeight;
    };
    for (const Strip& s : {Strip{WPhase->PaintBox3, TColor(0xF0CAA6), true, "Degree", -11},
                           Strip{WPhase->PaintBox2, clGray, false, "Hz", 10}}) {
        TCanvas* c = s.box->Canvas();
        const int w = s.box->Width(), h = s.box->Height();
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        std::vector<TPoint> edge;
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1})
                edge.push_back(Point(x, y));
        for (int x = 0; x < w; ++x) {
            edge.push_back(Point(x, h - 1));
            if (s.topToo)
                edge.push_back(Point(x, 0));
        }
        int written = 0;
        std::string first;
        for (const TPoint& p : edge)
            if (c->Pixels(p.x, p.y) != s.background && written++ == 0)
                first = std::to_string(p.x) + "," + std::to_string(p.y);
        EXPECT_EQ(written, 0) << s.title << " strip " << w << "x" << h << ", text on its edge first at " << first;
        EXPECT_EQ(CountColour(c, w, h, TColor(0xFF0000)), TitlePixels(s.title, s.fontHeight)) << s.title;
    }
    const auto& boxes = WPhase->DegreeTextBoxes;
    EXPECT_GE(boxes.size(), 4u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TRect& a = boxes[i];
        EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Right <= WPhase->PaintBox3->Width() &&
                    a.Bottom <= WPhase->PaintBox3->Height())
            << "text " << i;
        for (std::size_t j = 0; j < i; ++j) {
            const TRect& b = boxes[j];
            EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                << "text " << i << " over text " << j;
        }
    }
}

// The input list shows each of its entries whole in its text field, and the
// tool strip holds every control whole.
void ExpectPhaseInputsWhole(const std::string& when)
{
    SCOPED_TRACE("phase window " + when);
    auto* list = static_cast<QComboBox*>(WPhase->Input->Widget());
    ASSERT_GT(list->count(), 0);
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width())
            << list->itemText(i).toStdString() << " in " << field.width();
    EXPECT_GE(gui_checks::ExpectControlsWhole(WPhase->ToolBar1), 9);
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
        CloseAndStartAgain();
        OpenWindows();
        for (int i = 0; i < 3; ++i) {
            // A window placed wrongly is seen as such once the guard runs out;
            // the next restarts would only wait as long again on the same fault.
            TForm* form = Windows()[i];
            ServeUntil([form, &first, i] { return PlacementOf(form) == first[i]; }, 120);
            ASSERT_EQ(PlacementOf(form), first[i]) << "window " << i << ", restart " << round;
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
// The phase window's scales and its input list show whole at its first
// size, at the size a person gave it (after a restart) and at its smallest.
TEST_F(InstrumentWindowsUnderAWindowManager, ThePhaseScalesAndInputListShowWholeAtEverySize)
{
    ShowMainWindow();
    OpenWindows();
    ExpectPhaseScalesWhole("at the first size");
    ExpectPhaseInputsWhole("at the first size");
    WPhase->SetBounds(300, 300, 560, 330);
    Settle();
    ASSERT_TRUE(ServeUntil([] { return PlacementOf(WPhase).width == 560; }, 120)) << PlacementOf(WPhase);
    CloseAndStartAgain();
    OpenWindows();
    ServeUntil([] { return PlacementOf(WPhase).width == 560; }, 120);
    ASSERT_EQ(PlacementOf(WPhase).width, 560);
    ExpectPhaseScalesWhole("at its saved size");
    ExpectPhaseInputsWhole("at its saved size");
    // The hidden phase difference takes no row of the strip; picked, it shows
    // whole, on a row of its own if need be, and hidden again the row goes.
    const int oneRow = WPhase->ToolBar1->Height();
    WPhase->FreqList->Items()->Clear();
    WPhase->FreqList->Items()->Add("None");
    WPhase->FreqList->Items()->Add("20480.00");
    for (int entry : {1, 0}) {
        WPhase->FreqList->SetItemIndex(entry);
        WPhase->FreqListChange(WPhase->FreqList);
        WPhase->PhaseDiff->SetCaption("A-B = -359.9999 deg");
        Settle();
        EXPECT_EQ(WPhase->PhaseDiff->Visible(), entry == 1);
        gui_checks::ExpectControlsWhole(WPhase->ToolBar1);
        if (entry == 0) {
            EXPECT_EQ(WPhase->ToolBar1->Height(), oneRow);
        }
    }
    EXPECT_EQ(oneRow, 32) << "one row of the strip at 560 px";
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("phase-saved-size.png"));
    WPhase->SetBounds(300, 300, 10, 10);
    Settle();
    const int least = WPhase->Constraints()->MinWidth();
    // The window manager keeps it within a frame's width of the least size.
    ASSERT_TRUE(ServeUntil([least] { return WPhase->Width() <= least + 8; }, 120))
        << WPhase->Width() << " least " << least;
    Settle();
    ExpectPhaseScalesWhole("at its smallest size");
    ExpectPhaseInputsWhole("at its smallest size");
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("phase-smallest-size.png"));
}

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
    WPhase->FreqListChange(WPhase->FreqList);  // as picking the entry does
    ASSERT_TRUE(WPhase->PhaseDiff->Visible());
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
        // The program's own request stands in for a person's click: the
        // counter lies wholly under the generator, centred on the same
        // window, where no click reaches it.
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

// A voltmeter saved off the screen (on a larger screen, or by a hand-edited
// file) opens wholly on it when a person ticks "Volt meter" on the main
// window's Tools page, in the screen's bottom right corner where it was
// saved beyond, and so again when the box is clicked off and on. It showed
// as a sliver in the corner, out of reach, and opened there again.
TEST_F(InstrumentWindowsUnderAWindowManager, AVoltmeterSavedOffTheScreenOpensWhollyOnItByAPersonsClicks)
{
    ASSERT_NO_FATAL_FAILURE(
        WriteConfiguration("[VoltMeter]\nVoltMeter=0\nLeft=5000\nTop=5000\nWidth=431\nHeight=132\n"));
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Form1->Widget()); }, 120));
    auto* tabs = static_cast<QTabWidget*>(Form1->PageControl1->Widget());
    const int tools = tabs->indexOf(Form1->TabSheet2->Widget());
    ASSERT_GE(tools, 0);
    person::ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(tools).center());
    ASSERT_TRUE(ServeUntil([tabs, tools] { return tabs->currentIndex() == tools; }, 120));
    Settle();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The box itself, at the left end of the control.
    QWidget* box = Form1->CheckBox15->Widget();
    const QPoint onTheBox(box->height() / 2, box->height() / 2);
    for (const char* when : {"first opened", "clicked off and on"}) {
        SCOPED_TRACE(when);
        if (VoltMeter != nullptr) {
            person::ClickAt(box, onTheBox);
            ASSERT_TRUE(ServeUntil([] { return VoltMeter == nullptr; }, 120)) << "the box did not close the meter";
        }
        person::ClickAt(box, onTheBox);
        ASSERT_TRUE(ServeUntil([] { return VoltMeter != nullptr && Framed(VoltMeter); }, 120))
            << "the meter did not come up";
        // Read once the window manager has done with it: no longer moving.
        QRect outer;
        ServeUntil(
            [&outer] {
                Settle();
                const QRect now = window_frame::OuterOf(VoltMeter->Widget());
                const bool still = now == outer;
                outer = now;
                return still;
            },
            60);
        EXPECT_TRUE(area.contains(outer)) << outer.width() << "x" << outer.height() << "+" << outer.x() << "+"
                                          << outer.y();
        EXPECT_EQ(outer.right(), area.right());
        EXPECT_EQ(outer.bottom(), area.bottom());
        // Its size as saved, frame included.
        EXPECT_EQ(outer.size(), QSize(431, 132));
        person::Shot(when[0] == 'f' ? "voltmeter-off-screen-first" : "voltmeter-off-screen-again");
    }
}

namespace {

// How a window is closed from outside it: the window manager's close key,
// or the close button openbox draws on its frame (though the window asks
// for none).
struct OutsideClose {
    const char* name;
    std::function<void(QWidget* window)> close;
};

void PrintTo(const OutsideClose& row, std::ostream* out) { *out << row.name; }

const OutsideClose kOutsideCloses[] = {
    {"close_key",
     [](QWidget* window) {
         // The key goes to the window with the focus: the person clicks
         // into the scope first.
         person::ClickCentre(Vect->PHI->Widget());
         ASSERT_TRUE(person::Until([window] { return window_frame::Active() == window->winId(); }, 120))
             << "a click into the scope did not focus it";
         person::Key("alt+F4");
     }},
    {"frame_close_button", [](QWidget* window) { person::ClickScreen(window_frame::CloseButtonOf(window)); }},
};

}  // namespace

class VectorScopeClosedFromOutside : public WmFixture, public ::testing::WithParamInterface<OutsideClose> {};

// The box read ticked with the scope gone: the next click only unticked it,
// and a second one showed the scope.
TEST_P(VectorScopeClosedFromOutside, LeavesTheMetersBoxUnticked)
{
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    ASSERT_NE(OpenBy(Form1->IMD, &Impedance1), nullptr);
    QWidget* scope = Shown(OpenBy(Impedance1->HC, &Vect));
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(Impedance1->HC->Checked());

    GetParam().close(scope);
    ASSERT_TRUE(ServeUntil([] { return !Shown(Vect); }, 120)) << "the scope did not close";
    EXPECT_FALSE(Impedance1->HC->Checked()) << "the box stays ticked with the scope closed";
    Click(Impedance1->HC);
    EXPECT_TRUE(ServeUntil([] { return Shown(Vect) != nullptr; }, 120)) << "one click did not show the scope again";
    EXPECT_TRUE(Impedance1->HC->Checked());
}

INSTANTIATE_TEST_SUITE_P(Closes, VectorScopeClosedFromOutside, ::testing::ValuesIn(kOutsideCloses),
                         [](const auto& info) { return std::string(info.param.name); });
