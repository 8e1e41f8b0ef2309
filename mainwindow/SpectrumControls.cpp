// The spectrum view's handlers in the main window: which drawing a channel
// mode gets, the X-axis modes and the scroll, the cursor under the mouse and
// the drag on the level strip.
#include "mainwindow/Scope.h"

#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Global_var.h"
#include "instruments/WinPhase.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Math.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace {

int Trunc(extended v)
{
    return TruncSat<int>(v);
}

String Fixed(extended v, int decimals)
{
    return FloatToStrF(v, ffFixed, 15, decimals);
}

// The three conditions are tested together so that a caller which gets true may use WSpectrum and
// Setting without testing them again, as ApplySpectrumXAxisMode does with the scroll strip.
bool SpectrumDetached()
{
    return Setting && Setting->CheckBox11->Checked() && WSpectrum;
}

}  // namespace

// --- dispatch ------------------------------------------------------------------

// Every dispatch hands the phase window its block first, then draws the
// octave view in "Octaves", else the line traces ("Lines" checked) or the
// bars, in dB or in the linear unit.
namespace {

// The linear line drawing also serves the two-channel modes, so a single channel passes its engine
// twice with sign 0. The other three drawings take the engine alone.
void DrawSingleSpectrum(ViewWave& renderer, bool lines, bool db, Fft* engine)
{
    if (lines && db)
        renderer.DrawSpectrumLinesDb(engine);
    else if (lines)
        renderer.DrawSpectrumLinesLinear(engine, engine, 0);
    else if (db)
        renderer.DrawSpectrumBarsDb(engine);
    else
        renderer.DrawSpectrumBarsLinear(engine);
}

}  // namespace

void TForm1::DrawOctaveView(Fft* e1, Fft* e2, TColor colour1, TColor colour2)
{
    // Without the settings window there are no band tables: the renderer gets null limits together
    // with a band count of 0, so the count must be looked at before the pointers.
    if (!Setting) {
        Renderer->DrawOctaveBands(e1, e2, nullptr, nullptr, 0, 0, colour1, colour2);
        return;
    }
    Renderer->DrawOctaveBands(e1, e2, Setting->BandLower.data(), Setting->BandUpper.data(), Setting->BandCount,
                              Setting->FirstBand, colour1, colour2);
}

void TForm1::DrawSpectrumA()
{
    // A repaint shows a block the phase window has already been given, so SpectrumRepaintOnly
    // keeps it from being processed twice. This step stands before the Renderer test because the
    // phase window needs its block even when there is no renderer.
    if (!SpectrumRepaintOnly && WPhase && Setting && Setting->CheckBox14->Checked())
        WPhase->ProcessBlock(EngineA, EngineA, 0);
    if (!Renderer)
        return;
    if (XAxisMode == 7)
        DrawOctaveView(EngineA, EngineB, ChannelColourA, TColor(0));
    else
        DrawSingleSpectrum(*Renderer, CheckBox3->Checked(), CheckBox7->Checked(), EngineA);
}

void TForm1::DrawSpectrumB()
{
    if (!SpectrumRepaintOnly && TWPhase::Shown())
        WPhase->ProcessBlock(EngineB, EngineB, 0);
    if (!Renderer)
        return;
    if (XAxisMode == 7)
        DrawOctaveView(EngineB, EngineB, ChannelColourB, TColor(0));
    else
        DrawSingleSpectrum(*Renderer, CheckBox3->Checked(), CheckBox7->Checked(), EngineB);
}

