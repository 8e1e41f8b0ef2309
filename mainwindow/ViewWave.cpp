#include "mainwindow/ViewWave.h"

#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "vcl/ExtCtrls.h"

#include <cmath>
#include <exception>

// ---------------------------------------------------------------------------
// What the renderer reads of the windows around it. Every read of the main
// window goes through this block, and each one copes with a missing main
// window (a renderer on paint boxes of its own, or the main window's
// constructor before the global pointer is set).
namespace {

TColor Background()
{
    return DisplayColors[dcBackground];
}

// The channel colours of the main window; the left and right display colours
// (the main window's own start values) when there is none.
void MainWindowChannelColours(TColor& a, TColor& b)
{
    if (Form1) {
        a = Form1->ChannelColourA;
        b = Form1->ChannelColourB;
    } else {
        a = DisplayColors[dcLeft];
        b = DisplayColors[dcRight];
    }
}

// The spectrum's frequency range in hertz; 0 .. 0 without a main window,
// which the axis takes as 1 .. 2 Hz.
void MainWindowSpectrumRange(double& lowHz, double& highHz)
{
    lowHz = Form1 ? Form1->SpectrumLowHz : 0.0;
    highHz = Form1 ? Form1->SpectrumHighHz : 0.0;
}

TSpectrumCaptions MainWindowCaptions()
{
    TSpectrumCaptions c;
    if (!Form1)
        return c;
    c.cursorText = Form1->CursorText;
    c.showCursorText = Form1->ShowCursorText;
    c.levelTextA = Form1->LevelTextA;
    c.showLevelA = Form1->ShowLevelA;
    c.thdTextA = Form1->ThdTextA;
    c.showThdA = Form1->ShowThdA;
    c.levelTextB = Form1->LevelTextB;
    c.showLevelB = Form1->ShowLevelB;
    c.thdTextB = Form1->ThdTextB;
    c.showThdB = Form1->ShowThdB;
    return c;
}

// Where the views live now: the detached windows' paint boxes in floating
// mode, else the main window's. False when that cannot be told (no main
// window, or a detached window that does not exist).
bool MainWindowViews(TPaintBox*& spectrum, TPaintBox*& scope)
{
    spectrum = nullptr;
    scope = nullptr;
    if (!Form1)
        return false;
    if (Form1->Floating) {
        if (!WSpectrum || !WScope)
            return false;
        spectrum = WSpectrum->Panel2;
        scope = WScope->Panel1;
    } else {
        spectrum = Form1->Panel3;
        scope = Form1->Panel1;
    }
    return spectrum && scope;
}

}  // namespace

// ---------------------------------------------------------------------------

ViewWave::ViewWave(TPaintBox* scope, int /*unused*/, int fftSizeN, int height, int width, std::int16_t penChoice,
                   TPaintBox* spectrum, int capacity, int divX, int divY, int penWidthPixels)
    : spectrumTraceA(capacity), spectrumTraceB(capacity), scopeTraceA(capacity), scopeTraceB(capacity)
{
    gridColour = GridGrey;

    colourA = readoutColourA = DisplayColors[dcLeft];
    colourB = readoutColourB = DisplayColors[dcRight];
    colourSum = DisplayColors[dcSum];
    colourDifference = DisplayColors[dcDifference];
    colourTransfer = DisplayColors[dcTransfer];
    colourCross = DisplayColors[dcCross];
    cursorColour = CursorColourDefault;

    spectrumBox = spectrum;
    scopeBox = scope;
    if (spectrumBox)
        spectrumBox->Canvas()->Brush()->SetColor(Background());
    if (scopeBox)
        scopeBox->Canvas()->Brush()->SetColor(Background());
    penWidth = penWidthPixels;
    SetScopeGrid(width, height, divX, divY);

    switch (penChoice) {
    case 0:
        penColour1 = penColour2 = colourA;
        break;
    case 1:
        penColour1 = penColour2 = colourB;
        break;
    case 2:
        penColour1 = penColour2 = gridColour;
        break;
    default:
        break;
    }

    fftSize = fftSizeN;
    binCount = fftSizeN >> 1;
    spectrumTraceA.baseline = SpectrumBoxSize().cy;

    SetSpectrumWidth(DefaultSpectrumWidth);

    if (spectrumBox)
        spectrumBox->Canvas()->SetCopyMode(SRCCOPY);
    const TSize spectrumSize = SpectrumBoxSize();
    const TSize scopeSize = ScopeBoxSize();
    spectrumBitmap = std::make_unique<TBitmap>();
    PrepareBitmap(spectrumBitmap.get(), penColour2);
    spectrumBitmap->SetSize(spectrumSize.cx, spectrumSize.cy);
    layerBitmap = std::make_unique<TBitmap>();
    PrepareBitmap(layerBitmap.get(), penColour2);
    layerBitmap->SetSize(spectrumSize.cx, spectrumSize.cy);
    scopeBitmap = std::make_unique<TBitmap>();
    PrepareBitmap(scopeBitmap.get(), penColour1);
    scopeBitmap->SetSize(scopeSize.cx, scopeSize.cy);

    SetPenWidth(penWidthPixels);
}

