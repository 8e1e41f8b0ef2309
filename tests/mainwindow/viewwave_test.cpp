// The trace renderer as an object: what construction builds, the pens of the
// channel modes, the axis and graticule arithmetic of its setters, and the
// small surface operations the drawings share. The renderer runs here on
// paint boxes of a plain test form, without a main window.
#include "mainwindow/ViewWave.h"

#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "win/MMSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Display colours that differ from each other and from the defaults, so a
// colour read from the wrong entry shows.
constexpr TColor kLeft = 0x102030;
constexpr TColor kRight = 0x405060;
constexpr TColor kSum = 0x708090;
constexpr TColor kDiff = 0xA0B0C0;
constexpr TColor kBack = 0x010203;
constexpr TColor kTransfer = 0x0A0B0C;
constexpr TColor kCross = 0x0D0E0F;

// The two boxes differ in width and height, so a picture built from the other box's size, or with
// its sides swapped, fails the size checks.
constexpr int kSpectrumW = 600;
constexpr int kSpectrumH = 200;
constexpr int kScopeW = 400;
constexpr int kScopeH = 300;
// An N of 4096 gives 2048 bins. The capacity is also 2048, but it is passed separately and comes
// back as the point count of the four traces.
constexpr int kFftSize = 4096;
constexpr int kCapacity = 2048;

// Each test gets a fresh form and two fresh boxes. Tests hold their renderer in a local
// unique_ptr, so it is destroyed at the end of the test body, before TearDown and before the form
// whose boxes it points to.
struct ViewWaveFixture : ::testing::Test {
    // Copied while the fixture is being constructed, before SetUp overwrites the global table.
    // TearDown puts it back so that no later test sees these colours.
    TDisplayColors savedColours = DisplayColors;
    TForm form{nullptr};
    TPaintBox* spectrum = nullptr;
    TPaintBox* scope = nullptr;

    void SetUp() override
    {
        // The renderer copies the colours when it is built, so the table has to be filled before a
        // test calls Make.
        DisplayColors[dcLeft] = kLeft;
        DisplayColors[dcRight] = kRight;
        DisplayColors[dcSum] = kSum;
        DisplayColors[dcDifference] = kDiff;
        DisplayColors[dcBackground] = kBack;
        DisplayColors[dcTransfer] = kTransfer;
        DisplayColors[dcCross] = kCross;
        form.SetClientWidth(1200);
        form.SetClientHeight(800);
        spectrum = Box(0, 0, kSpectrumW, kSpectrumH);
        scope = Box(0, kSpectrumH, kScopeW, kScopeH);
    }
    void TearDown() override { DisplayColors = savedColours; }

    TPaintBox* Box(int left, int top, int w, int h)
    {
        // The form is passed as the owner, and the fixture itself never deletes a box; it keeps
        // only plain pointers.
        auto* box = new TPaintBox(&form);
        box->SetParent(&form);
        box->SetBounds(left, top, w, h);
        return box;
    }

    // The main window's call: scope box, 0, N, height, width, 0, spectrum
    // box, capacity, divisions, pen width.
    std::unique_ptr<ViewWave> Make(std::int16_t penChoice = 0, int penWidth = 2, int fftSize = kFftSize)
    {
        // Height goes in before width, and penChoice sits between the width and the spectrum box.
        // These are plain integers, so the compiler would not notice a swapped pair.
        return std::make_unique<ViewWave>(scope, 0, fftSize, kScopeH, kScopeW, penChoice, spectrum, kCapacity, 10, 8,
                                          penWidth);
    }
};

// Pixels are converted back to TColor so that they can be compared directly with the colour
// constants above; a raw QImage pixel has a different byte layout.
TColor At(const QImage& image, int x, int y)
{
    return FromPixel(image.pixel(x, y));
}

// Whether any pixel of the rectangle has the colour.
bool AnyIn(const QImage& image, const TRect& r, TColor colour)
{
    // Right and Bottom are exclusive, so Rect(8, 8, 60, 26) is read up to column 59 and row 25.
    // The rectangle must lie inside the image; an empty one yields false.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (At(image, x, y) == colour)
                return true;
    return false;
}

