#pragma once
// The per-channel spectrum engine: one channel's captured block in integer
// and extended form, the window, input-filter and DC-removal state, per-bin
// gains, the radix-2 tables, the complex spectrum, the moving average of
// magnitude spectra, the spectrum-capture accumulator and the THD results.
//
// All arithmetic is in 80-bit extended precision, with one exception: the
// rows of the moving-average ring are stored as doubles (the running sum of
// the ring and everything else stays extended). A ring of 200 spectra of
// 65536 points in 16-byte extended cells would take over 100 MiB; in doubles
// the whole engine stays under 64 MiB. The sum only ever adds and removes
// the stored (double) values, so it cannot drift from the ring's contents.
#include <cstddef>
#include <cstdint>

#include "engine/Compensation.h"
#include "engine/Global_var.h"
#include "vcl/SysTypes.h"

// Whether the main window shows the spectrum in dB. A window's linear
// correction applies to magnitudes only while it does not. Written by the
// main window's dB switch; read by Fft::BuildWindow on any thread.
void SetSpectrumShownInDb(bool inDb);
bool SpectrumShownInDb();

// Shows "Internal error #mem_av", the box of a failed averaging-ring
// allocation (Fft::AllocAverages returned -1), system-modal.
void ShowAveragesMemoryError();
// Shows the general out-of-memory warning, system-modal: the box of a FIR
// length whose arrays could not be allocated (Fft::SetFirLength).
void ShowFirMemoryError();

// A channel's conditioning choices of ProcessBuffer.
struct BufferChoices {
    bool noFilter = false;
    bool halfWave = false;
    bool dcRemoval = false;
    bool inverted = false;
};

class Fft {
public:
    // Main form, for the main window's engines and the filter-response plot.
    Fft(std::int32_t fftSize, std::int32_t sampleRate, std::int32_t frameLength, std::int32_t windowType,
        std::int32_t averages, std::int32_t filterType, float cutoff1, float cutoff2,
        const TCompensation* compensation);
    // Reduced form, for one stage-by-stage spectrum of the time-series viewer.
    Fft(std::int32_t fftSize, std::int32_t sampleRate, std::int32_t windowType, const TCompensation* compensation);
    ~Fft();
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    // --- tables -------------------------------------------------------------
    // Stores the window type (0..7; anything else is "None") and fills the
    // window table and its corrections.
    void BuildWindow(std::int32_t windowType);
    // 4/n (and CrossScale = 1/n) when ScaleByFftSize, else 1 (and 1).
    extended ComputeAmplitudeScale(std::int64_t n);
    // Rebuilds the averaging ring for count spectra under LockBor. Returns 0,
    // or -1 when memory ran out or count < 1; the engine then averages one.
    // The running sum is kept from one ring to the next, so the fall-back
    // allocates nothing and the engine is never left without it (only a
    // constructor, which has no sum yet, can end without one, and throws).
    std::int32_t AllocAverages(std::int32_t count);
    // Empties the averaging ring and its sum under LockBor, as a new engine
    // starts: the next spectrum is not averaged with those before it (after
    // a gap in the input).
    void RestartAveraging();
    // The full-scale reference of the levels: full scale (1.0 for 0) and its
    // reciprocal, and the dB reference 20 log10(full scale) less the offset.
    void SetFullScale(extended fullScale, extended dbOffset);

    // --- loaders (write Spectrum in bit-reversed order) ---------------------
    void PutWindowedSample(extended value, std::int32_t index);
    void PutSample(std::int32_t index, extended value);
    void ZeroPad(std::int32_t first);

    // --- transform ------------------------------------------------------------
    // Forward transform, optional cross product with Partner, magnitudes into
    // the moving average; then the cepstrum or the inverse when asked.
    void Transform(bool cepstrum, bool inverse);
    // Whether Transform reads the partner's spectrum (the cross modes): only
    // then does one channel's transform depend on the other's engine.
    bool ReadsPartner() const { return (CrossMode == 9 || CrossMode == 10) && Partner; }
    // The butterfly passes over any buffer of FftSize bins in bit-reversed
    // order; the result is in natural order.
    void RunButterflies(ComplexBin* buffer) const;
    // Spectrum back into TimeBlock and IntBlock (exact for a conjugate-
    // symmetric spectrum, which Transform guarantees before it calls this).
    void InverseTransform();
    // Stage-by-stage form (reduced engine): the twiddles of stage s with
    // period L, then one butterfly pass of stage s with half span h.
    void BuildStageTwiddles(std::int32_t stage, extended period);
    void RunStage(std::int32_t stage, std::int32_t halfSpan);

