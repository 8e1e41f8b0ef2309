#pragma once
// The captured input on its way to the generator's output. The capture
// thread appends each block and never waits: the ring holds a few blocks,
// and when the generator lags the oldest frames go. The streaming thread
// waits for a buffer's worth and copies it; a stop request wakes it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class PassThroughRing {
public:
    explicit PassThroughRing(int capacityFrames);

    // Capture thread. Either channel may be null (zeros are kept for it).
    // A block longer than the ring keeps its newest frames.
    void Append(const std::int32_t* left, const std::int32_t* right, int frames);

    // Streaming thread: waits until `frames` frames are there that it has
    // not taken, then copies the oldest of them still held. False when a
    // stop request ended the wait (nothing copied).
    bool Take(std::int32_t* left, std::int32_t* right, int frames);

    // Ends every wait, now and later.
    void Stop();

    int Capacity() const { return capacity_; }
    // Frames dropped because the generator lagged.
    std::int64_t DroppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    const int capacity_;
    // Slots are atomic: the capture may overwrite a slot while the
    // streaming thread copies it, and the copy is then thrown away.
    std::unique_ptr<std::atomic<std::int32_t>[]> left_, right_;
    std::atomic<std::int64_t> reserved_{0};  // frames whose slots the capture has begun to write
    std::atomic<std::int64_t> written_{0};   // frames appended since the start
    std::int64_t read_ = 0;                 // streaming thread only
    std::atomic<std::int64_t> dropped_{0};
    std::atomic<bool> stopped_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

// The ring the running generator reads, reachable from the capture thread:
// set when the streaming thread starts, cleared before it ends.
void SetActivePassThrough(std::shared_ptr<PassThroughRing> ring);
std::shared_ptr<PassThroughRing> ActivePassThrough();
