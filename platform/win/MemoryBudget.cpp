/*
 * Keeps one process-wide byte limit in an atomic, where zero means that none was set, and checks
 * request sizes against it.
 */
#include "win/MemoryBudget.h"

#include <atomic>
#include <unistd.h>

namespace memory_budget {
namespace {
std::atomic<std::size_t> g_limit{0};

std::size_t DefaultLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return std::size_t(1) << 30;
    // With 4194304 pages of 4096 bytes, 16 GiB in all, the limit is 4 GiB.
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(size) / 4;
}
}  // namespace

std::size_t Limit()
{
    const std::size_t l = g_limit.load(std::memory_order_relaxed);
    return l ? l : DefaultLimit();
}

void SetLimit(std::size_t bytes) { g_limit.store(bytes, std::memory_order_relaxed); }

bool Allows(std::size_t bytes) { return bytes <= Limit(); }

}  // namespace memory_budget