    // --- spectrum-capture accumulator ------------------------------------
    void ClearAccumulator();
    // Adds the current magnitude spectrum; once more than target spectra have
    // been asked for, divides by target instead and returns true.
    bool AccumulateMagnitude(std::int32_t target);
    void DivideAccumulator(std::int32_t count);

    // --- buffer loader (FftLoader.cpp) --------------------------------------
    // Moves one captured buffer of the cursor's recorder into the engine:
    // fetch by type (1 left, 2 right, 3 mono sum, 4 left - right, 5 right -
    // left, 6 product), negation, DC removal, half-wave, input filter,
    // window, bit-reversed store, zero padding. A free function (found
    // through its engine argument); the capture thread's only loader.
    friend void ProcessBuffer(Fft* engine, SampleCursor* cursor, std::int16_t type, bool noFilter, bool halfWave,
                              bool dcRemoval, bool inverted);
    // ProcessBuffer of the left channel (type 1) into one engine and of the
    // right (type 2) into another, each from its own cursor: side by side
    // when the recorder reads its channels apart (holding LockBor for both
    // filters), else one after the other. The engines, LoaderCursor and the
    // recorder end as after the two ProcessBuffer calls, bit for bit.
    friend void ProcessChannelPair(Fft* left, SampleCursor* leftCursor, const BufferChoices& leftChoices, Fft* right,
                                   SampleCursor* rightCursor, const BufferChoices& rightChoices);
    // Loads samples[0 .. n - 1] through the filter of type filterType (the
    // caller's choice, 0 none) and the window, then zero-pads.
    void RefilterTimeBlock(const extended* samples, std::int32_t filterType, std::int32_t n);

    // --- input filters (FftFilters.cpp) --------------------------------------
    // A new FIR order M (M + 1 taps, all zero, and a zero history) under
    // LockBor; callers follow with SetInputFilter. The buffers of the
    // transform filter for that order and the frame are planned and
    // allocated here too, so filtering a block allocates nothing (refused
    // by the memory budget, the direct form filters). When the taps or
    // history themselves are refused, the previous order, taps and history
    // stay and the memory warning is shown (after the lock is released).
    void SetFirLength(std::int32_t order);
    // Stores the filter type (0 none, 1..4 FIR, 5..6 IIR) and cut-offs, then
    // designs the filter.
    void SetInputFilter(std::int32_t type, extended cutoff1, extended cutoff2);
    void DesignInputFilter();
    // Designs (frequencies in Hz). A running capture filters each block with
    // either the old or the new coefficients, never a mixture.
    void DesignFirLowPass(extended f);
    void DesignFirHighPass(extended f);
    void DesignFirBandReject(extended f1, extended f2);
    void DesignFirBandPass(extended f1, extended f2);
    void DesignIirNotch(extended f);
    void DesignIirInvertedNotch(extended f);
    // Filter FrameLength samples of in into out (or count samples), carrying
    // the state to the next block. Both hold LockBor while they run.
    void ApplyFir(extended* out, const std::int32_t* in) { ApplyFir(out, in, FrameLength); }
    void ApplyFir(extended* out, const std::int32_t* in, std::int32_t count);
    void ApplyIir(extended* out, const std::int32_t* in) { ApplyIir(out, in, FrameLength); }
    void ApplyIir(extended* out, const std::int32_t* in, std::int32_t count);
    // The same for a caller that holds LockBor already.
    void ApplyFirHeld(extended* out, const std::int32_t* in, std::int32_t count);
    void ApplyIirHeld(extended* out, const std::int32_t* in, std::int32_t count);

