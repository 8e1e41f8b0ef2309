/*
 * Builds events from heap objects holding a flag, a mutex and a condition variable, with the
 * object's address as the handle. SetEvent raises the flag and wakes one or all waiters, and
 * WaitForSingleObject sleeps until it is up. CloseHandle deletes the object, so it must come once,
 * after the last use by any thread.
 */
#include "win/Events.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
struct Event {
    std::mutex m;
    std::condition_variable cv;
    bool manual = false;
    bool set = false;
};
}  // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const wchar_t*)
{
    auto* e = new Event;
    e->manual = manualReset != FALSE;
    e->set = initialState != FALSE;
    return e;
}

BOOL SetEvent(HANDLE h)
{
    if (!h)
        return FALSE;
    auto* e = static_cast<Event*>(h);
    {
        std::lock_guard lock(e->m);
        e->set = true;
    }
    if (e->manual)
        e->cv.notify_all();
    else
        e->cv.notify_one();
    return TRUE;
}

BOOL ResetEvent(HANDLE h)
{
    if (!h)
        return FALSE;
    auto* e = static_cast<Event*>(h);
    std::lock_guard lock(e->m);
    e->set = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms)
{
    if (!h)
        return WAIT_FAILED;
    auto* e = static_cast<Event*>(h);
    std::unique_lock lock(e->m);
    auto ready = [e] { return e->set; };
    if (ms == INFINITE)
        e->cv.wait(lock, ready);
    else if (!e->cv.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return WAIT_TIMEOUT;
    // Cleared under the lock that saw it set, so one SetEvent lets one waiter through.
    if (!e->manual)
        e->set = false;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE h)
{
    if (!h)
        return FALSE;
    delete static_cast<Event*>(h);
    return TRUE;
}
