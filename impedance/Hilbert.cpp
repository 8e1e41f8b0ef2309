#include "impedance/Hilbert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Global_var.h"

namespace {

// Bisection steps: (0, f) halved 40 times leaves under 4e-8 Hz for any test
// frequency up to 40960 Hz, far below the 0.1 Hz grid.
constexpr int BisectionSteps = 40;

// Centre frequencies of the grids of the 44100 Hz table, in micro-hertz: rows
// up to 1457 lie on the grid through the first, later rows on the other.
constexpr std::int64_t Grid44100Low = 5383301;
constexpr std::int64_t Grid44100High = 5385938;
constexpr int Grid44100LastLowRow = 1457;

// Nearest point of the 0.1 Hz grid through origin (micro-hertz) to r (Hz),
// as the nearest extended value to its six-decimal text.
extended OnGrid(double r, std::int64_t originMicro)
{
    const double tenths = std::floor((r - static_cast<double>(originMicro) * 1e-6) * 10.0 + 0.5);
    const std::int64_t micro = originMicro + static_cast<std::int64_t>(tenths) * 100000;
    return static_cast<extended>(micro) / 1000000.0L;
}

// One table of Nt / 2 + 1 rows at rate fs: the rule rows, then the two fixed
// rows at and beyond fs / 2 (in micro-hertz).
template <std::size_t Rows>
void FillTable(std::array<extended, Rows>& table, double fs, bool offsetGrids,
               std::int64_t nyquistRowMicro, std::int64_t lastRowMicro)
{
    const int nt = static_cast<int>(Rows - 1) * 2;
    for (int j = 0; j <= nt / 2 - 2; ++j) {
        const double root = CentreFrequencyRoot(fs, fs * (j + 1) / nt);
        const std::int64_t origin = !offsetGrids ? 0
            : (j <= Grid44100LastLowRow ? Grid44100Low : Grid44100High);
        table[j] = OnGrid(root, origin);
    }
    table[Rows - 2] = static_cast<extended>(nyquistRowMicro) / 1000000.0L;
    table[Rows - 1] = static_cast<extended>(lastRowMicro) / 1000000.0L;
}

}  // namespace

double CentreFrequencyRoot(double fs, double f)
{
    const double w = 2.0 * std::numbers::pi * f / fs;
    const double sinW = std::sin(w);
    // g(w0) = alpha(w0) sin w - (cos w0 - cos w): negative near 0, positive
    // just below w, one root between. The cosine difference is taken as a
    // product so that it keeps its digits at low frequencies.
    double lo = 0.0;
    double hi = w;
    for (int step = 0; step < BisectionSteps; ++step) {
        const double w0 = 0.5 * (lo + hi);
        const double sinW0 = std::sin(w0);
        const double alpha = sinW0 * std::sinh(std::numbers::ln2 * w0 / sinW0);
        const double g = alpha * sinW - 2.0 * std::sin(0.5 * (w + w0)) * std::sin(0.5 * (w - w0));
        (g < 0.0 ? lo : hi) = w0;
    }
    return 0.5 * (lo + hi) * fs / (2.0 * std::numbers::pi);
}

void GenerateCentreFrequencyTables(HilbertTables& tables)
{
    FillTable(tables.Fc40960, 40960.0, false, 18316600000, 18316600000);
    // 5 j Hz at and beyond fs / 2, so that no row is 0 Hz.
    FillTable(tables.Fc81920, 81920.0, false, 20475000000, 20480000000);
    FillTable(tables.Fc40960N1024, 40960.0, false, 17630600000, 17830600000);
    FillTable(tables.Fc44100, 44100.0, true, 19346985937, 19446985937);
}

const HilbertTables& CentreFrequencyTables()
{
    static const HilbertTables tables = [] {
        HilbertTables t;
        GenerateCentreFrequencyTables(t);
        return t;
    }();
    return tables;
}

