#pragma once
// The producer thread of a type-A uncertainty window: values arrive from
// the per-block pass (AddValue) and the thread, resumed after them, works
// them into the window's statistics.
#include <cstdint>
#include <mutex>
#include <vector>

#include "vcl/SysTypes.h"
#include "vcl/Thread.h"

class TaskAUC : public TThread {
public:
    explicit TaskAUC(bool createSuspended) : TThread(createSuspended) {}
    ~TaskAUC() override { TerminateAndWait(); }

    // Stores one value; the thread takes it at its next run.
    void AddValue(extended value);
    // The values received so far (a copy).
    std::vector<extended> Values() const;

protected:
    void Execute() override;

private:
    mutable std::mutex mutex_;
    std::vector<extended> values_;
};
