// The settings window's device commands on the real windows: detection with
// the device-selection dialog of older systems, the saved-settings
// questions of their mixers, the codec kit search, the output-device change
// with the generator's output device and line lists, and what a running capability test
// holds back.
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "ListItems.h"
#include "audio/DeviceRegistry.h"
#include "audio/VirtualMixer.h"
#include "engine/Mixercontrol.h"
#include "engine/Recorder.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "mainwindow/BoardSelect.h"
#include "mainwindow/Continue.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/WinPresentation.h"
#include "win/GuiThread.h"

namespace {

// Devices of the test's making: their names, and a capability record with
// every standard format up to 48 kHz; every format is taken.
class NamedDevices final : public SoundDeviceQueries {
public:
    Lines inputs, outputs;
    std::function<void(DWORD rate)> onScan;  // each rate-scan query

    MMRESULT Capabilities(bool, UINT, DWORD* f) override
    {
        *f = 0xFFFF;
        return MMSYSERR_NOERROR;
    }
    MMRESULT Query(bool, UINT, const WAVEFORMATEX* f) override
    {
        if (onScan && f->wBitsPerSample == 16 && f->nSamplesPerSec >= 48000)
            onScan(f->nSamplesPerSec);
        return MMSYSERR_NOERROR;
    }
    UINT Devices(bool input) override { return UINT((input ? inputs : outputs).size()); }
    String DeviceName(bool input, UINT id) override
    {
        const Lines& names = input ? inputs : outputs;
        return id < names.size() ? names[id] : String();
    }
};

class DeviceDetection : public CaptureFixture {
protected:
    void SetUp() override
    {
        // The background device listing ends before the window is made: its
        // end, posted to the GUI thread, would otherwise refill the lists of
        // the test's devices in whichever pump came next.
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        CaptureFixture::SetUp();
        ASSERT_FALSE(Form1->DevicesPending);
        audio::VirtualMixer::Instance().Restore();
    }
    void TearDown() override
    {
        SetSoundDeviceQueries(nullptr);
        audio::DeviceRegistry::Instance().ReplaceLoopbackMixer(nullptr);
        audio::VirtualMixer::Instance().Restore();
        CaptureFixture::TearDown();
    }

    // Runs the posted work (a dialog's answer, a close asked for meanwhile).
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            Application->ProcessMessages();
    }

    static void UseDevices(NamedDevices& devices, int inputs, int outputs)
    {
        devices.inputs = {"Korvelle Loopback"};
        for (int i = 1; i < inputs; ++i)
            devices.inputs.push_back("Input board " + std::to_string(i));
        devices.outputs = {"Korvelle Loopback"};
        for (int i = 1; i < outputs; ++i)
            devices.outputs.push_back("Output board " + std::to_string(i));
        SetSoundDeviceQueries(&devices);
    }
};

// ---------------------------------------------------------------- dialog --

