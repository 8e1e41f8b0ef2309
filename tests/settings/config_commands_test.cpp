// The configuration applied as a whole, "Open Config", "Save As",
// "Default Conf.", and the input source with its recording level.
#include "ConfigFixture.h"
#include "support/EventWait.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "audio/VirtualLoopback.h"
#include "audio/VirtualMixer.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "instruments/Freq.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigRecords.h"
#include "win/Launch.h"
#include "win/MMSystem.h"

namespace {

using ConfigCommands = ConfigFixture;

// The capture volume of the loopback's selected recording source (the
// first, "Line In", unless a test selects another), read through the mixer
// functions as any mixer client would.
int LoopbackCaptureVolume(int write = -1)
{
    // A negative argument only reads. Otherwise the value is written first and then read back, so
    // the result is what the mixer holds and not an echo of the argument. The path is the usual
    // one: open the mixer, find the source line, find its volume control, then access the
    // control's value.
    HMIXER mixer = nullptr;
    // With this flag the second argument is the number of a wave input device, not of a mixer, and
    // the mixer belonging to that input is opened.
    EXPECT_EQ(mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_WAVEIN), MMSYSERR_NOERROR);
    const HMIXEROBJ obj = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERLINEW source{};
    // The mixer functions check the size field of each structure they are given, so it has to be
    // filled in before the call.
    source.cbStruct = sizeof source;
    // A source line is looked up by two zero-based indexes, here the first source of the second
    // destination. The call fills in the line's identifier, which the search for controls needs.
    source.dwDestination = 1;
    source.dwSource = 0;
    EXPECT_EQ(mixerGetLineInfoW(obj, &source, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    MIXERCONTROLW volume{};
    MIXERLINECONTROLSW lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = source.dwLineID;
    // The search by type returns a single control, so there is room for one, and its identifier is
    // what the value calls below work with.
    lc.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof volume;
    lc.pamxctrl = &volume;
    EXPECT_EQ(mixerGetLineControlsW(obj, &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE | MIXER_OBJECTF_HMIXER),
              MMSYSERR_NOERROR);
    MIXERCONTROLDETAILS_UNSIGNED value{write < 0 ? 0u : DWORD(write)};
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = volume.dwControlID;
    // One channel means one value for the whole line, so setting it applies the same volume to all
    // of its channels.
    d.cChannels = 1;
    d.cbDetails = sizeof value;
    d.paDetails = &value;
    if (write >= 0) {
        EXPECT_EQ(mixerSetControlDetails(obj, &d, MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER),
                  MMSYSERR_NOERROR);
    }
    EXPECT_EQ(mixerGetControlDetailsW(obj, &d, MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER),
              MMSYSERR_NOERROR);
    mixerClose(mixer);
    return int(value.dwValue);
}

// The settings list entry of the loopback.
int LoopbackEntry()
{
    // The entry is searched by name because its place depends on the devices listed. The tests
    // assert the index before they select it, since -1 would leave the list without a selection.
    for (int i = 0; i < Setting->ComboBox4->Items()->Count(); ++i)
        if (Setting->ComboBox4->Items()->Strings(i) == "Korvelle Loopback")
            return i;
    return -1;
}

// Uses the same filter as Messages, so entry i of both lists belongs to the same box.
std::vector<std::string> Captions()
{
    std::vector<std::string> captions;
    for (const auto& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox)
            captions.push_back(r.caption);
    return captions;
}

// The message boxes shown (file dialogs left out).
std::vector<std::string> Messages()
{
    // A file dialog leaves a record as well, so counting all records would count the dialog along
    // with the message it led to.
    std::vector<std::string> texts;
    for (const auto& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox)
            texts.push_back(r.text);
    return texts;
}

}  // namespace

// --- applying ------------------------------------------------------------------

TEST_F(ConfigCommands, ApplyingTwiceMakesOneGeneratorAndOneCounter)
{
    Start();
    // The pointers of the first run are kept, to tell an object that was reused from one that was
    // destroyed and made again.
    TGenFun* generator = GenFun;
    TPeakFreq* counter = PeakFreq;
    ASSERT_NE(generator, nullptr);
    ASSERT_NE(counter, nullptr);
    Form1->ApplyLoadedSettings();
    EXPECT_EQ(GenFun, generator);
    EXPECT_EQ(PeakFreq, counter);
    // Equal pointers alone would not reveal an extra window that no global refers to, so the
    // form's components are counted too.
    int counters = 0, generators = 0;
    for (int i = 0; i < Form1->ComponentCount(); ++i) {
        counters += dynamic_cast<TPeakFreq*>(Form1->Components(i)) != nullptr;
        generators += dynamic_cast<TGenFun*>(Form1->Components(i)) != nullptr;
    }
    EXPECT_EQ(counters, 1);
    EXPECT_EQ(generators, 1);
    // Not ticked: the counter exists but is hidden.
    EXPECT_FALSE(PeakFreq->Visible());
}

TEST_F(ConfigCommands, AMissingCompensationFileIsForgottenAndTheHintFollowsChannelA)
{
    WriteIni("[LCompensation]\nFileName=" + Path("gone.cmp") + "\nEnabled=1\n[RCompensation]\nFileName=" +
             Path("gone-too.cmp") + "\n");
    Start();
    // Both names are cleared while Enabled=1 of channel A stays, so the hints still say ENABLED.
    EXPECT_EQ(Form1->CompensationA.FileName, "");
    EXPECT_EQ(Form1->CompensationB.FileName, "");
    EXPECT_EQ(Form1->SpeedButton1->Hint(), "Spectrum / mic compensation (ENABLED)");
    EXPECT_EQ(Setting->SpeedButton1->Hint(), "Spectrum / mic compensation (ENABLED)");
    SaveTo();
    // The default "x" tells the two outcomes apart: an empty result means the key was saved empty,
    // "x" would mean it was not in the file.
    EXPECT_EQ(TIniFile(iniPath_).ReadString("LCompensation", "FileName", "x"), "");
}

TEST_F(ConfigCommands, ACompensationCurvesPointCountIsWhatItsFileHolds)
{
    // The stored count disagrees with the file both ways: more points than
    // the file (stale points would take part) and fewer (points left out).
    std::ofstream(Path("three.cmp")) << "100 1\n1000 2\n10000 3\n";
    std::ofstream(Path("five.cmp")) << "10 -1\n20 -2\n30 -3\n40 -4\n50 -5\n";
    WriteIni("[LCompensation]\nFileName=" + Path("three.cmp") + "\nN-point=40\n[RCompensation]\nFileName=" +
             Path("five.cmp") + "\nN-point=2\n");
    Start();
    // The count includes the unused entry 0, so three points give 4 and five give 6, whatever
    // N-point said (40 and 2).
    EXPECT_EQ(Form1->CompensationA.PointCount, 4);
    EXPECT_EQ(Form1->CompensationB.PointCount, 6);
    EXPECT_EQ(double(Form1->CompensationA.Levels[3]), 3);
    EXPECT_EQ(double(Form1->CompensationB.Frequencies[5]), 50);
    EXPECT_EQ(double(Form1->CompensationB.Levels[5]), -5);
}

TEST_F(ConfigCommands, ARememberedCalibrationComesBackAppliedAtTheNextStart)
{
    // The calibration is a separate file, and the configuration holds just its path and the tick.
    // Coming back applied therefore takes both files and an input mixer that is ready.
    std::ofstream(Path("line.cal")) << "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=1\nLval=20000\nRval=20000\n";
    // On the loopback, whose recording mixer the set-up finds.
    WriteIni("[Device]\nDeviceName=Korvelle Loopback\n[Calibrate]\nNameCal=" + Path("line.cal") + "\nCal=1\n");
    Start();
    // The input mixer is set up once the devices are listed, which a sound
    // server makes take a moment.
    for (int i = 0; i < 12 && !Setting->CalibrationReady; ++i)
        WaitFor([] { return !Form1->DevicesPending && Setting->CalibrationReady; });
    // The loop above gives up after twelve waits without failing, so it is these checks that
    // report a calibration that did not become ready.
    EXPECT_EQ(Setting->CalibrationFileName, Path("line.cal"));
    EXPECT_TRUE(Setting->CalibrationReady);
    EXPECT_TRUE(Setting->Cal->Enabled());
    EXPECT_TRUE(Setting->Cal->Checked());
    EXPECT_TRUE(Form1->CalibrationApplied);
}

TEST_F(ConfigCommands, TwentyFourBitsAfterSixteenGiveTheTwentyFourBitFullScale)
{
    Start();
    EXPECT_EQ(QuantizationLevels, 65536.0L);
    const std::string other = Path("bits24.INI");
    // The sampling rate is there because a file without it is refused as no configuration, and the
    // sample format would then stay at 16 bits.
    std::ofstream(other) << "[Device]\nSampling=40960\n[Main]\n8BIT=0\n16BIT=0\n24BIT=1\n";
    EXPECT_TRUE(Form1->OpenConfiguration(other));
    EXPECT_EQ(QuantizationLevels, 16777216.0L);
    // With 24 bits there are 2^24 = 16777216 levels. The range between the lowest and the highest
    // is one less, and the largest signed sample is 2^23 - 1 = 8388607.
    EXPECT_EQ(FullScaleRange, 16777215.0L);
    EXPECT_EQ(MaxSampleValue, 8388607.0L);
    // The scale values are globals that outlive the form, so the 16-bit ones are put back for the
    // tests that follow.
    SetSampleFormatBits(16);
}

// The spectrum scale bar takes the range and stored position of the mode in
// force: dB, volts with a calibration, percent without.
TEST_F(ConfigCommands, TheScaleBarShowsTheModeInForce)
{
    // The limits are given as member pointers and read from the running form, so the table does
    // not repeat their numbers and stays right if they change.
    struct Case {
        const char* file;
        int TForm1::*min;
        int TForm1::*max;
        int position;
    };
    const std::vector<Case> cases = {
        {"[Feature]\nLog=1\n[Main]\nYzoomPL=60\n", &TForm1::DbZoomMin, &TForm1::DbZoomMax, 60},
        {"[Feature]\nLog=0\n[Calibrate]\nCal=1\n[Main]\nYzoomPLINVOLT=40\n", &TForm1::VoltZoomMin,
         &TForm1::VoltZoomMax, 40},
        {"[Feature]\nLog=0\n[Calibrate]\nCal=0\n[Main]\nYzoomPLOG=7\n", &TForm1::PercentZoomMin,
         &TForm1::PercentZoomMax, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteIni(c.file);
        Start();
        // The main window and the settings window each have a bar for this scale, and the two must
        // agree.
        for (TTrackBar* bar : {Form1->TrackBar2, Setting->TrackBar14}) {
            EXPECT_EQ(bar->Min(), Form1->*c.min);
            EXPECT_EQ(bar->Max(), Form1->*c.max);
            EXPECT_EQ(bar->Position(), c.position);
        }
        // The form is removed after each row, so that the next Start builds one from the next file
        // instead of keeping this row's mode.
        delete Form1;
    }
}

TEST_F(ConfigCommands, AutomaticRangeAt44100ReadsHalfTheRate)
{
    WriteIni("[Device]\nSampling=44100\n[Spectrum]\nFreqRange=1\n");
    Start();
    // The upper end is half the sampling rate, 44100 / 2 = 22050. As the program sets it in this
    // mode, the fields for typing a range are disabled in both windows.
    EXPECT_EQ(Setting->Label42->Caption(), "0..22050 Hz");
    EXPECT_EQ(Form1->SpectrumHighHz, 22050);
    EXPECT_FALSE(Form1->Edit13->Enabled());
    EXPECT_FALSE(Setting->Edit14->Enabled());
}

TEST_F(ConfigCommands, TheGeneratorLevelFollowsTheOutputLevelWhenCreated)
{
    WriteIni("[Feature]\nOutput level=50\n");
    Start();
    EXPECT_EQ(Form1->VolumeOut->Position(), 50);
    // A generator made by the applier takes the tool bar's level; with the
    // device volume unreadable no later step moves its bar again.
    delete GenFun;
    // Deleting the window must also clear the global pointer, since the applier makes a new
    // generator only when there is none.
    ASSERT_EQ(GenFun, nullptr);
    // A device number that does not exist makes the volume unreadable, which leaves the tool bar
    // as the one source for the new generator's level.
    Form1->OutputDevice = 1000;
    Form1->ApplyLoadedSettings();
    ASSERT_NE(GenFun, nullptr);
    // trunc(65535 - 50 x 655.35)
    EXPECT_EQ(GenFun->TrackBar7->Position(), 32767);
    // A second run leaves an existing generator's bar alone.
    GenFun->TrackBar7->SetPosition(1000);
    Form1->ApplyLoadedSettings();
    EXPECT_EQ(GenFun->TrackBar7->Position(), 1000);
}

TEST_F(ConfigCommands, AVolumeThatCannotBeReadDisablesItsControls)
{
    Start();
    EXPECT_TRUE(Form1->OutVolume->Enabled());
    Form1->OutputDevice = 1000;  // no such device
    Form1->ApplyLoadedSettings();
    EXPECT_FALSE(Form1->OutVolume->Enabled());
    EXPECT_FALSE(Impedance1->TrackBar1->Enabled());
    EXPECT_FALSE(Impedance1->Button3->Enabled());  // the meter's tone
    // The remembered volume becomes 0 instead of keeping a level that belonged to the device used
    // before.
    EXPECT_EQ(Form1->LastOutputVolume, 0);
    // Going back to a device that exists must enable the same controls again: the applier decides
    // both ways on every run, so disabling is not final.
    Form1->OutputDevice = 1;
    Form1->ApplyLoadedSettings();
    EXPECT_TRUE(Form1->OutVolume->Enabled());
    EXPECT_TRUE(Impedance1->TrackBar1->Enabled());
    EXPECT_TRUE(Impedance1->Button3->Enabled());
}

TEST_F(ConfigCommands, TheSourceListShowsTheInputDeviceAndTheSavedSourceStays)
{
    // The device number and the mixer source are separate keys with different values here, so a
    // mix-up of the two would show in the lists or in the saved file.
    WriteIni("[Device]\nDevice=1\n[Mixer]\nINBoard=6\n");
    Start();
    ASSERT_EQ(Setting->ComboBox4->Items()->Strings(1), "Korvelle Loopback");
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 1);
    EXPECT_EQ(Setting->Input->ItemIndex(), 1);
    EXPECT_EQ(Form1->Input->ItemIndex(), 1);
    SaveTo();
    // The lists show entry 1, the device, and yet the saved source is still 6: showing the device
    // must not write its index over this key.
    EXPECT_EQ(TIniFile(iniPath_).ReadInteger("Mixer", "INBoard", -1), 6);
}

// --- Open Config ---------------------------------------------------------------

TEST_F(ConfigCommands, OpenConfigRefusesFilesThatAreNoConfigurationAndChangesNothing)
{
    Start();
    // This tick stands for the settings in force. A file that was loaded by mistake would clear
    // it, because a key that is absent takes its default.
    Form1->CheckBox5->SetChecked(true);
    const String current = Form1->ConfigFileNameText();
    struct Case {
        std::string name;
        std::string content;  // no file is written for "(folder)" and "(none)"
        std::string expected;  // after the path
    };
    const std::string notConfig = " is not a Korvelle configuration file. Nothing was changed.";
    // 37 and 256 have no common factor, so i * 37 runs through all 256 byte values, and 512 bytes
    // hold each of them twice, NUL and line ends included.
    std::string binary(512, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 37);
    // The later rows come close to a configuration: one has a section that configurations also
    // use, one has [Device] without the sampling rate. Neither is enough to be accepted.
    const std::vector<Case> cases = {
        {"binary.ini", binary, notConfig},
        {"empty.ini", "", notConfig},
        {"level.cal", "[Calibration]\nLeft=1.5\nRight=2.5\nSource=Line In\n", notConfig},
        {"other.ini", "[Window]\nTop=3\n[Recent]\nFile1=x\n", notConfig},
        // A calibration holds one of the configuration's sections, not its rate.
        {"real.cal", "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=1\nLval=5000\n", notConfig},
        {"device only.ini", "[Device]\nInput=1\n", notConfig},
        {"folder.ini", "(folder)", ""},
        {"none.ini", "(none)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records pile up over the rows, so they are cleared for the count of one box to
        // concern this file alone.
        ScriptedDialogs().Clear();
        const std::string path = Path(c.name.c_str());
        if (c.content == "(folder)")
            std::filesystem::create_directory(path);
        else if (c.content != "(none)")
            std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_FALSE(Form1->OpenConfiguration(path));
        ASSERT_EQ(Boxes().size(), 1u);
        if (c.expected.empty())
            EXPECT_EQ(Boxes()[0].rfind("Cannot read " + path + ": ", 0), 0u) << Boxes()[0];
        else
            EXPECT_EQ(Boxes()[0], path + c.expected);
        // The closing sentence is 20 characters long and ends both kinds of message.
        EXPECT_EQ(Boxes()[0].substr(Boxes()[0].size() - 20), "Nothing was changed.");
        EXPECT_EQ(Captions()[0], "Korvelle");
        EXPECT_EQ(Form1->ConfigFileNameText(), current);
        EXPECT_TRUE(Form1->CheckBox5->Checked());
    }
}

TEST_F(ConfigCommands, OpenConfigOfOlderAndNewerFilesLoadsAndSaysWhatIsMissingOrKept)
{
    Start();
    // No [Generator] section: its keys take the reader's defaults.
    const std::string older = Path("older.ini");
    std::ofstream(older) << "[Device]\nSampling=40960\n[Feature]\nTriggerA=1\n[THD]\nStart=700\n";
    // A value other than the default of 1000, so that finding 1000 afterwards proves the default
    // was applied and not that the old value stayed.
    DatiGeneratore.FreqA = 1234;
    EXPECT_TRUE(Form1->OpenConfiguration(older));
    EXPECT_EQ(DatiGeneratore.FreqA, 1000);
    EXPECT_TRUE(Form1->CheckBox5->Checked());
    EXPECT_EQ(Setting->ThdStart, 700);
    EXPECT_EQ(Form1->ConfigFileNameText(), older);
    ASSERT_EQ(Boxes().size(), 1u);
    // The number depends on how many keys the configuration has, so adding or removing a setting
    // changes it.
    EXPECT_EQ(Boxes()[0], "266 settings were missing from " + older + " and took their default values.");

    // A newer file: a section and a key this version does not know load and
    // stay in the file through the next save.
    ScriptedDialogs().Clear();
    // A complete file is saved first, so no key is missing and the one message left is about the
    // two additions.
    SaveTo(Path("full.ini"));
    std::string text = ReadAll(Path("full.ini"));
    text += "[Future]\nFeature=on\n";
    // 6 is the length of "[THD]" with its line end, which puts the new key directly under the
    // section's heading.
    text.insert(text.find("[THD]\n") + 6, "Harmonics=9\n");
    const std::string newer = Path("newer.ini");
    std::ofstream(newer) << text;
    EXPECT_TRUE(Form1->OpenConfiguration(newer));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], newer + " holds 2 settings this version does not use; they are kept in the file.");
    // Without a path the save goes to the current file, which is now the opened one, so the
    // unknown settings have to survive being written over.
    SaveTo();
    TIniFile saved(newer);
    EXPECT_EQ(saved.ReadString("Future", "Feature", ""), "on");
    EXPECT_EQ(saved.ReadString("THD", "Harmonics", ""), "9");
}

