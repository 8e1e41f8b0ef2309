// The chart component: series order and search, axes, zoom and scroll,
// label formats and the exact fast-line drawing.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Chart.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

namespace {

// Puts a 400 by 300 chart on a form and drives it with made-up mouse events. The tests take their
// pixel positions from the chart itself, through ChartRect and the Calc methods, and not from
// fixed numbers.
struct ChartFixture : ::testing::Test {
    TForm form{nullptr};
    TChart* chart = nullptr;

    void SetUp() override
    {
        form.SetClientWidth(500);
        form.SetClientHeight(400);
        chart = new TChart(&form);
        chart->SetParent(&form);
        chart->SetBounds(0, 0, 400, 300);
        chart->SetLegendVisible(false);
    }

    // Follows Qt's rules for mouse events: a move names no button as its cause but lists the held
    // one, and a release names its button but lists none as held.
    void Send(QEvent::Type type, Qt::MouseButton button, int x, int y)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(x, y), QPointF(x, y), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        // sendEvent delivers at once and does not take the event over, so e can live on the stack
        // and the chart's handlers have run when Send returns.
        QApplication::sendEvent(chart->Widget(), &e);
    }

    // Moves by way of the midpoint, so the chart sees a drag in progress and not just a jump to
    // the end.
    void Drag(Qt::MouseButton button, TPoint from, TPoint to)
    {
        Send(QEvent::MouseButtonPress, button, from.x, from.y);
        Send(QEvent::MouseMove, button, (from.x + to.x) / 2, (from.y + to.y) / 2);
        Send(QEvent::MouseMove, button, to.x, to.y);
        Send(QEvent::MouseButtonRelease, button, to.x, to.y);
    }
};

TEST_F(ChartFixture, PointsComeBackInAscendingXWithEqualXInInsertionOrder)
{
    auto* s = new TFastLineSeries(&form);
    s->SetParentChart(chart);
    s->AddXY(3, 30, "c");
    s->AddXY(1, 10, "a");
    s->AddXY(2, 20, "b1");
    s->AddXY(2, 21, "b2", clBlue);
    ASSERT_EQ(s->Count(), 4);
    const double xs[] = {1, 2, 2, 3}, ys[] = {10, 20, 21, 30};
    const char* labels[] = {"a", "b1", "b2", "c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->XValue(i), xs[i]) << i;
        EXPECT_EQ(s->YValue(i), ys[i]) << i;
        EXPECT_EQ(s->Label(i), labels[i]) << i;
    }
    // Index 2 is "b2", the second point with X 2: its colour moved along when the points were
    // ordered.
    EXPECT_EQ(s->ValueColor(2), clBlue);
    EXPECT_EQ(s->ValueColor(0), s->SeriesColor()) << "a point without a colour takes the series colour";
    // Removing the first point moves the others down by one, labels included.
    s->Delete(0);
    EXPECT_EQ(s->XValue(0), 2);
    EXPECT_EQ(s->Label(0), "b1");
}

TEST_F(ChartFixture, VisibleIndexesFollowTheAxisWindow)
{
    auto* s = new TPointSeries(&form);
    s->SetParentChart(chart);
    for (int i = 0; i < 10; ++i)
        s->AddXY(i, i * i);
    // first and last are both inclusive, and -1 means that no point is visible. With points at X 0
    // to 9, the window 2.5..6 shows 3 to 6, while 2.2..2.8 falls between two points and 10.5..11
    // lies past the last.
    struct Case {
        double lo, hi;
        int first, last;
    } cases[] = {{2.5, 6, 3, 6}, {2, 6, 2, 6}, {-5, 0, 0, 0}, {9, 20, 9, 9}, {2.2, 2.8, -1, -1}, {10.5, 11, -1, -1}};
    for (const Case& c : cases) {
        chart->BottomAxis()->SetMinMax(c.lo, c.hi);
        EXPECT_EQ(s->FirstValueIndex(), c.first) << c.lo << ".." << c.hi;
        EXPECT_EQ(s->LastValueIndex(), c.last) << c.lo << ".." << c.hi;
    }
}

