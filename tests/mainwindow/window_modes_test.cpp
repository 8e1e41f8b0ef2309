// Standard and floating window modes, the own-window toggles of the scope
// and the spectrum, the toolbar's placing and the standard layout's resize
// rules, on the real main window.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "win/MMSystem.h"

namespace {

class WindowModes : public CaptureFixture {
protected:
    static void Switch() { Form1->Button13Click(nullptr); }
    static void SelectMode(int mode)
    {
        Form1->Channels->SetItemIndex(mode);
        Form1->ChannelsChange(nullptr);
    }
};

TEST_F(WindowModes, AStandardSizeBelowTheMinimumComesBackAtTheMinimum)
{
    ASSERT_FALSE(Form1->Floating);
    Switch();
    ASSERT_TRUE(Form1->Floating);
    Form1->SavedWidth = 600;
    Form1->SavedHeight = 500;
    Switch();
    EXPECT_EQ(Form1->Width(), 790);
    EXPECT_EQ(Form1->Height(), 700);
    EXPECT_EQ(Form1->Constraints()->MinWidth(), 790);
    EXPECT_EQ(Form1->Constraints()->MinHeight(), 700);
    EXPECT_EQ(Form1->Constraints()->MaxHeight(), 0);
    EXPECT_EQ(Form1->Constraints()->MaxWidth(), 0);
    // A larger saved size is kept.
    Form1->SetBounds(0, 0, 1100, 820);
    Switch();
    Switch();
    EXPECT_EQ(Form1->Width(), 1100);
    EXPECT_EQ(Form1->Height(), 820);
}

TEST_F(WindowModes, FloatingModeShowsExactlyTheToolbarAt1025WideOrTheScreensWidth)
{
    Switch();
    // The allowance is the window's own frame, top and bottom, and the toolbar.
    EXPECT_EQ(Form1->CaptionAllowance, Form1->Height() - Form1->ClientHeight() + Form1->ToolBar1->Height());
    EXPECT_EQ(Form1->Constraints()->MinHeight(), Form1->CaptionAllowance);
    EXPECT_EQ(Form1->Constraints()->MaxHeight(), Form1->CaptionAllowance);
    // The whole toolbar is 1025 wide; a narrower screen (the offscreen one is
    // 800) keeps the window on it.
    const TWorkArea screen = ScreenWorkArea();
    const int least = screen.Width > 0 ? std::min(1025, screen.Width) : 1025;
    EXPECT_EQ(Form1->Constraints()->MinWidth(), least);
    EXPECT_EQ(Form1->ClientHeight(), Form1->ToolBar1->Height());
    EXPECT_GE(Form1->Width(), least);
    // The window cannot be made taller.
    Form1->SetHeight(600);
    EXPECT_EQ(Form1->Height(), Form1->CaptionAllowance);
    for (TControl* c : std::vector<TControl*>{Form1->PanelScope, Form1->PanelSpectrum, Form1->PageControl1,
                                              Form1->GroupBox1, Form1->GroupBox2})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_TRUE(Form1->OverLoad->Visible());
    EXPECT_EQ(Form1->ScopeBox, WScope->Panel1);
    EXPECT_EQ(Form1->SpectrumBox, WSpectrum->Panel2);
    EXPECT_EQ(Form1->LevelBarA, WScope->ProgressBar1);
    EXPECT_EQ(Form1->LevelBarB, WScope->ProgressBar2);
    Switch();
    EXPECT_FALSE(Form1->OverLoad->Visible());
    EXPECT_EQ(Form1->ScopeBox, Form1->Panel1);
    EXPECT_EQ(Form1->SpectrumBox, Form1->Panel3);
    EXPECT_EQ(Form1->LevelBarA, Form1->ProgressBar1);
    EXPECT_TRUE(Form1->PanelScope->Visible());
}

TEST_F(WindowModes, CaptionsSayStandardModeExactlyWhileFloating)
{
    for (int round = 0; round < 4; ++round) {
        const bool floating = Form1->Floating;
        EXPECT_EQ(Form1->Button27->Caption(), floating ? "STANDARD mode" : "Floating Windows mode") << round;
        EXPECT_EQ(Setting->Button18->Caption(), floating ? "Switch to normal mode" : "Switch to Floating Windows")
            << round;
        EXPECT_EQ(Form1->Button23->Visible(), floating);
        EXPECT_EQ(Form1->Button24->Visible(), floating);
        EXPECT_EQ(Setting->CheckBox10->Enabled(), floating);
        EXPECT_EQ(Setting->CheckBox11->Enabled(), floating);
        Switch();
    }
}

TEST_F(WindowModes, ToolbarPacksTheVisibleControlsOnePixelApart)
{
    auto check = [](const char* when) {
        std::vector<TControl*> order{Form1->Button23, Form1->Button24, Form1->Button22, Form1->Name,
                                     Form1->Button25, Form1->Filter,   Form1->Button27, Form1->Button26,
                                     Form1->Input,    Form1->OverLoad, Form1->Volume,   Form1->VolumeOut,
                                     Form1->InputGain, Form1->OutputGain};
        EXPECT_EQ(Form1->OnButton->Left(), 0) << when;
        EXPECT_EQ(Form1->Button21->Left(), Form1->OnButton->Width()) << when;
        int x = Form1->OnButton->Width() + Form1->Button21->Width() + 1;
        for (TControl* c : order) {
            if (!c->Visible())
                continue;
            EXPECT_EQ(c->Left(), x) << when << " " << c->Name();
            // One row: every shown control as high as the first, at its top.
            EXPECT_EQ(c->Top(), Form1->OnButton->Top()) << when << " " << c->Name();
            EXPECT_EQ(c->Height(), Form1->OnButton->Height()) << when << " " << c->Name();
            x += c->Width() + 1;
        }
        EXPECT_LE(Form1->OnButton->Top() + Form1->OnButton->Height(), Form1->ToolBar1->Height()) << when;
        // The whole row within the floating window's least width.
        EXPECT_LE(x - 1, 1025) << when;
    };
    check("standard");
    Switch();
    check("floating");
    // A control hidden takes no room and is not moved.
    Form1->Name->SetVisible(false);
    const int nameLeft = Form1->Name->Left();
    Form1->ArrangeToolbar();
    check("floating, Name hidden");
    EXPECT_EQ(Form1->Name->Left(), nameLeft);
    EXPECT_EQ(Form1->Button25->Left(), Form1->Button22->Left() + Form1->Button22->Width() + 1);
}

TEST_F(WindowModes, OwnWindowFlagsSurviveAReturnToStandardMode)
{
    Switch();
    EXPECT_FALSE(WScope->Visible());
    EXPECT_FALSE(WSpectrum->Visible());
    Setting->CheckBox11->SetChecked(true);  // the spectrum in its own window
    EXPECT_TRUE(WSpectrum->Visible());
    EXPECT_TRUE(Form1->SpectrumInOwnWindow);
    EXPECT_FALSE(Form1->ScopeInOwnWindow);

    Switch();
    EXPECT_FALSE(WSpectrum->Visible());
    EXPECT_FALSE(WScope->Visible());
    EXPECT_FALSE(Setting->CheckBox11->Checked());
    EXPECT_FALSE(Setting->CheckBox10->Checked());
    EXPECT_FALSE(Setting->CheckBox11->Enabled());
    EXPECT_TRUE(Form1->SpectrumInOwnWindow);

    Switch();
    EXPECT_TRUE(WSpectrum->Visible());
    EXPECT_FALSE(WScope->Visible());
    EXPECT_TRUE(Setting->CheckBox11->Checked());
    EXPECT_FALSE(Setting->CheckBox10->Checked());
}

TEST_F(WindowModes, ScopeToggleMovesLabelsAndRangesToTheDetachedWindowAndBack)
{
    Switch();
    Setting->CheckBox10->SetChecked(true);
    ASSERT_TRUE(WScope->Visible());
    EXPECT_TRUE(Form1->ScopeInOwnWindow);
    EXPECT_EQ(Form1->ScopeTimeLabel, WScope->Label40);
    EXPECT_EQ(Form1->ScopeCursorLabel, WScope->Label56);
    const int h = WScope->Panel1->Height();
    EXPECT_EQ(Form1->ScopeHeight, h);
    EXPECT_EQ(Form1->ScopeWidth, WScope->Panel1->Width());
    EXPECT_EQ(Form1->TrackBar5->Max(), h);
    EXPECT_EQ(Form1->TrackBar12->Max(), h);
    EXPECT_EQ(Setting->TrackBar13->Max(), h);
    EXPECT_EQ(WScope->TrackBar4->Max(), Form1->BufferPoints - WScope->Panel1->Width());
    Setting->CheckBox10->SetChecked(false);
    EXPECT_FALSE(WScope->Visible());
    EXPECT_EQ(Form1->ScopeTimeLabel, Form1->Label40);
    EXPECT_EQ(Form1->ScopeCursorLabel, Form1->Label56);
    EXPECT_EQ(Form1->ScopeWidth, Form1->Panel1->Width());
}

// The spectrum's own window shows its scroll bar under the frequency axis,
// with the room for it, exactly in the zoomed X-axis modes, whichever mode
// was chosen while the spectrum was in the main window.
TEST_F(WindowModes, SpectrumToggleShowsTheScrollBarWithItsRoomInTheZoomedModesOnly)
{
    struct Row {
        int item;  // of the X-axis list; -1 none
        bool zoomed;
    };
    const Row rows[] = {{-1, false}, {0, false}, {1, true}, {5, true}, {6, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE("X-axis item " + std::to_string(r.item));
        Form1->Xaxis->SetItemIndex(r.item);
        Form1->XaxisClick(Form1->Xaxis);
        Switch();
        Setting->CheckBox11->SetChecked(true);
        ASSERT_TRUE(WSpectrum->Visible());
        EXPECT_EQ(WSpectrum->Panel1->Visible(), r.zoomed);
        EXPECT_EQ(WSpectrum->Panel5->Height(), WSpectrum->Panel6->Height() * (r.zoomed ? 2 : 1));
        if (r.zoomed) {
            EXPECT_LE(WSpectrum->Panel1->Top() + WSpectrum->Panel1->Height(), WSpectrum->Panel5->ClientHeight());
        }
        Setting->CheckBox11->SetChecked(false);
        Switch();
    }
}

TEST_F(WindowModes, ModeTenShowsChannelBsLevelAfterTheSwitchAndAsAfterTheSpectrumToggle)
{
    SelectMode(10);
    Form1->InfoSpectrum->SetChecked(true);
    // The spectrum into its own window: channel A's level.
    Switch();
    Form1->ShowLevelA = false;
    Form1->ShowLevelB = true;
    Setting->CheckBox11->SetChecked(true);
    EXPECT_TRUE(Form1->ShowLevelA);
    EXPECT_FALSE(Form1->ShowLevelB);
    // The return's own rule: channel B's.
    Form1->ApplyStandardLevelOverlay();
    EXPECT_FALSE(Form1->ShowLevelA);
    EXPECT_TRUE(Form1->ShowLevelB);
    // Unticked "Info ": neither, by both rules.
    Form1->InfoSpectrum->SetChecked(false);
    Form1->ApplyStandardLevelOverlay();
    EXPECT_FALSE(Form1->ShowLevelA || Form1->ShowLevelB);
    Form1->ShowLevelA = true;
    Setting->CheckBox11->SetChecked(false);
    Setting->CheckBox11->SetChecked(true);
    EXPECT_FALSE(Form1->ShowLevelA || Form1->ShowLevelB);
}

TEST_F(WindowModes, NarrowWindowAnchorsTheGroupsLeftAndWideOneRight)
{
    Form1->SetBounds(0, 0, 1200, 760);
    Form1->FormResize(nullptr);
    for (TControl* c : std::vector<TControl*>{Form1->GroupBox1, Form1->GroupBox2, Form1->PageControl1}) {
        EXPECT_TRUE(c->Anchors() & akRight) << c->Name();
        EXPECT_FALSE(c->Anchors() & akLeft) << c->Name();
    }
    // The group's right edge now lies beyond the window.
    Form1->GroupBox1->SetLeft(Form1->Width());
    Form1->FormResize(nullptr);
    for (TControl* c : std::vector<TControl*>{Form1->GroupBox1, Form1->GroupBox2, Form1->PageControl1}) {
        EXPECT_FALSE(c->Anchors() & akRight) << c->Name();
        EXPECT_TRUE(c->Anchors() & akLeft) << c->Name();
    }
    EXPECT_FALSE(Form1->PanelScope->Anchors() & akRight);
    const int client = Form1->ClientHeight();
    EXPECT_EQ(Form1->PanelScope->Height(), client / 2 - Form1->PanelScope->Top() - 10);
    EXPECT_EQ(Form1->PanelSpectrum->Top(), Form1->PanelScope->Top() + Form1->PanelScope->Height() + 8);
    EXPECT_EQ(Form1->PanelSpectrum->Top() + Form1->PanelSpectrum->Height(), client - 2);
    EXPECT_EQ(Form1->GroupBox1->Height(), Form1->PanelScope->Height() + 7);
    EXPECT_EQ(Form1->Button6->Top(), Form1->TrackBar7->Top() + Form1->TrackBar7->Height() + 4);
}

TEST_F(WindowModes, StayOnTopFollowsItsBox)
{
    Form1->CheckBox8->SetChecked(true);
    EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
    Form1->CheckBox8->SetChecked(false);
    EXPECT_EQ(Form1->FormStyle(), fsNormal);
}

TEST_F(WindowModes, TogglesDuringCaptureLetTheCaptureThreadGoOn)
{
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Switch();
    Setting->CheckBox11->SetChecked(true);
    Setting->CheckBox10->SetChecked(true);
    EXPECT_TRUE(WScope->On1->Checked());
    EXPECT_TRUE(WSpectrum->On1->Checked());
    Setting->CheckBox10->SetChecked(false);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    EXPECT_TRUE(ServeUntil([] { return Blocks() >= 3; }));
    EXPECT_FALSE(Form1->CaptureThread->Suspended());
    // The toolbar's switch stops and starts the capture around the change.
    Form1->Button27Click(Form1->Button27);
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_FALSE(Form1->Floating);
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_TRUE(Boxes().empty());
}

// The saved mode comes back at start: the read keeps the inverse of "Float"
// and the one switch of the applier restores it.
class WindowModeAtStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-modes-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
    }
    void TearDown() override
    {
        delete Form1;
        SetDefaultConfigurationPath("");
        std::filesystem::remove_all(folder_);
    }
    void Start(const std::string& ini)
    {
        std::ofstream((folder_ / "korvelle.INI").string()) << ini;
        ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
        Application->CreateForm(Form1);
    }
    std::filesystem::path folder_;
};

TEST_F(WindowModeAtStart, SavedFloatingModeIsRestored)
{
    Start("[Main]\nFloat=1\nMainWinWidth=600\nMainWinHeight=500\n");
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(Form1->Floating);
    EXPECT_EQ(Form1->Button27->Caption(), "STANDARD mode");
    EXPECT_FALSE(Form1->Visible());  // the application shows it
    // The floating window's own size was saved; the way back takes the size
    // the window had when it went floating, never less than the minimum.
    Form1->Button13Click(nullptr);
    EXPECT_FALSE(Form1->Floating);
    EXPECT_GE(Form1->Width(), 790);
    EXPECT_GE(Form1->Height(), 700);
    EXPECT_TRUE(Form1->Visible());
}

TEST_F(WindowModeAtStart, SavedStandardModeStaysStandard)
{
    Start("[Main]\nFloat=0\nMainWinWidth=795\nMainWinHeight=760\n");
    EXPECT_FALSE(Form1->Floating);
    EXPECT_EQ(Form1->Width(), 795);
    EXPECT_EQ(Form1->Height(), 760);
    EXPECT_TRUE(Form1->PanelScope->Visible());
}

}  // namespace
