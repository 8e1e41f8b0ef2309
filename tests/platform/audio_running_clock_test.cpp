// Time counted only while the program ran: a gap between two looks longer
// than the pause (the process was stopped, a machine held the thread for
// long) counts as one look; shorter ones count in full.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "audio/RunningClock.h"

namespace {

using namespace std::chrono;
using audio::RunningClock;

struct Case {
    const char* what;
    std::vector<int> looksMs;  // each look's time from the start
    int countedMs;             // what the last look counts
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class RunningClockLooks : public ::testing::TestWithParam<Case> {};

// Looks every 100 ms; a gap of more than a second is a pause.
TEST_P(RunningClockLooks, CountTheGapsBetweenLooksButAPauseAsOneLook) {
    const Case c = GetParam();
    const auto start = steady_clock::time_point{} + hours(1);
    RunningClock clock(milliseconds(100), milliseconds(1000), start);
    steady_clock::duration counted{};
    for (int ms : c.looksMs) counted = clock.Look(start + milliseconds(ms));
    EXPECT_EQ(duration_cast<milliseconds>(counted).count(), c.countedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunningClockLooks,
    ::testing::Values(Case{"regular", {100, 200, 300, 400, 500}, 500},
                      // A loaded machine's late wake-ups count in full.
                      Case{"looks late by up to a second", {100, 450, 1450, 1550}, 1550},
                      Case{"a stop of two seconds", {100, 2100, 2200}, 300},
                      Case{"a stop of ten seconds", {100, 10100}, 200},
                      // Silence after a stop counts the time after it in
                      // full, whatever the stop lasted.
                      Case{"silence after a stop", {100, 5100, 5200, 5300, 5400, 5500, 5600, 5700, 5800, 5900, 6000,
                                                    6100, 6200, 6300, 6400, 6500, 6600, 6700, 6800, 6900, 7000},
                           2100},
                      Case{"a clock seen going back", {100, 50, 150}, 200}),
    [](const ::testing::TestParamInfo<Case>& p) {
        std::string name = p.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(RunningClock, ARestartCountsFromZeroAtItsTime) {
    const auto start = steady_clock::time_point{} + hours(1);
    RunningClock clock(milliseconds(100), milliseconds(1000), start);
    clock.Look(start + milliseconds(300));
    clock.Restart(start + milliseconds(5000));
    EXPECT_EQ(duration_cast<milliseconds>(clock.Look(start + milliseconds(5200))).count(), 200);
}

}  // namespace
