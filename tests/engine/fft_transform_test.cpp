// The spectrum engine's transform: agreement with FFTW's long-double
// transform, magnitude scaling, the moving average, cross spectrum,
// cepstrum, inverse, the stage-by-stage form and the capture accumulator.
#include "engine/Fft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr long double Pi = ConstantsTable::Pi;

// The frame length equals the transform size, so Load with n samples fills the whole block. Filter
// type 0 with zero cut-offs is passed, and averages sets how many rows the moving average holds.
std::unique_ptr<Fft> MakeEngine(int n, int averages = 1)
{
    return std::make_unique<Fft>(n, 44100, n, 0, averages, 0, 0.0f, 0.0f, nullptr);
}

// The generator is seeded from the argument alone, so the same n, seed and amplitude give the same
// signal again and a failure can be repeated.
std::vector<long double> RandomSignal(int n, unsigned seed, long double amplitude = 1000.0L)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<long double> dist(-amplitude, amplitude);
    std::vector<long double> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

// ZeroPad gets the number of samples written, the index where the unfilled part of the block
// begins. The tests load again before each Transform.
void Load(Fft& e, const std::vector<long double>& x)
{
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        e.PutSample(i, x[i]);
    e.ZeroPad(static_cast<int>(x.size()));
}

std::vector<long double> Constant(int n, long double value) { return std::vector<long double>(n, value); }

// The sine has exactly bin periods in n samples, so it leaks into no neighbouring bin. With n =
// 4096 and bin = 64 one period is 64 samples.
std::vector<long double> SineOnBin(int n, int bin, long double amplitude)
{
    std::vector<long double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(2.0L * Pi * bin * i / n);
    return x;
}

// x delayed by d samples, circularly, so that the transform sees an exact shift.
std::vector<long double> Delayed(const std::vector<long double>& x, int d)
{
    const int n = static_cast<int>(x.size());
    std::vector<long double> y(n);
    // Adding n before the modulo keeps the index from going negative for delays up to n: with n =
    // 256, d = 37 and i = 0 it reads x[219].
    for (int i = 0; i < n; ++i)
        y[i] = x[(i - d + n) % n];
    return y;
}

// The range is half open. On a tie the strict comparison keeps the earliest index, and an empty
// range returns first.
int ArgMax(const long double* v, int first, int last)
{
    int best = first;
    for (int i = first; i < last; ++i)
        if (v[i] > v[best])
            best = i;
    return best;
}

}  // namespace

TEST(FftTransform, AgreesWithFftwLongDouble)
{
    for (int n = 64; n <= 65536; n *= 2) {
        auto e = MakeEngine(n);
        // Complex input: the butterflies must be right for both parts.
        const auto re = RandomSignal(n, 11u + n);
        const auto im = RandomSignal(n, 29u + n);
        fftwl_complex* in = fftwl_alloc_complex(n);
        fftwl_complex* out = fftwl_alloc_complex(n);
        // The plan is made before the input is filled, because FFTW's planner may overwrite its
        // arrays with flags other than FFTW_ESTIMATE.
        fftwl_plan plan = fftwl_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        for (int i = 0; i < n; ++i) {
            in[i][0] = re[i];
            in[i][1] = im[i];
            // RunButterflies works in place on bit-reversed input and leaves the bins in natural
            // order, so the samples go straight to their reversed positions. PutSample takes one
            // real value and could not load the imaginary part.
            e->Spectrum[e->BitReverse[i]] = {re[i], im[i]};
        }
        fftwl_execute(plan);
        e->RunButterflies(e->Spectrum);

        // Error and reference energies are summed over all bins and compared as one ratio. A bin
        // that happens to be near zero then cannot break the limit, as it could with a relative
        // error per bin.
        long double errorPower = 0, power = 0;
        for (int k = 0; k < n; ++k) {
            const long double dr = e->Spectrum[k].re - out[k][0];
            const long double di = e->Spectrum[k].im - out[k][1];
            errorPower += dr * dr + di * di;
            power += out[k][0] * out[k][0] + out[k][1] * out[k][1];
        }
        EXPECT_LT(std::sqrt(errorPower / power), 1e-15L) << "N = " << n;
        fftwl_destroy_plan(plan);
        fftwl_free(in);
        fftwl_free(out);
    }
    // FFTW allows this cleanup only once no plan is in use; each pass of the loop has destroyed
    // its own.
    fftwl_cleanup();
}

