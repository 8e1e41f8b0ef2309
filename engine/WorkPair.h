#pragma once
// Two independent pieces of a block's work at once: the second on a side
// thread kept for the purpose, the first on the caller's thread. The two
// channels' engines share no state, so a channel's transform (or load) can
// run beside the other channel's.
//
// - A pair returns only when both pieces have run, so whatever the pieces
//   wrote is the caller's again afterwards (the hand-over goes through a
//   mutex, which orders the side thread's writes before the caller's reads).
// - Never slower than running them one after the other by more than the
//   hand-over: when the side thread has not begun the second piece by the
//   time the first is done (no processor was free for it), the caller takes
//   it back and runs it itself.
// - The side thread runs a piece in the caller's floating-point environment
//   (x87 precision and rounding, SSE modes), so a piece gives the same bits
//   on either thread.
// - One side thread serves the whole process. A pair asked for while
//   another is running (another thread's, or from inside a piece) runs both
//   pieces on the caller's thread, in order. On a single processor, or when
//   switched off, every pair runs that way.
// - An exception from either piece is rethrown to the caller once both have
//   run (the first piece's if both threw).
#include <memory>
#include <type_traits>

namespace work_pair {

// Whether pairs may use the side thread (on by default on two or more
// processors). Switched off, every pair runs its pieces one after the
// other; tests and benchmarks compare the two.
void SetParallel(bool parallel);
bool Parallel();

namespace detail {
using Piece = void (*)(void* context);
void Run(Piece first, void* firstContext, Piece second, void* secondContext);
}  // namespace detail

// Runs first() here and second() beside it; returns when both have run.
template <class First, class Second>
void Run(First&& first, Second&& second)
{
    using F = std::remove_reference_t<First>;
    using S = std::remove_reference_t<Second>;
    detail::Run([](void* f) { (*static_cast<F*>(f))(); },
                const_cast<void*>(static_cast<const void*>(std::addressof(first))),
                [](void* s) { (*static_cast<S*>(s))(); },
                const_cast<void*>(static_cast<const void*>(std::addressof(second))));
}

}  // namespace work_pair
