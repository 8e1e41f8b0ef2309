// The main window's size at start: the first start (no configuration file)
// asks for the designed client area, where the tool bar and the views have
// their room; a stored size is kept, and one below the window's minimum is
// raised to it. The screen may make either smaller, never below the
// window's minimum (the offscreen screen is 800 x 600).
#include <algorithm>
#include <string>
#include <utility>

#include "forms/LayoutChecks.h"
#include "settings/ConfigFixture.h"

namespace {

class FirstStart : public ConfigFixture {
protected:
    // A size as the screen lets the window have it: the window's own
    // minimum (790 x 700) wins over a smaller screen.
    static std::pair<int, int> OnScreen(int width, int height)
    {
        const TWorkArea area = ScreenWorkArea();
        width = std::max(width, 790);
        height = std::max(height, 700);
        if (area.Width > 0 && area.Height > 0) {
            width = std::min(width, std::max(area.Width, 790));
            height = std::min(height, std::max(area.Height, 700));
        }
        return {width, height};
    }
};

TEST_F(FirstStart, WithoutAFileTheWindowHasItsDesignedSize)
{
    Start();
    // The designed client area is 999 x 678, raised to the window's minimum
    // height of 700; that is the size the start asks for.
    EXPECT_EQ(StartupDeviceChoice.MainWinWidth, 999);
    EXPECT_EQ(StartupDeviceChoice.MainWinHeight, 700);
    const auto [width, height] = OnScreen(999, 700);
    EXPECT_EQ(Form1->Width(), width);
    EXPECT_EQ(Form1->Height(), height);

    // Every caption of the running windows fits, on every page.
    for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Setting)}) {
        const auto clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
        EXPECT_TRUE(clipped.empty()) << form->Name() << ": " << ::testing::PrintToString(clipped);
    }

    // The size saved is the one the next start gives the window again.
    EXPECT_TRUE(Boxes().empty());
    SaveTo();
    Restart();
    EXPECT_EQ(Form1->Width(), width);
    EXPECT_EQ(Form1->Height(), height);
}

TEST_F(FirstStart, AStoredSizeIsKeptAndASmallOneRaisedToTheMinimum)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = {{900, 720}, {600, 500}, {790, 700}, {1200, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        WriteIni("[Main]\nMainWinWidth=" + std::to_string(c.width) + "\nMainWinHeight=" + std::to_string(c.height) +
                 "\n");
        Start();
        const auto [width, height] = OnScreen(c.width, c.height);
        EXPECT_EQ(Form1->Width(), width);
        EXPECT_EQ(Form1->Height(), height);
        delete Form1;
    }
}

}  // namespace