TEST_F(ViewWaveFixture, ConstructionSizesThePicturesAndPreparesTheirPens)
{
    // A width of 3 differs from Make's default of 2 and from the 1 that the layer's pen keeps, so
    // the table below tells apart the pens that were given the width and the one that was not.
    auto view = Make(0, 3);

    struct Row {
        const char* name;
        TBitmap* bitmap;
        int w, h;
        TColor pen;
        int penWidth;
    };
    const Row rows[] = {
        {"spectrum", view->spectrumBitmap.get(), kSpectrumW, kSpectrumH, kLeft, 3},
        {"layer", view->layerBitmap.get(), kSpectrumW, kSpectrumH, kLeft, 1},  // SetPenWidth skips it
        {"scope", view->scopeBitmap.get(), kScopeW, kScopeH, kLeft, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.bitmap, nullptr);
        EXPECT_EQ(row.bitmap->Width(), row.w);
        EXPECT_EQ(row.bitmap->Height(), row.h);
        TCanvas* c = row.bitmap->Canvas();
        EXPECT_EQ(c->Pen()->Color(), row.pen);
        EXPECT_EQ(c->Pen()->Style(), psSolid);
        EXPECT_EQ(c->Pen()->Mode(), pmCopy);
        EXPECT_EQ(c->Pen()->Width(), row.penWidth);
        EXPECT_EQ(c->Brush()->Color(), kBack);
        EXPECT_EQ(c->CopyMode(), SRCCOPY);
        // A new picture starts in the background colour.
        EXPECT_EQ(At(row.bitmap->Image(), 0, 0), kBack);
        // The opposite corner shows that the fill reaches the whole picture and not just its
        // origin.
        EXPECT_EQ(At(row.bitmap->Image(), row.w - 1, row.h - 1), kBack);
    }
    EXPECT_EQ(spectrum->Canvas()->Brush()->Color(), kBack);
    EXPECT_EQ(scope->Canvas()->Brush()->Color(), kBack);
    EXPECT_EQ(spectrum->Canvas()->CopyMode(), SRCCOPY);
    EXPECT_EQ(spectrum->Canvas()->Pen()->Width(), 3);
    EXPECT_EQ(scope->Canvas()->Pen()->Width(), 3);
    EXPECT_EQ(view->penWidth, 3);
}

TEST_F(ViewWaveFixture, ConstructionTakesTheDisplayColoursAndTheDefaults)
{
    auto view = Make();
    EXPECT_EQ(view->colourA, kLeft);
    EXPECT_EQ(view->readoutColourA, kLeft);
    EXPECT_EQ(view->colourB, kRight);
    EXPECT_EQ(view->readoutColourB, kRight);
    EXPECT_EQ(view->colourSum, kSum);
    EXPECT_EQ(view->colourDifference, kDiff);
    EXPECT_EQ(view->colourTransfer, kTransfer);
    EXPECT_EQ(view->colourCross, kCross);
    EXPECT_EQ(view->cursorColour, 0xFF0080);
    EXPECT_EQ(view->gridColour, 0x5A5A5A);

    EXPECT_EQ(view->fftSize, 4096);
    EXPECT_EQ(view->binCount, 2048);
    // The starting width is a fixed 512, not the 600 pixels of the box, and 512 / 2048 bins gives
    // the 0.25 pixels per bin below. The real width arrives later through SetSpectrumWidth.
    EXPECT_EQ(view->spectrumWidth, 512);
    EXPECT_DOUBLE_EQ(view->pixelsPerBin, 0.25);
    EXPECT_DOUBLE_EQ(view->zoomA, 6.0);
    EXPECT_DOUBLE_EQ(view->zoomB, 6.0);
    EXPECT_DOUBLE_EQ(view->dbPixelScale, 40.0);
    EXPECT_DOUBLE_EQ(view->verticalScale, 0.01);
    EXPECT_FALSE(view->peakHold);
    EXPECT_FALSE(view->fullDaA || view->fullDaB || view->spectrumCursorShown || view->rulerShown);
    // Construction builds no sinc tables; the pointers start out null.
    EXPECT_EQ(view->sincTableA, nullptr);
    EXPECT_EQ(view->sincDelayB, nullptr);
    EXPECT_EQ(view->triggerIndexB, 0);

    // The filled spectrum drawing closes its region at the bottom of the box.
    EXPECT_EQ(view->spectrumTraceA.baseline, kSpectrumH);
    for (const TPolyLine* trace : {&view->spectrumTraceA, &view->spectrumTraceB, &view->scopeTraceA, &view->scopeTraceB})
        EXPECT_EQ(trace->count, kCapacity);

    // The scope grid is set from the constructor's size and divisions.
    EXPECT_EQ(view->scopeWidth, kScopeW);
    EXPECT_EQ(view->scopeHeight, kScopeH);
    // Whole pixels per division: 400 / 10 = 40, and 300 / 8 = 37.5, cut to 37.
    EXPECT_EQ(view->pixelsPerDivisionX, 40);
    EXPECT_EQ(view->pixelsPerDivisionY, 37);
}

