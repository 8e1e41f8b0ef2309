#include "generator/Custom.h"

#include <memory>

TWave* WAVE = nullptr;

namespace {
// Owns the table so that it is released when the program ends.
std::unique_ptr<TWave[]> waveTable;
}  // namespace

void TWave::Clear()
{
    Amplitude = -999;
    AmplitudeInt = 0;
    AmplitudeScale = 0;
    Phase = 0;
    Frequency = 0;
    PhaseAmp = 0;
    FrequencyAmp = 0;
    TypeOfAmplitude = 0;
    PercModulation = 100;
    Name.clear();
}

void AllocateWaveTable()
{
    if (waveTable)
        return;
    waveTable = std::make_unique<TWave[]>(WaveTableSize);
    WAVE = waveTable.get();
}

void ClearWaveTable()
{
    if (WAVE == nullptr)
        return;
    for (int i = 0; i < WaveTableSize; ++i)
        WAVE[i].Clear();
}
