#pragma once
// The impedance meter window "ZRLC meter". The main window builds it hidden
// at start and keeps it for the whole run.
//
// A measurement drives the reference resistor and the part in series from
// the right output (the test tone, on one bin of the capture's transform),
// reads the source on the right input and the part's voltage on the left
// input, and per captured block turns the two into the part's complex
// impedance: the block preparation routes the part voltage to one engine
// and the current (source minus part voltage) to the other, and the
// evaluation solves from the test bin of both (or by the LMS method), takes
// the tares off, judges the levels and writes the readouts.
//
// State shared with the per-block pass: Running (the pass feeds the meter)
// and ZrlcData.SettleCount (blocks still to skip before the first one the
// meter evaluates).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "forms/RLCmeterLayout.h"
#include "impedance/Hilbert.h"
#include "impedance/ImpedanceUncertainty.h"
#include "impedance/Lms.h"
#include "impedance/Tare.h"
#include "settings/ConfigRecords.h"
#include "viewers/CurveRecord.h"
#include "vcl/Color.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

class Fft;
class SinGen;
struct LoopBuffer;
class TaskAUC;
class TGview;

// The decimals of a reading whose range spans lo .. hi display units for a
// capture of full scale maxSample: 1 + the decades that bring the span's
// resolution step to 1 or more, 0 from a step of 9 on; a span that is not
// positive gives 0.
int DigitsForSpan(extended lo, extended hi, extended maxSample);

// The level LED for the larger input level m in dB: red above -1, lime
// above -1.5 up to -1, yellow at -1.5 and below.
TColor LevelLedColour(extended m);

// A phase in degrees brought into -180 .. 180 (one turn taken off once).
extended WrapPhase(extended phase);

// Whether the 90-degree filter has tables for this (rate, block size).
bool IsTunedPair(std::int32_t sampleRate, std::int32_t bufferPoints);

// The sampling rate (Hz) and transform size of the meter's test bins: the
// main window's (its channel A engine's before the window has a size); 0
// and 0 without a main window.
void TestBinShape(extended& rate, extended& size);

// What the readouts show for one evaluated block (the six panels and the
// main text), from the results and the window's choices.
struct ReadoutInput {
    bool Valid = false;
    extended VoltageLevel = 0, CurrentLevel = 0;  // percent
    extended Phase = 0;                           // degrees, this block
    int Type = 0;                                 // quantity
    bool AutoQuantity = false;                    // "Measure" on "Auto"
    bool Easy = false, Series = true, Bias = false;
    String QText = "--.--", DQText = "--.--";
};

class TImpedance1 : public TRLCmeterLayout {
public:
    explicit TImpedance1(TComponent* owner);
    ~TImpedance1() override;

    // ---- set-up
    void LoadSettings();
    void SetLeftAmplitude();
    void ApplyRange(int index);
    // Takes the reference edit's value, as Enter does; only a typed Enter
    // warns about a text that does not convert.
    void ConfirmReference(bool warn = false);
    void SaveInputSettings();
    void ConfigureInputs();
    void TuneInputFilters();
    void RestoreInputSettings();
    void MarkTunedFrequency();
    // The main window's refill of the test-frequency list.
    void FillFrequencyList(const std::vector<String>& texts);
    void ApplyDisplayColour();

    // ---- measurement cycle
    bool StartTone();
    bool StopTone();
    void RestartGenerator();
    void EndOfMeasure();
    void StopIfRunning();
    void UpdateZeroButton();
    void ShowTare();

    // ---- per block (GUI thread, inside the per-block pass)
    void PrepareBlock(Fft* engineA, Fft* engineB);
    void UpdateLevelLed();
    void ProcessBlock();