TEST_F(ConfigCommands, OpenConfigThroughTheDialogStopsTheCaptureAndNamesTheFile)
{
    // With the manual clock the loopback does not run on by itself, so the capture is still going
    // when the file is opened. The loopback is shared by all tests, so its clock is started again
    // at the end.
    audio::VirtualLoopback::Instance().UseManualClock();
    Start();
    Form1->InputDevice = 1;  // the loopback
    ASSERT_TRUE(Form1->StartCapture(false));
    ASSERT_TRUE(Form1->Capturing);
    // A long path is kept whole.
    std::filesystem::path folder = folder_;
    // Three names of 100 characters bring the path above 300, while each name stays below the
    // usual limit of 255 for a single one.
    for (char c : {'a', 'b', 'c'})
        folder /= std::string(100, c);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "opened.ini").string();
    ASSERT_GT(path.size(), 300u);
    std::ofstream(path) << "[Device]\nSampling=44100\n[Feature]\nTriggerB=1\n";
    // The scripted dialogs answer from a queue, so the choice has to be queued before the click
    // that opens the dialog.
    ScriptedDialogs().QueueFile(path);
    Setting->Button4Click(Setting->Button4);
    // The flag and the thread are both checked, since a cleared flag with the thread still there
    // would mean that the capture had not fully ended.
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_EQ(Form1->ConfigFileNameText(), path);
    EXPECT_NE(Form1->Caption().find("Ini = " + path), String::npos);
    EXPECT_EQ(Form1->SamplingRate, 44100);
    EXPECT_TRUE(Form1->CheckBox6->Checked());
    audio::VirtualLoopback::Instance().RestartClock();
}

