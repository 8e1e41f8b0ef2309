// Calibration with a known signal: the factor for each measure type and
// unit, the measurement on the virtual loopback, applying and removing, and
// the .cal files. Expected figures were computed apart from the program
// (python3: 2 / 32768, 32766 * 100 / 65536, 10 ** (log10(1000) - 0.05 * 20)...).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "ConfigFixture.h"
#include "engine/Global_var.h"
#include "mainwindow/CaptureFixture.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

namespace {

// Ends a measurement whose per-block sums are given (count blocks).
void EndMeasurement(extended highA, extended lowA, extended rmsA, extended meanA, int count)
{
    // The end of the measurement divides the sums by the block count, so multiplying here lets a
    // test state averages. With high 16384, low -16384 and count 4 the sums are 65536 and -65536,
    // and the measured peak to peak is again 32768.
    Form1->CalHighestSumA = highA * count;
    Form1->CalLowestSumA = lowA * count;
    Form1->CalRmsSumA = rmsA * count;
    Form1->CalMeanSumA = meanA * count;
    // Channel B stays at zero, so a figure the tests find after this call comes from channel A.
    Form1->CalHighestSumB = Form1->CalLowestSumB = Form1->CalRmsSumB = Form1->CalMeanSumB = 0;
    // Must be at least 1: an end without a block leaves the calibration as it was and shows a
    // message, as NoBlockChangesNothing checks.
    Form1->CalBlockCount = count;
    // Calls the handler directly instead of waiting for the timer, so the result is there when
    // this helper returns.
    Setting->Timer1Timer(Setting->Timer1);
}

// Picks what the reference signal is. type indexes ComboBox9: 0 peak to peak, 1 rms, 2 peak, 3 dc,
// -1 none, as for dB. units indexes ComboBox2: 0 volts, 1 millivolts, 2 dB. The text is read as if
// typed, so it must be a number in those units.
void ChooseReference(int type, int units, const char* text)
{
    // The flag covers the two selections only. It is down again before a test calls
    // ComboBox2Change itself and expects its full effect.
    Setting->CalibrationBoxesByCode = true;
    Setting->ComboBox2->SetItemIndex(units);
    Setting->ComboBox9->SetItemIndex(type);
    Setting->CalibrationBoxesByCode = false;
    Setting->Edit1->SetText(text);
    // A fatal failure here leaves only this helper, not the test that called it, so the test's
    // later checks still run and may fail as a consequence.
    ASSERT_TRUE(Setting->ReadReferenceValue());
}

// One row: the two box indices and the reference text, then the per-block averages fed in, then
// the expected level in sample units, its percentage of full scale and the volts that one unit
// stands for.
struct FactorCase {
    const char* name;
    int type, units;
    const char* reference;
    double high, low, rms, mean;
    double measured, percent, voltsPerUnit;
};

// Runs the settings page without any capture: the tests write the sums of a measurement themselves
// through EndMeasurement and then check what the page and Form1 make of them.
class Calibration : public ConfigFixture {
protected:
    void SetUp() override
    {
        // The base must come first: it sets the path of the configuration file that the
        // constructor behind Start() reads.
        ConfigFixture::SetUp();
        Start();
        // Drops whatever the start recorded, so the tests can count message boxes from zero.
        ScriptedDialogs().Clear();
    }
    void SetSources(std::initializer_list<const char*> names)
    {
        // Replacing the list holds because Start() has waited for the background device listing,
        // whose late end would refill it.
        Setting->Input->Items()->Clear();
        for (const char* n : names)
            Setting->Input->Items()->Add(n);
    }
};

}  // namespace

