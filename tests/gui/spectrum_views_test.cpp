// The spectrum's octave view and waterfall in the real main window on a real
// X server, capturing a 1000 Hz tone from the loopback at 44100 Hz and 4096
// points: the 1/3-octave bars stand on their bands, and the waterfall's
// layers drift right and up beside its narrower drawing. With
// KORVELLE_SHOTS set to a folder, the pictures are saved there as PNG.
#include "GuiFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Fft.h"
#include "mainwindow/ViewWave.h"
#include "settings/DisplayColors.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace {

QRgb Rgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void Save(const QImage& picture, const char* name)
{
    if (const char* folder = std::getenv("KORVELLE_SHOTS"))
        picture.save(QString::fromStdString(std::string(folder) + "/" + name));
}

// Runs of the colour along a row: their first and last columns.
std::vector<std::pair<int, int>> Runs(const QImage& image, int y, QRgb colour)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != colour)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

class SpectrumViews : public GuiFixture {
protected:
    void Start()
    {
        WriteConfiguration("[Device]\nPoints=6\nSampling=44100\n");
        ShowMainWindow();
        ResizeWindow(1000, 760);
        ASSERT_EQ(Form1->SamplingRate, 44100);
        ASSERT_EQ(Form1->BufferPoints, 4096);
        PlaySine(1000, 10000, 44100);
    }
};

TEST_F(SpectrumViews, ThirdOctaveBarsStandOnTheirBands)
{
    Start();
    Form1->Xaxis->SetItemIndex(6);  // "Octaves"
    Form1->XaxisClick(Form1->Xaxis);
    Form1->OctavesList->SetItemIndex(1);  // "1/3"
    Form1->OctavesListChange(Form1->OctavesList);
    Form1->CheckBox3->SetChecked(false);  // bars
    Press();
    Capture(3);
    ASSERT_EQ(Setting->BandCount, 30);

    const QImage picture = Grab(Form1->SpectrumBox);
    Save(picture, "octaves-third.png");
    const int n = Setting->BandCount;
    const int s = Form1->Renderer->spectrumWidth / n;
    const int h = picture.height();
    // The bars reaching the bottom row stand each on one band's centre, a
    // gap apart; the 1000 Hz band's bar is among them.
    const auto runs = Runs(picture, h - 2, Rgb(Form1->ChannelColourA));
    ASSERT_FALSE(runs.empty());
    ASSERT_LE(int(runs.size()), n);
    int band1000 = -1;
    for (int j = 0; j < n; ++j)
        if (Setting->BandCentre[j] == 1000)
            band1000 = j;
    ASSERT_GE(band1000, 0);
    bool tone = false;
    for (const auto& run : runs) {
        const int j = run.first / s;
        const int c = (2 * j * s + s) / 2;
        EXPECT_EQ(run.first, c - (s - 1) / 2);
        EXPECT_EQ(run.second, c + (s - 1) / 2 - 1);
        tone = tone || j == band1000;
    }
    EXPECT_TRUE(tone);
    // The tone's bar is the highest.
    const int c = (2 * band1000 * s + s) / 2;
    int top = h;
    for (int y = h - 1; y >= 0 && picture.pixel(c, y) == Rgb(Form1->ChannelColourA); --y)
        top = y;
    for (const auto& run : runs) {
        int other = h;
        const int x = (run.first + run.second) / 2;
        for (int y = h - 1; y >= 0 && picture.pixel(x, y) == Rgb(Form1->ChannelColourA); --y)
            other = y;
        EXPECT_GE(other, top);
    }
}

TEST_F(SpectrumViews, ZoomedBarsStandOnEveryFourthColumn)
{
    Start();
    Form1->Xaxis->SetItemIndex(3);  // "x4"
    Form1->XaxisClick(Form1->Xaxis);
    ASSERT_EQ(Form1->ColumnsPerBin, 4);
    Form1->CheckBox3->SetChecked(false);  // bars
    Press();
    Capture(3);
    const QImage picture = Grab(Form1->SpectrumBox);
    Save(picture, "bars-x4.png");
    const QRgb pen = Rgb(Form1->Renderer->penColour2);
    const int h = picture.height();
    // Bars rise from the bottom edge at x = 4 i only; the tone at bin
    // 1000 / (44100 / 4096) = 92.9 stands among the highest.
    int risers = 0;
    for (int x = 0; x < Form1->SpectrumWidth; ++x) {
        const bool lit = picture.pixel(x, h - 2) == pen;
        if (x % 4 != 0) {
            EXPECT_FALSE(lit) << x;
        }
        risers += lit;
    }
    EXPECT_GT(risers, 0);
    int top = h;
    for (int y = h - 1; y >= 0 && picture.pixel(4 * 93, y) == pen; --y)
        top = y;
    EXPECT_LT(top, h / 2);
}

TEST_F(SpectrumViews, WaterfallLayersDriftBesideTheNarrowerDrawing)
{
    Start();
    ASSERT_EQ(Form1->XAxisMode, 1);
    Form1->W3D->SetChecked(true);
    Press();
    Capture(4);
    const int w = Form1->SpectrumBox->Width();
    const int h = Form1->SpectrumBox->Height();
    EXPECT_EQ(Form1->SpectrumWidth, w - 2 * (h / 6));
    EXPECT_EQ(ViewWave::TimeStepText(4096, 44100), "Time step = 92.88 mS");

    const QImage picture = Grab(Form1->SpectrumBox);
    Save(picture, "waterfall.png");
    // Older layers drift past the drawing's right edge: the trace's colour
    // shows right of it, in the room the narrower drawing leaves.
    const QRgb trace = Rgb(Form1->Renderer->penColour2);
    int drifted = 0;
    for (int y = 0; y < h; ++y)
        for (int x = Form1->SpectrumWidth + 1; x < Form1->SpectrumWidth + 12 && x < w; ++x)
            drifted += picture.pixel(x, y) == trace;
    EXPECT_GT(drifted, 0);
    // The time step stands in white right of the drawing, near the bottom.
    int white = 0;
    for (int y = h - 22; y < h; ++y)
        for (int x = Form1->SpectrumWidth + 20; x < w; ++x)
            white += picture.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10);
    // ... and whole: moved left in a box too narrow for it beside the
    // drawing, it ends before the box's right edge.
    int atEdge = 0;
    for (int y = h - 22; y < h; ++y)
        for (int x = w - 3; x < w; ++x)
            atEdge += picture.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(atEdge, 0);

    Form1->W3D->SetChecked(false);
    Capture(1);
    EXPECT_EQ(Form1->SpectrumWidth, w);
    EXPECT_EQ(Form1->Renderer->spectrumWidth, w);
}

}  // namespace