// A file with other points and rate opened after a capture ran: what the
// next start will use shows at once (transform size, resolution, buffer
// time), not the size of the capture that ran before. 44100 / 8192 = 5.38 Hz;
// 8192 / 44100 s = 185.7596 ms.
TEST_F(ConfigCommands, OpenConfigTakesTheFilesPointsAndRateAtOnce)
{
    audio::VirtualLoopback::Instance().UseManualClock();
    Start();
    Form1->InputDevice = 1;  // the loopback
    ASSERT_TRUE(Form1->StartCapture(false));
    // The capture runs with 4096 points, half of what the file asks for, so a size left over from
    // it cannot pass the checks below.
    ASSERT_EQ(Form1->EngineA->FftSize, 4096);
    const std::string path = Path("other.ini");
    std::ofstream(path) << "[Device]\nPoints=7\nSampling=44100\n";
    ScriptedDialogs().QueueButton(IDOK);  // the notice of the missing settings
    EXPECT_TRUE(Form1->OpenConfiguration(path));
    EXPECT_FALSE(Form1->Capturing);
    // The file's 7 is a choice from the list and not a size; it selects the entry 8192.
    EXPECT_EQ(Setting->ComboBox3->Text(), "8192");
    EXPECT_EQ(Form1->BufferPoints, 8192);
    EXPECT_EQ(Form1->FftSize, 8192);
    EXPECT_EQ(Form1->SamplingRate, 44100);
    EXPECT_NEAR(double(Form1->BufferTime), 185.7596, 1e-4);
    EXPECT_EQ(Setting->Label17->Caption(), "5.38 Hz");
    EXPECT_NE(Form1->Caption().find("[Points = 8192]  [Sampling = 44100Hz]"), String::npos) << Form1->Caption();
    audio::VirtualLoopback::Instance().RestartClock();
}