// The rows run one after another on the same forms with no reset between them, so each must also
// overwrite what the row before left behind.
TEST_F(Calibration, FactorAndPercentForEachMeasureTypeAndUnit)
{
    // The percentages of the peak and dc rows are taken of this value: 8000 * 100 / 32767 is
    // 24.4148. The peak to peak and rms rows take the whole span of 65536 instead.
    ASSERT_EQ(double(MaxSampleValue), 32767);
    // The factor is the reference in volts over the measured level, so 2 V over 32768 gives
    // 6.1035e-05, and 500 mV and 0.5 V agree. With nothing measured it goes back to 1 instead of
    // dividing by zero; the row before left 1.5e-05, so the 1 is no leftover. The dc level keeps
    // its sign, but percent and factor are positive: 0.5 / 4000 is 0.000125.
    const FactorCase cases[] = {
        {"peak to peak 2 V", 0, 0, "2", 16384, -16384, 0, 0, 32768, 50, 6.103515625e-05},
        {"peak to peak 500 mV", 0, 1, "500", 16384, -16384, 0, 0, 32768, 50, 1.52587890625e-05},
        {"peak to peak 0.5 V", 0, 0, "0.5", 16384, -16384, 0, 0, 32768, 50, 1.52587890625e-05},
        {"nothing measured", 0, 0, "2", 0, 0, 0, 0, 0, 0, 1},
        {"rms 1 V: percent from the extremes", 1, 0, "1", 2000, -2000, 1000, 0, 1000, 6.103515625, 0.001},
        {"peak 1 V: half the peak to peak", 2, 0, "1", 8000, -8000, 0, 0, 8000, 24.414807580797753, 0.000125},
        {"dc 0.5 V: the mean, negative", 3, 0, "0.5", -3990, -4010, 0, -4000, -4000, 12.207403790398876, 0.000125},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseReference(c.type, c.units, c.reference);
        // Four blocks, so a result that was not divided by the block count would come out four
        // times too large.
        EndMeasurement(c.high, c.low, c.rms, c.mean, 4);
        EXPECT_DOUBLE_EQ(double(Setting->LeftMeasured), c.measured);
        EXPECT_DOUBLE_EQ(double(Setting->LeftPercent), c.percent);
        Setting->ApplyVoltCalibration();
        EXPECT_DOUBLE_EQ(double(Form1->VoltsPerUnit), c.voltsPerUnit);
        // Full scale runs both ways from zero, hence the 2: the row with factor 1 gives 65536.
        EXPECT_DOUBLE_EQ(double(Form1->FullScaleVolts), 32768 * c.voltsPerUnit * 2);
    }
    // The edge case as a whole: 2 V over 32768 units is 4 V full scale.
    ChooseReference(0, 0, "2");
    EndMeasurement(16384, -16384, 0, 0, 1);
    Setting->ApplyVoltCalibration();
    EXPECT_DOUBLE_EQ(double(Form1->FullScaleVolts), 4.0);
    EXPECT_EQ(Setting->Label4->Caption(), "50.000%");
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

// In dB the reference fixes a full-scale level and not a factor: 10 to the power (log10(1000) -
// 0.05 * 20) is 10 to the power 2, so 100.
TEST_F(Calibration, DecibelReferenceFromTheMeasuredLevel)
{
    ChooseReference(-1, 2, "20");
    EXPECT_EQ(Setting->DecibelValue, 20);
    // Set directly, since only the arithmetic of applying is wanted here and not a measurement.
    Setting->LeftMeasured = 1000;
    const extended before = Form1->VoltsPerUnit;
    Setting->ApplyVoltCalibration();
    EXPECT_NEAR(Setting->DecibelFullScale, 100.0, 1e-9);
    // A dB reference leaves the volt factor alone.
    EXPECT_EQ(Form1->VoltsPerUnit, before);
    // For a level this small the formula is not used (it would give about 0.05); the full-scale
    // range stands in.
    Setting->LeftMeasured = 0.5L;
    Setting->ApplyVoltCalibration();
    EXPECT_EQ(Setting->DecibelFullScale, double(FullScaleRange));
}

// A result belongs to the units it was measured against, so changing them withdraws it: Cal is
// disabled until there is a new one.
TEST_F(Calibration, UnitsAndTypeChangesInvalidateAndDbClearsTheType)
{
    ChooseReference(0, 0, "1.0");
    EndMeasurement(100, -100, 0, 0, 1);
    ASSERT_TRUE(Setting->Cal->Enabled());
    Setting->ComboBox2->SetItemIndex(2);
    // The handler is called directly, so the test does not depend on whether setting the index
    // from code raises the change event.
    Setting->ComboBox2Change(Setting->ComboBox2);
    EXPECT_EQ(Setting->ComboBox9->ItemIndex(), -1);
    EXPECT_FALSE(Setting->ComboBox9->Enabled());
    EXPECT_FALSE(Setting->Cal->Enabled());
    EXPECT_EQ(Setting->CalibrationFileName, "Untitled");
    EXPECT_EQ(Setting->GroupBox1->Caption(), "Calibrate file:Untitled");
    Setting->ComboBox2->SetItemIndex(0);
    Setting->ComboBox2Change(Setting->ComboBox2);
    // Leaving dB selects the first measure type again, because volts cannot go without one.
    EXPECT_EQ(Setting->ComboBox9->ItemIndex(), 0);
    EXPECT_TRUE(Setting->ComboBox9->Enabled());

    // A reference that is no number: reset, a message, no measurement.
    Setting->Edit1->SetText("abc");
    Setting->Button5Click(Setting->Button5);
    EXPECT_EQ(Setting->Edit1->Text(), "1");
    EXPECT_FALSE(Setting->Timer1->Enabled());
    // Fatal, because the next line indexes the first text.
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0], "-- Wrong floating point --");
}

TEST_F(Calibration, ApplyingWithoutACalibrationKeepsPercent)
{
    // Enabled by hand: the box is normally disabled while there is no result to apply.
    Setting->Cal->SetEnabled(true);
    Setting->Cal->SetChecked(true);
    // The state counts as applied, yet the unit stays percent, the factor stays 1 and the source
    // stays free to change.
    EXPECT_TRUE(Form1->CalibrationApplied);
    EXPECT_EQ(Form1->ReadoutUnit, "%fs");
    EXPECT_EQ(Form1->VoltsPerUnit, 1);
    EXPECT_TRUE(Setting->Input->Enabled());
}

