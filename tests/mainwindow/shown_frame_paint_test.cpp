// A box showing a tracked bitmap over the kept graticule repaints, for each
// frame, one rectangle: the one holding every pixel that changed since the
// frame before, so that what reaches the screen is always the whole frame.
#include "mainwindow/GraticuleCache.h"
#include "support/EventWait.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Keeps, for the box's widget, the rectangles of its paint events and a
// copy of what each one put on the screen: the box's image inside the
// painted region, as the widget paints it right after.
class ScreenOfBox : public QObject {
public:
    explicit ScreenOfBox(TPaintBox* box) : box_(box) { box->Widget()->installEventFilter(this); }
    ~ScreenOfBox() override { box_->Widget()->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QRegion region = static_cast<QPaintEvent*>(event)->region();
        rects.push_back(region.boundingRect());
        const QImage& image = box_->Image();
        if (screen.size() != image.size())
            screen = QImage(image.size(), QImage::Format_RGB32);
        for (const QRect& r : region)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    screen.setPixel(x, y, image.pixel(x, y));
        return false;
    }

    std::vector<QRect> rects;
    QImage screen;

private:
    TPaintBox* box_;
};

// The smallest rectangle holding every pixel where the two pictures differ.
QRect Differences(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// The first pixel where they differ, as text for a failure.
std::string FirstDifference(const QImage& screen, const QImage& picture)
{
    if (screen.size() != picture.size())
        return "sizes differ";
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (screen.pixel(x, y) != picture.pixel(x, y))
                return "stale pixel at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

struct ShownFramePaint : ::testing::Test {
    int width = 256, height = 120;
    TForm form{nullptr};
    TPaintBox* box = nullptr;
    TBitmap bitmap;
    GraticuleCache cache;
    double scale = 1;  // the graticule's only input besides the size

    void SetUp() override
    {
        form.SetClientWidth(400);
        form.SetClientHeight(300);
        box = new TPaintBox(&form);
        box->SetParent(&form);
        box->SetBounds(0, 0, width, height);
        bitmap.SetSize(width, height);
        bitmap.TrackDrawn();
    }

    // A picture no trace colour matches anywhere, written straight into the
    // pixels as a grid drawing may.
    void Graticule()
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.Image().setPixel(x, y, qRgb(int(x * scale) & 0x7f, (y * 3) & 0x7f, (x + y) & 0x3f));
    }

    // A trace across the whole width around `row`, `amplitude` pixels high,
    // of `points` points (64 or more paint by column runs).
    void Trace(int row, int amplitude, int points)
    {
        std::vector<TPoint> trace;
        for (int i = 0; i < points; ++i) {
            const double x = double(i) * (width - 1) / (points - 1);
            trace.push_back({int(std::lround(x)), row + int(std::lround(amplitude * std::sin(x * 0.2)))});
        }
        bitmap.Canvas()->Pen()->SetColor(clWhite);
        bitmap.Canvas()->Polyline(trace.data(), int(trace.size()));
    }
};

TEST_F(ShownFramePaint, EachFrameRepaintsOneRectangleHoldingEveryChangedPixel)
{
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return box->Widget()->isVisible(); }));
    ScreenOfBox screen(box);

    struct Frame {
        const char* what;
        std::function<void()> before;  // a change of the view before it is drawn
        std::function<void()> draw;    // on the bitmap
        std::function<void()> onBox;   // on the box's canvas, after Show
        bool whole;                    // the whole box is repainted
        int mostRows;                  // else at most this high (0: nothing)
    };
    const std::vector<Frame> frames = {
        {"the first show", nullptr, [&] { Trace(90, 3, 1024); }, nullptr, true, 0},
        {"a narrow trace moves a little", nullptr, [&] { Trace(92, 3, 1024); }, nullptr, false, 12},
        {"the trace jumps far", nullptr, [&] { Trace(15, 3, 1024); }, nullptr, false, height},
        {"the trace jumps back", nullptr, [&] { Trace(95, 2, 1024); }, nullptr, false, height},
        {"the trace shrinks to nothing", nullptr, [] {}, nullptr, false, 10},
        {"nothing changes", nullptr, [] {}, nullptr, false, 0},
        {"a short trace, a cursor line and a caption on the box", nullptr, [&] { Trace(50, 4, 12); },
         [&] {
             TCanvas* c = box->Canvas();
             c->Pen()->SetColor(clYellow);
             c->Pen()->SetStyle(psDash);
             c->MoveTo(200, 0);
             c->LineTo(200, height);
             c->Pen()->SetStyle(psSolid);
             c->Font()->SetColor(clLime);
             c->Brush()->SetStyle(bsClear);
             c->TextOut(width - 60, 4, "-12.3 dB");
         },
         false, height},
        {"the cursor and the caption go", nullptr, [&] { Trace(50, 4, 12); }, nullptr, false, height},
        {"the graticule is drawn again", [&] { scale = 2; }, [&] { Trace(50, 4, 12); }, nullptr, true, 0},
        {"a narrow trace once more", nullptr, [&] { Trace(60, 1, 1024); }, nullptr, false, 60},
        {"the box and the bitmap grow",
         [&] {
             width = 300;
             height = 150;
             box->SetBounds(0, 0, width, height);
             bitmap.SetSize(width, height);
         },
         [&] { Trace(60, 1, 1024); }, nullptr, true, 0},
        {"a narrow trace on the new size", nullptr, [&] { Trace(100, 2, 1024); }, nullptr, false, 60},
    };

    QImage previous;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.before)
            f.before();
        cache.Paint(bitmap.Image(), {double(width), double(height), scale}, [&] { Graticule(); },
                    bitmap.Drawn());
        f.draw();
        box->Show(&bitmap);
        if (f.onBox)
            f.onBox();
        const QImage picture = bitmap.Image().copy();
        const QRect changed = previous.size() == picture.size() ? Differences(previous, picture) : box->Widget()->rect();

        const std::size_t before = screen.rects.size();
        if (!changed.isEmpty()) {
            ASSERT_TRUE(WaitFor([&] { return screen.rects.size() > before; }));
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const std::size_t paints = screen.rects.size() - before;

        if (f.mostRows == 0 && !f.whole) {
            EXPECT_EQ(paints, 0u) << "nothing changed, nothing is repainted";
        } else {
            ASSERT_EQ(paints, 1u) << "one paint a frame";
            const QRect painted = screen.rects.back();
            EXPECT_TRUE(painted.contains(changed))
                << "painted " << painted.x() << "," << painted.y() << " " << painted.width() << "x"
                << painted.height() << ", changed " << changed.x() << "," << changed.y() << " " << changed.width()
                << "x" << changed.height();
            if (f.whole) {
                EXPECT_EQ(painted, box->Widget()->rect());
            } else {
                EXPECT_LE(painted.height(), f.mostRows);
            }
        }
        EXPECT_EQ(FirstDifference(screen.screen, picture), "") << "the screen shows the whole frame";
        previous = picture;
    }
}

}  // namespace
