#pragma once
// Drawing with the class library's canvas model over a 32-bit QImage.
//
// Pixel rules are those of the classic device context, because the drawings
// above count pixels exactly: a line never paints its end point, rectangles
// exclude their right and bottom edges, width-1 pens are single-pixel lines
// with no antialiasing, and text is drawn opaque on the brush colour unless
// the brush is clear.
#include "vcl/Color.h"
#include "vcl/Fonts.h"
#include "vcl/SysTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle of pixels [Left, Right) x [Top, Bottom).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int x, int y) { return TPoint{x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height)
{
    return TRect{left, top, left + width, top + height};
}

// The Qt colour of a TColor; system colours are resolved first.
QColor ToQColor(TColor color);
// The 0xAARRGGBB pixel value (alpha 0xFF) a 32-bit image stores for a colour.
std::uint32_t ToPixel(TColor color);
TColor FromPixel(std::uint32_t pixel);

// Clips the segment (x0, y0)-(x1, y1) to a box (Liang-Barsky); false when
// nothing of it is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin, double xmax,
                 double ymax);

// Returned by TCanvas::Pixels outside the surface.
constexpr TColor clInvalidPixel = TColor(0xFFFFFFFFu);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
// How a pen's colour combines with the pixels under it.
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor };
enum TBrushStyle { bsSolid, bsClear };
// The way TCanvas::Arc runs from its start radial to its end radial, as seen
// on the screen.
enum TArcDirection { adCounterClockwise, adClockwise };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
enum TPixelFormat { pfDevice, pf24bit, pf32bit };

// A set of font styles: TFontStyles() << fsBold << fsItalic.
class TFontStyles {
public:
    TFontStyles() = default;
    TFontStyles& operator<<(TFontStyle s)
    {
        bits_ |= 1u << s;
        return *this;
    }
    TFontStyles& operator>>(TFontStyle s)
    {
        bits_ &= ~(1u << s);
        return *this;
    }
    bool Contains(TFontStyle s) const { return (bits_ >> s) & 1u; }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    unsigned bits_ = 0;
};

// Copy modes of CopyRect/Draw (raster operation codes).
constexpr int cmSrcCopy = 0x00CC0020;
constexpr int cmSrcPaint = 0x00EE0086;  // source OR destination
constexpr int cmSrcAnd = 0x008800C6;    // source AND destination
constexpr int cmSrcInvert = 0x00660046; // source XOR destination
constexpr int cmBlackness = 0x00000042;
constexpr int cmWhiteness = 0x00FF0062;
constexpr int SRCCOPY = cmSrcCopy;

class TPen {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    // 0 and 1 both mean the thin single-pixel pen, which alone draws the
    // dash styles; wider pens always draw solid lines.
    int Width() const { return width_; }
    void SetWidth(int w) { width_ = w < 0 ? 1 : w; }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle s) { style_ = s; }
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode m) { mode_ = m; }
    void Assign(const TPen& other) { *this = other; }

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c)
    {
        color_ = c;
        if (style_ == bsClear)
            style_ = bsSolid;  // giving a clear brush a colour makes it solid again
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s) { style_ = s; }
    void Assign(const TBrush& other) { *this = other; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Screen resolution the point sizes refer to.
constexpr int PixelsPerInch = vcl_fonts::PixelsPerInch;

class TFont {
public:
    String Name() const { return name_; }
    void SetName(const String& name);
    // Size in points; Height in pixels, negative for the character height
    // (without internal leading), positive for the whole cell height.
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles s);
    void Assign(const TFont& other);
    // Angle of the text's base line in tenths of a degree, counter-clockwise
    // (900: the text reads upwards); TextOut turns the text and its cell
    // about the given point. Extents are measured unturned.
    int Orientation() const { return orientation_; }
    void SetOrientation(int tenths) { orientation_ = tenths; }

    // Changes whenever something that affects glyph shapes changes, so that
    // canvases rebuild their cached Qt font only then.
    unsigned Revision() const { return revision_; }
    QFont ToQFont() const;

private:
    String name_ = vcl_fonts::DefaultFaceName;
    int height_ = -vcl_fonts::PointsToPixels(vcl_fonts::DefaultPointSize);
    TColor color_ = clWindowText;
    TFontStyles style_;
    int orientation_ = 0;
    unsigned revision_ = 1;
};

