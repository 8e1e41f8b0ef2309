// The capture set (recorder, engines, renderer), capture start and stop, the
// "On" button, and the sampling-rate, points and input-device changes.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "engine/RecorderMono.h"
#include "engine/RecorderSimulated.h"
#include "engine/RecorderStereo.h"
#include "generator/GenFun.h"
#include "instruments/Freq.h"
#include "mainwindow/CaptureSnapshot.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "instruments/WinPhase.h"
#include "impedance/RLCmeter1.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/MemoryBudget.h"

int SelectedBits()
{
    if (Setting->otto->Checked())
        return 8;
    if (Setting->sedici->Checked())
        return 16;
    if (Setting->ventiquattro->Checked())
        return 24;
    if (Setting->trentadue->Checked())
        return 32;
    return 0;
}

namespace {

const char* const BoxCaption = "Korvelle";
const char* const StartErrorText =
    "Error starting device. Try to select another device or change parameters (SETTINGS windows).";
const char* const MemoryErrorText =
    "Problems allocating memory. Try to close other programs (close and start KL again).";
const char* const WaitingForDeviceListText =
    "Waiting for the list of sound devices: the capture starts on the chosen device when it is known.";
const char* const HungThreadText =
    "The capture thread does not stop. Capture is off, but the sound device may stay busy until KL is closed.";

constexpr std::int32_t MinBufferPoints = 64;
constexpr std::int32_t MaxBufferPoints = 65536;


template <class Mono, class Stereo, class Simulated>
Recorder* MakeReader(bool stereo, bool simulated, std::int32_t points, std::int32_t rate, int bits,
                     std::int32_t device)
{
    if (!stereo)
        return new Mono(points, rate, 1, bits, device);
    if (simulated)
        return new Simulated(points, rate, 2, bits, device);
    return new Stereo(points, rate, 2, bits, device);
}

// Selects an item of the settings window's window list and runs its
// handler; both engines then weight with that window.
void SelectAnalysisWindow(TForm1& form, std::int32_t index)
{
    Setting->ComboBox5->SetItemIndex(index);
    Setting->ComboBox5Change(Setting);
    for (Fft* engine : {form.EngineA, form.EngineB})
        if (engine && engine->WindowType != index)
            engine->BuildWindow(index);
}

void EnableOnItems(bool checked)
{
    if (WScope)
        WScope->On1->SetChecked(checked);
    if (WSpectrum)
        WSpectrum->On1->SetChecked(checked);
    if (WPhase)
        WPhase->ShowCaptureState(checked);
}

// The counter's resolution list follows the rate and the transform size.
void RefreshCounterResolutions()
{
    if (PeakFreq && PeakFreq->Visible())
        PeakFreq->FillResolutionList();
}

// Runs the Enter handling of the simulated source's level, phase and
// frequency entries: a level typed in percent takes the sample units of the
// bit depth in force, and a value typed but not yet confirmed counts.
void ConfirmSimulatedEntries()
{
    using Handler = void (TSetting::*)(TObject*, char&);
    for (Handler enter : {&TSetting::Edit47KeyPress, &TSetting::Edit48KeyPress, &TSetting::Edit49KeyPress,
                          &TSetting::Edit50KeyPress, &TSetting::Edit51KeyPress}) {
        char key = 13;
        (Setting->*enter)(Setting, key);
    }
}

}  // namespace

// --- full scale and buffer time ---------------------------------------------

void TForm1::ComputeBufferTime()
{
    BufferTime = SamplingRate != 0 ? (1.0 / SamplingRate) * BufferPoints * 1000.0 : 0.0;
}

// --- the capture set --------------------------------------------------------

void TForm1::FreeCaptureObjects()
{
    DeleteCaptureSet();

    ReleaseCaptureRings();
    CaptureRingPosition = -1;
    AllocateCaptureRings();

    TrackBar4->SetEnabled(true);

    const String perDivisionA = FloatToStrF(MsPerDivisionA(TimeDivisionA), ffFixed, 15, 3) + " mS/d";
    Edit1->SetText(perDivisionA);
    Setting->Edit10->SetText(perDivisionA);
    const String perDivisionB = FloatToStrF(MsPerDivisionB(TimeDivisionB), ffFixed, 15, 3) + " mS/d";
    Edit3->SetText(perDivisionB);
    Setting->Edit11->SetText(perDivisionB);
    if (WScope) {
        WScope->Label6->SetCaption(perDivisionA);
        WScope->Label7->SetCaption(perDivisionB);
    }

    HighestA = LowestA = HighestB = LowestB = 0;
}

