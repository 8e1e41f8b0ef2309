// The program's definition of vfprintf: the dynamic linker binds every
// shared library's call to it here, before the C library's. It must stay a
// plain forwarder: no allocation, no locks, no state but two atomics, so that
// it is safe on any thread (PortAudio prints from its stream threads) and
// for every other caller in the process.
#undef _FORTIFY_SOURCE  // the fortified headers define vfprintf inline
#include "audio/QuietPortAudio.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using VfprintfFn = int (*)(std::FILE*, const char*, va_list);

std::atomic<bool> holdBack{false};
std::atomic<std::uint64_t> heldBack{0};

// The next definition in the lookup order: the C library's, or a
// sanitizer's interceptor in front of it.
VfprintfFn NextVfprintf() {
    static const VfprintfFn next = reinterpret_cast<VfprintfFn>(::dlsym(RTLD_NEXT, "vfprintf"));
    return next;
}

// PortAudio's check lines are a fixed format without conversions, built by
// its check macros from the expression text and its source file name.
bool IsPortAudioCheckLine(std::FILE* stream, const char* format) {
    return stream == stderr && format != nullptr && std::strncmp(format, "Expression '", 12) == 0 &&
           std::strstr(format, "' failed in 'src/") != nullptr;
}

}  // namespace

extern "C" int vfprintf(std::FILE* __restrict stream, const char* __restrict format, va_list args) {
    if (holdBack.load(std::memory_order_relaxed) && IsPortAudioCheckLine(stream, format)) {
        heldBack.fetch_add(1, std::memory_order_relaxed);
        return static_cast<int>(std::strlen(format));
    }
    const VfprintfFn next = NextVfprintf();
    return next != nullptr ? next(stream, format, args) : -1;
}

namespace audio {

void HoldBackPortAudioCheckLines() {
    NextVfprintf();  // resolved here, not first on a stream thread
    holdBack.store(true);
}

std::uint64_t HeldBackPortAudioCheckLines() { return heldBack.load(); }

}  // namespace audio