// What was drawn on a picture since it was last known: per band of
// BandWidth columns, the rows [top, bottom) anything was drawn over. A
// canvas given one marks every drawing's bounds in it (a drawing whose
// bounds it does not work out marks the whole picture), so a picture kept
// beside it can be made whole again by copying back only those bands.
// Beside the bands it keeps what changed since the picture was last shown,
// so that a box showing it repaints only that.
class TDrawnArea {
public:
    static constexpr int BandWidth = 16;

    // Nothing drawn on a width x height picture: what was marked has been
    // put back from a kept picture. Those pixels changed again, so they
    // stay in what is not yet shown (all of it when everything was marked
    // or the size is another).
    void Clear(int width, int height);
    // Everything drawn over (the picture may have changed in any way).
    void MarkAll() { all_ = true; }
    // The pixels [left, right) x [top, bottom), clipped to the picture.
    void Mark(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    // The boxes of the segments joining the points, each widened by `reach`
    // pixels around its ends. A dense trace has most segments inside one
    // band: those gather in registers until the band changes.
    void MarkSegments(const TPoint* points, int count, int reach);
    bool All() const { return all_; }
    bool Empty() const { return !all_ && !any_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bands() const { return int(top_.size()); }
    // Rows [Top, Bottom) of a band; Top >= Bottom when nothing was drawn there.
    int Top(int band) const { return top_[std::size_t(band)]; }
    int Bottom(int band) const { return bottom_[std::size_t(band)]; }
    // The smallest rectangle holding everything drawn (the whole picture
    // when All); empty when nothing was.
    TRect Bounds() const;
    // The smallest rectangle holding every pixel that may have changed
    // since the last call (what is marked now and what was put back since),
    // the whole picture when that is not known; from here on nothing counts
    // as unshown. The bands stay as they are.
    TRect TakeUnshown();

private:
    int width_ = 0;
    int height_ = 0;
    bool all_ = true;
    bool any_ = false;
    std::vector<int> top_;
    std::vector<int> bottom_;
    // Put back since the last TakeUnshown; empty when Left >= Right.
    TRect unshown_;
    bool unshownAll_ = true;
};

class TCanvas;
// A device context is the canvas that draws on it.
using HDC = TCanvas*;

class TCanvas {
public:
    explicit TCanvas(QImage* target = nullptr);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The image drawn on. Images that are not 32-bit are converted to
    // Format_RGB32 in place.
    void SetTarget(QImage* target);
    QImage* Target() const { return target_; }

    // Drawing through another device context: everything drawn on this
    // canvas goes to dc's surface and announces itself through dc's OnChange.
    // Null returns the canvas to its own target.
    HDC Handle() { return redirect_ ? redirect_ : this; }
    void SetHandle(HDC dc) { redirect_ = dc == this ? nullptr : dc; }

    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }
    TFont* Font() { return &font_; }
    int CopyMode() const { return copyMode_; }
    void SetCopyMode(int mode) { copyMode_ = mode; }

    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }

    // Called after every drawing operation (a paint box schedules a repaint).
    std::function<void()> OnChange;

    // Where the bounds of what this canvas draws are marked from now on
    // (null: nowhere). A canvas drawing through another's handle marks in
    // that one's.
    void SetDrawnArea(TDrawnArea* area) { drawnArea_ = area; }
    TDrawnArea* DrawnArea() const { return drawnArea_; }

    void MoveTo(int x, int y);
    // Line from PenPos to (x, y), without its end point; PenPos becomes (x, y).
    void LineTo(int x, int y);
    // Joined segments through the points; only the last point is left unpainted.
    void Polyline(const TPoint* points, int count);
    // Closed outline in the pen, filled with the brush (even-odd rule).
    void Polygon(const TPoint* points, int count);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Part of the outline of the ellipse in the box (x1, y1, x2, y2), from the
    // radial through (x3, y3) to the radial through (x4, y4), in the arc
    // direction; equal radials draw the whole ellipse. Not filled.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    TArcDirection ArcDirection() const { return arcDirection_; }
    void SetArcDirection(TArcDirection direction) { arcDirection_ = direction; }

    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);

    void TextOut(int x, int y, const String& text);
    // Text clipped to r; the background of r is filled unless the brush is clear.
    void TextRect(const TRect& r, int x, int y, const String& text);
    int TextWidth(const String& text);
    int TextHeight(const String& text);
    TSize TextExtent(const String& text);

    // Copies src's source rectangle onto dest, stretching (nearest pixel)
    // when the sizes differ, mirroring when a rectangle is given reversed.
    void CopyRect(const TRect& dest, TCanvas* src, const TRect& source);
    void Draw(int x, int y, const class TBitmap* bitmap);
    void StretchDraw(const TRect& dest, const TBitmap* bitmap);

    // Fills an even-odd (fill mode 1) or winding (2) polygon with a colour,
    // without outline. Region filling goes through this.
    void FillPolygon(const TPoint* points, int count, int fillMode, TColor color);

