#pragma once
// The main window: the live scope and spectrum, the channel groups and the
// option pages. Its constructor builds the whole measuring system (the
// engine lock, the sub-windows, the device lists, the capture set) before
// the window is first shown; capture starts only with "On".
#include <cstdint>

#include "engine/Compensation.h"
#include "engine/Global_var.h"
#include "engine/Levels.h"
#include "forms/Form1Layout.h"
#include "viewers/CurveRecord.h"
#include "vcl/Color.h"
#include "vcl/SysTypes.h"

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
    bool SpectrumInOwnWindow = false, ScopeInOwnWindow = false;
    std::int32_t CaptionAllowance = 0;
    std::int32_t SavedHeight = 0, SavedWidth = 0;

    // --- configuration ------------------------------------------------------
    static constexpr int ConfigFileNameSize = 256;
    char* ConfigFileName = nullptr;  // owned buffer; at most 255 characters
    String CompensationSummary;
    // Stores a path in ConfigFileName, cut at 255 bytes.
    void SetConfigFileName(const String& path);
    String ConfigFileNameText() const { return ConfigFileName ? String(ConfigFileName) : String(); }

    // --- state of other subsystems that the constructor starts --------------
    CurveRecord ThdList;
    std::int32_t ThdSelectedRow = 1;
    std::int32_t ThdValueDecimals = 4;
    bool ThdCalibrating = false;
    bool ThdStoreRequested = false;
    ThdCalibrationStore ThdCalibration;  // holds nothing until a calibration
    std::int32_t ThdHarmonicCount = 50;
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
    bool OutputLevelBusy = false;
    bool StopRateScan = false;

    // --- operations -----------------------------------------------------------
    // Classifies the running system into OsFamily and returns its text.
    String GetWindowsVersion();
    // The short first read of the configuration file.
    void ReadStartupSettings(const String& fileName);
    // The full read and its application.
    void LoadConfiguration(const String& fileName);
    void ApplyLoadedSettings();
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
    // Pushes DisplayColors into every open window by channel mode.
    void ApplyDisplayColors();

    void ValuesLClick(TObject* Sender) override;
    void ValuesRClick(TObject* Sender) override;

    // --- capture: start and stop, capture thread hand-over, per-block pass ---

    // --- configuration file and shutdown -------------------------------------

    // --- scope view: traces, triggering, D/A, controls, rulers --------------

    // --- spectrum view: grid, axes, cursor, X modes, traces, readouts -------

private:
    void InitialiseCompensation(TCompensation& compensation);
    void FreeCompensation(TCompensation& compensation);
    void FillDeviceLists();
    void CheckSavedDevices(const String& configPath);
    void RunFirstRunDialog();
    void SelectDevices();
    void TestDevicesBehindSplash();
    void BuildRecorder();
    void BuildEngines();
    void BuildRenderer();
    void ReleaseCaptureSet();

    std::int32_t InputDeviceCount = 0;
    std::int32_t OutputDeviceCount = 0;
};

extern TForm1* Form1;

// Window pointers that exist only so that other code can test them; nothing
// creates these windows.
extern TForm* ScopeViewer;
extern TForm* SpectrumViewer;
