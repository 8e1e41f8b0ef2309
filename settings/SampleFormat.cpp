// The sample format, the channel count, the channel delays, the simulated
// source switch and the forced bit-depth choice of the settings window.
#include "engine/Editcheck.h"
#include "engine/Global_var.h"
#include "engine/Recorder.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "instruments/Freq.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/MMSystem.h"

namespace {

constexpr TColor Typed = TColor(12632256);

// A capture running before a format change is stopped for it and started
// again afterwards.
class CapturePause {
public:
    // The prior state goes into the window's WasCapturing, not into this object, so pauses must
    // not be nested: an inner one would record a stopped capture and the outer one would then not
    // restart it. Form1 is used unchecked here, so callers test it first.
    explicit CapturePause(TSetting& s) : setting_(s)
    {
        setting_.WasCapturing = Form1->Capturing;
        if (Form1->Capturing)
            Form1->StopCapture(false);
    }
    // Runs on every way out of the enclosing scope, so an early return still restarts the capture.
    ~CapturePause()
    {
        if (setting_.WasCapturing)
            Form1->StartCapture(false);
    }
    // A copy would run the destructor twice and start the capture a second time.
    CapturePause(const CapturePause&) = delete;
    CapturePause& operator=(const CapturePause&) = delete;

private:
    TSetting& setting_;
};

}  // namespace

// Converts with samples * 1000 / rate: 480 samples at 48000 Hz give "= 10.0000 mS". Without a main
// window or a positive rate it divides by 1 instead of 0.
String TSetting::DelayText(std::int32_t samples)
{
    const std::int32_t rate = Form1 && Form1->SamplingRate > 0 ? Form1->SamplingRate : 1;
    return "= " + FloatToStrF(extended(samples) * 1000 / rate, ffFixed, 18, 4) + " mS";
}

// The inner block bounds the pause: levels, calibration and readouts change while capture is
// stopped, and it runs again before the filter plot is redrawn.
void TSetting::ApplySampleFormat(int bits)
{
    if (!Form1)
        return;
    {
        CapturePause pause(*this);
        // Set first because UpdateCounterThresholdRange below reads ZeroDbReference for the track
        // bar's maximum.
        Form1->ZeroDbReference = SetSampleFormatBits(bits);
        Form1->SetFullScale(FullScaleRange, 0);
        ComputeCalibrationPercent();
        Label3->SetCaption(FloatToStrF(RightPercent, ffFixed, 15, 3) + "%");
        Label4->SetCaption(FloatToStrF(LeftPercent, ffFixed, 15, 3) + "%");
        // The calibration depends on the readouts' decimals at 16 bits and
        // they on it at 8: the order differs by format.
        if (bits == 8 && Cal->Checked())
            ReapplyCalibration();
        if (bits <= 24)
            Form1->ValueDecimals(false);
        if (bits == 16 && Cal->Checked())
            ReapplyCalibration();
        Label13->SetCaption(IntToStr(bits) + " bit ZERO dB");
        UpdateCounterThresholdRange();
        // The meter's tone amplitudes follow the new full scale at every
        // depth, 32 bits included.
        if (Impedance1)
            Impedance1->SetLeftAmplitude();
    }
    PlotFilterResponse();
}

void TSetting::ottoClick(TObject*)
{
    if (otto->Checked())
        ApplySampleFormat(8);
}
void TSetting::sediciClick(TObject*)
{
    if (sedici->Checked())
        ApplySampleFormat(16);
}
void TSetting::ventiquattroClick(TObject*)
{
    if (ventiquattro->Checked())
        ApplySampleFormat(24);
}
void TSetting::trentadueClick(TObject*)
{
    if (trentadue->Checked())
        ApplySampleFormat(32);
}

void TSetting::MonoStereoClick(TObject*)
{
    if (!Form1)
        return;
    // Lives to the end of the handler, so a running capture is stopped and then started with the
    // new channel choice.
    CapturePause pause(*this);
    UpdateCounterThresholdRange();
}

void TSetting::UpdateCounterThresholdRange()
{
    if (PeakFreq && Form1)
        PeakFreq->TrackBar2->SetMax(RoundSat<int>(Form1->ZeroDbReference));
}

// This colour marks a delay typed but not yet applied; ApplyDelay sets clWindow again once the
// value is accepted.
void TSetting::Edit26Change(TObject*) { Edit26->SetColor(Typed); }
void TSetting::Edit27Change(TObject*) { Edit27->SetColor(Typed); }

// Each keystroke passes through here, but only Enter applies the field. Button1Click sends a
// made-up Enter for both fields, so closing the window that way applies pending delays too.
void TSetting::ApplyDelay(TEdit* field, TLabel* label, char& key, bool left)
{
    KeyFilterDigits(key);
    if (key != '\r' || !Form1)
        return;
    // The fallback of -1 lies outside the accepted range, so it marks a refused entry: the old
    // delay, the label and the typed colour then stay.
    const int v = TextToIntChecked(field->Text(), -1, 0, Form1->BufferPoints, true, Form1->Handle());
    if (v < 0)
        return;
    field->SetColor(clWindow);
    (left ? Form1->DelayA : Form1->DelayB) = v;
    // The recorder may get one sample less than the field shows: with 4096 points per buffer an
    // entry of 4096 is kept in Form1 and on the label, but 4095 is served. The outer max keeps the
    // result at 0 when the recorder has no points.
    if (Recorder* r = Form1->InputRecorder) {
        // The delay line serves 0 .. points - 1.
        const std::int32_t served = std::max(0, std::min(v, r->PointsPerBuffer - 1));
        (left ? r->DelayLeft : r->DelayRight).store(served);
    }
    label->SetCaption(DelayText(v));
}

