#pragma once
// The settings of the simulated input source: the two synthesised channels,
// the error model of an acquisition chain laid over them, and the hand-over
// of those settings from the GUI thread to the capture thread.
//
// The settings window and the configuration reader write the record
// MonteCarloSettings on the GUI thread, field by field. The capture thread
// must never see it half-written, so it does not read the record: after a
// change the GUI thread calls PublishMonteCarloSettings, which hands a whole
// copy over, and the simulated reader takes the latest whole copy at the
// start of every block (AcquireMonteCarloSettings).
#include <array>
#include <atomic>
#include <cstdint>

#include "vcl/SysTypes.h"

class TIniFile;

// One error term: a uniform error of Center +- HalfWidth (the noise term is
// Gaussian with mean Center and deviation HalfWidth).
struct ErrorTerm {
    extended Center = 0;
    extended HalfWidth = 0;
};

// Index of each error term, in the order of the record and of Terms.
enum MonteCarloTerm : int {
    TermQuantization = 0,
    TermJitter = 1,
    TermOffset = 2,
    TermGain = 3,
    TermNoise = 4,
    TermIntegral = 5,
    TermDifferential = 6,
    MonteCarloTermCount = 7,
};

// Waveforms of the two channels: the item index of the wave-type lists.
enum SimulatedWave : std::int32_t {
    SimSine = 0,
    SimSquare = 1,
    SimTriangle = 2,
    SimDc = 3,
    SimWhiteGauss = 4,
    SimWhiteUniform = 5,
    SimPink = 6,
};

struct TMonteCarloSettings {
    // Amplitudes in sample units; frequencies in Hz; phase of B against A in
    // degrees.
    extended LevelA = 50;
    extended LevelB = 50;
    extended FreqA = 1000;
    extended FreqB = 500;
    extended Phase = 0;
    std::int32_t WaveFormA = SimSine;
    std::int32_t WaveFormB = SimSine;
    // White noise of each channel, sample units.
    extended MeanWhite = 0;
    extended StdDevWhite = 5;
    extended MeanWhiteR = 0;
    extended StdDevWhiteR = 5;
    // The seven error values as typed: quantization in sample units, jitter,
    // offset and gain in percent, noise, integral and differential
    // non-linearity in bits.
    extended Quantization = 0;
    extended Jitter = 0;
    extended Offset = 0;
    extended Gain = 0;
    extended Noise = 0;
    extended Integral = 0;
    extended Differential = 0;
    // Derived from the seven values (see UpdateTerm); not saved.
    std::array<ErrorTerm, MonteCarloTermCount> Terms{};
    // Read by the instruments, not by the readers.
    extended Coverage = 2;
    std::uint8_t OnMean = 1;

    // The typed value of term t.
    extended& Value(int t);
    extended Value(int t) const;
};

// The record the settings window and the configuration file work on (GUI
// thread only).
extern TMonteCarloSettings MonteCarloSettings;

// Half-width of error term t for its typed value, at the current bit depth
// (MaxSampleValue): F = 2 MaxSampleValue + 1 is the full range,
// - quantization: value / sqrt(12);
// - jitter: value % of F / sqrt(3);
// - offset and gain: value % of F / sqrt(12);
// - noise: 0.51 * 2^value;
// - integral and differential: 2^value / sqrt(12);
// where the last three give 0 for a value of 0 (2^0 would be a full unit of
// error for a term switched off).
extended ErrorTermHalfWidth(int t, extended value);

// Stores the typed value of term t and its derived entry (centre 0, the
// half-width above).
void UpdateTerm(TMonteCarloSettings& s, int t, extended value);
// Recomputes all seven derived entries from the typed values.
void UpdateAllTerms(TMonteCarloSettings& s);

// Section [MCM] of the configuration file. Loading starts from the defaults,
// so every missing key takes its own, and recomputes the derived entries.
void LoadMonteCarloSettings(TIniFile& ini, TMonteCarloSettings& s);
void SaveMonteCarloSettings(TIniFile& ini, const TMonteCarloSettings& s);

// A whole-record hand-over from one writer thread to one reader thread
// without locks or waits (a triple buffer): the writer fills a spare copy
// and swaps it in; the reader swaps in the newest copy when there is one.
// Neither side ever sees a copy the other is working on.
template <class T>
class SnapshotExchange {
public:
    SnapshotExchange() = default;
    explicit SnapshotExchange(const T& initial) : slots_{initial, initial, initial} {}
    SnapshotExchange(const SnapshotExchange&) = delete;
    SnapshotExchange& operator=(const SnapshotExchange&) = delete;

    // Writer side.
    void Publish(const T& value)
    {
        slots_[back_] = value;
        back_ = middle_.exchange(back_ | Fresh, std::memory_order_acq_rel) & IndexMask;
    }

    // Reader side: the newest published copy, valid until the reader's next
    // Acquire.
    const T& Acquire()
    {
        if (middle_.load(std::memory_order_acquire) & Fresh)
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & IndexMask;
        return slots_[front_];
    }

private:
    static constexpr unsigned IndexMask = 3;
    static constexpr unsigned Fresh = 4;  // the middle copy is newer than the front one
    T slots_[3]{};
    unsigned front_ = 0;                   // the reader's
    std::atomic<unsigned> middle_{1};      // shared
    unsigned back_ = 2;                    // the writer's
};

// Hands the current MonteCarloSettings over to the capture thread (GUI
// thread, after every change).
void PublishMonteCarloSettings();
// The newest handed-over record (capture thread; one reader at a time).
const TMonteCarloSettings& AcquireMonteCarloSettings();
