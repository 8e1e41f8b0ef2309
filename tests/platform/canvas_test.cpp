// Pixel rules of the canvas, the bitmap and the polygon regions, checked on
// small surfaces.
#include "vcl/Graphics.h"
#include "vcl/Region.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks for painted pixels mostly compare against this white. Since a red pen xored onto white
// gives a colour that is neither red nor white, tests in a combining mode look for "not kBack"
// instead of kInk.
constexpr TColor kBack = clWhite;
constexpr TColor kInk = clRed;

// A surface cleared to kBack with a canvas on it.
struct Surface {
    // Declared before the canvas because members are built in this order and the canvas
    // constructor receives the address of the image. The canvas goes on drawing into that very
    // object, so the two have to stay together.
    QImage image;
    TCanvas canvas;
    // A new QImage has undefined contents, so the fill gives each test a known start. The image
    // already has the 32-bit format the canvas works in, so reading it directly sees what the
    // canvas paints.
    Surface(int w, int h) : image(w, h, QImage::Format_RGB32), canvas(&image) { image.fill(ToPixel(kBack)); }
    TColor At(int x, int y) const { return FromPixel(image.pixel(x, y)); }
    // Collects the pixels that have exactly the colour c. Comparing the resulting set with an
    // expected one catches missing and surplus pixels at once, but a pixel changed to some third
    // colour is not in it; CountNot covers that case.
    std::set<std::pair<int, int>> Painted(TColor c = kInk) const
    {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y) == c)
                    s.insert({x, y});
        return s;
    }
    int CountNot(TColor c) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += At(x, y) != c;
        return n;
    }
};

using Pixels = std::set<std::pair<int, int>>;

}  // namespace

