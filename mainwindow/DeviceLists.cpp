// The device lists of the settings and detached windows, the check of the
// saved device choices, and the first-run device dialog.
#include "mainwindow/Scope.h"

#include <sys/stat.h>

#include <utility>

#include "mainwindow/BoardSelect.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/GeneratorPause.h"
#include "settings/Settings.h"
#include "vcl/IniFiles.h"
#include "win/Dialogs.h"
#include "win/MMSystem.h"
#include "win/Paths.h"

namespace {

bool ConfigFileExists(const String& path)
{
    struct stat st {};
    return ::stat(ToFileSystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies entries 0 .. last of one list into another, replacing its items.
void CopyEntries(TComboBox* from, TComboBox* to, int last)
{
    to->Clear();
    const TStrings& items = *from->Items();
    for (int i = 0; i <= last && i < items.Count(); ++i)
        to->Items()->Add(items[i]);
}

// The list entry of a device chosen by number and saved with its name (""
// when no name was saved, as in older files): the number when the name still
// matches it or there is no name, else the entry of that name. False when
// the named device is gone.
bool EntryOfSavedDevice(const TComboBox* list, std::int32_t& number, const String& name)
{
    const TStrings& items = *const_cast<TComboBox*>(list)->Items();
    if (name.empty() || number <= 0 || (number < items.Count() && DeviceNameOfEntry(items[number]) == name))
        return true;
    for (int i = 1; i < items.Count(); ++i)
        if (DeviceNameOfEntry(items[i]) == name) {
            number = i;
            return true;
        }
    return false;
}

// The names saved beside the device numbers ("" when there are none).
void ReadSavedNames(const String& configPath, String& input, String& output)
{
    if (!ConfigFileExists(configPath))
        return;
    TIniFile ini(ToFileSystemPath(configPath));
    input = ini.ReadString("Device", "DeviceName", "");
    output = ini.ReadString("Device", "DeviceOUTName", "");
}

// The entry of a saved device among the entries listed so far (while the
// devices are being listed, the default and the built-in devices); -1 when
// it is not among them yet.
std::int32_t EntryListedSoFar(const TComboBox* list, const TForm1::SavedDevice& saved)
{
    std::int32_t number = saved.Number;
    const int count = const_cast<TComboBox*>(list)->Items()->Count();
    if (number < 0 || !EntryOfSavedDevice(list, number, saved.Name) || number >= count)
        return -1;
    return number;
}

// The name of the device an entry shows ("" for the default entry).
String DeviceOfEntry(TComboBox* list, std::int32_t entry)
{
    const TStrings& items = *list->Items();
    return entry > 0 && entry < items.Count() ? DeviceNameOfEntry(items[entry]) : String();
}

}  // namespace

void TForm1::FindSavedDevicesByName(const SavedDevice& input, const SavedDevice& output)
{
    StartupDeviceChoice.InputDevice = input.Number;
    StartupDeviceChoice.OutputDevice = output.Number;
    String gone;
    if (!EntryOfSavedDevice(Setting->ComboBox4, StartupDeviceChoice.InputDevice, input.Name)) {
        gone += "\n input: " + input.Name;
        StartupDeviceChoice.InputDevice = 0;
    }
    if (!EntryOfSavedDevice(Setting->ComboBox10, StartupDeviceChoice.OutputDevice, output.Name)) {
        gone += "\n output: " + output.Name;
        StartupDeviceChoice.OutputDevice = 0;
    }
    if (!gone.empty())
        MessageBoxW(Handle(),
                    "The saved sound device is not present; the default device is used instead:" + gone,
                    "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
}

namespace {

void DevicesListedLater()
{
    if (Form1 && Form1->DevicesPending)
        Form1->DevicesListed();
}

// A sound server that does not answer holds its devices back; the user hears
// which one, once, and the lists fill in when it answers.
void ServersNotAnswering(const char* text)
{
    if (Form1) {
        Form1->ServersSilent = true;
        Form1->ListDevicesNotAnswering();
        // A capture waiting for one of them hears of its own device instead.
        if (Form1->TellWaitingCaptureNotAnswering())
            return;
    }
    MessageBoxW(nullptr, text, "Korvelle", MB_ICONWARNING);
}

// The JACK library not answering left the JACK devices out of the lists:
// the user hears why, once. The notice comes as the listing ends, before the
// lists are filled and the devices tested: it is shown once that is done
// (a box in the middle of the test held the test up behind it).
String jackNotice;

void JackNotAnswering(const char* text)
{
    jackNotice = text;
    if (Form1 && (Form1->DevicesPending || Form1->RateScanRunning))
        return;
    MessageBoxW(nullptr, std::exchange(jackNotice, String()), "Korvelle", MB_ICONWARNING);
}

}  // namespace

void TForm1::DevicesListed()
{
    // A listing that ends while a capability test pumps messages waits for
    // the test: refilling the lists and testing the device again in the
    // middle of it would write a second report over the first and end the
    // test's state (its prompt, a stop asked for) halfway. The test's end
    // runs it.
    if (RateScanRunning)
        return;
    DevicesPending = false;
    const bool outputChosenMeanwhile = !HeldOutput.Waits;
    ApplyDevicesAfterListing();
    TestDevicesBehindSplash();
    // The volume of a default output the user chose meanwhile could not be
    // read then.
    if (outputChosenMeanwhile)
        Setting->ShowOutputVolume(OutputDevice);
    else
        ApplyWaitingOutputVolume();
    Setting->SetupInputMixer(true);
    Setting->ApplyWaitingInputLevel();
    Setting->SetupOutputMixer(true);
    // A capture asked for meanwhile starts now, on the device the saved
    // choice named (or the one the user chose meanwhile).
    if (CaptureWaitsForDevices) {
        CaptureWaitsForDevices = false;
        ShowCaptureLoss(0, false);
        OverLoad->SetColor(clLime);
        StartCapture(false);
    }
    if (!jackNotice.empty())
        MessageBoxW(nullptr, std::exchange(jackNotice, String()), "Korvelle", MB_ICONWARNING);
}

void TForm1::ListDevicesNotAnswering()
{
    // A capability test pumping messages is left alone: its end comes back
    // here.
    if (!DevicesPending || !ServersSilent || DevicesMarked || RateScanRunning)
        return;
    DevicesMarked = true;
    // The built-in devices keep their entries, the marked ones come after
    // them. A saved choice still waiting shows on its marked device, and
    // goes on waiting for the list by name.
    FillDeviceLists();
    const auto shown = [](HeldDevice& held, TComboBox* list, std::int32_t current) {
        if (!held.Waits)
            return current;
        const std::int32_t entry = EntryListedSoFar(list, held.Saved);
        if (entry > 0)
            held.Shown = entry;
        return held.Shown;
    };
    StartupDeviceChoice.InputDevice = shown(HeldInput, Setting->ComboBox4, InputDevice);
    StartupDeviceChoice.OutputDevice = shown(HeldOutput, Setting->ComboBox10, OutputDevice);
    SelectDevices();
}

void TForm1::ApplyDevicesAfterListing()
{
    // What the lists showed meanwhile: the default, a built-in device or the
    // user's choice. The built-in devices come first in the complete lists
    // too, so their entries stay.
    // A device marked as not answering has another entry in the complete
    // lists: the choice goes by its name.
    const std::int32_t input = InputDevice, output = OutputDevice;
    SavedDevice savedInput{input, DeviceOfEntry(Setting->ComboBox4, input)};
    SavedDevice savedOutput{output, DeviceOfEntry(Setting->ComboBox10, output)};
    FillDeviceLists();
    // A device chosen since the start, by whatever way, stands.
    HeldInput.Waits = HeldInput.Waits && input == HeldInput.Shown;
    HeldOutput.Waits = HeldOutput.Waits && output == HeldOutput.Shown;
    if (HeldInput.Waits)
        savedInput = HeldInput.Saved;
    if (HeldOutput.Waits)
        savedOutput = HeldOutput.Saved;
    const bool untouched = HeldInput.Waits && HeldOutput.Waits;
    HeldInput.Waits = HeldOutput.Waits = false;
    ResolveSavedDevices(savedInput, savedOutput, untouched);
    const bool inputChanged = StartupDeviceChoice.InputDevice != input;
    const bool outputChanged = StartupDeviceChoice.OutputDevice != output;
    // A capture or a generator already running goes on where it is unless
    // its device is now another one.
    const bool restartCapture = inputChanged && Capturing;
    if (restartCapture)
        StopCapture(false);
    {
        GeneratorPause generator(outputChanged);
        SelectDevices();
    }
    if (restartCapture)
        StartCapture(false);
}

void TForm1::FillDeviceLists()
{
    // No wait: the window shows with the devices known at once (the built-in
    // ones) and the rest fill in when the listing ends.
    waveSetListingNotice(&ServersNotAnswering);
    waveSetJackNotice(&JackNotAnswering);
    DevicesPending = waveListDevices(0, &DevicesListedLater) == FALSE;
    SoundDeviceQueries& devices = CurrentSoundDeviceQueries();
    // While the listing waits for silent servers the wave functions know
    // their devices, marked, without waiting.
    const bool countKnown = !DevicesPending || ServersSilent;
    InputDeviceCount = static_cast<std::int32_t>(countKnown ? devices.Devices(true) : WAVE_BUILTIN_DEVICES);
    OutputDeviceCount = static_cast<std::int32_t>(countKnown ? devices.Devices(false) : WAVE_BUILTIN_DEVICES);
    const auto entry = [&devices](bool input, std::int32_t id) {
        const String name = devices.DeviceName(input, static_cast<UINT>(id));
        return devices.NotAnswering(input, static_cast<UINT>(id)) ? name + NotAnsweringMark : name;
    };
    const bool modern = OsFamily == 2;

    // The lists are rebuilt from the devices present now.
    Setting->ComboBox4->Clear();
    Setting->ComboBox10->Clear();

    if (InputDeviceCount == 0) {
        MessageBoxW(nullptr, "Cannot detect a valid input device.", "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        Setting->Memo1->Lines()->Add("No Device");
        Setting->NE->SetEnabled(false);
    } else {
        Setting->NE->SetEnabled(true);
        Input->Clear();
        Setting->ComboBox4->Items()->Add("Default Windows input device");
        if (modern)
            Input->Items()->Add("Default Windows input device");
        for (std::int32_t i = 0; i < InputDeviceCount; ++i) {
            const String name = entry(true, i);
            Setting->ComboBox4->Items()->Add(name);
            if (modern)
                Input->Items()->Add(name);
        }
    }

    if (OutputDeviceCount == 0) {
        MessageBoxW(nullptr, "Cannot detect a valid OUTPUT device.", "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        Setting->Memo2->Lines()->Add("No Device");
    } else {
        Setting->ComboBox10->Items()->Add("Default Windows output device");
        for (std::int32_t i = 0; i < OutputDeviceCount; ++i)
            Setting->ComboBox10->Items()->Add(entry(false, i));
    }

    if (modern) {
        CopyEntries(Input, WSpectrum->Input, InputDeviceCount);
        CopyEntries(Input, WScope->Input, InputDeviceCount);
        CopyEntries(Input, Setting->Input, InputDeviceCount);
    }
}

void TForm1::CheckSavedDevices(const String& configPath)
{
    DeviceConfigPath = configPath;
    SavedDevice input{StartupDeviceChoice.InputDevice, ""}, output{StartupDeviceChoice.OutputDevice, ""};
    ReadSavedNames(configPath, input.Name, output.Name);
    if (DevicesPending) {
        // The saved choice waits for the list; one among the devices known
        // already shows at once, the default stands in for the others.
        StartupDeviceChoice.InputDevice = std::max(0, EntryListedSoFar(Setting->ComboBox4, input));
        StartupDeviceChoice.OutputDevice = std::max(0, EntryListedSoFar(Setting->ComboBox10, output));
        HeldInput = {true, input, StartupDeviceChoice.InputDevice};
        HeldOutput = {true, output, StartupDeviceChoice.OutputDevice};
        return;
    }
    ResolveSavedDevices(input, output, true);
}

void TForm1::ResolveSavedDevices(const SavedDevice& savedInput, const SavedDevice& savedOutput, bool dialogAllowed)
{
    const bool modern = OsFamily == 2;
    std::int32_t& input = StartupDeviceChoice.InputDevice;
    std::int32_t& output = StartupDeviceChoice.OutputDevice;

    FindSavedDevicesByName(savedInput, savedOutput);
    if (input < 0 || input > InputDeviceCount) {
        MessageBoxW(Handle(),
                    "Saved setting contains an invalid input device; the default device will be set (first of the "
                    "list). You can change it at any moment in [Setting]/[In out device] window.",
                    "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        input = 0;
        Setting->ComboBox4->SetItemIndex(0);
        if (modern) {
            Input->SetItemIndex(0);
            WSpectrum->Input->SetItemIndex(0);
            WScope->Input->SetItemIndex(0);
        }
    }
    if (output < 0 || output > OutputDeviceCount) {
        MessageBoxW(Handle(),
                    "Saved setting contains an invalid output device; the default device will be set (first of the "
                    "list). You can change it at any moment in [Setting]/[In out device] window.",
                    "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        output = 0;
        Setting->ComboBox10->SetItemIndex(0);
    }

    if (dialogAllowed && DeviceDialogWanted(DeviceConfigPath))
        RunDeviceDialog(input, output);
}

void TForm1::DeviceChosenByUser(bool input)
{
    (input ? HeldInput : HeldOutput).Waits = false;
}

TForm1::SavedDevice TForm1::DeviceChoiceToSave(bool input) const
{
    const HeldDevice& held = input ? HeldInput : HeldOutput;
    if (held.Waits)
        return held.Saved;
    TComboBox* list = input ? Setting->ComboBox4 : Setting->ComboBox10;
    const int item = list->ItemIndex();
    return {item, DeviceOfEntry(list, item)};
}

bool TForm1::DeviceKnownNow(std::int32_t entry) const
{
    // The built-in devices are known before the listing ends; the default
    // device is whichever the sound system names, known with the list.
    return !DevicesPending || (entry >= 1 && entry <= static_cast<std::int32_t>(WAVE_BUILTIN_DEVICES));
}

bool TForm1::DeviceMarkedNow(std::int32_t entry) const
{
    // While the lists hold marked devices, every entry after the built-in
    // ones is one.
    return DevicesPending && DevicesMarked && entry > static_cast<std::int32_t>(WAVE_BUILTIN_DEVICES);
}

bool TForm1::DeviceDialogWanted(const String& configPath) const
{
    // Where the input lists hold the devices the choice is made there; the
    // dialog is for systems with several boards and no saved choice yet.
    return OsFamily != 2 && (InputDeviceCount > 2 || OutputDeviceCount > 2) && !ConfigFileExists(configPath);
}

void TForm1::RunDeviceDialog(std::int32_t& input, std::int32_t& output)
{
    SelBoard = NewForm<TSelBoard>(this);
    SelBoard->BindPointer(&SelBoard);
    CopyEntries(Setting->ComboBox4, SelBoard->ComboBox1, InputDeviceCount);
    CopyEntries(Setting->ComboBox10, SelBoard->ComboBox2, OutputDeviceCount);
    SelBoard->ComboBox1->SetItemIndex(0);
    SelBoard->ComboBox2->SetItemIndex(0);
    SelBoard->ShowModal();
    // A dialog closed by its close box leaves the entries it shows; an empty
    // list (no device of that kind) gives the default.
    if (SelBoard) {
        input = std::max(0, SelBoard->ComboBox1->ItemIndex());
        output = std::max(0, SelBoard->ComboBox2->ItemIndex());
        delete SelBoard;
    }
}

void TForm1::SelectDevices()
{
    // While the devices are being listed the start-up choice holds only
    // devices known already (CheckSavedDevices).
    const std::int32_t input = StartupDeviceChoice.InputDevice;
    const std::int32_t output = StartupDeviceChoice.OutputDevice;
    Setting->ComboBox4->SetItemIndex(input);
    if (OsFamily == 2) {
        Input->SetItemIndex(input);
        WSpectrum->Input->SetItemIndex(input);
        WScope->Input->SetItemIndex(input);
    }
    Setting->ComboBox10->SetItemIndex(output);
    InputDevice = input;
    OutputDevice = output;
    // The generator's output list shows the same entries, the same chosen.
    Setting->ShowOutputDevices();
}