TEST_F(DeviceDetection, OlderSystemsWithSeveralBoardsAndNoConfigurationChooseInTheDialog)
{
    struct Case {
        int family, inputs, outputs;
        bool configExists;
        bool dialog;
    };
    const Case cases[] = {
        {1, 4, 3, false, true},   // more than two inputs
        {1, 2, 3, false, true},   // more than two outputs
        {0, 3, 1, false, true},   // any older system
        {1, 2, 2, false, false},  // two of each: the lists are enough
        {1, 4, 3, true, false},   // a configuration holds the choice already
        {2, 4, 3, false, false},  // the modern family chooses in its input lists
    };
    const std::filesystem::path config = folder_ / "korvelle.INI";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " " + std::to_string(c.inputs) + "/" + std::to_string(c.outputs) +
                     (c.configExists ? " config" : ""));
        std::filesystem::remove(config);
        if (c.configExists)
            std::ofstream(config) << "[Device]\n";
        NamedDevices devices;
        UseDevices(devices, c.inputs, c.outputs);
        Form1->OsFamily = c.family;
        Setting->ComboBox4->SetItemIndex(1);
        Setting->ComboBox10->SetItemIndex(1);
        Form1->OutputDevice = 1;
        ScriptedDialogs().Clear();

        int shown = 0;
        Lines inputEntries, outputEntries;
        int firstInput = -1, firstOutput = -1;
        gui::Post([&] {
            if (SelBoard == nullptr || !SelBoard->Visible())
                return;
            ++shown;
            inputEntries = ItemsOf(SelBoard->ComboBox1->Items());
            outputEntries = ItemsOf(SelBoard->ComboBox2->Items());
            firstInput = SelBoard->ComboBox1->ItemIndex();
            firstOutput = SelBoard->ComboBox2->ItemIndex();
            SelBoard->ComboBox1->SetItemIndex(c.inputs);       // the last input board
            SelBoard->ComboBox2->SetItemIndex(c.outputs - 1);  // the one before the last output
            SelBoard->Button1->Click();
        });
        Setting->DetectDevices(1);
        Pump();

        EXPECT_EQ(shown, c.dialog ? 1 : 0);
        EXPECT_EQ(SelBoard, nullptr);
        if (c.dialog) {
            Lines expectedIn{"Default Windows input device"}, expectedOut{"Default Windows output device"};
            expectedIn.insert(expectedIn.end(), devices.inputs.begin(), devices.inputs.end());
            expectedOut.insert(expectedOut.end(), devices.outputs.begin(), devices.outputs.end());
            EXPECT_EQ(inputEntries, expectedIn);
            EXPECT_EQ(outputEntries, expectedOut);
            EXPECT_EQ(firstInput, 0);
            EXPECT_EQ(firstOutput, 0);
        }
        const int input = c.dialog ? c.inputs : 1;
        const int output = c.dialog ? c.outputs - 1 : 1;
        EXPECT_EQ(Form1->InputDevice, input);
        EXPECT_EQ(Form1->OutputDevice, output);
        EXPECT_EQ(Setting->ComboBox4->ItemIndex(), input);
        EXPECT_EQ(Setting->ComboBox10->ItemIndex(), output);
        EXPECT_TRUE(Setting->Visible());
        Setting->Hide();
    }
}

TEST_F(DeviceDetection, ADialogClosedByItsCloseBoxKeepsTheDefaults)
{
    std::filesystem::remove(folder_ / "korvelle.INI");
    NamedDevices devices;
    UseDevices(devices, 3, 3);
    Form1->OsFamily = 1;
    bool closed = false;
    gui::Post([&] {
        if (SelBoard == nullptr)
            return;
        closed = true;
        SelBoard->Close();
    });
    Setting->DetectDevices(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Form1->InputDevice, 0);
    EXPECT_EQ(Form1->OutputDevice, 0);
    EXPECT_EQ(SelBoard, nullptr);
    Setting->Hide();
}

// -------------------------------------------------- mixer questions --

const std::string InputQuestion =
    "Saved settings for INPUT could be different from Windows setting. APPLY saved settings?";
const std::string OutputQuestion =
    "Saved settings for OUTPUT level could be different from Windows setting. APPLY saved settings?";

// The loopback's recording sources in the order of its selection control,
// each with a volume control after the selection's (ids mux + 1 + i).
const Lines LoopbackSources = {"Line In", "Microphone", "Stereo Mix", "CD Audio"};

