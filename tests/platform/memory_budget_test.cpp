/*
 * Checks that array requests past a set limit throw std::bad_alloc while smaller ones succeed.
 */
#include "win/MemoryBudget.h"

#include <gtest/gtest.h>

TEST(MemoryBudget, RequestsAboveTheBudgetFailLikeARefusedAllocation)
{
    memory_budget::SetLimit(1 << 20);
    EXPECT_THROW(memory_budget::NewArray<long double>((1 << 20) / sizeof(long double) + 1), std::bad_alloc);
    EXPECT_THROW(memory_budget::NewArray<long double>(~std::size_t(0) / 4), std::bad_alloc);
    long double* p = memory_budget::NewArray<long double>(1024);
    EXPECT_NE(p, nullptr);
    delete[] p;
    // Zero does not mean no memory: the limit afterwards exceeds 1 MiB again.
    memory_budget::SetLimit(0);
    EXPECT_GT(memory_budget::Limit(), std::size_t(1) << 20);
}
