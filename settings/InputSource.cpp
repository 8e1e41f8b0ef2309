// The "Input Source" group: the recording source (here the input device),
// its recording level on the device's mixer, the periodic re-read and the
// system's recording control.
#include <vector>

#include "engine/Editcheck.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/Launch.h"
#include "win/MMSystem.h"

namespace {

// The capture volumes of an input device's mixer: the volume of the source
// the recording selector has chosen, or, without a selector, the volume of
// every recording line. Device index 0 is the default device.
class CaptureVolume {
public:
    explicit CaptureVolume(int deviceIndex)
    {
        const UINT_PTR id = deviceIndex <= 0 ? static_cast<UINT_PTR>(-1) : static_cast<UINT_PTR>(deviceIndex - 1);
        if (mixerOpen(&mixer_, id, 0, 0, MIXER_OBJECTF_WAVEIN) != MMSYSERR_NOERROR) {
            mixer_ = nullptr;
            return;
        }
        MIXERLINEW capture{};
        capture.cbStruct = sizeof capture;
        capture.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
        if (mixerGetLineInfoW(Object(), &capture, MIXER_GETLINEINFOF_COMPONENTTYPE | MIXER_OBJECTF_HMIXER) !=
            MMSYSERR_NOERROR)
            return;
        const int selected = SelectedSource(capture);
        for (DWORD i = 0; i < capture.cConnections; ++i) {
            if (selected >= 0 && DWORD(selected) != i)
                continue;
            MIXERLINEW source{};
            source.cbStruct = sizeof source;
            source.dwDestination = capture.dwDestination;
            source.dwSource = i;
            if (mixerGetLineInfoW(Object(), &source, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER) !=
                MMSYSERR_NOERROR)
                continue;
            MIXERCONTROLW volume{};
            if (Control(source.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume))
                volumes_.push_back(volume.dwControlID);
        }
    }
    ~CaptureVolume()
    {
        if (mixer_)
            mixerClose(mixer_);
    }
    CaptureVolume(const CaptureVolume&) = delete;
    CaptureVolume& operator=(const CaptureVolume&) = delete;

    bool Set(int level)
    {
        bool written = !volumes_.empty();
        for (DWORD id : volumes_) {
            MIXERCONTROLDETAILS_UNSIGNED value{DWORD(level)};
            written = Details(id, &value, true) && written;
        }
        return written;
    }
    bool Get(int& level)
    {
        MIXERCONTROLDETAILS_UNSIGNED value{0};
        if (volumes_.empty() || !Details(volumes_.front(), &value, false))
            return false;
        level = int(value.dwValue);
        return true;
    }

private:
    HMIXEROBJ Object() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }

    bool Control(DWORD lineId, DWORD type, MIXERCONTROLW* control) const
    {
        MIXERLINECONTROLSW lc{};
        lc.cbStruct = sizeof lc;
        lc.dwLineID = lineId;
        lc.dwControlType = type;
        lc.cControls = 1;
        lc.cbmxctrl = sizeof(MIXERCONTROLW);
        lc.pamxctrl = control;
        return mixerGetLineControlsW(Object(), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE | MIXER_OBJECTF_HMIXER) ==
               MMSYSERR_NOERROR;
    }

    bool Details(DWORD controlId, MIXERCONTROLDETAILS_UNSIGNED* value, bool set) const
    {
        MIXERCONTROLDETAILS d{};
        d.cbStruct = sizeof d;
        d.dwControlID = controlId;
        d.cChannels = 1;
        d.cbDetails = sizeof *value;
        d.paDetails = value;
        const DWORD flags = MIXER_OBJECTF_HMIXER;
        return (set ? mixerSetControlDetails(Object(), &d, flags | MIXER_SETCONTROLDETAILSF_VALUE)
                    : mixerGetControlDetailsW(Object(), &d, flags | MIXER_GETCONTROLDETAILSF_VALUE)) ==
               MMSYSERR_NOERROR;
    }

