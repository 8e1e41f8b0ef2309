// The main window as a person meets it on a real X server: the scales,
// spans and readouts follow the real boxes from the first block and after
// every resize, the readouts can be read, and the views take the window's
// room. Each size below is one a person uses: the smallest, the designed
// client area and a large window.
#include "GuiFixture.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "forms/LayoutChecks.h"
#include "mainwindow/Info.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "vcl/SysUtils.h"

namespace {

struct WindowSize {
    int width;
    int height;
};

const WindowSize Sizes[] = {{790, 700}, {999, 678}, {1400, 950}};

// Fixed-point text with the given decimals, computed here rather than with
// the program's formatter.
std::string Fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// "0.00 - t1mS" for the scope's real width W at offset 0: t1 = 1000 t W / fs
// for t > 0, 1000 W / (fs |t|) for t < 0.
std::string SpanText(int width, int fs, int t)
{
    const double t1 = t > 0 ? 1000.0 * t * width / fs : 1000.0 * width / (fs * double(-t));
    return "0.00 - " + Fixed(t1, 2) + "mS";
}

// ms per division: (W div 10 - 1) x 1000 / fs, times t or divided by -t.
std::string PerDivisionText(int width, int fs, int t)
{
    const double d = (width / 10 - 1) * 1000.0 / fs;
    return Fixed(t > 0 ? d * t : d / -t, 4);
}

QRgb Rgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Pixels of the picture that have the colour.
int CountColour(const QImage& image, QRgb colour, int fromX = 0)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Pixels that differ from the colour.
int CountOther(const QImage& image, QRgb colour)
{
    return image.width() * image.height() - CountColour(image, colour);
}

QPoint Centre(TControl* c) { return QPoint(c->Width() / 2, c->Height() / 2); }

}  // namespace

