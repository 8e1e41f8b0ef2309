// Windows centred on another window or on the screen open wholly on the
// screen: centred where that fits, moved in as little as it takes where it
// does not, and with the title bar (the frame's top-left corner) on the
// screen when the window is larger than the screen.
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <gtest/gtest.h>

#include <string>

#include "vcl/Forms.h"
#include "vcl/WindowPlace.h"

namespace {

std::string Text(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

// The frame a window manager puts round a window (left, top, right, bottom).
struct Margins {
    int left, top, right, bottom;
};

struct PlaceRow {
    const char* what;
    QRect around;  // the outer bounds of what the window is centred on
    QRect screen;  // the screen's available area
    QSize client;
    Margins frame;
    QPoint expected;  // the frame's top-left corner
};

// Expected corners worked out by hand (and checked apart from this code):
// centred with the spare pixel to the right and below, then moved in.
const PlaceRow kPlaceRows[] = {
    // As a person saw it: the main window in floating mode (its tool bar) at
    // the screen's top, 1024 x 55 with its frame; the settings window framed
    // 632 x 319 went to +196-132, the generator 782 x 431 to +121-188.
    {"settings on the tool bar at 0,0", {0, 0, 1024, 55}, {0, 0, 1920, 1080}, {630, 296}, {1, 22, 1, 1}, {196, 0}},
    {"generator on the tool bar at 0,0", {0, 0, 1024, 55}, {0, 0, 1920, 1080}, {780, 408}, {1, 22, 1, 1}, {121, 0}},
    {"a window without a frame", {0, 0, 1024, 55}, {0, 0, 1920, 1080}, {632, 319}, {0, 0, 0, 0}, {196, 0}},
    {"tool bar at the top right corner", {896, 0, 1024, 55}, {0, 0, 1920, 1080}, {630, 296}, {1, 22, 1, 1},
     {1092, 0}},
    {"tool bar at the bottom right corner", {896, 1025, 1024, 55}, {0, 0, 1920, 1080}, {630, 296}, {1, 22, 1, 1},
     {1092, 761}},
    {"tool bar at the bottom left corner", {0, 1025, 1024, 55}, {0, 0, 1920, 1080}, {630, 296}, {1, 22, 1, 1},
     {196, 761}},
    {"generator on a small screen's bottom left", {0, 713, 1024, 55}, {0, 0, 1366, 768}, {780, 408}, {1, 22, 1, 1},
     {121, 337}},
    {"main window partly off the right edge", {1500, 0, 1024, 768}, {0, 0, 1920, 1080}, {630, 296}, {1, 22, 1, 1},
     {1288, 224}},
    {"main window partly off the left and top", {-600, -40, 1024, 768}, {0, 0, 1920, 1080}, {630, 296},
     {1, 22, 1, 1}, {0, 184}},
    {"a window that fits stays centred", {448, 156, 1024, 768}, {0, 0, 1920, 1080}, {630, 296}, {1, 22, 1, 1},
     {644, 380}},
    {"larger than what it is centred on, an odd spare", {500, 500, 100, 100}, {0, 0, 1920, 1080}, {199, 178},
     {1, 22, 1, 1}, {450, 450}},
    {"a panel along the screen's top", {0, 30, 1024, 55}, {0, 30, 1920, 1050}, {630, 296}, {1, 22, 1, 1}, {196, 30}},
    {"a second screen right of the first", {1920, 0, 1024, 55}, {1920, 0, 1280, 1024}, {630, 296}, {1, 22, 1, 1},
     {2116, 0}},
    {"exactly as large as the screen", {0, 0, 100, 100}, {0, 0, 1366, 768}, {1364, 745}, {1, 22, 1, 1}, {0, 0}},
    {"larger than the screen, centred on it", {0, 0, 1366, 768}, {0, 0, 1366, 768}, {1500, 900}, {1, 22, 1, 1},
     {0, 0}},
    {"larger than the screen, on a tool bar at its bottom right", {342, 713, 1024, 55}, {0, 0, 1366, 768},
     {1500, 900}, {1, 22, 1, 1}, {0, 0}},
    {"wider than the screen only", {342, 713, 1024, 55}, {0, 0, 1366, 768}, {1400, 300}, {1, 22, 1, 1}, {0, 445}},
    {"larger than a second screen", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, {1400, 1100}, {1, 22, 1, 1},
     {1920, 0}},
};

TEST(WindowPlacement, CentredWindowsStayOnTheScreenTitleBarFirst)
{
    for (const PlaceRow& row : kPlaceRows) {
        SCOPED_TRACE(row.what);
        const int width = row.client.width() + row.frame.left + row.frame.right;
        const int height = row.client.height() + row.frame.top + row.frame.bottom;
        const QPoint at = CentredWithin(row.around, row.screen, width, height);
        EXPECT_EQ(Text(at), Text(row.expected));
        // The title bar's corner is on the screen whatever the size, and a
        // window that fits lies wholly on it.
        EXPECT_TRUE(row.screen.contains(at));
        if (width <= row.screen.width() && height <= row.screen.height()) {
            EXPECT_TRUE(row.screen.contains(QRect(at, QSize(width, height))));
        }
    }
}

// Through the forms themselves, on the screen the toolkit has: a window
// centred on its owner at each of the screen's corners, or on the screen,
// opens wholly on it; one centred where it fits keeps its centred place.
TEST(WindowPlacement, FormsCentredOnTheirOwnerAtTheScreensCornersOpenOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(area.width(), 400);
    ASSERT_GE(area.height(), 300);
    // A tool bar as wide as the screen's half and lower than the window
    // centred on it, at each corner; the window's corner is where the
    // screen's edges put it.
    const int barW = area.width() / 2, barH = 40;
    const int w = area.width() / 3, h = 200;
    const int centredX = (barW - w) / 2;  // inside either way: barW > w
    struct Row {
        const char* corner;
        QPoint bar;
        QPoint expected;
    };
    const Row rows[] = {
        {"top left", area.topLeft(), {area.left() + centredX, area.top()}},
        {"top right", {area.right() + 1 - barW, area.top()}, {area.right() + 1 - barW + centredX, area.top()}},
        {"bottom left", {area.left(), area.bottom() + 1 - barH}, {area.left() + centredX, area.bottom() + 1 - h}},
        {"bottom right", {area.right() + 1 - barW, area.bottom() + 1 - barH},
         {area.right() + 1 - barW + centredX, area.bottom() + 1 - h}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.corner);
        TForm owner(nullptr);
        owner.SetBounds(row.bar.x(), row.bar.y(), barW, barH);
        auto* form = new TForm(&owner);
        form->SetPosition(poOwnerFormCenter);
        form->SetBounds(0, 0, w, h);
        form->Show();
        EXPECT_EQ(Text({form->Left(), form->Top()}), Text(row.expected));
        EXPECT_EQ(form->Width(), w);
        EXPECT_EQ(form->Height(), h);
    }

    // On the screen: a window larger than it keeps its title bar on it.
    TForm large(nullptr);
    large.SetPosition(poScreenCenter);
    large.SetBounds(0, 0, area.width() + 300, area.height() + 200);
    large.Show();
    EXPECT_EQ(Text({large.Left(), large.Top()}), Text(area.topLeft()));

    // A window that fits round its owner is centred on it, to the pixel.
    TForm owner(nullptr);
    owner.SetBounds(area.left() + 100, area.top() + 80, 300, 220);
    auto* form = new TForm(&owner);
    form->SetPosition(poOwnerFormCenter);
    form->SetBounds(0, 0, 161, 101);
    form->Show();
    EXPECT_EQ(Text({form->Left(), form->Top()}), Text({area.left() + 100 + 69, area.top() + 80 + 59}));
}

}  // namespace
