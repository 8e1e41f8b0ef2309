/*
 * Shows the spectrum in a detached window and fits its vertical scale to the measured levels. A
 * resize stores the new width in the main window, recounts the divisions and redraws axis, scale
 * and trace. Autoscaling picks an engine and a first bin from the channel mode and low frequency
 * edge, then searches for the lowest and highest level in decibels or linear units. The result
 * goes into the main window's scale and offset, the renderer and the up-downs, and TrackBar2Change
 * is called last to apply it. Scale and offset live in the main window, while AutoscaleBusy
 * belongs to this one.
 */
#include "mainwindow/WinSpectrum.h"

#include <algorithm>
#include <cmath>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "settings/DisplayColors.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "vcl/Math.h"

TWSpectrum* WSpectrum = nullptr;

namespace {

// The averaged magnitude of a bin as the level readers see it.
extended Linear(const Fft* e, std::int32_t bin) { return e->AveragedMagnitude(bin) * e->WindowGain; }

// Both engines are read through this one function, so a difference A - B never mixes decibels with
// linear values.
extended Level(const Fft* e, std::int32_t bin, bool decibel) { return decibel ? e->LevelDb(bin) : Linear(e, bin); }

// The bins of a transfer statistic: start .. N/2 - 1 of engine A's size,
// within both engines' spectra.
std::int32_t TransferEnd(const Fft* a, const Fft* b) { return std::min(a->FftSize / 2, b->HalfSize + 1); }

}  // namespace

TWSpectrum::TWSpectrum(TComponent* owner) : TWSpectrumLayout(owner)
{
    AutoscaleBusy = false;
    Panel2->SetColor(DisplayColors[dcBackground]);
    Panel7->SetColor(DisplayColors[dcBackground]);
}

TForm1* TWSpectrum::Main() const { return Form1 ? Form1 : dynamic_cast<TForm1*>(Owner()); }

void TWSpectrum::FormCreate(TObject* /*Sender*/)
{
    TForm1* m = Main();
    if (!m)
        return;
    // UpDown1 carries ten times the pixels per decibel, the same unit as the main window's
    // TrackBar2. UpDown2 carries the offset itself.
    UpDown1->SetMin(m->DbZoomMin);
    UpDown1->SetMax(m->DbZoomMax);
    // The same span the offset has everywhere else: the floor up to 400 dB.
    UpDown2->SetMin(TruncSat<int>(m->DbTopMinimum));
    UpDown2->SetMax(400);
    UpDown2->SetPosition(TruncSat<int>(m->DbTop));
}

void TWSpectrum::FormResize(TObject* /*Sender*/)
{
    // Only while the spectrum is drawn here.
    TForm1* m = Form1;
    // While the spectrum is drawn in another box, this window's size must not reach the main
    // window's fields.
    if (!m || m->SpectrumBox != Panel2)
        return;
    ViewWave* view = m->Renderer;
    if (view) {
        if (m->DAchB->Checked())
            view->InvalidateDaB();
        if (m->DAchA->Checked())
            view->InvalidateDaA();
    }
    m->SpectrumWidth = Panel2->Width();
    if (m->W3D->Checked()) {
        m->SpectrumClearPending = true;
        if (view) {
            view->ResizeSpectrumBitmaps();
            // The width is read back because the renderer decides the bitmap size, which need not
            // equal the panel width.
            m->SpectrumWidth = view->GetSpectrumWidth();
        }
    } else if (view) {
        view->SetSpectrumWidth(m->SpectrumWidth);
    }
    // CountDbDivisions comes first, since the renderer is then handed the DbDivisions field.
    m->CountDbDivisions();
    if (view)
        view->SetDbDivisionCount(m->DbDivisions);
    m->DrawFrequencyAxis();
    if (view)
        view->SetSpectrumWidth(m->SpectrumWidth);
    m->LimitSpectrumScroll();
    m->DrawSpectrumScale();
    m->RepaintRunningSpectrum();
}

// The picture's box is laid out after the window: its own resize is where
// the spectrum learns its width.
void TWSpectrum::Panel7Resize(TObject* Sender) { FormResize(Sender); }

void TWSpectrum::Panel2Paint(TObject* /*Sender*/)
{
    // Redrawn from here only when no capture thread exists.
    if (Form1 && !Form1->CaptureThread)
        Form1->RedrawSpectrum();
}