// The order of the tests picks the drawing. Octaves win over everything, linear lines use one
// drawing for all remaining axis modes, and only dB lines differ between the fit-to-screen axis
// (mode 1) and the zoomed ones. Bars are reached only with CheckBox3 unchecked, which mode 1 does
// not allow because ApplySpectrumXAxisMode checks and locks that box.
void TForm1::DrawSpectrumAB()
{
    if (!SpectrumRepaintOnly && TWPhase::Shown())
        WPhase->ProcessBlock(EngineA, EngineB, 0);
    if (!Renderer)
        return;
    const bool lines = CheckBox3->Checked();
    const bool db = CheckBox7->Checked();
    if (XAxisMode == 7)
        DrawOctaveView(EngineA, EngineB, ChannelColourA, ChannelColourB);
    else if (lines && !db)
        Renderer->DrawSpectrumLinesLinear(EngineA, EngineB, 0);
    else if (lines && XAxisMode == 1)
        Renderer->DrawSpectrumLinesDbAB(EngineA, EngineB);
    else if (lines)
        Renderer->DrawSpectrumLinesDbABZoomed(EngineA, EngineB);
    else if (db)
        Renderer->DrawSpectrumBarsDbAB(EngineA, EngineB);
    else
        Renderer->DrawSpectrumBarsLinearAB(EngineA, EngineB);
}

// Draws the transfer modes. Both engines are passed in the same order whichever way the ratio
// runs; the sign alone carries the direction, +1 for A/B (mode 3) and -1 for B/A (mode 4).
// Swapping the engines as well would turn the result round twice.
void TForm1::DrawSpectrumPair(int sign)
{
    if (!SpectrumRepaintOnly && TWPhase::Shown())
        WPhase->ProcessBlock(EngineA, EngineB, sign);
    if (!Renderer)
        return;
    const bool lines = CheckBox3->Checked();
    const bool db = CheckBox7->Checked();
    if (XAxisMode == 7)
        DrawOctaveView(EngineA, EngineB, DisplayColors[dcTransfer], ChannelColourB);
    else if (lines && !db)
        Renderer->DrawSpectrumLinesLinear(EngineA, EngineB, sign);
    else if (lines && XAxisMode == 1)
        Renderer->DrawTransferLinesDb(EngineA, EngineB, sign);
    else if (lines)
        Renderer->DrawTransferLinesDbZoomed(EngineA, EngineB, sign);
    else if (db)
        Renderer->DrawTransferBarsDb(EngineA, EngineB, sign);
    else
        Renderer->DrawTransferBarsLinear(EngineA, EngineB, sign);
}

void TForm1::RedrawSpectrum()
{
    if (!Renderer)
        return;
    Renderer->AttachPaintBoxes();
    if (W3D->Checked()) {
        // A repaint never adds a layer to the waterfall.
        if (Renderer->spectrumBox) {
            Renderer->spectrumBox->ShowOwnPicture();
            Renderer->spectrumBox->Canvas()->Draw(0, 0, Renderer->spectrumBitmap.get());
        }
        return;
    }
    // Tested after the waterfall branch, because that one only copies a finished bitmap and needs
    // neither a valid mode nor the FFT.
    if (ChannelMode < 0 || ChannelMode > 10 || !FftEnabled)
        return;
    // Mode 10 (B cross A) is read from engine B, as FillCapturedSpectrum does. Modes 0 and 6 to 9,
    // among them the sum, the differences and A cross B, have their result in engine A and take
    // the default.
    switch (ChannelMode) {
    case 1:
    case 10:
        DrawSpectrumB();
        break;
    case 2:
    case 5:
        DrawSpectrumAB();
        break;
    case 3:
        DrawSpectrumPair(+1);
        break;
    case 4:
        DrawSpectrumPair(-1);
        break;
    default:
        DrawSpectrumA();
        break;
    }
}

void TForm1::CheckBox3Click(TObject* /*Sender*/)
{
    const bool lines = CheckBox3->Checked();
    if (WSpectrum)
        WSpectrum->CheckBox3->SetChecked(lines);
    if (Setting)
        Setting->CheckBox7->SetChecked(CheckBox7->Checked());
    // Peak hold and the waterfall exist only for line traces.
    Peak->SetEnabled(lines);
    W3D->SetEnabled(lines);
    if (Setting) {
        Setting->CheckBox2->SetEnabled(lines);
        Setting->W3D->SetEnabled(lines);
    }
    // While the waterfall is on, the line traces it depends on are checked and the box is locked,
    // so the user cannot switch to bars underneath it.
    if (W3D->Checked()) {
        CheckBox3->SetChecked(true);
        CheckBox3->SetEnabled(false);
    }
}

