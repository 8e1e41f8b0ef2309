// The quadrature reference filter and its centre-frequency tables. The tables
// are checked row by row against tests/impedance/data/hilbert_tables.txt and
// the all-pass recursion against data/hilbert_lfilter.txt, both written by
// tests/impedance/hilbert_reference.py (numpy and scipy); the leads and
// the quarter-period delay are checked against analytic values.
#include "impedance/Hilbert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One constant at the full precision of extended, so that the expected values below are not
// limited by a double's pi.
constexpr extended kPi = std::numbers::pi_v<extended>;

// One row of a reference table. The text is kept beside the parsed value so that a mismatch can be
// reported with the digits as they stand in the file.
struct ReferenceRow {
    std::string text;  // the row's value as written by the reference
    extended value;
    double root;       // NaN for the rows without a root
};

const std::map<std::string, std::vector<ReferenceRow>>& ReferenceTables()
{
    // Parsed at the first call and kept for all later tests. If the file cannot be opened the map
    // stays empty, and the callers' at() throws, which fails the test instead of comparing
    // nothing.
    static const auto tables = [] {
        std::map<std::string, std::vector<ReferenceRow>> t;
        std::ifstream in(std::string(KORVELLE_IMPEDANCE_TEST_DATA) + "/hilbert_tables.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name, text, root;
            std::size_t j = 0;
            // The columns are table name, row index, value and root. The numbers are read as text
            // because strtod accepts "nan", which stream extraction does not, and strtold keeps
            // the full precision.
            fields >> name >> j >> text >> root;
            auto& rows = t[name];
            // The rows of each table must come in order from 0 without gaps, because the position
            // in the vector serves as the row index from here on.
            EXPECT_EQ(rows.size(), j);
            rows.push_back({text, std::strtold(text.c_str(), nullptr), std::strtod(root.c_str(), nullptr)});
        }
        return t;
    }();
    return tables;
}

// A table made for nt samples at rate fs. Row j belongs to DFT bin j + 1, that is to fs * (j + 1)
// / nt Hz, and the name is the key both in the reference file and in Generated().
struct TableCase {
    const char* name;
    double fs;
    int nt;
};

constexpr TableCase kTables[] = {
    {"Fc40960", 40960.0, 4096},
    {"Fc81920", 81920.0, 8192},
    {"Fc40960N1024", 40960.0, 1024},
    {"Fc44100", 44100.0, 4096},
};

// Copies the named table into a vector, so that tables of different lengths can go through one
// loop. A name not listed falls through to Fc44100, so a new table needs its own branch here.
std::vector<extended> Generated(const HilbertTables& t, const std::string& name)
{
    if (name == "Fc40960")
        return {t.Fc40960.begin(), t.Fc40960.end()};
    if (name == "Fc81920")
        return {t.Fc81920.begin(), t.Fc81920.end()};
    if (name == "Fc40960N1024")
        return {t.Fc40960N1024.begin(), t.Fc40960N1024.end()};
    return {t.Fc44100.begin(), t.Fc44100.end()};
}

// The lead in degrees at f of the 2-octave all-pass centred at fc.
extended LeadDegrees(extended fs, extended f, extended fc)
{
    const extended w = 2 * kPi * f / fs;
    const extended w0 = 2 * kPi * fc / fs;
    // The usual bandwidth term sin(w0) * sinh(ln 2 / 2 * octaves * w0 / sin(w0)), with 2 octaves
    // put in. It needs w0 strictly between 0 and pi.
    const extended alpha = std::sin(w0) * std::sinh(std::log(2.0L) * w0 / std::sin(w0));
    // The all-pass lags 180 degrees at fc and more above it; adding 360 turns the lag into a lead.
    // Far below half the rate, f = 2 * fc makes the atan2 135 degrees, so the lag is 270 and the
    // lead 90. This is why 10 Hz goes with a centre of 5 Hz.
    return -2 * std::atan2(alpha * std::sin(w), std::cos(w) - std::cos(w0)) * 180 / kPi + 360;
}