void TWSpectrum::PaintBox1Paint(TObject* /*Sender*/)
{
    if (Form1)
        Form1->DrawSpectrumScale();
}

void TWSpectrum::PaintBox2Paint(TObject* /*Sender*/)
{
    if (Form1)
        Form1->DrawFrequencyAxis();
}

void TWSpectrum::Panel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Form1)
        Form1->Panel2MouseDown(Sender, Button, Shift, X, Y);
}

void TWSpectrum::Panel2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    if (Form1)
        Form1->Panel2MouseMove(Sender, Shift, X, Y);
}

void TWSpectrum::Panel5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    if (Form1)
        Form1->Panel5MouseMove(Sender, Shift, X, Y);
}

void TWSpectrum::TrackBar15Change(TObject* /*Sender*/)
{
    if (Form1)
        Form1->TrackBar15->SetPosition(TrackBar15->Position());
}

void TWSpectrum::CheckBox1Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->CheckBox12->SetChecked(CheckBox1->Checked());
}

void TWSpectrum::CheckBox2Click(TObject* /*Sender*/)
{
    if (!Form1)
        return;
    // The main window's box is updated before the scale is drawn, so the scale is drawn with the
    // new setting in place.
    Form1->CheckBox7->SetChecked(CheckBox2->Checked());
    Form1->DrawSpectrumScale();
}

void TWSpectrum::CheckBox3Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->CheckBox3->SetChecked(CheckBox3->Checked());
}

void TWSpectrum::ComboBox1Change(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    Setting->ComboBox8->SetItemIndex(ComboBox1->ItemIndex());
    Setting->ComboBox8Change(Setting->ComboBox8);
}

void TWSpectrum::InputChange(TObject* /*Sender*/) { detached::ForwardInput(Input); }

void TWSpectrum::UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    if (Form1)
        Form1->TrackBar2->SetPosition(UpDown1->Position());
    Label2->SetCaption(IntToStr(UpDown1->Position()));
}

void TWSpectrum::UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    TForm1* m = Form1;
    if (!m)
        return;
    // One position has three meanings: decibels when CheckBox2 is ticked, otherwise volts or
    // percent as SpectrumInVolts decides.
    const int p = UpDown2->Position();
    if (CheckBox2->Checked()) {
        m->DbTop = std::clamp(double(p), m->DbTopMinimum, 400.0);
        if (m->Renderer)
            m->Renderer->SetDbTop(m->DbTop);
    } else if (m->SpectrumInVolts()) {
        // The absolute value keeps the lower bound of the clamp below the upper one even for a
        // negative range. With a range of 5, a position of 8 gives an offset of 5.
        const extended range = std::fabs(m->VoltRange);
        m->VoltOffset = std::clamp(extended(p), -range, range);
        if (m->Renderer)
            m->Renderer->SetVoltOffset(double(m->VoltOffset));
    } else {
        const extended range = std::fabs(m->PercentRange);
        m->PercentOffset = std::clamp(extended(p), -range, range);
        if (m->Renderer)
            m->Renderer->SetPercentOffset(double(m->PercentOffset));
    }
    m->DrawSpectrumScale();
    Label3->SetCaption(IntToStr(p));
}

void TWSpectrum::SpeedButton1Click(TObject* /*Sender*/)
{
    // Set before the call; AutoscaleSpectrum clears it on its early exit as well as at its end.
    AutoscaleBusy = true;
    AutoscaleSpectrum();
}

void TWSpectrum::AutoscaleSpectrum1Click(TObject* Sender) { SpeedButton1Click(Sender); }

void TWSpectrum::SpeedButton2Click(TObject* /*Sender*/)
{
    TForm1* m = Form1;
    if (!m)
        return;
    // Both saved values are put back before TrackBar2Change runs. The bar holds tenths, so a saved
    // scale of 2.5 pixels per decibel sets it to 25.
    m->DbPixelScale = m->SavedDbPixelScale;
    m->DbTop = m->SavedDbTop;
    m->TrackBar2->SetPosition(TruncSat<int>(m->DbPixelScale * 10));
    m->TrackBar2Change(m->TrackBar2);
}

