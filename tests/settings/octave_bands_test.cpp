// The octave band tables: the six centre tables, the cut at half the
// sampling rate, the edges and the removal of bands that hold no bin; and
// the settings window's fraction choice with its twin in the main window.
// Expected counts and edges were computed apart from this code (exact bin
// arithmetic in Python).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ConfigFixture.h"
#include "mainwindow/Scope.h"
#include "settings/OctaveBands.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace {

struct Bands {
    std::vector<double> centre;
    std::vector<extended> lower, upper;
};

Bands Build(int fraction, int rate, int points)
{
    Bands b;
    b.centre.resize(500);
    b.lower.resize(500);
    b.upper.resize(500);
    const int n = BuildOctaveBands(fraction, rate, points, b.centre.data(), b.lower.data(), b.upper.data(), 500);
    b.centre.resize(std::size_t(n));
    b.lower.resize(std::size_t(n));
    b.upper.resize(std::size_t(n));
    return b;
}

bool Holds(const std::vector<double>& v, double x)
{
    for (double c : v)
        if (c == x)
            return true;
    return false;
}

}  // namespace

TEST(OctaveTables, SixTablesOfTheirLengthsStrictlyIncreasing)
{
    const struct {
        int fraction;
        int count;
        double ratio;
        double first, last;
    } tables[] = {
        {0, 15, 2.0, 20, 250000},
        {1, 41, 1.2599210498948732, 20, 250000},
        {2, 71, 1.122462048309373, 31.5, 112000},
        {3, 102, 1.080059738892306, 20, 46200},
        {4, 143, 1.0594630943592953, 20, 100000},
        {5, 265, 1.029302236643492, 20, 47500},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.fraction);
        const OctaveCentres c = OctaveCentreTable(t.fraction);
        ASSERT_EQ(c.count, t.count);
        EXPECT_EQ(c.ratio, t.ratio);
        EXPECT_EQ(c.centres[0], t.first);
        EXPECT_EQ(c.centres[c.count - 1], t.last);
        for (int i = 1; i < c.count; ++i)
            EXPECT_LT(c.centres[i - 1], c.centres[i]) << i;
    }
}

TEST(OctaveTables, NoFractionChosenUsesTheOctaveCentresWithRatioOne)
{
    for (int fraction : {-1, 6}) {
        const OctaveCentres c = OctaveCentreTable(fraction);
        EXPECT_EQ(c.count, 15);
        EXPECT_EQ(c.ratio, 1.0);
        EXPECT_EQ(c.centres, OctaveCentreTable(0).centres);
    }
    // Zero-width bands: the edges are the centres, and only centres that
    // fall on a bin stay (bins every 10 Hz here).
    const Bands b = Build(-1, 40960, 4096);
    // 20, 250, 500 ... 16000 Hz; 31.5, 63 and 125 Hz fall between bins.
    ASSERT_EQ(b.centre.size(), 8u);
    EXPECT_EQ(b.centre[1], 250);
    for (std::size_t j = 0; j < b.centre.size(); ++j) {
        EXPECT_EQ(b.lower[j], extended(b.centre[j]));
        EXPECT_EQ(b.upper[j], extended(b.centre[j]));
    }
}

