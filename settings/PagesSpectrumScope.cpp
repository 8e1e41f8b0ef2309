// Handlers of the "Spectrum", "Scope" and "Capture" pages and the trace
// thickness. Most settings have a twin in the main window or the detached
// spectrum window: a handler here sets the twin (whose own handler does the
// work) or calls the other window's handler. Setting a twin to the value it
// already has runs nothing, which is what stops the echo.
#include <algorithm>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

// A WORD, because the key-down handlers get a virtual key code; the key-press handler of Edit7
// casts it to char.
constexpr WORD EnterKey = 13;

}  // namespace

void TSetting::MarkApplied(TEdit* edit)
{
    // clWindow is the colour that stands for an accepted value.
    edit->SetColor(clWindow);
}

// --- twins ----------------------------------------------------------------------

void TSetting::TrackBar14Change(TObject*)
{
    // Twins are paired by what they do, not by number: TrackBar14 drives the main window's
    // TrackBar2, and TrackBar7 below drives its TrackBar5. Check the pair before copying one of
    // these handlers.
    if (Form1)
        Form1->TrackBar2->SetPosition(TrackBar14->Position());
}

void TSetting::CheckBox12Click(TObject*)
{
    if (Form1)
        Form1->CheckBox12->SetChecked(CheckBox12->Checked());
}

void TSetting::CheckBox7Click(TObject*)
{
    if (Form1)
        Form1->CheckBox7->SetChecked(CheckBox7->Checked());
}

void TSetting::CheckBox3Click(TObject*)
{
    if (Form1)
        Form1->CheckBox3->SetChecked(CheckBox3->Checked());
}

void TSetting::CheckBox2Click(TObject*)
{
    // The twin is Peak. The main window's own CheckBox2 belongs to CheckBox15 of this window.
    if (Form1)
        Form1->Peak->SetChecked(CheckBox2->Checked());
}

void TSetting::THDClick(TObject*)
{
    if (Form1)
        Form1->THD->SetChecked(THD->Checked());
}

void TSetting::THDnClick(TObject*)
{
    if (Form1)
        Form1->THDn->SetChecked(THDn->Checked());
}

void TSetting::FULLvalueClick(TObject*)
{
    if (Form1)
        Form1->FULLvalue->SetChecked(FULLvalue->Checked());
}

void TSetting::InfoSpectrumClick(TObject*)
{
    if (Form1)
        Form1->InfoSpectrum->SetChecked(InfoSpectrum->Checked());
}

void TSetting::CheckBox4Click(TObject*)
{
    // No twin here: the flag is written directly.
    if (Form1)
        Form1->FftEnabled = CheckBox4->Checked();
}

void TSetting::Button15Click(TObject*)
{
    // Click on the other window's button runs that button's handler, so the work stays in one
    // place. Without a spectrum window nothing happens.
    if (WSpectrum)
        WSpectrum->SpeedButton1->Click();
}

void TSetting::Button16Click(TObject*)
{
    if (WSpectrum)
        WSpectrum->SpeedButton2->Click();
}

void TSetting::Button12Click(TObject*)
{
    if (Form1)
        Form1->Button10Click();
}

void TSetting::TrackBar7Change(TObject*)
{
    if (Form1)
        Form1->TrackBar5->SetPosition(TrackBar7->Position());
}

void TSetting::TrackBar9Change(TObject*)
{
    if (Form1)
        Form1->TrackBar7->SetPosition(TrackBar9->Position());
}

void TSetting::TrackBar10Change(TObject*)
{
    if (Form1)
        Form1->TrackBar10->SetPosition(TrackBar10->Position());
}

void TSetting::TrackBar13Change(TObject*)
{
    if (Form1)
        Form1->TrackBar12->SetPosition(TrackBar13->Position());
}

void TSetting::Button10Click(TObject*)
{
    // The main window's own button is passed as the sender, so its handler gets the same sender as
    // on a direct click.
    if (Form1)
        Form1->Button5Click(Form1->Button5);
}

void TSetting::Button11Click(TObject*)
{
    if (Form1)
        Form1->Button6Click(Form1->Button6);
}

