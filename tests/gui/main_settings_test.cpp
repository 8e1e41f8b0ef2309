// The main and settings windows as a person meets them on a real X server:
// a sampling rate typed key by key, the frequency labels after a resize and
// after Off/On at every point count, and channel B's ruler across every
// change of channel mode.
// With KORVELLE_SHOT_DIR set, the windows' pictures are saved there.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "engine/Fft.h"
#include "forms/DetachedWindowLayout.h"
#include "instruments/WinPhase.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "gui/GuiFixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace {

void Shot(TControl* window, const std::string& name)
{
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        window->Widget()->window()->grab().save(QDir(dir).filePath(QString::fromStdString(name)));
}

std::vector<std::string> Boxes()
{
    std::vector<std::string> texts;
    for (const RecordedDialog& d : ScriptedDialogs().Records())
        texts.push_back(d.text);
    return texts;
}

// What a frequency label says: the lowest frequency it stands for and the
// width of the range it covers ("1.2k": 1200 .. 1300 Hz, "20": 20 .. 30 Hz,
// "1.23k": 1230 .. 1240 Hz, "7": 7 .. 8 Hz).
struct LabelRange {
    double low = 0;
    double width = 0;
};

LabelRange ReadLabel(std::string text)
{
    double scale = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'M')) {
        scale = text.back() == 'k' ? 1e3 : 1e6;
        text.pop_back();
    }
    const std::size_t dot = text.find('.');
    const int decimals = dot == std::string::npos ? 0 : int(text.size() - dot - 1);
    double unit = std::pow(10.0, -decimals);
    if (dot == std::string::npos && text.size() > 1 && text.back() == '0')
        unit = 10;
    return {std::atof(text.c_str()) * scale, unit * scale};
}

}  // namespace

class MainSettingsOnX11 : public GuiFixture {
protected:
    // One block of a 1000 Hz tone at 65536 points, in a 999 x 678 window.
    void CaptureToneAt65536Points()
    {
        ShowMainWindow();
        ResizeWindow(999, 678);
        UsePoints("65536");
        PlaySine(1000, 10000, 40960);
        Press();
        Capture(1);
    }
    static void ExpectRedrawnAtTheNewWidth(TControl* (*box)(), int (*drawnWidth)(), const std::string& shot);

    static void ChooseMode(int mode)
    {
        Form1->Channels->SetItemIndex(mode);
        Form1->ChannelsChange(Form1->Channels);
        Settle();
    }

    static void UsePoints(const char* points)
    {
        Setting->ComboBox3->SetText(points);
        Setting->ComboBox3Change(Setting->ComboBox3);
        Settle();
    }

