// The short first read of the configuration file and the start-up file name.
#include "mainwindow/Scope.h"

#include <algorithm>

#include "settings/ConfigFile.h"
#include "settings/ConfigLimits.h"
#include "settings/DisplayColors.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Paths.h"

// Fills StartupDeviceChoice, ChannelMode and DisplayColors from an INI file, giving each value a
// fallback for a missing key. The default path comes from an override if one has been set, and
// otherwise from the program's own path. A caller that wants another default must therefore set
// the override before asking for the path.
TStatus StartupDeviceChoice;

namespace {

// The function-local static is built on the first call, so it is usable whatever the
// initialisation order of other globals.
String& ConfigurationPathOverride()
{
    static String path;
    return path;
}

}  // namespace

String DefaultConfigurationPath()
{
    const String& redirected = ConfigurationPathOverride();
    if (!redirected.empty())
        return redirected;
    return ConfigurationFileFor(ProgramFilePath());
}

// Setting an empty path brings back the derived one.
void SetDefaultConfigurationPath(const String& path) { ConfigurationPathOverride() = path; }

void TForm1::ReadStartupSettings(const String& fileName)
{
    SetConfigFileName(fileName);
    TIniFile ini(ToFileSystemPath(fileName));
    LimitConfigReads(ini);
    StartupDeviceChoice.PointsIndex = ini.ReadInteger("Device", "Points", 6);
    StartupDeviceChoice.SamplingText = ini.ReadString("Device", "Sampling", "40960");
    StartupDeviceChoice.InputDevice = ini.ReadInteger("Device", "Device", 0);
    StartupDeviceChoice.OutputDevice = ini.ReadInteger("Device", "DeviceOUT", 0);
    // One of the eleven channel modes: the mode indexes per-mode tables.
    ChannelMode = std::clamp(ini.ReadInteger("Feature", "Channel", 0), 0, 10);
    for (int i = 0; i < DisplayColorCount; ++i)
        DisplayColors[i] = static_cast<TColor>(
            ini.ReadInteger(DisplayColorSection, DisplayColorKey(i), static_cast<int>(EarlyReadDefaultColor(i))));
}
