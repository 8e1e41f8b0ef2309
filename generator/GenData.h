#pragma once
// The generator's settings record: every setting of the two-channel waveform
// generator, shared in place by the generator window, its output threads and
// the other instruments, and kept in the configuration file's "Generator"
// section.
#include "vcl/SysTypes.h"

#include <atomic>
#include <cstdint>

class TIniFile;

// Wave codes of WaveFunctL and WaveFunctR: the index of the entry in the
// generator window's wave lists.
enum GeneratorWave : int {
    WaveSine = 0,
    WaveSquare = 1,
    WaveSweep = 2,
    WaveWhiteNoise = 3,
    WavePinkNoise = 4,
    WaveCustom = 5,
    WavePulse = 6,
    WaveTriangle = 7,
    WavePassThrough = 8,
    WaveSquareAliased = 9,
    WaveDcPositive = 10,
    WaveDcNegative = 11,
    // A disabled channel; it plays silence, as does any unknown code.
    WaveDisabled = 99,
};

// Placement of the generator window (the form position kinds used).
constexpr std::uint8_t PlaceAtStoredPosition = 0;
constexpr std::uint8_t PlaceOnMainFormCentre = 6;

struct TGENDATA {
    std::int32_t WaveFunctL = 0;
    std::int32_t WaveFunctR = 0;
    // Right channel against the left, degrees; the negative of the value the
    // window's phase box shows.
    float Phase = 0;
    bool Left = false;
    bool Right = false;
    bool StayOnTop = false;
    // Copy of the left level; only the configuration file uses it.
    std::int32_t Level = 0;
    // Peak amplitudes in sample steps of the chosen bit depth.
    std::int32_t LevelL = 0;
    std::int32_t LevelR = 0;
    extended FreqA = 0;  // Hz
    extended FreqB = 0;  // Hz
    // Frequency in force before a pending change: where the cross-fade starts.
    extended OldFreqA = 0;
    extended OldFreqB = 0;
    bool Syncro = false;
    std::int32_t PositionY = 0;  // window top, pixels
    std::int32_t PositionX = 0;  // window left, pixels
    std::uint8_t TypeOfPos = 0;
    // Index into the buffer-length list, and the length it names in frames.
    std::int32_t Buff = 0;
    std::int32_t BuffSamples = 0;
    // Index into the buffer-count list; the output threads take the index
    // itself as their number of buffers (see OutputBufferCount).
    std::int32_t NumOfBuff = 0;
    std::int32_t FreqCampGen = 0;  // output sampling rate, Hz
    std::int32_t FreqCamp = 0;     // index into the window's rate list
    std::int32_t BitPerS = 0;      // 8, 16, 24 (or 32 through "As input")
    // Formats the output device accepts, set by the device capability test.
    bool OutDepth8 = false;
    bool OutDepth16 = false;
    bool OutDepth24 = false;
    extended FromFreq = 0;     // sweep start, Hz
    extended ToFreq = 0;       // sweep end, Hz
    extended TimeToSweep = 0;  // seconds, a whole number
    bool Direction = false;    // sweep up and back down
    String CustomFunction;     // .fun file last opened
    bool SameAs = false;       // read from the file, used by nothing
    std::int32_t PulseWidth = 0;       // microseconds
    std::int32_t PulseRepetition = 0;  // microseconds
    std::int32_t PulseNumber = 0;
    // 0 single shot, 1 endless, 2 PulseNumber pulses.
    std::int32_t TypeOfRepetition = 0;
    // Break points of the triangle/sawtooth, fractions 0 .. 0.5.
    extended BreakPointTriangleL = 0;
    extended BreakPointTriangleR = 0;
    // Generator page shown last: 1 Main .. 6 Triangle/Sawtooth.
    std::int32_t ActiveSheet = 0;
    bool Loop = false;
    // Raised by the GUI thread when FreqA (FreqB) changed and OldFreqA
    // (OldFreqB) holds the frequency playing; lowered by the synthesis after
    // the cross-fade buffer. See BeginFrequencyChange.
    std::atomic<bool> FreqChangedA{false};
    std::atomic<bool> FreqChangedB{false};
    // Noise in sample steps.
    extended Mean = 0;
    extended StdDev = 0;
    extended NoiseHalfWidth = 0;  // sqrt(12) x StdDev x 0.5
    std::int32_t Distribution = 0;  // 0 Gaussian, 1 uniform
    // THD test level, percent of full scale.
    extended THDlev = 0;
};

// The one record, alive for the whole run. Every field is zero (the custom
// function name empty) until the configuration is read.
extern TGENDATA DatiGeneratore;

// Sets every field that has a configuration key to the value a file without
// the key gives. Fields without a key are left alone.
void SetGeneratorDefaults(TGENDATA& data);

// Number of output buffers the threads ring through: the stored list index,
// but never less than one (the list's first entry "1" stores index 0).
int OutputBufferCount(const TGENDATA& data);

// The buffer-count list of the generator window, "1" .. "10", "16", "32":
// the number an entry shows. The streaming ring holds that many buffers; an
// index outside the list gives one buffer.
constexpr int BufferCountEntries = 12;
int BufferCountForIndex(int index);

// The buffer-length list of the generator window: frames for each index;
// an index outside the list gives the default entry's length.
constexpr int BufferLengthEntries = 11;
int BufferLengthForIndex(int index);

// ---- frequency hand-over between the GUI and the streaming thread

enum class GeneratorChannel { A, B };

enum class PendingChange {
    // Track bars: while a change is pending only the target frequency moves,
    // so the cross-fade still starts from the frequency that is playing.
    KeepStart,
    // Frequency message and "Apply" buttons: the current frequency always
    // becomes the start of the cross-fade.
    Restart,
};

// GUI thread: hands a new frequency to the synthesis.
void BeginFrequencyChange(TGENDATA& data, GeneratorChannel channel, extended frequency,
                          PendingChange rule);
// Streaming thread: whether a change waits to be cross-faded.
bool FrequencyChangePending(const TGENDATA& data, GeneratorChannel channel);
// Streaming thread: the cross-fade buffer is done.
void EndFrequencyChange(TGENDATA& data, GeneratorChannel channel);

// ---- the configuration file's "Generator" section

// Reads every key of the section, in the configuration reader's order; a
// missing key gives its default.
void LoadGeneratorSettings(TIniFile& ini, TGENDATA& data);
// Writes the keys saved with the generator's main block (wave codes to loop
// mode), in the file's key order: the two halves below, one after the other.
void SaveGeneratorSettings(TIniFile& ini, const TGENDATA& data);
// The first half: wave codes, levels, frequencies and the window's place
// (WaveFunctL to TypeOfPos).
void SaveGeneratorWaveSettings(TIniFile& ini, const TGENDATA& data);
// The second half: output buffers, rate and depth, sweep, custom function,
// triangle, pulses and loop mode (Buff to Loop).
void SaveGeneratorOutputSettings(TIniFile& ini, const TGENDATA& data);
// Writes the noise and THD keys, which the configuration writer saves later
// in the same section.
void SaveGeneratorNoiseSettings(TIniFile& ini, const TGENDATA& data);

extern const char* const GeneratorSection;