    // Every frequency label of the strip against the cursor's reading at the
    // label's middle: the cursor's frequency lies in the range the label
    // names, give or take what one pixel column spans.
    static void ExpectLabelsReadAsTheCursor(const char* when)
    {
        SCOPED_TRACE(when);
        TCanvas* canvas = Form1->PaintBox2->Canvas();
        const auto labels = Form1->FrequencyStripLabels(canvas);
        ASSERT_GE(labels.size(), 3u);
        ASSERT_NE(Form1->EngineA, nullptr);
        const double hzPerColumn =
            Form1->XAxisMode == 1
                ? (Form1->SpectrumHighHz - Form1->SpectrumLowHz) / std::max(Form1->SpectrumWidth, 1)
                : double(Form1->SamplingRate) / Form1->EngineA->FftSize;
        auto sorted = labels;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        const bool logarithmic = Form1->CheckBox12->Checked() && Form1->XAxisMode == 1;
        double previous = -1;
        for (const auto& l : sorted) {
            canvas->Font()->SetStyle(l.style);
            const int middle = l.x + canvas->TextWidth(l.text) / 2;
            // A linear label names the frequency at its tick, one each 51
            // pixels (the first stands at the left edge, its text beside it);
            // a logarithmic one the frequency under its middle.
            const int tick = (middle + 1 + 25) / 51;
            const int anchor = logarithmic ? middle : l.x == 0 ? 0 : 51 * tick - 1;
            const int x = anchor + Form1->PaintBox2->Left() - Form1->SpectrumBox->Left();
            if (x <= 0 || x >= Form1->SpectrumWidth)
                continue;
            const QPoint at(x, Form1->SpectrumBox->Height() / 2);
            QTest::mousePress(Form1->SpectrumBox->Widget(), Qt::LeftButton, Qt::NoModifier, at);
            const double f = Form1->CursorFrequency;
            QTest::mouseRelease(Form1->SpectrumBox->Widget(), Qt::LeftButton, Qt::NoModifier, at);
            // A logarithmic column spans a share of its frequency.
            const double slack = logarithmic
                                     ? f * (std::pow(10.0, std::log10(Form1->SpectrumHighHz /
                                                                      std::max(Form1->SpectrumLowHz, 1.0)) /
                                                              Form1->SpectrumWidth) -
                                            1) + Form1->SamplingRate / double(Form1->EngineA->FftSize)
                                     : hzPerColumn;
            const LabelRange r = ReadLabel(l.text);
            EXPECT_GE(f, r.low - 2 * slack - 1e-6) << "label " << l.text << " at x " << x;
            EXPECT_LE(f, r.low + r.width + 2 * slack + 1e-6) << "label " << l.text << " at x " << x;
            EXPECT_GT(r.low, previous) << "labels rise: " << l.text;
            previous = r.low;
        }
    }
};

