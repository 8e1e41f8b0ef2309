#include "generator/Wavesynthesis.h"

#include "generator/GenData.h"
#include "vcl/Math.h"
#include "win/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

WaveSynth* Synthesis = nullptr;
WaveSynthVisual* SynthesisVisual = nullptr;

namespace {

constexpr extended Pi = 3.141592653589793238462643383279502884L;
constexpr extended TwoPi = 2 * Pi;

void allocateTable(DutyCoefficientTable& table, int limit)
{
    // Entry 0 (the count) starts at 0: the first use computes the table anyway.
    table.Entries = std::make_unique<extended[]>(static_cast<std::size_t>(limit) + 1);
    table.Remembered = false;
}

// Floor of a position in periods, kept in extended precision so that a long
// run of samples never overflows an integer.
extended floorPeriods(extended t)
{
    extended m = std::trunc(t);
    if (t < m)
        m -= 1;
    return m;
}

// The fraction of n x cycles-per-sample: a position within one period.
extended PeriodsAt(std::int32_t n, extended cycles)
{
    const extended t = static_cast<extended>(n) * cycles;
    return t - floorPeriods(t);
}

}  // namespace

WaveSynth::WaveSynth()
{
    allocateTable(LeftCoefficients, CoefficientLimit);
    allocateTable(RightCoefficients, CoefficientLimit);
    for (DutyCoefficientTable& table : EnvelopeCoefficients)
        allocateTable(table, CoefficientLimit);
    UpdateRateConstants();
    // The noise synthesis draws from the shared generator seeded here.
    ReseedRandomFromClock();
}

void WaveSynth::UpdateRateConstants()
{
    const int fs = DatiGeneratore.FreqCampGen;
    // A rate of 0 (not yet configured) must not divide by zero.
    SamplePeriod = fs > 0 ? 1.0L / fs : 1.0L;
    AngularStep = TwoPi * SamplePeriod;
    SamplePeriodCopy = SamplePeriod;
    // Tested in this order: the deepest format the device accepts wins.
    if (DatiGeneratore.OutDepth8)
        FullScale = 1 << 8;
    if (DatiGeneratore.OutDepth16)
        FullScale = 1 << 16;
    if (DatiGeneratore.OutDepth24)
        FullScale = 1 << 24;
    Noise.Reset();
}

void WaveSynth::UpdatePulseTiming()
{
    const extended fs = DatiGeneratore.FreqCampGen;
    PulseWidthSamples = static_cast<extended>(DatiGeneratore.PulseWidth) * fs * 1e-6L;
    PulsePeriodSamples =
        (static_cast<extended>(DatiGeneratore.PulseWidth) + DatiGeneratore.PulseRepetition) * fs *
        1e-6L;
    // A train length matters only for a counted repetition; otherwise the
    // last one stays.
    if (DatiGeneratore.TypeOfRepetition == 2)
        PulseTrainSamples = DatiGeneratore.PulseNumber * PulsePeriodSamples;
}

// ------------------------------------------------------------- odd harmonics

int WaveSynth::SquareHarmonicCount(int samplingRate, extended frequency)
{
    // A frequency of 0 (or an unusable one) gives no harmonics instead of a
    // division by zero.
    if (!(frequency > 0))
        return 0;
    return TruncSat<std::int32_t>(static_cast<extended>(samplingRate / 2) / (2 * frequency));
}

extended WaveSynth::OddHarmonicSum(int count, extended x) const
{
    const int terms = std::min(count, HarmonicLimit);
    extended sum = 0;
    for (int k = 0; k < terms; ++k) {
        const extended order = 2 * k + 1;
        sum += std::sin(order * x) / order;
    }
    return sum;
}

