#pragma once
// The main window: the live scope and spectrum, the channel groups and the
// option pages. Its constructor builds the whole measuring system (the
// engine lock, the sub-windows, the device lists, the capture set) before
// the window is first shown; capture starts only with "On".
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Compensation.h"
#include "engine/Global_var.h"
#include "engine/Levels.h"
#include "forms/Form1Layout.h"
#include "mainwindow/ReadoutPace.h"
#include "mainwindow/ThdWindows.h"
#include "viewers/CurveRecord.h"
#include "vcl/Color.h"
#include "vcl/Graphics.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

class Recorder;
class Fft;
class ViewWave;
class GetData;
class TaskAUC;
class TPresentation;

// What the short first read of the configuration file found, and the main
// window's saved placement (filled by the full read).
struct TStatus {
    std::int32_t PointsIndex = 6;         // [Device] Points
    String SamplingText = "40960";        // [Device] Sampling
    std::int32_t InputDevice = 0;         // [Device] Device
    std::int32_t OutputDevice = 0;        // [Device] DeviceOUT
    std::int32_t MainWinHeight = 0;
    std::int32_t MainWinWidth = 0;
    std::int32_t MainWinTop = 0;
    std::int32_t MainWinLeft = 0;
};

extern TStatus StartupDeviceChoice;

// One label of the spectrum's frequency strip: its left edge (all labels
// stand at y = 1), its text and its font style.
struct FrequencyStripLabel {
    std::int32_t x = 0;
    String text;
    TFontStyles style;
};

// The configuration file the program starts with: the executable's path
// with ".INI", unless a test has redirected it.
String DefaultConfigurationPath();
// Redirects the start-up configuration file (tests); an empty path returns
// to the default.
void SetDefaultConfigurationPath(const String& path);

class TForm1 : public TForm1Layout {
public:
    explicit TForm1(TComponent* owner);
    ~TForm1() override;

    // --- capture set and acquisition parameters ---------------------------
    Recorder* InputRecorder = nullptr;  // owned
    Fft* EngineA = nullptr;             // owned; partner of EngineB
    Fft* EngineB = nullptr;             // owned; partner of EngineA
    ViewWave* Renderer = nullptr;       // owned; null until the renderer exists
    GetData* CaptureThread = nullptr;   // null while capture is stopped
    SampleCursor CaptureCursor{};
    bool Capturing = false;
    std::int32_t SamplingRate = 0;
    std::int32_t BufferPoints = 0;
    std::int32_t FftSize = 0;
    std::int32_t SpectrumPoints = 0;
    std::int32_t XAxisPoints = 0;
    std::int32_t InputDevice = 0;   // 0 the default device, i + 1 device i
    std::int32_t OutputDevice = 0;
    std::int32_t AverageCount = 1;
    std::int32_t DelayA = 0, DelayB = 0;
    std::int32_t FirLength = 0;
    std::int32_t ChannelMode = 0;
    std::int32_t XAxisMode = 0;
    std::int32_t OsFamily = 0;
    TCompensation CompensationA;
    TCompensation CompensationB;

    // --- views and geometry -------------------------------------------------
    TPaintBox* ScopeBox = nullptr;
    TPaintBox* SpectrumBox = nullptr;
    std::int32_t ScopeWidth = 0, ScopeHeight = 0;
    std::int32_t SpectrumWidth = 0;
    std::int32_t DivisionsX = 10, DivisionsY = 8;
    double UnitsPerPixelY = 0, UnitsPerPixelX = 0;
    std::int32_t ScopeOffset = 0;
    std::int16_t TimeDivisionA = 0, TimeDivisionB = 0;
    std::int32_t TraceThickness = 0;
    std::int32_t ColumnsPerBin = 1, BinsPerColumn = 1;
    double SpectrumLowHz = 0, SpectrumHighHz = 0, SpectrumSpanHz = 0;
    extended ZeroDbReference = 0;
    double DbTop = 0;
    // The dB-scale top the spectrum scale setting gives; ApplySpectrumDbScale
    // brings it up to date.
    double DbTopSetting = 0;
    extended DbPixelScale = 2.0L;
    double DbStep = 12.0;
    extended PercentPixelScale = 2.0L, PercentStep = 10.0L;
    extended VoltPixelScale = 2.0L, VoltStep = 10.0L;
    std::int32_t DbDivisions = 0, PercentDivisions = 0, VoltDivisions = 0;
    std::int32_t VoltStepDivisions = 6;
    extended PercentRange = 110.0L;
    std::int32_t PercentZoomMin = 1, PercentZoomMax = 110, PercentZoom = 1;
    std::int32_t VoltZoomMin = 1, VoltZoomMax = 110, VoltZoom = 1;
    std::int32_t DbZoomMin = 10, DbZoomMax = 150, DbZoom = 50;
    extended PercentOffset = 0, VoltOffset = 0;
    TColor SpectrumGridColour = TColor(0xF0CAA6);
    std::int32_t SpectrumPointsPerPixel = 0, ScopePointsPerPixel = 0;
    bool FullDaA = true, FullDaB = false;

    // --- readouts and overlay texts ---------------------------------------
    extended VoltsPerUnit = 1.0L;
    extended PercentPerUnit = 0;
    std::int32_t VoltDecimals = 2, PercentDecimals = 2;
    extended StatisticsSumA = 0, StatisticsSquaresA = 0, StatisticsCountA = 0;
    extended StatisticsSumB = 0, StatisticsSquaresB = 0, StatisticsCountB = 0;
    String LevelTextA = "-infinite", LevelTextB = "-infinite";
    String CursorText = "0.00000";
    String ThdTextA = "0.00", ThdTextB = "0.00", ScopeCaptureText = "0.00";
    String ScopeUnitText = "%fs", SpectrumUnitText = "dB";
    bool ShowLevelA = false, ShowLevelB = false, ShowThdA = false, ShowThdB = false;
    bool ShowCursorText = true;
    bool ScopeCaptureDrawing = false;
    bool RulerActiveA = false, RulerActiveB = false;
    TColor ChannelColourA = clBlack, ChannelColourB = clBlack;
    TColor RulerTextColourA = clBlack, RulerTextColourB = clBlack;
    TLabel* ScopeTimeLabel = nullptr;
    TLabel* ScopeCursorLabel = nullptr;
    TLabel* SpectrumCursorLabel = nullptr;