// Bin `bin` of the DFT of v[0 .. n-1].
std::complex<extended> Bin(const std::vector<extended>& v, int n, int bin)
{
    // Summed directly, as only a single bin is wanted. The vector must hold at least n values.
    std::complex<extended> sum = 0;
    for (int i = 0; i < n; ++i) {
        const extended phase = -2 * kPi * bin * static_cast<extended>(i % n) / n;
        sum += v[i] * std::complex<extended>(std::cos(phase), std::sin(phase));
    }
    return sum;
}

// Lead in degrees of Output over InputCopy at DFT bin `bin` of the last block.
extended MeasuredLead(const THilbert& h, int count, int bin)
{
    // Dividing the two bins cancels the input's own amplitude and phase, leaving the filter's. The
    // tone must make a whole number of cycles in count samples, or leakage from its neighbours
    // would shift the angle. arg() gives -180 to 180, so a negative angle is moved up by a full
    // turn.
    const extended lead = std::arg(Bin(h.Output, count, bin) / Bin(h.InputCopy, count, bin)) * 180 / kPi;
    return lead < 0 ? lead + 360 : lead;
}

// The frequency is given as a fraction of the rate, so 10 Hz at 40960 Hz is 10 / 40960, and bin b
// of N samples is b / N. The phase is in radians.
std::vector<extended> Sine(int count, extended cyclesPerSample, extended phase = 0)
{
    std::vector<extended> x(count);
    for (int n = 0; n < count; ++n)
        x[n] = std::sin(2 * kPi * cyclesPerSample * n + phase);
    return x;
}

// ---------------------------------------------------------------- tables

TEST(CentreFrequencyTables, SizesAndFirstRows)
{
    const HilbertTables& t = CentreFrequencyTables();
    // A table for nt samples has nt / 2 + 1 rows: 4096 gives 2049, 8192 gives 4097 and 1024 gives
    // 513.
    EXPECT_EQ(t.Fc40960.size(), 2049u);
    EXPECT_EQ(t.Fc81920.size(), 4097u);
    EXPECT_EQ(t.Fc40960N1024.size(), 513u);
    EXPECT_EQ(t.Fc44100.size(), 2049u);
    // The first row is half the first bin's frequency: 40960 / 4096 = 10 Hz gives 5, 40960 / 1024
    // = 40 Hz gives 20, and 44100 / 4096 = 10.7666 Hz gives 5.3833.
    EXPECT_EQ(t.Fc40960[0], 5.0L);
    EXPECT_EQ(t.Fc81920[0], 5.0L);
    EXPECT_EQ(t.Fc40960N1024[0], 20.0L);
    EXPECT_EQ(t.Fc44100[0], 5.383301L);
}

TEST(CentreFrequencyTables, EveryRowEqualsTheIndependentReference)
{
    const HilbertTables& t = CentreFrequencyTables();
    for (const auto& c : kTables) {
        const auto& expected = ReferenceTables().at(c.name);
        const auto got = Generated(t, c.name);
        // Compared first, since the loop indexes the reference by the generated table's length.
        // The values are then compared exactly, with no tolerance.
        ASSERT_EQ(expected.size(), got.size()) << c.name;
        for (std::size_t j = 0; j < got.size(); ++j)
            ASSERT_EQ(got[j], expected[j].value) << c.name << "[" << j << "] reference " << expected[j].text;
    }
}

