/*
 * Edits the first harmonics of WAVE in a working copy, HarmonicRows, and writes them back in
 * ApplyRows. The row handlers find their row by the sender's Tag, change the copy and end in
 * RowChanged, which renames the row, enables Button3 and redraws. Button3 being enabled doubles as
 * the mark of unapplied changes. Two flags steer the linked bars and edits: Updating makes their
 * handlers ignore changes made by code, and EchoToEdit stops a bar from rewriting the text being
 * typed. The preview is computed through visual_, which SynthesisVisual points to as well until
 * the form closes.
 */
#include "generator/CustomDef.h"

#include "engine/Editcheck.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "generator/HarmonicNames.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Graphics.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

TCustomDef* CustomDef = nullptr;

namespace {

constexpr double Pi = 3.14159265358979323846;

String Decimals(double value, int digits) { return FloatToStrF(value, ffFixed, 15, digits); }

// Tags count rows from 1, the arrays from 0: Tag 3 gives 2. A null sender, one that is no
// component or a Tag outside 1 .. Rows gives -1, on which the handlers return.
int RowOf(TObject* sender)
{
    const auto* c = dynamic_cast<TComponent*>(sender);
    const int row = c != nullptr ? c->Tag() : 0;
    return row >= 1 && row <= TCustomDefLayout::Rows ? row - 1 : -1;
}

}  // namespace

// An owner that is no TGenFun leaves gen_ null; the rows then still load from WAVE and apply to
// it, but no generator window is read or refreshed.
TCustomDef::TCustomDef(TComponent* owner) : TCustomDefLayout(owner), gen_(dynamic_cast<TGenFun*>(owner))
{
    DegToRad = 2 * Pi / 360;
    if (gen_ != nullptr)
        fullScale_ = gen_->FullScaleSteps;
    // AmpliClick returns while Updating is set, so choosing the scale here neither marks a change
    // nor draws.
    Updating = true;
    Ampli->SetItemIndex(gen_ != nullptr && gen_->scale->ItemIndex() == harmonic_names::ScalePercent ? 1 : 0);
    Updating = false;
    SetAmplitudeLabels();

    // The lower bounds of 2 keep the frequency bar's maximum above its minimum of 1 even when the
    // rate is 0.
    const int fs = std::max(2, static_cast<int>(DatiGeneratore.FreqCampGen));
    const int top = std::max(2, fs / 2);
    const int captureRate = GenHost.CaptureRateText ? StrToIntDef(GenHost.CaptureRateText(), fs) : fs;
    TIMED->SetMax(std::max(1, captureRate / 20));
    for (int i = 0; i < Rows; ++i) {
        Updating = true;
        FrequencyBar[i]->SetMin(1);
        FrequencyBar[i]->SetMax(top);
        AmplitudeBar[i]->SetMax(std::max(1, TruncSat<int>(fullScale_)));
        PhaseBar[i]->SetMax(360);
        Updating = false;
        TWave entry;
        entry.Clear();
        if (WAVE != nullptr)
            entry = WAVE[i];
        LoadRow(i, entry);
    }
    PaintSuppressed = false;
    if (gen_ != nullptr) {
        TIMED->SetPosition(gen_->PreviewTimeDiv);
        // DrawPreview multiplies by 256 minus this position, so the cap of 255 keeps that factor
        // at 1 or more.
        Zoom->SetPosition(std::min(255, gen_->PreviewZoom));
    }
    // DrawPreview returns while visual_ is null, so a handler set off by the setup above draws
    // nothing.
    visual_ = std::make_unique<WaveSynthVisual>();
    visual_->Rows = previewRows_.data();
    SynthesisVisual = visual_.get();
    // Must follow the setting of TIMED and Zoom, whose change handlers enable the button.
    Button3->SetEnabled(false);
    SetAmplitudeTicks();
}

TCustomDef::~TCustomDef()
{
    // SynthesisVisual does not own its target. It is cleared just when it still points here, so
    // that another preview's pointer survives.
    if (SynthesisVisual == visual_.get())
        SynthesisVisual = nullptr;
}

double TCustomDef::StepsToScale(double steps) const
{
    // Half of full scale is 50 percent or about -6.02 dB. Zero steps have no logarithm, so the dB
    // scale gives -999 for them.
    if (Percent())
        return fullScale_ > 0 ? steps / fullScale_ * 100 : 0;
    return steps <= 0 || fullScale_ <= 0 ? -999 : 20 * std::log10(steps / fullScale_);
}