void TWSpectrum::SpeedButton3Click(TObject* /*Sender*/)
{
    if (Setting)
        detached::OpenSettingsPage(Setting->TabSheet7, SpeedButton3);
}

void TWSpectrum::Button1Click(TObject* Sender) { SpeedButton3Click(Sender); }

void TWSpectrum::StayOnTop1Click(TObject* /*Sender*/) { detached::ToggleStayOnTop(this, StayOnTop1); }

void TWSpectrum::Close1Click(TObject* /*Sender*/)
{
    if (Setting)
        Setting->CheckBox11->SetChecked(false);
}

void TWSpectrum::On1Click(TObject* /*Sender*/) { detached::ToggleCapture(On1); }

void TWSpectrum::akeSpectrunscreenshot1Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->SaveScreenShot("Spectrum", Panel9);
}

void TWSpectrum::Help1Click(TObject* /*Sender*/) { ShowHelpFile(this, "Help\\WinSpectrum.rtf"); }

void TWSpectrum::FormClose(TObject* /*Sender*/, TCloseAction& Action)
{
    if (Setting)
        detached::CloseIntoHiding(this, Setting->CheckBox11, Action);
}

// --- transfer statistics -----------------------------------------------------------

double TWSpectrum::TransferMinimum(const Fft* a, const Fft* b, std::int32_t start, bool decibel, int sign)
{
    // Starting value and empty-range result in one. A negative start is raised to bin 0. With A at
    // -20 dB and B at -50 dB a bin counts as 30 for sign 1 and as -30 for sign -1.
    double lowest = 999;
    for (std::int32_t i = std::max(start, 0); i < TransferEnd(a, b); ++i)
        lowest = std::min(lowest, double(sign * (Level(a, i, decibel) - Level(b, i, decibel))));
    return lowest;
}

double TWSpectrum::TransferMaximum(const Fft* a, const Fft* b, std::int32_t start, bool decibel, int sign)
{
    // Mirrors TransferMinimum over the same bins; the sign is applied before comparing, so the
    // maximum for sign -1 is the negated minimum for sign 1.
    double highest = -999;
    for (std::int32_t i = std::max(start, 0); i < TransferEnd(a, b); ++i)
        highest = std::max(highest, double(sign * (Level(a, i, decibel) - Level(b, i, decibel))));
    return highest;
}

double TWSpectrum::TransferMean(const Fft* a, const Fft* b, std::int32_t start, int sign,
                                std::int32_t binsPerColumn)
{
    const std::int32_t first = std::max(start, 0);
    const std::int32_t end = TransferEnd(a, b);
    // Leaving here keeps the divisor below positive.
    if (end <= first)
        return 0;
    extended sum = 0;
    for (std::int32_t i = first; i < end; ++i)
        sum += sign * (a->BandSumDb(i, binsPerColumn) - b->BandSumDb(i, binsPerColumn));
    // Plain average over the bins: signed differences of 3, 6 and 9 dB give 6.
    return double(sum / (end - first));
}

// --- autoscale ---------------------------------------------------------------------

void TWSpectrum::AutoscaleSpectrum()
{
    // Both engines are required even in single-channel modes, because the pointers are handed on
    // without further tests.
    TForm1* m = Form1;
    if (!m || !m->EngineA || !m->EngineB || m->EngineA->HalfSize <= 0) {
        AutoscaleBusy = false;
        return;
    }
    const int mode = m->ChannelMode;
    // Modes 1 and 10 measure engine B, the others engine A. Modes 3 and 4 compare the two, and
    // mode 4 turns A - B into B - A through the sign.
    const Fft* e = (mode == 1 || mode == 10) ? m->EngineB : m->EngineA;
    const bool transfer = mode == 3 || mode == 4;
    const int sign = mode == 4 ? -1 : 1;
    // The first bin of the shown range; a low edge beyond the spectrum
    // starts at its last bin.
    std::int32_t start = 0;
    // Converts the low edge from hertz to a bin: 1000 Hz with 4096 points at 48000 Hz gives 85.3,
    // so bin 85. Without a sample rate the search starts at bin 0.
    if (e->SampleRate > 0)
        start = TruncSat<std::int32_t>(m->SpectrumLowHz * e->FftSize / e->SampleRate);
    start = std::clamp(start, 0, e->HalfSize);
    if (m->CheckBox7->Checked())
        AutoscaleDecibel(m, e, transfer, sign, start);
    else
        AutoscaleLinear(m, e, transfer, sign, start);
    AutoscaleBusy = false;
}

