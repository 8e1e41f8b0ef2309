// The kept picture under a view's traces: copied while its key and size stay,
// drawn again when either changes.
#include "mainwindow/GraticuleCache.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

TEST(GraticuleCache, CopiesTheKeptPictureUntilTheKeyOrTheSizeChanges)
{
    GraticuleCache cache;
    int draws = 0;
    QImage target(8, 4, QImage::Format_RGB32);
    auto paint = [&](const GraticuleCache::Key& key, QRgb colour) {
        return cache.Paint(target, key, [&] {
            ++draws;
            target.fill(colour);
        });
    };
    EXPECT_FALSE(paint({8, 4, 1}, 0xff102030));
    target.fill(0xffffffff);  // a frame's traces over it
    EXPECT_TRUE(paint({8, 4, 1}, 0xff405060));
    EXPECT_EQ(target.pixel(7, 3), 0xff102030u);  // the kept picture, not a new drawing
    EXPECT_FALSE(paint({8, 4, 2}, 0xff405060));  // a scale changed
    EXPECT_EQ(target.pixel(0, 0), 0xff405060u);
    target = QImage(9, 4, QImage::Format_RGB32);
    EXPECT_FALSE(paint({8, 4, 2}, 0xff708090));  // the same key on another size
    cache.Invalidate();
    EXPECT_FALSE(paint({8, 4, 2}, 0xff708090));
    EXPECT_EQ(draws, 4);
}