// --- X-axis modes --------------------------------------------------------------

void TForm1::XaxisClick(TObject* Sender)
{
    // Must run before the settings list is updated, since it is what sets XAxisMode. The mode is
    // the list index plus one, hence the minus one below.
    ApplySpectrumXAxisMode(Sender);
    if (Setting)
        Setting->Xaxis->SetItemIndex(XAxisMode - 1);
}

// Applies the chosen axis mode to the state, the controls and the other windows. The order
// matters: buffer size and mode come first, then zoom and point count, then the bin-to-column
// ratios derived from them, and only then the scroll range, the axis labels and the copies in the
// detached and phase windows, which read all of these.
void TForm1::ApplySpectrumXAxisMode(TObject* /*Sender*/)
{
    ForgetSpectrumCursor();
    // A missing settings window or a text that is not a number falls back to 4096 points.
    BufferPoints = StrToIntDef(Setting ? Setting->ComboBox3->Text() : String(), 4096);
    // Both ratios start from 1 so that the first LimitSpectrumScroll below does not use the ratio
    // of the previous mode.
    BinsPerColumn = ColumnsPerBin = 1;
    if (Setting) {
        Setting->Button13->SetVisible(true);
        Setting->CheckBox13->SetVisible(true);
    }
    Peak->SetEnabled(true);
    XAxisMode = Xaxis->ItemIndex() + 1;

    const bool zoomed = XAxisMode >= 2 && XAxisMode <= 6;
    const bool fit = XAxisMode == 1;
    const bool octaves = XAxisMode == 7;

    // Modes 2 to 6 double the zoom and halve the points shown at every step: mode 2 gives zoom 1
    // and 1024 points, mode 4 gives 4 and 256, mode 6 gives 16 and 64.
    if (zoomed) {
        PixY->SetItemIndex(0);
        PixY->SetEnabled(false);
        XAxisZoom = 1 << (XAxisMode - 2);
        XAxisPoints = 1024 >> (XAxisMode - 2);
    } else {
        if (fit || octaves)
            PixY->SetEnabled(true);
        // Zoom 0 marks a mode without scrolling: LimitSpectrumScroll returns at once when it sees
        // it.
        XAxisZoom = 0;
        XAxisPoints = BufferPoints;
    }

    PanelSpectrumBottom->SetVisible(zoomed);
    Panel5->SetHeight(PanelSpectrumBIS->Height() + (zoomed ? PanelSpectrumBottom->Height() : 0));
    if (zoomed)
        LimitSpectrumScroll();  // while ColumnsPerBin is still 1
    else
        TrackBar15->SetPosition(0);

    if (SpectrumDetached())
        WSpectrum->ShowScrollStrip(zoomed);

    // CheckBox12 selects the logarithmic frequency axis. The user can choose it only in
    // fit-to-screen; octaves force it on further down, and the cursor code looks for that check
    // before it reads a band.
    CheckBox12->SetEnabled(fit);
    if (Setting)
        Setting->CheckBox12->SetVisible(fit);
    if (WSpectrum)
        WSpectrum->CheckBox1->SetEnabled(fit);
    if (octaves) {
        CheckBox12->SetChecked(true);
        if (Setting)
            Setting->CheckBox12->SetChecked(true);
    }

    // Fit-to-screen is drawn with lines only, so the box is locked here and checked just below.
    CheckBox3->SetEnabled(!fit);
    if (Setting)
        Setting->CheckBox3->SetEnabled(!fit);
    if (WSpectrum)
        WSpectrum->CheckBox3->SetEnabled(!fit);
    if (fit)
        CheckBox3->SetChecked(true);

    // The octave view is in dB only: the unit box is checked in both windows before it is locked.
    if (octaves) {
        CheckBox7->SetChecked(true);
        if (WSpectrum)
            WSpectrum->CheckBox2->SetChecked(true);
    }
    CheckBox7->SetEnabled(!octaves);
    if (Setting)
        Setting->CheckBox7->SetEnabled(!octaves);
    if (WSpectrum)
        WSpectrum->CheckBox2->SetEnabled(!octaves);
    OctavesList->SetEnabled(octaves);
    if (octaves) {
        Peak->SetEnabled(false);
        if (Setting)
            Setting->CheckBox2->SetEnabled(false);
    }

    SpectrumPoints = BufferPoints;
    // The half spectrum is spread over 512 columns, and at most one of the two ratios exceeds 1.
    // With 4096 points, half is 2048 and a column holds 4 bins; with 256 points, half is 128 and a
    // bin takes 4 columns; with 1024 points both are 1.
    const int half = XAxisPoints / 2;
    // A points count below 2 leaves no bins to spread: one column per bin.
    BinsPerColumn = half > 512 ? half / 512 : 1;
    ColumnsPerBin = half > 0 && half < 512 ? 512 / half : 1;

    BuildSpectrumWindows();

    // The limit is worked out again now that ColumnsPerBin is final. With 4096 points, a width of
    // 512 and 4 columns per bin, the end moves from 2048 - 512 = 1536 to 2048 - 128 = 1920.
    LimitSpectrumScroll();
    DrawFrequencyAxis();
    // The detached window has its own scroll bar. The range is copied before the position, so that
    // the position meets the limits it belongs to.
    if (SpectrumDetached()) {
        WSpectrum->TrackBar15->SetMax(TrackBar15->Max());
        WSpectrum->TrackBar15->SetMin(TrackBar15->Min());
        WSpectrum->TrackBar15->SetPosition(TrackBar15->Position());
    }
    if (WPhase)
        WPhase->ApplyXAxisMode(zoomed, fit, TrackBar15->Position());
    ResizeScopeView();
    // The steps above may have unlocked the lines box; the click handler checks and locks it again
    // for the waterfall.
    if (W3D->Checked()) {
        CheckBox3Click(this);
        W3DClick(this);
    }
}

