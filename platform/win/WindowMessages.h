#pragma once
// A small window-message registry: a window (any object that owns an HWND)
// registers one handler, and PostMessageW queues a message for it. Messages
// are delivered on the GUI thread, in the order they were posted; a message
// for a window that is not (or no longer) registered when it comes up is
// dropped. Device notices such as MM_WOM_DONE reach their window this way.
#include <functional>

#include "win/WinTypes.h"

using WindowMessageHandler = std::function<void(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Replaces any handler the window had.
void RegisterWindowMessageHandler(HWND window, WindowMessageHandler handler);
// Messages still queued for the window are dropped. When called on the GUI
// thread, the handler is not running and will not run again afterwards.
void UnregisterWindowMessageHandler(HWND window);

// FALSE for a null window; TRUE otherwise (also when the message will be
// dropped because nobody is registered by then). Callable from any thread.
BOOL PostMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