    // --- window layout --------------------------------------------------------
    bool Floating = false;
    bool StartingUp = true;
    // Set once the constructor has finished: the mode switch shows the main
    // window only then (at start the application shows it).
    bool Constructed = false;
    // A quit signal came while the window was being built; it is served
    // once the window is whole.
    bool QuitWhenConstructed = false;
    bool SpectrumInOwnWindow = false, ScopeInOwnWindow = false;
    std::int32_t CaptionAllowance = 0;
    std::int32_t SavedHeight = 0, SavedWidth = 0;
    std::array<int, 4> MainRectToSave() const;  // left, top, width, height
    // The window modes: the floating/standard switch (it always toggles),
    // its toolbar button (which stops and restarts a running capture), the
    // size rules of the mode, and the toolbar's placing.
    virtual void Button13Click(TObject* Sender);
    void Button27Click(TObject* Sender) override;
    void ApplyWindowMode();
    void ArrangeToolbar();
    // The level overlay a return to standard mode gives by channel mode.
    void ApplyStandardLevelOverlay();
    // The scope and the spectrum into or out of their own windows (the
    // settings window's "Oscilloscope" and "Spectrum Analyser" boxes).
    virtual void CheckBox10Click(TObject* Sender);
    virtual void Spectrum(TObject* Sender);
    // Grid size, scales and position ranges of the scope from a picture box.
    void SetScopeGeometry(TPaintBox* grid);
    // Standard mode's layout of the panels at every size.
    void FormResize(TObject* Sender) override;
    // "Stay on top".
    void CheckBox8Click(TObject* Sender) override;
    // Shows the about box when it is hidden and hides it when it is shown,
    // as the menu's "About" does.
    virtual void Button17Click(TObject* Sender) { about1Click(Sender); }

    // --- channel modes ------------------------------------------------------
    // Applies the mode selected in Channels to every window that shows
    // channel data.
    void ChannelsChange(TObject* Sender) override;
    // A channel's controls (and their settings-window twins); its trigger
    // settings only while its trigger box is ticked.
    void EnableChannelAControls(bool on);
    void EnableChannelBControls(bool on);
    // The group box and the controls together.
    void EnableChannelGroupA(bool on);
    void EnableChannelGroupB(bool on);
    // Scope rulers: kind 1 channel A, 2 channel B, 3 channel B as the XY
    // partner (the strip under the scope). Showing one lays it out, marks it
    // active (drawn in the channel's colours) and keeps the channel colour.
    void ShowRuler(int kind, TColor colour);
    void DeactivateRuler(int kind);
    void SetRulerColours(int kind, TColor text, TColor background);
    bool IsRulerActive(int kind) const;
    // The value panels of the colour applier are the rulers: panel 1 is
    // channel A, 2 channel B, 3 channel B in XY.
    void ShowValuePanel(int panel, TColor colour) { ShowRuler(panel, colour); }
    void HideValuePanel(int panel) { DeactivateRuler(panel); }
    bool IsValuePanelShown(int panel) const { return IsRulerActive(panel); }
    void SetChannelColour(int panel, TColor colour);
    // THD overlay flags by mode, copied to the settings window's twins.
    void THDClick(TObject* Sender) override;
    // Cal ticked and its units not dB.
    bool VoltsCalibrated() const;
    // Channel B's position range (main and settings track bars): -range .. range.
    void SetPositionRangeB(int range);
    // Channel controls, labels and ruler panels of the detached scope by mode.
    void ApplyModeToDetachedScope();

    // --- commands: toolbar, instrument boxes, pop-up menu, timers ----------
    void Button21Click(TObject* Sender) override;  // shows the settings window
    void Button7Click(TObject* Sender) override;   // "Scope": the scope's own window
    void Button24Click(TObject* Sender) override;  // "Spectrum": the spectrum's own window
    void Button22Click(TObject* Sender) override;  // "Phase"
    void NameClick(TObject* Sender) override;      // "Wave"
    void Button25Click(TObject* Sender) override;  // "Freq.meter"
    void FilterClick(TObject* Sender) override;
    void Button26Click(TObject* Sender) override;  // "HELP"
    void InputChange(TObject* Sender) override;
    void VolumeOutChange(TObject* Sender) override;
    void InputGainClick(TObject* Sender) override;
    void OutputGainClick(TObject* Sender) override;
    void CheckBox4Click(TObject* Sender) override;
    void CheckBox9Click(TObject* Sender) override;
    void CheckBox14Click(TObject* Sender) override;
    void CheckBox15Click(TObject* Sender) override;
    void IMDClick(TObject* Sender) override;
    void ButtonGenOnClick(TObject* Sender) override;
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button14Click(TObject* Sender) override;  // "Info"
    void DCremovalLClick(TObject* Sender) override;
    void DCremovalRClick(TObject* Sender) override;
    void FULLvalueClick(TObject* Sender) override;
    void Preset1Click(TObject* Sender) override;
    void Preset2Click(TObject* Sender) override;
    void PixYClick(TObject* Sender) override;
    void VOLTstepChange(TObject* Sender) override;
    void SpeedButton1Click(TObject* Sender) override;
    void Panel3Paint(TObject* Sender) override;
    void about1Click(TObject* Sender) override;
    void Help1Click(TObject* Sender) override;
    void Info1Click(TObject* Sender) override;
    void akeSpectrumscreenshot1Click(TObject* Sender) override;
    void akeScopescreenshot1Click(TObject* Sender) override;
    void AutoscaleSpectrum1Click(TObject* Sender) override;
    void AdjustINPUTgainWindowsutility1Click(TObject* Sender) override;
    void AdjustOUTPUTgainWindowsutility1Click(TObject* Sender) override;
    void Timer1Timer(TObject* Sender) override;
    void TimerMemoTimeTimer(TObject* Sender) override;
    // Every 10 s of a rate scan: the prompt that offers to stop it.
    void TimerBoardTimer(TObject* Sender) override;
    // Hands the mixer operations the running capture and generator devices
    // and the capture format.
    void LinkMixerDefaults();
    // The decimals of the volt and percent readouts; with the millivolt
    // check the unit (1 volts, 1000 millivolts) follows VoltRange, else it is
    // the given one. Returns the unit.
    extended ValueDecimals(bool millivoltCheck, extended unit = 1);
    // The generator's on/off command while the generator window exists.
    std::function<void(TObject*)> GeneratorOnOff;
    // "Capture scope": start, or a second press that ends the capture.
    void Button12Click(TObject* Sender) override;
    std::int32_t ScopeCaptureRequests = 0;

