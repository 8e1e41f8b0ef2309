// The simulated source's settings: the error terms' half-widths, the [MCM]
// section of the configuration file, and the whole-record hand-over between
// the GUI thread and the capture thread.
#include "engine/MonteCarlo.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/Global_var.h"
#include "vcl/IniFiles.h"

namespace {

// Gives each test a fresh folder, so that no settings from another test can be read. The file
// itself is not created here; a test that only loads therefore starts without one.
class TempIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the six X characters, so the pattern has to
        // be a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/korvelle-mcm-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/settings.ini";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string folder_, path_;
};

// Sets a bit depth for one test and goes back to 16 bits afterwards.
struct ScopedBitDepth {
    explicit ScopedBitDepth(int bits) { SetSampleFormatBits(bits); }
    // The depth is a process-wide setting that the half-widths depend on. The destructor also
    // undoes a change made later in the test, and it runs when an ASSERT returns early. It goes to
    // 16, not to the depth found before.
    ~ScopedBitDepth() { SetSampleFormatBits(16); }
};

}  // namespace

// Quantization is taken as a plain number of units, and jitter, offset and gain as a percentage of
// the full range F. Noise, integral and differential are exponents of two. Jitter 1 at 16 bits
// gives 0.01 x 65535 = 655.35, divided by the root of 3 about 378.366; integral 3 gives 2^3 = 8,
// divided by the root of 12 about 2.309.
TEST(ErrorTerms, HalfWidthsFollowTheirFormulasAtTheCurrentDepth)
{
    ScopedBitDepth depth(16);  // full range F = 65535
    const extended s12 = std::sqrt(12.0L), s3 = std::sqrt(3.0L);
    struct Case {
        int term;
        extended value, halfWidth;
    };
    const Case cases[] = {
        {TermQuantization, 4, 4 / s12},              // about 1.1547
        {TermJitter, 1, 0.01L * 65535 / s3},         // about 378.366
        {TermOffset, 2, 0.02L * 65535 / s12},
        {TermGain, 0.5L, 0.005L * 65535 / s12},
        {TermNoise, 1, 1.02L},                       // 0.51 * 2^1
        {TermNoise, 0.5L, 0.51L * std::sqrt(2.0L)},  // a fraction of a bit
        {TermIntegral, 3, 8 / s12},
        {TermDifferential, 2, 4 / s12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("term " + std::to_string(c.term) + " value " + std::to_string(static_cast<double>(c.value)));
        // Compared as doubles. Near 378 neighbouring doubles lie about 5.7e-14 apart, so this
        // tolerance leaves room for rounding but not for a different formula.
        EXPECT_NEAR(static_cast<double>(ErrorTermHalfWidth(c.term, c.value)), static_cast<double>(c.halfWidth),
                    1e-12);
    }
    // Two results written out as numbers, so that a mistake made both in the table's expressions
    // and in the function would still show.
    EXPECT_NEAR(static_cast<double>(ErrorTermHalfWidth(TermQuantization, 4)), 1.1547, 1e-4);
    EXPECT_NEAR(static_cast<double>(ErrorTermHalfWidth(TermJitter, 1)), 378.366, 1e-3);

    // A value of 0 switches every term off, also the three whose formula is
    // a power of two (2^0 would still be one unit).
    for (int t = 0; t < MonteCarloTermCount; ++t)
        EXPECT_EQ(ErrorTermHalfWidth(t, 0), 0) << "term " << t;

    // The range terms follow the bit depth.
    SetSampleFormatBits(8);  // F = 255
    // At 8 bits one percent of the range is 2.55, and an offset of 100 percent is the whole 255.
    // The terms are computed afresh on each call, so the new depth counts at once.
    EXPECT_NEAR(static_cast<double>(ErrorTermHalfWidth(TermJitter, 1)), 2.55 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(static_cast<double>(ErrorTermHalfWidth(TermOffset, 100)), 255 / std::sqrt(12.0), 1e-12);
}

// A term lives in two places, its value and its entry in Terms. UpdateTerm writes both for one
// term; UpdateAllTerms rebuilds the entries from values already stored. The half-width belongs to
// the bit depth at the time of the update.
TEST(ErrorTerms, UpdateStoresTheValueAndItsCentredEntry)
{
    ScopedBitDepth depth(16);
    TMonteCarloSettings s;
    s.Terms[TermGain].Center = 5;  // a stale centre goes back to 0
    UpdateTerm(s, TermGain, 3);
    EXPECT_EQ(s.Gain, 3);
    EXPECT_EQ(s.Terms[TermGain].Center, 0);
    // Exact equality is right here, because both sides come from the same function with the same
    // input.
    EXPECT_EQ(s.Terms[TermGain].HalfWidth, ErrorTermHalfWidth(TermGain, 3));

    // Assigning the fields alone does not touch Terms; the entries follow only with the
    // UpdateAllTerms call.
    s.Quantization = 4;
    s.Noise = 1;
    UpdateAllTerms(s);
    EXPECT_EQ(s.Terms[TermQuantization].HalfWidth, ErrorTermHalfWidth(TermQuantization, 4));
    EXPECT_EQ(s.Terms[TermNoise].HalfWidth, ErrorTermHalfWidth(TermNoise, 1));
    // Jitter was never set, so its value of 0 must give a term that is switched off.
    EXPECT_EQ(s.Terms[TermJitter].HalfWidth, 0);
}

TEST_F(TempIni, AMissingSectionGivesTheDefaults)
{
    TMonteCarloSettings s;
    // Fills the record with values other than the defaults first. Otherwise a load that skipped
    // missing keys and left the record as it was could pass.
    s.LevelA = s.FreqB = s.Coverage = s.StdDevWhiteR = 123;
    s.WaveFormA = 6;
    s.OnMean = 0;
    s.Terms[TermOffset].HalfWidth = 9;
    // No file exists at this path yet, only the folder, so each key is missing.
    TIniFile ini(path_);
    LoadMonteCarloSettings(ini, s);
    EXPECT_EQ(s.LevelA, 50);
    EXPECT_EQ(s.LevelB, 50);
    EXPECT_EQ(s.FreqA, 1000);
    EXPECT_EQ(s.FreqB, 500);
    EXPECT_EQ(s.Phase, 0);
    EXPECT_EQ(s.WaveFormA, 0);
    EXPECT_EQ(s.WaveFormB, 0);
    for (int t = 0; t < MonteCarloTermCount; ++t) {
        EXPECT_EQ(s.Value(t), 0) << "term " << t;
        EXPECT_EQ(s.Terms[t].HalfWidth, 0) << "term " << t;
    }
    EXPECT_EQ(s.Coverage, 2);
    EXPECT_EQ(s.OnMean, 1);
    EXPECT_EQ(s.MeanWhite, 0);
    EXPECT_EQ(s.MeanWhiteR, 0);
    EXPECT_EQ(s.StdDevWhite, 5);
    EXPECT_EQ(s.StdDevWhiteR, 5);
}

TEST_F(TempIni, SaveThenLoadGivesTheSameRecordUnderItsKeys)
{
    ScopedBitDepth depth(16);
    TMonteCarloSettings saved;
    saved.LevelA = 16383.5L;
    saved.LevelB = 327.67L;
    saved.FreqA = 997.25L;
    saved.FreqB = 0;
    saved.Phase = -90;
    saved.WaveFormA = 1;
    saved.WaveFormB = 6;
    // The values all differ, so that two terms stored under each other's keys would be noticed.
    const extended values[MonteCarloTermCount] = {4, 1, 0.5L, 2, 1.5L, 3, 7};
    for (int t = 0; t < MonteCarloTermCount; ++t)
        saved.Value(t) = values[t];
    saved.Coverage = 3;
    saved.OnMean = 0;
    saved.MeanWhite = -12.5L;
    saved.MeanWhiteR = 8;
    saved.StdDevWhite = 655.36L;
    saved.StdDevWhiteR = 0.25L;
    {
        // The writing object is gone before the next one opens the path, so the load below has to
        // get its values from the file.
        TIniFile ini(path_);
        SaveMonteCarloSettings(ini, saved);
    }

    TIniFile ini(path_);
    const std::vector<String> expectedKeys = {"Level A",      "Level B",     "Freq A",       "Freq B",
                                              "Phase",        "WaveFormA",   "WaveFormB",    "Quantization",
                                              "Jitter",       "Offset",      "Gain",         "Noise",
                                              "Integral",     "Differential", "Coverage",    "OnMean",
                                              "MeanWhite",    "MeanWhiteR",  "StdDevWhite",  "StdDevWhiteR"};
    // Compares the whole list, so a missing, extra or reordered key fails. A setting added to the
    // file needs its key here too, at its place in the order.
    EXPECT_EQ(ini.ReadSection("MCM"), expectedKeys);
    EXPECT_EQ(ini.ReadString("MCM", "Level A", ""), "16383.5");
    // The switch is stored as a digit, not as a word.
    EXPECT_EQ(ini.ReadString("MCM", "OnMean", ""), "0");

    TMonteCarloSettings loaded;
    LoadMonteCarloSettings(ini, loaded);
    // Floats travel through a double: compare at double precision.
    auto same = [](extended a, extended b) { return static_cast<double>(a) == static_cast<double>(b); };
    EXPECT_TRUE(same(loaded.LevelA, saved.LevelA));
    // 327.67 has no exact binary form, so the extended original can differ from the loaded value
    // in digits a double does not keep. The other fractions set above, such as 16383.5, are mostly
    // exact.
    EXPECT_TRUE(same(loaded.LevelB, saved.LevelB));
    EXPECT_TRUE(same(loaded.FreqA, saved.FreqA));
    EXPECT_TRUE(same(loaded.FreqB, saved.FreqB));
    EXPECT_TRUE(same(loaded.Phase, saved.Phase));
    EXPECT_EQ(loaded.WaveFormA, 1);
    EXPECT_EQ(loaded.WaveFormB, 6);
    for (int t = 0; t < MonteCarloTermCount; ++t) {
        EXPECT_TRUE(same(loaded.Value(t), values[t])) << "term " << t;
        // The derived entries are not in the file; loading computes them.
        EXPECT_EQ(loaded.Terms[t].HalfWidth, ErrorTermHalfWidth(t, loaded.Value(t))) << "term " << t;
    }
    EXPECT_TRUE(same(loaded.Coverage, 3));
    EXPECT_EQ(loaded.OnMean, 0);
    EXPECT_TRUE(same(loaded.MeanWhite, saved.MeanWhite));
    EXPECT_TRUE(same(loaded.MeanWhiteR, saved.MeanWhiteR));
    EXPECT_TRUE(same(loaded.StdDevWhite, saved.StdDevWhite));
    EXPECT_TRUE(same(loaded.StdDevWhiteR, saved.StdDevWhiteR));
}

TEST(SettingsHandOver, TheReaderSeesTheNewestWholeRecordAndOnlyAfterPublish)
{
    // Kept as a copy, since the comparisons below need the old values after newer records have
    // been published.
    const TMonteCarloSettings before = AcquireMonteCarloSettings();
    MonteCarloSettings.FreqA = before.FreqA + 1;
    MonteCarloSettings.LevelB = 1234;
    // Not yet handed over: the reader keeps what it had.
    EXPECT_EQ(AcquireMonteCarloSettings().FreqA, before.FreqA);
    PublishMonteCarloSettings();
    MonteCarloSettings.FreqA = -1;  // a later edit, not handed over
    // The edit to -1 came after the publish and must not shine through: publishing hands over a
    // copy of the record. The second Acquire shows that reading does not use the record up.
    EXPECT_EQ(AcquireMonteCarloSettings().FreqA, before.FreqA + 1);
    EXPECT_EQ(AcquireMonteCarloSettings().LevelB, 1234);
    // Two publishes before the next read: the reader gets the second.
    MonteCarloSettings.FreqA = 10;
    PublishMonteCarloSettings();
    MonteCarloSettings.FreqA = 20;
    PublishMonteCarloSettings();
    EXPECT_EQ(AcquireMonteCarloSettings().FreqA, 20);
    // Both the edited record and the published one are process-wide, so both go back to the
    // defaults for whatever test runs next.
    MonteCarloSettings = TMonteCarloSettings{};
    PublishMonteCarloSettings();
}

TEST(SettingsHandOver, AConcurrentReaderNeverSeesAHalfWrittenRecord)
{
    // The writer publishes records whose every field holds the same number;
    // the reader, running at the same time, must always find one number
    // throughout.
    SnapshotExchange<TMonteCarloSettings> exchange;
    constexpr int kRecords = 20000;
    // A field is covered only if it is set here and compared in the lambda below. A new field of
    // the record has to be added to both.
    auto uniform = [](int k) {
        TMonteCarloSettings s;
        s.LevelA = s.LevelB = s.FreqA = s.FreqB = s.Phase = k;
        s.WaveFormA = s.WaveFormB = k;
        for (int t = 0; t < MonteCarloTermCount; ++t) {
            s.Value(t) = k;
            s.Terms[t] = {static_cast<extended>(k), static_cast<extended>(k)};
        }
        s.MeanWhite = s.StdDevWhite = s.MeanWhiteR = s.StdDevWhiteR = s.Coverage = k;
        return s;
    };
    auto consistent = [](const TMonteCarloSettings& s) {
        const extended k = s.LevelA;
        bool ok = s.LevelB == k && s.FreqA == k && s.FreqB == k && s.Phase == k && s.WaveFormA == k &&
                  s.WaveFormB == k && s.MeanWhite == k && s.StdDevWhite == k && s.MeanWhiteR == k &&
                  s.StdDevWhiteR == k && s.Coverage == k;
        for (int t = 0; t < MonteCarloTermCount; ++t)
            ok = ok && s.Value(t) == k && s.Terms[t].Center == k && s.Terms[t].HalfWidth == k;
        return ok;
    };
    // Published before the thread starts, so that the reader's first Acquire already finds a
    // record made by uniform, and its number 0 fits the starting value of last.
    exchange.Publish(uniform(0));

    // The thread uses the exchange and the lambda by reference, so it has to be joined before they
    // go out of scope.
    std::thread writer([&] {
        for (int k = 1; k <= kRecords; ++k)
            exchange.Publish(uniform(k));
    });
    // Problems are counted and not asserted inside the loop: an ASSERT would return while the
    // thread is still joinable, and destroying such a std::thread ends the whole program.
    int torn = 0, backwards = 0;
    extended last = 0;
    for (int n = 0; n < 4 * kRecords; ++n) {
        // Holds a reference into the exchange and not a copy. The record behind it must stay
        // unchanged until this reader's next Acquire, however often the writer publishes
        // meanwhile.
        const TMonteCarloSettings& s = exchange.Acquire();
        if (!consistent(s))
            ++torn;
        // Seeing the same record twice or skipping some is fine: 5, 5, 9 counts nothing, while 9
        // followed by 8 counts one step back.
        if (s.LevelA < last)
            ++backwards;
        last = s.LevelA;
    }
    // Only after the join is the last publish certain to have happened, so only then must Acquire
    // return record 20000.
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0) << "a reader never goes back to an older record";
    EXPECT_EQ(exchange.Acquire().LevelA, kRecords);
    EXPECT_TRUE(consistent(exchange.Acquire()));
}
