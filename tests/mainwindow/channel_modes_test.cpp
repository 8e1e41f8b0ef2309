// The eleven channel modes applied through the main window's "Channels"
// list: engines, captions, rulers, channel groups, overlays, stored
// positions and the detached scope, one table row per mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "engine/Fft.h"
#include "mainwindow/WinScope.h"
#include "settings/DisplayColors.h"

namespace {

// Applies channel modes to the main window and checks what each leaves behind in the main,
// settings and detached scope windows. Select is the common entry: it sets the list index and runs
// the list's change handler, after which the tests read the public state of Form1, Setting and
// WScope. The table test covers the modes one by one, each entered from a different mode. The
// other tests follow sequences in which earlier modes, stored trackbar positions or ticked boxes
// decide the result, so the order of their steps matters.
class ChannelModes : public CaptureFixture {
protected:
    // The index goes in before the handler runs, because the handler gets just the list and has to
    // find the new mode there.
    static void Select(int mode)
    {
        Form1->Channels->SetItemIndex(mode);
        Form1->ChannelsChange(Form1->Channels);
    }
};

// Stands in the colour column of a channel whose ruler is off. It must never index DisplayColors,
// so the table test looks a colour up just when the matching ruler flag is true.
constexpr int kNoEntry = -1;

// Rows are filled by position, and ten of the fields are neighbouring bools. A value put in the
// wrong column still compiles, so a new field needs its value at the same place in every row.
struct ModeRow {
    int mode;
    // Expected CrossMode of EngineA and EngineB: zero except in mode 9, where A carries 9, and
    // mode 10, where B carries 10.
    int crossA, crossB;
    const char* captionA;
    const char* captionB;
    const char* positionLabel;
    bool rulerA, rulerB;
    int colourA, colourB;  // entry of ChannelColourA / B, when that ruler is active
    bool groupA, groupB;
    bool thdA, thdB;      // with "THD view" ticked
    bool levelA, levelB;  // with "Info " ticked, both flags false before
    // 'A', 'B', 0: the time strip is left alone; '-': not checked (XY lays
    // the scope out anew, and its resize shows the strip again).
    int timeDivision;
};

// Expected values written from the mode descriptions, not from the handler.
const ModeRow kRows[] = {
    {0, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, false, dcLeft, kNoEntry, true, false, true, false, true, false, 'A'},
    {1, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", false, true, kNoEntry, dcRight, false, true, false, true, false, true, 'B'},
    {2, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, true, dcLeft, dcRight, true, true, true, true, true, true, 'A'},
    {3, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, true, dcLeft, dcRight, true, true, true, true, true, false, 0},
    {4, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, true, dcLeft, dcRight, true, true, true, true, true, false, 'A'},
    {5, 0, 0, "Ch A(X)", "Ch B(Y)", "Hpos", true, true, dcLeft, dcRight, true, true, true, true, true, false, '-'},
    {6, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, false, dcSum, kNoEntry, true, false, true, false, true, false, 'A'},
    {7, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, false, dcDifference, kNoEntry, true, false, true, false, true, false,
     'A'},
    {8, 0, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, false, dcDifference, kNoEntry, true, false, true, false, true, false,
     'A'},
    {9, 9, 0, "Ch A(L)", "Ch B(R)", "Vpos", true, false, dcCross, kNoEntry, true, true, true, false, true, false, 'A'},
    {10, 0, 10, "Ch A(L)", "Ch B(R)", "Vpos", true, false, dcCross, kNoEntry, true, true, false, true, true, false,
     'A'},
};

// The time strip's text for a time factor t > 0 from scroll position 0:
// the window spans width samples, t samples a pixel.
std::string TimeStrip(int t, int width, int rate)
{
    // The leading 1000.0 keeps the whole product in floating point, so no integer division cuts
    // the result. For t = 3, width = 441 and rate = 44100 it gives 1323000 / 44100, hence "0.00 -
    // 30.00mS".
    char text[64];
    std::snprintf(text, sizeof text, "0.00 - %.2fmS", 1000.0 * t * width / rate);
    return text;
}

TEST_F(ChannelModes, EveryModeSetsEnginesCaptionsRulersGroupsOverlaysAndTimeWindow)
{
    Form1->THD->SetChecked(true);
    Form1->InfoSpectrum->SetChecked(true);
    // The two factors differ so that the strip's end time tells which channel's factor was used:
    // factor 3 gives three times the span of factor 1.
    Form1->TimeDivisionA = 1;
    Form1->TimeDivisionB = 3;
    for (const ModeRow& row : kRows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode));
        // Start from mode 2's opposite state so that every flag has to move.
        Select(row.mode == 0 ? 1 : 0);
        // Cleared after the intermediate mode, not before it: with the info box ticked, modes 0
        // and 1 set a level flag themselves. The caption below is reset here for the same reason,
        // as those modes rewrite the strip.
        Form1->ShowLevelA = Form1->ShowLevelB = false;
        Form1->ScopeTimeLabel->SetCaption("untouched");
        Select(row.mode);

        EXPECT_EQ(Form1->ChannelMode, row.mode);
        EXPECT_EQ(Form1->EngineA->CrossMode, row.crossA);
        EXPECT_EQ(Form1->EngineB->CrossMode, row.crossB);
        EXPECT_EQ(Form1->EngineA->Partner, Form1->EngineB);
        EXPECT_EQ(Form1->EngineB->Partner, Form1->EngineA);
        EXPECT_EQ(Form1->GroupBox2->Caption(), row.captionA);
        EXPECT_EQ(Form1->GroupBox1->Caption(), row.captionB);
        EXPECT_EQ(Form1->Label32->Caption(), row.positionLabel);
        EXPECT_EQ(Setting->Label32->Caption(), row.positionLabel);
        EXPECT_EQ(Form1->RulerActiveA, row.rulerA);
        EXPECT_EQ(Form1->RulerActiveB, row.rulerB);
        if (row.rulerA) {
            EXPECT_EQ(Form1->ChannelColourA, DisplayColors[row.colourA]);
        }
        if (row.rulerB) {
            EXPECT_EQ(Form1->ChannelColourB, DisplayColors[row.colourB]);
        }
        EXPECT_EQ(Form1->GroupBox2->Enabled(), row.groupA);
        EXPECT_EQ(Form1->GroupBox1->Enabled(), row.groupB);
        EXPECT_EQ(Form1->ZOOML->Enabled(), row.groupA);
        EXPECT_EQ(Form1->ZOOMR->Enabled(), row.groupB);
        EXPECT_EQ(Setting->Button11->Enabled(), row.groupB);
        // These flags can't be derived from the group flags. Modes 9 and 10 keep both groups
        // enabled, yet 9 shows THD for channel A alone and 10 for channel B alone.
        EXPECT_EQ(Form1->ShowThdA, row.thdA);
        EXPECT_EQ(Form1->ShowThdB, row.thdB);
        EXPECT_EQ(Form1->ShowLevelA, row.levelA);
        EXPECT_EQ(Form1->ShowLevelB, row.levelB);
        EXPECT_EQ(Setting->Channels->ItemIndex(), row.mode);
        // The width is read after the mode change, since the strip describes the scope as it is
        // now laid out. A row marked '-' matches none of the branches below and so leaves the
        // strip unchecked.
        const int w = Form1->ScopeBox->Width();
        const std::string strip = Form1->ScopeTimeLabel->Caption();
        if (row.timeDivision == 'A') {
            EXPECT_EQ(strip, TimeStrip(1, w, Form1->SamplingRate));
        } else if (row.timeDivision == 'B') {
            EXPECT_EQ(strip, TimeStrip(3, w, Form1->SamplingRate));
        } else if (row.timeDivision == 0) {
            EXPECT_EQ(strip, "untouched");
        }
    }
}