TEST_F(ViewWaveFixture, InitialPenChoiceSetsBothPens)
{
    struct Row {
        std::int16_t choice;
        TColor pen;
    };
    // Choices 0, 1 and 2 give the left colour, the right colour and the grid grey. The 7 stands
    // for a value outside that range, which ends in black rather than in an undefined pen.
    const Row rows[] = {{0, kLeft}, {1, kRight}, {2, 0x5A5A5A}, {7, clBlack}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice);
        // The choice is a constructor argument, so every row needs a renderer of its own.
        auto view = Make(row.choice);
        EXPECT_EQ(view->penColour1, row.pen);
        EXPECT_EQ(view->penColour2, row.pen);
        EXPECT_EQ(view->scopeBitmap->Canvas()->Pen()->Color(), row.pen);
        EXPECT_EQ(view->spectrumBitmap->Canvas()->Pen()->Color(), row.pen);
    }
}

TEST_F(ViewWaveFixture, ChannelModePicksTheScopeAndSpectrumPens)
{
    struct Row {
        int mode;
        TColor scopePen, spectrumPen;
    };
    // The scope pen stays with the left colour except in modes 1 and 6. The spectrum pen changes
    // with the mode: transfer for 3 and 4, sum for 6, difference for 7 and 8, cross for 9 and 10.
    const Row rows[] = {
        {0, kLeft, kLeft},      {1, kRight, kRight},    {2, kLeft, kLeft},      {3, kLeft, kTransfer},
        {4, kLeft, kTransfer},  {5, kLeft, kLeft},      {6, kSum, kSum},        {7, kLeft, kDiff},
        {8, kLeft, kDiff},      {9, kLeft, kCross},     {10, kLeft, kCross},
    };
    auto view = Make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Both pens are reset to a colour that no row expects. Without this, mode 4 would pass on
        // the values left by mode 3 even if it set nothing.
        view->penColour1 = view->penColour2 = clWhite;
        view->SelectTraceColours(row.mode);
        EXPECT_EQ(view->penColour1, row.scopePen);
        EXPECT_EQ(view->penColour2, row.spectrumPen);
    }
    // The values just outside 0 to 10 must leave both pens alone. The pens hold two different
    // colours here, so copying one to the other would show as well.
    for (int unknown : {-1, 11}) {
        SCOPED_TRACE(unknown);
        view->penColour1 = clWhite;
        view->penColour2 = clAqua;
        view->SelectTraceColours(unknown);
        EXPECT_EQ(view->penColour1, clWhite);
        EXPECT_EQ(view->penColour2, clAqua);
    }
}

TEST_F(ViewWaveFixture, ApplyColoursRereadsTheColoursAndResetsTheSpectrumPicture)
{
    auto view = Make();
    // The table changes after construction, so the renderer still holds the old colours until
    // ApplyColours reads them again.
    DisplayColors[dcLeft] = 0x111111;
    DisplayColors[dcRight] = 0x222222;
    DisplayColors[dcSum] = 0x333333;
    DisplayColors[dcDifference] = 0x444444;
    DisplayColors[dcTransfer] = 0x555555;
    DisplayColors[dcCross] = 0x666666;
    DisplayColors[dcBackground] = 0x777777;
    TCanvas* c = view->spectrumBitmap->Canvas();
    // Colour, style and mode are all moved away from what ApplyColours should leave, so each of
    // the checks below depends on a real reset.
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetMode(pmXor);
    view->SelectTraceColours(9);  // spectrum pen: the cross colour read at construction

    // Without a main window the channel colours come from the display colours.
    view->ApplyColours();
    EXPECT_EQ(view->colourA, 0x111111);
    EXPECT_EQ(view->readoutColourA, 0x111111);
    EXPECT_EQ(view->colourB, 0x222222);
    EXPECT_EQ(view->readoutColourB, 0x222222);
    EXPECT_EQ(view->colourSum, 0x333333);
    EXPECT_EQ(view->colourDifference, 0x444444);
    EXPECT_EQ(view->colourTransfer, 0x555555);
    EXPECT_EQ(view->colourCross, 0x666666);
    // The pens themselves follow only at the next mode selection.
    EXPECT_EQ(view->penColour2, kCross);
    // The canvas pen takes penColour2 as it stands, which is still the old cross colour and not
    // the 0x666666 just read. A caller that wants the new colours on the pens has to call
    // SelectTraceColours afterwards.
    EXPECT_EQ(c->Pen()->Color(), kCross);
    EXPECT_EQ(c->Pen()->Style(), psSolid);
    EXPECT_EQ(c->Pen()->Mode(), pmCopy);
    EXPECT_EQ(c->Brush()->Color(), 0x777777);

    // Channel colours given by the caller win over the display colours.
    view->ApplyColours(clFuchsia, clTeal);
    EXPECT_EQ(view->colourA, clFuchsia);
    EXPECT_EQ(view->readoutColourB, clTeal);
    view->SelectTraceColours(1);
    // Mode 1 takes colour B, so the caller's teal reaches the pen and not the 0x222222 of the
    // display table.
    EXPECT_EQ(view->penColour1, clTeal);
}