void TSetting::CheckBox5Click(TObject*)
{
    if (Form1)
        Form1->CheckBox5->SetChecked(CheckBox5->Checked());
}

void TSetting::CheckBox6Click(TObject*)
{
    if (Form1)
        Form1->CheckBox6->SetChecked(CheckBox6->Checked());
}

void TSetting::DAchAClick(TObject*)
{
    if (Form1)
        Form1->DAchA->SetChecked(DAchA->Checked());
}

void TSetting::DAchBClick(TObject*)
{
    if (Form1)
        Form1->DAchB->SetChecked(DAchB->Checked());
}

void TSetting::TrigLwRClick(TObject*)
{
    if (Form1)
        Form1->TrigLwR->SetChecked(TrigLwR->Checked());
}

void TSetting::Button17Click(TObject*)
{
    if (Form1)
        Form1->Button9->Click();
}

void TSetting::W3DClick(TObject*)
{
    if (Form1)
        Form1->W3D->SetChecked(W3D->Checked());
}

// --- spectrum -------------------------------------------------------------------

void TSetting::ComboBox8Change(TObject*)
{
    if (!Form1)
        return;
    // A text that is no integer keeps the count in force.
    Form1->AverageCount = StrToIntDef(ComboBox8->Text(), Form1->AverageCount);
    // Read before StopCapture, which would otherwise hide whether a capture was running and has to
    // be resumed.
    const bool wasCapturing = Form1->Capturing;
    Form1->StopCapture(false);
    // The averages are allocated only while the capture is stopped. An engine that does not exist
    // counts as 0, that is, as no failure.
    const std::int32_t a = Form1->EngineA ? Form1->EngineA->AllocAverages(Form1->AverageCount) : 0;
    const std::int32_t b = Form1->EngineB ? Form1->EngineB->AllocAverages(Form1->AverageCount) : 0;
    // A result of -1 from either engine means failure: the message appears and the capture stays
    // stopped. Otherwise it resumes only if it was running before.
    if (a == -1 || b == -1)
        MessageBoxW(Form1->Handle(), "Internal error #mem_av", "Korvelle", MB_ICONERROR | MB_SYSTEMMODAL);
    else if (wasCapturing)
        Form1->StartCapture(false);
    // The list position is copied to both other windows, whether or not the allocation succeeded.
    if (WSpectrum)
        WSpectrum->ComboBox1->SetItemIndex(ComboBox8->ItemIndex());
    Form1->SpectrumAverage->SetItemIndex(ComboBox8->ItemIndex());
}

void TSetting::TrackBar15Change(TObject*)
{
    const int position = TrackBar15->Position();
    // The caption follows the bar even when no engine exists to take the threshold.
    Label61->SetCaption(IntToStr(position) + " dB");
    if (Form1 && Form1->EngineA) {
        Form1->EngineA->ThresholdDb = position;
        if (Form1->EngineB)
            Form1->EngineB->ThresholdDb = position;
    }
}

namespace {

// The redraws that follow every change of the displayed frequency range.
void RedrawFrequencyRange()
{
    // Form1 is used without a test, so callers must have checked it, and must have stored the new
    // range before calling.
    if (Form1->Renderer)
        Form1->Renderer->ClearViews();
    Form1->DrawFrequencyAxis();
    if (WPhase)
        WPhase->DrawFrequencyScale();
}

}  // namespace

