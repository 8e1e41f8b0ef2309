// The spectrum's bar graphs, octave-band view and waterfall, drawn by a
// renderer on paint boxes of a plain form (no main window) from engines whose
// averaged spectra the tests write: every level is set exactly, so each bar
// top is a known pixel row.
#include "mainwindow/ViewWave.h"

#include "engine/Fft.h"
#include "settings/DisplayColors.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr TColor kBack = 0x010203;
constexpr TColor kPen = 0x00FF00;
constexpr TColor kA = 0x0000FF;
constexpr TColor kB = 0xFF0000;
constexpr TColor kGrid = 0x5A5A5A;
constexpr TColor kFill1 = 0x00FFFF;
constexpr TColor kFill2 = 0xFF00FF;
constexpr int kN = 4096;   // points: bins 10 Hz apart at 40960 Hz
constexpr int kRate = 40960;

struct Bars : ::testing::Test {
    TDisplayColors saved = DisplayColors;
    TForm form{nullptr};
    TPaintBox* spectrum = nullptr;
    TPaintBox* scope = nullptr;
    std::unique_ptr<ViewWave> r;
    std::unique_ptr<Fft> a, b;

    void SetUp() override
    {
        DisplayColors[dcBackground] = kBack;
        form.SetClientWidth(1200);
        form.SetClientHeight(800);
        scope = Box(0, 400, 400, 300);
        for (auto* e : {&a, &b}) {
            *e = std::make_unique<Fft>(kN, kRate, kN, 0, 1, 0, 0.0f, 0.0f, nullptr);
            (*e)->SetFullScale(1000.0L, 0.0L);
            std::fill((*e)->AverageSum, (*e)->AverageSum + (*e)->HalfSize + 1, 0.0L);
        }
    }
    void TearDown() override { DisplayColors = saved; }

    TPaintBox* Box(int left, int top, int w, int h)
    {
        auto* box = new TPaintBox(&form);
        box->SetParent(&form);
        box->SetBounds(left, top, w, h);
        return box;
    }

    // A renderer on a w x h spectrum box, zoomed mode "x1" with p columns
    // per bin, dB top 0 and 2 pixels per dB, no grid lines across.
    void Make(int w, int h, int p = 1)
    {
        spectrum = Box(0, 0, w, h);
        r = std::make_unique<ViewWave>(scope, 0, kN, 300, 400, 0, spectrum, 2048, 10, 8, 1);
        r->SetSpectrumWidth(w, 0, 20000);
        r->view.xAxisMode = 2;
        r->view.columnsPerBin = p;
        r->view.binsPerColumn = 1;
        r->view.lines = false;
        r->view.dbScale = true;
        r->penColour2 = kPen;
        r->colourA = kA;
        r->colourB = kB;
        r->gridColour = kGrid;
        r->SetDbTop(0);
        r->SetDbPixelScale(2.0);
        r->SetDbStep(0);
        r->SetChannelMode(0);
    }

    // Bin k of the engine reads `db` dB (the full scale is 1000).
    static void SetLevel(Fft* e, int k, double db) { e->AverageSum[k] = 1000.0L * std::pow(10.0L, db / 20.0L); }

    TColor At(int x, int y) const { return r->spectrumBitmap->Canvas()->Pixels(x, y); }
    // The rows of column x that hold the colour.
    std::vector<int> Rows(int x, TColor c) const
    {
        std::vector<int> rows;
        for (int y = 0; y < r->spectrumBitmap->Height(); ++y)
            if (At(x, y) == c)
                rows.push_back(y);
        return rows;
    }
};

// A column from row `top` down to the bottom edge.
std::vector<int> Span(int top, int h)
{
    std::vector<int> v;
    for (int y = top; y < h; ++y)
        v.push_back(y);
    return v;
}