TEST_F(ChannelModes, WithoutATHDBoxNoModeShowsATHDOverlay)
{
    Form1->THD->SetChecked(false);
    Form1->THDn->SetChecked(false);
    for (int mode = 0; mode <= 10; ++mode) {
        Select(mode);
        EXPECT_FALSE(Form1->ShowThdA) << mode;
        EXPECT_FALSE(Form1->ShowThdB) << mode;
    }
    // "THD+Noise view " alone counts as well, and the twins follow.
    Select(10);
    // No mode is selected after this tick, so the box's own change has to refresh the overlay
    // flags. Mode 10 is the current one, which is why B turns on and A stays off.
    Form1->THDn->SetChecked(true);
    EXPECT_TRUE(Form1->ShowThdB);
    EXPECT_FALSE(Form1->ShowThdA);
    EXPECT_TRUE(Setting->THDn->Checked());
    EXPECT_FALSE(Setting->THD->Checked());
}

TEST_F(ChannelModes, ModeTwoPositionsSurviveAVisitToModeZeroAndServeTheCrossModes)
{
    // Modes 0 and 2 keep separate positions: 17 and -23 are stored under mode 2, 5 under mode 0.
    // Modes 9 and 10 are expected to show mode 2's pair.
    Select(2);
    Form1->TrackBar5->SetPosition(17);
    Form1->TrackBar7->SetPosition(-23);
    Select(0);
    Form1->TrackBar5->SetPosition(5);
    EXPECT_EQ(Form1->TrackBar5->Position(), 5);
    Select(2);
    EXPECT_EQ(Form1->TrackBar5->Position(), 17);
    EXPECT_EQ(Form1->TrackBar7->Position(), -23);
    for (int mode : {9, 10}) {
        // Going through mode 0 puts TrackBar5 back to 5, so a 17 seen afterwards was restored by
        // the cross mode and not merely left over from the previous pass.
        Select(0);
        Select(mode);
        EXPECT_EQ(Form1->TrackBar5->Position(), 17) << mode;
        EXPECT_EQ(Form1->TrackBar7->Position(), -23) << mode;
    }
    // Mode 0's own position must have survived the visits to the cross modes.
    Select(0);
    EXPECT_EQ(Form1->TrackBar5->Position(), 5);
}