TEST_F(DeviceDetection, OlderSystemsAskWhetherTheSavedInputSourceAndLevelApply)
{
    audio::VirtualMixer& mixer = audio::VirtualMixer::Instance();
    const DWORD mux = mixer.SourceSelectControl();
    struct Case {
        int answer;  // 0: no question expected
        std::int32_t savedSource, savedLevel;
    };
    const Case cases[] = {{IDYES, 1, 20000}, {IDNO, 1, 20000}, {0, 2, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        mixer.Restore();
        Form1->OsFamily = 0;
        Setting->ComboBox4->SetItemIndex(1);
        // The system: "Stereo Mix" chosen at 30000.
        ASSERT_EQ(MixerSelectSource(2, 1, true), 0);
        for (DWORD ch = 0; ch < 2; ++ch)
            mixer.SetValue(mux + 1 + 2, ch, 30000);
        Form1->MixerInputSource = c.savedSource;
        Form1->MixerInputLevel = c.savedLevel;
        ScriptedDialogs().Clear();
        if (c.answer)
            ScriptedDialogs().QueueButton(c.answer);

        Setting->SetupInputMixer(false);

        EXPECT_EQ(Boxes(), c.answer ? Lines{InputQuestion} : Lines{});
        EXPECT_EQ(ItemsOf(Setting->Input->Items()), LoopbackSources);
        EXPECT_EQ(ItemsOf(Form1->Input->Items()), LoopbackSources);
        const bool saved = c.answer != IDNO;
        const int source = saved ? c.savedSource : 2;
        const int level = saved ? c.savedLevel : 30000;
        EXPECT_EQ(Setting->Input->ItemIndex(), source);
        EXPECT_EQ(Form1->Input->ItemIndex(), source);
        EXPECT_EQ(MixerSelectedSource(1, true), source);
        EXPECT_EQ(mixer.Value(mux + 1 + DWORD(source)), level);
        EXPECT_EQ(Setting->TrackBar16->Position(), Setting->TrackBar16->Max() - level);
        EXPECT_EQ(Form1->Volume->Position(), level);
        EXPECT_EQ(Form1->MixerInputLevel, level);
        EXPECT_TRUE(Setting->TrackBar16->Enabled());
        // "Stereo Mix" keeps its level where the saved source is another.
        if (source != 2) {
            EXPECT_EQ(mixer.Value(mux + 1 + 2), 30000);
        }

        // A silent set-up (detection, device change, loading) never asks.
        ScriptedDialogs().Clear();
        Form1->MixerInputLevel = 1234;
        Setting->SetupInputMixer(true);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(DeviceDetection, OnTheOlderFamilyWithReversedListsTheLevelGoesToTheMirroredLine)
{
    // There the selection control lists the sources in the reverse order
    // of the lines: list position i stands for line count - 1 - i.
    audio::VirtualMixer& mixer = audio::VirtualMixer::Instance();
    const DWORD mux = mixer.SourceSelectControl();
    Form1->OsFamily = 1;
    Setting->ComboBox4->SetItemIndex(1);
    ASSERT_EQ(MixerSelectSource(2, 1, true), 0);
    // The system's level of list position 2 is read from line 1.
    for (DWORD ch = 0; ch < 2; ++ch)
        mixer.SetValue(mux + 1 + 1, ch, 12345);
    Form1->MixerInputSource = 2;
    Form1->MixerInputLevel = 12345;
    ScriptedDialogs().Clear();
    Setting->SetupInputMixer(false);
    EXPECT_TRUE(Boxes().empty());  // the same as saved: no question

    Form1->MixerInputSource = 0;
    Form1->MixerInputLevel = 5000;
    ScriptedDialogs().QueueButton(IDYES);
    Setting->SetupInputMixer(false);
    EXPECT_EQ(Boxes(), Lines{InputQuestion});
    EXPECT_EQ(Setting->Input->ItemIndex(), 0);
    EXPECT_EQ(MixerSelectedSource(1, true), 0);
    EXPECT_EQ(mixer.Value(mux + 1 + 3), 5000);
    EXPECT_EQ(mixer.Value(mux + 1 + 0), 65535);
}

// A playback side whose wave line has a selection control (the loopback's
// has none): "Speakers" with a volume, the wave line selecting "Wave" or
// "Synth".
std::unique_ptr<audio::MixerModel> PlaybackMixerWithSelection(DWORD* volume)
{
    auto m = std::make_unique<audio::MixerModel>("Korvelle Loopback");
    const DWORD speakers = m->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", 2,
                                             MIXERLINE_TARGETTYPE_WAVEOUT, 0, "Korvelle Loopback");
    *volume = m->AddControl(speakers, MIXERCONTROL_CONTROLTYPE_VOLUME, "Master Volume", 0, 65535, 65536, true);
    const DWORD wave = m->AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave", 2);
    const DWORD synth = m->AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, "Synth", 2);
    m->AddControl(wave, MIXERCONTROL_CONTROLTYPE_MUX, "Output Select", 0, 1, 2, true,
                  {{"Wave", wave}, {"Synth", synth}});
    for (DWORD ch = 0; ch < 2; ++ch)
        m->SetValue(*volume, ch, 40000);
    return m;
}

TEST_F(DeviceDetection, OlderSystemsAskWhetherTheSavedOutputLevelApplies)
{
    ASSERT_NE(GenFun, nullptr);
    struct Case {
        int answer;
        std::int32_t savedLine, savedLevel;
    };
    const Case cases[] = {{IDYES, 0, 10000}, {IDNO, 0, 10000}, {IDYES, 1, 40000}, {0, 0, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + " line " + std::to_string(c.savedLine));
        DWORD volume = 0;
        auto mixer = PlaybackMixerWithSelection(&volume);
        audio::DeviceRegistry::Instance().ReplaceLoopbackMixer(mixer.get());
        Form1->OsFamily = 0;
        Setting->ComboBox10->SetItemIndex(1);
        Form1->MixerOutputLine = c.savedLine;
        Form1->MixerOutputLevel = c.savedLevel;
        ScriptedDialogs().Clear();
        if (c.answer)
            ScriptedDialogs().QueueButton(c.answer);

        Setting->SetupOutputMixer(false);

        EXPECT_EQ(Boxes(), c.answer ? Lines{OutputQuestion} : Lines{});
        const int level = c.answer == IDNO ? 40000 : c.savedLevel;
        EXPECT_EQ(mixer->Value(volume), level);
        EXPECT_EQ(GenFun->TrackBar7->Position(), GenFun->TrackBar7->Max() - level);
        EXPECT_EQ(Form1->MixerOutputLevel, level);
        EXPECT_TRUE(GenFun->TrackBar7->Enabled());
        audio::DeviceRegistry::Instance().ReplaceLoopbackMixer(nullptr);
    }
}

// The generator's tick list of output lines: filled from the playback
// mixer's lines and ticked as the mixer selects them on the older families,
// empty and hidden where the lists hold the devices.
TEST_F(DeviceDetection, TheGeneratorsOutputLinesFollowTheMixerOnOlderSystemsOnly)
{
    ASSERT_NE(GenFun, nullptr);
    struct Case {
        int family;
        Lines lines;
        std::vector<bool> ticked;
    };
    const Case cases[] = {{0, {"Wave", "Synth"}, {true, false}}, {2, {}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family));
        DWORD volume = 0;
        auto mixer = PlaybackMixerWithSelection(&volume);
        audio::DeviceRegistry::Instance().ReplaceLoopbackMixer(mixer.get());
        Form1->OsFamily = c.family;
        Setting->ComboBox10->SetItemIndex(1);
        GenFun->Output->Items()->Add("left from before");

        Setting->SetupOutputMixer(true);

        EXPECT_EQ(ItemsOf(GenFun->Output->Items()), c.lines);
        std::vector<bool> ticked;
        for (int i = 0; i < GenFun->Output->Items()->Count(); ++i)
            ticked.push_back(GenFun->Output->Checked(i));
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(GenFun->GroupBox21->Visible(), !c.lines.empty());
        audio::DeviceRegistry::Instance().ReplaceLoopbackMixer(nullptr);
    }
}

