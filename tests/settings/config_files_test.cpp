// The configuration file as a file: where it lives, what may stand at its
// path, what a start and a save do to it.
#include "ConfigFixture.h"

#include <sys/stat.h>

#include "vcl/Forms.h"
#include "win/Paths.h"

namespace {

using ConfigFiles = ConfigFixture;

struct MainRect {
    int left, top, width, height;
    bool operator==(const MainRect&) const = default;
};

MainRect SavedMainRect(const std::string& path)
{
    TIniFile ini(path);
    return {ini.ReadInteger("Main", "MainWinLeft", -1), ini.ReadInteger("Main", "MainWinTop", -1),
            ini.ReadInteger("Main", "MainWinWidth", -1), ini.ReadInteger("Main", "MainWinHeight", -1)};
}

}  // namespace

// Start, show, save, quit, again and again: a window nobody moved keeps the
// place and size the file gave it, in the file and on the screen.
TEST_F(ConfigFiles, StartAndSaveLeaveTheMainWindowWhereItWas)
{
    // A place and size that fit the offscreen screen (800 x 600) and the
    // window's own minimum (790 x 700, taller than the screen: top at 0).
    WriteIni("[Main]\nPosition=0\nMainWinLeft=4\nMainWinTop=0\nMainWinWidth=796\nMainWinHeight=700\n");
    for (int round = 0; round < 3; ++round) {
        Start();
        Form1->Show();
        SaveTo();
        EXPECT_EQ(SavedMainRect(iniPath_), (MainRect{4, 0, 796, 700})) << round;
        delete Form1;
        Form1 = nullptr;
    }
    // A window the user moved is saved where it went.
    Start();
    Form1->Show();
    Form1->SetBounds(60, 40, Form1->Width(), Form1->Height());
    SaveTo();
    EXPECT_EQ(SavedMainRect(iniPath_).left, 60);
    EXPECT_EQ(SavedMainRect(iniPath_).top, 40);
}

// A configuration path that is no regular file: the start neither hangs
// (a pipe) nor reads without end (a link to /dev/zero); it says once which
// file and why, runs on the defaults, and the save does not replace it.
TEST_F(ConfigFiles, APathThatIsNoRegularFileStartsOnDefaultsWithOneMessage)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"fifo", "it is a pipe, not a file"}, Case{"zero", "it is a device, not a file"},
                          Case{"huge", "it is larger than 16 MiB"}}) {
        ScriptedDialogs().Clear();
        const std::string path = Path(c.name);
        if (std::string(c.name) == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (std::string(c.name) == "zero")
            std::filesystem::create_symlink("/dev/zero", path);
        else
            std::ofstream(path) << "[Main]\nDelay A ch=7\n" << std::string(17 * 1024 * 1024, ';');
        SetDefaultConfigurationPath(path);
        Start();
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].find("\"" + path + "\""), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        EXPECT_EQ(Form1->DelayA, 0) << c.name;  // the default, not the 7 in the file
        ScriptedDialogs().Clear();
        SaveTo();
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_NE(Boxes()[0].find("could not be saved"), std::string::npos) << Boxes()[0];
        EXPECT_NE(Boxes()[0].find(c.reason), std::string::npos) << Boxes()[0];
        delete Form1;
        Form1 = nullptr;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("zero")));
}

// A read-only configuration file is never replaced: the save says it did
// not save and why, and the file keeps its contents and its permissions.
TEST_F(ConfigFiles, AReadOnlyFileIsNotReplacedAndTheSaveSaysWhy)
{
    WriteIni("[Main]\nDelay A ch=7\n");
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0444), 0);
    Start();
    EXPECT_EQ(Form1->DelayA, 7);
    ScriptedDialogs().Clear();
    SaveTo();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("could not be saved"), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("read-only"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(ReadAll(iniPath_), "[Main]\nDelay A ch=7\n");
    EXPECT_EQ(std::filesystem::status(iniPath_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0444));
}

// The title names the configuration file in use, with its whole path.
TEST_F(ConfigFiles, TheTitleShowsThePathInUse)
{
    Start();
    EXPECT_NE(Form1->Caption().find("[Ini = " + iniPath_ + "]"), std::string::npos) << Form1->Caption();
    SaveTo(Path("other.INI"));
    EXPECT_NE(Form1->Caption().find("[Ini = " + Path("other.INI") + "]"), std::string::npos) << Form1->Caption();
}