TEST(FftTransform, SineAndConstantReadTheirLevels)
{
    auto e = MakeEngine(4096);
    Load(*e, SineOnBin(4096, 64, 1000.0L));
    e->Transform(false, false);
    // A sine of amplitude A gives |X| = N A / 2, here 2,048,000, and the reading of 2000 is that
    // times 4 / N. A constant gives |X| = N A, so reading 1000 in bin 0 below takes a further
    // divisor of 4 there.
    EXPECT_NEAR(e->AverageSum[64], 2000.0L, 1e-12L);  // peak to peak
    for (int k = 0; k <= 2048; ++k) {
        if (k != 64) {
            ASSERT_LT(e->AverageSum[k], 1e-12L) << k;
        }
    }

    Load(*e, Constant(4096, 1000.0L));
    e->Transform(false, false);
    EXPECT_NEAR(e->AverageSum[0], 1000.0L, 1e-12L);
    EXPECT_LT(e->AverageSum[1], 1e-12L);
    EXPECT_EQ(e->AveragedMagnitude(0), e->AverageSum[0]);
}

TEST(FftTransform, CompensationGainsApplyOnlyWhenEnabled)
{
    auto e = MakeEngine(1024);
    // The gain is in place before the first transform, so the reading of 200 shows that it is
    // ignored while compensation is off. Once enabled, it gives 0.5 * 200 = 100.
    e->BinGain[16] = 0.5L;
    Load(*e, SineOnBin(1024, 16, 100.0L));
    e->Transform(false, false);
    EXPECT_NEAR(e->AverageSum[16], 200.0L, 1e-12L);
    e->CompensationEnabled = true;
    Load(*e, SineOnBin(1024, 16, 100.0L));
    e->Transform(false, false);
    EXPECT_NEAR(e->AverageSum[16], 100.0L, 1e-12L);
}

TEST(FftAveraging, RingFillsThenHoldsTheLastFour)
{
    auto e = MakeEngine(256, 4);
    // Block i carries a constant 100 i, read back in bin 0 as 100 i.
    const long double levels[] = {100, 100, 100, 100, 500, 900, 200, 300};
    // The divisor is four from the start, with rows not yet filled counting as zero: block 1 gives
    // 100 / 4 = 25. Block 6 gives (100 + 100 + 500 + 900) / 4 = 400.
    const long double expected[] = {25, 50, 75, 100, 200, 400, 425, 475};
    for (int b = 0; b < 8; ++b) {
        Load(*e, Constant(256, levels[b]));
        e->Transform(false, false);
        EXPECT_NEAR(e->AveragedMagnitude(0), expected[b], 1e-12L) << "block " << b + 1;
        // The flag is still false after the fourth block, although four rows are filled by then.
        // It turns true with the fifth, the first block that has to replace a row.
        EXPECT_EQ(e->RingFull, b >= 4) << b;
    }
    // One average: every transform overwrites the single row.
    EXPECT_EQ(e->AllocAverages(1), 0);
    // Reading 300 shows that nothing of the four-row ring is left in the sum, and reading 7 after
    // it that the row is replaced, not added to.
    for (long double level : {300.0L, 7.0L}) {
        Load(*e, Constant(256, level));
        e->Transform(false, false);
        EXPECT_NEAR(e->AveragedMagnitude(0), level, 1e-13L);
        EXPECT_EQ(e->RingIndex, 0);
    }
}

TEST(FftAveraging, LongRunsDoNotDrift)
{
    auto e = MakeEngine(64, 3);
    // With three rows, nearly all of the 2000 transforms replace an old one. If the sum took away
    // anything but what it had added for that row, the differences would pile up here.
    for (int b = 0; b < 2000; ++b) {
        Load(*e, RandomSignal(64, 1000u + b));
        e->Transform(false, false);
    }
    // After many add/remove cycles the sum still equals the ring's rows.
    for (int k = 0; k <= 32; ++k) {
        const long double rows = static_cast<long double>(e->AverageRows[0][k]) + e->AverageRows[1][k] +
                                 e->AverageRows[2][k];
        EXPECT_NEAR(e->AverageSum[k], rows, 1e-12L * rows) << k;
    }
}

TEST(FftInverse, ForwardThenInverseIsIdentity)
{
    for (int n : {64, 4096, 65536}) {
        auto e = MakeEngine(n);
        const auto x = RandomSignal(n, 7u + n);
        Load(*e, x);
        // The second flag asks for the inverse, which lands in TimeBlock. The first one, used
        // further down, asks for the cepstrum.
        e->Transform(false, true);
        long double worst = 0;
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, std::fabs(e->TimeBlock[i] - x[i]));
        EXPECT_LT(worst / 1000.0L, 1e-16L) << "N = " << n;
        // IntBlock drops the fraction towards zero and does not round: -3.7 becomes -3.
        EXPECT_EQ(e->IntBlock[5], static_cast<int>(std::trunc(e->TimeBlock[5])));
    }
}

