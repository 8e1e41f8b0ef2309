#pragma once
// Worker threads with the class library's shape, over std::thread.
//
// Life cycle: construct (suspended or running), Execute runs on the new
// thread, Terminate asks it to stop (the loop tests Terminated), WaitFor
// waits for its end. A worker parks itself with Suspend and is woken with
// Resume; a wake that arrives before the park is kept, so none is lost.
// Another thread's Suspend only asks: the worker parks at its next
// checkpoint (CheckSuspend, or a Synchronize call), never at an arbitrary
// point of its work.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "win/WinTypes.h"

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread {
public:
    // Execute cannot run before the derived class is constructed, so the
    // thread starts at the first Resume either way: createSuspended only
    // says what Suspended() reports until then. (Every thread of the program
    // is created suspended and started with Resume.)
    explicit TThread(bool createSuspended);
    // Terminates, wakes and joins the thread (serving the GUI thread's queue
    // meanwhile when destroyed there); a thread never started is not run.
    // A derived class whose Execute uses its own members must call
    // TerminateAndWait in its destructor, so the thread ends before those
    // members are destroyed.
    virtual ~TThread();

    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread created suspended, or wakes a parked one. A Resume
    // that finds the thread running is kept for its next Suspend.
    void Resume();
    // On the thread itself: parks until Resume (or Terminate). From another
    // thread: asks the thread to park at its next checkpoint; the next
    // Resume ends the request, also one made while the thread was parked.
    void Suspend();
    // True while not started, or parked.
    bool Suspended() const { return suspended_.load(); }

    // Sets Terminated and wakes a parked thread so its loop can see it.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }

    // Waits for Execute to end and returns ReturnValue. On the GUI thread it
    // keeps serving the calls that workers wait for (Synchronize), so a
    // worker blocked in Synchronize can still finish.
    int WaitFor();
    // The same with a time-out in milliseconds; true when the thread ended.
    bool WaitFor(unsigned milliseconds);
    // Terminate, Resume when suspended, WaitFor.
    int TerminateAndWait();

    bool Finished() const { return finished_.load(); }

    int ReturnValue() const { return returnValue_.load(); }
    void SetReturnValue(int value) { returnValue_.store(value); }

    // When true, the object deletes itself (on the GUI thread) after Execute
    // and OnTerminate. Such an object must be created with new and not be
    // touched after Resume by anyone but its own thread.
    bool FreeOnTerminate() const { return freeOnTerminate_.load(); }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_.store(value); }

    // Best effort: a refusal by the system is ignored.
    TThreadPriority Priority() const { return priority_.load(); }
    void SetPriority(TThreadPriority priority);

    // An event that becomes signalled when the thread has ended: it can be
    // waited on with WaitForSingleObject.
    HANDLE Handle() const { return handle_; }
    // A process-unique number of the thread (its kernel id once started).
    DWORD ThreadID() const { return threadId_.load(); }

    // The exception that ended Execute, if one did.
    std::exception_ptr FatalException() const;

    // Runs on the GUI thread after Execute has ended. The program's threads
    // are joined by their owners instead; an observer for tests.
    std::function<void()> OnTerminate;

    // Runs f on the GUI thread while this thread waits; inline on the GUI
    // thread. An exception thrown by f is rethrown here, in the caller.
    void Synchronize(const std::function<void()>& f);
    template <class T>
    void Synchronize(void (T::*method)())
    {
        Synchronize([this, method] { (static_cast<T*>(this)->*method)(); });
    }

protected:
    virtual void Execute() = 0;

    // A checkpoint: parks here when another thread asked for a Suspend.
    void CheckSuspend();

private:
    void Start();
    void Run();
    void Park(std::unique_lock<std::mutex>& lock);  // with mutex_ held
    void ApplyPriority(std::thread::native_handle_type thread);
    bool OnOwnThread() const;

    std::thread thread_;
    HANDLE handle_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool parked_ = false;
    bool wakePending_ = false;
    bool suspendRequested_ = false;
    std::exception_ptr fatal_;

    std::atomic<bool> suspended_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> freeOnTerminate_{false};
    std::atomic<int> returnValue_{0};
    std::atomic<TThreadPriority> priority_{tpNormal};
    std::atomic<DWORD> threadId_{0};
};