// Leaving the end point out lets lines be chained: the next LineTo starts on that pixel and paints
// it, so a joint is painted once, which matters in the xor mode.
TEST(Canvas, LineToLeavesItsEndPointUnpaintedAndMovesThePen)
{
    struct Case {
        TPoint from, to;
        Pixels expected;
    };
    // Both directions are listed because the unpainted end depends on the direction: (0,0) to
    // (3,0) paints x 0, 1, 2 while (3,1) to (0,1) paints 3, 2, 1. A line to its own start has no
    // steps and paints nothing.
    const Case cases[] = {
        {{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}}},
        {{3, 1}, {0, 1}, {{3, 1}, {2, 1}, {1, 1}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
        {{1, 1}, {1, 1}, {}},
        {{0, 0}, {1, 0}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        Surface s(6, 6);
        s.canvas.Pen()->SetColor(kInk);
        s.canvas.MoveTo(c.from.x, c.from.y);
        s.canvas.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(s.Painted(), c.expected) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        // The pen moves to the target even when nothing was painted, as in the case from (1,1) to
        // (1,1).
        EXPECT_EQ(s.canvas.PenPos(), c.to);
    }
}

TEST(Canvas, PolylinePaintsEveryPointButTheLastOnceAndKeepsThePen)
{
    Surface s(8, 8);
    s.canvas.Pen()->SetColor(kInk);
    s.canvas.Pen()->SetMode(pmXor);  // a pixel painted twice would vanish
    // Parks the pen on a pixel the trace does not touch, so the last check would notice a Polyline
    // that moved it.
    s.canvas.MoveTo(7, 7);
    const TPoint pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    s.canvas.Polyline(pts, 4);
    // Three runs of four pixels each: (0..3, 0), (4, 0..3) and (4..1, 4). The corners (4,0) and
    // (4,4) belong to the segment that starts there, which gives 12 different pixels, and (0,4) is
    // left out as the last point.
    Pixels expected;
    for (int i = 0; i < 4; ++i) {
        expected.insert({i, 0});
        expected.insert({4, i});
        expected.insert({4 - i, 4});
    }
    // Together with the loop below, the count proves that the painted pixels are exactly the
    // expected ones: each expected pixel changed and no others did.
    EXPECT_EQ(s.CountNot(kBack), int(expected.size()));
    for (auto [x, y] : expected)
        EXPECT_NE(s.At(x, y), kBack) << x << "," << y;
    EXPECT_EQ(s.At(0, 4), kBack);
    EXPECT_EQ(s.canvas.PenPos(), Point(7, 7));
}

TEST(Canvas, FarAwayPointsDrawTheVisiblePartOfTheSameStraightLine)
{
    // y = 10 + (x + 1) div 2 both times: once from nearby points, once from
    // points two thousand million pixels apart.
    Surface nearLine(48, 48), farLine(48, 48);
    for (Surface* s : {&nearLine, &farLine})
        s->canvas.Pen()->SetColor(kInk);
    const TPoint nearPts[] = {{0, 10}, {60, 40}};
    nearLine.canvas.Polyline(nearPts, 2);
    // Here 2k is 1000000000 and the shift by k keeps the slope at one half. At x = 3 the far line
    // is at step 1000000003, whose rounded minor distance is 500000002, so y = -500000000 + 10 +
    // 500000002 = 12, the same as 10 + (3 + 1) / 2 from the near points.
    const int k = 500000000;
    const TPoint farPts[] = {{-2 * k, -k + 10}, {2 * k, k + 10}};
    farLine.canvas.Polyline(farPts, 2);
    EXPECT_EQ(farLine.Painted(), nearLine.Painted());
    // At the last column, x = 47, the line is at y = 10 + 24 = 34, still inside the 48 rows, so no
    // column is lost at the bottom.
    EXPECT_EQ(farLine.Painted().size(), 48u);  // one pixel in every column

    // Extreme horizontal, vertical and steep lines, thin and wide: the
    // visible rows and columns are painted across the whole surface.
    for (int width : {1, 3}) {
        Surface s(32, 16);
        s.canvas.Pen()->SetColor(kInk);
        s.canvas.Pen()->SetWidth(width);
        const TPoint row[] = {{-1000000000, 5}, {1000000000, 5}};
        s.canvas.Polyline(row, 2);
        // Runs from the largest int to the smallest, a distance of 4294967295, which does not fit
        // in a signed 32-bit number. Differences of coordinates therefore need a wider type in the
        // drawing code.
        const TPoint column[] = {{20, 2147483647}, {20, -2147483647 - 1}};
        s.canvas.Polyline(column, 2);
        // Corner to corner of the int range with equal distances on both axes, so the line passes
        // exactly through the pixels with x == y. The check stops at 16 because the surface has 16
        // rows.
        s.canvas.MoveTo(-2147483647 - 1, -2147483647 - 1);
        s.canvas.LineTo(2147483647, 2147483647);
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(s.At(x, 5), kInk) << "width " << width << " x " << x;
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(s.At(20, y), kInk) << "width " << width << " y " << y;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(s.At(i, i), kInk) << "width " << width << " diagonal " << i;
    }
    {  // the same for a wide pen in a combining mode
        Surface s(32, 16);
        s.canvas.Pen()->SetWidth(3);
        s.canvas.Pen()->SetMode(pmXor);
        s.canvas.Pen()->SetColor(kInk);
        s.canvas.MoveTo(-1000000000, 7);
        s.canvas.LineTo(1000000000, 7);
        // Tested as "not white" because the xor result is not the pen colour. A wide line that
        // covered a pixel an even number of times within one stroke would turn it white again and
        // fail here.
        for (int x = 0; x < 32; ++x)
            EXPECT_NE(s.At(x, 7), kBack) << x;
    }
}

TEST(Canvas, PenStylesWidthsAndModes)
{
    // Draws the same full row a given number of times on a fresh surface. The line ends at x =
    // 100, one past the last column, so the unpainted end point lies outside and a solid row
    // counts 100 pixels. MoveTo is repeated because each LineTo leaves the pen at the end.
    auto drawRow = [](TPenStyle style, int width, TPenMode mode, int times) {
        auto s = std::make_unique<Surface>(100, 9);
        s->canvas.Pen()->SetColor(kInk);
        s->canvas.Pen()->SetStyle(style);
        s->canvas.Pen()->SetWidth(width);
        s->canvas.Pen()->SetMode(mode);
        for (int i = 0; i < times; ++i) {
            s->canvas.MoveTo(0, 4);
            s->canvas.LineTo(100, 4);
        }
        return s;
    };
    auto inkOnRow = [](const Surface& s, int y) {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            n += s.At(x, y) != kBack;
        return n;
    };
    EXPECT_EQ(inkOnRow(*drawRow(psSolid, 1, pmCopy, 1), 4), 100);
    EXPECT_EQ(drawRow(psSolid, 1, pmCopy, 1)->CountNot(kBack), 100);  // one pixel wide
    EXPECT_EQ(drawRow(psClear, 1, pmCopy, 1)->CountNot(kBack), 0);
    // The bounds are loose, they just tell a broken line from a solid or an empty one. With the
    // run lengths listed in ReferencePen, 100 pixels give 51 painted for dots, 76 for dashes and
    // 52 for dash-dot.
    for (TPenStyle style : {psDot, psDash, psDashDot}) {
        const int n = inkOnRow(*drawRow(style, 1, pmCopy, 1), 4);
        EXPECT_GT(n, 25) << style;
        EXPECT_LT(n, 90) << style;
    }
    EXPECT_LT(inkOnRow(*drawRow(psDot, 1, pmCopy, 1), 4), inkOnRow(*drawRow(psDash, 1, pmCopy, 1), 4));
    auto wide = drawRow(psSolid, 3, pmCopy, 1);
    // A pen of width 3 is centred on row 4. Two pixels of tolerance leave the shape of the line
    // ends open, and rows 2 and 6 are not checked; rows 1 and 7 must stay empty.
    for (int y : {3, 4, 5})
        EXPECT_GE(inkOnRow(*wide, y), 98) << y;
    EXPECT_EQ(inkOnRow(*wide, 1), 0);
    EXPECT_EQ(inkOnRow(*wide, 7), 0);
    EXPECT_GE(inkOnRow(*drawRow(psDash, 3, pmCopy, 1), 4), 98);  // wide pens draw solid
    {  // a wide corner is closed and its last point capped
        Surface s(20, 20);
        s.canvas.Pen()->SetColor(kInk);
        s.canvas.Pen()->SetWidth(4);
        const TPoint corner[] = {{3, 3}, {15, 3}, {15, 15}};
        s.canvas.Polyline(corner, 3);
        // The line bends at (15,3), so (16,2) and (16,3) lie beyond both centre lines and are
        // painted just because the corner is filled out. (15,16) lies past the last point: unlike
        // a thin line, a wide one does cover its end.
        for (auto [x, y] : {std::pair{16, 2}, {16, 3}, {15, 15}, {15, 16}, {3, 3}})
            EXPECT_EQ(s.At(x, y), kInk) << x << "," << y;
        EXPECT_EQ(s.At(9, 9), kBack);
    }
    // Xor twice restores the picture; once changes it.
    EXPECT_EQ(drawRow(psSolid, 1, pmXor, 1)->CountNot(kBack), 100);
    // The single pass checked above proves that xor changes all 100 pixels. Without it, a pen that
    // painted nothing would pass this restore test as well.
    EXPECT_EQ(drawRow(psSolid, 1, pmXor, 2)->CountNot(kBack), 0);
    EXPECT_EQ(drawRow(psSolid, 3, pmXor, 2)->CountNot(kBack), 0);
}

TEST(Canvas, RectanglesAndEllipsesExcludeTheirRightAndBottomEdges)
{
    {
        Surface s(10, 10);
        s.canvas.Brush()->SetColor(kInk);
        // Three columns, 2 to 4, by four rows, 3 to 6. FillRect uses the brush alone, so there is
        // no outline in the pen colour to expect.
        s.canvas.FillRect(Rect(2, 3, 5, 7));
        Pixels expected;
        for (int y = 3; y < 7; ++y)
            for (int x = 2; x < 5; ++x)
                expected.insert({x, y});
        EXPECT_EQ(s.Painted(), expected);
        // The right edge is 0 and excluded, so column 0 stays untouched although the rectangle
        // reaches up to it.
        s.canvas.FillRect(Rect(-100, -100, 0, 100));  // off the surface: nothing
        s.canvas.FillRect(Rect(6, 6, 4, 8));          // reversed: nothing
        EXPECT_EQ(s.Painted(), expected);
        s.canvas.Brush()->SetStyle(bsClear);
        s.canvas.Brush()->SetColor(clBlue);  // a colour makes the brush solid again
        EXPECT_EQ(s.canvas.Brush()->Style(), bsSolid);
        // The style has to be set after the colour, since setting a colour turns the brush solid.
        // In the other order the next FillRect would cover the whole surface in blue.
        s.canvas.Brush()->SetStyle(bsClear);
        s.canvas.FillRect(Rect(0, 0, 10, 10));
        EXPECT_EQ(s.Painted(), expected);
    }
    {
        Surface s(10, 10);
        s.canvas.Pen()->SetColor(kInk);
        s.canvas.Brush()->SetColor(clBlue);
        // Covers columns 1 to 5 and rows 1 to 4. The outline takes 14 of these 20 pixels and lies
        // inside the box, which leaves a 3 by 2 interior for the brush.
        s.canvas.Rectangle(1, 1, 6, 5);
        for (int x = 1; x < 6; ++x) {
            EXPECT_EQ(s.At(x, 1), kInk);
            EXPECT_EQ(s.At(x, 4), kInk);
        }
        for (int y = 1; y < 5; ++y) {
            EXPECT_EQ(s.At(1, y), kInk);
            EXPECT_EQ(s.At(5, y), kInk);
        }
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 5; ++x)
                EXPECT_EQ(s.At(x, y), clBlue);
        EXPECT_EQ(s.CountNot(kBack), 5 * 4);
        // The same rectangle again on the same surface: the pen now turns the red outline green,
        // while the blue left by the first call shows that a clear brush skips the interior.
        s.canvas.Brush()->SetStyle(bsClear);
        s.canvas.Pen()->SetColor(clGreen);
        s.canvas.Rectangle(1, 1, 6, 5);
        EXPECT_EQ(s.At(3, 2), clBlue);  // clear brush: interior untouched
        EXPECT_EQ(s.At(1, 1), clGreen);
    }
    {
        Surface s(20, 16);
        s.canvas.Pen()->SetColor(kInk);
        s.canvas.Brush()->SetColor(clBlue);
        // The box spans columns 2 to 17 and rows 2 to 13. The outline must touch all four of these
        // extremes, which the checks below probe near the middle of each side.
        s.canvas.Ellipse(2, 2, 18, 14);
        int outside = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                if (x < 2 || x >= 18 || y < 2 || y >= 14)
                    outside += s.At(x, y) != kBack;
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(s.At(2, 8), kInk);
        EXPECT_EQ(s.At(17, 8), kInk);
        EXPECT_EQ(s.At(10, 2), kInk);
        EXPECT_EQ(s.At(10, 13), kInk);
        EXPECT_EQ(s.At(10, 8), clBlue);
        EXPECT_EQ(s.At(2, 2), kBack);  // corners of the box stay outside
        // A pixel can be in just one of the three sets, so the sizes add up to all 320 pixels if
        // and only if there is no fourth colour, such as one from smoothing.
        const auto colours = s.Painted(kInk).size() + s.Painted(clBlue).size() + s.Painted(kBack).size();
        EXPECT_EQ(colours, 20u * 16u);  // no blended pixels
    }
}

TEST(Canvas, PixelsReadAndWriteResolvedColours)
{
    Surface s(4, 3);
    s.canvas.SetPixels(1, 2, RGB(10, 20, 30));
    EXPECT_EQ(s.canvas.Pixels(1, 2), RGB(10, 20, 30));
    // Read from the image itself to pin down the channel order: red, green and blue must each land
    // in their own channel there, which a write and read through the same canvas could not show.
    EXPECT_EQ(s.image.pixel(1, 2), qRgb(10, 20, 30));
    // A system colour is a symbol and not an RGB value. It is resolved when written, so reading
    // the pixel gives the resolved colour and not clBtnFace itself.
    s.canvas.SetPixels(0, 0, clBtnFace);
    EXPECT_EQ(s.canvas.Pixels(0, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(ToQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
    // Writes one column to the left and one to the right of the surface. They are ignored and must
    // not spill into a neighbouring row, which the empty Painted set confirms.
    s.canvas.SetPixels(-1, 0, kInk);
    s.canvas.SetPixels(4, 0, kInk);
    EXPECT_EQ(s.canvas.Pixels(4, 0), clInvalidPixel);
    EXPECT_EQ(s.canvas.Pixels(0, -1), clInvalidPixel);
    EXPECT_EQ(s.Painted().size(), 0u);
    // A canvas without an image still accepts calls: reading gives clInvalidPixel and drawing has
    // no effect.
    TCanvas detached;
    EXPECT_EQ(detached.Pixels(0, 0), clInvalidPixel);
    detached.LineTo(5, 5);  // no surface: nothing to draw on, no crash
    detached.TextOut(0, 0, "x");
}

TEST(Canvas, TextIsOpaqueOnTheBrushUnlessTheBrushIsClear)
{
    Surface s(160, 60);
    TFont* f = s.canvas.Font();
    f->SetName("Arial");
    // A negative height asks for the height of the characters and not of the whole cell. The cell
    // can be taller, hence the check for at least 14 rather than exactly 14.
    f->SetHeight(-14);
    f->SetColor(clBlack);
    s.canvas.Brush()->SetColor(clYellow);
    // Measured before drawing, because w and h define the cell that the loops below divide the
    // surface by.
    const int w = s.canvas.TextWidth("HHH"), h = s.canvas.TextHeight("HHH");
    ASSERT_GT(w, 0);
    ASSERT_GE(h, 14);
    EXPECT_EQ(s.canvas.TextExtent("HHH"), (TSize{w, h}));
    s.canvas.TextOut(5, 4, "HHH");
    // TextOut moves the pen to the right by the width of the text and keeps its y, so a following
    // piece of text could go on from there.
    EXPECT_EQ(s.canvas.PenPos(), Point(5 + w, 4));
    int ink = 0, other = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) {
            const bool inCell = x >= 5 && x < 5 + w && y >= 4 && y < 4 + h;
            const TColor c = s.At(x, y);
            if (!inCell)
                outside += c != kBack;
            else if (c == clBlack)
                ++ink;
            else
                other += c != clYellow;  // only brush and font colours, never blended
        }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(outside, 0);

    // Written lower down on the same surface, where the background is still white. The glyph
    // pixels must be as many as in the opaque text, so the brush decides about the background and
    // not about the letters.
    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.TextOut(5, 30, "HHH");
    int clearInk = 0, clearOther = 0;
    for (int y = 30; y < 30 + h; ++y)
        for (int x = 5; x < 5 + w; ++x) {
            clearInk += s.At(x, y) == clBlack;
            clearOther += s.At(x, y) != clBlack && s.At(x, y) != kBack;
        }
    EXPECT_EQ(clearInk, ink);
    EXPECT_EQ(clearOther, 0);

    // Text clipped to a rectangle, whose background is filled.
    s.canvas.Brush()->SetColor(clAqua);
    // The text is far wider than the rectangle of 10 pixels, so x = 110 would be covered if the
    // clipping failed. The right edge itself is excluded, which the last check looks at.
    s.canvas.TextRect(Rect(100, 10, 110, 20), 100, 10, "HHHHHHHH");
    for (int x = 90; x < 160; ++x)
        EXPECT_EQ(s.At(x, 25), kBack);
    // Either colour is right here, since it depends on the font whether the first glyph covers its
    // top left pixel.
    EXPECT_TRUE(s.At(100, 10) == clAqua || s.At(100, 10) == clBlack);
    EXPECT_EQ(s.At(110, 10), kBack);
}

TEST(Canvas, FontSizeHeightAndTextMetrics)
{
    struct Case {
        int size, height;
    };
    // The height is the size times 4/3, rounded and negated: 8 gives 10.67 and so -11, 10 gives
    // 13.33 and so -13. Going back, 11 * 3/4 = 8.25 rounds to 8 and 13 * 3/4 = 9.75 to 10, so
    // these sizes survive the round trip.
    for (const Case c : {Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{24, -32}}) {
        TFont f;
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        EXPECT_EQ(f.Size(), c.size) << c.size;
    }
    // This canvas has no image; measuring text must work without one.
    TCanvas canvas;
    EXPECT_LT(canvas.TextWidth("a"), canvas.TextWidth("ab"));
    EXPECT_LT(canvas.TextWidth("ab"), canvas.TextWidth("abc"));
    EXPECT_EQ(canvas.TextWidth(""), 0);
    canvas.Font()->SetHeight(-10);
    const int small = canvas.TextHeight("X"), smallWidth = canvas.TextWidth("Level");
    canvas.Font()->SetHeight(-30);
    EXPECT_GT(canvas.TextHeight("X"), small);
    EXPECT_GT(canvas.TextWidth("Level"), smallWidth);
    canvas.Font()->SetHeight(40);  // positive: the whole cell
    EXPECT_NEAR(canvas.TextHeight("X"), 40, 3);
    canvas.Font()->SetHeight(-12);
    const int plain = canvas.TextWidth("Bold text");
    canvas.Font()->SetStyle(TFontStyles() << fsBold);
    EXPECT_TRUE(canvas.Font()->Style().Contains(fsBold));
    EXPECT_GE(canvas.TextWidth("Bold text"), plain);
    // SetStyle replaces the whole set and does not add to it, so bold is gone once italic is set.
    canvas.Font()->SetStyle(TFontStyles() << fsItalic);
    EXPECT_FALSE(canvas.Font()->Style().Contains(fsBold));
    EXPECT_GT(canvas.TextWidth("Italic"), 0);
}

namespace {

// A w x h bitmap whose pixel (x, y) is RGB(x, y, 200).
std::unique_ptr<TBitmap> Gradient(int w, int h)
{
    // Each pixel carries its own coordinates in red and green, so after a copy its colour tells
    // which source pixel it came from. This needs w and h of at most 256. The fixed blue of 200
    // keeps every pixel different from the white background.
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Canvas()->SetPixels(x, y, RGB(x, y, 200));
    return b;
}

}  // namespace

TEST(Canvas, DrawCopyRectAndStretchDrawAtAnyOffset)
{
    const auto src = Gradient(6, 5);
    struct Case {
        int x, y;
    };
    // The picture is 6 by 5. At x = -5 just its column 5 is visible, in column 0; at x = -6 and at
    // (8,8) it lies right beside the surface. The huge offsets check that clipping does not
    // overflow or wrap round.
    for (const Case c : {Case{0, 0}, Case{-2, -1}, Case{3, 2}, Case{-5, 4}, Case{-6, 0}, Case{8, 8},
                         Case{-1000000000, 3}, Case{1000000000, 1000000000}}) {
        Surface s(8, 8);
        s.canvas.Draw(c.x, c.y, src.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Maps the surface pixel back into the source. For the offset (3,2), surface pixel
                // (4,4) shows source pixel (1,2); where the result falls outside 6 by 5 the
                // background must remain.
                const int sx = x - c.x, sy = y - c.y;
                const bool covered = sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                EXPECT_EQ(s.At(x, y), covered ? RGB(sx, sy, 200) : kBack) << c.x << "," << c.y;
            }
    }
    {  // stretched 2x: each source pixel becomes a 2x2 block
        Surface s(8, 8);
        // Copies the 4 by 4 pixels from (1,1) onto 8 by 8. Destination x = 5 shows source column 1
        // + 5 / 2 = 3.
        s.canvas.CopyRect(Rect(0, 0, 8, 8), src->Canvas(), Rect(1, 1, 5, 5));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(s.At(x, y), RGB(1 + x / 2, 1 + y / 2, 200));
    }
    {  // StretchDraw halves; a reversed destination mirrors
        Surface s(6, 6);
        const auto big = Gradient(4, 4);
        // Four pixels shrink to two per axis. Destination (1,1) shows source (2,2) unchanged, so
        // pixels are picked and not averaged.
        s.canvas.StretchDraw(Rect(0, 0, 2, 2), big.get());
        EXPECT_EQ(s.At(0, 0), RGB(0, 0, 200));
        EXPECT_EQ(s.At(1, 1), RGB(2, 2, 200));
        EXPECT_EQ(s.At(2, 2), kBack);
        // Left is 6 and right is 2, so columns 2 to 5 are written in reverse: source column 0
        // lands at x = 5 and column 3 at x = 2. FillRect, by contrast, paints nothing for a
        // reversed rectangle.
        s.canvas.CopyRect(Rect(6, 2, 2, 6), big->Canvas(), Rect(0, 0, 4, 4));
        EXPECT_EQ(s.At(5, 2), RGB(0, 0, 200));
        EXPECT_EQ(s.At(2, 2), RGB(3, 0, 200));
    }
    {  // a canvas copying onto itself reads the picture before the copy
        auto b = Gradient(6, 5);
        // Source columns 0 to 3 and destination columns 2 to 5 overlap. Copying in place from left
        // to right would have replaced column 2 by column 0 before it was read for column 4; the
        // loop expects the old column 2 there.
        b->Canvas()->CopyRect(Rect(2, 0, 6, 5), b->Canvas(), Rect(0, 0, 4, 5));
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(b->Canvas()->Pixels(x, 3), RGB(x - 2, 3, 200));
        EXPECT_EQ(b->Canvas()->Pixels(1, 3), RGB(1, 3, 200));
    }
    {  // copy modes
        Surface s(6, 5);
        // This mode xors the source into the destination, so drawing the same picture twice brings
        // the white back.
        s.canvas.SetCopyMode(cmSrcInvert);
        s.canvas.Draw(0, 0, src.get());
        s.canvas.Draw(0, 0, src.get());
        EXPECT_EQ(s.CountNot(kBack), 0);
        // Blackness ignores the colours of the source, which here just gives the place and size of
        // the area.
        s.canvas.SetCopyMode(cmBlackness);
        s.canvas.Draw(1, 1, src.get());
        EXPECT_EQ(s.At(1, 1), clBlack);
        EXPECT_EQ(s.At(0, 0), kBack);
    }
}

TEST(Canvas, EveryDrawingOperationAnnouncesItself)
{
    Surface s(16, 16);
    int changes = 0;
    s.canvas.OnChange = [&] { ++changes; };
    TBitmap b;
    b.SetSize(2, 2);
    const TPoint tri[] = {{0, 0}, {8, 0}, {0, 8}};
    // Several of these paint in more than one step, such as a fill and then an outline. They must
    // still report a single change, so an inner step may not announce itself separately.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"LineTo", [&] { s.canvas.LineTo(5, 5); }},
        {"Polyline", [&] { s.canvas.Polyline(tri, 3); }},
        {"Polygon", [&] { s.canvas.Polygon(tri, 3); }},
        {"FillRect", [&] { s.canvas.FillRect(Rect(0, 0, 2, 2)); }},
        {"FrameRect", [&] { s.canvas.FrameRect(Rect(0, 0, 4, 4)); }},
        {"Rectangle", [&] { s.canvas.Rectangle(0, 0, 4, 4); }},
        {"Ellipse", [&] { s.canvas.Ellipse(0, 0, 6, 6); }},
        {"SetPixels", [&] { s.canvas.SetPixels(1, 1, kInk); }},
        {"TextOut", [&] { s.canvas.TextOut(0, 0, "a"); }},
        {"TextRect", [&] { s.canvas.TextRect(Rect(0, 0, 5, 5), 0, 0, "a"); }},
        {"Draw", [&] { s.canvas.Draw(1, 1, &b); }},
        {"StretchDraw", [&] { s.canvas.StretchDraw(Rect(0, 0, 4, 4), &b); }},
        {"CopyRect", [&] { s.canvas.CopyRect(Rect(0, 0, 2, 2), b.Canvas(), Rect(0, 0, 2, 2)); }},
        {"FillRgn", [&] {
             HRGN r = CreatePolygonRgn(tri, 3, ALTERNATE);
             FillRgn(s.canvas.Handle(), r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             DeleteObject(r);
         }},
    };
    for (const auto& [name, op] : ops) {
        // Reset for each operation, so that one which reports too often or not at all is named by
        // its own message and does not disturb the next.
        changes = 0;
        op();
        EXPECT_EQ(changes, 1) << name;
    }
    changes = 0;
    // Moving the pen, reading a pixel and measuring text leave the picture as it is, so they must
    // stay silent.
    s.canvas.MoveTo(3, 3);
    (void)s.canvas.Pixels(3, 3);
    (void)s.canvas.TextWidth("abc");
    EXPECT_EQ(changes, 0);
}

TEST(Canvas, DrawingThroughAnotherDeviceContext)
{
    Surface panel(8, 8);
    int panelChanges = 0;
    panel.canvas.OnChange = [&] { ++panelChanges; };
    QImage own(8, 8, QImage::Format_RGB32);
    own.fill(ToPixel(kBack));
    TCanvas box(&own);
    int boxChanges = 0;
    box.OnChange = [&] { ++boxChanges; };
    // From here on the box draws on the panel. The handle of a canvas is the canvas object itself,
    // so the panel has to outlive its use through the box.
    box.SetHandle(panel.canvas.Handle());
    EXPECT_EQ(box.Handle(), &panel.canvas);
    box.Brush()->SetColor(kInk);
    box.FillRect(Rect(0, 0, 2, 2));
    // The brush comes from the box and the surface from the panel: 2 by 2 red pixels appear there.
    // The change is reported by the panel, whose picture changed, and not by the box.
    EXPECT_EQ(panel.Painted().size(), 4u);
    EXPECT_EQ(own.pixel(0, 0), ToPixel(kBack));
    EXPECT_EQ(panelChanges, 1);
    EXPECT_EQ(boxChanges, 0);
    // A null handle leads the box back to its own image. Its brush is still red, as the brush
    // belongs to the box and not to the context it draws through.
    box.SetHandle(nullptr);
    box.FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(own.pixel(0, 0), ToPixel(kInk));
    EXPECT_EQ(boxChanges, 1);
}

TEST(Region, EvenOddPolygonFilledWithTheStockBlackBrush)
{
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_NE(black, nullptr);
    {  // a rectangle: right and bottom edges stay outside
        Surface s(10, 10);
        const TPoint box[] = {{2, 1}, {6, 1}, {6, 4}, {2, 4}};
        HRGN r = CreatePolygonRgn(box, 4, ALTERNATE);
        // The fill is done when the call returns, so the region can be deleted right after it. The
        // caller owns each region and has to delete it.
        EXPECT_EQ(FillRgn(s.canvas.Handle(), r, black), TRUE);
        EXPECT_EQ(DeleteObject(r), TRUE);
        Pixels expected;
        for (int y = 1; y < 4; ++y)
            for (int x = 2; x < 6; ++x)
                expected.insert({x, y});
        EXPECT_EQ(s.Painted(clBlack), expected);
    }
    {  // a polygon that runs twice around a square: even-odd leaves the
       // doubly covered square empty, winding fills it
        const TPoint twice[] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {4, 4}, {8, 4}, {8, 8}, {4, 8}, {4, 4}};
        // Goes round the full square twice, so every point inside has a count of two, whereas in
        // the other polygon just the square from 4 to 8 does. Even-odd therefore empties all of
        // this one, and (1,1) tells the two polygons apart.
        const TPoint loop[] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}};
        for (int mode : {ALTERNATE, WINDING}) {
            Surface a(14, 14), b(14, 14);
            HRGN ra = CreatePolygonRgn(twice, 10, mode);
            HRGN rb = CreatePolygonRgn(loop, 10, mode);
            FillRgn(a.canvas.Handle(), ra, black);
            FillRgn(b.canvas.Handle(), rb, black);
            DeleteObject(ra);
            DeleteObject(rb);
            EXPECT_EQ(a.At(1, 1), clBlack);
            EXPECT_EQ(a.At(6, 6), mode == WINDING ? clBlack : kBack) << mode;
            EXPECT_EQ(b.At(6, 6), mode == WINDING ? clBlack : kBack) << mode;
            EXPECT_EQ(b.At(1, 1), mode == WINDING ? clBlack : kBack) << mode;
        }
    }
    {  // a pentagram: its centre is covered twice
        Surface s(40, 40);
        std::vector<TPoint> star;
        // Each step turns by 144 degrees, so the edges join every second corner of a pentagon and
        // cross. With y growing downwards, k = 0 gives the upper tip (20,2) and k = 1, at 54
        // degrees, gives (31,35).
        for (int k = 0; k < 5; ++k) {
            const double a = -M_PI / 2 + k * 4 * M_PI / 5;
            star.push_back({int(std::lround(20 + 18 * std::cos(a))), int(std::lround(20 + 18 * std::sin(a)))});
        }
        HRGN r = CreatePolygonRgn(star.data(), 5, ALTERNATE);
        FillRgn(s.canvas.Handle(), r, black);
        DeleteObject(r);
        EXPECT_EQ(s.At(20, 21), kBack);
        EXPECT_EQ(s.At(20, 6), clBlack);  // upper tip
    }
    {  // the area under a trace closed at the baseline; a flat trace on the
       // baseline encloses nothing
        Surface s(10, 10);
        // The trace runs over the first three points and the last two close it along y = 10. At x
        // = 5 the trace is at y = 6, so (5,4) lies above it and stays white. The lower edge is
        // excluded, which makes row 9 the last one painted.
        const TPoint under[] = {{0, 3}, {5, 6}, {9, 2}, {9, 10}, {0, 10}};
        HRGN r = CreatePolygonRgn(under, 5, ALTERNATE);
        FillRgn(s.canvas.Handle(), r, black);
        DeleteObject(r);
        EXPECT_EQ(s.At(1, 9), clBlack);
        EXPECT_EQ(s.At(5, 4), kBack);
        EXPECT_EQ(s.At(8, 9), clBlack);
        Surface flat(10, 10);
        const TPoint line[] = {{0, 10}, {9, 10}, {9, 10}, {0, 10}};
        r = CreatePolygonRgn(line, 4, ALTERNATE);
        FillRgn(flat.canvas.Handle(), r, black);
        DeleteObject(r);
        EXPECT_EQ(flat.CountNot(kBack), 0);
    }
    {  // far-away corners cover the whole surface without hanging
        Surface s(16, 8);
        // The corners are up to 3000000000 rows apart, more than an int can hold, and just 8 of
        // those rows are visible. The edges need wider arithmetic, and the work must be limited to
        // the surface.
        const TPoint huge[] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {0, 2000000000}};
        HRGN r = CreatePolygonRgn(huge, 3, ALTERNATE);
        FillRgn(s.canvas.Handle(), r, black);
        DeleteObject(r);
        EXPECT_EQ(s.Painted(clBlack).size(), 16u * 8u);
    }
    // Handles: null arguments fail, the null brush paints nothing, stock
    // objects survive deletion.
    Surface s(4, 4);
    const TPoint box[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    HRGN r = CreatePolygonRgn(box, 4, ALTERNATE);
    EXPECT_EQ(FillRgn(nullptr, r, black), FALSE);
    EXPECT_EQ(FillRgn(s.canvas.Handle(), nullptr, black), FALSE);
    // The null brush counts as success although no pixel changes; just a missing context or region
    // makes the call fail.
    EXPECT_EQ(FillRgn(s.canvas.Handle(), r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), TRUE);
    EXPECT_EQ(s.CountNot(kBack), 0);
    // Reports success but leaves the stock brush alive, which is why it can be fetched again and
    // used for painting below.
    EXPECT_EQ(DeleteObject(black), TRUE);
    HBRUSH green = CreateSolidBrush(clGreen);
    FillRgn(s.canvas.Handle(), r, green);
    EXPECT_EQ(s.Painted(clGreen).size(), 16u);
    FillRgn(s.canvas.Handle(), r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.Painted(clBlack).size(), 16u);
    DeleteObject(green);
    DeleteObject(r);
    // One point is too few for a polygon, and 7 is neither of the two fill modes. Both give a null
    // handle, and deleting a null handle reports failure.
    EXPECT_EQ(CreatePolygonRgn(box, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(box, 4, 7), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(DeleteObject(nullptr), FALSE);
}

TEST(Bitmap, SizeContentAndFiles)
{
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    b.Canvas()->LineTo(3, 3);  // drawing on an empty bitmap does nothing
    b.SetSize(5, 4);
    EXPECT_EQ(b.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(b.Canvas()->Pixels(4, 3), clWhite);  // new area in the brush colour
    b.Canvas()->SetPixels(4, 3, kInk);
    // Setting the size the bitmap already has must not clear it. The red pixel sits in the last
    // column and row, where a rebuilt area would show first.
    b.SetSize(5, 4);
    b.SetWidth(5);
    EXPECT_EQ(b.Canvas()->Pixels(4, 3), kInk);
    b.Canvas()->Brush()->SetColor(clBlue);
    // Columns 5 and 6 are new and take the brush colour of this moment, blue, while the white area
    // made earlier keeps its colour.
    b.SetWidth(7);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Canvas()->Pixels(4, 3), kInk);  // overlap kept
    EXPECT_EQ(b.Canvas()->Pixels(6, 0), clBlue);
    // Shrinking really drops rows 2 and 3: growing again afterwards gives blue at (4,3) and does
    // not bring the red pixel back.
    b.SetHeight(2);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Canvas()->Pixels(4, 3), clInvalidPixel);
    b.SetHeight(4);
    EXPECT_EQ(b.Canvas()->Pixels(4, 3), clBlue);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The width of 7 is a useful one for 24 bits: a row takes 21 bytes and is padded to 24 in a
    // BMP file, so wrong padding would shift the rows.
    for (TPixelFormat pf : {pf24bit, pf32bit}) {
        b.SetPixelFormat(pf);
        const String path = (dir.path() + "/picture" + QString::number(pf) + ".bmp").toStdString();
        b.SaveToFile(path);
        TBitmap loaded;
        loaded.LoadFromFile(path);
        ASSERT_EQ(loaded.Width(), 7);
        ASSERT_EQ(loaded.Height(), 4);
        // The bitmap in memory has this format whichever depth the file was written with, so the
        // canvas can work on it directly.
        EXPECT_EQ(loaded.Image().format(), QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(loaded.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, y)) << pf;
    }
    TBitmap other;
    EXPECT_THROW(other.LoadFromFile((dir.path() + "/missing.bmp").toStdString()), EFOpenError);
    {
        // The inner block closes the file when it ends, which writes out the text before the
        // bitmap tries to load it.
        QFile junk(dir.path() + "/junk.bmp");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
    }
    EXPECT_THROW(other.LoadFromFile((dir.path() + "/junk.bmp").toStdString()), EInvalidGraphic);
    // Each failure has its own exception: a file that cannot be opened, one that opens but holds
    // no picture, and one that cannot be created because its folder does not exist.
    EXPECT_THROW(b.SaveToFile((dir.path() + "/no/such/folder/x.bmp").toStdString()), EFCreateError);
    other.Assign(&b);
    EXPECT_EQ(other.Image(), b.Image());
    // Equal pixels at different addresses: Assign makes a real copy, whereas a plain QImage copy
    // would share its data until one of them is written to.
    EXPECT_NE(other.Image().constBits(), b.Image().constBits());

    // A canvas given an image of another format draws on it as 32-bit RGB.
    QImage rgb(3, 3, QImage::Format_RGB888);
    rgb.fill(Qt::white);
    // The canvas converts the caller's own image in place, so the variable itself has the new
    // format afterwards and later drawing shows up in it.
    TCanvas c(&rgb);
    EXPECT_EQ(rgb.format(), QImage::Format_RGB32);
    c.SetPixels(1, 1, kInk);
    EXPECT_EQ(rgb.pixel(1, 1), ToPixel(kInk));
}

namespace {

// The thin pen drawn one pixel at a time, the slow and obvious way. A
// segment of n = max(|dx|, |dy|) steps paints at step i the pixel whose
// major coordinate is advanced by i and whose minor one is rounded from the
// exact line, floor((2 i m + n) / 2n); its end point is no step. The dash
// pattern runs on from segment to segment.
struct ReferencePen {
    // The test fills style, mode and pixel by position, so the order of these members matters. The
    // pixel is in the format of the image and not a TColor.
    TPenStyle style = psSolid;
    TPenMode mode = pmCopy;
    std::uint32_t pixel = 0;
    // Steps walked since the dash pattern began. Segment adds its length, and whoever starts a new
    // polyline has to set it back to 0.
    long long phase = 0;

    bool On(long long k) const
    {
        // Lengths in pixels, painted and skipped by turns, beginning with a painted run. For
        // dashes, step 20 is past the first 18 and falls in the gap, and step 24 wraps to 0 and is
        // painted again.
        std::vector<int> runs;
        switch (style) {
        case psDash: runs = {18, 6}; break;
        case psDot: runs = {3, 3}; break;
        case psDashDot: runs = {9, 6, 3, 6}; break;
        case psDashDotDot: runs = {9, 3, 3, 3, 3, 3}; break;
        // A style without runs is painted throughout. It has to return here, since the sum of no
        // runs is 0 and the remainder below would divide by it.
        default: return true;
        }
        int length = 0;
        for (int r : runs)
            length += r;
        long long pos = k % length;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (pos < runs[i])
                return i % 2 == 0;
            pos -= runs[i];
        }
        return false;
    }

    void Segment(QImage& img, TPoint a, TPoint b)
    {
        // The differences are taken in int before they are widened, so the points must not be too
        // far apart. The random traces stay within a few thousand pixels.
        const long long dx = b.x - a.x, dy = b.y - a.y;
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const long long n = xMajor ? std::llabs(dx) : std::llabs(dy);
        const long long m = xMajor ? std::llabs(dy) : std::llabs(dx);
        const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        for (long long i = 0; i < n; ++i) {
            // For (0,0) to (4,2), n = 4 and m = 2 give minor 0, 1, 1, 2, so (0,0), (1,1), (2,1),
            // (3,2) are painted. Halves round away from the start, as the sign is applied later,
            // so the same line drawn backwards can take other pixels. If n is 0 the loop does not
            // run and nothing is divided.
            const long long minor = (2 * i * m + n) / (2 * n);
            const long long x = a.x + sx * (xMajor ? i : minor);
            const long long y = a.y + sy * (xMajor ? minor : i);
            // A step outside the image is skipped but still counted through i, so the dash pattern
            // comes back in at the right place when the line re-enters the surface.
            if (x < 0 || y < 0 || x >= img.width() || y >= img.height() || !On(phase + i))
                continue;
            auto* p = reinterpret_cast<std::uint32_t*>(img.scanLine(int(y))) + x;
            // Xor cancels the top byte of two opaque pixels and inverting clears it, so it is set
            // again to keep the pixel in the form this format expects. pmNot does not use the pen
            // colour at all.
            switch (mode) {
            case pmCopy: *p = pixel; break;
            case pmXor: *p = (*p ^ pixel) | 0xFF000000u; break;
            case pmNotXor: *p = ~(*p ^ pixel) | 0xFF000000u; break;
            case pmNot: *p = ~*p | 0xFF000000u; break;
            }
        }
        // Advances by the full length, including steps off the surface and in gaps; a repeated
        // point adds 0.
        phase += n;
    }
};

// Traces of the shapes the canvas meets: a dense scope trace, many points
// per pixel column, running off the top and bottom; a random walk of short
// and long segments reaching past every edge; a trace going back and forth
// between two columns; and a staircase of repeated
// points, horizontal and vertical runs and diagonals. Each ends in a few
// points in one column.
std::vector<TPoint> RandomTrace(int kind, int w, int h, std::mt19937& rng)
{
    // Both ends are included. The numbers drawn from the generator depend on the order of these
    // calls, so changing one of them changes everything that follows in the same run.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<TPoint> pts;
    switch (kind) {
    case 0: {
        // Spreads 600 points over the columns -2 to 49 for a width of 48, about 11 to a column.
        // The swing of 0.7 times the height around the middle carries the trace past the top and
        // bottom.
        const int count = 600;
        for (int i = 0; i < count; ++i)
            pts.push_back({i * (w + 4) / count - 2, int(h / 2 + h * 0.7 * std::sin(i * 0.02)) + uniform(-6, 6)});
        break;
    }
    case 1: {
        TPoint p{uniform(0, w - 1), uniform(0, h - 1)};
        for (int i = 0; i < 300; ++i) {
            // One step in four may reach two surface widths, the others 5 pixels. The clamp below
            // keeps the walk near enough to return to the surface.
            const int reach = uniform(0, 3) == 0 ? 2 * w : 5;
            p = {std::clamp(p.x + uniform(-reach, reach), -3 * w, 4 * w),
                 std::clamp(p.y + uniform(-reach, reach), -3 * h, 4 * h)};
            pts.push_back(p);
        }
        break;
    }
    case 2: {  // back and forth between two columns, leaving gaps in each
        // The start is at most w - 5, so the second column at x + 4 is still on the surface.
        const int x = uniform(0, w - 5);
        TPoint p{x, uniform(0, h - 1)};
        for (int i = 0; i < 40; ++i) {
            if (uniform(0, 1))
                p.x = p.x == x ? x + 4 : x;
            p.y = std::clamp(p.y + uniform(-6, 6), -2, h + 1);
            pts.push_back(p);
        }
        break;
    }
    default: {
        TPoint p{uniform(-2, w + 1), uniform(-2, h + 1)};
        for (int i = 0; i < 300; ++i) {
            const int d = uniform(-8, 8);
            switch (uniform(0, 3)) {
            // The point is added again below without a change, which makes a segment of length 0.
            // It must neither paint nor move the dash pattern on.
            case 0: break;  // the same point again
            case 1: p.x += d; break;
            case 2: p.y += d; break;
            default: p.x += d; p.y += uniform(0, 1) ? d : -d; break;
            }
            pts.push_back(p);
        }
        break;
    }
    }
    // End in one column on the surface, where the last point must stay
    // unpainted although the segments before it cover the rows around it.
    const int x = uniform(0, w - 1);
    for (int i = 0; i < 4; ++i)
        pts.push_back({x, uniform(0, h - 1)});
    return pts;
}

}  // namespace