TEST(CentreFrequencyTables, RuleRowsLieOnTheirGridNearTheRootWithA90DegreeLead)
{
    const HilbertTables& t = CentreFrequencyTables();
    for (const auto& c : kTables) {
        const auto& reference = ReferenceTables().at(c.name);
        const auto got = Generated(t, c.name);
        const bool offset = std::string(c.name) == "Fc44100";
        extended worst = 0;
        // The last two rows are left out: they hold fixed values and have no root to be compared
        // with.
        for (int j = 0; j <= c.nt / 2 - 2; ++j) {
            // The 40960 and 81920 Hz tables lie on whole tenths of a hertz. The 44100 Hz table
            // counts its tenths from 5.383301 up to row 1457 and from 5.385938 after it.
            const extended origin = !offset ? 0.0L : (j <= 1457 ? 5.383301L : 5.385938L);
            // The distance from the origin in steps of 0.1 Hz, which must be a whole number:
            // 19521.785938 - 5.385938 = 19516.4 Hz is 195164 steps.
            const extended tenths = 10 * (got[j] - origin);
            ASSERT_NEAR(tenths, std::nearbyint(tenths), 1e-9) << c.name << "[" << j << "]";
            // Half a grid step, so the row is the grid point nearest to the root: 5430.26 becomes
            // 5430.3.
            ASSERT_NEAR(got[j], reference[j].root, 0.05) << c.name << "[" << j << "]";
            const extended f = c.fs * (j + 1) / c.nt;
            const extended error = std::fabs(LeadDegrees(c.fs, f, got[j]) - 90);
            // The offset grid is coarse against the lowest test frequencies.
            const double tolerance = offset && j >= 1 && j <= 21 ? 0.25 : 0.03;
            // In Fc44100 the wider limit covers rows 1 to 21, test frequencies of about 21.5 to
            // 237 Hz. Row 0 keeps the narrow one, as it lies on the grid's origin, at half its
            // test frequency.
            ASSERT_LT(error, tolerance) << c.name << "[" << j << "]";
            worst = std::max(worst, error);
        }
        // Only noted in the test report, one property for each table; it does not decide the
        // result.
        RecordProperty(std::string(c.name) + "_worst_lead_error_deg", std::to_string(static_cast<double>(worst)));
    }
}

TEST(CentreFrequencyTables, RowsAtAndBeyondHalfTheRateHoldFixedValues)
{
    const HilbertTables& t = CentreFrequencyTables();
    // Row 2047 stands for bin 2048, 20480 Hz, exactly half the rate. There sin(w) is 0 and the
    // lead is 0 whatever the centre, so no root exists and the values are plain constants. They
    // need not continue the rise: Fc44100[2047] is below Fc44100[2046].
    EXPECT_EQ(t.Fc40960[2047], 18316.6L);
    EXPECT_EQ(t.Fc40960[2048], 18316.6L);
    EXPECT_EQ(t.Fc40960N1024[511], 17630.6L);
    EXPECT_EQ(t.Fc40960N1024[512], 17830.6L);
    EXPECT_EQ(t.Fc44100[2047], 19346.985937L);
    EXPECT_EQ(t.Fc44100[2048], 19446.985937L);
    EXPECT_EQ(t.Fc81920[4095], 20475.0L);
    EXPECT_EQ(t.Fc81920[4096], 20480.0L);
    // Near half the rate the rows follow the rule too.
    EXPECT_EQ(t.Fc40960[1000], 5430.3L);
    EXPECT_EQ(t.Fc40960[2046], 18131.8L);
    EXPECT_EQ(t.Fc81920[3037], 18520.3L);
    EXPECT_EQ(t.Fc40960N1024[510], 17558.1L);
    EXPECT_EQ(t.Fc44100[2046], 19521.785938L);
    for (const auto& c : kTables)
        for (extended v : Generated(t, c.name)) {
            // Strictly inside 0 and half the rate, sin(w0) stays above 0, and the bandwidth term
            // can divide by it.
            ASSERT_GT(v, 0.0L) << c.name;
            ASSERT_LT(v, c.fs / 2) << c.name;
        }
}

