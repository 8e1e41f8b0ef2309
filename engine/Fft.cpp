#include "engine/Fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>

#include "vcl/Math.h"
#include "win/MemoryBudget.h"

namespace {

std::atomic<bool> g_spectrumInDb{false};

// Level in dB of the cepstrum's log magnitudes is taken against a 16-bit
// full scale, whatever the bit depth.
constexpr extended InvCepstrumReference = 1.0L / 65535.0L;

// The DC-removal pole: exp(-2 pi 0.00001), a time constant of about 15916
// samples.
constexpr extended DcRemovalRate = 0.00001L;

// ComplexModulus, inline for the per-bin loops: a fault (an overflowing
// product or sum, a part that is not a number) reads as 1.0.
inline extended Modulus(const ComplexBin& c)
{
    const extended p = c.re * c.re + c.im * c.im;
    return std::isfinite(p) ? std::sqrt(p) : 1.0L;
}

inline bool IsPowerOfTwo(std::int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// One radix-2 butterfly: t = b * w; b = a - t; a = a + t.
inline void Butterfly(ComplexBin& a, ComplexBin& b, const ComplexBin& w)
{
    const extended tre = b.re * w.re - b.im * w.im;
    const extended tim = b.re * w.im + b.im * w.re;
    const extended are = a.re, aim = a.im;
    b.re = are - tre;
    b.im = aim - tim;
    a.re = are + tre;
    a.im = aim + tim;
}

// The butterfly with the factor (1, -0) that every stage starts with: the
// product is b itself (up to the sign of a zero), so it is not multiplied.
inline void UnitButterfly(ComplexBin& a, ComplexBin& b)
{
    const extended tre = b.re, tim = b.im;
    const extended are = a.re, aim = a.im;
    b.re = are - tre;
    b.im = aim - tim;
    a.re = are + tre;
    a.im = aim + tim;
}

// One stage with half span h over N bins, in groups of 2h. Every butterfly of
// a stage is independent of the others, so visiting them group by group
// (rather than twiddle by twiddle) gives the same values with sequential
// memory access.
void RunSingleStage(ComplexBin* x, std::int32_t n, std::int32_t h, const ComplexBin* w)
{
    for (std::int32_t base = 0; base < n; base += 2 * h) {
        ComplexBin* lo = x + base;
        ComplexBin* hi = lo + h;
        UnitButterfly(lo[0], hi[0]);
        for (std::int32_t j = 1; j < h; ++j)
            Butterfly(lo[j], hi[j], w[j]);
    }
}

// Two consecutive stages (half spans h and 2h) in one sweep: each group of 4h
// bins goes through its stage-s butterflies and then its stage-(s+1)
// butterflies while it is still in cache. The operations and their operands
// are exactly those of the two stages run one after the other, so the result
// is bit for bit that of the stage-by-stage form.
void RunTwoStages(ComplexBin* x, std::int32_t n, std::int32_t h, const ComplexBin* w1, const ComplexBin* w2)
{
    for (std::int32_t base = 0; base < n; base += 4 * h) {
        ComplexBin* a = x + base;
        ComplexBin* b = a + h;
        ComplexBin* c = b + h;
        ComplexBin* d = c + h;
        {
            ComplexBin p = a[0], q = b[0], r = c[0], s = d[0];
            UnitButterfly(p, q);
            UnitButterfly(r, s);
            UnitButterfly(p, r);
            Butterfly(q, s, w2[h]);
            a[0] = p;
            b[0] = q;
            c[0] = r;
            d[0] = s;
        }
        for (std::int32_t j = 1; j < h; ++j) {
            ComplexBin p = a[j], q = b[j], r = c[j], s = d[j];
            Butterfly(p, q, w1[j]);
            Butterfly(r, s, w1[j]);
            Butterfly(p, r, w2[j]);
            Butterfly(q, s, w2[j + h]);
            a[j] = p;
            b[j] = q;
            c[j] = r;
            d[j] = s;
        }
    }
}

// The first stage on its own (half span 1, factor 1): sums and differences
// of neighbours.
void RunFirstStage(ComplexBin* x, std::int32_t n)
{
    for (std::int32_t k = 0; k < n; k += 2)
        UnitButterfly(x[k], x[k + 1]);
}

// Passes whose groups span at most this many bins run block by block, each
// block through all of them while it stays in cache (128 KiB of bins).
constexpr std::int32_t CacheBlockBins = 4096;

}  // namespace

void SetSpectrumShownInDb(bool inDb) { g_spectrumInDb.store(inDb, std::memory_order_relaxed); }
bool SpectrumShownInDb() { return g_spectrumInDb.load(std::memory_order_relaxed); }

// --- allocation bookkeeping -------------------------------------------------

template <class T>
T* Fft::Allocate(std::size_t count)
{
    T* p = memory_budget::NewArray<T>(count);
    allocatedBytes_ += count * sizeof(T);
    return p;
}

template <class T>
void Fft::Release(T*& p, std::size_t count)
{
    if (!p)
        return;
    delete[] p;
    p = nullptr;
    allocatedBytes_ -= count * sizeof(T);
}

void Fft::AllocateRing(std::int32_t count)
{
    const std::size_t columns = static_cast<std::size_t>(HalfSize) + 1;
    AverageRows = Allocate<double*>(static_cast<std::size_t>(count));
    std::fill(AverageRows, AverageRows + count, nullptr);
    ringRows_ = count;
    for (std::int32_t r = 0; r < count; ++r) {
        AverageRows[r] = Allocate<double>(columns);
        std::fill(AverageRows[r], AverageRows[r] + columns, 0.0);
    }
    AverageSum = Allocate<extended>(columns);
    std::fill(AverageSum, AverageSum + columns, 0.0L);
}

void Fft::ReleaseRing()
{
    const std::size_t columns = static_cast<std::size_t>(HalfSize) + 1;
    if (AverageRows) {
        for (std::int32_t r = 0; r < ringRows_; ++r)
            Release(AverageRows[r], columns);
        Release(AverageRows, static_cast<std::size_t>(ringRows_));
    }
    ringRows_ = 0;
    Release(AverageSum, columns);
}

void Fft::ResizeFir(std::int32_t order)
{
    Release(FirCoefficients, firCapacity_);
    Release(FirHistory, firCapacity_);
    firCapacity_ = 0;
    FirLength = order;
    const std::size_t taps = static_cast<std::size_t>(std::max(order, 0)) + 1;
    FirCoefficients = Allocate<extended>(taps);
    FirHistory = Allocate<extended>(taps);
    firCapacity_ = taps;
    std::fill(FirCoefficients, FirCoefficients + taps, 0.0L);
    std::fill(FirHistory, FirHistory + taps, 0.0L);
}

void Fft::ReleaseAll()
{
    const std::size_t n = static_cast<std::size_t>(FftSize);
    Release(IntBlock, blockLength_);
    Release(TimeBlock, blockLength_);
    Release(WindowTable, windowLength_);
    Release(BinGain, windowLength_);
    Release(BitReverse, n);
    Release(Spectrum, n);
    Release(WorkSpectrum, n);
    Release(Accumulator, n);
    if (StageTwiddles) {
        for (std::int32_t s = 1; s <= StageCount; ++s)
            Release(StageTwiddles[s], std::size_t(1) << (s - 1));
        Release(StageTwiddles, static_cast<std::size_t>(StageCount) + 1);
    }
    ReleaseRing();
    Release(FirCoefficients, firCapacity_);
    Release(FirHistory, firCapacity_);
    firCapacity_ = 0;
}

// --- construction -----------------------------------------------------------

void Fft::InitialiseCommon(std::int32_t fftSize, std::int32_t sampleRate, std::int32_t windowType,
                           const TCompensation* compensation)
{
    if (!IsPowerOfTwo(fftSize))
        throw std::invalid_argument("Fft: the transform size must be a power of two");
    WindowType = windowType;
    FftSize = fftSize;
    SampleRate = sampleRate;
    if (compensation)
        Compensation = *compensation;

    ScaleByFftSize = true;
    Bin0Divisor = 4.0L;
    ThdSum = 0;
    ThdCount = 0;
    LastThd = 0;
    LastThdBin = 0;
    LastThdN = 0;
    LastThdNBin = 0;
    CrossMode = 0;

    HalfSize = FftSize / 2;
    InverseFftSize = 1.0L / FftSize;
    ThresholdDb = -999;
    RingFull = false;

    // Halvings of N - 1 until it reaches 0: log2 N for a power of two.
    StageCount = 0;
    for (std::uint32_t m = static_cast<std::uint32_t>(FftSize) - 1; m != 0; m >>= 1)
        ++StageCount;
}

Fft::Fft(std::int32_t fftSize, std::int32_t sampleRate, std::int32_t frameLength, std::int32_t windowType,
         std::int32_t averages, std::int32_t filterType, float cutoff1, float cutoff2,
         const TCompensation* compensation)
{
    try {
        InitialiseCommon(fftSize, sampleRate, windowType, compensation);
        if (frameLength < 1 || frameLength > fftSize)
            throw std::invalid_argument("Fft: the frame must hold 1 .. N samples");
        FrameLength = frameLength;
        FilterType = filterType;
        Cutoff1 = cutoff1;
        Cutoff2 = cutoff2;

        AllocAverages(averages);

        SetFullScale(FullScaleRange, 0.0L);
        SpectraAccumulated = 0;

        const std::size_t n = static_cast<std::size_t>(FftSize);
        blockLength_ = n + 10;
        windowLength_ = n + 10;
        TimeBlock = Allocate<extended>(blockLength_);
        WindowTable = Allocate<extended>(windowLength_);
        BinGain = Allocate<extended>(windowLength_);
        std::fill(TimeBlock, TimeBlock + blockLength_, 0.0L);
        std::fill(WindowTable, WindowTable + windowLength_, 1.0L);

        AmplitudeScale = ComputeAmplitudeScale(FftSize);

        ResizeFir(FrameLength / 16);

        IntBlock = Allocate<std::int32_t>(blockLength_);
        Spectrum = Allocate<ComplexBin>(n);
        WorkSpectrum = Allocate<ComplexBin>(n);
        Accumulator = Allocate<extended>(n);
        BitReverse = Allocate<std::int32_t>(n);
        StageTwiddles = Allocate<ComplexBin*>(static_cast<std::size_t>(StageCount) + 1);
        std::fill(StageTwiddles, StageTwiddles + StageCount + 1, nullptr);

        extended period = 2.0L;
        for (std::int32_t s = 1; s <= StageCount; ++s) {
            BuildStageTwiddles(s, period);
            period = period * 2.0L;
        }
        std::fill(IntBlock, IntBlock + blockLength_, 0);
        std::fill(BinGain, BinGain + windowLength_, 1.0L);
        std::fill(Accumulator, Accumulator + n, 0.0L);
        FillBitReverse();

        BuildWindow(WindowType);

        // The input filter follows FilterType and the cut-offs from the start.
        DesignInputFilter();

        const extended e = std::exp(-ConstantsTable::TwoPi * DcRemovalRate);
        DcC = e;
        DcA = (e + 1.0L) * 0.5L;
        DcB = -DcA;
        DcLastOutput = 0;
        DcLastInput = 0;

        // The per-bin gains start at 1.0; an enabled compensation record
        // turns them into its curve and weighting.
        CompensationEnabled = Compensation.Enabled;
        ApplyCompensationRecord();
    } catch (...) {
        ReleaseAll();
        throw;
    }
}

Fft::Fft(std::int32_t fftSize, std::int32_t sampleRate, std::int32_t windowType, const TCompensation* compensation)
{
    try {
        InitialiseCommon(fftSize, sampleRate, windowType, compensation);
        FrameLength = FftSize;
        FilterType = 0;

        // No capture thread feeds this engine: no lock is needed.
        AllocateRing(1);
        RingIndex = 0;
        Averages = 1;
        InverseAverages = 1.0L;

        SetFullScale(FullScaleRange, 0.0L);
        SpectraAccumulated = 0;

        // Only the stage-by-stage transform runs here; the block arrays still
        // get their full size so that the inverse can never write past them.
        const std::size_t n = static_cast<std::size_t>(FftSize);
        blockLength_ = n + 10;
        windowLength_ = n + 10;
        TimeBlock = Allocate<extended>(blockLength_);
        IntBlock = Allocate<std::int32_t>(blockLength_);
        WindowTable = Allocate<extended>(windowLength_);
        BinGain = Allocate<extended>(windowLength_);
        std::fill(TimeBlock, TimeBlock + blockLength_, 0.0L);
        std::fill(IntBlock, IntBlock + blockLength_, 0);
        std::fill(WindowTable, WindowTable + windowLength_, 1.0L);
        std::fill(BinGain, BinGain + windowLength_, 1.0L);

        AmplitudeScale = ScaleByFftSize ? 4.0L / FftSize : 1.0L;
        CrossScale = 1.0L;

        ResizeFir(FftSize / 16);

        Spectrum = Allocate<ComplexBin>(n);
        WorkSpectrum = Allocate<ComplexBin>(n);
        Accumulator = Allocate<extended>(n);
        std::fill(Accumulator, Accumulator + n, 0.0L);
        BitReverse = Allocate<std::int32_t>(n);
        // BuildStageTwiddles fills the table again at the last stage; filling
        // it now keeps the loaders safe if they run first.
        FillBitReverse();
        StageTwiddles = Allocate<ComplexBin*>(static_cast<std::size_t>(StageCount) + 1);
        std::fill(StageTwiddles, StageTwiddles + StageCount + 1, nullptr);

        BuildWindow(WindowType);

        const extended e = std::exp(-ConstantsTable::TwoPi * DcRemovalRate);
        DcC = e;
        DcA = (e + 1.0L) * 0.5L;
        DcB = -DcA;
        DcLastOutput = 0;
        DcLastInput = 0;

        CompensationEnabled = false;
    } catch (...) {
        ReleaseAll();
        throw;
    }
}

Fft::~Fft() { ReleaseAll(); }

// --- tables -----------------------------------------------------------------

void Fft::FillBitReverse()
{
    // The counter method: j runs through the bit-reversed sequence.
    std::int32_t j = 0;
    for (std::int32_t i = 0; i < FftSize - 1; ++i) {
        BitReverse[i] = j;
        std::int32_t k = HalfSize;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    BitReverse[FftSize - 1] = FftSize - 1;
}

void Fft::BuildWindow(std::int32_t windowType)
{
    WindowType = windowType;
    WindowGain = 1.0L;
    WindowLinearCorrection = 1.0L;
    WindowCorrectionDb = 0;

    if (static_cast<std::uint32_t>(windowType) > 7u) {
        WindowType = 0;
    } else if (windowType != 0) {
        constexpr extended TwoPi = ConstantsTable::TwoPi;
        constexpr extended FourPi = ConstantsTable::FourPi;
        const std::int32_t length = FrameLength;
        const extended b = static_cast<extended>(length - 1);
        extended* w = WindowTable;
        if (length <= 1) {
            // A one-sample frame has nothing to taper (and b = 0 would divide
            // by zero); its weight stays 1.
            std::fill(w, w + std::max(length, 0), 1.0L);
        } else {
            switch (windowType) {
            case 1:
                for (std::int32_t i = 0; i < length; ++i)
                    w[i] = (1.0L - std::cos(TwoPi * i / b)) * 0.5L;
                break;
            case 2:
                for (std::int32_t i = 0; i < length; ++i)
                    w[i] = 0.42L - 0.5L * std::cos(TwoPi * i / b) + 0.08L * std::cos(FourPi * i / b);
                break;
            case 3: {
                const extended r = std::sin(ConstantsTable::Pi / b) / std::sin(TwoPi / b);
                const extended a = -(r * r);
                for (std::int32_t i = 0; i < length; ++i)
                    w[i] = (1.0L + a) * 0.5L - 0.5L * std::cos(TwoPi * i / b) -
                           (a * 0.5L) * std::cos(FourPi * i / b);
                break;
            }
            case 4: {
                // The rising half first, then the falling half from the
                // middle on; the middle entry takes the falling formula.
                for (std::int32_t i = 0; i <= b * 0.5L; ++i)
                    w[i] = i * 2.0L / b;
                for (std::int32_t i = TruncSat<std::int32_t>(b * 0.5L); i < length; ++i)
                    w[i] = 2.0L - i * 2.0L / b;
                break;
            }
            case 5:
                for (std::int32_t i = 0; i < length; ++i)
                    w[i] = 0.54L - 0.46L * std::cos(TwoPi * i / b);
                break;
            case 6:
                for (std::int32_t i = 0; i < length; ++i)
                    w[i] = 0.2810639L - 0.5208972L * std::cos(TwoPi * i / b) +
                           0.1980399L * std::cos(FourPi * i / b);
                break;
            case 7:
                for (std::int32_t i = 0; i < length; ++i)
                    w[i] = 0.42659071L - 0.49656062L * std::cos(TwoPi * i / b) +
                           0.07684867L * std::cos(FourPi * i / b);
                break;
            }
        }
        // The corrections are fixed constants, not the windows' exact mean
        // weights (Blackman, Hamming and FlatTop differ in the last digit).
        static constexpr extended CorrectionDb[8] = {0.0L, 6.02L, 7.53L, 8.52L, 6.02L, 5.36L, 11.03L, 7.4L};
        WindowCorrectionDb = CorrectionDb[windowType];
        WindowLinearCorrection = std::pow(10.0L, WindowCorrectionDb * 0.05L);
    }
    WindowGain = SpectrumShownInDb() ? 1.0L : WindowLinearCorrection;
}

extended Fft::ComputeAmplitudeScale(std::int64_t n)
{
    if (ScaleByFftSize) {
        CrossScale = 1.0L / n;
        return 4.0L / n;
    }
    CrossScale = 1.0L;
    return 1.0L;
}

std::int32_t Fft::AllocAverages(std::int32_t count)
{
    LockBorGuard guard;
    ReleaseRing();
    RingIndex = 0;
    RingFull = false;
    try {
        if (count < 1)
            throw std::bad_alloc();  // no ring of fewer than one spectrum
        AllocateRing(count);
        Averages = count;
        InverseAverages = 1.0L / count;
        return 0;
    } catch (const std::bad_alloc&) {
        ReleaseRing();
        AllocateRing(1);
        Averages = 1;
        InverseAverages = 1.0L;
        return -1;
    }
}

void Fft::SetFullScale(extended fullScale, extended dbOffset)
{
    const extended g = fullScale == 0 ? 1.0L : fullScale;
    FullScale = g;
    InverseFullScale = 1.0L / g;
    ReferenceDb = 20.0L * std::log10(g) - dbOffset;
}

// --- loaders ------------------------------------------------------------------

void Fft::PutWindowedSample(extended value, std::int32_t index)
{
    Spectrum[BitReverse[index]] = {WindowType != 0 ? value * WindowTable[index] : value, 0.0L};
}

void Fft::PutSample(std::int32_t index, extended value) { Spectrum[BitReverse[index]] = {value, 0.0L}; }

void Fft::ZeroPad(std::int32_t first)
{
    for (std::int32_t i = std::max(first, 0); i < FftSize; ++i)
        Spectrum[BitReverse[i]] = {0.0L, 0.0L};
}

// --- transform ----------------------------------------------------------------

void Fft::RunButterflies(ComplexBin* buffer) const { RunTransform(buffer, StageCount); }

std::int32_t Fft::FirstPairStage(std::int32_t stages) { return stages % 2 != 0 ? 2 : 1; }

void Fft::RunTransform(ComplexBin* buffer, std::int32_t stages) const
{
    const std::int32_t n = std::int32_t(1) << stages;
    const std::int32_t first = FirstPairStage(stages);
    const auto pass = [&](ComplexBin* x, std::int32_t length, std::int32_t s) {
        RunTwoStages(x, length, std::int32_t(1) << (s - 1), StageTwiddles[s], StageTwiddles[s + 1]);
    };
    // The passes whose groups fit in a cache block, block by block: every
    // group lies in one block, so the order of blocks changes nothing.
    const std::int32_t block = std::min(n, CacheBlockBins);
    std::int32_t s = first;
    for (std::int32_t start = 0; start < n; start += block) {
        ComplexBin* x = buffer + start;
        if (first == 2)
            RunFirstStage(x, block);
        for (s = first; s + 1 <= stages && (std::int32_t(4) << (s - 1)) <= block; s += 2)
            pass(x, block, s);
    }
    for (; s + 1 <= stages; s += 2)
        pass(buffer, n, s);
}

void Fft::MirrorUpperHalf(bool conjugate)
{
    // Bins above N/2 of a real signal's spectrum mirror those below it; the
    // inverse relies on that symmetry.
    for (std::int32_t k = 1; k < HalfSize; ++k) {
        const ComplexBin& lower = Spectrum[k];
        Spectrum[FftSize - k] = {lower.re, conjugate ? -lower.im : lower.im};
    }
}

void Fft::Transform(bool cepstrum, bool inverse)
{
    RunButterflies(Spectrum);

    const std::int32_t n = HalfSize + 1;
    double* ring = nullptr;
    if (Averages > 1) {
        if (RingIndex >= Averages) {
            RingIndex = 0;
            RingFull = true;
        }
        ring = AverageRows[RingIndex];
    }

    if ((CrossMode == 9 || CrossMode == 10) && Partner) {
        const ComplexBin* p = Partner->Spectrum;
        for (std::int32_t k = 0; k < n; ++k) {
            const ComplexBin pk = p[k];
            const ComplexBin xk = Spectrum[k];
            Spectrum[k] = {(pk.re * xk.re + pk.im * xk.im) * CrossScale,
                           (pk.im * xk.re - pk.re * xk.im) * CrossScale};
        }
        MirrorUpperHalf(true);
    }

    // Once the ring is full, the spectrum about to be overwritten leaves the
    // sum as the new one enters it.
    StoreMagnitudes(AverageSum, ring, ring && RingFull);
    if (ring)
        ++RingIndex;

    if (cepstrum) {
        for (std::int32_t k = 0; k < n; ++k) {
            const extended p = Spectrum[k].re * Spectrum[k].re + Spectrum[k].im * Spectrum[k].im;
            Spectrum[k] = {p == 0 ? 0.0L : 20.0L * std::log10(std::sqrt(p) * InvCepstrumReference), 0.0L};
        }
        MirrorUpperHalf(false);
        InverseTransform();
    } else if (inverse) {
        InverseTransform();
    }
}

void Fft::StoreMagnitudes(extended* sumRow, double* ringRow, bool replaceOld)
{
    // Bins 0 .. N/2. Bin 0 holds N times the mean, which Bin0Divisor brings
    // back to the mean; the other bins hold N/2 times the amplitude.
    const std::int32_t n = HalfSize + 1;
    const bool gains = CompensationEnabled;
    const extended scale = AmplitudeScale;
    for (std::int32_t k = 0; k < n; ++k) {
        extended m = Modulus(Spectrum[k]) * scale;
        if (gains)
            m = m * BinGain[k];
        if (k == 0)
            m = m / Bin0Divisor;
        if (ringRow) {
            if (replaceOld)
                sumRow[k] -= ringRow[k];
            ringRow[k] = static_cast<double>(m);
            sumRow[k] += ringRow[k];
        } else {
            sumRow[k] = m;
        }
    }
}

void Fft::InverseTransform()
{
    // A Hartley-style inverse through the forward butterflies: for a
    // conjugate-symmetric spectrum, transforming re + im forward and taking
    // re + im of the result is the ordinary inverse.
    for (std::int32_t k = 0; k < FftSize; ++k)
        WorkSpectrum[BitReverse[k]] = {Spectrum[k].re + Spectrum[k].im, 0.0L};
    RunButterflies(WorkSpectrum);
    for (std::int32_t k = 0; k < FftSize; ++k) {
        TimeBlock[k] = (WorkSpectrum[k].re + WorkSpectrum[k].im) * InverseFftSize;
        IntBlock[k] = TruncSat<std::int32_t>(TimeBlock[k]);
    }
}

void Fft::BuildStageTwiddles(std::int32_t stage, extended period)
{
    if (stage < 1 || stage > StageCount)
        return;
    // A stage uses only its first 2^(s-1) factors.
    const std::size_t count = std::size_t(1) << (stage - 1);
    Release(StageTwiddles[stage], count);
    ComplexBin* w = Allocate<ComplexBin>(count);
    for (std::size_t j = 0; j < count; ++j) {
        const extended angle = ConstantsTable::TwoPi * static_cast<extended>(j) / period;
        w[j] = {std::cos(angle), -std::sin(angle)};
    }
    StageTwiddles[stage] = w;
    std::fill(Accumulator, Accumulator + FftSize, 0.0L);
    if (stage == StageCount)
        FillBitReverse();
}

void Fft::RunStage(std::int32_t stage, std::int32_t halfSpan)
{
    if (stage < 1 || stage > StageCount || !StageTwiddles[stage])
        return;
    // The stage's table holds 2^(s-1) factors; a wider span has none to use.
    if (halfSpan < 1 || halfSpan > (std::int32_t(1) << (stage - 1)))
        return;
    RunSingleStage(Spectrum, FftSize, halfSpan, StageTwiddles[stage]);
    if (stage != StageCount)
        return;
    // Bins 0 .. N/2 - 1 (bin N/2 is not read by the viewer and stays 0).
    const bool gains = CompensationEnabled;
    for (std::int32_t k = 0; k < HalfSize; ++k) {
        extended m = ComplexModulus(Spectrum[k]) * AmplitudeScale;
        if (gains)
            m = m * BinGain[k];
        if (k == 0)
            m = m / Bin0Divisor;
        AverageSum[k] = m;
    }
}

// --- spectrum-capture accumulator --------------------------------------------

void Fft::ClearAccumulator()
{
    std::fill(Accumulator, Accumulator + FftSize, 0.0L);
    SpectraAccumulated = 0;
}

bool Fft::AccumulateMagnitude(std::int32_t target)
{
    SpectraAccumulated += 1;
    if (SpectraAccumulated > target) {
        DivideAccumulator(target);
        return true;
    }
    const bool gains = CompensationEnabled;
    for (std::int32_t k = 0; k < FftSize; ++k) {
        extended m = ComplexModulus(Spectrum[k]) * AmplitudeScale;
        if (gains)
            m = m * BinGain[k];
        Accumulator[k] += m;
    }
    return false;
}

void Fft::DivideAccumulator(std::int32_t count)
{
    // A target below one spectrum summed nothing: leave the (zero) sums.
    if (count > 0) {
        const extended f = 1.0L / count;
        for (std::int32_t k = 0; k < FftSize; ++k)
            Accumulator[k] = Accumulator[k] * f;
    }
    SpectraAccumulated = 0;
}
