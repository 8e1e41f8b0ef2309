#pragma once
#include <mutex>

// A non-recursive lock with the class library's names.
class TCriticalSection {
public:
    void Acquire() { m_.lock(); }
    void Release() { m_.unlock(); }
    void Enter() { m_.lock(); }
    void Leave() { m_.unlock(); }
    bool TryEnter() { return m_.try_lock(); }

private:
    std::mutex m_;
};