// A factor holds only for the source and level it was measured with, so those controls are locked
// while it is applied and come back when it is removed.
TEST_F(Calibration, ApplyLocksTheSourceAndRemoveUnlocks)
{
    SetSources({"Mic", "Line"});
    Setting->Input->SetItemIndex(1);
    ChooseReference(0, 0, "1.0");
    EndMeasurement(16383, -16383, 0, 0, 2);
    Setting->Cal->SetChecked(true);
    EXPECT_EQ(Form1->ReadoutUnit, "Vpp");
    EXPECT_EQ(Setting->YaxisScope->ItemIndex(), 0);
    // 16383 - (-16383) is 32766 units for 1 V.
    EXPECT_DOUBLE_EQ(double(Form1->VoltsPerUnit), 1.0 / 32766);
    // Input is checked on both forms, because the source can be chosen on either one.
    for (TControl* c : std::initializer_list<TControl*>{Setting->Input, Setting->TrackBar16, Setting->Edit15,
                                                         Setting->Edit1, Setting->ComboBox2, Setting->Button5,
                                                         Setting->Button31, Setting->Button33, Form1->Input})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    Setting->Cal->SetChecked(false);
    EXPECT_EQ(Form1->ReadoutUnit, "%fs");
    EXPECT_EQ(Form1->VoltsPerUnit, 1);
    // The scope's axis goes from index 0 while volts apply back to index 1 for percent.
    EXPECT_EQ(Setting->YaxisScope->ItemIndex(), 1);
    for (TControl* c : std::initializer_list<TControl*>{Setting->Input, Setting->TrackBar16, Setting->Edit15,
                                                         Setting->Edit1, Setting->ComboBox2, Setting->Button5,
                                                         Setting->Button31, Setting->Button33, Form1->Input})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

// Reaching full scale is no reason to refuse: the user gets one message and the calibration is
// applied all the same.
TEST_F(Calibration, SaturationIsWarnedAndAppliedAnyway)
{
    ChooseReference(0, 0, "1.0");
    EndMeasurement(32767, -32768, 0, 0, 1);
    EXPECT_DOUBLE_EQ(double(Setting->LeftPercent), 65535.0 * 100 / 65536);
    // The extremes of 16-bit samples give only 99.998 percent, as just checked, so 100 has to be
    // set by hand to bring up the warning.
    Setting->LeftPercent = 100;
    Setting->Cal->SetChecked(true);
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_NE(MessageBoxTexts()[0].find("Possible SATURATION"), std::string::npos);
    EXPECT_EQ(Form1->ReadoutUnit, "Vpp");
}

// Applying compares the stored source name with the name now at the stored index. If they differ,
// the user is asked whether to search the list, and a source found elsewhere becomes the selected
// one.
TEST_F(Calibration, ChangedSourceListAsksAndSearches)
{
    struct Case {
        const char* name;
        bool noCheck;
        int answer;       // 0: no question expected
        const char* stored;
        int expectedIndex;
        bool notFound;
    };
    // The list is Mic, Line, CD with index 0 selected. Stored CD differs from Mic: Yes finds it at
    // 2, No stays at 0. Aux is nowhere, so a second box says so and the index stays 0. The other
    // rows bring no question: the check is off, the name is the marker NameOff, or it differs only
    // in trailing blanks.
    const Case cases[] = {
        {"found elsewhere, searched", false, IDYES, "CD", 2, false},
        {"found elsewhere, not searched", false, IDNO, "CD", 0, false},
        {"gone", false, IDYES, "Aux", 0, true},
        {"no name check", true, 0, "CD", 0, false},
        {"name off", false, 0, "NameOff", 0, false},
        {"same name with trailing blanks", false, 0, "Mic  ", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs().Clear();
        // Takes off what the previous row applied. Otherwise the source list would still be locked
        // and ticking the box below would change nothing.
        Setting->Cal->SetChecked(false);
        SetSources({"Mic", "Line", "CD"});
        Setting->Input->SetItemIndex(0);
        ChooseReference(0, 0, "1.0");
        EndMeasurement(1000, -1000, 0, 0, 1);
        // Written after the measurement has ended, so nothing it records about the source can
        // replace the values of the row.
        Setting->SourceIndex = 0;
        Setting->SourceName = c.stored;
        Setting->NoCheck->SetChecked(c.noCheck);
        // Answers are queued in the order the boxes come up: first the question, then the notice
        // that the source was not found.
        if (c.answer)
            ScriptedDialogs().QueueButton(c.answer);
        if (c.notFound)
            ScriptedDialogs().QueueButton(IDOK);
        Setting->Cal->SetChecked(true);
        const auto records = ScriptedDialogs().Records();
        // Two records for a search that fails, one for a question alone, none where the check is
        // skipped or passes.
        EXPECT_EQ(records.size(), std::size_t(c.answer ? (c.notFound ? 2 : 1) : 0));
        if (c.answer) {
            EXPECT_EQ(records[0].caption, "Calibration file: " + Setting->CalibrationFileName);
            EXPECT_NE(records[0].text.find(std::string("Name stored: ") + c.stored + "; Name found: Mic."),
                      std::string::npos)
                << records[0].text;
            // Once the names differ, the button for choosing another source opens, whichever
            // answer was given.
            EXPECT_TRUE(Setting->ChangeName->Enabled());
        }
        if (c.notFound) {
            // rfind from position 0 asks whether the text begins with these words.
            EXPECT_EQ(records[1].text.rfind("Not Found.", 0), 0u);
        }
        EXPECT_EQ(Setting->SourceIndex, c.expectedIndex);
        EXPECT_EQ(Setting->Input->ItemIndex(), c.expectedIndex);
        EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
    }
}

// Both ends of the range are legal; a value outside it is refused, not clamped.
TEST_F(Calibration, UncertaintyTakesZeroToHundred)
{
    auto type = [](const char* text) {
        Setting->Edit52->SetText(text);
        // 13 is the Enter key, which makes the handler take the text.
        char enter = 13;
        Setting->Edit52KeyPress(Setting->Edit52, enter);
    };
    type("50");
    EXPECT_EQ(Setting->CalibrationUncertainty, 50);
    EXPECT_EQ(Setting->Edit52->Color(), clWindow);
    type("0");
    EXPECT_EQ(Setting->CalibrationUncertainty, 0);
    // The value stays at the 0 accepted just before, and the colour of the field marks the
    // refusal.
    type("150");
    EXPECT_EQ(Setting->CalibrationUncertainty, 0);
    EXPECT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(Setting->Edit52->Color(), TColor(12632256));
}

// --- .cal files ------------------------------------------------------------------

TEST_F(Calibration, CalFileRoundTripOfAllKeys)
{
    SetSources({"Mic", "Line in", "CD"});
    Setting->Input->SetItemIndex(1);
    // The track bar runs against the level, so position 25535 stands for level 40000, which is
    // what the file must bring back.
    Setting->TrackBar16->SetPosition(65535 - 40000);
    ChooseReference(1, 1, "707.5");
    // For rms the level is the 1234.5 given, while the percentage comes from the extremes: 5000 *
    // 100 / 65536, about 7.63.
    EndMeasurement(3000, -2000, 1234.5, 0, 2);
    Setting->Edit52->SetText("2.5");
    char enter = 13;
    Setting->Edit52KeyPress(Setting->Edit52, enter);
    Setting->NoCheck->SetChecked(true);
    // Kept aside because the reset further down clears both.
    const extended measured = Setting->LeftMeasured, percent = Setting->LeftPercent;

    const std::string path = Path("first.cal");
    ScriptedDialogs().QueueFile(path);
    Setting->Button32Click(Setting->Button32);
    // The name keeps the whole path; the caption shows only the file's own name.
    EXPECT_EQ(Setting->CalibrationFileName, path);
    EXPECT_EQ(Setting->GroupBox1->Caption(), "Calibration: first.cal");
    // Saving disables the save button, as there is nothing left to save.
    EXPECT_FALSE(Setting->Button32->Enabled());

    // The keys in their order.
    std::istringstream in(ReadAll(path));
    std::vector<std::string> keys;
    // A section line has no '=', so find gives npos and substr keeps the whole line. A blank line
    // would appear as an empty entry and fail the comparison.
    for (std::string line; std::getline(in, line);)
        keys.push_back(line.substr(0, line.find('=')));
    const std::vector<std::string> expected = {"[Calibrate]", "TypeUnits", "Units", "Volt", "Rcal", "Lcal", "Lval",
                                               "Rval", "UCcal", "INBoard", "Level", "Name", "dBCal", "[Check]",
                                               "Name Check"};
    EXPECT_EQ(keys, expected);

    // Resets first, so the checks after the load cannot pass on values left from the measurement.
    Setting->Button33Click(Setting->Button33);
    ASSERT_EQ(Setting->LeftMeasured, 0);
    Setting->LoadCalibrationFile(path);
    EXPECT_EQ(Setting->ComboBox9->ItemIndex(), 1);
    EXPECT_EQ(Setting->ComboBox2->ItemIndex(), 1);
    EXPECT_EQ(Setting->ReferenceValue, 707.5);
    // The text returns with two decimals, not as it was typed.
    EXPECT_EQ(Setting->Edit1->Text(), "707.50");
    // The reference is kept in volts as well: 707.5 mV is 0.7075 V.
    EXPECT_NEAR(double(Setting->ReferenceVolts), 0.7075, 1e-15);
    EXPECT_DOUBLE_EQ(double(Setting->LeftMeasured), double(measured));
    EXPECT_DOUBLE_EQ(double(Setting->LeftPercent), double(percent));
    EXPECT_EQ(Setting->CalibrationUncertainty, 2.5);
    EXPECT_EQ(Setting->Edit52->Text(), "2.50");
    EXPECT_EQ(Setting->SourceIndex, 1);
    EXPECT_EQ(Setting->SourceLevel, 40000);
    EXPECT_EQ(Setting->SourceName, "Line in");
    EXPECT_TRUE(Setting->NoCheck->Checked());
    EXPECT_EQ(Setting->Label64->Caption(), "Selected Source: Line in");
    // The level is shown as a share of its 16-bit range: 40000 of 65535 is 61.04 percent.
    EXPECT_EQ(Setting->Label65->Caption(), "Level of selected source:61.04%");
    EXPECT_TRUE(Setting->CalibrationReady);
    EXPECT_TRUE(Setting->Cal->Enabled());
    // A calibration just loaded equals its file, so it can be applied but not saved.
    EXPECT_FALSE(Setting->Button32->Enabled());
    EXPECT_EQ(Setting->GroupBox1->Caption(), "Calibration: first.cal");
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

// A file without these keys still loads without a message. The name check is then off, the source
// name is the marker NameOff, and the level is 32767, half the range.
TEST_F(Calibration, MissingCheckAndLevelTakeTheirDefaults)
{
    const std::string path = Path("old.cal");
    std::ofstream(path) << "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=1\nLval=20000\n";
    Setting->LoadCalibrationFile(path);
    EXPECT_TRUE(Setting->NoCheck->Checked());
    EXPECT_EQ(Setting->SourceLevel, 32767);
    EXPECT_EQ(Setting->SourceName, "NameOff");
    EXPECT_EQ(Setting->Label65->Caption(), "Level of selected source:50.00%");
    EXPECT_TRUE(MessageBoxTexts().empty());
}

// A file is checked before anything is taken from it. One bad value refuses the whole file, and
// the message names the section or key at fault.
TEST_F(Calibration, UnusableFilesAreRefusedAndChangeNothing)
{
    // Each pair is the file's text and the name the message must give. The rows cover a missing
    // section, a reference that is zero, negative or NaN, levels that are negative or infinite,
    // text in place of numbers, and indices or levels out of range. TypeUnits=-1 is refused here
    // because its units are volts.
    const char* const bodies[][2] = {
        {"[Other]\nx=1\n", "Calibrate"},
        {"[Calibrate]\nUnits=0\nVolt=0\n", "Volt"},
        {"[Calibrate]\nUnits=1\nVolt=-5\n", "Volt"},
        {"[Calibrate]\nUnits=0\nVolt=1\nLval=-3\n", "Lval"},
        {"[Calibrate]\nUnits=0\nVolt=1\nLval=1e999\n", "Lval"},
        {"[Calibrate]\nUnits=0\nVolt=NaN\n", "Volt"},
        {"[Calibrate]\nUnits=0\nVolt=1\nRcal=-INF\n", "Rcal"},
        {"[Calibrate]\nUnits=zero\n", "Units"},
        {"[Calibrate]\nUCcal=text\n", "UCcal"},
        {"[Calibrate]\n[Check]\nName Check=yes\n", "Name Check"},
        {"[Calibrate]\nUnits=7\n", "Units"},
        {"[Calibrate]\nTypeUnits=4\n", "TypeUnits"},
        {"[Calibrate]\nTypeUnits=-1\nUnits=0\n", "TypeUnits"},
        {"[Calibrate]\nINBoard=-2\n", "INBoard"},
        {"[Calibrate]\nLevel=70000\n", "Level"},
    };
    // A valid calibration of 200 units has to exist first, or "not changed" could not be told from
    // "empty".
    ChooseReference(0, 0, "1.0");
    EndMeasurement(100, -100, 0, 0, 1);
    const String name = Setting->CalibrationFileName;
    for (const auto& body : bodies) {
        SCOPED_TRACE(body[0]);
        ScriptedDialogs().Clear();
        const std::string path = Path("bad.cal");
        // Opening the stream empties the file, so the same path serves each row. The temporary
        // stream closes at the end of the statement, before the program reads it.
        std::ofstream(path) << body[0];
        // Save is disabled, as for a calibration already saved, so the one box counted below is
        // the refusal.
        Setting->Button32->SetEnabled(false);
        ScriptedDialogs().QueueFile(path);
        Setting->Button31Click(Setting->Button31);
        ASSERT_EQ(MessageBoxTexts().size(), 1u);
        EXPECT_EQ(MessageBoxTexts()[0], path + " is not a usable calibration file (" + body[1] +
                                  "). The calibration was not changed.");
        EXPECT_EQ(Setting->CalibrationFileName, name);
        EXPECT_EQ(Setting->LeftMeasured, 200);
        EXPECT_TRUE(Setting->Cal->Enabled());
    }
    // A dB calibration has no measure type, and its file is usable.
    const std::string db = Path("db.cal");
    // With dB units a type of -1 is right, and a measured level of 0 is allowed too.
    std::ofstream(db) << "[Calibrate]\nTypeUnits=-1\nUnits=2\ndBCal=-6.5\nLval=0\n";
    ScriptedDialogs().Clear();
    Setting->LoadCalibrationFile(db);
    EXPECT_TRUE(MessageBoxTexts().empty());
    EXPECT_EQ(Setting->DecibelValue, -6.5);
    EXPECT_EQ(Setting->Edit1->Text(), "-6.5");
}

// The name changes and the save button is disabled only after a write that succeeded, so after a
// refusal or a failure the result can still be saved elsewhere.
TEST_F(Calibration, SaveRefusedOrFailedKeepsThePreviousName)
{
    ChooseReference(0, 0, "1.0");
    EndMeasurement(100, -100, 0, 0, 1);
    const std::string existing = Path("there.cal");
    std::ofstream(existing) << "[Calibrate]\n";
    ScriptedDialogs().QueueFile(existing);
    // The file exists, so the file dialog is followed by a question about overwriting, answered No
    // here.
    ScriptedDialogs().QueueButton(IDNO);
    Setting->Button32Click(Setting->Button32);
    EXPECT_EQ(Setting->CalibrationFileName, "Untitled");
    EXPECT_EQ(ReadAll(existing), "[Calibrate]\n");
    EXPECT_TRUE(Setting->Button32->Enabled());

    // The folder does not exist, so the write itself fails. No overwrite question comes first, as
    // there is no such file.
    const std::string nowhere = Path("no/such/folder.cal");
    ScriptedDialogs().QueueFile(nowhere);
    Setting->Button32Click(Setting->Button32);
    EXPECT_EQ(Setting->CalibrationFileName, "Untitled");
    // The records were not cleared in between: the first text is the overwrite question, the
    // second the failed write.
    ASSERT_EQ(MessageBoxTexts().size(), 2u);
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_EQ(MessageBoxTexts()[1].rfind("Cannot write " + nowhere + ": ", 0), 0u);
    EXPECT_TRUE(Setting->Button32->Enabled());
}

TEST_F(Calibration, LoadWhileAppliedReappliesAndLoadWhileClearOnlyFills)
{
    SetSources({"Mic"});
    Setting->Input->SetItemIndex(0);
    const std::string path = Path("one.cal");
    std::ofstream(path) << "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=1\nLval=10000\nINBoard=0\nName=Mic\n"
                           "Level=65535\n";
    Setting->LoadCalibrationFile(path);
    // The box is clear, so the load fills the page but the factor stays 1 until the box is ticked.
    EXPECT_EQ(Form1->VoltsPerUnit, 1);
    Setting->Cal->SetChecked(true);
    EXPECT_DOUBLE_EQ(double(Form1->VoltsPerUnit), 1.0 / 10000);
    // Applying also sets the source's level: 65535 puts the reversed track bar at 0.
    EXPECT_EQ(Setting->TrackBar16->Position(), 0);

    std::ofstream(path) << "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=2\nLval=10000\nINBoard=0\nName=Mic\n";
    // The box is still ticked, so this load applies by itself. The factor doubles with the
    // reference, and the absent Level falls back to 32767, which moves the track bar to 32768.
    Setting->LoadCalibrationFile(path);
    EXPECT_DOUBLE_EQ(double(Form1->VoltsPerUnit), 2.0 / 10000);
    EXPECT_EQ(Setting->TrackBar16->Position(), 65535 - 32767);
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

// The reset starts from an applied calibration, so the first click also has to remove it. The
// second finds nothing to do and must leave the same state.
TEST_F(Calibration, ResetTwiceEqualsOnce)
{
    ChooseReference(2, 1, "300");
    EndMeasurement(100, -300, 0, 0, 1);
    Setting->Cal->SetChecked(true);
    // Joins what a reset may touch into one string, so a single comparison covers it. A field that
    // the reset comes to change should be added here.
    auto snapshot = [] {
        std::ostringstream s;
        s << Setting->CalibrationFileName << '|' << Setting->GroupBox1->Caption() << '|' << Setting->GroupBox1->Hint()
          << '|' << double(Form1->VoltsPerUnit) << '|' << Form1->CalibrationApplied << '|' << Setting->Cal->Checked()
          << Setting->Cal->Enabled() << '|' << int(Setting->CalibrationReady) << '|' << Setting->ComboBox9->ItemIndex()
          << Setting->ComboBox2->ItemIndex() << '|' << Setting->Edit1->Text() << '|' << Setting->Edit52->Text() << '|'
          << double(Setting->LeftMeasured) << double(Setting->LeftPercent) << '|' << Setting->Label3->Caption()
          << Setting->Label4->Caption() << Setting->Label64->Caption() << Setting->Label65->Caption() << '|'
          << Setting->DecibelFullScale << '|' << Setting->NoCheck->Checked() << '|' << Form1->ReadoutUnit << '|'
          << double(Form1->FullScaleVolts);
        return s.str();
    };
    Setting->Button33Click(Setting->Button33);
    const std::string once = snapshot();
    Setting->Button33Click(Setting->Button33);
    EXPECT_EQ(snapshot(), once);
    // "none" after a reset differs from "Untitled", which stands for a result not yet saved.
    EXPECT_EQ(Setting->GroupBox1->Caption(), "Calibrate file:none");
    EXPECT_EQ(Setting->Edit1->Text(), "0");
    EXPECT_EQ(Setting->CalibrationFileName, "");
    EXPECT_FALSE(Setting->Cal->Enabled());
    EXPECT_EQ(Form1->VoltsPerUnit, 1);
}

// The state is set up by hand: the button open and the source list locked, as while a calibration
// is applied. Cancel must leave both as they are; OK opens the list, sets the mode and closes the
// button.
TEST_F(Calibration, ChangeSelectedSourceAsksFirst)
{
    Setting->ChangeName->SetEnabled(true);
    Setting->Input->SetEnabled(false);
    ScriptedDialogs().QueueButton(IDCANCEL);
    Setting->ChangeNameClick(Setting->ChangeName);
    EXPECT_EQ(Setting->ChangeSourceMode, 0);
    EXPECT_FALSE(Setting->Input->Enabled());
    ScriptedDialogs().QueueButton(IDOK);
    Setting->ChangeNameClick(Setting->ChangeName);
    EXPECT_EQ(Setting->ChangeSourceMode, 1);
    EXPECT_TRUE(Setting->Input->Enabled());
    EXPECT_FALSE(Setting->ChangeName->Enabled());
}

// --- the measurement on the loopback -------------------------------------------

namespace {

// Measures through the capture path on the loopback. The tests push the timer's interval out to an
// hour, advance the frames themselves and then call the timer's handler, so no result depends on
// real time.
class CalibrationMeasure : public CaptureFixture {
protected:
    // A 1000 Hz sine of peak 16383 at 40960 Hz on both channels: one loop of
    // 1024 frames holds exactly 25 periods and reaches +-16383 exactly.
    void PlaySine()
    {
        // Frames are interleaved: even positions hold the left channel, odd ones the right.
        std::vector<std::int16_t> frames(2 * 1024);
        for (int i = 0; i < 1024; ++i) {
            // Frame 256 lies 6.25 periods in, on the crest, and frame 768 lies 18.75 periods in,
            // on the trough. The extremes are therefore exact and not merely close.
            const double v = 16383.0 * std::sin(2 * 3.14159265358979323846 * 1000.0 * i / 40960.0);
            frames[2 * i] = frames[2 * i + 1] = static_cast<std::int16_t>(std::lround(v));
        }
        PlayFrames(std::move(frames), 40960);
    }
};

}  // namespace

TEST_F(CalibrationMeasure, KnownSineGivesTheFactorAndTheModeAndCaptureStateReturn)
{
    // The sine is laid out for this rate; at another one the loop would not hold whole periods.
    ASSERT_EQ(Form1->SamplingRate, 40960);
    ASSERT_EQ(Form1->FftSize, 4096);
    // Mode 1 is neither the initial 0 nor the 2 that the measurement borrows, so finding it
    // afterwards proves that it was put back.
    Form1->Channels->SetItemIndex(1);
    Form1->ChannelsChange(Form1->Channels);
    ASSERT_FALSE(Form1->Capturing);
    PlaySine();

    Setting->Edit1->SetText("1.0");
    Setting->Button5Click(Setting->Button5);
    // Twenty buffer times: 4096 points at 40960 Hz last 0.1 s, which makes 2000 ms.
    EXPECT_EQ(Setting->Timer1->Interval(), 2000u);
    EXPECT_TRUE(Setting->Timer1->Enabled());
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->ChannelMode, 2);
    EXPECT_FALSE(Setting->Button5->Enabled());
    EXPECT_FALSE(Setting->GroupBox1->Enabled());
    // The test ends the measurement itself, not the clock of the room.
    Setting->Timer1->SetInterval(3600000);

    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    // Advancing the frames does not yet count them; the blocks have to be served before the sums
    // are complete.
    ASSERT_TRUE(ServeUntil([] { return Form1->CalBlockCount >= 3; }));
    Setting->Timer1Timer(Setting->Timer1);

    // Each block holds whole loops of the sine, so the average over the blocks is exactly 2 *
    // 16383.
    EXPECT_EQ(double(Setting->LeftMeasured), 32766);
    EXPECT_EQ(double(Setting->RightMeasured), 32766);
    EXPECT_EQ(Setting->Label4->Caption(), "49.997%");
    EXPECT_EQ(Setting->Label3->Caption(), "49.997%");
    EXPECT_EQ(Form1->ChannelMode, 1);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_FALSE(Setting->Timer1->Enabled());
    EXPECT_TRUE(Setting->Button5->Enabled());
    EXPECT_TRUE(Setting->Cal->Enabled());
    EXPECT_TRUE(Setting->Button32->Enabled());
    EXPECT_EQ(Setting->CalibrationFileName, "Untitled");

    // Applied: a sine of peak 8191 reads half a volt peak to peak.
    Setting->Cal->SetChecked(true);
    EXPECT_DOUBLE_EQ(double(Form1->VoltsPerUnit), 1.0 / 32766);
    EXPECT_EQ(Form1->ReadoutUnit, "Vpp");
    Form1->StatisticsCountA = 4096;
    Form1->ShowStatsA(-8191, 8191, 1000, 0, 0);
    extended pp = 0;
    ASSERT_TRUE(TryStrToFloat(Form1->Pp->Caption(), pp)) << Form1->Pp->Caption();
    // 16382 units out of 32766 for 1 V.
    EXPECT_NEAR(double(pp), 0.49996948, 5e-6);
    EXPECT_EQ(FloatToStrF(pp, ffFixed, 15, 2), "0.50");

    // Saved, and brought back applied after a restart.
    const std::string cal = (folder_ / "sine.cal").string();
    ScriptedDialogs().QueueFile(cal);
    Setting->Button32Click(Setting->Button32);
    Setting->Button3Click(Setting->Button3);  // "Save Config."
    // Playback ends before the form is deleted and built again.
    Silence();
    delete Form1;
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Setting->CalibrationFileName, cal);
    EXPECT_TRUE(Form1->CalibrationApplied);
    // What the input-mixer set-up does at start with the two keys.
    const bool applied = Form1->CalibrationApplied;
    Setting->Cal->SetChecked(false);
    Setting->LoadCalibrationFile(Setting->CalibrationFileName);
    Setting->Cal->SetChecked(applied);
    EXPECT_DOUBLE_EQ(double(Form1->VoltsPerUnit), 1.0 / 32766);
    EXPECT_EQ(Form1->ReadoutUnit, "Vpp");
}

// No frames are advanced, so the count is still zero when the timer's handler runs. The previous
// result has to survive, and the mode and controls return as after any other end.
TEST_F(CalibrationMeasure, NoBlockChangesNothing)
{
    // A recognisable value, to show that the old level was not overwritten.
    Setting->LeftMeasured = 1234;
    Setting->Button5Click(Setting->Button5);
    ASSERT_TRUE(Form1->Capturing);
    Setting->Timer1->SetInterval(3600000);
    Setting->Timer1Timer(Setting->Timer1);
    EXPECT_EQ(Setting->LeftMeasured, 1234);
    EXPECT_FALSE(Setting->CalibrationReady);
    EXPECT_FALSE(Setting->Cal->Enabled());
    EXPECT_FALSE(Setting->Button32->Enabled());
    EXPECT_NE(Setting->CalibrationFileName, "Untitled");
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_TRUE(Setting->Button5->Enabled());
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0],
              "No signal was measured (no block in 20 buffer times). The calibration was not changed.");
}

