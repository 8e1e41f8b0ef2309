/*
 * Answers questions about the kernel and the hardware through uname and sysconf, asking the system
 * again on every call. GetVersionExW and SystemVersionText both rely on RunningKernel, so a failed
 * uname shows up as version 0 rather than as an error.
 */
#include "win/SystemInfo.h"

#include <cstdlib>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

struct KernelVersion {
    DWORD major = 0, minor = 0, patch = 0;
};

// uname's release reads "6.1.0-18-amd64": the leading numbers are the
// version, whatever follows is the distribution's.
KernelVersion RunningKernel()
{
    KernelVersion version;
    struct utsname name {};
    if (::uname(&name) != 0)
        return version;
    const char* p = name.release;
    DWORD* parts[] = {&version.major, &version.minor, &version.patch};
    for (DWORD* part : parts) {
        char* end = nullptr;
        *part = static_cast<DWORD>(std::strtoul(p, &end, 10));
        // Stops at a part without digits or without a dot after it, leaving later parts 0:
        // "6.1-rc3" gives 6, 1 and 0.
        if (end == p || *end != '.')
            break;
        p = end + 1;
    }
    return version;
}

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return FALSE;
    const KernelVersion kernel = RunningKernel();
    info->dwMajorVersion = kernel.major;
    info->dwMinorVersion = kernel.minor;
    info->dwBuildNumber = kernel.patch;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    for (char16_t& c : info->szCSDVersion)
        c = u'\0';
    return TRUE;
}

std::string SystemVersionText() { return "Linux [" + std::to_string(RunningKernel().major) + "]"; }

std::uint64_t TotalPhysicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widening both factors first keeps the product from overflowing where long has 32 bits.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

unsigned ProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf reports failure as -1, which the cast would turn into a huge count.
    return count > 0 ? static_cast<unsigned>(count) : 1u;
}
