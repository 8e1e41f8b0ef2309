// The display colours reaching the main window, the detached windows, the
// renderer, the settings window and the open captured-data viewers, with
// the whole program object built.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "mainwindow/Scope.h"
#include "mainwindow/SpectrumViewers.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "viewers/DataShow.h"
#include "viewers/TimeCapture.h"

namespace {

// Each test changes a colour, a channel mode or a check box through the real windows, then
// compares what the controls, the renderer and the viewers hold. A colour choice runs from a
// queued dialog answer, through a button of the settings window, into the global DisplayColors and
// on to the open windows. An answer has to be queued before the click that asks for it, and a
// renderer or viewer has to exist before the change it should receive. The fixtures put the shared
// globals back around every test.
constexpr TColor kButtonFace = TColor(0xFF00000F);

// Builds one main window per test and reaches the other windows through their globals. A fatal
// failure in SetUp skips the test body, but TearDown still runs.
class DisplayColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // No configuration file: the colours start as the defaults.
        SetDefaultConfigurationPath(QDir(folder.path()).filePath("korvelle.INI").toStdString());
        // DisplayColors is global and outlives a test, so it is set before the main window is
        // built from it.
        DisplayColors = DefaultDisplayColors();
        Form1 = NewForm<TForm1>(nullptr);
        // Binding hands over the address of the global itself, which is how Form1 can become null
        // when the window is deleted, as TearDown checks.
        Form1->BindPointer(&Form1);
        // Only the main window is created here; the settings and scope windows have to come with
        // it.
        ASSERT_NE(Setting, nullptr);
        ASSERT_NE(WScope, nullptr);
        ScriptedDialogs().Clear();
    }
    // Takes the window down while the fixture's renderer is still alive but already detached, so
    // the window never holds a pointer to a destroyed renderer.
    void TearDown() override
    {
        // The main window's layout does not run OnDestroy before its own part
        // is gone, so a direct delete asks for it first.
        if (ownRenderer && Form1->Renderer == ownRenderer.get())
            Form1->Renderer = nullptr;
        // The global is expected to be null after the delete, so the address is kept in a local
        // for both calls.
        TForm1* form = Form1;
        form->BeforeDestruction();
        delete form;
        EXPECT_EQ(Form1, nullptr);
        EXPECT_EQ(Setting, nullptr);
        ownRenderer.reset();
        // Path and colours are process-wide. Left alone, the path would still name a file in this
        // test's temporary folder.
        SetDefaultConfigurationPath("");
        DisplayColors = DefaultDisplayColors();
    }

    // A small renderer on paint boxes of its own, for a main window that
    // has none yet.
    ViewWave* Renderer()
    {
        // A renderer the window already has is used as it is, and only one made here is owned by
        // the fixture.
        if (!Form1->Renderer) {
            boxes = std::make_unique<TForm>(nullptr);
            auto* scope = new TPaintBox(boxes.get());
            auto* spectrum = new TPaintBox(boxes.get());
            scope->SetParent(boxes.get());
            spectrum->SetParent(boxes.get());
            // Both boxes are 64 by 32, the size also passed to the renderer. The second starts at
            // 40, below the first, which ends at 32.
            scope->SetBounds(0, 0, 64, 32);
            spectrum->SetBounds(0, 40, 64, 32);
            ownRenderer = std::make_unique<ViewWave>(scope, 0, 64, 32, 64, 0, spectrum, 64, 10, 8, 1);
            Form1->Renderer = ownRenderer.get();
        }
        return Form1->Renderer;
    }

    // Sets the mode field directly and repaints, so no mode control of the main window takes part.
    void ApplyInMode(int mode)
    {
        Form1->ChannelMode = mode;
        Form1->ApplyDisplayColors();
    }

    QTemporaryDir folder;
    // Declared before ownRenderer because members are destroyed in reverse order: the paint boxes
    // must outlive the renderer that draws on them.
    std::unique_ptr<TForm> boxes;
    std::unique_ptr<ViewWave> ownRenderer;
};

TEST_F(DisplayColours, SettingsWindowOpensHiddenShowsAndHidesWithOk)
{
    EXPECT_FALSE(Setting->Visible());
    Setting->Show();
    EXPECT_TRUE(Setting->Visible());
    Setting->Button1->Click();
    EXPECT_FALSE(Setting->Visible());
}