TEST_F(ViewWaveFixture, SpectrumWidthSetsTheBinAndDecadeScales)
{
    struct Row {
        const char* name;
        int n, w;
        double low, high;
        double pixelsPerBin, reciprocal, pixelsPerDecade;
    };
    // Despite its name this is the decimal logarithm of 2, about 0.301: the number of decades
    // between 1 Hz and 2 Hz, which is the range left when both bounds are raised to their minimum.
    const double log2 = std::log10(2.0);
    // Pixels per decade is width / log10(high / low): 600 / log10(20000 / 20) = 600 / 3 = 200. The
    // reciprocal is 1 / low after the low bound is raised to 1, so 20 Hz gives 0.05 and 0.5 Hz
    // gives 1. Equal bounds have a logarithm of 0 and N = 1 has no bins; both would divide by
    // zero, and the scale is stored as 0 instead.
    const Row rows[] = {
        {"512 columns over 2048 bins", 4096, 512, 0, 0, 0.25, 1.0, 512 / log2},
        {"three decades", 4096, 600, 20, 20000, 600.0 / 2048, 0.05, 200.0},
        {"low below 1 Hz counts as 1 Hz", 1024, 300, 0.5, 1000, 300.0 / 512, 1.0, 100.0},
        {"high of 1 Hz counts as 2 Hz", 1024, 300, 0, 1, 300.0 / 512, 1.0, 300 / log2},
        {"equal bounds span no decade", 1024, 300, 50, 50, 300.0 / 512, 0.02, 0.0},
        {"no bins", 1, 300, 10, 100, 0.0, 0.1, 300.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bin count follows from the N given at construction, so each row builds its own
        // renderer.
        auto view = Make(0, 1, row.n);
        view->SetSpectrumWidth(row.w, row.low, row.high);
        EXPECT_EQ(view->GetSpectrumWidth(), row.w);
        EXPECT_DOUBLE_EQ(view->pixelsPerBin, row.pixelsPerBin);
        EXPECT_DOUBLE_EQ(view->lowFrequencyReciprocal, row.reciprocal);
        EXPECT_NEAR(view->pixelsPerDecade, row.pixelsPerDecade, 1e-9);
    }
}

TEST_F(ViewWaveFixture, ScopeGridDivisionsCentreAndMinorTicks)
{
    struct Row {
        const char* name;
        int w, h, divX, divY;
        int perDivX, perDivY, centreX, centreY;
        std::int32_t ticksX[4], ticksY[4];
    };
    // The centre is a whole number of divisions from the edge, so it falls on a grid line and not
    // at half the size: 8 / 2 * 37 = 148, not 150, and 7 / 2 = 3 divisions of 73 give 219. Ticks
    // split a division into five: 40 gives 8, 16, 24, 32. For 51 the fifth is 10 with a remainder,
    // and the ticks are 10, 21, 31, 42 rather than plain multiples of 10.
    const Row rows[] = {
        {"10 x 8 on 400 x 300", 400, 300, 10, 8, 40, 37, 200, 148, {8, 16, 24, 32}, {7, 15, 22, 30}},
        {"odd division counts", 512, 256, 7, 5, 73, 51, 219, 102, {14, 29, 43, 58}, {10, 21, 31, 42}},
        {"a single column collapses the grid", 400, 300, 1, 8, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"no rows keeps the columns", 400, 300, 10, 0, 40, 0, 200, 0, {8, 16, 24, 32}, {0, 0, 0, 0}},
    };
    // One renderer serves all rows on purpose: the row with a single column must overwrite the
    // pitches, centres and ticks that the row before it left behind.
    auto view = Make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->SetScopeGrid(row.w, row.h, row.divX, row.divY);
        EXPECT_EQ(view->divisionsX, row.divX);
        EXPECT_EQ(view->divisionsY, row.divY);
        EXPECT_EQ(view->scopeWidth, row.w);
        EXPECT_EQ(view->scopeHeight, row.h);
        EXPECT_EQ(view->pixelsPerDivisionX, row.perDivX);
        EXPECT_EQ(view->pixelsPerDivisionY, row.perDivY);
        EXPECT_EQ(view->centreX, row.centreX);
        EXPECT_EQ(view->centreY, row.centreY);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(view->minorTicksX[i], row.ticksX[i]) << "x tick " << i;
            EXPECT_EQ(view->minorTicksY[i], row.ticksY[i]) << "y tick " << i;
        }
    }
}

