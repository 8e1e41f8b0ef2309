// The spectrum engine's construction, tables, windows, averaging ring,
// loaders and memory, and the engine unit's constants and format values.
#include "engine/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "engine/Global_var.h"
#include "win/Dialogs.h"
#include "win/MemoryBudget.h"

namespace {

std::unique_ptr<Fft> MakeEngine(int n, int frame, int window = 0, int averages = 1)
{
    return std::make_unique<Fft>(n, 44100, frame, window, averages, 0, 0.0f, 0.0f, nullptr);
}

// Restores the memory budget when a test that narrows it ends.
struct BudgetGuard {
    explicit BudgetGuard(std::size_t bytes) { memory_budget::SetLimit(bytes); }
    ~BudgetGuard() { memory_budget::SetLimit(0); }
};

}  // namespace

TEST(EngineConstants, AreTheExtendedValuesOfTheirDefinitions)
{
    EXPECT_EQ(ConstantsTable::Sqrt2, std::sqrt(2.0L));
    EXPECT_EQ(ConstantsTable::Pi, 2.0L * std::asin(1.0L));
    volatile extended two = 2.0L;  // forces the run-time operations
    EXPECT_EQ(ConstantsTable::TwoSqrt2, two * std::sqrt(2.0L));
    EXPECT_EQ(ConstantsTable::InvTwoSqrt2, 1.0L / (two * std::sqrt(2.0L)));
    EXPECT_EQ(ConstantsTable::TwoPi, two * ConstantsTable::Pi);
    EXPECT_EQ(ConstantsTable::InvTwoPi, 1.0L / (two * ConstantsTable::Pi));
    EXPECT_NEAR(ConstantsTable::RadToDeg * ConstantsTable::DegToRad, 1.0L, 1e-18L);
    EXPECT_NEAR(ConstantsTable::HalfPi * ConstantsTable::InvPi, 0.5L, 1e-18L);
}

TEST(SampleFormat, BitDepthsGiveTheirLimits)
{
    struct Case {
        int bits;
        extended max, levels, range;
    };
    const Case cases[] = {{8, 127, 256, 255},
                          {16, 32767, 65536, 65535},
                          {24, 8388607, 16777216, 16777215},
                          {32, 2147483647.0L, 4294967296.0L, 4294967295.0L}};
    for (const Case& c : cases) {
        const extended zeroDb = SetSampleFormatBits(c.bits);
        EXPECT_EQ(MaxSampleValue, c.max) << c.bits;
        EXPECT_EQ(QuantizationLevels, c.levels) << c.bits;
        EXPECT_EQ(FullScaleRange, c.range) << c.bits;
        EXPECT_EQ(zeroDb, c.range) << c.bits;
    }
    // Back to the unit's start values for the other tests.
    SetSampleFormatBits(16);
    FullScaleRange = 65536.0L;
}

TEST(ComplexModulus, FaultsReadAsOne)
{
    EXPECT_EQ(ComplexModulus({3.0L, 4.0L}), 5.0L);
    EXPECT_EQ(ComplexModulus({0.0L, 0.0L}), 0.0L);
    EXPECT_EQ(ComplexModulus({1e3000L, 1e3000L}), 1.0L);  // squares overflow
    EXPECT_EQ(ComplexModulus({NAN, 1.0L}), 1.0L);
    EXPECT_EQ(ComplexModulus({INFINITY, 0.0L}), 1.0L);
}

