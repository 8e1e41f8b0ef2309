#pragma once
// What lies under a view's traces (the cleared background and its grid),
// drawn once and copied into every frame while what it was drawn from stays
// the same. The key lists every input of that drawing: the size, the
// colours, the scales and divisions; any change of one redraws it.
#include <QImage>

#include <cstring>
#include <utility>
#include <vector>

class GraticuleCache {
public:
    using Key = std::vector<double>;

    // Puts the picture for `key` into `target`: a copy of the kept one when
    // it was drawn for the same key and size, else `draw()` on the target,
    // which is then kept. Returns true when it copied.
    template <class Draw>
    bool Paint(QImage& target, Key key, Draw&& draw)
    {
        if (valid_ && key == key_ && picture_.size() == target.size() && picture_.format() == target.format() &&
            picture_.bytesPerLine() == target.bytesPerLine()) {
            std::memcpy(target.bits(), picture_.constBits(), std::size_t(picture_.sizeInBytes()));
            return true;
        }
        std::forward<Draw>(draw)();
        picture_ = target.copy();
        key_ = std::move(key);
        valid_ = true;
        return false;
    }

    // The next Paint draws again (an input the key cannot see changed).
    void Invalidate() { valid_ = false; }

private:
    QImage picture_;
    Key key_;
    bool valid_ = false;
};
