#pragma once
// Recording-source choice and line levels of the sound devices' mixers.
//
// Every operation opens the mixer that belongs to one wave device, does its
// work and closes it again: no mixer handle outlives an operation. Device item
// 0 is the default device, item k > 0 the wave device k - 1; `capture` picks
// the wave-input side (the capture destination line) or the wave-output side
// (the wave-out source line). Results are a value or position when not
// negative, else a code the callers turn into messages (they are part of the
// messages the user sees):
//
//   operation            -1                    -2                  -3                  -4                 -6
//   MixerListSources     mixer not opened      capture line gone   no select control   playback line gone
//   MixerFindSource      not opened/no match   capture line gone                       playback line gone
//   MixerSelectedSource  no item set           capture line gone   playback line gone  mixer not opened   no select control
//   MixerSelectSource    mixer not opened      line gone           states not written
//   MixerGetVolume       line gone             no volume control   level not read      mixer not opened
//   MixerSetVolume       line gone             no volume control                       not opened/not set
//
// GUI thread only: the temporary default device of an operation is module
// state, so the operations are not reentrant.
#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

// What the default device's mixer is reached through: the running capture's
// or the playing generator's device when there is one, else a device opened
// for the moment in the capture format.
struct MixerDefaultDevices {
    std::function<HWAVEIN()> runningCapture;     // null handle: capture not running
    std::function<HWAVEOUT()> playingGenerator;  // null handle: generator not playing
    std::function<DWORD()> samplingRate;
    std::function<int()> bitsPerSample;          // 8, 16, 24 or 32
};
void SetMixerDefaultDevices(MixerDefaultDevices devices);

// The most names and flags MixerListSources hands back.
constexpr int MixerListCapacity = 21;

// 0, the mixer open's error, or -1 when the temporary device did not open.
MMRESULT MixerOpenFor(HMIXER* mixer, std::int32_t deviceItem, bool capture);
// Closes the device MixerOpenFor opened for the moment, if it opened one.
void MixerReleaseDevice(bool capture);
// `mode` MIXER_GETLINEINFOF_LINEID or _COMPONENTTYPE, with the id or type
// already in `line`.
bool MixerGetLine(HMIXER mixer, MIXERLINEW* line, DWORD mode);
bool MixerGetControl(HMIXER mixer, const MIXERLINEW& line, DWORD controlType, MIXERCONTROLW* control);
// The item data of a list control (channels x items entries); false, with
// the vector emptied, when it cannot be read.
bool MixerReadItemNames(HMIXER mixer, const MIXERLINEW& line, const MIXERCONTROLW& control,
                        std::vector<MIXERCONTROLDETAILS_LISTTEXTW>* names);
bool MixerReadItemStates(HMIXER mixer, const MIXERLINEW& line, const MIXERCONTROLW& control,
                         std::vector<MIXERCONTROLDETAILS_BOOLEAN>* states);

// Fills at most MixerListCapacity names and flags; *count gets every
// position the control has.
std::int32_t MixerListSources(std::int32_t deviceItem, String* names, std::uint8_t* flags, std::int32_t* count,
                              bool capture);
std::int32_t MixerFindSource(const String& name, std::int32_t deviceItem, bool capture);
std::int32_t MixerSelectedSource(std::int32_t deviceItem, bool capture);
std::int32_t MixerSelectSource(std::int32_t position, std::int32_t deviceItem, bool capture);
std::int32_t MixerGetVolume(std::int32_t deviceItem, std::int32_t lineNumber, bool capture);
std::int32_t MixerSetVolume(std::int32_t deviceItem, std::int32_t level, std::int32_t lineNumber, bool capture);