namespace {

// 1/(2k+1) for the usual harmonic counts, so that the estimate multiplies
// where the direct sum divides.
constexpr int ReciprocalTableSize = 1024;

const extended* OddReciprocals()
{
    static const auto table = [] {
        auto t = std::make_unique<extended[]>(ReciprocalTableSize);
        for (int k = 0; k < ReciprocalTableSize; ++k)
            t[k] = 1.0L / (2 * k + 1);
        return t;
    }();
    return table.get();
}

// Unit roundoff of extended: half the distance from 1 to the next number.
constexpr extended UnitRoundoff = std::numeric_limits<extended>::epsilon() / 2;

// See OddHarmonicEstimate for the derivation.
extended OddHarmonicBound(int terms, extended x) { return 4 * terms * UnitRoundoff * (std::fabs(x) + 16); }

}  // namespace

extended WaveSynth::OddHarmonicEstimate(int count, extended x, extended* bound) const
{
    const int terms = std::min(count, HarmonicLimit);
    if (terms <= 0) {
        *bound = 0;
        return 0;
    }
    // Error budget, u the unit roundoff and N the number of terms:
    // - the direct sum rounds (2k+1)x, which moves each sine by at most
    //   u(2k+1)|x|, so each term by u|x|; the sine, the division and the
    //   running sum (whose partial sums stay below 2) add a few u per term:
    //   at most N u (|x| + 5) in all;
    // - the rotation's k-th exponential carries at most about 5ku of
    //   accumulated rounding (the exact exp(2ix) would be unimodular), which
    //   the division by 2k+1 brings below 3u per term, plus the multiply and
    //   add: at most 10 N u.
    // Four times their sum keeps a wide margin over both.
    *bound = OddHarmonicBound(terms, x);

    const extended* reciprocal = OddReciprocals();
    const extended c2 = std::cos(2 * x);
    const extended s2 = std::sin(2 * x);
    extended c = std::cos(x);
    extended s = std::sin(x);
    extended sum = 0;
    const int tabled = std::min(terms, ReciprocalTableSize);
    int k = 0;
    for (; k < tabled; ++k) {
        sum += s * reciprocal[k];
        const extended nc = c * c2 - s * s2;
        s = s * c2 + c * s2;
        c = nc;
    }
    for (; k < terms; ++k) {
        sum += s / (2 * k + 1);
        const extended nc = c * c2 - s * s2;
        s = s * c2 + c * s2;
        c = nc;
    }
    return sum;
}

std::int32_t WaveSynth::TruncatedOddHarmonic(int count, extended x, extended multiplier) const
{
    extended bound = 0;
    const extended estimate = OddHarmonicEstimate(count, x, &bound);
    const std::int32_t low = TruncSat<std::int32_t>(multiplier * (estimate - bound));
    const std::int32_t high = TruncSat<std::int32_t>(multiplier * (estimate + bound));
    if (low == high)
        return low;
    return TruncSat<std::int32_t>(multiplier * OddHarmonicSum(count, x));
}

extended WaveSynth::SinePeriods(extended r)
{
    r -= floorPeriods(r);
    const extended q4 = r * 4;
    int quarter = static_cast<int>(q4);
    extended f = q4 - quarter;
    if (quarter > 3) {  // r rounded up to 1
        quarter = 0;
        f = 0;
    }
    constexpr extended HalfPi = Pi / 2;
    // The odd quarters follow the cosine of f x pi/2, the even ones the
    // sine; either comes from an angle of at most pi/4.
    const bool cosine = (quarter & 1) != 0;
    const bool low = f <= 0.5L;
    const extended angle = low ? f * HalfPi : (1 - f) * HalfPi;
    const extended v = (cosine == low) ? std::cos(angle) : std::sin(angle);
    return quarter < 2 ? v : -v;
}

extended WaveSynth::AliasedSquare(extended periods)
{
    const extended frac = periods - floorPeriods(periods);
    if (frac > 0 && frac < 0.5L)
        return 1;
    if (frac > 0.5L && frac < 1)
        return -1;
    return 0;
}

// ------------------------------------------------------------ duty waves

