// Input and output mixer set-up of the settings window: the recording
// sources and levels of the chosen devices, and the saved level applied.
#include "engine/Mixercontrol.h"
#include "generator/GenFun.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/FileRules.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

bool ModernFamily() { return Form1 && Form1->OsFamily == 2; }

int DeviceItem(const TComboBox* list) { return std::max(0, list->ItemIndex()); }

void Warn(const String& text)
{
    MessageBoxW(Form1 ? Form1->Handle() : nullptr, text, "Korvelle", MB_SYSTEMMODAL | MB_ICONWARNING);
}

// The device's sources into the tables; where the lists hold the devices a
// line without a source selector is as it should be (no sources, no fault).
std::int32_t ListDeviceSources(int device, bool capture, String* names, std::uint8_t* flags, std::int32_t* count)
{
    *count = 0;
    const std::int32_t r = MixerListSources(device, names, flags, count, capture);
    if (ModernFamily() && r == -3) {
        *count = 0;
        return 0;
    }
    return r;
}

bool AskYes(const String& text)
{
    return MessageBoxW(Form1 ? Form1->Handle() : nullptr, text, "Korvelle",
                       MB_YESNO | MB_SYSTEMMODAL | MB_ICONWARNING) == IDYES;
}

}  // namespace

std::vector<TComboBox*> TSetting::InputLists() const
{
    std::vector<TComboBox*> lists{Input};
    if (Form1)
        lists.push_back(Form1->Input);
    if (WSpectrum)
        lists.push_back(WSpectrum->Input);
    if (WScope)
        lists.push_back(WScope->Input);
    if (WPhase)
        lists.push_back(WPhase->Input);
    return lists;
}

void TSetting::EnableInputControls(bool enabled)
{
    // On the modern family the lists choose the input device itself: a
    // device without a mixer must not keep the person from choosing another
    // (the loopback, a card), so only the level follows the mixer there.
    if (!ModernFamily())
        for (TComboBox* list : InputLists())
            list->SetEnabled(enabled);
    EnableInputLevel(enabled);
}

void TSetting::EnableInputLevel(bool enabled)
{
    TrackBar16->SetEnabled(enabled);
    Edit15->SetEnabled(enabled);
    if (Form1)
        Form1->Volume->SetEnabled(enabled);
}

bool TSetting::LoadRememberedCalibration()
{
    if (!CalibrationFileName.empty() && FileExists(CalibrationFileName)) {
        // A save of the file killed before its rename left a temporary.
        file_rules::RemoveStaleTemporaries(CalibrationFileName);
        LoadCalibrationFile(CalibrationFileName);
        Cal->SetChecked(Form1->CalibrationApplied);
    }
    Cal->SetEnabled(CalibrationReady != 0);
    return CalibrationReady && Cal->Checked();
}

void TSetting::SetupInputMixer(bool silent)
{
    // While the devices are still being listed a mixer call would wait for
    // the listing; the set-up runs when they are listed.
    if (!Form1 || Form1->DevicesPending)
        return;
    const bool modern = ModernFamily();
    const int device = DeviceItem(ComboBox4);
    std::int32_t count = 0;
    const std::int32_t r =
        ListDeviceSources(device, true, InputSourceNames.data(), InputSourceSelected.data(), &count);
    if (r < 0) {
        EnableInputControls(false);
        // The calibration's factors hold for the device's readings whether
        // or not its mixer can be reached.
        LoadRememberedCalibration();
        if (!silent)
            Warn(IntToStr(r) + "(P2) Recording Mixer of selected INPUT device not found. The program can work anyway.");
        return;
    }
    InputSourceCount = count;
    if (!modern) {
        const std::vector<TComboBox*> lists = InputLists();
        for (TComboBox* list : lists)
            list->Clear();
        const int listed = std::min<int>(count, MixerTableSize);
        for (int i = 0; i < listed; ++i) {
            for (TComboBox* list : lists)
                list->Items()->Add(InputSourceNames[std::size_t(i)]);
            const std::int32_t p = MixerFindSource(InputSourceNames[std::size_t(i)], device, true);
            if (p < 0)
                SourceLineMap[std::size_t(i)] = i;
            else if (Form1->OsFamily == 1 && count - 1 - i >= 0 && count - 1 - i < MixerTableSize)
                SourceLineMap[std::size_t(count - 1 - i)] = p;
            else
                SourceLineMap[std::size_t(i)] = p;
        }
    }

    // A remembered calibration brings its own source and level.
    if (LoadRememberedCalibration())
        return;

    const std::int32_t source = modern ? 0 : MixerSelectedSource(device, true);
    if (source < 0 || source >= MixerTableSize) {
        EnableInputControls(false);
        if (!silent)
            Warn("(P1) Recording Mixer of selected INPUT device not found. The program can work anyway.");
        return;
    }
    const std::int32_t level = MixerGetVolume(device, SourceLineMap[std::size_t(source)], true);
    bool keepSystem = false;
    if (!modern && !silent && level >= 0 &&
        (source != Form1->MixerInputSource || level != Form1->MixerInputLevel))
        keepSystem = !AskYes("Saved settings for INPUT could be different from Windows setting. APPLY saved settings?");

    LevelEcho = 1;
    if (modern) {
        // The lists hold the devices: the choice is the device, and the
        // card's capture-source selector is left as the system has it.
        Input->SetItemIndex(device);
    } else if (keepSystem) {
        Input->SetItemIndex(source);
    } else {
        Input->SetItemIndex(Form1->MixerInputSource);
        if (Input->ItemIndex() >= 0)
            MixerSelectSource(Input->ItemIndex(), device, true);
    }
    if (level >= 0 && keepSystem) {
        TrackBar16->SetPosition(TrackBar16->Max() - level);
        Form1->Volume->SetPosition(level);
        Form1->MixerInputLevel = level;
    } else if (level >= 0) {
        TrackBar16->SetPosition(TrackBar16->Max() - Form1->MixerInputLevel);
        Form1->Volume->SetPosition(Form1->MixerInputLevel);
        const int index = std::max(0, Input->ItemIndex());
        MixerSetVolume(device, Form1->MixerInputLevel,
                       modern ? 0 : SourceLineMap[std::size_t(std::min(index, MixerTableSize - 1))], true);
    }
    LevelEcho = 0;
    ShowInputLevel(TrackBar16->Max() - TrackBar16->Position());
    for (TComboBox* list : InputLists())
        if (list != Input)
            list->SetItemIndex(Input->ItemIndex());
    EnableInputControls(true);
    // Without a volume control there is no level to set: the saved level
    // stays as it was.
    if (level < 0)
        EnableInputLevel(false);
}