TEST_F(DeviceDetection, AnOutputDeviceWithoutAMixerIsReportedUnlessSilentAndItsListStillFills)
{
    ASSERT_NE(GenFun, nullptr);
    Setting->ComboBox10->SetItemIndex(1);
    GenFun->OutputDeviceList->Clear();
    GenFun->TrackBar7->SetPosition(1000);
    audio::VirtualMixer::Instance().SetFault(audio::MixerCall::Open, MMSYSERR_NODRIVER);
    for (int family : {0, 2}) {
        Form1->OsFamily = family;
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDOK);
        Setting->SetupOutputMixer(false);
        EXPECT_EQ(Boxes(), Lines{"-1 (P5) Mixer of selected OUTPUT device not found. The program can work anyway."});
        ScriptedDialogs().Clear();
        Setting->SetupOutputMixer(true);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(GenFun->TrackBar7->Position(), 1000);
        EXPECT_EQ(ItemsOf(GenFun->OutputDeviceList->Items()), ItemsOf(Setting->ComboBox10->Items()));
        EXPECT_EQ(GenFun->OutputDeviceList->ItemIndex(), 1);
    }
}

TEST_F(DeviceDetection, AnInputDeviceOrDelayChangeReachesARunningCapture)
{
    Setting->ComboBox4->SetItemIndex(1);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 1; }));
    Setting->ComboBox4Change(Setting->ComboBox4);
    // The capture went on, started afresh on the device chosen.
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(Blocks(), 0u);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, 1);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    EXPECT_TRUE(ServeUntil([] { return Blocks() >= 1; }));
    // A delay typed while it runs is the recorder's at once.
    Setting->Edit26->SetText("25");
    char enter = '\r';
    Setting->Edit26KeyPress(Setting->Edit26, enter);
    EXPECT_EQ(Form1->InputRecorder->DelayLeft.load(), 25);
    EXPECT_EQ(Form1->DelayA, 25);
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

