#pragma once
// The harmonic table of the generator's custom function.
#include "vcl/SysTypes.h"

#include <array>
#include <cstdint>
#include <memory>

// One harmonic of the custom function.
struct TWave {
    // As the user entered it, in dB or percent of full scale (-999 when the
    // entry is empty); kept for the files, synthesis uses AmplitudeInt.
    double Amplitude = 0;
    // Peak-to-peak, in sample steps of the output bit depth.
    std::int32_t AmplitudeInt = 0;
    double Phase = 0;           // degrees
    double Frequency = 0;       // Hz; 0 makes the entry a constant term
    double PhaseAmp = 0;        // envelope phase, degrees
    double FrequencyAmp = 0;    // envelope frequency, Hz
    double PercModulation = 0;  // envelope depth, percent 0 .. 100
    // Envelope: 0 constant, 1 sine, 2 square, 3 triangle.
    std::int32_t TypeOfAmplitude = 0;
    // Label of the entry; the first empty name ends the function.
    String Name;
    // Row switch of the custom waveform tool; the generator ignores it.
    bool Enabled = false;
    // Only saved and loaded with the entry.
    std::int32_t AmplitudeScale = 0;

    // Empties the entry; Enabled keeps its value.
    void Clear();
};

// Entries in the table, and how many of them sound.
constexpr int WaveTableSize = 99;
constexpr int SoundingHarmonics = 20;

// The table: null until AllocateWaveTable runs, then WaveTableSize entries
// that live until the program ends.
extern TWave* WAVE;

// Allocates the table once; later calls keep the existing one.
void AllocateWaveTable();
// Clears every entry of the table.
void ClearWaveTable();

// The custom function as the streaming synthesis plays it: a copy of the
// table's sounding entries, replaced whole. The GUI thread publishes a new
// copy after every change of the table (a load, an edit, the tool's Apply);
// the synthesis takes the current copy at the start of a buffer, so a
// half-edited or half-loaded function is never heard.
using PlayingFunction = std::array<TWave, SoundingHarmonics>;
void PublishCustomFunction();
// The copy last published; null before the first.
std::shared_ptr<const PlayingFunction> PlayingCustomFunction();
