/*
 * Tests the free interpolation routines, which read point tables from index 1. SplineSetup turns a
 * table and two end conditions into an array of moments, the second derivatives at the knots, and
 * SplineValue needs that array together with the same table. The moments count from 0, so m[0]
 * belongs to x[1]. A null array means the input was refused, so tests that go on to evaluate
 * assert against it first. FindSegment, LinearValue and QuadraticValue work from the table alone.
 */
#include "engine/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// A 1-based point table: element 0 holds a sentinel that no routine may use.
struct Table {
    std::vector<extended> x, y;
    Table(std::initializer_list<extended> xs, std::initializer_list<extended> ys)
    {
        // The sentinels go in first so that the caller's points start at index 1. Their size makes
        // an accidental read of element 0 show up as a wildly wrong result, and 1e300 ahead of the
        // real abscissae would also break the increasing order.
        x.push_back(1e300L);
        y.push_back(-1e300L);
        x.insert(x.end(), xs);
        y.insert(y.end(), ys);
    }
    template <class F>
    static Table Sampled(int n, extended from, extended step, F f)
    {
        Table t({}, {});
        for (int i = 0; i < n; ++i) {
            // Computed from the index instead of by repeated addition, so rounding errors do not
            // build up along the table.
            const extended xv = from + step * i;
            t.x.push_back(xv);
            t.y.push_back(f(xv));
        }
        return t;
    }
    // Leaves out the sentinel: a table with one point has two elements and returns 1.
    int n() const { return static_cast<int>(x.size()) - 1; }
};

using Moments = std::unique_ptr<extended[]>;

// Takes ownership of the array that SplineSetup returns and frees it with delete[]. A refusal
// arrives as an empty pointer, which the tests compare with nullptr.
Moments MakeSpline(const Table& t, int lk, extended lv, int rk, extended rv)
{
    return Moments(SplineSetup(t.n(), t.x.data(), t.y.data(), lk, lv, rk, rv));
}

extended Spline(const Table& t, const Moments& m, extended xv, extended* slope = nullptr,
                extended* second = nullptr)
{
    // Starting from -7 keeps an output that SplineValue failed to set from passing as an expected
    // zero.
    extended s = -7, c = -7;
    // The abscissa stands between the x and y tables here, whereas LinearValue and QuadraticValue
    // take it after both.
    const extended v = SplineValue(t.n(), t.x.data(), xv, t.y.data(), m.get(), s, c);
    if (slope) *slope = s;
    if (second) *second = c;
    return v;
}

}  // namespace

TEST(SplineSetup, RefusesWhatCannotBeSplined)
{
    const Table one({1}, {5});
    const Table repeated({0, 1, 1, 2}, {0, 1, 2, 3});
    const Table decreasing({0, 2, 1}, {0, 1, 2});
    // Comparisons with NaN are false, so an order check that only looks for x[k] >= x[k + 1] would
    // let this table through.
    const Table nan({0, NAN, 2}, {0, 1, 2});
    const Table ok({0, 1, 2}, {0, 1, 4});
    EXPECT_EQ(MakeSpline(one, 2, 0, 2, 0), nullptr);
    EXPECT_EQ(MakeSpline(repeated, 2, 0, 2, 0), nullptr);
    EXPECT_EQ(MakeSpline(decreasing, 2, 0, 2, 0), nullptr);
    EXPECT_EQ(MakeSpline(nan, 2, 0, 2, 0), nullptr);
    // A bad left kind must be refused whatever stands on the right, whether that is valid (0 to 2)
    // or bad as well.
    for (int rightKind : {0, 1, 2, 3, -1})
        EXPECT_EQ(MakeSpline(ok, 3, 0, rightKind, 0), nullptr) << "right kind " << rightKind;
    EXPECT_EQ(MakeSpline(ok, 0, 0, 3, 0), nullptr);
    EXPECT_EQ(MakeSpline(ok, -1, 0, 2, 0), nullptr);
    // The same table with valid kinds succeeds, which shows that the refusals just above come from
    // the kinds and not from the points.
    EXPECT_NE(MakeSpline(ok, 2, 0, 2, 0), nullptr);
}

TEST(SplineSetup, TwoPointsWithEqualMomentEndsGiveTheStraightLine)
{
    const Table t({1, 3}, {2, 6});  // y = 2x
    const Moments m = MakeSpline(t, 0, 0, 0, 0);
    ASSERT_NE(m, nullptr);
    // Equal end moments alone would allow any constant curvature through two points; exactly zero
    // is what selects the line.
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 0);
    for (extended xv : {-10.0L, 1.0L, 2.0L, 3.0L, 17.5L}) {
        extended slope, second;
        EXPECT_NEAR(Spline(t, m, xv, &slope, &second), 2 * xv, 1e-15L) << xv;
        EXPECT_NEAR(slope, 2, 1e-15L);
        EXPECT_EQ(second, 0);
    }
}

