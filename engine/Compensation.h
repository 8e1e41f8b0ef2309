#pragma once
// One channel's compensation settings: a measured level curve whose inverse
// flattens the chain's response, plus a standard weighting on top.
#include <cstdint>

#include "vcl/SysTypes.h"

struct TCompensation {
    String FileName;                   // the ".cmp" file of the points; empty when none
    extended* Frequencies = nullptr;   // Hz, ascending, from index 1; the main window's array
    extended* Levels = nullptr;        // dB, same indexing; the main window's array
    std::int32_t PointCount = 0;       // points plus one (the editor counts a title row)
    std::int32_t CurveType = 0;        // 0 cubic spline, 1 linear, 2 piecewise quadratic
    bool Enabled = false;
    std::int32_t Weighting = 0;        // 0 none, 1 A, 2 B, 3 C
};
