#include "win/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace gui {

namespace {

struct PendingCall {
    const std::function<void()>* f = nullptr;
    std::function<void()> owned;  // the call itself, when the caller may leave before it has run
    std::exception_ptr error;
    bool done = false;
};

// One lock and one condition for the queue, the callers waiting for their
// call, and the GUI thread waiting in ServeUntil: every change notifies all,
// so no wake-up is lost between a test and a wait.
std::mutex g_mutex;
std::condition_variable g_changed;
// Shared: a caller let go at the program's end no longer holds its call,
// which the GUI thread may be running still.
std::deque<std::shared_ptr<PendingCall>> g_queue;
std::atomic<bool> g_ending{false};

// Queues the call, wakes whoever serves the queue, and waits until the call
// has run or, for a call that may be abandoned, until the end begins.
// Returns whether the call has run.
bool QueueAndWait(const std::shared_ptr<PendingCall>& call, bool abandonAtEnd)
{
    {
        std::lock_guard lock(g_mutex);
        if (abandonAtEnd && g_ending.load())
            return false;
        g_queue.push_back(call);
    }
    g_changed.notify_all();
    // Let the event loop serve the queue when the GUI thread is idle in it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ServePendingSynchronize(); }, Qt::QueuedConnection);
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] { return call->done || (abandonAtEnd && g_ending.load()); });
    if (!call->done) {
        // Still queued: it is taken out and never runs. Running: it finishes
        // on its own, into the state it owns.
        g_queue.erase(std::remove(g_queue.begin(), g_queue.end(), call), g_queue.end());
        return false;
    }
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}

}  // namespace

bool IsGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Invoke(const std::function<void()>& f)
{
    auto* app = QCoreApplication::instance();
    if (!app || IsGuiThread()) {
        f();
        return;
    }
    auto call = std::make_shared<PendingCall>();
    call->f = &f;
    QueueAndWait(call, false);
}

bool InvokeUnlessEnding(std::function<void()> f)
{
    if (g_ending.load())
        return false;
    if (!QCoreApplication::instance() || IsGuiThread()) {
        f();
        return true;
    }
    auto call = std::make_shared<PendingCall>();
    call->owned = std::move(f);
    call->f = &call->owned;
    return QueueAndWait(call, true);
}

void Post(std::function<void()> f)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

int ServePendingSynchronize()
{
    if (!IsGuiThread())
        return 0;
    int served = 0;
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard lock(g_mutex);
            if (g_queue.empty())
                return served;
            call = g_queue.front();
            g_queue.pop_front();
        }
        // Run outside the lock: the call may itself wait for a thread or
        // show a box, which serves the queue again.
        try {
            (*call->f)();
        } catch (...) {
            call->error = std::current_exception();
        }
        {
            std::lock_guard lock(g_mutex);
            call->done = true;
        }
        g_changed.notify_all();
        ++served;
    }
}

bool ServeUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        ServePendingSynchronize();
        std::unique_lock lock(g_mutex);
        if (done())
            return true;
        if (!g_queue.empty() && IsGuiThread())
            continue;
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            g_changed.wait(lock);
        } else if (g_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            lock.unlock();
            ServePendingSynchronize();
            return done();
        }
    }
}

void NotifyGuiWaiters()
{
    { std::lock_guard lock(g_mutex); }
    g_changed.notify_all();
}

void BeginEnd()
{
    {
        std::lock_guard lock(g_mutex);
        g_ending.store(true);
    }
    g_changed.notify_all();
}

bool Ending()
{
    return g_ending.load();
}

void ResetEnding()
{
    std::lock_guard lock(g_mutex);
    g_ending.store(false);
}

}  // namespace gui
