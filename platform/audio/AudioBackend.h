#pragma once
// What a family of sound devices (the virtual loopback, the PortAudio
// devices) offers to the wave functions. Adding a back-end means writing one
// of these and listing it in DeviceRegistry.
#include <cstddef>
#include <memory>

#include "audio/PcmFormat.h"
#include "audio/WaveQueues.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

namespace audio {

enum class Direction { Input, Output };

struct DeviceInfo {
    String name;             // full name; the capability records cut it
    DWORD formats = 0;       // WAVE_FORMAT_1M08 ... bits
    WORD channels = 2;       // most channels the device takes
    int alsaCard = -1;       // the ALSA card behind it, -1 when unknown
    // Known by name only: listed while its sound server does not answer the
    // listing; opening it fails with WAVERR_NOTANSWERING.
    bool notAnswering = false;
};

// An open device feeding a CaptureQueue or draining a PlaybackQueue. It runs
// from its creation until it is destroyed; the destructor detaches it from the
// queue before returning, so the queue may be destroyed right after.
class DeviceStream {
public:
    virtual ~DeviceStream() = default;
    // Detaches from the queue and lets go of the device, within about a
    // second whatever the device does. MMSYSERR_NODRIVER when the device did
    // not let go in that time: it is left to finish on its own. The
    // destructor calls it when nobody did.
    virtual MMRESULT Close() { return MMSYSERR_NOERROR; }
    // An output: waits until the device has played every frame it took
    // from the queue, and the gaps among them are counted in the queue
    // (bounded by the device's latency and a margin). A device that plays a
    // frame as it takes it has nothing to wait for.
    virtual void WaitPlayed() {}
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::size_t DeviceCount(Direction d) = 0;
    virtual DeviceInfo Device(Direction d, std::size_t index) = 0;
    // The device the default (the wave mapper) stands for; -1 when none.
    virtual std::ptrdiff_t DefaultDevice(Direction d) = 0;

    // MMSYSERR_NOERROR when the device takes the format, WAVERR_BADFORMAT when
    // not, MMSYSERR_NODRIVER when it is gone.
    virtual MMRESULT Supports(Direction d, std::size_t index, const PcmFormat& format) = 0;
    virtual MMRESULT OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) = 0;
    virtual MMRESULT OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) = 0;

    // Output volume: left in the low word, right in the high word, 0xFFFF =
    // full. Applied to what the device plays.
    virtual MMRESULT GetVolume(std::size_t outputIndex, DWORD* volume) = 0;
    virtual MMRESULT SetVolume(std::size_t outputIndex, DWORD volume) = 0;
};

// Standard-format bits covered by a device that takes `channels` channels at
// the given rates (any rate between minRate and maxRate, inclusive).
DWORD StandardFormatBits(unsigned minRate, unsigned maxRate, unsigned channels);

}  // namespace audio
