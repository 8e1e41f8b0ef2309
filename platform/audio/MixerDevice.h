#pragma once
// A mixer as the mixer functions see it: destination lines, each with its
// source lines, and controls on the lines.
//
// MixerModel holds such a mixer as data and answers the four query/set calls
// from it; a back-end builds the lines and controls once and may hook reads
// and writes to reach real hardware (AlsaMixer) or inject faults
// (VirtualMixer).
//
// Line ids: destination d has id d; source s of destination d has id
// ((s + 1) << 16) | d. Control ids count from 1 in the order of creation.
// Values of a control with items are laid out item by item, each item with
// one value per channel (position = item * channels + channel).
#include <mutex>
#include <vector>

#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

namespace audio {

class MixerDevice {
public:
    virtual ~MixerDevice() = default;
    virtual String Name() = 0;
    virtual MMRESULT Open() { return MMSYSERR_NOERROR; }
    virtual DWORD Destinations() = 0;
    virtual MMRESULT GetLineInfo(MIXERLINEW* line, DWORD flags) = 0;
    virtual MMRESULT GetLineControls(MIXERLINECONTROLSW* controls, DWORD flags) = 0;
    virtual MMRESULT GetControlDetails(MIXERCONTROLDETAILS* details, DWORD flags) = 0;
    virtual MMRESULT SetControlDetails(const MIXERCONTROLDETAILS* details, DWORD flags) = 0;
};

class MixerModel : public MixerDevice {
public:
    struct Item {
        String name;
        DWORD lineId = 0;  // the source line the item stands for (0: none)
    };

    explicit MixerModel(String name) : name_(std::move(name)) {}

    // Building (before use).
    DWORD AddDestination(DWORD componentType, const String& name, DWORD channels, DWORD targetType,
                         DWORD targetDevice, const String& targetName);
    DWORD AddSource(DWORD destinationId, DWORD componentType, const String& name, DWORD channels);
    // A control; `items` only for list controls (MUX, single select, ...).
    DWORD AddControl(DWORD lineId, DWORD controlType, const String& name, LONG minimum, LONG maximum,
                     DWORD steps, bool uniform, const std::vector<Item>& items = {});
    DWORD LineComponentType(DWORD lineId) const;

    // Direct access to values (for back-ends and tests).
    LONG Value(DWORD controlId, DWORD position = 0) const;
    void SetValue(DWORD controlId, DWORD position, LONG value);

    String Name() override { return name_; }
    DWORD Destinations() override;
    MMRESULT GetLineInfo(MIXERLINEW* line, DWORD flags) override;
    MMRESULT GetLineControls(MIXERLINECONTROLSW* controls, DWORD flags) override;
    MMRESULT GetControlDetails(MIXERCONTROLDETAILS* details, DWORD flags) override;
    MMRESULT SetControlDetails(const MIXERCONTROLDETAILS* details, DWORD flags) override;

protected:
    // Called with the model's lock held: refresh a control's values from the
    // hardware before they are read, and push them after they were written.
    virtual void ReadBack(DWORD /*controlId*/) {}
    virtual void WriteThrough(DWORD /*controlId*/) {}
    // The values of a control, for those hooks (the lock is held already).
    std::vector<LONG>* ValuesLocked(DWORD controlId);
    std::mutex& Lock() const { return mutex_; }

private:
    struct Line {
        DWORD id;
        DWORD destination;
        DWORD source;  // index among the destination's sources
        bool isSource;
        DWORD componentType;
        DWORD channels;
        String name;
        DWORD targetType = MIXERLINE_TARGETTYPE_UNDEFINED;
        DWORD targetDevice = 0;
        String targetName;
        std::vector<DWORD> controls;  // control ids
    };
    struct Control {
        DWORD id;
        DWORD lineId;
        DWORD type;
        String name;
        LONG minimum, maximum;
        DWORD steps;
        bool uniform;
        std::vector<Item> items;
        std::vector<LONG> values;  // channels x max(1, items)
    };

    const Line* FindLine(DWORD id) const;
    Control* FindControl(DWORD id);
    const Control* FindControl(DWORD id) const;
    DWORD ControlChannels(const Control& c) const;
    void FillLine(const Line& l, MIXERLINEW* out) const;
    void FillControl(const Control& c, MIXERCONTROLW* out) const;

    String name_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;  // destinations and sources
    std::vector<Control> controls_;
};

// Copies UTF-8 text into a fixed array, cut to fit without splitting a
// character, always terminated.
void CopyText(char* out, std::size_t capacity, const String& text);

}  // namespace audio
