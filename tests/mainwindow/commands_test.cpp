// The main window's commands: settings pages, presets, instrument boxes,
// the space bar, the readout decimals and the help viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "CaptureFixture.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "instruments/Freq.h"
#include "mainwindow/About.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/Info.h"
#include "mainwindow/WinScope.h"
#include "vcl/VirtualKeys.h"

namespace {

// Runs the main window's commands, by clicking a control or by calling its handler, and checks the
// result in the window the command acts on. Commands uses the capture fixture as it is, while
// HelpViewer adds a working folder for topic files and InfoWindow supplies the form that the info
// command fills. Several tests change state that outlives them, such as the quantization levels,
// the current directory or global form pointers, and put it back at the end. A new test that
// touches such state has to do the same.
class Commands : public CaptureFixture {};

TEST_F(Commands, PresetsWriteTheRangeEdits)
{
    // Preset 2 goes first so that preset 1 has other values to replace in both edits.
    Form1->Preset2Click(Form1->Preset2);
    EXPECT_EQ(Form1->Edit14->Text(), "5000");
    EXPECT_EQ(Form1->Edit13->Text(), "15000");
    Form1->Preset1Click(Form1->Preset1);
    EXPECT_EQ(Form1->Edit14->Text(), "20");
    EXPECT_EQ(Form1->Edit13->Text(), "20000");
}

TEST_F(Commands, FiltersKeepsItsPageAndSettingsReturnsToMain)
{
    Form1->Filter->Click();
    EXPECT_TRUE(Setting->Visible());
    EXPECT_EQ(Setting->PageControl1->ActivePage(), Setting->TabSheet5);
    // Moves off the page the filter command opened, so that Button21 has to select TabSheet1
    // itself from an unrelated page.
    Setting->PageControl1->SetActivePage(Setting->TabSheet8);
    Form1->Button21->Click();
    EXPECT_EQ(Setting->PageControl1->ActivePage(), Setting->TabSheet1);
}

TEST_F(Commands, ToolbarButtonsInvertTheirBoxes)
{
    Form1->Button13Click(nullptr);  // "Scope" and "Spectrum" work in floating mode
    Form1->Button23->Click();
    EXPECT_TRUE(Setting->CheckBox10->Checked());
    EXPECT_TRUE(WScope->Visible());
    Form1->Button23->Click();
    EXPECT_FALSE(Setting->CheckBox10->Checked());
    Form1->Button24->Click();
    EXPECT_TRUE(Setting->CheckBox11->Checked());
    // The starting state is read, not assumed, and the check asks just for a change.
    const bool phase = Setting->CheckBox14->Checked();
    Form1->Button22->Click();
    EXPECT_NE(Setting->CheckBox14->Checked(), phase);
}

TEST_F(Commands, FrequencyMeterBoxShowsThenHidesAndItsTwinFollows)
{
    // The counter window comes with the configuration applier once the
    // instruments are built; the test makes its stand-in.
    if (!PeakFreq) {
        PeakFreq = NewForm<TPeakFreq>(Form1);
        PeakFreq->BindPointer(&PeakFreq);
    }
    const bool before = Form1->CheckBox4->Checked();
    Form1->Button25->Click();
    // Only the inversion is checked here, as the box may start in either state. The explicit true
    // and false below then cover both directions, whatever the click left.
    EXPECT_NE(Form1->CheckBox4->Checked(), before);
    Form1->CheckBox4->SetChecked(true);
    EXPECT_TRUE(PeakFreq->Visible());
    EXPECT_TRUE(Setting->CheckBox8->Checked());
    EXPECT_TRUE(Form1->FreqMeterShown);
    Form1->CheckBox4->SetChecked(false);
    EXPECT_FALSE(PeakFreq->Visible());
    EXPECT_FALSE(Setting->CheckBox8->Checked());
    EXPECT_FALSE(Form1->FreqMeterShown);
}

TEST_F(Commands, SpaceBarTogglesTheGeneratorAndNoOtherKeyDoes)
{
    int calls = 0;
    bool running = false;
    // Both hooks capture locals of this test by reference. Form1 outlives the test body, so they
    // are cleared at the end, before those locals go away.
    Form1->GeneratorOnOff = [&](TObject*) {
        ++calls;
        running = !running;
    };
    Form1->GeneratorRunning = [&] { return running; };
    WORD key = 'A';
    Form1->FormKeyDown(Form1, key, TShiftState());
    EXPECT_EQ(calls, 0);
    key = VK_SPACE;
    Form1->FormKeyDown(Form1, key, TShiftState());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Form1->ButtonGenOn->Hint(), "Direct ON/OFF for wave generator (running...)");
    // The second press flips running from true back to false, and the hint loses its
    // "(running...)" again. The variable key is not set anew, so it must still hold the space
    // after the first press.
    Form1->FormKeyDown(Form1, key, TShiftState());
    EXPECT_EQ(Form1->ButtonGenOn->Hint(), "Direct ON/OFF for wave generator");
    Form1->GeneratorOnOff = nullptr;
    Form1->GeneratorRunning = nullptr;
}

