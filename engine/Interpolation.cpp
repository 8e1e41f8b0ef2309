/*
 * Interpolates a table of points by a cubic spline, by straight segments or by parabolas through
 * three points. SplineSetup solves a tridiagonal system for the second derivatives at the knots,
 * and SplineValue evaluates one cubic from that array and the same table. The evaluators share
 * FindSegment and carry the end pieces on beyond the table. Knots count from 1, so element 0 of x
 * and y is never read, while the moment array starts at 0.
 */
#include "engine/Interpolation.h"

#include "win/MemoryBudget.h"

#include <memory>
#include <new>

namespace {

bool ValidEndKind(int kind)
{
    return kind == SplineEndEqualMoment || kind == SplineEndSlope || kind == SplineEndMoment;
}

// Tridiagonal system in M(1)..M(n), held 0-based: row i is knot i + 1.
struct Tridiagonal {
    std::unique_ptr<extended[]> sub, diag, super, rhs;
};

}  // namespace

// The caller owns the returned array of n moments; null stands for a refused table or end kind, a
// zero pivot or a failed allocation.
extended* SplineSetup(int n, const extended* x, const extended* y,
                      int leftKind, extended leftValue,
                      int rightKind, extended rightValue)
{
    if (n < 2)
        return nullptr;
    // Written as "not greater" so that a NaN abscissa is refused as well.
    for (int i = 1; i < n; ++i)
        if (!(x[i + 1] > x[i]))
            return nullptr;
    if (!ValidEndKind(leftKind) || !ValidEndKind(rightKind))
        return nullptr;

    const auto count = static_cast<std::size_t>(n);
    try {
        if (n == 2 && leftKind == SplineEndEqualMoment && rightKind == SplineEndEqualMoment) {
            // Singular system: the straight line through the two points.
            extended* moments = memory_budget::NewArray<extended>(2);
            moments[0] = moments[1] = 0;
            return moments;
        }

        auto h = [x](int j) { return x[j + 1] - x[j]; };
        auto d = [y, &h](int j) { return (y[j + 1] - y[j]) / h(j); };

        Tridiagonal s;
        s.sub.reset(memory_budget::NewArray<extended>(count));
        s.diag.reset(memory_budget::NewArray<extended>(count));
        s.super.reset(memory_budget::NewArray<extended>(count));
        s.rhs.reset(memory_budget::NewArray<extended>(count));
        const int last = n - 1;

        s.sub[0] = 0;
        switch (leftKind) {
        case SplineEndEqualMoment:
            s.diag[0] = 1; s.super[0] = -1; s.rhs[0] = 0;
            break;
        case SplineEndSlope:
            // The first cubic starts with slope d(1) - h(1) * (2 M(1) + M(2)) / 6; equating that
            // to leftValue gives this row.
            s.diag[0] = h(1) / 3; s.super[0] = h(1) / 6; s.rhs[0] = d(1) - leftValue;
            break;
        default:
            s.diag[0] = 1; s.super[0] = 0; s.rhs[0] = leftValue;
            break;
        }
        // Each inner row makes the two cubics meeting at knot j agree in slope. For x = 0, 1, 2, y
        // = 0, 1, 0 and both end moments 0, the row is 1/6, 2/3, 1/6 with right side -2, so the
        // middle moment is -3.
        for (int j = 2; j <= n - 1; ++j) {
            const int row = j - 1;
            s.sub[row] = h(j - 1) / 6;
            s.diag[row] = (x[j + 1] - x[j - 1]) / 3;
            s.super[row] = h(j) / 6;
            s.rhs[row] = d(j) - d(j - 1);
        }
        s.super[last] = 0;
        switch (rightKind) {
        case SplineEndEqualMoment:
            s.sub[last] = -1; s.diag[last] = 1; s.rhs[last] = 0;
            break;
        case SplineEndSlope:
            // The end slope is d(n-1) + h(n-1) * (M(n-1) + 2 M(n)) / 6, so the right side has the
            // opposite sign to the left end's.
            s.sub[last] = h(n - 1) / 6; s.diag[last] = h(n - 1) / 3; s.rhs[last] = rightValue - d(n - 1);
            break;
        default:
            s.sub[last] = 0; s.diag[last] = 1; s.rhs[last] = rightValue;
            break;
        }

        for (int row = 0; row < n; ++row)
            if (s.diag[row] == 0)
                return nullptr;

        // Elimination without pivoting; the factor is rounded to a double
        // before use, every other step stays in 80 bits.
        for (int row = 1; row < n; ++row) {
            // A reduced pivot of exactly 0 would divide by zero below.
            if (s.diag[row - 1] == 0)
                return nullptr;
            const double m = static_cast<double>(s.sub[row] / s.diag[row - 1]);
            s.diag[row] -= m * s.super[row - 1];
            s.rhs[row] -= m * s.rhs[row - 1];
        }
        // The loop tests only the pivots it divides by; the last one is first used by the back
        // substitution.
        if (s.diag[last] == 0)
            return nullptr;

        extended* moments = memory_budget::NewArray<extended>(count);
        moments[last] = s.rhs[last] / s.diag[last];
        for (int row = last - 1; row >= 0; --row)
            moments[row] = (s.rhs[row] - s.super[row] * moments[row + 1]) / s.diag[row];
        return moments;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extended SplineValue(int n, const extended* x, extended xv, const extended* y,
                     const extended* moments, extended& slope, extended& secondDerivative)
{
    // Not a curve (no failed set-up's null moments, no table of one point):
    // 0 rather than a read outside the arrays.
    if (n < 2 || moments == nullptr) {
        slope = secondDerivative = 0;
        return 0;
    }
    int j = 1, hi = 2;
    FindSegment(n, x, xv, j, hi);
    const extended t = xv - x[j];
    const extended h = x[hi] - x[j];
    const extended a = moments[j - 1];
    const extended c = moments[j];
    // The slope at x[j]. With knots 0 and 1, values 0 and 1, and moments 0 and -3, b is 1.5 and
    // the value at 0.5 is 0.6875.
    const extended b = (y[hi] - y[j]) / h - h * (a / 3 + c / 6);
    slope = b + t * (a + t * (c - a) / (2 * h));
    secondDerivative = a + t * (c - a) / h;
    return y[j] + t * (b + t * (a / 2 + t * (c - a) / (6 * h)));
}

void FindSegment(int n, const extended* x, extended xv, int& lo, int& hi)
{
    // The strict comparison gives an inner knot to the segment starting there: for x = 0, 1, 2, xv
    // = 1 yields 2 and 3. With n = 2 or a NaN xv no test succeeds, and the last segment is used.
    for (int i = 2; i <= n - 1; ++i) {
        if (xv < x[i]) {
            lo = i - 1;
            hi = i;
            return;
        }
    }
    lo = n - 1;
    hi = n;
}

void LinearValue(int n, const extended* x, const extended* y, extended xv,
                 extended& value, extended& slope)
{
    if (n < 2) {  // no segment to extend
        value = slope = 0;
        return;
    }
    int lo = 1, hi = 2;
    FindSegment(n, x, xv, lo, hi);
    slope = (y[hi] - y[lo]) / (x[hi] - x[lo]);
    value = y[lo] + slope * (xv - x[lo]);
}

void QuadraticValue(int n, const extended* x, const extended* y, extended xv,
                    extended& value, extended& slope)
{
    if (n < 3 || n % 2 == 0) {
        value = 0;
        return;
    }
    int lo = 1, hi = 2;
    FindSegment(n, x, xv, lo, hi);
    // With n odd, the last segment's lo = n - 1 is even and steps back to n - 2, so lo + 2 stays
    // inside the table.
    if (lo % 2 == 0)
        --lo;  // triples start on odd knots: (1,2,3), (3,4,5), ...
    const extended x0 = x[lo], x1 = x[lo + 1], x2 = x[lo + 2];
    const extended y0 = y[lo], y1 = y[lo + 1], y2 = y[lo + 2];
    if (x0 >= x1 || x1 >= x2) {
        value = 0;
        return;
    }
    // Newton form of the parabola through the three points.
    const extended s1 = (y1 - y0) / (x1 - x0);
    // Second divided difference. For (0,0), (1,1), (2,4), s1 and s2 are both 1, giving value 2.25
    // and slope 3 at 1.5.
    const extended s2 = ((y2 - y0) / (x2 - x0) - s1) / (x2 - x1);
    value = y0 + (xv - x0) * (s1 + s2 * (xv - x1));
    slope = s1 + s2 * (2 * xv - x0 - x1);
}