    // --- captured spectrum, log viewers and screen shots (SpectrumCapture.cpp,
    // LogViewers.cpp) ---------------------------------------------------------
    // "Capture spectrum": start, or a second click that ends the capture.
    void Button9Click(TObject* Sender) override;
    // The capture's end step: controls back, an early end divided, the fill.
    void Timer2Timer(TObject* Sender) override;
    // The viewer BodeD filled from the two analysers and shown.
    void FillCapturedSpectrum();
    // Accumulator entry k of the engine in dB, or -999 when not above 0.
    extended CapturedLevelDb(const Fft* engine, std::int32_t k) const;
    // One block into the running capture: the one engine, or both (first
    // the progress engine, whose accumulation ends the capture).
    void AddCapturedBlock(Fft* first, Fft* second);
    // Bins 0 .. N/2 of the last transform each engine (0 A, 1 B) gave the
    // capture: between two blocks the capture thread already loads the next
    // block's samples into the engine, so the fill takes its phases from
    // here. Empty until the capture's first block.
    std::vector<ComplexBin> CapturedBins[2];
    // The viewer the running capture created (by its serial): a file
    // command that replaced it leaves the capture nothing to fill.
    std::uint64_t SpectrumCaptureViewer = 0;
    // The three log viewers, "Manual" and "Open graph".
    void Button3Click(TObject* Sender) override;
    void Button4Click(TObject* Sender) override;
    void GviewerClick(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void ViewGraphClick(TObject* Sender) override;
    // Opens a chosen chart file in the viewer its marker names.
    void OpenGraphFile(const String& fileName);
    // A screen shot of the panel: shown in a new screen-shot viewer and
    // saved in the folder "ScreenShot" (viewers/SCview.h).
    void SaveScreenShot(const String& kind, TControl* area);
    // The "Screenshot" group: "Scope" and "View" ("Spectrum" is with the
    // spectrum's options).
    void Button2Click(TObject* Sender) override;
    void SSviewClick(TObject* Sender) override;

    // --- configuration ------------------------------------------------------
    // The file the next save writes, kept whole whatever its length: a name
    // cut short would send the save to another file.
    String ConfigFileName;
    String CompensationSummary;
    void SetConfigFileName(const String& path) { ConfigFileName = path; }
    String ConfigFileNameText() const { return ConfigFileName; }

    // --- state of other subsystems that the constructor starts --------------
    CurveRecord ThdList;
    std::int32_t ThdSelectedRow = 1;
    std::int32_t ThdValueDecimals = 4;
    bool ThdCalibrating = false;
    bool ThdStoreRequested = false;
    ThdCalibrationStore ThdCalibration;  // built by AllocThdBuffers
    std::int32_t ThdHarmonicCount = 50;
    // Rebuilds the THD calibration store for FftSize (every calibration is
    // lost), refills the frequency lists and chooses the THD test frequency
    // just below 1000 Hz. Run after every change of rate, points or slot count.
    void AllocThdBuffers();
    void FreeThdBuffers();
    // Refills every list of bin frequencies from SamplingRate and FftSize,
    // keeping the remembered choices, and sets BinWidth.
    void FillFrequencyLists();
    // --- THD page: measure, list and sweep, calibration, master level -----
    // A test tone of the generator's loop playback: the handle and buffer it
    // was started with, which its one stop hands back.
    struct ThdTone {
        HWAVEOUT Handle = nullptr;
        LoopBuffer* Buffer = nullptr;
        bool Started = false;
    };
    ThdTone MeasureTone, SweepTone;
    // The generator's tone and the curve viewer as the page reaches them.
    ThdWindowHooks ThdWindows = RealThdWindows();
    bool ThdCaptureWasRunning = false;
    std::int32_t ThdSavedAveraging = 0, ThdSavedWindow = 0;
    // Measure's locks and forced averaging and window are in place.
    bool ThdSettingsLocked = false;
    std::int32_t ThdCalStep = 0;
    std::int32_t ThdSweepIndex = 0;
    std::int32_t ThdMeanPhase = -1;
    bool ThdSweepRunning = false;
    bool ThdCalEnabledSaved = true;                         // "+noise"
    bool ThdSavedSourceEnabled = true, ThdSavedViewEnabled = true,  // "Auto"
        ThdSavedFreqListEnabled = true;
    bool VolumeGuard = false;
    bool GeneratorLevelGuard = false;
    // The device volume last set, what a failed read returns.
    std::int32_t LastOutputVolume = 0;
    // The output volume controls wait for the device list when their device
    // (the default) is known only with it: whether its volume can be read.
    bool OutputVolumeWaits = false;
    // The volume controls (main window's level, impedance meter's level and
    // its "Auto" tone button) work only on a device whose volume can be read.
    void EnableOutputVolumeControls(bool readable);
    void ApplyWaitingOutputVolume();
    void SourceClick(TObject* Sender) override;
    void FreqListChange(TObject* Sender) override;
    void MeasureSClick(TObject* Sender) override;
    void THDnoiseClick(TObject* Sender) override;
    void THDmeanClick(TObject* Sender) override;
    void THDcalClick(TObject* Sender) override;
    void TimerTHDTimer(TObject* Sender) override;
    void CalResetClick(TObject* Sender) override;
    void AddClick(TObject* Sender) override;
    void RemoveClick(TObject* Sender) override;
    void ListTHDSelectCell(TObject* Sender) override;
    void ViewClick(TObject* Sender) override;
    void AutoTHDClick(TObject* Sender) override;
    void ThdAutoTimer(TObject* Sender) override;
    void ThdAutoReadTimer(TObject* Sender) override;
    void OutVolumeChange(TObject* Sender) override;
    void OutLevKeyPress(TObject* Sender, char& Key) override;
    bool AddThdRow(extended frequency, extended value);
    std::int32_t FindThdRow(extended frequency) const;
    void SetOutputVolume(extended x);
    std::int32_t GetOutputVolume();
    void SetMasterOutputLevel(extended x);
    // Helpers of the THD page.
    void ClearThdRunningSums();
    void LockThdSettings();
    void ReleaseThdSettings();
    bool StartThdTone(ThdTone& tone);
    void StopThdTone(ThdTone& tone);
    // A sweep tone would not start: the message, the tone's stop, and Measure,
    // View, Del and "Auto" given back.
    void SweepToneFailed();
    extended ThdToneFrequency() const;
    void StartMeasuringSweep();
    void StopMeasuringSweep();
    void EndMeasuringSweep();
    // The pending Add of the THD list, taken by a THD step whose reading is
    // the text given (an error text leaves it pending).
    void TakePendingThdAdd(Fft* engine, const String& reading);
    void SetThdBin(std::int32_t bin, std::int32_t slot);
    void ClearThdSlot(std::int32_t slot);
    void MoveMasterLevelCompanions();
    TaskAUC* SpectrumUncertaintyTask = nullptr;
    TaskAUC* ScopeUncertaintyTask = nullptr;
    std::int32_t SpectrumStopRetries = 0, ScopeStopRetries = 0;
    bool SpectrumUncertaintyStopping = false, ScopeUncertaintyStopping = false;
    bool SpectrumCaptureRunning = false;
    std::int32_t SpectrumCaptureCount = 100;
    bool ScopeCaptureRunning = false;
    std::int32_t ScopeCaptureSamples = 0, ScopeCaptureProgress = 0;
    bool ScopeCaptureTriggered = false;
    std::int32_t ScopeCaptureBlocks = 0, ScopeCaptureLastBlock = 0;
    std::int32_t* ScopeCaptureBufferA = nullptr;  // not allocated until a capture
    std::int32_t* ScopeCaptureBufferB = nullptr;
    bool TimeSeriesQuestionOpen = false;
    bool FreqMeterShown = false;
    bool StopRateScan = false;
    // Set while a capability test runs (its rate scan pumps messages): the
    // windows' commands wait for it to end ("On" and the device commands do
    // nothing, a close stops the scan and is carried out after the test).
    bool RateScanRunning = false;
    bool CloseAfterRateScan = false;

    // --- operations -----------------------------------------------------------
    // Classifies the running system into OsFamily and returns its text.
    String GetWindowsVersion();
    // The short first read of the configuration file.
    void ReadStartupSettings(const String& fileName);
    // The full read and its application.
    void LoadConfiguration(const String& fileName);
    void ApplyLoadedSettings();
    // Reads a ".cmp" compensation curve into frequency and level arrays from
    // index 1 and returns the points read (0: none; a missing file gives the
    // four flat default points).
    int ReadCompensationFile(extended* frequencies, extended* levels, int channel,
                             const String& fileName);
    // Creates the generator window, hidden, and ties it to this window.
    void CreateGeneratorWindow();
    // Reports one device's capabilities into the settings window.
    std::int32_t TestSoundDevices(std::int32_t deviceIndex, TMemo* report, TComboBox* rates, bool isInput,
                                  TLabel* detected, TPresentation* splash, TLabel* oversampling, bool skipScan);
    void NarrowPanelA();
    void NarrowPanelB();
    void SetReadoutUnits();
    void ApplySpectrumDbScale();
    void CountDbDivisions();
    void CountPercentDivisions();
    void CountVoltDivisions();
    void ShowTimeWindow(std::int16_t timeDivision);
    // The window title and the time-division rows of the information list.
    void UpdateInfo();
    // Pushes DisplayColors into every open window by channel mode.
    void ApplyDisplayColors();

    void ValuesLClick(TObject* Sender) override;
    void ValuesRClick(TObject* Sender) override;

    // --- capture: start and stop, capture thread hand-over, per-block pass ---
    // Full scale, unit conversions and the buffer duration.
    extended InvZeroDbReference = 1.0L;
    std::int32_t MaxSampleInt = 32767;
    double BufferTime = 0;             // ms
    std::int64_t BufferTimeMs = 0;     // ms, truncated
    void SetFullScale(extended fullScale, extended dbOffset);
    extended ToVolts(extended x) const { return x * VoltsPerUnit; }
    extended ToPercentFullScale(extended x) const { return x * PercentPerUnit; }
    void ComputeBufferTime();

    // Capture set, start and stop.
    void FreeCaptureObjects();
    void BuildCaptureObjects();
    // False when the start did not happen (cancelled or refused).
    bool StartCapture(bool fromButton);
    void StopCapture(bool fromButton);
    void OnButtonClick(TObject* Sender) override;
    void ComboBox1Change(TObject* Sender);  // sampling rate (settings window)
    void ComboBox3Change(TObject* Sender);  // buffer points (settings window)
    void ComboBox4Change(TObject* Sender);  // input device (settings window)
    // The D/A tables of the channels with full D/A are rebuilt before use.
    void MarkDaTablesStale();
    // Settings the capture thread reads, copied from the controls (GUI
    // thread); the per-block pass and the timing hand-over keep it current.
    void RefreshCaptureSnapshot();
    // The sampling-rate text of the last start that opened its device (at
    // first the one the configuration file gave), and whether the rate in
    // force was refused at its last start: a save then keeps the rate that
    // worked, so the next start does not fail the same way.
    String WorkingSamplingText;
    bool SamplingRefused = false;
    String SamplingTextToSave() const;
    // --- configuration applied as a whole ------------------------------------
    // Raised while the applier runs the handlers that would otherwise
    // overwrite the loaded scale positions.
    bool LoadingSettings = false;
    // The recording level as the settings window last showed it (0 .. 65535).
    std::int32_t InputLevel = 0;
    // "Open Config" of a chosen file: checked first (a file that cannot be
    // read or holds no configuration section changes nothing and is
    // reported), then capture stops, the file is read and applied, and one
    // box reports refused values and missing or unknown settings. False
    // when nothing was changed.
    bool OpenConfiguration(const String& fileName);
    // Set when the last stop found a capture thread that would not end.
    bool CaptureThreadHung = false;
    // How long a stop waits for the capture thread beyond two buffer times
    // before it reports the thread as hung, in ms.
    unsigned CaptureStopGraceMs = 10000;

    // The block watchdog: 1 after a finished buffer, down by one per pass and
    // per unfinished buffer examined.
    void BlockArrived() { BlockWatchdog.store(1); }
    void BlockMissed() { BlockWatchdog.fetch_sub(1); }
    std::int32_t BlockCounter() const { return BlockWatchdog.load(); }
    std::atomic<std::int32_t> BlockWatchdog{0};
    // "Auto zero dB": 1 requested, 2 one block runs with the window "None".
    std::atomic<std::int32_t> AutoZeroDbState{0};
    std::int32_t AutoZeroSavedWindow = 0;
    // The capture thread's timing of the last cycle (shown in the overload panel).
    std::int64_t TimingUsedMs = 0, TimingWaitMs = 0;
    // The live readouts' pace (level captions and bars, value panels, the
    // timing texts): the signal time captured since "On", in ms, advanced by
    // every block the capture thread hands over; ReadoutsDue says whether
    // the block being passed sets the widgets (always outside a capture),
    // TimingTextsDue whether the cycle's timing texts follow it,
    // BlockSinceTiming whether the cycle passed a block at all.
    double CapturedSignalMs = 0;
    ReadoutPace BlockReadoutPace;
    bool ReadoutsDue = true;
    bool TimingTextsDue = true;
    bool BlockSinceTiming = false;
    std::uint64_t CaptureLostFrames = 0;  // as the capture thread last showed it
    // True while the sound devices are still being listed (the lists hold the
    // built-in devices); DevicesListed fills them and applies the saved choice.
    bool DevicesPending = false;
    void DevicesListed();
    // Sound servers do not answer the listing (the wave layer's notice came):
    // their devices are listed meanwhile, marked (NotAnsweringMark), and can
    // be chosen; opening one says its server is not answering. The complete
    // list replaces them when the servers answer.
    bool ServersSilent = false;
    bool DevicesMarked = false;  // the lists hold the marked devices
    void ListDevicesNotAnswering();
    // A device choice as the configuration keeps it: the list entry (0 the
    // default device) and the device's name ("" in older files).
    struct SavedDevice {
        std::int32_t Number = 0;
        String Name;
    };
    // While the devices are being listed the saved choice of each direction
    // waits for the list (a device among the built-in ones shows at once),
    // unless the user chooses a device of that direction meanwhile.
    struct HeldDevice {
        bool Waits = false;
        SavedDevice Saved;
        std::int32_t Shown = 0;  // the entry chosen meanwhile: any other is a choice made since
    };
    HeldDevice HeldInput, HeldOutput;
    // The user chose a device of the direction: a saved choice still waiting
    // for the list gives way to it.
    void DeviceChosenByUser(bool input);
    // The choice to save for a direction: the one waiting for the list, else
    // the list's (the name for a device other than the default).
    SavedDevice DeviceChoiceToSave(bool input) const;
    // A capture asked for while its device is not known yet (the default or
    // a saved device beyond the built-in ones, before the list is complete)
    // starts when the list is; the On button shows it waiting.
    bool CaptureWaitsForDevices = false;
    // When the capture waits for a device now marked as not answering, says
    // so at once, as an open of it would (the box and the lamp's hint), and
    // goes on waiting: the capture starts when the server answers. False
    // when no capture waits for such a device.
    bool TellWaitingCaptureNotAnswering();
    // Whether a device entry (0 the default) can be used now: until the
    // devices are listed only the built-in ones can.
    bool DeviceKnownNow(std::int32_t entry) const;
    // Whether a device entry is one marked as not answering: known by name
    // only, it is opened (to be told so) but never asked anything else.
    bool DeviceMarkedNow(std::int32_t entry) const;

    // Per-block pass.
    void ProcessBlock();
    void ResetScopeCapture();
    // The pass's start rules of a running scope capture, with the mode, the
    // trigger levels and the slots' first crossings (-1: none) of the block.
    void ScopeCaptureStartRules(std::int32_t mode, std::int32_t levelA, std::int32_t levelB, std::int32_t iA,
                                std::int32_t iB);
    // Ends a scope capture whose stop came while its rule still waited.
    void EndScopeCaptureFromPass();
    // --- scope capture into the time-series viewer (ScopeCapture.cpp)
    // Appends from the history ring (oldest block first, ending with the
    // block that triggered) and sets the viewer's capture mark.
    void CopyBlockToCaptureWindow(std::int32_t firstSample, std::int32_t levelA, std::int32_t levelB);
    // The capture reached its length: buttons back, viewer shown by TimerMemoTime.
    void FinishScopeCapture();
    // The viewer's window and sampling-rate lists from the settings window.
    void ReloadCaptureViewerLists();
    // The capture's buttons and progress bars as they are between captures
    // (the capture flags cleared).
    void ScopeCaptureControlsIdle();
    // Channel-A samples at or above the level counted so far (the
    // consecutive-samples test of the start).
    std::int32_t ConsecutiveCount = 0;
    // The level bar of slot 0 (A) or 1 (B).
    TProgressBar* SlotLevelBar(int slot) const;
    // The spectrum and scope boxes and the cursor label of the window mode:
    // the detached windows' while floating, else the main window's.
    void SelectViewsByLayout();
    // The channel mode the capture thread loaded the block with, while the
    // pass of that block runs (-1 otherwise): the pass follows the load, so
    // a mode changed between the load and the pass takes effect at the next
    // block instead of transforming an engine that was not filled.
    std::int32_t LoadedChannelMode = -1;
    bool FftEnabled = true;
    bool CepstrumA = false, CepstrumB = false;
    HDC SpectrumDC = nullptr, ScopeDC = nullptr;
    TProgressBar* LevelBarA = nullptr;
    TProgressBar* LevelBarB = nullptr;
    // Statistics of the two channel slots.
    extended HighestA = 0, LowestA = 0, HighestB = 0, LowestB = 0;
    std::int32_t HighestIntA = 0, LowestIntA = 0, HighestIntB = 0, LowestIntB = 0;
    std::int32_t** CaptureRingA = nullptr;  // CaptureRingRows rows of BufferPoints samples
    std::int32_t** CaptureRingB = nullptr;
    std::int32_t CaptureRingPosition = -1;
    bool PreTriggerRecording = false;
    std::int32_t PreTriggerBuffers = 0;
    extended CalHighestSumA = 0, CalHighestSumB = 0, CalLowestSumA = 0, CalLowestSumB = 0;
    extended CalRmsSumA = 0, CalRmsSumB = 0;
    std::int32_t CalBlockCount = 0;
    // Calibration: the block means' sum (a "DC" reference), the peak-to-peak
    // full scale in volts, the reference of the last factor and the unit of
    // the readouts ("Vpp" calibrated, "%fs" not).
    extended CalMeanSumA = 0, CalMeanSumB = 0;
    extended FullScaleVolts = 0;
    double CalibrationReference = 0;
    String ReadoutUnit = "%fs";
    std::int32_t ThdReferenceLevel = 0;
    // Uncertainty feeds of the spectrum.
    void FeedSpectrumUncertainty(Fft* engine);
    void FeedTransferUncertainty(Fft* numerator, Fft* denominator);
    // Operations of the capture viewers that the pass feeds.
    void AccumulateCapturedSpectrum(Fft* engine);
    void AccumulateCapturedSpectra(Fft* a, Fft* b);
    void CaptureScopeStep(std::int32_t firstSample, std::int32_t levelA, std::int32_t levelB);
    // Hands the display state to the renderer through its setters.
    void PushRendererSettings();
    // The capture thread's timing of one cycle: "used" and "wait" in ms.
    // The late-cycle colours follow every cycle; the two texts only when
    // `showTexts` (the readouts' pace) and then only if they changed.
    void ShowCaptureTiming(std::int64_t usedMs, std::int64_t waitMs, bool showTexts = true);
    // The capture's lost frames on the OverLoad panel (red, the count in its
    // hint), or yellow while the device has not delivered its first block.
    void ShowCaptureLoss(std::uint64_t lostFrames, bool waitingForFirstBlock);
    // The automatic zero-dB reference, run after the block "Auto zero dB"
    // transformed without a window: the loudest line of the shown channel
    // becomes 0 dB (the transfer modes centre their curve instead).
    void Button8Click(TObject* Sender);
    void ReleaseCaptureRings();
    void AllocateCaptureRings();
    std::int32_t CaptureRingPoints = 0;  // samples per ring row
    // The sample pass over the slots that run (a null engine skips its
    // slot); updates the trigger indexes of the pass.
    void SamplePass(Fft* slotA, Fft* slotB, std::int32_t levelA, std::int32_t levelB, std::int32_t& indexA,
                    std::int32_t& indexB);
    // The level readouts, bars, integer extremes and calibration sums.
    void LevelStep();
    // The THD readout of slot 0 (A) or 1 (B) with an engine.
    void ThdReadout(int slot, Fft* engine);
    bool ThdReadoutActive() const;

    // --- configuration file and shutdown -------------------------------------
    // Values the configuration file keeps that live nowhere else (the
    // vertical trace positions are StoredPositions).
    bool SpectrumOn = true;                  // [Feature] FFTon
    std::int32_t ScopeScrollPosition = 0;    // [Feature] PosXtime
    std::int32_t SpectrumScrollPosition = 0; // [Feature] PosXfreq
    bool CalibrationApplied = false;         // [Calibrate] Cal
    extended SpectrumScaleShift = 0;         // cleared by every full read
    std::uint8_t MainPlacement = 4;          // [Main] Position (form placement ordinal)
    std::int32_t PendingWindowState = 2;     // [Main] State, applied after the read
    std::int32_t MixerInputSource = 6;       // [Mixer] INBoard
    std::int32_t MixerInputLevel = 32768;    // [Mixer] Level
    std::int32_t MixerOutputLine = 0;        // [Mixer] OUTBoard
    std::int32_t MixerOutputLevel = 65535;   // [Mixer] LevelOUT
    // The recording-source index the applier left selected for the source
    // read: a save writes the read source unless the user chose another.
    std::int32_t MixerInputShown = -1;
    extended BinWidth = 0;                   // Hz per spectrum bin
    // Windows that come and go with other subsystems answer the close
    // handler through these; an empty hook means the window does not exist.
    std::function<bool()> GeneratorRunning;
    std::function<void()> StopGenerator;
    // Refreshes the title and information line with the configuration file.
    void ResetInfo();
    // Ends one type-A uncertainty estimator: its thread gets 100 ms to end;
    // one that does not is left running and the retry timer tries again
    // (the box shows "Wait"), until the 20th try gives up. Restores the
    // box's caption whenever the stop is over.
    void StopAUncertaintyTask(TaskAUC*& task, TCheckBox* box, const String& caption, std::int32_t& tries,
                              TTimer* killer);
    // The main window's two type-A estimators (UncertaintyHooks.cpp): the
    // boxes "Spect." and "Scope", their popup twins, the harmonic list and
    // the stop retries. The unit rules give an open window its decimals,
    // unit and axis title; the harmonic text is "k x fs / N" with 2 decimals.
    void ShowAClick(TObject* Sender) override;
    void ScopeAUCClick(TObject* Sender) override;
    void SpectrumStatisticUncertaintyEstimatorA1Click(TObject* Sender) override;
    void AUncertaintyEstimator1Click(TObject* Sender) override;
    void FreqUCChange(TObject* Sender) override;
    void KillerTimer(TObject* Sender) override;
    void KillerScopeTimer(TObject* Sender) override;
    void ApplySpectrumUncertaintyUnit();
    void ApplyScopeUncertaintyUnit();
    void ResetUncertaintyWindows();
    String HarmonicFrequencyText() const;
    bool SpectrumClickBusy = false, ScopeClickBusy = false;
    // The close sequence and the final release.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDestroy(TObject* Sender) override;
    // The end the system asks for (logout, shutdown, a kill): no questions,
    // but the configuration is written as a close writes it.
    void EndOnQuitSignal();
    // The end when the display went away: what the quit signal keeps is
    // kept, with no window and no loop left to do it in.
    void EndOnDisplayLost();
    // What every end without questions keeps: the generator stopped, the
    // configuration written.
    void KeepStateAtEnd();

    // --- scope view: traces, triggering, D/A, controls, rulers --------------
    // Zero-crossing estimates of the scope traces (written by the drawings).
    extended ScopeFrequencyA = 0, ScopeFrequencyDeviationA = 0;
    extended ScopeFrequencyB = 0, ScopeFrequencyDeviationB = 0;
    // Volts per scope pixel of each channel (negative: y grows downwards).
    extended ScopeVoltsPerPixelA = 0, ScopeVoltsPerPixelB = 0;
    // Vertical positions remembered per channel mode, [mode][0] trace A and
    // [mode][1] trace B. The slots in use: A of mode 0, B of mode 1, A and B
    // of modes 2 to 5, and A of modes 6 to 8 in [6][0]; modes 9 and 10 use
    // the slots of mode 2. The configuration file keeps each slot under its
    // own key.
    std::int32_t StoredPositions[11][2] = {};
    bool StorePositionsArmed = false;
    // Puts the current mode's remembered positions onto the position track
    // bars and into the renderer, then arms the store, so that the next
    // move is the user's and is remembered.
    void RestoreVerticalPositions();
    double DbTopMinimum = -300;

    void RedrawScope();
    // After a resize while capture runs, the last block is drawn again at
    // the new size at once, not a block later (1.6 s at 65536 points). The
    // drawing only reads the block: no meter is fed it a second time.
    void RepaintRunningScope();
    // The mode table of the scope drawings over the engines' current blocks.
    void RedrawScopeTraces();
    // Steps channel 0 (A) or 1 (B)'s time factor by delta (+1, -1; 0 only
    // refreshes the displays), skipping 0.
    void TimeDivisionStep(int channel, int delta);
    bool TimeDivisionBusy = false;
    void ResizeScopeView();
    // Runs the scope's and the spectrum's resize steps for the boxes as they
    // are now (standard layout only): every scale, span and width then
    // follows the real box, whatever sizes the start-up passed through.
    void LayOutViews();
    // The time-span readout of the channel the scope shows: B's time factor
    // in mode "B", none in "XY", A's otherwise.
    void ShowScopeTimeWindow();
    void StoreVerticalPosition();
    double MsPerDivisionA(std::int16_t t);
    double MsPerDivisionB(std::int16_t t);
    void UpdateScopeRulerA(int zoom, int position);
    void UpdateScopeRulerB(int zoom, int position);
    void DrawScopeRuler(TPaintBox* box, bool percent, bool coloursSet, TColor background, TColor fontColour,
                        int kind, int position, int zoom);
    // The label texts of a scope ruler in drawing order: the centre, then
    // for k = 1 .. count the label k divisions below (right of) the centre
    // and the one k divisions above (left of) it. unitsPerPixel is the
    // ruler's scale in sample units per pixel, divisionSize in pixels. A
    // vertical ruler reads positive above the centre (y grows downwards), a
    // horizontal one positive right of it, where the XY trace puts them.
    static std::vector<String> ScopeRulerLabels(bool percent, extended unitsPerPixel, extended maxSampleValue,
                                                extended voltsPerUnit, int divisionSize, int count, int position,
                                                bool horizontal);
    void EnableDetachedScopeA(bool on);
    void EnableDetachedScopeB(bool on);
    void Panel1Paint(TObject* Sender) override;
    void Panel1Resize(TObject* Sender) override;
    void Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void PaintBox3Paint(TObject* Sender) override;
    void PaintBox4Paint(TObject* Sender) override;
    void PaintBox5Paint(TObject* Sender) override;
    void TrackBar4Change(TObject* Sender) override;
    void TrackBar5Change(TObject* Sender) override;
    void TrackBar7Change(TObject* Sender) override;
    void Button5Click(TObject* Sender) override;
    void Button6Click(TObject* Sender) override;
    void TrackBar10Change(TObject* Sender) override;
    void TrackBar12Change(TObject* Sender) override;
    void ZOOMLClick(TObject* Sender, TUDBtnType Button) override;
    void ZOOMRClick(TObject* Sender, TUDBtnType Button) override;
    void Edit2KeyPress(TObject* Sender, char& Key) override;
    void Edit2Exit(TObject* Sender) override;
    void Edit4KeyPress(TObject* Sender, char& Key) override;
    void Edit4Exit(TObject* Sender) override;
    void TIMEDLClick(TObject* Sender, TUDBtnType Button) override;
    void TIMEDRClick(TObject* Sender, TUDBtnType Button) override;
    void ColorButton1Click(TObject* Sender) override;
    void ColorButton2Click(TObject* Sender) override;
    void CheckBox5Click(TObject* Sender) override;
    void CheckBox6Click(TObject* Sender) override;
    void DAchAClick(TObject* Sender) override;
    void DAchBClick(TObject* Sender) override;
    void PositiveClick(TObject* Sender) override;
    void NegativeClick(TObject* Sender) override;
    void PositiveRClick(TObject* Sender) override;
    void NegativeRClick(TObject* Sender) override;
    void UpDown1Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown2Click(TObject* Sender, TUDBtnType Button) override;
    void DeltaThresholdKeyPress(TObject* Sender, char& Key) override;
    void DeltaThresholdRKeyPress(TObject* Sender, char& Key) override;
    void DeltaThresholdExit(TObject* Sender) override;
    void DeltaThresholdRExit(TObject* Sender) override;
    void RadioGroup1Click(TObject* Sender) override;
    void StepYscaleChange(TObject* Sender) override;
    void ProgressBar3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void ProgressBar4MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // --- spectrum view: grid, axes, cursor, X modes, traces, readouts -------
    // Spectrum state: the cursor, the X-axis zoom, the scale drag, the value
    // panels and the level readouts.
    std::int32_t SpectrumCursorBin = 0;  // zoomed modes: a bin; otherwise a pixel column
    double CursorFrequency = 0, CursorSpan = 0;
    std::int32_t ScaleDragLastY = 0;
    std::int32_t XAxisZoom = 0;
    bool SpectrumClearPending = false;  // the next spectrum drawing starts from an empty picture
    bool SpectrumHasPicture = false;    // a capture drew into the spectrum box since the set was built
    bool SpectrumRepaintOnly = false;   // the spectrum is drawn again, not for a new block
    bool ValuesShownA = false, ValuesShownB = false;
    double RealTimeValueA = -999.0, RealTimeValueB = -999.0;
    extended SavedDbPixelScale = 0;
    double SavedDbTop = 0;
    bool SpectrumAutoscaleRunning = false;
    std::int32_t SpectrumZoomPosition = 0;  // last position read from TrackBar2
    bool TriggerBoxSaved = false;           // "Trig" while "Trig left" holds it
    extended VoltRange = 0;                 // volt span of the spectrum's volt scale
    String PreviousFrequencyLabel;          // last rounded frequency label
    // The linear spectrum unit: volts when calibration applies and its unit is
    // not dB, else percent of full scale.
    bool SpectrumInVolts() const;

    // Spectrum drawing by channel mode.
    void DrawSpectrumA();
    void DrawSpectrumB();
    void DrawSpectrumAB();
    void DrawSpectrumPair(int sign);
    // The octave view of two engines with its bar colours.
    void DrawOctaveView(Fft* e1, Fft* e2, TColor colour1, TColor colour2);
    void RedrawSpectrum();
    void CheckBox3Click(TObject* Sender) override;
    // Controls beside the spectrum (SpectrumOptions.cpp).
    void TrackBar2Change(TObject* Sender) override;
    void PeakClick(TObject* Sender) override;
    void W3DClick(TObject* Sender) override;
    void InfoSpectrumClick(TObject* Sender) override;
    void SpectrumAverageChange(TObject* Sender) override;
    void OctavesListChange(TObject* Sender) override;
    void CheckBox2Click(TObject* Sender) override;
    void Edit13Change(TObject* Sender) override;
    void Edit14Change(TObject* Sender) override;
    void Edit13KeyPress(TObject* Sender, char& Key) override;
    void Edit14KeyPress(TObject* Sender, char& Key) override;
    void VolumeChange(TObject* Sender) override;
    void TrigLwRClick(TObject* Sender) override;
    void Standarddim1Click(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    // Grid, axes and Y scales.
    void DrawFrequencyAxis();
    // The labels DrawFrequencyAxis draws, in drawing order, measured in the
    // strip's font on the given canvas. No two come nearer than
    // FrequencyLabelGap pixels, and none reaches the unit at the right end.
    std::vector<FrequencyStripLabel> FrequencyStripLabels(TCanvas* canvas);
    static constexpr int FrequencyLabelGap = 4;
    // The strip the frequency labels are drawn on (the detached window's
    // when the spectrum is detached), and where its unit "Hz" starts.
    TPaintBox* FrequencyStrip();
    int FrequencyUnitLeft(TCanvas* canvas);
    // Every label the axis would write, before those without room go.
    std::vector<FrequencyStripLabel> FrequencyStripCandidates(TCanvas* canvas);
    extended FrequencyAtX(std::int32_t x);
    String FormatFrequencyLabel(bool reset, float frequency);
    void DrawSpectrumScale();
    void CheckBox7Click(TObject* Sender) override;
    // Both engines weight with the settings window's window, at the gain the
    // dB box asks for: 1 on the dB scale, the window's linear correction on
    // the linear ones. The box's handler, the window list's handler and the
    // configuration read all come through here, so one box state always
    // gives one gain.
    void BuildSpectrumWindows();
    void CheckBox12Click(TObject* Sender) override;
    void Button15Click(TObject* Sender) override;
    void PaintBox1Paint(TObject* Sender) override;
    void PaintBox2Paint(TObject* Sender) override;
    // X-axis modes and scrolling.
    void XaxisClick(TObject* Sender) override;
    void ApplySpectrumXAxisMode(TObject* Sender);
    void TrackBar15Change(TObject* Sender) override;
    void LimitSpectrumScroll();
    void UpdateSpectrumScroll();
    void Button10Click();
    void Panel2Resize(TObject* Sender) override;
    // Cursor, readouts and the Y-scale drag.
    void Panel2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void Panel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Panel5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    bool MoveSpectrumCursor(TShiftState Shift, int X, int Y);
    void Panel2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Takes the cursor's marker line, label and frequency text away: the
    // frequency axis they were placed on has changed.
    void ForgetSpectrumCursor();
    // While no capture runs, the spectrum box shows its background and grid
    // (before the first "On", after a start that failed, after a resize).
    void DrawIdleSpectrum();
    // A stopped spectrum shows its last picture again (from the engines),
    // or the idle one when no capture has drawn since the set was built.
    void RepaintStoppedSpectrum();
    // After a resize while capture runs, the last block's spectrum is drawn
    // again at the new size at once, not a block later (1.6 s at 65536
    // points); the phase window is not fed that block a second time.
    void RepaintRunningSpectrum();
    void SpectrumCursorZoomed(TShiftState Shift, int X, int Y);
    void SpectrumCursorFitScreen(TShiftState Shift, int X, int Y);
    std::int32_t SpectrumBinAtX(std::int32_t x);
    // Value panels and per-block readouts.
    void WidenPanelA();
    void WidenPanelB();
    void ShowStatsA(extended lowest, extended highest, extended frequency, extended squares, extended sum);
    void ShowStatsB(extended lowest, extended highest, extended frequency, extended squares, extended sum);
    void ShowRealTimeValues(std::int32_t cursor);


    // Lists the devices of both directions into the settings window's
    // device lists (and, where they hold devices, the input-source lists).
    void FillDeviceLists();
    std::int32_t InputDevices() const { return InputDeviceCount; }
    std::int32_t OutputDevices() const { return OutputDeviceCount; }
    // Whether the device-selection dialog is due: an older system with
    // more than two devices of a kind and no configuration file yet.
    bool DeviceDialogWanted(const String& configPath) const;
    // The device-selection dialog over the listed devices, item 0 chosen
    // first; its two choices go to input and output.
    void RunDeviceDialog(std::int32_t& input, std::int32_t& output);

private:
    void InitialiseCompensation(TCompensation& compensation);
    void FreeCompensation(TCompensation& compensation);
    void CheckSavedDevices(const String& configPath);
    // A saved device whose number now names another device is found by its
    // saved name; one that is gone falls back to the default, with a notice.
    // The numbers found go to the start-up choice.
    void FindSavedDevicesByName(const SavedDevice& input, const SavedDevice& output);
    // The saved choice applied to the complete lists: by name, an invalid
    // number replaced by the default with a notice, the first-run dialog.
    void ResolveSavedDevices(const SavedDevice& input, const SavedDevice& output, bool dialogAllowed);
    void ApplyDevicesAfterListing();
    String DeviceConfigPath;  // whose saved devices wait for the device list
    void SelectDevices();
    void TestDevicesBehindSplash();
    void BuildRecorder();
    void BuildEngines();
    void BuildRenderer();
    void ReleaseCaptureSet();
    // Deletes the recorder, both engines and the renderer, which live and
    // go as one set; the capture thread must be gone.
    void DeleteCaptureSet();

    std::int32_t InputDeviceCount = 0;
    std::int32_t OutputDeviceCount = 0;
};

extern TForm1* Form1;

// The bit depth of the settings window's checked sample-format button (0
// when none is checked).
int SelectedBits();

// Window pointers that exist only so that other code can test them; nothing
// creates these windows.
extern TForm* ScopeViewer;
extern TForm* SpectrumViewer;
