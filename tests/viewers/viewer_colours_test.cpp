// Colours chosen in the settings window reach the open captured-data
// viewers: the time-series viewer and the captured-spectrum viewer take
// channel A, channel B and the sum colour, channel A's place taken by the
// mode's first trace (transfer, difference, cross) where the mode has one.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "mainwindow/Scope.h"
#include "mainwindow/SpectrumViewers.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "viewers/DataShow.h"
#include "viewers/TimeCapture.h"

namespace {

class ViewerColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SetDefaultConfigurationPath(QDir(folder.path()).filePath("korvelle.INI").toStdString());
        DisplayColors = DefaultDisplayColors();
        Form1 = NewForm<TForm1>(nullptr);
        Form1->BindPointer(&Form1);
        ASSERT_NE(Setting, nullptr);
        ScriptedDialogs().Clear();
        BodeD1 = NewForm<TCaptureTime>(Form1);
        BodeD1->BindPointer(&BodeD1);
        BodeD1->Show();
        ASSERT_NE(NewSpectrumViewer(Form1), nullptr);
        BodeD->Show();
    }
    void TearDown() override
    {
        delete BodeD1;
        delete BodeD;
        TForm1* form = Form1;
        form->BeforeDestruction();
        delete form;
        SetDefaultConfigurationPath("");
        DisplayColors = DefaultDisplayColors();
    }

    // The colours each open viewer shows for channel A, B and the sum.
    struct Seen {
        TColor a, b, sum;
    };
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

    QTemporaryDir folder;
};

// Each colour button of the Colors page, in a mode, with the colour the
// dialog answers; what channel A, B and the sum then show in both viewers.
TEST_F(ViewerColours, ColourButtonsRecolourOpenViewers)
{
    struct Case {
        const char* what;
        int mode;
        TButton* TSetting::*button;
        TColor chosen;
        int a, b, sum;  // entries expected; -1: the chosen colour
    };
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
        DisplayColors = DefaultDisplayColors();
        Form1->ChannelMode = c.mode;
        ScriptedDialogs().QueueColor(c.chosen);
        (Setting->*c.button)->Click();
        auto expected = [&c](int entry) { return entry < 0 ? c.chosen : DisplayColors[entry]; };
        for (const Seen& seen : {Time(), Spectrum()}) {
            EXPECT_EQ(seen.a, expected(c.a));
            EXPECT_EQ(seen.b, expected(c.b));
            EXPECT_EQ(seen.sum, expected(c.sum));
        }
    }
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

// "Restore DEFAULT colors" takes the viewers back as well.
TEST_F(ViewerColours, DefaultColoursReachOpenViewers)
{
    Form1->ChannelMode = 2;
    ScriptedDialogs().QueueColor(0x00AA55);
    Setting->Button23->Click();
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
