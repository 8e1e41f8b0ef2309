// Per-bin gains of the spectrum engine: compensation curves (from points and
// from a per-bin curve), the A, B and C weightings, and the order in which
// the constructor applies an enabled record.
#include "engine/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<Fft> MakeEngine(int n, int sampleRate, const TCompensation* record = nullptr)
{
    return std::make_unique<Fft>(n, sampleRate, n, 0, 1, 0, 0.0f, 0.0f, record);
}

extended GainDb(const Fft& e, int bin) { return 20.0L * std::log10(e.BinGain[bin]); }

// A record whose point arrays start at index 1, as the main window keeps them.
struct PointRecord {
    std::vector<extended> frequencies{0.0L};
    std::vector<extended> levels{0.0L};
    TCompensation record;

    PointRecord(std::initializer_list<std::pair<extended, extended>> points, int curveType, int weighting,
                bool enabled = true)
    {
        for (const auto& p : points) {
            frequencies.push_back(p.first);
            levels.push_back(p.second);
        }
        record.Frequencies = frequencies.data();
        record.Levels = levels.data();
        record.PointCount = static_cast<std::int32_t>(frequencies.size());  // points plus one
        record.CurveType = curveType;
        record.Enabled = enabled;
        record.Weighting = weighting;
    }
};

}  // namespace

TEST(Weighting, StandardCurvesAtReferenceFrequencies)
{
    // 0.5 Hz bins, so that 31.5 Hz falls on a bin.
    struct Case {
        int type;
        extended db[4];  // 31.5, 100, 1000, 10000 Hz
    };
    const Case cases[] = {{1, {-39.5L, -19.1L, 0.0L, -2.5L}},
                          {2, {-17.1L, -5.6L, 0.0L, -4.3L}},
                          {3, {-3.0L, -0.3L, 0.0L, -4.4L}}};
    const int bins[4] = {63, 200, 2000, 20000};
    for (const Case& c : cases) {
        auto e = MakeEngine(65536, 32768);
        e->SetWeighting(c.type);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(GainDb(*e, bins[i]), c.db[i], 0.1L) << "type " << c.type << " bin " << bins[i];
            EXPECT_NEAR(Fft::WeightingDb(c.type, bins[i] * 0.5L), c.db[i], 0.1L);
        }
        EXPECT_EQ(e->BinGain[0], 1.0L) << "DC keeps its gain";
        EXPECT_EQ(e->BinGain[e->HalfSize + 1], 1.0L) << "bins above N/2 are not touched";
    }
}

TEST(Weighting, UnknownTypesChangeNothingAndRepeatsMultiply)
{
    auto e = MakeEngine(4096, 4096);
    for (int t : {0, 4, -1})
        e->SetWeighting(t);
    for (int k = 0; k <= e->HalfSize; ++k)
        ASSERT_EQ(e->BinGain[k], 1.0L) << k;

    e->SetWeighting(1);
    const extended once = e->BinGain[100];
    e->SetWeighting(1);
    EXPECT_NEAR(e->BinGain[100], once * once, 1e-15L);
}

TEST(CompensationGains, PerBinCurveIsInvertedAndLimited)
{
    auto e = MakeEngine(4096, 4096);
    std::vector<extended> curve(static_cast<std::size_t>(e->HalfSize) + 1, 0.0L);
    curve[0] = 40.0L;     // bin 0 is never changed
    curve[10] = 3.0L;     // 3 dB too loud: divided out
    curve[11] = -6.0L;
    curve[12] = 250.0L;   // limited to 100 dB, in the caller's array too
    curve[e->HalfSize] = 20.0L;
    e->SetCompensationGains(curve.data());

    EXPECT_EQ(e->BinGain[0], 1.0L);
    EXPECT_NEAR(e->BinGain[10], 0.7079L, 0.0001L);
    EXPECT_NEAR(e->BinGain[11], 1.9953L, 0.0001L);
    EXPECT_EQ(curve[12], 100.0L);
    EXPECT_NEAR(e->BinGain[12], 0.00001L, 1e-18L);
    EXPECT_NEAR(e->BinGain[e->HalfSize], 0.1L, 1e-15L);
    EXPECT_EQ(e->BinGain[1], 1.0L);
}

