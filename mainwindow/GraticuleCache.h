#pragma once
// What lies under a view's traces (the cleared background and its grid),
// drawn once and put back under every frame while what it was drawn from
// stays the same. The key lists every input of that drawing: the size, the
// colours, the scales and divisions; any change of one redraws it.
#include "vcl/Graphics.h"

#include <QImage>

#include <cstring>
#include <utility>
#include <vector>

class GraticuleCache {
public:
    using Key = std::vector<double>;

    // Puts the picture for `key` into `target`: the kept one when it was
    // drawn for the same key and size, else `draw()` on the target, which is
    // then kept. With `drawn` (what was drawn on the target since the last
    // Paint, marked by its canvases) only the bands drawn over are copied
    // back; without it, or when the target's pixels are not those left by
    // the last Paint, the whole picture is. `drawn` is cleared: the target
    // is the kept picture again, and what was put back (everything when the
    // whole picture was copied or drawn) stays in it as changed until shown.
    // Returns true when it copied.
    template <class Draw>
    bool Paint(QImage& target, Key key, Draw&& draw, TDrawnArea* drawn = nullptr)
    {
        if (valid_ && key == key_ && picture_.size() == target.size() && picture_.format() == target.format() &&
            picture_.bytesPerLine() == target.bytesPerLine()) {
            const bool same = drawn && !drawn->All() && drawn->Width() == target.width() &&
                              drawn->Height() == target.height() && Serial(target) == serial_ &&
                              target.constBits() == bits_;
            if (same) {
                CopyBack(target, *drawn);
            } else {
                std::memcpy(target.bits(), picture_.constBits(), std::size_t(picture_.sizeInBytes()));
                ChangedAll(drawn);
            }
            Remember(target, drawn);
            return true;
        }
        std::forward<Draw>(draw)();
        picture_ = target.copy();
        key_ = std::move(key);
        valid_ = true;
        ChangedAll(drawn);
        Remember(target, drawn);
        return false;
    }

    // The next Paint draws again (an input the key cannot see changed).
    void Invalidate() { valid_ = false; }

private:
    // An image's pixel buffer: a new one (a copy, an assignment) gets a new
    // number, writing into the same one keeps it.
    static qint64 Serial(const QImage& image) { return image.cacheKey() >> 32; }

    // Every pixel of the target may be another one now.
    static void ChangedAll(TDrawnArea* drawn)
    {
        if (drawn)
            drawn->MarkAll();
    }

    void Remember(QImage& target, TDrawnArea* drawn)
    {
        bits_ = target.bits();  // its own pixels from here on
        serial_ = Serial(target);
        if (drawn)
            drawn->Clear(target.width(), target.height());
    }

    // The drawn bands' rows from the kept picture.
    void CopyBack(QImage& target, const TDrawnArea& drawn) const
    {
        const qsizetype stride = target.bytesPerLine();
        uchar* to = target.bits();
        const uchar* from = picture_.constBits();
        const int bands = drawn.Bands();
        for (int band = 0; band < bands;) {
            // Neighbouring bands with the same rows go in one run.
            int end = band + 1;
            while (end < bands && drawn.Top(end) == drawn.Top(band) && drawn.Bottom(end) == drawn.Bottom(band))
                ++end;
            const int top = drawn.Top(band), bottom = drawn.Bottom(band);
            if (top < bottom) {
                const int left = band * TDrawnArea::BandWidth;
                const int right = std::min(end * TDrawnArea::BandWidth, target.width());
                const std::size_t offset = std::size_t(left) * 4, bytes = std::size_t(right - left) * 4;
                for (int y = top; y < bottom; ++y)
                    std::memcpy(to + y * stride + offset, from + y * stride + offset, bytes);
            }
            band = end;
        }
    }

    QImage picture_;
    Key key_;
    bool valid_ = false;
    const uchar* bits_ = nullptr;
    qint64 serial_ = 0;
};
