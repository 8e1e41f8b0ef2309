#pragma once
// The settings window: the program's one store of live settings. Its
// controls are the settings; other windows and the capture thread read them
// through the global Setting and call its handlers as if the control had
// been operated, so every handler is public here.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "forms/SettingLayout.h"
#include "settings/DisplayColors.h"
#include "vcl/SysTypes.h"

class Fft;
struct CalibrationValues;

class TSetting : public TSettingLayout {
public:
    // Builds the window and its shared state and allocates the custom
    // function table WAVE. The window starts hidden.
    explicit TSetting(TComponent* owner);
    ~TSetting() override;

    // Sizes of the shared tables.
    static constexpr int MixerTableSize = 21;
    static constexpr int BandTableSize = 500;
    // Most pre-trigger buffers the scope capture keeps.
    static constexpr int MaxPreTriggerBuffers = 5;

    // --- shared state (read and written by the other subsystems) ---------
    extended UnitDivisor = 1.0L;  // 1 for Volt, 1000 for Millivolt
    std::array<std::uint8_t, MixerTableSize> InputSourceSelected{};
    std::array<std::uint8_t, MixerTableSize> OutputLineSelected{};
    std::array<String, MixerTableSize> InputSourceNames;
    std::array<String, MixerTableSize> OutputLineNames;
    std::array<std::int32_t, MixerTableSize> SourceLineMap{};
    std::int32_t InputSourceCount = 0;
    std::int32_t OutputLineCount = 0;
    std::uint8_t WarnLowRateOnce = 1;
    double DecibelValue = 0.0;
    double DecibelFullScale = 0.0;
    std::uint8_t TimeDivisionBusy = 0;
    std::uint8_t ChangeSourceMode = 0;
    std::array<std::int32_t, MixerTableSize> OutputLineMap{};
    std::uint8_t LevelEcho = 0;
    std::uint8_t ReferenceEditQuiet = 1;
    String CalibrationFileName;
    String PrevPoints;
    String PrevSampling;
    std::int32_t SmoothWindow = 1;
    std::uint8_t WasCapturing = 0;
    std::uint8_t PhaseClosing = 0;
    std::int32_t SavedChannelMode = 0;
    std::array<extended, BandTableSize> BandLower{};
    std::array<extended, BandTableSize> BandUpper{};
    std::array<double, BandTableSize> BandCentre{};
    std::int32_t BandCount = 10;
    std::int32_t FirstBand = 0;
    extended RightPercent = 0, LeftPercent = 0;
    extended RightMeasured = 0, LeftMeasured = 0;
    extended CalibrationUncertainty = 0;
    std::int32_t SourceIndex = 0;
    std::int32_t SourceLevel = 0;
    std::uint8_t CalibrationReady = 0;
    extended ReferenceVolts = 0;
    extended ReferenceValue = 0;
    String SourceName;
    std::int32_t NumSamples = 1;
    double ThdStart = 0, ThdStop = 0, ThdStep = 0;
    double ThdStopBin = 0, ThdStartBin = 0, ThdStepBin = 0;

    // --- operations ------------------------------------------------------
    // Shows an input level (0 .. 65535) as percent in Label63 and Edit15.
    void ShowInputLevel(int level);
    // True when the calibration units are dB.
    bool UnitsAreDecibel() const;
    // The help file of a page ("Help\Main.rtf" ...), "Help\UNKNOWNFILE.rtf"
    // for a page it does not know.
    String HelpFileOf(const TTabSheet* page) const;
    // The tick marks a track bar shows besides its frequency ticks.
    std::vector<int> TickMarks(const TTrackBar* bar) const;
    // The panel showing a display colour entry on the Colors page.
    TPanel* ColorSwatch(int entry) const;