void WaveSynth::DutyWaveCoefficients(DutyCoefficientTable& table, extended f, extended a) const
{
    // The odd wave of period 1 that rises as r / a up to 1 at r = a and falls
    // in a straight line to 0 at r = 0.5. At a = 0.5 the falling part has no
    // length: its slope factor is 0 instead of a division by zero.
    const extended K = (a == 1 - a) ? 0.0L : 2 / (2 * a - 1);
    int N = 0;
    if (f > 0)
        N = TruncSat<std::int32_t>(static_cast<extended>(DatiGeneratore.FreqCampGen / 2) / f);
    N = std::clamp(N, 0, CoefficientLimit);
    extended* c = table.Entries.get();
    c[0] = N;
    for (int i = 1; i <= N; ++i) {
        const extended w = TwoPi * i;
        const extended cH = std::cos(w / 2);
        const extended sH = std::sin(w / 2);
        const extended cA = std::cos(w * a);
        const extended sA = std::sin(w * a);
        const extended T1 = a != 0 ? (sA - w * a * cA) / (w * w * a) : 0.0L;
        const extended T2 = K * (sH - (w / 2) * cH + w * a * cA - sA) / (w * w);
        const extended T3 = (cA - cH) * (1 - K * a) / w;
        c[i] = 4 * (T1 + T2 + T3);
    }
}

extended WaveSynth::DutyPosition(DutyCoefficientTable& table, extended n, extended f, extended a, extended phi)
{
    const extended t = f * SamplePeriod * n + phi;  // position in periods
    if (!table.Remembered || f != table.LastDutyFrequency || a != table.LastDutyBreakPoint)
        DutyWaveCoefficients(table, f, a);
    table.LastDutyFrequency = f;
    table.LastDutyBreakPoint = a;
    table.Remembered = true;
    return t - floorPeriods(t) - 0.5L;  // -0.5 <= r < 0.5
}

extended WaveSynth::DutyWaveSample(DutyCoefficientTable& table, extended n, extended f, extended a,
                                   extended phi)
{
    const extended r = DutyPosition(table, n, f, a, phi);
    // The falling sawtooth's jump sits exactly at r = 0.
    if (a == 0 && r == 0)
        return 0;
    const extended* c = table.Entries.get();
    const int N = table.Count();
    extended sum = 0;
    for (int i = 1; i <= N; ++i)
        sum += c[i] * std::sin(TwoPi * i * r);
    return sum;
}

std::int32_t WaveSynth::TruncatedDutyWave(DutyCoefficientTable& table, extended n, extended f, extended a,
                                          extended phi, extended multiplier)
{
    const extended r = DutyPosition(table, n, f, a, phi);
    if (a == 0 && r == 0)
        return 0;
    const extended* coefficient = table.Entries.get();
    const int N = table.Count();
    const extended theta = TwoPi * r;
    const extended c1 = std::cos(theta);
    const extended s1 = std::sin(theta);
    extended c = c1, s = s1, sum = 0, weight = 0;
    for (int i = 1; i <= N; ++i) {
        sum += coefficient[i] * s;
        weight += std::fabs(coefficient[i]) * i;
        const extended nc = c * c1 - s * s1;
        s = s * c1 + c * s1;
        c = nc;
    }
    // The i-th rotated sine carries at most a few i unit roundoffs (each
    // step adds the rounding of the step's sine and cosine and of its own
    // products); the direct sum rounds its angle and each term. Sixty-four
    // times their sum keeps a wide margin.
    const extended bound = 64 * UnitRoundoff * (weight + N + std::fabs(TwoPi * N * r) + 16);
    const std::int32_t low = TruncSat<std::int32_t>(multiplier * (sum - bound));
    const std::int32_t high = TruncSat<std::int32_t>(multiplier * (sum + bound));
    if (low == high)
        return low;
    return TruncSat<std::int32_t>(multiplier * DutyWaveSample(table, n, f, a, phi));
}

// ------------------------------------------------------- shapes over runs

namespace {

// The chirp transform's error against the exact sum, per unit of the
// coefficients' absolute sum: a few roundings of double precision per level
// of a transform of up to 2^13 points, times a wide margin.
constexpr extended TransformErrorPerUnit = 64 * 13 * 1.2e-16L;

}  // namespace

