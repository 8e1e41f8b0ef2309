#pragma once
// Names of the custom function's harmonics as the Custom Function tab shows
// them, and the table operations that keep it a gap-free run in list order.
#include "generator/Custom.h"
#include "vcl/SysTypes.h"

namespace harmonic_names {

// Amplitude scales of the tab.
constexpr int ScaleDb = 0;
constexpr int ScalePercent = 1;

// An amplitude in sample steps as the tab writes it: dB of full scale
// (-999 for nothing) or percent of full scale followed by "%", with two
// decimals.
String AmplitudeText(double steps, int scale, double fullScale);

// "Const,[A][phase][frequency]" for a constant envelope, else "Sin,",
// "Square," or "Triangle," with six brackets: amplitude, phase, frequency,
// envelope phase, envelope frequency, depth. The texts stand as given.
String ComposeName(int envelopeType, const String& amplitude, const String& phase, const String& frequency,
                   const String& phaseAmp, const String& frequencyAmp, const String& depth);

// The name of a stored entry in a scale: its own values, two decimals each.
String StoredName(const TWave& entry, int scale, double fullScale);

// Removes entry `row` of the run of named entries: the later entries move
// down one place and the last one is cleared. A row outside the run does
// nothing. Enabled stays with its place.
void DeleteRow(TWave* table, int row);

}  // namespace harmonic_names
