// Arcs and turned text on the canvas: the arc runs from its start radial to
// its end radial in the chosen direction, and a font turned by 90 degrees
// writes upwards with its cell to the right of and above the given point.
#include <gtest/gtest.h>

#include <QImage>

#include "vcl/Graphics.h"

namespace {

constexpr TColor kRed = TColor(0x0000FF);

int CountColour(TCanvas& c, TColor colour, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += c.Pixels(x, y) == colour;
    return n;
}

TEST(CanvasArc, DirectionDecidesTheQuadrantsCrossed)
{
    struct Case {
        TArcDirection direction;
        int endX, endY;           // end radial through this point
        bool quadrants[4];        // upper right, upper left, lower left, lower right
    } cases[] = {
        {adCounterClockwise, 50, 0, {true, false, false, false}},    // east to north, upwards
        {adClockwise, 50, 0, {false, true, true, true}},             // east to north the long way
        {adClockwise, 50, 100, {false, false, false, true}},         // east to south, downwards
        {adCounterClockwise, 0, 50, {true, true, false, false}},     // east to west over the top
        {adClockwise, 0, 50, {false, false, true, true}},            // east to west underneath
    };
    for (const auto& c : cases) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        TCanvas canvas(&image);
        canvas.Pen()->SetColor(kRed);
        EXPECT_EQ(canvas.ArcDirection(), adCounterClockwise);
        canvas.SetArcDirection(c.direction);
        canvas.Arc(10, 10, 90, 90, 100, 50, c.endX, c.endY);
        const int counts[4] = {CountColour(canvas, kRed, 52, 0, 100, 48), CountColour(canvas, kRed, 0, 0, 48, 48),
                               CountColour(canvas, kRed, 0, 52, 48, 100),
                               CountColour(canvas, kRed, 52, 52, 100, 100)};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(counts[q] > 10, c.quadrants[q]) << "direction " << c.direction << " end " << c.endX << ","
                                                      << c.endY << " quadrant " << q << " count " << counts[q];
    }
}

TEST(CanvasArc, TurnedTextWritesUpwardsAboveThePoint)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    canvas.Brush()->SetColor(kRed);  // the cell is filled with the brush
    canvas.Font()->SetColor(TColor(0xFFFFFF));
    canvas.Font()->SetHeight(12);
    const TSize extent = canvas.TextExtent("j-12.5");
    canvas.Font()->SetOrientation(900);
    canvas.TextOut(50, 100, "j-12.5");
    // The cell: x 50 .. 50 + height, y 100 - width .. 100.
    const int cell = CountColour(canvas, kRed, 50, 100 - extent.cx, 50 + extent.cy, 100);
    const int white = CountColour(canvas, TColor(0xFFFFFF), 50, 100 - extent.cx, 50 + extent.cy, 100);
    EXPECT_EQ(cell + white, extent.cx * extent.cy);
    EXPECT_GT(white, 10);
    EXPECT_EQ(CountColour(canvas, kRed, 0, 0, 120, 120), cell);  // nothing outside it
    // Unturned again, the same text lies along the x axis.
    canvas.Font()->SetOrientation(0);
    canvas.TextOut(0, 0, "j");
    EXPECT_GT(CountColour(canvas, kRed, 0, 0, extent.cx, extent.cy), 0);
}

}  // namespace
