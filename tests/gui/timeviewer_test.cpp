// The time-series viewer on a real X server: a tone captured through the
// loopback in "A and B" is shown as two traces, the spectrum panel opens
// under it with its peak at the tone, and every caption of the bottom panel
// fits its control.
// With KORVELLE_SHOT_DIR set, the viewer's picture is saved there.
#include <QDir>

#include <cmath>

#include "gui/GuiFixture.h"
#include "viewers/TimeCapture.h"

namespace {

class TimeViewerOnX11 : public GuiFixture {};

using gui_checks::CountColour;

TEST_F(TimeViewerOnX11, ACapturedToneIsShownWithItsSpectrum)
{
    ShowMainWindow();
    TForm1& f = *Form1;
    ASSERT_NO_FATAL_FAILURE(CaptureToneIntoTimeViewer());
    TCaptureTime& v = *BodeD1;
    ASSERT_TRUE(ServeUntil([&v] { return v.Widget()->window()->windowHandle() &&
                                         v.Widget()->window()->windowHandle()->isExposed(); }));
    Settle();
    EXPECT_EQ(v.Series2->Count(), f.BufferPoints + 1);
    EXPECT_EQ(v.Series1->Count(), f.BufferPoints + 1);

    // Zoom to a few periods so that the traces are lines, then the spectrum.
    v.Chart1->BottomAxis()->SetMinMax(0, 5);
    v.ShowSpectrumCommand();
    Settle();
    ASSERT_TRUE(v.PanelSpectrum->Visible());
    int peak = 0;
    for (int k = 1; k < v.FastLineSeries2->Count(); ++k)
        if (v.FastLineSeries2->YValue(k) > v.FastLineSeries2->YValue(peak))
            peak = k;
    EXPECT_NEAR(v.FastLineSeries2->XValue(peak), 1000.0, 1000.0 * 0.01 + v.FastLineSeries2->XValue(1));

    const QImage chart = Grab(v.Chart1);
    EXPECT_GT(CountColour(chart, qRgb(0, 255, 0)), 100);  // channel A: lime
    EXPECT_GT(CountColour(chart, qRgb(255, 0, 0)), 100);  // channel B: red

    const QWidget* panel = v.Panel1->Widget();
    gui_checks::ExpectCaptionsFit(panel);

    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        v.Widget()->window()->grab().save(QDir(dir).filePath("time-viewer.png"));

    // The reconstruction of a visible millisecond replaces the samples.
    v.Chart1->BottomAxis()->SetMinMax(0, 1);
    v.Chart1->Draw();
    v.DaChannelACommand();
    v.WaitForConversions();
    Settle();
    EXPECT_TRUE(v.Series3->Active());
    EXPECT_FALSE(v.Series2->Active());
    EXPECT_GT(v.Series3->Count(), 300);
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        v.Widget()->window()->grab().save(QDir(dir).filePath("time-viewer-da.png"));
    v.Hide();
    Press();  // capture off
}

}  // namespace