namespace {

// The zoomed X-axis modes show the bins from the scroll position p on, as
// many as the picture's columns hold.
std::int32_t VisibleEnd(const TForm1* m, const Fft* e, std::int32_t first)
{
    // With 800 columns and 3 columns per bin, 266 whole bins fit; the added one covers a partly
    // shown last bin. From bin 100 the end is then 367, or HalfSize if that is smaller. Without a
    // box the range is a single bin.
    const int columns = m->SpectrumBox ? m->SpectrumBox->Width() : 0;
    const std::int32_t shown = columns / std::max(m->ColumnsPerBin, 1) + 1;
    return std::min(first + shown, e->HalfSize);
}

}  // namespace

void TWSpectrum::AutoscaleDecibel(TForm1* m, const Fft* e, bool transfer, int sign, std::int32_t startBin)
{
    const Fft* a = m->EngineA;
    const Fft* b = m->EngineB;
    const bool logY = CheckBox2->Checked();
    // Exclusive search limit handed to the bin searches that are not tied to the scroll position.
    const std::int32_t half = m->BufferPoints / 2;
    double low = 0, high = 0;
    switch (m->XAxisMode) {
    case 0:
        // Starts at bin 1, so the constant component in bin 0 does not set the scale. The
        // single-engine levels are band sums over BinsPerColumn bins, read at the quietest and
        // loudest bin found.
        if (transfer) {
            low = TransferMinimum(a, b, 1, logY, sign);
            high = TransferMaximum(a, b, 1, logY, sign);
        } else {
            low = double(e->BandSumDb(e->MinBin(1, half), m->BinsPerColumn));
            high = double(e->BandSumDb(e->FindPeakBin(1, half), m->BinsPerColumn));
        }
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        // The scroll position is the first bin. A single spectrum is searched over the visible
        // bins, whereas the transfer statistics run from there to their own end.
        const std::int32_t p = m->TrackBar15->Position();
        if (transfer) {
            low = TransferMinimum(a, b, p, logY, sign);
            high = TransferMaximum(a, b, p, logY, sign);
        } else {
            const std::int32_t end = VisibleEnd(m, e, p);
            low = double(e->LevelDb(e->MinBin(p, end)));
            high = double(e->LevelDb(e->FindPeakBin(p, end)));
        }
        break;
    }
    case 7: {
        // Returning leaves the scale as it was; AutoscaleSpectrum still clears the busy flag.
        if (!Setting)
            return;
        const extended* lower = Setting->BandLower.data();
        const extended* upper = Setting->BandUpper.data();
        const std::int32_t count = Setting->BandCount, first = Setting->FirstBand;
        // The band searches return an index counted from FirstBand, hence the addition before the
        // level is read.
        auto quietest = [&](const Fft* x) {
            return double(x->BandLevelDb(first + x->QuietestBand(lower, upper, count, first), lower, upper));
        };
        auto loudest = [&](const Fft* x) {
            return double(x->BandLevelDb(first + x->LoudestBand(lower, upper, count, first), lower, upper));
        };
        low = quietest(e);
        high = loudest(e);
        // In a transfer mode e is engine A, so this is A - B. It compares the quietest band of
        // each engine, and the loudest of each, which may be different bands. One DbStep is added
        // above the top.
        if (transfer) {
            low = sign * (low - quietest(b));
            high = sign * (high - loudest(b)) + m->DbStep;
        }
        break;
    }
    default:
        if (transfer) {
            low = TransferMinimum(a, b, startBin, logY, sign);
            high = TransferMaximum(a, b, startBin, logY, sign);
        } else {
            // The frequency edge counts only while CheckBox12 is ticked; otherwise bin 0 alone is
            // skipped.
            const std::int32_t from = m->CheckBox12->Checked() ? startBin : 1;
            low = double(e->LevelDb(e->MinBin(from, half)));
            high = double(e->LevelDb(e->FindPeakBin(from, half)));
        }
        break;
    }
    m->DbTop = std::clamp(high, m->DbTopMinimum, 400.0);
    // An empty or inverted span keeps the previous scale. From -110 to -10 dB in a box 400 pixels
    // high gives 4 pixels per decibel, which is 40 on the bar.
    if (high - low > 0 && m->SpectrumBox)
        m->DbPixelScale = m->SpectrumBox->Height() / (high - low);
    UpDown1->SetPosition(TruncSat<int>(m->DbPixelScale * 10));
    UpDown2->SetPosition(TruncSat<int>(m->DbTop));
    // Written as a negation so that a NaN scale is caught too, since it fails every comparison.
    if (!(m->DbPixelScale * 10 > 0))
        m->DbPixelScale = m->TrackBar2->Min();
    if (m->Renderer)
        m->Renderer->SetDbTop(m->DbTop);
    // The handler is called directly after the position is set, so the new scale is applied even
    // if the bar already stood there.
    m->TrackBar2->SetPosition(TruncSat<int>(m->DbPixelScale * 10));
    m->TrackBar2Change(m->TrackBar2);
}