TEST_F(ViewWaveFixture, SettersConvertScalesZoomsAndTriggerWindows)
{
    auto view = Make();
    // Units per pixel in, pixels per unit stored; zero stores 1.
    view->SetVerticalScale(32767.0 / 300);
    // The stored value is the inverse of the argument: 32767 / 400 units per pixel becomes 400 /
    // 32767 pixels per unit.
    view->SetHorizontalScale(32767.0 / 400);
    EXPECT_DOUBLE_EQ(view->verticalScale, 300.0 / 32767);
    EXPECT_DOUBLE_EQ(view->horizontalScale, 400.0 / 32767);
    view->SetVerticalScale(0);
    view->SetHorizontalScale(0);
    EXPECT_EQ(view->verticalScale, 1.0);
    EXPECT_EQ(view->horizontalScale, 1.0);

    // Trigger windows arrive in per mille of full scale.
    view->SetTriggerA(25, true);
    view->SetTriggerB(400, false);
    // 25 per mille / 1000 = 0.025. The two channels get different windows and opposite slopes, so
    // a setter that writes to the other channel is noticed.
    EXPECT_DOUBLE_EQ(view->triggerDeltaA, 0.025);
    EXPECT_TRUE(view->risingSlopeA);
    EXPECT_DOUBLE_EQ(view->triggerDeltaB, 0.4);
    EXPECT_FALSE(view->risingSlopeB);

    // Zooms are stored as given; the negative value is neither clamped nor made positive.
    view->SetZoomA(3);
    view->SetZoomB(-2);
    EXPECT_EQ(view->zoomA, 3.0);
    EXPECT_EQ(view->zoomB, -2.0);

    // The trigger setters take the track-bar positions; the readers give the
    // levels the scope picture computed, which are other fields.
    view->SetTriggerLevelA(120);
    view->SetTriggerLevelB(-40);
    view->triggerLevelA = 7;
    view->triggerLevelB = 9;
    EXPECT_EQ(view->triggerPositionA, 120);
    EXPECT_EQ(view->triggerPositionB, -40);
    EXPECT_EQ(view->TriggerLevelA(), 7);
    EXPECT_EQ(view->TriggerLevelB(), 9);

    view->SetCursorUnit("1000 Hz", 1000.0);
    EXPECT_EQ(view->cursorUnit, "1000 Hz");
    EXPECT_EQ(view->cursorReference, 1000.0);
}

