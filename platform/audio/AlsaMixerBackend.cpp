/*
 * Presents each sound card's simple mixer elements as the lines and controls of a MixerModel.
 * OpenAll gives every card whose mixer opens an AlsaMixer of its own, and Build declares the lines
 * and records one binding per control. From then on ReadBack and WriteThrough find the binding by
 * control id and carry values between the model's list and the card. The bindings borrow element
 * pointers from the mixer handle, so they are good only while that handle stays open.
 */
#include "audio/AlsaMixerBackend.h"

#include <alsa/asoundlib.h>

#include <cstring>

namespace audio {

namespace {

void NoAlsaError(const char*, int, const char*, int, const char*, ...) {}

enum class Kind { PlaybackVolume, CaptureVolume, CaptureSelect };

// Returns the first active element, in ALSA's order, that passes the test and has this exact name.
// A null name accepts whichever element passes first, which is how the callers fall back when the
// usual name is absent. Null when nothing matches.
snd_mixer_elem_t* FindElement(snd_mixer_t* mixer, const char* name, bool (*wanted)(snd_mixer_elem_t*)) {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e != nullptr; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e) || !wanted(e)) continue;
        if (name == nullptr || std::strcmp(snd_mixer_selem_get_name(e), name) == 0) return e;
    }
    return nullptr;
}

bool HasPlaybackVolume(snd_mixer_elem_t* e) { return snd_mixer_selem_has_playback_volume(e) != 0; }
bool HasCaptureVolume(snd_mixer_elem_t* e) { return snd_mixer_selem_has_capture_volume(e) != 0; }
bool IsCaptureSelect(snd_mixer_elem_t* e) { return snd_mixer_selem_is_enum_capture(e) != 0; }

// The tests are case-sensitive substring matches and their order decides: a name holding both
// "Mic" and "Line" counts as a microphone, and one that matches nothing is analog.
DWORD SourceTypeFor(const String& name) {
    if (name.find("Mic") != String::npos) return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    if (name.find("Line") != String::npos) return MIXERLINE_COMPONENTTYPE_SRC_LINE;
    if (name.find("CD") != String::npos) return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    return MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
}

}  // namespace

void SilenceAlsaErrors() { snd_lib_error_set_handler(&NoAlsaError); }

// Ties a model control to the element behind it. Several bindings may share one element where
// Build falls back to a common one. The range is filled in for volumes only and stays 0 for the
// capture selection.
struct AlsaMixer::Binding {
    DWORD controlId;
    snd_mixer_elem_t* element;
    Kind kind;
    long minimum = 0, maximum = 0;
};

std::vector<std::unique_ptr<AlsaMixer>> AlsaMixerBackend::OpenAll() {
    SilenceAlsaErrors();
    std::vector<std::unique_ptr<AlsaMixer>> mixers;
    int card = -1;
    // Starting from -1 asks ALSA for the first card; it sets the number back to -1 after the last
    // one, which ends the loop.
    while (snd_card_next(&card) == 0 && card >= 0) {
        const String device = "hw:" + std::to_string(card);
        snd_mixer_t* handle = nullptr;
        if (snd_mixer_open(&handle, 0) < 0) continue;
        if (snd_mixer_attach(handle, device.c_str()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
            snd_mixer_load(handle) < 0) {
            // No AlsaMixer owns the handle yet, so it has to be closed here before the card is
            // skipped.
            snd_mixer_close(handle);
            continue;
        }
        char* name = nullptr;
        String cardName = snd_card_get_name(card, &name) == 0 && name != nullptr ? name : device;
        // ALSA allocates the name and leaves it to the caller to free; cardName already holds its
        // own copy. When there was no name the pointer is null and the call does nothing.
        std::free(name);
        // From here the AlsaMixer owns the handle and closes it in its destructor.
        auto mixer = std::unique_ptr<AlsaMixer>(new AlsaMixer(card, cardName, handle));
        mixer->Build();
        mixers.push_back(std::move(mixer));
    }
    return mixers;
}

AlsaMixer::AlsaMixer(int card, const String& name, void* handle) : MixerModel(name), card_(card), handle_(handle) {}

AlsaMixer::~AlsaMixer() { snd_mixer_close(static_cast<snd_mixer_t*>(handle_)); }

void AlsaMixer::Build() {
    auto* mixer = static_cast<snd_mixer_t*>(handle_);
    // The model side always runs 0..65535; the element's own range is read once here and kept for
    // the scaling in both directions.
    auto bindVolume = [this](DWORD line, const String& name, snd_mixer_elem_t* e, Kind kind) {
        const DWORD id = AddControl(line, MIXERCONTROL_CONTROLTYPE_VOLUME, name, 0, 65535, 65536, true);
        auto b = std::make_unique<Binding>(Binding{id, e, kind});
        if (kind == Kind::PlaybackVolume)
            snd_mixer_selem_get_playback_volume_range(e, &b->minimum, &b->maximum);
        else
            snd_mixer_selem_get_capture_volume_range(e, &b->minimum, &b->maximum);
        bindings_.push_back(std::move(b));
    };

    const String cardName = Name();
    const DWORD speakers = AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", 2,
                                          MIXERLINE_TARGETTYPE_WAVEOUT, 0, cardName);
    snd_mixer_elem_t* master = FindElement(mixer, "Master", HasPlaybackVolume);
    snd_mixer_elem_t* pcm = FindElement(mixer, "PCM", HasPlaybackVolume);
    if (master == nullptr) master = pcm != nullptr ? pcm : FindElement(mixer, nullptr, HasPlaybackVolume);
    if (master != nullptr) bindVolume(speakers, "Master Volume", master, Kind::PlaybackVolume);
    const DWORD wave = AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave", 2);
    // Without a "PCM" element this binds the master element a second time, so both controls then
    // move the same level on the card.
    if (pcm != nullptr || master != nullptr)
        bindVolume(wave, "Wave Volume", pcm != nullptr ? pcm : master, Kind::PlaybackVolume);

    const DWORD recording = AddDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording Control", 2,
                                           MIXERLINE_TARGETTYPE_WAVEIN, 0, cardName);
    snd_mixer_elem_t* select = FindElement(mixer, nullptr, IsCaptureSelect);
    snd_mixer_elem_t* capture = FindElement(mixer, "Capture", HasCaptureVolume);
    if (capture == nullptr) capture = FindElement(mixer, nullptr, HasCaptureVolume);
    if (select != nullptr) {
        std::vector<Item> items;
        // A negative error result simply skips the loop, and the empty list then leaves the MUX
        // out.
        const int count = snd_mixer_selem_get_enum_items(select);
        for (int i = 0; i < count; ++i) {
            // Zeroed and passed one byte short, so the text always ends in a null.
            char text[64] = {};
            snd_mixer_selem_get_enum_item_name(select, static_cast<unsigned>(i), sizeof text - 1, text);
            const String itemName = text;
            const DWORD line = AddSource(recording, SourceTypeFor(itemName), itemName, 2);
            items.push_back(Item{itemName, line});
            // Items with no element of their own name share the "Capture" element, so changing
            // one's level changes it for the others too.
            snd_mixer_elem_t* own = FindElement(mixer, text, HasCaptureVolume);
            if (own != nullptr || capture != nullptr)
                bindVolume(line, itemName + " Volume", own != nullptr ? own : capture, Kind::CaptureVolume);
        }
        if (!items.empty()) {
            const DWORD id = AddControl(recording, MIXERCONTROL_CONTROLTYPE_MUX, "Recording Source", 0, 1,
                                        static_cast<DWORD>(items.size()), true, items);
            bindings_.push_back(std::make_unique<Binding>(Binding{id, select, Kind::CaptureSelect}));
        }
    } else {
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e != nullptr; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e) || !HasCaptureVolume(e)) continue;
            const String itemName = snd_mixer_selem_get_name(e);
            const DWORD line = AddSource(recording, SourceTypeFor(itemName), itemName, 2);
            bindVolume(line, itemName + " Volume", e, Kind::CaptureVolume);
        }
    }
    // Fills the model with the card's present values. The lock is taken for each control because
    // ReadBack works on the model's values without locking them itself.
    for (const auto& b : bindings_) {
        std::lock_guard lock(Lock());
        ReadBack(b->controlId);
    }
}

