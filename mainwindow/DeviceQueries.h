#pragma once
// What the sound-device capability test asks a device: its capability
// record's standard formats and whether it takes a format. The wave
// functions answer by default; tests put in a device of their own making.
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

class SoundDeviceQueries {
public:
    virtual ~SoundDeviceQueries() = default;
    // The capability call's result; *formats gets dwFormats on success.
    virtual MMRESULT Capabilities(bool input, UINT deviceId, DWORD* formats) = 0;
    // 0 when the device takes the format (nothing is opened).
    virtual MMRESULT Query(bool input, UINT deviceId, const WAVEFORMATEX* format) = 0;
    // How many devices of the direction there are, and the name of one
    // (what the device lists show); the wave functions by default.
    virtual UINT Devices(bool input);
    virtual String DeviceName(bool input, UINT deviceId);
    // Whether the device is known by name only, its sound server not
    // answering the listing (waveDeviceNotAnswering by default).
    virtual bool NotAnswering(bool input, UINT deviceId);
};

// A device marked as not answering shows in the lists with this after its
// name; the name alone is what is saved and looked for.
inline constexpr const char* NotAnsweringMark = " (not answering)";
// The device name of a list entry: the entry without the mark.
String DeviceNameOfEntry(const String& entry);

// The queries in use; null puts the wave functions back.
void SetSoundDeviceQueries(SoundDeviceQueries* queries);
SoundDeviceQueries& CurrentSoundDeviceQueries();
