#pragma once
// The counter's high-resolution transform thread. One job takes a block of
// N samples, pads it with zeros to M = 2^i × N points and finds the
// strongest bin among 1 .. M/2 of its transform. The padded transform is
// never held whole: bin m·2^i + r of it is bin m of the N-point transform of
// the block turned by e^(-2πi·r·j/M), so 2^i transforms of N points give
// every bin in O(N) memory.
//
// The GUI thread hands a block over only while the thread is parked
// (Suspended), then resumes it; the result comes back through a blocking GUI
// call, which is dropped when the task is being deleted.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/SysTypes.h"
#include "vcl/Thread.h"

// The peak bin (first of equal ones; 0 when no bin is above 0) of the
// factor·n-point transform of x zero-padded, over bins 1 .. factor·n/2.
// n is a power of two. `stop` ends the search early (result -1).
std::int64_t PaddedPeakBin(const double* x, std::int32_t n, std::int32_t factor,
                           const std::atomic<bool>* stop = nullptr);

class FreqTask : public TThread {
public:
    FreqTask();
    ~FreqTask() override;

    // Sizes the job buffers for n points and a padding factor through the
    // memory budget: the block handed over first, then the transform's work
    // space. Says which of the two the budget refused.
    enum class Preparation { Ready, BlockRefused, WorkRefused };
    Preparation Prepare(std::int32_t n, std::int32_t factor);
    std::int32_t PreparedPoints() const { return points_; }
    std::int32_t Factor() const { return factor_; }

    // GUI thread, while Suspended(): copies count samples (the rest of the N
    // stay 0) and resumes the thread.
    void HandOver(const extended* samples, std::int32_t count);

    // Runs on the GUI thread with each job's peak bin and padded size.
    std::function<void(std::int64_t bin, std::int64_t points)> OnResult;

    std::int64_t JobsDone() const { return jobs_.load(); }

protected:
    void Execute() override;

private:
    std::vector<double> block_;
    std::int32_t points_ = 0;
    std::int32_t factor_ = 1;
    std::atomic<bool> job_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> jobs_{0};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The counter's transform thread; null while there is none. The generator
// window may ask it to park while it starts or stops its output.
extern FreqTask* FFTpad;
