// The main window's side of the generator window: the hooks through which
// the generator reaches the main and settings windows, the "Wave Gen." box
// and the "WaveOn" button.
#include "generator/GenFun.h"
#include "instruments/Freq.h"
#include "instruments/FreqTask.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

void TForm1::CreateGeneratorWindow()
{
    GenHost.OutputDevice = [this] { return OutputDevice; };
    GenHost.OutputRates = [this] {
        std::vector<String> rates;
        for (int i = 0; i < GenFunTEMP->Items()->Count(); ++i)
            rates.push_back(GenFunTEMP->Items()->Strings(i));
        return rates;
    };
    GenHost.WindowWanted = [this] { return CheckBox9->Checked(); };
    GenHost.WindowClosed = [this] { CheckBox9->SetChecked(false); };
    GenHost.ShowState = [this](const String& caption, const String& hint) {
        ButtonGenOn->SetCaption(caption);
        ButtonGenOn->SetHint(hint);
    };
    GenHost.CaptureRunning = [this] { return Capturing; };
    GenHost.StartCapture = [this] { StartCapture(false); };
    GenHost.CaptureRateText = [] { return Setting ? Setting->ComboBox1->Text() : String(); };
    GenHost.CaptureBits = [] {
        if (Setting == nullptr)
            return 16;
        return Setting->otto->Checked() ? 8 : Setting->ventiquattro->Checked() ? 24 : 16;
    };
    GenHost.ThdMeasuring = [this] { return MeasureS->Down(); };
    GenHost.PauseReconstruction = [this]() -> std::function<void()> {
        const bool a = DAchA->Checked(), b = DAchB->Checked();
        DAchA->SetChecked(false);
        DAchB->SetChecked(false);
        return [this, a, b] {
            if (a)
                DAchA->SetChecked(true);
            if (b)
                DAchB->SetChecked(true);
        };
    };
    // The counter's transform only asks to park at its next checkpoint, and
    // is woken again only when it was working before. Its activity flash
    // pauses too and comes back as it was (it switches itself off after a
    // flash, so switching it on regardless would flash for nothing).
    GenHost.PauseCounter = []() -> std::function<void()> {
        if (FFTpad == nullptr)
            return nullptr;
        const bool wasRunning = !FFTpad->Suspended();
        const bool flashing = PeakFreq && PeakFreq->Timer1->Enabled();
        if (PeakFreq)
            PeakFreq->Timer1->SetEnabled(false);
        if (wasRunning)
            FFTpad->Suspend();
        return [wasRunning, flashing] {
            if (FFTpad && wasRunning)
                FFTpad->Resume();
            if (PeakFreq && flashing)
                PeakFreq->Timer1->SetEnabled(true);
        };
    };
    GenHost.ShowHelp = [](const String& topic) { ShowHelpFile(GenFun, topic); };
    GenHost.TraceColour = [](bool right) { return DisplayColors[right ? dcRight : dcLeft]; };
    // The generator's device list and the settings window's are one choice.
    GenHost.OutputDeviceChosen = [](int item) {
        if (Setting == nullptr)
            return;
        Setting->ComboBox10->SetItemIndex(item);
        Setting->ComboBox10Change(Setting->ComboBox10);
    };

    if (GenFun == nullptr) {
        GenFun = NewForm<TGenFun>(this);
        GenFun->BindPointer(&GenFun);
    }
    // Its output list shows the devices known so far (all of them once the
    // devices are listed, the built-in ones before).
    if (Setting)
        Setting->ShowOutputDevices();
    // The "Wave Gen." box read from the configuration shows the window.
    CheckBox9Click(this);
    GeneratorRunning = [] { return GenFun != nullptr && GenFun->IsGenerating(); };
    // The generator's own level slider has set the device volume; the master
    // level's sliders follow it without setting it again.
    GenHost.ShowOutputVolume = [this](int percent) {
        if (OsFamily != 2 || VolumeGuard)
            return;
        GeneratorLevelGuard = true;
        VolumeGuard = true;
        OutVolume->SetPosition(percent);
        VolumeOut->SetPosition(OutVolume->Position());
        OutLev->SetText(IntToStr(OutVolume->Position()));
        VolumeGuard = false;
        GeneratorLevelGuard = false;
    };
    GeneratorOnOff = [](TObject* sender) {
        if (GenFun)
            GenFun->OnOffClick(sender);
    };
    StopGenerator = [] {
        if (GenFun)
            GenFun->SwitchOff();
    };
}

void TForm1::CheckBox9Click(TObject*)
{
    if (Setting)
        Setting->CheckBox9->SetChecked(CheckBox9->Checked());
    if (GenFun == nullptr)
        return;
    GenFun->SetVisible(CheckBox9->Checked());
    if (CheckBox9->Checked())
        GenFun->RedrawFrequencyScales();
}
