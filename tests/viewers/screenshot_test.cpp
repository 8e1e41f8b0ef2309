// Screen shots and the screen-shot viewer: names from the clock, a shot
// that never replaces another, the folder that cannot be made, and the
// viewer's open, save, stretch and clipboard commands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/ScriptedDialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "viewers/SCview.h"

namespace fs = std::filesystem;

namespace {

ScreenShotTime NineFiveSeven() { return {9, 5, 7}; }

std::vector<std::string> Texts()
{
    std::vector<std::string> out;
    for (const RecordedDialog& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox)
            out.push_back(r.text);
    return out;
}

TEST(ScreenShotNames, HourMinuteSecondWithoutLeadingZeros)
{
    const std::vector<std::pair<ScreenShotTime, std::string>> cases = {
        {{9, 5, 7}, "Scope__9.5.7"},
        {{23, 59, 0}, "Scope__23.59.0"},
        {{0, 0, 0}, "Scope__0.0.0"},
        {{12, 30, 45}, "Scope__12.30.45"},
    };
    for (const auto& [time, name] : cases)
        EXPECT_EQ(ScreenShotBaseName("Scope", time), name);
    EXPECT_EQ(ScreenShotBaseName("Phase", {1, 2, 3}), "Phase__1.2.3");
}

// A window with a red panel of 120 x 80 pixels, in a folder of its own as
// the working directory.
struct ScreenShots : ::testing::Test {
    fs::path dir, previous;
    TForm* form = nullptr;
    TPanel* panel = nullptr;

    void SetUp() override
    {
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("screenshot_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        ScreenShotClock = NineFiveSeven;
        form = new TForm(nullptr);
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 120, 80);
        panel->SetColor(clRed);
        form->Show();
    }

    void TearDown() override
    {
        delete form;  // and the viewers it owns
        fs::current_path(previous);
        fs::remove_all(dir);
    }
};

TEST_F(ScreenShots, ShotIsShownNamedAndSavedUnstretched)
{
    TSCviewer* viewer = TakeScreenShot(form, "Scope", panel);
    ASSERT_NE(viewer, nullptr);
    const fs::path file = dir / "ScreenShot" / "Scope__9.5.7.bmp";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(LastScreenShot().file, file.string());
    EXPECT_EQ(viewer->Caption(),
              "Screen shot viewer 1.0 - Scope saved in file [" + file.string() + "] (KL directory)");
    EXPECT_TRUE(viewer->Visible());
    EXPECT_EQ(viewer->PictureWidth(), 120);
    EXPECT_EQ(viewer->PictureHeight(), 80);
    EXPECT_FALSE(viewer->Fittowindow1->Checked());
    EXPECT_FALSE(viewer->Image1->Stretch());
    EXPECT_EQ(viewer->Image1->Width(), 120);
    EXPECT_EQ(viewer->Image1->Height(), 80);
    // The picture is the panel's own drawing: red in its middle.
    EXPECT_EQ(viewer->Image1->Picture()->Image().pixel(60, 40) & 0xFFFFFF, 0xFF0000u);
    TBitmap saved;
    saved.LoadFromFile(file.string());
    EXPECT_EQ(saved.Width(), 120);
    EXPECT_EQ(saved.Image().pixel(60, 40) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ScreenShots, ASecondShotInTheSameSecondGetsANewName)
{
    TakeScreenShot(form, "Scope", panel);
    TakeScreenShot(form, "Scope", panel);
    TakeScreenShot(form, "Scope", panel);
    for (const char* name : {"Scope__9.5.7.bmp", "Scope__9.5.7_2.bmp", "Scope__9.5.7_3.bmp"})
        EXPECT_TRUE(fs::exists(dir / "ScreenShot" / name)) << name;
    EXPECT_EQ(LastScreenShot().file, (dir / "ScreenShot" / "Scope__9.5.7_3.bmp").string());
}

TEST_F(ScreenShots, AFolderThatCannotBeMadeIsReportedAndNothingWritten)
{
    std::ofstream(dir / "ScreenShot") << "a file in the folder's place";
    TSCviewer* viewer = TakeScreenShot(form, "Spectrum", panel);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Could not create folder " + (dir / "ScreenShot").string() + "."});
    EXPECT_EQ(LastScreenShot().file, "");
    EXPECT_EQ(viewer->Caption(), "Screen shot viewer 1.0");
    EXPECT_EQ(viewer->PictureWidth(), 120);
    std::vector<fs::path> bitmaps;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".bmp")
            bitmaps.push_back(e.path());
    EXPECT_TRUE(bitmaps.empty());
}

TEST_F(ScreenShots, ViewerOpensBitmapsAndRefusesOtherFiles)
{
    TakeScreenShot(form, "Scope", panel);
    const String shot = LastScreenShot().file;
    TSCviewer viewer(nullptr);
    EXPECT_EQ(viewer.Caption(), "Screen shot viewer 1.0");
    EXPECT_EQ(viewer.ClientWidth(), 484);
    EXPECT_EQ(viewer.ClientHeight(), 241);
    EXPECT_TRUE(viewer.Fittowindow1->Checked());
    ScriptedDialogs().QueueCancel();
    EXPECT_FALSE(viewer.OpenBitmap());
    ScriptedDialogs().QueueFile(shot);
    ASSERT_TRUE(viewer.OpenBitmap());
    EXPECT_EQ(viewer.Caption(), "Screen shot viewer 1.0 - " + shot);
    EXPECT_EQ(viewer.PictureWidth(), 120);
    EXPECT_EQ(viewer.ClientWidth(), 484);  // stretched: the window keeps its size
    const fs::path text = dir / "notes.bmp";
    std::ofstream(text) << "no picture";
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile(text.string());
    EXPECT_FALSE(viewer.OpenBitmap());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unknown file format.\n" + text.string()});
    // Sparse: over the cap without taking the disk.
    const fs::path huge = dir / "huge.bmp";
    fs::copy_file(shot, huge);
    fs::resize_file(huge, 200'000'000);
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile(huge.string());
    EXPECT_FALSE(viewer.OpenBitmap());
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Cannot open file \"" + huge.string() + "\": it is larger than 128 MiB"});
    EXPECT_EQ(viewer.PictureWidth(), 120);
    EXPECT_EQ(viewer.Caption(), "Screen shot viewer 1.0 - " + shot);
}