TEST_F(ChannelModes, XYMovesChannelBAcrossTheScopeWidthAndCentresBothTraces)
{
    Select(2);
    // A position other than zero, so that the zero expected in XY proves the trace was centred.
    Form1->TrackBar7->SetPosition(-20);
    Select(5);
    const int w = Form1->ScopeBox->Width();
    // With equal width and height, the range checks could not tell a bar scaled to the width from
    // one scaled to the height.
    ASSERT_GT(w, Form1->ScopeBox->Height());
    EXPECT_EQ(Form1->TrackBar7->Min(), -w);
    EXPECT_EQ(Form1->TrackBar7->Max(), w);
    EXPECT_EQ(Form1->TrackBar5->Position(), 0);
    EXPECT_EQ(Form1->TrackBar7->Position(), 0);
    Select(2);
    // Read again after leaving XY, because the scope may have been laid out with another height
    // there.
    const int h = Form1->ScopeBox->Height();
    EXPECT_EQ(Form1->TrackBar7->Min(), -h);
    EXPECT_EQ(Form1->TrackBar7->Max(), h);
}

TEST_F(ChannelModes, XYShowsChannelBValuesExactlyWhileItsValuesBoxIsTicked)
{
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    // Three separate routes that each touch channel B's panel. Every one has to respect the tick,
    // otherwise a colour change, for instance, could bring back a panel the user had hidden.
    const Step steps[] = {
        {"mode change", [] { Select(5); }},
        {"colour applier", [] { Form1->ApplyDisplayColors(); }},
        {"values box", [] { Form1->ValuesRClick(Form1->ValuesR); }},
    };
    // The last pass ticks the box again, so the panel must also return after having been hidden,
    // with its width of 106.
    for (bool ticked : {true, false, true}) {
        Form1->ValuesR->SetChecked(ticked);
        for (const Step& s : steps) {
            s.run();
            EXPECT_EQ(Form1->Panel9->Visible(), ticked) << s.what << " ticked " << ticked;
            if (ticked) {
                EXPECT_EQ(Form1->Panel9->Width(), 106) << s.what;
            }
            EXPECT_FALSE(Form1->PaintBox4->Visible()) << s.what;
            EXPECT_TRUE(Form1->RulerActiveB) << s.what;
            EXPECT_EQ(Form1->ChannelColourB, DisplayColors[dcRight]) << s.what;
        }
    }
    // The loop ended with the box ticked, so the values panel stays visible in mode 2, while
    // PaintBox4, hidden throughout XY, has to come back.
    Select(2);
    EXPECT_TRUE(Form1->Panel9->Visible());
    EXPECT_TRUE(Form1->PaintBox4->Visible());
    EXPECT_TRUE(Form1->PanelBottomScope->Visible());
    EXPECT_FALSE(Form1->PanelBottomMainScope->Visible());
}

