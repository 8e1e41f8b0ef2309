#pragma once
// Millisecond clock and sleep.
#include "win/WinTypes.h"

// Milliseconds since an arbitrary start (monotonic), wrapping at 2^32 like
// a 32-bit counter: differences taken in DWORD stay right across the wrap.
DWORD GetTickCount();
unsigned long long GetTickCount64();

// Blocks the calling thread for at least the given milliseconds; 0 yields.
void Sleep(DWORD milliseconds);