TEST_F(Bars, DbBarsOfOnePixelAreLinesFromTheBottomToTheirLevel)
{
    Make(512, 100, 1);
    for (int k = 0; k < 600; ++k)
        SetLevel(a.get(), k, -10.6);
    SetLevel(a.get(), 5, -30.6);
    r->DrawSpectrumBarsDb(a.get());
    // -10.6 dB at 2 px/dB: g = -21, the line ends just below row 21.
    EXPECT_EQ(Rows(0, kPen), Span(22, 100));
    EXPECT_EQ(Rows(5, kPen), Span(62, 100));
    EXPECT_EQ(Rows(511, kPen), Span(22, 100));
    // Bars are drawn on the view as well.
    EXPECT_EQ(spectrum->Canvas()->Pixels(5, 70), kPen);
}

TEST_F(Bars, WideDbBarsDrawTheirTopsAndTheHigherNeighboursRightEdge)
{
    Make(512, 100, 4);
    for (int k = 0; k < 200; ++k)
        SetLevel(a.get(), k, -10.6);
    SetLevel(a.get(), 1, -30.6);  // bar 1 (x = 4) is lower than bar 0
    r->DrawSpectrumBarsDb(a.get());
    // Bar 0's top runs from x 0 to 3 on row 21.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(x, 21), kPen) << x;
    // At x = 4 the lower bar shows its neighbour's right edge from the
    // bottom up to and including the neighbour's top, over its own riser.
    EXPECT_EQ(Rows(4, kPen), Span(21, 100));
    // Inside bar 1 only its top (row 61) is drawn.
    EXPECT_EQ(Rows(5, kPen), std::vector<int>{61});
    // Bar 2 is higher again: its own riser only, up to row 22.
    EXPECT_EQ(Rows(8, kPen), Span(21, 100));  // its top starts at its riser
    EXPECT_EQ(Rows(9, kPen), std::vector<int>{21});
}

TEST_F(Bars, TransferBarsMoveInWholeDecibels)
{
    Make(512, 100, 4);
    r->SetDbTop(20);
    for (int k = 0; k < 200; ++k) {
        SetLevel(a.get(), k, -4.3);
        SetLevel(b.get(), k, -10.0);  // A - B = 5.7 dB
    }
    r->DrawTransferBarsDb(a.get(), b.get(), +1);
    // 5 dB below a top of 20 dB at 2 px/dB: row 30 (5.7 dB would give 29).
    EXPECT_EQ(At(1, 30), kPen);
    EXPECT_NE(At(1, 29), kPen);
    // B/A: -5 dB, row 50.
    r->DrawTransferBarsDb(a.get(), b.get(), -1);
    EXPECT_EQ(At(1, 50), kPen);
    EXPECT_NE(At(1, 30), kPen);
}

TEST_F(Bars, BarsOfBCoverTheSameBinsAsThoseOfA)
{
    Make(512, 100, 4);
    for (int k = 0; k < 200; ++k) {
        SetLevel(a.get(), k, -30.6);  // row 61
        SetLevel(b.get(), k, -10.6);  // row 21, drawn after A
    }
    SetLevel(b.get(), 3, -40.6);      // B's bar 3 lower than A's
    r->DrawSpectrumBarsDbAB(a.get(), b.get());
    EXPECT_EQ(At(1, 21), kB);
    EXPECT_EQ(At(1, 61), kA);  // inside a bar only its top is drawn
    EXPECT_EQ(At(13, 61), kA);   // A's top shows where B's bar is lower
    EXPECT_EQ(At(13, 81), kB);
}

TEST_F(Bars, LinearOutlinesStepBetweenNeighbouringHeights)
{
    Make(512, 100, 4);
    r->view.dbScale = false;
    r->view.volts = false;
    r->SetPercentOffset(0);
    r->SetPercentPixelScale(1.0);
    // Without a main window a linear value converts to itself: heights are
    // the magnitudes in pixels.
    for (int k = 0; k < 200; ++k)
        a->AverageSum[k] = 30;
    a->AverageSum[2] = 70;
    r->DrawSpectrumBarsLinear(a.get());
    // Riser of point 0 from the bottom to 70 (H - 30), tread to x = 4.
    EXPECT_EQ(At(0, 70), kPen);
    EXPECT_EQ(At(0, 90), kPen);
    EXPECT_EQ(At(3, 70), kPen);
    EXPECT_NE(At(3, 80), kPen);
    // Point 2 (x = 8) rises to row 30 and comes down at x = 12.
    EXPECT_EQ(At(8, 50), kPen);
    EXPECT_EQ(At(10, 30), kPen);
    EXPECT_EQ(At(12, 50), kPen);
    EXPECT_NE(At(10, 50), kPen);
}

