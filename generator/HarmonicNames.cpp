/*
 * Formats harmonics as bracketed text and deletes entries from their table. StoredName turns an
 * entry's numbers into text and hands them to ComposeName, which picks the layout by envelope
 * type. An empty Name ends the run, so DeleteRow stops there.
 */
#include "generator/HarmonicNames.h"

#include "vcl/SysUtils.h"

#include <cmath>

namespace harmonic_names {

namespace {

String TwoDecimals(double value) { return FloatToStrF(value, ffFixed, 15, 2); }

}  // namespace

String AmplitudeText(double steps, int scale, double fullScale)
{
    if (scale == ScalePercent)
        return TwoDecimals(fullScale > 0 ? steps / fullScale * 100 : 0) + "%";
    // Half of full scale gives 20 * log10(0.5), about -6.02; the test keeps zero and negative
    // ratios out of the logarithm.
    return TwoDecimals(steps <= 0 || fullScale <= 0 ? -999.0 : 20 * std::log10(steps / fullScale));
}

String ComposeName(int envelopeType, const String& amplitude, const String& phase, const String& frequency,
                   const String& phaseAmp, const String& frequencyAmp, const String& depth)
{
    const String carrier = "[" + amplitude + "][" + phase + "][" + frequency + "]";
    switch (envelopeType) {
    case 1:
        return "Sin," + carrier + "[" + phaseAmp + "][" + frequencyAmp + "][" + depth + "]";
    case 2:
        return "Square," + carrier + "[" + phaseAmp + "][" + frequencyAmp + "][" + depth + "]";
    case 3:
        return "Triangle," + carrier + "[" + phaseAmp + "][" + frequencyAmp + "][" + depth + "]";
    default:
        return "Const," + carrier;
    }
}

String StoredName(const TWave& entry, int scale, double fullScale)
{
    return ComposeName(entry.TypeOfAmplitude, AmplitudeText(entry.AmplitudeInt, scale, fullScale),
                       TwoDecimals(entry.Phase), TwoDecimals(entry.Frequency), TwoDecimals(entry.PhaseAmp),
                       TwoDecimals(entry.FrequencyAmp), TwoDecimals(entry.PercModulation));
}

void DeleteRow(TWave* table, int row)
{
    if (table == nullptr || row < 0 || row >= WaveTableSize || table[row].Name.empty())
        return;
    int k = row;
    for (; k + 1 < WaveTableSize && !table[k + 1].Name.empty(); ++k) {
        // Copying the entry overwrites this place's flag, so it is saved first.
        const bool enabled = table[k].Enabled;
        table[k] = table[k + 1];
        table[k].Enabled = enabled;
    }
    // k is now the last named row: deleting row 1 of four moves rows 2 and 3 down, then clears row
    // 3.
    table[k].Clear();
}

}  // namespace harmonic_names
