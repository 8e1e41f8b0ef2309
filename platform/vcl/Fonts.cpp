#include "vcl/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <array>
#include <utility>

namespace vcl_fonts {

namespace {

constexpr const char* Sans = "Liberation Sans";
constexpr const char* Serif = "Liberation Serif";
constexpr const char* Mono = "Liberation Mono";
// Canvas text is drawn one bit deep. Liberation Sans carries no hints for
// that: at 11 px its "0" is lopsided, with a stray pixel that reads as a
// stroke through "10" or "100". DejaVu Sans is hinted for one-bit
// rendering, so it stands for the face made for small labels.
constexpr const char* SmallLabels = "DejaVu Sans";

// Liberation Sans has the widths of "Arial", which the class library's sans
// faces ("MS Sans Serif" 8 pt above all) match closely at dialog sizes.
constexpr std::array<std::pair<const char*, const char*>, 18> FaceMap = {{
    {"MS Sans Serif", Sans},
    {"Microsoft Sans Serif", Sans},
    {"MS Shell Dlg", Sans},
    {"MS Shell Dlg 2", Sans},
    {"Arial", Sans},
    {"Helvetica", Sans},
    {"Tahoma", Sans},
    {"Verdana", Sans},
    {"Segoe UI", Sans},
    {"Small Fonts", SmallLabels},
    {"System", Sans},
    {"Sans Serif", Sans},
    {"MS Serif", Serif},
    {"Times New Roman", Serif},
    {"Times", Serif},
    {"Courier New", Mono},
    {"Courier", Mono},
    {"Fixedsys", Mono},
}};

}  // namespace

QString ScreenFamily(const String& name)
{
    const QString given = QString::fromStdString(name);
    for (const auto& [face, family] : FaceMap)
        if (given.compare(QLatin1String(face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(family);
    return given;
}

int PointsToPixels(int points) { return (points * PixelsPerInch + 36) / 72; }

int PixelsToPoints(int pixels) { return (pixels * 72 + PixelsPerInch / 2) / PixelsPerInch; }

void UseDefaultApplicationFont()
{
    static bool done = false;
    if (done || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    done = true;
    QFont font(ScreenFamily(DefaultFaceName));
    font.setPixelSize(PointsToPixels(DefaultPointSize));
    QApplication::setFont(font);
    // Widgets made before reach the new font only when the application's
    // change notice is delivered; the first control's widget needs it now.
    for (QWidget* w : QApplication::allWidgets())
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(QFont());
}

}  // namespace vcl_fonts
