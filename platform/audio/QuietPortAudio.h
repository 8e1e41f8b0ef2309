#pragma once
// PortAudio reports each failed internal check on stderr ("Expression '...'
// failed in 'src/hostapi/...', line: N"), for instance on every poll of a
// device whose sound server has gone away. Its own switch for this is not
// exported by the system library, so the process's vfprintf, the one function
// those lines are printed through, passes everything on unchanged except
// exactly those lines, which it counts instead.
#include <cstdint>

namespace audio {

// Starts holding PortAudio's check lines back. Called before PortAudio is
// initialised; safe to call any number of times, from any thread.
void HoldBackPortAudioCheckLines();

// How many such lines were held back since the program started.
std::uint64_t HeldBackPortAudioCheckLines();

}  // namespace audio
