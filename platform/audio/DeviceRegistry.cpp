/*
 * Joins the loopback and the PortAudio devices into one run of ids per direction, and the
 * loopback's mixer and the ALSA mixers into another. Info and MixerOf both go through Resolve, so
 * an id means the same device to each. The ALSA mixers are opened at the first mixer request and
 * kept.
 */
#include "audio/DeviceRegistry.h"

#include "audio/AlsaMixerBackend.h"
#include "audio/PortAudioBackend.h"
#include "audio/VirtualLoopback.h"
#include "audio/VirtualMixer.h"

namespace audio {

DeviceRegistry& DeviceRegistry::Instance() {
    static DeviceRegistry instance;
    return instance;
}

UINT DeviceRegistry::Count(Direction d) {
    return static_cast<UINT>(VirtualLoopback::Instance().DeviceCount(d) + PortAudioBackend::Instance().DeviceCount(d));
}

MMRESULT DeviceRegistry::Resolve(Direction d, UINT id, Endpoint* out) {
    AudioBackend& loopback = VirtualLoopback::Instance();
    PortAudioBackend& real = PortAudioBackend::Instance();
    const std::size_t virtualCount = loopback.DeviceCount(d);
    // Replaced by a real id before the range checks below: with one loopback device and
    // PortAudio's default at index 2, it becomes 3.
    if (id == WAVE_MAPPER) {
        const std::ptrdiff_t def = real.DefaultDevice(d);
        id = def >= 0 ? static_cast<UINT>(virtualCount + static_cast<std::size_t>(def)) : 0;
    }
    if (id < virtualCount) {
        *out = Endpoint{&loopback, id, id};
        return MMSYSERR_NOERROR;
    }
    // The unsigned subtraction can't wrap, since smaller ids have returned above.
    if (id - virtualCount < real.DeviceCount(d)) {
        *out = Endpoint{&real, id - virtualCount, id};
        return MMSYSERR_NOERROR;
    }
    return MMSYSERR_BADDEVICEID;
}

MMRESULT DeviceRegistry::Info(Direction d, UINT id, DeviceInfo* out) {
    Endpoint e;
    if (const MMRESULT r = Resolve(d, id, &e)) return r;
    *out = e.backend->Device(d, e.index);
    return MMSYSERR_NOERROR;
}

void DeviceRegistry::EnsureMixers() {
    // Callers on other threads wait here until the list is complete.
    std::call_once(mixersOpened_, [this] { alsaMixers_ = AlsaMixerBackend::OpenAll(); });
}

UINT DeviceRegistry::MixerCount() {
    EnsureMixers();
    return static_cast<UINT>(1 + alsaMixers_.size());
}

MixerDevice* DeviceRegistry::Mixer(UINT mixerId) {
    EnsureMixers();
    if (mixerId == 0) return loopbackMixer_ ? loopbackMixer_ : &VirtualMixer::Instance();
    // Null for an id past the last mixer.
    return mixerId - 1 < alsaMixers_.size() ? alsaMixers_[mixerId - 1].get() : nullptr;
}

MMRESULT DeviceRegistry::MixerOf(Direction d, UINT waveId, UINT* mixerId) {
    Endpoint e;
    if (const MMRESULT r = Resolve(d, waveId, &e)) return r;
    if (e.backend == &VirtualLoopback::Instance()) {
        *mixerId = 0;
        return MMSYSERR_NOERROR;
    }
    EnsureMixers();
    const int card = e.backend->Device(d, e.index).alsaCard;
    // Matched by card number, not by position, because cards whose mixer didn't open are left out
    // of the list: card 2 may well be mixer 1.
    for (std::size_t i = 0; i < alsaMixers_.size(); ++i)
        if (card >= 0 && alsaMixers_[i]->Card() == card) {
            *mixerId = static_cast<UINT>(i + 1);
            return MMSYSERR_NOERROR;
        }
    return MMSYSERR_NODRIVER;
}

}  // namespace audio
