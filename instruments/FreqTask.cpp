#include "instruments/FreqTask.h"

#include <cmath>
#include <complex>
#include <new>

#include "win/GuiThread.h"
#include "win/MemoryBudget.h"

FreqTask* FFTpad = nullptr;

namespace {

using Complex = std::complex<double>;

// An in-place radix-2 transform of n points (n a power of two) with the
// given bit-reversal table and n/2 twiddles e^(-2πi·k/n).
void Transform(std::vector<Complex>& a, const std::vector<std::int32_t>& reverse,
               const std::vector<Complex>& twiddles)
{
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = std::size_t(reverse[i]);
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2, step = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const Complex t = a[start + k + half] * twiddles[k * step];
                a[start + k + half] = a[start + k] - t;
                a[start + k] += t;
            }
        }
    }
}

}  // namespace

std::int64_t PaddedPeakBin(const double* x, std::int32_t n, std::int32_t factor, const std::atomic<bool>* stop)
{
    if (n < 2 || factor < 1)
        return 0;
    std::int32_t stages = 0;
    while ((std::int32_t(1) << stages) < n)
        ++stages;
    std::vector<std::int32_t> reverse(std::size_t(n), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t r = 0;
        for (std::int32_t b = 0; b < stages; ++b)
            r |= ((i >> b) & 1) << (stages - 1 - b);
        reverse[std::size_t(i)] = r;
    }
    const double pi = std::acos(-1.0);
    std::vector<Complex> twiddles(std::size_t(n / 2));
    for (std::int32_t k = 0; k < n / 2; ++k)
        twiddles[std::size_t(k)] = std::polar(1.0, -2 * pi * k / n);

    const std::int64_t m = std::int64_t(n) * factor;
    std::vector<Complex> a(static_cast<std::size_t>(n));
    std::int64_t best = 0;
    double bestPower = 0;
    for (std::int32_t r = 0; r < factor; ++r) {
        if (stop && stop->load())
            return -1;
        // Turn the block so that bin m of its transform is bin m·factor + r.
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int64_t turn = (std::int64_t(r) * j) % m;
            a[std::size_t(j)] = x[j] * std::polar(1.0, -2 * pi * double(turn) / double(m));
        }
        Transform(a, reverse, twiddles);
        for (std::int32_t b = 0; b < n; ++b) {
            const std::int64_t k = std::int64_t(b) * factor + r;
            if (k < 1 || k > m / 2)
                continue;
            const double power = std::norm(a[std::size_t(b)]);
            if (power > bestPower || (power == bestPower && power > 0 && k < best)) {
                bestPower = power;
                best = k;
            }
        }
    }
    return best;
}

FreqTask::FreqTask() : TThread(true) {}

FreqTask::~FreqTask()
{
    *alive_ = false;
    stop_.store(true);
    TerminateAndWait();
}

FreqTask::Preparation FreqTask::Prepare(std::int32_t n, std::int32_t factor)
{
    // The job's block, then its turned copy (as a transform of n points)
    // with the transform's index table.
    if (n < 2 || factor < 1 || !memory_budget::Allows(std::size_t(n) * sizeof(double)))
        return Preparation::BlockRefused;
    try {
        block_.assign(std::size_t(n), 0.0);
    } catch (const std::bad_alloc&) {
        return Preparation::BlockRefused;
    }
    const std::size_t work = std::size_t(n) * (sizeof(double) + sizeof(Complex) * 2 + sizeof(std::int32_t));
    if (!memory_budget::Allows(work))
        return Preparation::WorkRefused;
    points_ = n;
    factor_ = factor;
    return Preparation::Ready;
}

void FreqTask::HandOver(const extended* samples, std::int32_t count)
{
    for (std::int32_t j = 0; j < points_; ++j)
        block_[std::size_t(j)] = j < count && samples ? double(samples[j]) : 0.0;
    job_.store(true);
    Resume();
}

void FreqTask::Execute()
{
    while (!Terminated()) {
        if (!job_.exchange(false)) {
            Suspend();
            continue;
        }
        const std::int64_t bin = PaddedPeakBin(block_.data(), points_, factor_, &stop_);
        if (bin < 0 || Terminated())
            break;
        jobs_.fetch_add(1);
        const std::int64_t points = std::int64_t(points_) * factor_;
        std::shared_ptr<bool> alive = alive_;
        // The GUI shows the result before the next job; a task being
        // deleted serves this call while it waits and drops the result.
        gui::Invoke([this, alive, bin, points] {
            if (*alive && OnResult)
                OnResult(bin, points);
        });
        gui::NotifyGuiWaiters();
        // Where the generator's request to park is taken.
        CheckSuspend();
    }
}