// The inverse of StepsToScale. With 65536 steps of full scale, 50 percent gives 32768 and -6 dB
// about 32845.8; -999 dB comes out so near 0 that it truncates to 0 steps.
double TCustomDef::ScaleToSteps(double value) const
{
    return Percent() ? fullScale_ * value * 0.01 : std::pow(10.0, value * 0.05) * fullScale_;
}

void TCustomDef::LoadRow(int i, const TWave& entry)
{
    TWave& row = HarmonicRows[static_cast<std::size_t>(i)];
    row = entry;
    const int top = FrequencyMax();
    // Without this the bar handlers would write the bars' whole numbers back into the row, and a
    // frequency of 440.5 Hz would lose its fraction.
    Updating = true;
    if (entry.Name.empty()) {
        // An unused row: silent, 100 Hz, constant, waiting to be enabled.
        row.Clear();
        row.Amplitude = 0;
        row.AmplitudeInt = 0;
        row.Phase = 0;
        // Clear leaves a frequency of 0, which stands for a constant term; an enabled row should
        // start as a tone.
        row.Frequency = 100;
        row.FrequencyAmp = 100;
        // Clear does not touch Enabled, which still holds what was copied from the entry.
        row.Enabled = false;
        Enable[i]->SetChecked(false);
        AmplitudeBar[i]->SetPosition(0);
        AmplitudeEdit[i]->SetText(Percent() ? "0" : "-999");
        PhaseBar[i]->SetPosition(0);
        PhaseEdit[i]->SetText("0");
        // The frequency bar runs backwards: its position is the top minus the frequency. With a
        // top of 24000, 100 Hz sits at 23900.
        FrequencyBar[i]->SetPosition(top - 100);
        FrequencyEdit[i]->SetText("100");
        ComboBox[i]->SetItemIndex(0);
    } else {
        // A frequency the bar cannot show (a constant term, or above half
        // the rate) is kept in the row; the bar shows its nearest end.
        row.Enabled = true;
        row.Amplitude = StepsToScale(row.AmplitudeInt);  // as its bar shows it
        Enable[i]->SetChecked(true);
        AmplitudeBar[i]->SetPosition(row.AmplitudeInt);
        AmplitudeEdit[i]->SetText(Decimals(StepsToScale(row.AmplitudeInt), 2));
        PhaseEdit[i]->SetText(Radians() ? Decimals(row.Phase * DegToRad, 3) : FloatToStr(row.Phase));
        PhaseBar[i]->SetPosition(TruncSat<int>(row.Phase));
        FrequencyEdit[i]->SetText(FloatToStr(row.Frequency));
        FrequencyBar[i]->SetPosition(TruncSat<int>(top - row.Frequency));
        // The clamp is for the box alone; the row keeps the envelope number it was loaded with.
        ComboBox[i]->SetItemIndex(std::clamp(row.TypeOfAmplitude, 0, 3));
        // Composed from the row itself, so Enabled and Amplitude must be set by now. The label
        // loaded with the entry is replaced.
        row.Name = ComposeRowName(i + 1);
    }
    Updating = false;
    EnableRowControls(i, row.Enabled);
}

// The Enable box is left out of the list, or a row switched off could not be switched on again.
void TCustomDef::EnableRowControls(int i, bool on)
{
    for (TControl* c : std::initializer_list<TControl*>{AmplitudeBar[i], AmplitudeEdit[i], Amplitude[i],
                                                        FrequencyBar[i], FrequencyEdit[i], Frequency[i], PhaseBar[i],
                                                        PhaseEdit[i], Phase[i], ComboBox[i]})
        c->SetEnabled(on);
}

// Takes the row counted from 1. A disabled row gets an empty name, which is also what marks an
// entry as unused. The phase goes in as degrees even while the edits show radians.
String TCustomDef::ComposeRowName(int row) const
{
    if (row < 1 || row > Rows)
        return {};
    const TWave& r = HarmonicRows[static_cast<std::size_t>(row - 1)];
    if (!r.Enabled)
        return {};
    const String amplitude = Decimals(r.Amplitude, 2) + (Percent() ? "%" : "");
    return harmonic_names::ComposeName(r.TypeOfAmplitude, amplitude, Decimals(r.Phase, 2), Decimals(r.Frequency, 2),
                                       Decimals(r.PhaseAmp, 2), Decimals(r.FrequencyAmp, 2),
                                       Decimals(r.PercModulation, 2));
}

void TCustomDef::RowChanged(int i)
{
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    // The name comes first because DrawPreview skips rows whose name is empty, as a row just
    // enabled still has.
    r.Name = ComposeRowName(i + 1);
    Button3->SetEnabled(true);
    DrawPreview();
}

