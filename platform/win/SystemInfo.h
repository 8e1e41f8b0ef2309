#pragma once
// The system-version query and a few facts about the machine.
//
// On Linux the program behaves as on the modern-audio system family: the
// version query reports platform 2 with the kernel's major and minor version,
// so every "family 2" branch (input-source lists holding the input devices,
// no first-run device dialog) is taken.
#include "win/WinTypes.h"

#include <cstdint>
#include <string>

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Characters are 16-bit so that the record keeps its documented size of 276
// bytes, which callers put in dwOSVersionInfoSize.
struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char16_t szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276, "the version record must keep its size");

// Fills the record from the running kernel: major and minor version, the
// patch level as build number, platform VER_PLATFORM_WIN32_NT and an empty
// service-pack text. FALSE, with nothing filled, for a null record or one
// whose size field is not sizeof(OSVERSIONINFOW).
BOOL GetVersionExW(OSVERSIONINFOW* info);

// "Linux [<kernel major>]", e.g. "Linux [6]".
std::string SystemVersionText();

// Bytes of physical memory (0 when unknown) and online processors (at least 1).
std::uint64_t TotalPhysicalMemory();
unsigned ProcessorCount();