TEST(SplineSetup, NaturalSplineHasZeroEndMomentsAndPassesThroughTheKnots)
{
    const Table t({0, 0.5L, 2, 3, 4.5L, 7}, {1, -2, 0.5L, 3, 3, -1});
    const Moments m = MakeSpline(t, 2, 0, 2, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[5], 0);
    for (int k = 1; k <= t.n(); ++k)
        EXPECT_NEAR(Spline(t, m, t.x[k]), t.y[k], 1e-15L) << "knot " << k;

    // The cubics join with equal slope and curvature at every inner knot.
    const extended eps = 1e-9L;
    // Only knots 2 to n - 1 have a cubic on each side. Stepping eps to either side evaluates both
    // neighbours, and the tolerance of 1e-6 leaves room for the small real change over 2 * eps.
    for (int k = 2; k < t.n(); ++k) {
        extended sl, cl, sr, cr;
        Spline(t, m, t.x[k] - eps, &sl, &cl);
        Spline(t, m, t.x[k] + eps, &sr, &cr);
        EXPECT_NEAR(sl, sr, 1e-6L) << "knot " << k;
        EXPECT_NEAR(cl, cr, 1e-6L) << "knot " << k;
    }
}

// Given a cubic's own end conditions the spline is that cubic, also outside
// the table, where the end cubics are extended.
TEST(SplineSetup, ReproducesACubicFromItsSamplesGivenItsEndConditions)
{
    // p(x) = x^3 - 2x^2 + 0.5x + 3: p'' = 6x - 4, p' = 3x^2 - 4x + 0.5.
    auto p = [](extended x) { return ((x - 2) * x + 0.5L) * x + 3; };
    auto dp = [](extended x) { return (3 * x - 4) * x + 0.5L; };
    auto ddp = [](extended x) { return 6 * x - 4; };
    const Table t = Table::Sampled(9, -1, 0.5L, p);  // -1 .. 3
    // These must equal the first and last abscissa of the table, because the end slopes and
    // moments are derived at them: p'(-1) = 7.5, p''(-1) = -10, p'(3) = 15.5 and p''(3) = 14.
    const extended a = -1, b = 3;

    struct Ends { int lk; extended lv; int rk; extended rv; };
    // The last row mixes a slope on the left with a moment on the right, so each end has to follow
    // its own kind.
    for (const Ends& e : {Ends{2, ddp(a), 2, ddp(b)}, Ends{1, dp(a), 1, dp(b)}, Ends{1, dp(a), 2, ddp(b)}}) {
        const Moments m = MakeSpline(t, e.lk, e.lv, e.rk, e.rv);
        ASSERT_NE(m, nullptr);
        for (extended xv = -2; xv <= 4; xv += 0.0625L) {
            extended slope, second;
            EXPECT_NEAR(Spline(t, m, xv, &slope, &second), p(xv), 1e-14L) << xv;
            EXPECT_NEAR(slope, dp(xv), 1e-13L) << xv;
            EXPECT_NEAR(second, ddp(xv), 1e-12L) << xv;
        }
    }
}

TEST(SplineSetup, EndConditionsHold)
{
    const Table t({0, 1, 2.5L, 3, 5}, {0, 2, 1, 4, 2});
    {
        const Moments m = MakeSpline(t, 1, 0.75L, 1, -2);
        ASSERT_NE(m, nullptr);
        extended slope;
        // The value is dropped; the call is made for the slope at the left end.
        Spline(t, m, 0, &slope);
        EXPECT_NEAR(slope, 0.75L, 1e-15L);
        Spline(t, m, 5, &slope);
        EXPECT_NEAR(slope, -2, 1e-15L);
    }
    {
        const Moments m = MakeSpline(t, 0, 0, 0, 0);
        ASSERT_NE(m, nullptr);
        // Kind 0 ties each end moment to its inner neighbour; with five points the pairs are 0 and
        // 1, and 4 and 3.
        EXPECT_NEAR(m[0], m[1], 1e-15L);
        EXPECT_NEAR(m[4], m[3], 1e-15L);
    }
    {
        const Moments m = MakeSpline(t, 2, 1.5L, 2, -3);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m[0], 1.5L);
        EXPECT_EQ(m[4], -3);
    }
}

