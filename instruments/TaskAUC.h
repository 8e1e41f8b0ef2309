#pragma once
// The thread of one type-A uncertainty estimator. It owns the estimator's
// window (TAuncertainty). The producer pushes each reading with AddValue and
// resumes the thread when it is parked; the thread then takes one cycle:
// on the GUI thread, a snapshot of the window's moments, the statistics and
// the display update (range rebuild and drawing); then it parks again.
//
// The thread itself never reads or writes the window's data or controls:
// every step that does runs on the GUI thread through Synchronize, in one
// hand-over per cycle, so a reset or a push from the GUI thread can never
// come between the snapshot and the drawing. Only the window's atomic pause
// flag is read here.
#include <atomic>
#include <cstdint>

#include "vcl/SysTypes.h"
#include "vcl/Thread.h"

class TAuncertainty;

class TaskAUC : public TThread {
public:
    explicit TaskAUC(bool createSuspended);
    // Ends the thread, then deletes the window.
    ~TaskAUC() override;

    // Stores one reading in the window (GUI thread). The producer resumes a
    // parked thread; a reading that arrives after a cycle's GUI step, while
    // the thread is on its way to park, resumes it here, so that it is shown
    // by the next cycle rather than at the next push.
    void AddValue(extended value);
    // Clears the refresh indexes (the window's reset).
    void ResetCounters();
    // One cycle's GUI step: snapshot, statistics and display update. GUI
    // thread only; the thread runs it through Synchronize.
    void RefreshWindow();

    TAuncertainty* Window = nullptr;  // owned
    std::int64_t SnapshotCount = 0;
    std::int64_t RefreshIndex = 0;
    std::int64_t PreviousRefreshIndex = 0;

    // Cycles completed so far (for waiting on the thread).
    std::int64_t CyclesDone() const { return cycles_.load(); }

    // How long a paused cycle sleeps before it parks, in ms (a test makes
    // it endless to show that a stop does not wait for it).
    std::atomic<std::int64_t> PausedSleepMs{500};

protected:
    void Execute() override;

private:
    // The refresh rule: the range is rebuilt each time the count passes a
    // multiple of the refresh period (with "Auto"), and the histogram drawn.
    void UpdateDisplay();
    void PausedSleep();

    std::atomic<std::int64_t> cycles_{0};
    bool stepDone_ = false;  // GUI thread only: a cycle's GUI step has run since the last resume
};