// A measurement stops the capture at its end only if it started it. Here the capture was the
// user's, so it goes on, in mode 0 as before.
TEST_F(CalibrationMeasure, ARunningCaptureKeepsRunning)
{
    PlaySine();
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Setting->Button5Click(Setting->Button5);
    Setting->Timer1->SetInterval(3600000);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 2);
    ASSERT_TRUE(ServeUntil([] { return Form1->CalBlockCount >= 2; }));
    Setting->Timer1Timer(Setting->Timer1);
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->ChannelMode, 0);
    EXPECT_EQ(double(Setting->LeftMeasured), 32766);
    Press();
}

// The main window's "On"/"Off" during a measurement ends it without a result;
// the capture is then the user's, and the measurement's end cannot undo it.
TEST_F(CalibrationMeasure, OnOffDuringTheMeasurementCancelsItAndTheCaptureIsTheUsers)
{
    // Runs with and without a capture beforehand. "Off" must stop the capture in both, even where
    // the normal end of a measurement would have left it running.
    for (const bool wasCapturing : {false, true}) {
        SCOPED_TRACE(wasCapturing ? "capturing before" : "stopped before");
        Form1->Channels->SetItemIndex(1);
        Form1->ChannelsChange(Form1->Channels);
        PlaySine();
        if (wasCapturing)
            Press();
        Setting->LeftMeasured = 1234;
        Setting->Button5Click(Setting->Button5);
        ASSERT_TRUE(Form1->Capturing);
        Setting->Timer1->SetInterval(3600000);
        // One block is already counted, so a result could be made; the cancel must discard it.
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
        ASSERT_TRUE(ServeUntil([] { return Form1->CalBlockCount >= 1; }));

        Press();  // "Off"
        EXPECT_FALSE(Form1->Capturing);
        EXPECT_FALSE(Setting->Timer1->Enabled());
        EXPECT_EQ(Form1->ChannelMode, 1);
        // The channel box of the settings page has to follow the mode back as well.
        EXPECT_EQ(Setting->Channels->ItemIndex(), 1);
        EXPECT_TRUE(Setting->Button5->Enabled());
        EXPECT_TRUE(Setting->Edit1->Enabled());
        EXPECT_TRUE(Setting->GroupBox1->Enabled());
        EXPECT_EQ(Form1->OnButton->Caption(), "On");
        EXPECT_FALSE(Form1->OnButton->Down());
        // No result and nothing said: the user stopped it.
        EXPECT_EQ(Setting->LeftMeasured, 1234);
        EXPECT_FALSE(Setting->CalibrationReady);
        EXPECT_TRUE(Boxes().empty());

        // "On" captures, in the user's mode, and keeps capturing.
        Press();
        ASSERT_TRUE(Form1->Capturing);
        EXPECT_EQ(Form1->OnButton->Caption(), "Off");
        // If the count stayed open, the user's own blocks would go on adding to a measurement that
        // is over.
        const std::int32_t counted = Form1->CalBlockCount;
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
        ASSERT_TRUE(ServeUntil([] { return Blocks() >= 3; }));
        EXPECT_TRUE(Form1->Capturing);
        EXPECT_EQ(Form1->ChannelMode, 1);
        EXPECT_EQ(Form1->CalBlockCount, counted);
        Press();
        ASSERT_FALSE(Form1->Capturing);
        Silence();
    }
}

