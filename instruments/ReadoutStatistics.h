#pragma once
// Running statistics of a readout's values since the last reset, as the
// counter's and the voltmeter's overall-uncertainty texts use them: the
// count, sums, mean, extremes and the sample variance of the values and of
// their mean, the relative uncertainty and the text "(n) ± U (p%)".
#include <algorithm>

#include "vcl/SysTypes.h"
#include "vcl/SysUtils.h"

struct ReadoutStatistics {
    extended Count = 0, Sum = 0, Squares = 0, Mean = 0;
    extended Variance = 0, VarianceOfMean = 0;
    extended Minimum = 0, Maximum = 0;

    // The count, sums and spread go; the extremes restart with the next value.
    void Reset()
    {
        Count = Sum = Squares = Mean = 0;
        Variance = VarianceOfMean = 0;
    }
    void Add(extended x)
    {
        Count += 1;
        Sum += x;
        Squares += x * x;
        Mean = Sum / Count;
        Minimum = Count == 1 ? x : std::min(Minimum, x);
        Maximum = Count == 1 ? x : std::max(Maximum, x);
        if (Count >= 2) {
            // Rounding can leave a tiny negative difference for equal values.
            Variance = std::max((Squares - Sum * Sum / Count) / (Count - 1), extended(0));
            VarianceOfMean = Variance / Count;
        }
    }
    // u in percent of the mean, or of the span of the values; 999 where
    // that is 0.
    extended Relative(extended u, bool onMean) const
    {
        if (onMean)
            return Mean != 0 ? u / Mean * 100 : 999;
        return Maximum != Minimum ? u / (Maximum - Minimum) * 100 : 999;
    }
    // "(n) ± u (p%)", u and p with `decimals` decimals and '.'.
    String Text(extended u, extended p, int decimals) const
    {
        const int d = std::max(decimals, 0);
        return "(" + FloatToStr(Count, FileFormatSettings) + ") ± " +
               FloatToStrF(u, ffFixed, 18, d, FileFormatSettings) + " (" +
               FloatToStrF(p, ffFixed, 18, d, FileFormatSettings) + "%)";
    }
};
