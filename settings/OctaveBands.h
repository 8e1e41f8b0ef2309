#pragma once
// Fractional-octave band tables: the nominal centres of each fraction and
// the bands that a sampling rate and a buffer length leave of them.
#include "vcl/SysTypes.h"

// One fraction's nominal centres (Hz, strictly increasing) and the ratio k
// between neighbouring centres.
struct OctaveCentres {
    const double* centres = nullptr;
    int count = 0;
    double ratio = 1.0;
};

// Fractions 0 .. 5 are 1/1, 1/3, 1/6, 1/9, 1/12 and 1/24. Any other index
// (no item chosen) gives the 1/1 centres with k = 1, bands of zero width.
OctaveCentres OctaveCentreTable(int fraction);

// Fills centre, lower and upper (capacity entries each) with the bands of
// the fraction that lie below half the sampling rate and hold at least one
// bin of a `points`-point spectrum, in increasing order, and returns their
// number. A band spans centre / sqrt(k) .. centre x sqrt(k), its upper edge
// cut at half the rate; the table ends at the first centre above half the
// rate (a centre equal to it stays).
int BuildOctaveBands(int fraction, int samplingRate, int points, double* centre, extended* lower, extended* upper,
                     int capacity);
