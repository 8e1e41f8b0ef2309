/*
 * Chooses recording sources and reads or sets line levels through the Windows mixer API. Each
 * operation builds an OpenMixer, which opens the mixer through MixerOpenFor and cleans up in its
 * destructor, so early returns need no code of their own. Source operations continue through
 * OpenSelection, which finds the device line, a selection control and its item names and states;
 * level operations continue through FindVolume. Item data is a flat array of items times channels,
 * and a source's position is the index of its item's first channel. SetMixerDefaultDevices
 * supplies the callbacks that device item 0 uses.
 */
#include "engine/Mixercontrol.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// The callbacks are empty until SetMixerDefaultDevices runs, so each one is tested before it is
// called.
MixerDefaultDevices Defaults;

// The device a running operation opened for the moment (only one operation
// runs at a time).
bool TemporaryOpened = false;
HWAVEIN TemporaryIn = nullptr;
HWAVEOUT TemporaryOut = nullptr;

// The mixer functions accept several kinds of handle in this one parameter type. The cast hides
// which kind it is, so each call must also pass MIXER_OBJECTF_HMIXER.
HMIXEROBJ Object(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

// The capture-format of the temporary default device: 2 channels; a 24-bit
// sample travels in a 32-bit container, and the byte rate is counted from
// that container so that the driver takes the format as consistent.
WAVEFORMATEX DefaultFormat()
{
    const DWORD rate = Defaults.samplingRate ? Defaults.samplingRate() : 44100;
    const int bits = Defaults.bitsPerSample ? Defaults.bitsPerSample() : 16;
    const WORD container = bits == 24 ? 32 : WORD(bits);
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = container;
    // Bytes per frame of both channels: 24-bit samples give 2 * 32 / 8 = 8, and at 44100 Hz 352800
    // bytes per second.
    f.nBlockAlign = WORD(2 * container / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

// An operation's mixer: opened at construction, closed (and the temporary
// device released) on every way out.
class OpenMixer {
public:
    OpenMixer(std::int32_t deviceItem, bool capture) : capture_(capture)
    {
        result_ = MixerOpenFor(&mixer_, deviceItem, capture);
    }
    ~OpenMixer()
    {
        if (result_ == MMSYSERR_NOERROR)
            mixerClose(mixer_);
        // Runs even when the mixer did not open, because the temporary wave device may have opened
        // before that step failed. The mixer goes first, since it was reached through that device.
        MixerReleaseDevice(capture_);
    }
    // A copy would close the same mixer handle a second time.
    OpenMixer(const OpenMixer&) = delete;
    OpenMixer& operator=(const OpenMixer&) = delete;

    bool Opened() const { return result_ == MMSYSERR_NOERROR; }
    HMIXER Handle() const { return mixer_; }

    // The device's line: the capture destination or the wave-out source.
    bool DeviceLine(MIXERLINEW* line) const
    {
        *line = MIXERLINEW{};
        line->cbStruct = sizeof *line;
        // Lines are looked up by component type, so no line number has to be known beforehand.
        line->dwComponentType =
            capture_ ? MIXERLINE_COMPONENTTYPE_DST_WAVEIN : MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        return MixerGetLine(mixer_, line, MIXER_GETLINEINFOF_COMPONENTTYPE);
    }

private:
    bool capture_;
    HMIXER mixer_ = nullptr;
    MMRESULT result_ = MMSYSERR_ERROR;
};

// The control types that can choose a recording source, in the order tried;
// the selected-source query also takes a mute switch.
constexpr DWORD SelectionTypes[] = {MIXERCONTROL_CONTROLTYPE_SINGLESELECT, MIXERCONTROL_CONTROLTYPE_MUX,
                                    MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT, MIXERCONTROL_CONTROLTYPE_MIXER,
                                    MIXERCONTROL_CONTROLTYPE_SLIDER, MIXERCONTROL_CONTROLTYPE_VOLUME};
constexpr DWORD SelectionTypesWithMute[] = {
    MIXERCONTROL_CONTROLTYPE_SINGLESELECT, MIXERCONTROL_CONTROLTYPE_MUX, MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT,
    MIXERCONTROL_CONTROLTYPE_MIXER,        MIXERCONTROL_CONTROLTYPE_MUTE, MIXERCONTROL_CONTROLTYPE_SLIDER,
    MIXERCONTROL_CONTROLTYPE_VOLUME};

// The order of the types is a priority: the first type the line offers wins, and later ones are
// not asked for.
template <std::size_t N>
bool FindSelection(HMIXER mixer, const MIXERLINEW& line, const DWORD (&types)[N], MIXERCONTROLW* control)
{
    for (DWORD type : types)
        if (MixerGetControl(mixer, line, type, control))
            return true;
    return false;
}

DWORD ItemChannels(const MIXERLINEW& line, const MIXERCONTROLW& control)
{
    // A uniform control keeps one value for all channels. Otherwise the count is at least 1, so a
    // line reporting 0 channels still gives usable buffer sizes and positions.
    return (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : std::max<DWORD>(1, line.cChannels);
}

DWORD ItemCount(const MIXERCONTROLW& control)
{
    // Only a control flagged MULTIPLE has a meaningful item count; a plain fader or switch counts
    // as 0 items.
    return (control.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? control.cMultipleItems : 0;
}

// Both item arrays of the selection control; false when either cannot be
// read (the caller then has no selection control to work with).
struct Selection {
    MIXERCONTROLW control{};
    std::vector<MIXERCONTROLDETAILS_LISTTEXTW> names;
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> states;
    DWORD channels = 1;
    DWORD items = 0;
};

// *found tells whether a control exists, the return value whether its items could also be read.
// MixerSelectSource needs the two apart.
template <std::size_t N>
bool ReadSelection(HMIXER mixer, const MIXERLINEW& line, const DWORD (&types)[N], Selection* s, bool* found)
{
    *found = FindSelection(mixer, line, types, &s->control);
    if (!*found)
        return false;
    s->channels = ItemChannels(line, s->control);
    s->items = ItemCount(s->control);
    return MixerReadItemNames(mixer, line, s->control, &s->names) &&
           MixerReadItemStates(mixer, line, s->control, &s->states);
}

// The opening every selection operation shares: the mixer, the device's
// line and the selection control's items. False with *code set to the
// operation's code for the step that failed (noSelection when there is no
// selection control or its items cannot be read).
template <std::size_t N>
bool OpenSelection(const OpenMixer& m, bool capture, const DWORD (&types)[N], Selection* s, bool* found,
                   std::int32_t notOpened, std::int32_t captureLineMissing, std::int32_t playbackLineMissing,
                   std::int32_t noSelection, std::int32_t* code)
{
    // Each test needs the result of the one before it, so the order is fixed. *code is written
    // only on failure, and *found stays as the caller set it when an earlier step fails.
    MIXERLINEW line;
    if (!m.Opened())
        *code = notOpened;
    else if (!m.DeviceLine(&line))
        *code = capture ? captureLineMissing : playbackLineMissing;
    else if (!ReadSelection(m.Handle(), line, types, s, found))
        *code = noSelection;
    else
        return true;
    return false;
}

bool Contains(const String& text, const String& part, bool withCase)
{
    if (withCase)
        return text.find(part) != String::npos;
    // Works on copies, so the caller's texts keep their case. The unsigned char parameter keeps
    // bytes above 127 non-negative, as std::tolower requires.
    auto lower = [](String s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != String::npos;
}

// The line whose level is meant: source n of the capture destination, or
// destination n on the playback side.
bool LevelLine(HMIXER mixer, const MIXERLINEW& deviceLine, std::int32_t n, bool capture, MIXERLINEW* line)
{
    // Cast to DWORD, a negative number would become a huge line index.
    if (n < 0)
        return false;
    *line = MIXERLINEW{};
    line->cbStruct = sizeof *line;
    // For capture, n counts the sources that feed the device's destination; for playback, n is
    // itself the destination and the device line plays no part.
    line->dwDestination = capture ? deviceLine.dwDestination : DWORD(n);
    line->dwSource = capture ? DWORD(n) : 0;
    return mixerGetLineInfoW(Object(mixer), line,
                             (capture ? MIXER_GETLINEINFOF_SOURCE : MIXER_GETLINEINFOF_DESTINATION) |
                                 MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
}

// Reads or writes a single value. With cChannels at 1 the control is treated as uniform, so that
// value stands for all channels of the line.
bool VolumeDetails(HMIXER mixer, const MIXERCONTROLW& control, MIXERCONTROLDETAILS_UNSIGNED* value, bool write)
{
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = control.dwControlID;
    d.cChannels = 1;
    d.cMultipleItems = 0;
    d.cbDetails = sizeof *value;
    d.paDetails = value;
    return (write ? mixerSetControlDetails(Object(mixer), &d, MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER)
                  : mixerGetControlDetailsW(Object(mixer), &d,
                                            MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER)) ==
           MMSYSERR_NOERROR;
}

}  // namespace

void SetMixerDefaultDevices(MixerDefaultDevices devices) { Defaults = std::move(devices); }

MMRESULT MixerOpenFor(HMIXER* mixer, std::int32_t deviceItem, bool capture)
{
    // Cleared first, so that a release after a path without a temporary device closes nothing.
    TemporaryOpened = false;
    // Item 3, for example, is wave device 2.
    if (deviceItem > 0)
        return mixerOpen(mixer, UINT_PTR(deviceItem - 1), 0, 0,
                         capture ? MIXER_OBJECTF_WAVEIN : MIXER_OBJECTF_WAVEOUT);
    if (capture) {
        // A device already in use is borrowed: TemporaryOpened stays false, and MixerReleaseDevice
        // leaves it running.
        if (HWAVEIN running = Defaults.runningCapture ? Defaults.runningCapture() : nullptr)
            return mixerOpen(mixer, reinterpret_cast<UINT_PTR>(running), 0, 0, MIXER_OBJECTF_HWAVEIN);
    } else if (HWAVEOUT playing = Defaults.playingGenerator ? Defaults.playingGenerator() : nullptr) {
        return mixerOpen(mixer, reinterpret_cast<UINT_PTR>(playing), 0, 0, MIXER_OBJECTF_HWAVEOUT);
    }
    const WAVEFORMATEX format = DefaultFormat();
    if (capture) {
        if (waveInOpen(&TemporaryIn, WAVE_MAPPER, &format, 0, 0, CALLBACK_EVENT | WAVE_ALLOWSYNC) !=
            MMSYSERR_NOERROR)
            return MMRESULT(-1);
        // Set before the mixer is opened, so that the wave device is still released if mixerOpen
        // fails.
        TemporaryOpened = true;
        return mixerOpen(mixer, reinterpret_cast<UINT_PTR>(TemporaryIn), 0, 0, MIXER_OBJECTF_HWAVEIN);
    }
    if (waveOutOpen(&TemporaryOut, WAVE_MAPPER, &format, 0, 0, CALLBACK_EVENT | WAVE_ALLOWSYNC) !=
        MMSYSERR_NOERROR)
        return MMRESULT(-1);
    TemporaryOpened = true;
    return mixerOpen(mixer, reinterpret_cast<UINT_PTR>(TemporaryOut), 0, 0, MIXER_OBJECTF_HWAVEOUT);
}

// Must get the same capture value as MixerOpenFor. With the other one neither handle is closed,
// yet the flag is cleared and the device stays open.
void MixerReleaseDevice(bool capture)
{
    if (!TemporaryOpened)
        return;
    if (capture && TemporaryIn) {
        waveInClose(TemporaryIn);
        TemporaryIn = nullptr;
    } else if (!capture && TemporaryOut) {
        waveOutClose(TemporaryOut);
        TemporaryOut = nullptr;
    }
    TemporaryOpened = false;
}

bool MixerGetLine(HMIXER mixer, MIXERLINEW* line, DWORD mode)
{
    // Only the size is filled in; the id or component type the caller stored must survive, because
    // the query searches by it.
    line->cbStruct = sizeof *line;
    return mixerGetLineInfoW(Object(mixer), line, mode | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
}

bool MixerGetControl(HMIXER mixer, const MIXERLINEW& line, DWORD controlType, MIXERCONTROLW* control)
{
    *control = MIXERCONTROLW{};
    control->cbStruct = sizeof *control;
    MIXERLINECONTROLSW lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = line.dwLineID;
    lc.dwControlType = controlType;
    // ONEBYTYPE asks for a single control of the given type, so the one structure at pamxctrl is
    // enough room.
    lc.cControls = 1;
    lc.cbmxctrl = sizeof(MIXERCONTROLW);
    lc.pamxctrl = control;
    return mixerGetLineControlsW(Object(mixer), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE | MIXER_OBJECTF_HMIXER) ==
           MMSYSERR_NOERROR;
}

// T must fit the flag: list texts for LISTTEXT, BOOLEAN for VALUE, since cbDetails is taken from
// its size. The entry for channel c of an item lands at item * channels + c.
template <typename T>
static bool ReadItems(HMIXER mixer, const MIXERLINEW& line, const MIXERCONTROLW& control, DWORD flag,
                      std::vector<T>* out)
{
    const DWORD channels = ItemChannels(line, control);
    const DWORD items = ItemCount(control);
    // A control without items still has one value per channel.
    out->assign(std::size_t(channels) * std::max<DWORD>(1, items), T{});
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = control.dwControlID;
    d.cChannels = channels;
    d.cMultipleItems = items;
    d.cbDetails = sizeof(T);
    d.paDetails = out->data();
    if (mixerGetControlDetailsW(Object(mixer), &d, flag | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR) {
        // Drops the per-channel values of a control without items, so that on success the size is
        // exactly channels * items. For a two-channel fader the buffer goes from 2 entries to 0.
        out->resize(std::size_t(channels) * items);
        return true;
    }
    out->clear();
    return false;
}

bool MixerReadItemNames(HMIXER mixer, const MIXERLINEW& line, const MIXERCONTROLW& control,
                        std::vector<MIXERCONTROLDETAILS_LISTTEXTW>* names)
{
    if (ItemCount(control) == 0) {
        // Only list controls have item names.
        names->clear();
        return true;
    }
    return ReadItems(mixer, line, control, MIXER_GETCONTROLDETAILSF_LISTTEXT, names);
}

bool MixerReadItemStates(HMIXER mixer, const MIXERLINEW& line, const MIXERCONTROLW& control,
                         std::vector<MIXERCONTROLDETAILS_BOOLEAN>* states)
{
    return ReadItems(mixer, line, control, MIXER_GETCONTROLDETAILSF_VALUE, states);
}

std::int32_t MixerListSources(std::int32_t deviceItem, String* names, std::uint8_t* flags, std::int32_t* count,
                              bool capture)
{
    OpenMixer m(deviceItem, capture);
    Selection s;
    bool found = false;
    std::int32_t code = 0;
    if (!OpenSelection(m, capture, SelectionTypes, &s, &found, -1, -2, -4, -3, &code))
        return code;
    // Counts channel entries, not items: 4 items on 2 channels make 8 positions. The arrays passed
    // in need room for MixerListCapacity entries, and the loop writes no more than that.
    const std::int32_t positions = std::int32_t(s.channels * s.items);
    for (std::int32_t i = 0; i < std::min(positions, MixerListCapacity); ++i) {
        names[i] = s.names[std::size_t(i)].szName;
        flags[i] = s.states[std::size_t(i)].fValue != 0;
    }
    *count = positions;
    // Reached only on success; after a failure names, flags and *count are as the caller left
    // them.
    return 0;
}

std::int32_t MixerFindSource(const String& name, std::int32_t deviceItem, bool capture)
{
    if (name.empty())
        return -1;
    OpenMixer m(deviceItem, capture);
    Selection s;
    bool found = false;
    std::int32_t code = 0;
    // A missing selection control shares -1 with "no match", so callers cannot tell the two apart.
    if (!OpenSelection(m, capture, SelectionTypes, &s, &found, -1, -2, -4, -1, &code))
        return code;
    // The whole list is searched with exact case first, so a later exact match beats an earlier
    // one that differs in case.
    for (bool withCase : {true, false})
        for (DWORD item = 0; item < s.items; ++item) {
            const std::size_t position = std::size_t(item * s.channels);
            // Looks for the item's name inside the given name, not the reverse: "Microphone (USB)"
            // finds the item "Microphone". Item 2 on 2 channels returns position 4, the form
            // MixerSelectSource expects.
            if (Contains(name, s.names[position].szName, withCase))
                return std::int32_t(position);
        }
    return -1;
}

std::int32_t MixerSelectedSource(std::int32_t deviceItem, bool capture)
{
    OpenMixer m(deviceItem, capture);
    Selection s;
    bool found = false;
    std::int32_t code = 0;
    if (!OpenSelection(m, capture, SelectionTypesWithMute, &s, &found, -4, -2, -3, -6, &code))
        return code;
    // The first item with any channel set wins, and its first-channel position is returned even if
    // only its second channel is set. A control without items falls through to -1.
    for (DWORD item = 0; item < s.items; ++item)
        for (DWORD c = 0; c < s.channels; ++c)
            if (s.states[std::size_t(item * s.channels + c)].fValue != 0)
                return std::int32_t(item * s.channels);
    return -1;
}

std::int32_t MixerSelectSource(std::int32_t position, std::int32_t deviceItem, bool capture)
{
    OpenMixer m(deviceItem, capture);
    Selection s;
    // Separates the two causes of code -3 below: no selection control at all, which returns 0, and
    // a control whose items could not be read, which stays -3.
    bool found = false;
    std::int32_t code = 0;
    // Without a selection control nothing is written, and that is no fault.
    if (!OpenSelection(m, capture, SelectionTypes, &s, &found, -1, -2, -2, -3, &code))
        return m.Opened() && code == -3 && !found ? 0 : code;
    // A fader has no items whose states could choose a source.
    if (s.items == 0)
        return -3;
    // Rewrites every state, so that exactly the chosen item is on, in all its channels. On 2
    // channels position 4 sets entries 4 and 5. The position has to be an item's first-channel
    // index; 5 would match no item and switch all of them off.
    for (DWORD item = 0; item < s.items; ++item)
        for (DWORD c = 0; c < s.channels; ++c)
            s.states[std::size_t(item * s.channels + c)].fValue =
                std::int32_t(item * s.channels) == position ? 1 : 0;
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = s.control.dwControlID;
    // Channels and items must be the counts the states were read with, because the driver takes
    // channels * items entries from the buffer.
    d.cChannels = s.channels;
    d.cMultipleItems = s.items;
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    d.paDetails = s.states.data();
    if (mixerSetControlDetails(Object(m.Handle()), &d, MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) !=
        MMSYSERR_NOERROR)
        return -3;
    return 0;
}

// The volume control of the line a level operation means; 1 when found,
// else the operation's result (noLine where the line of the level is gone).
static std::int32_t FindVolume(const OpenMixer& m, std::int32_t lineNumber, bool capture, std::int32_t noLine,
                               MIXERCONTROLW* volume)
{
    if (!m.Opened())
        return -4;
    MIXERLINEW device;
    if (!m.DeviceLine(&device))
        return -1;
    MIXERLINEW line;
    // The device line is needed even though another line is meant: for capture it supplies the
    // destination whose source is asked for.
    if (!LevelLine(m.Handle(), device, lineNumber, capture, &line))
        return noLine;
    if (!MixerGetControl(m.Handle(), line, MIXERCONTROL_CONTROLTYPE_VOLUME, volume))
        return -2;
    // Cannot be confused with a failure, whose results are all 0 or below.
    return 1;
}

std::int32_t MixerGetVolume(std::int32_t deviceItem, std::int32_t lineNumber, bool capture)
{
    OpenMixer m(deviceItem, capture);
    MIXERCONTROLW volume;
    if (const std::int32_t r = FindVolume(m, lineNumber, capture, -1, &volume); r != 1)
        return r;
    MIXERCONTROLDETAILS_UNSIGNED value{0};
    if (!VolumeDetails(m.Handle(), volume, &value, false))
        return -3;
    // Levels above 0x7FFFFFFF would turn negative in the cast and read as error codes.
    return std::int32_t(std::min<DWORD>(value.dwValue, 0x7FFFFFFF));
}

std::int32_t MixerSetVolume(std::int32_t deviceItem, std::int32_t level, std::int32_t lineNumber, bool capture)
{
    OpenMixer m(deviceItem, capture);
    MIXERCONTROLW volume;
    // A line of the level that does not exist: nothing to write, no fault.
    if (const std::int32_t r = FindVolume(m, lineNumber, capture, 0, &volume); r != 1)
        return r;
    // The level goes out in the control's own units, without scaling. Negative levels become 0
    // first; cast directly, -1 would be 4294967295.
    MIXERCONTROLDETAILS_UNSIGNED value{DWORD(std::max(0, level))};
    if (!VolumeDetails(m.Handle(), volume, &value, true))
        return -4;
    return 0;
}