// ------------------------------------------------------------ codec kit --

TEST_F(DeviceDetection, TheCodecKitIsFoundByItsNamesAndEachMissingSideIsReported)
{
    struct Case {
        Lines inputs, outputs;
        int input, output;  // entries chosen, -1: none
        const char* box;
    };
    const Case cases[] = {
        {{"Korvelle Loopback", "Microfono (USB Audio CODEC)"},
         {"Korvelle Loopback", "Other", "Altoparlanti (1- USB Audio CODE"}, 2, 3, nullptr},
        // Whole names with case; the system's short names by their prefix.
        {{"Korvelle Loopback", "microfono (usb audio codec)", "Microfono (5- USB Audio CODEC )"},
         {"Korvelle Loopback"}, 3, -1, "No USB Codec Kit OUTPUT Device found, INPUT OK."},
        {{"Korvelle Loopback", "USB Audio CODEC: Analog (hw:2,0)"}, {"Korvelle Loopback", "USB Audio CODEC "}, 2,
         2, nullptr},
        {{"Korvelle Loopback"}, {"Korvelle Loopback", "Altoparlanti ( USB Audio CODEC)"}, -1, 2,
         "No USB Codec Kit INPUT Device found. OUTPUT OK."},
        {{"Korvelle Loopback", "Microfono"}, {"Korvelle Loopback"}, -1, -1,
         "No USB Codec Kit Device found. Check USB cable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.back() + " / " + c.outputs.back());
        NamedDevices devices;
        devices.inputs = c.inputs;
        devices.outputs = c.outputs;
        SetSoundDeviceQueries(&devices);
        Form1->OsFamily = 2;
        Setting->ComboBox4->SetItemIndex(1);
        Setting->ComboBox10->SetItemIndex(1);
        Form1->OutputDevice = 1;
        Form1->DelayA = 0;
        Setting->Edit26->SetText("0");
        ScriptedDialogs().Clear();
        if (c.box)
            ScriptedDialogs().QueueButton(IDOK);

        Setting->NEClick(Setting->NE);

        EXPECT_EQ(Boxes(), c.box ? Lines{c.box} : Lines{});
        if (c.box) {
            EXPECT_EQ(ScriptedDialogs().Records()[0].owner, Setting->Handle());
        }
        EXPECT_EQ(Form1->InputDevice, c.input < 0 ? 1 : c.input);
        EXPECT_EQ(Setting->ComboBox4->ItemIndex(), c.input < 0 ? 1 : c.input);
        EXPECT_EQ(Form1->Input->ItemIndex(), c.input < 0 ? 1 : c.input);
        EXPECT_EQ(Form1->OutputDevice, c.output < 0 ? 1 : c.output);
        EXPECT_EQ(Setting->ComboBox10->ItemIndex(), c.output < 0 ? 1 : c.output);
        // The kit's left channel runs one sample late.
        EXPECT_EQ(Form1->DelayA, c.input < 0 ? 0 : 1);
        Setting->Hide();
    }
}

// -------------------------------------------------------- output device --

TEST_F(DeviceDetection, AnOutputDeviceChangeReadsItsVolumeAndTheGeneratorListFollows)
{
    ASSERT_NE(GenFun, nullptr);
    ASSERT_NE(Impedance1, nullptr);
    // The loopback's right channel dominates the 32-bit volume:
    // 0xE6660000 * 100 / 2^32 = 89.9994 -> 90.
    ASSERT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(UINT_PTR(0)), 0xE6660000u), MMSYSERR_NOERROR);
    Setting->ComboBox10->SetItemIndex(1);
    Setting->ComboBox10Change(Setting->ComboBox10);
    EXPECT_EQ(Form1->OutputDevice, 1);
    EXPECT_EQ(Form1->OutVolume->Position(), 90);
    EXPECT_EQ(Form1->VolumeOut->Position(), 90);
    EXPECT_EQ(Impedance1->TrackBar1->Position(), Impedance1->TrackBar1->Max() - 90);
    EXPECT_TRUE(Form1->OutVolume->Enabled());
    EXPECT_EQ(ItemsOf(GenFun->OutputDeviceList->Items()), ItemsOf(Setting->ComboBox10->Items()));
    EXPECT_EQ(GenFun->OutputDeviceList->ItemIndex(), 1);
    // The capability test refilled the generator's rates: the loopback's.
    EXPECT_EQ(ItemsOf(GenFun->FreqCamp->Items()),
              (Lines{"11025", "22050", "40960", "44100", "48000", "81920", "96000", "192000"}));

    // A device whose volume cannot be read: the controls go off at 0.
    NamedDevices devices;
    UseDevices(devices, 1, 40);
    Form1->FillDeviceLists();
    Setting->ComboBox10->SetItemIndex(40);  // well beyond the real devices
    Setting->ComboBox10Change(Setting->ComboBox10);
    EXPECT_EQ(Form1->OutputDevice, 40);
    EXPECT_FALSE(Form1->OutVolume->Enabled());
    EXPECT_FALSE(Form1->VolumeOut->Enabled());
    EXPECT_FALSE(Impedance1->TrackBar1->Enabled());
    EXPECT_EQ(Form1->OutVolume->Position(), 0);
    const Lines outputs = ItemsOf(GenFun->OutputDeviceList->Items());
    ASSERT_EQ(outputs.size(), 41u);
    EXPECT_EQ(outputs[0], "Default Windows output device");
    EXPECT_EQ(outputs[40], "Output board 39");
    EXPECT_EQ(GenFun->OutputDeviceList->ItemIndex(), 40);
}

