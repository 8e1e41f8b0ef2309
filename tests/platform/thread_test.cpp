#include "vcl/Thread.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <pthread.h>
#include <sched.h>

#include "win/Events.h"
#include "win/GuiThread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(30);

// A thread whose body is given as a function; it ends before its members go.
class BodyThread : public TThread {
public:
    using Body = std::function<void(BodyThread&)>;
    BodyThread(bool createSuspended, Body body) : TThread(createSuspended), body_(std::move(body)) {}
    ~BodyThread() override { TerminateAndWait(); }
    using TThread::CheckSuspend;

protected:
    void Execute() override { body_(*this); }

private:
    Body body_;
};

// Waits on the GUI thread, serving synchronised calls, until cond holds.
// It re-tests now and then as well, for conditions nobody announces.
bool Eventually(const std::function<bool()>& cond)
{
    const auto deadline = Clock::now() + kPatience;
    while (!gui::ServeUntil(cond, std::min(deadline, Clock::now() + std::chrono::milliseconds(5))))
        if (Clock::now() >= deadline)
            return false;
    return true;
}

// A worker that does its unit of work, passes a checkpoint and counts the
// round, until terminated.
BodyThread CheckpointCounter(std::atomic<long>& rounds, std::function<void()> work)
{
    return BodyThread(true, [&rounds, work = std::move(work)](BodyThread& self) {
        while (!self.Terminated()) {
            work();
            self.CheckSuspend();
            ++rounds;
            gui::NotifyGuiWaiters();
        }
    });
}

// Starts the worker, lets it run a few rounds, and parks it from here.
void RunThenPark(BodyThread& t, const std::atomic<long>& rounds)
{
    t.Resume();
    ASSERT_TRUE(Eventually([&] { return rounds.load() > 3; }));
    t.Suspend();
    ASSERT_TRUE(Eventually([&] { return t.Suspended(); }));
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume)
{
    std::atomic<bool> ran{false};
    BodyThread t(true, [&](BodyThread& self) {
        ran = true;
        self.SetReturnValue(7);
    });
    EXPECT_TRUE(t.Suspended());
    EXPECT_FALSE(t.Finished());
    EXPECT_FALSE(ran.load());
    t.Resume();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(t.Finished());
    EXPECT_NE(t.ThreadID(), 0u);
    EXPECT_EQ(WaitForSingleObject(t.Handle(), 0), WAIT_OBJECT_0);
}

TEST(Thread, SynchronizeRunsOnGuiThreadAndStoppingItNeverDeadlocks)
{
    std::atomic<int> calls{0};
    std::atomic<bool> allOnGui{true};
    BodyThread t(true, [&](BodyThread& self) {
        while (!self.Terminated()) {
            self.Synchronize([&] {
                if (!gui::IsGuiThread())
                    allOnGui = false;
                ++calls;
            });
        }
        self.SetReturnValue(1);
    });
    t.Resume();
    ASSERT_TRUE(Eventually([&] { return calls.load() >= 5; }));
    // The worker is (or is about to be) blocked in Synchronize: WaitFor on
    // the GUI thread must serve it, or neither side would move again.
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 1);
    EXPECT_TRUE(allOnGui.load());
}

TEST(Thread, SynchronizeIsServedByTheEventLoopToo)
{
    std::atomic<bool> done{false};
    BodyThread t(true, [&](BodyThread& self) { self.Synchronize([&] { done = true; }); });
    t.Resume();
    const auto deadline = Clock::now() + kPatience;
    while (!done.load() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done.load());
    t.WaitFor();
}

