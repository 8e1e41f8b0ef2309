// The kept picture under a view's traces: copied while its key and size stay,
// drawn again when either changes.
#include "mainwindow/GraticuleCache.h"

#include <gtest/gtest.h>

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

}  // namespace