// A file this version saved with chosen devices (their names written beside
// their numbers) opens without a word: nothing in it is missing or unknown.
TEST_F(ConfigCommands, OpenConfigOfAFileThisVersionSavedWithChosenDevicesSaysNothing)
{
    Start();
    // The index must be above 0, which rules out -1 for a loopback that is not listed and also the
    // first entry, so that a device is really chosen.
    ASSERT_GT(LoopbackEntry(), 0);
    Setting->ComboBox4->SetItemIndex(LoopbackEntry());
    ASSERT_GT(Setting->ComboBox10->Items()->Count(), 1);
    Setting->ComboBox10->SetItemIndex(1);
    const std::string path = Path("devices.ini");
    SaveTo(path);
    // Confirms that the name was written. Without it, opening the file would say nothing about how
    // the names are treated.
    ASSERT_EQ(TIniFile(path).ReadString("Device", "DeviceName", ""), "Korvelle Loopback");
    ScriptedDialogs().Clear();
    EXPECT_TRUE(Form1->OpenConfiguration(path));
    // The text after the check is evaluated on failure only, so the first box is not read from an
    // empty list when the test passes.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// The generator window made at start takes the opened file's generator
// settings: its frequencies and sampling rate show the file's values.
TEST_F(ConfigCommands, OpenConfigGivesTheGeneratorWindowTheFilesSettings)
{
    Start();
    ASSERT_NE(GenFun, nullptr);
    ASSERT_EQ(GenFun->Edit1->Text(), "1000.00");
    const std::string path = Path("generator.ini");
    // Starting from a full save leaves three values different from those in force, so the changes
    // seen in the window come from them.
    SaveTo(path);
    {
        // The block ends the life of the ini object before the program opens the same file.
        TIniFile ini(path);
        ini.WriteFloat("Generator", "FreqA", 2500);
        ini.WriteFloat("Generator", "FreqB", 312.5);
        ini.WriteInteger("Generator", "FreqCampGen", 44100);
    }
    // The same window has to be updated in place; a newly made one would show the right values
    // too, which is why the pointer is compared.
    TGenFun* const window = GenFun;
    EXPECT_TRUE(Form1->OpenConfiguration(path));
    EXPECT_EQ(GenFun, window);
    EXPECT_EQ(DatiGeneratore.FreqA, 2500);
    EXPECT_EQ(GenFun->Edit1->Text(), "2500.00");
    EXPECT_EQ(GenFun->Edit2->Text(), "312.50");
    EXPECT_EQ(GenFun->FreqCamp->Text(), "44100");
}

// --- Save As ------------------------------------------------------------------

TEST_F(ConfigCommands, SaveAsMakesTheFileCurrentOnlyOnceSaved)
{
    Start();
    const String before = Form1->ConfigFileNameText();
    // Into a folder that does not exist: reported, the old file stays current.
    ScriptedDialogs().QueueFile(Path("missing/dir/x.ini"));
    Setting->Button6Click(Setting->Button6);
    EXPECT_EQ(Form1->ConfigFileNameText(), before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("could not be saved"), std::string::npos);

    ScriptedDialogs().Clear();
    const std::string chosen = Path("chosen.ini");
    // The chosen file exists and is no configuration. Saving has to replace it without the refusal
    // that opening it would bring.
    std::ofstream(chosen) << "old contents\n";
    Form1->CheckBox5->SetChecked(true);
    ScriptedDialogs().QueueFile(chosen);
    Setting->Button6Click(Setting->Button6);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Form1->ConfigFileNameText(), chosen);
    EXPECT_EQ(TIniFile(chosen).ReadInteger("Feature", "TriggerA", -1), 1);
    // The next save (as at exit) goes to the chosen file.
    Form1->CheckBox6->SetChecked(true);
    SaveTo();
    EXPECT_EQ(TIniFile(chosen).ReadInteger("Feature", "TriggerB", -1), 1);
}