void TCustomDef::Enable1Click(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0)
        return;
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    r.Enabled = Enable[i]->Checked();
    EnableRowControls(i, r.Enabled);
    RowChanged(i);
}

void TCustomDef::AmplitudeBar1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0 || Updating)
        return;
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    // The bar counts sample steps, its maximum being full scale, so its position is the
    // peak-to-peak amplitude the synthesis uses.
    r.AmplitudeInt = AmplitudeBar[i]->Position();
    r.Amplitude = StepsToScale(r.AmplitudeInt);
    if (EchoToEdit) {
        Updating = true;
        AmplitudeEdit[i]->SetText(Decimals(r.Amplitude, 2));
        Updating = false;
    }
    RowChanged(i);
}

void TCustomDef::FrequencyBar1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0 || Updating)
        return;
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    // When FrequencyEdit1Change calls this, the row already holds the typed value, which the bar's
    // whole number would round off.
    if (EchoToEdit) {
        const int f = FrequencyMax() - FrequencyBar[i]->Position();
        r.Frequency = f;
        Updating = true;
        FrequencyEdit[i]->SetText(IntToStr(f));
        Updating = false;
    }
    RowChanged(i);
}

void TCustomDef::PhaseBar1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0 || Updating)
        return;
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    const int position = PhaseBar[i]->Position();
    if (EchoToEdit) {
        // The bar counts whole degrees in both units; only the text is converted, 90 becoming
        // 1.571 in radians.
        r.Phase = position;
        Updating = true;
        PhaseEdit[i]->SetText(Decimals(Radians() ? position * DegToRad : position, 3));
        Updating = false;
    }
    RowChanged(i);
}

void TCustomDef::AmplitudeEdit1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    // A lone minus is the start of a negative number, so nothing is read until more is typed.
    if (i < 0 || Updating || AmplitudeEdit[i]->Text() == "-")
        return;
    const double v = static_cast<double>(Percent() ? TextToFloatChecked(AmplitudeEdit[i]->Text(), 20, 0, 100, false, nullptr)
                                                   : TextToFloatChecked(AmplitudeEdit[i]->Text(), -9, -1000, 0, false, nullptr));
    // The move is made with Updating set, so its own change event does nothing. The handler is
    // then called by hand with the flag off: it reads the steps back from the bar, and with
    // EchoToEdit off leaves the typed text alone.
    Updating = true;
    AmplitudeBar[i]->SetPosition(TruncSat<int>(ScaleToSteps(v)));
    Updating = false;
    EchoToEdit = false;
    AmplitudeBar1Change(AmplitudeBar[i]);
    EchoToEdit = true;
}

void TCustomDef::FrequencyEdit1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0 || Updating || FrequencyEdit[i]->Text() == "-")
        return;
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    const double lo = FrequencyBar[i]->Min(), hi = FrequencyBar[i]->Max();
    // A rejected entry keeps the row's frequency.
    extended v = 0;
    if (!TryStrToFloat(FrequencyEdit[i]->Text(), v) || v < lo || v > hi)
        return;
    r.Frequency = static_cast<double>(v);
    Updating = true;
    // With a top of 24000, 440.5 Hz gives 23559.5 and the bar goes to 23559. Echoing that would
    // turn the entry into 441, hence the EchoToEdit switch below.
    FrequencyBar[i]->SetPosition(TruncSat<int>(hi - v));
    Updating = false;
    EchoToEdit = false;
    FrequencyBar1Change(FrequencyBar[i]);
    EchoToEdit = true;
}

void TCustomDef::PhaseEdit1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0 || Updating || PhaseEdit[i]->Text() == "-")
        return;
    TWave& r = HarmonicRows[static_cast<std::size_t>(i)];
    extended v = 0;
    const double top = Radians() ? 2 * Pi : 360;
    // A rejected entry keeps the row's phase.
    if (!TryStrToFloat(PhaseEdit[i]->Text(), v) || v < 0 || v > top)
        return;
    // The row keeps degrees with their fraction: 1.57 rad is stored as about 89.95 while the bar
    // shows 89.
    const double degrees = Radians() ? static_cast<double>(v) / DegToRad : static_cast<double>(v);
    r.Phase = degrees;
    Updating = true;
    PhaseBar[i]->SetPosition(TruncSat<int>(degrees));
    Updating = false;
    EchoToEdit = false;
    PhaseBar1Change(PhaseBar[i]);
    EchoToEdit = true;
}

void TCustomDef::RowEditKeyPress(TObject*, char& Key) { KeyFilterFloat(Key); }