void PeriodicShapeRun::SetSquare(int harmonics, extended dp, extended offset)
{
    kind_ = 1;
    harmonics_ = harmonics;
    dp_ = dp;
    offset_ = offset;
    std::vector<extended> b(static_cast<std::size_t>(std::max(harmonics, 0)));
    extended sum = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
        b[j] = 1.0L / static_cast<extended>(2 * j + 1);
        sum += b[j];
    }
    shape_.Configure(b, 2, dp, offset);
    fixedBound_ = TransformErrorPerUnit * (sum + 1);
    // A position off by e periods moves each term by at most 2 pi e: the
    // per-sample path rounds its position by a few units of extended's last
    // place of the position itself.
    slope_ = 16 * 2 * Pi * UnitRoundoff * (harmonics + 1);
}

void PeriodicShapeRun::SetDutyWave(const DutyCoefficientTable& table, extended dp, extended offset)
{
    kind_ = 2;
    dp_ = dp;
    offset_ = offset;
    const int N = table.Count();
    std::vector<extended> b(static_cast<std::size_t>(std::max(N, 0)));
    extended sum = 0, weight = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
        // c_i sin(2 pi i (t - 1/2)) = (-1)^i c_i sin(2 pi i t).
        b[j] = (j % 2 == 0 ? -1 : 1) * table.Entries[j + 1];
        sum += std::fabs(b[j]);
        weight += std::fabs(b[j]) * static_cast<extended>(j + 1);
    }
    shape_.Configure(b, 1, dp, offset);
    fixedBound_ = TransformErrorPerUnit * (sum + 1);
    slope_ = 16 * 2 * Pi * UnitRoundoff * (weight + 1);
}

std::int32_t PeriodicShapeRun::Truncated(std::int64_t n, extended multiplier, bool* decided)
{
    const extended estimate = shape_.At(n);
    const extended position = std::fabs(dp_ * static_cast<extended>(n)) + std::fabs(offset_) + 2;
    const extended bound = fixedBound_ + slope_ * position;
    const std::int32_t low = TruncSat<std::int32_t>(multiplier * (estimate - bound));
    const std::int32_t high = TruncSat<std::int32_t>(multiplier * (estimate + bound));
    *decided = low == high;
    return low;
}

// ------------------------------------------------------------ custom function

const WaveSynth::CustomBlock& WaveSynth::FindCustomBlock(const TWave* rows, std::int32_t n, extended Phi,
                                                         extended DeltaF, bool followFrequency)
{
    constexpr int L = ShapeBlocks::BlockLength;
    std::int64_t block = n / L;
    if (n < 0 && block * L != n)
        --block;
    CustomBlock::RowKey key[SoundingHarmonics];
    int count = 0;
    for (; count < SoundingHarmonics && !rows[count].Name.empty(); ++count) {
        const TWave& r = rows[count];
        key[count] = {r.AmplitudeInt, r.TypeOfAmplitude, r.Frequency, r.Phase, r.PhaseAmp, r.FrequencyAmp,
                      r.PercModulation};
    }
    const int fs = DatiGeneratore.FreqCampGen;
    const extended breakPoint = DatiGeneratore.BreakPointTriangleL;
    ++CustomUses;
    for (CustomBlock& c : CustomBlocks) {
        if (c.Valid && c.Block == block && c.Count == count && c.Phi == Phi && c.DeltaF == DeltaF &&
            c.Follow == followFrequency && c.Step == AngularStep && c.Period == SamplePeriod && c.Rate == fs &&
            c.BreakPoint == breakPoint && std::equal(key, key + count, c.Rows)) {
            c.LastUse = CustomUses;
            return c;
        }
    }
    CustomBlock& c = CustomBlocks[0].LastUse <= CustomBlocks[1].LastUse ? CustomBlocks[0] : CustomBlocks[1];
    c.Valid = true;
    c.Block = block;
    c.Count = count;
    std::copy(key, key + count, c.Rows);
    c.Phi = Phi;
    c.DeltaF = DeltaF;
    c.Follow = followFrequency;
    c.Step = AngularStep;
    c.Period = SamplePeriod;
    c.Rate = fs;
    c.BreakPoint = breakPoint;
    c.LastUse = CustomUses;
    ComputeCustomBlock(c, rows);
    return c;
}