THilbert::THilbert(std::int32_t period, std::int32_t size)
    : Fc40960(CentreFrequencyTables().Fc40960),
      Fc81920(CentreFrequencyTables().Fc81920),
      Fc40960N1024(CentreFrequencyTables().Fc40960N1024),
      Fc44100(CentreFrequencyTables().Fc44100),
      Size(std::max<std::int32_t>(size, 0))
{
    SetPeriod(period);
    InputCopy.resize(static_cast<std::size_t>(Size));
    Output.resize(static_cast<std::size_t>(Size));
}

void THilbert::SetPeriod(std::int32_t period)
{
    Period = std::max<std::int32_t>(period, 0);
    DelayLine.assign(static_cast<std::size_t>(Period / 4), 0.0L);
}

const extended* THilbert::CentreFrequency(std::int32_t count, std::int32_t k, extended fs) const
{
    // A table built for blocks of Nt samples serves blocks of Nt / m samples
    // with entry m (k + 1) - 1: the same test frequency fs (k + 1) / count.
    struct Pair {
        extended fs;
        std::int32_t count;
        const extended* table;
        std::int32_t m;
    };
    const Pair pairs[] = {
        {40960.0L, 4096, Fc40960.data(), 1},      {40960.0L, 2048, Fc40960.data(), 2},
        {40960.0L, 1024, Fc40960N1024.data(), 1}, {44100.0L, 4096, Fc44100.data(), 1},
        {44100.0L, 2048, Fc44100.data(), 2},      {44100.0L, 1024, Fc44100.data(), 4},
        {81920.0L, 8192, Fc81920.data(), 1},      {81920.0L, 4096, Fc81920.data(), 2},
        {81920.0L, 2048, Fc81920.data(), 4},
    };
    if (k < 0 || k > count / 2 - 1)
        return nullptr;
    for (const Pair& p : pairs)
        if (p.fs == fs && p.count == count)
            return p.table + (p.m * (k + 1) - 1);
    return nullptr;
}

void THilbert::Filter(const extended* x, std::int32_t count, std::int32_t k, extended fs, extended bw)
{
    count = std::clamp<std::int32_t>(count, 0, Size);
    const extended* fc = CentreFrequency(count, k, fs);
    if (fc == nullptr) {
        QuarterPeriodDelay(x, count);
        return;
    }

    const extended w0 = ConstantsTable::TwoPi * *fc / fs;
    const extended sinW0 = std::sin(w0);
    const extended alpha = sinW0 * std::sinh(std::log(2.0L) / 2.0L * bw * w0 / sinW0);
    b0 = 1.0L - alpha;
    b1 = -2.0L * std::cos(w0);
    b2 = 1.0L + alpha;
    a0 = 1.0L + alpha;
    a1 = -2.0L * std::cos(w0);
    a2 = 1.0L - alpha;
    c0 = b0 / a0;
    c1 = b1 / a0;
    c2 = b2 / a0;
    c3 = -a1 / a0;
    c4 = -a2 / a0;

    // Direct form I; the supported block sizes are all 1024 or more.
    extended xm1 = X1, xm2 = X2, ym1 = Y1, ym2 = Y2;
    for (std::int32_t n = 0; n < count; ++n) {
        const extended xn = x[n];
        const extended yn = c0 * xn + c1 * xm1 + c2 * xm2 + c3 * ym1 + c4 * ym2;
        InputCopy[n] = xn;
        Output[n] = yn;
        xm2 = xm1;
        xm1 = xn;
        ym2 = ym1;
        ym1 = yn;
    }
    X1 = xm1;
    X2 = xm2;
    Y1 = ym1;
    Y2 = ym2;
}

void THilbert::QuarterPeriodDelay(const extended* x, std::int32_t count)
{
    count = std::clamp<std::int32_t>(count, 0, Size);
    const std::int32_t q = std::min<std::int32_t>(Period / 4, count);
    for (std::int32_t n = 0; n < count; ++n) {
        InputCopy[n] = x[n];
        Output[n] = n < q ? -DelayLine[n] : -x[n - q];
    }
    // The block's last q inputs, oldest first; with q cut to count the rest
    // of the line keeps its values.
    std::copy(x + (count - q), x + count, DelayLine.begin());
}
