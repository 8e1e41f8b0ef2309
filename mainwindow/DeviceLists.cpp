// The device lists of the settings and detached windows, the check of the
// saved device choices, and the first-run device dialog.
#include "mainwindow/Scope.h"

#include <sys/stat.h>

#include "mainwindow/BoardSelect.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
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
    if (name.empty() || number <= 0 || (number < items.Count() && items[number] == name))
        return true;
    for (int i = 1; i < items.Count(); ++i)
        if (items[i] == name) {
            number = i;
            return true;
        }
    return false;
}

}  // namespace

void TForm1::FindSavedDevicesByName(const String& configPath)
{
    String inputName, outputName;
    if (ConfigFileExists(configPath)) {
        TIniFile ini(ToFileSystemPath(configPath));
        inputName = ini.ReadString("Device", "DeviceName", "");
        outputName = ini.ReadString("Device", "DeviceOUTName", "");
    }
    std::int32_t& input = StartupDeviceChoice.InputDevice;
    std::int32_t& output = StartupDeviceChoice.OutputDevice;
    String gone;
    if (!EntryOfSavedDevice(Setting->ComboBox4, input, inputName)) {
        gone += "\n input: " + inputName;
        input = 0;
    }
    if (!EntryOfSavedDevice(Setting->ComboBox10, output, outputName)) {
        gone += "\n output: " + outputName;
        output = 0;
    }
    if (!gone.empty())
        MessageBoxW(Handle(),
                    "The saved sound device is not present; the default device is used instead:" + gone,
                    "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
}

namespace {

// Long enough for the built-in devices and a sound server on a loaded
// machine; a slower listing (one that probes a hung server, say) fills the
// lists when it is done, after the window has shown.
constexpr DWORD DeviceListWaitMs = 2000;

void DevicesListedLater()
{
    if (Form1 && Form1->DevicesPending)
        Form1->DevicesListed();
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
    FillDeviceLists();
    CheckSavedDevices(DeviceConfigPath);
    SelectDevices();
    TestDevicesBehindSplash();
    Setting->SetupInputMixer(true);
    Setting->SetupOutputMixer(true);
}

void TForm1::FillDeviceLists()
{
    DevicesPending = waveListDevices(DeviceListWaitMs, &DevicesListedLater) == FALSE;
    SoundDeviceQueries& devices = CurrentSoundDeviceQueries();
    InputDeviceCount = static_cast<std::int32_t>(DevicesPending ? WAVE_BUILTIN_DEVICES : devices.Devices(true));
    OutputDeviceCount = static_cast<std::int32_t>(DevicesPending ? WAVE_BUILTIN_DEVICES : devices.Devices(false));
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
            const String name = devices.DeviceName(true, static_cast<UINT>(i));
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
            Setting->ComboBox10->Items()->Add(devices.DeviceName(false, static_cast<UINT>(i)));
    }

    if (modern) {
        CopyEntries(Input, WSpectrum->Input, InputDeviceCount);
        CopyEntries(Input, WScope->Input, InputDeviceCount);
        CopyEntries(Input, Setting->Input, InputDeviceCount);
    }
}

void TForm1::CheckSavedDevices(const String& configPath)
{
    // Until the devices are listed the saved choice waits for them.
    DeviceConfigPath = configPath;
    if (DevicesPending)
        return;
    const bool modern = OsFamily == 2;
    std::int32_t& input = StartupDeviceChoice.InputDevice;
    std::int32_t& output = StartupDeviceChoice.OutputDevice;

    FindSavedDevicesByName(configPath);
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

    if (DeviceDialogWanted(configPath))
        RunDeviceDialog(input, output);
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
    // While the devices are being listed, a saved device beyond the built-in
    // ones is not in the lists yet: the default stands in for it.
    const auto known = [this](std::int32_t choice, std::int32_t count) {
        return DevicesPending && choice > count ? 0 : choice;
    };
    const std::int32_t input = known(StartupDeviceChoice.InputDevice, InputDeviceCount);
    const std::int32_t output = known(StartupDeviceChoice.OutputDevice, OutputDeviceCount);
    Setting->ComboBox4->SetItemIndex(input);
    if (OsFamily == 2) {
        Input->SetItemIndex(input);
        WSpectrum->Input->SetItemIndex(input);
        WScope->Input->SetItemIndex(input);
    }
    Setting->ComboBox10->SetItemIndex(output);
    InputDevice = input;
    OutputDevice = output;
}
