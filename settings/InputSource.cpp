// The "Input Source" group: the recording source (here the input device),
// its recording level on the device's mixer, the periodic re-read and the
// system's recording control.
#include <algorithm>
#include <vector>

#include "engine/Editcheck.h"
#include "engine/Mixercontrol.h"
#include "instruments/WinPhase.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/Launch.h"

// The mixer line whose level the input level is: line 0 where the lists hold
// the devices, else the line the chosen source maps to.
std::int32_t TSetting::InputLevelLine() const
{
    if (!Form1 || Form1->OsFamily == 2)
        return 0;
    const int index = Input->ItemIndex();
    return index >= 0 && index < MixerTableSize ? SourceLineMap[std::size_t(index)] : 0;
}

void TSetting::ApplyInputLevel()
{
    // The default device's mixer is known with the device list: the level
    // is set on it then.
    InputLevelWaits = Form1 && !Form1->DeviceKnownNow(std::max(0, ComboBox4->ItemIndex()));
    if (InputLevelWaits)
        return;
    MixerSetVolume(std::max(0, ComboBox4->ItemIndex()), TrackBar16->Max() - TrackBar16->Position(),
                   InputLevelLine(), true);
}

void TSetting::ApplyWaitingInputLevel()
{
    if (InputLevelWaits)
        ApplyInputLevel();
}

void TSetting::ReadInputLevel()
{
    if (Form1 && !Form1->DeviceKnownNow(std::max(0, ComboBox4->ItemIndex())))
        return;
    const std::int32_t level = MixerGetVolume(std::max(0, ComboBox4->ItemIndex()), InputLevelLine(), true);
    if (level < 0)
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
        ComboBox4Change(Input);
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
        SourceName = DeviceNameOfEntry(Input->Text());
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
    // A refresh shows the level the system has now (another program may
    // have moved it): that level becomes the one the set-up applies.
    const std::int32_t level = MixerGetVolume(std::max(0, ComboBox4->ItemIndex()), InputLevelLine(), true);
    if (level >= 0 && Form1)
        Form1->MixerInputLevel = level;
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
