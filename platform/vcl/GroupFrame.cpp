#include "vcl/GroupFrame.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace vcl_support {

void GroupFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height() / 2;
    // The title sits on the line, a few pixels in, moved left as far as a
    // long title needs to end inside the box.
    QRect caption;
    if (!title().isEmpty()) {
        const int width = fm.horizontalAdvance(title()) + 4;
        caption = QRect(std::max(0, std::min(6, this->width() - 1 - width)), 0, width, fm.height());
    }
    // An etched line, dark with a light one beside it, broken by the title.
    QRegion clip(rect());
    if (caption.isValid())
        clip -= QRegion(caption);
    p.setClipRegion(clip);
    const QRect frame(0, line, width() - 2, height() - line - 2);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.translated(1, 1));
    p.setClipping(false);
    if (caption.isValid())
        style()->drawItemText(&p, caption.adjusted(2, 0, 0, 0),
                              int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic), palette(), isEnabled(),
                              title(), QPalette::WindowText);
}

}  // namespace vcl_support
