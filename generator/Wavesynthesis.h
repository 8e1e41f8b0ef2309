#pragma once
// Band-limited synthesis of the generator, one sample at a time: the square
// from odd harmonics, the triangle/sawtooth with a movable break point from a
// table of Fourier coefficients, and the custom function's harmonic sum.
#include "generator/Custom.h"
#include "generator/HarmonicBlock.h"
#include "generator/Noise.h"
#include "vcl/SysTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// Coefficients of one channel's triangle/sawtooth: entry 0 holds the count N
// (as a number), entries 1..N the sine-series coefficients. The table is
// recomputed only when the frequency or the break point asked for changes.
struct DutyCoefficientTable {
    std::unique_ptr<extended[]> Entries;
    bool Remembered = false;  // nothing computed yet
    extended LastDutyFrequency = 0;
    extended LastDutyBreakPoint = 0;

    int Count() const { return static_cast<int>(Entries[0]); }
};

class WaveSynth {
public:
    // Reads the generator's sampling rate and output depths from
    // DatiGeneratore, and reseeds the shared random generator.
    WaveSynth();
    WaveSynth(const WaveSynth&) = delete;
    WaveSynth& operator=(const WaveSynth&) = delete;

    // Refreshes the constants that follow the sampling rate and bit depth
    // and restarts the white-noise state.
    void UpdateRateConstants();

    // Sets the pulse fields from the record's pulse settings.
    void UpdatePulseTiming();

    // Sum of sin((2k+1)x)/(2k+1) for k below min(count, HarmonicLimit): a
    // square of amplitude pi/4.
    extended OddHarmonicSum(int count, extended x) const;

    // The same sum, tens of times faster, but not to the last bit: the
    // harmonics come from one complex exponential rotated by exp(2ix)
    // instead of a sine call each.
    // *bound receives a bound on |estimate - OddHarmonicSum(count, x)|, so a
    // caller that truncates the result can tell when the estimate decides the
    // integer as the direct sum would, and falls back to the direct sum
    // otherwise. The bound is 0 only where the estimate is the direct value.
    extended OddHarmonicEstimate(int count, extended x, extended* bound) const;

    // trunc(multiplier x OddHarmonicSum(count, x)), the same integer as the
    // direct sum gives, from the fast estimate wherever its bound decides it.
    std::int32_t TruncatedOddHarmonic(int count, extended x, extended multiplier) const;

    // sin(2 pi r) for a position r in periods. The position is reduced to
    // one period and the sine taken on the first eighth by symmetry, where
    // the library needs no argument reduction: exact at any sample index and
    // several times faster than a sine of the whole angle.
    static extended SinePeriods(extended r);

    // The square without band limit at a position in periods: +1 in the
    // first half of a period, -1 in the second, 0 exactly on the edges.
    static extended AliasedSquare(extended periods);

    // Number of odd harmonics below half the sampling rate for a square of
    // the given frequency; 0 for a frequency that is not above 0.
    static int SquareHarmonicCount(int samplingRate, extended frequency);

    // One sample, about -1 .. 1, of the triangle/sawtooth of frequency f (Hz)
    // and break point a (0 .. 0.5) at sample n, shifted by phi periods.
    extended DutyWaveSample(DutyCoefficientTable& table, extended n, extended f, extended a,
                            extended phi);
    extended DutyWaveSampleLeft(extended n, extended f, extended a, extended phi)
    {
        return DutyWaveSample(LeftCoefficients, n, f, a, phi);
    }
    extended DutyWaveSampleRight(extended n, extended f, extended a, extended phi)
    {
        return DutyWaveSample(RightCoefficients, n, f, a, phi);
    }
    void DutyWaveCoefficients(DutyCoefficientTable& table, extended f, extended a) const;
    // trunc(multiplier x DutyWaveSample(...)), the same integer as the direct
    // sum gives: the harmonics come from one rotation instead of a sine
    // each, with a bound on the difference; where the bound leaves the
    // integer open the direct sum decides.
    std::int32_t TruncatedDutyWave(DutyCoefficientTable& table, extended n, extended f, extended a, extended phi,
                                   extended multiplier);