void TCustomDef::ComboBox1Change(TObject* Sender)
{
    const int i = RowOf(Sender);
    if (i < 0)
        return;
    // No selection is index -1, which is stored as 0, the constant envelope.
    HarmonicRows[static_cast<std::size_t>(i)].TypeOfAmplitude = std::max(0, ComboBox[i]->ItemIndex());
    RowChanged(i);
}

void TCustomDef::SetAmplitudeLabels()
{
    for (int i = 0; i < Rows; ++i)
        Amplitude[i]->SetCaption(Percent() ? "Amplitude(%)" : "Amplitude(dB)");
}

void TCustomDef::AmpliClick(TObject*)
{
    if (Updating)
        return;
    Button3->SetEnabled(true);
    SetAmplitudeLabels();
    PaintSuppressed = true;
    Updating = true;
    // The bar's steps do not depend on the scale, so the text is rebuilt from them: a bar at half
    // of full scale goes from 50.00 to -6.02. Updating keeps the edits' handlers from reading the
    // new text as an entry.
    for (int i = 0; i < Rows; ++i)
        AmplitudeEdit[i]->SetText(FloatToStrF(StepsToScale(AmplitudeBar[i]->Position()), ffNumber, 15, 2));
    Updating = false;
    PaintSuppressed = false;
    DrawPreview();
}

void TCustomDef::DegRadClick(TObject*)
{
    Button3->SetEnabled(true);
    PaintSuppressed = true;
    Updating = true;
    for (int i = 0; i < Rows; ++i) {
        Phase[i]->SetCaption(Radians() ? "Phase(Rad)" : "Phase(Degree)");
        // Rebuilt from the row and not from the bar, which would drop the fraction of a degree.
        // The stored phase does not change with the unit.
        const double degrees = HarmonicRows[static_cast<std::size_t>(i)].Phase;
        PhaseEdit[i]->SetText(Decimals(Radians() ? degrees * DegToRad : degrees, 3));
    }
    Updating = false;
    PaintSuppressed = false;
    DrawPreview();
}

void TCustomDef::TIMEDChange(TObject*)
{
    // The time scale alters no harmonic, yet it counts as unapplied, since ApplyRows hands it on
    // to gen_. Zoom is treated alike.
    Button3->SetEnabled(true);
    DrawPreview();
}

void TCustomDef::ZoomChange(TObject*)
{
    Button3->SetEnabled(true);
    DrawPreview();
}

void TCustomDef::WavePaintPaint(TObject*) { DrawPreview(); }

void TCustomDef::DrawPreview()
{
    if (!visual_ || PaintSuppressed)
        return;
    TCanvas* c = WavePaint->Canvas();
    const int W = WavePaint->Width(), H = WavePaint->Height();
    const int fs = static_cast<int>(DatiGeneratore.FreqCampGen);
    bool clipping = false;
    // At zoom position 255 full scale peak to peak fills the height; 254 doubles the picture. With
    // a height of 200 and 65536 steps, a sample of 16384 at 255 lies 50 pixels above the middle.
    const double yScale = fullScale_ > 0 ? H / fullScale_ * (256 - Zoom->Position()) : 0;
    // At position 1 the fs samples span the width. At 2400 with a rate of 48000, 20 samples do.
    const double xScale = fs > 0 ? static_cast<double>(W) / fs * TIMED->Position() : 0;
    // Steps are peak to peak, so a sample may swing half of full scale to either side: 32768 of
    // 65536.
    const auto limit = TruncSat<std::int64_t>(fullScale_ * 0.5);
    // The preview plays what Apply would give: the enabled rows without gaps.
    std::size_t k = 0;
    for (const TWave& r : HarmonicRows)
        if (r.Enabled && !r.Name.empty())
            previewRows_[k++] = r;
    // Entries left over from an earlier draw with more rows enabled would otherwise still sound in
    // the preview.
    for (; k < previewRows_.size(); ++k)
        previewRows_[k].Clear();
    visual_->Rows = previewRows_.data();
    std::vector<TPoint> points;
    points.reserve(static_cast<std::size_t>(std::max(fs, 0)));
    for (int n = 0; n < fs; ++n) {
        const double s = static_cast<double>(visual_->PreviewSample(n, 8));
        if (std::llabs(TruncSat<std::int64_t>(s)) > limit)
            clipping = true;
        const int x = TruncSat<int>(n * xScale);
        // Past the right edge only the clipping test goes on.
        if (x <= W)
            points.push_back(TPoint{x, TruncSat<int>(H / 2.0 - yScale * s)});
    }
    // Set before the size test, so the warning is right even when there is no area to draw on.
    Clip->SetVisible(clipping);
    if (c == nullptr || W <= 0 || H <= 0)
        return;
    c->Brush()->SetColor(clBlack);
    c->FillRect(Rect(0, 0, W, H));
    c->Pen()->SetColor(clGray);
    c->MoveTo(0, H / 2);
    c->LineTo(W, H / 2);
    c->MoveTo(W / 2, 0);
    c->LineTo(W / 2, H);
    c->Pen()->SetColor(clLime);
    if (!points.empty())
        c->Polyline(points.data(), static_cast<int>(points.size()));
}

