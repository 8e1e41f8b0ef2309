#pragma once
// The clipboard. One function puts data on it (each entry a MIME type and
// its bytes); the handle-based text calls that callers of the plain-text
// format use are built on it.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "win/WinTypes.h"

// Replaces the clipboard's content with these formats; false when there is
// no clipboard (no GUI application). Call on the GUI thread.
bool SetClipboardFormats(const std::vector<std::pair<std::string, std::string>>& formats);
// The clipboard's plain text (tests and paste).
std::string ClipboardText();

using HGLOBAL = void*;
constexpr UINT CF_TEXT = 1;
constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_DDESHARE = 0x2000;

// Opened by one caller at a time; the owner window may be null.
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// CF_TEXT only: the block holds 8-bit text up to its first zero byte. The
// clipboard takes the block over; it reaches the system at CloseClipboard.
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // null on success