class MainWindowOnX11 : public GuiFixture, public ::testing::WithParamInterface<WindowSize> {};

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowOnX11, ::testing::ValuesIn(Sizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_P(MainWindowOnX11, SpectrumTraceAndLogLabelsSpanTheBoxFromTheFirstBlock)
{
    ShowMainWindow();
    ResizeWindow(GetParam().width, GetParam().height);
    ASSERT_EQ(Form1->XAxisMode, 1);  // "Fit screen"
    ASSERT_TRUE(Form1->CheckBox12->Checked());  // logarithmic X axis

    auto check = [](const char* when) {
        SCOPED_TRACE(when);
        const int w = Form1->SpectrumBox->Width();
        EXPECT_EQ(Form1->SpectrumWidth, w);
        ASSERT_NE(Form1->Renderer, nullptr);
        EXPECT_EQ(Form1->Renderer->spectrumWidth, w);
        // The labels reach the right part of the box (the "10k" decade of a
        // 1 Hz .. 20 kHz axis stands at 93 % of it) and none is beyond it.
        const auto labels = Form1->FrequencyStripLabels(Form1->PaintBox2->Canvas());
        ASSERT_FALSE(labels.empty());
        int rightmost = 0;
        for (const auto& l : labels)
            rightmost = std::max(rightmost, l.x);
        EXPECT_GT(rightmost, w * 85 / 100);
        EXPECT_LT(rightmost, w);
        // The trace runs to the box's right edge.
        const QImage picture = Grab(Form1->SpectrumBox);
        const QRgb trace = Rgb(Form1->Renderer->penColour2);
        EXPECT_GT(CountColour(picture, trace, w * 95 / 100), 0) << "no trace in the right 5 % of the box";
        EXPECT_GT(CountColour(picture, trace), 0);
    };

    PlaySine(1000, 10000, 40960);
    Press();
    Capture(3);
    check("first blocks");
    ResizeWindow(GetParam().width + 57, GetParam().height + 31);
    Capture(2);
    check("after a resize");
}

TEST_P(MainWindowOnX11, TimeSpanAndMsPerDivisionFollowTheRealScopeWidth)
{
    ShowMainWindow();
    ResizeWindow(GetParam().width, GetParam().height);
    const int fs = Form1->SamplingRate;
    ASSERT_EQ(fs, 40960);
    auto check = [fs](const char* when, int t) {
        SCOPED_TRACE(when);
        const int w = Form1->Panel1->Width();
        EXPECT_EQ(Form1->Label40->Caption(), SpanText(w, fs, t));
        EXPECT_EQ(Form1->Edit1->Text(), PerDivisionText(w, fs, t));
    };
    check("before the first On", 1);
    Form1->TIMEDLClick(Form1->TIMEDL, btPrev);
    Form1->TIMEDLClick(Form1->TIMEDL, btPrev);
    ASSERT_EQ(Form1->TimeDivisionA, -2);
    check("division -2", -2);
    // Channel B's factor is not the one on the screen in mode "A".
    Form1->TIMEDRClick(Form1->TIMEDR, btNext);
    check("B stepped", -2);
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    check("after On", -2);
    Form1->Xaxis->SetItemIndex(2);  // "x2"
    Form1->XaxisClick(Form1->Xaxis);
    Settle();
    check("after an X-axis change", -2);
    ResizeWindow(GetParam().width + 91, GetParam().height + 44);
    Capture(1);
    check("after a resize", -2);
}

TEST_P(MainWindowOnX11, TheViewsTakeTheWindowsRoom)
{
    ShowMainWindow();
    ResizeWindow(GetParam().width, GetParam().height);
    const int clientHeight = Form1->ClientHeight();
    // The spectrum and the option pages reach down to the window's bottom
    // edge: no blank band under them.
    EXPECT_GE(Form1->PanelSpectrum->Top() + Form1->PanelSpectrum->Height(), clientHeight - 4);
    EXPECT_GE(Form1->PageControl1->Top() + Form1->PageControl1->Height(), clientHeight - 4);
    // The views fill the width left of the channel groups.
    EXPECT_GE(Form1->PanelScope->Left() + Form1->PanelScope->Width(), Form1->GroupBox2->Left() - 12);
}

TEST_P(MainWindowOnX11, TheSpectrumAreaIsPaintedBeforeTheFirstStartAndAfterAFailedOne)
{
    ShowMainWindow();
    ResizeWindow(GetParam().width, GetParam().height);
    const QRgb background = Rgb(DisplayColors[dcBackground]);
    auto check = [background](const char* when) {
        SCOPED_TRACE(when);
        const QImage picture = Grab(Form1->SpectrumBox);
        const int pixels = picture.width() * picture.height();
        // Background and grid only: most of it is background, and nothing
        // keeps the light grey of an unpainted surface.
        EXPECT_GT(CountColour(picture, background), pixels / 2);
        for (TColor grey : {clBtnFace, clWindow, TColor(0xC0C0C0), TColor(0xF0F0F0), TColor(0xEFEFEF)})
            EXPECT_EQ(CountColour(picture, Rgb(grey)), 0) << std::hex << grey;
    };
    check("before the first On");
    Loopback().SetFormatFilter([](audio::Direction, const audio::PcmFormat&) { return false; });
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    check("after a start the device refused");
}

TEST_F(GuiFixture, TheTitleNamesTheSmoothingWindowOfTheFile)
{
    WriteConfiguration("[Feature]\nSmoothWindow=2\n");
    ShowMainWindow();
    EXPECT_NE(Form1->Caption().find("[Smoothing = Blackman]"), String::npos) << Form1->Caption();
}

TEST_F(GuiFixture, TheScaleStripFollowsTheYUnit)
{
    ShowMainWindow();
    ASSERT_TRUE(Form1->CheckBox7->Checked());
    EXPECT_EQ(Form1->SpectrumUnitText, "dBr");
    Form1->CheckBox7->SetChecked(false);
    EXPECT_EQ(Form1->SpectrumUnitText, "%fs");
    Form1->CheckBox7->SetChecked(true);
    EXPECT_EQ(Form1->SpectrumUnitText, "dBr");
}

TEST_F(GuiFixture, SpectrumCursorAnswersTheMouseWithAReadableLabelAndLeavesOnRelease)
{
    ShowMainWindow();
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    QWidget* box = Form1->SpectrumBox->Widget();
    const QPoint at(Form1->SpectrumBox->Width() * 3 / 4, Form1->SpectrumBox->Height() / 3);
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, at);
    Capture(1);
    ASSERT_TRUE(Form1->Label54->Visible());
    EXPECT_NE(Form1->Label54->Caption(), "");
    EXPECT_NE(Form1->CursorText.find(" Hz"), String::npos) << Form1->CursorText;
    // The label's text stands out from its background: enough pixels of
    // another colour to be letters.
    const QImage label = Grab(Form1->Label54);
    EXPECT_GT(CountOther(label, Rgb(Form1->Label54->Color())), 20);
    EXPECT_NE(Rgb(Form1->Label54->FontColor()), Rgb(Form1->Label54->Color()));

    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_FALSE(Form1->Label54->Visible());
    // A new axis takes the cursor's marker and text away.
    Form1->Xaxis->SetItemIndex(2);
    Form1->XaxisClick(Form1->Xaxis);
    Capture(1);
    EXPECT_EQ(Form1->CursorText, "");
    EXPECT_EQ(Form1->Renderer->spectrumCursorPreviousX, -1);
}