TEST(FftConstruction, TablesAt4096)
{
    auto e = MakeEngine(4096, 4096);
    EXPECT_EQ(e->StageCount, 12);
    EXPECT_EQ(e->Log2Size(), 12);
    EXPECT_EQ(e->HalfSize, 2048);
    EXPECT_EQ(e->FirLength, 256);
    EXPECT_EQ(e->InverseFftSize, 1.0L / 4096);
    EXPECT_EQ(e->BitReverse[0], 0);
    EXPECT_EQ(e->BitReverse[1], 2048);
    EXPECT_EQ(e->BitReverse[2], 1024);
    EXPECT_EQ(e->BitReverse[3], 3072);
    EXPECT_EQ(e->BitReverse[4095], 4095);
    // The table is its own inverse and a permutation.
    std::set<int> seen;
    for (int i = 0; i < 4096; ++i) {
        EXPECT_EQ(e->BitReverse[e->BitReverse[i]], i);
        seen.insert(e->BitReverse[i]);
    }
    EXPECT_EQ(seen.size(), 4096u);
    // Stage s keeps 2^(s-1) twiddles e^(-2 pi i j / 2^s).
    for (int s = 1; s <= 12; ++s) {
        const int count = 1 << (s - 1);
        const ComplexBin last = e->StageTwiddles[s][count - 1];
        const long double angle = 2.0L * ConstantsTable::Pi * (count - 1) / (2.0L * count);
        EXPECT_NEAR(last.re, std::cos(angle), 1e-18L) << s;
        EXPECT_NEAR(last.im, -std::sin(angle), 1e-18L) << s;
    }
    EXPECT_EQ(e->ThresholdDb, -999);
    EXPECT_EQ(e->FullScale, FullScaleRange);
    EXPECT_EQ(e->ReferenceDb, 20.0L * std::log10(65536.0L));
    EXPECT_EQ(e->Averages, 1);
    EXPECT_EQ(e->Bin0Divisor, 4.0L);
    EXPECT_TRUE(e->ScaleByFftSize);
    EXPECT_NEAR(std::exp(-1.0L / (1.0L - e->DcC)), std::exp(-1.0L / (ConstantsTable::TwoPi * 0.00001L)), 1e-6L);
    EXPECT_NEAR(e->DcC, 0.99993717L, 1e-8L);
    EXPECT_EQ(e->DcB, -e->DcA);
}

// A new engine's stage tables are the ones each stage computes on its own,
// bit for bit, from the smallest transform to the largest.
TEST(FftConstruction, StageTablesAreTheStagesOwnBitForBit)
{
    for (const int n : {2, 8, 1024, 32768}) {
        const auto e = MakeEngine(n, n);
        Fft reduced(n, 44100, 0, nullptr);
        long double period = 2;
        for (int s = 1; s <= reduced.Log2Size(); ++s, period *= 2) {
            reduced.BuildStageTwiddles(s, period);
            for (int j = 0; j < (1 << (s - 1)); ++j) {
                ASSERT_EQ(e->StageTwiddles[s][j].re, reduced.StageTwiddles[s][j].re) << n << " " << s << " " << j;
                ASSERT_EQ(e->StageTwiddles[s][j].im, reduced.StageTwiddles[s][j].im) << n << " " << s << " " << j;
            }
        }
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(e->Accumulator[i], 0.0L) << n << " " << i;
    }
}

TEST(FftConstruction, ShortFrameInALargerTransform)
{
    auto e = MakeEngine(32768, 22050, 1);
    EXPECT_EQ(e->FirLength, 1378);
    // The window spans the frame (b = 22049): it closes at its last sample.
    EXPECT_NEAR(e->WindowTable[0], 0.0L, 1e-18L);
    EXPECT_NEAR(e->WindowTable[22049], 0.0L, 1e-15L);
    EXPECT_NEAR(e->WindowTable[11024], 1.0L, 1e-8L);  // the peak lies at 11024.5
    EXPECT_EQ(e->WindowTable[22050], 1.0L);            // past the frame: untouched
}

TEST(FftConstruction, RejectsSizesItCannotTransform)
{
    EXPECT_THROW(MakeEngine(1000, 1000), std::invalid_argument);
    EXPECT_THROW(MakeEngine(0, 1), std::invalid_argument);
    EXPECT_THROW(MakeEngine(1024, 2048), std::invalid_argument);
}

