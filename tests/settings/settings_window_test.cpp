// The settings window as a whole: construction, OK, Help, the version
// check, tab changes and the colour buttons, with a plain owner form (no
// main window).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/Global_var.h"
#include "generator/Custom.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "mainwindow/HelpViewer.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "vcl/SysUtils.h"

namespace {

// Counts the handlers of other parts that OK relies on.
class ProbeSetting : public TSetting {
public:
    using TSetting::TSetting;
    // These counters run for the whole test and are never reset, so a second OK adds to what the
    // first left.
    int confirmRuns = 0;
    // Grows in step with delayKeys: entry i of both lists comes from the same call, which keeps
    // the order of the two edits visible.
    std::vector<const TObject*> delayEdits;
    std::vector<char> delayKeys;
    int yAxisRuns = 0;

    // This override replaces the inherited handler and does not call it, so a test sees that OK
    // asked for the confirmation without its effects.
    void Button30Click(TObject*) override { ++confirmRuns; }
    void Edit26KeyPress(TObject* sender, char& key) override
    {
        delayEdits.push_back(sender);
        delayKeys.push_back(key);
    }
    void Edit27KeyPress(TObject* sender, char& key) override
    {
        delayEdits.push_back(sender);
        delayKeys.push_back(key);
    }
    void YaxisScopeClick(TObject*) override { ++yAxisRuns; }
};

// Gives each test a fresh hidden window under an owner form. The window is a raw pointer because
// the owner deletes it, and the global colour table is set to its defaults on both sides of a
// test, so changed colours do not reach the next one.
class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A main window left by another test would break the premise of a plain owner; the fatal
        // assertion leaves SetUp before anything is built.
        ASSERT_EQ(Form1, nullptr);
        owner = std::make_unique<TForm>(nullptr);
        window = NewForm<ProbeSetting>(owner.get());
        Setting = window;
        // Binding comes after the assignment, so that the global already holds the window whose
        // deletion is to clear it.
        window->BindPointer(&Setting);
        DisplayColors = DefaultDisplayColors();
    }
    void TearDown() override
    {
        owner.reset();  // deletes the window, which clears Setting
        DisplayColors = DefaultDisplayColors();
    }

    std::unique_ptr<TForm> owner;
    ProbeSetting* window = nullptr;
};

