#pragma once
// Marshalling work to the GUI thread (the thread that runs the Qt
// application's event loop).
//
// Blocking calls from worker threads go through one process-wide queue. The
// GUI thread serves it from its event loop, and also while it waits for a
// worker (TThread::WaitFor) or pumps messages, so a worker blocked in a call
// never deadlocks against a GUI thread that is waiting for that worker.
#include <chrono>
#include <functional>

namespace gui {

// True on the thread that created the application object.
bool IsGuiThread();

// Runs f on the GUI thread and waits until it has run. On the GUI thread, or
// when there is no application object, it runs inline. An exception thrown by
// f is caught on the GUI thread and rethrown here, in the caller.
void Invoke(const std::function<void()>& f);

// Queues f to run on the GUI thread and returns at once.
void Post(std::function<void()> f);

// Runs every blocking call that is waiting for the GUI thread; returns how
// many ran. Call it on the GUI thread only (elsewhere it does nothing).
int ServePendingSynchronize();

// On the GUI thread: serves pending blocking calls until done() is true or
// the deadline passes (time_point::max() waits without limit); returns
// done(). done() is re-tested whenever NotifyGuiWaiters is called, so
// whoever makes it true must call that. done() runs under the queue's lock:
// it must only read state (an atomic flag), never call into this unit.
bool ServeUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

// Wakes ServeUntil to re-test its condition.
void NotifyGuiWaiters();

// The program is ending (a quit signal, a lost display): from now on no
// worker may be left waiting for the GUI thread, since the end joins
// workers from wherever the GUI thread stands, a modal box's loop included.
// Every caller waiting in InvokeUnlessEnding is let go at once, and later
// calls there return at once. Initialize undoes it for a new application.
void BeginEnd();
bool Ending();
void ResetEnding();

// As Invoke, for a call the caller can do without when the program ends
// (a box that only informs or asks): it returns false, without waiting for
// f, once the end has begun, whether f is still queued (it then never
// runs), running (a box up on the GUI thread) or not yet handed over. f is
// kept alive until it has run, so it must own what it writes (capture by
// value or a shared pointer). True when f ran to its end.
bool InvokeUnlessEnding(std::function<void()> f);

}  // namespace gui
