// The live spectrum and scope on a real X server: each frame repaints only
// the rectangle that changed, so what the server holds of the views must be
// the whole last frame, with no pixel of an earlier trace left over, however
// the signal moves between frames.
#include "GuiFixture.h"

#include <xcb/xcb.h>

#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The pixels under a control as the X server holds them (the window's
// contents there), read over a connection of our own: what was last put on
// the screen, not a fresh painting of the control. Null when the server
// gives none in the 32-bit layout of Format_RGB32.
QImage ServerPixels(TControl* control)
{
    static xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return {};
    QWidget* widget = control->Widget();
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    const int w = widget->width(), h = widget->height();
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(top->winId()), std::int16_t(at.x()),
                      std::int16_t(at.y()), std::uint16_t(w), std::uint16_t(h), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != w * h * 4)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), data + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4);
    return image;
}

// Pixels where the screen does not show the box's picture, with the first
// one named.
std::string Mismatches(const QImage& screen, const QImage& picture)
{
    if (screen.isNull())
        return "no pixels from the server";
    if (screen.size() != picture.size())
        return "sizes differ";
    int n = 0;
    std::string first;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF) && n++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
    return n == 0 ? "" : std::to_string(n) + " stale pixels" + first;
}

// Pixels that differ between two pictures of the same size.
int Changed(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

}  // namespace

using LiveFramesOnX11 = GuiFixture;

TEST_F(LiveFramesOnX11, TheServerHoldsEachWholeFrameOfTheLiveViewsAsTheSignalMoves)
{
    ShowMainWindow();
    const unsigned rate = unsigned(Form1->SamplingRate);
    PlaySine(1000, 16000, rate);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Capture(3);

    const struct {
        const char* what;
        std::function<void()> play;
    } steps[] = {
        {"a quiet sine at another frequency", [&] { PlaySine(3000, 400, rate); }},
        {"silence", [&] { Silence(); }},
        {"a loud low sine", [&] { PlaySine(200, 24000, rate); }},
        {"a middling high sine", [&] { PlaySine(9000, 3000, rate); }},
        {"the first sine again", [&] { PlaySine(1000, 16000, rate); }},
    };
    QImage spectrumBefore = Form1->SpectrumBox->Image().copy(), scopeBefore = Form1->ScopeBox->Image().copy();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.play();
        Capture(2);
        Settle();
        const QImage spectrum = Form1->SpectrumBox->Image().copy(), scope = Form1->ScopeBox->Image().copy();
        // The frames moved, so an old trace would show.
        EXPECT_GT(Changed(spectrum, spectrumBefore), 100);
        EXPECT_GT(Changed(scope, scopeBefore), 100);
        EXPECT_EQ(Mismatches(ServerPixels(Form1->SpectrumBox), spectrum), "") << "the spectrum";
        EXPECT_EQ(Mismatches(ServerPixels(Form1->ScopeBox), scope), "") << "the scope";
        spectrumBefore = spectrum;
        scopeBefore = scope;
    }
    Press();
}
