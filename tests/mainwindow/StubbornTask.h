#pragma once
// An uncertainty estimator thread that ends only when the test lets it: a
// stop of it times out until `release` is set.
#include <atomic>

#include "instruments/TaskAUC.h"

class StubbornTask : public TaskAUC {
public:
    StubbornTask() : TaskAUC(true) {}
    ~StubbornTask() override
    {
        Release();
        TerminateAndWait();
    }
    void Release()
    {
        release = true;
        release.notify_all();
    }
    std::atomic<bool> release{false};

protected:
    void Execute() override { release.wait(false); }
};
