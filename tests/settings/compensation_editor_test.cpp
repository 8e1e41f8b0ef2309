// The compensation editor on the real main window: opening from the
// records, the point commands, the preview against an independently
// computed natural spline (python3 scipy CubicSpline, bc_type='natural'),
// apply into the records and the engines, files, and the closing questions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include <QTimer>

#include "ConfigFixture.h"
#include "engine/Fft.h"
#include "settings/Compensation.h"
#include "settings/CompensationFile.h"

namespace {

// The tests drive the compensation editor by calling its handlers and reading the results from its
// lists, its preview, the main window's records and the engines. Points go from a record into the
// editor when it is built, are changed through the edit fields, and return to the record and the
// engines only on apply; the weighting is written at once. A record must therefore be filled
// before the editor opens. Dialog answers are queued before the handler that asks, and message
// texts gather until they are cleared.
std::vector<std::string> Keys(const TValueListEditor* e)
{
    std::vector<std::string> keys;
    // Row 0 is the title row and is counted by RowCount, so four points give a count of 5.
    for (int row = 1; row < e->RowCount(); ++row)
        keys.push_back(e->Key(row));
    return keys;
}

// Starts the program for each test and holds at most one editor, built on the settings window.
class CompensationEditor : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        Start();
        // These two values fix the bin spacing at 40960 / 4096 = 10 Hz, on which the expected
        // numbers of the preview and gain tests rest.
        ASSERT_EQ(Form1->FftSize, 4096);
        ASSERT_EQ(Form1->SamplingRate, 40960);
        ScriptedDialogs().Clear();
    }
    void TearDown() override
    {
        // The editor was built with Setting as its owner, so it goes before the base takes the
        // windows down.
        editor_.reset();
        ConfigFixture::TearDown();
    }
    // Writes the points from index 1 and closes them with a zero entry. The count is stored as
    // given, not derived, so a test can pass four points with a count of 5 or of 4.
    static void SetRecord(TCompensation& r, std::initializer_list<std::pair<double, double>> points, int count)
    {
        int i = 1;
        for (const auto& [f, l] : points) {
            r.Frequencies[i] = f;
            r.Levels[i] = l;
            ++i;
        }
        r.Frequencies[i] = 0;
        r.Levels[i] = 0;
        r.PointCount = count;
    }
    // Builds a new editor from the present records and destroys the one before it, so a reference
    // from an earlier call is no longer valid.
    TSComp& Open()
    {
        editor_ = std::make_unique<TSComp>(Setting);
        return *editor_;
    }
    // Enters a point as a user would, and calls the add handler directly.
    static void Type(TSComp& e, const char* frequency, const char* level)
    {
        e.Edit3->SetText(frequency);
        e.Edit4->SetText(level);
        e.Button6Click(e.Button6);
    }
    std::unique_ptr<TSComp> editor_;
};

}  // namespace

TEST_F(CompensationEditor, OpeningShowsTheRisingPointsOfTheRecords)
{
    struct Case {
        std::initializer_list<std::pair<double, double>> points;
        int count;
        std::vector<std::string> shown;
    };
    // The first two rows hold the same points with counts 5 and 4 and must show the same list. In
    // the third, 50 does not rise above 100, so the list ends at 100.
    const Case cases[] = {
        {{{10, 0}, {100, 0}, {1000, 0}, {10000, 0}}, 5, {"10", "100", "1000", "10000"}},
        {{{10, 0}, {100, 0}, {1000, 0}, {10000, 0}}, 4, {"10", "100", "1000", "10000"}},
        {{{10, 1}, {100, 2}, {50, 3}}, 4, {"10", "100"}},
        {{{31.5, -1.25}, {1000, 0}}, 3, {"31.5", "1000"}},
    };
    for (const Case& c : cases) {
        SetRecord(Form1->CompensationA, c.points, c.count);
        TSComp& e = Open();
        EXPECT_EQ(Keys(e.ValueListEditor1), c.shown);
        // Loading a record is not a change, so there is nothing to apply yet.
        EXPECT_FALSE(e.Button4->Enabled());
        EXPECT_EQ(e.Height(), TSComp::ShortHeight);
    }
    // The editor of the last row is still open here, with -1.25 dB at 31.5 Hz.
    EXPECT_EQ(editor_->ValueListEditor1->Value(1), "-1.25");
    EXPECT_EQ(editor_->ValueListEditor1->TitleCaption(0), "Freq. (Hz)");
    EXPECT_EQ(editor_->ValueListEditor1->TitleCaption(1), "Level (dB)");
}

