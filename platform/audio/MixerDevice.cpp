/*
 * Keeps a mixer as two vectors, lines and controls, and answers queries and changes in the mixer
 * API's own structures. A back-end adds destinations, then sources, then controls, because a
 * control's number of values comes from the channels of its line. A caller then finds a line with
 * GetLineInfo, its controls with GetLineControls, and reads or sets their values with
 * GetControlDetails and SetControlDetails, which call the hooks ReadBack and WriteThrough. Each
 * public method defined here takes the one mutex, which is not recursive, so the helpers and hooks
 * that run under it must not call those methods.
 */
#include "audio/MixerDevice.h"

#include <algorithm>
#include <cstring>

namespace audio {

void CopyText(char* out, std::size_t capacity, const String& text) {
    if (capacity == 0) return;
    // One byte is kept for the terminator. With capacity 4 and the four bytes of "abé", n starts
    // at 3, on the second byte of "é"; the loop steps back to 2 and only "ab" is copied.
    std::size_t n = std::min(text.size(), capacity - 1);
    // Do not cut a multi-byte character in two.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

namespace {

bool IsList(DWORD type) { return (type & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_LIST; }
bool IsSingleSelect(DWORD type) {
    return IsList(type) && (type & MIXERCONTROL_CT_SUBCLASS_MASK) == MIXERCONTROL_CT_SC_LIST_SINGLE;
}
bool IsBoolean(DWORD type) { return (type & MIXERCONTROL_CT_UNITS_MASK) == MIXERCONTROL_CT_UNITS_BOOLEAN; }

}  // namespace

DWORD MixerModel::AddDestination(DWORD componentType, const String& name, DWORD channels, DWORD targetType,
                                 DWORD targetDevice, const String& targetName) {
    std::lock_guard lock(mutex_);
    // The new destination's number is the count of destinations so far. It serves as line id and
    // destination index alike, so sources added in between do not disturb the numbering.
    DWORD d = 0;
    for (const Line& l : lines_)
        if (!l.isSource) ++d;
    lines_.push_back(Line{d, d, 0, false, componentType, channels, name, targetType, targetDevice, targetName, {}});
    return d;
}

DWORD MixerModel::AddSource(DWORD destinationId, DWORD componentType, const String& name, DWORD channels) {
    std::lock_guard lock(mutex_);
    DWORD s = 0;
    for (const Line& l : lines_)
        if (l.isSource && l.destination == destinationId) ++s;
    // The s + 1 keeps the upper half nonzero, so a source's id never equals its destination's. The
    // second source of destination 0 has s = 1 and gets 0x20000.
    const DWORD id = ((s + 1) << 16) | destinationId;
    lines_.push_back(Line{id, destinationId, s, true, componentType, channels, name, MIXERLINE_TARGETTYPE_UNDEFINED, 0, "", {}});
    return id;
}

DWORD MixerModel::AddControl(DWORD lineId, DWORD controlType, const String& name, LONG minimum, LONG maximum,
                             DWORD steps, bool uniform, const std::vector<Item>& items) {
    std::lock_guard lock(mutex_);
    // The id is the control's place in controls_ plus one. FindControl depends on this, so
    // controls may only be appended, never removed or reordered.
    const DWORD id = static_cast<DWORD>(controls_.size() + 1);
    Control c{id, lineId, controlType, name, minimum, maximum, steps, uniform, items, {}};
    // The line must exist by now, or the control is sized for one channel. A list of three items
    // on a stereo line gets 2 * 3 = 6 values; a control without items gets one per channel.
    c.values.assign(ControlChannels(c) * std::max<std::size_t>(1, items.size()), 0);
    // Item 0 holds the first positions, one per channel. Starting with it set gives the list the
    // one selected item per channel that SetControlDetails insists on.
    if (IsSingleSelect(controlType) && !items.empty())
        for (DWORD k = 0; k < ControlChannels(c); ++k) c.values[k] = 1;  // first item selected
    controls_.push_back(std::move(c));
    for (Line& l : lines_)
        if (l.id == lineId) l.controls.push_back(id);
    return id;
}

DWORD MixerModel::LineComponentType(DWORD lineId) const {
    std::lock_guard lock(mutex_);
    const Line* l = FindLine(lineId);
    return l != nullptr ? l->componentType : 0;
}

LONG MixerModel::Value(DWORD controlId, DWORD position) const {
    std::lock_guard lock(mutex_);
    const Control* c = FindControl(controlId);
    // An unknown control or a position past the end reads as 0, which a caller cannot tell from a
    // stored 0.
    return c != nullptr && position < c->values.size() ? c->values[position] : 0;
}

// Stores the value as given: no clamping, no single-select check and no WriteThrough. A hook must
// use ValuesLocked instead, since taking the lock a second time on the same thread would deadlock.
void MixerModel::SetValue(DWORD controlId, DWORD position, LONG value) {
    std::lock_guard lock(mutex_);
    Control* c = FindControl(controlId);
    if (c != nullptr && position < c->values.size()) c->values[position] = value;
}

// The caller must hold the lock. The pointer leads into controls_, so adding a control may
// invalidate it, and SetControlDetails replaces the elements behind it.
std::vector<LONG>* MixerModel::ValuesLocked(DWORD controlId) {
    Control* c = FindControl(controlId);
    return c != nullptr ? &c->values : nullptr;
}

const MixerModel::Line* MixerModel::FindLine(DWORD id) const {
    for (const Line& l : lines_)
        if (l.id == id) return &l;
    return nullptr;
}

MixerModel::Control* MixerModel::FindControl(DWORD id) {
    // Id 0 is refused before the subtraction, which would otherwise wrap around.
    return id >= 1 && id <= controls_.size() ? &controls_[id - 1] : nullptr;
}

const MixerModel::Control* MixerModel::FindControl(DWORD id) const {
    return id >= 1 && id <= controls_.size() ? &controls_[id - 1] : nullptr;
}

// The result is at least 1, even for a line with no channels, so that channels - 1 in
// GetControlDetails cannot wrap.
DWORD MixerModel::ControlChannels(const Control& c) const {
    if (c.uniform) return 1;
    const Line* l = FindLine(c.lineId);
    return l != nullptr ? std::max<DWORD>(1, l->channels) : 1;
}

DWORD MixerModel::Destinations() {
    std::lock_guard lock(mutex_);
    return static_cast<DWORD>(std::count_if(lines_.begin(), lines_.end(), [](const Line& l) { return !l.isSource; }));
}

// Needs the lock held. It leaves cbStruct as the caller set it.
void MixerModel::FillLine(const Line& l, MIXERLINEW* out) const {
    out->dwDestination = l.destination;
    out->dwSource = l.isSource ? l.source : 0;
    out->dwLineID = l.id;
    out->fdwLine = MIXERLINE_LINEF_ACTIVE | (l.isSource ? MIXERLINE_LINEF_SOURCE : 0);
    out->dwUser = 0;
    out->dwComponentType = l.componentType;
    out->cChannels = l.channels;
    // Only a destination counts connections, one for each source that feeds it; a source reports
    // 0.
    out->cConnections = 0;
    if (!l.isSource)
        for (const Line& s : lines_)
            if (s.isSource && s.destination == l.destination) ++out->cConnections;
    out->cControls = static_cast<DWORD>(l.controls.size());
    CopyText(out->szShortName, MIXER_SHORT_NAME_CHARS, l.name);
    CopyText(out->szName, MIXER_LONG_NAME_CHARS, l.name);
    // A source shows the device id and product name of its destination, while its own target type
    // stays undefined.
    const Line& target = l.isSource ? *FindLine(l.destination) : l;
    out->Target.dwType = l.isSource ? MIXERLINE_TARGETTYPE_UNDEFINED : target.targetType;
    out->Target.dwDeviceID = target.targetDevice;
    out->Target.wMid = 0;
    out->Target.wPid = 0;
    out->Target.vDriverVersion = 0x0100;
    CopyText(out->Target.szPname, MAXPNAMELEN, target.targetName);
}

MMRESULT MixerModel::GetLineInfo(MIXERLINEW* line, DWORD flags) {
    if (line == nullptr || line->cbStruct < sizeof(MIXERLINEW)) return MMSYSERR_INVALPARAM;
    std::lock_guard lock(mutex_);
    const Line* found = nullptr;
    switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
        // The loop runs on after a match, which is harmless because destination numbers are
        // unique.
        for (const Line& l : lines_)
            if (!l.isSource && l.destination == line->dwDestination) found = &l;
        break;
    case MIXER_GETLINEINFOF_SOURCE:
        for (const Line& l : lines_)
            if (l.isSource && l.destination == line->dwDestination && l.source == line->dwSource) found = &l;
        break;
    case MIXER_GETLINEINFOF_LINEID:
        found = FindLine(line->dwLineID);
        break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
        // Destinations and sources are both searched, and the test on found keeps the first match,
        // so the order of adding decides between lines of the same type.
        for (const Line& l : lines_)
            if (found == nullptr && l.componentType == line->dwComponentType) found = &l;
        break;
    case MIXER_GETLINEINFOF_TARGETTYPE:
        // Sources are passed over, as their target type is always reported as undefined.
        for (const Line& l : lines_)
            if (found == nullptr && !l.isSource && l.targetType == line->Target.dwType) found = &l;
        break;
    default:
        return MMSYSERR_INVALFLAG;
    }
    if (found == nullptr) return MIXERR_INVALLINE;
    FillLine(*found, line);
    return MMSYSERR_NOERROR;
}

void MixerModel::FillControl(const Control& c, MIXERCONTROLW* out) const {
    // Clears the reserved fields and the unused parts of the Bounds and Metrics unions. It wipes
    // cbStruct too, so that is set afterwards.
    std::memset(out, 0, sizeof *out);
    out->cbStruct = sizeof(MIXERCONTROLW);
    out->dwControlID = c.id;
    out->dwControlType = c.type;
    out->fdwControl = (c.uniform ? MIXERCONTROL_CONTROLF_UNIFORM : 0) | (c.items.empty() ? 0 : MIXERCONTROL_CONTROLF_MULTIPLE);
    out->cMultipleItems = static_cast<DWORD>(c.items.size());
    CopyText(out->szShortName, MIXER_SHORT_NAME_CHARS, c.name);
    CopyText(out->szName, MIXER_LONG_NAME_CHARS, c.name);
    out->Bounds.lMinimum = c.minimum;
    out->Bounds.lMaximum = c.maximum;
    out->Metrics.cSteps = c.steps;
}

MMRESULT MixerModel::GetLineControls(MIXERLINECONTROLSW* controls, DWORD flags) {
    if (controls == nullptr || controls->cbStruct < sizeof(MIXERLINECONTROLSW) || controls->pamxctrl == nullptr ||
        controls->cbmxctrl < sizeof(MIXERCONTROLW))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(mutex_);
    switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL: {
        const Line* l = FindLine(controls->dwLineID);
        if (l == nullptr) return MIXERR_INVALLINE;
        // The count must match exactly, so a caller first reads cControls from GetLineInfo. A line
        // without controls fails here as well.
        if (controls->cControls != l->controls.size() || l->controls.empty()) return MMSYSERR_INVALPARAM;
        auto* out = reinterpret_cast<BYTE*>(controls->pamxctrl);
        for (DWORD id : l->controls) {
            FillControl(*FindControl(id), reinterpret_cast<MIXERCONTROLW*>(out));
            // Steps by the caller's record size, which may be larger than the structure known
            // here.
            out += controls->cbmxctrl;
        }
        return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID: {
        const Control* c = FindControl(controls->dwControlID);
        if (c == nullptr) return MIXERR_INVALCONTROL;
        // A query by id needs no line from the caller, so the line that owns the control is handed
        // back.
        controls->dwLineID = c->lineId;
        FillControl(*c, controls->pamxctrl);
        return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
        const Line* l = FindLine(controls->dwLineID);
        if (l == nullptr) return MIXERR_INVALLINE;
        // When a line has several controls of this type, the one created first is returned.
        for (DWORD id : l->controls) {
            const Control* c = FindControl(id);
            if (c->type == controls->dwControlType) {
                FillControl(*c, controls->pamxctrl);
                return MMSYSERR_NOERROR;
            }
        }
        return MIXERR_INVALCONTROL;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT MixerModel::GetControlDetails(MIXERCONTROLDETAILS* details, DWORD flags) {
    if (details == nullptr || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || details->paDetails == nullptr ||
        details->cChannels == 0)
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(mutex_);
    const Control* c = FindControl(details->dwControlID);
    if (c == nullptr) return MIXERR_INVALCONTROL;
    const DWORD channels = ControlChannels(*c);
    const std::size_t items = c->items.size();
    // The item count is checked only for controls that have items; for others cMultipleItems is
    // ignored.
    if (items > 0 && details->cMultipleItems != items) return MMSYSERR_INVALPARAM;
    const DWORD asked = details->cChannels;
    const std::size_t rows = std::max<std::size_t>(1, items);

    switch (flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) {
    case MIXER_GETCONTROLDETAILSF_VALUE: {
        if (details->cbDetails < sizeof(LONG)) return MMSYSERR_INVALPARAM;
        // Runs before the copy so that the caller gets fresh values. The hook may change the
        // values but must keep their number, since the indexes below are computed from it.
        ReadBack(c->id);
        auto* out = static_cast<BYTE*>(details->paDetails);
        for (std::size_t i = 0; i < rows; ++i)
            for (DWORD k = 0; k < asked; ++k) {
                // Channels asked for beyond the control's own repeat its last one: a uniform
                // control asked for two channels gives the same value twice.
                const LONG v = c->values[i * channels + std::min(k, channels - 1)];
                // The caller's buffer is laid out by the channels it asked for, not by the
                // control's. With two asked, item 1 begins at slot 2.
                std::memcpy(out + (i * asked + k) * details->cbDetails, &v, sizeof v);
            }
        return MMSYSERR_NOERROR;
    }
    case MIXER_GETCONTROLDETAILSF_LISTTEXT: {
        if (items == 0 || details->cbDetails < sizeof(MIXERCONTROLDETAILS_LISTTEXTW)) return MMSYSERR_INVALPARAM;
        auto* out = static_cast<BYTE*>(details->paDetails);
        for (std::size_t i = 0; i < items; ++i)
            for (DWORD k = 0; k < asked; ++k) {
                // An item's text is the same on every channel, so it is written once for each
                // channel asked for.
                auto* text = reinterpret_cast<MIXERCONTROLDETAILS_LISTTEXTW*>(out + (i * asked + k) * details->cbDetails);
                const Line* l = FindLine(c->items[i].lineId);
                text->dwParam1 = c->items[i].lineId;
                text->dwParam2 = l != nullptr ? l->componentType : 0;
                CopyText(text->szName, MIXER_LONG_NAME_CHARS, c->items[i].name);
            }
        return MMSYSERR_NOERROR;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT MixerModel::SetControlDetails(const MIXERCONTROLDETAILS* details, DWORD flags) {
    if (details == nullptr || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || details->paDetails == nullptr ||
        details->cChannels == 0 || details->cbDetails < sizeof(LONG))
        return MMSYSERR_INVALPARAM;
    // Checked before the control is looked up, so an unsupported query gives this answer even for
    // an unknown id.
    if ((flags & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
    std::lock_guard lock(mutex_);
    Control* c = FindControl(details->dwControlID);
    if (c == nullptr) return MIXERR_INVALCONTROL;
    const DWORD channels = ControlChannels(*c);
    const std::size_t items = c->items.size();
    if (items > 0 && details->cMultipleItems != items) return MMSYSERR_INVALPARAM;
    const DWORD given = details->cChannels;
    const std::size_t rows = std::max<std::size_t>(1, items);
    const bool unsignedUnits = (c->type & MIXERCONTROL_CT_UNITS_MASK) == MIXERCONTROL_CT_UNITS_UNSIGNED;

    // The new values are gathered apart from the stored ones, so a call refused by the
    // single-select check changes nothing.
    std::vector<LONG> values(c->values.size());
    const auto* in = static_cast<const BYTE*>(details->paDetails);
    for (std::size_t i = 0; i < rows; ++i)
        for (DWORD k = 0; k < channels; ++k) {
            LONG v;
            // When fewer channels are given than the control has, the last one given fills the
            // rest: one value sets both sides of a stereo control. Extra channels are ignored.
            std::memcpy(&v, in + (i * given + std::min(k, given - 1)) * details->cbDetails, sizeof v);
            if (IsBoolean(c->type)) {
                v = v != 0 ? 1 : 0;
            } else {
                // Levels outside the bounds are brought inside them.
                const std::int64_t wide = unsignedUnits ? static_cast<std::int64_t>(static_cast<DWORD>(v)) : v;
                // Unsigned controls keep their bounds as LONG bits, so value and bounds are
                // widened as DWORD first. With bounds 0 to 65535, the bits of -1 count as
                // 4294967295 and become 65535; compared as signed they would become 0.
                const std::int64_t lo = unsignedUnits ? static_cast<std::int64_t>(static_cast<DWORD>(c->minimum)) : c->minimum;
                const std::int64_t hi = unsignedUnits ? static_cast<std::int64_t>(static_cast<DWORD>(c->maximum)) : c->maximum;
                v = static_cast<LONG>(std::clamp(wide, lo, hi));
            }
            values[i * channels + k] = v;
        }
    if (IsSingleSelect(c->type) && items > 0)
        for (DWORD k = 0; k < channels; ++k) {
            std::size_t set = 0;
            // Each channel is checked by itself, so left and right may select different items.
            for (std::size_t i = 0; i < items; ++i) set += values[i * channels + k] != 0 ? 1 : 0;
            if (set != 1) return MIXERR_INVALVALUE;  // a single-select list has exactly one item set
        }
    c->values = std::move(values);
    // Called after the store, so that the hook finds the new values through ValuesLocked. It
    // returns nothing, so success here means that the model took the values.
    WriteThrough(c->id);
    return MMSYSERR_NOERROR;
}

}  // namespace audio
