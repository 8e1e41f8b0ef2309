// The class library's font faces and sizes on this platform: its faces are
// drawn with the installed metric-compatible Liberation faces, sizes are
// points at 96 pixels per inch for controls and canvases alike, and every
// control starts with the default face at 8 points.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

#include <memory>

#include "vcl/Fonts.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

namespace {

TEST(Fonts, ClassLibraryFacesMapToMetricCompatibleOnes)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"MS Sans Serif", "Liberation Sans"},  {"ms sans serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},          {"MS Serif", "Liberation Serif"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        // Other names are used as they are.
        {"Monospace", "Monospace"},             {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vcl_fonts::ScreenFamily(c.face).toStdString(), c.family) << c.face;

    // The mapped faces are installed (package fonts-liberation2): the font
    // matched is the one asked for, not a fallback.
    for (const char* family : {"Liberation Sans", "Liberation Serif", "Liberation Mono"})
        EXPECT_EQ(QFontInfo(QFont(family)).family().toStdString(), family);
}

TEST(Fonts, PointsArePixelsAt96PerInch)
{
    struct Case {
        int points, pixels;
    };
    for (const Case c : {Case{7, 9}, Case{8, 11}, Case{9, 12}, Case{10, 13}, Case{12, 16}, Case{24, 32}}) {
        EXPECT_EQ(vcl_fonts::PointsToPixels(c.points), c.pixels) << c.points;
        EXPECT_EQ(vcl_fonts::PixelsToPoints(c.pixels), c.points) << c.points;
    }
    for (int points = 1; points <= 96; ++points)
        EXPECT_EQ(vcl_fonts::PixelsToPoints(vcl_fonts::PointsToPixels(points)), points) << points;
}

TEST(Fonts, ControlsStartWithTheDefaultFaceAndTakeSizesInPoints)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* label = new TLabel(owner.get());
    const QFontInfo start(label->Widget()->font());
    EXPECT_EQ(start.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(start.pixelSize(), 11);
    EXPECT_EQ(label->FontSize(), 8);

    label->SetFontSize(10);
    EXPECT_EQ(label->Widget()->font().pixelSize(), 13);
    EXPECT_EQ(label->FontSize(), 10);
    label->SetFontName("Courier New");
    EXPECT_EQ(QFontInfo(label->Widget()->font()).family().toStdString(), "Liberation Mono");
    EXPECT_EQ(label->FontSize(), 10);
}

TEST(Fonts, CanvasFontsUseTheSameFacesAndSizes)
{
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(font.Size(), 8);
    QFontInfo info(font.ToQFont());
    EXPECT_EQ(info.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(info.pixelSize(), 11);

    // The spectrum's scale strip: "MS Serif" of character height 9.
    font.SetName("MS Serif");
    font.SetHeight(-9);
    info = QFontInfo(font.ToQFont());
    EXPECT_EQ(info.family().toStdString(), "Liberation Serif");
    EXPECT_EQ(info.pixelSize(), 9);
}

}  // namespace
