#pragma once
// The configuration a test's main window starts with names the loopback as
// its input and output device (entry 1 of each list: the built-in devices
// come first) unless the test's own configuration names devices. The start
// tests the devices the configuration names: the default ones are the
// machine's, a sound server when one runs, and a server serving many
// programs at once refuses some of the capability test's queries, so the
// rate list and bit depths of a start on them differ from one start to the
// next.
#include <string>

#include "vcl/IniFiles.h"

inline void StartOnTheLoopback(const std::string& configuration)
{
    TIniFile ini(configuration);
    if (!ini.ValueExists("Device", "Device"))
        ini.WriteInteger("Device", "Device", 1);
    if (!ini.ValueExists("Device", "DeviceOUT"))
        ini.WriteInteger("Device", "DeviceOUT", 1);
}
