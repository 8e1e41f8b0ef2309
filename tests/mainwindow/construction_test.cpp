// Starts the program object in-process (offscreen) with the start-up
// configuration file redirected into a temporary folder, and checks what the
// main window's constructor builds, in the order later steps rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "forms/LayoutChecks.h"
#include "impedance/RLCmeter1.h"
#include "instruments/WinPhase.h"
#include "mainwindow/DAprecompute.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "viewers/TimeCapture.h"
#include "win/MMSystem.h"

namespace fs = std::filesystem;

namespace {

const char* const InvalidInputText =
    "Saved setting contains an invalid input device; the default device will be set (first of the list). You can "
    "change it at any moment in [Setting]/[In out device] window.";
const char* const InvalidOutputText =
    "Saved setting contains an invalid output device; the default device will be set (first of the list). You can "
    "change it at any moment in [Setting]/[In out device] window.";

class MainWindowConstruction : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-main-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        iniPath_ = (folder_ / "korvelle.INI").string();
        SetDefaultConfigurationPath(iniPath_);
    }

    void TearDown() override
    {
        delete Form1;  // its pointer goes back to null with the window
        SetDefaultConfigurationPath("");
        fs::remove_all(folder_);
    }

    void WriteIni(const std::string& text) { std::ofstream(iniPath_) << text; }

    // The background device listing ends first, so that its end never
    // falls inside a test.
    void Start()
    {
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        Application->CreateForm(Form1);
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& r : ScriptedDialogs().Records())
            texts.push_back(r.text);
        return texts;
    }

    static std::vector<String> ItemsOf(TComboBox* list) { return list->Items()->Items(); }

    fs::path folder_;
    std::string iniPath_;
};

TEST_F(MainWindowConstruction, WithoutConfigurationBuildsEverythingHiddenAndShowsNoBox)
{
    Start();
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(Boxes().empty());

    // Every window the constructor makes exists, hidden, owned by the main window.
    const std::vector<std::pair<const char*, TForm*>> windows = {
        {"WSpectrum", WSpectrum}, {"WScope", WScope}, {"Setting", Setting},
        {"Impedance1", Impedance1}, {"BodeD1", BodeD1}, {"WPhase", WPhase}};
    for (const auto& [name, form] : windows) {
        ASSERT_NE(form, nullptr) << name;
        EXPECT_FALSE(form->Visible()) << name;
        EXPECT_EQ(form->Owner(), Form1) << name;
    }
    EXPECT_FALSE(Form1->Visible());

    // The shared pieces exist; nothing captures yet.
    EXPECT_NE(LockBor, nullptr);
    ASSERT_NE(PreTaskA, nullptr);
    ASSERT_NE(PreTaskB, nullptr);
    EXPECT_TRUE(PreTaskA->Suspended());
    EXPECT_TRUE(PreTaskB->Suspended());
    ASSERT_NE(PhaseData, nullptr);
    EXPECT_TRUE(PhaseData->Hidden);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_FALSE(Form1->StartingUp);
    EXPECT_EQ(Form1->ConfigFileNameText(), iniPath_);
    EXPECT_EQ(Form1->OsFamily, 2);

    // Compensation records: four points at 10, 100, 1000 and 10000 Hz.
    for (const TCompensation* c : {&Form1->CompensationA, &Form1->CompensationB}) {
        ASSERT_NE(c->Frequencies, nullptr);
        EXPECT_EQ(c->PointCount, 4);
        EXPECT_EQ(c->Frequencies[1], 10.0L);
        EXPECT_EQ(c->Frequencies[4], 10000.0L);
        EXPECT_EQ(c->Levels[2], 0.0L);
    }

    // Early-read defaults: 40960 Hz, points item 6 ("4096").
    EXPECT_EQ(Form1->SamplingRate, 40960);
    EXPECT_EQ(Setting->ComboBox1->Text(), "40960");
    EXPECT_EQ(Form1->BufferPoints, 4096);
    EXPECT_EQ(Form1->FftSize, 4096);
    EXPECT_EQ(Form1->SpectrumPoints, 4096);
    EXPECT_EQ(Form1->XAxisPoints, 4096);
    EXPECT_EQ(Form1->SpectrumHighHz, 20480.0);
    EXPECT_EQ(Form1->ChannelMode, 0);
    EXPECT_EQ(Form1->ChannelColourA, DisplayColors[dcLeft]);
    EXPECT_EQ(Form1->ChannelColourB, DisplayColors[dcRight]);

    // Texts and states the constructor sets on its controls.
    EXPECT_EQ(Form1->Label67->Caption(), "Delta Th \u2030");
    EXPECT_EQ(Form1->Label13->Caption(), "Delta Th \u2030");
    EXPECT_FALSE(Form1->Label4->Visible());
    EXPECT_EQ(Form1->PixY->ItemIndex(), 0);
    EXPECT_EQ(Form1->PageControl1->ActivePage(), Form1->TabSheet1);
    EXPECT_EQ(Form1->ScopeBox, Form1->Panel1);
    EXPECT_EQ(Form1->SpectrumBox, Form1->Panel3);
    EXPECT_EQ(Form1->ProgressBar3->Max(), 100);
    EXPECT_EQ(Setting->TrackBar6->Min(), Form1->TIMEDL->Min());
    EXPECT_EQ(Setting->TrackBar11->Max(), Form1->TIMEDR->Max());
    EXPECT_EQ(Form1->TrackBar5->Min(), -Form1->ScopeHeight);
    EXPECT_EQ(Setting->TrackBar9->Max(), Form1->ScopeHeight);
    EXPECT_EQ(Form1->TrackBar10->Max(), Form1->ScopeHeight);
    EXPECT_EQ(Form1->ScopeHeight, Form1->Panel1->Height());
    // The layout's "32768" is replaced by the full read's default, the
    // full-scale range.
    EXPECT_EQ(Form1->ZeroDbReference, FullScaleRange);
    EXPECT_EQ(Form1->PercentPerUnit, 100.0L / 65536.0L);
}