    // One sample, in sample steps, of the custom function in WAVE: every
    // harmonic's frequency scaled by (F0 + DeltaF) / F0, right-channel phase
    // Phi in radians.
    extended CustomSample(std::int32_t n, extended Phi, extended DeltaF);
    // The same over other rows (SoundingHarmonics of them): the published
    // copy the streaming synthesis plays.
    extended CustomSampleOf(const TWave* rows, std::int32_t n, extended Phi, extended DeltaF)
    {
        return HarmonicSum(rows, n, Phi, DeltaF, true);
    }
    // The samples CustomSampleOf gives from n on, up to `wanted` of them
    // but not past the end of n's block: *values points at them (valid
    // until the next call); returns how many there are. A buffer's run
    // looks its block up once instead of at every sample.
    int CustomRunOf(const TWave* rows, std::int32_t n, int wanted, extended Phi, extended DeltaF,
                    const extended** values);

    std::int32_t HarmonicLimit = 1000;
    std::int32_t CoefficientLimit = 1000;
    DutyCoefficientTable LeftCoefficients;
    DutyCoefficientTable RightCoefficients;
    // The triangle envelopes of the custom function, one table per row.
    DutyCoefficientTable EnvelopeCoefficients[SoundingHarmonics];
    // The square and triangle envelopes of the custom function, one per
    // row, evaluated a block of samples at a time: each envelope carries up
    // to a thousand harmonics, too many to sum at every sample.
    struct EnvelopeBlocks {
        int Type = -1;
        int Rate = 0;
        int Limit = 0;
        extended FrequencyAmp = 0;
        extended BreakPoint = 0;
        ShapeBlocks Shape;
    };
    EnvelopeBlocks Envelopes[SoundingHarmonics];

    // The custom function summed a block of samples at a time, for the two
    // channels' phases and offsets; a sample's value is the same whichever
    // call asks for it first. Blocks start at multiples of ShapeBlocks'
    // BlockLength.
    struct CustomBlock {
        // What the block was computed from: the sounding rows' values, the
        // channel's phase and offset, the rate and the preview's stretch.
        struct RowKey {
            std::int32_t AmplitudeInt;
            std::int32_t TypeOfAmplitude;
            double Frequency, Phase, PhaseAmp, FrequencyAmp, PercModulation;
            bool operator==(const RowKey&) const = default;
        };
        bool Valid = false;
        std::int64_t Block = 0;
        int Count = 0;
        RowKey Rows[SoundingHarmonics];
        extended Phi = 0, DeltaF = 0, Step = 0, Period = 0, BreakPoint = 0;
        int Rate = 0;
        bool Follow = true;
        std::vector<extended> Values;
        unsigned LastUse = 0;
    };
    CustomBlock CustomBlocks[2];
    unsigned CustomUses = 0;
    extended AngularStep = 0;  // radians per sample of a 1 Hz tone
    extended SamplePeriodCopy = 0;
    std::int32_t FullScale = 0;  // 2^bits of the output depth
    WhiteNoise Noise;
    extended SamplePeriod = 1;  // seconds
    // Pulse timing in samples (fractions kept).
    extended PulseWidthSamples = 0;
    extended PulsePeriodSamples = 0;
    extended PulseTrainSamples = 0;

protected:
    // The unit square (amplitude pi/4) or triangle envelope of row i at
    // sample n, the tables brought up to the row's values first.
    extended EnvelopeShape(int i, const TWave& row, std::int32_t n, int samplingRate);

    // The position within the period (-0.5 .. 0.5) of sample n, with the
    // table brought up to the frequency and break point asked for.
    extended DutyPosition(DutyCoefficientTable& table, extended n, extended f, extended a, extended phi);

    // The block of the custom function holding sample n, computed when
    // none of the two kept matches.
    const CustomBlock& FindCustomBlock(const TWave* rows, std::int32_t n, extended Phi, extended DeltaF,
                                       bool followFrequency);
    void ComputeCustomBlock(CustomBlock& c, const TWave* rows);

    // Room for one block's running sum, one envelope and one carrier.
    std::vector<double> customSum_, customEnvelope_, customCarrier_;

    // The harmonic sum shared by the generator and the tool's preview.
    extended HarmonicSum(const TWave* rows, std::int32_t n, extended Phi, extended DeltaF,
                         bool followFrequency);
};

// The custom waveform tool's preview: the harmonic sum over the tool's own
// rows, stretched in time by a division factor.
class WaveSynthVisual : public WaveSynth {
public:
    // The preview draws the same second again after every change: its
    // envelopes keep the blocks of that second.
    WaveSynthVisual();

    // The tool's SoundingHarmonics rows; owned by the tool.
    TWave* Rows = nullptr;

    // One preview sample at n with time division D (the tool passes 8): the
    // carriers and the sine and square envelopes run D times slower; the
    // triangle envelope keeps real time.
    extended PreviewSample(std::int32_t n, std::int32_t D);
};

