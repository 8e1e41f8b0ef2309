#pragma once
// The one list of sound devices and mixers behind the wave and mixer
// functions.
//
// Device ids of each direction: 0 is "Korvelle Loopback", then the PortAudio
// devices of that direction in PortAudio's order. WAVE_MAPPER stands for the
// default device: PortAudio's default when there is one, else the loopback.
// Mixer ids: 0 is the loopback's mixer, then one per ALSA card with a mixer.
//
// Adding a back-end: implement AudioBackend (and, if it has level controls,
// a MixerModel), then list it in DeviceRegistry.cpp in the order its devices
// should appear.
#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/MixerDevice.h"

namespace audio {

class AlsaMixer;

class DeviceRegistry {
public:
    static DeviceRegistry& Instance();

    struct Endpoint {
        AudioBackend* backend = nullptr;
        std::size_t index = 0;  // in the back-end
        UINT id = 0;            // device id of the wave functions
    };

    UINT Count(Direction d);
    // MMSYSERR_BADDEVICEID for an id out of range.
    MMRESULT Resolve(Direction d, UINT id, Endpoint* out);
    MMRESULT Info(Direction d, UINT id, DeviceInfo* out);

    UINT MixerCount();
    MixerDevice* Mixer(UINT mixerId);
    // The mixer that serves a wave device (MMSYSERR_NODRIVER when it has none).
    MMRESULT MixerOf(Direction d, UINT waveId, UINT* mixerId);
    // Puts another mixer behind the loopback (for tests that need a mixer
    // shaped otherwise); null gives the loopback its own mixer back.
    void ReplaceLoopbackMixer(MixerDevice* mixer) { loopbackMixer_ = mixer; }

private:
    DeviceRegistry() = default;
    void EnsureMixers();

    std::once_flag mixersOpened_;
    MixerDevice* loopbackMixer_ = nullptr;
    std::vector<std::unique_ptr<AlsaMixer>> alsaMixers_;
};

}  // namespace audio