TEST_F(DisplayColours, ChosenLeftColourReachesEveryChannelAPlace)
{
    // The renderer is created before the click, otherwise there would be nothing to receive the
    // new colour checked at the end.
    ViewWave* view = Renderer();
    // In mode 0 channel A's place takes the left colour, which the checks on ChannelColourA and
    // the group boxes depend on.
    ApplyInMode(0);
    ScriptedDialogs().QueueColor(0x00AA55);
    Setting->Button23->Click();

    EXPECT_EQ(DisplayColors[dcLeft], 0x00AA55);
    EXPECT_EQ(Setting->Panel1->Color(), 0x00AA55);
    EXPECT_EQ(Form1->ChannelColourA, 0x00AA55);
    EXPECT_EQ(Form1->Label40->Color(), 0x00AA55);
    EXPECT_EQ(Form1->GroupBox2->FontColor(), 0x00AA55);
    // This label keeps black text, which shows that the colour does not spread to every label.
    EXPECT_EQ(Form1->Label31->FontColor(), clBlack);
    EXPECT_EQ(WScope->PanelRight->Color(), 0x00AA55);
    EXPECT_EQ(WScope->Label6->FontColor(), 0x00AA55);
    EXPECT_EQ(Setting->FiltA->FontColor(), 0x00AA55);
    EXPECT_EQ(Setting->GroupBox2->FontColor(), 0x00AA55);
    EXPECT_EQ(Setting->Series1->SeriesColor(), 0x00AA55);
    EXPECT_EQ(view->colourA, 0x00AA55);
}

TEST_F(DisplayColours, BackgroundAndDifferenceReachPanelsAndRenderer)
{
    ScriptedDialogs().QueueColor(0x202020);
    Setting->Button41->Click();
    EXPECT_EQ(Form1->Panel3->Color(), 0x202020);
    EXPECT_EQ(Form1->Panel6->Color(), 0x202020);
    EXPECT_EQ(WSpectrum->Panel7->Color(), 0x202020);
    EXPECT_EQ(WScope->Panel1->Color(), 0x202020);
    EXPECT_EQ(Form1->Label54->Color(), 0x202020);
    EXPECT_EQ(Setting->Panel8->Color(), 0x202020);

    // Created only now, since the background checks above need no renderer while the difference
    // colour is read from it.
    ViewWave* view = Renderer();
    ScriptedDialogs().QueueColor(0x808000);
    Setting->Button27->Click();
    EXPECT_EQ(DisplayColors[dcDifference], 0x808000);
    EXPECT_EQ(view->colourDifference, 0x808000);
}

TEST_F(DisplayColours, ChannelModeChoosesStripsValuePanelsAndChannelAColour)
{
    // One row per mode, with what a single repaint in that mode must leave on the main window.
    struct Case {
        int mode;
        int entry;  // the colour of channel A's place
        bool strips;  // the scope strips take it (else the button face)
        bool panelA, panelB;
    };
    // Row {1, dcRight, true, false, true}, for example, expects Label56 in the right colour, value
    // panel 1 hidden, panel 2 shown, and the right colour in ChannelColourB.
    const Case cases[] = {
        {0, dcLeft, true, true, false},        {1, dcRight, true, false, true},
        {2, dcLeft, false, true, true},        {3, dcLeft, false, true, true},
        {4, dcLeft, false, true, true},        {6, dcSum, true, true, false},
        {7, dcDifference, true, true, false},  {8, dcDifference, true, true, false},
        {9, dcCross, false, true, false},      {10, dcCross, false, true, false},
    };
    // All rows run on the same window, so each repaint must also undo the one before: mode 4 shows
    // both value panels and mode 6 has to hide the second again.
    for (const Case& c : cases) {
        ApplyInMode(c.mode);
        const TColor colour = DisplayColors[c.entry];
        EXPECT_EQ(Form1->Label56->Color(), c.strips ? colour : kButtonFace) << "mode " << c.mode;
        EXPECT_EQ(Form1->IsValuePanelShown(1), c.panelA) << "mode " << c.mode;
        EXPECT_EQ(Form1->IsValuePanelShown(2), c.panelB) << "mode " << c.mode;
        // Mode 1 is the one row whose colour is looked up in channel B's field; the others use
        // channel A's.
        EXPECT_EQ(c.mode == 1 ? Form1->ChannelColourB : Form1->ChannelColourA, colour) << "mode " << c.mode;
    }
}

TEST_F(DisplayColours, SumModeColoursChannelAControlsAndModeZeroRestoresThem)
{
    ApplyInMode(6);
    EXPECT_EQ(Form1->GroupBox2->FontColor(), DisplayColors[dcSum]);
    EXPECT_EQ(Setting->DCremovalL->FontColor(), DisplayColors[dcSum]);
    EXPECT_EQ(Setting->Label4->Color(), DisplayColors[dcSum]);
    EXPECT_EQ(WScope->PaintBox1->Color(), DisplayColors[dcSum]);
    // The filter caption and the diode box are set back to the left colour
    // at the end.
    EXPECT_EQ(Setting->FiltA->FontColor(), DisplayColors[dcLeft]);

    // Applied to the window that mode 6 has just coloured, so these checks fail if a control is
    // painted in one mode only.
    ApplyInMode(0);
    EXPECT_EQ(Form1->GroupBox2->FontColor(), DisplayColors[dcLeft]);
    EXPECT_EQ(WScope->PaintBox1->Color(), DisplayColors[dcLeft]);
    EXPECT_EQ(Form1->Label40->Color(), DisplayColors[dcLeft]);
}