TEST_F(MainWindowConstruction, DeviceListsStartWithTheDefaultsThenTheLoopback)
{
    Start();
    const int inputs = static_cast<int>(waveInGetNumDevs());
    const int outputs = static_cast<int>(waveOutGetNumDevs());
    ASSERT_GE(inputs, 1);  // the virtual loopback is always there
    ASSERT_GE(outputs, 1);

    const auto in = ItemsOf(Setting->ComboBox4);
    ASSERT_EQ(int(in.size()), inputs + 1);
    EXPECT_EQ(in[0], "Default Windows input device");
    EXPECT_EQ(in[1], "Korvelle Loopback");
    const auto out = ItemsOf(Setting->ComboBox10);
    ASSERT_EQ(int(out.size()), outputs + 1);
    EXPECT_EQ(out[0], "Default Windows output device");
    EXPECT_EQ(out[1], "Korvelle Loopback");

    // The input-source lists of every window hold the input devices.
    for (TComboBox* list : {Form1->Input, WScope->Input, WSpectrum->Input, Setting->Input})
        EXPECT_EQ(ItemsOf(list), in) << list->Name();
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 0);
    EXPECT_EQ(Form1->Input->ItemIndex(), 0);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), 0);
    EXPECT_TRUE(Setting->NE->Enabled());
}

