#pragma once
// The combined uncertainty of the impedance meter's selected reading: running
// sums of the results since the "Uc" box was ticked, the results replaced by
// their running means, and an expanded uncertainty U built from a type-A
// term (scatter of the readings), a resolution term (decimals of the
// readout) and a term for the tolerance of the reference resistor, with its
// relative value r.
//
// Pure computation over a small record; the meter window owns one
// ImpedanceStatistics and calls these steps from its evaluation.
#include "settings/ConfigRecords.h"
#include "vcl/SysTypes.h"


// The value the evaluation writes for a quantity it cannot compute (|Z| of a
// block without current, C of a block without reactance).
constexpr extended kImpedanceUnknown = 99999999.0L;

// The quantity choice, the index of the meter's "Manual" radio group.
enum ImpedanceQuantity : int { qtyZ = 0, qtyR = 1, qtyL = 2, qtyC = 3, qtyV = 4 };

// How far each result moves when |Z| is larger by twice the reference
// tolerance, in display units (only their squares are used).
struct ReferenceDeviations {
    extended ReferenceDeviation = 0.0L;  // |Z|
    extended ReferenceDeviationR = 0.0L;
    extended ReferenceDeviationL = 0.0L;
    extended ReferenceDeviationC = 0.0L;
};

// What the reference deviations are computed from: the raw reading before
// the tare, the tolerance of the selected range's resistor (fraction), the
// tares (ohm, µH, pF) and the display scales.
struct ReferenceDeviationInputs {
    extended ImpedanceRaw = 0.0L;   // ohm
    extended PhaseRaw = 0.0L;       // degrees
    extended TestFrequency = 0.0L;  // Hz
    extended ReferenceTolerance = 0.0L;
    extended TareR = 0.0L;
    extended TareL = 0.0L;
    extended TareC = 0.0L;
    extended TareZ = 0.0L;
    extended ResistanceScale = 1.0L;
    extended InductanceScale = 1.0L;
    extended CapacitanceScale = 1.0L;
};

ReferenceDeviations ComputeReferenceDeviations(const ReferenceDeviationInputs& in, const ImpedanceResults& results);

// Which terms enter U: the three ticks of the "Uc" panel's menu. An unticked
// item drops its term; all three ticked is the full budget.
struct UncertaintyTerms {
    bool Statistical = true;   // "Statistical (A)"
    bool Instrumental = true;  // "Instrumental (resolution)"
    bool Reference = true;     // "Reference resistor"
};

struct ImpedanceStatistics {
    extended UncertaintyCount = 0.0L;
    extended SumZ = 0.0L, SumPhase = 0.0L, SumX = 0.0L, SumR = 0.0L, SumC = 0.0L, SumL = 0.0L;
    extended SumSqZ = 0.0L, SumSqPhase = 0.0L, SumSqX = 0.0L, SumSqR = 0.0L, SumSqC = 0.0L, SumSqL = 0.0L;
    extended StatMin = 0.0L;  // both start at 0, not at the first reading
    extended StatMax = 0.0L;
    extended StatVariance = 0.0L;
    extended StatMeanVariance = 0.0L;
    extended CombinedUncertainty = 0.0L;
    extended RelativeUncertainty = 0.0L;
    extended RelativeBase = 0.0L;

    // All sums, the count, StatMin and StatMax back to 0.
    void Reset();
};

// Adds one reading to the sums and turns the results into the running means.
// A reading whose |Z|, selected quantity or min/max value holds the unknown
// value or is not finite is left out (the results keep the reading); returns
// whether it was added.
bool UpdateStatistics(ImpedanceStatistics& stats, ImpedanceResults& results, int type);

// Computes U and r for the selected quantity with `decimals` readout
// decimals, coverage factor k and the relative base (the mean with `onMean`,
// else StatMax - StatMin). Returns false (and leaves `text` alone) below two
// readings; otherwise writes "± U (r%)" into `text`.
bool ShowCombinedUncertainty(ImpedanceStatistics& stats, const ImpedanceResults& results, int type,
                             const ReferenceDeviations& deviations, int decimals, extended coverage, bool onMean,
                             const UncertaintyTerms& terms, String& text);

// The resolution term of a readout with `decimals` decimals.
extended ResolutionUncertainty(int decimals);
