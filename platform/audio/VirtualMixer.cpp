/*
 * Presents a mixer for the loopback device, with a speaker side and a recording side, and lets
 * tests make its calls fail. The constructor builds the lines and controls in the base model, sets
 * the levels and records the values that Restore writes back. Each mixer call looks for an
 * injected fault first and reaches the model only when there is none. The faults have their own
 * mutex, held just while their map is read or changed.
 */
#include "audio/VirtualMixer.h"

#include "audio/VirtualLoopback.h"

namespace audio {

VirtualMixer& VirtualMixer::Instance() {
    static VirtualMixer instance;
    return instance;
}

VirtualMixer::VirtualMixer() : MixerModel(VirtualLoopback::kName) {
    const String device = VirtualLoopback::kName;
    const DWORD speakers = AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", 2,
                                          MIXERLINE_TARGETTYPE_WAVEOUT, 0, device);
    masterVolume_ = AddControl(speakers, MIXERCONTROL_CONTROLTYPE_VOLUME, "Master Volume", 0, 65535, 65536, true);
    const DWORD mute = AddControl(speakers, MIXERCONTROL_CONTROLTYPE_MUTE, "Master Mute", 0, 1, 0, true);
    const DWORD wave = AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave", 2);
    AddControl(wave, MIXERCONTROL_CONTROLTYPE_VOLUME, "Wave Volume", 0, 65535, 65536, true);

    const DWORD recording = AddDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording Control", 2,
                                           MIXERLINE_TARGETTYPE_WAVEIN, 0, device);
    const std::pair<const char*, DWORD> sources[] = {{"Line In", MIXERLINE_COMPONENTTYPE_SRC_LINE},
                                                     {"Microphone", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                                     {"Stereo Mix", MIXERLINE_COMPONENTTYPE_SRC_ANALOG},
                                                     {"CD Audio", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}};
    // Both lists are filled in the order of sources, so selector item i and lines[i] belong to the
    // same input.
    std::vector<Item> items;
    std::vector<DWORD> lines;
    for (const auto& [name, type] : sources) {
        const DWORD line = AddSource(recording, type, name, 2);
        items.push_back(Item{name, line});
        lines.push_back(line);
    }
    mux_ = AddControl(recording, MIXERCONTROL_CONTROLTYPE_MUX, "Recording Source", 0, 1,
                      static_cast<DWORD>(items.size()), true, items);
    // Added after the selector on purpose: the loops below take mux_ + lines.size() as the last
    // control id, which relies on ids counting up from 1 in order of creation. With three
    // speaker-side controls the selector is then 4 and these volumes are 5 to 8.
    for (std::size_t i = 0; i < lines.size(); ++i)
        AddControl(lines[i], MIXERCONTROL_CONTROLTYPE_VOLUME, items[i].name + " Volume", 0, 65535, 65536, true);

    // Every level starts at full scale.
    for (DWORD id = 1; id <= mux_ + lines.size(); ++id) {
        if (id == mux_ || id == mute) continue;  // the selection and the mute keep theirs
        SetValue(id, 0, 65535);
    }
    // Must follow the loop above, or Restore would bring back the levels from before full scale.
    // Four positions cover the selector's four items; a fifth source needs a higher limit here.
    for (DWORD id = 1; id <= mux_ + lines.size(); ++id) {
        std::vector<LONG> values;
        for (DWORD pos = 0; pos < 4; ++pos) values.push_back(Value(id, pos));
        initial_.emplace_back(id, values);
    }
}

// A fault stays in force for every later call of that kind until it is set to MMSYSERR_NOERROR or
// Restore clears it.
void VirtualMixer::SetFault(MixerCall call, MMRESULT result) {
    std::lock_guard lock(faultMutex_);
    if (result == MMSYSERR_NOERROR)
        faults_.erase(call);
    else
        faults_[call] = result;
}

void VirtualMixer::Restore() {
    {
        std::lock_guard lock(faultMutex_);
        faults_.clear();
    }
    for (const auto& [id, values] : initial_)
        for (DWORD pos = 0; pos < values.size(); ++pos) SetValue(id, pos, values[pos]);
}

MMRESULT VirtualMixer::Fault(MixerCall call) const {
    std::lock_guard lock(faultMutex_);
    const auto it = faults_.find(call);
    return it == faults_.end() ? MMSYSERR_NOERROR : it->second;
}

// A disconnected loopback takes precedence over an injected Open fault.
MMRESULT VirtualMixer::Open() {
    if (VirtualLoopback::Instance().Disconnected()) return MMSYSERR_NODRIVER;
    return Fault(MixerCall::Open);
}

MMRESULT VirtualMixer::GetLineInfo(MIXERLINEW* line, DWORD flags) {
    // MMSYSERR_NOERROR is 0, so only a real fault returns here, before the model touches the
    // caller's structure.
    if (const MMRESULT r = Fault(MixerCall::GetLineInfo)) return r;
    return MixerModel::GetLineInfo(line, flags);
}

MMRESULT VirtualMixer::GetLineControls(MIXERLINECONTROLSW* controls, DWORD flags) {
    if (const MMRESULT r = Fault(MixerCall::GetLineControls)) return r;
    return MixerModel::GetLineControls(controls, flags);
}

MMRESULT VirtualMixer::GetControlDetails(MIXERCONTROLDETAILS* details, DWORD flags) {
    if (const MMRESULT r = Fault(MixerCall::GetControlDetails)) return r;
    return MixerModel::GetControlDetails(details, flags);
}

MMRESULT VirtualMixer::SetControlDetails(const MIXERCONTROLDETAILS* details, DWORD flags) {
    if (const MMRESULT r = Fault(MixerCall::SetControlDetails)) return r;
    return MixerModel::SetControlDetails(details, flags);
}

}  // namespace audio
