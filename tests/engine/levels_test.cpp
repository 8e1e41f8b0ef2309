// Readers of the averaged spectrum (bin and band levels, band sums, extreme
// bins and bands, THD, THD+N, calibration residuals) and the frequency
// helpers and THD calibration store of the main window.
#include "engine/Fft.h"
#include "engine/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "vcl/SysUtils.h"
#include "win/MemoryBudget.h"

namespace {

// An engine with one average whose averaged spectrum the test writes
// directly: a(k) is AverageSum[k].
class Spectrum : public ::testing::Test {
protected:
    void Make(int n, int sampleRate)
    {
        engine = std::make_unique<Fft>(n, sampleRate, n, 0, 1, 0, 0.0f, 0.0f, nullptr);
        engine->SetFullScale(1000.0L, 0.0L);
        std::fill(engine->AverageSum, engine->AverageSum + engine->HalfSize + 1, 0.0L);
    }
    void Set(int bin, extended value) { engine->AverageSum[bin] = value; }

    // A fundamental of 2000 at bin b, its 2nd harmonic at 1 % and its 3rd at
    // 0.5 %: THD-F 1.1180 %, THD-R slightly less, power ratio 0.0125 %.
    void DistortedSine(int b)
    {
        Set(b, 2000.0L);
        Set(2 * b, 20.0L);
        Set(3 * b, 10.0L);
    }

    std::unique_ptr<Fft> engine;
};

}  // namespace

// --- bin levels ----------------------------------------------------------------

TEST_F(Spectrum, LevelDbOfBins)
{
    Make(1024, 1024);
    Set(10, 1000.0L);  // exactly full scale
    Set(11, 500.0L);
    Set(12, -3.0L);
    Set(512, 1.0L);    // N/2, the last stored bin
    struct Case {
        int bin;
        extended db;
    };
    const Case cases[] = {{10, 0.0L},
                          {11, -6.0206L},
                          {13, -9999.0L},  // holds 0
                          {12, -9999.0L},  // not above 0
                          {512, -60.0L},
                          {513, -999.0L},  // beyond the stored bins
                          {1024, -999.0L},
                          {-1, -999.0L}};
    for (const Case& c : cases)
        EXPECT_NEAR(engine->LevelDb(c.bin), c.db, 0.0001L) << c.bin;

    // The window's correction is added; the dB offset of the reference too.
    engine->BuildWindow(1);
    EXPECT_NEAR(engine->LevelDb(10), 6.02L, 1e-12L);
    engine->BuildWindow(0);
    engine->SetFullScale(1000.0L, 3.0L);
    EXPECT_NEAR(engine->LevelDb(10), 3.0L, 1e-12L);
}

TEST(SpectrumLevels, SineThroughTheTransformReadsZeroDbAtFullScale)
{
    // A sine on bin 32 whose peak-to-peak amplitude is the full scale, and
    // its 2nd and 3rd harmonics at 1 % and 0.5 %.
    const int n = 4096;
    Fft e(n, 44100, n, 0, 1, 0, 0.0f, 0.0f, nullptr);
    e.SetFullScale(2000.0L, 0.0L);
    for (int i = 0; i < n; ++i) {
        const extended x = ConstantsTable::TwoPi * i / n;
        e.PutSample(i, 1000.0L * std::sin(32 * x) + 10.0L * std::sin(64 * x) + 5.0L * std::sin(96 * x));
    }
    e.Transform(false, false);

    EXPECT_NEAR(e.LevelDb(32), 0.0L, 1e-9L);
    EXPECT_NEAR(e.LevelDb(64), -40.0L, 1e-9L);
    EXPECT_EQ(e.FindPeakBin(1, e.HalfSize), 32);
    EXPECT_EQ(e.ComputeThd(0, false, nullptr, 0, false), "THD 1.1180% (344.53Hz)");
    EXPECT_EQ(e.ComputeThdN(0, false), "THD+n 1.1180% (344.53Hz)");
}

// --- bands -----------------------------------------------------------------------