TEST_F(GuiFixture, ScopeCursorValueIsReadableOnItsStrip)
{
    ShowMainWindow();
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    // A move without a button, as the window system delivers it.
    QWidget* scope = Form1->ScopeBox->Widget();
    const QPoint at = Centre(Form1->ScopeBox);
    QMouseEvent move(QEvent::MouseMove, at, scope->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(scope, &move);
    Settle();
    const String value = Form1->Label56->Caption();
    EXPECT_TRUE(value.rfind("Volt =", 0) == 0 || value.rfind("%fullscale =", 0) == 0) << value;
    const QImage strip = Grab(Form1->Label56);
    EXPECT_GT(CountOther(strip, Rgb(Form1->Label56->Color())), 20);
    EXPECT_NE(Rgb(Form1->Label56->FontColor()), Rgb(Form1->Label56->Color()));
}

TEST_F(GuiFixture, LogAxisCursorOnALabelReadsTheLabelsFrequency)
{
    ShowMainWindow();
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    ASSERT_EQ(Form1->BufferPoints, 4096);  // 10 Hz per bin
    const auto labels = Form1->FrequencyStripLabels(Form1->PaintBox2->Canvas());
    int checked = 0;
    for (const auto& l : labels) {
        const int value = std::atoi(l.text.c_str());
        if (l.text.find('k') != String::npos || value < 20 || value > 80)
            continue;
        // The label's centre, on the spectrum box (the strip and the box
        // share their left edge).
        Form1->PaintBox2->Canvas()->Font()->SetStyle(l.style);
        const int x = l.x + Form1->PaintBox2->Canvas()->TextWidth(l.text) / 2 + Form1->PaintBox2->Left() -
                      Form1->SpectrumBox->Left();
        QTest::mousePress(Form1->SpectrumBox->Widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, Form1->SpectrumBox->Height() / 2));
        EXPECT_EQ(Form1->CursorText, Fixed(value, 2) + " Hz") << "label " << l.text << " at " << x;
        QTest::mouseRelease(Form1->SpectrumBox->Widget(), Qt::LeftButton, Qt::NoModifier,
                            QPoint(x, Form1->SpectrumBox->Height() / 2));
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

// Every caption of the main and settings windows, on every page, fits its
// control in the fonts the X server really draws with.
TEST_F(GuiFixture, EveryCaptionFitsItsControl)
{
    ShowMainWindow();
    for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Setting)}) {
        const auto clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
        EXPECT_TRUE(clipped.empty()) << form->Name() << ": " << ::testing::PrintToString(clipped);
    }
}

