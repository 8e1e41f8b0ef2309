/*
 * Runs one cycle per wake-up: the worker thread hands RefreshWindow to the GUI thread, counts the
 * cycle and suspends itself until a reading resumes it. While the window is paused, a cycle only
 * sleeps. stepDone_ tells AddValue that a refresh has finished, so a reading pushed before the
 * thread has parked still gets its own cycle.
 */
#include "instruments/TaskAUC.h"

#include <chrono>
#include <thread>

#include "instruments/AUC.h"

TaskAUC::TaskAUC(bool createSuspended) : TThread(createSuspended)
{
    SetPriority(tpLowest);
    Window = new TAuncertainty(nullptr);
    Window->SetOwnerTask(this);
}

TaskAUC::~TaskAUC()
{
    // The thread has to end before the window goes, since Execute uses Window up to its last
    // Synchronize.
    TerminateAndWait();
    delete Window;
    Window = nullptr;
}

void TaskAUC::AddValue(extended value)
{
    Window->StoreValue(value);
    if (stepDone_) {
        stepDone_ = false;
        Resume();
    }
}

void TaskAUC::ResetCounters()
{
    RefreshIndex = 0;
    PreviousRefreshIndex = 0;
}

void TaskAUC::RefreshWindow()
{
    stepDone_ = false;
    Window->SetShowProgress(false);
    SnapshotCount = Window->TakeSnapshot();
    Window->ComputeStatistics(SnapshotCount);
    UpdateDisplay();
    stepDone_ = true;
}

void TaskAUC::UpdateDisplay()
{
    // A full store: the histogram stays as it is, the statistics go on.
    if (!Window->HasRoom())
        return;
    PreviousRefreshIndex = RefreshIndex;
    // With a period of 100, counts of 250 and then 320 give the indexes 2 and 3, so "Auto"
    // rebuilds the range at 320 and not again before 400.
    RefreshIndex = SnapshotCount / Window->RefreshPeriodValue();
    if (Window->AutoRange()) {
        if (RefreshIndex > PreviousRefreshIndex)
            Window->AutoMinMax(SnapshotCount);
    } else if (SnapshotCount >= TAuncertainty::HistogramLimit) {
        return;
    }
    Window->DrawHistogram(SnapshotCount);
    Window->ClearEditMarks();
}

void TaskAUC::PausedSleep()
{
    // In short steps, so that a stop does not wait for the whole pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(PausedSleepMs.load());
    while (!Terminated() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TaskAUC::Execute()
{
    Synchronize([this] { Window->EnableRefresh(false); });
    while (!Terminated()) {
        if (Window->IsRunning())
            Synchronize([this] { RefreshWindow(); });
        else
            PausedSleep();
        cycles_.fetch_add(1);
        if (!Terminated())
            Suspend();
    }
    Synchronize([this] { Window->EnableRefresh(true); });
}