ViewWave::~ViewWave()
{
    // The pictures go first; the sin(x)/x tables are left to the D/A
    // operations (see the header).
    spectrumBitmap.reset();
    scopeBitmap.reset();
    layerBitmap.reset();
}

void ViewWave::PrepareBitmap(TBitmap* bitmap, TColor pen)
{
    TCanvas* canvas = bitmap->Canvas();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetMode(pmCopy);
    canvas->Pen()->SetColor(pen);
    canvas->Brush()->SetColor(Background());
    canvas->SetCopyMode(SRCCOPY);
}

TSize ViewWave::SpectrumBoxSize() const
{
    return spectrumBox ? TSize{spectrumBox->Width(), spectrumBox->Height()} : TSize{};
}

TSize ViewWave::ScopeBoxSize() const
{
    return scopeBox ? TSize{scopeBox->Width(), scopeBox->Height()} : TSize{};
}

// --- colours, pens and surfaces --------------------------------------------

void ViewWave::ApplyColours()
{
    try {
        TColor a = clBlack;
        TColor b = clBlack;
        MainWindowChannelColours(a, b);
        ApplyColours(a, b);
    } catch (const std::exception&) {
        // A colour that cannot be read leaves the previous ones in place;
        // the next colour change tries again.
    }
}

void ViewWave::ApplyColours(TColor channelA, TColor channelB)
{
    colourA = readoutColourA = channelA;
    colourB = readoutColourB = channelB;
    colourSum = DisplayColors[dcSum];
    colourDifference = DisplayColors[dcDifference];
    colourTransfer = DisplayColors[dcTransfer];
    colourCross = DisplayColors[dcCross];
    if (spectrumBitmap)
        PrepareBitmap(spectrumBitmap.get(), penColour2);
}

void ViewWave::SelectTraceColours(int mode)
{
    switch (mode) {
    case 0:  // A
    case 2:  // A and B
    case 5:  // XY
        penColour1 = colourA;
        penColour2 = colourA;
        break;
    case 1:  // B
        penColour1 = colourB;
        penColour2 = colourB;
        break;
    case 3:  // transfer functions
    case 4:
        penColour1 = colourA;
        penColour2 = colourTransfer;
        break;
    case 6:  // A + B
        penColour1 = colourSum;
        penColour2 = colourSum;
        break;
    case 7:  // A - B, B - A
    case 8:
        penColour1 = colourA;
        penColour2 = colourDifference;
        break;
    case 9:  // cross spectra
    case 10:
        penColour1 = colourA;
        penColour2 = colourCross;
        break;
    default:
        break;
    }
}

void ViewWave::SetPenWidth(int w)
{
    penWidth = w;
    if (scopeBox)
        scopeBox->Canvas()->Pen()->SetWidth(w);
    if (scopeBitmap)
        scopeBitmap->Canvas()->Pen()->SetWidth(w);
    if (spectrumBox)
        spectrumBox->Canvas()->Pen()->SetWidth(w);
    if (spectrumBitmap)
        spectrumBitmap->Canvas()->Pen()->SetWidth(w);
}