TEST_F(ChartFixture, ZoomPercentKeepsTheCentreAndDividesTheSpan)
{
    chart->BottomAxis()->SetMinMax(0, 100);
    chart->LeftAxis()->SetMinMax(-10, 10);
    chart->ZoomPercent(110);
    // 50 -+ 50 / 1.1
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), 4.545454545454547);
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Maximum(), 95.45454545454545);
    // The same rule around the centre 0: 10 / 1.1 is 9.0909 to either side.
    EXPECT_DOUBLE_EQ(chart->LeftAxis()->Minimum(), -9.090909090909092);
    EXPECT_DOUBLE_EQ(chart->LeftAxis()->Maximum(), 9.090909090909092);
}

TEST_F(ChartFixture, LimitSettersRefuseACrossingAndThePairIsOrdered)
{
    TChartAxis* a = chart->BottomAxis();
    a->SetMinMax(0, 10);
    a->SetMinimum(20);
    EXPECT_EQ(a->Minimum(), 0) << "a minimum above the maximum is refused";
    a->SetMaximum(-5);
    EXPECT_EQ(a->Maximum(), 10) << "a maximum below the minimum is refused";
    a->SetMinimum(10);
    EXPECT_EQ(a->Minimum(), 10) << "touching is allowed";
    // The pair arrives in the wrong order and is swapped, not refused as the single setters do
    // with a crossing.
    a->SetMinMax(10, 5);
    EXPECT_EQ(a->Minimum(), 5);
    EXPECT_EQ(a->Maximum(), 10);
    EXPECT_FALSE(a->Automatic());
    // Equal limits would leave a span of zero, so the maximum moves up by 1e-10 of the value: 3 *
    // 1e-10 = 3e-10.
    a->SetMinMax(3, 3);
    EXPECT_EQ(a->Minimum(), 3);
    EXPECT_EQ(a->Maximum(), 3 + 3e-10);
    // At zero a share of the value would still be zero, so the step is 1e-10 itself.
    a->SetMinMax(0, 0);
    EXPECT_EQ(a->Maximum(), 1e-10);
    // Moves both limits by the same amount, so the maximum becomes -2.5 + 1e-10. These are the
    // limits the refused calls below must leave alone.
    a->Scroll(-2.5);
    EXPECT_EQ(a->Minimum(), -2.5) << "scrolling has no limits";
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // One bad limit is enough to refuse the whole pair; the valid 5 is not taken either.
    a->SetMinMax(nan, 5);
    a->SetMinMax(-inf, inf);
    a->SetMaximum(inf);
    a->SetMinimum(-inf);
    a->Scroll(nan);
    EXPECT_EQ(a->Minimum(), -2.5) << "limits that are no numbers are refused";
    EXPECT_EQ(a->Maximum(), -2.5 + 1e-10);
}

