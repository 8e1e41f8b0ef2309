#pragma once
// The impedance meter's quadrature reference: a copy of one captured block
// whose component at the test frequency leads the input by 90 degrees with
// unit gain. For the nine supported (sampling rate, block size) pairs a
// second-order all-pass of 2 octaves bandwidth does it, tuned from the
// centre-frequency tables below; for any other pair a quarter-period delay
// with inverted sign gives the same lead approximately.
#include <array>
#include <cstdint>
#include <vector>

#include "vcl/SysTypes.h"

// Centre frequencies (Hz) of the all-pass whose phase at the test frequency
// f_j = fs (j + 1) / Nt is -270 degrees, one row per test frequency of a
// block of Nt samples, Nt / 2 + 1 rows. Each rule row is the root of
// alpha(w0) sin w = cos w0 - cos w on the table's 0.1 Hz grid; the row at
// f_j = fs / 2 has no root and holds a fixed value, as does the last row,
// which no block size reads.
struct HilbertTables {
    std::array<extended, 2049> Fc40960;       // 40960 Hz, Nt = 4096
    std::array<extended, 4097> Fc81920;       // 81920 Hz, Nt = 8192
    std::array<extended, 513> Fc40960N1024;   // 40960 Hz, Nt = 1024
    std::array<extended, 2049> Fc44100;       // 44100 Hz, Nt = 4096, offset grids
};

// The tables, generated on first use (thread-safe) and shared by all filters.
const HilbertTables& CentreFrequencyTables();

// Generates the tables into `tables` (what the first use runs; for the
// benchmark and for tests that regenerate them).
void GenerateCentreFrequencyTables(HilbertTables& tables);

// The root of the 90-degree condition for test frequency f at rate fs, in Hz,
// by a fixed number of bisection steps on (0, f) to below 1e-6 Hz.
double CentreFrequencyRoot(double fs, double f);

class THilbert {
public:
    // A negative period or size is taken as 0.
    THilbert(std::int32_t period, std::int32_t size);

    THilbert(const THilbert&) = delete;
    THilbert& operator=(const THilbert&) = delete;

    // Retunes the fallback: a zeroed delay line of period / 4 values. The
    // all-pass recursion state is kept.
    void SetPeriod(std::int32_t period);

    // Filters one block of count samples of the test frequency with index k
    // at sampling rate fs, bandwidth bw octaves. Afterwards InputCopy holds
    // the input and Output its 90-degree copy, entries 0 .. count - 1.
    // count above the constructed size is cut to it; a k outside
    // 0 .. count / 2 - 1 on a supported pair takes the fallback.
    void Filter(const extended* x, std::int32_t count, std::int32_t k, extended fs, extended bw);

    // The fallback: the input delayed by Q = period / 4 samples and negated,
    // continuous across blocks. A Q above count is cut to count for the block.
    void QuarterPeriodDelay(const extended* x, std::int32_t count);

    std::vector<extended> DelayLine;
    std::vector<extended> InputCopy;
    std::vector<extended> Output;
    std::int32_t Period = 0;

    const std::array<extended, 2049>& Fc40960;
    const std::array<extended, 4097>& Fc81920;
    const std::array<extended, 513>& Fc40960N1024;
    const std::array<extended, 2049>& Fc44100;

    // Recursion state: last and second-to-last output and input samples of
    // the previous all-pass block.
    extended Y1 = 0.0L;
    extended Y2 = 0.0L;
    extended X1 = 0.0L;
    extended X2 = 0.0L;

    // Coefficients of the last all-pass block: normalised, then raw.
    extended c0 = 0.0L;
    extended c1 = 0.0L;
    extended c2 = 0.0L;
    extended c3 = 0.0L;
    extended c4 = 0.0L;
    extended a0 = 0.0L;
    extended a1 = 0.0L;
    extended a2 = 0.0L;
    extended b0 = 0.0L;
    extended b1 = 0.0L;
    extended b2 = 0.0L;

private:
    // The centre frequency of a supported pair, or nullptr when the pair or
    // k is not served by a table.
    const extended* CentreFrequency(std::int32_t count, std::int32_t k, extended fs) const;

    std::int32_t Size = 0;
};
