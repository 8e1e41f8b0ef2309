// The octave band tables of the spectrum's "Octaves" view.
#include "settings/OctaveBands.h"

#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Nominal centres in Hz. They are rounded preferred values, not a formula:
// the 1/3 table is the R10 series without 100 kHz, the 1/6 table R20
// without 35.5 kHz, the finer ones close to R40 and R80 with their own
// rounding and gaps.
constexpr double Centres1[15] = {
    20.0, 31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0, 31500.0, 63000.0,
    125000.0, 250000.0,
};
// The values must keep increasing for std::upper_bound; a declared size above their number would
// pad the end with zeros and break that. Edges come from each centre alone, so between 80 and 125
// kHz nothing covers about 89.8 to 111.4 kHz.
constexpr double Centres3[41] = {
    20.0, 25.0, 31.5, 40.0, 50.0, 63.0, 80.0, 100.0, 125.0, 160.0, 200.0, 250.0, 315.0, 400.0, 500.0, 630.0,
    800.0, 1000.0, 1250.0, 1600.0, 2000.0, 2500.0, 3150.0, 4000.0, 5000.0, 6300.0, 8000.0, 10000.0, 12500.0,
    16000.0, 20000.0, 25000.0, 31500.0, 40000.0, 50000.0, 63000.0, 80000.0, 125000.0, 160000.0, 200000.0,
    250000.0,
};
constexpr double Centres6[71] = {
    31.5, 35.5, 40.0, 45.0, 50.0, 56.0, 63.0, 71.0, 80.0, 90.0, 100.0, 112.0, 125.0, 140.0, 160.0, 180.0,
    200.0, 224.0, 250.0, 280.0, 315.0, 355.0, 400.0, 450.0, 500.0, 560.0, 630.0, 710.0, 800.0, 900.0, 1000.0,
    1120.0, 1250.0, 1400.0, 1600.0, 1800.0, 2000.0, 2240.0, 2500.0, 2800.0, 3150.0, 3550.0, 4000.0, 4500.0,
    5000.0, 5600.0, 6300.0, 7100.0, 8000.0, 9000.0, 10000.0, 11200.0, 12500.0, 14000.0, 16000.0, 18000.0,
    20000.0, 22400.0, 25000.0, 28000.0, 31500.0, 40000.0, 45000.0, 50000.0, 56000.0, 63000.0, 71000.0,
    80000.0, 90000.0, 100000.0, 112000.0,
};
// Ends at 46.2 kHz: at a rate of 192 kHz the bands stop near 48 kHz, though the spectrum reaches
// 96 kHz.
constexpr double Centres9[102] = {
    20.0, 21.2, 23.0, 25.0, 27.2, 29.0, 31.5, 34.5, 36.5, 40.0, 42.5, 46.2, 50.0, 54.5, 58.0, 63.0, 69.0,
    73.0, 80.0, 85.0, 92.5, 100.0, 109.0, 118.0, 125.0, 137.0, 145.0, 160.0, 170.0, 185.0, 200.0, 212.0,
    230.0, 250.0, 272.0, 290.0, 315.0, 345.0, 365.0, 400.0, 425.0, 462.0, 500.0, 545.0, 580.0, 630.0, 690.0,
    730.0, 800.0, 850.0, 925.0, 1000.0, 1090.0, 1180.0, 1250.0, 1370.0, 1450.0, 1600.0, 1700.0, 1850.0,
    2000.0, 2120.0, 2300.0, 2500.0, 2720.0, 2900.0, 3150.0, 3450.0, 3650.0, 4000.0, 4250.0, 4620.0, 5000.0,
    5450.0, 5800.0, 6300.0, 6900.0, 7300.0, 8000.0, 8500.0, 9250.0, 10000.0, 10800.0, 11800.0, 12500.0,
    13700.0, 14500.0, 16000.0, 17000.0, 18500.0, 20000.0, 21200.0, 23000.0, 25000.0, 27200.0, 29000.0,
    31500.0, 34500.0, 36500.0, 40000.0, 42500.0, 46200.0,
};
constexpr double Centres12[143] = {
    20.0, 21.2, 22.4, 23.7, 25.0, 26.5, 28.0, 30.0, 31.5, 33.5, 35.5, 37.5, 40.0, 42.5, 45.0, 47.5, 50.0,
    53.0, 56.0, 60.0, 63.0, 66.0, 71.0, 75.0, 80.0, 85.0, 90.0, 95.0, 100.0, 106.0, 112.0, 118.0, 125.0,
    133.0, 140.0, 150.0, 160.0, 170.0, 180.0, 190.0, 200.0, 212.0, 224.0, 237.0, 250.0, 265.0, 280.0, 300.0,
    315.0, 335.0, 355.0, 375.0, 400.0, 425.0, 450.0, 475.0, 500.0, 560.0, 600.0, 630.0, 660.0, 710.0, 750.0,
    800.0, 900.0, 950.0, 1000.0, 1060.0, 1120.0, 1180.0, 1250.0, 1330.0, 1400.0, 1500.0, 1600.0, 1700.0,
    1800.0, 1900.0, 2000.0, 2120.0, 2240.0, 2370.0, 2500.0, 2650.0, 2800.0, 3000.0, 3150.0, 3350.0, 3550.0,
    3750.0, 4000.0, 4250.0, 4500.0, 4750.0, 5000.0, 5300.0, 5600.0, 6000.0, 6300.0, 6600.0, 7100.0, 7500.0,
    8000.0, 8500.0, 9000.0, 10000.0, 10600.0, 11200.0, 11800.0, 12500.0, 13300.0, 14000.0, 16000.0, 17000.0,
    18000.0, 19000.0, 20000.0, 21200.0, 22400.0, 23700.0, 25000.0, 26500.0, 28000.0, 30000.0, 31500.0,
    33500.0, 37500.0, 40000.0, 42500.0, 45000.0, 47500.0, 50000.0, 53000.0, 56000.0, 60000.0, 63000.0,
    66000.0, 71000.0, 75000.0, 80000.0, 85000.0, 90000.0, 100000.0,
};
// These bands are so narrow that many low ones can fall between bins: at 48000 Hz and 4096 points
// the bins lie 11.7 Hz apart, while the 100 Hz band spans about 98.6 to 101.5 Hz.
constexpr double Centres24[265] = {
    20.0, 20.6, 21.2, 21.8, 22.4, 23.0, 23.7, 24.4, 25.0, 25.7, 26.5, 27.2, 28.0, 29.0, 30.0, 30.7, 31.5,
    32.5, 33.5, 34.5, 35.5, 36.5, 37.5, 38.7, 40.0, 41.2, 42.5, 43.7, 45.0, 46.2, 47.5, 49.7, 50.0, 51.5,
    53.0, 54.5, 56.0, 58.0, 60.0, 61.5, 63.0, 65.0, 67.0, 69.0, 71.0, 73.0, 77.5, 80.0, 85.0, 87.5, 90.0,
    92.5, 95.0, 97.5, 100.0, 103.0, 106.0, 109.0, 112.0, 115.0, 118.0, 121.0, 125.0, 130.0, 133.0, 137.0,
    140.0, 145.0, 150.0, 155.0, 160.0, 165.0, 175.0, 180.0, 185.0, 190.0, 195.0, 200.0, 206.0, 212.0, 218.0,
    224.0, 230.0, 237.0, 244.0, 250.0, 257.0, 265.0, 272.0, 280.0, 290.0, 300.0, 307.0, 315.0, 325.0, 335.0,
    345.0, 355.0, 365.0, 375.0, 387.0, 400.0, 412.0, 425.0, 437.0, 450.0, 462.0, 475.0, 487.0, 500.0, 515.0,
    530.0, 545.0, 560.0, 580.0, 600.0, 615.0, 630.0, 650.0, 670.0, 690.0, 710.0, 730.0, 775.0, 800.0, 850.0,
    875.0, 900.0, 925.0, 950.0, 975.0, 1000.0, 1030.0, 1060.0, 1090.0, 1120.0, 1150.0, 1180.0, 1210.0, 1250.0,
    1300.0, 1330.0, 1370.0, 1400.0, 1450.0, 1500.0, 1550.0, 1600.0, 1650.0, 1700.0, 1750.0, 1800.0, 1850.0,
    1900.0, 1950.0, 2000.0, 2060.0, 2120.0, 2180.0, 2240.0, 2300.0, 2370.0, 2440.0, 2500.0, 2570.0, 2650.0,
    2720.0, 2800.0, 3000.0, 3070.0, 3150.0, 3250.0, 3350.0, 3450.0, 3550.0, 3650.0, 3750.0, 3870.0, 4000.0,
    4120.0, 4250.0, 4370.0, 4500.0, 4620.0, 4750.0, 4870.0, 5000.0, 5150.0, 5300.0, 5450.0, 5600.0, 5800.0,
    6000.0, 6150.0, 6300.0, 6500.0, 6700.0, 6900.0, 7100.0, 7300.0, 7500.0, 7750.0, 8000.0, 8250.0, 8500.0,
    8750.0, 9000.0, 9250.0, 9500.0, 9750.0, 10000.0, 10300.0, 10600.0, 10900.0, 11200.0, 11500.0, 11800.0,
    12100.0, 12500.0, 13000.0, 13300.0, 13700.0, 14000.0, 14500.0, 15000.0, 15500.0, 16000.0, 16500.0,
    17000.0, 17500.0, 18000.0, 18500.0, 19000.0, 19500.0, 20000.0, 20600.0, 21200.0, 21800.0, 22400.0,
    23000.0, 23700.0, 24400.0, 25000.0, 25700.0, 26500.0, 27200.0, 28000.0, 29000.0, 30000.0, 30700.0,
    31500.0, 32500.0, 33500.0, 34500.0, 35500.0, 36500.0, 37500.0, 38700.0, 40000.0, 41200.0, 42500.0,
    43700.0, 45000.0, 46200.0, 47500.0,
};