void TForm1::TrackBar15Change(TObject* /*Sender*/)
{
    if (!Renderer)
        return;
    // The position is the first bin shown at the left edge. After a scroll the old cursor would
    // point at another frequency, so it is dropped and the axis is labelled anew.
    Renderer->SetSpectrumScroll(TrackBar15->Position());
    ForgetSpectrumCursor();
    DrawFrequencyAxis();
}

// Sets the scroll end so that the last bin can just reach the right edge: the number of bins minus
// those that fit into the view. It depends on BufferPoints, SpectrumWidth and ColumnsPerBin, so it
// has to run again after a change to one of them.
void TForm1::LimitSpectrumScroll()
{
    if (XAxisZoom <= 0)
        return;
    const int max = BufferPoints / 2 - SpectrumWidth / std::max(ColumnsPerBin, 1);
    // When the bins do not fill the view the bar stays at its start: the
    // drawings read silence past the last bin.
    const int limit = std::max(max, 0);
    // The position is pulled back before the maximum is lowered, so it never lies beyond the new
    // end.
    if (TrackBar15->Position() > limit)
        TrackBar15->SetPosition(limit);
    TrackBar15->SetMax(limit);
    if (WPhase)
        WPhase->UpdateScrollRange();
}

void TForm1::UpdateSpectrumScroll()
{
    LimitSpectrumScroll();
}

// Resets the level scale. In the transfer modes only the offset between the channels goes back to
// 0; the others return to the nominal full scale with the top one dB step up. Clearing CheckBox13
// makes the next drag on the level strip move the scale again instead of the 0 dB reference.
void TForm1::Button10Click()
{
    if (Renderer)
        Renderer->transferOffset = 0;
    if (ChannelMode == 3 || ChannelMode == 4)
        return;
    // Comes before the renderer is updated, and the steps after it hand on the scale and the top
    // in turn; the strip is drawn last, from the finished values.
    SetFullScale(FullScaleRange, 0);
    if (Renderer) {
        Renderer->SetDbPixelScale(double(DbPixelScale));
        Renderer->SetPeakHold(Peak->Checked());
    }
    DbTop = DbStep;
    ApplySpectrumDbScale();
    if (Setting)
        Setting->CheckBox13->SetChecked(false);
    DrawSpectrumScale();
}

