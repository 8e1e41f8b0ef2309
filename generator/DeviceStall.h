#pragma once
// How long an output device may take no frame, while the generator waits
// for it to play out what ends a tone, before the generator counts it as
// stalled (a hung device or sound server) and resets it: a margin past the
// time still queued. Real devices play on whatever the machine's load; a
// device on a clock of the test's own, moved by a thread the machine may hold
// up, is given a generous margin as a guard only.
#include <chrono>

namespace generator {

std::chrono::milliseconds StalledDeviceMargin();

// Test hook: the margin while set (0 gives the default back).
void SetStalledDeviceMarginForTest(std::chrono::milliseconds margin);

}  // namespace generator
