// The paint box's backing image: drawing outside and inside paint events.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include "support/EventWait.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace {

QRgb Rgb(TColor c)
{
    const TColor v = ColorToRGB(c);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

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

    QRgb Pixel(int x, int y) const { return box->Image().pixel(x, y) | 0xFF000000u; }
};

TEST_F(PaintBoxFixture, DrawingOutsideAPaintEventLandsInTheImageAndAsksForARepaint)
{
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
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

}  // namespace