void TForm1::Panel2Resize(TObject* /*Sender*/)
{
    if (StartingUp || Floating || !Renderer)
        return;
    // The views changed size: the D/A reconstruction rebuilds its tables.
    if (DAchB->Checked())
        Renderer->InvalidateDaB();
    if (DAchA->Checked())
        Renderer->InvalidateDaA();
    CountDbDivisions();
    ForgetSpectrumCursor();
    // The new width has to be stored before the axis, the scroll limit and the repaint below,
    // which work from SpectrumWidth and not from the box.
    SpectrumWidth = SpectrumBox->Width();
    if (W3D->Checked()) {
        SpectrumClearPending = true;
        // The waterfall draws narrower than the box: its width comes back
        // from the renderer.
        Renderer->ResizeSpectrumBitmaps();
        SpectrumWidth = Renderer->spectrumWidth;
    } else {
        Renderer->SetSpectrumWidth(SpectrumWidth);
    }
    Renderer->SetDbDivisionCount(DbDivisions);
    DrawFrequencyAxis();
    LimitSpectrumScroll();
    DrawSpectrumScale();
    // At most one of these two calls draws: the first returns while a capture thread exists, the
    // second when there is none.
    RepaintStoppedSpectrum();
    RepaintRunningSpectrum();
}

// --- cursor --------------------------------------------------------------------

void TForm1::Panel2MouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y)
{
    if (!CaptureThread || !EngineA || X < 0 || X > SpectrumWidth || Y < 0 || Y > SpectrumBox->Height())
        return;
    // In modes 1 and 7 the whole range is spread over the width, so the column is mapped through
    // the axis; in the others it is a bin count from the scroll position.
    if (XAxisMode == 1 || XAxisMode == 7)
        SpectrumCursorFitScreen(Shift, X, Y);
    else
        SpectrumCursorZoomed(Shift, X, Y);
}

void TForm1::Panel2MouseDown(TObject* Sender, TMouseButton /*Button*/, TShiftState Shift, int X, int Y)
{
    // A press is treated as a move, so the readout appears at once and not only when the mouse is
    // moved.
    Panel2MouseMove(Sender, Shift, X, Y);
}

// Moves the cursor; only while the left button is held is it shown with
// its readout label, and only then does the caller fill the readout.
bool TForm1::MoveSpectrumCursor(TShiftState Shift, int X, int Y)
{
    if (Renderer)
        Renderer->SetSpectrumCursor(X, Y);
    if (!Shift.Contains(TShiftState::ssLeft)) {
        if (Renderer)
            Renderer->SetSpectrumCursorShown(false);
        SpectrumCursorLabel->SetVisible(false);
        return false;
    }
    SpectrumCursorLabel->SetColor(DisplayColors[dcBackground]);
    // The label stands on the spectrum's background: its text takes the
    // colour that reads on it.
    SpectrumCursorLabel->SetFontColor(ContrastingTextColor(DisplayColors[dcBackground]));
    SpectrumCursorLabel->SetVisible(true);
    return true;
}

void TForm1::Panel2MouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    // The readout belongs to the held button: a release without a move
    // takes it away as a move without the button does.
    if (Button != mbLeft)
        return;
    if (Renderer)
        Renderer->SetSpectrumCursorShown(false);
    if (SpectrumCursorLabel)
        SpectrumCursorLabel->SetVisible(false);
}

void TForm1::DrawIdleSpectrum()
{
    if (CaptureThread || !Renderer || Floating || !SpectrumBox)
        return;
    Renderer->AttachPaintBoxes();
    TCanvas* canvas = SpectrumBox->Canvas();
    canvas->Brush()->SetColor(DisplayColors[dcBackground]);
    canvas->FillRect(Rect(0, 0, SpectrumBox->Width(), SpectrumBox->Height()));
    // The logarithmic grid is asked for only up to mode 1; the zoomed modes and octaves get the
    // other one even when CheckBox12 is checked.
    Renderer->DrawSpectrumGridOnBox(CheckBox12->Checked() && XAxisMode <= 1);
}