void TSetting::ShowOutputDevices()
{
    // The generator's "Output device" list offers the output devices (the mixer's
    // lines are reached through the level control): the same entries as
    // the device list here, the same one chosen.
    if (GenFun == nullptr)
        return;
    GenFun->OutputDeviceList->Clear();
    const TStrings& devices = *ComboBox10->Items();
    for (int i = 0; i < devices.Count(); ++i)
        GenFun->OutputDeviceList->Items()->Add(devices[i]);
    GenFun->OutputDeviceList->SetItemIndex(ComboBox10->ItemIndex());
}

void TSetting::SetupOutputMixer(bool silent)
{
    if (!Form1 || Form1->DevicesPending)
        return;
    const bool modern = ModernFamily();
    const int device = DeviceItem(ComboBox10);
    ShowOutputDevices();
    std::int32_t count = 0;
    const std::int32_t r =
        ListDeviceSources(device, false, OutputLineNames.data(), OutputLineSelected.data(), &count);
    if (r < 0) {
        if (!silent)
            Warn(IntToStr(r) + " (P5) Mixer of selected OUTPUT device not found. The program can work anyway.");
        return;
    }
    OutputLineCount = count;
    // The generator's tick list of output lines: where the lists hold the
    // devices the mixer's lines are not offered, so it stays empty and hidden.
    if (GenFun)
        GenFun->Output->Clear();
    if (!modern)
        for (int i = 0; i < std::min<int>(count, MixerTableSize); ++i) {
            const std::int32_t p = MixerFindSource(OutputLineNames[std::size_t(i)], device, false);
            OutputLineMap[std::size_t(i)] = p < 0 ? i : p;
            if (GenFun) {
                GenFun->Output->Items()->Add(OutputLineNames[std::size_t(i)]);
                GenFun->Output->SetChecked(i, OutputLineSelected[std::size_t(i)] != 0);
            }
        }
    if (GenFun)
        GenFun->GroupBox21->SetVisible(GenFun->Output->Items()->Count() > 0);
    const std::int32_t level = MixerGetVolume(device, OutputLineMap[0], false);
    if (GenFun)
        GenFun->TrackBar7->SetEnabled(true);
    // Where the lists hold the devices the output level is the device's
    // volume, which the output level control sets: the card's master is
    // never written from a saved value here (it would be full volume on
    // every start).
    if (modern)
        return;
    bool keepSystem = false;
    if (!modern && !silent && level >= 0 && (Form1->MixerOutputLine != 0 || level != Form1->MixerOutputLevel))
        keepSystem = !AskYes(
            "Saved settings for OUTPUT level could be different from Windows setting. APPLY saved settings?");
    if (keepSystem) {
        if (GenFun)
            GenFun->TrackBar7->SetPosition(GenFun->TrackBar7->Max() - level);
        Form1->MixerOutputLevel = level;
        return;
    }
    MixerSelectSource(0, device, false);
    LevelEcho = 1;
    if (GenFun)
        GenFun->TrackBar7->SetPosition(GenFun->TrackBar7->Max() - Form1->MixerOutputLevel);
    MixerSetVolume(device, Form1->MixerOutputLevel, OutputLineMap[0], false);
    LevelEcho = 0;
}