TEST(FindSegment, PicksTheSegmentThatStartsAtOrBelowTheAbscissa)
{
    const Table four({1, 2, 4, 8}, {0, 0, 0, 0});
    const Table two({1, 2}, {0, 0});
    struct Case { const Table* t; extended xv; int lo, hi; };
    // An abscissa on an inner knot belongs to the segment that starts there, so 2 in the longer
    // table gives 2 and 3. Nothing starts at the last knot, so 8 and beyond stay with 3 and 4, and
    // values below the first knot use 1 and 2. Thus hi is lo + 1 in every row.
    const Case cases[] = {
        {&two, -100, 1, 2}, {&two, 1.5L, 1, 2}, {&two, 2, 1, 2}, {&two, 1e9L, 1, 2},
        {&four, -5, 1, 2},  {&four, 1, 1, 2},   {&four, 1.999L, 1, 2},
        {&four, 2, 2, 3},   {&four, 3, 2, 3},   {&four, 4, 3, 4},
        {&four, 8, 3, 4},   {&four, 100, 3, 4},
    };
    for (const Case& c : cases) {
        int lo = -1, hi = -1;
        FindSegment(c.t->n(), c.t->x.data(), c.xv, lo, hi);
        EXPECT_EQ(lo, c.lo) << "n " << c.t->n() << " xv " << static_cast<double>(c.xv);
        EXPECT_EQ(hi, c.hi) << "n " << c.t->n() << " xv " << static_cast<double>(c.xv);
    }
}

TEST(LinearValue, FollowsTheSegmentsAndExtendsTheEnds)
{
    const Table t({0, 1, 3, 4}, {0, 2, 2, -1});
    struct Case { extended xv, value, slope; };
    // At a knot the slope is that of the following segment, except at the last one. Before the
    // table the first segment is extended: at -2 the value is 0 + 2 * (-2) = -4.
    const Case cases[] = {
        {-2, -4, 2}, {0, 0, 2}, {0.5L, 1, 2}, {1, 2, 0}, {2, 2, 0},
        {3, 2, -3}, {3.5L, 0.5L, -3}, {4, -1, -3}, {6, -7, -3},
    };
    for (const Case& c : cases) {
        extended value = 99, slope = 99;
        LinearValue(t.n(), t.x.data(), t.y.data(), c.xv, value, slope);
        EXPECT_NEAR(value, c.value, 1e-18L) << static_cast<double>(c.xv);
        EXPECT_NEAR(slope, c.slope, 1e-18L) << static_cast<double>(c.xv);
    }
}

TEST(QuadraticValue, IsExactOnParabolasAndUsesOddTriples)
{
    // Each triple carries its own parabola; only the right one gives the value.
    auto left = [](extended x) { return x * x - 3 * x + 1; };       // points 1, 2, 3
    auto right = [](extended x) { return -2 * x * x + 5 * x + 4; };  // points 3, 4, 5
    // Knot 3 (x = 2) belongs to both triples, so the right parabola is shifted
    // to pass through the left one's value there.
    auto right2 = [&](extended x) { return right(x) - right(2) + left(2); };
    // Here right(2) = 6 and left(2) = -1, so right2 is right lowered by 7. A constant shift leaves
    // the derivative at -4x + 5, which the slopes below rely on.
    const Table t({0, 1, 2, 3.5L, 5}, {left(0), left(1), left(2), right2(3.5L), right2(5)});
    struct Case { extended xv; extended expect; extended slope; };
    const Case cases[] = {
        {0.5L, left(0.5L), 2 * 0.5L - 3},
        {1.5L, left(1.5L), 2 * 1.5L - 3},  // between x(2) and x(3): points 1, 2, 3
        {-1, left(-1), -5},
        {2, right2(2), -4 * 2 + 5},        // on knot 3: the triple that starts there
        {3, right2(3), -4 * 3 + 5},        // between x(3) and x(4): points 3, 4, 5
        {4.5L, right2(4.5L), -4 * 4.5L + 5},
        {7, right2(7), -4 * 7 + 5},
    };
    for (const Case& c : cases) {
        extended value = 99, slope = 99;
        QuadraticValue(t.n(), t.x.data(), t.y.data(), c.xv, value, slope);
        EXPECT_NEAR(value, c.expect, 1e-15L) << static_cast<double>(c.xv);
        EXPECT_NEAR(slope, c.slope, 1e-15L) << static_cast<double>(c.xv);
    }
}

TEST(QuadraticValue, FailsWithZeroAndKeepsTheSlope)
{
    const Table even({0, 1, 2, 3}, {1, 2, 3, 4});
    const Table two({0, 1}, {1, 2});
    // Triples share their end points, so only odd counts divide into them, which rules out the
    // tables of 4 and 2 points. This one has five, so its failure comes from the repeated
    // abscissa.
    const Table flatTriple({0, 1, 1, 2, 3}, {1, 2, 3, 4, 5});  // x1 >= x2 in the first triple
    for (const Table* t : {&even, &two, &flatTriple}) {
        // The two presets differ from the expected 0, so the checks show that a failure writes the
        // value but leaves the caller's slope at 42.
        extended value = 99, slope = 42;
        QuadraticValue(t->n(), t->x.data(), t->y.data(), 0.5L, value, slope);
        EXPECT_EQ(value, 0) << "n " << t->n();
        EXPECT_EQ(slope, 42) << "n " << t->n();
    }
}
