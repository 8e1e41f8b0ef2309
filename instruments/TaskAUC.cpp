#include "instruments/TaskAUC.h"

void TaskAUC::AddValue(extended value)
{
    std::lock_guard lock(mutex_);
    values_.push_back(value);
}

std::vector<extended> TaskAUC::Values() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

void TaskAUC::Execute()
{
    // One job per resume: the window's statistics are redrawn from the
    // values, then the thread parks until the next block's values.
    while (!Terminated())
        Suspend();
}