void TCustomDef::ApplyRows()
{
    if (WAVE == nullptr)
        return;
    // The enabled rows in their order, then the table's harmonics from 21
    // on: the table stays one gap-free run in list order.
    std::vector<TWave> table;
    for (const TWave& r : HarmonicRows)
        if (r.Enabled && !r.Name.empty())
            table.push_back(r);
    // Gathered before the loop below overwrites WAVE. With rows 1 and 3 enabled and harmonics 21
    // to 23 in use, the new table holds five entries and the former 21 becomes the third.
    for (int i = SoundingHarmonics; i < WaveTableSize && !WAVE[i].Name.empty(); ++i)
        table.push_back(WAVE[i]);
    for (int i = 0; i < WaveTableSize; ++i) {
        // Assigning an entry brings its Enabled along. From index Rows on the flag belongs to the
        // slot, not to the harmonic that moved into it, so the old value is put back.
        const bool enabled = WAVE[i].Enabled;
        if (i < static_cast<int>(table.size()))
            WAVE[i] = table[static_cast<std::size_t>(i)];
        else
            WAVE[i].Clear();
        if (i >= Rows)
            WAVE[i].Enabled = enabled;
    }
    // The synthesis plays the published copy and not WAVE, so without this call the change would
    // stay unheard.
    PublishCustomFunction();
    const int L = static_cast<int>(table.size());
    if (gen_ != nullptr) {
        gen_->RefreshHarmonicList();
        gen_->scale->SetItemIndex(Percent() ? harmonic_names::ScalePercent : harmonic_names::ScaleDb);
        if (L >= 1) {
            gen_->TypeOfAmp_->SetItemIndex(std::clamp(WAVE[L - 1].TypeOfAmplitude, 0, 3));
            gen_->TypeOfAmp_Change(nullptr);
        }
        gen_->Button22->SetEnabled(true);
        // An empty table gives -1, which leaves no line selected.
        gen_->ListBox1->SetItemIndex(L - 1);
        gen_->ListBox1Click(nullptr);
        gen_->PreviewTimeDiv = TIMED->Position();
        gen_->PreviewZoom = Zoom->Position();
    }
    Button3->SetEnabled(false);
}

void TCustomDef::Button3Click(TObject*) { ApplyRows(); }

void TCustomDef::Button1Click(TObject*)
{
    // With nothing pending the table is left as it is and not published again.
    if (Button3->Enabled())
        ApplyRows();
    if (gen_ != nullptr) {
        gen_->PreviewTimeDiv = TIMED->Position();
        gen_->PreviewZoom = Zoom->Position();
    }
    SetModalResult(mrOk);
}

void TCustomDef::Button2Click(TObject*)
{
    // The question comes up just when changes are pending, and any answer but OK keeps the window
    // open. Closing needs no undo, as the edits lie in HarmonicRows and not in WAVE.
    if (Button3->Enabled() &&
        MessageBoxW(Handle(), " Waveform NOT applied, changes will be lost; Close anyway? ", "Korvelle",
                    MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    SetModalResult(mrCancel);
}

void TCustomDef::SetAmplitudeTicks()
{
    // A tick at each tenth of the range, 6553 steps for 65536, and at least 1 for a tiny range. It
    // reads the bars' maximum, so that must be set first.
    for (TTrackBar* bar : AmplitudeBar)
        bar->SetFrequency(std::max(1, TruncSat<int>(std::abs(bar->Max() - bar->Min()) * 0.1)));
}

void TCustomDef::PageControl1Change(TObject*) { SetAmplitudeTicks(); }

void TCustomDef::FormClose(TObject*, TCloseAction&)
{
    // The shared pointer is cleared before visual_ is freed, or it would dangle. A paint that
    // comes later finds visual_ null and draws nothing.
    if (SynthesisVisual == visual_.get())
        SynthesisVisual = nullptr;
    visual_.reset();
}