    // --- weighting and compensation gains (FftGains.cpp) ---------------------
    // Every caller sets the compensation first (the two compensation setters
    // overwrite BinGain[1 .. N/2]) and the weighting after it (it multiplies
    // into them). BinGain[0] stays 1.
    // Interpolates the points 1 .. n (Hz ascending, dB) onto the bins and sets
    // their gains to the inverse of the curve: curve type 1 linear, 2 piecewise
    // quadratic over n - 1 points, anything else a natural cubic spline. A
    // spline that cannot be set up leaves the gains as they were.
    void BuildCompensationCurve(const extended* frequencies, const extended* levels, std::int32_t n,
                                std::int32_t curveType);
    // curve[i] is the level in dB of bin i, for i = 1 .. N/2; levels above
    // 100 dB are limited to 100 dB in the caller's array.
    void SetCompensationGains(extended* curve);
    // Multiplies the gains by weighting 1 (A), 2 (B) or 3 (C); other values
    // change nothing.
    void SetWeighting(std::int32_t type);
    // The weighting in dB at a frequency above 0 Hz: 1 A, 2 B, 3 C, else 0.
    static extended WeightingDb(std::int32_t type, extended frequency);
    // When the channel's record is enabled: its curve (PointCount - 1 points)
    // and then its standard weighting.
    void ApplyCompensationRecord();

    // --- levels, band sums and distortion (FftLevels.cpp) --------------------
    // All read the averaged magnitudes of bins 0 .. N/2 and never raise.
    // Level of one bin in dB against ReferenceDb, with the window correction:
    // -999 outside 0 .. N/2, -9999 for an empty bin, -99999 on a fault.
    extended LevelDb(std::int32_t bin) const;
    // Level in dB against FullScale of the bins inside one band (root of the
    // sum of squares), the band given by its edges in Hz; -999 when empty.
    extended BandLevelDb(std::int32_t band, const extended* lowerEdges, const extended* upperEdges) const;
    // The linear sum of count bins from start, in dB (as LevelDb), or -999.
    extended BandSumDb(std::int32_t start, std::int32_t count) const;
    // The same sum, linear, times WindowGain.
    extended BandSum(std::int32_t start, std::int32_t count) const;
    // Bins of the smallest and largest magnitude in start .. end - 1 (end
    // limited to N/2); the peak of an all-zero range is start.
    std::int32_t MinBin(std::int32_t start, std::int32_t end) const;
    std::int32_t FindPeakBin(std::int32_t start, std::int32_t end) const;
    // Position (0 .. count - 1, from band first) of the band with the lowest
    // level below 0 dB, or with the highest level above -999; 0 when none.
    std::int32_t QuietestBand(const extended* lowerEdges, const extended* upperEdges, std::int32_t count,
                              std::int32_t first) const;
    std::int32_t LoudestBand(const extended* lowerEdges, const extended* upperEdges, std::int32_t count,
                             std::int32_t first) const;
    // The largest BandSum over the bands of width bins from bin width on;
    // -1 on a fault.
    extended MaxBandSum(std::int32_t width) const;
    // The fundamental of the distortion figures: the given bin, or the peak
    // of bins 1 .. N/2 - 1; never below 1.
    std::int32_t ThdFundamentalBin(std::int32_t bin, bool useGivenBin) const;
    // THD in percent of type 0 "THD-F", 1 "THD-R" or 2 (power ratio), with
    // the calibration residuals (indexed by bin, N/2 + 1 entries, or null)
    // taken from the harmonics. Stores LastThd, LastThdBin, ThdSum, ThdCount;
    // with runningMean LastThd becomes the mean. Returns the readout text or
    // "THD error (0n)", storing nothing then.
    String ComputeThd(std::int32_t bin, bool useGivenBin, const extended* residuals, std::int32_t type,
                      bool runningMean);
    // THD+N in percent (amplitude ratio of all bins but the fundamental and
    // its two neighbours on each side); stores LastThdN and LastThdNBin.
    String ComputeThdN(std::int32_t bin, bool useGivenBin);
    // Writes the current harmonic magnitudes into the residuals.
    void StoreThdResiduals(std::int32_t bin, bool useGivenBin, extended* residuals) const;

    // --- accessors ----------------------------------------------------------
    std::int32_t Log2Size() const { return StageCount; }
    std::int32_t AccumulatedCount() const { return SpectraAccumulated; }
    // The averaged magnitude of bin k (0..HalfSize).
    extended AveragedMagnitude(std::int32_t k) const { return AverageSum[k] * InverseAverages; }
    // Columns of each averaging row: bins 0..HalfSize.
    std::int32_t RowLength() const { return HalfSize + 1; }
    // Bytes the engine holds in its own allocations.
    std::size_t AllocatedBytes() const { return allocatedBytes_; }
    // Points of the largest transform the FIR may filter through (0: the
    // direct form only).
    std::int32_t FirTransformSize() const { return firStages_ > 0 ? std::int32_t(1) << firStages_ : 0; }

