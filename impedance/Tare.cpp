/*
 * Turns meter readings into stored corrections and builds the texts that go with them, without
 * touching a window. A tare click computes an offset, writes it into the Range record and hands
 * back the control changes for the caller to apply. A calibration is a small state machine: a
 * start call zeroes the counts, then the phase step and the balance step run block by block, the
 * balance counting only once the phase is taken. Progress lives in the caller's BiasCalibration,
 * ZrlcWorkingFlags and Range, so nothing is remembered here between calls.
 */
#include "impedance/Tare.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "impedance/ImpedanceUncertainty.h"
#include "vcl/SysUtils.h"

namespace {

constexpr extended kTwoPi = 2.0L * std::numbers::pi_v<extended>;
const String kZero = "Zero";
const String kReset = "Reset";

}  // namespace

String FixedText(extended value, int decimals)
{
    return FloatToStrF(value, ffFixed, 18, decimals);
}

// R and V share Edit30 because both keep their real part in TareR.
const char* TareEditName(int type)
{
    switch (type) {
    case qtyL:
        return "Edit28";
    case qtyC:
        return "Edit29";
    case qtyR:
    case qtyV:
        return "Edit30";
    default:
        return "Edit39";
    }
}

String ShowTareText(int type, const String& editText)
{
    switch (type) {
    case qtyR:
        return "T=" + editText + "Ohm";
    case qtyL:
        return "T=" + editText + " µH";
    case qtyC:
        return "T=" + editText + "pF";
    case qtyV:
        return "T=" + editText + "ohm";
    default:
        return "T=" + editText + "Ohm";
    }
}

// Exactly zero stands for "no tare", since that is what a reset writes. V needs both parts
// checked: a purely reactive tare such as 0 + 0.5j leaves TareR at 0.
bool TareStored(const Range& record, int type)
{
    switch (type) {
    case qtyR:
        return record.TareR != 0.0L;
    case qtyL:
        return record.TareL != 0.0L;
    case qtyC:
        return record.TareC != 0.0L;
    case qtyV:
        return record.TareR != 0.0L || record.TareI != 0.0L;
    default:
        return record.TareZ != 0.0L;
    }
}

bool CalibrationStored(const Range& record)
{
    // Exact comparison works because ClearCalibration writes exactly 1 and 0.
    return record.CalibrationBalance != 1.0L || record.CalibrationPhase != 0.0L;
}

// A caption other than "Zero" acts as a reset: value and valueI stay 0 and run through the same
// store and text code as a measured tare, so record, edit and label stay in step.
TareEffect TareClick(Range& record, int type, const String& caption, const TareReading& reading)
{
    TareEffect e;
    const bool zero = caption == kZero;
    extended value = 0.0L;   // the tare of the quantity (R part for V)
    extended valueI = 0.0L;  // V's imaginary part
    if (zero) {
        const extended phi = reading.PhaseRaw * std::numbers::pi_v<extended> / 180.0L;
        switch (type) {
        case qtyR:
            value = reading.ImpedanceRaw * std::cos(phi);
            break;
        case qtyL:
            // From X = 2πfL, scaled to µH: 6.2832 ohm at 1000 Hz gives 1000 µH.
            value = 1e6L * reading.Reactance / (kTwoPi * reading.TestFrequency);
            break;
        case qtyC:
            // From X = -1 / (2πfC), scaled to pF: -159.155 ohm at 1000 Hz gives about 1,000,000
            // pF. A zero reactance makes the quotient non-finite; the test below catches that
            // before the record is touched.
            value = 1e12L * (-1.0L / (kTwoPi * reading.TestFrequency * reading.Reactance));
            // An open fixture without reactance has no capacitance to store.
            if (reading.Reactance == 0.0L || !std::isfinite(reading.Reactance) || !std::isfinite(value)) {
                e.Refused = true;
                e.Caption = caption;
                return e;
            }
            break;
        case qtyV:
            value = reading.ImpedanceRaw * std::cos(phi);
            valueI = reading.ImpedanceRaw * std::sin(phi);
            break;
        default:
            value = std::hypot(reading.ImpedanceRaw * std::cos(phi), reading.ImpedanceRaw * std::sin(phi));
            break;
        }
    }
    // The button names what the next click will do, hence the opposite of the action just handled.
    e.Caption = zero ? kReset : kZero;

    const String text = FixedText(value, 4);
    switch (type) {
    case qtyR:
        record.TareR = value;
        e.Edits.emplace_back("Edit30", text);
        e.DisabledButtons.emplace_back("Button54");
        break;
    case qtyL:
        record.TareL = value;
        e.Edits.emplace_back("Edit28", text);
        e.DisabledButtons.emplace_back("Button52");
        break;
    case qtyC:
        record.TareC = value;
        e.Edits.emplace_back("Edit29", text);
        e.DisabledButtons.emplace_back("Button53");
        break;
    case qtyV:
        // TareR is shared with R, so a V tare also replaces the resistance tare.
        record.TareR = value;
        record.TareI = valueI;
        e.Edits.emplace_back("Edit30", text);
        e.DisabledButtons.emplace_back("Button54");
        break;
    default:
        record.TareZ = value;
        e.Edits.emplace_back("Edit39", text);
        e.DisabledButtons.emplace_back("Button57");
        break;
    }
    switch (type) {
    case qtyL:
        e.Label9 = "T=" + text + " µH";
        break;
    case qtyC:
        e.Label9 = "T=" + text + " pF";
        break;
    case qtyV:
        e.Label9 = "T=" + text + "," + FixedText(valueI, 4) + "Ohm";
        break;
    default:
        e.Label9 = "T=" + text + "Ohm";
        break;
    }
    return e;
}