void ViewWave::AttachPaintBoxes()
{
    TPaintBox* spectrum = nullptr;
    TPaintBox* scope = nullptr;
    if (MainWindowViews(spectrum, scope))
        AttachPaintBoxes(spectrum, scope);
    else
        AttachPaintBoxes(spectrumBox, scopeBox);
}

void ViewWave::AttachPaintBoxes(TPaintBox* spectrum, TPaintBox* scope)
{
    // A box left behind keeps what it shows but is no longer drawn on.
    if (spectrumBitmap && spectrum != spectrumBox)
        spectrumBitmap->StopShowing();
    if (scopeBitmap && scope != scopeBox)
        scopeBitmap->StopShowing();
    spectrumBox = spectrum;
    scopeBox = scope;
    const TColor back = Background();
    if (spectrumBox)
        spectrumBox->Canvas()->Brush()->SetColor(back);
    if (spectrumBitmap)
        spectrumBitmap->Canvas()->Brush()->SetColor(back);
    if (scopeBitmap)
        scopeBitmap->Canvas()->Brush()->SetColor(back);
    if (scopeBox)
        scopeBox->Canvas()->Brush()->SetColor(back);
}

void ViewWave::ClearViews()
{
    ClearViews(Form1 && Form1->CheckBox12->Checked());
}

void ViewWave::ClearViews(bool logarithmic)
{
    ClearScopeBitmap();
    DrawScopeGraticule();
    ClearSpectrumBox();
    // The box keeps its brush: the grid is drawn with the pen alone.
    if (spectrumBox) {
        RefreshSpectrumView();
        DrawSpectrumGrid(spectrumBox->Canvas(), logarithmic);
    }
}

void ViewWave::ClearScopeBitmap()
{
    const TSize size = ScopeBoxSize();
    FillCanvasRect(scopeBitmap->Canvas(), Rect(0, 0, size.cx, size.cy), Background());
}

void ViewWave::ClearSpectrumBox()
{
    if (spectrumBox)
        ClearCanvas(spectrumBox->Canvas());
}

void ViewWave::ClearCanvas(TCanvas* canvas)
{
    const TSize size = SpectrumBoxSize();
    FillCanvasRect(canvas, Rect(0, 0, size.cx, size.cy), Background());
}

void ViewWave::ScopeLine(int x1, int y1, int x2, int y2)
{
    CanvasLine(scopeBitmap->Canvas(), x1, y1, x2, y2);
}

void ViewWave::SpectrumBoxLine(int x1, int y1, int x2, int y2)
{
    if (spectrumBox)
        CanvasLine(spectrumBox->Canvas(), x1, y1, x2, y2);
}