// A person capturing switches to the floating windows, opens the detached
// scope and spectrum, and comes back: the main window's own views must then
// draw again over their whole width.
class WindowModesOnX11 : public GuiFixture {
protected:
    // The toolbar's switch stops and restarts the capture; the settings
    // window's leaves it running.
    static void SwitchMode(bool bySettings)
    {
        if (bySettings)
            Setting->Button18Click(Setting->Button18);
        else
            Form1->Button27Click(Form1->Button27);
        Settle();
    }

    // The main window's spectrum and scope are drawn, each across its box.
    static void ExpectMainViewsDrawn(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_EQ(Form1->SpectrumBox, Form1->Panel3);
        ASSERT_EQ(Form1->ScopeBox, Form1->Panel1);
        const int w = Form1->Panel3->Width();
        EXPECT_EQ(Form1->SpectrumWidth, w);
        EXPECT_EQ(Form1->Renderer->spectrumWidth, w);
        EXPECT_EQ(Form1->ScopeWidth, Form1->Panel1->Width());
        EXPECT_EQ(Form1->ScopeHeight, Form1->Panel1->Height());
        const QImage spectrum = Grab(Form1->Panel3);
        const QRgb trace = Rgb(Form1->Renderer->penColour2);
        EXPECT_GT(CountColour(spectrum, trace, w * 95 / 100), 0) << "no spectrum trace in the right 5 % of the box";
        const QImage scope = Grab(Form1->Panel1);
        const QRgb a = Rgb(Form1->Renderer->penColour1);
        EXPECT_GT(CountColour(scope, a, scope.width() * 95 / 100), 0) << "no scope trace in the right 5 % of the box";
    }
};

TEST_F(WindowModesOnX11, TheMainViewsDrawAgainAfterARoundTripThroughTheFloatingWindows)
{
    ShowMainWindow();
    ResizeWindow(999, 700);
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    ExpectMainViewsDrawn("before");

    // The own-window flags a person left ticked, opened and closed again.
    const struct {
        bool scope, spectrum, thereBySettings, backBySettings;
    } cases[] = {{true, true, false, false}, {false, true, false, true}, {true, false, true, false},
                 {false, false, true, true}, {true, true, false, true}, {true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scope " << c.scope << " spectrum " << c.spectrum << " there by settings "
                                          << c.thereBySettings << " back by settings " << c.backBySettings);
        SwitchMode(c.thereBySettings);
        ASSERT_TRUE(Form1->Floating);
        // The toolbar's "Scope" and "Spectrum" tick the settings boxes.
        if (!Setting->CheckBox10->Checked())
            Form1->Button23->Click();
        if (!Setting->CheckBox11->Checked())
            Form1->Button24->Click();
        Capture(2);
        EXPECT_TRUE(WScope->Visible());
        EXPECT_TRUE(WSpectrum->Visible());
        // The detached spectrum is the one drawn now.
        const QImage detached = Grab(WSpectrum->Panel2);
        EXPECT_GT(CountColour(detached, Rgb(Form1->Renderer->penColour2)), 0) << "nothing drawn in the detached spectrum";
        if (!c.scope)
            WScope->Close();
        if (!c.spectrum)
            WSpectrum->Close();
        Capture(1);
        EXPECT_EQ(Setting->CheckBox10->Checked(), c.scope);
        EXPECT_EQ(Setting->CheckBox11->Checked(), c.spectrum);

        SwitchMode(c.backBySettings);
        ASSERT_FALSE(Form1->Floating);
        EXPECT_FALSE(WScope->Visible());
        EXPECT_FALSE(WSpectrum->Visible());
        Capture(2);
        ExpectMainViewsDrawn("back in the standard window");
        ResizeWindow(1050, 720);
        Capture(2);
        ExpectMainViewsDrawn("back and resized");
        ResizeWindow(999, 700);
    }
}

