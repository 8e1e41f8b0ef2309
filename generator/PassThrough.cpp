#include "generator/PassThrough.h"

#include <algorithm>

PassThroughRing::PassThroughRing(int capacityFrames)
    : capacity_(std::max(capacityFrames, 1)),
      left_(std::make_unique<std::atomic<std::int32_t>[]>(static_cast<std::size_t>(capacity_))),
      right_(std::make_unique<std::atomic<std::int32_t>[]>(static_cast<std::size_t>(capacity_)))
{
}

void PassThroughRing::Append(const std::int32_t* left, const std::int32_t* right, int frames)
{
    if (frames <= 0)
        return;
    int skip = 0;
    if (frames > capacity_) {
        skip = frames - capacity_;
        frames = capacity_;
    }
    const std::int64_t w = written_.load(std::memory_order_relaxed) + skip;
    // Announce the slots first: a copy that read any of them sees the
    // announcement afterwards and is discarded.
    reserved_.store(w + frames, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < frames; ++i) {
        const auto slot = static_cast<std::size_t>((w + i) % capacity_);
        left_[slot].store(left != nullptr ? left[skip + i] : 0, std::memory_order_relaxed);
        right_[slot].store(right != nullptr ? right[skip + i] : 0, std::memory_order_relaxed);
    }
    written_.store(w + frames, std::memory_order_release);
    // The empty lock orders this notice after a waiter's test of the count,
    // so no notice is lost; it is held for no more than that test.
    { std::lock_guard<std::mutex> lock(wakeMutex_); }
    wake_.notify_one();
}

bool PassThroughRing::Take(std::int32_t* left, std::int32_t* right, int frames)
{
    frames = std::clamp(frames, 0, capacity_);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(wakeMutex_);
            wake_.wait(lock, [&] {
                return stopped_.load(std::memory_order_acquire) ||
                       written_.load(std::memory_order_acquire) - read_ >= frames;
            });
        }
        if (stopped_.load(std::memory_order_acquire))
            return false;
        const std::int64_t w = written_.load(std::memory_order_acquire);
        // Frames the capture has overwritten are gone: start at the oldest
        // still held, keeping room for the capture's next block.
        if (w - read_ > capacity_) {
            const std::int64_t start = w - capacity_;
            dropped_.fetch_add(start - read_, std::memory_order_relaxed);
            read_ = start;
        }
        for (int i = 0; i < frames; ++i) {
            const auto slot = static_cast<std::size_t>((read_ + i) % capacity_);
            left[i] = left_[slot].load(std::memory_order_relaxed);
            right[i] = right_[slot].load(std::memory_order_relaxed);
        }
        // A block appended during the copy may have reached the frames
        // copied; then copy again from what is held now.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (reserved_.load(std::memory_order_relaxed) - read_ <= capacity_) {
            read_ += frames;
            return true;
        }
    }
}

void PassThroughRing::Stop()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        stopped_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

namespace {
std::mutex activeMutex;
std::shared_ptr<PassThroughRing> active;
}  // namespace

void SetActivePassThrough(std::shared_ptr<PassThroughRing> ring)
{
    std::shared_ptr<PassThroughRing> old;
    {
        std::lock_guard<std::mutex> lock(activeMutex);
        old = std::move(active);
        active = std::move(ring);
    }
}

std::shared_ptr<PassThroughRing> ActivePassThrough()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    return active;
}