TEST(ChartFormat, PicturesFormatAsTheClassLibraryDoes)
{
    // The separators are passed in, so the results do not depend on the settings of the machine.
    const TFormatSettings dot{'.', ','}, comma{',', '.'};
    // A 0 in the picture is a digit that is always written and a # one that appears only if
    // needed, so 2 gives "2" under "#,##0.###" but -0.001 gives "0.00" under "0.00". A value that
    // rounds to zero loses its minus sign. Rounding comes before grouping: 999.5 becomes "1,000".
    struct Case {
        const char* format;
        double value;
        TFormatSettings fs;
        const char* text;
    } cases[] = {
        {"#,##0.####", 12345.678949, dot, "12,345.6789"},
        {"#,##0.####", 12345.678949, comma, "12.345,6789"},
        {"#,##0.####", -0.00001, dot, "0"},
        {"#,##0.####", -1234567.5, dot, "-1,234,567.5"},
        {"#,##0.####", 0.00005, dot, "0.0001"},
        {"#,##0.###", 2, dot, "2"},
        {"0.00", 1.0051, dot, "1.01"},
        {"0.00", -0.001, dot, "0.00"},
        {"#,##0", 999.5, dot, "1,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value, c.fs), c.text) << c.format << " " << c.value;
}

TEST_F(ChartFixture, ExtentsSkipNonFiniteValuesAndAnEmptySeriesHasNone)
{
    auto* s = new TFastLineSeries(&form);
    s->SetParentChart(chart);
    EXPECT_FALSE(s->HasExtent());
    // Without a finite point both ends read 0, so HasExtent is what tells an empty series from one
    // that lies at 0.
    EXPECT_EQ(s->MinYValue(), 0);
    EXPECT_EQ(s->MaxYValue(), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    s->AddXY(1, nan);
    s->AddXY(2, -3);
    s->AddXY(3, inf);
    s->AddXY(4, 7);
    s->AddXY(5, -inf);
    EXPECT_EQ(s->Count(), 5) << "non-finite values are kept";
    EXPECT_EQ(s->MinYValue(), -3);
    EXPECT_EQ(s->MaxYValue(), 7);
    // A point counts only if both its values are finite: X 1 belongs to a NaN and X 5 to an
    // infinity, so the X range is 2 to 4.
    EXPECT_EQ(s->MinXValue(), 2);
    EXPECT_EQ(s->MaxXValue(), 4);
    EXPECT_EQ(chart->LeftAxis()->Minimum(), -3) << "the automatic axis spans the finite values";
    EXPECT_EQ(chart->LeftAxis()->Maximum(), 7);
}

TEST_F(ChartFixture, PixelsAndValuesConvertBothWays)
{
    // Drawn first, because the plot rectangle read below comes from the layout.
    chart->Draw();
    TChartAxis* b = chart->BottomAxis();
    TChartAxis* l = chart->LeftAxis();
    b->SetMinMax(0, 1000);
    l->SetMinMax(-1, 1);
    const TRect r = chart->ChartRect();
    EXPECT_EQ(b->CalcXPosValue(0), r.Left);
    // Right and Bottom lie one past the last pixel, so the maximum of X lands on Right - 1.
    EXPECT_EQ(b->CalcXPosValue(1000), r.Right - 1);
    // Pixels count downwards, so the lowest value is on the bottom row and the highest on the top
    // one.
    EXPECT_EQ(l->CalcYPosValue(-1), r.Bottom - 1);
    EXPECT_EQ(l->CalcYPosValue(1), r.Top);
    // A position is a whole pixel, so the way back may miss by up to the width of one, 1000 /
    // r.Width().
    EXPECT_NEAR(b->CalcPosPoint(b->CalcXPosValue(500)), 500, 1000.0 / r.Width());
    auto* s = new TFastLineSeries(&form);
    s->SetParentChart(chart);
    s->AddXY(250, 0.5);
    EXPECT_EQ(s->CalcXPos(0), b->CalcXPosValue(250));
    EXPECT_EQ(s->CalcYPos(0), l->CalcYPosValue(0.5));
    double x = 0, y = 0;
    s->GetCursorValues(r.Left, r.Top, x, y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 1);
    b->SetLogarithmic(true);
    b->SetMinMax(10, 10000);
    EXPECT_EQ(b->CalcXPosValue(10), r.Left);
    EXPECT_EQ(b->CalcXPosValue(10000), r.Right - 1);
    // On a logarithmic axis a pixel is a ratio, so the tolerance is relative. Three decades over
    // the chart's full 400 pixels would be 10^(3/400), about 1.7 % each, and the plot is narrower
    // than that.
    EXPECT_NEAR(b->CalcPosPoint(b->CalcXPosValue(1000)), 1000, 1000 * 0.03);
    EXPECT_EQ(b->LabelValue(12345.678949), FormatFloat("#,##0.###", 12345.678949));
}

// Labels on a narrow range are written to the digits their step needs: no
// two read alike and each reads back its value, in a picture with fewer
// decimals than the step (as the curve viewer's) and in one with enough.
TEST_F(ChartFixture, AxisLabelsCarryTheDigitsTheirStepNeeds)
{
    // In the second case the step is 0.000002 and the picture has four decimals, so 0.003100 and
    // 0.003114 would both read "0.0031"; six decimals keep them apart.
    struct Case {
        double lo, hi, increment;  // increment 0: the axis picks its step
        const char* format;
        // With -1 the number of decimals is not fixed; the text must then equal what LabelValue
        // writes with the plain picture.
        int decimals;  // of every label
    } cases[] = {
        {0.0031, 0.00311, 0, "#,##0.####", 6},
        {0.003100, 0.003114, 0.000002, "#,##0.####", 6},
        {-0.00005, 0.00005, 0, "#,##0.####", 5},
        {1e6, 1e6 + 0.01, 0, "#,##0.####", -1},  // steps of 0.001: the picture is enough
        {0, 1, 0.25, "#,##0", 2},
        {0.5, 0.51, 0.001, "0.0", 3},
        {0, 100, 0, "#,##0.####", 0},      // the picture is enough: unchanged
        {-2, 2, 0.5, "#,##0.####", -1},   // "0.5", "1", ...: the picture's own
        // Spacings measured between large values carry their rounding: the
        // step's own digits, not three more.
        {1e6, 1e6 + 0.002, 0, "#,##0.####", -1},
        {0.0031, 0.0031 + 2e-9, 0, "#,##0.####", 10},
        // Flat and nearly flat (a capture that varies in its last bits) are
        // shown a unit of their leading digit either side, in the picture's
        // own digits: never sixteen of them, never the same label twice.
        {0.0031, 0.0031, 0, "#,##0.####", -1},
        {0.0031, 0.0031000000000001, 0, "#,##0.####", -1},
        {0.0031, 0.0031 + 5e-13, 0, "#,##0.####", -1},
        {-250, -250 + 1e-8, 0, "#,##0.####", -1},
        {0, 0, 0, "#,##0.####", -1},
        {1e6, 1e6 + 1e-7, 0, "#,##0.####", -1},
    };
    const TFormatSettings fs = DisplayFormatSettings();
    TChartAxis* l = chart->LeftAxis();
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.lo) + ".." + std::to_string(c.hi) + " " + c.format;
        l->SetAxisValuesFormat(c.format);
        l->SetIncrement(c.increment);
        l->SetMinMax(c.lo, c.hi);
        chart->Draw();
        const std::vector<double> values = l->LabelValues();
        const std::vector<String> texts = l->LabelTexts(values);
        ASSERT_GE(values.size(), 3u) << what;
        ASSERT_EQ(texts.size(), values.size()) << what;
        // The step actually used, taken from the first two labels, since the axis may have picked
        // it itself.
        const double step = values[1] - values[0];
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Compares each label with those before it, so every pair is checked once.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(texts[i], texts[j]) << what;
            String plain;
            // Brings the text into the form std::stod reads: "1,000,000.001" loses its thousand
            // separators, and the decimal separator becomes a point.
            for (char ch : texts[i])
                if (ch != fs.ThousandSeparator)
                    plain.push_back(ch == fs.DecimalSeparator ? '.' : ch);
            // The label may be off by a thousandth of a step, so being close to the value is not
            // enough if the step is small.
            EXPECT_NEAR(std::stod(plain), values[i], step * 1e-3) << what << " " << texts[i];
            const std::size_t dot = plain.find('.');
            const int decimals = dot == String::npos ? 0 : int(plain.size() - dot - 1);
            if (c.decimals >= 0)
                EXPECT_EQ(decimals, c.decimals) << what << " " << texts[i];
            else
                EXPECT_EQ(texts[i], l->LabelValue(values[i])) << what;
        }
    }
}