void TSetting::Edit26KeyPress(TObject*, char& Key) { ApplyDelay(Edit26, Label80, Key, true); }
void TSetting::Edit27KeyPress(TObject*, char& Key) { ApplyDelay(Edit27, Label81, Key, false); }

void TSetting::MonteCarloClick(TObject*)
{
    const bool simulated = MonteCarlo->Checked();
    ComboBox4->SetVisible(!simulated);
    Input->SetEnabled(!simulated);
    if (WScope)
        WScope->Input->SetVisible(!simulated);
    if (WPhase)
        WPhase->Input->SetVisible(!simulated);
    if (WSpectrum)
        WSpectrum->Input->SetVisible(!simulated);
    if (Form1) {
        Form1->Input->SetVisible(!simulated);
        Form1->ArrangeToolbar();
    }
    // The count listed so far: asking the system would wait for the listing.
    NE->SetEnabled(!simulated && Form1 && Form1->InputDevices() > 0);
    Label22->SetVisible(!simulated);
    Memo1->SetVisible(!simulated);
    Label45->SetVisible(!simulated);
}

void TSetting::Button34Click(TObject*)
{
    if (MessageBoxW(Handle(),
                    "By clicking this button you are going to force KL to enable options NOT detected for the "
                    "selected soundcard (DEBUG/TUNING); continue anyway?",
                    "Korvelle", MB_YESNO | MB_SYSTEMMODAL | MB_ICONWARNING) != IDYES)
        return;
    // Only the 8, 16 and 24 bit choices are unlocked; the 32 bit button keeps its state.
    otto->SetEnabled(true);
    sedici->SetEnabled(true);
    ventiquattro->SetEnabled(true);
}

// Kept so that Button30Click can put the earlier text back when the typed rate is not a number.
void TSetting::ComboBox1Enter(TObject*) { PrevSampling = ComboBox1->Text(); }
void TSetting::ComboBox3Enter(TObject*) { PrevPoints = ComboBox3->Text(); }

void TSetting::ComboBox1KeyDown(TObject* Sender, WORD& Key, TShiftState)
{
    if (Key == 13)
        Button30Click(Sender);
}

void TSetting::Button30Click(TObject* Sender)
{
    if (!Form1)
        return;
    std::int32_t rate = 0;
    const String typed = ComboBox1->Text();
    if (!TryStrToInt(typed, rate)) {
        if (!PrevSampling.empty())
            ComboBox1->SetText(PrevSampling);
        Button30->SetEnabled(false);
        return;
    }
    if (!CaptureTakesRate(rate)) {
        // The capture's own refusal, and the rate in force shown again.
        ApplySamplingRate(Sender);
        PrevSampling = ComboBox1->Text();
        Button30->SetEnabled(false);
        return;
    }
    DotCommaClick(Sender);
    // Exactly 8000 Hz gives no warning, and the rate is applied either way.
    if (rate < 8000 && WarnLowRateOnce) {
        MessageBoxW(Form1->Handle(),
                    "Pay attention! Frequency sampling < 8000 Hz seems to cause wrong results in spectrum "
                    "calculation. This message won't be repeated for this session.",
                    "Korvelle", MB_SYSTEMMODAL | MB_ICONWARNING);
        WarnLowRateOnce = 0;
    }
    if (Form1->InputDevice == Form1->OutputDevice && GenFun) {
        // One device plays and records: the generator takes the rate too.
        const bool generating = GenFun->IsGenerating();
        // OnOffClick works as a toggle, hence the state is tested before each call: the second one
        // runs only if the generator was on before and is still off.
        if (generating)
            GenFun->OnOffClick(GenFun);
        GenFun->FreqCamp->SetText(typed);
        GenFun->FreqCampChange(GenFun->FreqCamp);
        if (generating && !GenFun->IsGenerating())
            GenFun->OnOffClick(GenFun);
    }
    ApplySamplingRate(Sender);
    // Must follow ApplySamplingRate, since the bins are computed from the engine's rate: with a
    // 4096-point transform, 1000 Hz falls in bin 85 at 48000 Hz but in bin 92 at 44100 Hz.
    ComputeThdHarmonicRange();
    Button30->SetEnabled(false);
    PrevSampling = ComboBox1->Text();
    if (Impedance1) {
        Impedance1->MarkTunedFrequency();
        if (Impedance1->Visible())
            Impedance1->RestartGenerator();
    }
    // Delays are held in samples, so their time changes with the rate: 480 samples are 10 ms at
    // 48000 Hz and 5 ms at 96000 Hz.
    Label80->SetCaption(DelayText(Form1->DelayA));
    Label81->SetCaption(DelayText(Form1->DelayB));
    PlotFilterResponse();
}
