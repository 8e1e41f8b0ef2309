#pragma once
// The mixer of "Korvelle Loopback".
//
// Destination 0 "Speakers" (playback, a volume and a mute) with one source
// "Wave" (volume); destination 1 "Recording Control" (capture) with a MUX
// "Recording Source" over the sources "Line In", "Microphone", "Stereo Mix"
// and "CD Audio", each with a volume. Volumes run 0..65535. The levels are
// stored only: they do not change the loopback's signal.
//
// For tests, any mixer call can be made to fail with a chosen result.
#include <map>

#include "audio/MixerDevice.h"

namespace audio {

enum class MixerCall { Open, GetLineInfo, GetLineControls, GetControlDetails, SetControlDetails };

class VirtualMixer final : public MixerModel {
public:
    static VirtualMixer& Instance();

    // Result of the call from now on (MMSYSERR_NOERROR: behave normally).
    void SetFault(MixerCall call, MMRESULT result);
    // No faults, and every control back to its first value.
    void Restore();

    // Control ids, for tests and for the loopback's own use.
    DWORD SourceSelectControl() const { return mux_; }
    DWORD MasterVolumeControl() const { return masterVolume_; }

    MMRESULT Open() override;
    MMRESULT GetLineInfo(MIXERLINEW* line, DWORD flags) override;
    MMRESULT GetLineControls(MIXERLINECONTROLSW* controls, DWORD flags) override;
    MMRESULT GetControlDetails(MIXERCONTROLDETAILS* details, DWORD flags) override;
    MMRESULT SetControlDetails(const MIXERCONTROLDETAILS* details, DWORD flags) override;

private:
    VirtualMixer();
    MMRESULT Fault(MixerCall call) const;

    mutable std::mutex faultMutex_;
    std::map<MixerCall, MMRESULT> faults_;
    std::vector<std::pair<DWORD, std::vector<LONG>>> initial_;
    DWORD mux_ = 0;
    DWORD masterVolume_ = 0;
};

}  // namespace audio