TEST_F(ChartFixture, RubberBandZoomsAndAnUpLeftDragUndoesEachWithOneEvent)
{
    auto* s = new TFastLineSeries(&form);
    s->SetParentChart(chart);
    for (int i = 0; i <= 100; ++i)
        s->AddXY(i, std::sin(i / 10.0));
    chart->Draw();
    int zooms = 0, undos = 0;
    chart->OnZoom = [&](TObject*) { ++zooms; };
    chart->OnUndoZoom = [&](TObject*) { ++undos; };
    ASSERT_TRUE(chart->BottomAxis()->Automatic());
    const TRect r = chart->ChartRect();
    // From a to b is down and to the right, which zooms; the same way back is up and to the left,
    // which undoes.
    const TPoint a{r.Left + r.Width() / 4, r.Top + 10}, b{r.Left + r.Width() / 2, r.Bottom - 10};
    // Read before the drag, because the zoom changes how pixels map to values.
    const double lo = chart->BottomAxis()->CalcPosPoint(a.x), hi = chart->BottomAxis()->CalcPosPoint(b.x);
    Drag(Qt::LeftButton, a, b);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(undos, 0);
    EXPECT_FALSE(chart->BottomAxis()->Automatic());
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), lo);
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Maximum(), hi);
    // The count of zooms must stay at 1: undoing raises its own event and not another zoom.
    Drag(Qt::LeftButton, b, a);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(chart->BottomAxis()->Automatic()) << "undo gives back the automatic axis";
    EXPECT_EQ(chart->BottomAxis()->Maximum(), 100);
}