TEST_F(Commands, ValueDecimalsFollowTheVoltUnitAndTheBitDepth)
{
    // A global shared with other tests. The checks up to the restore are EXPECTs, which don't
    // leave the function, so the old value comes back even when one fails.
    const extended savedLevels = QuantizationLevels;
    // The expected decimals equal the whole part of the base-10 logarithm of the levels: 65536
    // gives 4.8, hence 4, and 256 gives 2.4, hence 2.
    const struct {
        extended levels;
        int percent;
    } depths[] = {{65536.0L, 4}, {256.0L, 2}, {16777216.0L, 7}};
    for (const auto& d : depths) {
        QuantizationLevels = d.levels;
        Form1->VoltsPerUnit = 1;
        Form1->ValueDecimals(false, 1);
        EXPECT_EQ(Form1->PercentDecimals, d.percent) << double(d.levels);
    }
    const extended nan = std::numeric_limits<extended>::quiet_NaN();
    // What counts is voltsPerUnit times unit: 0.0005 with unit 1000 is 0.5 and gets the same 2
    // decimals as 0.5 with unit 1. Zero and NaN have no usable magnitude and must give 0, while
    // -0.5 is treated like 0.5.
    const struct {
        extended voltsPerUnit;
        extended unit;
        int decimals;
    } volts[] = {{0.5L, 1, 2}, {0.5L, 1000, 0}, {0.05L, 1, 3}, {0.0005L, 1000, 2}, {1, 1, 0},
                 {8.99L, 1, 0}, {12, 1, 0},    {0, 1, 0},     {nan, 1, 0},        {-0.5L, 1, 2}};
    for (const auto& v : volts) {
        Form1->VoltsPerUnit = v.voltsPerUnit;
        // With the check off, the unit passed in comes back unchanged.
        EXPECT_EQ(Form1->ValueDecimals(false, v.unit), v.unit);
        EXPECT_EQ(Form1->VoltDecimals, v.decimals) << double(v.voltsPerUnit) << " unit " << double(v.unit);
    }
    // With the check, the unit follows the volt range.
    QuantizationLevels = 65536.0L;
    Form1->VoltsPerUnit = 1;
    Form1->VoltRange = 1;
    EXPECT_EQ(Form1->ValueDecimals(true), 1.0L);
    EXPECT_EQ(Form1->VoltDecimals, 0);
    EXPECT_EQ(Form1->PercentDecimals, 4);
    // A range of 0.5 selects the unit 1000, so 0.5 volts per unit reads as 500 and needs no
    // decimals.
    Form1->VoltRange = 0.5L;
    Form1->VoltsPerUnit = 0.5L;
    EXPECT_EQ(Form1->ValueDecimals(true), 1000.0L);
    EXPECT_EQ(Form1->VoltDecimals, 0);
    QuantizationLevels = savedLevels;
}

