// The operating-system family, which decides how device lists are filled and
// whether the first-run device dialog may appear.
#include "mainwindow/Scope.h"

#include "vcl/SysUtils.h"
#include "win/SystemInfo.h"

String TForm1::GetWindowsVersion()
{
    OsFamily = 0;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        // Every kernel this program runs on belongs to the modern-audio
        // family (input lists hold the input devices, no first-run dialog),
        // whatever its version number: a kernel 4.x or 5.0 is not an old
        // system.
        OsFamily = 2;
        return SystemVersionText();
    }
    return "xxx [" + IntToStr(info.dwMajorVersion) + "]";
}