    // The recording selector's chosen item, -1 without a selector.
    int SelectedSource(const MIXERLINEW& capture) const
    {
        MIXERCONTROLW mux{};
        if (!Control(capture.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &mux) || mux.cMultipleItems == 0)
            return -1;
        std::vector<MIXERCONTROLDETAILS_BOOLEAN> states(mux.cMultipleItems);
        MIXERCONTROLDETAILS d{};
        d.cbStruct = sizeof d;
        d.dwControlID = mux.dwControlID;
        d.cChannels = 1;
        d.cMultipleItems = mux.cMultipleItems;
        d.cbDetails = sizeof states[0];
        d.paDetails = states.data();
        if (mixerGetControlDetailsW(Object(), &d, MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) !=
            MMSYSERR_NOERROR)
            return -1;
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i].fValue)
                return int(i);
        return -1;
    }

    HMIXER mixer_ = nullptr;
    std::vector<DWORD> volumes_;
};

}  // namespace

void TSetting::ApplyInputLevel()
{
    CaptureVolume(ComboBox4->ItemIndex()).Set(TrackBar16->Max() - TrackBar16->Position());
}

void TSetting::ReadInputLevel()
{
    int level = 0;
    if (!CaptureVolume(ComboBox4->ItemIndex()).Get(level))
        return;
    LevelEcho = 1;
    TrackBar16->SetPosition(TrackBar16->Max() - level);
    ShowInputLevel(level);
    if (Form1)
        Form1->Volume->SetPosition(level);
    LevelEcho = 0;
}

void TSetting::InputChange(TObject*)
{
    const int index = Input->ItemIndex();
    // The lists hold the input devices: the choice is the device's.
    if (index >= 0 && index < ComboBox4->Items()->Count() && ComboBox4->ItemIndex() != index) {
        ComboBox4->SetItemIndex(index);
        ComboBox4Change(ComboBox4);
    }
    ReadInputLevel();

    if (WSpectrum)
        WSpectrum->Input->SetItemIndex(index);
    if (WPhase && WPhase->Visible())
        WPhase->Input->SetItemIndex(index);
    if (WScope)
        WScope->Input->SetItemIndex(index);
    if (Form1)
        Form1->Input->SetItemIndex(index);

    if (ChangeSourceMode) {
        SourceIndex = index;
        Label64->SetCaption("Selected Source: " + Input->Text());
        ChangeSourceMode = 0;
        if (Cal->Checked())
            Input->SetEnabled(false);
        SourceName = Input->Text();
        MessageBoxW(Handle(), "Input source changed. You can save the calibration file with another name or the same.",
                    "Korvelle", MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL);
        Button32->SetEnabled(true);
    }
}

void TSetting::TrackBar16Change(TObject*)
{
    const int level = TrackBar16->Max() - TrackBar16->Position();
    if (Form1)
        Form1->InputLevel = level;
    ShowInputLevel(level);
    if (!LevelEcho) {
        ApplyInputLevel();
        if (Form1)
            Form1->Volume->SetPosition(level);
    }
}

void TSetting::Edit15Change(TObject*) { Edit15->SetColor(TColor(12632256)); }

void TSetting::Edit15KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key != '\r')
        return;
    const String typed = Edit15->Text();
    const extended value = TextToFloatChecked(typed, -1, 0, 100, true, Handle());
    if (value < 0)
        return;
    const extended x = value * 65535 * 0.01L;
    TrackBar16->SetPosition(TruncSat<int>(TrackBar16->Max() - x));
    Edit15->SetText(typed);
    Edit15->SetColor(clWindow);
    ApplyInputLevel();
}

void TSetting::Button35Click(TObject*)
{
    SetupInputMixer(true);
    ReadInputLevel();
}

void TSetting::Timer2Timer(TObject* Sender) { Button35Click(Sender); }

void TSetting::CheckBox1Click(TObject*) { Timer2->SetEnabled(!Timer2->Enabled()); }

// Programs that open the system's recording control, in the order tried.
static const std::vector<std::vector<std::string>> RecordingControls = {
    {"pavucontrol", "--tab=4"},
    {"x-terminal-emulator", "-e", "alsamixer", "-V", "capture"},
};

void TSetting::Button7Click(TObject*)
{
    for (const auto& command : RecordingControls)
        if (StartProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end())))
            return;
    MessageBoxW(Handle(), "Could not run program " + RecordingControls.back().front(), "KL Operation Error!", MB_OK);
}
