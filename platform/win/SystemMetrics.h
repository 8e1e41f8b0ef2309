#pragma once
// Sizes of the window frame the desktop draws around top-level windows.
//
// The frame belongs to the window manager, not to the program: the sizes are
// measured from a window that has one (the frame margins of a shown
// top-level window), and are 0 where windows have no frame (no window
// manager, the offscreen platform). The caption height and one border line
// make the frame's top margin, and the sizing frame plus one border line its
// bottom margin, so a window whose outer height is
// SM_CYCAPTION + SM_CYFRAME + 2 * SM_CYBORDER + h shows a client area of
// exactly h pixels.
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYFRAME = 33;

// The metric's value in pixels; 0 for an index it does not know.
int GetSystemMetrics(int index);