TEST_F(Spectrum, BandLevelsSumTheBinsInsideTheEdges)
{
    // 65536 points at 44100 Hz: 5000 .. 10000 Hz holds bins 7431 .. 14860.
    Make(65536, 44100);
    Set(7430, 1e6L);
    Set(14861, 1e6L);
    Set(7431, 3000.0L);
    Set(14860, 4000.0L);
    const extended lo[] = {5000.0L, 15000.0L, 30000.0L, 100.0L};
    const extended hi[] = {10000.0L, 20000.0L, 40000.0L, 200.0L};
    EXPECT_NEAR(engine->BandLevelDb(0, lo, hi), 20.0L * std::log10(5.0L), 1e-12L);

    // Bands above a quarter of the rate are read up to N/2 (bin 25000 is
    // 16823 Hz); bands beyond N/2 and empty bands read -999.
    Set(25000, 100.0L);
    EXPECT_NEAR(engine->BandLevelDb(1, lo, hi), -20.0L, 1e-12L);
    Set(engine->HalfSize, 1e6L);
    EXPECT_EQ(engine->BandLevelDb(2, lo, hi), -999.0L);
    EXPECT_EQ(engine->BandLevelDb(3, lo, hi), -999.0L);

    // Band levels take neither the window correction nor the dB offset.
    engine->BuildWindow(1);
    engine->SetFullScale(1000.0L, 6.0L);
    EXPECT_NEAR(engine->BandLevelDb(0, lo, hi), 20.0L * std::log10(5.0L), 1e-12L);
}

TEST_F(Spectrum, QuietestAndLoudestBandsCountFromTheFirstBand)
{
    Make(1024, 1024);  // 1 Hz bins
    const extended lo[] = {10, 100, 200, 300, 400};
    const extended hi[] = {20, 110, 210, 310, 410};
    Set(15, 2000.0L);   // band 0: +6 dB, never the quietest
    Set(105, 100.0L);   // band 1: -20 dB
    Set(205, 10.0L);    // band 2: -40 dB
    Set(305, 316.0L);   // band 3: about -10 dB
    // band 4 is empty and reads -999, the lowest level of all.
    EXPECT_EQ(engine->QuietestBand(lo, hi, 3, 1), 1);   // band 2
    EXPECT_EQ(engine->QuietestBand(lo, hi, 4, 1), 3);   // band 4
    EXPECT_EQ(engine->QuietestBand(lo, hi, 2, 0), 1);   // band 1: band 0 is above 0 dB
    EXPECT_EQ(engine->LoudestBand(lo, hi, 3, 1), 2);    // band 3
    EXPECT_EQ(engine->LoudestBand(lo, hi, 5, 0), 0);    // band 0
}

TEST_F(Spectrum, BandSums)
{
    Make(1024, 1024);
    for (int k = 0; k <= 512; ++k)
        Set(k, 1.0L);
    Set(1, 500.0L);  // inside the first band of MaxBandSum, which is skipped
    Set(40, 10.0L);

    EXPECT_EQ(engine->BandSum(38, 4), 13.0L);
    EXPECT_NEAR(engine->BandSumDb(38, 4), 20.0L * std::log10(13.0L / 1000.0L), 1e-12L);
    // Sums stop at N/2; a start beyond it reads -999.
    EXPECT_EQ(engine->BandSum(510, 100), 3.0L);
    EXPECT_EQ(engine->BandSumDb(513, 4), -999.0L);
    Set(100, 0.0L);
    EXPECT_EQ(engine->BandSumDb(100, 1), -999.0L);
    EXPECT_EQ(engine->MaxBandSum(8), 17.0L);   // bins 40 .. 47
    EXPECT_EQ(engine->MaxBandSum(0), 0.0L);    // no band: no endless loop

    // The linear sums carry the window's linear correction; the dB sum adds
    // its dB correction instead.
    SetSpectrumShownInDb(false);
    engine->BuildWindow(1);
    EXPECT_NEAR(engine->BandSum(38, 4), 13.0L * engine->WindowLinearCorrection, 1e-15L);
    EXPECT_NEAR(engine->BandSumDb(38, 4), 20.0L * std::log10(13.0L / 1000.0L) + 6.02L, 1e-12L);
}

TEST_F(Spectrum, SmallestAndLargestBins)
{
    Make(1024, 1024);
    // A loud spectrum (far above any fixed starting guess) with one dip.
    for (int k = 0; k <= 512; ++k)
        Set(k, 1e9L);
    Set(300, 5e8L);
    Set(512, 1.0L);  // N/2 is beyond every search
    EXPECT_EQ(engine->MinBin(0, 1000), 300);
    EXPECT_EQ(engine->MinBin(301, 400), 301);  // ties keep the first
    EXPECT_EQ(engine->MinBin(5, 5), 5);

    Make(1024, 1024);
    EXPECT_EQ(engine->FindPeakBin(7, 512), 7);  // all zero: the start
    Set(20, 3.0L);
    Set(21, 3.0L);
    Set(512, 9.0L);
    EXPECT_EQ(engine->FindPeakBin(1, engine->HalfSize), 20);
    EXPECT_EQ(engine->FindPeakBin(1, 5000), 20);
}