private:
    QImage* Surface() const;
    TDrawnArea* Sink() const { return redirect_ ? redirect_->Sink() : drawnArea_; }
    // The bounds of the drawing in progress; Changed marks the whole picture
    // for a drawing that marked none.
    void Note(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    void NoteRect(const TRect& r)
    {
        Note(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
             std::max(r.Top, r.Bottom));
    }
    void NoteSegments(const TPoint* points, int count, int reach);
    // How far a pen's pixels reach beyond the thin line through their points.
    int PenReach() const { return pen_.Width() <= 1 ? 0 : pen_.Width() / 2 + 2; }
    // The box (x1, y1, x2, y2) of an outline with the pen's reach around it.
    void NoteAround(int x1, int y1, int x2, int y2)
    {
        const int reach = PenReach() + 1;
        Note(std::int64_t(x1) - reach, std::int64_t(y1) - reach, std::int64_t(x2) + reach, std::int64_t(y2) + reach);
    }
    void Changed();
    void Notify();
    void DrawSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    void DrawThinSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    void DrawWideSegments(const TPoint* points, int count);
    void FillSpan(QImage& img, int y, int x0, int x1, std::uint32_t pixel);
    void FillRectNoNotify(const TRect& r, TColor color);
    void FillPolygonNoNotify(const TPoint* points, int count, int fillMode, TColor color);
    const QFont& CurrentFont();
    void DrawText(const TRect* clip, int x, int y, const String& text);
    void DrawTurnedText(QImage& img, int x, int y, const QString& s, const QFont& font, int width, int height,
                        int ascent, bool opaque);
    void Blit(const TRect& dest, const QImage& src, const TRect& source);

    QImage* target_ = nullptr;
    TCanvas* redirect_ = nullptr;
    TDrawnArea* drawnArea_ = nullptr;
    bool noted_ = false;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    int copyMode_ = cmSrcCopy;
    TArcDirection arcDirection_ = adCounterClockwise;
    TPoint penPos_;
    // Position inside the pen's dash pattern; carries over from segment to
    // segment so that a styled polyline keeps its rhythm, reset by MoveTo.
    unsigned stylePhase_ = 0;
    QFont qfont_;
    unsigned qfontRevision_ = 0;
};

class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An off-screen picture: a 32-bit RGB QImage with a canvas.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // Resizing keeps the overlapping part of the picture and fills the new
    // part with the canvas's brush colour; the same size changes nothing.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    bool Empty() const { return image_.isNull(); }

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat f) { pixelFormat_ = f; }

    TCanvas* Canvas() { return canvas_.get(); }
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }

    void Assign(const TBitmap* other);
    // Bitmap files (.bmp); 24 or 32 bits per pixel by PixelFormat.
    void SaveToFile(const String& path) const;
    void LoadFromFile(const String& path);
    // Puts the picture on the clipboard as an image; false without one.
    bool CopyToClipboard() const;

    // A paint box that shows this bitmap's pixels in place of a copy of its
    // own (TPaintBox::Show) leaves here what makes it take its copy. That
    // runs before the pixels go (the bitmap goes, is resized, assigned or
    // loaded), when another box shows it, and at StopShowing, so no box is
    // left on pixels that are gone or drawn for another box. Setting it
    // runs the one it replaces.
    void SetShownBy(std::function<void()> takeCopy);
    void StopShowing() { SetShownBy(nullptr); }

    // What has been drawn on the bitmap since the last Clear of the area,
    // marked from the first call on by its canvas and by a box showing it
    // in place; a resize, Assign or LoadFromFile marks it all.
    TDrawnArea* TrackDrawn();
    // The area when tracked, else null.
    TDrawnArea* Drawn() const { return drawn_.get(); }
    // The box goes: nothing is to run.
    void ForgetShownBy() { shownBy_ = nullptr; }

private:
    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
    TPixelFormat pixelFormat_ = pfDevice;
    std::function<void()> shownBy_;
    std::unique_ptr<TDrawnArea> drawn_;
};
