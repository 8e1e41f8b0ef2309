/*
 * Evaluates curves through or near a table of n points: a cubic spline, straight segments and a
 * cubic B-spline. The spline solves a tridiagonal system once, in its constructor, for the second
 * derivative at each knot; evaluation reads these moments and gives 0 unless Status is CurveReady.
 * The three evaluators share one segment search and carry on the nearest end piece outside the
 * knots.
 */
#include "engine/Fitting.h"

#include "win/MemoryBudget.h"

#include <new>

// A status not listed here, CurveReady included, gives an empty string.
String CurveStatusMessage(int status, int curveNumber)
{
    const char* reason = nullptr;
    switch (status) {
    case CurveTooFewKnots: reason = "knots must be at least one."; break;
    case CurveKnotsNotIncreasing: reason = "knots must be strictly increasing."; break;
    case CurveBadLeftKind:
    case CurveBadRightKind: reason = "bad parameters."; break;
    case CurveUnsolvable: reason = "The linear system could not be solved."; break;
    default: return String();
    }
    const String routine = curveNumber == 2 ? "routine 2" : "routine";
    return "Error in interpolation " + routine + ": " + reason;
}

TCurveBase::TCurveBase(int n, const double* x, const double* y)
    : n(n), x(x), y(y)
{
}

double TCurveBase::Evaluate(double)
{
    return 0;
}

// A knot belongs to the segment on its right: with x = 0, 1, 2, u = 1 gives 1. Anything past the
// last knot gives n - 2, which is negative below two points, so callers check n first.
int TCurveBase::Segment(double u) const
{
    for (int s = 0; s <= n - 2; ++s)
        if (u < x[s + 1])
            return s;
    return n - 2;
}

TInterpolate::TInterpolate(int n, const double* x, const double* y,
                           int leftKind, double leftValue, int rightKind, double rightValue)
    : TCurveBase(n, x, y),
      leftKind(leftKind), leftValue(leftValue),
      rightKind(rightKind), rightValue(rightValue)
{
    Status = Setup();
}

int TInterpolate::Setup()
{
    if (n <= 1)
        return CurveTooFewKnots;
    // Written as "not greater" so that a NaN abscissa is refused as well.
    for (int i = 0; i + 1 < n; ++i)
        if (!(x[i + 1] > x[i]))
            return CurveKnotsNotIncreasing;

    const auto count = static_cast<std::size_t>(n);
    // Both read point i + 1, so i may be n - 2 at most; the order check above keeps the divisor
    // positive.
    auto h = [this](int i) { return x[i + 1] - x[i]; };
    auto d = [this, &h](int i) { return (y[i + 1] - y[i]) / h(i); };
    try {
        // Row i holds sub[i]·M[i-1] + diag[i]·M[i] + super[i]·M[i+1] = rhs[i];
        // the three coefficient columns share one scratch array.
        std::unique_ptr<double[]> band(memory_budget::NewArray<double>(3 * count));
        std::unique_ptr<double[]> rhs(memory_budget::NewArray<double>(count));
        double* sub = band.get();
        double* diag = sub + count;
        double* super = diag + count;
        const int last = n - 1;

        sub[0] = 0;
        // Kind 0 makes the first two moments equal, kind 1 fixes the end slope, and kind 2 fixes
        // the end moment itself.
        if (leftKind == 0) {
            diag[0] = 1; super[0] = -1; rhs[0] = 0;
        } else if (leftKind == 1) {
            diag[0] = h(0) / 3; super[0] = h(0) / 6; rhs[0] = d(0) - leftValue;
        } else if (leftKind == 2) {
            diag[0] = 1; super[0] = 0; rhs[0] = leftValue;
        } else {
            return CurveBadLeftKind;
        }
        // Each inner row makes the slopes of the two neighbouring pieces agree at knot i.
        for (int i = 1; i <= n - 2; ++i) {
            sub[i] = h(i - 1) / 6;
            diag[i] = (x[i + 1] - x[i - 1]) / 3;
            super[i] = h(i) / 6;
            rhs[i] = d(i) - d(i - 1);
        }
        super[last] = 0;
        if (rightKind == 0) {
            sub[last] = -1; diag[last] = 1; rhs[last] = 0;
        } else if (rightKind == 1) {
            sub[last] = h(n - 2) / 6; diag[last] = h(n - 2) / 3; rhs[last] = rightValue - d(n - 2);
        } else if (rightKind == 2) {
            sub[last] = 0; diag[last] = 1; rhs[last] = rightValue;
        } else {
            return CurveBadRightKind;
        }

        // Both end rows say M[0] = M[1] here, so elimination would reduce the last pivot to 1 - 1
        // = 0 and fail.
        if (n == 2 && leftKind == 0 && rightKind == 0) {
            // Singular system: the straight line through the two points.
            moments.reset(memory_budget::NewArray<double>(2));
            moments[0] = moments[1] = 0;
            return CurveReady;
        }

        for (int i = 0; i < n; ++i)
            if (diag[i] == 0)
                return CurveUnsolvable;
        std::unique_ptr<double[]> m(memory_budget::NewArray<double>(count));
        for (int i = 0; i < n; ++i)
            m[i] = rhs[i];
        // Elimination runs downwards and changes diag in place, then substitution runs back up.
        // Points (0,0), (1,1), (2,0) with zero end moments give M = 0, -3, 0.
        for (int i = 1; i < n; ++i) {
            // A reduced pivot of exactly 0 would divide by zero.
            if (diag[i - 1] == 0)
                return CurveUnsolvable;
            const double factor = sub[i] / diag[i - 1];
            diag[i] -= factor * super[i - 1];
            m[i] -= factor * m[i - 1];
        }
        if (diag[last] == 0)
            return CurveUnsolvable;
        m[last] /= diag[last];
        for (int i = last - 1; i >= 0; --i)
            m[i] = (m[i] - super[i] * m[i + 1]) / diag[i];
        moments = std::move(m);
        return CurveReady;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as an unsolvable system and does not leave the
        // constructor as an exception.
        return CurveUnsolvable;
    }
}