TEST_F(ViewWaveFixture, ClearingFillsTheBackgroundAndKeepsTheBrushes)
{
    auto view = Make();
    view->SetScopePen(clWhite, psSolid);
    // One line goes into the scope's off-screen picture and one straight onto the spectrum box,
    // the two surfaces that ClearViews has to wipe.
    view->ScopeLine(0, 10, kScopeW, 10);
    view->SpectrumBoxLine(0, 5, kSpectrumW, 5);
    // Asserted first, because finding the background after clearing proves nothing unless the
    // lines were there before.
    ASSERT_EQ(At(view->scopeBitmap->Image(), 50, 10), clWhite);
    ASSERT_NE(At(spectrum->Image(), 52, 5), kBack);

    TCanvas* boxCanvas = spectrum->Canvas();
    // A foreign brush colour on the box shows two things at once: the clearing must use the
    // background colour and not this yellow, and must leave the yellow in place afterwards.
    boxCanvas->Brush()->SetColor(clYellow);
    view->ClearViews();
    EXPECT_EQ(At(view->scopeBitmap->Image(), 50, 10), kBack);
    EXPECT_EQ(At(spectrum->Image(), 52, 5), kBack);
    EXPECT_EQ(At(spectrum->Image(), kSpectrumW - 1, kSpectrumH - 1), kBack);
    EXPECT_EQ(boxCanvas->Brush()->Color(), clYellow);

    // ClearCanvas covers a spectrum-box-sized area of any canvas.
    QImage big(kSpectrumW + 10, kSpectrumH + 10, QImage::Format_RGB32);
    big.fill(ToPixel(clWhite));
    TCanvas canvas(&big);
    view->ClearCanvas(&canvas);
    // The area ends at 600 x 200: pixel (599, 199) is filled, while column 600 and row 200 of the
    // larger image stay white.
    EXPECT_EQ(At(big, kSpectrumW - 1, kSpectrumH - 1), kBack);
    EXPECT_EQ(At(big, kSpectrumW, 0), clWhite);
    EXPECT_EQ(At(big, 0, kSpectrumH), clWhite);

    // The right and bottom edges are exclusive, so pixel (3, 3) turns red and (4, 4) keeps the
    // background.
    view->FillCanvasRect(&canvas, Rect(2, 2, 4, 4), clRed);
    EXPECT_EQ(At(big, 3, 3), clRed);
    EXPECT_EQ(At(big, 4, 4), kBack);
}

TEST_F(ViewWaveFixture, CaptionsAreDrawnWhereTheirFlagsSayWithAClearBrush)
{
    auto view = Make();
    view->SelectTraceColours(6);  // level and THD of A in the sum colour
    TSpectrumCaptions captions;
    captions.cursorText = "WWW";
    captions.levelTextA = "WWW";
    captions.thdTextA = "WWW";
    captions.levelTextB = "WWW";
    captions.thdTextB = "WWW";

    struct Row {
        const char* name;
        // A pointer to member lets each row name the one flag that the loop switches on.
        bool TSpectrumCaptions::*flag;
        TRect area;
        TColor colour;
    };
    const int w = kSpectrumW;
    // Cursor and level texts share a column 65 pixels wide at the right edge, each in its own band
    // of 16 rows; the THD texts stand at the left. The A captions follow the mode's colour, while
    // the B captions keep the right channel's.
    const Row rows[] = {
        {"cursor", &TSpectrumCaptions::showCursorText, Rect(w - 65, 8, w, 24), 0xFFFF00},
        {"level A", &TSpectrumCaptions::showLevelA, Rect(w - 65, 24, w, 40), kSum},
        {"THD A", &TSpectrumCaptions::showThdA, Rect(8, 8, 60, 26), kSum},
        {"level B", &TSpectrumCaptions::showLevelB, Rect(w - 65, 40, w, 56), kRight},
        {"THD B", &TSpectrumCaptions::showThdB, Rect(8, 26, 60, 42), kRight},
    };
    for (const Row& shown : rows) {
        SCOPED_TRACE(shown.name);
        view->ClearSpectrumBox();
        spectrum->Canvas()->Brush()->SetColor(clWhite);  // a clear brush never paints it
        // Working on a copy leaves the flags of the shared captions clear, so exactly one caption
        // is due in each pass.
        TSpectrumCaptions one = captions;
        one.*shown.flag = true;
        view->DrawSpectrumCaptions(one);
        const QImage& image = spectrum->Image();
        EXPECT_TRUE(AnyIn(image, shown.area, shown.colour));
        // Had the text been drawn with a solid brush, its cells would be white.
        EXPECT_FALSE(AnyIn(image, Rect(0, 0, w, kSpectrumH), clWhite));
        for (const Row& other : rows) {
            // The two A captions share one colour and so do the two B captions, so only rows of
            // another colour can be recognised as not drawn.
            if (other.colour != shown.colour) {
                EXPECT_FALSE(AnyIn(image, Rect(0, 0, w, kSpectrumH), other.colour)) << other.name;
            }
        }
        // The clear style is only for the text; the caller gets back both the style and the colour
        // of its brush.
        EXPECT_EQ(spectrum->Canvas()->Brush()->Style(), bsSolid);
        EXPECT_EQ(spectrum->Canvas()->Brush()->Color(), clWhite);
    }

    view->ClearSpectrumBox();
    view->DrawSpectrumCaptions(captions);  // every flag clear
    EXPECT_FALSE(AnyIn(spectrum->Image(), Rect(0, 0, w, 60), 0xFFFF00));
    EXPECT_FALSE(AnyIn(spectrum->Image(), Rect(0, 0, w, 60), kSum));
}

