// The sound devices of the settings window: their detection and capability
// report, the input- and output-device changes, the codec kit search and the
// system's output volume control.
#include <string>
#include <vector>

#include "engine/Editcheck.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinPresentation.h"
#include "settings/GeneratorPause.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/Launch.h"
#include "win/MMSystem.h"

namespace {

// A test of one device behind a splash window of its own.
void TestBehindSplash(TComponent* owner, bool input, std::int32_t device, bool skipScan)
{
    // The listing's end tests the devices chosen before it.
    if (!Form1->DeviceKnownNow(device))
        return;
    TPresentation* splash = new TPresentation(owner);
    TSetting* s = Setting;
    if (input)
        Form1->TestSoundDevices(device, s->Memo1, s->ComboBox1, true, s->Label21, splash, s->Label45, skipScan);
    else
        Form1->TestSoundDevices(device, s->Memo2, GenFun ? GenFun->FreqCamp : nullptr, false, s->Label56, splash,
                                s->Label50, skipScan);
    splash->SetVisible(false);
    delete splash;
}

// The codec kit's device names, as the system names them, in the order tried.
std::vector<String> KitInputNames()
{
    std::vector<String> names{"Microfono (USB Audio CODEC)", "Microfono ( USB Audio CODEC )",
                              "Microfono (USB Audio CODEC )"};
    for (char d = '0'; d <= '8'; ++d)
        names.push_back(String("Microfono (") + d + "- USB Audio CODEC )");
    names.push_back("USB Audio CODEC ");
    return names;
}

std::vector<String> KitOutputNames()
{
    std::vector<String> names{"Altoparlanti (USB Audio CODEC)", "Altoparlanti ( USB Audio CODEC )",
                              "Altoparlanti (USB Audio CODEC )", "Altoparlanti ( USB Audio CODEC)"};
    for (char d = '1'; d <= '8'; ++d)
        names.push_back(String("Altoparlanti (") + d + "- USB Audio CODE");
    names.push_back("USB Audio CODEC ");
    return names;
}

// The first list entry (from 1) with one of the names, whole and with case,
// or one that begins with "USB Audio CODEC" (how the kit is named here);
// -1 when none.
int FindKit(const TComboBox* list, const std::vector<String>& names)
{
    const TStrings& items = *const_cast<TComboBox*>(list)->Items();
    for (int i = 1; i < items.Count(); ++i)
        for (const String& n : names)
            if (items[i] == n)
                return i;
    for (int i = 1; i < items.Count(); ++i)
        if (items[i].rfind("USB Audio CODEC", 0) == 0)
            return i;
    return -1;
}

}  // namespace

void TSetting::DetectDevices(int kind)
{
    if (!Form1 || Form1->RateScanRunning)
        return;
    {
        GeneratorPause generator;
        Form1->ComboBox4Change(this);
        SetVisible(false);
        Form1->FillDeviceLists();
        if (Form1->DeviceDialogWanted(DefaultConfigurationPath()))
            Form1->RunDeviceDialog(Form1->InputDevice, Form1->OutputDevice);
        if (Form1->InputDevice < 0 || Form1->InputDevice >= ComboBox4->Items()->Count())
            Form1->InputDevice = 0;
        if (Form1->OutputDevice < 0 || Form1->OutputDevice >= ComboBox10->Items()->Count())
            Form1->OutputDevice = 0;
        ComboBox4->SetItemIndex(Form1->InputDevice);
        ComboBox10->SetItemIndex(Form1->OutputDevice);
        if (Form1->OsFamily == 2)
            for (TComboBox* list : InputLists())
                list->SetItemIndex(Form1->InputDevice);

        if (Form1->InputDevices() > 0 || Form1->OutputDevices() > 0) {
            TPresentation* splash = new TPresentation(this);
            if (Form1->InputDevices() > 0)
                Form1->TestSoundDevices(Form1->InputDevice, Memo1, ComboBox1, true, Label21, splash, Label45,
                                        kind != 0);
            if (Form1->OutputDevices() > 0)
                Form1->TestSoundDevices(Form1->OutputDevice, Memo2, GenFun ? GenFun->FreqCamp : nullptr, false,
                                        Label56, splash, Label50, kind != 0);
            splash->SetVisible(false);
            delete splash;
        }
        if (GenFun) {
            GenFun->otto->SetEnabled(DatiGeneratore.OutDepth8);
            GenFun->sedici->SetEnabled(DatiGeneratore.OutDepth16);
            GenFun->ventiquattro->SetEnabled(DatiGeneratore.OutDepth24);
        }
        SetupInputMixer(true);
        SetupOutputMixer(true);
    }
    Show();
}

void TSetting::Button21Click(TObject*) { DetectDevices(1); }
void TSetting::Button38Click(TObject*) { DetectDevices(0); }