TEST(CentreFrequencyTables, RootsOfTheCondition)
{
    struct Root {
        double fs;
        int nt;
        int j;
        double hz;
    };
    const Root roots[] = {
        {40960, 4096, 10, 55.00},     {40960, 4096, 1000, 5430.26}, {40960, 4096, 2000, 15536.67},
        {40960, 4096, 2046, 18131.80}, {81920, 8192, 2000, 10854.18}, {81920, 8192, 2755, 16167.95},
        {81920, 8192, 3036, 18511.50}, {81920, 8192, 3037, 18520.33}, {40960, 1024, 250, 5449.28},
        {40960, 1024, 510, 17558.11},  {44100, 4096, 1000, 5846.54},  {44100, 4096, 2046, 19521.79},
    };
    // The listed roots have two decimals, hence the 0.01 Hz. CentreFrequencyRoot takes the rate
    // and the test frequency and gives the centre before it is rounded to the grid.
    for (const auto& r : roots)
        EXPECT_NEAR(CentreFrequencyRoot(r.fs, r.fs * (r.j + 1) / r.nt), r.hz, 0.01) << r.fs << " " << r.j;
    // Every root to 1e-6 Hz against the reference's.
    for (const auto& c : kTables) {
        const auto& reference = ReferenceTables().at(c.name);
        // Stops before the last two rows, whose reference root is NaN and would fail any
        // comparison.
        for (int j = 0; j <= c.nt / 2 - 2; ++j)
            ASSERT_NEAR(CentreFrequencyRoot(c.fs, c.fs * (j + 1) / c.nt), reference[j].root, 1e-6)
                << c.name << "[" << j << "]";
    }
}

TEST(CentreFrequencyTables, GeneratedOnceAndSharedByAllFilters)
{
    const HilbertTables* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes its own element, so the threads share nothing but the call being tested.
    // The pointers are read only after every join.
    for (auto& s : seen)
        threads.emplace_back([&s] { s = &CentreFrequencyTables(); });
    for (auto& th : threads)
        th.join();
    for (const auto* s : seen)
        EXPECT_EQ(s, &CentreFrequencyTables());

    // Filters of different period and size must still show the same table addresses, so building a
    // filter copies no table.
    THilbert a(100, 1024), b(10, 4096);
    EXPECT_EQ(&a.Fc40960, &b.Fc40960);
    EXPECT_EQ(&a.Fc44100, &CentreFrequencyTables().Fc44100);

    // Generating again gives the same values.
    auto again = std::make_unique<HilbertTables>();
    // Fills a second set owned by this test and leaves the shared one as it is, so the two can be
    // compared value by value.
    GenerateCentreFrequencyTables(*again);
    for (const auto& c : kTables)
        EXPECT_EQ(Generated(*again, c.name), Generated(CentreFrequencyTables(), c.name)) << c.name;
}

// ---------------------------------------------------------------- filter

TEST(THilbertFilter, TenHertzSineBecomesTheCosineBlockByBlock)
{
    // max |y - cos| per block, from scipy.signal.lfilter with Fc = 5.0 Hz.
    const double expected[8] = {1.000000e+00, 2.026061e-01, 1.018306e-02, 9.296680e-04,
                                1.724711e-04, 8.112792e-06, 8.562356e-07, 2.117996e-07};
    constexpr int kN = 4096;
    // The period is 40960 / 10 = 4096 samples, and k = 0 below means bin 1, the 10 Hz of the
    // input.
    THilbert h(4096, kN);
    EXPECT_EQ(h.Fc40960[0], 5.0L);
    const auto x = Sine(8 * kN, 10.0L / 40960);
    for (int b = 0; b < 8; ++b) {
        h.Filter(x.data() + b * kN, kN, 0, 40960.0L, 2.0L);
        extended worst = 0;
        for (int n = 0; n < kN; ++n) {
            EXPECT_EQ(h.InputCopy[n], x[b * kN + n]);
            // The cosine is taken at the sample's place in the whole signal, not in its block. A
            // recursion restarted at a block's edge would bring the start-up error back instead of
            // letting it fade.
            worst = std::max(worst, std::fabs(h.Output[n] - std::cos(2 * kPi * 10 * (b * kN + n) / 40960)));
        }
        // The limit is 0.5 % of each expected error, so the last block, at about 2e-7, is checked
        // as closely in proportion as the first.
        EXPECT_NEAR(static_cast<double>(worst), expected[b], 5e-3 * expected[b]) << "block " << b;
    }
}

