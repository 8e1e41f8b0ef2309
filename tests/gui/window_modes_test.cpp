// The window modes on a real X server: a person capturing switches to the
// floating windows, opens the detached scope and spectrum, and comes back;
// the main window's own views must then draw again over their whole width.
#include "GuiFixture.h"

#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"

namespace {

QRgb Rgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

int CountColour(const QImage& image, QRgb colour, int fromX = 0)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

}  // namespace

class WindowModesOnX11 : public GuiFixture {
protected:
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
    // The switches are the toolbar's (which stops and restarts the capture)
    // or the settings window's (which leaves it running).
    const struct {
        bool scope, spectrum, thereBySettings, backBySettings;
    } cases[] = {{true, true, false, false}, {false, true, false, true}, {true, false, true, false},
                 {false, false, true, true}, {true, true, false, true}, {true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scope " << c.scope << " spectrum " << c.spectrum << " there by settings "
                                          << c.thereBySettings << " back by settings " << c.backBySettings);
        if (c.thereBySettings)
            Setting->Button18Click(Setting->Button18);
        else
            Form1->Button27Click(Form1->Button27);
        Settle();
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

        if (c.backBySettings)
            Setting->Button18Click(Setting->Button18);
        else
            Form1->Button27Click(Form1->Button27);
        Settle();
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