    // ---- handlers (public so that other windows and tests can run them)
    void FormShow(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void ComboBox1Change(TObject* Sender) override;
    void ComboBox2Change(TObject* Sender) override;
    void UnitsChange(TObject* Sender) override;
    void UnitsCChange(TObject* Sender) override;
    void UnitsLChange(TObject* Sender) override;
    void TypeClick(TObject* Sender) override;
    void MeasureClick(TObject* Sender) override;
    void Edit1KeyPress(TObject* Sender, char& Key) override;
    void Edit1Change(TObject* Sender) override;
    void FilterClick(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void Button3Click(TObject* Sender) override;
    void Button5Click(TObject* Sender) override;
    void HCClick(TObject* Sender) override;
    void easyClick(TObject* Sender) override;
    void ErrClick(TObject* Sender) override;
    void MeanClick(TObject* Sender) override;
    void CalClick(TObject* Sender) override;
    void CAClick(TObject* Sender) override;
    void TrackBar1Change(TObject* Sender) override;
    void Q1Click(TObject* Sender) override;
    void D1Click(TObject* Sender) override;
    void Fourier1Click(TObject* Sender) override;
    void LMS1Click(TObject* Sender) override;
    void PopupMenu1Popup(TObject* Sender) override;

    // ---- capture of readings (MeterCapture.cpp)
    void Button4Click(TObject* Sender) override;
    void CaptManClick(TObject* Sender) override;
    void ViewCaptClick(TObject* Sender) override;
    void ClearCapture();
    // Starts the automatic capture prepared by the caller (CaptureOn set).
    void CaptureClick();
    // Moves the test tone to the sweep's first or next frequency; false at
    // the end of the sweep or when the tone fails.
    bool NextSweepFrequency(bool first);
    // After each evaluated block: stores points, moves the sweep on.
    void CaptureStep();
    // The end of one frequency's channel calibration during a sweep calibration.
    void SweepCalibrationStep();
    // Shows the filled curve viewer: modally (set in the constructor); a
    // test replaces it to look at the viewer without a modal loop.
    std::function<void(TGview& viewer)> ShowCaptureViewer;

    CurveRecord CaptureMain, CaptureReactance;
    bool CaptureBusy = false;
    // The sweep calibration is over and the meter waits for the answer
    // about the part, asked right after the per-block pass.
    bool AwaitingPart = false;

    // Sees the preparation ("PrepareBlock") and the evaluation
    // ("ProcessBlock") of every block; an observer for tests and benchmarks.
    std::function<void(const char* operation)> OnBlock;

    // ---- units, ranges, texts
    String ResistanceUnit, CapacitanceUnit, InductanceUnit;
    extended ResistanceScale = 1, CapacitanceScale = 1e12L, InductanceScale = 1e6L;
    int ResistanceDecimals = 0, CapacitanceDecimals = 0, InductanceDecimals = 0, PhaseDecimals = 0;
    extended RangeMin = 0, RangeMax = 0;
    extended ReferenceResistance = 0;
    extended ReferenceTolerance = 0;
    extended TestFrequency = 0, HalfTestFrequency = 0;
    std::int32_t LeftAmplitudeStep = 0, LeftAmplitude = 0, RightAmplitude = 0;
    extended TareCFactor = 1e-12L, TareLFactor = 1e-6L;
    String MainText = "--.--";
    const String NoReadingText = "--.--";
    const String OverRangeText = "OverRange";
    const String UnderRangeText = "UnderRange";
    const String CalibratingText = "Calibrating...";
    const String ConnectText = "REMOVE DUT, check range, press MEASURE";
    bool AutoLevelOn = false;
    bool CaptureOn = false;
    bool Running = false;
    bool Shown = false;  // shown and holding the input chain

    // ---- cycle
    bool ToneOn = false;              // a tone plays for this meter
    HWAVEOUT LoopHandle = nullptr;    // the generator window's loop playback
    LoopBuffer* ToneBuffer = nullptr;
    SinGen* Tone = nullptr;
    std::unique_ptr<THilbert> HilbertV, HilbertI;
    std::int32_t SettleBlocks = 10;
    // The next prepared block is the first of a measurement.
    bool FreshAverages = false;

    // ---- preparation
    Fft* VoltageEngine = nullptr;
    Fft* CurrentEngine = nullptr;
    extended* VoltageSamples = nullptr;
    extended* CurrentSamples = nullptr;
    const extended* VoltageCopy = nullptr;
    const extended* VoltageQuadrature = nullptr;
    std::int32_t VoltageMax = 0, VoltageMin = 0, SourceMax = 0, SourceMin = 0;
    extended VoltagePeakToPeak = 0, SourcePeakToPeak = 0;
    extended VoltageLevel = 0, CurrentLevel = 0;
    extended MeasuredBalance = 0;

    // ---- evaluation
    extended ImpedanceRaw = 0, Impedance = 0, PhaseRaw = 0, Phase = 0;
    extended Resistance = 0, Reactance = 0;
    bool ReadingValid = false;
    bool Calibrated = false;
    extended ReferenceDeviation = 0;
    struct HoldValues {
        extended Resistance = 0, Reactance = 0, ImpedanceRaw = 0, Impedance = 0, PhaseRaw = 0,
                 ReferenceDeviation = 0, CurrentLevel = 0, VoltageLevel = 0;
    } HoldStore;
    LmsFilterState Lms;
    String LmsMessage;

    // ---- calibration and uncertainty
    BiasCalibration Bias;
    String SavedZeroCaption = "Zero";
    bool RememberedAutoBias = false;
    ImpedanceStatistics Statistics;
    String UncertaintyText;
    TaskAUC* UncertaintyTask = nullptr;

    // The six panels and the main text for one evaluated block (the last
    // step of the evaluation).
    void ShowReadouts(ReadoutInput in);

private:
    extended TestFrequencyOf(int k) const;
    void FillRangeList(int quantity);
    void RecomputeDecimals();
    void SolveFourier();
    void SolveLms();
    void ComputeResults();
    void ShowValidReading(const ReadoutInput& in);
    void ParallelEquivalent();
    void SelectQuantity(int type);
    void StopMeasurement();
    void UpdateUncertainty(int type);
    void ApplyTareEffect(const TareEffect& e);
    void ShowCalibrationInSettings();
    void ReleaseFilters();
    bool ToneThreadWanted() const;
    void UnlockAfterStop();
    void BeginAutoCalibration();
    void SetFirstSweepIndex(extended f);
    void ShowCaptureText(const String& text);
    void EndCapture(const String& text);
    void AskForPart();
    bool StoreFull();

    // While the settings load, the handlers leave the record's choices as
    // they were read (a stored value the lists cannot show stays stored).
    bool loading_ = false;
    std::int32_t scratch_ = 0;
};

extern TImpedance1* Impedance1;