TEST_F(DisplayColours, CancelledChoiceStillRepaintsWithUnchangedColours)
{
    // White serves as a marker: the label can only turn green again if the cancelled dialog is
    // still followed by a repaint.
    Form1->Label40->SetColor(clWhite);
    ScriptedDialogs().QueueChooserCancel();
    Setting->Button23->Click();
    // 0x00FF00 is the default left colour that SetUp put in place.
    EXPECT_EQ(DisplayColors[dcLeft], 0x00FF00);
    EXPECT_EQ(Form1->Label40->Color(), 0x00FF00);
}

TEST_F(DisplayColours, RestoreDefaultsRepaintsMainPanelAndBars)
{
    // A colour unlike the default is chosen first, so that the restore has something visible to
    // change.
    ScriptedDialogs().QueueColor(0x404040);
    Setting->Button29->Click();
    EXPECT_EQ(Form1->Panel10->Color(), 0x404040);
    EXPECT_EQ(Form1->TrackBar2->Color(), 0x404040);
    EXPECT_EQ(Form1->Color(), 0x404040);

    // The size is taken before the restore, to be compared after its resize.
    const int width = Form1->Width(), height = Form1->Height();
    Setting->Button28->Click();
    EXPECT_EQ(DisplayColors[dcMainPanel], kButtonFace);
    for (TTrackBar* bar : {Form1->TrackBar4, Form1->TrackBar2, Form1->TrackBar5, Form1->TrackBar10,
                           Form1->TrackBar7, Form1->TrackBar12})
        EXPECT_EQ(bar->Color(), kButtonFace) << bar->Name();
    EXPECT_EQ(Form1->Panel10->Color(), kButtonFace);
    EXPECT_EQ(Setting->Panel6->Color(), kButtonFace);
    // The one-pixel resize leaves the window as it was.
    EXPECT_EQ(Form1->Width(), width);
    EXPECT_EQ(Form1->Height(), height);
}

TEST_F(DisplayColours, WhiteRetChoosesTheGridColour)
{
    // Needed before the box is ticked, because the grid colour is read from the renderer itself.
    ViewWave* view = Renderer();
    Setting->CheckBox19->SetChecked(true);
    EXPECT_EQ(view->gridColour, ViewWave::GridWhite);
    Setting->CheckBox19->SetChecked(false);
    EXPECT_EQ(view->gridColour, ViewWave::GridGrey);
}

TEST_F(DisplayColours, FunctionBoxesSetTheirMainWindowTwins)
{
    struct Case {
        TCheckBox* settingBox;
        TCheckBox* mainBox;
    };
    // The numbers of the paired boxes do not always match: 8 goes with 4 and 16 with 15.
    const Case cases[] = {{Setting->CheckBox8, Form1->CheckBox4},
                          {Setting->CheckBox9, Form1->CheckBox9},
                          {Setting->CheckBox16, Form1->CheckBox15}};
    for (const Case& c : cases) {
        // Both directions are tried, since a handler that only ticks would pass the first check.
        c.settingBox->SetChecked(true);
        EXPECT_TRUE(c.mainBox->Checked()) << c.settingBox->Name();
        c.settingBox->SetChecked(false);
        EXPECT_FALSE(c.mainBox->Checked()) << c.settingBox->Name();
    }
    // While the phase window unticks the boxes, the settings box does nothing.
    Setting->PhaseClosing = 1;
    Setting->CheckBox14->SetChecked(true);
    EXPECT_FALSE(Form1->CheckBox14->Checked());
    Setting->PhaseClosing = 0;
    // The box is still ticked from the guarded step, so it is unticked first to make the next tick
    // a real change.
    Setting->CheckBox14->SetChecked(false);
    Setting->CheckBox14->SetChecked(true);
    EXPECT_TRUE(Form1->CheckBox14->Checked());
}

// The open captured-data viewers, the time-series viewer and the
// captured-spectrum viewer, take channel A, channel B and the sum colour,
// channel A's place taken by the mode's first trace (transfer, difference,
// cross) where the mode has one.
class ViewerColours : public DisplayColours {
protected:
    // The base runs first because both viewers take Form1 as their owner.
    void SetUp() override
    {
        DisplayColours::SetUp();
        BodeD1 = NewForm<TCaptureTime>(Form1);
        BodeD1->BindPointer(&BodeD1);
        BodeD1->Show();
        ASSERT_NE(NewSpectrumViewer(Form1), nullptr);
        BodeD->Show();
    }
    // The viewers are deleted while their owner still exists; the base then deletes the main
    // window.
    void TearDown() override
    {
        delete BodeD1;
        delete BodeD;
        DisplayColours::TearDown();
    }

