// A long run of the scope estimator: three million samples pushed block by
// block, with the thread refreshing the window between blocks. The store
// stays at its capacity and the statistics cover every value.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "win/GuiThread.h"

namespace {

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(EstimatorSoak, ThreeMillionSamplesKeepTheStoreBounded)
{
    TaskAUC task(true);
    TAuncertainty& w = *task.Window;
    w.SetRefreshPeriod(132300);
    w.Auto1->SetChecked(true);
    const long before = ResidentKiB();

    constexpr int Block = 65536;
    constexpr std::int64_t Total = 3000000;
    std::int64_t pushed = 0;
    while (pushed < Total) {
        const std::int64_t n = std::min<std::int64_t>(Block, Total - pushed);
        for (std::int64_t i = 0; i < n; ++i, ++pushed)
            task.AddValue(extended(pushed % 1000) - 500);
        if (task.Suspended())
            task.Resume();
        // The GUI thread between two blocks serves the thread's step.
        gui::ServeUntil([&task] { return task.Suspended(); },
                        std::chrono::steady_clock::now() + std::chrono::seconds(30));
    }
    ASSERT_TRUE(gui::ServeUntil([&] { return task.Suspended() && task.SnapshotCount == Total; },
                                std::chrono::steady_clock::now() + std::chrono::seconds(30)));

    EXPECT_EQ(w.Count, Total);
    EXPECT_FALSE(w.HasRoom());
    EXPECT_NEAR(double(w.Mean), -0.5, 1e-12);
    // Values 0..999 shifted by 500, uniformly: variance (1000^2 - 1) / 12
    // scaled by n / (n - 1).
    const double n = double(Total);
    EXPECT_NEAR(double(w.StdDev), std::sqrt((1e6 - 1) / 12.0 * n / (n - 1)), 1e-9);
    // The histogram stopped at the last refresh before the store filled.
    const std::int64_t counted =
        std::accumulate(w.BinCounts.begin(), w.BinCounts.begin() + w.NumInt, std::int64_t(0));
    EXPECT_LE(counted, TAuncertainty::HistogramLimit);
    EXPECT_GT(counted, 0);
    // Nothing grew with the values: the store was allocated up front.
    EXPECT_LT(ResidentKiB() - before, 16 * 1024);
}

}  // namespace
