// Where shipped data is found and where the user's files go: an installed
// layout (<prefix>/bin/korvelle, <prefix>/share/korvelle) laid out in a
// temporary folder, the program placed in it, and a working directory
// elsewhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "win/Paths.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder tree, but the working directory and the program's path belong to
// the whole process. SetUp changes both, and TearDown has to put them back or later tests in this
// process would start from a deleted folder.
class DataPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's tree,
        // and the removal below clears what a crashed run with the same id may have left.
        root = fs::temp_directory_path() / ("korvelle-paths-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "usr/bin");
        fs::create_directories(root / "usr/share/korvelle/Help");
        fs::create_directories(root / "usr/share/korvelle/WaveForm");
        fs::create_directories(root / "work/Help");
        Touch(root / "usr/bin/korvelle");
        Touch(root / "usr/share/korvelle/Help/MainWindow.rtf");
        Touch(root / "usr/share/korvelle/WaveForm/Example.fun");
        Touch(root / "work/Help/Local.rtf");
        // Local.rtf lies in both places, so the order of the search alone decides which one is
        // found.
        Touch(root / "usr/share/korvelle/Help/Local.rtf");
        saved = fs::current_path();
        fs::current_path(root / "work");
        SetProgramFilePathForTests((root / "usr/bin/korvelle").string());
    }
    void TearDown() override
    {
        SetProgramFilePathForTests("");
        fs::current_path(saved);
        // One test takes the write permission from this folder, and without it remove_all could
        // not delete the entries inside.
        fs::permissions(root / "work", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
    std::string At(const char* relative) const { return (root / relative).lexically_normal().string(); }

    fs::path root;
    fs::path saved;
};

}  // namespace

TEST_F(DataPaths, ShippedFilesAreFoundInTheWorkingFolderFirstThenInTheInstalledDataFolder)
{
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Help\\MainWindow.rtf", "usr/share/korvelle/Help/MainWindow.rtf"},
        {"\\WaveForm\\Example.fun", "usr/share/korvelle/WaveForm/Example.fun"},
        // The working folder's copy wins over the installed one.
        {"Help\\Local.rtf", "work/Help/Local.rtf"},
        // Nowhere: the working folder's name, where the user looks first.
        {"Help\\Missing.rtf", "work/Help/Missing.rtf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::path(FindDataFile(c.name)).lexically_normal().string(), At(c.expected)) << c.name;
}

TEST_F(DataPaths, InstalledFoldersAreTheProgramsFolderAndTheShareFolderBesideIt)
{
    const auto folders = InstalledDataFolders();
    // The checks below index the first two folders, so a shorter list has to stop the test here.
    // Further folders are allowed.
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[0], At("usr/bin"));
    EXPECT_EQ(folders[1], At("usr/share/korvelle"));
}

TEST_F(DataPaths, UserFilesGoUnderTheWorkingFolderWhenItTakesThem)
{
    EXPECT_EQ(WritableDataPath("\\ScreenShot"), At("work/ScreenShot"));
    EXPECT_EQ(WritableDataPath("\\Frequency Compensation\\mic.cmp"), At("work/Frequency Compensation/mic.cmp"));
    // A full path from a file dialog stays as it is.
    EXPECT_EQ(WritableDataPath("/tmp/x.cal"), "/tmp/x.cal");
}

TEST_F(DataPaths, UserFilesGoToTheUsersDataFolderWhenTheWorkingFolderTakesNone)
{
    // Read and execute without write lets the folder be entered and listed but takes no new file.
    fs::permissions(root / "work", fs::perms::owner_read | fs::perms::owner_exec);
    if (FolderTakesNewFiles(At("work")))
        GTEST_SKIP() << "the superuser writes into read-only folders; the installed-program test covers this";
    const std::string user = UserDataDirectory();
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(WritableDataPath("\\ScreenShot"), user + "/ScreenShot");
}
