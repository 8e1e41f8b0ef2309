// Pictures of a chart: metafile files, clipboard copies and printing.
#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "vcl/Chart.h"
#include "vcl/ChartPainter.h"
#include "vcl/FileRules.h"
#include "win/Clipboard.h"
#include "win/Dialogs.h"

namespace {

// The hook sits in a function-local static, built on first use, so it can be set even while other
// static objects are still being initialized.
std::function<String()>& PrintFileHook()
{
    static std::function<String()> hook;
    return hook;
}

// Writes bytes through the file rule's temporary file and rename.
void WriteAtomically(const String& name, const std::string& bytes)
{
    String reason;
    if (!file_rules::WriteFileAtomically(name, bytes, reason))
        throw EFCreateError("Cannot create file \"" + name + "\". " + reason);
}

// The chart drawn through a painter at another size leaves the on-screen
// layout to the next drawing.
struct LayoutGuard {
    TChart* chart;
    // Runs on exceptions as well, so a drawing that fails halfway still marks the chart as
    // changed.
    ~LayoutGuard() { chart->Changed(); }
};

}  // namespace

void SetChartPrintFileHook(std::function<String()> hook) { PrintFileHook() = std::move(hook); }

// Renders at the widget's size, raised to at least 1 by 1 so that a collapsed widget still gives a
// picture.
std::string TChart::MetafileBytes()
{
    const int w = std::max(1, Widget()->width()), h = std::max(1, Widget()->height());
    LayoutGuard guard{this};
    auto painter = MakeMetafilePainter(w, h);
    DrawTo(*painter, w, h);
    return FinishMetafile(*painter);
}

String TChart::SvgText()
{
    const int w = std::max(1, Widget()->width()), h = std::max(1, Widget()->height());
    LayoutGuard guard{this};
    auto painter = MakeSvgPainter(w, h);
    DrawTo(*painter, w, h);
    return FinishSvg(*painter);
}

void TChart::SaveToMetafile(const String& fileName) { WriteAtomically(fileName, MetafileBytes()); }

void TChart::CopyToClipboardMetafile(bool)
{
    // Draw() comes first because the PNG is encoded from FImage, while the SVG and metafile
    // versions are drawn separately.
    Draw();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    FImage->save(&buffer, "PNG");
    SetClipboardFormats({{"image/png", png.toStdString()},
                         {"image/svg+xml", SvgText()},
                         {"image/x-wmf", MetafileBytes()}});
}

void TChart::CopyToClipboardBitmap()
{
    Draw();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    FImage->save(&buffer, "PNG");
    SetClipboardFormats({{"image/png", png.toStdString()}});
}

void TChart::Print() { PrintJob(false); }
void TChart::PrintPortrait() { PrintJob(false); }
void TChart::PrintLandscape() { PrintJob(true); }

void TChart::PrintJob(bool landscape)
{
    QPrinter printer(QPrinter::HighResolution);
    // An unset hook or an empty answer leads to the chosen print target; a name sends the job to a
    // PDF file.
    const String file = PrintFileHook() ? PrintFileHook()() : String();
    if (!file.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
    } else {
        ApplyPrintTarget(printer, ChosenPrintTarget());
    }
    // Set after the target has been applied, so the orientation asked for by the calling method
    // wins.
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error("Printing failed: no printer is available.");
    // The margins are percentages of the page.
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    // With margins of 15 on all sides, a 4000 by 6000 page gives a target at (600, 900) of 2800 by
    // 4200, and the image below becomes 1600 by 2400.
    const TRect m = FPrintMargins;
    const QRect target(page.left() + page.width() * m.Left / 100, page.top() + page.height() * m.Top / 100,
                       page.width() * (100 - m.Left - m.Right) / 100, page.height() * (100 - m.Top - m.Bottom) / 100);
    // Margins that add up to 100 or more leave no area; the job then ends without a chart on its
    // page.
    if (target.width() > 0 && target.height() > 0) {
        // Drawn at screen resolution in the page's proportions, then scaled.
        const int w = 1600, h = std::max(1, int(1600.0 * target.height() / target.width()));
        QImage image(w, h, QImage::Format_RGB32);
        {
            // The inner scope ends the painter before the image is copied to the page; the guard,
            // declared first, is destroyed last.
            LayoutGuard guard{this};
            CanvasChartPainter painter(&image);
            DrawTo(painter, w, h);
        }
        p.drawImage(target, image);
    }
    p.end();
}
