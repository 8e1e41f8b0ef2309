#pragma once
#include <cstddef>
#include <new>

// Linux over-commits memory, so a huge request "succeeds" and the process is
// killed later. Requests above this budget fail at once, the way a refused
// allocation fails, so that callers take their out-of-memory path.
namespace memory_budget {

// Bytes one request may take; by default a quarter of physical memory.
std::size_t Limit();
void SetLimit(std::size_t bytes);  // 0 restores the default
bool Allows(std::size_t bytes);

// Throws std::bad_alloc when count elements of T exceed the budget.
template <class T>
T* NewArray(std::size_t count)
{
    if (count > Limit() / sizeof(T) || !Allows(count * sizeof(T)))
        throw std::bad_alloc();
    return new T[count];
}

}  // namespace memory_budget