// A frame drawn over the kept picture, through the bitmap's canvas and
// through a box showing the bitmap in place, is put back pixel for pixel;
// drawings whose bounds are known leave the rest of the picture alone.
TEST(GraticuleCache, PutsBackEveryPixelAFrameDrewOver)
{
    constexpr int W = 100, H = 60;
    TForm form(nullptr);
    form.SetClientWidth(W);
    form.SetClientHeight(H);
    auto* box = new TPaintBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, W, H);
    TBitmap bitmap;
    bitmap.SetSize(W, H);
    TDrawnArea* drawn = bitmap.TrackDrawn();

    // A picture no drawing colour matches anywhere, so any pixel left
    // drawn over shows.
    GraticuleCache cache;
    const GraticuleCache::Key key = {W, H};
    auto graticule = [&] {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                bitmap.Image().setPixel(x, y, qRgb(x * 2, y * 3, (x * 7 + y * 13) & 0x7f));
    };
    ASSERT_FALSE(cache.Paint(bitmap.Image(), key, graticule, drawn));
    const QImage kept = bitmap.Image().copy();

    std::vector<TPoint> sine, zigzag, ring;
    for (int i = 0; i < 200; ++i)
        sine.push_back({i / 2, 30 + int(std::lround(25 * std::sin(i * 0.11)))});
    // An XY figure: dense, and it comes back over its own columns at rows
    // apart from the ones it drew there first.
    for (int i = 0; i <= 160; ++i)
        ring.push_back({40 + int(std::lround(20 * std::cos(i * 0.04))), 30 + int(std::lround(22 * std::sin(i * 0.04)))});
    for (int i = 0; i < 12; ++i)
        zigzag.push_back({-5 + i * 10, i % 2 ? -3 : H + 2});

    struct Case {
        const char* what;
        std::function<void(TCanvas& canvas, TCanvas& onBox)> draw;
        bool bounded;  // its bounds are known: only the drawn bands go back
    };
    const std::vector<Case> cases = {
        {"a long thin trace",
         [&](TCanvas& c, TCanvas&) {
             c.Pen()->SetColor(clWhite);
             c.Polyline(sine.data(), int(sine.size()));
         },
         true},
        {"a dense ring over its own columns",
         [&](TCanvas& c, TCanvas&) {
             c.Pen()->SetColor(clWhite);
             c.Polyline(ring.data(), int(ring.size()));
         },
         true},
        {"a short wide trace past the edges",
         [&](TCanvas& c, TCanvas&) {
             c.Pen()->SetColor(clYellow);
             c.Pen()->SetWidth(5);
             c.Polyline(zigzag.data(), int(zigzag.size()));
             c.Pen()->SetWidth(1);
         },
         true},
        {"a wide level line",
         [&](TCanvas& c, TCanvas&) {
             const TPoint level[] = {{20, 30}, {27, 30}, {40, 30}};
             c.Pen()->SetColor(clYellow);
             c.Pen()->SetWidth(5);
             c.Polyline(level, 3);
             c.Pen()->SetWidth(1);
         },
         true},
        {"dashed lines, far points",
         [&](TCanvas& c, TCanvas&) {
             c.Pen()->SetStyle(psDash);
             c.MoveTo(-100000, 10);
             c.LineTo(100000, 50);
             c.MoveTo(3, 3);
             c.LineTo(3, 40);
             c.Pen()->SetStyle(psSolid);
         },
         true},
        {"texts, clear and opaque",
         [&](TCanvas& c, TCanvas&) {
             c.Font()->SetColor(clWhite);
             c.Brush()->SetStyle(bsClear);
             c.TextOut(W - 30, 8, "D/A Onjy");
             c.Brush()->SetStyle(bsSolid);
             c.Brush()->SetColor(clBlue);
             c.TextOut(-4, H - 10, "Wg|");
             c.TextRect(Rect(40, 20, 60, 30), 38, 18, "clipped text");
         },
         true},
        {"rectangles, an ellipse, an arc and a pixel",
         [&](TCanvas& c, TCanvas&) {
             c.Brush()->SetColor(clRed);
             c.FillRect(Rect(90, 50, 120, 70));
             c.FrameRect(Rect(10, 10, 20, 20));
             c.Pen()->SetWidth(3);
             c.Rectangle(30, 5, 45, 15);
             c.Ellipse(50, 35, 70, 55);
             c.Arc(5, 40, 25, 58, 25, 49, 5, 49);
             c.Pen()->SetWidth(1);
             c.SetPixels(99, 0, clLime);
         },
         true},
        {"a cursor line on the box showing the bitmap",
         [&](TCanvas&, TCanvas& b) {
             b.Pen()->SetColor(clAqua);
             b.MoveTo(0, 17);
             b.LineTo(W, 17);
         },
         true},
        {"turned text",
         [&](TCanvas& c, TCanvas&) {
             c.Font()->SetOrientation(900);
             c.TextOut(50, 50, "dB");
             c.Font()->SetOrientation(0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->Show(&bitmap);
        ASSERT_EQ(box->Image().constBits(), bitmap.Image().constBits());
        c.draw(*bitmap.Canvas(), *box->Canvas());
        ASSERT_NE(bitmap.Image(), kept) << "the case draws nothing";
        EXPECT_EQ(!drawn->All(), c.bounded);
        const TRect bounds = drawn->Bounds();
        // Pixels drawn behind the canvases' backs outside the bounds stay:
        // what is copied back is the drawn bands only.
        const bool outside = c.bounded && (bounds.Right < W || bounds.Bottom < H || bounds.Top > 0);
        const int ox = bounds.Right < W ? W - 1 : 0, oy = bounds.Bottom < H ? H - 1 : 0;
        if (outside)
            bitmap.Image().setPixel(ox, oy, 0xff000001);
        EXPECT_TRUE(cache.Paint(bitmap.Image(), key, graticule, drawn));
        if (outside) {
            EXPECT_EQ(bitmap.Image().pixel(ox, oy), 0xff000001u);
            bitmap.Image().setPixel(ox, oy, kept.pixel(ox, oy));
        }
        EXPECT_EQ(bitmap.Image(), kept);
        EXPECT_TRUE(drawn->Empty());
    }

    // Pixels put in by other means than a canvas (a new image of the same
    // size) are replaced whole. The box lets go of the pixels first: they
    // are about to go behind the bitmap's back.
    box->ShowOwnPicture();
    bitmap.Image() = QImage(W, H, QImage::Format_RGB32);
    bitmap.Image().fill(0xff123456);
    EXPECT_TRUE(cache.Paint(bitmap.Image(), key, graticule, drawn));
    EXPECT_EQ(bitmap.Image(), kept);
}

}  // namespace