TEST(FftWindows, CorrectionsAndShapes)
{
    struct Case {
        int type;
        long double correctionDb;
        long double meanWeightDb;  // -20 log10 of the window's mean weight
    };
    const Case cases[] = {{0, 0.0L, 0.0L},     {1, 6.02L, 6.02L},   {2, 7.53L, 7.54L}, {3, 8.52L, 8.52L},
                          {4, 6.02L, 6.02L},   {5, 5.36L, 5.35L},   {6, 11.03L, 11.02L}, {7, 7.4L, 7.40L}};
    auto e = MakeEngine(4096, 4096);
    SetSpectrumShownInDb(false);
    for (const Case& c : cases) {
        e->BuildWindow(c.type);
        EXPECT_EQ(e->WindowType, c.type);
        EXPECT_EQ(e->WindowCorrectionDb, c.correctionDb) << c.type;
        EXPECT_NEAR(e->WindowLinearCorrection, std::pow(10.0L, c.correctionDb / 20.0L), 1e-15L) << c.type;
        EXPECT_EQ(e->WindowGain, e->WindowLinearCorrection) << c.type;
        if (c.type == 0)
            continue;
        long double sum = 0;
        for (int i = 0; i < 4096; ++i)
            sum += e->WindowTable[i];
        EXPECT_NEAR(-20.0L * std::log10(sum / 4096), c.meanWeightDb, 0.01L) << c.type;
    }
    // Hanning and Bartlett rise from 0 to 1 and back.
    e->BuildWindow(4);
    EXPECT_EQ(e->WindowTable[0], 0.0L);
    EXPECT_NEAR(e->WindowTable[2047], 2.0L - 2047 * 2.0L / 4095, 1e-18L);  // middle: the falling formula
    EXPECT_NEAR(e->WindowTable[4095], 0.0L, 1e-18L);

    // With the spectrum in dB the magnitudes take no linear correction.
    SetSpectrumShownInDb(true);
    for (int t = 0; t < 8; ++t) {
        e->BuildWindow(t);
        EXPECT_EQ(e->WindowGain, 1.0L) << t;
    }
    SetSpectrumShownInDb(false);
    e->BuildWindow(1);
    EXPECT_NEAR(e->WindowGain, 1.99986L, 1e-5L);  // 10^(6.02/20)
}

TEST(FftWindows, UnknownTypesFallBackToNoneAndLeaveTheTable)
{
    auto e = MakeEngine(1024, 1024, 1);
    const long double before = e->WindowTable[100];
    for (int bad : {8, 9, -1, 1 << 30}) {
        e->BuildWindow(bad);
        EXPECT_EQ(e->WindowType, 0) << bad;
        EXPECT_EQ(e->WindowCorrectionDb, 0.0L) << bad;
        EXPECT_EQ(e->WindowLinearCorrection, 1.0L) << bad;
        EXPECT_EQ(e->WindowTable[100], before) << bad;
    }
}

TEST(FftScales, AmplitudeAndCrossScale)
{
    auto e = MakeEngine(4096, 4096);
    EXPECT_EQ(e->AmplitudeScale, 1.0L / 1024);
    EXPECT_EQ(e->CrossScale, 1.0L / 4096);
    e->ScaleByFftSize = false;
    EXPECT_EQ(e->ComputeAmplitudeScale(4096), 1.0L);
    EXPECT_EQ(e->CrossScale, 1.0L);

    // The reduced engine scales magnitudes but never the cross product.
    Fft reduced(4096, 44100, 0, nullptr);
    EXPECT_EQ(reduced.AmplitudeScale, 1.0L / 1024);
    EXPECT_EQ(reduced.CrossScale, 1.0L);
    EXPECT_EQ(reduced.FrameLength, 4096);
    EXPECT_EQ(reduced.FirLength, 256);
    EXPECT_EQ(reduced.Averages, 1);
    EXPECT_FALSE(reduced.CompensationEnabled);
}

TEST(FftScales, FullScaleOfZeroDividesByNothing)
{
    auto e = MakeEngine(256, 256);
    e->SetFullScale(0.0L, 0.0L);
    EXPECT_EQ(e->FullScale, 1.0L);
    EXPECT_EQ(e->InverseFullScale, 1.0L);
    EXPECT_EQ(e->ReferenceDb, 0.0L);
    e->SetFullScale(65535.0L, 3.0L);
    EXPECT_EQ(e->ReferenceDb, 20.0L * std::log10(65535.0L) - 3.0L);
    EXPECT_EQ(e->InverseFullScale, 1.0L / 65535.0L);
}