// The help viewer, run in a folder that holds the topics the test writes.
class HelpViewer : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        previous_ = std::filesystem::current_path();
        // The base SetUp has to run first because folder_ is used from here on. The viewer looks
        // for its topics under the relative path Help, hence the change of directory.
        std::filesystem::create_directories(folder_ / "Help");
        std::filesystem::current_path(folder_);
    }
    void TearDown() override
    {
        // The current directory belongs to the whole process, so it is restored before the base
        // teardown and before any other test resolves a relative path.
        std::filesystem::current_path(previous_);
        CaptureFixture::TearDown();
    }
    // The stream is a temporary, closed at the end of the statement, so the topic is completely on
    // disk before a viewer opens it.
    void WriteTopic(const char* name, const char* rtf) { std::ofstream(folder_ / "Help" / name) << rtf; }
    std::filesystem::path previous_;
};

TEST_F(HelpViewer, MissingTopicShowsOneLineWithTheName)
{
    Form1->Button26Click(Form1->Button26);
    ASSERT_NE(QuickHelp, nullptr);
    EXPECT_TRUE(QuickHelp->Visible());
    EXPECT_EQ(QuickHelp->Help->PlainText(),
              "No help found. Check your help directory for file:Help\\MainWindow.rtf");
    // The message belongs in the viewer's own text, so no dialog box may have been recorded.
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

TEST_F(HelpViewer, TwoTopicsFromTwoWindowsShareOneViewer)
{
    WriteTopic("MainWindow.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\b Main window\\b0\\par Text\\par}");
    WriteTopic("WinScope.rtf", "{\\rtf1\\ansi\\pard Scope \\'e9\\par}");
    Form1->Help1Click(nullptr);
    // Kept to compare identity: the request from the scope window must reuse this form and replace
    // its text. After "Ok" the pointer is no longer used, and the test goes through QuickHelp.
    TQuickHelp* viewer = QuickHelp;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Help->PlainText(), "Main window\nText");
    ASSERT_FALSE(viewer->Help->Document().paragraphs.empty());
    EXPECT_TRUE(viewer->Help->Document().paragraphs[0].runs[0].bold);
    WScope->Help1Click(nullptr);
    EXPECT_EQ(QuickHelp, viewer);
    EXPECT_EQ(viewer->Help->PlainText(), "Scope \u00e9");
    // "Ok" closes it; the next request makes a new one.
    viewer->Ok->Click();
    EXPECT_EQ(QuickHelp, nullptr);
    Form1->Help1Click(nullptr);
    ASSERT_NE(QuickHelp, nullptr);
    EXPECT_EQ(QuickHelp->Help->PlainText(), "Main window\nText");
    QuickHelp->Sot->SetChecked(false);
    EXPECT_EQ(QuickHelp->FormStyle(), fsNormal);
}

}  // namespace

namespace {

// Supplies the info form through the global InfoForm, which the main window's command fills. The
// form has no owner, so the fixture deletes it, and it clears the global first so that nothing
// reaches a deleted form during the base teardown.
class InfoWindow : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        info_ = NewForm<TInfoForm>(nullptr);
        InfoForm = info_;
    }
    void TearDown() override
    {
        InfoForm = nullptr;
        delete info_;
        CaptureFixture::TearDown();
    }
    TInfoForm* info_ = nullptr;
};