bool IsCalibrationBlock(bool calChecked, const ZrlcWorkingFlags& flags)
{
    return calChecked || (flags.AutoBiasRunning && flags.LevelSettled);
}

// Only the spans count, so a DC offset in either channel drops out: a source between -2 and 2
// against a part between -1 and 1 gives 4 / 2 = 2. An empty block returns 1, meaning no
// correction, before an iterator is dereferenced.
extended MeasuredBalance(const extended* source, const extended* part, std::int32_t count)
{
    if (count <= 0)
        return 1.0L;
    const auto [sMin, sMax] = std::minmax_element(source, source + count);
    const auto [pMin, pMax] = std::minmax_element(part, part + count);
    const extended denominator = *pMax - *pMin;
    if (denominator == 0.0L)
        return 1.0L;
    return (*sMax - *sMin) / denominator;
}

// Moves the phase by a single turn at most: 190 becomes -170, -200 becomes 160, exactly 180 or
// -180 stays. Input beyond 540 either way would still end outside the range.
extended WrapPhaseOnce(extended phase)
{
    if (phase > 180.0L)
        return phase - 360.0L;
    if (phase < -180.0L)
        return phase + 360.0L;
    return phase;
}

namespace {

void ClearCalibration(Range& record)
{
    record.CalibrationBalance = 1.0L;
    record.CalibrationPhase = 0.0L;
}

}  // namespace

String ManualCalibrationClick(Range& record, BiasCalibration& bias, const String& caption)
{
    String next = kZero;
    if (caption == kZero) {
        bias.BiasPhaseBlocks = 0;
        bias.BiasBalanceBlocks = 0;
        bias.BiasCalibrating = true;
        bias.BiasPhaseTaken = false;
    } else {
        bias.BiasCalibrating = false;
    }
    ClearCalibration(record);
    return next;
}

// With LevelSettled cleared, the automatic run's blocks fail IsCalibrationBlock until the flag is
// set again, so they are not counted while the level is still moving.
void StartBiasCalibration(Range& record, BiasCalibration& bias, ZrlcWorkingFlags& flags)
{
    bias.BiasBalanceBlocks = 0;
    bias.BiasPhaseBlocks = 0;
    bias.BiasCalibrating = true;
    bias.BiasPhaseTaken = false;
    ClearCalibration(record);
    flags.AutoBiasRunning = true;
    flags.LevelSettled = false;
}

extended BiasPhaseStep(Range& record, BiasCalibration& bias, extended phase, bool& phaseTaken)
{
    const extended wrapped = WrapPhaseOnce(phase);
    phaseTaken = false;
    if (bias.BiasCalibrating)
        ++bias.BiasPhaseBlocks;
    // While calibrating, the count runs on past 5, so the equality picks a single block. A phase
    // of 190 wraps to -170 and is stored as 170, which cancels it.
    if (bias.BiasPhaseBlocks == kBiasPhaseBlock) {
        bias.BiasPhaseTaken = true;
        record.CalibrationPhase = -wrapped;
        phaseTaken = true;
    }
    return wrapped;
}

BiasEnd BiasBalanceStep(Range& record, BiasCalibration& bias, ZrlcWorkingFlags& flags, extended measuredBalance)
{
    // If each block runs this step before BiasPhaseStep, block 5 takes the phase and block 8 the
    // balance.
    if (bias.BiasCalibrating && bias.BiasPhaseTaken)
        ++bias.BiasBalanceBlocks;
    if (bias.BiasBalanceBlocks != kBiasBalanceBlock)
        return BiasEnd::None;
    // The sweep's end returns before anything is cleared: flags, counts and the record stay as
    // they are for the caller to finish.
    if (flags.AutoBiasRunning && flags.LevelSettled && flags.SweepCalibrating)
        return BiasEnd::Sweep;
    // Decided before AutoBiasRunning is cleared below; afterwards an automatic end would look
    // manual.
    const BiasEnd end = flags.AutoBiasRunning && flags.LevelSettled ? BiasEnd::Automatic : BiasEnd::Manual;
    flags.AutoBiasRunning = false;
    // A balance above 3 is a wiring fault rather than a sound card: capped.
    record.CalibrationBalance = std::isfinite(measuredBalance) ? std::min(measuredBalance, kMaxCalibrationBalance)
                                                                : 1.0L;
    bias.BiasCalibrating = false;
    bias.BiasBalanceBlocks = 0;
    bias.BiasPhaseBlocks = 0;
    return end;
}

// savedZeroCaption is the caller's and must survive from the tick to the untick, which returns it
// unchanged.
String CalClickCaption(const Range& record, bool checked, const String& caption, String& savedZeroCaption)
{
    if (checked) {
        savedZeroCaption = caption;
        return CalibrationStored(record) ? kReset : kZero;
    }
    return savedZeroCaption;
}

String BiasPreparationText(const BiasCalibration& bias, extended measuredBalance)
{
    return bias.BiasCalibrating ? "Calibrating..." : "Bal=" + FixedText(measuredBalance, 4) + ";";
}

// Gives for example "Bal=1.0123; Ph=-0.2500;". While calibrating, the preparation text is dropped,
// so both steps show the same words.
String BiasEvaluationText(const BiasCalibration& bias, const String& preparationText, extended wrappedPhase)
{
    return bias.BiasCalibrating ? "Calibrating..." : preparationText + " Ph=" + FixedText(wrappedPhase, 4) + ";";
}