TEST_F(MainWindowConstruction, EngineAndRecorderFollowTheEarlyRead)
{
    // Item 12 of the points list is "11025"; the engines transform 16384 points.
    WriteIni("[Device]\nPoints=12\nSampling=22050\nDevice=1\nDeviceOUT=1\n[Feature]\nChannel=3\n"
             "[System]\nColor left Chan=255\n");
    Start();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form1->SamplingRate, 22050);
    EXPECT_EQ(Setting->ComboBox1->Text(), "22050");
    EXPECT_EQ(Form1->BufferPoints, 11025);
    EXPECT_EQ(Form1->FftSize, 16384);
    EXPECT_EQ(Form1->ChannelMode, 3);
    EXPECT_EQ(DisplayColors[dcLeft], TColor(255));
    EXPECT_EQ(Form1->ChannelColourA, TColor(255));
    EXPECT_EQ(Form1->InputDevice, 1);
    EXPECT_EQ(Form1->OutputDevice, 1);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 1);
    EXPECT_EQ(WScope->Input->ItemIndex(), 1);

    ASSERT_NE(Form1->EngineA, nullptr);
    ASSERT_NE(Form1->EngineB, nullptr);
    for (const Fft* e : {Form1->EngineA, Form1->EngineB}) {
        EXPECT_EQ(e->FftSize, 16384);
        EXPECT_EQ(e->FrameLength, 11025);
        EXPECT_EQ(e->SampleRate, 22050);
        EXPECT_EQ(e->CrossMode, 0);
    }
    EXPECT_EQ(Form1->EngineA->Partner, Form1->EngineB);
    EXPECT_EQ(Form1->EngineB->Partner, Form1->EngineA);

    // The layout's format: stereo, 16 bits, on the chosen input device.
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->PointsPerBuffer, 11025);
    EXPECT_EQ(Form1->InputRecorder->SampleRate, 22050);
    EXPECT_EQ(Form1->InputRecorder->Channels, Setting->MonoStereo->ItemIndex() == 1 ? 2 : 1);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, 1);
}

TEST_F(MainWindowConstruction, SamplingTextThatIsNotANumberGives44100)
{
    struct Case {
        const char* ini;
        int rate;
        const char* shown;
    };
    const Case cases[] = {
        {"[Device]\nSampling=abc\n", 44100, "44100"},
        {"[Device]\nSampling=44100.5\n", 44100, "44100"},
        {"[Device]\nPoints=6\n", 40960, "40960"},  // key missing
        {"[Device]\nSampling=48000\n", 48000, "48000"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        Start();
        EXPECT_EQ(Form1->SamplingRate, c.rate) << c.ini;
        EXPECT_EQ(Setting->ComboBox1->Text(), c.shown) << c.ini;
        EXPECT_EQ(Form1->EngineA->SampleRate, c.rate) << c.ini;
        delete Form1;
        EXPECT_EQ(Setting, nullptr);
    }
}

TEST_F(MainWindowConstruction, InvalidSavedDevicesWarnAndFallBackToTheDefault)
{
    // The counts below are the program's own only once the background
    // listing has ended: before, the wave functions go on with the devices
    // known after a few seconds, which on a loaded machine may be the
    // loopback alone, and the program, started later, sees them all.
    ASSERT_TRUE(waveListDevices(120000, nullptr));
    const int inputs = static_cast<int>(waveInGetNumDevs());
    const int outputs = static_cast<int>(waveOutGetNumDevs());
    // The last device is still valid; one past it is not.
    WriteIni("[Device]\nDevice=" + std::to_string(inputs) + "\nDeviceOUT=" + std::to_string(outputs + 1) + "\n");
    ScriptedDialogs().QueueButton(IDOK);
    Start();
    EXPECT_EQ(Form1->InputDevice, inputs);
    EXPECT_EQ(Form1->OutputDevice, 0);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{InvalidOutputText});
    delete Form1;

    ScriptedDialogs().Clear();
    WriteIni("[Device]\nDevice=" + std::to_string(inputs + 1) + "\nDeviceOUT=-1\n");
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    Start();
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, InvalidInputText);
    EXPECT_EQ(records[1].text, InvalidOutputText);
    for (const auto& r : records) {
        EXPECT_EQ(r.caption, "Korvelle");
        EXPECT_EQ(r.type, MB_ICONWARNING | MB_SYSTEMMODAL);
        EXPECT_EQ(r.owner, Form1->Handle());
    }
    EXPECT_EQ(Form1->InputDevice, 0);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 0);
    EXPECT_EQ(Form1->Input->ItemIndex(), 0);
    EXPECT_EQ(WSpectrum->Input->ItemIndex(), 0);
    EXPECT_EQ(Form1->EngineA->SampleRate, 40960);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, 0);
}

