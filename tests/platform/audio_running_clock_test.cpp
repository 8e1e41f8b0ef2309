// Time counted only while the program ran: a look that comes late after the
// one before (the process was stopped, a loaded machine held the thread)
// adds no more than the step.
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

TEST_P(RunningClockLooks, CountTheTimeBetweenLooksUpToTheStep) {
    const Case c = GetParam();
    const auto start = steady_clock::time_point{} + hours(1);
    RunningClock clock(milliseconds(350), start);
    steady_clock::duration counted{};
    for (int ms : c.looksMs) counted = clock.Look(start + milliseconds(ms));
    EXPECT_EQ(duration_cast<milliseconds>(counted).count(), c.countedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunningClockLooks,
    ::testing::Values(Case{"regular", {100, 200, 300, 400, 500}, 500},
                      Case{"a look late within the step", {100, 450, 550}, 550},
                      // 100 + 350 of the 2000 the process was stopped + 100.
                      Case{"a stop of two seconds", {100, 2100, 2200}, 550},
                      Case{"a stop of ten seconds", {100, 10100}, 450},
                      // Silence after a stop counts the time after it in
                      // full, whatever the stop lasted.
                      Case{"silence after a stop", {100, 5100, 5200, 5300, 5400, 5500, 5600, 5700, 5800, 5900, 6000,
                                                    6100, 6200, 6300, 6400, 6500, 6600, 6700, 6800, 6900, 7000},
                           2350},
                      Case{"a clock seen going back", {100, 50, 150}, 200}),
    [](const ::testing::TestParamInfo<Case>& p) {
        std::string name = p.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(RunningClock, ARestartCountsFromZeroAtItsTime) {
    const auto start = steady_clock::time_point{} + hours(1);
    RunningClock clock(milliseconds(350), start);
    clock.Look(start + milliseconds(300));
    clock.Restart(start + milliseconds(5000));
    EXPECT_EQ(duration_cast<milliseconds>(clock.Look(start + milliseconds(5200))).count(), 200);
}

}  // namespace
