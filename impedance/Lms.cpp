/*
 * Learns the part's resistance and reactance from one block by letting two weights follow the part
 * voltage sample by sample. LmsSolve filters the current to get its copy and the 90-degree
 * partner, scales both in place and hands them to LmsAdapt, which leaves the weights in the state
 * and the reading in the result. The caller's block is not changed, since the count is cut in a
 * local copy.
 */
#include "impedance/Lms.h"

#include <cmath>
#include <numbers>

#include "impedance/Hilbert.h"
#include "vcl/SysUtils.h"

void LmsAdapt(const extended* x1, const extended* x2, const LmsBlock& block, LmsFilterState& state,
              LmsResult& result)
{
    state = LmsFilterState{};
    const std::int32_t n = block.BufferPoints > 0 ? block.BufferPoints : 0;
    // Just the last quarter is judged: for n = 1000 the error is summed from index 750 on, over
    // 250 samples. Truncation keeps settled below n for n >= 1, so the two are equal for an empty
    // block alone.
    const std::int32_t settled = static_cast<std::int32_t>(0.75L * static_cast<extended>(n));
    const extended phi = block.CalibrationPhase * std::numbers::pi_v<extended> / 180.0L;
    const extended c = std::cos(phi) * block.CalibrationBalance / block.MaxSampleValue;
    const extended s = std::sin(phi) * block.CalibrationBalance / block.MaxSampleValue;
    const extended mu = state.LmsStep;

    extended signalEnergy = 0.0L;
    extended errorEnergy = 0.0L;
    for (std::int32_t i = 0; i < n; ++i) {
        const extended d = c * block.VoltageCopy[i] + s * block.VoltageQuadrature[i];
        // The weights move by the error of the previous sample, so the first pass adds 0, and y
        // below already uses the updated weights.
        state.LmsWeightR += state.LmsError * mu * x1[i];
        state.LmsWeightX += state.LmsError * mu * x2[i];
        const extended y = state.LmsWeightR * x1[i] + state.LmsWeightX * x2[i];
        state.LmsError = d - y;
        signalEnergy += d * d;
        if (i >= settled)
            errorEnergy += state.LmsError * state.LmsError;
    }

    result = LmsResult{};
    // A silent block (or an empty or non-finite one) has no defined error:
    // it is an invalid reading, never a NaN.
    if (!(signalEnergy > 0.0L) || !std::isfinite(signalEnergy) || !std::isfinite(errorEnergy) || n == settled) {
        result.ErrorPercent = 100.0L;
        result.Accepted = false;
        return;
    }
    const extended signalRms = std::sqrt(signalEnergy / static_cast<extended>(n));
    const extended errorRms = std::sqrt(errorEnergy / static_cast<extended>(n - settled));
    result.ErrorPercent = errorRms / signalRms * 100.0L;
    result.R = state.LmsWeightR * block.ReferenceResistance;
    result.X = state.LmsWeightX * block.ReferenceResistance;
    if (state.LmsWeightR != 0.0L || state.LmsWeightX != 0.0L)
        result.Phase = std::atan2(state.LmsWeightX, state.LmsWeightR) * 180.0L / std::numbers::pi_v<extended>;
    result.Accepted = LmsAccepted(result.ErrorPercent);
}

bool LmsSolve(THilbert& hilbertI, const LmsBlock& block, LmsFilterState& state, LmsResult& result)
{
    hilbertI.Filter(block.CurrentSamples, block.BufferPoints, block.Frequency, block.SampleRate, 2.0L);
    // The filter cuts the count to its size; adapt over what it filled.
    LmsBlock filtered = block;
    const auto available = static_cast<std::int32_t>(hilbertI.Output.size());
    if (filtered.BufferPoints > available)
        filtered.BufferPoints = available;
    if (filtered.BufferPoints < 0)
        filtered.BufferPoints = 0;
    extended* x1 = hilbertI.InputCopy.data();
    extended* x2 = hilbertI.Output.data();
    for (std::int32_t i = 0; i < filtered.BufferPoints; ++i) {
        // This overwrites the filter's own buffers; the voltage side gets the same scaling through
        // the factors c and s in LmsAdapt.
        x1[i] /= block.MaxSampleValue;
        x2[i] /= block.MaxSampleValue;
    }
    LmsAdapt(x1, x2, filtered, state, result);
    return result.Accepted;
}

String LmsErrorText(extended errorPercent)
{
    return "Err = " + FloatToStrF(errorPercent, ffFixed, 18, 4) + "% (to balance)";
}