// The colours of the file are on the panels and in the renderer as soon as
// the program has started, before any colour button or capture.
TEST_F(MainWindowConstruction, LoadedDisplayColoursAreAppliedAtStart)
{
    // "Color difference Channel" is missing: the full read's default wins
    // over the early read's.
    WriteIni("[System]\nColor Main Panel=0x123456\nColor Background=0x010203\nColor left + Right Channel=0x0A0B0C\n"
             "Color cross Channel=0x203040\n");
    Start();
    EXPECT_EQ(Form1->Color(), TColor(0x123456));
    EXPECT_EQ(Form1->GroupBox1->Color(), TColor(0x123456));
    for (TControl* c : std::initializer_list<TControl*>{Form1->Panel1, Form1->Panel3, WScope->Panel1, WSpectrum->Panel2})
        EXPECT_EQ(c->Color(), TColor(0x010203)) << c->Name();
    EXPECT_EQ(Setting->ColorSwatch(dcMainPanel)->Color(), TColor(0x123456));
    ASSERT_NE(Form1->Renderer, nullptr);
    EXPECT_EQ(Form1->Renderer->colourSum, TColor(0x0A0B0C));
    EXPECT_EQ(Form1->Renderer->colourCross, TColor(0x203040));
    EXPECT_EQ(Form1->Renderer->colourDifference, TColor(0xFF00FF));
    EXPECT_EQ(Form1->Renderer->colourA, DisplayColors[dcLeft]);
}

TEST_F(MainWindowConstruction, SystemVersionIsTheModernFamilyWithTheKernelMajor)
{
    Start();
    Form1->OsFamily = -1;
    const String text = Form1->GetWindowsVersion();
    EXPECT_EQ(Form1->OsFamily, 2);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(Linux \[[0-9]+\])"))) << text;
}

TEST_F(MainWindowConstruction, ClosingFreesEveryWindowAndResetsThePointers)
{
    Start();
    delete Form1;
    EXPECT_EQ(Form1, nullptr);
    for (TForm* form : std::initializer_list<TForm*>{Setting, WScope, WSpectrum, Impedance1, BodeD1, WPhase})
        EXPECT_EQ(form, nullptr);
    EXPECT_EQ(LockBor, nullptr);
    EXPECT_EQ(PreTaskA, nullptr);
    EXPECT_EQ(PhaseData, nullptr);
}

// The real main window, shown offscreen: no two named controls overlap and
// every one lies inside its parent, on every option page.
TEST_F(MainWindowConstruction, ShownMainWindowHasNoOverlappingControls)
{
    Start();
    Form1->Show();
    Application->ProcessMessages();
    for (TTabSheet* page : {Form1->TabSheet1, Form1->TabSheet2, Form1->THD_}) {
        Form1->PageControl1->SetActivePage(page);
        Application->ProcessMessages();
        const auto overlaps = layout_checks::Overlaps(Form1);
        EXPECT_TRUE(overlaps.empty()) << page->Name() << ": " << ::testing::PrintToString(overlaps);
        // At the standard width of 790 the tool bar is narrower than its
        // row of controls: the last ones are cut off at its right edge, as
        // designed (the floating layout is wide enough for all of them).
        auto outside = layout_checks::OutsideParent(Form1);
        std::erase_if(outside, [](const std::string& s) { return s.rfind("ToolBar1.", 0) == 0; });
        EXPECT_TRUE(outside.empty()) << page->Name() << ": " << ::testing::PrintToString(outside);
    }
    Form1->Hide();
}

}  // namespace