struct Fraction {
    const double* centres;
    int count;
    double ratio;  // 2^(1/n)
};

// The position here is the fraction number, which is also the item index of RadioGroup1 and
// OctavesList, so the order must match both lists. The ratios are written out because std::pow is
// not dependably usable in a constant expression.
constexpr Fraction Fractions[] = {
    {Centres1, int(std::size(Centres1)), 2.0},
    {Centres3, int(std::size(Centres3)), 1.2599210498948732},
    {Centres6, int(std::size(Centres6)), 1.122462048309373},
    {Centres9, int(std::size(Centres9)), 1.080059738892306},
    {Centres12, int(std::size(Centres12)), 1.0594630943592953},
    {Centres24, int(std::size(Centres24)), 1.029302236643492},
};

}  // namespace

OctaveCentres OctaveCentreTable(int fraction)
{
    // A radio group with nothing chosen gives -1 and lands here. With a ratio of 1 both edges
    // equal the centre, so a band survives only if a bin falls exactly on it.
    if (fraction < 0 || fraction >= int(std::size(Fractions)))
        return {Centres1, int(std::size(Centres1)), 1.0};
    const Fraction& f = Fractions[fraction];
    return {f.centres, f.count, f.ratio};
}

// Cuts the table at half the rate and at the capacity, then packs the bands that hold a bin at the
// front of the three arrays. Entries past the returned count are left as they were.
int BuildOctaveBands(int fraction, int samplingRate, int points, double* centre, extended* lower, extended* upper,
                     int capacity)
{
    const OctaveCentres table = OctaveCentreTable(fraction);
    const double half = samplingRate * 0.5;
    // The table ends at its first centre above half the rate.
    int count = int(std::upper_bound(table.centres, table.centres + table.count, half) - table.centres);
    // This limits the centres looked at, not the bands kept; kept never passes j, so writes stay
    // below the capacity.
    count = std::min(count, capacity);
    // Both values are divisors below. The click handler passes zero for both when there is no main
    // window, and so gets no bands.
    if (points <= 0 || samplingRate <= 0)
        return 0;

    // Each centre is the geometric mean of its edges, so bands at exact ratios touch. Rounded
    // centres shift this: the 1/1 band at 63 Hz ends near 89.1 Hz and the one at 125 Hz starts
    // near 88.4 Hz, a small overlap.
    const double rootK = std::sqrt(table.ratio);
    // Bins beyond half the rate do not exist: the search stops at the last
    // bin of the spectrum, whatever the rate is in hertz.
    const int lastBin = points / 2;
    int kept = 0;
    for (int j = 0; j < count; ++j) {
        const extended lo = extended(table.centres[j]) / rootK;
        extended hi = lo * table.ratio;
        // At 44100 Hz the 16 kHz octave would reach about 22627 Hz and is cut to 22050. No centre
        // left exceeds half the rate, so lo stays at or below hi.
        if (hi > half)
            hi = half;
        // Truncation can put the first bin just below lo, so the loop tests real frequencies. In
        // the 1/3 table at 48000 Hz and 4096 points, 20 Hz spans about 17.8 to 22.4 Hz: both ends
        // give bin 1, at 11.7 Hz, and the band is dropped. For 25 Hz they give bins 1 and 2, and
        // bin 2 at 23.4 Hz keeps it.
        const int first = std::min(int(std::trunc(extended(points) * lo / samplingRate)), lastBin);
        const int last = std::min(int(std::trunc(extended(points) * hi / samplingRate)), lastBin);
        bool holdsBin = false;
        for (int b = first; b <= last && !holdsBin; ++b) {
            const double f = double(samplingRate) * b / points;
            holdsBin = lo <= f && f <= hi;
        }
        if (!holdsBin)
            continue;  // a band without a bin has no level to show
        centre[kept] = table.centres[j];
        lower[kept] = lo;
        upper[kept] = hi;
        ++kept;
    }
    return kept;
}

// Refills the band tables from the rate and buffer length of this moment; the result holds for
// those two values alone.
void TSetting::RadioGroup1Click(TObject*)
{
    const int fraction = RadioGroup1->ItemIndex();
    const int rate = Form1 ? Form1->SamplingRate : 0;
    const int points = Form1 ? Form1->BufferPoints : 0;
    FirstBand = 0;
    BandCount = BuildOctaveBands(fraction, rate, points, BandCentre.data(), BandLower.data(), BandUpper.data(),
                                 BandTableSize);
    // Without a main window the count is already 0 here, and only the redraw and the list update
    // are skipped.
    if (!Form1)
        return;
    Form1->DrawFrequencyAxis();
    // Set from code, the list runs no change handler: no echo back here.
    Form1->OctavesList->SetItemIndex(fraction);
}
