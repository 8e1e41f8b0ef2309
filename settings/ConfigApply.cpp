// Applying a configuration that has been read: the read values are pushed
// into the objects that act on them (renderer, engines' scales, mixers,
// detached windows), and the generator and counter windows are made.
#include <algorithm>
#include <cmath>

#include "engine/Global_var.h"
#include "engine/Levels.h"
#include "engine/Recorder.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "instruments/Freq.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/CompensationFile.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigRecords.h"
#include "settings/Settings.h"
#include "viewers/TimeCapture.h"
#include "vcl/FileRules.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/FileSystems.h"
#include "win/Paths.h"

namespace {

void PlaceWithin(TTrackBar* bar, int position)
{
    bar->SetPosition(std::clamp(position, std::min(bar->Min(), bar->Max()), std::max(bar->Min(), bar->Max())));
}

bool CompensationFileExists(const String& name)
{
    return !name.empty() && FileExists(ToFileSystemPath(name));
}

// The sample-format values of a bit depth, set only when another depth is
// in force.
void SetBitDepth(int bits)
{
    if (QuantizationLevels != std::ldexp(1.0L, bits))
        SetSampleFormatBits(bits);
}

// The bit depth of a checked sample-size button takes effect: the handler
// and the sample-format values it stands for.
void ApplyBitDepth(TSetting& s, TRadioButton* button, void (TSetting::*handler)(TObject*), int bits)
{
    if (!button->Checked())
        return;
    // The handler sets the format's own full scale; the 0 dB reference the
    // file gave stays for the later step that applies it.
    const String reference = s.Edit2->Text();
    (s.*handler)(button);
    s.Edit2->SetText(reference);
    SetBitDepth(bits);
}

void CopyFont(const TForm1& from, TControl* to)
{
    if (!to)
        return;
    to->SetFontName(from.FontName());
    to->SetFontSize(from.FontSize());
}

}  // namespace

static String CompensationHint(bool enabled)
{
    return enabled ? "Spectrum / mic compensation (ENABLED)" : "Spectrum / mic compensation (DISABLED)";
}