// --- octave bands --------------------------------------------------------------------

struct Octaves : Bars {
    std::vector<extended> lower, upper;

    // n bands, band j holding only bin 10 (j + 1) (at 100 (j + 1) Hz), each
    // at the level the function gives.
    template <class Level>
    void SetBands(int n, Level level)
    {
        lower.assign(std::size_t(n), 0);
        upper.assign(std::size_t(n), 0);
        for (int j = 0; j < n; ++j) {
            lower[std::size_t(j)] = 100.0L * (j + 1) - 5;
            upper[std::size_t(j)] = 100.0L * (j + 1) + 5;
            SetLevel(a.get(), 10 * (j + 1), level(j));
        }
    }
    void Draw(int n) { r->DrawOctaveBands(a.get(), b.get(), lower.data(), upper.data(), n, 0, kFill1, kFill2); }
};

TEST_F(Octaves, TenBandsOn512PixelsAre51WideWithAGridLineThroughEach)
{
    Make(512, 100);
    SetBands(10, [](int) { return -20.25; });  // w = -40: bars from row 40
    Draw(10);
    for (int j = 0; j < 10; ++j) {
        SCOPED_TRACE(j);
        const int c = 51 * j + 25;
        EXPECT_EQ(At(c - 25, 40), kFill1);
        EXPECT_EQ(At(c + 24, 99), kFill1);
        EXPECT_NE(At(c + 25, 60), kFill1);  // the gap between two bars
        EXPECT_NE(At(c, 39), kFill1);
        // The centre line of the grid, above the bar.
        EXPECT_EQ(At(c, 10), kGrid);
        EXPECT_NE(At(c + 1, 10), kGrid);
    }
}

TEST_F(Octaves, GridDrawsEverySecondCentreOfThirtyBands)
{
    Make(512, 100);
    r->ClearCanvas(r->spectrumBitmap->Canvas());
    r->DrawOctaveGrid(r->spectrumBitmap->Canvas(), 17, 30);
    for (int j = 0; j < 30; ++j)
        EXPECT_EQ(At(17 * j + 8, 50) == kGrid, j % 2 == 0) << j;
}

TEST_F(Octaves, GridRowsSitOnTheDecibelStepsBelowTheTop)
{
    Make(512, 100);
    r->SetDbTop(5);
    r->SetDbStep(10);
    r->SetDbDivisionCount(5);
    r->ClearCanvas(r->spectrumBitmap->Canvas());
    r->DrawOctaveGrid(r->spectrumBitmap->Canvas(), 51, 0);
    // d = 20 px, phase = 10 mod 20 = 10: rows 30, 50, 70, 90 (and 110,
    // off the picture); row 10 is line 0, never drawn.
    std::vector<int> rows;
    for (int y = 0; y < 100; ++y)
        if (At(3, y) == kGrid)
            rows.push_back(y);
    EXPECT_EQ(rows, (std::vector<int>{30, 50, 70, 90}));
}

TEST_F(Octaves, NarrowBandsGiveOnePixelBars)
{
    for (int width : {10, 20}) {
        SCOPED_TRACE(width);
        Make(512, 100);
        r->SetSpectrumWidth(width, 0, 20000);
        SetBands(10, [](int) { return -20.25; });
        Draw(10);
        const int s = width / 10;
        for (int j = 0; j < 10; ++j) {
            const int c = (2 * j * s + s) / 2;
            EXPECT_EQ(At(c, 50), kFill1) << j;
            if (s == 2) {
                EXPECT_NE(At(c - 1, 50), kFill1) << j;
            }
        }
        EXPECT_NE(At(width + 1, 50), kFill1);
    }
}