    // The colours each open viewer shows for channel A, B and the sum.
    struct Seen {
        TColor a, b, sum;
    };
    // Checks that the companion series of each channel share its colour, so one value per channel
    // can stand for them in the result.
    static Seen Time()
    {
        const TCaptureTime& v = *BodeD1;
        EXPECT_EQ(v.SeriesDaA()->SeriesColor(), v.SeriesA()->SeriesColor());
        EXPECT_EQ(v.FastLineSeries2->SeriesColor(), v.SeriesA()->SeriesColor());
        EXPECT_EQ(v.SeriesDaB()->SeriesColor(), v.SeriesB()->SeriesColor());
        EXPECT_EQ(v.FastLineSeries5->SeriesColor(), v.SeriesSum()->SeriesColor());
        return {v.SeriesA()->SeriesColor(), v.SeriesB()->SeriesColor(), v.SeriesSum()->SeriesColor()};
    }
    static Seen Spectrum()
    {
        const TBodeD& v = *BodeD;
        EXPECT_EQ(v.PhaseA()->SeriesColor(), v.SpectrumA()->SeriesColor());
        EXPECT_EQ(v.PhaseB()->SeriesColor(), v.SpectrumB()->SeriesColor());
        EXPECT_EQ(v.PhaseSum()->SeriesColor(), v.SpectrumSum()->SeriesColor());
        return {v.SpectrumA()->SeriesColor(), v.SpectrumB()->SeriesColor(), v.SpectrumSum()->SeriesColor()};
    }

};

// Each colour button of the Colors page, in a mode, with the colour the
// dialog answers; what channel A, B and the sum then show in both viewers.
TEST_F(ViewerColours, ColourButtonsRecolourOpenViewers)
{
    struct Case {
        const char* what;
        int mode;
        // A pointer to member names the button without a window; it is resolved against Setting at
        // the click.
        TButton* TSetting::*button;
        TColor chosen;
        int a, b, sum;  // entries expected; -1: the chosen colour
    };
    // In mode 9 the cross colour replaces channel A's, while B and the sum keep their defaults. In
    // the last row the transfer colour is changed in mode 0, which does not show it, so channel A
    // stays left.
    const Case cases[] = {
        {"left in A and B", 2, &TSetting::Button23, 0x00AA55, -1, dcRight, dcSum},
        {"right in A and B", 2, &TSetting::Button24, 0x1234AB, dcLeft, -1, dcSum},
        {"sum in A + B", 6, &TSetting::Button26, 0x808000, dcLeft, dcRight, -1},
        {"transfer in A/B", 3, &TSetting::Button25, 0x4080C0, -1, dcRight, dcSum},
        {"difference in A - B", 7, &TSetting::Button27, 0x0F0F70, -1, dcRight, dcSum},
        {"cross in A cross B", 9, &TSetting::Button37, 0x70A0F0, -1, dcRight, dcSum},
        {"transfer while in A", 0, &TSetting::Button25, 0x112233, dcLeft, dcRight, dcSum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a colour chosen in one row would carry over into the next.
        DisplayColors = DefaultDisplayColors();
        Form1->ChannelMode = c.mode;
        ScriptedDialogs().QueueColor(c.chosen);
        (Setting->*c.button)->Click();
        // Runs after the click, so entries other than the chosen one are compared with the current
        // table.
        auto expected = [&c](int entry) { return entry < 0 ? c.chosen : DisplayColors[entry]; };
        for (const Seen& seen : {Time(), Spectrum()}) {
            EXPECT_EQ(seen.a, expected(c.a));
            EXPECT_EQ(seen.b, expected(c.b));
            EXPECT_EQ(seen.sum, expected(c.sum));
        }
    }
    // No row may have opened a dialog that the script did not foresee.
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

// "Restore DEFAULT colors" takes the viewers back as well.
TEST_F(ViewerColours, DefaultColoursReachOpenViewers)
{
    Form1->ChannelMode = 2;
    ScriptedDialogs().QueueColor(0x00AA55);
    Setting->Button23->Click();
    // Confirms that the chosen colour arrived; otherwise the default checks below could pass
    // without the restore doing anything.
    ASSERT_EQ(Time().a, 0x00AA55);
    Setting->Button28->Click();
    const TDisplayColors defaults = DefaultDisplayColors();
    for (const Seen& seen : {Time(), Spectrum()}) {
        EXPECT_EQ(seen.a, defaults[dcLeft]);
        EXPECT_EQ(seen.b, defaults[dcRight]);
        EXPECT_EQ(seen.sum, defaults[dcSum]);
    }
}

}  // namespace