TEST_F(DeviceDetection, TheGeneratorsOutputChoiceIsTheProgramsOutputDeviceAndPlaysAtTheNextStart)
{
    ASSERT_NE(GenFun, nullptr);
    Setting->SetupOutputMixer(true);
    ASSERT_GE(GenFun->OutputDeviceList->Items()->Count(), 2);
    // Chosen while the generator is off: nothing plays yet.
    GenFun->OutputDeviceList->SetItemIndex(0);
    GenFun->OutputDeviceList->OnChange(GenFun->OutputDeviceList);
    EXPECT_EQ(Form1->OutputDevice, 0);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), 0);
    EXPECT_FALSE(GenFun->IsGenerating());

    // Chosen while it plays: it stops and starts again on the new device.
    GenFun->OnOffClick(GenFun->OnOff);
    ASSERT_TRUE(GenFun->IsGenerating());
    GenFun->OutputDeviceList->SetItemIndex(1);
    GenFun->OutputDeviceList->OnChange(GenFun->OutputDeviceList);
    EXPECT_EQ(Form1->OutputDevice, 1);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), 1);
    EXPECT_TRUE(GenFun->IsGenerating());
    EXPECT_EQ(GenFun->OutputDevice, 1);
    GenFun->SwitchOff();
}

// ------------------------------------------------- a running capability test --