TEST_F(ChartFixture, AnAnimatedZoomDrawsItsStepsOnTheWayToTheSameEnd)
{
    auto* s = new TFastLineSeries(&form);
    s->SetParentChart(chart);
    for (int i = 0; i <= 100; ++i)
        s->AddXY(i, std::sin(i / 10.0));
    chart->Draw();
    const TRect r = chart->ChartRect();
    const TPoint a{r.Left + r.Width() / 4, r.Top + 10}, b{r.Left + r.Width() / 2, r.Bottom - 10};
    const double lo = chart->BottomAxis()->CalcPosPoint(a.x), hi = chart->BottomAxis()->CalcPosPoint(b.x);
    // The limits of the whole view, needed below to pick out the steps in between.
    const double fromLo = chart->BottomAxis()->Minimum(), fromHi = chart->BottomAxis()->Maximum();
    chart->SetAnimatedZoom(true);
    chart->SetAnimatedZoomSteps(4);
    std::vector<std::pair<double, double>> drawn;
    int zooms = 0;
    // Records the limits of each drawing up to the moment OnZoom fires, so the final state is not
    // among them.
    chart->OnAfterDraw = [&](TObject*) {
        if (zooms == 0)
            drawn.emplace_back(chart->BottomAxis()->Minimum(), chart->BottomAxis()->Maximum());
    };
    chart->OnZoom = [&](TObject*) { ++zooms; };
    Drag(Qt::LeftButton, a, b);
    EXPECT_EQ(zooms, 1);
    // Steps 1 to 3 of 4 go evenly from the whole view to the band.
    std::vector<std::pair<double, double>> steps;
    // Drawings at the starting limits, such as any made while the band is pulled, are not steps of
    // the animation.
    for (const auto& d : drawn)
        if (d.first != fromLo || d.second != fromHi)
            steps.push_back(d);
    // Of 4 steps, 3 lie on the way; the fourth is the end itself, which is checked last.
    ASSERT_EQ(steps.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        // Step k has covered k / 4 of the way, so the first one lies a quarter of the distance
        // from the old limit to the new.
        EXPECT_NEAR(steps[std::size_t(k - 1)].first, fromLo + (lo - fromLo) * k / 4, 1e-9) << k;
        EXPECT_NEAR(steps[std::size_t(k - 1)].second, fromHi + (hi - fromHi) * k / 4, 1e-9) << k;
    }
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), lo);
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Maximum(), hi);
}

TEST_F(ChartFixture, RightDragScrollsByThePixelsMoved)
{
    chart->Draw();
    chart->BottomAxis()->SetMinMax(0, 100);
    chart->LeftAxis()->SetMinMax(0, 10);
    int scrolls = 0;
    chart->OnScroll = [&](TObject*) { ++scrolls; };
    const TRect r = chart->ChartRect();
    // The limits 0 and 100 sit on the first and last pixel, and between those there are r.Width()
    // - 1 steps.
    const double perPixel = 100.0 / (r.Width() - 1);
    Send(QEvent::MouseButtonPress, Qt::RightButton, r.Left + 50, r.Top + 20);
    // Ten pixels to the left at the same height, so the X limits go up by 10 * perPixel and the Y
    // limits stay.
    Send(QEvent::MouseMove, Qt::RightButton, r.Left + 40, r.Top + 20);
    Send(QEvent::MouseButtonRelease, Qt::RightButton, r.Left + 40, r.Top + 20);
    EXPECT_EQ(scrolls, 1);
    EXPECT_NEAR(chart->BottomAxis()->Minimum(), 10 * perPixel, 1e-9) << "dragging left shows larger X";
    EXPECT_NEAR(chart->BottomAxis()->Maximum(), 100 + 10 * perPixel, 1e-9);
    EXPECT_DOUBLE_EQ(chart->LeftAxis()->Minimum(), 0) << "no vertical move, no vertical scroll";
}

