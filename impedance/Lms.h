#pragma once
// The impedance meter's time-domain evaluation: a two-weight least-mean-
// squares filter learns how much of the current signal and of its 90-degree
// copy make up the part voltage. With i(t) and its copy advanced by 90
// degrees the part voltage is (R / Rref) i(t) + (X / Rref) (the copy), so the
// two weights times the reference resistance are R and X. The residual error
// over the last quarter of the block, relative to the part voltage, decides
// whether the reading is accepted.
//
// Pure computation over the prepared block: the meter window keeps the
// buffers and calls LmsSolve from its evaluation when the LMS method is
// chosen.
#include <cstdint>

#include "vcl/SysTypes.h"

class THilbert;

// The adaptive filter's state. The weights start from 0 in every block;
// nothing carries over from one block to the next.
struct LmsFilterState {
    extended LmsStep = 0.9L;     // mu
    extended LmsWeightR = 0.0L;  // weight of the current signal
    extended LmsWeightX = 0.0L;  // weight of the current signal's 90-degree copy
    extended LmsError = 0.0L;    // error of the previous sample
};

// What one block offers the evaluation. The part voltage is given as the
// part-voltage filter's input copy and 90-degree output, so that the channel
// calibration rotates it exactly as the block preparation does.
struct LmsBlock {
    const extended* CurrentSamples = nullptr;     // count samples
    const extended* VoltageCopy = nullptr;        // count samples
    const extended* VoltageQuadrature = nullptr;  // count samples
    std::int32_t BufferPoints = 0;
    std::int32_t Frequency = 0;  // test-frequency index
    extended SampleRate = 0.0L;
    extended CalibrationPhase = 0.0L;    // degrees
    extended CalibrationBalance = 1.0L;  // ratio
    extended ReferenceResistance = 0.0L;
    extended MaxSampleValue = 1.0L;
};

struct LmsResult {
    extended Phase = 0.0L;  // degrees
    extended R = 0.0L;      // ohm
    extended X = 0.0L;      // ohm
    // Residual error over the last quarter relative to the part voltage, in
    // percent. A silent block (no part voltage at all) reports 100.
    extended ErrorPercent = 100.0L;
    bool Accepted = false;
};

// Acceptance threshold of the residual error, percent: below it the reading
// is valid, at or above it the reading is refused.
constexpr extended kLmsMaxErrorPercent = 15.0L;

inline bool LmsAccepted(extended errorPercent)
{
    return errorPercent < kLmsMaxErrorPercent;
}

// The adaptation itself, on the reference x1 (current) and its 90-degree copy
// x2, both already divided by the full-scale value. The desired signal is the
// part voltage rotated by the calibration phase and scaled by the balance,
// divided by the full-scale value. Updates `state` and fills `result`; with a
// silent block (signal energy 0) the reading is refused with R = X = 0.
void LmsAdapt(const extended* x1, const extended* x2, const LmsBlock& block, LmsFilterState& state,
              LmsResult& result);

// The whole evaluation: filters the current with `hilbertI` (bandwidth 2
// octaves, the same arguments as the part-voltage filter), normalises the
// filter's buffers in place and adapts. Returns result.Accepted.
bool LmsSolve(THilbert& hilbertI, const LmsBlock& block, LmsFilterState& state, LmsResult& result);

// The meter's error line: "Err = " + the error with 4 decimals + "% (to balance)".
String LmsErrorText(extended errorPercent);
