#pragma once
// A guard for tests whose GUI thread may hang in a library call (a deadlock
// against a library's own threads): the GUI thread's event loop beats a
// timer, and when no beat has come for `limit`, a thread of its own prints
// every thread's stack and aborts the process, so that the hang costs
// seconds and says where it waited instead of running into the test's
// time-out. Made and destroyed on the GUI thread; it watches while it lives.
// A test serves the event loop at least every few seconds (every wait of
// the tests does), so only a hang meets it.
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class GuiThreadWatchdog {
public:
    explicit GuiThreadWatchdog(std::chrono::seconds limit = std::chrono::seconds(30));
    ~GuiThreadWatchdog();
    GuiThreadWatchdog(const GuiThreadWatchdog&) = delete;
    GuiThreadWatchdog& operator=(const GuiThreadWatchdog&) = delete;

private:
    void Watch();
    const std::chrono::seconds limit_;
    QTimer beat_;
    std::atomic<unsigned> beats_{0};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::thread watcher_;
};