// A capture that does not start (the device refuses it, or the long-buffer
// question is answered Cancel) ends the measurement at once: nothing is
// measured, the mode and the page's controls return, "On" shows, and the
// next "On" captures.
TEST_F(CalibrationMeasure, AStartThatDoesNotHappenEndsTheMeasurementAtOnce)
{
    // arrange makes the next start fail; box is the text the failed start itself must show.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string box;
    };
    // The refusals are far more than one start needs, so a retry cannot slip through. In the
    // second row 8192 points at 2000 Hz last 4.096 s, which brings up the question about the long
    // buffer.
    const std::vector<Case> cases = {
        {"refused by the device", [] { Loopback().RefuseNextOpens(1000); },
         "Error starting device. Try to select another device or change parameters (SETTINGS windows)."},
        {"long buffer cancelled",
         [] {
             Form1->SamplingRate = 2000;
             Setting->ComboBox3->SetText("8192");
             Form1->BufferPoints = 8192;
             ScriptedDialogs().QueueButton(IDCANCEL);
         },
         "The time to stop KL is about 4seconds, due to the buffer dimension (8192 points) and the selected "
         "sampling frequency. Are you sure?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs().Clear();
        Form1->Channels->SetItemIndex(1);
        Form1->ChannelsChange(Form1->Channels);
        // Taken before arrange runs, because the second case changes the rate and the buffer size.
        const std::int32_t rate = Form1->SamplingRate;
        const String points = Setting->ComboBox3->Text();
        // Disabled beforehand, so finding it enabled later would mean that a result had been made.
        Setting->Button32->SetEnabled(false);
        Setting->LeftMeasured = 1234;
        c.arrange();

        Setting->Button5Click(Setting->Button5);
        EXPECT_FALSE(Form1->Capturing);
        EXPECT_FALSE(Setting->Timer1->Enabled());
        EXPECT_EQ(Form1->ChannelMode, 1);
        EXPECT_TRUE(Setting->Button5->Enabled());
        EXPECT_TRUE(Setting->Edit1->Enabled());
        EXPECT_FALSE(Setting->Button32->Enabled());
        EXPECT_EQ(Setting->LeftMeasured, 1234);
        EXPECT_EQ(Form1->OnButton->Caption(), "On");
        EXPECT_FALSE(Form1->OnButton->Down());
        // The start's own word, and no "No signal was measured" after it.
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), c.box);

        // The faults go and the old rate and size return before the capture is tried again, so
        // this part tests what the failed start left behind and not the fault itself.
        Loopback().ClearFaults();
        Form1->SamplingRate = rate;
        Setting->ComboBox3->SetText(points);
        Form1->BufferPoints = StrToIntDef(points, 4096);
        PlaySine();
        Press();
        ASSERT_TRUE(Form1->Capturing);
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 2);
        EXPECT_TRUE(ServeUntil([] { return Blocks() >= 2; }));
        Press();
        Silence();
    }
}

