/*
 * Gives the stall margin as a test override when that is above zero, else 250 ms; the atomic lets
 * one thread set it while another reads.
 */
#include "generator/DeviceStall.h"

#include <atomic>

namespace generator {
namespace {

constexpr std::chrono::milliseconds DefaultMargin{250};
std::atomic<long long> marginForTest{0};

}  // namespace

std::chrono::milliseconds StalledDeviceMargin()
{
    const long long m = marginForTest.load(std::memory_order_relaxed);
    return m > 0 ? std::chrono::milliseconds(m) : DefaultMargin;
}

void SetStalledDeviceMarginForTest(std::chrono::milliseconds margin)
{
    marginForTest.store(margin.count(), std::memory_order_relaxed);
}

}  // namespace generator
