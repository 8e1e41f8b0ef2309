#pragma once
// Loop-mode playback: one buffer synthesised in advance and handed to the
// output device as a single header that it repeats until reset. Every loop
// owns its buffer and its header, so loops of different callers can play
// at the same time.
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

#include <cstdint>
#include <memory>
#include <string>

// The loop wave codes beyond the wave lists' 0 .. 11.
enum LoopWave : int {
    LoopTwoSines = 97,   // a sine on each channel, own frequency and amplitude
    LoopDcAndSine = 98,  // a constant on the left, a sine on the right
    LoopTextWave = 101,  // the loaded text waveform
};

// A looping buffer and its header. The caller keeps it while the loop plays
// and hands it back to StopLoopPlayback / CloseLoopDevice, which free it.
struct LoopBuffer {
    WAVEHDR Header{};
    std::unique_ptr<BYTE[]> Data;
    DWORD Bytes = 0;
    std::int64_t Frames = 0;
    int BitDepth = 16;  // 8, 16 or 24 (24 in 32-bit samples)
    unsigned Rate = 0;  // frames a second of the device it plays on
};

// A loop that is stopped plays on for the lead from where the device is,
// then fades to 0 in a straight line over the fade, frames at a rate: a
// stop is heard within their sum (70 ms), whatever the length of the loop.
std::int64_t LoopStopLeadFrames(unsigned rate);
std::int64_t LoopFadeFrames(unsigned rate);

// What one loop plays.
struct LoopRequest {
    int Code = 0;
    extended F = 0;   // Hz
    extended F2 = 0;  // Hz, the left sine of LoopTwoSines
    extended AL = 0;  // left amplitude, sample steps
    extended AR = 0;  // right amplitude
    std::int32_t N = 0;       // frames of a tone
    int BitDepth = 16;
    extended CustomOffset = 0;  // the left channel's custom frequency offset
    // Level track-bar maxima, by which custom amplitudes are scaled.
    extended LevelMaximumL = 1, LevelMaximumR = 1;
    // The text waveform's samples (LoopTextWave), N pairs.
    const std::int32_t* TextLeft = nullptr;
    const std::int32_t* TextRight = nullptr;
};

// The PCM format of a loop: stereo, the rate, 32-bit samples for 24 bits.
WAVEFORMATEX LoopFormatFor(unsigned rate, int bitDepth);

// Synthesises a request; null with a message in *error when it would hold
// no frame or the memory budget refuses it.
std::unique_ptr<LoopBuffer> SynthesiseLoopBuffer(const LoopRequest& request, std::string* error);

// Opens output device `outputDevice` (0 = the default device, n = device
// n - 1) with the format, stores the handle, synthesises the request and
// queues it as an endless loop. Failures show their box (owned by `owner`),
// close what they opened, leave *handle as it was and return null.
LoopBuffer* OpenLoop(HWND owner, std::int32_t outputDevice, const WAVEFORMATEX& format,
                     const LoopRequest& request, HWAVEOUT* handle);

// Ends the loop of the buffer (when not null) faded, as above, and waits
// until the fade has played; then resets and closes the handle (when not
// null) and frees the buffer (when not null). True when the handle was not
// null and the reset and the close succeeded. A device that takes no frame
// for the fade's time and 250 ms is reset at once, so the wait is bounded
// even when the device has stopped.
bool StopLoopDevice(HWAVEOUT handle, LoopBuffer* buffer);

// Shows the device's text for a result code in a "Wave Error" box owned by
// `owner` and returns the code; 0 shows nothing.
MMRESULT ShowWaveOutError(HWND owner, MMRESULT code);
