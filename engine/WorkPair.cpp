#include "engine/WorkPair.h"

#include <atomic>
#include <cfenv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace work_pair {
namespace {

std::atomic<bool> g_parallel{std::thread::hardware_concurrency() >= 2};

// The side thread and the one piece it may hold. The thread lives as long as
// the process and is never joined: it waits on its own condition and owns
// nothing, and no exit order can leave a caller with a destroyed side.
class Side {
public:
    // Claims the side for one pair; false while another pair holds it.
    bool Claim() { return !busy_.exchange(true, std::memory_order_acquire); }
    void Free() { busy_.store(false, std::memory_order_release); }

    // Hands the piece over, with the caller's floating-point environment.
    void Post(detail::Piece piece, void* context)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            piece_ = piece;
            context_ = context;
            std::fegetenv(&environment_);
            error_ = nullptr;
            state_ = State::Posted;
        }
        posted_.notify_one();
    }

    // True when the side thread had not begun the piece: it is the
    // caller's again.
    bool TakeBack()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::Posted)
            return false;
        state_ = State::Idle;
        return true;
    }

    // Waits for the piece the side thread began; its exception, if any.
    std::exception_ptr Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return state_ == State::Done; });
        state_ = State::Idle;
        return std::exchange(error_, nullptr);
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            posted_.wait(lock, [this] { return state_ == State::Posted; });
            state_ = State::Running;
            const detail::Piece piece = piece_;
            void* const context = context_;
            const std::fenv_t environment = environment_;
            lock.unlock();
            std::exception_ptr error;
            std::fesetenv(&environment);
            try {
                piece(context);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            state_ = State::Done;
            done_.notify_one();
        }
    }

private:
    enum class State { Idle, Posted, Running, Done };
    std::atomic<bool> busy_{false};
    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable done_;
    State state_ = State::Idle;
    detail::Piece piece_ = nullptr;
    void* context_ = nullptr;
    std::fenv_t environment_{};
    std::exception_ptr error_;
};

// The side, started at the first pair; null when no thread could be started.
Side* TheSide()
{
    static Side* const side = [] {
        auto* s = new Side;
        try {
            std::thread(&Side::Loop, s).detach();
        } catch (const std::system_error&) {
            delete s;
            return static_cast<Side*>(nullptr);
        }
        return s;
    }();
    return side;
}

}  // namespace

void SetParallel(bool parallel) { g_parallel.store(parallel, std::memory_order_relaxed); }
bool Parallel() { return g_parallel.load(std::memory_order_relaxed); }

namespace detail {

namespace {

std::exception_ptr RunHere(Piece piece, void* context)
{
    try {
        piece(context);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace

void Run(Piece first, void* firstContext, Piece second, void* secondContext)
{
    Side* const side = Parallel() ? TheSide() : nullptr;
    std::exception_ptr firstError, secondError;
    if (!side || !side->Claim()) {
        firstError = RunHere(first, firstContext);
        secondError = RunHere(second, secondContext);
    } else {
        side->Post(second, secondContext);
        firstError = RunHere(first, firstContext);
        secondError = side->TakeBack() ? RunHere(second, secondContext) : side->Wait();
        side->Free();
    }
    if (firstError)
        std::rethrow_exception(firstError);
    if (secondError)
        std::rethrow_exception(secondError);
}

}  // namespace detail
}  // namespace work_pair