// --- Default Conf. ------------------------------------------------------------

TEST_F(ConfigCommands, DefaultConfCancelledChangesNothing)
{
    Start();
    SaveTo(Path("before.ini"));
    ScriptedDialogs().QueueButton(IDCANCEL);
    Setting->Button2Click(Setting->Button2);
    SaveTo(Path("after.ini"));
    // Comparing two complete saves covers each saved setting, so a change to one that no other
    // check looks at would still be found.
    EXPECT_EQ(ReadAll(Path("before.ini")), ReadAll(Path("after.ini")));
}

TEST_F(ConfigCommands, DefaultConfSetsItsOwnDefaultsAndLeavesTheUntouchedKeys)
{
    // The keys fall into two groups, each with values unlike the defaults. FreqA and TriggerA must
    // be reset, while the calibration name and the [ZRLC] and [MCM] values must come through as
    // written.
    WriteIni("[Calibrate]\nNameCal=my.cal\n[ZRLC]\nSweepIndex=5\nStart=200\n[MCM]\nOnMean=0\nMeanWhite=10\n"
             "[Generator]\nFreqA=1500\n[Feature]\nTriggerA=1\n");
    Start();
    // A file without them gives the reader's defaults.
    EXPECT_EQ(DatiGeneratore.Buff, 5);
    EXPECT_EQ(DatiGeneratore.NumOfBuff, 7);
    ScriptedDialogs().QueueButton(IDOK);
    Setting->Button2Click(Setting->Button2);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(Boxes()[0], "WARNING : the default values will be restored; continue?");
    // The command has defaults of its own for these two: 6 and 3, where the reader gives 5 and 7
    // for a file without the keys. Applying the reader's defaults would therefore not be enough.
    EXPECT_EQ(DatiGeneratore.Buff, 6);
    EXPECT_EQ(DatiGeneratore.NumOfBuff, 3);
    EXPECT_EQ(DatiGeneratore.FreqA, 1000);
    EXPECT_FALSE(Form1->CheckBox5->Checked());
    // "Fit screen", the mode the reader gives item 0.
    EXPECT_EQ(Form1->Xaxis->ItemIndex(), 0);
    EXPECT_EQ(Form1->XAxisMode, 1);
    // The two source lists have to agree after the reset, and both go to the first entry.
    EXPECT_EQ(Setting->Input->ItemIndex(), Setting->ComboBox4->ItemIndex());
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 0);
    SaveTo();
    TIniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadInteger("Freq", "Width", -1), 760);
    EXPECT_EQ(ini.ReadInteger("Freq", "Height", -1), 180);
    EXPECT_EQ(ini.ReadInteger("Generator", "Buff", -1), 6);
    EXPECT_EQ(ini.ReadInteger("Generator", "NumOfBuff", -1), 3);
    EXPECT_EQ(ini.ReadInteger("Mixer", "INBoard", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Mixer", "Level", -1), 32768);
    EXPECT_EQ(ini.ReadString("Calibrate", "NameCal", ""), "my.cal");
    EXPECT_EQ(ini.ReadInteger("ZRLC", "SweepIndex", -1), 5);
    EXPECT_EQ(ini.ReadFloat("ZRLC", "Start", -1), 200);
    EXPECT_EQ(ini.ReadInteger("MCM", "OnMean", -1), 0);
    EXPECT_EQ(ini.ReadFloat("MCM", "MeanWhite", -1), 10);
    // The path is matched by its end, as the part before it depends on where the program is. The
    // doubled backslash stands for a single one in the file.
    EXPECT_NE(ini.ReadString("Generator", "CustomFunction", "").find("WaveForm\\Example.fun"), String::npos);
}

// --- input source and level ------------------------------------------------------

class InputLevel : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        // The virtual mixer is shared by all tests, so its levels are restored before Start, when
        // the program may already read them.
        audio::VirtualMixer::Instance().Restore();
        Start();
        const int loopback = LoopbackEntry();
        ASSERT_GE(loopback, 1);
        Setting->ComboBox4->SetItemIndex(loopback);
    }
    void TearDown() override
    {
        // The fixture is taken down first and the mixer restored after it, so that nothing done
        // while closing leaves a changed level behind.
        ConfigFixture::TearDown();
        audio::VirtualMixer::Instance().Restore();
        // A test may install a starter that refers to its own local variables. These are gone once
        // the test ends, so the starter must not stay in place.
        SetProgramStarter(nullptr);
    }
    static void Type(const char* text)
    {
        // Imitates typing a value and pressing Enter: the text is set, then the key handler is
        // called with character 13, the carriage return.
        Setting->Edit15->SetText(text);
        char key = 13;
        Setting->Edit15KeyPress(Setting->Edit15, key);
    }
};