TEST(THilbertFilter, BlocksContinueOneUninterruptedRecursion)
{
    std::map<int, extended> reference;
    std::ifstream in(std::string(KORVELLE_IMPEDANCE_TEST_DATA) + "/hilbert_lfilter.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int i = 0;
        std::string y;
        fields >> i >> y;
        reference[i] = std::strtold(y.c_str(), nullptr);
    }
    // With a missing or short file the loop below would compare few samples or none and still
    // pass.
    ASSERT_GT(reference.size(), 300u);

    constexpr int kN = 4096;
    constexpr extended fs = 40960;
    std::vector<extended> x(3 * kN);
    // 10010 Hz is bin 1001, matching k = 1000; the 1234.5 Hz part lies between bins, so the check
    // does not rest on a signal that repeats with every block.
    for (int n = 0; n < 3 * kN; ++n)
        x[n] = std::sin(2 * kPi * 10010 * n / fs) + 0.5L * std::sin(2 * kPi * 1234.5L * n / fs + 0.3L);
    THilbert h(4, kN);
    for (int b = 0; b < 3; ++b) {
        h.Filter(x.data() + b * kN, kN, 1000, fs, 2.0L);
        for (const auto& [i, y] : reference)
            if (i / kN == b) {
                // The reference numbers its samples over all three blocks: sample 5000 is looked
                // up in block 1 at index 904.
                ASSERT_NEAR(h.Output[i % kN], y, 1e-9) << "sample " << i;
            }
    }
    EXPECT_EQ(h.X1, x[3 * kN - 1]);
    EXPECT_EQ(h.X2, x[3 * kN - 2]);
    EXPECT_EQ(h.Y1, h.Output[kN - 1]);
    EXPECT_EQ(h.Y2, h.Output[kN - 2]);
    EXPECT_EQ(h.c2, 1.0L);
    EXPECT_EQ(h.b2, h.a0);
    EXPECT_EQ(h.b0, h.a2);
}

TEST(THilbertFilter, NearHalfTheRateTheLeadStays90Degrees)
{
    constexpr int kN = 4096;
    const int k = 2046;
    THilbert h(2, kN);
    // Bin 2047 is 20470 Hz, one bin below half the rate and the last one whose centre comes from a
    // root.
    const auto x = Sine(8 * kN, static_cast<extended>(k + 1) / kN);
    for (int b = 0; b < 8; ++b)
        h.Filter(x.data() + b * kN, kN, k, 40960.0L, 2.0L);
    extended worst = 0;
    // Only the eighth block is compared, once the start-up error has faded.
    for (int n = 0; n < kN; ++n)
        worst = std::max(worst, std::fabs(h.Output[n] - std::cos(2 * kPi * (k + 1) * (7 * kN + n) / kN)));
    EXPECT_LT(worst, 1e-5L);
}

TEST(THilbertFilter, EachSupportedPairReadsItsTableEntry)
{
    struct Pair {
        extended fs;
        int count;
        const char* table;
        int step;  // entry step * (k + 1) - 1
    };
    const Pair pairs[] = {
        {40960, 4096, "Fc40960", 1},      {40960, 2048, "Fc40960", 2}, {40960, 1024, "Fc40960N1024", 1},
        {44100, 4096, "Fc44100", 1},      {44100, 2048, "Fc44100", 2}, {44100, 1024, "Fc44100", 4},
        {81920, 8192, "Fc81920", 1},      {81920, 4096, "Fc81920", 2}, {81920, 2048, "Fc81920", 4},
    };
    for (const auto& p : pairs) {
        for (int k : {0, 1, p.count / 6, p.count / 2 - 2}) {
            // A shorter block has wider bins, so it uses every second or fourth row. With 2048
            // samples at 40960 Hz, k = 3 is 80 Hz and reads row 2 * 4 - 1 = 7, which is 80 Hz in
            // the 4096 table too.
            const int entry = p.step * (k + 1) - 1;
            const extended fc = ReferenceTables().at(p.table)[entry].value;
            const extended f = p.fs * (k + 1) / p.count;
            THilbert h(static_cast<std::int32_t>(p.fs / f), p.count);
            const auto x = Sine(8 * p.count, static_cast<extended>(k + 1) / p.count, 0.4L);
            for (int b = 0; b < 8; ++b)
                h.Filter(x.data() + b * p.count, p.count, k, p.fs, 2.0L);
            const auto in = Bin(h.InputCopy, p.count, k + 1);
            const auto out = Bin(h.Output, p.count, k + 1);
            // The expected lead is computed from the reference's centre for that row, not taken as
            // 90 degrees, so the grid's rounding does not count as an error of the filter.
            EXPECT_NEAR(MeasuredLead(h, p.count, k + 1), LeadDegrees(p.fs, f, fc), 2e-3)
                << p.fs << " Hz, " << p.count << " samples, k " << k;
            // An all-pass changes only the phase, so the amplitude must come through unchanged.
            EXPECT_NEAR(std::abs(out) / std::abs(in), 1.0L, 1e-4) << p.fs << " " << p.count << " " << k;
        }
    }
}