TEST_F(ChartFixture, ClickOnAPointNamesTheSeriesAndTheIndex)
{
    auto* line = new TFastLineSeries(&form);
    line->SetParentChart(chart);
    auto* points = new TPointSeries(&form);
    points->SetParentChart(chart);
    for (int i = 0; i < 10; ++i) {
        // The line runs along Y 0 and the points along the diagonal, so at index 6 they are 6
        // units apart and the click can mean only one of them.
        line->AddXY(i, 0);
        points->AddXY(i, i);
    }
    chart->Draw();
    TChartSeries* hit = nullptr;
    int index = -1, clicks = 0;
    chart->OnClickSeries = [&](TChart*, TChartSeries* s, int i, TMouseButton, TShiftState, int, int) {
        hit = s;
        index = i;
        ++clicks;
    };
    // One pixel off the centre each way: a click has to hit the pointer, not its exact middle.
    Send(QEvent::MouseButtonPress, Qt::LeftButton, points->CalcXPos(6) + 1, points->CalcYPos(6) - 1);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, points->CalcXPos(6) + 1, points->CalcYPos(6) - 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hit, points);
    EXPECT_EQ(index, 6);
    EXPECT_TRUE(chart->BottomAxis()->Automatic()) << "a click on a series starts no zoom";
}

// A chart drawn with every point and with the column reduction must give the
// same picture: the reduction strokes each column between the extremes that
// the whole polyline reaches there.
TEST_F(ChartFixture, ColumnReductionPaintsExactlyTheFullLine)
{
    chart->SetColor(clWhite);
    auto* s = new TFastLineSeries(&form);
    s->SetParentChart(chart);
    s->SetSeriesColor(clRed);
    // A fixed seed, so the random walk is the same on each run and a difference can be reproduced.
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // points is the number of points, and xlo and xhi are point indexes, turned into X values
    // below. The first case puts 200000 points on at most 400 columns, at least 500 in each; the
    // window 1000..1010 spreads ten steps over the whole width.
    struct Case {
        const char* name;
        int points;
        double xlo, xhi;  // bottom axis window (xlo == xhi: automatic)
        bool logX;
        int nanEvery;
        double jitter;
    } cases[] = {
        {"dense full view", 200000, 0, 0, false, 0, 1},
        {"dense with gaps", 50000, 0, 0, false, 997, 1},
        {"zoomed to a few points per column", 200000, 1000, 1600, false, 0, 1},
        {"sparse, segments across columns", 200000, 1000, 1010, false, 0, 1},
        {"log axis", 100000, 0, 0, true, 0, 1},
        {"steep spikes", 20000, 0, 0, false, 0, 300},
    };
    for (const Case& c : cases) {
        s->Clear();
        double y = 0;
        std::vector<double> xs(std::size_t(c.points)), ys(std::size_t(c.points));
        for (int i = 0; i < c.points; ++i) {
            y += step(rng) * c.jitter;
            // The logarithmic case starts at X 1, since zero has no logarithm.
            xs[std::size_t(i)] = c.logX ? 1 + i : i * 0.01;
            // nanEvery is tested first, so a 0 means no gaps and is never used as a divisor.
            ys[std::size_t(i)] = c.nanEvery && i % c.nanEvery == 0 ? nan : y;
        }
        s->AddArray(xs, ys);
        // Scale and limits are set again for every case, because the axis keeps those of the case
        // before.
        chart->BottomAxis()->SetLogarithmic(c.logX);
        // Points lie 0.01 apart, so the indexes 1000 to 1600 become X 10 to 16.
        if (c.xlo < c.xhi)
            chart->BottomAxis()->SetMinMax(c.xlo * 0.01, c.xhi * 0.01);
        else
            chart->BottomAxis()->SetAutomatic(true);
        s->SetDrawAllPoints(true);
        chart->Draw();
        // A copy of its own, so that the second drawing cannot change the picture it is compared
        // with.
        const QImage full = chart->Image().copy();
        s->SetDrawAllPoints(false);
        chart->Draw();
        const QImage reduced = chart->Image().copy();
        int differing = 0, red = 0;
        for (int yy = 0; yy < full.height(); ++yy)
            for (int xx = 0; xx < full.width(); ++xx) {
                differing += full.pixel(xx, yy) != reduced.pixel(xx, yy);
                // Counts pixels of exactly the series colour; two pictures without a line would
                // also be equal, and this count tells them apart.
                red += full.pixel(xx, yy) == qRgb(255, 0, 0);
            }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_GT(red, 200) << c.name << ": the line is drawn at all";
    }
}