// The band-limited square or triangle/sawtooth over runs of consecutive
// samples, from the chirp transform instead of a thousand terms per sample,
// with a bound on the distance to the per-sample sum at the same sample. A
// caller that truncates keeps the estimate wherever the bound decides the
// integer and asks the per-sample sum otherwise, so the integers are the
// same as the per-sample path gives.
class PeriodicShapeRun {
public:
    // The square sum over k < harmonics of sin((2k+1) x)/(2k+1) at
    // x = 2 pi (dp n + offset).
    void SetSquare(int harmonics, extended dp, extended offset);
    // The duty wave of coefficients c (c[0] the count) at position
    // r = frac(dp n + offset) - 0.5.
    void SetDutyWave(const DutyCoefficientTable& table, extended dp, extended offset);
    bool IsSquare(int harmonics, extended dp, extended offset) const
    {
        return kind_ == 1 && harmonics_ == harmonics && dp_ == dp && offset_ == offset;
    }
    bool IsDutyWave(extended f, extended a, extended dp, extended offset) const
    {
        return kind_ == 2 && f_ == f && a_ == a && dp_ == dp && offset_ == offset;
    }
    void SetDutyKey(extended f, extended a) { f_ = f; a_ = a; }

    // trunc(multiplier x shape(n)) when the estimate decides it; otherwise
    // *decided is false and the caller computes the sample itself.
    std::int32_t Truncated(std::int64_t n, extended multiplier, bool* decided);

private:
    int kind_ = 0;  // 1 square, 2 duty wave
    int harmonics_ = 0;
    extended f_ = 0, a_ = 0, dp_ = 0, offset_ = 0;
    extended fixedBound_ = 0;  // the transform's share of the bound
    extended slope_ = 0;       // the bound's growth per period of position
    ShapeBlocks shape_;
};

// The generator's synthesis object: null until the generator window exists.
extern WaveSynth* Synthesis;
// The custom waveform tool's preview object: null while the tool is closed.
extern WaveSynthVisual* SynthesisVisual;

// Square samples for a block whose sample index restarts at 0 every block
// (the simulated input source): the odd-harmonic sum is computed once per
// set of parameters and then read back, value for value the same.
class OddHarmonicBlock {
public:
    // Allocates room for blocks of up to `length` samples; do this outside
    // the capture path.
    void Reserve(int length);
    // The samples OddHarmonicSum(count, i * step + phase) for i = 0 ..
    // length - 1; recomputed only when an argument differs from last time.
    // length must not exceed the reserved room.
    const extended* Samples(const WaveSynth& synth, int count, extended step, extended phase,
                            int length);

private:
    std::unique_ptr<extended[]> values_;
    int capacity_ = 0;
    bool valid_ = false;
    int count_ = 0;
    extended step_ = 0;
    extended phase_ = 0;
    int length_ = 0;
};

// Square samples for a block whose sample index restarts at 0 every block,
// when every sample is truncated to an integer afterwards (the simulated
// input source). Each value is first the fast estimate with its error bound;
// a caller whose integer would be decided within the bound asks for the
// direct value, which is then kept. Nothing is computed before it is asked
// for, and nothing is computed twice while the arguments stay the same.
class OddHarmonicEstimateBlock {
public:
    // Allocates room for blocks of up to `length` samples; do this outside
    // the capture path. Samples beyond the room are computed every time.
    void Reserve(int length);

    // Starts a block of sums at x_i = i * step + phase; keeps what was
    // computed when no argument differs from last time.
    void Prepare(int count, extended step, extended phase);

    // The argument of sample i, computed as the callers compute it.
    extended Argument(int i) const { return static_cast<extended>(i) * step_ + phase_; }

    // The estimate of OddHarmonicSum(count, Argument(i)) and its bound (0
    // once the value is the direct one).
    extended Estimate(const WaveSynth& synth, int i, extended* bound);

    // OddHarmonicSum(count, Argument(i)) itself.
    extended Exact(const WaveSynth& synth, int i);

    // Samples whose direct value has been computed so far (for tests and
    // the benchmark).
    int ExactCount() const { return exactCount_; }

private:
    enum : std::uint8_t { Unknown = 0, Estimated = 1, Direct = 2 };
    std::unique_ptr<extended[]> values_;
    std::unique_ptr<std::uint8_t[]> state_;
    int capacity_ = 0;
    bool valid_ = false;
    int count_ = 0;
    extended step_ = 0;
    extended phase_ = 0;
    int exactCount_ = 0;
};
