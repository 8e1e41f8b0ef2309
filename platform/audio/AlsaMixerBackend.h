#pragma once
// Mixers of real sound cards through ALSA's simple mixer interface, shown as
// the lines and controls the mixer functions know:
//   destination 0 "Speakers": volume of the card's "Master" (else "PCM", else
//     its first playback volume), with a source "Wave" (volume of "PCM" when
//     the card has it, else the same as the destination's);
//   destination 1 "Recording Control": when the card has an enumerated
//     capture control (the capture source selection), a MUX over its items,
//     each item a source line with the capture volume of the element of the
//     same name, else of the card's "Capture" element; without one, one
//     source line per element with a capture volume.
// Levels are scaled between 0..65535 and the element's range. Values are read
// from the card before every read and written to it at once.
#include <memory>
#include <vector>

#include "audio/MixerDevice.h"

namespace audio {

// Installs a no-op ALSA library error handler (ALSA prints to stderr when a
// machine has no card). Safe to call any number of times.
void SilenceAlsaErrors();

class AlsaMixer;

struct AlsaMixerBackend {
    // One mixer per card that has one, in card order; empty without cards.
    static std::vector<std::unique_ptr<AlsaMixer>> OpenAll();
};

class AlsaMixer final : public MixerModel {
public:
    ~AlsaMixer() override;
    int Card() const { return card_; }

private:
    friend struct AlsaMixerBackend;
    struct Binding;

    AlsaMixer(int card, const String& name, void* handle);
    void Build();
    void ReadBack(DWORD controlId) override;
    void WriteThrough(DWORD controlId) override;

    int card_;
    void* handle_;  // snd_mixer_t*
    std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace audio