void TForm1::ApplyLoadedSettings()
{
    TSetting& s = *Setting;
    // The handlers run below (the calibration box among them) must not
    // overwrite the loaded zoom positions before the bars show them.
    LoadingSettings = true;

    // 1. The scope's horizontal position.
    TrackBar4->SetMax(BufferPoints - Panel1->Width());
    TrackBar4->SetPosition(ScopeScrollPosition);

    // 2, 3. Compensation curves: a name whose file is gone is forgotten. The
    // point count follows what the file gives, not the stored "N-point": a
    // count larger than the file would correct the spectrum with stale points.
    for (TCompensation* c : {&CompensationA, &CompensationB})
        if (!CompensationFileExists(c->FileName))
            c->FileName.clear();
    for (TCompensation* c : {&CompensationA, &CompensationB}) {
        if (!CompensationFileExists(c->FileName))
            continue;
        // A killed save of the curve left its temporary beside it.
        file_rules::RemoveStaleTemporaries(ToFileSystemPath(c->FileName));
        String reason;
        if (LoadCompensationRecord(*c, &reason) == 0)
            MessageBoxW(Handle(), "Cannot read the compensation curve " + c->FileName + ": " + reason +
                                      ". The flat curve is used.", "Korvelle", MB_OK | MB_ICONWARNING);
    }

    // 4. Only channel A's flag decides the hint.
    SpeedButton1->SetHint(CompensationHint(CompensationA.Enabled));
    s.SpeedButton1->SetHint(CompensationHint(CompensationA.Enabled));

    // 5. The scope capture's pre-trigger.
    PreTriggerRecording = true;
    CaptureRingPosition = -1;
    PreTriggerBuffers = StrToIntDef(s.Edit12->Text(), 5);
    if (PreTriggerBuffers == 0)
        PreTriggerRecording = false;

    // 6. Triggers and positions.
    CheckBox5Click(nullptr);
    CheckBox6Click(nullptr);
    UpDown1Click(nullptr, btNext);
    UpDown2Click(nullptr, btNext);
    TrackBar4Change(nullptr);

    // 7. Colours.
    ApplyDisplayColors();
    if (Renderer)
        Renderer->ApplyColours();
    s.Cal->SetChecked(CalibrationApplied);

    // 8. Sample size: the full-scale values of the chosen bit depth.
    ApplyBitDepth(s, s.otto, &TSetting::ottoClick, 8);
    ApplyBitDepth(s, s.sedici, &TSetting::sediciClick, 16);
    ApplyBitDepth(s, s.ventiquattro, &TSetting::ventiquattroClick, 24);
    SetExtensibleCapture(s.Extensible->Checked());

    // 9. The spectrum scale bar of the mode in force.
    {
        int low = PercentZoomMin, high = PercentZoomMax, position = PercentZoom;
        if (CheckBox7->Checked()) {
            low = DbZoomMin;
            high = DbZoomMax;
            position = DbZoom;
        } else if (CalibrationApplied) {
            low = VoltZoomMin;
            high = VoltZoomMax;
            position = VoltZoom;
        }
        // Each bar hands its changes to the other: the settings bar takes its
        // range first, so that the main bar's last change is the position.
        for (TTrackBar* bar : {s.TrackBar14, TrackBar2}) {
            bar->SetMin(low);
            bar->SetMax(high);
            bar->SetPosition(position);
        }
        if (WSpectrum) {
            WSpectrum->UpDown1->SetMin(low);
            WSpectrum->UpDown1->SetMax(high);
            WSpectrum->UpDown1->SetPosition(TrackBar2->Position());
            WSpectrum->Label2->SetCaption(IntToStr(WSpectrum->UpDown1->Position()));
        }
    }

    // 10 .. 17: the handlers run without overwriting the loaded positions.
    if (Renderer) {
        Renderer->SetTriggerA(StrToIntDef(DeltaThreshold->Text(), 25), Positive->Checked());
        Renderer->SetTriggerB(StrToIntDef(DeltaThresholdR->Text(), 25), PositiveR->Checked());
    }
    CountDbDivisions();
    if (Renderer)
        Renderer->SetDbDivisionCount(DbDivisions);
    if (GenFun == nullptr) {
        CreateGeneratorWindow();
        if (GenFun && OsFamily == 2)
            GenFun->TrackBar7->SetPosition(TruncSat<int>(GenFun->TrackBar7->Max() - VolumeOut->Position() * 655.35L));
    } else {
        // A window made by an earlier run shows the record it was made with:
        // it takes over the one just read, as "Default Conf." has it do. A
        // tone it plays would change under it, so it stops first.
        if (GenFun->IsGenerating())
            GenFun->SwitchOff();
        GenFun->LoadSettings();
    }
    s.SetupInputMixer(true);
    s.SetupOutputMixer(true);
    s.RadioGroup1Click(nullptr);
    ChannelsChange(nullptr);
    StepYscaleChange(nullptr);
    VOLTstepChange(nullptr);
    LoadingSettings = false;

    // 18. What the spectrum window's undo button restores.
    SavedDbPixelScale = DbPixelScale;
    SavedDbTop = DbTop;

    // 19. Zoom limits.
    for (TUpDown* zoom : {ZOOML, ZOOMR})
        zoom->SetMax(256);
    for (TTrackBar* zoom : {s.TrackBar8, s.TrackBar12})
        zoom->SetMax(256);
    if (WScope) {
        WScope->UpDown1->SetMax(256);
        WScope->UpDown2->SetMax(256);
    }

    // 20 .. 22. The dB top and the full scale read.
    if (Renderer)
        Renderer->SetDbTop(DbTop);
    {
        extended reference = 0;
        if (!TryStrToFloat(s.Edit2->Text(), reference) || !(reference > 0))
            reference = FullScaleRange;
        SetFullScale(reference, 0);
    }
    ApplySpectrumDbScale();
    DrawSpectrumScale();
    ComputeBufferTime();

    // 23. The frequency counter, hidden unless "Freq. meter" is ticked.
    if (PeakFreq == nullptr) {
        PeakFreq = NewForm<TPeakFreq>(this);
        PeakFreq->BindPointer(&PeakFreq);
    }
    if (DATIFREQ.TypeOfPos <= poOwnerFormCenter)
        PeakFreq->SetPosition(static_cast<TPosition>(DATIFREQ.TypeOfPos));
    if (PeakFreq->RadioGroup1->Items()->Count() > 0)
        PeakFreq->RadioGroup1->SetItemIndex(
            std::clamp(DATIFREQ.Resolution, 0, PeakFreq->RadioGroup1->Items()->Count() - 1));
    PeakFreq->SetVisible(CheckBox4->Checked());
    // Placed once shown, so that the size saved (frame included) is the
    // size read.
    PlaceOnScreen(PeakFreq, {DATIFREQ.PositionX, DATIFREQ.PositionY, DATIFREQ.Width, DATIFREQ.Height});
    FreqMeterShown = CheckBox4->Checked();
    PeakFreq->Edit1->SetText(FloatToStrF(DATIFREQ.PercPow, ffFixed, 15, 2));
    {
        char enter = 13;
        PeakFreq->Edit1KeyPress(PeakFreq->Edit1, enter);
    }
    s.CheckBox8->SetChecked(CheckBox4->Checked());

    // The points the file names take effect as the list's own handler makes
    // them: the transform size, the buffer time, the THD and phase buffers.
    // (The loader sets the list alone; without this a file opened while the
    // program runs kept the previous size until the next capture.)
    {
        const std::int32_t points = StrToIntDef(s.ComboBox3->Text(), BufferPoints);
        if (points != BufferPoints || TransformSizeFor(points) != FftSize)
            ComboBox3Change(nullptr);
    }

    // 24, 25. Sampling rate and time per division.
    ComboBox1Change(nullptr);
    Edit1->SetText(FloatToStrF(MsPerDivisionA(TimeDivisionA), ffFixed, 15, 3) + " mS/d");
    s.Edit10->SetText(Edit1->Text());
    Edit3->SetText(FloatToStrF(MsPerDivisionB(TimeDivisionB), ffFixed, 15, 3) + " mS/d");
    s.Edit11->SetText(Edit3->Text());
    if (WScope) {
        WScope->Label6->SetCaption(Edit1->Text());
        WScope->Label7->SetCaption(Edit3->Text());
    }

    // 26 .. 32.
    if (Renderer) {
        Renderer->SetTriggerLevelA(TrackBar10->Position());
        Renderer->SetTriggerLevelB(TrackBar12->Position());
    }
    s.Label42->SetCaption("0.." + IntToStr(SamplingRate / 2) + " Hz");
    XAxisZoom = 0;
    UpdateScopeRulerA(ZOOML->Position(), TrackBar5->Position());
    UpdateScopeRulerB(ZOOMR->Position(), TrackBar7->Position());
    if (Renderer) {
        Renderer->SetPeakHold(false);
        ChannelMode = Channels->ItemIndex();
        Renderer->SetChannelMode(ChannelMode);
    }
    Timer1->SetEnabled(true);
    UpdateInfo();

    // 33, 34. The windows are laid out once the configuration has been applied.
    StartingUp = false;
    ApplySpectrumXAxisMode(nullptr);
    TrackBar2Change(nullptr);
    FormResize(nullptr);
    Panel2Resize(nullptr);

    // 35. Fonts of the windows that exist.
    for (TControl* window : std::initializer_list<TControl*>{GenFun, WSpectrum, WScope, WPhase, PeakFreq,
                                                               VoltMeter, BodeD1})
        CopyFont(*this, window);

    // 36. The time divisions shown again, without a step.
    TIMEDLClick(nullptr, TUDBtnType(2));
    TIMEDRClick(nullptr, TUDBtnType(2));

    // 37. Progress bars of the layout in force (step 41 chooses again).
    LevelBarA = Floating && WScope ? WScope->ProgressBar1 : ProgressBar1;
    LevelBarB = Floating && WScope ? WScope->ProgressBar2 : ProgressBar2;

    // 38, 39. THD source and the spectrum's frequency range.
    SourceClick(nullptr);
    {
        const bool automatic = s.CheckBox15->Checked();
        for (TEdit* e : {s.Edit13, s.Edit14, Edit13, Edit14})
            e->SetEnabled(!automatic);
        if (automatic) {
            SpectrumLowHz = 0;
            SpectrumHighHz = SamplingRate / 2;
        } else {
            SpectrumHighHz = StrToIntDef(s.Edit13->Text(), 0);
            SpectrumLowHz = StrToIntDef(s.Edit14->Text(), 0);
        }
        // An empty range would divide by a zero span.
        if (SpectrumLowHz == SpectrumHighHz)
            SpectrumHighHz = SpectrumLowHz + 1;
        SpectrumSpanHz = SpectrumHighHz - SpectrumLowHz;
    }

    // 40. What the output device can play.
    if (GenFun) {
        GenFun->otto->SetEnabled(DatiGeneratore.OutDepth8);
        GenFun->sedici->SetEnabled(DatiGeneratore.OutDepth16);
        GenFun->ventiquattro->SetEnabled(DatiGeneratore.OutDepth24);
    }

    // 41. The saved layout (the read stored the inverse of the saved mode),
    // then the saved window state once the program is running.
    Button13Click(nullptr);
    // The views were sized by the layout while StartingUp held their resize
    // handlers back: the scales, spans and widths now follow the real boxes.
    LayOutViews();
    if (Constructed && PendingWindowState >= wsNormal && PendingWindowState <= wsMaximized)
        SetWindowState(static_cast<TWindowState>(PendingWindowState));

    // 42, 43.
    FullDaA = DAchA->Checked();
    FullDaB = DAchB->Checked();
    InfoSpectrumClick(nullptr);
    SpectrumOn = true;
    FftEnabled = true;

    // 44. The output volume, or its controls disabled when it cannot be read
    // (for a device known only once the devices are listed: then).
    if (!DeviceKnownNow(OutputDevice)) {
        OutputVolumeWaits = true;
        OutVolumeChange(nullptr);
    } else {
        DWORD volume = 0;
        const HWAVEOUT device =
            reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(static_cast<UINT>(OutputDevice - 1)));
        const bool read = waveOutGetVolume(device, &volume) == MMSYSERR_NOERROR;
        LastOutputVolume = read ? std::int32_t(volume >> 16) : 0;
        EnableOutputVolumeControls(read);
        if (read)
            OutVolumeChange(nullptr);
    }

    // The impedance meter takes its settings from the record just read.
    if (Impedance1)
        Impedance1->LoadSettings();

    // 45. The THD measurement's saved averaging and window.
    ThdSavedAveraging = s.ComboBox8->ItemIndex();
    ThdSavedWindow = s.ComboBox5->ItemIndex();

    // 46. Once more, after the layout and the mode have been set, which
    // colour the panels of the views they choose.
    ApplyDisplayColors();
    if (Renderer)
        Renderer->ApplyColours();

    // 47. The devices and the recording level shown.
    s.ComboBox4->SetItemIndex(InputDevice);
    if (OsFamily == 2) {
        Input->SetItemIndex(InputDevice);
        if (WSpectrum)
            WSpectrum->Input->SetItemIndex(InputDevice);
        if (WScope)
            WScope->Input->SetItemIndex(InputDevice);
    }
    s.ComboBox10->SetItemIndex(OutputDevice);
    PlaceWithin(s.TrackBar16, s.TrackBar16->Max() - MixerInputLevel);
    // Where the source list holds the input devices it shows the device;
    // otherwise the recording source read.
    const int source = OsFamily == 2 ? InputDevice : MixerInputSource;
    if (source >= 0 && source < s.Input->Items()->Count())
        s.Input->SetItemIndex(source);
    MixerInputShown = s.Input->ItemIndex();

    // 48.
    ValueDecimals(true);
    // The title names the smoothing window the file chose.
    UpdateInfo();
}