TEST_F(InputLevel, TypedPercentMovesTheBarAndTheLoopbacksCaptureVolume)
{
    struct Case {
        const char* typed;
        int position;
        const char* label;
    };
    // position = trunc(65535 - p x 655.35), level = 65535 - position.
    const std::vector<Case> cases = {
        {"50", 32767, "50.00%"}, {"33.3", 43711, "33.30%"}, {"100", 0, "100.00%"}, {"0", 65535, "0.00%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // For 33.3 the product is 21823.155, so the position is trunc(43711.845) = 43711 and the
        // level 21824. The bar runs backwards, with full level at position 0.
        Type(c.typed);
        EXPECT_EQ(Setting->TrackBar16->Position(), c.position);
        EXPECT_EQ(Setting->Label63->Caption(), c.label);
        EXPECT_EQ(Setting->Edit15->Text(), c.typed);
        EXPECT_EQ(Setting->Edit15->Color(), clWindow);
        // The level is read from the mixer itself, so a bar and a label that move without the
        // volume following would be caught.
        EXPECT_EQ(LoopbackCaptureVolume(), 65535 - c.position);
        EXPECT_EQ(Form1->InputLevel, 65535 - c.position);
    }
    EXPECT_TRUE(Boxes().empty());

    // Out of range: the warning, and nothing applied.
    Type("150");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Value out range; maximum value allowed= 100.0000.");
    // The last row typed 0, which is position 65535 and volume 0. Both must still be there after
    // the refused value.
    EXPECT_EQ(Setting->TrackBar16->Position(), 65535);
    EXPECT_EQ(LoopbackCaptureVolume(), 0);
}

TEST_F(InputLevel, TheBarsTopIsFullLevelAndRefreshReadsTheMixerBack)
{
    Setting->TrackBar16->SetPosition(0);
    EXPECT_EQ(Setting->Label63->Caption(), "100.00%");
    EXPECT_EQ(LoopbackCaptureVolume(), 65535);
    // The main window's bar runs the other way from the one in the settings: its top value is the
    // full level.
    EXPECT_EQ(Form1->Volume->Position(), 65535);

    // Another program changed the level: "Refresh" shows it.
    LoopbackCaptureVolume(4000);
    Setting->Button35Click(Setting->Button35);
    // 4000 of 65535 is 6.1036 percent, shown as 6.10%. The settings bar takes the complement and
    // the main window's bar the level itself.
    EXPECT_EQ(Setting->TrackBar16->Position(), 65535 - 4000);
    EXPECT_EQ(Setting->Label63->Caption(), "6.10%");
    EXPECT_EQ(Form1->Volume->Position(), 4000);
    // Moving the bar by hand writes to the mixer, but moving it to show a level that was read must
    // leave that level as it is.
    EXPECT_EQ(LoopbackCaptureVolume(), 4000);
    EXPECT_EQ(Setting->LevelEcho, 0);

    // "Auto refresh" toggles the timer.
    EXPECT_FALSE(Setting->Timer2->Enabled());
    Setting->CheckBox1->SetChecked(true);
    EXPECT_TRUE(Setting->Timer2->Enabled());
    Setting->CheckBox1->SetChecked(false);
    EXPECT_FALSE(Setting->Timer2->Enabled());
}

TEST_F(InputLevel, ASourceChosenInTheMainWindowReachesEveryList)
{
    const int loopback = LoopbackEntry();
    // The settings list is first moved off the loopback, so that finding it there later shows that
    // the choice was passed on.
    Setting->ComboBox4->SetItemIndex(0);
    Form1->Input->SetItemIndex(loopback);
    Form1->InputChange(Form1->Input);
    EXPECT_EQ(Setting->Input->ItemIndex(), loopback);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), loopback);
    EXPECT_EQ(Form1->InputDevice, loopback);
    EXPECT_EQ(WSpectrum->Input->ItemIndex(), loopback);
    EXPECT_EQ(WScope->Input->ItemIndex(), loopback);
    // The level shown is the chosen device's.
    EXPECT_EQ(Setting->TrackBar16->Max() - Setting->TrackBar16->Position(), LoopbackCaptureVolume());
}

