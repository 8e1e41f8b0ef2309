#pragma once
// How long TForm1::StopAUncertaintyTask waits for an estimator's thread to
// end before it leaves it to the retry timer: 100 ms. Tests make it a
// guard of a minute where a thread that ends is shown to be gone at once,
// so that a loaded machine's slow thread end does not count as a thread
// that will not end; the tests of a thread that never ends keep 100 ms.
#include <cstdint>

extern std::uint32_t UncertaintyStopWaitMs;