TEST(Thread, SynchronizeRethrowsInTheWorkerAndRunsInlineOnGuiThread)
{
    std::atomic<bool> caught{false};
    BodyThread t(true, [&](BodyThread& self) {
        try {
            self.Synchronize([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error& e) {
            caught = std::string(e.what()) == "boom";
        }
    });
    t.Resume();
    t.WaitFor();
    EXPECT_TRUE(caught.load());

    bool inline_ = false;
    t.Synchronize([&] { inline_ = gui::IsGuiThread(); });
    EXPECT_TRUE(inline_);
}

TEST(Thread, ExceptionEndingExecuteIsKeptAndTheThreadFinishes)
{
    BodyThread t(true, [](BodyThread&) { throw std::logic_error("bad"); });
    t.Resume();
    t.WaitFor();
    ASSERT_TRUE(t.FatalException());
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::logic_error);
}

TEST(Thread, ResumeBeforeSuspendIsNotLost)
{
    HANDLE gate = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> passed{false};
    BodyThread t(true, [&](BodyThread& self) {
        WaitForSingleObject(gate, INFINITE);
        self.Suspend();  // the Resume below came first: returns at once
        passed = true;
    });
    t.Resume();  // starts it
    t.Resume();  // arrives while it is running, before its Suspend
    SetEvent(gate);
    EXPECT_TRUE(t.WaitFor(30000));
    EXPECT_TRUE(passed.load());
    CloseHandle(gate);
}

TEST(Thread, ManyRapidSuspendResumeCyclesLoseNoWakeUp)
{
    constexpr int kCycles = 2000;
    std::atomic<int> cycles{0};
    BodyThread t(true, [&](BodyThread& self) {
        while (!self.Terminated() && cycles.load() < kCycles) {
            ++cycles;
            gui::NotifyGuiWaiters();
            self.Suspend();
        }
    });
    t.Resume();
    for (int i = 1; i <= kCycles; ++i) {
        ASSERT_TRUE(Eventually([&] { return cycles.load() >= i; })) << "stalled at cycle " << i;
        // The worker may not have parked yet; the wake must then be kept.
        t.Resume();
    }
    EXPECT_TRUE(t.WaitFor(30000));
    EXPECT_EQ(cycles.load(), kCycles);
}

TEST(Thread, TerminateWakesAParkedThreadAndATimedWaitReportsTheEnd)
{
    std::atomic<bool> parked{false};
    BodyThread t(true, [&](BodyThread& self) {
        while (!self.Terminated()) {
            parked = true;
            gui::NotifyGuiWaiters();
            self.Suspend();
        }
    });
    t.Resume();
    ASSERT_TRUE(Eventually([&] { return parked.load() && t.Suspended(); }));
    EXPECT_FALSE(t.WaitFor(20u));  // still parked: the wait runs out
    EXPECT_EQ(WaitForSingleObject(t.Handle(), 0), WAIT_TIMEOUT);
    t.Terminate();
    EXPECT_TRUE(t.WaitFor(30000u));
    EXPECT_EQ(WaitForSingleObject(t.Handle(), 30000), WAIT_OBJECT_0);
}

TEST(Thread, SuspendFromAnotherThreadParksAtTheNextCheckpointOnly)
{
    // stage: 1 while inside the unit of work, 2 at the checkpoint.
    std::atomic<int> stage{0};
    std::atomic<long> rounds{0};
    std::atomic<long> work{0};
    BodyThread t = CheckpointCounter(rounds, [&] {
        stage = 1;
        for (int i = 0; i < 1000; ++i)
            work.fetch_add(1, std::memory_order_relaxed);
        stage = 2;
    });
    ASSERT_NO_FATAL_FAILURE(RunThenPark(t, rounds));
    EXPECT_EQ(stage.load(), 2);
    EXPECT_EQ(work.load() % 1000, 0);  // no unit of work left half done
    const long parkedAt = rounds.load();
    t.Resume();
    ASSERT_TRUE(Eventually([&] { return rounds.load() > parkedAt; }));
    t.Terminate();
    t.WaitFor();
}

TEST(Thread, SuspendRequestCancelledByResumeBeforeTheCheckpoint)
{
    HANDLE gate = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    BodyThread t(true, [&](BodyThread& self) {
        WaitForSingleObject(gate, INFINITE);
        self.CheckSuspend();  // request was withdrawn: does not park
    });
    t.Resume();
    t.Suspend();
    t.Resume();
    SetEvent(gate);
    EXPECT_TRUE(t.WaitFor(30000u));
    CloseHandle(gate);
}

TEST(Thread, AResumeRacingTheCheckpointNeverLeavesTheThreadParked)
{
    // A request withdrawn while the worker is at its checkpoint either
    // parks it and wakes it, or is not seen: every pair of Suspend and
    // Resume lets the worker go on. Many pairs, so that some land between
    // the checkpoint's look at the request and its park.
    constexpr int kPairs = 20000;
    std::atomic<long> rounds{0};
    BodyThread t = CheckpointCounter(rounds, [] {});
    t.Resume();
    for (int i = 0; i < kPairs; ++i) {
        const long before = rounds.load();
        t.Suspend();
        t.Resume();
        ASSERT_TRUE(Eventually([&] { return rounds.load() > before + 1; })) << "left parked after pair " << i;
    }
    t.Terminate();
    EXPECT_TRUE(t.WaitFor(30000u));
}

// Holds by another thread (a window's handler holding the capture thread at
// its block boundary) come one after another, the next one often before the
// worker has woken from the last: whatever order they meet the park in, a
// worker whose every Suspend was ended by a Resume runs on.
TEST(Thread, EverySuspendEndedByAResumeLeavesTheWorkerRunning)
{
    const struct {
        const char* name;
        bool resumeBetween;  // the first hold ends before the second begins
    } cases[] = {{"a second hold while parked", false}, {"a hold right after a wake", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<long> rounds{0};
        BodyThread t = CheckpointCounter(rounds, [] {});
        ASSERT_NO_FATAL_FAILURE(RunThenPark(t, rounds));
        if (c.resumeBetween)
            t.Resume();
        t.Suspend();
        t.Resume();
        if (!c.resumeBetween) {
            EXPECT_FALSE(t.Suspended());
        }
        // Several checkpoints further: a request left over from a hold would
        // park it at the first one, for good.
        const long after = rounds.load();
        EXPECT_TRUE(Eventually([&] { return rounds.load() > after + 3; })) << "parked again at round " << rounds.load();
        t.Terminate();
        t.WaitFor();
    }
}

TEST(Thread, EveryPrioritySetsWithoutFailure)
{
    for (TThreadPriority p : {tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical}) {
        SCOPED_TRACE(static_cast<int>(p));
        HANDLE gate = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        BodyThread t(true, [&](BodyThread&) { WaitForSingleObject(gate, INFINITE); });
        t.SetPriority(p);  // before the start
        t.Resume();
        t.SetPriority(p);  // while running
        EXPECT_EQ(t.Priority(), p);
        SetEvent(gate);
        EXPECT_TRUE(t.WaitFor(30000u));
        CloseHandle(gate);
    }
}

// A time-critical worker that hands work to the GUI thread must not starve
// it: with both on one processor, a real-time worker spinning on its
// Synchronize wait would keep the GUI thread from ever serving it.
TEST(Thread, TimeCriticalWorkerAndGuiThreadShareOneProcessor)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &before))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);

    std::atomic<int> served{0};
    std::atomic<int> policy{-1};
    BodyThread t(true, [&](BodyThread& self) {
        sched_param param{};
        int pol = -1;
        pthread_getschedparam(pthread_self(), &pol, &param);
        policy = pol;
        for (int i = 0; i < 200 && !self.Terminated(); ++i)
            self.Synchronize([&] { ++served; });
    });
    t.SetPriority(tpTimeCritical);
    t.Resume();
    const bool ended = t.WaitFor(30000u);
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_TRUE(ended);
    EXPECT_EQ(served.load(), 200);
    EXPECT_EQ(policy.load(), SCHED_OTHER);
}

