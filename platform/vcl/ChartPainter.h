#pragma once
// The drawing operations a chart uses, so that one drawing serves the back
// image (pixel-exact, through the canvas), metafiles and SVG pictures.
#include <memory>
#include <string>

#include "vcl/Chart.h"
#include "vcl/Graphics.h"

class ChartPainter {
public:
    virtual ~ChartPainter() = default;
    virtual void FillRect(const TRect& r, TColor color) = 0;
    // A one-pixel outline inside r.
    virtual void FrameRect(const TRect& r, TColor color) = 0;
    // Joined segments; the last point is left unpainted.
    virtual void Polyline(const TPoint* points, int count, TColor color, int width, TPenStyle style) = 0;
    // Filled shapes with an outline (clNone: no outline or no fill).
    virtual void Rectangle(const TRect& r, TColor pen, TColor brush) = 0;
    virtual void Ellipse(const TRect& r, TColor pen, TColor brush) = 0;
    // Text with its top-left corner at (x, y), transparent background. An
    // angle of 90 turns it to read upwards; (x, y) is then its bottom-left.
    virtual void Text(int x, int y, const String& text, const TFont& font, int angle) = 0;
    virtual TSize TextExtent(const String& text, const TFont& font) = 0;
    // Drawing of series is clipped to the plot rectangle between these.
    virtual void BeginClip(const TRect& r) = 0;
    virtual void EndClip() = 0;
    // The raster under the current clip for pixel-exact drawings (origin at
    // the clip's top-left), or null for vector pictures.
    virtual QImage* Raster() { return nullptr; }
    virtual TPoint RasterOrigin() const { return TPoint{}; }
};

// Draws on a 32-bit image through the canvas.
class CanvasChartPainter : public ChartPainter {
public:
    explicit CanvasChartPainter(QImage* image);
    ~CanvasChartPainter() override;
    void FillRect(const TRect& r, TColor color) override;
    void FrameRect(const TRect& r, TColor color) override;
    void Polyline(const TPoint* points, int count, TColor color, int width, TPenStyle style) override;
    void Rectangle(const TRect& r, TColor pen, TColor brush) override;
    void Ellipse(const TRect& r, TColor pen, TColor brush) override;
    void Text(int x, int y, const String& text, const TFont& font, int angle) override;
    TSize TextExtent(const String& text, const TFont& font) override;
    void BeginClip(const TRect& r) override;
    void EndClip() override;
    QImage* Raster() override;
    TPoint RasterOrigin() const override { return origin_; }

private:
    TCanvas* Current();
    QImage* image_;
    TCanvas canvas_;
    std::unique_ptr<QImage> clipImage_;
    std::unique_ptr<TCanvas> clipCanvas_;
    TPoint origin_;
};

// Measures text as the canvas draws it (vector pictures lay out the same).
TSize MeasureChartText(const String& text, const TFont& font);

// Metafile and SVG pictures of a chart.
std::unique_ptr<ChartPainter> MakeMetafilePainter(int width, int height);
std::string FinishMetafile(ChartPainter& painter);
std::unique_ptr<ChartPainter> MakeSvgPainter(int width, int height);
std::string FinishSvg(ChartPainter& painter);

// Exact column spans of a thin solid polyline: the pixels the canvas would
// paint for points[0..count-1] (x never decreasing), written straight into
// the raster. Exposed for the fast-line drawing.
class ColumnSpans {
public:
    ColumnSpans(int width, int height);
    // Adds the pixels of the segment a -> b without b (a.x <= b.x).
    void Segment(TPoint a, TPoint b);
    // Adds a vertical run in column x covering [y0, y1] (any order).
    void Run(int x, int y0, int y1);
    void Paint(QImage& image, TColor color);
    void Clear();

private:
    int w_, h_;
    std::unique_ptr<int[]> top_, bottom_;
    int firstCol_, lastCol_;
};