TEST_F(CompensationEditor, AddReplacesInsertsAppendsAndRefusesBadEntries)
{
    SetRecord(Form1->CompensationA, {{10, 0}, {100, 0}, {1000, 0}, {10000, 0}}, 5);
    TSComp& e = Open();
    // 1000 is already in the list, so only its level changes and the keys stay the same.
    Type(e, "1000", "3");
    EXPECT_EQ(Keys(e.ValueListEditor1), (std::vector<std::string>{"10", "100", "1000", "10000"}));
    EXPECT_EQ(e.ValueListEditor1->Value(3), "3");
    // 500 goes between 100 and 1000, 30000 after the last key, and 20.5 between 10 and 100. The
    // row of 30000 is 6 when added and 7 once 20.5 stands above it.
    Type(e, "500", "1");
    Type(e, "30000", "-2");
    Type(e, "20.5", "0.5");
    EXPECT_EQ(Keys(e.ValueListEditor1),
              (std::vector<std::string>{"10", "20.5", "100", "500", "1000", "10000", "30000"}));
    EXPECT_EQ(e.ValueListEditor1->Row(), 7);  // an appended point is selected
    EXPECT_FALSE(e.Saved);
    EXPECT_TRUE(e.Button4->Enabled());
    EXPECT_TRUE(MessageBoxTexts().empty());

    // A bad frequency, a zero or negative one, and a bad level are each refused with the same
    // message.
    for (const auto& bad : {std::pair<const char*, const char*>{"abc", "1"}, {"0", "1"}, {"-5", "1"}, {"100", "x"}}) {
        ScriptedDialogs().Clear();
        Type(e, bad.first, bad.second);
        ASSERT_EQ(MessageBoxTexts().size(), 1u) << bad.first;
        EXPECT_EQ(MessageBoxTexts()[0], "Wrong floating point.");
        // Seven points and the title row: a refused entry leaves the list as it was.
        EXPECT_EQ(e.ValueListEditor1->RowCount(), 8);
    }

    // Deleting a frequency the editor does not hold changes nothing.
    e.Button4->SetEnabled(false);
    // Apply was disabled just above, so it would show if this delete counted as a change.
    e.Edit3->SetText("777");
    e.Button7Click(e.Button7);
    EXPECT_EQ(e.ValueListEditor1->RowCount(), 8);
    EXPECT_FALSE(e.Button4->Enabled());
    e.Edit3->SetText("20.5");
    e.Button7Click(e.Button7);
    EXPECT_EQ(e.ValueListEditor1->RowCount(), 7);
    EXPECT_TRUE(e.Button4->Enabled());
}

TEST_F(CompensationEditor, AtMost9999PointsYetReplacingStillWorks)
{
    TSComp& e = Open();
    std::vector<String> keys, values;
    for (int i = 1; i <= TSComp::MaxPoints; ++i) {
        keys.push_back(IntToStr(i));
        values.push_back("0");
    }
    // Filling the list directly avoids 9999 calls of the add handler and brings it exactly to the
    // limit.
    e.ValueListEditor1->Assign(keys, values);
    // 20000 is a new key and would be point 10000, so it is refused.
    Type(e, "20000", "1");
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0], "A compensation curve holds at most 9999 points.");
    EXPECT_EQ(e.ValueListEditor1->RowCount(), 10000);
    // 9999 exists already, so the level is replaced, the count does not grow and no second message
    // appears.
    Type(e, "9999", "4");
    EXPECT_EQ(e.ValueListEditor1->Value(9999), "4");
    EXPECT_EQ(MessageBoxTexts().size(), 1u);

    // Applied, the record counts the title row: 10000, its last entry.
    e.Button4Click(e.Button4);
    EXPECT_EQ(Form1->CompensationA.PointCount, 10000);
    EXPECT_EQ(double(Form1->CompensationA.Frequencies[9999]), 9999);
    EXPECT_EQ(double(Form1->CompensationA.Levels[9999]), 4);
}