// Typing a rate key by key checks nothing until "Confirm" or Enter; a rate
// the capture refuses is refused only then, and shows the rate in force.
TEST_F(MainSettingsOnX11, ATypedSamplingRateWaitsForConfirmOrEnter)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet1);
    Settle();
    Shot(Setting, "settings-main.png");
    const std::int32_t before = Form1->SamplingRate;
    auto* combo = static_cast<QComboBox*>(Setting->ComboBox1->Widget());
    ASSERT_NE(combo->lineEdit(), nullptr);
    EXPECT_FALSE(Setting->Button30->Enabled());

    combo->setFocus();
    combo->lineEdit()->selectAll();
    ScriptedDialogs().Clear();
    QTest::keyClicks(combo, "48000");
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Setting->ComboBox1->Text(), "48000");
    EXPECT_EQ(Form1->SamplingRate, before);
    EXPECT_TRUE(Setting->Button30->Enabled());

    QTest::keyClick(combo, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form1->SamplingRate, 48000);
    EXPECT_FALSE(Setting->Button30->Enabled());

    // "4" is no rate the capture takes: refused at "Confirm" only.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "4");
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Setting->ComboBox1->Text(), "4");
    ASSERT_TRUE(Setting->Button30->Enabled());
    QTest::mouseClick(Setting->Button30->Widget(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error in value"});
    EXPECT_EQ(Form1->SamplingRate, 48000);
    EXPECT_EQ(Setting->ComboBox1->Text(), "48000");
    EXPECT_FALSE(Setting->Button30->Enabled());

    // Picking from the list offers the rate too; "Confirm" applies it.
    const int item = Setting->ComboBox1->Items()->IndexOf("44100");
    ASSERT_GE(item, 0);
    combo->setCurrentIndex(item);
    emit combo->activated(item);
    Settle();
    EXPECT_EQ(Form1->SamplingRate, 48000);
    EXPECT_TRUE(Setting->Button30->Enabled());
    QTest::mouseClick(Setting->Button30->Widget(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Form1->SamplingRate, 44100);
    EXPECT_TRUE(Boxes().size() == 1);
}

// Point count x axis mode x what happened to the view.
struct LabelCase {
    const char* points;
    int axis;  // item of the X axis list: 0 "Fit screen", 1 "x1"
    bool logarithmic;
    bool restart;  // Off then On; otherwise a resize
};

class SpectrumLabelsOnX11 : public MainSettingsOnX11, public ::testing::WithParamInterface<LabelCase> {};

const LabelCase LabelCases[] = {
    {"4096", 0, false, false},  {"4096", 0, false, true},  {"65536", 0, false, false}, {"65536", 0, false, true},
    {"4096", 0, true, false},   {"4096", 0, true, true},   {"65536", 0, true, false},  {"65536", 0, true, true},
    {"4096", 1, false, false},  {"4096", 1, false, true},  {"65536", 1, false, false}, {"65536", 1, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpectrumLabelsOnX11, ::testing::ValuesIn(LabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             const LabelCase& c = info.param;
                             return std::string(c.points) + (c.axis == 0 ? "_fit" : "_x1") +
                                    (c.logarithmic ? "_log" : "_linear") + (c.restart ? "_restart" : "_resize");
                         });

TEST_P(SpectrumLabelsOnX11, TheLabelsReadWhatTheCursorReads)
{
    const LabelCase& c = GetParam();
    ShowMainWindow();
    ResizeWindow(999, 678);
    UsePoints(c.points);
    Form1->CheckBox12->SetChecked(c.logarithmic);
    Form1->Xaxis->SetItemIndex(c.axis);
    Form1->XaxisClick(Form1->Xaxis);
    ASSERT_EQ(Form1->XAxisMode, c.axis + 1);
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    ExpectLabelsReadAsTheCursor("after two blocks");

    if (c.restart) {
        Press();
        Press();
    } else {
        ResizeWindow(1400, 950);
    }
    const std::string name = std::string("main-") + c.points + (c.restart ? "-restart" : "-resize");
    ExpectLabelsReadAsTheCursor("at once");
    if (c.axis == 0 && !c.logarithmic)
        Shot(Form1, name + "-at-once.png");
    Capture(1);
    ExpectLabelsReadAsTheCursor("after the next block");
    if (c.axis == 0 && !c.logarithmic)
        Shot(Form1, name + ".png");
    Press();
}

// A resize while capture runs draws the last picture again at the new size
// at once: at 65536 points the next block is 1.6 s away. Channel A's trace
// reaches the new right edge of the box, no block having come between.
void MainSettingsOnX11::ExpectRedrawnAtTheNewWidth(TControl* (*box)(), int (*drawnWidth)(), const std::string& shot)
{
    const TColor colour = ColorToRGB(Form1->ChannelColourA);
    const QRgb trace = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF) & 0xFFFFFF;
    const auto traced = [trace](const QImage& image, int from, int to) {
        return gui_checks::ColumnsWithColour(image, trace, from, to);
    };
    const int oldWidth = box()->Width();
    ASSERT_GT(traced(Grab(box()), 0, oldWidth), oldWidth * 9 / 10);
    const std::uint64_t blocks = Blocks();
    ResizeWindow(1400, 950);
    ASSERT_EQ(Blocks(), blocks) << "no block came between";
    const QImage picture = Grab(box());
    ASSERT_GT(picture.width(), oldWidth + 300);
    EXPECT_EQ(drawnWidth(), picture.width());
    EXPECT_GT(traced(picture, oldWidth, picture.width()), (picture.width() - oldWidth) * 9 / 10)
        << "the trace reaches the new right edge";
    EXPECT_GT(traced(picture, 0, picture.width()), picture.width() * 9 / 10);
    Shot(Form1, shot);
}

TEST_F(MainSettingsOnX11, AResizeRedrawsTheLastSpectrumAtTheNewWidth)
{
    CaptureToneAt65536Points();
    ExpectRedrawnAtTheNewWidth([]() -> TControl* { return Form1->SpectrumBox; }, [] { return Form1->SpectrumWidth; },
                               "main-65536-resized-before-the-next-block.png");
    Press();
}

// The scope the same; drawing the block again reads it the same.
TEST_F(MainSettingsOnX11, AResizeRedrawsTheLastScopeBlockAtTheNewSize)
{
    CaptureToneAt65536Points();
    const double frequency = Form1->ScopeFrequencyA;
    ExpectRedrawnAtTheNewWidth([]() -> TControl* { return Form1->ScopeBox; }, [] { return Form1->ScopeWidth; },
                               "main-65536-scope-resized-before-the-next-block.png");
    EXPECT_EQ(Form1->ScopeFrequencyA, frequency);
    Press();
}

// Every mode but XY shows channel B's ruler, whatever mode came before, and
// the scope keeps the width the mode has.
TEST_F(MainSettingsOnX11, ChannelBsRulerFollowsEveryModeChange)
{
    ShowMainWindow();
    constexpr int modes = 11, xy = 5;
    // The scope's width in each mode, reached from "A and B".
    int width[modes];
    for (int to = 0; to < modes; ++to) {
        ChooseMode(2);
        ChooseMode(to);
        width[to] = Form1->ScopeBox->Width();
    }
    for (int from = 0; from < modes; ++from) {
        for (int to = 0; to < modes; ++to) {
            ChooseMode(from);
            ChooseMode(to);
            const bool ruler = Form1->Panel9->Widget()->isVisible() && Form1->PaintBox4->Widget()->isVisible();
            EXPECT_EQ(ruler, to != xy) << from << " -> " << to;
            EXPECT_EQ(Form1->ScopeBox->Width(), width[to]) << from << " -> " << to;
        }
    }
}

// A long number set into an edit is read from its start: the Monte Carlo
// level 0.152592547379986 shows "0.1525...", not its last digits.
TEST_F(MainSettingsOnX11, AnEditShowsTheStartOfALongNumber)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet10);
    Settle();
    const String level = "0.152592547379986";
    Setting->Edit47->SetText(level);
    Settle();
    auto* edit = static_cast<QLineEdit*>(Setting->Edit47->Widget());
    ASSERT_TRUE(edit->isVisible());
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width()) << "the number must not fit";
    EXPECT_EQ(edit->cursorPosition(), 0);
    Shot(Setting, "settings-uncertainty.png");
}