TEST_F(ChannelModes, SumAndDifferenceModesShowOnePanelInTheDetachedScope)
{
    const struct {
        int mode;
        int entry;
    } rows[] = {{6, dcSum}, {7, dcDifference}, {8, dcDifference}};
    for (const auto& r : rows) {
        // Each row starts from the two-channel mode. Modes 7 and 8 expect the same colour and
        // panels, so going straight from 7 to 8 would let 8 pass on what 7 had left.
        Select(2);
        Select(r.mode);
        EXPECT_FALSE(Form1->GroupBox1->Enabled()) << r.mode;
        EXPECT_FALSE(WScope->PanelLeft->Visible()) << r.mode;
        EXPECT_TRUE(WScope->PanelRight->Visible()) << r.mode;
        EXPECT_EQ(WScope->PanelRight->Color(), DisplayColors[r.entry]) << r.mode;
        EXPECT_TRUE(WScope->ProgressBar1->Visible()) << r.mode;
        EXPECT_FALSE(WScope->UpDown1->Enabled()) << r.mode;
        EXPECT_TRUE(WScope->UpDown2->Enabled()) << r.mode;
    }
    // Mode 1 runs channel B alone, and it is PanelLeft that shows then, whereas modes 6 to 8,
    // which use channel A's ruler, show PanelRight. The panel names therefore don't match the
    // "(L)" and "(R)" of the captions.
    Select(1);
    EXPECT_FALSE(WScope->PanelRight->Visible());
    EXPECT_TRUE(WScope->PanelLeft->Visible());
    EXPECT_FALSE(WScope->Label6->Visible());
    EXPECT_TRUE(WScope->Label7->Visible());
}

// Built anew at each call, so the pointers are read once the windows exist. A list at namespace
// scope would have copied them during static initialisation.
std::vector<TControl*> TriggerB() { return {Form1->UpDown2, Form1->GroupBox3, Form1->PositiveR, Form1->TrigLwR}; }

// The trigger controls need both conditions: channel B in use and CheckBox6 ticked. The test drops
// first the one, then the other.
TEST_F(ChannelModes, ChannelBBackOnWithItsTriggerTickedEnablesTheWholeTriggerGroup)
{
    Form1->CheckBox6->SetChecked(true);
    Select(0);
    for (TControl* c : TriggerB())
        EXPECT_FALSE(c->Enabled()) << c->Name();
    Select(2);
    for (TControl* c : TriggerB())
        EXPECT_TRUE(c->Enabled()) << c->Name();
    // Without the trigger the sub-group stays off when the channel comes back.
    Form1->CheckBox6->SetChecked(false);
    Select(0);
    Select(2);
    EXPECT_FALSE(Form1->UpDown2->Enabled());
    // Shows that the channel itself did come back, so the trigger controls are off because of the
    // unticked box alone.
    EXPECT_TRUE(Form1->ZOOMR->Enabled());
}

TEST_F(ChannelModes, SettingsWindowListAppliesTheModeToTheMainWindow)
{
    // Mode 9 leaves its number in EngineA's CrossMode, so the last check proves that the choice
    // reached the engine and not just the other list.
    Setting->Channels->SetItemIndex(9);
    Setting->ChannelsChange(Setting->Channels);
    EXPECT_EQ(Form1->Channels->ItemIndex(), 9);
    EXPECT_EQ(Form1->ChannelMode, 9);
    EXPECT_EQ(Form1->EngineA->CrossMode, 9);
}

// The first argument picks the channel: 1 and the unlisted 7 act on A, while 2 and 3 act on B.
// Ruler 3 is switched off but queried as 2.
TEST_F(ChannelModes, RulerOperationsCoverTheValuePanelNames)
{
    Form1->DeactivateRuler(1);
    Form1->DeactivateRuler(3);
    EXPECT_FALSE(Form1->IsValuePanelShown(1));
    EXPECT_FALSE(Form1->IsValuePanelShown(2));
    Form1->ShowValuePanel(7, TColor(0x123456));  // any other kind is channel A
    EXPECT_TRUE(Form1->IsRulerActive(1));
    EXPECT_EQ(Form1->ChannelColourA, TColor(0x123456));
    EXPECT_FALSE(Form1->IsRulerActive(2));
    // The text colour comes before the channel colour. Two different values are passed so that
    // swapped arguments would show.
    Form1->SetRulerColours(2, TColor(0x010203), TColor(0x040506));
    EXPECT_EQ(Form1->RulerTextColourB, TColor(0x010203));
    EXPECT_EQ(Form1->ChannelColourB, TColor(0x040506));
    Form1->SetChannelColour(3, TColor(0x0A0B0C));
    EXPECT_EQ(Form1->ChannelColourB, TColor(0x0A0B0C));
    Form1->HideValuePanel(2);
    EXPECT_FALSE(Form1->IsRulerActive(2));
    EXPECT_TRUE(Form1->IsRulerActive(1));
}

}  // namespace
