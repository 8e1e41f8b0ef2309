/*
 * Exercises the three curve classes derived from TCurveBase: a cubic interpolating spline, a
 * polyline and a smoothing B-spline. Curves are built from zero-based coordinate arrays, and the
 * constructor leaves its outcome in Status, where 0 means usable. Evaluate returns the value and
 * also sets what LastSlope and LastCurvature report, so those are read only after an Evaluate at
 * the wanted abscissa. Expected numbers come from closed forms such as lines, a known cubic or
 * weighted means.
 */
#include "engine/Fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The count comes from x alone, so y must hold at least as many elements.
struct Points {
    std::vector<double> x, y;
    int n() const { return static_cast<int>(x.size()); }
};

// Both ends use kind 0, which makes each end moment equal to its neighbour's, not zero. The result
// is held as a TCurveBase pointer so that its deletion goes through the base class.
std::unique_ptr<TCurveBase> Natural(const Points& p)
{
    return std::make_unique<TInterpolate>(p.n(), p.x.data(), p.y.data(), 0, 0.0, 0, 0.0);
}

}  // namespace

TEST(TInterpolate, FailedSetUpsReportTheirStatusAndMessageAndEvaluateToZero)
{
    const Points one{{1}, {5}};
    const Points repeated{{0, 1, 1, 2}, {0, 1, 2, 3}};
    const Points good{{0, 1, 2, 4}, {1, 3, 2, 5}};
    struct Case {
        const Points* p;
        int lk, rk;
        int status;
        const char* message;   // as the viewer shows it for its first curve
        const char* message2;  // for its second curve
    };
    // The rows also fix which fault is reported: with kinds 5 and 7 both ends are bad, yet the
    // status is -3, so the left kind takes precedence. The -4 rows pair a valid left kind with a
    // right kind outside 0 to 2.
    const Case cases[] = {
        {&one, 0, 0, -1, "Error in interpolation routine: knots must be at least one.",
         "Error in interpolation routine 2: knots must be at least one."},
        {&repeated, 0, 0, -2, "Error in interpolation routine: knots must be strictly increasing.",
         "Error in interpolation routine 2: knots must be strictly increasing."},
        {&good, 5, 0, -3, "Error in interpolation routine: bad parameters.",
         "Error in interpolation routine 2: bad parameters."},
        {&good, 5, 7, -3, "Error in interpolation routine: bad parameters.",
         "Error in interpolation routine 2: bad parameters."},
        {&good, 2, 7, -4, "Error in interpolation routine: bad parameters.",
         "Error in interpolation routine 2: bad parameters."},
        {&good, 1, -1, -4, "Error in interpolation routine: bad parameters.",
         "Error in interpolation routine 2: bad parameters."},
    };
    for (const Case& c : cases) {
        TInterpolate curve(c.p->n(), c.p->x.data(), c.p->y.data(), c.lk, 0.0, c.rk, 0.0);
        EXPECT_EQ(curve.Status, c.status) << "kinds " << c.lk << ", " << c.rk;
        EXPECT_EQ(CurveStatusMessage(curve.Status), c.message);
        EXPECT_EQ(CurveStatusMessage(curve.Status, 2), c.message2);
        for (double u : {-1.0, 0.0, 1.0, 1.5, 3.0})
            EXPECT_EQ(curve.Evaluate(u), 0.0);
    }
    // No row above yields -5, so its text is checked directly; the next test builds a curve that
    // fails this way.
    EXPECT_EQ(CurveStatusMessage(-5), "Error in interpolation routine: The linear system could not be solved.");
    EXPECT_EQ(CurveStatusMessage(-5, 2), "Error in interpolation routine 2: The linear system could not be solved.");
    EXPECT_EQ(CurveStatusMessage(0), "");
}

