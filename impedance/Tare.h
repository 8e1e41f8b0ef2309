#pragma once
// The impedance meter's two corrections, kept in the settings record (and so
// in the configuration file):
// - tares: the reading of the selected quantity stored as an offset ("Zero"),
//   with the leads shorted for |Z|, R, L and V, open for C; "Reset" clears it;
// - the channel calibration ("Bias"): with no part connected both inputs see
//   the same tone, so the phase and amplitude difference between them is the
//   sound card's; it is stored as CalibrationPhase and CalibrationBalance.
//
// This is the window-free part: the arithmetic, the captions and texts, and
// the block counting of a calibration. The meter window applies the returned
// effects to its controls and to the settings window's edits.
#include <cstdint>
#include <vector>

#include "settings/ConfigRecords.h"
#include "vcl/Color.h"
#include "vcl/SysTypes.h"

// The readings of the last evaluated block before any tare.
struct TareReading {
    extended ImpedanceRaw = 0.0L;   // |Z|, ohm
    extended PhaseRaw = 0.0L;       // degrees
    extended Reactance = 0.0L;      // X, ohm
    extended TestFrequency = 0.0L;  // Hz
};

// What a tare click changes outside the record: the new caption of the
// "Zero"/"Reset" button, the tare label, the settings window's edits (name
// and text) and its "Apply" buttons to disable.
struct TareEffect {
    bool Refused = false;  // nothing changed (a capacitance tare without reactance)
    String Caption;        // "Zero" or "Reset"
    String Label9;
    std::vector<std::pair<String, String>> Edits;
    std::vector<String> DisabledButtons;
};

// "Zero" (store the reading of quantity `type` as its tare) or "Reset" (clear
// it), chosen by the button's caption. Every quantity keeps its settings edit
// in step ("Edit39" for |Z|, "Edit30" for R and V's real part, "Edit28" L,
// "Edit29" C), so a later "Apply" there never brings back a stale tare.
// A capacitance tare needs a finite, non-zero reactance; otherwise it is
// refused and the record, button and label stay as they were.
TareEffect TareClick(Range& record, int type, const String& caption, const TareReading& reading);

// The settings edit that shows the tare of quantity `type`, and the tare
// label built from that edit's text.
const char* TareEditName(int type);
String ShowTareText(int type, const String& editText);

// Whether the selected quantity holds a tare ("V": TareR or TareI).
bool TareStored(const Range& record, int type);

// A calibration counts as stored when either value differs from none.
bool CalibrationStored(const Range& record);

// Fixed notation, precision 18, as the meter writes numbers into texts.
String FixedText(extended value, int decimals);


// The counting of one channel calibration: the phase is taken in the 5th
// calibration block, the balance in the 3rd block after.
struct BiasCalibration {
    bool BiasCalibrating = false;
    bool BiasPhaseTaken = false;
    std::int32_t BiasPhaseBlocks = 0;
    std::int32_t BiasBalanceBlocks = 0;
};

constexpr std::int32_t kBiasPhaseBlock = 5;
constexpr std::int32_t kBiasBalanceBlock = 3;
constexpr extended kMaxCalibrationBalance = 3.0L;

// A block is a calibration block with the "Bias" box checked, or while an
// automatic calibration runs with its level settled.
bool IsCalibrationBlock(bool calChecked, const ZrlcWorkingFlags& flags);

// Amplitude ratio of the two channels of a block: peak-to-peak of the source
// over peak-to-peak of the part's input; a flat part input counts as 1.
extended MeasuredBalance(const extended* source, const extended* part, std::int32_t count);

// The phase wrapped once into -180 .. 180.
extended WrapPhaseOnce(extended phase);

// "Zero" in Bias mode starts a manual calibration, "Reset" drops the stored
// one; both set the record to no calibration. Returns the new caption.
String ManualCalibrationClick(Range& record, BiasCalibration& bias, const String& caption);

// The automatic calibration's start (the record to no calibration, the
// counters to 0, AutoBiasRunning set, LevelSettled clear).
void StartBiasCalibration(Range& record, BiasCalibration& bias, ZrlcWorkingFlags& flags);

// The evaluation's step for a calibration block with the block's phase:
// counts, and in the 5th block stores the negated phase. Returns the wrapped
// phase; `phaseTaken` tells whether this block stored it.
extended BiasPhaseStep(Range& record, BiasCalibration& bias, extended phase, bool& phaseTaken);

enum class BiasEnd { None, Sweep, Automatic, Manual };

// The preparation's step for a calibration block with the block's balance:
// counts after the phase, and in the 3rd block ends the calibration. A sweep
// calibration's end is left to the sweep; the automatic and manual ends run
// the common end (balance stored, capped at 3.0, counters back to idle).
BiasEnd BiasBalanceStep(Range& record, BiasCalibration& bias, ZrlcWorkingFlags& flags, extended measuredBalance);

// Label10 during a manual calibration: "Calibrating..." while counting,
// else the live comparison, "Bal=" + balance + ";" from the preparation, to
// which the evaluation appends " Ph=" + wrapped phase + ";".
String BiasPreparationText(const BiasCalibration& bias, extended measuredBalance);
String BiasEvaluationText(const BiasCalibration& bias, const String& preparationText, extended wrappedPhase);

// The message of the automatic calibration while it runs and at its end,
// with their colours.
constexpr const char* kCalibratingMessage = "Calibration, do NOT connect DUT yet.";
constexpr TColor kCalibratingColour = TColor(0x0000FF);
constexpr const char* kConnectMessage = "Connect DUT.";
constexpr TColor kConnectColour = TColor(0xFF0000);

// The "Bias" box: checked, the button's caption is saved and becomes "Reset"
// when a calibration is stored, else "Zero"; cleared, the saved caption comes
// back. Returns the new caption.
String CalClickCaption(const Range& record, bool checked, const String& caption, String& savedZeroCaption);