void AlsaMixer::ReadBack(DWORD controlId) {
    // Takes in pending changes, such as those made by other programs, so that the reads below
    // don't return ALSA's older cached values.
    snd_mixer_handle_events(static_cast<snd_mixer_t*>(handle_));
    for (const auto& b : bindings_) {
        if (b->controlId != controlId) continue;
        std::vector<LONG>* values = ValuesLocked(controlId);
        if (values == nullptr) return;
        if (b->kind == Kind::CaptureSelect) {
            unsigned item = 0;
            snd_mixer_selem_get_enum_item(b->element, SND_MIXER_SCHN_FRONT_LEFT, &item);
            // The selection becomes one flag per item: item 2 of four gives 0, 0, 1, 0.
            for (std::size_t i = 0; i < values->size(); ++i) (*values)[i] = i == item ? 1 : 0;
            return;
        }
        long raw = 0;
        if (b->kind == Kind::PlaybackVolume)
            snd_mixer_selem_get_playback_volume(b->element, SND_MIXER_SCHN_FRONT_LEFT, &raw);
        else
            snd_mixer_selem_get_capture_volume(b->element, SND_MIXER_SCHN_FRONT_LEFT, &raw);
        // Only the front left channel is read. In a range of 0..87 a raw 29 becomes 29 * 65535 /
        // 87 = 21845. A range without width gives 0 instead of a division by zero.
        const long span = b->maximum - b->minimum;
        (*values)[0] = span > 0 ? static_cast<LONG>((raw - b->minimum) * 65535 / span) : 0;
        return;
    }
}

void AlsaMixer::WriteThrough(DWORD controlId) {
    for (const auto& b : bindings_) {
        if (b->controlId != controlId) continue;
        const std::vector<LONG>* values = ValuesLocked(controlId);
        if (values == nullptr || values->empty()) return;
        if (b->kind == Kind::CaptureSelect) {
            // Selects the item whose flag is set, channel by channel until the element refuses
            // one. With no flag set the card keeps its selection.
            for (std::size_t i = 0; i < values->size(); ++i)
                if ((*values)[i] != 0)
                    for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch)
                        if (snd_mixer_selem_set_enum_item(b->element, static_cast<snd_mixer_selem_channel_id_t>(ch),
                                                          static_cast<unsigned>(i)) < 0)
                            break;
            return;
        }
        // The reverse of the scaling in ReadBack: in a range of 10..30 the value 13107 gives 10 +
        // 13107 * 20 / 65535 = 14. Multiplying first matters, as dividing first would turn
        // everything below 65535 into 0. The result goes to all channels alike.
        const long raw = b->minimum + static_cast<long>((*values)[0]) * (b->maximum - b->minimum) / 65535;
        if (b->kind == Kind::PlaybackVolume)
            snd_mixer_selem_set_playback_volume_all(b->element, raw);
        else
            snd_mixer_selem_set_capture_volume_all(b->element, raw);
        return;
    }
}

}  // namespace audio
