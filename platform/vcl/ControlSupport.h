#pragma once
// Helpers shared by the control units (not for use above the platform layer).
#include <QColor>
#include <QGuiApplication>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include "vcl/Color.h"
#include "vcl/SysTypes.h"

namespace vcl_support {

// Raises a widget above its siblings. A headless (offscreen) session has no
// window stacking to change, and its platform plugin complains about the
// request, so top-level windows are left alone there. A control brought to
// the front still stays under its form's menu bar.
inline void RaiseWidget(QWidget* w)
{
    if (w->isWindow() && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    w->raise();
    if (QWidget* parent = w->isWindow() ? nullptr : w->parentWidget())
        for (QMenuBar* bar : parent->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
            if (bar != w)
                bar->raise();
}

inline QColor ToQtColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

inline QString Q(const String& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline String S(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace vcl_support

#include <QAbstractButton>

namespace vcl_support {

// A button whose checked mark only code sets: a click reports itself and
// the control decides (radio buttons, speed buttons).
template <class Button>
class ManualCheck : public Button {
public:
    using Button::Button;

protected:
    void nextCheckState() override {}
};

}  // namespace vcl_support