void TForm1::RepaintStoppedSpectrum()
{
    if (CaptureThread)
        return;
    // With a picture from an earlier capture the last block is drawn again; otherwise only the
    // background and the grid are shown.
    if (SpectrumHasPicture)
        RedrawSpectrum();
    else
        DrawIdleSpectrum();
}

void TForm1::RepaintRunningSpectrum()
{
    // Before the first block of a capture the engines hold nothing to draw.
    if (!CaptureThread || !SpectrumHasPicture || CaptureThread->BlocksHandled() == 0)
        return;
    // Set only around this call: the drawing functions then leave out the phase window, which has
    // already had this block.
    SpectrumRepaintOnly = true;
    RedrawSpectrum();
    SpectrumRepaintOnly = false;
}

void TForm1::ForgetSpectrumCursor()
{
    if (Renderer)
        Renderer->ForgetSpectrumCursor();
    if (SpectrumCursorLabel)
        SpectrumCursorLabel->SetVisible(false);
    CursorText = "";
}

void TForm1::SpectrumCursorZoomed(TShiftState Shift, int X, int Y)
{
    if (!MoveSpectrumCursor(Shift, X, Y))
        return;
    try {
        // Columns are turned into bins and the scroll position added. With 4 columns per bin and
        // the bar at 10, column 100 is bin 100 / 4 + 10 = 35.
        const int bin = Trunc(extended(X) * BinsPerColumn / std::max(ColumnsPerBin, 1)) + TrackBar15->Position();
        SpectrumCursorBin = bin;
        // The view can be wider than the bins left to show. The return comes before the frequency
        // is updated, so CursorFrequency keeps its last value.
        if (bin > BufferPoints / 2) {
            CursorText = "Out of Range";
            SpectrumCursorLabel->SetCaption(CursorText);
            return;
        }
        if (Renderer)
            Renderer->SetSpectrumCursorShown(true);
        CursorFrequency = double(EngineA->SampleRate * EngineA->InverseFftSize * bin);
        // The width in Hz of one column, used as the upper end of the readout when a column holds
        // several bins: 4 bins at 48000 Hz and 4096 points give 4 * 48000 / 4096 = 46.875 Hz.
        CursorSpan = BufferPoints > 0 ? double(BinsPerColumn) * SamplingRate / BufferPoints : 0.0;
        String text = BinsPerColumn < 2
                          ? Fixed(CursorFrequency, 2) + " Hz"
                          : Fixed(CursorFrequency, 2) + ".." + Fixed(CursorFrequency + CursorSpan, 2) + " Hz";
        CursorText = text;
        if (Renderer)
            Renderer->SetCursorUnit(text, CursorFrequency);
    } catch (const std::exception&) {
        CursorText = "err1";
    }
}

void TForm1::SpectrumCursorFitScreen(TShiftState Shift, int X, int Y)
{
    if (!MoveSpectrumCursor(Shift, X, Y))
        return;
    try {
        // Here the field holds the pixel column, whereas SpectrumCursorZoomed stores a real bin in
        // it. Code that reads it must know the axis mode.
        SpectrumCursorBin = X;
        if (Renderer)
            Renderer->SetSpectrumCursorShown(true);
        if (CheckBox12->Checked() && XAxisMode == 7) {
            const int n = Setting ? Setting->BandCount : 0;
            if (n > 0) {
                // The bands share the width equally, rounded down, and the remainder goes to the
                // last one. With 10 bands on 605 pixels a band is 60 wide: column 130 is band 2,
                // and column 605 would be band 10 but is capped at 9. The minimum of 1 prevents a
                // division by zero when there are more bands than pixels.
                const int width = std::max(SpectrumWidth / n, 1);
                const int k = std::min(X / width, n - 1);
                const int band = Setting->FirstBand + k;
                // BandCentre has a fixed size, so an index outside the table reads as 0 Hz.
                CursorFrequency =
                    band >= 0 && band < TSetting::BandTableSize ? Setting->BandCentre[band] : 0.0;
            }
        } else if (CheckBox12->Checked()) {
            CursorFrequency = double(EngineA->SampleRate * EngineA->InverseFftSize * SpectrumBinAtX(X));
        } else {
            CursorFrequency = double(FrequencyAtX(X));
        }
        CursorText = Fixed(CursorFrequency, 2) + " Hz";
        if (Renderer)
            Renderer->SetCursorUnit(CursorText, CursorFrequency);
    } catch (const std::exception&) {
        CursorText = "err1";
    }
}

