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