void ViewWave::CanvasLine(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void ViewWave::SetScopePen(TColor colour, TPenStyle style)
{
    SetCanvasPen(scopeBitmap->Canvas(), colour, style);
}

void ViewWave::SetCanvasPen(TCanvas* canvas, TColor colour, TPenStyle style)
{
    canvas->Pen()->SetColor(colour);
    canvas->Pen()->SetStyle(style);
}

void ViewWave::FillCanvasRect(TCanvas* canvas, const TRect& rect, TColor colour)
{
    // The fill leaves the canvas's brush as it was: the drawings rely on the
    // background brush they set up themselves.
    const TBrush saved = *canvas->Brush();
    canvas->Brush()->SetColor(colour);
    canvas->FillRect(rect);
    *canvas->Brush() = saved;
}

void ViewWave::DrawSpectrumCaptions()
{
    DrawSpectrumCaptions(MainWindowCaptions());
}

void ViewWave::DrawSpectrumCaptions(const TSpectrumCaptions& captions)
{
    if (!spectrumBox)
        return;
    TCanvas* canvas = spectrumBox->Canvas();
    const int w = spectrumBox->Width();
    const TBrush savedBrush = *canvas->Brush();
    const TColor savedFont = canvas->Font()->Color();
    canvas->Brush()->SetStyle(bsClear);
    auto caption = [canvas](bool shown, int x, int y, TColor colour, const String& text) {
        if (!shown)
            return;
        canvas->Font()->SetColor(colour);
        canvas->TextOut(x, y, text);
    };
    const TColor right = DisplayColors[dcRight];
    caption(captions.showCursorText, w - 65, 8, CursorTextColour, captions.cursorText);
    caption(captions.showLevelA, w - 65, 24, penColour1, captions.levelTextA);
    caption(captions.showThdA, 8, 8, penColour1, captions.thdTextA);
    caption(captions.showLevelB, w - 65, 40, right, captions.levelTextB);
    caption(captions.showThdB, 8, 26, right, captions.thdTextB);
    *canvas->Brush() = savedBrush;
    canvas->Font()->SetColor(savedFont);
}

// --- setters ----------------------------------------------------------------

void ViewWave::SetSpectrumWidth(int w)
{
    double lowHz = 0.0;
    double highHz = 0.0;
    MainWindowSpectrumRange(lowHz, highHz);
    SetSpectrumWidth(w, lowHz, highHz);
}

void ViewWave::SetSpectrumWidth(int w, double lowHz, double highHz)
{
    spectrumWidth = w;
    // A transform of fewer than two points has no bins to spread.
    pixelsPerBin = binCount > 0 ? double(w) / binCount : 0.0;
    const double lower = lowHz < 1.0 ? 1.0 : lowHz;
    const double upper = highHz <= 1.0 ? 2.0 : highHz;
    lowFrequencyReciprocal = 1.0 / lower;
    // Equal bounds span no decade; the axis then has no scale rather than an
    // infinite one.
    const double decades = std::log10(upper * lowFrequencyReciprocal);
    pixelsPerDecade = decades != 0.0 ? w / decades : 0.0;
}

void ViewWave::SetVerticalScale(double unitsPerPixel)
{
    verticalScale = unitsPerPixel == 0.0 ? 1.0 : 1.0 / unitsPerPixel;
}

void ViewWave::SetHorizontalScale(double unitsPerPixel)
{
    horizontalScale = unitsPerPixel == 0.0 ? 1.0 : 1.0 / unitsPerPixel;
}

void ViewWave::SetTriggerA(double deltaPerMille, bool rising)
{
    triggerDeltaA = deltaPerMille * 0.001;
    risingSlopeA = rising;
}

void ViewWave::SetTriggerB(double deltaPerMille, bool rising)
{
    triggerDeltaB = deltaPerMille * 0.001;
    risingSlopeB = rising;
}

namespace {

// Five sub-divisions per division of p pixels; a remainder widens the second
// and the fourth step by one pixel each, so the ticks stay symmetric.
void MinorTicks(std::int32_t p, std::int32_t (&ticks)[4])
{
    const std::int32_t s = p / 5;
    const std::int32_t r = p % 5 != 0 ? 1 : 0;
    ticks[0] = s;
    ticks[1] = 2 * s + r;
    ticks[2] = 3 * s + r;
    ticks[3] = 4 * s + 2 * r;
}

}  // namespace

void ViewWave::SetScopeGrid(int width, int height, int divX, int divY)
{
    divisionsX = divX;
    divisionsY = divY;
    if (divX > 1) {
        // A graticule without rows (divY of 0 or less) keeps its columns.
        pixelsPerDivisionY = divY > 0 ? height / divY : 0;
        pixelsPerDivisionX = width / divX;
    } else {
        pixelsPerDivisionY = 0;
        pixelsPerDivisionX = 0;
    }
    scopeHeight = height;
    scopeWidth = width;
    centreX = (divX / 2) * pixelsPerDivisionX;
    centreY = (divY / 2) * pixelsPerDivisionY;
    MinorTicks(pixelsPerDivisionY, minorTicksY);
    MinorTicks(pixelsPerDivisionX, minorTicksX);
}

// --- value conversions -------------------------------------------------------

extended ConvertToVolts(extended x)
{
    return Form1 ? x * Form1->VoltsPerUnit : x;
}

extended ConvertToPercentFullScale(extended x)
{
    return Form1 ? x * Form1->PercentPerUnit : x;
}
