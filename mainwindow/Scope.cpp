// The main window's construction: the order below is the order in which the
// program comes up, and later steps rely on what earlier ones built.
#include "mainwindow/Scope.h"

#include <algorithm>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "engine/RecorderMono.h"
#include "engine/RecorderStereo.h"
#include "impedance/RLCmeter1.h"
#include "instruments/WinPhase.h"
#include "mainwindow/DAprecompute.h"
#include "mainwindow/WinPresentation.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigLimits.h"
#include "settings/Settings.h"
#include "vcl/IniFiles.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "viewers/TimeCapture.h"
#include "win/Dialogs.h"
#include "win/MemoryBudget.h"
#include "win/Paths.h"

TForm1* Form1 = nullptr;
TForm* ScopeViewer = nullptr;
TForm* SpectrumViewer = nullptr;

namespace {

// Creates a window owned by the main window, hidden, and ties its global
// pointer to its lifetime.
template <class T>
T* CreateOwned(TForm1* owner, T*& pointer)
{
    pointer = NewForm<T>(owner);
    pointer->BindPointer(&pointer);
    pointer->SetVisible(false);
    return pointer;
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm1Layout(owner)
{
    Application->OnQuitSignal = [this] { EndOnQuitSignal(); };
    Application->OnDisplayLost = [this] { EndOnDisplayLost(); };
    // Plain start values are the member initialisers; the steps with a
    // visible effect follow in their order.
    NarrowPanelA();
    NarrowPanelB();
    ScopeViewer = nullptr;
    SpectrumViewer = nullptr;
    Impedance1 = nullptr;
    Label67->SetCaption("Delta Th \u2030");
    Label13->SetCaption("Delta Th \u2030");
    Label4->SetVisible(false);
    PixY->SetItemIndex(0);
    PageControl1->SetActivePage(TabSheet1);

    SetVisible(false);

    CreateLockBor();
    PreTaskA = new TDAprecompute(true);
    PreTaskB = new TDAprecompute(true);

    InitialiseCompensation(CompensationA);
    InitialiseCompensation(CompensationB);

    GetWindowsVersion();

    MaxSampleValue = 32767;
    QuantizationLevels = 65536;
    PhaseData = new TPhaseData;  // Hidden: the spectrum does not feed the phase meter yet
    ProgressBar3->SetMax(SpectrumCaptureCount);
    ScopeBox = Panel1;
    SpectrumBox = Panel3;
    ScopeTimeLabel = Label40;
    ScopeCursorLabel = Label56;
    SpectrumCursorLabel = Label54;

    CreateOwned(this, WSpectrum);
    CreateOwned(this, WScope);
    WPhase = nullptr;

    VoltsPerUnit = 1.0L;
    PercentPerUnit = 100.0L / ((MaxSampleValue + 1) * 2);
    PercentOffset = 0;
    VoltOffset = 0;
    StartingUp = true;

    SetDecimalSeparator('.');
    SetThousandSeparator(',');

    CreateOwned(this, Setting);
    Setting->DotComma->SetItemIndex(DecimalSeparator() == '.' ? 0 : 1);

    SetReadoutUnits();

    Setting->TrackBar6->SetMin(TIMEDL->Min());
    Setting->TrackBar6->SetMax(TIMEDL->Max());
    Setting->TrackBar11->SetMin(TIMEDR->Min());
    Setting->TrackBar11->SetMax(TIMEDR->Max());

    AverageCount = StrToIntDef(Setting->ComboBox8->Text(), 1);
    Setting->ProgressBar3->SetMax(SpectrumCaptureCount);

    Capturing = false;
    EngineA = nullptr;
    EngineB = nullptr;

    const String configPath = DefaultConfigurationPath();
    // A path that is no regular file (a pipe would hang the start, a link to
    // a device never end) is not read: the start goes on with the defaults.
    if (const String reason = TIniFile::UnusableReason(ToFileSystemPath(configPath)); !reason.empty())
        MessageBoxW(nullptr,
                    "The configuration file \"" + configPath + "\" is not used: " + reason +
                        ".\nThe program starts with the default settings.",
                    "Korvelle", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    TakeConfigCorrections();
    ReadStartupSettings(configPath);

    // A stored rate that is not a whole number falls back to 44100 Hz; one
    // no capture takes is raised to the lowest rate of the rate list.
    if (!TryStrToInt(StartupDeviceChoice.SamplingText, SamplingRate)) {
        SamplingRate = 44100;
        StartupDeviceChoice.SamplingText = IntToStr(SamplingRate);
    } else if (const std::int32_t usable = SamplingRateFromFile(SamplingRate, Setting->ComboBox1);
               usable != SamplingRate) {
        SamplingRate = usable;
        StartupDeviceChoice.SamplingText = IntToStr(SamplingRate);
    }
    Setting->ComboBox1->SetText(StartupDeviceChoice.SamplingText);

    CreateOwned(this, Impedance1);
    CreateOwned(this, BodeD1);

    ChannelColourA = DisplayColors[dcLeft];
    ChannelColourB = DisplayColors[dcRight];
    RulerTextColourA = 0;
    RulerTextColourB = 0;

    FillDeviceLists();
    CheckSavedDevices(configPath);
    SelectDevices();
    // A time-series file can be opened before any capture: the viewer knows
    // the device's rates and the rate from the start, not from the first
    // capture.
    ReloadCaptureViewerLists();

    ColumnsPerBin = 1;
    BinsPerColumn = 1;
    ScopeOffset = 0;
    InputRecorder = nullptr;

    {
        TComboBox* points = Setting->ComboBox3;
        const int last = points->Items()->Count() - 1;
        points->SetItemIndex(StartupDeviceChoice.PointsIndex > last ? last : StartupDeviceChoice.PointsIndex);
        BufferPoints = StrToIntDef(points->Text(), 4096);
        SpectrumPoints = BufferPoints;
        FftSize = TransformSizeFor(BufferPoints);
    }

    LinkMixerDefaults();
    TestDevicesBehindSplash();

    BuildRecorder();
    BuildEngines();
    BuildRenderer();

    TrackBar5->SetMin(-ScopeHeight);
    TrackBar5->SetMax(ScopeHeight);
    TrackBar7->SetMin(-ScopeHeight);
    TrackBar7->SetMax(ScopeHeight);
    TrackBar10->SetMax(ScopeHeight);
    TrackBar12->SetMax(ScopeHeight);
    Setting->TrackBar7->SetMin(-ScopeHeight);
    Setting->TrackBar7->SetMax(ScopeHeight);
    Setting->TrackBar9->SetMin(-ScopeHeight);
    Setting->TrackBar9->SetMax(ScopeHeight);
    Setting->TrackBar10->SetMax(ScopeHeight);
    Setting->TrackBar13->SetMax(ScopeHeight);

    DbPixelScale = 2.0L;
    DbStep = 12.0;
    VoltPixelScale = 2.0L;
    PercentPixelScale = 2.0L;
    VoltStep = 10.0L;
    PercentStep = 10.0L;
    // A surface without height or width has no scale yet; the first resize
    // gives it one.
    UnitsPerPixelY = ScopeHeight > 0 ? double(MaxSampleValue / ScopeHeight) : 0.0;
    UnitsPerPixelX = ScopeWidth > 0 ? double(MaxSampleValue / ScopeWidth) : 0.0;
    ZeroDbReference = StrToIntDef(Setting->Edit2->Text(), 0);

    ApplySpectrumDbScale();
    DbTop = DbTopSetting;
    if (Renderer) {
        Renderer->SetDbTop(DbTop);
        Renderer->SetVerticalScale(UnitsPerPixelY);
        Renderer->SetHorizontalScale(UnitsPerPixelX);
    }
    CountDbDivisions();
    CountPercentDivisions();
    CountVoltDivisions();

    // The capability test may have refilled the rate list.
    SamplingRate = StrToIntDef(Setting->ComboBox1->Text(), SamplingRate);
    SpectrumLowHz = 0;
    SpectrumHighHz = SamplingRate / 2;
    SpectrumSpanHz = SpectrumHighHz - SpectrumLowHz;
    XAxisPoints = StrToIntDef(Setting->ComboBox3->Text(), 4096);

    if (Renderer) {
        Renderer->SetZoomA(ZOOML->Position());
        Renderer->SetZoomB(ZOOMR->Position());
    }
    ScopeOffset = 0;
    ShowTimeWindow(TimeDivisionA);
    if (Renderer) {
        Renderer->SetDbPixelScale(double(DbPixelScale));
        Renderer->SetDbStep(RoundSat<int>(DbStep));
        Renderer->SetDbDivisionCount(DbDivisions);
        Renderer->SetPercentPixelScale(double(PercentPixelScale));
        Renderer->SetPercentStep(double(PercentStep));
        Renderer->SetPercentDivisionCount(PercentDivisions);
        Renderer->SetVoltPixelScale(double(VoltPixelScale));
        Renderer->SetVoltStep(double(VoltStep));
        Renderer->SetVoltDivisionCount(VoltDivisions);
    }

    CreateOwned(this, WPhase);

    Setting->MonteCarloClick(this);

    LoadConfiguration(configPath);

    if (FirLength != 0) {
        // A saved length the frame cannot hold is brought to the nearest
        // one the FIR length entry takes.
        FirLength = std::clamp(FirLength, 10, std::max(10, BufferPoints));
        Setting->Edit59->SetText(IntToStr(FirLength));
        char enter = 13;
        Setting->Edit59KeyPress(this, enter);
    } else {
        Setting->Edit59->SetText(IntToStr(EngineA ? EngineA->FirLength : 0));
        Setting->Edit59->SetColor(clWindow);
    }

    // The generator window (made by the applier) repairs what its own
    // settings cannot use as it loads them, and the windows the applier
    // fills report values they refuse: their notices join the one box of
    // the start.
    std::vector<std::string> loadNotices;
    {
        MessageBoxCollector notices;
        ApplyLoadedSettings();
        CreateGeneratorWindow();
        loadNotices = notices.Texts();
    }

    // The values of the file that had to be refused or brought into range,
    // all in one box.
    const std::vector<TConfigCorrection> corrections = TakeConfigCorrections();
    if (!corrections.empty() || !loadNotices.empty()) {
        String text = ConfigCorrectionsText(configPath, corrections);
        for (const std::string& notice : loadNotices)
            text += "\n" + notice;
        MessageBoxW(Handle(), text, "Korvelle", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    }

    // The THD store and every frequency list follow the rate and points in
    // force, with the choices the configuration gave.
    AllocThdBuffers();

    ValuesLClick(this);
    ValuesRClick(this);
    Constructed = true;
    if (QuitWhenConstructed)
        EndOnQuitSignal();
}

TForm1::~TForm1()
{
    // The destroy handler runs while this window's part still exists.
    BeforeDestruction();
    if (Application)
        Application->OnQuitSignal = nullptr;
    if (Application)
        Application->OnDisplayLost = nullptr;
    // A THD tone still playing ends with the window that started it.
    StopThdTone(MeasureTone);
    StopThdTone(SweepTone);
    ReleaseCaptureSet();
    ReleaseCaptureRings();
    delete PreTaskA;
    PreTaskA = nullptr;
    delete PreTaskB;
    PreTaskB = nullptr;
    FreeCompensation(CompensationA);
    FreeCompensation(CompensationB);
    delete PhaseData;
    PhaseData = nullptr;
    FreeLockBor();
}

void TForm1::InitialiseCompensation(TCompensation& compensation)
{
    // One spare entry: the points are counted from index 1.
    compensation.FileName.clear();
    compensation.Frequencies = memory_budget::NewArray<extended>(MaxCompensationPoints + 1);
    compensation.Levels = memory_budget::NewArray<extended>(MaxCompensationPoints + 1);
    std::fill_n(compensation.Frequencies, MaxCompensationPoints + 1, 0.0L);
    std::fill_n(compensation.Levels, MaxCompensationPoints + 1, 0.0L);
    compensation.PointCount = 4;
    compensation.Frequencies[1] = 10;
    compensation.Frequencies[2] = 100;
    compensation.Frequencies[3] = 1000;
    compensation.Frequencies[4] = 10000;
    compensation.CurveType = 0;
    compensation.Enabled = false;
    compensation.Weighting = 0;
}

void TForm1::FreeCompensation(TCompensation& compensation)
{
    delete[] compensation.Frequencies;
    compensation.Frequencies = nullptr;
    delete[] compensation.Levels;
    compensation.Levels = nullptr;
}

void TForm1::TestDevicesBehindSplash()
{
    // A listing still running would hold the test up: the test runs when the
    // devices are listed.
    if (DevicesPending || (InputDeviceCount <= 0 && OutputDeviceCount <= 0))
        return;
    TPresentation* splash = NewForm<TPresentation>(this);
    if (InputDeviceCount > 0)
        TestSoundDevices(InputDevice, Setting->Memo1, Setting->ComboBox1, true, Setting->Label21, splash,
                         Setting->Label45, true);
    if (OutputDeviceCount > 0)
        TestSoundDevices(OutputDevice, Setting->Memo2, GenFunTEMP, false, Setting->Label56, splash,
                         Setting->Label50, true);
    splash->SetVisible(false);
    delete splash;
}

void TForm1::BuildRecorder()
{
    const bool stereo = Setting->MonoStereo->ItemIndex() == 1;
    const std::int32_t channels = stereo ? 2 : 1;
    int bits = 0;
    if (Setting->otto->Checked())
        bits = 8;
    else if (Setting->sedici->Checked())
        bits = 16;
    else if (Setting->ventiquattro->Checked())
        bits = 24;
    else if (Setting->trentadue->Checked())
        bits = 32;
    switch (bits) {
    case 8:
        InputRecorder = stereo ? static_cast<Recorder*>(new RecorderS8(BufferPoints, SamplingRate, channels, bits,
                                                                       InputDevice))
                               : new RecorderM8(BufferPoints, SamplingRate, channels, bits, InputDevice);
        break;
    case 16:
        InputRecorder = stereo ? static_cast<Recorder*>(new RecorderS16(BufferPoints, SamplingRate, channels, bits,
                                                                        InputDevice))
                               : new RecorderM16(BufferPoints, SamplingRate, channels, bits, InputDevice);
        break;
    case 24:
        InputRecorder = stereo ? static_cast<Recorder*>(new RecorderS24(BufferPoints, SamplingRate, channels, bits,
                                                                        InputDevice))
                               : new RecorderM24(BufferPoints, SamplingRate, channels, bits, InputDevice);
        break;
    case 32:
        InputRecorder = stereo ? static_cast<Recorder*>(new RecorderS32(BufferPoints, SamplingRate, channels, bits,
                                                                        InputDevice))
                               : new RecorderM32(BufferPoints, SamplingRate, channels, bits, InputDevice);
        break;
    default:
        break;  // no depth chosen: no reader
    }
}

void TForm1::BuildEngines()
{
    const double nyquist = SamplingRate / 2;
    auto cutoff = [&](TEdit* edit, double fallback) {
        return static_cast<float>(TextToFloatChecked(edit->Text(), fallback, 0.001, nyquist, false, Handle()));
    };
    const float a1 = cutoff(Setting->Edit3, 5000);
    const float a2 = cutoff(Setting->Edit4, 6000);
    const std::int32_t window = Setting->ComboBox5->ItemIndex();
    EngineA = new Fft(FftSize, SamplingRate, BufferPoints, window, 1, Setting->FiltA->ItemIndex(), a1, a2,
                      &CompensationA);
    const float b1 = cutoff(Setting->Edit5, 5000);
    const float b2 = cutoff(Setting->Edit6, 6000);
    EngineB = new Fft(FftSize, SamplingRate, BufferPoints, window, 1, Setting->FiltB->ItemIndex(), b1, b2,
                      &CompensationB);
    EngineA->CrossMode = 0;
    EngineB->CrossMode = 0;
    EngineA->Partner = EngineB;
    EngineB->Partner = EngineA;
    Setting->FiltAClick(this);
    Setting->FiltBClick(this);
}

void TForm1::BuildRenderer()
{
    ScopeWidth = ScopeBox->Width();
    ScopeHeight = ScopeBox->Height();
    delete Renderer;
    Renderer = nullptr;
    // Each trace holds a whole transform, which is never shorter than a block.
    const int size = EngineA ? EngineA->FftSize : FftSize;
    Renderer = new ViewWave(ScopeBox, 0, size, ScopeHeight, ScopeWidth, 0, SpectrumBox, size, DivisionsX, DivisionsY,
                            TraceThickness);
    PushRendererSettings();
    if (!CaptureRingA || CaptureRingPoints < BufferPoints)
        AllocateCaptureRings();
}

void TForm1::ReleaseCaptureSet()
{
    // The capture thread works on the set: it ends first.
    if (CaptureThread) {
        CaptureThread->RequestStop();
        CaptureThread->WaitFor();
        delete CaptureThread;
        CaptureThread = nullptr;
        Capturing = false;
    }
    DeleteCaptureSet();
}

void TForm1::DeleteCaptureSet()
{
    delete InputRecorder;
    InputRecorder = nullptr;
    delete EngineA;
    EngineA = nullptr;
    delete EngineB;
    EngineB = nullptr;
    delete Renderer;
    Renderer = nullptr;
}
