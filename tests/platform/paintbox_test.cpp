// The paint box's backing image: drawing outside and inside paint events.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/EventWait.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace {

// TColor holds red in its low byte and QRgb holds blue there, so the two swap: clRed, 0x0000FF,
// comes out as opaque 0xFFFF0000.
QRgb Rgb(TColor c)
{
    const TColor v = ColorToRGB(c);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// A 16x8 black box on a form that stays hidden until a test shows it, so tests of the image alone
// need no paint event. A test that installs its own OnPaint replaces the counter and must raise
// paints itself.
struct PaintBoxFixture : ::testing::Test {
    TForm form{nullptr};
    TPaintBox* box = nullptr;
    int paints = 0;

    void SetUp() override
    {
        form.SetClientWidth(100);
        form.SetClientHeight(100);
        box = new TPaintBox(&form);
        box->SetParent(&form);
        box->SetColor(clBlack);
        box->SetBounds(0, 0, 16, 8);
        box->OnPaint = [this](TObject*) { ++paints; };
    }

    // Sets the alpha byte, since qRgb yields an opaque value and the comparison covers all four
    // bytes.
    QRgb Pixel(int x, int y) const { return box->Image().pixel(x, y) | 0xFF000000u; }
};

TEST_F(PaintBoxFixture, DrawingOutsideAPaintEventLandsInTheImageAndAsksForARepaint)
{
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
    // Taken after the first paint, so the later wait needs a further one and is not met by that
    // first paint.
    const int before = paints;
    box->Canvas()->SetPixels(3, 2, clRed);
    EXPECT_EQ(Pixel(3, 2), Rgb(clRed)) << "the image holds the drawing at once";
    EXPECT_TRUE(WaitFor([&] { return paints > before; })) << "and a repaint follows";
    EXPECT_EQ(Pixel(3, 2), Rgb(clRed)) << "the repaint keeps it";
}

TEST_F(PaintBoxFixture, OnPaintDrawsOnTheSameImageWithTheBoxColourAsBrush)
{
    TColor brush = clNone;
    box->OnPaint = [&](TObject*) {
        ++paints;
        brush = box->Canvas()->Brush()->Color();
        box->Canvas()->SetPixels(0, 0, clLime);
    };
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
    EXPECT_EQ(brush, clBlack);
    EXPECT_EQ(Pixel(0, 0), Rgb(clLime));
    // Drawing inside OnPaint does not schedule another paint by itself.
    const int settled = paints;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, settled);
}

TEST_F(PaintBoxFixture, ResizingKeepsThePictureInTheTopLeftCorner)
{
    box->Canvas()->SetPixels(15, 7, clYellow);
    box->Canvas()->SetPixels(0, 0, clBlue);
    box->SetBounds(0, 0, 32, 20);
    ASSERT_EQ(box->Image().width(), 32);
    ASSERT_EQ(box->Image().height(), 20);
    EXPECT_EQ(Pixel(15, 7), Rgb(clYellow));
    EXPECT_EQ(Pixel(0, 0), Rgb(clBlue));
    EXPECT_EQ(Pixel(31, 19), Rgb(clBlack)) << "new area in the box colour";
    box->Canvas()->SetPixels(31, 19, clWhite);  // the canvas follows the new image
    EXPECT_EQ(Pixel(31, 19), Rgb(clWhite));

    box->SetBounds(0, 0, 4, 4);
    EXPECT_EQ(box->Image().width(), 4);
    EXPECT_EQ(Pixel(0, 0), Rgb(clBlue));
}

// A shown bitmap: the box paints its pixels, not a copy of them.
struct ShownBitmapFixture : PaintBoxFixture {
    // Declared in the derived fixture, so it is destroyed before the form and the box: the box may
    // still be showing it when it goes.
    std::unique_ptr<TBitmap> bitmap;

    void SetUp() override
    {
        PaintBoxFixture::SetUp();
        bitmap = std::make_unique<TBitmap>();
        // The brush comes first because SetSize fills the bitmap with its colour; the tests expect
        // blue at (15, 7), where nothing is drawn.
        bitmap->Canvas()->Brush()->SetColor(clBlue);
        bitmap->SetSize(16, 8);
        bitmap->Canvas()->SetPixels(3, 2, clRed);
    }
    // Equal addresses mean one pixel buffer. It has to be constBits, as bits() would detach a
    // QImage whose data is shared and so change the answer.
    bool OnBitmapPixels() const { return box->Image().constBits() == bitmap->Image().constBits(); }
};