// --- harmonic distortion -----------------------------------------------------------

TEST_F(Spectrum, ThdTypes)
{
    struct Case {
        int type;
        const char* text;
    };
    const Case cases[] = {{0, "THD 1.1180%"}, {1, "THD 1.1180%"}, {2, "THD 0.0125%"}, {7, "THD 1.1180%"}};
    for (const Case& c : cases) {
        Make(1024, 1024);
        DistortedSine(50);
        EXPECT_EQ(engine->ComputeThd(50, true, nullptr, c.type, false), c.text) << c.type;
        EXPECT_EQ(engine->LastThdBin, 50);
        EXPECT_EQ(engine->ThdCount, 1);
    }
    // THD-R is the slightly smaller amplitude ratio to the whole signal.
    Make(1024, 1024);
    DistortedSine(50);
    engine->ComputeThd(50, true, nullptr, 0, false);
    const extended thdF = engine->LastThd;
    engine->ComputeThd(50, true, nullptr, 1, false);
    EXPECT_NEAR(thdF, 100.0L * std::sqrt(1.25e-4L), 1e-15L);
    EXPECT_NEAR(engine->LastThd, 100.0L * std::sqrt(1.25e-4L / (1.0L + 1.25e-4L)), 1e-15L);
    EXPECT_LT(engine->LastThd, thdF);
}

TEST_F(Spectrum, ThdFindsTheFundamentalAndKeepsARunningMean)
{
    Make(1024, 2048);  // 2 Hz bins
    DistortedSine(40);
    EXPECT_EQ(engine->ComputeThd(0, false, nullptr, 0, true), "THD 1.1180% (80.00Hz)");
    Set(80, 60.0L);  // 3 % and 0.5 %: 3.0414 %
    EXPECT_EQ(engine->ComputeThd(0, false, nullptr, 0, true), "THD 2.0797% (80.00Hz)");
    EXPECT_EQ(engine->ThdCount, 2);
    EXPECT_NEAR(engine->ThdSum, 100.0L * (std::sqrt(1.25e-4L) + std::sqrt(9.25e-4L)), 1e-12L);
    EXPECT_NEAR(engine->LastThd, engine->ThdSum / 2, 1e-15L);
}

TEST_F(Spectrum, ThdErrorsStoreNothing)
{
    Make(1024, 1024);
    engine->LastThd = 7.0L;
    Set(50, 0.1L);  // a fundamental of 0.1 or less
    Set(100, 0.01L);
    EXPECT_EQ(engine->ComputeThd(50, true, nullptr, 0, false), "THD error (03)");
    Set(50, 2000.0L);
    Set(100, INFINITY);
    EXPECT_EQ(engine->ComputeThd(50, true, nullptr, 0, false), "THD error (01)");
    EXPECT_EQ(engine->LastThd, 7.0L);
    EXPECT_EQ(engine->ThdCount, 0);

    Make(1024, 1024);
    engine->LastThdN = 7.0L;
    EXPECT_EQ(engine->ComputeThdN(50, true), "THD+N error (03)");
    Set(200, INFINITY);
    EXPECT_EQ(engine->ComputeThdN(50, true), "THD+N error (01)");
    EXPECT_EQ(engine->LastThdN, 7.0L);
}

TEST_F(Spectrum, FundamentalBinIsAtLeastOne)
{
    // Bin 0 has no harmonic series: it is read as bin 1, and the harmonic
    // loops end.
    Make(1024, 1024);
    DistortedSine(1);
    EXPECT_EQ(engine->ComputeThd(0, true, nullptr, 0, false), "THD 1.1180%");
    EXPECT_EQ(engine->LastThdBin, 1);
    EXPECT_EQ(engine->ComputeThd(-5, true, nullptr, 0, false), "THD 1.1180%");
    // Bins 1 .. 3 are the fundamental's neighbours here: no noise is left.
    EXPECT_EQ(engine->ComputeThdN(0, true), "THD+n 0.0000%");
    EXPECT_EQ(engine->LastThdNBin, 1);
    // On an empty spectrum the peak search gives bin 1 as well.
    Make(1024, 1024);
    EXPECT_EQ(engine->ThdFundamentalBin(0, false), 1);
}

