#include "win/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace gui {

namespace {

struct PendingCall {
    const std::function<void()>* f = nullptr;
    std::exception_ptr error;
    bool done = false;
};

// One lock and one condition for the queue, the callers waiting for their
// call, and the GUI thread waiting in ServeUntil: every change notifies all,
// so no wake-up is lost between a test and a wait.
std::mutex g_mutex;
std::condition_variable g_changed;
std::deque<PendingCall*> g_queue;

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
    PendingCall call;
    call.f = &f;
    {
        std::lock_guard lock(g_mutex);
        g_queue.push_back(&call);
    }
    g_changed.notify_all();
    // Let the event loop serve the queue when the GUI thread is idle in it.
    QMetaObject::invokeMethod(app, [] { ServePendingSynchronize(); }, Qt::QueuedConnection);
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&call] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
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
        PendingCall* call = nullptr;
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

}  // namespace gui