namespace {

// Samples per exact restart of a sine run's coarse rotation.
constexpr int SineStride = 64;

void rotate(extended& cr, extended& sr, extended wc, extended ws)
{
    const extended nc = cr * wc - sr * ws;
    sr = sr * wc + cr * ws;
    cr = nc;
}

// sin(2 pi (start + k cycles)) for k < count. Each value is the product of
// two phasors: the start turned by a whole number of strides, and one of
// the SineStride first turns, each from a short chain of rotations in
// extended precision. The rounding stays that of a few dozen rotations
// wherever the sample lies in the block (one long chain would add the
// rounding of every step), and the products, independent of each other,
// leave no chain of dependent operations to wait on.
void SineRun(double* out, int count, extended cycles, extended start)
{
    const std::complex<extended> turn = UnitPhasor(cycles);
    double stepC[SineStride], stepS[SineStride];
    extended c = 1, s = 0;
    for (int b = 0; b < SineStride; ++b) {
        stepC[b] = static_cast<double>(c);
        stepS[b] = static_cast<double>(s);
        rotate(c, s, turn.real(), turn.imag());
    }
    const extended strideC = c, strideS = s;
    const std::complex<extended> first = UnitPhasor(start);
    c = first.real();
    s = first.imag();
    for (int a = 0; a < count; a += SineStride) {
        const auto ac = static_cast<double>(c), as = static_cast<double>(s);
        const int m = std::min(SineStride, count - a);
        for (int b = 0; b < m; ++b)
            out[a + b] = as * stepC[b] + ac * stepS[b];
        rotate(c, s, strideC, strideS);
    }
}

}  // namespace

void WaveSynth::ComputeCustomBlock(CustomBlock& c, const TWave* rows)
{
    constexpr int L = ShapeBlocks::BlockLength;
    customSum_.assign(L, 0.0);
    customEnvelope_.resize(L);
    customCarrier_.resize(L);
    double* sum = customSum_.data();
    double* envelope = customEnvelope_.data();
    double* carrier = customCarrier_.data();
    const std::int64_t n0 = c.Block * L;
    const auto first = static_cast<std::int32_t>(n0);
    const extended F0 = rows[0].Frequency;
    const extended S = F0 == 0 ? 1.0L : 1 / F0;
    // Constant terms are whole halves of integers: summed apart, exactly.
    extended constant = 0;
    for (int i = 0; i < c.Count; ++i) {
        const TWave& row = rows[i];
        const extended H = row.AmplitudeInt * 0.5L;
        const extended shift = c.Follow ? c.DeltaF * row.Frequency * S : 0.0L;
        const extended frequency = row.Frequency + shift;
        if (frequency == 0) {
            constant += H;  // a constant term, whatever its modulation
            continue;
        }
        const extended m = row.PercModulation * 0.005L;
        // Whole numbers well inside double's exact range.
        const auto K1 = static_cast<double>(TruncSat<std::int32_t>(m * H));
        const auto K2 = static_cast<double>(TruncSat<std::int32_t>((1 - m) * H));
        const extended cycles = frequency * AngularStep / TwoPi;
        SineRun(carrier, L, cycles, PeriodsAt(first, cycles) + row.Phase / 360 + c.Phi / TwoPi);
        switch (row.TypeOfAmplitude) {
        case 1: {
            const extended envelopeCycles = AngularStep * row.FrequencyAmp / TwoPi;
            SineRun(envelope, L, envelopeCycles, PeriodsAt(first, envelopeCycles) + row.PhaseAmp / 360);
            for (int k = 0; k < L; ++k)
                sum[k] += (K1 * envelope[k] + K2) * carrier[k];
            break;
        }
        case 2:
        case 3: {
            EnvelopeShape(i, row, first, c.Rate);
            ShapeBlocks& shape = Envelopes[i].Shape;
            for (int k = 0; k < L;) {
                int count = 0;
                const double* values = shape.Run(n0 + k, &count);
                count = std::min(count, L - k);
                for (int j = 0; j < count; ++j)
                    sum[k + j] += (K1 * values[j] + K2) * carrier[k + j];
                k += count;
            }
            break;
        }
        default: {
            const auto h = static_cast<double>(H);
            for (int k = 0; k < L; ++k)
                sum[k] += h * carrier[k];
            break;
        }
        }
    }
    c.Values.resize(L);
    for (int k = 0; k < L; ++k)
        c.Values[static_cast<std::size_t>(k)] = constant + sum[k];
}

