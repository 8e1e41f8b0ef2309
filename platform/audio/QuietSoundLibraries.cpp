// The program's definitions of vfprintf and __fprintf_chk: the dynamic linker
// binds every shared library's call to them here, before the C library's.
// They stay plain forwarders: no allocation, no locks, no state but two
// atomics, so that they are safe on any thread (PortAudio prints from its
// stream threads) and for every other caller in the process.
#undef _FORTIFY_SOURCE  // the fortified headers define vfprintf inline
#include "audio/QuietSoundLibraries.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using VfprintfFn = int (*)(std::FILE*, const char*, va_list);
using VfprintfChkFn = int (*)(std::FILE*, int, const char*, va_list);

std::atomic<bool> holdBack{false};
std::atomic<std::uint64_t> heldBack{0};

// The next definitions in the lookup order: the C library's, or a
// sanitizer's interceptors in front of them.
VfprintfFn NextVfprintf() {
    static const auto next = reinterpret_cast<VfprintfFn>(::dlsym(RTLD_NEXT, "vfprintf"));
    return next;
}
VfprintfChkFn NextVfprintfChk() {
    static const auto next = reinterpret_cast<VfprintfChkFn>(::dlsym(RTLD_NEXT, "__vfprintf_chk"));
    return next;
}

// The formats held back: fixed strings in those libraries, told apart by
// their start and a part further on.
struct Noise {
    const char* start;
    const char* inside;
};
constexpr Noise kNoise[] = {
    {"Expression '", "' failed in 'src/"},                       // PortAudio's check macros
    {"%s: WARNING: JACK client name '", "' truncated to "},     // the ALSA JACK plug-in
};

bool HeldBack(std::FILE* stream, const char* format) {
    if (!holdBack.load(std::memory_order_relaxed) || stream != stderr || format == nullptr) return false;
    for (const Noise& n : kNoise) {
        if (std::strncmp(format, n.start, std::strlen(n.start)) == 0 && std::strstr(format, n.inside) != nullptr) {
            heldBack.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int vfprintf(std::FILE* __restrict stream, const char* __restrict format, va_list args) {
    if (HeldBack(stream, format)) return 0;
    const VfprintfFn next = NextVfprintf();
    return next != nullptr ? next(stream, format, args) : -1;
}

extern "C" int __fprintf_chk(std::FILE* __restrict stream, int flag, const char* __restrict format, ...) {
    if (HeldBack(stream, format)) return 0;
    const VfprintfChkFn next = NextVfprintfChk();
    if (next == nullptr) return -1;
    va_list args;
    va_start(args, format);
    const int written = next(stream, flag, format, args);
    va_end(args);
    return written;
}

namespace audio {

void HoldBackSoundLibraryNoise() {
    NextVfprintf();  // resolved here, not first on a stream thread
    NextVfprintfChk();
    holdBack.store(true);
}

std::uint64_t HeldBackSoundLibraryLines() { return heldBack.load(); }

}  // namespace audio