TEST_F(Spectrum, CalibrationResidualsAreTakenFromTheHarmonics)
{
    Make(1024, 1024);
    DistortedSine(100);
    Set(150, 77.0L);  // not a harmonic
    std::vector<extended> residuals(static_cast<std::size_t>(engine->HalfSize) + 1, -1.0L);
    engine->StoreThdResiduals(100, true, residuals.data());
    EXPECT_EQ(residuals[200], 20.0L);
    EXPECT_EQ(residuals[300], 10.0L);
    EXPECT_EQ(residuals[400], 0.0L);
    EXPECT_EQ(residuals[500], 0.0L);
    EXPECT_EQ(residuals[512], -1.0L);  // no harmonic of bin 100: untouched
    EXPECT_EQ(residuals[150], -1.0L);
    EXPECT_EQ(residuals[100], -1.0L);

    // Residuals equal to the harmonics leave no distortion.
    EXPECT_EQ(engine->ComputeThd(100, true, residuals.data(), 0, false), "THD 0.0000%");
    // Half of each harmonic came from the chain: half the distortion.
    for (int h : {200, 300})
        residuals[static_cast<std::size_t>(h)] /= 2;
    EXPECT_EQ(engine->ComputeThd(100, true, residuals.data(), 0, false), "THD 0.5590%");
}

TEST_F(Spectrum, ThdPlusNoiseCountsEverythingButTheFundamentalAndItsNeighbours)
{
    Make(1024, 1024);
    DistortedSine(50);
    EXPECT_EQ(engine->ComputeThdN(50, true), "THD+n 1.1180%");
    EXPECT_EQ(engine->LastThdNBin, 50);
    EXPECT_NEAR(engine->LastThdN, 100.0L * std::sqrt(1.25e-4L / (1.0L + 1.25e-4L)), 1e-15L);
    // Leakage of the fundamental into the two bins on each side is not
    // noise: it is the fundamental's own power (2000² + 4 × 300²).
    for (int k : {48, 49, 51, 52})
        Set(k, 300.0L);
    EXPECT_EQ(engine->ComputeThdN(50, true), "THD+n 1.0708%");
    EXPECT_NEAR(engine->LastThdN, 100.0L * std::sqrt(500.0L / (4.36e6L + 500.0L)), 1e-13L);

    // A 1 % floor spread over the other bins: the amplitude ratio stays
    // comparable with THD-R of the same signal (about 1 %, not 0.01 %).
    Make(1024, 1024);
    Set(50, 2000.0L);
    const int others = 512 - 5;  // bins 1 .. 512 but 48 .. 52
    const extended floorLevel = 20.0L / std::sqrt(static_cast<extended>(others));
    for (int k = 1; k <= 512; ++k)
        if (k < 48 || k > 52)
            Set(k, floorLevel);
    const String text = engine->ComputeThdN(0, false);
    EXPECT_NEAR(engine->LastThdN, 100.0L * std::sqrt(400.0L / (4e6L + 400.0L)), 1e-12L);
    EXPECT_EQ(text.substr(text.size() - 9), "(50.00Hz)");
}

TEST(ThdPlusNoise, WindowedToneKeepsItsPowerInTheFundamental)
{
    // A tone on bin 100 with a third harmonic at 1 %, through the transform.
    // Without a window the tone sits in one bin; a Hanning window spreads it
    // over three, and so the harmonic: the ratio of the powers stays 1 %.
    // Values of the same sums over a double-precision transform (numpy):
    // 0.999950 with no window and with the periodic Hanning window the engine
    // builds; the fundamental's bin alone would read 1.2247 with the window.
    struct Case {
        int window;
        extended expected;
    };
    const Case cases[] = {{0, 0.9999500037L}, {1, 0.9999500037L}};
    for (const Case& c : cases) {
        const int n = 4096;
        Fft e(n, 40960, n, 0, 1, 0, 0.0f, 0.0f, nullptr);
        e.SetFullScale(32767.0L, 0.0L);
        e.BuildWindow(c.window);
        for (int i = 0; i < n; ++i) {
            const extended x = ConstantsTable::TwoPi * i / n;
            e.PutSample(i, 16000.0L * std::sin(100 * x) + 160.0L * std::sin(300 * x));
        }
        e.Transform(false, false);
        EXPECT_EQ(e.ComputeThdN(100, true), "THD+n 1.0000%") << c.window;
        EXPECT_NEAR(e.LastThdN, c.expected, 2e-6L) << c.window;
    }
}

// --- frequency helpers and the calibration store --------------------------------------