TEST(THilbertFilter, OtherRatesTakeTheQuarterPeriodDelay)
{
    struct Case {
        int k;
        int q;
        extended lead;
    };
    // Period trunc(4096 / (k + 1)), Q its quarter; lead 180 - 360 Q (k + 1) / 4096.
    for (const Case& c : {Case{0, 1024, 90.0L}, Case{2, 341, 90.087890625L}}) {
        constexpr int kN = 4096;
        // For k = 2 the period is 4096 / 3 = 1365 and its quarter 341, both cut down to whole
        // samples; this makes the lead 90.0879 instead of 90.
        THilbert h(kN / (c.k + 1), kN);
        ASSERT_EQ(h.DelayLine.size(), static_cast<std::size_t>(c.q));
        const auto x = Sine(2 * kN, static_cast<extended>(c.k + 1) / kN, 0.7L);
        h.Filter(x.data(), kN, c.k, 48000.0L, 2.0L);
        // The negation adds 180 degrees and the quarter-period delay takes about 90 away, which
        // leaves the lead. The first q outputs come from a delay line still full of zeros.
        for (int n = 0; n < kN; ++n)
            ASSERT_EQ(h.Output[n], n < c.q ? 0.0L : -x[n - c.q]) << n;
        h.Filter(x.data() + kN, kN, c.k, 48000.0L, 2.0L);
        // Now the first q outputs are the end of the block before, so the delay runs on across
        // calls. The lead is measured on this block, as it has no leading zeros.
        for (int n = 0; n < kN; ++n)
            ASSERT_EQ(h.Output[n], -x[kN + n - c.q]) << n;
        EXPECT_NEAR(MeasuredLead(h, kN, c.k + 1), c.lead, 1e-9);
        // The all-pass was not touched.
        EXPECT_EQ(h.X1, 0.0L);
        EXPECT_EQ(h.Y1, 0.0L);
        EXPECT_EQ(h.c0, 0.0L);
    }

    // The block size must match too.
    THilbert h(40, 3000);
    const auto x = Sine(3000, 0.025L);
    // 44100 Hz has a table but not for 3000 samples. The period of 40 gives a delay of 10.
    h.Filter(x.data(), 3000, 0, 44100.0L, 2.0L);
    for (int n = 0; n < 3000; ++n)
        ASSERT_EQ(h.Output[n], n < 10 ? 0.0L : -x[n - 10]) << n;
    EXPECT_EQ(h.a0, 0.0L);
}

