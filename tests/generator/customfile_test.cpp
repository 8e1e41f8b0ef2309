// The Custom Function tab's file commands: Save Function As, Delete ALL,
// Open Function, refused files and failed saves.
#include "generator/GenFun.h"

#include "GeneratorTestSupport.h"
#include "engine/Global_var.h"
#include "generator/Custom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace generator_test;

namespace {

// TearDown destroys the window first, then resets the globals that outlive it: the harmonic table
// and the stored function path, which may point into this test's scratch folder.
class CustomFileTest : public GeneratorWindowFixture {
protected:
    void TearDown() override
    {
        GeneratorWindowFixture::TearDown();
        ClearWaveTable();
        DatiGeneratore.CustomFunction.clear();
    }
    std::string PathOf(const std::string& name) const { return files.PathOf(name); }
    // Fills the first three entries with odd harmonics: 1000, 3000 and 5000 Hz at 32767, 10922 and
    // 6553 steps (integer division by 1, 3 and 5). The names are written without the decimals the
    // program's own names carry, so a test can tell a kept name from a rebuilt one. The list box
    // follows only after RefreshHarmonicList.
    static void ThreeHarmonics()
    {
        const char* names[3] = {"Const,[-6.02][0][1000]", "Const,[-15.56][0][3000]", "Const,[-20.00][0][5000]"};
        for (int i = 0; i < 3; ++i) {
            WAVE[i].Clear();
            WAVE[i].Name = names[i];
            WAVE[i].Frequency = 1000.0 * (2 * i + 1);
            WAVE[i].AmplitudeInt = 32767 / (2 * i + 1);
        }
    }
    ScratchFolder files;
};

}  // namespace

TEST_F(CustomFileTest, SaveAsDeleteAllAndOpenAgain)
{
    TGenFun& g = *window;
    ThreeHarmonics();
    g.RefreshHarmonicList();
    g.Button22->SetEnabled(true);  // edited
    // Values unlike those set before opening the file again, so that the later checks can tell
    // where the settings came from.
    g.PreviewTimeDiv = 5;
    g.PreviewZoom = 40;
    const std::string path = PathOf("three.fun");
    ScriptedDialogs().QueueFile(path);
    g.Button25Click(nullptr);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(g.CustomFileName, path);
    EXPECT_EQ(g.GroupBox11->Caption(), "Custom Function: " + path);
    // A successful save turns Save Function off; this button's state is what marks unsaved
    // changes.
    EXPECT_FALSE(g.Button22->Enabled());
    const auto saveRecord = ScriptedDialogs().Records().at(0);
    EXPECT_EQ(saveRecord.file.filter, "Function files (*.fun)|*.FUN");

    // Delete ALL, cancelled: nothing changes.
    ScriptedDialogs().QueueButton(IDCANCEL);
    g.Button13Click(nullptr);
    EXPECT_EQ(g.ListBox1->Items()->Count(), 3);
    EXPECT_EQ(WAVE[2].Frequency, 5000);
    // Answered OK: the table, the list and the caption go; the file name stays.
    ScriptedDialogs().QueueButton(IDOK);
    g.Button13Click(nullptr);
    EXPECT_EQ(g.ListBox1->Items()->Count(), 0);
    EXPECT_TRUE(WAVE[0].Name.empty());
    EXPECT_EQ(g.GroupBox11->Caption(), "Custom Function: NONAME");
    EXPECT_EQ(g.CustomFileName, path);
    // Moved away from the saved 5 and 40, so finding those again after Open proves they were read
    // from the file.
    g.PreviewTimeDiv = 1;
    g.PreviewZoom = 256;

    // "Save Function" is off, so Open asks nothing first.
    ScriptedDialogs().Clear();
    // The earlier records were dropped just above, so the count of 1 below covers the file dialog
    // of Open alone.
    ScriptedDialogs().QueueFile(path);
    g.Button23Click(nullptr);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    ASSERT_EQ(g.ListBox1->Items()->Count(), 3);
    // The name comes back exactly as stored, not rebuilt from the values, which would give
    // "[0.00][3000.00]".
    EXPECT_EQ(g.ListBox1->Items()->Strings(1), "Const,[-15.56][0][3000]");
    EXPECT_EQ(g.ListBox1->ItemIndex(), 0);
    EXPECT_EQ(WAVE[1].Frequency, 3000);
    EXPECT_EQ(WAVE[2].AmplitudeInt, 6553);
    EXPECT_TRUE(WAVE[3].Name.empty());
    EXPECT_EQ(g.PreviewTimeDiv, 5) << "Save Function As keeps the preview settings";
    EXPECT_EQ(g.PreviewZoom, 40);
    EXPECT_EQ(DatiGeneratore.CustomFunction, path);
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

TEST_F(CustomFileTest, OpenWithUnsavedChangesAsksFirst)
{
    TGenFun& g = *window;
    // Enabling the button is enough to make the function count as unsaved; no harmonic has to
    // change.
    g.Button22->SetEnabled(true);
    ScriptedDialogs().QueueButton(IDCANCEL);
    g.Button23Click(nullptr);
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 1u) << "no file dialog after Cancel";
    EXPECT_EQ(records[0].text, "The current wave function could not be saved; continue anyway?");
    EXPECT_EQ(records[0].caption, "Warning!");
}