namespace {

// Where a person can look at what these tests saw: set KORVELLE_GUI_SHOTS to
// a folder and each test leaves its picture there.
void KeepPicture(const QImage& picture, const char* name)
{
    if (const char* folder = std::getenv("KORVELLE_GUI_SHOTS"))
        picture.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

QImage WholeScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

}  // namespace

TEST_F(WindowModesOnX11, TheDetachedWindowsOpenSideBySideOnTheScreen)
{
    ShowMainWindow();
    SwitchMode(false);
    ASSERT_TRUE(Form1->Floating);
    Form1->Button23->Click();
    Form1->Button24->Click();
    Settle();
    ASSERT_TRUE(WScope->Visible());
    ASSERT_TRUE(WSpectrum->Visible());
    const QRect scope = WScope->Widget()->frameGeometry();
    const QRect spectrum = WSpectrum->Widget()->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(scope.intersects(spectrum)) << "scope " << scope.x() << "," << scope.y() << " spectrum "
                                             << spectrum.x() << "," << spectrum.y();
    EXPECT_TRUE(screen.contains(scope));
    EXPECT_TRUE(screen.contains(spectrum));
    Settle();
    KeepPicture(WholeScreen(), "floating");
    // The zoom's arrows rescale the detached window's own level strip, and
    // its readout follows.
    Form1->CheckBox7->SetChecked(true);
    const QImage before = Grab(WSpectrum->PaintBox1);
    const int zoomed = WSpectrum->UpDown1->Position() + 20;
    WSpectrum->UpDown1->SetPosition(zoomed);
    WSpectrum->UpDown1Click(WSpectrum->UpDown1, btNext);
    Settle();
    EXPECT_EQ(WSpectrum->Label2->Caption(), IntToStr(zoomed));
    EXPECT_NE(Grab(WSpectrum->PaintBox1), before) << "the level strip did not change with the zoom";
    KeepPicture(WholeScreen(), "floating-zoomed");
    SwitchMode(false);
}

TEST_F(GuiFixture, TheInfoWindowShowsOptionsAndValuesInTwoColumns)
{
    ShowMainWindow();
    // The program entry makes the information window; here the test does.
    std::unique_ptr<TInfoForm> info(NewForm<TInfoForm>(nullptr));
    InfoForm = info.get();
    Form1->Button14Click(Form1->Button14);
    Settle();
    ASSERT_TRUE(InfoForm->Visible());
    auto* view = static_cast<QTableView*>(InfoForm->List->Widget());
    const QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Option");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(model->rowCount(), 14);
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "Frequency sampling");
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QString::number(Form1->SamplingRate) + "Hz");
    // Both columns are on screen, side by side.
    const QRect key = view->visualRect(model->index(2, 0));
    const QRect value = view->visualRect(model->index(2, 1));
    EXPECT_GT(key.width(), 0);
    EXPECT_GE(value.left(), key.right());
    EXPECT_LE(value.right(), view->viewport()->width());
    KeepPicture(InfoForm->Widget()->grab().toImage(), "info");
    InfoForm->Close();
    InfoForm = nullptr;
}

TEST_F(GuiFixture, TheXYBottomRulerStandsUnderThePictureWhileCapturing)
{
    ShowMainWindow();
    Form1->Channels->SetItemIndex(5);
    Form1->ChannelsChange(nullptr);
    PlaySine(1000, 10000, 40960);
    Press();
    Capture(2);
    ASSERT_TRUE(Form1->PanelBottomMainScope->Visible());
    KeepPicture(Grab(Form1->PanelBottomMainScope), "xy-ruler");
    KeepPicture(Grab(Form1->Panel1), "xy-scope");
    Press();
}