TEST_F(ViewWaveFixture, AttachPaintBoxesRetargetsTheViews)
{
    auto view = Make();
    TPaintBox* otherSpectrum = Box(0, 0, kSpectrumW, kSpectrumH);
    TPaintBox* otherScope = Box(0, 0, kScopeW, kScopeH);
    // Moves the picture's brush off the background colour, so the loop below shows that attaching
    // prepares the off-screen pictures as well as the new boxes.
    view->spectrumBitmap->Canvas()->Brush()->SetColor(clWhite);
    view->AttachPaintBoxes(otherSpectrum, otherScope);
    EXPECT_EQ(view->spectrumBox, otherSpectrum);
    EXPECT_EQ(view->scopeBox, otherScope);
    for (TCanvas* c : {otherSpectrum->Canvas(), otherScope->Canvas(), view->spectrumBitmap->Canvas(),
                       view->scopeBitmap->Canvas()})
        EXPECT_EQ(c->Brush()->Color(), kBack);

    // The old box is painted red as a marker: any line or clearing that still went to it would
    // change pixel (0, 0).
    spectrum->Canvas()->Brush()->SetColor(clRed);
    spectrum->Canvas()->FillRect(Rect(0, 0, kSpectrumW, kSpectrumH));
    view->SpectrumBoxLine(0, 0, 10, 0);
    view->ClearSpectrumBox();
    EXPECT_EQ(At(spectrum->Image(), 0, 0), clRed) << "the old box is no longer drawn on";
    EXPECT_EQ(At(otherSpectrum->Image(), 0, 0), kBack);

    // Without a main window the views stay where they are.
    view->AttachPaintBoxes();
    EXPECT_EQ(view->spectrumBox, otherSpectrum);
    EXPECT_EQ(view->scopeBox, otherScope);
}

// The renderer's reads of the main window, with the real window built on a
// configuration file of its own.
class ViewWaveInMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the finished name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/korvelle-viewwave-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        // The path has to be set before the main window is created, so that the window starts from
        // this test's own folder.
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
        ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, while the path still names its folder; only then is the path
        // reset and the folder removed.
        delete Form1;
        SetDefaultConfigurationPath("");
        std::filesystem::remove_all(folder_);
    }

    std::unique_ptr<ViewWave> Make()
    {
        // The sizes come from the real panels, so these tests derive their coordinates from
        // Height() and Width() instead of the constants above.
        return std::make_unique<ViewWave>(Form1->Panel1, 0, 4096, Form1->Panel1->Height(), Form1->Panel1->Width(), 0,
                                          Form1->Panel3, 4096, 10, 8, 1);
    }

    std::filesystem::path folder_;
};

TEST_F(ViewWaveInMainWindow, ConversionsUseTheMainWindowsFactors)
{
    // 3000 * 0.5 = 1500 and 32768 * 100 / 65536 = 50. Both factors are exact in binary, which is
    // why the results can be compared for equality.
    Form1->VoltsPerUnit = 0.5L;
    Form1->PercentPerUnit = 100.0L / 65536;
    EXPECT_EQ(ConvertToVolts(3000.0L), 1500.0L);
    EXPECT_EQ(ConvertToPercentFullScale(32768.0L), 50.0L);
}

TEST_F(ViewWaveInMainWindow, SpectrumWidthTakesTheMainWindowsFrequencyRange)
{
    auto view = Make();
    Form1->SpectrumLowHz = 20;
    Form1->SpectrumHighHz = 20000;
    // With no bounds passed, the range comes from the main window: 20 Hz to 20 kHz is three
    // decades, so 600 / 3 = 200 pixels each.
    view->SetSpectrumWidth(600);
    EXPECT_NEAR(view->pixelsPerDecade, 200.0, 1e-9);
    EXPECT_DOUBLE_EQ(view->lowFrequencyReciprocal, 0.05);
}

