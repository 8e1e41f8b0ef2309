// The vector window: its picture checked pixel by pixel on the paint box's
// image (300 x 300, centre 150, 150; the circle's radius 135; the arc's 15).
#include "impedance/Vscope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "forms/LayoutChecks.h"

namespace {

constexpr TColor kLime = TColor(0x00FF00);
constexpr TColor kWhite = TColor(0xFFFFFF);

class VscopeTest : public testing::Test {
protected:
    void SetUp() override
    {
        w.reset(NewForm<TVect>(nullptr));
        w->SetZrlcColor(kLime);
    }

    TColor PixelColor(int x, int y) const
    {
        const unsigned rgb = w->PB->Image().pixel(x, y) & 0xFFFFFF;
        // QRgb is 0xRRGGBB; TColor is 0xBBGGRR.
        return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }
    int Count(TColor colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += PixelColor(x, y) == colour;
        return n;
    }

    std::unique_ptr<TVect> w;
};

TEST_F(VscopeTest, WindowAsDesigned)
{
    EXPECT_EQ(w->Caption(), "Vector Scope 1.0");
    EXPECT_EQ(w->ClientWidth(), 300);
    EXPECT_EQ(w->ClientHeight(), 341);
    EXPECT_EQ(w->PB->Width(), 300);
    EXPECT_EQ(w->PB->Height(), 300);
    EXPECT_TRUE(w->Values->Checked());
    EXPECT_FALSE(w->XY->Visible());
    EXPECT_FALSE(w->AutoScale->Visible());
    EXPECT_EQ(w->PHI->Caption(), "--.--");
    EXPECT_TRUE(layout_checks::CaptionsThatDoNotFitOnAnyPage(w.get()).empty());
}

TEST_F(VscopeTest, CapacitivePartPointsStraightDownWithAClockwiseQuarterArc)
{
    w->Draw(100.0L, 0.0L, -100.0L, -90.0L, 1000.0L, 1.0L, "Ohm", 2, true);
    // The vector: x = 150 from the centre to y = 150 + 135.
    for (int y = 151; y < 285; ++y)
        ASSERT_EQ(PixelColor(150, y), kLime) << y;
    EXPECT_NE(PixelColor(150, 140), kLime);
    // The arc runs through the lower right quadrant only.
    EXPECT_GT(Count(kLime, 152, 152, 168, 168), 5);
    EXPECT_EQ(Count(kLime, 152, 132, 168, 149), 0);
    EXPECT_EQ(Count(kLime, 132, 132, 149, 149), 0);
    // The X label: left of the vertical axis, below the centre; no R label.
    EXPECT_GT(Count(kWhite, 132, 153, 147, 240), 20);
    EXPECT_EQ(Count(kWhite, 153, 140, 250, 165), 0);
    EXPECT_EQ(Count(kWhite, 60, 135, 148, 150), 0);
    EXPECT_EQ(w->PHI->Caption(), "-90.00 deg");
}

TEST_F(VscopeTest, InductivePartArcsCounterClockwiseAndLabelsBothAxes)
{
    // 45 degrees: the tip at (150 + 95, 150 - 95).
    const extended r = 100.0L / std::sqrt(2.0L);
    w->Draw(100.0L, r, r, 45.0L, 1000.0L, 1.0L, "Ohm", 1, true);
    EXPECT_EQ(PixelColor(150 + 50, 150 - 50), kLime);  // on the vector
    EXPECT_GT(Count(kLime, 152, 132, 168, 149), 3);    // arc above the real axis
    EXPECT_EQ(Count(kLime, 152, 152, 168, 168), 0);
    // R label right of the centre, just below the real axis; X label left of
    // the vertical axis, above the centre.
    EXPECT_GT(Count(kWhite, 153, 151, 220, 164), 10);
    EXPECT_GT(Count(kWhite, 132, 60, 147, 147), 10);
    EXPECT_EQ(w->PHI->Caption(), "45.00 deg");
}

TEST_F(VscopeTest, LabelsFollowTheTipsQuadrant)
{
    // Tip down and left: R label left of the axis above the real axis, X
    // label right of the vertical axis below the centre.
    const extended r = 100.0L / std::sqrt(2.0L);
    w->Draw(100.0L, -r, -r, -135.0L, 1000.0L, 1.0L, "Ohm", 1, true);
    EXPECT_GT(Count(kWhite, 80, 137, 147, 150), 10);
    EXPECT_EQ(Count(kWhite, 153, 137, 240, 150), 0);
    EXPECT_GT(Count(kWhite, 152, 153, 166, 240), 10);
    EXPECT_GT(Count(kLime, 132, 152, 149, 168), 3);  // clockwise arc through the lower half
}

TEST_F(VscopeTest, ZLabelNearTheRightMarginGoesLeftOfTheTip)
{
    w->Draw(100.0L, 100.0L, 0.0L, 0.0L, 1000.0L, 1.0L, "Ohm", 3, true);
    // Tip at (285, 150): the |Z| label ends 5 pixels left of it.
    EXPECT_EQ(Count(kWhite, 286, 152, 300, 165), 0);
    EXPECT_GT(Count(kWhite, 200, 152, 281, 165), 10);
    // No X label and no arc with X = 0 and phase 0.
    EXPECT_EQ(Count(kLime, 130, 130, 170, 149), 0);
    EXPECT_EQ(Count(kLime, 130, 151, 170, 170), 0);
    EXPECT_EQ(w->PHI->Caption(), "0.00 deg");
}

TEST_F(VscopeTest, InvalidOrUnusableReadingsAreNotAvailable)
{
    const extended nan = std::numeric_limits<extended>::quiet_NaN();
    struct Case {
        extended z, r, x;
        bool valid;
    } cases[] = {{100.0L, 50.0L, 50.0L, false}, {0.0L, 0.0L, 0.0L, true}, {-5.0L, 1.0L, 1.0L, true},
                 {nan, 1.0L, 1.0L, true},       {100.0L, nan, 1.0L, true}, {100.0L, 500.0L, 0.0L, true}};
    for (const auto& c : cases) {
        w->Draw(c.z, c.r, c.x, 10.0L, 1000.0L, 1.0L, "Ohm", 2, c.valid);
        EXPECT_EQ(w->PHI->Caption(), "--.--");
        // Circle and axes remain; the text sits in the middle; no vector.
        EXPECT_GT(Count(kWhite, 240, 50, 251, 61), 0);  // the circle at 45 degrees
        EXPECT_GT(Count(kWhite, 60, 135, 240, 165), 40);
        EXPECT_EQ(Count(kLime, 0, 0, 300, 300), 0);
    }
}

TEST_F(VscopeTest, ValuesClearedShowsNoLabelsAndNoPhase)
{
    w->Values->SetChecked(false);
    w->Draw(100.0L, 0.0L, -100.0L, -90.0L, 1000.0L, 1.0L, "Ohm", 2, true);
    EXPECT_EQ(w->PHI->Caption(), "--.--");
    EXPECT_EQ(Count(kWhite, 132, 153, 147, 240), 0);
    EXPECT_EQ(Count(kLime, 152, 152, 168, 168), 0);  // no arc either
    EXPECT_EQ(PixelColor(150, 200), kLime);
}

TEST_F(VscopeTest, RepaintDrawsTheSamePicture)
{
    w->Draw(100.0L, 60.0L, -80.0L, -53.13L, 1000.0L, 1.0L, "KOhm", 2, true);
    const QImage before = w->PB->Image().copy();
    w->PB->Canvas()->Brush()->SetColor(TColor(0));
    w->PB->Canvas()->FillRect(TRect{0, 0, 300, 300});
    w->PB->Paint();
    EXPECT_EQ(w->PB->Image(), before);
}

// Writes the picture of each case for a person to look at, when asked.
TEST_F(VscopeTest, PicturesForALook)
{
    const char* folder = std::getenv("KORVELLE_VSCOPE_SHOTS");
    if (!folder)
        GTEST_SKIP() << "set KORVELLE_VSCOPE_SHOTS to a folder to write the pictures";
    const extended r = 100.0L / std::sqrt(2.0L);
    w->Draw(100.0L, 0.0L, -100.0L, -90.0L, 1000.0L, 1.0L, "Ohm", 2, true);
    w->PB->Image().save(QString(folder) + "/vscope_capacitive.png");
    w->Draw(100.0L, r, r, 45.0L, 1000.0L, 1.0L, "Ohm", 1, true);
    w->PB->Image().save(QString(folder) + "/vscope_inductive.png");
    w->Draw(100.0L, -r, -r, -135.0L, 1000.0L, 1.0L, "Ohm", 1, true);
    w->PB->Image().save(QString(folder) + "/vscope_lowerleft.png");
    w->Draw(100.0L, 0.0L, 0.0L, 0.0L, 1000.0L, 1.0L, "Ohm", 1, false);
    w->PB->Image().save(QString(folder) + "/vscope_invalid.png");
    // The whole window as shown.
    w->Show();
    w->Draw(100.0L, 60.0L, -80.0L, -53.13L, 1000.0L, 1.0L, "KOhm", 2, true);
    QCoreApplication::processEvents();
    w->Widget()->grab().save(QString(folder) + "/vscope_window.png");
}

}  // namespace
