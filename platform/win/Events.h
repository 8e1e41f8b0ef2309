#pragma once
// Kernel-style events: an auto-reset event releases one waiter and clears
// itself; a manual-reset event stays set until ResetEvent.
#include "win/WinTypes.h"

HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, const wchar_t* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 when the event was (or became) set within the time-out in
// milliseconds, WAIT_TIMEOUT otherwise, WAIT_FAILED for a null handle.
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
BOOL CloseHandle(HANDLE event);