void TSetting::ComboBox4Change(TObject* Sender)
{
    if (!Form1)
        return;
    // While a capability test runs the device stays: the lists show it again.
    if (Form1->RateScanRunning) {
        ComboBox4->SetItemIndex(Form1->InputDevice);
        if (Form1->OsFamily == 2)
            for (TComboBox* list : InputLists())
                list->SetItemIndex(Form1->InputDevice);
        return;
    }
    if (Form1->MeasureS->Down() || Form1->ThdCalibrating) {
        MessageBoxW(Form1->Handle(), "Can't change input device while measuring thd or calibrating.", "Korvelle",
                    MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    // The user's choice, made before the devices are listed, stands over
    // the saved one; a capture waiting for the list starts on it.
    Form1->DeviceChosenByUser(true);
    const bool wasCapturing = Form1->Capturing || Form1->CaptureWaitsForDevices;
    {
        GeneratorPause generator;
        Form1->ComboBox4Change(Sender);
        const bool visible = Visible();
        SetVisible(false);
        TestBehindSplash(this, true, Form1->InputDevice, true);
        // A source chosen in the Input lists carries the calibration's own
        // choice; the question is for a device chosen as such.
        if (Sender != Input && Cal->Checked() &&
            MessageBoxW(Form1->Handle(),
                        "You are going to change the input device, but calibration was applied; continue applying "
                        "calibration?",
                        "Korvelle", MB_YESNO | MB_SYSTEMMODAL | MB_ICONWARNING) != IDYES)
            Cal->SetChecked(false);
        SetupInputMixer(true);
        if (Form1->OsFamily == 2)
            Input->SetItemIndex(ComboBox4->ItemIndex());
        Form1->Input->SetItemIndex(ComboBox4->ItemIndex());
        SetVisible(visible);
    }
    // The capture that ran goes on with the new device.
    if (wasCapturing && !Form1->Capturing)
        Form1->StartCapture(false);
}

void TSetting::ComboBox10Change(TObject*)
{
    if (!Form1)
        return;
    if (Form1->RateScanRunning) {
        ComboBox10->SetItemIndex(Form1->OutputDevice);
        if (GenFun)
            GenFun->OutputDeviceList->SetItemIndex(Form1->OutputDevice);
        return;
    }
    Form1->DeviceChosenByUser(false);
    GeneratorPause generator;
    const int item = ComboBox10->ItemIndex();
    Form1->OutputDevice = item;
    const bool visible = Visible();
    SetVisible(false);
    TestBehindSplash(this, false, item, true);
    SetVisible(visible);

    // The default device's volume is read once the devices are listed.
    if (Form1->DeviceKnownNow(item))
        ShowOutputVolume(item);
    SetupOutputMixer(true);
}

void TSetting::ShowOutputVolume(int item)
{
    DWORD volume = 0;
    const bool read =
        waveOutGetVolume(reinterpret_cast<HWAVEOUT>(UINT_PTR(item <= 0 ? WAVE_MAPPER : UINT(item - 1))), &volume) ==
        MMSYSERR_NOERROR;
    Form1->OutVolume->SetEnabled(read);
    Form1->VolumeOut->SetEnabled(read);
    if (Impedance1)
        Impedance1->TrackBar1->SetEnabled(read);
    if (!read)
        volume = 0;
    Form1->LastOutputVolume = std::int32_t(volume);
    const int percent = RoundSat<int>(extended(volume) * 100 / 4294967296.0L);
    Form1->OutVolume->SetPosition(percent);
    Form1->VolumeOut->SetPosition(Form1->OutVolume->Position());
    if (Impedance1)
        Impedance1->TrackBar1->SetPosition(Impedance1->TrackBar1->Max() - Form1->OutVolume->Position());
}

void TSetting::NEClick(TObject*)
{
    DetectDevices(1);
    const int input = FindKit(ComboBox4, KitInputNames());
    if (input > 0) {
        ComboBox4->SetItemIndex(input);
        ComboBox4Change(ComboBox4);
        Edit26->SetText("1");
        char enter = '\r';
        Edit26KeyPress(Edit26, enter);
    }
    const int output = FindKit(ComboBox10, KitOutputNames());
    if (output > 0) {
        ComboBox10->SetItemIndex(output);
        ComboBox10Change(ComboBox10);
    }
    const char* text = nullptr;
    if (input < 0 && output < 0)
        text = "No USB Codec Kit Device found. Check USB cable.";
    else if (output < 0)
        text = "No USB Codec Kit OUTPUT Device found, INPUT OK.";
    else if (input < 0)
        text = "No USB Codec Kit INPUT Device found. OUTPUT OK.";
    if (text)
        MessageBoxW(Handle(), text, "Korvelle", MB_SYSTEMMODAL | MB_ICONWARNING);
}

// Programs that open the system's playback volume control, in the order
// tried: the sound server's mixer on its output page, else the card mixer
// in a terminal.
static const std::vector<std::vector<std::string>> PlaybackControls = {
    {"pavucontrol", "--tab=3"},
    {"x-terminal-emulator", "-e", "alsamixer", "-V", "playback"},
};

void TSetting::Button40Click(TObject*)
{
    for (const auto& command : PlaybackControls)
        if (StartProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end())))
            return;
    MessageBoxW(nullptr, "Could not run program " + PlaybackControls.back().front(), "KL Operation Error!", MB_OK);
}