TEST_F(ShownBitmapFixture, TheBoxShowsTheBitmapsOwnPixelsAndItsDrawingLandsThere)
{
    box->Show(bitmap.get());
    EXPECT_TRUE(OnBitmapPixels());
    EXPECT_EQ(Pixel(3, 2), Rgb(clRed));
    EXPECT_EQ(Pixel(15, 7), Rgb(clBlue));
    bitmap->Canvas()->SetPixels(5, 5, clLime);
    EXPECT_EQ(Pixel(5, 5), Rgb(clLime)) << "the next frame is there without a copy";
    box->Canvas()->SetPixels(1, 1, clYellow);
    EXPECT_EQ(bitmap->Image().pixel(1, 1) | 0xFF000000u, Rgb(clYellow)) << "the box's drawing lands in the bitmap";

    // What reaches the screen is the bitmap.
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
    // The size check below rules out a scaled grab, in which (3, 2) would be another spot of the
    // picture.
    const QImage screen = box->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), QSize(16, 8));
    EXPECT_EQ(screen.pixel(3, 2) | 0xFF000000u, Rgb(clRed));
    EXPECT_EQ(screen.pixel(5, 5) | 0xFF000000u, Rgb(clLime));
    EXPECT_EQ(screen.pixel(1, 1) | 0xFF000000u, Rgb(clYellow));
}

// Each case ends the sharing in a different way. Afterwards the box must hold what it last showed
// in an image of its own, red at (3, 2) and blue at (0, 0), and drawing on one side must not reach
// the other. Recolouring is the exception.
TEST_F(ShownBitmapFixture, TheBoxTakesACopyBeforeTheBitmapsPixelsGoOrAreNoLongerForIt)
{
    TPaintBox* other = new TPaintBox(&form);
    other->SetParent(&form);
    other->SetBounds(20, 0, 16, 8);
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"the bitmap goes", [&] { bitmap.reset(); }},
        {"the bitmap is resized", [&] { bitmap->SetSize(4, 4); }},
        {"the bitmap is loaded with another", [&] {
             TBitmap blank;
             blank.SetSize(16, 8);
             bitmap->Assign(&blank);
         }},
        {"another box shows it", [&] { other->Show(bitmap.get()); }},
        {"the box shows its own picture", [&] { box->ShowOwnPicture(); }},
        {"the box is resized", [&] { box->SetBounds(0, 0, 20, 10); }},
        {"the box is recoloured", [&] { box->SetColor(clGreen); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes a fresh box and bitmap for the case, on the same form. The lambdas reach both
        // through the fixture's members, so they act on the new pair.
        SetUp();
        box->Show(bitmap.get());
        ASSERT_TRUE(OnBitmapPixels());
        c.act();
        if (bitmap) {
            EXPECT_FALSE(OnBitmapPixels());
            bitmap->Canvas()->SetPixels(0, 0, clWhite);
        }
        // True only in the recolouring case, as SetUp gives each new box clBlack.
        if (box->Color() == clGreen) {
            EXPECT_EQ(Pixel(3, 2), Rgb(clGreen)) << "a new colour fills the box's own picture";
            continue;
        }
        EXPECT_EQ(Pixel(3, 2), Rgb(clRed)) << "what was shown stays";
        EXPECT_EQ(Pixel(0, 0), Rgb(clBlue)) << "and the bitmap's later drawing is not in it";
        box->Canvas()->SetPixels(2, 2, clYellow);
        if (bitmap && bitmap->Width() > 2) {
            EXPECT_NE(bitmap->Image().pixel(2, 2) | 0xFF000000u, Rgb(clYellow)) << "nor the box's in the bitmap";
        }
        box->ShowOwnPicture();
    }
}

TEST_F(ShownBitmapFixture, ABitmapOfAnotherSizeIsCopiedIntoTheTopLeftCorner)
{
    // The shrink keeps the red at (3, 2), but 8x4 no longer matches the 16x8 box, so Show copies
    // the pixels.
    bitmap->SetSize(8, 4);
    box->Show(bitmap.get());
    EXPECT_FALSE(OnBitmapPixels());
    EXPECT_EQ(Pixel(3, 2), Rgb(clRed));
    EXPECT_EQ(Pixel(15, 7), Rgb(clBlack)) << "the rest of the box as it was";
    bitmap->Canvas()->SetPixels(3, 2, clLime);
    EXPECT_EQ(Pixel(3, 2), Rgb(clRed));
}

}  // namespace