void TForm1::BuildCaptureObjects()
{
    BufferPoints = StrToIntDef(Setting->ComboBox3->Text(), 4096);
    // The transform always covers the block: the list may have changed
    // without its handler (a configuration load sets the text alone).
    FftSize = TransformSizeFor(BufferPoints);
    BufferTimeMs = SamplingRate != 0 ? TruncSat<std::int64_t>((1.0L / SamplingRate) * BufferPoints * 1000.0L) : 0;
    req->SetText(IntToStr(static_cast<std::int32_t>(BufferTimeMs)));

    if (InputRecorder)
        InputRecorder->Stop();
    ReleaseCaptureSet();

    const bool stereo = Setting->MonoStereo->ItemIndex() == 1;
    const bool simulated = Setting->MonteCarlo->Checked();
    const int bits = SelectedBits();
    if (stereo && simulated)
        ConfirmSimulatedEntries();
    switch (bits) {
    case 8:
        InputRecorder = MakeReader<RecorderM8, RecorderS8, RecorderSMC8>(stereo, simulated, BufferPoints, SamplingRate,
                                                                         bits, InputDevice);
        break;
    case 16:
        InputRecorder = MakeReader<RecorderM16, RecorderS16, RecorderSMC16>(stereo, simulated, BufferPoints,
                                                                            SamplingRate, bits, InputDevice);
        break;
    case 24:
        InputRecorder = MakeReader<RecorderM24, RecorderS24, RecorderSMC24>(stereo, simulated, BufferPoints,
                                                                            SamplingRate, bits, InputDevice);
        break;
    case 32:
        InputRecorder = MakeReader<RecorderM32, RecorderS32, RecorderSMC32>(stereo, simulated, BufferPoints,
                                                                            SamplingRate, bits, InputDevice);
        break;
    default:
        break;
    }
    if (InputRecorder && stereo && simulated) {
        InputRecorder->PrepareLeftChannel(0);
        InputRecorder->PrepareRightChannel(0);
    }
    if (InputRecorder) {
        InputRecorder->DelayLeft = std::clamp<std::int32_t>(DelayA, 0, std::max(BufferPoints - 1, 0));
        InputRecorder->DelayRight = std::clamp<std::int32_t>(DelayB, 0, std::max(BufferPoints - 1, 0));
    }

    AverageCount = StrToIntDef(Setting->ComboBox8->Text(), 1);
    const double nyquist = SamplingRate / 2;
    auto cutoff = [&](TEdit* edit, double fallback) {
        return static_cast<float>(TextToFloatChecked(edit->Text(), fallback, 0.001, nyquist, false, Handle()));
    };
    const std::int32_t window = Setting->ComboBox5->ItemIndex();
    EngineA = new Fft(FftSize, SamplingRate, BufferPoints, window, AverageCount, Setting->FiltA->ItemIndex(),
                      cutoff(Setting->Edit3, 5000), cutoff(Setting->Edit4, 6000), &CompensationA);
    EngineB = new Fft(FftSize, SamplingRate, BufferPoints, window, AverageCount, Setting->FiltB->ItemIndex(),
                      cutoff(Setting->Edit5, 5000), cutoff(Setting->Edit6, 6000), &CompensationB);
    EngineA->CrossMode = ChannelMode == 9 ? 9 : 0;
    EngineB->CrossMode = ChannelMode == 10 ? 10 : 0;
    EngineA->Partner = EngineB;
    EngineB->Partner = EngineA;
    EngineA->ThresholdDb = Setting->TrackBar15->Position();
    EngineB->ThresholdDb = Setting->TrackBar15->Position();

    SelectViewsByLayout();
    ScopeWidth = ScopeBox->Width();
    ScopeHeight = ScopeBox->Height();

    if (Setting->CheckBox15->Checked()) {
        Setting->Edit13->SetEnabled(false);
        Setting->Edit14->SetEnabled(false);
        SpectrumLowHz = 0;
        SpectrumHighHz = SamplingRate / 2;
    } else {
        Setting->Edit13->SetEnabled(true);
        Setting->Edit14->SetEnabled(true);
        SpectrumHighHz = StrToIntDef(Setting->Edit13->Text(), SamplingRate / 2);
        SpectrumLowHz = StrToIntDef(Setting->Edit14->Text(), 0);
    }
    SpectrumSpanHz = SpectrumHighHz - SpectrumLowHz;

    if (FirLength != 0) {
        // A saved length the frame cannot hold is brought to the nearest
        // one the FIR length entry takes.
        FirLength = std::clamp(FirLength, 10, std::max(10, BufferPoints));
        Setting->Edit59->SetText(IntToStr(FirLength));
        char enter = 13;
        Setting->Edit59KeyPress(this, enter);
    } else {
        Setting->Edit59->SetText(IntToStr(EngineA->FirLength));
        Setting->Edit59->SetColor(clWindow);
    }

    BuildRenderer();
    UpdateScopeRulerA(ZOOML->Position(), TrackBar5->Position());
    UpdateScopeRulerB(ZOOMR->Position(), TrackBar7->Position());
    if (WPhase)
        WPhase->SetPoints(FftSize);

    SetFullScale(ZeroDbReference, 0);
    ApplySpectrumXAxisMode(this);
    TrackBar4->SetMax(BufferPoints - Panel1->Width());

    UnitsPerPixelY = ScopeHeight > 0 ? double(MaxSampleValue / ScopeHeight) : 0.0;
    UnitsPerPixelX = ScopeWidth > 0 ? double(MaxSampleValue / ScopeWidth) : 0.0;
    Renderer->SetVerticalScale(UnitsPerPixelY);
    Renderer->SetHorizontalScale(UnitsPerPixelX);
    LimitSpectrumScroll();
}