TEST(TInterpolate, UnsolvableSystemHasStatusMinusFive)
{
    // Abscissae so close together that the slope-kind diagonal h/3 underflows
    // to exactly 0.
    const double tiny = 4.9406564584124654e-324;  // the smallest double
    // A third of the smallest double lies nearer to 0 than to that double, so it rounds to 0. The
    // abscissae still increase strictly, which is why the result is -5 and not -2. Left kind 1
    // brings h/3 of this first interval into the system.
    const Points p{{0, tiny, 1}, {0, 0, 1}};
    TInterpolate curve(p.n(), p.x.data(), p.y.data(), 1, 0.0, 2, 0.0);
    EXPECT_EQ(curve.Status, -5);
    EXPECT_FALSE(curve.HasMoments());
    EXPECT_EQ(curve.Evaluate(0.5), 0.0);
}

TEST(TInterpolate, TwoPointsWithEqualMomentEndsGiveTheStraightLine)
{
    // With two points both end conditions say the same thing, that the two moments are equal,
    // which a parabola would satisfy too. The test pins the choice of zero curvature, leaving
    // slope (-2 - 2) / (3 - 1) = -2.
    const Points p{{1, 3}, {2, -2}};  // y = -2x + 4
    TInterpolate curve(p.n(), p.x.data(), p.y.data(), 0, 0.0, 0, 0.0);
    ASSERT_EQ(curve.Status, 0);
    for (double u : {-5.0, 1.0, 2.0, 3.0, 10.0}) {
        EXPECT_NEAR(curve.Evaluate(u), -2 * u + 4, 1e-12) << u;
        EXPECT_NEAR(curve.LastSlope(), -2, 1e-12);
        EXPECT_EQ(curve.LastCurvature(), 0.0);
    }
}

TEST(TInterpolate, PassesThroughEveryKnotAndHoldsItsEndConditions)
{
    // The uneven spacing makes a solver that assumes a constant step fail here.
    const Points p{{0, 0.5, 2, 3, 4.5, 7}, {1, -2, 0.5, 3, 3, -1}};
    TInterpolate equalEnds(p.n(), p.x.data(), p.y.data(), 0, 0.0, 0, 0.0);
    ASSERT_EQ(equalEnds.Status, 0);
    for (int k = 0; k < p.n(); ++k)
        EXPECT_NEAR(equalEnds.Evaluate(p.x[k]), p.y[k], 1e-12) << "knot " << k;
    // Moment counts from 0, so the six knots have moments 0 to 5.
    EXPECT_NEAR(equalEnds.Moment(0), equalEnds.Moment(1), 1e-12);
    EXPECT_NEAR(equalEnds.Moment(5), equalEnds.Moment(4), 1e-12);

    TInterpolate slopes(p.n(), p.x.data(), p.y.data(), 1, 0.25, 1, -3.0);
    ASSERT_EQ(slopes.Status, 0);
    // Called only to move LastSlope to the left end; the value itself is not needed.
    slopes.Evaluate(0);
    EXPECT_NEAR(slopes.LastSlope(), 0.25, 1e-12);
    slopes.Evaluate(7);
    EXPECT_NEAR(slopes.LastSlope(), -3, 1e-12);

    TInterpolate moments(p.n(), p.x.data(), p.y.data(), 2, 1.5, 2, -2.0);
    ASSERT_EQ(moments.Status, 0);
    // Kind 2 prescribes the end moment itself, so exact equality is expected, not a tolerance.
    EXPECT_EQ(moments.Moment(0), 1.5);
    EXPECT_EQ(moments.Moment(5), -2.0);
    moments.Evaluate(0);
    EXPECT_NEAR(moments.LastCurvature(), 1.5, 1e-12);
}

TEST(TInterpolate, ReproducesACubicGivenItsEndMoments)
{
    auto f = [](double x) { return ((0.5 * x - 1) * x + 2) * x - 3; };
    auto df = [](double x) { return (1.5 * x - 2) * x + 2; };
    auto ddf = [](double x) { return 3 * x - 2; };
    Points p;
    for (double x : {-2.0, -1.25, 0.0, 0.5, 2.0, 3.0})
        p.x.push_back(x), p.y.push_back(f(x));
    // The spline through these knots with given end moments is unique, and f meets the same
    // conditions with f''(-2) = -8 and f''(3) = 7, so the two must coincide.
    TInterpolate curve(p.n(), p.x.data(), p.y.data(), 2, ddf(-2), 2, ddf(3));
    ASSERT_EQ(curve.Status, 0);
    // The range passes the end knots -2 and 3 by one unit, which covers extrapolation. Steps of
    // 0.125 are exact in binary, so u reaches 4 itself.
    for (double u = -3; u <= 4; u += 0.125) {
        EXPECT_NEAR(curve.Evaluate(u), f(u), 1e-11) << u;
        EXPECT_NEAR(curve.LastSlope(), df(u), 1e-10) << u;
        EXPECT_NEAR(curve.LastCurvature(), ddf(u), 1e-10) << u;
    }
}