extended WaveSynth::HarmonicSum(const TWave* rows, std::int32_t n, extended Phi, extended DeltaF,
                                bool followFrequency)
{
    if (rows == nullptr)
        return 0;
    const CustomBlock& c = FindCustomBlock(rows, n, Phi, DeltaF, followFrequency);
    return c.Values[static_cast<std::size_t>(static_cast<std::int64_t>(n) - c.Block * ShapeBlocks::BlockLength)];
}

extended WaveSynth::EnvelopeShape(int i, const TWave& row, std::int32_t n, int samplingRate)
{
    EnvelopeBlocks& e = Envelopes[i];
    const bool square = row.TypeOfAmplitude == 2;
    const extended offset = row.PhaseAmp / 360;
    if (square) {
        // sin((2j+1) x) / (2j+1) at x = n AngularStep FrequencyAmp + phase.
        const extended dp = AngularStep * row.FrequencyAmp / TwoPi;
        if (e.Type != 2 || e.FrequencyAmp != row.FrequencyAmp || e.Rate != samplingRate || e.Limit != HarmonicLimit ||
            !e.Shape.Matches(2, dp, offset)) {
            const int harmonics = std::min(SquareHarmonicCount(samplingRate, row.FrequencyAmp), HarmonicLimit);
            std::vector<extended> b(static_cast<std::size_t>(std::max(harmonics, 0)));
            for (std::size_t j = 0; j < b.size(); ++j)
                b[j] = 1.0L / static_cast<extended>(2 * j + 1);
            e.Shape.Configure(b, 2, dp, offset);
            e.Type = 2;
            e.FrequencyAmp = row.FrequencyAmp;
            e.Rate = samplingRate;
            e.Limit = HarmonicLimit;
        }
    } else {
        // The duty wave sum c_i sin(2 pi i r) with r = frac(t) - 0.5 equals
        // (-1)^i c_i sin(2 pi i t): a shape of every harmonic from the first.
        const extended dp = row.FrequencyAmp * SamplePeriod;
        const extended a = DatiGeneratore.BreakPointTriangleL;
        DutyCoefficientTable& table = EnvelopeCoefficients[i];
        if (e.Type != 3 || e.FrequencyAmp != row.FrequencyAmp || e.BreakPoint != a || e.Rate != samplingRate ||
            e.Limit != CoefficientLimit || !e.Shape.Matches(1, dp, offset)) {
            DutyWaveCoefficients(table, row.FrequencyAmp, a);
            std::vector<extended> b(static_cast<std::size_t>(table.Count()));
            for (std::size_t j = 0; j < b.size(); ++j)
                b[j] = (j % 2 == 0 ? -1 : 1) * table.Entries[j + 1];
            e.Shape.Configure(b, 1, dp, offset);
            e.Type = 3;
            e.FrequencyAmp = row.FrequencyAmp;
            e.BreakPoint = a;
            e.Rate = samplingRate;
            e.Limit = CoefficientLimit;
        }
    }
    return e.Shape.At(n);
}