TEST_F(ScreenShots, ViewerSavesAskingBeforeOverwriting)
{
    TSCviewer* viewer = TakeScreenShot(form, "Scope", panel);
    const fs::path copy = dir / "copy.bmp";
    ScriptedDialogs().QueueFile(copy.string());
    ASSERT_TRUE(viewer->SaveBitmap());
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(viewer->Caption(), "Screen shot viewer 1.0 - " + copy.string());
    // Over an existing file: Cancel leaves file and caption.
    const fs::path other = dir / "other.bmp";
    std::ofstream(other) << "keep";
    ScriptedDialogs().QueueFile(other.string());
    ScriptedDialogs().QueueButton(IDCANCEL);
    EXPECT_FALSE(viewer->SaveBitmap());
    EXPECT_EQ(fs::file_size(other), 4u);
    EXPECT_EQ(viewer->Caption(), "Screen shot viewer 1.0 - " + copy.string());
    // A folder that does not exist.
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile((dir / "none" / "x.bmp").string());
    EXPECT_FALSE(viewer->SaveBitmap());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Problems saving file."});
}

TEST_F(ScreenShots, StretchTickResizesOnlyWhenCleared)
{
    TSCviewer* viewer = TakeScreenShot(form, "Scope", panel);
    viewer->SetClientWidth(400);
    viewer->Fittowindow1->Click();  // ticked: stretched, size kept
    EXPECT_TRUE(viewer->Image1->Stretch());
    EXPECT_EQ(viewer->ClientWidth(), 400);
    viewer->Fittowindow1->Click();  // cleared: the window fits the picture
    EXPECT_FALSE(viewer->Image1->Stretch());
    EXPECT_EQ(viewer->ClientWidth(), 120);
    EXPECT_EQ(viewer->Image1->Height(), 80);
}

TEST_F(ScreenShots, ClipboardCopySaysSo)
{
    TSCviewer* viewer = TakeScreenShot(form, "Scope", panel);
    viewer->SavetoClipboard1->Click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Data saved in Windows clipboard."});
    EXPECT_EQ(ScriptedDialogs().Records()[0].type & MB_ICONWARNING, UINT(MB_ICONWARNING));
}

}  // namespace
