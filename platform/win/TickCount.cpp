/*
 * Takes both tick counts from the steady clock, so changing the system time does not disturb them.
 */
#include "win/TickCount.h"

#include <chrono>
#include <thread>

unsigned long long GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<unsigned long long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits: 4294967297 ms reads as 1.
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