void TSetting::CheckBox15Click(TObject*)
{
    if (!Form1)
        return;
    const bool automatic = CheckBox15->Checked();
    // Automatic range locks the two frequency edits and the presets in both windows. The casts
    // give the list a single element type.
    for (TControl* c : {static_cast<TControl*>(Edit13), static_cast<TControl*>(Edit14),
                        static_cast<TControl*>(Form1->Edit13), static_cast<TControl*>(Form1->Edit14),
                        static_cast<TControl*>(Form1->Preset1), static_cast<TControl*>(Form1->Preset2)})
        c->SetEnabled(!automatic);
    if (automatic) {
        Form1->SpectrumLowHz = 0;
        // The automatic range runs from 0 to half the sampling rate, for example 22050 Hz at
        // 44100.
        Form1->SpectrumHighHz = Form1->SamplingRate / 2;
    } else {
        // The two edits treat missing text differently: an empty or unreadable upper limit becomes
        // 0, while an empty or unreadable lower limit keeps the one in force.
        Form1->SpectrumHighHz = Edit13->Text().empty() ? 0 : StrToIntDef(Edit13->Text(), 0);
        if (!Edit14->Text().empty())
            Form1->SpectrumLowHz = StrToIntDef(Edit14->Text(), TruncSat<int>(Form1->SpectrumLowHz));
    }
    // The range must not have zero width. If both limits are 0, the upper one becomes 1.
    if (Form1->SpectrumLowHz == Form1->SpectrumHighHz)
        Form1->SpectrumHighHz = Form1->SpectrumLowHz + 1;
    RedrawFrequencyRange();
    Form1->CheckBox2->SetChecked(automatic);
}

void TSetting::Edit13Change(TObject*)
{
    int value = 0;
    // Runs while the text is being typed, so a half-typed or empty number simply leaves the range
    // in force, without a message.
    if (!Form1 || !TryStrToInt(Edit13->Text(), value))
        return;
    // In the 3D view the width is fetched again and a clear is requested before the new limit is
    // stored.
    if (Form1->W3D->Checked()) {
        if (Form1->Renderer)
            Form1->SpectrumWidth = Form1->Renderer->GetSpectrumWidth();
        Form1->SpectrumClearPending = true;
    }
    // An upper limit equal to the lower one is moved up by 1: with a lower limit of 1000, typing
    // 1000 stores 1001. The edits keep the typed text.
    if (value == Form1->SpectrumLowHz)
        value = TruncSat<int>(Form1->SpectrumLowHz + 1);
    Form1->SpectrumHighHz = value;
    RedrawFrequencyRange();
    Form1->Edit13->SetText(Edit13->Text());
    Form1->DrawFrequencyAxis();
}

void TSetting::Edit14Change(TObject*)
{
    int value = 0;
    if (!Form1 || !TryStrToInt(Edit14->Text(), value))
        return;
    // The mirror case moves the lower limit down: with an upper limit of 1000, typing 1000 stores
    // 999.
    if (value == Form1->SpectrumHighHz)
        value = TruncSat<int>(Form1->SpectrumHighHz - 1);
    Form1->SpectrumLowHz = value;
    RedrawFrequencyRange();
    Form1->Edit14->SetText(Edit14->Text());
}

void TSetting::Edit13KeyPress(TObject*, char& Key) { KeyFilterDigits(Key); }
void TSetting::Edit14KeyPress(TObject*, char& Key) { KeyFilterDigits(Key); }

void TSetting::CheckBox13Click(TObject*)
{
    if (!Form1)
        return;
    // The colour has to be stored before the scale is drawn, so that the redraw below shows the
    // choice.
    Form1->SpectrumGridColour = CheckBox13->Checked() ? TColor(0xFF0000) : TColor(0xF0CAA6);
    Form1->DrawSpectrumScale();
}

void TSetting::Button13Click(TObject*)
{
    // Disabled before the request is made, so that a second click cannot repeat it; this handler
    // does not enable it again.
    Button13->SetEnabled(false);
    if (Form1)
        Form1->AutoZeroDbState.store(1);
}

void TSetting::StepYscaleChange(TObject*)
{
    if (!Form1)
        return;
    // In the VCL, setting ItemIndex from code raises no change event, so the twin's handler is
    // called by hand, after the index is in place.
    Form1->StepYscale->SetItemIndex(StepYscale->ItemIndex());
    Form1->StepYscaleChange(Form1->StepYscale);
}

void TSetting::XaxisChange(TObject*)
{
    if (!Form1)
        return;
    // The mode counts from 1: the first list entry, index 0, gives mode 1. It is stored before
    // ApplySpectrumXAxisMode runs.
    Form1->XAxisMode = Xaxis->ItemIndex() + 1;
    Form1->Xaxis->SetItemIndex(Xaxis->ItemIndex());
    Form1->ApplySpectrumXAxisMode(this);
}

// --- scope ------------------------------------------------------------------------

