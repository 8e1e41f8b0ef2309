#pragma once
// Time counted only while the program ran.
//
// The steady clock runs on while the process is stopped (a debugger's break,
// Ctrl-Z and `fg`, a paused virtual machine) or a loaded machine holds a
// thread up for long; a bound judged on it takes such a pause for the
// silence of what the thread waits for, which had no chance to answer
// meanwhile. A thread that looks at this clock every `look` counts the real
// time since its look before, but a gap longer than `pause` between two
// looks is a pause of the program and counts as one `look`: what it waits
// for is judged on the time it had after the program ran again. Shorter
// gaps, as a loaded machine's late wake-ups make them, count in full (a
// bound that stretched with them held a stopped server's notice up by
// seconds on a loaded machine).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace audio {

class RunningClock {
public:
    using Clock = std::chrono::steady_clock;

    RunningClock(Clock::duration look, Clock::duration pause, Clock::time_point now = Clock::now())
        : look_(look), pause_(pause), last_(now) {}

    // Counts the time since the look before (one `look` for a pause); the
    // time counted since the start or the last Restart.
    Clock::duration Look(Clock::time_point now = Clock::now()) {
        const Clock::duration gap = std::max(now - last_, Clock::duration::zero());
        ran_ += gap > pause_ ? look_ : gap;
        last_ = now;
        return ran_;
    }
    void Restart(Clock::time_point now = Clock::now()) {
        ran_ = Clock::duration::zero();
        last_ = now;
    }

private:
    Clock::duration look_, pause_;
    Clock::time_point last_;
    Clock::duration ran_{};
};

// How often a bounded wait looks at its RunningClock, and the longest gap
// between two looks that is not a pause of the program (a loaded machine
// wakes a thread a few hundred milliseconds late).
inline constexpr std::chrono::milliseconds kRunningLook{100};
inline constexpr std::chrono::milliseconds kRunningPause{1000};

// Waits on `condition` until `done()` holds or `bound` of time the program
// ran has passed (see RunningClock); `lock` holds the condition's mutex.
// True when done() holds.
template <typename Done>
bool WaitWhileRunning(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                      std::chrono::milliseconds bound, Done done) {
    RunningClock clock(kRunningLook, kRunningPause);
    while (!done()) {
        const auto left = bound - clock.Look();
        if (left <= RunningClock::Clock::duration::zero()) return false;
        condition.wait_for(lock, std::min<RunningClock::Clock::duration>(left, kRunningLook));
    }
    return true;
}

}  // namespace audio