// Finds the transform bin drawn at column x by a binary search over the same column mapping the
// trace uses. Returns -1 when there is no engine, renderer or sample rate, and when x lies left of
// bin 0.
std::int32_t TForm1::SpectrumBinAtX(std::int32_t x)
{
    if (!EngineA || !Renderer || EngineA->SampleRate <= 0)
        return -1;
    // Capped at the last bin of the transform.
    const int last =
        std::min(Trunc(extended(SpectrumHighHz) * EngineA->FftSize / EngineA->SampleRate), EngineA->HalfSize);
    if (last < 0)
        return -1;
    // The drawing's own map (ViewWave::FitScreenX) from the axis as it is
    // now, not the last trace's points: after a resize or a restart the next
    // block may be seconds away (65536 points), and the labels, the cursor
    // and the readouts must not wait for it.
    const double step = double(EngineA->SampleRate * EngineA->InverseFftSize);
    const bool logX = CheckBox12->Checked();
    // A logarithm needs positive limits, so a low end below 1 Hz counts as 1 Hz and a high end of
    // 1 Hz or less as 2 Hz. An empty range gives a scale of 0 instead of a division by zero.
    const double logLow = SpectrumLowHz < 1.0 ? 1.0 : SpectrumLowHz;
    const double logHigh = SpectrumHighHz <= 1.0 ? 2.0 : SpectrumHighHz;
    const double decades = std::log10(logHigh / logLow);
    const double pixelsPerDecade = decades != 0.0 ? SpectrumWidth / decades : 0.0;
    const double span = SpectrumHighHz - SpectrumLowHz;
    const double pixelsPerHz = span != 0.0 ? SpectrumWidth / span : 0.0;
    // From 20 to 20000 Hz on 600 pixels there are 3 decades of 200 pixels each, so 200 Hz falls on
    // column 200.
    auto column = [&](int i) {
        const double f = step * i;
        if (!logX)
            return Trunc((f - SpectrumLowHz) * pixelsPerHz);
        if (f > 0.0)
            return Trunc(std::log10(f / logLow) * pixelsPerDecade);
        // Bin 0 has no logarithm. With a low end above 0 it is placed well left of the view,
        // otherwise on the left edge, so the columns still rise with the bins as the search
        // requires.
        return SpectrumLowHz > 0.0 ? -400 : 0;
    };
    // The last bin at or left of the column: the columns rise with the bins.
    if (column(0) > x)
        return -1;
    int lo = 0, hi = last;
    while (lo < hi) {
        // Throughout the loop column(lo) is at or left of x. The middle is rounded up because lo =
        // mid has to make progress: with lo 3 and hi 4, rounding down would give 3 again and never
        // end.
        const int mid = lo + (hi - lo + 1) / 2;
        if (column(mid) <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A column between two points reads the nearer one, as the drawing's
    // cursor point does; a column holding points reads its own.
    if (column(lo) < x && lo < last && NearerToNext(x, column(lo), column(lo + 1)))
        return lo + 1;
    return lo;
}

// --- drag on the level strip ----------------------------------------------------

void TForm1::Panel5MouseMove(TObject* /*Sender*/, TShiftState Shift, int /*X*/, int Y)
{
    // Without a drag only the height is remembered, so the next one starts from where the mouse is
    // and does not jump. Peak hold blocks the drag in the same way.
    if (!Shift.Contains(TShiftState::ssLeft) || !Renderer || Renderer->IsPeakHold()) {
        ScaleDragLastY = Y;
        return;
    }
    if (W3D->Checked())
        SpectrumClearPending = true;
    const int dy = std::abs(ScaleDragLastY - Y);
    const bool up = Y < ScaleDragLastY;
    const bool down = Y > ScaleDragLastY;

    if (Setting && Setting->CheckBox13->Checked()) {
        // DbPixelScale is in pixels per dB, so g is the amplitude ratio of one pixel and c the
        // change of the reference for dy pixels. As g is above 1, c is negative: dragging up
        // lowers the reference. At 2 pixels per dB g is about 1.059, and 10 pixels take off about
        // 56 % of the reference.
        const extended g = std::pow(10.0L, 1.0L / (20.0L * DbPixelScale));
        extended c = dy * ZeroDbReference * (1 - g) / g;
        // At least one unit is moved, otherwise a small reference would hardly react to the drag.
        if (-c < 1)
            c = -1;
        // A transfer trace is a ratio and has no 0 dB reference to move, so the drag shifts its
        // offset in dB. This branch returns early and therefore has to store the height itself.
        if (ChannelMode == 3 || ChannelMode == 4) {
            const double change = double(dy / DbPixelScale);
            if (up)
                Renderer->transferOffset += change;
            else if (down)
                Renderer->transferOffset -= change;
            ScaleDragLastY = Y;
            return;
        }
        if (up)
            ZeroDbReference += c;
        else if (down)
            ZeroDbReference -= c;
        // The lower limit keeps the reference positive, which a dB scale needs.
        ZeroDbReference = std::clamp(ZeroDbReference, 1.0L, 2 * FullScaleRange);
        SetFullScale(ZeroDbReference, 0);
        CountDbDivisions();
        Renderer->SetDbDivisionCount(DbDivisions);
        ApplySpectrumDbScale();
        Renderer->SetPeakHold(Peak->Checked());
    } else if (CheckBox7->Checked()) {
        // Pixels become dB: 30 pixels at 3 pixels per dB are 10 dB. Dragging up lowers the value
        // at the top, so the picture follows the mouse.
        const double change = double(dy / DbPixelScale);
        if (up)
            DbTop -= change;
        else if (down)
            DbTop += change;
        DbTop = std::clamp(DbTop, DbTopMinimum, 400.0);
        Renderer->SetDbTop(DbTop);
        if (Floating && WSpectrum) {
            WSpectrum->UpDown2->SetPosition(Trunc(DbTop));
            WSpectrum->Label3->SetCaption(IntToStr(WSpectrum->UpDown2->Position()));
        }
    } else {
        const bool volts = SpectrumInVolts();
        // A reference, so that the steps below change the member itself, whichever unit is shown.
        extended& offset = volts ? VoltOffset : PercentOffset;
        const extended pixels = volts ? VoltPixelScale : PercentPixelScale;
        const extended range = volts ? VoltRange : 100.0L;
        // A pixel scale of 0 gives no movement instead of a division by zero. The offset is then
        // held within plus or minus the full range of its unit.
        const extended change = pixels != 0 ? dy / pixels : 0;
        if (up)
            offset = std::min(offset + change, range);
        else if (down)
            offset = std::max(offset - change, -range);
        if (volts)
            Renderer->SetVoltOffset(double(offset));
        else
            Renderer->SetPercentOffset(double(offset));
        if (Floating && WSpectrum) {
            WSpectrum->UpDown2->SetPosition(Trunc(offset));
            WSpectrum->Label3->SetCaption(IntToStr(WSpectrum->UpDown2->Position()));
        }
    }
    DrawSpectrumScale();
    // dy is the distance since the last event, not since the press, so the height has to be stored
    // after every move or the same distance would be applied again.
    ScaleDragLastY = Y;
}
