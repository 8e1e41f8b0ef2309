#pragma once
// Curves y(x) through, or near, a table of measured points in doubles, for
// the curve viewer: a cubic interpolating spline, a uniform cubic B-spline and
// a piecewise-linear curve. The points are indexed from 0 and stay owned by
// the caller, who keeps both arrays alive and unchanged for the curve's life.
#include "vcl/SysTypes.h"

#include <memory>

// Status of a curve: 0 ready, otherwise why the set-up failed.
enum CurveStatus : int {
    CurveReady = 0,
    CurveTooFewKnots = -1,         // fewer than two points
    CurveKnotsNotIncreasing = -2,  // abscissae not strictly increasing
    CurveBadLeftKind = -3,         // left end kind not 0, 1 or 2
    CurveBadRightKind = -4,        // right end kind not 0, 1 or 2
    CurveUnsolvable = -5,          // the tridiagonal system could not be solved
};

// The text the curve viewer shows for a failed curve: curveNumber 1 names the
// "routine", curveNumber 2 "routine 2". Empty for status 0 or an unknown code.
String CurveStatusMessage(int status, int curveNumber = 1);

class TCurveBase {
public:
    TCurveBase(int n, const double* x, const double* y);
    virtual ~TCurveBase() = default;
    TCurveBase(const TCurveBase&) = delete;
    TCurveBase& operator=(const TCurveBase&) = delete;

    // The curve's value at the abscissa u; the base curve is 0 everywhere.
    virtual double Evaluate(double u);

    int Status = CurveReady;

protected:
    // Index s of the segment x[s]..x[s+1] used for u: the first below x[1],
    // the last from x[n-2] on, on an inner knot the one that starts there.
    int Segment(double u) const;

    int n;
    const double* x;
    const double* y;
};

// Cubic spline through every point, with an end condition at each end:
// kind 0 the end moment equals its neighbour's, kind 1 the value is the end
// slope, kind 2 the value is the end moment (second derivative).
class TInterpolate : public TCurveBase {
public:
    TInterpolate(int n, const double* x, const double* y,
                 int leftKind, double leftValue, int rightKind, double rightValue);

    double Evaluate(double u) override;

    double LastSlope() const { return lastSlope; }
    double LastCurvature() const { return lastCurvature; }
    // Second derivative at knot i, for i in 0..n-1 of a ready curve.
    double Moment(int i) const { return moments[static_cast<std::size_t>(i)]; }
    bool HasMoments() const { return moments != nullptr; }

private:
    int Setup();

    std::unique_ptr<double[]> moments;
    double lastSlope = 0;
    double lastCurvature = 0;
    double leftKind;
    double leftValue;
    double rightKind;
    double rightValue;
};

// Uniform cubic B-spline with the points as control points, extended by one
// mirrored point at each end so that it starts on the first point and ends on
// the last; at an inner knot it gives (y[k-1] + 4 y[k] + y[k+1]) / 6.
class TBSpline : public TCurveBase {
public:
    using TCurveBase::TCurveBase;
    double Evaluate(double u) override;
};

// Straight segments between neighbouring points; the end segments extend
// beyond the table.
class TLinear : public TCurveBase {
public:
    using TCurveBase::TCurveBase;
    double Evaluate(double u) override;
    double LastSlope() const { return lastSlope; }

private:
    double lastSlope = 0;
};