TEST_F(CompensationEditor, PreviewIsTheNaturalSplineAtTheBinFrequencies)
{
    // Three points, with a count of 4 for the title row as well.
    SetRecord(Form1->CompensationA, {{100, 0}, {1000, 6}, {10000, 0}}, 4);
    TSComp& e = Open();
    ASSERT_EQ(e.HalfPoints, 2048);
    // Bin i lies at 10 i Hz.
    const std::pair<int, double> expected[] = {{10, 0.0},
                                               {50, 2.773662551440329},
                                               {100, 6.0},
                                               {300, 13.884773662551446},
                                               {2000, 1.1522633744855284}};
    // Bin 2000 lies at 20000 Hz, above the last point at 10000 Hz. The expected value there
    // continues the last cubic piece and is not held at 0.
    for (const auto& [bin, db] : expected)
        EXPECT_NEAR(double(e.PreviewLeft[static_cast<std::size_t>(bin)]), db, 1e-9) << bin;
    ASSERT_EQ(e.Series1->Count(), 2048);
    // Index 99 shows 1000 Hz, which is bin 100: the series leaves out bin 0, so index i holds bin
    // i + 1.
    EXPECT_EQ(e.Series1->XValue(99), 1000.0);
    EXPECT_NEAR(e.Series1->YValue(99), 6.0, 1e-9);

    // Linear: straight between the points.
    e.Spline->SetItemIndex(1);
    e.SplineChange(e.Spline);
    // 500 Hz is 400 of the 900 Hz from 100 to 1000, giving about 2.67 dB. On the falling side,
    // 3000 Hz is 7000 Hz short of 10000, giving about 4.67 dB.
    EXPECT_NEAR(double(e.PreviewLeft[50]), 6.0 * 400 / 900, 1e-12);
    EXPECT_NEAR(double(e.PreviewLeft[300]), 6.0 * 7000 / 9000, 1e-12);
    EXPECT_EQ(e.CurveTypeLeft, 1);

    // A cubic curve of one point keeps the preview as it was.
    e.Spline->SetItemIndex(0);
    e.SplineChange(e.Spline);
    // Taken after the switch back to cubic, so it holds the spline value and not the linear one.
    const extended before = e.PreviewLeft[300];
    e.ValueListEditor1->Assign({"500"}, {"9"});
    // Assigning the list is followed by an explicit redraw, so the single point really reaches the
    // curve calculation.
    e.RedrawPreview();
    EXPECT_EQ(e.PreviewLeft[300], before);
}

TEST_F(CompensationEditor, ApplyStoresCountPlusOneAndGivesEachEngineItsOwnCurve)
{
    ASSERT_NE(Form1->EngineA, nullptr);
    ASSERT_NE(Form1->EngineB, nullptr);
    SetRecord(Form1->CompensationA, {{10, 0}, {1000, 0}, {10000, 0}}, 4);
    // Channel B gets a flat +6 dB curve, so an engine given the wrong channel's curve would show
    // at once.
    SetRecord(Form1->CompensationB, {{10, 6}, {1000, 6}, {10000, 6}}, 4);
    Form1->CompensationA.Enabled = Form1->CompensationB.Enabled = true;
    TSComp& e = Open();
    EXPECT_TRUE(e.CheckBox4->Checked());
    EXPECT_TRUE(e.CheckBox1->Checked());
    // The left channel is shown, so the points typed below go to the left list.
    EXPECT_EQ(e.ShownChannel(), 1);
    // Only the left curve changes: all its points at -3 dB.
    for (const char* f : {"10", "1000", "10000"})
        Type(e, f, "-3");
    // A new point between 1000 and 10000; it becomes the third of four, which is where the record
    // is checked.
    Type(e, "5000", "-3");
    e.Button4Click(e.Button4);
    EXPECT_FALSE(e.Button4->Enabled());
    EXPECT_EQ(Form1->CompensationA.PointCount, 5);  // four points plus the title row
    EXPECT_EQ(Form1->CompensationB.PointCount, 4);
    EXPECT_EQ(double(Form1->CompensationA.Frequencies[3]), 5000);
    EXPECT_TRUE(Form1->EngineA->CompensationEnabled);
    EXPECT_TRUE(Form1->EngineB->CompensationEnabled);
    for (int bin : {1, 100, 1000, 2048}) {
        // The gain undoes the curve: -3 dB becomes 10^(3/20), about 1.4125, and +6 dB in the other
        // engine becomes 10^(-6/20), about 0.5012. Flat curves give the same gain at every bin
        // tried, even above the last point.
        EXPECT_NEAR(double(Form1->EngineA->BinGain[bin]), 1.4125375446227544, 1e-12) << bin;
        EXPECT_NEAR(double(Form1->EngineB->BinGain[bin]), 0.5011872336272722, 1e-12) << bin;
    }
}