void TSetting::TrackBar6Change(TObject*)
{
    // The main window sets this bar back while it applies the index.
    if (TimeDivisionBusy || !Form1)
        return;
    // Raised before the main window is called, because the bar it sets back would otherwise enter
    // this handler again. Both time bars share the flag, so while one is being applied the other
    // is ignored too.
    TimeDivisionBusy = 1;
    // The index is stored first, since the click handler's arguments do not carry it. The value 2
    // passed there is neither btNext nor btPrev, so it names no step direction.
    Form1->TimeDivisionA = static_cast<std::int16_t>(TrackBar6->Position());
    Form1->TIMEDLClick(Form1->TIMEDL, static_cast<TUDBtnType>(2));
    MarkTimeDivisionZero();
    // Every path has to reach this line; a flag left set would make both bars ignore all further
    // changes.
    TimeDivisionBusy = 0;
}

void TSetting::TrackBar11Change(TObject*)
{
    if (TimeDivisionBusy || !Form1)
        return;
    // The same guard and order as for TrackBar6, applied to channel B.
    TimeDivisionBusy = 1;
    Form1->TimeDivisionB = static_cast<std::int16_t>(TrackBar11->Position());
    Form1->TIMEDRClick(Form1->TIMEDR, static_cast<TUDBtnType>(2));
    MarkTimeDivisionZero();
    TimeDivisionBusy = 0;
}

void TSetting::TrackBar8Change(TObject*)
{
    if (!Form1)
        return;
    // The position must be in place before the handler is called, as the call itself passes only a
    // button direction.
    Form1->ZOOML->SetPosition(TrackBar8->Position());
    Form1->ZOOMLClick(Form1->ZOOML, btNext);
}

void TSetting::TrackBar12Change(TObject*)
{
    if (!Form1)
        return;
    Form1->ZOOMR->SetPosition(TrackBar12->Position());
    Form1->ZOOMRClick(Form1->ZOOMR, btNext);
}

namespace {

// The slope and up-down handlers convert the hysteresis text without a
// check; a text that is no integer ends them with the conversion error.
void ApplyTriggerA()
{
    // Converted before Form1 is tested, so a bad text raises the error even without a main window.
    // The texts are read through the global Setting, which must be set by then.
    const int delta = StrToInt(Setting->DeltaThreshold->Text());
    // The slope comes from Positive alone, so the handlers of both radio buttons can share this
    // function.
    if (Form1 && Form1->Renderer)
        Form1->Renderer->SetTriggerA(delta, Setting->Positive->Checked());
}

void ApplyTriggerB()
{
    // Channel B counterpart, with the R controls.
    const int delta = StrToInt(Setting->DeltaThresholdR->Text());
    if (Form1 && Form1->Renderer)
        Form1->Renderer->SetTriggerB(delta, Setting->PositiveR->Checked());
}

// Enter in a hysteresis field: a text that is no integer is refused and the
// hysteresis in force stays.
bool HysteresisAccepted(TSetting* window, TEdit* field)
{
    int value = 0;
    // Only the test counts and the number is dropped: the trigger function converts the text
    // again, and after this check its StrToInt cannot fail on the same text.
    if (TryStrToInt(field->Text(), value))
        return true;
    MessageBoxW(window->Handle(), "Only integer values!", "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
    return false;
}

}  // namespace

void TSetting::PositiveClick(TObject*)
{
    // Comes first, so that a conversion error ends the handler before the twin is touched.
    ApplyTriggerA();
    if (Form1)
        Form1->Positive->SetChecked(true);
}

void TSetting::NegativeClick(TObject*)
{
    ApplyTriggerA();
    if (Form1)
        Form1->Negative->SetChecked(true);
}

void TSetting::UpDown1Click(TObject*, TUDBtnType)
{
    ApplyTriggerA();
    if (Form1)
        Form1->UpDown1->SetPosition(UpDown1->Position());
}

void TSetting::DeltaThresholdKeyDown(TObject*, WORD& Key, TShiftState)
{
    // The check stands to the left of the apply, so a bad text brings the message instead of a
    // conversion error.
    if (Key == EnterKey && HysteresisAccepted(this, DeltaThreshold))
        ApplyTriggerA();
}

void TSetting::DeltaThresholdKeyPress(TObject*, char& Key) { KeyFilterDigits(Key); }

void TSetting::PositiveRClick(TObject*)
{
    ApplyTriggerB();
    if (Form1)
        Form1->PositiveR->SetChecked(true);
}

void TSetting::NegativeRClick(TObject*)
{
    ApplyTriggerB();
    if (Form1)
        Form1->NegativeR->SetChecked(true);
}

void TSetting::UpDown3Click(TObject*, TUDBtnType)
{
    ApplyTriggerB();
    // The numbers differ here: UpDown3 is paired with the main window's UpDown2.
    if (Form1)
        Form1->UpDown2->SetPosition(UpDown3->Position());
}

void TSetting::DeltaThresholdRKeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == EnterKey && HysteresisAccepted(this, DeltaThresholdR))
        ApplyTriggerB();
}