TEST_F(Octaves, NoBandsDrawTheGridOnly)
{
    Make(512, 100);
    r->SetDbTop(5);
    r->SetDbStep(10);
    r->SetDbDivisionCount(5);
    SetBands(1, [](int) { return -20.25; });
    Draw(0);
    EXPECT_EQ(At(3, 30), kGrid);
    for (int x = 0; x < 512; ++x)
        ASSERT_NE(At(x, 60), kFill1) << x;
}

TEST_F(Octaves, SteppedLinePutsEmptyBandsOnTheBottomRow)
{
    Make(512, 100);
    r->view.lines = true;
    SetBands(10, [](int j) { return j == 4 ? 0.0 : -20.25; });
    lower[6] = 101;  // band 6 holds no bin: -999 dB
    upper[6] = 102;
    Draw(10);
    // Band 0's top, band 4's at row 0 (0 dB), band 6 on the bottom row.
    EXPECT_EQ(At(25, 40), kPen);
    EXPECT_EQ(At(4 * 51 + 25, 0), kPen);
    EXPECT_EQ(At(6 * 51 + 25, 99), kPen);
    // The riser into band 4 runs from its top down to band 3's.
    EXPECT_EQ(At(4 * 51, 20), kPen);
    // The riser out of the empty band reaches band 7's top.
    EXPECT_EQ(At(7 * 51, 70), kPen);
}

// --- waterfall ---------------------------------------------------------------------

TEST_F(Octaves, WaterfallIsNarrowerAndShiftsItsLayersTwoRightAndSixUp)
{
    Make(400, 300);
    r->ResizeSpectrumBitmaps();
    EXPECT_EQ(r->spectrumWidth, 300);  // 400 - 2 x (300 div 6)
    EXPECT_EQ(r->layerShiftX, 2);
    EXPECT_EQ(r->layerShiftY, -6);
    TCanvas* c = r->spectrumBitmap->Canvas();
    r->ClearCanvas(c);
    c->SetPixels(10, 100, kPen);
    c->SetPixels(399, 3, kPen);
    r->ShiftLayers();
    EXPECT_EQ(At(12, 94), kPen);
    EXPECT_EQ(At(10, 100), kBack);
    // What moves past the edges is lost; the freed strips are background.
    EXPECT_EQ(At(399, 3), kBack);
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ(At(0, y), kBack);
    for (int x = 0; x < 400; ++x)
        ASSERT_EQ(At(x, 299), kBack);

    r->UseFullSpectrumWidth();
    EXPECT_EQ(r->spectrumWidth, 400);
}

TEST_F(Octaves, OneBandLayerFillsItsRectangleAndStrokesOnlyItsTop)
{
    Make(400, 300);
    r->ResizeSpectrumBitmaps();
    r->view.waterfall = true;
    r->view.lines = true;
    r->ClearCanvas(r->spectrumBitmap->Canvas());
    SetBands(1, [](int) { return -20.25; });
    Draw(1);
    // s = 300: the band fills x 0 .. 299 from row 40 down, black.
    EXPECT_EQ(At(150, 40), kPen);
    EXPECT_EQ(At(150, 200), TColor(0));
    EXPECT_EQ(At(5, 41), TColor(0));
    EXPECT_EQ(At(350, 200), kBack);
    // No riser: the only drawn column pixels are the top's.
    EXPECT_NE(At(0, 100), kPen);
    EXPECT_NE(At(300, 100), kPen);
    // The next layer moves it.
    Draw(1);
    EXPECT_EQ(At(152, 34), kPen);
    EXPECT_EQ(r->filledPoints.capacity(), 0u);  // the work buffer is freed
}

TEST(Waterfall, TimeStepIsOneBlockInMilliseconds)
{
    const struct {
        int points, rate;
        const char* text;
    } cases[] = {
        {4096, 44100, "Time step = 92.88 mS"},
        {65536, 48000, "Time step = 1365.33 mS"},
        {1024, 40960, "Time step = 25.00 mS"},
        {1024, 0, "Time step = 0.00 mS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewWave::TimeStepText(c.points, c.rate), c.text);
}

}  // namespace
