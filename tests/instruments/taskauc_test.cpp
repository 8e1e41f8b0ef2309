// The estimator's thread: its cycle on the GUI thread, the refresh rule,
// pausing, and the end of the thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "support/ScriptedDialogs.h"
#include "win/GuiThread.h"

namespace {

bool ServeUntil(const std::function<bool()>& done, int seconds = 30)
{
    return gui::ServeUntil(done, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
}

// Waits for the thread to finish its n-th cycle and park.
bool Parked(TaskAUC& task, std::int64_t cycles)
{
    return ServeUntil([&task, cycles] { return task.CyclesDone() >= cycles && task.Suspended(); });
}

// The producer's side of one reading.
void Push(TaskAUC& task, extended value)
{
    task.AddValue(value);
    if (task.Suspended())
        task.Resume();
}

class Estimator : public ::testing::Test {
protected:
    void SetUp() override { ScriptedDialogs().Clear(); }
    TaskAUC task{true};
    TAuncertainty& w = *task.Window;
};

TEST_F(Estimator, OwnsItsWindowAndStartsParked)
{
    EXPECT_TRUE(task.Suspended());
    EXPECT_EQ(w.OwnerTask, &task);
    EXPECT_EQ(task.Priority(), tpLowest);
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(task.SnapshotCount, 0);
}

// Period 100 with "Auto": the range is rebuilt whenever the count has
// passed a multiple of the period since the last update.
TEST_F(Estimator, RangeIsRebuiltWhenTheCountPassesAMultipleOfThePeriod)
{
    w.Auto1->SetChecked(true);
    w.SetRefreshPeriod(100);
    auto fillTo = [this](int count) {
        while (w.Count < count)
            w.StoreValue(extended(w.Count));
        task.RefreshWindow();
    };
    fillTo(50);
    EXPECT_EQ(w.Rebuilds, 0);
    EXPECT_EQ(w.Series1->Count(), 0);  // nothing counted before the first rebuild
    fillTo(150);
    EXPECT_EQ(w.Rebuilds, 1);
    EXPECT_EQ(w.MaxValue, 149);
    EXPECT_EQ(w.IstoPoint->Caption(), "Measure = 150");
    fillTo(180);
    EXPECT_EQ(w.Rebuilds, 1);
    EXPECT_EQ(w.MaxValue, 149);
    EXPECT_EQ(w.IstoPoint->Caption(), "Measure = 180");
    fillTo(205);
    EXPECT_EQ(w.Rebuilds, 2);
    EXPECT_EQ(w.MaxValue, 204);

    // A reset starts the rule again.
    w.ResetStatistics();
    EXPECT_EQ(task.RefreshIndex, 0);
    fillTo(99);
    EXPECT_EQ(w.Rebuilds, 2);
    fillTo(100);
    EXPECT_EQ(w.Rebuilds, 3);
}

TEST_F(Estimator, WithoutAutoTheDrawingStopsAtAMillionAndWithAFullStoreAltogether)
{
    w.Auto1->SetChecked(false);
    for (int i = 0; i < 999999; ++i)
        w.StoreValue(i % 7);
    task.RefreshWindow();
    EXPECT_EQ(w.IstoPoint->Caption(), "Measure = 999999");
    w.StoreValue(1);
    task.RefreshWindow();
    EXPECT_EQ(w.IstoPoint->Caption(), "Measure = 999999");
    EXPECT_EQ(w.GroupBox1->Caption(), "Measure = 1000000");

    w.Auto1->SetChecked(true);
    task.RefreshWindow();
    EXPECT_EQ(w.IstoPoint->Caption(), "Measure = 1000000");
    w.StoreValue(1);
    w.StoreValue(1);
    task.RefreshWindow();
    EXPECT_EQ(w.IstoPoint->Caption(), "Measure = 1000000");
    EXPECT_EQ(w.GroupBox1->Caption(), "Measure = 1000002");
}

TEST_F(Estimator, EachPushIsShownByACycleOfTheThread)
{
    w.SetRefreshPeriod(2);
    EXPECT_TRUE(w.Button1->Enabled());
    Push(task, 1);
    Push(task, 3);
    ASSERT_TRUE(Parked(task, 1));
    // Both pushes came before the first cycle's step or resumed a second one.
    ASSERT_TRUE(ServeUntil([&] { return task.SnapshotCount == 2 && task.Suspended(); }));
    EXPECT_EQ(w.Label2->Caption(), "2.00 Unit");
    EXPECT_FALSE(w.Button1->Enabled());  // disabled while the thread runs
    EXPECT_EQ(w.Series1->Count(), 2);

    // A reading that comes after a cycle's step, with the thread not seen
    // parked by the producer, is shown without waiting for another push.
    const std::int64_t cycles = task.CyclesDone();
    task.AddValue(5);
    ASSERT_TRUE(Parked(task, cycles + 1));
    EXPECT_EQ(task.SnapshotCount, 3);
    EXPECT_EQ(w.Label2->Caption(), "3.00 Unit");

    // The end: the loop sees Terminated and enables "Refresh " again.
    task.Terminate();
    if (task.Suspended())
        task.Resume();
    ASSERT_TRUE(task.WaitFor(60000));
    EXPECT_TRUE(w.Button1->Enabled());
}

TEST_F(Estimator, APausedWindowDropsValuesAndItsThreadOnlyWaits)
{
    w.Pause->SetChecked(true);
    Push(task, 1);
    EXPECT_EQ(w.Count, 0);
    ASSERT_TRUE(Parked(task, 1));
    EXPECT_EQ(task.SnapshotCount, 0);

    // Stopping a paused thread does not wait for the whole pause: a pause of
    // a day ends within the guard's minute.
    task.PausedSleepMs = 24LL * 3600 * 1000;
    w.Pause->SetChecked(false);
    w.Pause->SetChecked(true);
    task.Resume();
    task.Terminate();
    ASSERT_TRUE(task.WaitFor(60000));
}

}  // namespace