void TForm1::PushRendererSettings()
{
    if (!Renderer)
        return;
    ViewWave& r = *Renderer;
    r.SetVerticalPositionA(TrackBar5->Position());
    r.SetVerticalPositionB(TrackBar7->Position());
    r.SetZoomB(ZOOMR->Position());
    r.SetZoomA(ZOOML->Position());
    r.SetTriggerLevelB(TrackBar12->Position());
    r.SetTriggerLevelA(TrackBar10->Position());
    r.SetDbPixelScale(double(DbPixelScale));
    r.SetDbStep(TruncSat<int>(DbStep));
    r.SetDbDivisionCount(DbDivisions);
    r.SetDbTop(DbTop);
    r.SetPercentPixelScale(double(PercentPixelScale));
    r.SetPercentStep(double(PercentStep));
    r.SetPercentDivisionCount(PercentDivisions);
    r.SetPercentOffset(double(PercentOffset));
    r.SetVoltPixelScale(double(VoltPixelScale));
    r.SetVoltStep(double(VoltStep));
    r.SetVoltDivisionCount(VoltDivisions);
    r.SetVoltOffset(double(VoltOffset));
    r.SetPeakHold(Peak->Checked());
    r.SetSpectrumCursorShown(false);
    r.SetChannelMode(ChannelMode);
    r.SetFullDaB(DAchB->Checked());
    r.SetFullDaA(DAchA->Checked());
    if (SpectrumWidth > 0)
        r.SetSpectrumWidth(SpectrumWidth, SpectrumLowHz, SpectrumHighHz);
    r.SetSpectrumScroll(TrackBar15->Position());
    r.SetTriggerA(StrToIntDef(DeltaThreshold->Text(), 0), Positive->Checked());
    r.SetTriggerB(StrToIntDef(DeltaThresholdR->Text(), 0), PositiveR->Checked());
    r.ApplyColours();
}