void TSetting::DeltaThresholdRKeyPress(TObject*, char& Key) { KeyFilterDigits(Key); }

void TSetting::YaxisScopeClick(TObject*)
{
    if (!Form1)
        return;
    // Both channels are redrawn in the main window and, if it exists, in the detached scope
    // window; the readout units are set last.
    Form1->PaintBox3Paint(Form1->PaintBox3);
    Form1->PaintBox4Paint(Form1->PaintBox4);
    if (WScope) {
        WScope->PaintBox1->Repaint();
        WScope->PaintBox2->Repaint();
    }
    Form1->SetReadoutUnits();
}

void TSetting::UpDown2Click(TObject*, TUDBtnType)
{
    if (!Form1)
        return;
    // The division count is stored first, the view is resized next, and the rulers follow with the
    // current zoom and offset positions.
    Form1->DivisionsX = UpDown2->Position();
    Form1->ResizeScopeView();
    Form1->UpdateScopeRulerA(Form1->ZOOML->Position(), Form1->TrackBar5->Position());
    Form1->UpdateScopeRulerB(Form1->ZOOMR->Position(), Form1->TrackBar7->Position());
}

void TSetting::UpDown4Click(TObject*, TUDBtnType)
{
    if (!Form1)
        return;
    // The vertical count needs the same sequence, and both rulers are updated here as well.
    Form1->DivisionsY = UpDown4->Position();
    Form1->ResizeScopeView();
    Form1->UpdateScopeRulerA(Form1->ZOOML->Position(), Form1->TrackBar5->Position());
    Form1->UpdateScopeRulerB(Form1->ZOOMR->Position(), Form1->TrackBar7->Position());
}

// --- capture --------------------------------------------------------------------

void TSetting::Button14Click(TObject*)
{
    // The progress bar's visibility is the on/off state of the capture: it is flipped first, and
    // the new state then decides between starting and stopping.
    ProgressBar4->SetVisible(!ProgressBar4->Visible());
    if (ProgressBar4->Visible()) {
        Button14->SetCaption("Stop capture scope");
        if (Form1)
            Form1->Button12->Click();
    } else {
        // Blocks further clicks while the capture is ending; this handler does not enable the
        // button again.
        Button14->SetEnabled(false);
        // One short of the samples captured so far ends the capture at the
        // next block.
        if (Form1)
            Form1->ScopeCaptureSamples = Form1->ScopeCaptureProgress - 1;
        Button14->SetCaption("Start capture scope");
    }
}

void TSetting::CaptureClick(TObject*)
{
    // A negative value means "not yet recorded". The first click notes whether Button36 was
    // enabled at that moment, and later clicks keep that answer.
    if (CaptureApplyAtStart < 0)
        CaptureApplyAtStart = Button36->Enabled() ? 1 : 0;
    const int mode = Capture->ItemIndex();
    // An index outside 0 to 2, such as -1 for no selection, changes no control and resets nothing.
    if (mode < 0 || mode > 2)
        return;
    // Mode 0 turns off the sample-count controls, mode 2 turns off the pre-trigger controls, and
    // mode 1 leaves both groups on.
    const bool threshold = mode != 0;
    Label36->SetEnabled(threshold);
    Label37->SetEnabled(threshold);
    Edit7->SetEnabled(threshold);
    // Choosing a mode with a threshold does not by itself enable the button: it must also have
    // been enabled at the first click.
    Button36->SetEnabled(threshold && CaptureApplyAtStart == 1);
    const bool preTrigger = mode != 2;
    Edit12->SetEnabled(preTrigger);
    UpDown5->SetEnabled(preTrigger);
    Label14->SetEnabled(preTrigger);
    if (Form1)
        Form1->ResetScopeCapture();
}