TEST(CompensationGains, CurveTypesInterpolateThePoints)
{
    // 1 Hz bins.
    struct Case {
        const char* name;
        PointRecord points;
        int bin;
        extended levelDb;
    };
    Case cases[] = {
        // Straight line from 0 dB at 100 Hz to 10 dB at 1100 Hz.
        {"linear", PointRecord({{100, 0}, {1100, 10}}, 1, 0), 600, 5.0L},
        {"linear beyond the last point", PointRecord({{100, 0}, {1100, 10}}, 1, 0), 1600, 15.0L},
        // The parabola (f / 100)^2 through its first three points; the fourth
        // point is left out (n - 1 points).
        {"quadratic", PointRecord({{100, 1}, {200, 4}, {300, 9}, {400, 0}}, 2, 0), 150, 2.25L},
        // A spline through points on a straight line is that line.
        {"spline", PointRecord({{100, 0}, {500, 4}, {900, 8}}, 0, 0), 700, 6.0L},
        {"unknown type is the spline", PointRecord({{100, 0}, {500, 4}, {900, 8}}, 7, 0), 300, 2.0L},
        {"flat +6 dB", PointRecord({{10, 6}, {100, 6}, {1000, 6}}, 0, 0), 50, 6.0L},
    };
    for (Case& c : cases) {
        auto e = MakeEngine(4096, 4096);
        const TCompensation& r = c.points.record;
        e->BuildCompensationCurve(r.Frequencies, r.Levels, r.PointCount - 1, r.CurveType);
        EXPECT_NEAR(e->BinGain[c.bin], std::pow(10.0L, -c.levelDb / 20.0L), 1e-9L) << c.name;
        EXPECT_EQ(e->BinGain[0], 1.0L) << c.name;
    }
}

TEST(CompensationGains, TinyCurveGainsAreRaisedAndFailedSplinesKeepTheGains)
{
    auto e = MakeEngine(4096, 4096);
    PointRecord deep({{100, -200}, {1000, -200}}, 1, 0);
    e->BuildCompensationCurve(deep.frequencies.data(), deep.levels.data(), 2, 1);
    EXPECT_EQ(e->BinGain[500], 1.0L / 0.000001L);

    // Unordered points give no spline: the gains stay as they were.
    std::fill(e->BinGain, e->BinGain + e->HalfSize + 1, 2.0L);
    PointRecord unordered({{1000, 3}, {100, 3}, {500, 3}}, 0, 0);
    e->BuildCompensationCurve(unordered.frequencies.data(), unordered.levels.data(), 3, 0);
    EXPECT_EQ(e->BinGain[300], 2.0L);
    PointRecord single({{1000, 3}}, 0, 0);
    e->BuildCompensationCurve(single.frequencies.data(), single.levels.data(), 1, 0);
    EXPECT_EQ(e->BinGain[300], 2.0L);
}

TEST(CompensationGains, ConstructorAppliesAnEnabledRecordThenItsWeighting)
{
    // The main window's start record: 10, 100, 1000, 10000 Hz at 0 dB with
    // PointCount 4, so the curve runs through the first three points.
    PointRecord start({{10, 0}, {100, 0}, {1000, 0}, {10000, 0}}, 0, 0);
    start.record.PointCount = 4;
    auto flat = MakeEngine(4096, 32768, &start.record);
    EXPECT_TRUE(flat->CompensationEnabled);
    for (int k = 0; k <= flat->HalfSize; ++k)
        ASSERT_NEAR(flat->BinGain[k], 1.0L, 1e-15L) << k;

    // +6 dB everywhere and A weighting: the weighting multiplies into the
    // curve's gains rather than being overwritten by them.
    PointRecord weighted({{10, 6}, {100, 6}, {1000, 6}}, 0, 1);
    auto e = MakeEngine(65536, 32768, &weighted.record);
    EXPECT_NEAR(GainDb(*e, 2000), -6.0L, 0.01L);         // 1000 Hz
    EXPECT_NEAR(GainDb(*e, 200), -6.0L - 19.1L, 0.1L);   // 100 Hz
    EXPECT_EQ(e->BinGain[0], 1.0L);

    // A disabled record leaves every gain at 1 and the gains unapplied.
    PointRecord off({{10, 6}, {100, 6}, {1000, 6}}, 0, 1, false);
    auto plain = MakeEngine(4096, 4096, &off.record);
    EXPECT_FALSE(plain->CompensationEnabled);
    EXPECT_EQ(plain->BinGain[100], 1.0L);
}
