#include "generator/Custom.h"

#include <memory>
#include <mutex>

TWave* WAVE = nullptr;

namespace {
// Owns the table so that it is released when the program ends.
std::unique_ptr<TWave[]> waveTable;

// Guards only the exchange of the pointer, never the synthesis.
std::mutex playingMutex;
std::shared_ptr<const PlayingFunction> playing;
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

void PublishCustomFunction()
{
    auto copy = std::make_shared<PlayingFunction>();
    if (WAVE != nullptr)
        for (int i = 0; i < SoundingHarmonics; ++i)
            (*copy)[static_cast<std::size_t>(i)] = WAVE[i];
    std::shared_ptr<const PlayingFunction> old;
    {
        std::lock_guard<std::mutex> lock(playingMutex);
        old = std::move(playing);
        playing = std::move(copy);
    }
    // The old copy goes here, outside the lock (or in the synthesis when it
    // still holds it).
}

std::shared_ptr<const PlayingFunction> PlayingCustomFunction()
{
    std::lock_guard<std::mutex> lock(playingMutex);
    return playing;
}