TEST(FftCompensation, RecordIsCopiedWithItsArraysBorrowed)
{
    extended freqs[5] = {0, 10, 100, 1000, 10000};
    extended levels[5] = {0, 0, 0, 0, 0};
    TCompensation record;
    record.FileName = "mic.cmp";
    record.Frequencies = freqs;
    record.Levels = levels;
    record.PointCount = 4;
    record.Enabled = true;
    record.Weighting = 1;
    {
        Fft e(1024, 44100, 1024, 0, 1, 0, 0.0f, 0.0f, &record);
        EXPECT_EQ(e.Compensation.FileName, "mic.cmp");
        EXPECT_EQ(e.Compensation.Frequencies, freqs);
        EXPECT_EQ(e.Compensation.Weighting, 1);
        EXPECT_TRUE(e.CompensationEnabled);
        record.FileName = "other.cmp";
        EXPECT_EQ(e.Compensation.FileName, "mic.cmp");
    }
    EXPECT_EQ(freqs[4], 10000);  // the borrowed arrays outlive the engine
}

TEST(FftAverages, RebuildAndFallBack)
{
    auto e = MakeEngine(1024, 1024, 0, 8);
    EXPECT_EQ(e->Averages, 8);
    EXPECT_EQ(e->InverseAverages, 0.125L);

    EXPECT_EQ(e->AllocAverages(0), -1);
    EXPECT_EQ(e->Averages, 1);
    EXPECT_EQ(e->InverseAverages, 1.0L);
    EXPECT_EQ(e->AllocAverages(-5), -1);
    EXPECT_EQ(e->Averages, 1);

    {
        // A ring the memory budget refuses ends as a one-spectrum ring.
        BudgetGuard budget(200 * 1024);
        EXPECT_EQ(e->AllocAverages(1 << 28), -1);
        EXPECT_EQ(e->Averages, 1);
        EXPECT_EQ(e->InverseAverages, 1.0L);
    }

    EXPECT_EQ(e->AllocAverages(4), 0);
    EXPECT_EQ(e->Averages, 4);
    EXPECT_EQ(e->RingIndex, 0);
    EXPECT_FALSE(e->RingFull);
    for (int k = 0; k <= 512; ++k)
        EXPECT_EQ(e->AverageSum[k], 0.0L);
}

TEST(FftAverages, RefusedRingFallsBackWithoutAllocating)
{
    // At N = 65536 a ring row takes 128 KiB; a budget of 64 KiB refuses
    // every row (after the row table has been granted), so the one-average
    // ring has to come from what the engine already holds.
    auto e = MakeEngine(65536, 65536, 0, 8);
    const std::size_t ring = 8 * (32769 * sizeof(Fft::AverageCell) + sizeof(Fft::AverageCell*));
    const std::size_t withRing = e->AllocatedBytes();
    {
        BudgetGuard budget(64 * 1024);
        EXPECT_EQ(e->AllocAverages(200), -1);
        EXPECT_EQ(e->Averages, 1);
        EXPECT_EQ(e->InverseAverages, 1.0L);
        EXPECT_EQ(e->AverageRows, nullptr);
        ASSERT_NE(e->AverageSum, nullptr);
        EXPECT_EQ(e->AllocatedBytes(), withRing - ring);  // the partial ring went too

        // The engine goes on averaging one spectrum, still within the budget.
        for (int i = 0; i < 65536; ++i)
            e->PutSample(i, 1000.0L);
        e->Transform(false, false);
        EXPECT_NEAR(e->AveragedMagnitude(0), 1000.0L, 1e-9L);
        EXPECT_EQ(e->AllocAverages(1), 0);  // needs nothing new
        EXPECT_EQ(e->AveragedMagnitude(0), 0.0L);
    }
    EXPECT_EQ(e->AllocAverages(8), 0);
    EXPECT_EQ(e->Averages, 8);
    EXPECT_EQ(e->AllocatedBytes(), withRing);
}

TEST(FftAverages, RebuildTakesAndReleasesTheLock)
{
    CreateLockBor();
    ASSERT_NE(LockBor, nullptr);
    auto e = MakeEngine(256, 256);
    EXPECT_EQ(e->AllocAverages(10), 0);
    EXPECT_TRUE(LockBor->TryEnter());
    LockBor->Leave();
    EXPECT_EQ(e->AllocAverages(0), -1);  // the failure path releases it too
    EXPECT_TRUE(LockBor->TryEnter());
    LockBor->Leave();
    FreeLockBor();
    EXPECT_EQ(LockBor, nullptr);
}

