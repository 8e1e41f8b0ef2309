// The loopback's test jig: the divider of a reference resistor and a part,
// made digital by the bilinear transform prewarped at the match frequency.
// A perfect meter reads Rref H / (1 - H) of the digital filter: exactly the
// part at the match frequency, and the part at the prewarped frequency
// w0 tan(pi f / fs) / tan(pi f0 / fs) elsewhere. Expected numbers from
// numpy (the table below).
#include <gtest/gtest.h>

#include <cmath>

#include "audio/VirtualLoopback.h"

namespace {

using audio::JigCircuit;
using audio::JigFilter;
using audio::JigState;

struct Row {
    const char* name;
    JigCircuit part;
    double f;
    double re, im;
};

TEST(Jig, DigitalDividerReadsThePartAtPrewarpedFrequencies)
{
    const double rref = 1000;
    const JigCircuit rc = JigCircuit::SeriesRC(220, 1e-6, rref);
    const JigCircuit rl = JigCircuit::Inductor(0.1, 10, rref);
    const JigCircuit prc = JigCircuit::ParallelRC(470, 100e-9, rref);
    const JigCircuit rlc{JigCircuit::Series, 50, 0.01, 2e-6, rref};
    const Row rows[] = {
        {"rc", rc, 1000, 220.000000000, -159.154943092},   {"rc", rc, 250, 220.000000000, -637.792896075},
        {"rc", rc, 3000, 220.000000000, -52.214486989},    {"rc", rc, 12000, 220.000000000, -9.305952553},
        {"rl", rl, 1000, 10.000000000, 628.318530718},     {"rl", rl, 250, 10.000000000, 156.790708419},
        {"rl", rl, 12000, 10.000000000, 10745.810214616},  {"prc", prc, 1000, 432.300052864, -127.662403001},
        {"prc", prc, 250, 467.461470693, -34.447999120},   {"prc", prc, 3000, 259.634080215, -233.705288969},
        {"prc", prc, 12000, 17.730589180, -89.548886771},  {"rlc", rlc, 1000, 50.000000000, -16.745618474},
        {"rlc", rlc, 250, 50.000000000, -303.217377195},   {"rlc", rlc, 3000, 50.000000000, 165.410486099},
        {"rlc", rlc, 12000, 50.000000000, 1069.928045185},
    };
    audio::VirtualLoopback& loopback = audio::VirtualLoopback::Instance();
    for (const Row& r : rows) {
        loopback.SetJig(r.part);
        long double re = 0, im = 0;
        loopback.ImpedanceAt(r.f, 40960, re, im);
        const double scale = std::hypot(r.re, r.im);
        EXPECT_NEAR(double(re), r.re, scale * 1e-9) << r.name << " " << r.f;
        EXPECT_NEAR(double(im), r.im, scale * 1e-9) << r.name << " " << r.f;
    }
    loopback.SetJig(JigCircuit{});
}

TEST(Jig, PresetsOfTheDivider)
{
    // Open passes the source, a short silences the part's input, a resistor
    // is a plain gain.
    struct Case {
        JigCircuit part;
        double gain;
    };
    for (const Case& c : {Case{JigCircuit::OpenLeads(1000), 1.0}, Case{JigCircuit::ShortedLeads(1000), 0.0},
                          Case{JigCircuit::Resistor(470, 1000), 470.0 / 1470.0}}) {
        const JigFilter f = JigFilter::Design(c.part, 40960);
        JigState s;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(double(s.Step(f, 1000.0L)), 1000 * c.gain, 1e-9);
    }
}

TEST(Jig, SkewIsAGainAndALagAtTheMatchFrequency)
{
    // A left input 0.9 times as large and 5 degrees late: feed a sine of
    // the match frequency and compare the settled output with the input's
    // 0.9 sin(w n - 5 deg).
    JigCircuit open = JigCircuit::OpenLeads(1000);
    open.SkewGain = 0.9;
    open.SkewLagDegrees = 5;
    const JigFilter f = JigFilter::Design(open, 40960);
    JigState s;
    const double w = 2 * M_PI * 1000 / 40960;
    double worst = 0;
    for (int n = 0; n < 4096; ++n) {
        const long double y = s.Step(f, 10000 * std::sin(w * n));
        if (n > 1000)
            worst = std::max(worst, std::abs(double(y) - 9000 * std::sin(w * n - 5 * M_PI / 180)));
    }
    EXPECT_LT(worst, 1e-6);
}

}  // namespace