TEST_F(CompensationEditor, WeightingIsWrittenAtOnceAndCancelKeepsIt)
{
    TSComp& e = Open();
    e.CheckBox4->SetChecked(true);
    e.PesoL->SetItemIndex(2);
    // The record changes before the apply handler has run.
    EXPECT_EQ(Form1->CompensationA.Weighting, 2);
    EXPECT_TRUE(e.Button4->Enabled());
    e.Button5Click(e.Button5);  // nothing unsaved: no question
    EXPECT_EQ(e.ModalResult(), mrCancel);
    EXPECT_TRUE(MessageBoxTexts().empty());
    // Cancelling does not take the weighting back.
    EXPECT_EQ(Form1->CompensationA.Weighting, 2);
    EXPECT_EQ(Form1->SpeedButton1->Hint(), "Spectrum / mic compensation (ENABLED)");
}

TEST_F(CompensationEditor, CloseQuestionsFollowSavedAndApplied)
{
    TSComp& e = Open();
    Type(e, "2000", "1");
    // The answer goes to the question about cancelling, not to the editor, so refusing it keeps
    // the form open with mrNone.
    ScriptedDialogs().QueueButton(IDCANCEL);
    e.Button5Click(e.Button5);
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0], "Compensation modified NOT saved and NOT applied. Cancel anyway?");
    EXPECT_EQ(e.ModalResult(), mrNone);
    // Applying changes the wording of the next question but does not remove it, since the points
    // are still not in a file.
    e.Button4Click(e.Button4);
    ScriptedDialogs().QueueButton(IDCANCEL);
    e.Button5Click(e.Button5);
    EXPECT_EQ(MessageBoxTexts()[1], "Compensation modified and NOT saved. Cancel anyway?");
    ScriptedDialogs().QueueButton(IDOK);
    // The close button asks in its own words, and OK ends the form with mrOk instead of mrCancel.
    e.Button3Click(e.Button3);
    EXPECT_EQ(MessageBoxTexts()[2], "Compensation modified and NOT saved. Close anyway?");
    EXPECT_EQ(e.ModalResult(), mrOk);
}

TEST_F(CompensationEditor, ClearKeepsAWeightedChannelEnabled)
{
    // Without a weighting, clearing unticks the channel; with one, the channel still has an effect
    // and stays ticked.
    for (int weighting : {0, 1}) {
        Form1->CompensationA.Enabled = true;
        Form1->CompensationA.Weighting = weighting;
        TSComp& e = Open();
        e.Button10Click(e.Button10);
        EXPECT_EQ(e.CheckBox4->Checked(), weighting != 0) << weighting;
        // Clearing leaves the four standard frequencies, not an empty list.
        EXPECT_EQ(Keys(e.ValueListEditor1), (std::vector<std::string>{"10", "100", "1000", "10000"}));
        EXPECT_EQ(e.Edit1->Text(), "");
        EXPECT_TRUE(e.Button4->Enabled());
    }
}

