/*
 * Detects a stalled event loop by comparing a counter across two threads. A timer on the GUI
 * thread raises it, and the watcher thread aborts the process once it has stood still for the
 * limit. The destructor wakes the watcher through the condition variable and joins it.
 */
#include "support/GuiThreadWatchdog.h"

#include <cstdio>
#include <cstdlib>

#include "support/ThreadStacks.h"

GuiThreadWatchdog::GuiThreadWatchdog(std::chrono::seconds limit) : limit_(limit)
{
    QObject::connect(&beat_, &QTimer::timeout, [this] { beats_.fetch_add(1, std::memory_order_relaxed); });
    beat_.start(100);
    // Started last, when the timer already beats and every member the thread uses exists.
    watcher_ = std::thread([this] { Watch(); });
}

GuiThreadWatchdog::~GuiThreadWatchdog()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the watcher's
        // test and its wait; the lock must be released before the join, or the watcher could not
        // return from that wait.
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    ended_.notify_all();
    watcher_.join();
}

void GuiThreadWatchdog::Watch()
{
    using clock = std::chrono::steady_clock;
    unsigned seen = beats_.load(std::memory_order_relaxed);
    auto since = clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        // Looked at four times per limit: a hang is met within 1.25 limits.
        ended_.wait_for(lock, limit_ / 4);
        if (ending_)
            return;
        const unsigned now = beats_.load(std::memory_order_relaxed);
        if (now != seen) {
            seen = now;
            since = clock::now();
            continue;
        }
        // With a limit of 30 s the wait is 7 whole seconds, so after the last new count the looks
        // at about 7, 14, 21 and 28 s go on and the one at 35 s aborts.
        if (clock::now() - since < limit_)
            continue;
        std::fprintf(stderr, "[ hang     ] the GUI thread has not served its events for %lld s; the stacks of its "
                             "threads:\n",
                     static_cast<long long>(limit_.count()));
        PrintEveryThreadsStack();
        std::fprintf(stderr, "[ hang     ] the test is ended here\n");
        std::fflush(stderr);
        std::abort();
    }
}