TEST(TInterpolate, DeletedThroughTheBaseReleasesItsMoments)
{
    // The leak checker of the sanitizer build fails this test if the moments
    // array outlives the curve.
    const Points p{{0, 1, 2, 3}, {0, 1, 0, 1}};
    std::unique_ptr<TCurveBase> curve = Natural(p);
    EXPECT_EQ(curve->Status, 0);
    EXPECT_NEAR(curve->Evaluate(2), 0, 1e-12);
    curve.reset();
}

TEST(TLinear, JoinsThePointsAndExtendsTheEndSegments)
{
    const Points p{{0, 1, 3, 4}, {0, 2, 2, -1}};
    TLinear curve(p.n(), p.x.data(), p.y.data());
    EXPECT_EQ(curve.Status, 0);
    struct Case { double u, value, slope; };
    // A knot takes the slope of the segment that starts there, so u = 1 expects 0 and not 2; the
    // last knot keeps the last segment. Outside, the end segments go on: at 6 the value is -1 - 3
    // * 2 = -7.
    const Case cases[] = {
        {-2, -4, 2}, {0, 0, 2}, {0.5, 1, 2}, {1, 2, 0}, {2.5, 2, 0},
        {3, 2, -3}, {4, -1, -3}, {6, -7, -3},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(curve.Evaluate(c.u), c.value) << c.u;
        EXPECT_DOUBLE_EQ(curve.LastSlope(), c.slope) << c.u;
    }
    // A repeated abscissa is not refused: its segment counts as width 1.
    const Points flat{{0, 0, 1}, {1, 3, 4}};
    // The first segment rises from 1 to 3 over the assumed width 1, giving slope 2 and, at -1, the
    // value 1 - 2 = -1.
    TLinear stepped(flat.n(), flat.x.data(), flat.y.data());
    EXPECT_DOUBLE_EQ(stepped.Evaluate(-1), -1);
    EXPECT_DOUBLE_EQ(stepped.LastSlope(), 2);
}

TEST(TBSpline, StartsAndEndsOnThePointsAndSmoothsTheInnerOnes)
{
    const Points p{{0, 1, 3, 4, 6}, {2, -1, 5, 0, 3}};
    TBSpline curve(p.n(), p.x.data(), p.y.data());
    EXPECT_EQ(curve.Status, 0);
    EXPECT_NEAR(curve.Evaluate(0), 2, 1e-12);
    EXPECT_NEAR(curve.Evaluate(6), 3, 1e-12);
    // The formula needs a neighbour on both sides, so the end knots are left out. At knot 1 it
    // gives (2 - 4 + 5) / 6 = 0.5, away from the point's own -1.
    for (int k = 1; k + 1 < p.n(); ++k)
        EXPECT_NEAR(curve.Evaluate(p.x[k]), (p.y[k - 1] + 4 * p.y[k] + p.y[k + 1]) / 6, 1e-12) << "knot " << k;
    // Continuous across an inner knot.
    EXPECT_NEAR(curve.Evaluate(3 - 1e-9), curve.Evaluate(3), 1e-7);

    // Two points leave nothing to smooth, so the curve must be their line, also beyond both ends.
    const Points two{{1, 3}, {2, -2}};  // y = -2x + 4
    TBSpline line(two.n(), two.x.data(), two.y.data());
    for (double u : {-1.0, 1.0, 1.7, 3.0, 5.0})
        EXPECT_NEAR(line.Evaluate(u), -2 * u + 4, 1e-12) << u;
}
