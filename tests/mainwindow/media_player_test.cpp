// The media player window: the folder, drive and file lists, the mask, the
// buttons that need no playing, and the error text of a file that is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CaptureFixture.h"
#include "mainwindow/MediaPlayer.h"

namespace {

TEST(FileMask, MatchesByExtensionWithoutCase)
{
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"tone.wav", "*.wav", true},   {"TONE.WAV", "*.wav", true}, {"tone.wav", "*.mp3", false},
        {"a.mp3", "*.mp3", true},      {"mp3", "*.mp3", false},     {"x.mp3.txt", "*.mp3", false},
        {"anything", "*.*", true},     {"clip.avi", "*.avi", true}, {"song.mp2", "*.mp2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

class MediaPlayerWindow : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        media_ = folder_ / "media";
        std::filesystem::create_directories(media_ / "sub");
        for (const char* f : {"a.wav", "b.MP3", "c.txt"})
            std::ofstream(media_ / f) << "not really media";
        window_ = NewForm<TMPLwin>(nullptr);
        MPLwin = window_;
    }
    void TearDown() override
    {
        MPLwin = nullptr;
        delete window_;
        CaptureFixture::TearDown();
    }
    static std::vector<String> Items(TListBox* list) { return list->Items()->Items(); }
    std::filesystem::path media_;
    TMPLwin* window_ = nullptr;
};

TEST_F(MediaPlayerWindow, ListsFollowTheFolderAndTheMask)
{
    EXPECT_EQ(window_->FileMask(), "*.mp3");
    EXPECT_FALSE(window_->RecordButton->Enabled());
    ASSERT_GT(window_->DriveComboBox1->Items()->Count(), 0);
    EXPECT_EQ(window_->DriveComboBox1->Items()->Strings(0), "/");
    window_->ShowFolder(media_.string());
    EXPECT_EQ(Items(window_->DirectoryListBox1), (std::vector<String>{"[..]", "sub"}));
    EXPECT_EQ(Items(window_->FileListBox1), (std::vector<String>{"b.MP3"}));
    const struct {
        int item;
        std::vector<String> files;
    } masks[] = {{2, {"a.wav"}}, {0, {"a.wav", "b.MP3", "c.txt"}}, {3, {}}};
    for (const auto& m : masks) {
        window_->ComboBox1->SetItemIndex(m.item);
        window_->ComboBox1Change(window_->ComboBox1);
        EXPECT_EQ(Items(window_->FileListBox1), m.files) << window_->FileMask();
    }
    // Into the subfolder and back up.
    window_->DirectoryListBox1->SetItemIndex(1);
    window_->DirectoryListBox1DblClick(nullptr);
    EXPECT_EQ(window_->Folder(), (media_ / "sub").string());
    EXPECT_TRUE(Items(window_->FileListBox1).empty());
    window_->DirectoryListBox1->SetItemIndex(0);
    window_->DirectoryListBox1DblClick(nullptr);
    EXPECT_EQ(window_->Folder(), media_.string());
}

TEST_F(MediaPlayerWindow, OpeningTakesTheChosenFileAndEjectReleasesIt)
{
    window_->ShowFolder(media_.string());
    window_->ComboBox1->SetItemIndex(2);
    window_->ComboBox1Change(nullptr);
    window_->FileListBox1->SetItemIndex(0);
    window_->FileListBox1DblClick(nullptr);
    EXPECT_TRUE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Player->FileName(), (media_ / "a.wav").string());
    window_->EjectButton->Click();
    EXPECT_FALSE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Panel1->Caption(), "Test BETA media player -- Internal use");
    // A file gone meanwhile: the display says so, nothing plays.
    std::filesystem::remove(media_ / "a.wav");
    window_->FileListBox1DblClick(nullptr);
    EXPECT_FALSE(window_->Player->IsOpen());
    EXPECT_EQ(window_->Panel1->Caption(), "File not found: " + (media_ / "a.wav").string());
    window_->PlayButton->Click();
    EXPECT_FALSE(window_->Player->Playing());
}

TEST_F(MediaPlayerWindow, ClosingUnticksTheSettingsBox)
{
    Setting->Multimedia->SetChecked(true);
    EXPECT_TRUE(window_->Visible());
    window_->Close();
    EXPECT_FALSE(Setting->Multimedia->Checked());
    EXPECT_FALSE(window_->Visible());
    window_->CheckBox1->SetChecked(true);
    EXPECT_EQ(window_->FormStyle(), fsStayOnTop);
}

}  // namespace
