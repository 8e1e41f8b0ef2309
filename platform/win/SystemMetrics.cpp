#include "win/SystemMetrics.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

namespace {

struct FrameMargins {
    int top = 0;
    int bottom = 0;
};

// The frame of the first shown top-level window that has one.
FrameMargins MeasureFrame()
{
    FrameMargins m;
    if (!qApp)
        return m;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        const int top = inner.top() - outer.top();
        const int bottom = outer.bottom() - inner.bottom();
        if (top > 0 || bottom > 0) {
            m.top = top;
            m.bottom = bottom;
            break;
        }
    }
    return m;
}

}  // namespace

int GetSystemMetrics(int index)
{
    const FrameMargins m = MeasureFrame();
    // The bottom margin is the sizing frame and one border line; the border
    // line appears once more at the top, under the caption.
    const int border = m.bottom > 0 ? 1 : 0;
    const int frame = m.bottom - border;
    switch (index) {
    case SM_CYBORDER: return border;
    case SM_CYFRAME: return frame;
    case SM_CYCAPTION: return std::max(0, m.top - border);
    default: return 0;
    }
}