TEST(Canvas, ThinLinesPaintExactlyThePixelsOfTheirSegmentsInEveryModeAndStyle)
{
    // Each pixel of the reference is painted once per segment step that
    // lands on it, so under xor a pixel painted once too often or too
    // seldom shows on the random picture.
    const int w = 48, h = 32;
    // The fixed seed makes a failure repeatable. Pictures, traces and colours all draw from this
    // one generator, so another mode, style or kind in the loops gives the later cases new data.
    std::mt19937 rng(20240611u);
    for (TPenMode mode : {pmCopy, pmXor, pmNotXor, pmNot}) {
        for (TPenStyle style : {psSolid, psDash, psDot, psDashDot, psDashDotDot}) {
            for (int kind = 0; kind < 4; ++kind) {
                QImage picture(w, h, QImage::Format_RGB32);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        picture.setPixel(x, y, 0xFF000000u | (std::uint32_t(rng()) & 0xFFFFFFu));
                const std::vector<TPoint> pts = RandomTrace(kind, w, h, rng);
                const TColor colour = TColor(rng() & 0xFFFFFFu);
                // The whole trace as one polyline, or its first half line by
                // line, the pattern running on across LineTo, and the rest
                // as a polyline, which starts its pattern afresh.
                for (std::size_t lines : {std::size_t(0), pts.size() / 2}) {
                    // Both start from the same random picture, so afterwards they may differ just
                    // where the canvas and the reference paint differently.
                    QImage drawn = picture.copy(), expected = picture.copy();
                    TCanvas canvas(&drawn);
                    canvas.Pen()->SetColor(colour);
                    canvas.Pen()->SetStyle(style);
                    canvas.Pen()->SetMode(mode);
                    // A pen of width 0 has to draw like one of width 1, so one kind of trace uses
                    // it against the same reference.
                    canvas.Pen()->SetWidth(kind == 1 ? 0 : 1);
                    ReferencePen ref{style, mode, ToPixel(colour)};

                    canvas.MoveTo(pts[0].x, pts[0].y);
                    for (std::size_t i = 1; i < lines; ++i) {
                        canvas.LineTo(pts[i].x, pts[i].y);
                        ref.Segment(expected, pts[i - 1], pts[i]);
                    }
                    const std::size_t from = lines ? lines - 1 : 0;
                    canvas.Polyline(pts.data() + from, int(pts.size() - from));
                    // Follows the canvas, where each Polyline begins its dash pattern anew while
                    // successive LineTo calls carry it on.
                    ref.phase = 0;
                    for (std::size_t i = from + 1; i < pts.size(); ++i)
                        ref.Segment(expected, pts[i - 1], pts[i]);

                    // Counts all differing pixels but notes the place of the first alone, so a
                    // failure gives one message and not one for each pixel.
                    int wrong = 0;
                    std::string first;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            if (drawn.pixel(x, y) != expected.pixel(x, y) && wrong++ == 0)
                                first = std::to_string(x) + "," + std::to_string(y);
                    EXPECT_EQ(wrong, 0) << "mode " << mode << " style " << style << " trace " << kind
                                        << " lines " << lines << ", first at " << first;
                }
            }
        }
    }
    {  // a trace that comes back to a column leaves the rows it skipped there
        Surface s(16, 24);
        s.canvas.Pen()->SetColor(kInk);
        // Column 5 gets rows 0 to 9 from the first segment and row 10 as the start of the second.
        // The third ends at (5,14) without painting it; the last paints 14 to 19. Rows 11 to 13
        // must stay white, so joining all rows between the extremes of a column would be wrong.
        const TPoint pts[] = {{5, 0}, {5, 10}, {9, 12}, {5, 14}, {5, 20}};
        s.canvas.Polyline(pts, 5);
        for (int y = 0; y < 24; ++y)
            EXPECT_EQ(s.At(5, y) == kInk, y <= 10 || (y >= 14 && y < 20)) << y;
    }
}