TEST_F(CompensationEditor, FilesLoadWithNotesAndSaveWhatTheEditorShows)
{
    TSComp& e = Open();
    const std::string mic = Path("mic.cmp");
    std::ofstream(mic) << "Freq SPL\n20 -2\n1000 0\nabc\n1000 0.5\n20000 -4\n";
    ScriptedDialogs().QueueFile(mic);
    e.Button1Click(e.Button1);
    EXPECT_EQ(Keys(e.ValueListEditor1), (std::vector<std::string>{"20", "1000", "20000"}));
    EXPECT_EQ(e.ValueListEditor1->Value(2), "0.5");
    EXPECT_EQ(e.Edit1->Text(), mic);
    EXPECT_TRUE(e.Button4->Enabled());
    // Both notes arrive in a single message, which names the file without its folder.
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_NE(MessageBoxTexts()[0].find("Line 4 of mic.cmp cannot be read: abc"), std::string::npos) << MessageBoxTexts()[0];
    EXPECT_NE(MessageBoxTexts()[0].find("Line 5 of mic.cmp repeats the frequency of line 3"), std::string::npos);

    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile(Path("missing.cmp"));
    e.Button1Click(e.Button1);
    ASSERT_EQ(MessageBoxTexts().size(), 1u);
    EXPECT_EQ(MessageBoxTexts()[0], "Problem reading compensation file. Default value loaded.\n" +
                                        Path("missing.cmp") + ": No such file or directory.");
    EXPECT_EQ(e.ValueListEditor1->RowCount(), 1);

    // Save writes one line per row, four decimals, and reads back the same.
    Type(e, "31.5", "-1.125");
    Type(e, "123.456", "2");
    const std::string out = Path("out.cmp");
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile(out);
    e.Button8Click(e.Button8);
    // Frequency and level are separated by a tab, and 31.5 is written out as 31.5000.
    EXPECT_EQ(ReadAll(out), "31.5000\t-1.1250\n123.4560\t2.0000\n");
    EXPECT_TRUE(e.Saved);
    EXPECT_FALSE(e.Button8->Enabled());
    EXPECT_EQ(e.Edit1->Text(), out);

    // An existing file is only overwritten on OK.
    e.Button8->SetEnabled(true);
    // This unsaved point shows whether the file is touched: its line must not appear after the
    // refusal.
    Type(e, "50", "0");
    // Two dialogs follow each other here, first the file choice and then the overwrite question.
    ScriptedDialogs().QueueFile(out);
    ScriptedDialogs().QueueButton(IDCANCEL);
    e.Button8Click(e.Button8);
    EXPECT_EQ(MessageBoxTexts().back(), "File already exist. Overwrite?");
    EXPECT_EQ(ReadAll(out), "31.5000\t-1.1250\n123.4560\t2.0000\n");
    // A refused overwrite leaves the curve marked as unsaved.
    EXPECT_FALSE(e.Saved);
}

TEST_F(CompensationEditor, EditTogglesTheTallFormAndChannelsSwitchEditors)
{
    TSComp& e = Open();
    e.SpeedButton1Click(e.SpeedButton1);
    EXPECT_TRUE(e.EditPanelOpen);
    EXPECT_EQ(e.Height(), TSComp::TallHeight);
    // Index 1 selects the second channel, and its list and series replace those of the first.
    e.RadioGroup2->SetItemIndex(1);
    EXPECT_FALSE(e.ValueListEditor1->Visible());
    EXPECT_TRUE(e.ValueListEditor2->Visible());
    EXPECT_TRUE(e.Series2->Active());
    EXPECT_FALSE(e.Series1->Active());
    e.SpeedButton1Click(e.SpeedButton1);
    EXPECT_EQ(e.Height(), TSComp::ShortHeight);
}

TEST_F(CompensationEditor, TheSettingsButtonOpensItModallyAndReleasesTheButtons)
{
    // Both buttons are pressed beforehand so that their release can be seen after the editor
    // closes.
    Setting->SpeedButton1->SetDown(true);
    Form1->SpeedButton1->SetDown(true);
    bool seen = false;
    // The click below does not return until the editor closes. The timer is queued first and fires
    // inside the modal event loop, where it finds the editor and cancels it. Nothing is unsaved,
    // so no question holds it up.
    QTimer::singleShot(0, [&] {
        seen = SComp != nullptr;
        if (SComp)
            SComp->Button5Click(SComp->Button5);
    });
    Setting->SpeedButton1Click(Setting->SpeedButton1);
    EXPECT_TRUE(seen);
    // The global is set only while the editor is open.
    EXPECT_EQ(SComp, nullptr);
    EXPECT_FALSE(Setting->SpeedButton1->Down());
    EXPECT_FALSE(Form1->SpeedButton1->Down());
}