TEST_F(ViewWaveInMainWindow, ClearingDrawsTheGraticuleAndTheSpectrumGridOfTheLogBox)
{
    auto view = Make();
    Form1->SpectrumLowHz = 20;
    Form1->SpectrumHighHz = 20000;
    const int w = Form1->Panel3->Width();
    const int h = Form1->Panel3->Height();
    ASSERT_GT(w, 200);
    const TColor back = DisplayColors[dcBackground];
    // Columns of the linear grid (every 51 pixels) and of the logarithmic
    // decade lines (100, 1000 and 10000 Hz over three decades from 20 Hz).
    auto logX = [&](double f) { return static_cast<int>(std::log10(f / 20) * w / 3); };
    // The first linear grid column; the check for leftovers reads column 52, just beside it.
    const int linear = 50;
    // The 100 Hz line lies at log10(5) / 3, about 0.233 of the width, so a panel 215 to 218 pixels
    // wide would put it on column 50 as well, and the two grids could not be told apart there.
    ASSERT_NE(logX(100), linear);

    // The linear pass comes first, so the logarithmic pass also shows that the earlier grid
    // columns are wiped and not merely drawn over.
    for (bool logarithmic : {false, true}) {
        Form1->CheckBox12->SetChecked(logarithmic);
        // A row of the scope picture between two graticule lines.
        const int middle = (Form1->Panel1->Height() - 1) / 2;
        // Half a division below the centre line, clear of the horizontal graticule lines, so any
        // grey or trace colour found there would be a leftover.
        const int between = middle + view->pixelsPerDivisionY / 2;
        view->SpectrumBoxLine(0, h / 2, w, h / 2);
        view->ScopeLine(0, between, 30, between);
        view->ClearViews();
        const QImage& box = Form1->Panel3->Image();
        // Read one row below the line drawn at h / 2, so that line cannot be mistaken for a grid
        // column.
        EXPECT_EQ(At(box, linear, h / 2 + 1), logarithmic ? back : ViewWave::GridGrey) << logarithmic;
        for (double f : {100.0, 1000.0, 10000.0})
            EXPECT_EQ(At(box, logX(f), h / 2 + 1), logarithmic ? ViewWave::GridGrey : back) << f;
        // Whatever was drawn before is gone; the graticule's centre line is there.
        EXPECT_EQ(At(box, linear + 2, h / 2), back) << logarithmic;
        const QImage& scope = view->scopeBitmap->Image();
        EXPECT_EQ(At(scope, 20, between), back) << logarithmic;
        EXPECT_EQ(At(scope, 20, middle), ViewWave::GridGrey) << logarithmic;
    }
}

TEST_F(ViewWaveInMainWindow, ColoursCaptionsAndViewsComeFromTheMainWindow)
{
    auto view = Make();
    // With a main window present, ApplyColours without arguments takes the channel colours from it
    // and not from the display table.
    Form1->ChannelColourA = clFuchsia;
    Form1->ChannelColourB = clTeal;
    view->ApplyColours();
    EXPECT_EQ(view->colourA, clFuchsia);
    EXPECT_EQ(view->readoutColourB, clTeal);

    // Only the caption whose flag is set is drawn.
    Form1->ShowCursorText = true;
    Form1->CursorText = "WWW";
    Form1->ShowLevelA = Form1->ShowLevelB = Form1->ShowThdA = Form1->ShowThdB = false;
    view->ClearSpectrumBox();
    view->DrawSpectrumCaptions();
    const int w = Form1->Panel3->Width();
    EXPECT_TRUE(AnyIn(Form1->Panel3->Image(), Rect(w - 65, 8, w, 24), 0xFFFF00));

    // Standard mode draws into the main window, floating mode into the
    // detached windows.
    Form1->Floating = true;
    // Changing Floating does not move the views by itself; AttachPaintBoxes reads the flag and has
    // to be called after each change.
    view->AttachPaintBoxes();
    // The detached windows must exist before their panels are read below, so a missing one ends
    // the test here.
    ASSERT_NE(WScope, nullptr);
    ASSERT_NE(WSpectrum, nullptr);
    EXPECT_EQ(view->spectrumBox, WSpectrum->Panel2);
    EXPECT_EQ(view->scopeBox, WScope->Panel1);
    Form1->Floating = false;
    view->AttachPaintBoxes();
    EXPECT_EQ(view->spectrumBox, Form1->Panel3);
    EXPECT_EQ(view->scopeBox, Form1->Panel1);
}

}  // namespace