TEST_F(SettingsWindow, ConstructionBuildsTheSharedStateHidden)
{
    EXPECT_FALSE(window->Showing());
    EXPECT_EQ(window->Caption(), "Settings");
    EXPECT_EQ(window->ClientWidth(), 630);
    EXPECT_EQ(window->ClientHeight(), 298);

    ASSERT_NE(WAVE, nullptr);
    EXPECT_EQ(window->Label82->Caption(), "Inductance (\u00B5H)");
    EXPECT_EQ(window->DecibelFullScale, double(FullScaleRange));
    EXPECT_EQ(window->NumSamples, 1);
    EXPECT_EQ(window->UnitDivisor, 1.0L);
    EXPECT_EQ(window->SmoothWindow, 1);
    EXPECT_EQ(window->WarnLowRateOnce, 1);
    EXPECT_EQ(window->ReferenceEditQuiet, 1);
    EXPECT_EQ(window->BandCount, 10);
    // Index 499 lies far beyond the ten bands in use, so this checks that the unused tail starts
    // at zero too.
    EXPECT_EQ(window->BandUpper[499], 0.0L);
    EXPECT_TRUE(window->Series1->FastPen());
    EXPECT_FALSE(window->Series1->DrawAllPoints());
    EXPECT_TRUE(window->Chart1->FastAxes());

    // The hidden noise edits sit exactly on the edits they stand in for.
    const std::pair<TEdit*, TEdit*> overlays[] = {{window->MeanMCL, window->Edit47},
                                                  {window->MeanMCR, window->Edit48},
                                                  {window->DevMCL, window->Edit50},
                                                  {window->DevMCR, window->Edit51}};
    for (const auto& [hidden, shown] : overlays) {
        EXPECT_EQ(hidden->Left(), shown->Left()) << hidden->Name();
        EXPECT_EQ(hidden->Top(), shown->Top()) << hidden->Name();
    }

    // FormCreate: the pre-trigger limit of the program, ticks at zero.
    EXPECT_EQ(window->UpDown5->Max(), 5);
    EXPECT_EQ(window->TickMarks(window->TrackBar6), std::vector<int>{0});
    EXPECT_EQ(window->TickMarks(window->TrackBar11), std::vector<int>{0});

    // The input level shown from the bar: maximum minus position.
    const int level = window->TrackBar16->Max() - window->TrackBar16->Position();
    // The expected text is worked out from the bar itself, with 65535 as 100 %, so the check holds
    // for whatever position the bar starts at.
    EXPECT_EQ(window->Label63->Caption(), FloatToStrF(level * 100.0L / 65535.0L, ffFixed, 15, 2) + "%");
    // Building the window must not raise a dialog.
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

TEST_F(SettingsWindow, ShowInputLevelWritesPercentWithTwoDecimals)
{
    // Silver is set first so that finding clWindow afterwards proves the call itself recolours the
    // edit.
    window->Edit15->SetColor(clSilver);
    // 32767 * 100 / 65535 is 49.9992, which two decimals round to 50.00; the label carries a
    // percent sign, the edit only the number.
    window->ShowInputLevel(32767);
    EXPECT_EQ(window->Label63->Caption(), "50.00%");
    EXPECT_EQ(window->Edit15->Text(), "50.00");
    EXPECT_EQ(window->Edit15->Color(), clWindow);
    window->ShowInputLevel(65535);
    EXPECT_EQ(window->Edit15->Text(), "100.00");
}

TEST_F(SettingsWindow, OkAppliesTheDelaysConfirmsOnlyAPendingRateAndHides)
{
    window->Show();
    EXPECT_EQ(window->TickMarks(window->TrackBar16).size(), 9u);  // painted on show
    // Set to a nonzero value so that the zero expected after OK shows a reset and not the starting
    // state.
    window->ChangeSourceMode = 1;
    // The first half needs this button disabled: its enabled state is what tells OK that a rate is
    // waiting for confirmation.
    ASSERT_FALSE(window->Button30->Enabled());
    window->Button1->Click();
    EXPECT_EQ(window->confirmRuns, 0);
    ASSERT_EQ(window->delayEdits.size(), 2u);
    EXPECT_EQ(window->delayEdits[0], window->Edit26);
    EXPECT_EQ(window->delayEdits[1], window->Edit27);
    // 13 is the Enter key: OK applies each delay by calling the edit's key handler as if Enter had
    // been pressed in it, Edit26 before Edit27.
    EXPECT_EQ(window->delayKeys, (std::vector<char>{13, 13}));
    EXPECT_EQ(window->ChangeSourceMode, 0);
    EXPECT_FALSE(window->Visible());

    window->Show();
    // Enabling the button is the only change from the first round, so the one confirmation counted
    // below comes from it. The delay list goes from 2 to 4 entries because OK applies both delays
    // again.
    window->Button30->SetEnabled(true);
    window->Button1->Click();
    EXPECT_EQ(window->confirmRuns, 1);
    EXPECT_EQ(window->delayEdits.size(), 4u);
    EXPECT_FALSE(window->Visible());
}

TEST_F(SettingsWindow, HelpOpensTheFileOfTheActivePage)
{
    const std::pair<TTabSheet*, const char*> pages[] = {
        {window->TabSheet1, "Help\\Main.rtf"},       {window->TabSheet7, "Help\\Spectrum.rtf"},
        {window->TabSheet8, "Help\\Scope.rtf"},      {window->TabSheet2, "Help\\Calibrate.rtf"},
        {window->TabSheet3, "Help\\InOut.rtf"},      {window->TabSheet5, "Help\\Filters.rtf"},
        {window->TabSheet4, "Help\\Colors.rtf"},     {window->TabSheet6, "Help\\Capture.rtf"},
        {window->TabSheet9, "Help\\Thd.rtf"},        {window->TabSheet10, "Help\\Uncertainty.rtf"},
        {window->ZRLC, "Help\\ZRLC.rtf"},
    };
    for (const auto& [page, file] : pages) {
        // Clearing on each pass makes the empty-records check below speak for this page alone.
        ScriptedDialogs().Clear();
        window->PageControl1->SetActivePage(page);
        window->Button20->Click();
        EXPECT_EQ(LastHelpFile(), file) << page->Caption();
        // No help folder here: the viewer reports the missing file by name,
        // without a message box.
        EXPECT_TRUE(ScriptedDialogs().Records().empty());
        ASSERT_NE(QuickHelp, nullptr);
        EXPECT_EQ(QuickHelp->Help->PlainText(), MissingHelpText(file));
    }
    // Without a page the lookup still returns a file name, a fixed fallback, instead of failing.
    EXPECT_EQ(window->HelpFileOf(nullptr), "Help\\UNKNOWNFILE.rtf");
}

TEST_F(SettingsWindow, HelpSaysWhyATopicItCannotReadIsNotShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    // A folder takes the topic's own name, so the path exists but cannot be read as a file.
    std::filesystem::create_directories(folder / "Help" / "Spectrum.rtf");
    const std::filesystem::path big = folder / "Help" / "Main.rtf";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the resize below extends it.
    std::ofstream(big) << "{\\rtf1 Title\\par}";
    // Sparse: over the cap without taking the disk.
    std::filesystem::resize_file(big, 200'000'000);
    // Declared after dir and therefore destroyed before it: the old working folder is back before
    // the temporary one is removed, also when a fatal assertion leaves the test early.
    struct InFolder {
        std::filesystem::path previous = std::filesystem::current_path();
        ~InFolder() { std::filesystem::current_path(previous); }
    } inFolder;
    // The topics are found relative to the working folder, so moving there puts the two prepared
    // entries in place of the real help.
    std::filesystem::current_path(folder);

    const struct {
        TTabSheet* page;
        const char* file;
        const char* reason;
    } cases[] = {
        {window->TabSheet1, "Help\\Main.rtf", "it is larger than 256 KiB"},
        {window->TabSheet7, "Help\\Spectrum.rtf", "it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        window->PageControl1->SetActivePage(c.page);
        window->Button20->Click();
        ASSERT_NE(QuickHelp, nullptr);
        EXPECT_EQ(QuickHelp->Help->PlainText(), "Cannot read " + HelpTopicPath(c.file) + ": " + c.reason + ".");
    }
}

TEST_F(SettingsWindow, VersionCheckReportsTheMissingCompanionProgram)
{
    // The answer is queued before the click, because the box asks for it while the click is still
    // being handled.
    ScriptedDialogs().QueueButton(IDOK);
    window->ButtonCheck->Click();
    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot find check.exe utilities");
    EXPECT_EQ(boxes[0].caption, "Korvelle");
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING | MB_SYSTEMMODAL);
    EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(SettingsWindow, TabChangeClearsSourcePermissionAndLocksACalibratedSource)
{
    window->ChangeSourceMode = 1;
    window->Cal->SetChecked(false);
    // The handler is called directly, so the active page stays as it was and only the handler's
    // own effects are seen.
    window->PageControl1Change(window->PageControl1);
    EXPECT_EQ(window->ChangeSourceMode, 0);
    EXPECT_TRUE(window->Input->Enabled());

    window->Cal->SetChecked(true);
    window->PageControl1Change(window->PageControl1);
    EXPECT_FALSE(window->Input->Enabled());

    // Tick marks at the tenths of the input level range.
    EXPECT_EQ(window->TickMarks(window->TrackBar16),
              (std::vector<int>{6553, 13107, 19660, 26214, 32767, 39321, 45874, 52428, 58981}));
}

TEST_F(SettingsWindow, ColourButtonsTakeTheChosenColourAndKeepItOnCancel)
{
    struct Case {
        TButton* button;
        int entry;
        TPanel* swatch;
        // Whether a chosen colour must also run YaxisScopeClick once; of the cases below, only the
        // main panel's colour does not.
        bool redrawsReadouts;
    };
    const Case cases[] = {
        {window->Button23, dcLeft, window->Panel1, true},      {window->Button24, dcRight, window->Panel2, true},
        {window->Button25, dcTransfer, window->Panel3, true},  {window->Button26, dcSum, window->Panel4, true},
        {window->Button27, dcDifference, window->Panel5, true}, {window->Button29, dcMainPanel, window->Panel6, false},
        {window->Button37, dcCross, window->Panel7, true},     {window->Button41, dcBackground, window->Panel8, true},
        {window->Button59, dcZrlc, window->Panel9, true},
    };
    for (const Case& c : cases) {
        ScriptedDialogs().Clear();
        // Taken before the click overwrites the entry, since the colour the first chooser opened
        // with is checked only at the end of the pass.
        const TColor before = DisplayColors[c.entry];
        // The counter adds up over all cases, so each case compares the difference.
        const int yAxisBefore = window->yAxisRuns;
        ScriptedDialogs().QueueColor(0x123456);
        c.button->Click();
        EXPECT_EQ(DisplayColors[c.entry], 0x123456) << c.button->Caption();
        EXPECT_EQ(c.swatch->Color(), 0x123456) << c.button->Caption();
        EXPECT_EQ(window->yAxisRuns - yAxisBefore, c.redrawsReadouts ? 1 : 0) << c.button->Caption();

        ScriptedDialogs().QueueChooserCancel();
        c.button->Click();
        EXPECT_EQ(DisplayColors[c.entry], 0x123456) << c.button->Caption();

        // The chooser opened with the entry's value each time (a system
        // colour as the colour it stands for).
        const auto choosers = ScriptedDialogs().ChooserRecords();
        ASSERT_EQ(choosers.size(), 2u);
        EXPECT_EQ(TColor(choosers[0].color), ColorToRGB(before)) << c.button->Caption();
        EXPECT_EQ(TColor(choosers[1].color), 0x123456);
        EXPECT_FALSE(choosers[0].font);
    }
}

TEST_F(SettingsWindow, RestoreDefaultColoursSetsTheDefaultTable)
{
    // Fills the table with greys that differ from the default at every index (entry 4 becomes
    // 0x040404 where black is expected), so an entry the button skipped would show.
    for (int i = 0; i < DisplayColorCount; ++i)
        DisplayColors[i] = 0x010101 * i;
    window->Button28->Click();
    // The entry with the high byte FF is a VCL system colour; table and swatch must both hold it
    // in that form, not as the RGB value it stands for.
    const TColor expected[DisplayColorCount] = {0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0x000000,
                                                TColor(0xFF00000F), 0xFF0000, 0x000080, 0xFF0000};
    for (int i = 0; i < DisplayColorCount; ++i) {
        EXPECT_EQ(DisplayColors[i], expected[i]) << "entry " << i;
        EXPECT_EQ(window->ColorSwatch(i)->Color(), expected[i]) << "entry " << i;
    }
}

TEST_F(SettingsWindow, FontButtonGivesTheChosenFontToTheWindowAndKeepsItOnCancel)
{
    FontChoice chosen;
    chosen.name = "Monospace";
    chosen.size = 11;
    chosen.bold = true;
    ScriptedDialogs().QueueFont(chosen);
    window->Button22Click(window->Button22);
    EXPECT_EQ(window->FontName(), "Monospace");
    EXPECT_EQ(window->FontSize(), 11);
    EXPECT_TRUE(window->FontBold());

    // The second chooser is cancelled after a font was taken, so the size must stay at the chosen
    // 11 and not fall back to the earlier one.
    ScriptedDialogs().QueueChooserCancel();
    window->Button22Click(window->Button22);
    EXPECT_EQ(window->FontSize(), 11);
    const auto choosers = ScriptedDialogs().ChooserRecords();
    ASSERT_EQ(choosers.size(), 2u);
    // The records of both choosers are kept in order; the second shows that a chooser opens with
    // the font the window has now.
    EXPECT_TRUE(choosers[1].font);
    EXPECT_EQ(choosers[1].fontChoice.name, "Monospace");
}

// Uses no fixture, as these lookups need neither a window nor the global colour table.
TEST(DisplayColorRecord, ReaderDefaultsDifferOnlyWhereTheFullReadWins)
{
    // A file without colour keys ends with the full read's difference and
    // transfer colours, not the early read's white.
    EXPECT_EQ(EarlyReadDefaultColor(dcDifference), 0xFFFFFF);
    EXPECT_EQ(FullReadDefaultColor(dcDifference), 0xFF00FF);
    EXPECT_EQ(EarlyReadDefaultColor(dcTransfer), 0xFFFFFF);
    EXPECT_EQ(FullReadDefaultColor(dcTransfer), 0xFF0000);
    EXPECT_EQ(std::string(DisplayColorKey(dcDifference)), "Color difference Channel");
    EXPECT_EQ(DisplayColorWriteOrder[3], dcBackground);
    // The count is one past the last valid entry, the smallest index that must be refused.
    EXPECT_THROW(DisplayColorKey(DisplayColorCount), std::out_of_range);
}

}  // namespace