TEST(FftMemory, LargeEngineWithLongAverageStaysUnder64MiB)
{
    auto e = MakeEngine(65536, 65536, 1, 200);
    EXPECT_EQ(e->Averages, 200);
    const std::size_t bytes = e->AllocatedBytes();
    EXPECT_LT(bytes, std::size_t(64) << 20);
    // The count is real: it holds at least the ring and the spectrum.
    EXPECT_GT(bytes, 200u * 32769u * sizeof(Fft::AverageCell) + 65536u * sizeof(ComplexBin));
    e->AllocAverages(1);
    EXPECT_LT(e->AllocatedBytes(), bytes - 199u * 32769u * sizeof(Fft::AverageCell) + 1);
}

TEST(FftMemory, RefusedConstructionThrowsAndLeaksNothing)
{
    BudgetGuard budget(64 * 1024);
    EXPECT_THROW(MakeEngine(65536, 65536), std::bad_alloc);
}

TEST(FftLoaders, PutSamplesAndZeroPadding)
{
    auto e = MakeEngine(32768, 22050, 1);
    for (int i = 0; i < 32768; ++i)
        e->Spectrum[i] = {7.0L, 7.0L};
    e->PutSample(3, 123.0L);
    EXPECT_EQ(e->Spectrum[e->BitReverse[3]].re, 123.0L);
    EXPECT_EQ(e->Spectrum[e->BitReverse[3]].im, 0.0L);
    e->PutWindowedSample(1000.0L, 5000);
    EXPECT_EQ(e->Spectrum[e->BitReverse[5000]].re, 1000.0L * e->WindowTable[5000]);
    e->BuildWindow(0);
    e->PutWindowedSample(1000.0L, 5000);
    EXPECT_EQ(e->Spectrum[e->BitReverse[5000]].re, 1000.0L);

    e->ZeroPad(22050);
    for (int i = 0; i < 22050; ++i) {
        if (i != 3 && i != 5000) {
            ASSERT_EQ(e->Spectrum[e->BitReverse[i]].re, 7.0L) << i;
        }
    }
    for (int i = 22050; i < 32768; ++i) {
        ASSERT_EQ(e->Spectrum[e->BitReverse[i]].re, 0.0L) << i;
        ASSERT_EQ(e->Spectrum[e->BitReverse[i]].im, 0.0L) << i;
    }
}

namespace {
// Records each box and answers OK.
class RecordingResponder : public DialogResponder {
public:
    DialogAnswer Respond(const DialogRequest& request) override
    {
        requests.push_back(request);
        return DialogAnswer{};
    }
    std::vector<DialogRequest> requests;
};
}  // namespace

TEST(FftAverages, MemoryFailureBoxIsASystemModalError)
{
    auto responder = std::make_shared<RecordingResponder>();
    auto previous = SetDialogResponder(responder);
    ShowAveragesMemoryError();
    SetDialogResponder(previous);
    ASSERT_EQ(responder->requests.size(), 1u);
    EXPECT_EQ(responder->requests[0].text, "Internal error #mem_av");
    EXPECT_EQ(responder->requests[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(responder->requests[0].type & MB_MODEMASK, MB_SYSTEMMODAL);
}

// The ring keeps single-precision magnitudes: a long average at the largest
// size takes half the memory of doubles, and the running sum still never
// drifts, since it takes away exactly the value it once added.
TEST(FftMemory, TheAverageRingHoldsFloatsAndItsSumDoesNotDrift)
{
    static_assert(sizeof(Fft::AverageCell) == 4);
    auto e = MakeEngine(1024, 1024, 0, 3);
    // Spectra of a constant of changing level: after the ring has turned
    // over many times, the sum is exactly the sum of the three stored rows.
    for (int block = 0; block < 50; ++block) {
        const long double level = 1000.0L + 37.1234567L * block;
        for (int i = 0; i < 1024; ++i)
            e->PutSample(i, level);
        e->Transform(false, false);
    }
    for (int k = 0; k <= 512; ++k) {
        const long double rows = static_cast<long double>(e->AverageRows[0][k]) + e->AverageRows[1][k] +
                                 e->AverageRows[2][k];
        EXPECT_EQ(e->AverageSum[k], rows) << k;
    }
    // The average of the last three levels, to single precision.
    const long double expected = 1000.0L + 37.1234567L * 48;
    EXPECT_NEAR(e->AveragedMagnitude(0), expected, expected * 1e-7L);
}