    // --- handlers of this window ------------------------------------------
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void FormPaint(TObject* Sender) override;
    void PageControl1Change(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button20Click(TObject* Sender) override;
    void ButtonCheckClick(TObject* Sender) override;
    void CheckBox8Click(TObject* Sender) override;
    void CheckBox9Click(TObject* Sender) override;
    void CheckBox14Click(TObject* Sender) override;
    void CheckBox16Click(TObject* Sender) override;

    // The Colors page.
    void Button23Click(TObject* Sender) override;
    void Button24Click(TObject* Sender) override;
    void Button25Click(TObject* Sender) override;
    void Button26Click(TObject* Sender) override;
    void Button27Click(TObject* Sender) override;
    void Button29Click(TObject* Sender) override;
    void Button37Click(TObject* Sender) override;
    void Button41Click(TObject* Sender) override;
    void Button59Click(TObject* Sender) override;
    void Button28Click(TObject* Sender) override;
    void Button22Click(TObject* Sender) override;
    void CheckBox19Click(TObject* Sender) override;
    // "Decimal separator": the display's separators, ',' and '.' for
    // "Comma", '.' and ',' otherwise.
    void DotCommaClick(TObject* Sender) override;

    // --- capture format and device handlers ---------------------------------
    // Sampling rate, buffer points and input device: checked, then handed to
    // the main window, which stops and restarts capture around the change.
    // A typed or picked rate only enables "Confirm"; ApplySamplingRate checks
    // it ("Error in value" and the rate in force shown again) and applies it.
    void ComboBox1Change(TObject* Sender) override;
    void ApplySamplingRate(TObject* Sender);
    void ComboBox3Change(TObject* Sender) override;
    void ComboBox4Change(TObject* Sender) override;

    // --- window, input filters and their response plot (FilterSettings.cpp) --
    void FiltAClick(TObject* Sender) override;
    void FiltBClick(TObject* Sender) override;
    void Button8Click(TObject* Sender) override;
    void Button9Click(TObject* Sender) override;
    void Edit3Change(TObject* Sender) override;
    void Edit4Change(TObject* Sender) override;
    void Edit5Change(TObject* Sender) override;
    void Edit6Change(TObject* Sender) override;
    void Edit3KeyPress(TObject* Sender, char& Key) override;
    void Edit5KeyPress(TObject* Sender, char& Key) override;
    void Edit59Change(TObject* Sender) override;
    void Edit59KeyPress(TObject* Sender, char& Key) override;
    void DCremovalLClick(TObject* Sender) override;
    void DCremovalRClick(TObject* Sender) override;
    void GroupBox15Click(TObject* Sender) override;
    void SmoothLocChange(TObject* Sender) override;
    void ViewAClick(TObject* Sender) override;
    void ViewBClick(TObject* Sender) override;
    void ViewLogClick(TObject* Sender) override;
    // Draws the response of both channels' filters into Series1 and Series2.
    void PlotFilterResponse();

    // --- sampling rate "Confirm" (SampleFormat.cpp) -------------------------
    // A rate the capture takes (the input device in the chosen format).
    bool CaptureTakesRate(std::int32_t rate) const;
    void ComboBox1Enter(TObject* Sender) override;
    void ComboBox3Enter(TObject* Sender) override;
    void ComboBox1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    // Checks the typed rate first: one the capture refuses gets its refusal
    // and changes nothing else.
    void Button30Click(TObject* Sender) override;

    // --- sample format, channels, delays, simulated source (SampleFormat.cpp)
    // Each bit-depth button acts when it is the checked one: the sample
    // format's levels and full scale, capture restarted when it ran.
    void ottoClick(TObject* Sender) override;
    void sediciClick(TObject* Sender) override;
    void ventiquattroClick(TObject* Sender) override;
    void trentadueClick(TObject* Sender) override;
    void MonoStereoClick(TObject* Sender) override;
    void Edit26Change(TObject* Sender) override;
    void Edit27Change(TObject* Sender) override;
    void Edit26KeyPress(TObject* Sender, char& Key) override;
    void Edit27KeyPress(TObject* Sender, char& Key) override;
    void MonteCarloClick(TObject* Sender) override;
    void Button34Click(TObject* Sender) override;
    // The frequency counter's threshold range follows the full scale.
    void UpdateCounterThresholdRange();
    // A delay in samples as the delay labels show it: "= 10.0000 mS".
    static String DelayText(std::int32_t samples);

    // --- devices and mixers ----------------------------------------------
    // Fill the input source list and the output line list from the chosen
    // devices' mixers; silent drops the warnings and questions (used while a
    // configuration is applied).
    void SetupInputMixer(bool silent);
    // Loads the calibration file remembered in the configuration, if any;
    // true when a calibration is loaded and applied.
    bool LoadRememberedCalibration();
    void SetupOutputMixer(bool silent);
    // The output device's volume on the master level controls.
    void ShowOutputVolume(int item);
    // The output devices into the generator's "Output device" list, the chosen one
    // selected.
    void ShowOutputDevices();
    // Lists the devices again, tests the chosen ones (kind 1 "Detect
    // standard", 0 "Detect with oversampling", with the rate scan) and sets
    // up both mixers.
    void DetectDevices(int kind);
    void Button21Click(TObject* Sender) override;
    void Button38Click(TObject* Sender) override;
    // The output device changed: its test, its volume, its mixer.
    void ComboBox10Change(TObject* Sender) override;
    // "USB Codec Kit": detects and selects the kit's devices.
    void NEClick(TObject* Sender) override;
    // Opens the system's playback volume control.
    void Button40Click(TObject* Sender) override;
    // The input-source lists of every window that has one.
    std::vector<TComboBox*> InputLists() const;

    // --- spectrum, scope, capture, THD, impedance and simulated-source pages --
    // The THD range in FFT bins and the harmonic count the measurement uses.
    void ComputeThdHarmonicRange();
    // A sweep start, stop or step applied: the range, then the calibration
    // slots sized for it.
    void ApplyThdSweepRange();
    // Whether "Apply" of the threshold sample count was enabled at the first
    // scope-capture rule change (-1 until then).
    std::int8_t CaptureApplyAtStart = -1;
    // Moves the text of a numeric box into the window colour again.
    static void MarkApplied(TEdit* edit);
    void TrackBar14Change(TObject* Sender) override;
    void CheckBox12Click(TObject* Sender) override;
    void CheckBox7Click(TObject* Sender) override;
    void CheckBox3Click(TObject* Sender) override;
    void CheckBox2Click(TObject* Sender) override;
    void THDClick(TObject* Sender) override;
    // The channel mode: the main window's list follows and applies it.
    void ChannelsChange(TObject* Sender) override;
    void THDnClick(TObject* Sender) override;
    void FULLvalueClick(TObject* Sender) override;
    void InfoSpectrumClick(TObject* Sender) override;
    void CheckBox4Click(TObject* Sender) override;
    void Button15Click(TObject* Sender) override;
    void Button16Click(TObject* Sender) override;
    void Button12Click(TObject* Sender) override;
    void TrackBar7Change(TObject* Sender) override;
    void TrackBar9Change(TObject* Sender) override;
    void TrackBar10Change(TObject* Sender) override;
    void TrackBar13Change(TObject* Sender) override;
    void Button10Click(TObject* Sender) override;
    void Button11Click(TObject* Sender) override;
    void CheckBox5Click(TObject* Sender) override;
    void CheckBox6Click(TObject* Sender) override;
    void DAchAClick(TObject* Sender) override;
    void DAchBClick(TObject* Sender) override;
    void TrigLwRClick(TObject* Sender) override;
    void Button17Click(TObject* Sender) override;
    void ComboBox8Change(TObject* Sender) override;
    void TrackBar15Change(TObject* Sender) override;
    void CheckBox15Click(TObject* Sender) override;
    void Edit13Change(TObject* Sender) override;
    void Edit14Change(TObject* Sender) override;
    void Edit13KeyPress(TObject* Sender, char& Key) override;
    void Edit14KeyPress(TObject* Sender, char& Key) override;
    void CheckBox13Click(TObject* Sender) override;
    void Button13Click(TObject* Sender) override;
    void StepYscaleChange(TObject* Sender) override;
    void XaxisChange(TObject* Sender) override;
    void TrackBar6Change(TObject* Sender) override;
    void TrackBar11Change(TObject* Sender) override;
    void TrackBar8Change(TObject* Sender) override;
    void TrackBar12Change(TObject* Sender) override;
    void PositiveClick(TObject* Sender) override;
    void NegativeClick(TObject* Sender) override;
    void UpDown1Click(TObject* Sender, TUDBtnType Button) override;
    void DeltaThresholdKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void DeltaThresholdKeyPress(TObject* Sender, char& Key) override;
    void PositiveRClick(TObject* Sender) override;
    void NegativeRClick(TObject* Sender) override;
    void UpDown3Click(TObject* Sender, TUDBtnType Button) override;
    void DeltaThresholdRKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void DeltaThresholdRKeyPress(TObject* Sender, char& Key) override;
    void YaxisScopeClick(TObject* Sender) override;
    void UpDown2Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown4Click(TObject* Sender, TUDBtnType Button) override;
    void Button14Click(TObject* Sender) override;
    void CaptureClick(TObject* Sender) override;
    void Edit7KeyPress(TObject* Sender, char& Key) override;
    void Edit7KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button36Click(TObject* Sender) override;
    void UpDown5Click(TObject* Sender, TUDBtnType Button) override;
    void RadioGroup2Click(TObject* Sender) override;
    void Edit16Change(TObject* Sender) override;
    void Edit16KeyPress(TObject* Sender, char& Key) override;
    void Edit16KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button42Click(TObject* Sender) override;
    void Edit17Change(TObject* Sender) override;
    void Edit17KeyPress(TObject* Sender, char& Key) override;
    void Edit17KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button43Click(TObject* Sender) override;
    void Edit18Change(TObject* Sender) override;
    void Edit18KeyPress(TObject* Sender, char& Key) override;
    void Edit18KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button44Click(TObject* Sender) override;
    void Edit19Change(TObject* Sender) override;
    void Edit19KeyPress(TObject* Sender, char& Key) override;
    void Edit19KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button45Click(TObject* Sender) override;
    void SpectrumAverageChange(TObject* Sender) override;
    void THDtypeChange(TObject* Sender) override;
    void MultimediaClick(TObject* Sender) override;
    void Edit20Change(TObject* Sender) override;
    void Edit21Change(TObject* Sender) override;
    void Edit22Change(TObject* Sender) override;
    void Edit23Change(TObject* Sender) override;
    void Edit24Change(TObject* Sender) override;
    void Edit25Change(TObject* Sender) override;
    void Edit20KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit21KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit22KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit23KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit24KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit25KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit31KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit32KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit33KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit34KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit35KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit36KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button46Click(TObject* Sender) override;
    void Button47Click(TObject* Sender) override;
    void Button48Click(TObject* Sender) override;
    void Button49Click(TObject* Sender) override;
    void Button50Click(TObject* Sender) override;
    void Button51Click(TObject* Sender) override;
    void Edit28Change(TObject* Sender) override;
    void Edit28KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button52Click(TObject* Sender) override;
    void Edit29Change(TObject* Sender) override;
    void Edit29KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button53Click(TObject* Sender) override;
    void Edit30Change(TObject* Sender) override;
    void Edit30KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button54Click(TObject* Sender) override;
    void Edit39Change(TObject* Sender) override;
    void Button57Click(TObject* Sender) override;
    void Edit37Change(TObject* Sender) override;
    void Edit37KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button55Click(TObject* Sender) override;
    void Edit38Change(TObject* Sender) override;
    void Edit38KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button56Click(TObject* Sender) override;
    void AutoRangeClick(TObject* Sender) override;
    void MethodClick(TObject* Sender) override;
    void ComboBox11Change(TObject* Sender) override;
    void Button65Click(TObject* Sender) override;
    void Button66Click(TObject* Sender) override;
    void StepSweepChanging(TObject* Sender, bool& AllowChange) override;
    void MeanSweepChange(TObject* Sender) override;
    void AutoBiasClick(TObject* Sender) override;
    void SwapClick(TObject* Sender) override;
    void LOOPsingenClick(TObject* Sender) override;
    void CheckBox20Click(TObject* Sender) override;
    void TypeMCLChange(TObject* Sender) override;
    void TypeMCRChange(TObject* Sender) override;
    void Edit47Change(TObject* Sender) override;
    void Edit47KeyPress(TObject* Sender, char& Key) override;
    void Edit48Change(TObject* Sender) override;
    void Edit48KeyPress(TObject* Sender, char& Key) override;
    void Edit49Change(TObject* Sender) override;
    void Edit49KeyPress(TObject* Sender, char& Key) override;
    void Edit50Change(TObject* Sender) override;
    void Edit50KeyPress(TObject* Sender, char& Key) override;
    void Edit51Change(TObject* Sender) override;
    void Edit51KeyPress(TObject* Sender, char& Key) override;
    void MeanMCLChange(TObject* Sender) override;
    void MeanMCLKeyPress(TObject* Sender, char& Key) override;
    void MeanMCRChange(TObject* Sender) override;
    void MeanMCRKeyPress(TObject* Sender, char& Key) override;
    void DevMCLChange(TObject* Sender) override;
    void DevMCLKeyPress(TObject* Sender, char& Key) override;
    void DevMCRChange(TObject* Sender) override;
    void DevMCRKeyPress(TObject* Sender, char& Key) override;
    void Edit40Change(TObject* Sender) override;
    void Edit40KeyPress(TObject* Sender, char& Key) override;
    void Edit41Change(TObject* Sender) override;
    void Edit41KeyPress(TObject* Sender, char& Key) override;
    void Edit42Change(TObject* Sender) override;
    void Edit42KeyPress(TObject* Sender, char& Key) override;
    void Edit43Change(TObject* Sender) override;
    void Edit43KeyPress(TObject* Sender, char& Key) override;
    void Edit44Change(TObject* Sender) override;
    void Edit44KeyPress(TObject* Sender, char& Key) override;
    void Edit45Change(TObject* Sender) override;
    void Edit45KeyPress(TObject* Sender, char& Key) override;
    void Edit46Change(TObject* Sender) override;
    void Edit46KeyPress(TObject* Sender, char& Key) override;
    void Edit54Change(TObject* Sender) override;
    void Edit54KeyPress(TObject* Sender, char& Key) override;
    void OnMeanClick(TObject* Sender) override;
    void Button58Click(TObject* Sender) override;
    void RefEachClick(TObject* Sender) override;
    void Edit53Change(TObject* Sender) override;
    void Edit53KeyPress(TObject* Sender, char& Key) override;
    void Edit55Change(TObject* Sender) override;
    void Edit55KeyPress(TObject* Sender, char& Key) override;
    void Edit56Change(TObject* Sender) override;
    void Edit56KeyPress(TObject* Sender, char& Key) override;
    void Edit57Change(TObject* Sender) override;
    void Edit57KeyPress(TObject* Sender, char& Key) override;
    void Edit58Change(TObject* Sender) override;
    void Edit58KeyPress(TObject* Sender, char& Key) override;
    void Button60Click(TObject* Sender) override;
    void W3DClick(TObject* Sender) override;
    void Button3Click(TObject* Sender) override;

    // Handlers that other parts of the program implement (overriding them in
    // this class) or call; published here as they are.
    // The analysis window chosen: both engines rebuild theirs, and the title
    // names it.
    void ComboBox5Change(TObject* Sender) override;
    using TSettingLayout::SpeedButton1Click;
    // Rebuilds the octave band table for the chosen fraction, the sampling
    // rate and the buffer length (settings/OctaveBands.cpp).
    void RadioGroup1Click(TObject* Sender) override;
    using TSettingLayout::DeltaThresholdChange;
    using TSettingLayout::PercModChange;
    using TSettingLayout::NoiseChange;
    using TSettingLayout::ComboBox2Change;
    using TSettingLayout::ComboBox9Change;
    using TSettingLayout::Edit1Change;
    using TSettingLayout::Edit52Change;
    using TSettingLayout::Edit52KeyPress;
    using TSettingLayout::Button5Click;
    using TSettingLayout::Button31Click;
    using TSettingLayout::Button32Click;
    using TSettingLayout::Button33Click;
    using TSettingLayout::ChangeNameClick;
    using TSettingLayout::NoCheckClick;
    using TSettingLayout::CalClick;
    using TSettingLayout::InputChange;
    using TSettingLayout::TrackBar16Change;
    using TSettingLayout::Edit15Change;
    using TSettingLayout::Edit15KeyPress;
    using TSettingLayout::Button35Click;
    using TSettingLayout::CheckBox1Click;
    using TSettingLayout::Button7Click;
    using TSettingLayout::Button2Click;
    using TSettingLayout::Button6Click;
    using TSettingLayout::Button4Click;
    using TSettingLayout::Timer1Timer;
    using TSettingLayout::Timer2Timer;

    // The "Functions" group's window boxes and buttons: each hands over to
    // the main window (scope and spectrum windows, window mode, about box).
    void CheckBox10Click(TObject* Sender) override;
    void CheckBox11Click(TObject* Sender) override;
    void Button18Click(TObject* Sender) override;
    void Button19Click(TObject* Sender) override;

    // --- calibration -------------------------------------------------------
    // Loads a calibration file into the calibration state and its controls.
    void LoadCalibrationFile(const String& path);
    // The measurement of a known signal and its application (Calibration.cpp)
    // and the calibration files (CalibrationFile.cpp).
    // Reads Edit1 into the reference fields; false (with a message, the box
    // reset) when it is not a number.
    bool ReadReferenceValue();
    void ComputeCalibrationPercent();
    void ApplyVoltCalibration();
    void ApplyDecibelCalibration();
    void UpdateVoltScale();
    void ReapplyCalibration();
    // Back to "no calibration" after a change of reference, units or type.
    void InvalidateCalibration();
    // The caption and hint of the calibration group for a file name.
    void ShowCalibrationFileName(const String& caption, const String& hint);
    // Writes the calibration into a .cal file; false with the reason.
    bool WriteCalibrationFile(const String& path, String& error);
    // Why a .cal file cannot be used (the message naming the file and the key
    // at fault), empty when it can: then values holds what it gives.
    String CalibrationRefusal(const String& path, CalibrationValues& values);
    void Button5Click(TObject* Sender) override;
    void Timer1Timer(TObject* Sender) override;
    // A measurement of the known signal is under way.
    bool MeasurementRunning() const;
    // Ends a running measurement without a result: the channel mode and the
    // page's controls return, the capture is left as it is. For the On/Off
    // button and for what replaces the settings or closes the program.
    void CancelMeasurement();
    // The common end of a measurement; `ranItsTime` when its timer ended it,
    // which also gives the capture state back.
    void EndMeasurement(bool ranItsTime);
    void ComboBox2Change(TObject* Sender) override;
    void ComboBox9Change(TObject* Sender) override;
    void Edit1Change(TObject* Sender) override;
    void Edit52Change(TObject* Sender) override;
    void Edit52KeyPress(TObject* Sender, char& Key) override;
    void CalClick(TObject* Sender) override;
    void Button31Click(TObject* Sender) override;
    void Button32Click(TObject* Sender) override;
    void Button33Click(TObject* Sender) override;
    void ChangeNameClick(TObject* Sender) override;
    void NoCheckClick(TObject* Sender) override;
    // The compensation editor, modal (Compensation.cpp).
    void SpeedButton1Click(TObject* Sender) override;
    // Mean extremes of the last measurement (sample units).
    extended LeftMeanHighest = 0, LeftMeanLowest = 0, RightMeanHighest = 0, RightMeanLowest = 0;
    // Set while code changes the units or measure type: no invalidation.
    bool CalibrationBoxesByCode = false;
    // "Save"'s state before a measurement, kept when nothing was measured.
    bool SaveEnabledBeforeMeasure = false;

    // --- configuration commands and input source ---------------------------
    // "Open Config" (a file is checked before anything stops), "Save As"
    // (current only once saved) and "Default Conf." (in memory only).
    void Button4Click(TObject* Sender) override;
    void Button6Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    // The input source chosen here or in any other window's Input list:
    // every list shows it, and in the change-source mode the calibration
    // records it.
    void InputChange(TObject* Sender) override;
    void TrackBar16Change(TObject* Sender) override;
    void Edit15Change(TObject* Sender) override;
    void Edit15KeyPress(TObject* Sender, char& Key) override;
    void Button35Click(TObject* Sender) override;  // "Refresh"
    void CheckBox1Click(TObject* Sender) override; // "Auto refresh"
    void Timer2Timer(TObject* Sender) override;
    // Opens the system's recording-level control.
    void Button7Click(TObject* Sender) override;
    // Writes TrackBar16's level to the chosen input device's capture volume
    // (for a device known only with the device list: once it is, through
    // ApplyWaitingInputLevel).
    void ApplyInputLevel();
    void ApplyWaitingInputLevel();
    bool InputLevelWaits = false;
    // Reads the chosen input device's capture volume onto TrackBar16 (with
    // LevelEcho set, so that nothing is written back).
    void ReadInputLevel();
    // The mixer line of the input level.
    std::int32_t InputLevelLine() const;

private:
    void WindowKeyDown(WORD& key, TShiftState shift);
    void EnableInputControls(bool enabled);
    void EnableInputLevel(bool enabled);
    void ApplySampleFormat(int bits);
    void ApplyDelay(TEdit* field, TLabel* label, char& key, bool left);
    // One channel's filter type and cut-offs into its engine (when there is
    // one), its cut-off fields enabled by type, and the plot redrawn.
    void ApplyFilter(Fft* engine, TRadioGroup* type, TEdit* cutoff1, TEdit* cutoff2, TButton* apply);
    // "Apply" of one channel's cut-offs.
    void ApplyCutoffs(TRadioGroup* type, TEdit* cutoff1, TEdit* cutoff2, TButton* apply, bool channelA);
    // The colour buttons' shared behaviour for one entry.
    void ChooseDisplayColor(int entry);
    // Repaints the main window with the main-panel colour; allBars also
    // covers the trace position and trigger bars.
    void RefreshMainPanel(bool allBars);
    void SetTick(const TTrackBar* bar, int position);
    void MarkTimeDivisionZero();
    void MarkInputLevelTenths();

    std::map<const TTrackBar*, std::vector<int>> FTicks;
};

extern TSetting* Setting;
