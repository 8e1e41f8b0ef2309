#include "engine/Fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>

#include "engine/FftConvolution.h"
#include "engine/Truncation.h"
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

// One radix-2 butterfly on loaded values: t = b * w; b = a - t; a = a + t.
inline void Butterfly(extended& ar, extended& ai, extended& br, extended& bi, extended wr, extended wi)
{
    const extended tr = br * wr - bi * wi;
    const extended ti = br * wi + bi * wr;
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

// The butterfly with the factor (1, -0) that every stage starts with: the
// product is b itself (up to the sign of a zero), so it is not multiplied.
inline void UnitButterfly(extended& ar, extended& ai, extended& br, extended& bi)
{
    const extended tr = br, ti = bi;
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

inline void Butterfly(ComplexBin& a, ComplexBin& b, const ComplexBin& w)
{
    Butterfly(a.re, a.im, b.re, b.im, w.re, w.im);
}

inline void UnitButterfly(ComplexBin& a, ComplexBin& b) { UnitButterfly(a.re, a.im, b.re, b.im); }

// One stage with half span h over N bins, in groups of 2h (the stage-by-stage
// form). Every butterfly of a stage is independent of the others, so visiting
// them group by group (rather than twiddle by twiddle) gives the same values
// with sequential memory access.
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

// --- the whole transform ------------------------------------------------------
// Passes read their bins in storage In and write them in storage Out (see
// FftConvolution.h); a pass reads all bins of a butterfly before it writes
// any, so the two may share the buffer.
using fft_storage::Split;
using fft_storage::Wide;

// The transform's factors W(N)^k = exp(-2 pi i k / N), k < N/2, one table
// for every stage (the factors of a stage with span 2h are every (N / 2h)-th
// entry, bit for bit the stage table's), kept split.
struct Factors {
    const ComplexBin* table;  // Split storage
    std::int32_t half;        // N/2, the entries of the table

    // W(N)^k for 0 <= k < N/2.
    void At(std::int32_t k, extended& re, extended& im) const { Split::Load(table + k, re, im); }
};

// Two consecutive stages (half spans h and 2h) in one sweep over groups of
// 4h bins: each quadruple a, b, c, d goes through its stage-s butterflies
// (a with b, c with d, factor W(2h)^j) and then its stage-(s+1) butterflies
// (a with c, factor W(4h)^j; b with d, factor W(4h)^(j+h)) while it is
// loaded. The operations and their operands are exactly those of the two
// stages run one after the other, so the result is bit for bit that of the
// stage-by-stage form. In the table W(4h)^m is entry m stride with
// stride = N / 4h, and W(2h)^j entry 2 j stride.
template <class In, class Out>
void RunTwoStages(ComplexBin* x, std::int32_t n, std::int32_t h, const Factors& w)
{
    const std::int32_t stride = w.half / (2 * h);
    for (std::int32_t base = 0; base < n; base += 4 * h) {
        ComplexBin* a = x + base;
        ComplexBin* b = a + h;
        ComplexBin* c = b + h;
        ComplexBin* d = c + h;
        extended ar, ai, br, bi, cr, ci, dr, di, wr, wi;
        {
            In::Load(a, ar, ai);
            In::Load(b, br, bi);
            In::Load(c, cr, ci);
            In::Load(d, dr, di);
            UnitButterfly(ar, ai, br, bi);
            UnitButterfly(cr, ci, dr, di);
            UnitButterfly(ar, ai, cr, ci);
            w.At(h * stride, wr, wi);
            Butterfly(br, bi, dr, di, wr, wi);
            Out::Store(a, ar, ai);
            Out::Store(b, br, bi);
            Out::Store(c, cr, ci);
            Out::Store(d, dr, di);
        }
        for (std::int32_t j = 1; j < h; ++j) {
            In::Load(a + j, ar, ai);
            In::Load(b + j, br, bi);
            w.At(2 * j * stride, wr, wi);
            Butterfly(ar, ai, br, bi, wr, wi);
            In::Load(c + j, cr, ci);
            In::Load(d + j, dr, di);
            Butterfly(cr, ci, dr, di, wr, wi);
            w.At(j * stride, wr, wi);
            Butterfly(ar, ai, cr, ci, wr, wi);
            Out::Store(a + j, ar, ai);
            Out::Store(c + j, cr, ci);
            w.At((j + h) * stride, wr, wi);
            Butterfly(br, bi, dr, di, wr, wi);
            Out::Store(b + j, br, bi);
            Out::Store(d + j, dr, di);
        }
    }
}

// The first stage on its own (half span 1, factor 1): sums and differences
// of neighbours.
template <class In, class Out>
void RunFirstStage(ComplexBin* x, std::int32_t n)
{
    for (std::int32_t k = 0; k < n; k += 2) {
        extended ar, ai, br, bi;
        In::Load(x + k, ar, ai);
        In::Load(x + k + 1, br, bi);
        Out::Store(x + k, ar + br, ai + bi);
        Out::Store(x + k + 1, ar - br, ai - bi);
    }
}

// Passes whose groups span at most this many bins run block by block, each
// block through all of them while it stays in cache (128 KiB of bins).
constexpr std::int32_t CacheBlockBins = 2048;

// The transform of 2^stages bins in bit-reversed order, read in storage In
// and left in natural order in storage Out; the passes between keep the
// bins split.
template <class In, class Out>
void RunPasses(ComplexBin* buffer, std::int32_t stages, const Factors& w)
{
    const std::int32_t n = std::int32_t(1) << stages;
    if (stages == 0) {
        extended re, im;
        In::Load(buffer, re, im);
        Out::Store(buffer, re, im);
        return;
    }
    // A lone first stage when the count of stages is odd, then pairs.
    const bool lone = stages % 2 != 0;
    const std::int32_t firstPair = lone ? 2 : 1;
    const auto pair = [&](ComplexBin* x, std::int32_t length, std::int32_t s) {
        const std::int32_t h = std::int32_t(1) << (s - 1);
        const bool first = !lone && s == 1;
        const bool last = s + 1 == stages;
        if (first && last)
            RunTwoStages<In, Out>(x, length, h, w);
        else if (first)
            RunTwoStages<In, Split>(x, length, h, w);
        else if (last)
            RunTwoStages<Split, Out>(x, length, h, w);
        else
            RunTwoStages<Split, Split>(x, length, h, w);
    };
    // The passes whose groups fit in a cache block, block by block: every
    // group lies in one block, so the order of blocks changes nothing.
    const std::int32_t block = std::min(n, CacheBlockBins);
    std::int32_t s = firstPair;
    for (std::int32_t start = 0; start < n; start += block) {
        ComplexBin* x = buffer + start;
        if (lone) {
            if (stages == 1)
                RunFirstStage<In, Out>(x, block);
            else
                RunFirstStage<In, Split>(x, block);
        }
        for (s = firstPair; s + 1 <= stages && (std::int32_t(4) << (s - 1)) <= block; s += 2)
            pair(x, block, s);
    }
    for (; s + 1 <= stages; s += 2)
        pair(buffer, n, s);
}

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

void Fft::AllocateRows(std::int32_t count)
{
    if (count <= 1)
        return;  // one average keeps no ring rows: the sum is the spectrum
    const std::size_t columns = static_cast<std::size_t>(RowLength());
    AverageRows = Allocate<AverageCell*>(static_cast<std::size_t>(count));
    std::fill(AverageRows, AverageRows + count, nullptr);
    ringRows_ = count;
    for (std::int32_t r = 0; r < count; ++r) {
        AverageRows[r] = Allocate<AverageCell>(columns);
        std::fill(AverageRows[r], AverageRows[r] + columns, AverageCell(0));
    }
}

void Fft::RestartAveraging()
{
    LockBorGuard guard;
    const std::size_t columns = static_cast<std::size_t>(RowLength());
    if (AverageSum)
        std::fill(AverageSum, AverageSum + columns, 0.0L);
    for (std::int32_t r = 0; AverageRows && r < ringRows_; ++r)
        std::fill(AverageRows[r], AverageRows[r] + columns, 0.0);
    RingIndex = 0;
    RingFull = false;
}

void Fft::ReleaseRows()
{
    const std::size_t columns = static_cast<std::size_t>(RowLength());
    if (AverageRows) {
        for (std::int32_t r = 0; r < ringRows_; ++r)
            Release(AverageRows[r], columns);
        Release(AverageRows, static_cast<std::size_t>(ringRows_));
    }
    ringRows_ = 0;
}

void Fft::PrepareFirTransform()
{
    ReleaseFirTransform();
    // The largest transform the planner would pick for a whole frame with
    // the costliest direct form (unsymmetric taps); a block filters through
    // it, or through a smaller one, or directly, whichever is cheapest.
    const std::int32_t stages = PlanFirTransform(FirLength, FrameLength, false, StageCount);
    if (stages == 0)
        return;
    // Set first: it tells ReleaseFirTransform the sizes of whatever was
    // allocated when a later request is refused.
    firStages_ = stages;
    try {
        const std::size_t points = std::size_t(1) << stages;
        const std::size_t taps = static_cast<std::size_t>(std::max(FirLength, 0)) + 1;
        firSegment_ = Allocate<double>(2 * points);
        firSpectrum_ = Allocate<double>(2 * points);
        firFactors_ = Allocate<double>(2 * points);
        firSpectrumTaps_ = Allocate<extended>(taps);
        firSpectrumTapCount_ = taps;
    } catch (const std::bad_alloc&) {
        ReleaseFirTransform();
        return;
    }
    fir_transform::FillFactors(firFactors_, firFactors_ + FirFactorCount(), stages);
}

void Fft::ReleaseFirTransform()
{
    const std::size_t points = firStages_ > 0 ? std::size_t(1) << firStages_ : 0;
    Release(firSegment_, 2 * points);
    Release(firSpectrum_, 2 * points);
    Release(firFactors_, 2 * points);
    Release(firSpectrumTaps_, firSpectrumTapCount_);
    firSpectrumTapCount_ = 0;
    firStages_ = 0;
    firSpectrumStages_ = 0;
    firSpectrumValid_ = false;
}

void Fft::ResizeFir(std::int32_t order)
{
    const std::size_t taps = static_cast<std::size_t>(std::max(order, 0)) + 1;
    extended* coefficients = Allocate<extended>(taps);
    extended* history = nullptr;
    try {
        history = Allocate<extended>(taps);
    } catch (...) {
        Release(coefficients, taps);
        throw;
    }
    std::fill(coefficients, coefficients + taps, 0.0L);
    std::fill(history, history + taps, 0.0L);
    ReleaseFirTransform();
    Release(FirCoefficients, firCapacity_);
    Release(FirHistory, firCapacity_);
    FirCoefficients = coefficients;
    FirHistory = history;
    firCapacity_ = taps;
    FirLength = std::max(order, 0);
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
    Release(transformFactors_, static_cast<std::size_t>(std::max(HalfSize, 1)));
    if (StageTwiddles) {
        for (std::int32_t s = 1; s <= StageCount; ++s)
            Release(StageTwiddles[s], std::size_t(1) << (s - 1));
        Release(StageTwiddles, static_cast<std::size_t>(StageCount) + 1);
    }
    ReleaseRows();
    Release(AverageSum, static_cast<std::size_t>(RowLength()));
    ReleaseFirTransform();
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
        if (!AverageSum)
            throw std::bad_alloc();  // not even the one-average ring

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
        PrepareFirTransform();

        IntBlock = Allocate<std::int32_t>(blockLength_);
        Spectrum = Allocate<ComplexBin>(n);
        WorkSpectrum = Allocate<ComplexBin>(n);
        Accumulator = Allocate<extended>(n);
        BitReverse = Allocate<std::int32_t>(n);
        StageTwiddles = Allocate<ComplexBin*>(static_cast<std::size_t>(StageCount) + 1);
        std::fill(StageTwiddles, StageTwiddles + StageCount + 1, nullptr);

        BuildTransformFactors();
        const bool powerOfTwo = (FftSize & (FftSize - 1)) == 0;
        extended period = 2.0L;
        for (std::int32_t s = 1; s <= StageCount; ++s, period = period * 2.0L) {
            if (!powerOfTwo) {
                BuildStageTwiddles(s, period);
                continue;
            }
            // Factor j of stage s is the transform's factor j N / 2^s, the
            // same bits (see BuildTransformFactors): read, not computed
            // again. The accumulator and the bit-reversal table, which a
            // stage built on its own renews, are filled once below.
            const std::size_t count = std::size_t(1) << (s - 1);
            const std::size_t step = n >> s;
            ComplexBin* w = Allocate<ComplexBin>(count);
            for (std::size_t j = 0; j < count; ++j)
                Split::Load(transformFactors_ + j * step, w[j].re, w[j].im);
            StageTwiddles[s] = w;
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

        // No capture thread feeds this engine: no lock is needed. One
        // average: the sum alone.
        const std::size_t columns = static_cast<std::size_t>(RowLength());
        AverageSum = Allocate<extended>(columns);
        std::fill(AverageSum, AverageSum + columns, 0.0L);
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

        // Never fed blocks to filter: the taps only, no transform filter.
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
        // The whole transform (the inverse, the filter) does not wait for
        // the stage tables.
        BuildTransformFactors();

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

void Fft::BuildTransformFactors()
{
    // Angles as the stage tables compute them: 2 pi k / N equals
    // 2 pi j / 2^s for k = j N / 2^s, bit for bit (the scalings are powers
    // of two), so every stage sees the same factors.
    const std::int32_t count = std::max(HalfSize, 1);
    transformFactors_ = Allocate<ComplexBin>(static_cast<std::size_t>(count));
    const extended period = FftSize;
    for (std::int32_t k = 0; k < count; ++k) {
        const extended angle = ConstantsTable::TwoPi * static_cast<extended>(k) / period;
        Split::Store(transformFactors_ + k, std::cos(angle), -std::sin(angle));
    }
}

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
    const std::size_t columns = static_cast<std::size_t>(RowLength());
    // The rows go first, so the old and the new ring never take memory
    // together. The sum has the same size in every ring and stays: the
    // fall-back to one average then needs no allocation that could fail.
    ReleaseRows();
    RingIndex = 0;
    RingFull = false;
    Averages = 1;
    InverseAverages = 1.0L;
    std::int32_t result = -1;
    try {
        if (!AverageSum)
            AverageSum = Allocate<extended>(columns);  // the first ring
        if (count >= 1) {
            AllocateRows(count);
            Averages = count;
            InverseAverages = 1.0L / count;
            result = 0;
        }
    } catch (const std::bad_alloc&) {
        ReleaseRows();
    }
    if (AverageSum)
        std::fill(AverageSum, AverageSum + columns, 0.0L);
    return result;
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

void Fft::RunTransform(ComplexBin* buffer, std::int32_t stages) const
{
    RunPasses<Wide, Wide>(buffer, stages, Factors{transformFactors_, HalfSize});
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
    AverageCell* ring = nullptr;
    if (Averages > 1) {
        if (RingIndex >= Averages) {
            RingIndex = 0;
            RingFull = true;
        }
        ring = AverageRows[RingIndex];
    }

    if (ReadsPartner()) {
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

void Fft::StoreMagnitudes(extended* sumRow, AverageCell* ringRow, bool replaceOld)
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
            ringRow[k] = static_cast<AverageCell>(m);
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
        IntBlock[k] = TruncSatInt32(TimeBlock[k]);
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
