#include "vcl/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

#include "win/Events.h"
#include "win/GuiThread.h"

namespace {

// Nice values for the priorities below time-critical.
int NiceOf(TThreadPriority p)
{
    switch (p) {
    case tpIdle: return 19;
    case tpLowest: return 10;
    case tpLower: return 5;
    case tpNormal: return 0;
    case tpHigher: return -5;
    case tpHighest: return -10;
    case tpTimeCritical: return -20;
    }
    return 0;
}

// Waits for finished (set by the thread, followed by NotifyGuiWaiters or its
// event) until the deadline. On the GUI thread it serves the calls workers
// wait for, meanwhile.
bool WaitFinished(const std::atomic<bool>& finished, HANDLE handle, std::chrono::steady_clock::time_point deadline)
{
    if (finished.load())
        return true;
    if (gui::IsGuiThread())
        return gui::ServeUntil([&finished] { return finished.load(); }, deadline);
    if (deadline == std::chrono::steady_clock::time_point::max())
        return WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (WaitForSingleObject(handle, static_cast<DWORD>(std::max<long long>(left.count(), 0))) == WAIT_OBJECT_0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return finished.load();
    }
}

}  // namespace

TThread::TThread(bool createSuspended)
    : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), suspended_(createSuspended)
{
}

TThread::~TThread()
{
    if (OnOwnThread()) {
        // Freed by its own thread (FreeOnTerminate without an event loop).
        thread_.detach();
    } else if (thread_.joinable()) {
        Terminate();
        WaitFinished(finished_, handle_, std::chrono::steady_clock::time_point::max());
        thread_.join();
    }
    CloseHandle(handle_);
}

void TThread::Start()
{
    started_ = true;
    suspended_ = false;
    thread_ = std::thread([this] { Run(); });
}

void TThread::Run()
{
    threadId_.store(static_cast<DWORD>(::syscall(SYS_gettid)));
    ApplyPriority(pthread_self());
    try {
        Execute();
    } catch (...) {
        std::lock_guard lock(mutex_);
        fatal_ = std::current_exception();
    }
    if (OnTerminate) {
        try {
            Synchronize(OnTerminate);
        } catch (...) {
            // The thread is ending: nobody is left to receive the error.
        }
    }
    const bool freeSelf = freeOnTerminate_.load();
    // An owner that sees the end may delete the object at once; that is safe
    // because the destructor joins this thread before any member goes.
    finished_.store(true);
    SetEvent(handle_);
    gui::NotifyGuiWaiters();
    if (freeSelf) {
        if (QCoreApplication::instance())
            gui::Post([this] { delete this; });
        else
            delete this;
    }
}

void TThread::Resume()
{
    std::lock_guard lock(mutex_);
    if (!started_) {
        Start();
        return;
    }
    suspended_ = false;
    if (parked_) {
        // A hold asked while it was parked (before a wake was taken up) ends
        // here too: left standing, it would park the thread again at its
        // next checkpoint with nobody left to wake it.
        suspendRequested_ = false;
        wakePending_ = true;
        wake_.notify_all();
    } else if (suspendRequested_) {
        suspendRequested_ = false;  // asked to park, not parked yet: cancel
    } else {
        wakePending_ = true;  // kept for the next Suspend
    }
}

void TThread::Suspend()
{
    {
        std::lock_guard lock(mutex_);
        if (!started_ || thread_.get_id() != std::this_thread::get_id()) {
            if (started_ && !finished_.load())
                suspendRequested_ = true;
            return;
        }
    }
    Park();
}

bool TThread::OnOwnThread() const
{
    std::lock_guard lock(mutex_);
    return started_ && thread_.get_id() == std::this_thread::get_id();
}

void TThread::CheckSuspend()
{
    bool requested;
    {
        std::lock_guard lock(mutex_);
        requested = suspendRequested_;
    }
    if (requested)
        Park();
}

void TThread::Park()
{
    std::unique_lock lock(mutex_);
    suspendRequested_ = false;
    if (wakePending_ || terminated_.load()) {
        wakePending_ = false;
        return;
    }
    parked_ = true;
    suspended_ = true;
    lock.unlock();
    gui::NotifyGuiWaiters();  // a GUI thread may be waiting to see it parked
    lock.lock();
    wake_.wait(lock, [this] { return wakePending_ || terminated_.load(); });
    parked_ = false;
    wakePending_ = false;
    suspended_ = false;
}

void TThread::Terminate()
{
    terminated_.store(true);
    {
        std::lock_guard lock(mutex_);
    }
    wake_.notify_all();
}

int TThread::WaitFor()
{
    if (OnOwnThread())
        return returnValue_.load();  // waiting for itself would never end
    WaitFinished(finished_, handle_, std::chrono::steady_clock::time_point::max());
    return returnValue_.load();
}

bool TThread::WaitFor(unsigned milliseconds)
{
    if (OnOwnThread())
        return false;
    return WaitFinished(finished_, handle_, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

int TThread::TerminateAndWait()
{
    Terminate();
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return returnValue_.load();
    }
    if (Suspended())
        Resume();
    return WaitFor();
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard lock(mutex_);
    return fatal_;
}

void TThread::Synchronize(const std::function<void()>& f)
{
    if (gui::IsGuiThread()) {
        f();
        return;
    }
    CheckSuspend();
    gui::Invoke(f);
}

void TThread::SetPriority(TThreadPriority priority)
{
    priority_.store(priority);
    std::lock_guard lock(mutex_);
    if (started_ && !finished_.load())
        ApplyPriority(thread_.native_handle());
}

void TThread::ApplyPriority(pthread_t thread)
{
    // Best effort throughout: an unprivileged process may not raise its
    // priority, and that is no error.
    const DWORD tid = threadId_.load();
    if (tid == 0)
        return;
    // Even time-critical threads stay in the normal scheduling class: a
    // real-time thread that hands every block to the GUI thread and waits
    // for it starves that thread whenever both share one processor, and the
    // hand-over then crawls. The sound devices' own callbacks are the
    // real-time part; the capture thread has ten buffers of slack.
    const TThreadPriority p = priority_.load();
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(thread, SCHED_OTHER, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceOf(p));
}