// With the simulated source on, the detached windows' input lists are hidden
// and the bold "Monte Carlo" label under it shows; off again, the lists
// come back.
TEST_F(MainSettingsOnX11, TheMonteCarloSourceUncoversItsLabel)
{
    ShowMainWindow();
    Setting->CheckBox10->SetChecked(true);  // the scope in its own window
    Setting->CheckBox11->SetChecked(true);  // the spectrum in its own window
    Setting->CheckBox14->SetChecked(true);  // the phase window
    Settle();
    for (bool simulated : {true, false}) {
        Setting->MonteCarlo->SetChecked(simulated);
        Settle();
        for (TForm* window : std::initializer_list<TForm*>{WScope, WSpectrum}) {
            ASSERT_NE(window, nullptr);
            auto* detached = static_cast<TDetachedWindowLayout*>(window);
            EXPECT_NE(detached->Input->Widget()->isVisible(), simulated) << window->Name();
            if (simulated) {
                EXPECT_TRUE(detached->Label1->Widget()->isVisible()) << window->Name();
            }
        }
        EXPECT_NE(WPhase->Input->Widget()->isVisible(), simulated) << "phase window";
        // The main tool bar's list too, the controls after it closing up.
        EXPECT_NE(Form1->Input->Widget()->isVisible(), simulated) << "main tool bar";
        const int volumeLeft = Form1->Input->Left() + (simulated ? 0 : Form1->Input->Width() + 1);
        EXPECT_EQ(Form1->Volume->Left(), volumeLeft) << "main tool bar";
    }
}