TEST_F(InfoWindow, TitleAndTheFourteenRows)
{
    // The resolution rows rest on this size: 44100 / 4096 gives the expected 10.77.
    ASSERT_EQ(Form1->EngineA->FftSize, 4096);
    Form1->SamplingRate = 44100;
    Form1->BufferPoints = 4096;
    Form1->EngineA->WindowType = 1;
    Form1->DAchA->SetChecked(true);
    Form1->DAchB->SetChecked(false);
    Form1->CompensationA.Enabled = false;
    Setting->CalibrationFileName.clear();
    Form1->Button14Click(Form1->Button14);
    EXPECT_TRUE(InfoForm->Visible());
    // Taken from the program because the file name depends on the run. The caption, the list row
    // and the hint must all agree with it.
    const String ini = Form1->ConfigFileNameText();
    EXPECT_EQ(Form1->Caption(), "KL -- Korvelle 2011 --  [Points = 4096]  [Sampling = 44100Hz]  [Smoothing = "
                                "Hanning]  [Ini = " + ini + "]");
    // Each row shows its key in the "Option" column and its value in the
    // "Value" column; as a "key=value" line it reads as the layout key
    // followed by the value.
    TValueListEditor* list = InfoForm->List;
    EXPECT_EQ(list->TitleCaption(0), "Option");
    EXPECT_EQ(list->TitleCaption(1), "Value");
    ASSERT_EQ(list->RowCount(), 15);  // the title row and 14 entries
    const struct {
        int row;
        String key, value;
    } rows[] = {
        {1, "FFT points ", "4096"},
        {2, "Frequency sampling", "44100Hz"},
        {3, "Resolution", "10.77Hz"},  // 44100 / 4096 = 10.7666
        {4, "INI file", ini},
        {7, "Smooth window", "Hanning"},
        {8, "Calibration", "none"},
        {10, "D/A left", "On"},
        {11, "D/A right", "Off"},
        {14, "Compensation", "Disabled"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(list->Keys(r.row), r.key);
        EXPECT_EQ(list->Value(r.row), r.value);
        // Keys and Value count the title as row 0, whereas Strings starts at the first entry,
        // hence the minus one.
        EXPECT_EQ(list->Strings(r.row - 1), r.key + "=" + r.value);
    }
    EXPECT_EQ(list->Keys(13), "Operating system");
    // Searching backwards from position 0 can match just there, which makes this a prefix test.
    // What follows the bracket depends on the machine.
    EXPECT_EQ(list->Value(13).rfind("Linux [", 0), 0u);
    EXPECT_EQ(Setting->Label17->Caption(), "10.77 Hz");
    EXPECT_EQ(InfoForm->Hint(), ini);

    // A zero-padded block, an unknown window, no points, 32-bit samples.
    Form1->BufferPoints = 2048;
    Form1->EngineA->WindowType = 9;
    Setting->trentadue->SetChecked(true);
    Form1->UpdateInfo();
    EXPECT_EQ(Setting->Label17->Caption(), "10.77 Hz (zp)");
    EXPECT_EQ(list->Value(7), "Error");
    EXPECT_EQ(list->Keys(12), "Resolution");  // the second "Resolution" row: the sample format
    EXPECT_EQ(list->Value(12), "32 bit");
    Form1->BufferPoints = 0;
    Form1->ResetInfo();
    EXPECT_EQ(list->Value(3), "???");
    Form1->EngineA->WindowType = 1;
}

}  // namespace

namespace {

TEST_F(Commands, AboutToggleShowsAndHidesAndItsWidthButtonRestoresTheWidth)
{
    TAboutBox* about = NewForm<TAboutBox>(nullptr);
    AboutBox = about;
    Form1->about1Click(nullptr);
    EXPECT_TRUE(about->Visible());
    const int width = about->Width();
    about->Button1->Click();
    EXPECT_NE(about->Width(), width);
    // The caption follows the current width, so the check holds whether the form opened wide or
    // narrow: "<<" at 699, ">>" otherwise.
    EXPECT_EQ(about->Button1->Caption(), about->Width() == 699 ? "<<" : ">>");
    about->Button1->Click();
    EXPECT_EQ(about->Width(), width);
    // The form is still visible at this point, so the same toggle, reached from the other window,
    // has to hide it.
    Setting->Button19->Click();  // the settings window's "About"
    EXPECT_FALSE(about->Visible());
    AboutBox = nullptr;
    delete about;
}

}  // namespace