TEST_F(CustomFileTest, RefusedFileChangesNothing)
{
    TGenFun& g = *window;
    ThreeHarmonics();
    g.RefreshHarmonicList();
    // A marker value: if the refused load touched the record, this name would be gone.
    DatiGeneratore.CustomFunction = "before.fun";
    const std::string bad = PathOf("bad.fun");
    std::ofstream(bad) << "[Harm0]\nName=x\nFrequency=abc\n";
    ScriptedDialogs().QueueButton(IDOK);
    g.LoadFunctionFile(bad);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text,
              "Error reading .fun file. Check your function definition.\nbad.fun, Line 3: [Harm0] Frequency=abc");
    EXPECT_EQ(g.ListBox1->Items()->Count(), 3);
    // The first entry's name in the file, "x", is valid and comes before the bad line, so this
    // shows that nothing read before an error reaches the table.
    EXPECT_EQ(WAVE[0].Name, "Const,[-6.02][0][1000]");
    EXPECT_TRUE(g.CustomFileName.empty());
    EXPECT_EQ(DatiGeneratore.CustomFunction, "before.fun");
    EXPECT_EQ(g.GroupBox11->Caption(), "Custom Function: NONAME");
}

TEST_F(CustomFileTest, FailedSaveIsReportedAndKeepsSaveEnabled)
{
    TGenFun& g = *window;
    ThreeHarmonics();
    g.Button22->SetEnabled(true);
    // The folders in this path do not exist, so the file cannot be created.
    g.CustomFileName = PathOf("missing/folder/f.fun");
    g.Button22Click(nullptr);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    // rfind at position 0 tests for a prefix only; the reason after the colon is left open.
    EXPECT_EQ(ScriptedDialogs().Records()[0].text.rfind("Cannot save f.fun: ", 0), 0u);
    EXPECT_TRUE(g.Button22->Enabled());
    // Without a file name, Save Function asks for one.
    ScriptedDialogs().Clear();
    g.CustomFileName.clear();
    // Cancelling ends the command at the dialog, so the one record left shows that Save Function
    // asked for a file.
    ScriptedDialogs().QueueCancel();
    g.Button22Click(nullptr);
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].kind, DialogKind::SaveFile);
}

TEST_F(CustomFileTest, ScaleChangeRenamesEveryEntry)
{
    TGenFun& g = *window;
    ThreeHarmonics();
    g.RefreshHarmonicList();
    // Index 1 shows amplitudes in percent, index 0 in dB.
    g.scale->SetItemIndex(1);
    g.scaleClick(nullptr);
    EXPECT_EQ(g.Label38->Caption(), "Amplitude (%)");
    ASSERT_EQ(g.ListBox1->Items()->Count(), 3);
    // 32767, 10922 and 6553 of 65535 steps.
    EXPECT_EQ(g.ListBox1->Items()->Strings(0), "Const,[50.00%][0.00][1000.00]");
    EXPECT_EQ(g.ListBox1->Items()->Strings(1), "Const,[16.67%][0.00][3000.00]");
    EXPECT_EQ(g.ListBox1->Items()->Strings(2), "Const,[10.00%][0.00][5000.00]");
    EXPECT_EQ(WAVE[2].Name, "Const,[10.00%][0.00][5000.00]");
    // Renaming leaves the last entry selected, whereas opening a file selects the first.
    EXPECT_EQ(g.ListBox1->ItemIndex(), 2);
    g.scale->SetItemIndex(0);
    g.scaleClick(nullptr);
    // Rebuilt from AmplitudeInt, the only amplitude ThreeHarmonics sets after Clear: 20 *
    // log10(10922 / 65535) = -15.56. The trip through percent therefore costs no precision.
    EXPECT_EQ(g.ListBox1->Items()->Strings(1), "Const,[-15.56][0.00][3000.00]");
    EXPECT_EQ(g.Label38->Caption(), "Amplitude (dB)");
}

TEST_F(CustomFileTest, TheShippedExampleIsFoundByItsStoredNameFromTheWorkingFolder)
{
    TGenFun& g = *window;
    const std::filesystem::path folder = std::filesystem::path(PathOf("work"));
    std::filesystem::create_directories(folder / "WaveForm");
    std::filesystem::copy_file(std::filesystem::path(KORVELLE_SOURCE_DIR) / "WaveForm" / "Example.fun",
                               folder / "WaveForm" / "Example.fun");
    // The working folder belongs to the whole process. It is put back right after the load, before
    // the checks, so later tests do not run inside a scratch folder that is about to be removed.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The stored name uses backslashes and starts with one, yet it must resolve below the working
    // folder, not at the root of the drive.
    const bool loaded = g.LoadFunctionFile("\\WaveForm\\Example.fun");
    std::filesystem::current_path(saved);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    EXPECT_EQ(g.ListBox1->Items()->Count(), 3);
}