TEST(THilbertFilter, SetPeriodRestartsTheDelayLineButNotTheRecursion)
{
    constexpr int kN = 2048;
    const auto x = Sine(3 * kN, 0.01234L);
    // steady gets only the table-pair blocks and shows what retuned must still give after the
    // delay block and the new period.
    THilbert retuned(400, kN), steady(400, kN);
    retuned.Filter(x.data(), kN, 5, 40960.0L, 2.0L);
    steady.Filter(x.data(), kN, 5, 40960.0L, 2.0L);
    retuned.Filter(x.data(), kN, 5, 48000.0L, 2.0L);  // fills the delay line
    retuned.SetPeriod(803);
    EXPECT_EQ(retuned.Period, 803);
    // 803 / 4 is cut down to 200.
    ASSERT_EQ(retuned.DelayLine.size(), 200u);
    for (extended v : retuned.DelayLine)
        EXPECT_EQ(v, 0.0L);

    retuned.Filter(x.data() + kN, kN, 5, 40960.0L, 2.0L);
    steady.Filter(x.data() + kN, kN, 5, 40960.0L, 2.0L);
    for (int n = 0; n < kN; ++n)
        ASSERT_EQ(retuned.Output[n], steady.Output[n]) << n;

    // The block at 40960 Hz in between went through the all-pass and left the delay line alone, so
    // the first 200 outputs are still zeros.
    retuned.Filter(x.data() + 2 * kN, kN, 5, 48000.0L, 2.0L);
    for (int n = 0; n < kN; ++n)
        ASSERT_EQ(retuned.Output[n], n < 200 ? 0.0L : -x[2 * kN + n - 200]) << n;
}

TEST(THilbertFilter, GuardsKeepEveryAccessInsideTheArrays)
{
    const auto x = Sine(8192, 0.003L);

    // A count above the constructed size is cut to it; here that makes
    // 40960 Hz with 2048 samples, a table pair, reading entry 2k + 1.
    THilbert cut(20, 2048), exact(20, 2048);
    // 4096 samples at 40960 Hz are a table pair as well, but would read row 3 instead of row 7.
    // Equal outputs therefore show that the count is cut before the row is chosen.
    cut.Filter(x.data(), 4096, 3, 40960.0L, 2.0L);
    exact.Filter(x.data(), 2048, 3, 40960.0L, 2.0L);
    EXPECT_EQ(cut.Output.size(), 2048u);
    EXPECT_EQ(cut.Output, exact.Output);
    EXPECT_NE(cut.c0, 0.0L);

    // A k outside 0 .. count / 2 - 1 on a table pair takes the fallback.
    for (int k : {-1, 2048, 1 << 30}) {
        THilbert h(40, 4096);
        // The limit follows the block, not the table's length: k = 2048 would still be a row of
        // the 2049, yet it must take the delay.
        h.Filter(x.data(), 4096, k, 40960.0L, 2.0L);
        for (int n = 0; n < 4096; ++n)
            ASSERT_EQ(h.Output[n], n < 10 ? 0.0L : -x[n - 10]) << "k " << k << " n " << n;
        EXPECT_EQ(h.c0, 0.0L);
    }

    // A quarter period above count is cut to count for the block.
    THilbert longQ(400, 64);
    // A quarter of 400 is 100, more than the 64 samples of the block. Cut to 64, the delay gives
    // one block of zeros and then exactly the block before, negated.
    longQ.Filter(x.data(), 64, 0, 48000.0L, 2.0L);
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(longQ.Output[n], 0.0L);
    longQ.Filter(x.data() + 64, 64, 0, 48000.0L, 2.0L);
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(longQ.Output[n], -x[n]);

    // Negative size and period are taken as 0; a negative count does nothing.
    THilbert empty(-8, -3);
    EXPECT_EQ(empty.Period, 0);
    EXPECT_TRUE(empty.Output.empty());
    EXPECT_TRUE(empty.DelayLine.empty());
    // The size is 0, so the count of 10 is cut to 0 and no sample is written.
    empty.Filter(x.data(), 10, 0, 40960.0L, 2.0L);
    empty.Filter(x.data(), -10, 0, 48000.0L, 2.0L);

    // A period below 4: no delay, the output is the negated input.
    THilbert shortPeriod(-8, 16);
    // 3 / 4 is 0 in whole numbers, so the delay line is empty and each sample must pass straight
    // through, negated.
    shortPeriod.SetPeriod(3);
    shortPeriod.Filter(x.data(), 16, 0, 48000.0L, 2.0L);
    for (int n = 0; n < 16; ++n)
        ASSERT_EQ(shortPeriod.Output[n], -x[n]);
}

}  // namespace
