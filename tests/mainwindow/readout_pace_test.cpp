// The pace of the live readouts: which moments of the signal are shown.
#include "mainwindow/ReadoutPace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReadoutPace, ShowsTheFirstMomentThenAtMostOncePerInterval)
{
    struct Case {
        double blockMs;
        int blocks;
        std::string shown;  // one mark per block: '+' shown, '.' not
    };
    // Blocks of 4096 points at 48 kHz (85.3 ms), at 40960 Hz (exactly
    // 100 ms), 512 points at 48 kHz (10.7 ms) and longer than the interval.
    const std::vector<Case> cases = {
        {4096.0 * 1000 / 48000, 7, "+.+.+.+"},
        {100.0, 4, "++++"},
        {512.0 * 1000 / 48000, 22, "+.........+.........+."},
        {1365.3, 3, "+++"},
    };
    for (const Case& c : cases) {
        ReadoutPace pace;
        std::string shown;
        for (int i = 1; i <= c.blocks; ++i)
            shown += pace.Due(i * c.blockMs) ? '+' : '.';
        EXPECT_EQ(shown, c.shown) << c.blockMs;
    }
}

TEST(ReadoutPace, ARestartShowsTheNextMomentAtOnce)
{
    ReadoutPace pace(100.0);
    EXPECT_TRUE(pace.Due(0));
    EXPECT_FALSE(pace.Due(50));
    pace.Restart();
    EXPECT_TRUE(pace.Due(60));
    EXPECT_FALSE(pace.Due(159));
    EXPECT_TRUE(pace.Due(160));
}

}  // namespace