TEST(OctaveTables, BandsOfARateAndABufferLength)
{
    const struct {
        const char* name;
        int fraction, rate, points;
        std::size_t count;
        std::vector<double> removed;  // centres without a bin
        double lastCentre;
        double lastUpper;
    } cases[] = {
        // Bins 10.77 Hz apart: the 25 Hz band (22.3 .. 28.1 Hz) holds none.
        {"third, 44100, 4096", 1, 44100, 4096, 30, {25}, 20000, 22050},
        // The cap of the bin search is the last bin: the high bands stay.
        {"third, 44100, 65536", 1, 44100, 65536, 31, {}, 20000, 22050},
        // Bins every 10 Hz: the narrow low bands between two bins go.
        {"24th, 40960, 4096", 5, 40960, 4096, 170, {20.6, 21.2, 21.8, 22.4, 23, 25.7, 30.7}, 20000,
         20000 * std::pow(2.0, 1.0 / 48)},
        {"24th, 44100, 65536", 5, 44100, 65536, 237, {21.2}, 21800, 22050},
        // A centre at exactly half the rate stays, its upper edge at half.
        {"third, 40000, 4096", 1, 40000, 4096, 30, {25}, 20000, 20000},
        // The 1/9 table ends at 46.2 kHz, below half of 96 kHz: so does the view.
        {"ninth, 96000, 4096", 3, 96000, 4096, 82, {20, 21.2, 25}, 46200, 48000},
        {"octave, 44100, 4096", 0, 44100, 4096, 11, {}, 16000, 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bands b = Build(c.fraction, c.rate, c.points);
        ASSERT_EQ(b.centre.size(), c.count);
        for (double r : c.removed)
            EXPECT_FALSE(Holds(b.centre, r)) << r;
        EXPECT_EQ(b.centre.back(), c.lastCentre);
        EXPECT_NEAR(double(b.upper.back()), c.lastUpper, 1e-9);
        const double k = OctaveCentreTable(c.fraction).ratio;
        for (std::size_t j = 0; j < b.centre.size(); ++j) {
            if (j > 0) {
                EXPECT_LT(b.centre[j - 1], b.centre[j]);
            }
            EXPECT_NEAR(double(b.lower[j]), b.centre[j] / std::sqrt(k), 1e-9 * b.centre[j]);
            EXPECT_LE(double(b.upper[j]), c.rate * 0.5);
            // Every band that stays holds a bin.
            const double spacing = double(c.rate) / c.points;
            const double firstBin = std::ceil(double(b.lower[j]) / spacing - 1e-12) * spacing;
            EXPECT_LE(firstBin, double(b.upper[j]) + 1e-9) << b.centre[j];
        }
    }
}

TEST(OctaveTables, OctaveBandsOverlapAndBothStay)
{
    const Bands b = Build(0, 44100, 4096);
    ASSERT_GE(b.centre.size(), 2u);
    EXPECT_EQ(b.centre[0], 20);
    EXPECT_EQ(b.centre[1], 31.5);
    EXPECT_NEAR(double(b.upper[0]), 28.2842712474619, 1e-9);
    EXPECT_NEAR(double(b.lower[1]), 22.273863607376246, 1e-9);
}

TEST(OctaveTables, NothingLeftGivesNoBands)
{
    EXPECT_EQ(Build(1, 30, 4096).centre.size(), 0u);  // every centre above 15 Hz
    EXPECT_EQ(Build(1, 0, 4096).centre.size(), 0u);
    EXPECT_EQ(Build(1, 44100, 0).centre.size(), 0u);
}

// --- the settings window and its twin --------------------------------------------------

namespace {

class OctaveChoice : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        Start();
        Form1->SamplingRate = 44100;
        Form1->BufferPoints = 4096;
    }
};

}  // namespace

TEST_F(OctaveChoice, TheFractionBuildsTheTableAndTheListFollowsWithoutItsHandler)
{
    // A list index set from code runs nothing: were the main window's list
    // handler run, it would set the group back and rebuild once more.
    Setting->RadioGroup1->SetItemIndex(1);
    Setting->RadioGroup1Click(Setting->RadioGroup1);
    EXPECT_EQ(Setting->FirstBand, 0);
    EXPECT_EQ(Setting->BandCount, 30);
    EXPECT_EQ(Setting->BandCentre[0], 20);
    EXPECT_EQ(Setting->BandCentre[1], 31.5);  // 25 Hz has no bin
    EXPECT_EQ(Setting->BandCentre[29], 20000);
    EXPECT_EQ(Setting->BandUpper[29], 22050);
    EXPECT_EQ(Form1->OctavesList->ItemIndex(), 1);

    Form1->SamplingRate = 40960;
    Setting->RadioGroup1->SetItemIndex(5);  // runs the handler: the group's index changed
    EXPECT_EQ(Setting->BandCount, 170);
    EXPECT_EQ(Setting->BandCentre[1], 30);  // 20.6 .. 29 Hz fall between the bins
    EXPECT_EQ(Form1->OctavesList->ItemIndex(), 5);
}

TEST_F(OctaveChoice, TheMainWindowListRunsTheSettingsHandler)
{
    Setting->RadioGroup1->SetItemIndex(0);
    Form1->OctavesList->SetItemIndex(1);
    Form1->OctavesListChange(Form1->OctavesList);
    EXPECT_EQ(Setting->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(Setting->BandCount, 30);

    // The same fraction again still rebuilds: the rate may have changed.
    Form1->BufferPoints = 65536;
    Form1->OctavesListChange(Form1->OctavesList);
    EXPECT_EQ(Setting->BandCount, 31);
}