double TInterpolate::Evaluate(double u)
{
    if (Status != CurveReady || !moments)
        return 0;
    const int s = Segment(u);
    const double t = u - x[s];
    const double h = x[s + 1] - x[s];
    const extended a = moments[static_cast<std::size_t>(s)];
    const extended c = moments[static_cast<std::size_t>(s) + 1];
    // The slope at the left knot. For the moments 0, -3, 0 above, u = 0.5 gives b = 1.5 and a
    // value of 0.6875.
    const extended b = (y[s + 1] - y[s]) / h - h * (c / 6 + a / 3);
    lastSlope = static_cast<double>(b + t * (t * ((c - a) * 0.5L / h) + a));
    lastCurvature = static_cast<double>(t * (c - a) / h + a);
    return static_cast<double>(y[s] + t * (b + t * (t * (c - a) / (6 * h) + a * 0.5L)));
}

double TLinear::Evaluate(double u)
{
    if (n < 2)  // no segment: nothing to read
        return 0;
    const int s = Segment(u);
    double h = x[s + 1] - x[s];
    // Coincident knots would otherwise divide by zero.
    if (h == 0)
        h = 1;
    lastSlope = (y[s + 1] - y[s]) / h;
    return (u - x[s]) * lastSlope + y[s];
}

// Inner ordinates are smoothed, not met: y = 0, 6, 0 gives 4 at the middle knot.
double TBSpline::Evaluate(double u)
{
    if (n < 2)  // no segment: nothing to read
        return 0;
    const int s = Segment(u);
    double h = x[s + 1] - x[s];
    if (h == 0)
        h = 1;
    const double t = (u - x[s]) / h;
    // Control points are the ordinates, mirrored by one point past each end.
    auto p = [this](int k) {
        // The mirrored point makes the curve meet the end ordinate: (2·y[0] - y[1] + 4·y[0] +
        // y[1]) / 6 = y[0].
        if (k < 0)
            return 2 * y[0] - y[1];
        if (k >= n)
            return 2 * y[n - 1] - y[n - 2];
        return y[k];
    };
    const double u1 = 1 - t;
    double sum = p(s - 1) * (u1 * u1 * u1) / 6;
    sum += p(s) * (3 * t * t * t - 6 * t * t + 4) / 6;
    sum += p(s + 1) * (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
    sum += p(s + 2) * (t * t * t) / 6;
    return sum;
}