TEST(FftCross, InverseOfTheCrossProductIsTheCircularCrossCorrelation)
{
    const int n = 256, delay = 37;
    auto a = MakeEngine(n);
    auto b = MakeEngine(n);
    // Only a gets a cross mode. b runs an ordinary transform, and its spectrum then enters a's
    // product. Partner is a raw pointer, so both engines must live through the transforms.
    a->CrossMode = 9;
    a->Partner = b.get();
    b->Partner = a.get();
    const auto x = RandomSignal(n, 3u);
    const auto y = Delayed(x, delay);
    Load(*a, x);
    Load(*b, y);
    b->Transform(false, false);  // the partner first: its spectrum is read
    a->Transform(false, true);

    // r[m] = (1/N) sum_j y[j + m] x[j]: the inverse undoes the transforms'
    // scale, CrossScale leaves a factor 1/N.
    for (int m = 0; m < n; ++m) {
        // Since y[j + m] is x[j + m - 37], lag 37 turns each term into x[j] squared and they all
        // add up. At other lags the random signs largely cancel, which puts the peak at the delay.
        long double r = 0;
        for (int j = 0; j < n; ++j)
            r += y[(j + m) % n] * x[j];
        r /= n;
        // The products grow with the square of the amplitude, so the tolerance does too: 1e-15 *
        // 1000 * 1000 = 1e-9.
        ASSERT_NEAR(a->TimeBlock[m], r, 1e-15L * 1000 * 1000) << m;
    }
    EXPECT_EQ(ArgMax(a->TimeBlock, 0, n), delay);
}

TEST(FftCross, IdenticalInputsGiveARealNonNegativeProduct)
{
    const int n = 512;
    auto a = MakeEngine(n);
    auto b = MakeEngine(n);
    b->CrossMode = 10;
    b->Partner = a.get();
    const auto x = RandomSignal(n, 5u);
    Load(*a, x);
    Load(*b, x);
    a->Transform(false, false);
    b->Transform(false, false);
    for (int k = 0; k <= n / 2; ++k) {
        EXPECT_GE(b->Spectrum[k].re, 0.0L) << k;
        // The absolute 1e-15 keeps the limit above zero for a bin whose product is itself close to
        // zero.
        EXPECT_NEAR(b->Spectrum[k].im, 0.0L, 1e-12L * b->Spectrum[k].re + 1e-15L) << k;
    }

    // A silent partner gives zero magnitudes.
    Load(*a, Constant(n, 0.0L));
    Load(*b, x);
    a->Transform(false, false);
    b->Transform(false, false);
    // The comparison is exact, and it would also fail on a NaN, which equals nothing.
    for (int k = 0; k <= n / 2; ++k)
        ASSERT_EQ(b->AverageSum[k], 0.0L) << k;
}

TEST(FftCepstrum, EchoShowsAtItsQuefrency)
{
    const int n = 4096, echo = 300;
    auto e = MakeEngine(n);
    const auto x = RandomSignal(n, 17u);
    const auto late = Delayed(x, echo);
    std::vector<long double> s(n);
    // The echo multiplies the spectrum by 1 + 0.5 e^(-2 pi i k 300 / N). The logarithm turns that
    // factor into an added ripple over k, which the inverse gathers into a peak at 300. The
    // circular delay makes the factor exact.
    for (int i = 0; i < n; ++i)
        s[i] = x[i] + 0.5L * late[i];

    auto plain = MakeEngine(n);
    Load(*plain, s);
    plain->Transform(false, false);

    Load(*e, s);
    // The cepstrum arrives in TimeBlock although the inverse flag is off.
    e->Transform(true, false);
    // The averaged row holds the magnitudes taken before the cepstrum.
    for (int k = 0; k <= n / 2; ++k)
        ASSERT_EQ(e->AverageSum[k], plain->AverageSum[k]) << k;
    // The real cepstrum is even: the echo shows at q and N - q.
    EXPECT_EQ(ArgMax(e->TimeBlock, 20, n / 2), echo);
    EXPECT_NEAR(e->TimeBlock[echo], e->TimeBlock[n - echo], 1e-12L);
}

TEST(FftCepstrum, ZeroBinsGiveZeroNotMinusInfinity)
{
    auto e = MakeEngine(128);
    Load(*e, Constant(128, 0.0L));
    // The logarithm of a zero magnitude is minus infinity, and one such bin would spread through
    // the inverse into the whole block. Here all bins are zero.
    e->Transform(true, false);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(e->TimeBlock[i], 0.0L) << i;
        ASSERT_EQ(e->IntBlock[i], 0) << i;
    }
}