int WaveSynth::CustomRunOf(const TWave* rows, std::int32_t n, int wanted, extended Phi, extended DeltaF,
                           const extended** values)
{
    if (rows == nullptr || wanted <= 0)
        return 0;
    const CustomBlock& c = FindCustomBlock(rows, n, Phi, DeltaF, true);
    const std::int64_t offset = static_cast<std::int64_t>(n) - c.Block * ShapeBlocks::BlockLength;
    *values = c.Values.data() + offset;
    return static_cast<int>(std::min<std::int64_t>(wanted, ShapeBlocks::BlockLength - offset));
}

extended WaveSynth::CustomSample(std::int32_t n, extended Phi, extended DeltaF)
{
    return HarmonicSum(WAVE, n, Phi, DeltaF, true);
}

WaveSynthVisual::WaveSynthVisual()
{
    // A second at the highest rate the generator offers, and a block more
    // on either side.
    for (EnvelopeBlocks& e : Envelopes)
        e.Shape.SetKeptSamples(192000 + 2 * ShapeBlocks::BlockLength);
}

extended WaveSynthVisual::PreviewSample(std::int32_t n, std::int32_t D)
{
    const extended stretchedRate = static_cast<extended>(DatiGeneratore.FreqCampGen) * D;
    // Stays so after the call; a zero rate or division behaves like a rate of 1.
    AngularStep = stretchedRate != 0 ? TwoPi / stretchedRate : TwoPi;
    return HarmonicSum(Rows, n, 0, 0, false);
}

// -------------------------------------------------------- precomputed blocks

void OddHarmonicBlock::Reserve(int length)
{
    if (length <= capacity_)
        return;
    values_ = std::make_unique<extended[]>(static_cast<std::size_t>(length));
    capacity_ = length;
    valid_ = false;
}

const extended* OddHarmonicBlock::Samples(const WaveSynth& synth, int count, extended step,
                                          extended phase, int length)
{
    length = std::max(length, 0);
    Reserve(length);
    if (valid_ && count == count_ && step == step_ && phase == phase_ && length <= length_)
        return values_.get();
    for (int i = 0; i < length; ++i)
        values_[i] = synth.OddHarmonicSum(count, i * step + phase);
    valid_ = true;
    count_ = count;
    step_ = step;
    phase_ = phase;
    length_ = length;
    return values_.get();
}

void OddHarmonicEstimateBlock::Reserve(int length)
{
    if (length <= capacity_)
        return;
    values_.reset(memory_budget::NewArray<extended>(static_cast<std::size_t>(length)));
    state_.reset(memory_budget::NewArray<std::uint8_t>(static_cast<std::size_t>(length)));
    std::fill_n(state_.get(), length, std::uint8_t{Unknown});
    capacity_ = length;
    valid_ = false;
}

void OddHarmonicEstimateBlock::Prepare(int count, extended step, extended phase)
{
    if (valid_ && count == count_ && step == step_ && phase == phase_)
        return;
    if (capacity_ > 0)
        std::fill_n(state_.get(), capacity_, std::uint8_t{Unknown});
    valid_ = true;
    count_ = count;
    step_ = step;
    phase_ = phase;
    exactCount_ = 0;
}

extended OddHarmonicEstimateBlock::Estimate(const WaveSynth& synth, int i, extended* bound)
{
    if (i < 0 || i >= capacity_)
        return synth.OddHarmonicEstimate(count_, Argument(i), bound);
    if (state_[i] == Unknown) {
        extended b = 0;
        values_[i] = synth.OddHarmonicEstimate(count_, Argument(i), &b);
        state_[i] = b == 0 ? Direct : Estimated;
    }
    *bound = state_[i] == Direct ? 0 : OddHarmonicBound(std::min(count_, synth.HarmonicLimit), Argument(i));
    return values_[i];
}

extended OddHarmonicEstimateBlock::Exact(const WaveSynth& synth, int i)
{
    if (i < 0 || i >= capacity_)
        return synth.OddHarmonicSum(count_, Argument(i));
    if (state_[i] != Direct) {
        values_[i] = synth.OddHarmonicSum(count_, Argument(i));
        state_[i] = Direct;
        ++exactCount_;
    }
    return values_[i];
}