// Closing the program during a measurement saves the user's channel mode,
// not the "A and B" the measurement borrowed.
TEST_F(CalibrationMeasure, ClosingDuringTheMeasurementSavesTheUsersMode)
{
    Form1->Channels->SetItemIndex(1);
    Form1->ChannelsChange(Form1->Channels);
    Setting->Button5Click(Setting->Button5);
    ASSERT_TRUE(Setting->Timer1->Enabled());
    ASSERT_EQ(Form1->ChannelMode, 2);
    Setting->Timer1->SetInterval(3600000);

    ScriptedDialogs().QueueButton(IDYES);  // close without saving the calibration
    TCloseAction action = caHide;
    // Called directly, so the form still exists afterwards and the fixture deletes it as usual.
    Form1->FormClose(Form1, action);
    // caNone would mean that the close was refused, and then the saved file would prove nothing.
    ASSERT_NE(action, caNone);
    TIniFile ini((folder_ / "korvelle.INI").string());
    // The default of -1 tells a missing key from a saved mode.
    EXPECT_EQ(ini.ReadInteger("Feature", "Channel", -1), 1);
}

// "Open Config" and "Default Conf." during a measurement end it first: the
// mode they bring stays, no later end of the measurement puts the borrowed
// one back.
TEST_F(CalibrationMeasure, ReplacingTheSettingsDuringTheMeasurementEndsIt)
{
    // This file holds mode 3, which differs from the user's 1, the borrowed 2 and the default 0,
    // so the mode found after a command shows where it came from.
    const std::string saved = (folder_ / "mode3.ini").string();
    Form1->Channels->SetItemIndex(3);
    Form1->ChannelsChange(Form1->Channels);
    ScriptedDialogs().QueueFile(saved);
    Setting->Button6Click(Setting->Button6);  // "Save As"
    ASSERT_TRUE(std::filesystem::exists(saved));

    struct Case {
        const char* name;
        std::function<void()> command;
        int mode;
    };
    const std::vector<Case> cases = {
        {"Open Config",
         [&] {
             ScriptedDialogs().QueueFile(saved);
             Setting->Button4Click(Setting->Button4);
         },
         3},
        {"Default Conf.",
         [] {
             ScriptedDialogs().QueueButton(IDOK);
             Setting->Button2Click(Setting->Button2);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to mode 1 for each command, so neither expected mode is already in place before it
        // runs.
        Form1->Channels->SetItemIndex(1);
        Form1->ChannelsChange(Form1->Channels);
        Setting->Button5Click(Setting->Button5);
        ASSERT_TRUE(Setting->Timer1->Enabled());
        ASSERT_EQ(Form1->ChannelMode, 2);
        c.command();
        EXPECT_FALSE(Setting->Timer1->Enabled());
        EXPECT_EQ(Form1->ChannelMode, c.mode);
        EXPECT_TRUE(Setting->Button5->Enabled());
        // Stops a capture the command may have left running, so the next one starts from the same
        // state.
        if (Form1->Capturing)
            Press();
    }
}