void TForm1::AllocateCaptureRings()
{
    ReleaseCaptureRings();
    CaptureRingPoints = std::max<std::int32_t>(BufferPoints, 1);
    for (std::int32_t*** ring : {&CaptureRingA, &CaptureRingB}) {
        *ring = new std::int32_t*[CaptureRingRows]();
        for (int r = 0; r < CaptureRingRows; ++r) {
            (*ring)[r] = memory_budget::NewArray<std::int32_t>(CaptureRingPoints);
            std::fill_n((*ring)[r], CaptureRingPoints, 0);
        }
    }
}

void TForm1::ReleaseCaptureRings()
{
    for (std::int32_t*** ring : {&CaptureRingA, &CaptureRingB}) {
        if (!*ring)
            continue;
        for (int r = 0; r < CaptureRingRows; ++r)
            delete[] (*ring)[r];
        delete[] *ring;
        *ring = nullptr;
    }
}

// --- start and stop ---------------------------------------------------------

namespace {

// The entry of the marked device that is the default input, or -1. Where a
// server that does not answer defines ALSA's "default" (PulseAudio's plug-in
// takes it over on a desktop), the default device is that server's device,
// and it is not known either until the server answers.
std::int32_t MarkedDefaultInput(const TForm1& form)
{
    if (!form.DevicesPending || !form.DevicesMarked)
        return -1;
    SoundDeviceQueries& devices = CurrentSoundDeviceQueries();
    for (UINT id = WAVE_BUILTIN_DEVICES, n = devices.Devices(true); id < n; ++id)
        if (devices.NotAnswering(true, id) && devices.DeviceName(true, id) == "default")
            return static_cast<std::int32_t>(id) + 1;
    return -1;
}

}  // namespace