// As a person does it: "Monte Carlo" ticked with the mouse on the settings
// window's page, then the floating windows opened; each window's strip shows
// the bold label where the list was, the label's own pixels on the screen.
TEST_F(MainSettingsOnX11, TheMonteCarloBoxClickedUncoversTheLabelInTheFloatingWindows)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet3);
    Settle();
    ASSERT_TRUE(Setting->MonteCarlo->Widget()->isVisible());
    QTest::mouseClick(Setting->MonteCarlo->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    Settle();
    ASSERT_TRUE(Setting->MonteCarlo->Checked());
    Shot(Setting, "settings-device-monte-carlo.png");
    Setting->CheckBox14->SetChecked(true);  // the phase window
    Setting->Button18Click(Setting->Button18);  // "Switch to Floating Windows"
    Setting->CheckBox10->SetChecked(true);
    Setting->CheckBox11->SetChecked(true);
    Settle();
    struct Strip {
        TForm* window;
        TControl* list;
        TLabel* label;
    };
    auto* scope = static_cast<TDetachedWindowLayout*>(WScope);
    auto* spectrum = static_cast<TDetachedWindowLayout*>(WSpectrum);
    for (const Strip& s : {Strip{WScope, scope->Input, scope->Label1}, Strip{WSpectrum, spectrum->Input, spectrum->Label1},
                           Strip{WPhase, WPhase->Input, WPhase->Label4}}) {
        ASSERT_TRUE(s.window->Widget()->isVisible()) << s.window->Name();
        EXPECT_FALSE(s.list->Widget()->isVisible()) << s.window->Name();
        EXPECT_TRUE(s.label->Widget()->isVisible()) << s.window->Name();
        EXPECT_EQ(s.label->Left(), s.list->Left()) << s.window->Name();
        Shot(s.window, "monte-carlo-" + s.window->Name() + ".png");
        // The label's text shows in the window: dark pixels where it lies.
        QWidget* window = s.window->Widget();
        const QRect where(s.label->Widget()->mapTo(window, QPoint(0, 0)), s.label->Widget()->size());
        ASSERT_TRUE(window->rect().contains(where)) << s.window->Name();
        const QImage seen = window->grab(where).toImage();
        int dark = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                dark += qGray(seen.pixel(x, y)) < 96;
        EXPECT_GT(dark, 40) << s.window->Name();
    }
    Setting->Button18Click(Setting->Button18);
    Settle();
}

// The keys a person expects of a settings window, pressed where the focus
// is. With the points list focused, Ctrl+PageDown goes to the next page and
// the list keeps its choice; Ctrl+Tab onwards, Ctrl+Shift+Tab and
// Ctrl+PageUp back, round either end; Escape closes the window as its close
// button does.
TEST_F(MainSettingsOnX11, SettingsPagesTurnWithCtrlKeysAndEscapeCloses)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet1);
    Settle();
    QWidget* window = Setting->Widget()->window();
    window->activateWindow();
    Setting->ComboBox3->Widget()->setFocus(Qt::OtherFocusReason);
    Settle();
    ASSERT_EQ(window->focusWidget(), Setting->ComboBox3->Widget());
    const int pages = Setting->PageControl1->PageCount();
    ASSERT_GT(pages, 2);
    for (int i = 0; i < pages; ++i)
        ASSERT_TRUE(Setting->PageControl1->Pages(i)->TabVisible()) << i;
    const int points = Setting->ComboBox3->ItemIndex();
    const int first = Setting->PageControl1->ActivePageIndex();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int move;
    };
    const Step steps[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {Qt::Key_PageUp, Qt::ControlModifier, -1},
        {Qt::Key_PageUp, Qt::ControlModifier, -1},  // from the first page to the last
        {Qt::Key_Tab, Qt::ControlModifier, 1},      // and round to the first again
    };
    int expected = first;
    for (const Step& s : steps) {
        QWidget* focused = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focused, s.key, s.modifiers);
        Settle();
        expected = (expected + s.move + pages) % pages;
        EXPECT_EQ(Setting->PageControl1->ActivePageIndex(), expected) << QKeySequence(s.key | s.modifiers).toString().toStdString();
        EXPECT_TRUE(Setting->Widget()->isVisible());
    }
    EXPECT_EQ(Setting->ComboBox3->ItemIndex(), points);

    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Setting->Visible());
    EXPECT_FALSE(Setting->Widget()->isVisible());
    EXPECT_TRUE(Form1->Widget()->isVisible());
}
