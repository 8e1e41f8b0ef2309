#pragma once
// Whether the test program runs under the address sanitizer (its memory
// and time bounds differ there), and how many times a test repeats a cycle whose point is an interleaving that
// only some cycles meet (a table still being built when its owner goes) or
// a leak that would pile up (a stream opened and closed). The release run
// repeats the whole count. Under the address sanitizer each cycle costs ten
// times as much, and a tenth of the cycles still frees, reuses and leaks in
// every way one cycle can: the sanitizer reports the first use after free
// as it happens and every leak at exit, so more cycles find nothing more
// there while they held the sanitizer run for minutes.
#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderSanitizers = true;
#else
inline constexpr bool UnderSanitizers = false;
#endif
#else
inline constexpr bool UnderSanitizers = false;
#endif

constexpr int Repeats(int full)
{
    return UnderSanitizers ? std::max(full / 10, 1) : full;
}