    // --- fields -------------------------------------------------------------
    std::int32_t* IntBlock = nullptr;    // block as integers (truncated toward zero)
    extended* TimeBlock = nullptr;       // conditioned block before the window
    extended WindowCorrectionDb = 0;     // window's amplitude correction, dB
    extended WindowGain = 1;             // factor of level readers: 1, or the linear correction
    extended WindowLinearCorrection = 1; // 10^(WindowCorrectionDb / 20)
    extended ThdSum = 0;
    std::int64_t ThdCount = 0;
    extended* WindowTable = nullptr;     // weights 0 .. FrameLength - 1
    std::int32_t WindowType = 0;         // 0 None .. 7 Blackman Exact
    std::int32_t FftSize = 0;            // N, a power of two
    std::int32_t HalfSize = 0;           // N / 2
    std::int32_t FrameLength = 0;        // samples per block, at most N
    std::int32_t SampleRate = 0;         // Hz
    std::int32_t StageCount = 0;         // log2 N
    extended AmplitudeScale = 1;         // transform magnitude to spectrum value: 4/N or 1
    extended CrossScale = 1;             // factor of the cross product: 1/N or 1
    std::int32_t* BitReverse = nullptr;  // bit-reversed position of each sample index
    ComplexBin* Spectrum = nullptr;      // transform input (bit-reversed), output (natural)
    ComplexBin* WorkSpectrum = nullptr;  // working buffer of the inverse
    extended* Accumulator = nullptr;     // summed magnitudes of a spectrum capture
    // Twiddles per stage: StageTwiddles[s] holds the 2^(s-1) factors stage s
    // uses, contiguous; entry 0 of the table is unused.
    ComplexBin** StageTwiddles = nullptr;
    // The moving-average ring: Averages rows of RowLength() floats (none
    // with one average, where the sum is the latest spectrum). At 65536
    // points and 200 averages the two engines' rings are the largest memory
    // of the program (52 MB as floats, 105 MB as doubles). The sum adds and
    // later takes away the same stored value, so it never drifts; each
    // magnitude keeps 24 significant bits (1e-7 relative, 1e-6 dB).
    using AverageCell = float;
    AverageCell** AverageRows = nullptr;
    // The running sum of the ring (with one average: the latest spectrum).
    extended* AverageSum = nullptr;
    std::int32_t RingIndex = 0;          // ring row the next spectrum overwrites
    std::int32_t Averages = 0;
    extended InverseAverages = 1;
    extended FullScale = 1;
    extended InverseFullScale = 1;
    extended ReferenceDb = 0;            // level in dB that reads as 0 dB
    std::int32_t SpectraAccumulated = 0; // spectra summed in Accumulator
    bool RingFull = false;               // the sum holds Averages spectra
    extended* FirCoefficients = nullptr; // FirLength + 1 taps
    extended* FirHistory = nullptr;      // last FirLength inputs of the previous block
    extended* BinGain = nullptr;         // compensation and weighting gain per bin
    std::int32_t FirLength = 0;          // FIR order M (M + 1 taps)
    std::int32_t FilterType = 0;         // 0 none, 1..4 FIR, 5..6 IIR
    float Cutoff1 = 0, Cutoff2 = 0;      // Hz
    TCompensation Compensation;          // copy; arrays borrowed from the main window
    extended IirA0 = 0, IirA1 = 0, IirA2 = 0, IirB1 = 0, IirB2 = 0;
    extended IirX1 = 0, IirX2 = 0, IirY1 = 0, IirY2 = 0;
    extended DcA = 0, DcB = 0, DcC = 0;  // DC-removal coefficients
    extended DcLastOutput = 0, DcLastInput = 0;
    extended ThresholdDb = -999;         // readers skip bins below this level
    extended InverseFftSize = 0;         // 1/N
    bool CompensationEnabled = false;    // the transform applies BinGain
    std::int32_t CrossMode = 0;          // 0, 9 "A cross B" or 10 "B cross A"
    Fft* Partner = nullptr;              // the other channel's engine, not owned
    extended LastThd = 0;
    std::int32_t LastThdBin = 0;
    extended LastThdN = 0;
    std::int32_t LastThdNBin = 0;
    extended Bin0Divisor = 4;            // brings bin 0's magnitude back to the DC value
    bool ScaleByFftSize = true;

private:
    template <class T>
    T* Allocate(std::size_t count);
    template <class T>
    void Release(T*& p, std::size_t count);