TEST_F(DeviceDetection, ARateScanHoldsBackOnDeviceChangesAndClosingUntilItEnds)
{
    ASSERT_NE(GenFun, nullptr);
    NamedDevices devices;
    UseDevices(devices, 3, 3);
    Form1->FillDeviceLists();
    Setting->ShowOutputDevices();
    Setting->ComboBox4->SetItemIndex(1);
    Setting->ComboBox10->SetItemIndex(1);
    Form1->InputDevice = 1;
    Form1->OutputDevice = 1;
    int queries = 0;
    bool checked = false;
    devices.onScan = [&](DWORD) {
        if (++queries != 3)
            return;
        checked = true;
        EXPECT_TRUE(Form1->RateScanRunning);
        // "On": nothing starts, the button stays up.
        Press();
        EXPECT_FALSE(Form1->Capturing);
        EXPECT_FALSE(Form1->OnButton->Down());
        // A device change: the lists show the device in use again.
        Setting->ComboBox4->SetItemIndex(2);
        Setting->ComboBox4Change(Setting->ComboBox4);
        EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 1);
        EXPECT_EQ(Form1->InputDevice, 1);
        Form1->Input->SetItemIndex(2);
        Setting->ComboBox4Change(Setting->Input);
        EXPECT_EQ(Form1->Input->ItemIndex(), 1);
        EXPECT_EQ(Form1->InputDevice, 1);
        Setting->ComboBox10->SetItemIndex(2);
        Setting->ComboBox10Change(Setting->ComboBox10);
        EXPECT_EQ(Setting->ComboBox10->ItemIndex(), 1);
        EXPECT_EQ(Form1->OutputDevice, 1);
        GenFun->OutputDeviceList->SetItemIndex(2);
        GenFun->OutputDeviceList->OnChange(GenFun->OutputDeviceList);
        EXPECT_EQ(GenFun->OutputDeviceList->ItemIndex(), 1);
        EXPECT_EQ(Form1->OutputDevice, 1);
        // A second detection does not start inside the first.
        Setting->Button21Click(Setting->Button21);
        // Closing stops the scan and waits for the test to end.
        TCloseAction action = caHide;
        Form1->FormClose(Form1, action);
        EXPECT_EQ(action, caNone);
        EXPECT_TRUE(Form1->StopRateScan);
    };
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueButton(IDNO);  // "Close Korvelle?" once the scan is over
    TPresentation* splash = new TPresentation(Form1);
    ASSERT_EQ(Form1->TestSoundDevices(1, Setting->Memo1, Setting->ComboBox1, true, Setting->Label21, splash,
                                      Setting->Label45, false),
              0);
    delete splash;
    EXPECT_TRUE(checked);
    // The stop came with the third query, accepted: 48000 + 2 * 5000.
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()).back(), "58000");
    EXPECT_FALSE(Form1->RateScanRunning);
    EXPECT_TRUE(Boxes().empty());
    // The close asked for runs now.
    Pump();
    EXPECT_EQ(Boxes(), Lines{"Close Korvelle?"});
    ASSERT_NE(Form1, nullptr);

    // Afterwards every command acts again.
    Press();
    EXPECT_TRUE(Form1->Capturing);
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

TEST_F(DeviceDetection, AFailingQueryDuringTheScanReleasesEverythingItHeld)
{
    NamedDevices devices;
    UseDevices(devices, 2, 2);
    int queries = 0;
    devices.onScan = [&](DWORD) {
        if (++queries == 2) {
            Form1->TimerBoard->OnTimer(Form1->TimerBoard);  // the prompt is up
            ASSERT_NE(ContinueForm, nullptr);
        }
        if (queries == 4)
            throw std::runtime_error("device gone");
    };
    TPresentation* splash = new TPresentation(Form1);
    EXPECT_THROW(Form1->TestSoundDevices(1, Setting->Memo1, Setting->ComboBox1, true, Setting->Label21, splash,
                                         Setting->Label45, false),
                 std::runtime_error);
    delete splash;
    EXPECT_FALSE(Form1->RateScanRunning);
    EXPECT_FALSE(Form1->TimerBoard->Enabled());
    EXPECT_EQ(ContinueForm, nullptr);
    Press();
    EXPECT_TRUE(Form1->Capturing);
    Press();
}

}  // namespace