bool TForm1::TellWaitingCaptureNotAnswering()
{
    if (!CaptureWaitsForDevices)
        return false;
    // The default entry is told as the device it stands for.
    const std::int32_t device = InputDevice == 0 ? MarkedDefaultInput(*this) : InputDevice;
    if (!DeviceMarkedNow(device))
        return false;
    // A person who pressed On would otherwise see a flat trace and nothing
    // else until the server answers.
    const String text = DeviceErrorMessage(WAVERR_NOTANSWERING, static_cast<UINT>(device - 1));
    OverLoad->SetHint(text);
    MessageBoxW(Handle(), text, BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
    return true;
}

bool TForm1::StartCapture(bool fromButton)
{
    // A thread that would not stop still uses the old set: never rebuild it.
    if (CaptureThread) {
        OnButton->SetCaption(Capturing ? "Off" : "On");
        if (!fromButton)
            OnButton->SetDown(Capturing);
        return false;
    }
    // Its device is not known before the devices are listed: the capture
    // waits for the list rather than open another device in its place. A
    // device marked as not answering is opened, to say so at once.
    if (!DeviceKnownNow(InputDevice) && !DeviceMarkedNow(InputDevice)) {
        CaptureWaitsForDevices = true;
        OnButton->SetCaption("Off");
        OnButton->SetDown(true);
        OverLoad->SetColor(clYellow);
        OverLoad->SetShowHint(true);
        OverLoad->SetHint(WaitingForDeviceListText);
        // The default device on a server that is not answering waits for
        // it, and is told so at once, as a marked device chosen by name is.
        TellWaitingCaptureNotAnswering();
        return false;
    }
    if (Setting->MonteCarlo->Visible())
        Setting->MonteCarlo->SetEnabled(false);

    ComputeBufferTime();
    // The block being started: the points list may have changed without its
    // handler (a configuration load sets it alone), and the build below
    // takes its size from the list.
    const std::int32_t startPoints = StrToIntDef(Setting->ComboBox3->Text(), 4096);
    const double startTime = SamplingRate != 0 ? 1000.0 * startPoints / SamplingRate : 0.0;
    if (startTime > 4000.0) {
        const String text = "The time to stop KL is about " + IntToStr(TruncSat<std::int32_t>(startTime / 1000)) +
                            "seconds, due to the buffer dimension (" + IntToStr(startPoints) +
                            " points) and the selected sampling frequency. Are you sure?";
        if (MessageBoxW(Handle(), text.c_str(), BoxCaption, MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) ==
            IDCANCEL) {
            if (Setting->MonteCarlo->Visible())
                Setting->MonteCarlo->SetEnabled(true);
            OnButton->SetCaption("On");
            OnButton->SetDown(false);
            return false;
        }
    }

    Setting->Button13->SetEnabled(true);
    try {
        FreeCaptureObjects();
        BuildCaptureObjects();
    } catch (const std::bad_alloc&) {
        MessageBoxW(Handle(), MemoryErrorText, BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        ReleaseCaptureSet();
        OnButton->SetCaption("On");
        OnButton->SetDown(false);
        Setting->Button13->SetEnabled(false);
        if (Setting->MonteCarlo->Visible())
            Setting->MonteCarlo->SetEnabled(true);
        SpectrumHasPicture = false;
        DrawIdleSpectrum();
        return false;
    }
    BlockWatchdog.store(0);
    AutoZeroDbState.store(0);

    if (W3D->Checked() && Renderer) {
        SpectrumClearPending = true;
        Renderer->ResizeSpectrumBitmaps();
        SpectrumWidth = Renderer->GetSpectrumWidth();
        ShowCursorText = false;
    }

    OnButton->SetCaption("Off");
    if (!fromButton)
        OnButton->SetDown(true);

    RefreshCaptureSnapshot();
    CaptureLinks links;
    links.EngineA = EngineA;
    links.EngineB = EngineB;
    links.Cursor = &CaptureCursor;
    links.Settings = &LiveCaptureSettings();
    links.Watchdog = &BlockWatchdog;
    links.AutoZeroState = &AutoZeroDbState;
    // The captured block goes on to the generator's pass-through channels.
    links.PassThrough = [this] {
        const std::int32_t n = EngineA ? std::min<std::int32_t>(BufferPoints, EngineA->FftSize) : 0;
        TGenFun::PassThroughCapture(EngineA ? EngineA->IntBlock : nullptr, EngineB ? EngineB->IntBlock : nullptr, n);
    };
    // The readouts are taken at every block and shown at their pace, in the
    // signal's time (ReadoutPace.h); the first block of the run is shown.
    CapturedSignalMs = 0;
    BlockReadoutPace.Restart();
    TimingTextsDue = false;
    BlockSinceTiming = false;
    links.BlockPass = [this](std::int32_t loadedMode) {
        LoadedChannelMode = loadedMode;
        if (SamplingRate > 0)
            CapturedSignalMs += 1000.0 * BufferPoints / SamplingRate;
        ReadoutsDue = BlockReadoutPace.Due(CapturedSignalMs);
        TimingTextsDue = TimingTextsDue || ReadoutsDue;
        BlockSinceTiming = true;
        ProcessBlock();
        ReadoutsDue = true;
        LoadedChannelMode = -1;
        RefreshCaptureSnapshot();
    };
    links.ShowTiming = [this](std::int64_t used, std::int64_t wait, std::uint64_t lostFrames) {
        // A cycle that passed no block (it waited in vain, at most once per
        // time-out) shows its timing at once.
        ShowCaptureTiming(used, wait, TimingTextsDue || !BlockSinceTiming);
        TimingTextsDue = false;
        BlockSinceTiming = false;
        ShowCaptureLoss(lostFrames, CaptureThread && CaptureThread->BlocksHandled() == 0);
        RefreshCaptureSnapshot();
    };
    links.AutoZeroBegin = [this] {
        AutoZeroSavedWindow = Setting->ComboBox5->ItemIndex();
        if (AutoZeroSavedWindow < 0 && EngineA)
            AutoZeroSavedWindow = EngineA->WindowType;
        SelectAnalysisWindow(*this, 0);  // "None"
    };
    links.AutoZeroEnd = [this] {
        SelectAnalysisWindow(*this, AutoZeroSavedWindow);
        Button8Click(nullptr);
        Setting->Button13->SetEnabled(true);
    };
    links.HardwareFault = [this] {
        MessageBoxW(Handle(), HardwareFaultText, BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
    };

    CaptureThread = new GetData(true, links);
    if (!CaptureThread->Attach(InputRecorder)) {
        MessageBoxW(Handle(), StartErrorText, BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        OnButton->SetCaption("On");
        OnButton->SetDown(false);
        delete CaptureThread;
        CaptureThread = nullptr;
        Setting->Button13->SetEnabled(false);
        if (Setting->MonteCarlo->Visible())
            Setting->MonteCarlo->SetEnabled(true);
        SamplingRefused = true;
        // The rebuilt set drew nothing: the box shows its idle picture, not
        // what the rebuild left of the last one.
        SpectrumHasPicture = false;
        DrawIdleSpectrum();
        return false;
    }
    CaptureThread->Resume();
    Capturing = true;
    SpectrumHasPicture = true;
    SamplingRefused = false;
    WorkingSamplingText = Setting->ComboBox1->Text();

    ApplySpectrumXAxisMode(this);
    Setting->RadioGroup1Click(this);
    EnableOnItems(true);
    UpdateInfo();
    DrawSpectrumScale();

    const int levels = TruncSat<int>(QuantizationLevels);
    if (LevelBarA)
        LevelBarA->SetMax(levels);
    if (LevelBarB)
        LevelBarB->SetMax(levels);
    THDLevelSignal->SetMax(levels);

    RefreshCounterResolutions();
    Timer1->SetEnabled(true);
    return true;
}

void TForm1::StopCapture(bool fromButton)
{
    // A start still waiting for the device list is taken back.
    if (CaptureWaitsForDevices) {
        CaptureWaitsForDevices = false;
        OverLoad->SetColor(clLime);
        OverLoad->SetHint("");
    }
    if (Setting->MonteCarlo->Visible())
        Setting->MonteCarlo->SetEnabled(true);

    if (W3D->Checked()) {
        SpectrumWidth = SpectrumBox->Width();
        SpectrumClearPending = false;
        if (Renderer)
            Renderer->UseFullSpectrumWidth();
        ShowCursorText = true;
    }

    if (CaptureThread) {
        CaptureThread->RequestStop();
        // The wait serves the thread's pending synchronised pass, so a thread
        // blocked in it ends too.
        const unsigned limit =
            CaptureStopGraceMs + static_cast<unsigned>(std::min<std::int64_t>(2 * BufferTimeMs, 600000));
        if (CaptureThread->WaitFor(limit)) {
            delete CaptureThread;
            CaptureThread = nullptr;
            Capturing = false;
            CaptureThreadHung = false;
        } else {
            // Leave the thread and its capture set alone rather than free
            // what it still uses, and say so.
            CaptureThreadHung = true;
            Capturing = false;
            MessageBoxW(Handle(), HungThreadText, BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        }
    }
    if (InputRecorder && !CaptureThread) {
        // The device reader closes its device even when the last cycle ran
        // the simulated source.
        InputRecorder->Simulated = false;
        InputRecorder->Stop();
    }

    EnableOnItems(false);
    OnButton->SetCaption("On");
    if (!fromButton)
        OnButton->SetDown(false);
    Setting->Button13->SetEnabled(false);
}

void TForm1::OnButtonClick(TObject* /*Sender*/)
{
    // A capability test is asking the devices: the button waits for it.
    if (RateScanRunning) {
        OnButton->SetDown(Capturing || CaptureThread);
        return;
    }
    // The user takes the capture over from a measurement of the known
    // signal: it ends without a result, and its end cannot undo this press.
    if (Setting && Setting->MeasurementRunning())
        Setting->CancelMeasurement();
    if (Capturing || CaptureThread || CaptureWaitsForDevices)
        StopCapture(true);
    else if (OnButton->Down())
        StartCapture(true);
}

void TForm1::RefreshCaptureSnapshot()
{
    RefreshCaptureSettings(*this, LiveCaptureSettings());
}

void TForm1::ShowCaptureTiming(std::int64_t usedMs, std::int64_t waitMs, bool showTexts)
{
    TimingUsedMs = usedMs;
    TimingWaitMs = waitMs;
    // An edit lays its text out again at every set, even the same text.
    auto show = [](TEdit* edit, const String& text) {
        if (edit->Text() != text)
            edit->SetText(text);
    };
    if (showTexts) {
        show(used, IntToStr(usedMs));
        show(wait, IntToStr(waitMs));
    }
    // A cycle that took longer than a buffer lasts falls behind the device.
    const bool late = usedMs > BufferTimeMs;
    const TColor waitColour = late ? clRed : Color();
    if (wait->Color() != waitColour)
        wait->SetColor(waitColour);
    const TColor lamp = late ? clRed : clLime;
    if (OverLoad->Color() != lamp)
        OverLoad->SetColor(lamp);
}

void TForm1::ShowCaptureLoss(std::uint64_t lostFrames, bool waitingForFirstBlock)
{
    // The panel is a 14-pixel lamp: the count goes to its hint. A loss stays
    // red for the rest of the run: the user must not take a gap in the data
    // for a quiet signal.
    CaptureLostFrames = lostFrames;
    OverLoad->SetShowHint(true);
    if (lostFrames > 0) {
        OverLoad->SetColor(clRed);
        OverLoad->SetHint("Frames lost: " + IntToStr(static_cast<std::int64_t>(lostFrames)));
    } else if (waitingForFirstBlock) {
        // A sound server may take a second to wake an idle source.
        OverLoad->SetColor(clYellow);
        OverLoad->SetHint("Waiting for the sound device");
    } else {
        OverLoad->SetHint("");
    }
}

void TForm1::Button8Click(TObject* /*Sender*/)
{
    if (!Capturing || !EngineA || !EngineB || !Renderer)
        return;
    Button10Click();
    if (ChannelMode == 3 || ChannelMode == 4) {
        // The transfer curve is centred on 0 dB; the reference stays.
        const int sign = ChannelMode == 3 ? 1 : -1;
        Renderer->transferOffset = -TWSpectrum::TransferMean(EngineA, EngineB, 1, sign, BinsPerColumn);
        return;
    }
    const Fft* engine = (ChannelMode == 1 || ChannelMode == 10) ? EngineB : EngineA;
    const extended loudest = engine->MaxBandSum(BinsPerColumn);
    // A silent or broken spectrum has no line to call 0 dB: a reference of
    // zero or below would turn every level into nonsense.
    if (loudest > 0)
        SetFullScale(loudest, 0);
    CountDbDivisions();
    Renderer->SetDbDivisionCount(DbDivisions);
    ApplySpectrumDbScale();
    Renderer->SetDbTop(DbTop);
    Renderer->SetPeakHold(Peak->Checked());
    Setting->CheckBox13->SetEnabled(true);
    DrawSpectrumScale();
}

// --- sampling rate, points and input device ----------------------------------

void TForm1::MarkDaTablesStale()
{
    // The sin(x)/x tables hold the old rate and points.
    if (!Renderer)
        return;
    if (DAchB->Checked())
        Renderer->InvalidateDaB();
    if (DAchA->Checked())
        Renderer->InvalidateDaA();
}

void TForm1::ComboBox1Change(TObject* /*Sender*/)
{
    std::int32_t rate = 0;
    if (!TryStrToInt(Setting->ComboBox1->Text(), rate)) {
        MessageBoxW(Handle(), "Error in value", BoxCaption, MB_OK);
        return;
    }
    // A measurement of the impedance meter does not outlive its rate.
    if (Impedance1)
        Impedance1->StopIfRunning();
    const bool wasCapturing = Capturing;
    StopCapture(false);
    MarkDaTablesStale();
    SamplingRate = rate;
    ComputeBufferTime();
    Setting->Label42->SetCaption("0.." + IntToStr(SamplingRate / 2) + " Hz");
    UpdateInfo();
    AllocThdBuffers();
    if (wasCapturing)
        StartCapture(false);
    else
        DrawFrequencyAxis();
    TrackBar4->SetMax(BufferPoints - Panel1->Width());
    if (WScope) {
        WScope->TrackBar4->SetMax(BufferPoints - WScope->Panel1->Width());
        WScope->TrackBar4->SetMin(TrackBar4->Min());
        WScope->TrackBar4->SetPosition(TrackBar4->Position());
    }
    TrackBar4Change(this);
    if (WScope)
        WScope->Label40->SetCaption(Label40->Caption());
    RefreshCounterResolutions();
    ScopeCaptureSamples = SamplingRate * StrToIntDef(Setting->ComboBox7->Text(), 1);
}

void TForm1::ComboBox3Change(TObject* /*Sender*/)
{
    if (Impedance1)
        Impedance1->StopIfRunning();
    const bool wasCapturing = Capturing;
    RefreshCounterResolutions();
    StopCapture(false);
    BufferPoints = StrToIntDef(Setting->ComboBox3->Text(), 4096);
    StatisticsCountA = 0;
    StatisticsCountB = 0;
    FftSize = TransformSizeFor(BufferPoints);
    MarkDaTablesStale();
    ComputeBufferTime();
    UpdateSpectrumScroll();
    if (WPhase)
        WPhase->SetPoints(FftSize);
    ScopeCaptureSamples = StrToIntDef(Setting->ComboBox7->Text(), 1) * SamplingRate;
    if (wasCapturing)
        StartCapture(false);
    else
        DrawFrequencyAxis();
    FreeThdBuffers();
    AllocThdBuffers();
    TrackBar4Change(this);
    UpdateInfo();
    if (Impedance1) {
        Impedance1->MarkTunedFrequency();
        if (Impedance1->Visible())
            Impedance1->RestartGenerator();
    }
}

void TForm1::ComboBox4Change(TObject* /*Sender*/)
{
    InputDevice = Setting->ComboBox4->ItemIndex();
    StopCapture(false);
}

// --- the settings window's entries ---------------------------------------------

namespace {

void Warn(const char* text)
{
    MessageBoxW(Form1 ? Form1->Handle() : nullptr, text, BoxCaption, MB_OK);
}

// A rate the input device of the current format accepts. Only the device's
// refusal of the format counts against the rate: a device that is gone, or
// that did not answer in time (a busy sound server), says nothing about the
// value, and the capture's own open reports the device when it starts.
bool DeviceAcceptsRate(std::int32_t rate)
{
    if (!Form1)
        return true;
    const int bits = SelectedBits();
    if (bits == 0)
        return true;
    const int channels = Setting->MonoStereo->ItemIndex() == 1 ? 2 : 1;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits == 24 ? 32 : bits);
    format.nBlockAlign = static_cast<WORD>(channels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const UINT device = Form1->InputDevice == 0 ? WAVE_MAPPER : static_cast<UINT>(Form1->InputDevice - 1);
    return waveInOpen(nullptr, device, &format, 0, 0, WAVE_FORMAT_QUERY) != WAVERR_BADFORMAT;
}

}  // namespace

bool TSetting::CaptureTakesRate(std::int32_t rate) const
{
    return rate >= MinSamplingRate && DeviceAcceptsRate(rate);
}

// Typing or picking a rate only offers it: each keystroke is part of a rate
// still being typed, so nothing is checked until "Confirm" or Enter. The list
// reports Enter as a pick after the key has applied the rate; a text that is
// the rate in force offers nothing.
void TSetting::ComboBox1Change(TObject*)
{
    Button30->SetEnabled(!Form1 || ComboBox1->Text() != IntToStr(Form1->SamplingRate));
}

void TSetting::ApplySamplingRate(TObject* Sender)
{
    if (!Form1)
        return;
    std::int32_t rate = 0;
    if (!TryStrToInt(ComboBox1->Text(), rate)) {
        Form1->ComboBox1Change(Sender);  // its "Error in value"
        ComboBox1->SetText(IntToStr(Form1->SamplingRate));
        return;
    }
    // Rates the engine cannot serve change nothing.
    if (rate < MinSamplingRate || !DeviceAcceptsRate(rate)) {
        Warn("Error in value");
        ComboBox1->SetText(IntToStr(Form1->SamplingRate));
        return;
    }
    Form1->ComboBox1Change(Sender);
}

void TSetting::ComboBox3Change(TObject* Sender)
{
    if (!Form1)
        return;
    std::int32_t points = 0;
    if (!TryStrToInt(ComboBox3->Text(), points) || points < MinBufferPoints || points > MaxBufferPoints) {
        Warn("Error in value");
        ComboBox3->SetText(IntToStr(Form1->BufferPoints));
        return;
    }
    Form1->ComboBox3Change(Sender);
    PlotFilterResponse();
}