TEST(FftStages, StageByStageMatchesTheWholeTransform)
{
    const int n = 1024;
    Fft reduced(n, 44100, 0, nullptr);
    long double period = 2;
    // An engine from the four-argument constructor is driven by hand: each stage's twiddles are
    // built before that stage runs. Stage s has period 2^s, so for 1024 points the periods go from
    // 2 to 1024 in ten stages.
    for (int s = 1; s <= reduced.Log2Size(); ++s, period *= 2)
        reduced.BuildStageTwiddles(s, period);
    auto x = SineOnBin(n, 10, 1000.0L);
    for (int i = 0; i < n; ++i)
        x[i] += (i % 2 ? -300.0L : 300.0L);  // Nyquist content, which bin N/2 must not show
    // The value comes first and the index second here, the reverse of PutSample.
    for (int i = 0; i < n; ++i)
        reduced.PutWindowedSample(x[i], i);
    // h is half the stage's period, from 1 up to n / 2, and the stages must run in rising order
    // because each works on the results of the one before.
    for (int s = 1, h = 1; s <= reduced.Log2Size(); ++s, h *= 2)
        reduced.RunStage(s, h);

    auto whole = MakeEngine(n);
    Load(*whole, x);
    whole->Transform(false, false);
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(reduced.Spectrum[k].re, whole->Spectrum[k].re) << k;
        ASSERT_EQ(reduced.Spectrum[k].im, whole->Spectrum[k].im) << k;
    }
    EXPECT_NEAR(reduced.AverageSum[10], 2000.0L, 1e-12L);
    EXPECT_EQ(reduced.AverageSum[n / 2], 0.0L);  // never written
    EXPECT_GT(whole->AverageSum[n / 2], 0.0L);
}

TEST(FftAccumulator, CaptureOfThreeSpectraEndsOnTheFourthCall)
{
    auto e = MakeEngine(256);
    e->ClearAccumulator();
    // The fourth level is there to be left out: the first three average to (100 + 200 + 600) / 3 =
    // 300, and any share of the 5000 would show at once.
    const long double levels[] = {100, 200, 600, 5000};
    bool done = false;
    for (int call = 0; call < 4; ++call) {
        Load(*e, Constant(256, levels[call]));
        e->Transform(false, false);
        done = e->AccumulateMagnitude(3);
        EXPECT_EQ(done, call == 3) << call;
        // The count goes 1, 2, 3 and back to 0 on the call that reports the end.
        EXPECT_EQ(e->AccumulatedCount(), call == 3 ? 0 : call + 1);
    }
    // The mean of the three magnitude spectra, without the bin-0 divisor.
    EXPECT_NEAR(e->Accumulator[0], 4.0L * 300.0L, 1e-12L);
    EXPECT_NEAR(e->Accumulator[7], 0.0L, 1e-12L);
}

TEST(FftStages, WholeTransformEqualsTheStagesAtEverySize)
{
    // Odd and even stage counts, below and above the cache block of the
    // whole transform (2048 bins): an even count pairs every stage, an odd
    // one runs the first stage alone, and neither grouping changes a bit.
    for (const int n : {2, 4, 8, 1024, 2048, 4096, 8192, 16384, 32768, 65536}) {
        Fft reduced(n, 44100, 0, nullptr);
        long double period = 2;
        for (int s = 1; s <= reduced.Log2Size(); ++s, period *= 2)
            reduced.BuildStageTwiddles(s, period);
        const auto re = RandomSignal(n, 5u + n);
        const auto im = RandomSignal(n, 7u + n);
        auto whole = MakeEngine(n);
        for (int i = 0; i < n; ++i) {
            reduced.Spectrum[reduced.BitReverse[i]] = {re[i], im[i]};
            whole->Spectrum[whole->BitReverse[i]] = {re[i], im[i]};
        }
        for (int s = 1, h = 1; s <= reduced.Log2Size(); ++s, h *= 2)
            reduced.RunStage(s, h);
        whole->RunButterflies(whole->Spectrum);
        for (int k = 0; k < n; ++k) {
            // Equality is exact, so both paths must round in the same way at each step. ASSERT
            // stops at the first bin that differs and spares up to 65536 messages.
            ASSERT_EQ(reduced.Spectrum[k].re, whole->Spectrum[k].re) << "N = " << n << ", bin " << k;
            ASSERT_EQ(reduced.Spectrum[k].im, whole->Spectrum[k].im) << "N = " << n << ", bin " << k;
        }
    }
}
