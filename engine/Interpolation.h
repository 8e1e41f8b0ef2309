#pragma once
// Interpolation of a point table in 80-bit precision: cubic spline set-up and
// evaluation, segment search, piecewise-linear and piecewise-quadratic values.
// The compensation gains and the compensation-curve editor turn frequency and
// level points into a smooth curve with these.
//
// Point tables are 1-based: x[1..n] strictly increasing, y[1..n]; element 0
// exists and is never read. Spline moments (second derivatives at the knots)
// are 0-based: moments[k] belongs to knot k + 1.
#include "vcl/SysTypes.h"

// End conditions of the cubic spline, one per end.
enum SplineEndKind : int {
    SplineEndEqualMoment = 0,  // end moment equals its neighbour's
    SplineEndSlope = 1,        // the value is the first derivative at the end
    SplineEndMoment = 2,       // the value is the end moment (0: natural spline)
};

// Solves for the n moments of the cubic spline through the points. Returns a
// new array of n moments that the caller releases with delete[], or null when
// n < 2, the abscissae are not strictly increasing, an end kind is not 0..2,
// the system has a zero pivot or memory runs out. Shows no message.
extended* SplineSetup(int n, const extended* x, const extended* y,
                      int leftKind, extended leftValue,
                      int rightKind, extended rightValue);

// The spline's value at xv, with its slope and second derivative there.
// Below x[1] the first cubic is extended, at or beyond x[n] the last.
// With n < 2 or no moments everything is 0.
extended SplineValue(int n, const extended* x, extended xv, const extended* y,
                     const extended* moments, extended& slope, extended& secondDerivative);

// The 1-based knots lo, hi = lo + 1 of the segment that holds xv: the first
// segment below x[2], the last one from x[n-1] on, and on an inner knot the
// segment that starts there. Needs n >= 2.
void FindSegment(int n, const extended* x, extended xv, int& lo, int& hi);

// Straight line through the segment's two knots; the end segments extend
// beyond the table. With n < 2 value and slope are 0.
void LinearValue(int n, const extended* x, const extended* y, extended xv,
                 extended& value, extended& slope);

// Parabola through the knot triple (1,2,3), (3,4,5), ... that holds xv. Needs
// an odd n >= 3; otherwise, or for a triple whose abscissae do not increase,
// the value is 0 and the slope is left as it was.
void QuadraticValue(int n, const extended* x, const extended* y, extended xv,
                    extended& value, extended& slope);
