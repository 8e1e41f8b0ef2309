#pragma once
// Two libraries under PortAudio print to stderr themselves, past any switch
// the program can reach:
//   - PortAudio reports each failed internal check ("Expression '...' failed
//     in 'src/hostapi/...', line: N"), for instance on every poll of a device
//     whose sound server has gone away; its own switch for this is not
//     exported by the system library;
//   - the ALSA JACK plug-in warns that a long program name was cut to make its
//     JACK client name ("...: WARNING: JACK client name '...' truncated ...").
// So the process has its own vfprintf and __fprintf_chk (the fortified
// fprintf the plug-in is built with), the functions those lines go through:
// they pass everything on unchanged except exactly those formats, which they
// count instead.
#include <cstdint>

namespace audio {

// Starts holding those lines back. Called before PortAudio is initialised;
// safe to call any number of times, from any thread.
void HoldBackSoundLibraryNoise();

// How many such lines were held back since the program started.
std::uint64_t HeldBackSoundLibraryLines();

}  // namespace audio