TEST_F(InputLevel, InChangeSourceModeTheNextChoiceEnablesSaveWhateverTheAnswer)
{
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        ScriptedDialogs().Clear();
        // The button is disabled and the mode set again for each answer, since the run before has
        // enabled the one and ended the other.
        Setting->Button32->SetEnabled(false);
        Setting->ChangeSourceMode = 1;
        ScriptedDialogs().QueueButton(answer);
        Setting->Input->SetItemIndex(LoopbackEntry());
        Setting->InputChange(Setting->Input);
        EXPECT_TRUE(Setting->Button32->Enabled());
        // The mode covers a single choice: it is back at 0 after the first one, whichever button
        // closed the message.
        EXPECT_EQ(Setting->ChangeSourceMode, 0);
        EXPECT_EQ(Setting->SourceIndex, LoopbackEntry());
        EXPECT_EQ(Setting->SourceName, "Korvelle Loopback");
        EXPECT_EQ(Setting->Label64->Caption(), "Selected Source: Korvelle Loopback");
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], "Input source changed. You can save the calibration file with another name or the same.");
    }
}

TEST_F(InputLevel, TheRecordingControlIsTheMixerWindowOrTheTerminalMixer)
{
    std::vector<std::vector<std::string>> started;
    // The starter captures this by reference, so changing it later makes the first program fail
    // without installing another starter.
    bool firstWorks = true;
    SetProgramStarter([&](const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        started.push_back(call);
        // Any program other than the mixer window fails, so the second half of the test also
        // reaches the error box behind the fallback.
        return program == "pavucontrol" ? firstWorks : false;
    });
    Setting->Button7Click(Setting->Button7);
    ASSERT_EQ(started.size(), 1u);
    // The program and its arguments are handed over as separate strings and not as one command
    // line.
    EXPECT_EQ(started[0], (std::vector<std::string>{"pavucontrol", "--tab=4"}));
    EXPECT_TRUE(Boxes().empty());

    started.clear();
    firstWorks = false;
    Setting->Button39->Click();
    // The mixer window is tried again first and the terminal comes second, so a failure is not
    // remembered from one click to the next. The message then names the last program tried.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], (std::vector<std::string>{"x-terminal-emulator", "-e", "alsamixer", "-V", "capture"}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Could not run program x-terminal-emulator");
    EXPECT_EQ(Captions()[0], "KL Operation Error!");
}