TEST_F(ChartFixture, BarsGetHalfABarOfRoomAndAnswerClicks)
{
    auto* bars = new TBarSeries(&form);
    bars->SetParentChart(chart);
    const double xs[] = {0, 10, 20}, ys[] = {3, 5, 4};
    bars->AddArray(xs, ys, 3);
    // The bars stand 10 apart, so half a bar of room is 5 at each end: 0 - 5 and 20 + 5.
    EXPECT_EQ(chart->BottomAxis()->Minimum(), -5);
    EXPECT_EQ(chart->BottomAxis()->Maximum(), 25);
    EXPECT_EQ(chart->MinXValue(chart->BottomAxis()), 0) << "the data extent has no room added";
    EXPECT_EQ(chart->MaxYValue(chart->LeftAxis()), 5);
    // With the axis from 0 to 6, the bar of height 5 at index 1 covers Y 2.5, which is where the
    // click goes.
    chart->LeftAxis()->SetMinMax(0, 6);
    chart->Draw();
    int index = -1;
    chart->OnClickSeries = [&](TChart*, TChartSeries*, int i, TMouseButton, TShiftState, int, int) { index = i; };
    const int x = bars->CalcXPos(1), y = bars->CalcYPosValue(2.5);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, x, y);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
    EXPECT_EQ(index, 1);
}

TEST_F(ChartFixture, MarksShowLabelAndValueOrXAndY)
{
    auto* s = new TPointSeries(&form);
    s->SetParentChart(chart);
    s->AddXY(2, 1.5, "lab");
    s->AddXY(1234.5, -0.25);
    const char d = DecimalSeparator(), t = ThousandSeparator();
    // Rewrites the expected text with the separators in use. The points are parked as # first,
    // because a direct swap would mix up the two marks where the decimal separator is a comma:
    // "1,234.5" goes through "1,234#5" to "1.234,5".
    auto fix = [&](std::string text) {
        for (char& c : text)
            c = c == '.' ? '#' : c;
        for (char& c : text)
            c = c == ',' ? t : c == '#' ? d : c;
        return text;
    };
    EXPECT_EQ(s->Marks()->Text(0), fix("lab 1.5"));
    // A point without a label shows its value alone, with no space in front.
    EXPECT_EQ(s->Marks()->Text(1), fix("-0.25"));
    s->Marks()->SetStyle(smsXY);
    EXPECT_EQ(s->Marks()->Text(0), fix("2 1.5"));
    EXPECT_EQ(s->Marks()->Text(1), fix("1,234.5 -0.25"));
}

TEST_F(ChartFixture, ChartsTooSmallForTheirDecorationsStillDraw)
{
    auto* s = new TFastLineSeries(&form);
    s->SetTitle("a long title that takes the whole legend");
    s->SetParentChart(chart);
    s->AddXY(1, 1);
    s->AddXY(2, 3);
    chart->SetLegendVisible(true);
    chart->Title()->SetCaption("Title");
    // Down to no size at all, where title, legend and axes cannot fit.
    for (int size : {0, 1, 3, 20}) {
        chart->SetBounds(0, 0, size, size);
        chart->Draw();
        const TRect r = chart->ChartRect();
        // At least one pixel must be left in each direction, so that converting between pixels and
        // values has a span to work with.
        EXPECT_GT(r.Right, r.Left) << size;
        EXPECT_GT(r.Bottom, r.Top) << size;
        EXPECT_EQ(s->FirstValueIndex(), 0) << size;
    }
}

TEST_F(ChartFixture, OverlaysOnTheCanvasLastUntilTheNextRedraw)
{
    chart->SetColor(clBlack);
    chart->Draw();
    int afterDraws = 0;
    // Hooked up after the first drawing, so it counts later ones only. The 1 expected below shows
    // that neither painting on the canvas nor reading the image drew the chart again.
    chart->OnAfterDraw = [&](TObject*) { ++afterDraws; };
    const TRect r = chart->ChartRect();
    chart->Canvas()->SetPixels(r.Left + 5, r.Top + 5, clYellow);
    // The OR sets the alpha bits, so only red, green and blue are compared, whatever alpha the
    // image stores.
    EXPECT_EQ(chart->Image().pixel(r.Left + 5, r.Top + 5) | 0xFF000000u, qRgb(255, 255, 0));
    chart->Draw();
    EXPECT_EQ(afterDraws, 1);
    EXPECT_NE(chart->Image().pixel(r.Left + 5, r.Top + 5) | 0xFF000000u, qRgb(255, 255, 0));
}

}  // namespace
