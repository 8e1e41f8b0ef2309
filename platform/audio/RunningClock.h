#pragma once
// Time counted only while the program ran.
//
// The steady clock runs on while the process is stopped (a debugger's break,
// Ctrl-Z and `fg`, a paused virtual machine) or a loaded machine holds a
// thread up; a bound judged on it takes such a pause for the silence of what
// the thread waits for, which had no chance to answer meanwhile. A thread
// that looks at this clock at least every `step` counts the real time since
// its look before, but no more than `step` of it: a longer wait between two
// looks is a pause of the program, and what it waits for is judged only on
// the time it had after the program ran again.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace audio {

class RunningClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit RunningClock(Clock::duration step, Clock::time_point now = Clock::now()) : step_(step), last_(now) {}

    // Counts the time since the look before (at most `step`); the time
    // counted since the start or the last Restart.
    Clock::duration Look(Clock::time_point now = Clock::now()) {
        ran_ += std::clamp(now - last_, Clock::duration::zero(), step_);
        last_ = now;
        return ran_;
    }
    void Restart(Clock::time_point now = Clock::now()) {
        ran_ = Clock::duration::zero();
        last_ = now;
    }

private:
    Clock::duration step_;
    Clock::time_point last_;
    Clock::duration ran_{};
};

// How often a bounded wait looks at its RunningClock, and how late a look
// may come before the rest counts as a pause of the program (a loaded
// machine wakes a thread a few hundred milliseconds late).
inline constexpr std::chrono::milliseconds kRunningLook{100};
inline constexpr std::chrono::milliseconds kRunningLate{250};

// Waits on `condition` until `done()` holds or `bound` of time the program
// ran has passed (see RunningClock); `lock` holds the condition's mutex.
// True when done() holds.
template <typename Done>
bool WaitWhileRunning(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                      std::chrono::milliseconds bound, Done done) {
    RunningClock clock(kRunningLook + kRunningLate);
    while (!done()) {
        const auto left = bound - clock.Look();
        if (left <= RunningClock::Clock::duration::zero()) return false;
        condition.wait_for(lock, std::min<RunningClock::Clock::duration>(left, kRunningLook));
    }
    return true;
}

}  // namespace audio