TEST(FrequencyHelpers, PowersBinsAndLists)
{
    struct Case {
        int n;
        extended power;
    };
    const Case cases[] = {{4096, 4096}, {22050, 32768}, {1000, 1024}, {1, 1}, {2, 2}, {3, 4}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.n), c.power) << c.n;

    EXPECT_NEAR(BinFrequency(92, 44100, 4096), 990.52734375L, 1e-15L);
    EXPECT_EQ(BinFrequency(5, 44100, 0), 0.0L);
    EXPECT_NEAR(BinWidth(44100, 4096), 10.7666015625L, 1e-15L);
    EXPECT_EQ(BinWidth(44100, 0), 1.0L);

    const std::vector<String> texts = BinFrequencyTexts(44100, 4096);
    ASSERT_EQ(texts.size(), 2048u);
    EXPECT_EQ(texts[0], "10.77");
    EXPECT_EQ(texts[91], "990.53");
    EXPECT_EQ(texts.back(), "22050.00");

    TStrings list;
    list.Add("old");
    FillFrequencyList(list, texts, "DC");
    ASSERT_EQ(list.Count(), 2049);
    EXPECT_EQ(list[0], "DC");
    EXPECT_EQ(list[1], "10.77");
    FillFrequencyList(list, BinFrequencyTexts(1000, 8));
    EXPECT_EQ(list.Text(), "125.00\n250.00\n375.00\n500.00\n");

    // The texts follow the display's decimal separator.
    SetDecimalSeparator(',');
    EXPECT_EQ(BinFrequencyTexts(1000, 4)[0], "250,00");
    SetDecimalSeparator('.');
}

TEST(ThdStore, InitialItemIsClampedIntoTheList)
{
    EXPECT_EQ(InitialThdItem(4096, 44100, 2048), 91);  // bin 92, 990.53 Hz
    EXPECT_EQ(InitialThdItem(32, 192000, 16), 0);      // below 1000 Hz: the first item
    EXPECT_EQ(InitialThdItem(4096, 1000, 2048), 2047); // 1000 Hz beyond the list
    EXPECT_EQ(InitialThdItem(4096, 44100, 0), 0);
}

TEST(ThdStore, RowsHoldEveryBinUpToHalfTheTransform)
{
    ThdCalibrationStore store;
    store.Allocate(4096);
    EXPECT_EQ(store.BinCount, 2048);
    EXPECT_EQ(store.CalibrationSlots, 50);
    store.SelectItem(InitialThdItem(4096, 44100, 2048));
    EXPECT_EQ(store.CurrentBin, 92);
    EXPECT_EQ(store.SlotOfBin[92], 1);
    EXPECT_EQ(store.SlotOfBin[91], 0);
    EXPECT_EQ(store.BinFlags[2048], 0);

    // The harmonics of a THD reach bin N/2: the residual rows hold it.
    Fft e(4096, 44100, 4096, 0, 1, 0, 0.0f, 0.0f, nullptr);
    std::fill(e.AverageSum, e.AverageSum + e.HalfSize + 1, 1.0L);
    extended* row = store.CurrentRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, store.ResidualsA[1]);
    e.StoreThdResiduals(1024, true, row);
    EXPECT_EQ(row[2048], 1.0L);
    EXPECT_EQ(store.Row(1, 49)[2048], 0.0L);
    EXPECT_EQ(store.Row(1, 50), nullptr);
    EXPECT_EQ(store.Row(0, -1), nullptr);

    // Item 0 is bin 1; a choice past the list is kept on it.
    store.SelectItem(-1);
    EXPECT_EQ(store.CurrentBin, 1);
    store.SelectItem(5000);
    EXPECT_EQ(store.CurrentBin, 2048);

    store.Free();
    store.Free();
    EXPECT_EQ(store.ResidualsA, nullptr);
    EXPECT_EQ(store.CurrentRow(0), nullptr);
}

TEST(ThdStore, RefusedRowsShrinkTheSlotCount)
{
    // Room for the row tables but not for one row of 2049 values: the slot
    // count is the number of rows obtained, and no row is handed out.
    memory_budget::SetLimit(4096);
    ThdCalibrationStore store;
    store.Allocate(4096);
    memory_budget::SetLimit(0);
    EXPECT_EQ(store.CalibrationSlots, 0);
    store.SelectItem(91);
    EXPECT_EQ(store.SlotOfBin[92], 1);
    EXPECT_EQ(store.CurrentRow(0), nullptr);
    EXPECT_EQ(store.CurrentRow(1), nullptr);
}