void TSetting::Edit7KeyPress(TObject*, char& Key)
{
    KeyFilterDigits(Key);
    // Tested after the filter, so a key that it has set to zero does not count as an edit. Enter
    // is left out because it applies the value.
    if (Key != '\0' && Key != char(EnterKey))
        Button36->SetEnabled(true);
}

void TSetting::Edit7KeyDown(TObject*, WORD& Key, TShiftState)
{
    // Calls the handler directly, so Enter applies the count whether or not the button is enabled.
    if (Key == EnterKey)
        Button36Click(Button36);
}

void TSetting::Button36Click(TObject*)
{
    const int rate = Form1 ? Form1->SamplingRate : 0;
    // At most ten seconds of samples: 441000 at 44100 Hz. The product is formed in 64 bits and
    // then capped at the largest int, so a very high rate cannot overflow.
    const int maximum = static_cast<int>(std::min<std::int64_t>(std::int64_t(rate) * 10, 0x7FFFFFFF));
    // Fallback and minimum are both 1, so a refused text yields a count of 1. The edit is
    // rewritten below to show the number in force.
    NumSamples = TextToIntChecked(Edit7->Text(), 1, 1, maximum, true, Form1 ? Form1->Handle() : nullptr);
    Edit7->SetText(IntToStr(NumSamples));
    // N samples span N - 1 intervals: 441 samples at 44100 Hz last 440 / 44100 s, shown as
    // 9.977324 mS, and a single sample shows 0. The test on the rate avoids a division by zero.
    const extended ms = rate > 0 ? extended(NumSamples - 1) / rate * 1000 : 0;
    Label37->SetCaption("consecutive samples (" + FloatToStrF(ms, ffFixed, 18, 6) + " mS)");
    Button36->SetEnabled(false);
}

void TSetting::UpDown5Click(TObject*, TUDBtnType)
{
    const int position = UpDown5->Position();
    if (Form1) {
        // Recording is switched off before the number of buffers changes. A position of 0 skips
        // the reset of the scope capture.
        Form1->PreTriggerRecording = false;
        Form1->PreTriggerBuffers = position;
        if (position != 0)
            Form1->ResetScopeCapture();
    }
    const int rate = Form1 ? Form1->SamplingRate : 0;
    const int points = Form1 ? Form1->BufferPoints : 0;
    // Converting the position first keeps the product out of int arithmetic. Three buffers of 4096
    // points at 44100 Hz give 278.64 mS; without a main window the label shows 0.
    const extended ms = rate > 0 ? extended(position) * points / rate * 1000 : 0;
    Label14->SetCaption("Buffer(s) (mS=" + FloatToStrF(ms, ffFixed, 18, 2) + " )");
}

void TSetting::RadioGroup2Click(TObject*)
{
    // "1 pixel" is the thin pen, width 0.
    static const int widths[] = {0, 2, 3, 4};
    const int index = RadioGroup2->ItemIndex();
    // No selection, index -1, falls back to the thin pen instead of reading outside the table.
    const int width = index >= 0 && index < 4 ? widths[index] : 0;
    if (!Form1)
        return;
    // The width is kept in the main window even when there is no renderer yet to take it.
    Form1->TraceThickness = width;
    if (Form1->Renderer)
        Form1->Renderer->SetPenWidth(width);
}

void TSetting::ChannelsChange(TObject* Sender)
{
    if (!Form1)
        return;
    // The index is copied first and the main window's handler is then called explicitly, with the
    // original sender passed on.
    Form1->Channels->SetItemIndex(Channels->ItemIndex());
    Form1->ChannelsChange(Sender);
}