    void InitialiseCommon(std::int32_t fftSize, std::int32_t sampleRate, std::int32_t windowType,
                          const TCompensation* compensation);
    // The ring rows of count spectra (none for one), zeroed.
    void AllocateRows(std::int32_t count);
    void ReleaseRows();
    // Reallocates the FIR taps and history for order M (M + 1 entries each,
    // zeroed) and drops the transform filter's buffers. The new arrays are
    // allocated before the old ones go: on std::bad_alloc nothing changed.
    // The caller holds LockBor when a capture thread may filter.
    void ResizeFir(std::int32_t order);
    void ReleaseAll();
    void FillBitReverse();
    void BuildTransformFactors();
    // The magnitudes of bins 0 .. N/2 into the sum (and the ring row, taking
    // the row's old spectrum out of the sum first when replaceOld).
    void StoreMagnitudes(extended* sumRow, AverageCell* ringRow, bool replaceOld);
    // The transform of 2^stages bins (stages at most StageCount) in
    // bit-reversed order through the first stage tables; the result is in
    // natural order. RunButterflies is the whole-size case.
    void RunTransform(ComplexBin* buffer, std::int32_t stages) const;
    void MirrorUpperHalf(bool conjugate);
    // The FIR of count samples through the transform (FftConvolution.cpp),
    // when that is faster than the direct form and the buffers planned for
    // the order allow it; false (nothing written) otherwise. Allocates
    // nothing. The caller holds LockBor and updates the history afterwards.
    bool ApplyFirByTransform(extended* out, const std::int32_t* in, std::int32_t count, bool symmetric);
    // Plans the transform filter for the order FirLength and blocks of
    // FrameLength samples and allocates its buffers (none when the direct
    // form is as fast). When the memory budget refuses them nothing is held
    // and the direct form filters. The caller holds LockBor when a capture
    // thread may filter.
    void PrepareFirTransform();
    // The taps' spectrum at 2^stages points, divided by that size, when the
    // taps or the size changed since it was computed.
    void UpdateFirSpectrum(std::int32_t stages);
    void ReleaseFirTransform();
    // Entries of each of the two halves (real, imaginary) of firFactors_.
    std::size_t FirFactorCount() const { return firStages_ > 0 ? std::size_t(1) << firStages_ : 0; }

    std::size_t blockLength_ = 0;   // entries of IntBlock and TimeBlock
    std::size_t windowLength_ = 0;  // entries of WindowTable
    std::int32_t ringRows_ = 0;     // rows allocated in AverageRows
    std::size_t firCapacity_ = 0;   // entries of FirCoefficients and FirHistory
    // The whole transform's factors W(N)^k, k < N/2 (at least one entry),
    // in split storage (FftConvolution.h); a transform of 2^s <= N points
    // takes every (N / 2^s)-th.
    ComplexBin* transformFactors_ = nullptr;
    // The transform filter (LockBor), in double precision: its largest size
    // 2^firStages_ (0: none), the transform's factors for every size up to
    // that (FirFactorCount() real parts, then as many imaginary parts), the
    // taps' spectrum divided by L in bit-reversed order for the size
    // L = 2^firSpectrumStages_ it was computed at (L real parts, then L
    // imaginary parts), the taps it was computed from (FirLength + 1,
    // compared before each block so that any change of the taps is seen),
    // and the work of a segment pair (L real parts, L imaginary parts).
    std::int32_t firStages_ = 0;
    std::int32_t firSpectrumStages_ = 0;
    bool firSpectrumValid_ = false;
    double* firFactors_ = nullptr;
    double* firSpectrum_ = nullptr;
    extended* firSpectrumTaps_ = nullptr;
    double* firSegment_ = nullptr;
    std::size_t firSpectrumTapCount_ = 0;
    std::size_t allocatedBytes_ = 0;
};
