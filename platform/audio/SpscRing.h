#pragma once
// A single-producer single-consumer byte ring: one thread writes, one reads,
// neither locks, waits or allocates (the storage is allocated up front). Used
// between a real-time audio callback and the thread that serves the headers.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace audio {

class SpscRing {
public:
    explicit SpscRing(std::size_t capacity) : data_(capacity) {}

    std::size_t Capacity() const { return data_.size(); }
    std::size_t Readable() const {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    std::size_t Writable() const {
        return data_.size() - (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }

    // Producer: writes up to n bytes, returns how many fitted.
    std::size_t Write(const void* source, std::size_t n) {
        const std::size_t w = write_.load(std::memory_order_relaxed);
        n = std::min(n, data_.size() - (w - read_.load(std::memory_order_acquire)));
        const auto* src = static_cast<const unsigned char*>(source);
        const std::size_t at = w % data_.size();
        const std::size_t first = std::min(n, data_.size() - at);
        std::memcpy(data_.data() + at, src, first);
        std::memcpy(data_.data(), src + first, n - first);
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // Consumer: reads up to n bytes, returns how many there were.
    std::size_t Read(void* target, std::size_t n) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        n = std::min(n, write_.load(std::memory_order_acquire) - r);
        auto* dst = static_cast<unsigned char*>(target);
        const std::size_t at = r % data_.size();
        const std::size_t first = std::min(n, data_.size() - at);
        std::memcpy(dst, data_.data() + at, first);
        std::memcpy(dst + first, data_.data(), n - first);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<unsigned char> data_;
    std::atomic<std::size_t> write_{0};  // bytes written so far
    std::atomic<std::size_t> read_{0};   // bytes read so far
};

}  // namespace audio