void TWSpectrum::AutoscaleLinear(TForm1* m, const Fft* e, bool transfer, int sign, std::int32_t startBin)
{
    const Fft* a = m->EngineA;
    const Fft* b = m->EngineB;
    const bool volts = m->SpectrumInVolts();
    const extended range = volts ? m->VoltRange : m->PercentRange;
    // A reference, so the assignment further down changes the main window's own offset for the
    // chosen unit.
    extended& offset = volts ? m->VoltOffset : m->PercentOffset;
    // No range, no scale to fit; the octave view has no bins to search.
    if (!(std::isfinite(double(range)) && range > 0) || m->XAxisMode == 7)
        return;
    // Levels are searched in raw linear form and converted afterwards, so one search serves both
    // volts and percent.
    auto convert = [volts](extended x) { return volts ? ConvertToVolts(x) : ConvertToPercentFullScale(x); };
    const std::int32_t half = m->BufferPoints / 2;
    bool haveLowest = true;
    extended low = 0, high = 0;
    auto search = [&](std::int32_t from, std::int32_t end) {
        if (transfer) {
            // The end argument has no effect here: the transfer statistics set their own upper
            // limit.
            low = TransferMinimum(a, b, from, false, sign);
            high = TransferMaximum(a, b, from, false, sign);
        } else {
            low = Linear(e, e->MinBin(from, end));
            high = Linear(e, e->FindPeakBin(from, end));
        }
    };
    switch (m->XAxisMode) {
    case 0:
        // Only the highest value: the offset stays, the scale fits it.
        haveLowest = false;
        high = transfer ? TransferMaximum(a, b, 1, false, sign) : e->MaxBandSum(m->BinsPerColumn);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        const std::int32_t p = m->TrackBar15->Position();
        search(p, VisibleEnd(m, e, p));
        break;
    }
    default: {
        // With CheckBox12 ticked the start comes from the renderer's zoom instead: 0.25 pixels per
        // bin gives bin 4. The positive test prevents a division by zero.
        std::int32_t from = transfer ? startBin : 1;
        if (m->CheckBox12->Checked() && m->Renderer && m->Renderer->pixelsPerBin > 0)
            from = TruncSat<std::int32_t>(1.0 / m->Renderer->pixelsPerBin);
        search(from, half);
        break;
    }
    }
    // When no lowest level was searched, the present offset serves as the base of the span.
    const extended r = haveLowest ? convert(low) : offset;
    const extended s = convert(high);
    // The early return has ensured a positive range, so the clamp bounds are in order.
    offset = std::clamp(r, -range, range);
    if (m->Renderer) {
        if (volts)
            m->Renderer->SetVoltOffset(double(offset));
        else
            m->Renderer->SetPercentOffset(double(offset));
    }
    // The bar shows the span from base to peak as a percentage of the range, with a thirtieth of
    // the range as headroom. For a range of 5, a base of 0 and a peak of 2 this is 2.167 * 100 /
    // 5, or 43.
    m->TrackBar2->SetPosition(TruncSat<int>(((s + range / 30) - r) * 100 / range));
    // Read back from the bar, so UpDown1 takes the position the bar really holds.
    UpDown1->SetPosition(m->TrackBar2->Position());
    UpDown2->SetPosition(TruncSat<int>(offset));
    m->TrackBar2Change(m->TrackBar2);
}