TEST(Thread, DestructionEndsRunningParkedAndUnstartedThreads)
{
    std::atomic<int> calls{0};
    {
        BodyThread syncing(true, [&](BodyThread& self) {
            while (!self.Terminated())
                self.Synchronize([&] { ++calls; });
        });
        BodyThread parked(true, [](BodyThread& self) {
            while (!self.Terminated())
                self.Suspend();
        });
        BodyThread unstarted(true, [](BodyThread&) { FAIL() << "a thread never resumed must not run"; });
        syncing.Resume();
        parked.Resume();
        ASSERT_TRUE(Eventually([&] { return calls.load() > 0; }));
    }
    SUCCEED();
}

// Counts destructions so the self-freeing thread's end can be seen.
std::atomic<int> g_destroyed{0};
class SelfFreeing : public TThread {
public:
    explicit SelfFreeing(std::atomic<bool>& terminatedOnGui) : TThread(true), onGui_(terminatedOnGui)
    {
        SetFreeOnTerminate(true);
        OnTerminate = [this] { onGui_ = gui::IsGuiThread(); };
    }
    ~SelfFreeing() override { ++g_destroyed; }

protected:
    void Execute() override {}

private:
    std::atomic<bool>& onGui_;
};

TEST(Thread, FreeOnTerminateDeletesAfterOnTerminateOnTheGuiThread)
{
    std::atomic<bool> onGui{false};
    const int before = g_destroyed.load();
    (new SelfFreeing(onGui))->Resume();
    const auto deadline = Clock::now() + kPatience;
    while (g_destroyed.load() == before && Clock::now() < deadline) {
        gui::ServePendingSynchronize();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(g_destroyed.load(), before + 1);
    EXPECT_TRUE(onGui.load());
}

}  // namespace
