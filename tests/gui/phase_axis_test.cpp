// The phase window's frequency strip on a real X server: the program starts
// at 65536 points and 44100 Hz with the phase window shown, a person clicks
// the main window's On, and after the first block the strip shows the
// frequencies of the bins drawn under its ticks, as the X server's picture
// of the window has them. With KORVELLE_SHOT_DIR set, the screen is saved.
#include <QImage>

#include <string>
#include <vector>

#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "instruments/WinPhase.h"
#include "vcl/ExtCtrls.h"

namespace {

using PhaseAxisOnX11 = GuiFixture;

// The window's picture as the X server has it, taken by another program
// (ImageMagick's import).
QImage ScreenPicture(QWidget* window, const std::string& file)
{
    const ServedRun run =
        RunServed("import", {"-window", QString::number(window->winId()), QString::fromStdString(file)});
    EXPECT_EQ(run.exitCode, 0) << "import could not take the window's picture";
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}

// The pixels of a strip label written alone in the strip's plain font on
// its grey, as TextOut at (0, 1) writes it.
QImage LabelAlone(const String& text, int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clGray);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, width, height));
    c->Font()->SetHeight(10);
    c->Font()->SetColor(clBlack);
    c->Font()->SetStyle(TFontStyles());
    c->TextOut(0, 1, text);
    return c->Target()->convertToFormat(QImage::Format_RGB32);
}

// "Fit screen", linear, 0 .. 22050 Hz over a 676-pixel plot: the left edge
// and each tick (column 51 k - 1) name the last bin drawn at or left of
// them, column(k) = trunc(k * 44100 / 65536 * 676 / 22050). The texts were
// worked out in python with exact fractions, rounded as the strip rounds
// (two digits, three where two would repeat the label before).
TEST_F(PhaseAxisOnX11, StripShowsTheBinsOfTheFirstBlockAfterAPersonClicksOn)
{
    WriteConfiguration("[Device]\nPoints=10\nSampling=44100\n[Phase]\nPhase=1\n");
    ShowMainWindow();
    ASSERT_EQ(Form1->BufferPoints, 65536);
    ASSERT_EQ(Form1->SamplingRate, 44100);
    ASSERT_NE(WPhase, nullptr);
    ASSERT_TRUE(TWPhase::Shown()) << "the configuration's phase window is not shown";
    QWidget* window = WPhase->Widget()->window();
    ASSERT_TRUE(ServeUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    WPhase->SetClientWidth(742);
    ASSERT_TRUE(ServeUntil([] { return WPhase->Panel1->Width() == 676; })) << WPhase->Panel1->Width();
    Settle();
    ASSERT_EQ(Form1->XAxisMode, 1);
    ASSERT_FALSE(WPhase->CheckBox1->Checked());

    person::ClickCentre(Form1->OnButton->Widget());
    ASSERT_TRUE(ServeUntil([] { return Form1->Capturing; })) << "the click on On started no capture";
    ASSERT_EQ(Form1->FftSize, 65536);
    ASSERT_EQ(Form1->SpectrumLowHz, 0.0);
    ASSERT_EQ(Form1->SpectrumHighHz, 22050.0);
    Capture(1);
    ASSERT_GE(Blocks(), 1u);
    person::Shot("phase-axis-after-on");

    const std::vector<String> expected = {"30",    "1.6k",  "3.3k",  "4.9k",  "6.6k",  "8.3k",  "9.9k",
                                          "11.6k", "13.3k", "14.9k", "16.6k", "18.2k", "19.9k", "21.6k"};
    const auto labels = WPhase->FrequencyLabels;  // the strip's last drawing
    std::vector<String> texts;
    for (const auto& l : labels)
        texts.push_back(l.text);
    EXPECT_EQ(texts, expected);

    // The screen shows those texts where they were written: under each
    // label the window's picture holds the label's own pixels (below the
    // tick row). Without a window manager the main window may lie over the
    // phase window, and the X server has no picture of a covered part.
    window->raise();
    Settle();
    const QImage screen = ScreenPicture(window, (folder_ / "phase.png").string());
    ASSERT_FALSE(screen.isNull());
    TPaintBox* strip = WPhase->PaintBox2;
    const QPoint origin = strip->Widget()->mapTo(window, QPoint(0, 0));
    const int h = strip->Height();
    TCanvas* c = strip->Canvas();
    c->Font()->SetHeight(10);
    c->Font()->SetStyle(TFontStyles());
    for (const auto& l : labels) {
        const int tw = c->TextWidth(l.text);
        const QImage alone = LabelAlone(l.text, tw, h);
        int differing = 0, ink = 0;
        for (int y = 2; y < h; ++y)
            for (int x = 0; x < tw; ++x) {
                const QRgb want = alone.pixel(x, y) & 0xFFFFFF;
                ink += want != 0x808080u;  // clGray
                differing += (screen.pixel(origin.x() + l.x + x, origin.y() + y) & 0xFFFFFF) != want;
            }
        EXPECT_GT(ink, 10) << l.text;
        EXPECT_EQ(differing, 0) << "\"" << l.text << "\" at " << l.x << " is not what the screen shows there";
    }
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

}  // namespace
