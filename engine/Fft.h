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
    std::int32_t AllocAverages(std::int32_t count);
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

    // --- input filters (FftFilters.cpp) --------------------------------------

    // --- weighting and compensation gains (FftGains.cpp) ---------------------

    // --- levels, band sums and distortion (FftLevels.cpp) --------------------

    // --- accessors ----------------------------------------------------------
    std::int32_t Log2Size() const { return StageCount; }
    std::int32_t AccumulatedCount() const { return SpectraAccumulated; }
    // The averaged magnitude of bin k (0..HalfSize).
    extended AveragedMagnitude(std::int32_t k) const { return AverageSum[k] * InverseAverages; }
    // Columns of each averaging row: bins 0..HalfSize.
    std::int32_t RowLength() const { return HalfSize + 1; }
    // Bytes the engine holds in its own allocations.
    std::size_t AllocatedBytes() const { return allocatedBytes_; }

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
    // The moving-average ring: Averages rows of RowLength() doubles.
    double** AverageRows = nullptr;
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
    void AllocateRing(std::int32_t count);
    void ReleaseRing();
    // Reallocates the FIR taps and history for order M (M + 1 entries each,
    // zeroed); the caller holds LockBor when a capture thread may filter.
    void ResizeFir(std::int32_t order);
    void ReleaseAll();
    void FillBitReverse();
    void StoreMagnitudes(extended* sumRow, double* ringRow);
    void MirrorUpperHalf(bool conjugate);

    std::size_t blockLength_ = 0;   // entries of IntBlock and TimeBlock
    std::size_t windowLength_ = 0;  // entries of WindowTable
    std::int32_t ringRows_ = 0;     // rows allocated in AverageRows
    std::size_t firCapacity_ = 0;   // entries of FirCoefficients and FirHistory
    std::size_t allocatedBytes_ = 0;
};
