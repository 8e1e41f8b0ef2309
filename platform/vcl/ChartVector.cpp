// Vector pictures of a chart: a placeable Windows metafile and SVG text,
// both drawn by the chart's own drawing through a painter.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vcl/ChartPainter.h"

namespace {

// Splits a polyline into pieces that stay within a box around the picture,
// so far points (the fast line saturates them at +-1e9) keep their slope.
std::vector<std::vector<TPoint>> ClipPolyline(const TPoint* pts, int n, int w, int h)
{
    // The box reaches one picture size beyond each edge: with w = 100 it runs from x = -100 to
    // 200, so ends cut by the clipping lie outside the visible part. Fewer than two points make no
    // segment and give an empty result.
    std::vector<std::vector<TPoint>> out;
    const double xmin = -w, ymin = -h, xmax = 2.0 * w, ymax = 2.0 * h;
    std::vector<TPoint> piece;
    for (int i = 1; i < n; ++i) {
        double ax = pts[i - 1].x, ay = pts[i - 1].y, bx = pts[i].x, by = pts[i].y;
        // Tested on the raw start point before clipping; afterwards a start moved onto the border
        // could no longer be told from one that was inside.
        const bool startInside = ax >= xmin && ax <= xmax && ay >= ymin && ay <= ymax;
        if (!ClipSegment(ax, ay, bx, by, xmin, ymin, xmax, ymax)) {
            if (piece.size() >= 2)
                out.push_back(std::move(piece));
            piece.clear();
            continue;
        }
        const TPoint a{int(std::lround(ax)), int(std::lround(ay))}, b{int(std::lround(bx)), int(std::lround(by))};
        // A start outside the box means the line left it and came back, so the running piece ends
        // and a new one begins at the entry point. Without the break a false line would join exit
        // and entry. Otherwise the piece already ends in this start point, and just b is added.
        if (!startInside || piece.empty()) {
            if (piece.size() >= 2)
                out.push_back(std::move(piece));
            piece.clear();
            piece.push_back(a);
        }
        piece.push_back(b);
    }
    if (piece.size() >= 2)
        out.push_back(std::move(piece));
    return out;
}

// Red sits in the low byte and blue in the third. The metafile records store the value in that
// order, and Hex of the SVG painter takes it apart the same way.
std::uint32_t Rgb(TColor c) { return std::uint32_t(ColorToRGB(c)) & 0xFFFFFFu; }

// UTF-8 to the 8-bit text of the metafile (characters past U+00FF read '?').
std::string Latin1(const String& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = c;
        int len = 1;
        // The lead byte tells the length of the sequence. A stray continuation byte (0x80 to 0xBF)
        // matches none of the cases and passes through as a character of its own.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        if (len > 1) {
            // The mask keeps the payload bits of the lead byte. For C3 A9 it is 0x1F, which leaves
            // 3; then (3 << 6) | 0x29 gives 0xE9, a single output byte.
            cp = c & (0x3F >> (len - 1));
            // The size test keeps a sequence that is cut off at the end of the text from reading
            // past it; the character is then built from the bytes that are there.
            for (int k = 1; k < len && i + std::size_t(k) < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
        }
        out += cp <= 0xFF ? char(cp) : '?';
        i += std::size_t(len);
    }
    return out;
}

// --- metafile ------------------------------------------------------------------

constexpr std::uint16_t META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103, META_SETTEXTALIGN = 0x012E,
                        META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
                        META_SAVEDC = 0x001E, META_RESTOREDC = 0x0127, META_INTERSECTCLIPRECT = 0x0416,
                        META_SELECTOBJECT = 0x012D, META_DELETEOBJECT = 0x01F0, META_CREATEPENINDIRECT = 0x02FA,
                        META_CREATEBRUSHINDIRECT = 0x02FC, META_CREATEFONTINDIRECT = 0x02FB,
                        META_RECTANGLE = 0x041B, META_ELLIPSE = 0x0418, META_POLYLINE = 0x0325,
                        META_TEXTOUT = 0x0521;

// Collects the records as 16-bit words in records_ while the chart draws, and Finish puts the
// headers in front, since sizes and object count are known just then. Pens, brushes and fonts go
// through Select, which writes a new object only when the wanted one differs from the current one.
// The slot numbers in slots_ must follow the numbering a player of the file does by itself.
class MetafilePainter : public ChartPainter {
public:
    MetafilePainter(int w, int h) : w_(w), h_(h)
    {
        Record(META_SETMAPMODE, {8});  // anisotropic: the window below maps to the frame
        Record(META_SETWINDOWORG, {0, 0});
        // Metafile records hold the parameters of a call in reverse order, hence height before
        // width here and bottom, right, top, left in the rectangle records.
        Record(META_SETWINDOWEXT, {W(h), W(w)});
        Record(META_SETBKMODE, {1});  // transparent text
        Record(META_SETTEXTALIGN, {0});
    }

    // With a clear pen the metafile rectangle comes out one unit smaller at the right and bottom,
    // so both edges are moved out by one to fill the same area as r.
    void FillRect(const TRect& r, TColor color) override { Rectangle(TRect{r.Left, r.Top, r.Right + 1, r.Bottom + 1}, clNone, color); }
    void FrameRect(const TRect& r, TColor color) override { Rectangle(r, color, clNone); }

    void Polyline(const TPoint* points, int count, TColor color, int width, TPenStyle style) override
    {
        if (count < 2)
            return;
        SelectPen(color, width, style);
        for (const auto& piece : ClipPolyline(points, count, w_, h_)) {
            // Long pieces are split so that the point count fits a signed 16-bit word.
            // Neighbouring records share one point to leave no gap: 20000 points become 0 to 16000
            // and 16000 to 19999. The loop test prevents a last record of a single point.
            for (std::size_t start = 0; start + 1 < piece.size(); start += 16000) {
                const std::size_t n = std::min<std::size_t>(16001, piece.size() - start);
                std::vector<std::uint16_t> p{W(int(n))};
                for (std::size_t k = 0; k < n; ++k) {
                    p.push_back(W(piece[start + k].x));
                    p.push_back(W(piece[start + k].y));
                }
                Record(META_POLYLINE, p);
            }
        }
    }

    void Rectangle(const TRect& r, TColor pen, TColor brush) override
    {
        // A missing pen or brush is still selected, as a clear one; otherwise the record would be
        // drawn with whatever the previous call left selected.
        SelectPen(pen, 1, pen == clNone ? psClear : psSolid);
        SelectBrush(brush);
        Record(META_RECTANGLE, {W(r.Bottom), W(r.Right), W(r.Top), W(r.Left)});
    }

    void Ellipse(const TRect& r, TColor pen, TColor brush) override
    {
        SelectPen(pen, 1, pen == clNone ? psClear : psSolid);
        SelectBrush(brush);
        Record(META_ELLIPSE, {W(r.Bottom), W(r.Right), W(r.Top), W(r.Left)});
    }

    void Text(int x, int y, const String& text, const TFont& font, int angle) override
    {
        const std::string s = Latin1(text);
        if (s.empty())
            return;
        // The angle is given in tenths of a degree, counterclockwise. Upright text at 90 is the
        // one turned case; other angles are drawn level.
        SelectFont(font, angle == 90 ? 900 : 0);
        const std::uint32_t c = Rgb(font.Color());
        // The colour is part of the drawing context and not of the font, so it is tracked apart
        // from the objects and written just on a change.
        if (c != textColor_) {
            Record(META_SETTEXTCOLOR, {std::uint16_t(c & 0xFFFF), std::uint16_t(c >> 16)});
            textColor_ = c;
        }
        std::vector<std::uint16_t> p{W(int(s.size()))};
        // Two characters share a word, the first in the low byte, and an odd length is padded with
        // zero. "abc" gives the count 3 and the words 0x6261 and 0x0063; the count leaves out the
        // padding.
        for (std::size_t i = 0; i < s.size(); i += 2) {
            const std::uint16_t lo = static_cast<unsigned char>(s[i]);
            const std::uint16_t hi = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
            p.push_back(std::uint16_t(lo | (hi << 8)));
        }
        p.push_back(W(y));
        p.push_back(W(x));
        Record(META_TEXTOUT, p);
    }

    TSize TextExtent(const String& text, const TFont& font) override { return MeasureChartText(text, font); }

    void BeginClip(const TRect& r) override
    {
        // The objects selected now come back at EndClip, so they are pinned: Select may replace
        // them inside the clip but must not delete them. There is one set of pins, so a clip has
        // to end before the next one begins.
        Record(META_SAVEDC, {});
        for (int k = 0; k < 3; ++k)
            pinned_[k] = cur_[k];
        pinnedText_ = textColor_;
        Record(META_INTERSECTCLIPRECT, {W(r.Bottom), W(r.Right), W(r.Top), W(r.Left)});
    }

    void EndClip() override
    {
        // 0xFFFF is -1 and restores the most recently saved context, which also takes back the
        // clip rectangle and the text colour.
        Record(META_RESTOREDC, {0xFFFF});
        // The restored context selects the objects of BeginClip again; the
        // ones made inside are free now.
        for (int k = 0; k < 3; ++k) {
            // Runs after the restore, when the inner objects are no longer selected. A pinned slot
            // stays in use during the clip and cannot be given out again, so equal slot numbers
            // mean the same object.
            if (cur_[k].slot >= 0 && cur_[k].slot != pinned_[k].slot)
                Delete(cur_[k].slot);
            cur_[k] = pinned_[k];
            pinned_[k] = Obj{};
        }
        textColor_ = pinnedText_;
    }

    // Call it once, after the last drawing call and outside a clip: it adds the closing records to
    // records_ itself, so a second call would append them again.
    std::string Finish()
    {
        for (int k = 0; k < 3; ++k)
            if (cur_[k].slot >= 0)
                Delete(cur_[k].slot);
        records_.push_back(3);
        records_.push_back(0);
        records_.push_back(0);  // end record
        maxRecord_ = std::max<std::uint32_t>(maxRecord_, 3);
        std::vector<std::uint16_t> out;
        // Placeable header: key, handle, frame in units, units per inch,
        // reserved, checksum (XOR of the ten words before it).
        const std::uint16_t head[10] = {0xCDD7, 0x9AC6, 0, 0, 0, W(w_), W(h_), 96, 0, 0};
        std::uint16_t sum = 0;
        for (std::uint16_t v : head) {
            out.push_back(v);
            sum ^= v;
        }
        out.push_back(sum);
        // Counted in words: the nine of the standard header plus the records. The placeable header
        // in front is not part of it.
        const std::uint32_t size = std::uint32_t(9 + records_.size());
        // Slots are reused and slots_ does not shrink, so its size is the largest number of
        // objects alive at one time, which is what the player needs for its object table.
        const std::uint16_t meta[9] = {1, 9, 0x0300, std::uint16_t(size & 0xFFFF), std::uint16_t(size >> 16),
                                       std::uint16_t(std::max<std::size_t>(slots_.size(), 1)),
                                       std::uint16_t(maxRecord_ & 0xFFFF), std::uint16_t(maxRecord_ >> 16), 0};
        out.insert(out.end(), meta, meta + 9);
        out.insert(out.end(), records_.begin(), records_.end());
        std::string bytes;
        bytes.reserve(out.size() * 2);
        // Each word is written low byte first, whatever the byte order of the machine.
        for (std::uint16_t v : out) {
            bytes += char(v & 0xFF);
            bytes += char(v >> 8);
        }
        return bytes;
    }

private:
    // A selected object: its slot, or -1 when none has been selected, and the parameter words it
    // was created from, which Select compares to recognise it.
    struct Obj {
        int slot = -1;
        std::vector<std::uint16_t> desc;
    };
    enum { kPen, kBrush, kFont };

    // Coordinates beyond 16 bits stop at the limit instead of wrapping to the other side: 40000
    // becomes 32767. Negative values keep their two's complement form, so -1 is 0xFFFF.
    static std::uint16_t W(int v) { return std::uint16_t(std::int16_t(std::clamp(v, -32768, 32767))); }

    void Record(std::uint16_t fn, const std::vector<std::uint16_t>& params)
    {
        // The size counts words and includes itself (two words) and the function number, so a
        // rectangle with four parameters has size 7.
        const std::uint32_t size = std::uint32_t(3 + params.size());
        records_.push_back(std::uint16_t(size & 0xFFFF));
        records_.push_back(std::uint16_t(size >> 16));
        records_.push_back(fn);
        records_.insert(records_.end(), params.begin(), params.end());
        maxRecord_ = std::max(maxRecord_, size);
    }

    int NewSlot()
    {
        // Takes the lowest free slot because a player does the same when it meets a create record;
        // the file itself stores no number there. Any other choice would make later select and
        // delete records hit the wrong objects.
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]) {
                slots_[i] = true;
                return int(i);
            }
        slots_.push_back(true);
        return int(slots_.size() - 1);
    }

    void Delete(int slot)
    {
        Record(META_DELETEOBJECT, {std::uint16_t(slot)});
        slots_[std::size_t(slot)] = false;
    }

    void Select(int kind, std::uint16_t createFn, const std::vector<std::uint16_t>& desc)
    {
        // Equal parameters mean the same look, so a run of lines in one style shares a single pen.
        if (cur_[kind].slot >= 0 && cur_[kind].desc == desc)
            return;
        Record(createFn, desc);
        const int slot = NewSlot();
        // The new object is selected before the old one is deleted, as an object in use must not
        // be freed. With a pen in slot 0 and a brush in 1, the next pen gets slot 2, then 0 is
        // freed and serves the next new object.
        Record(META_SELECTOBJECT, {std::uint16_t(slot)});
        const int old = cur_[kind].slot;
        cur_[kind] = Obj{slot, desc};
        // Outside a clip the pinned slot is -1 and the old object always goes. Inside, the pinned
        // one stays for EndClip to return to.
        if (old >= 0 && old != pinned_[kind].slot)
            Delete(old);
    }

    void SelectPen(TColor color, int width, TPenStyle style)
    {
        std::uint16_t s = 0;
        switch (style) {
        case psSolid: s = 0; break;
        case psDash: s = 1; break;
        case psDot: s = 2; break;
        case psDashDot: s = 3; break;
        case psDashDotDot: s = 4; break;
        case psClear: s = 5; break;
        }
        if (color == clNone)
            s = 5;
        // Clear pens all carry colour 0, so that they compare equal in Select and do not create
        // needless objects.
        const std::uint32_t c = color == clNone ? 0 : Rgb(color);
        Select(kPen, META_CREATEPENINDIRECT,
               {s, W(std::max(width, 1)), 0, std::uint16_t(c & 0xFFFF), std::uint16_t(c >> 16)});
    }

    void SelectBrush(TColor color)
    {
        const std::uint32_t c = color == clNone ? 0 : Rgb(color);
        // Style 1 is the hollow brush and 0 the solid one; the last word is the hatch, which
        // neither of them uses.
        Select(kBrush, META_CREATEBRUSHINDIRECT,
               {std::uint16_t(color == clNone ? 1 : 0), std::uint16_t(c & 0xFFFF), std::uint16_t(c >> 16), 0});
    }

    void SelectFont(const TFont& font, int escapement)
    {
        // Height, width, escapement, orientation and weight. Width 0 lets the player choose the
        // width that suits the height.
        std::vector<std::uint16_t> d{W(font.Height()), 0, W(escapement), W(escapement),
                                     std::uint16_t(font.Style().Contains(fsBold) ? 700 : 400)};
        const std::uint16_t italic = font.Style().Contains(fsItalic) ? 1 : 0;
        const std::uint16_t underline = font.Style().Contains(fsUnderline) ? 1 : 0;
        const std::uint16_t strike = font.Style().Contains(fsStrikeOut) ? 1 : 0;
        d.push_back(std::uint16_t(italic | (underline << 8)));
        d.push_back(std::uint16_t(strike | (0 << 8)));  // ANSI character set
        d.push_back(0);                                  // precisions
        d.push_back(0);                                  // quality, pitch and family
        // The face name has room for 32 bytes including its closing zero, hence the cut at 31. A
        // second zero fills the last word when needed: "Tahoma" takes 7 bytes, padded to 8, so
        // four words.
        std::string face = Latin1(font.Name()).substr(0, 31);
        face += '\0';
        if (face.size() % 2)
            face += '\0';
        for (std::size_t i = 0; i < face.size(); i += 2)
            d.push_back(std::uint16_t(static_cast<unsigned char>(face[i]) |
                                      (static_cast<unsigned char>(face[i + 1]) << 8)));
        Select(kFont, META_CREATEFONTINDIRECT, d);
    }

    int w_, h_;
    // The records alone, without the two headers that Finish writes.
    std::vector<std::uint16_t> records_;
    std::uint32_t maxRecord_ = 0;
    std::vector<bool> slots_;
    Obj cur_[3];
    Obj pinned_[3];
    // No 24-bit colour has this value, so the first text always writes its colour record.
    std::uint32_t textColor_ = 0xFFFFFFFFu;
    std::uint32_t pinnedText_ = 0xFFFFFFFFu;
};

// --- SVG -------------------------------------------------------------------------

class SvgPainter : public ChartPainter {
public:
    // Writes the opening tag at once; the drawing calls append elements to out_ in painting order,
    // and Finish supplies the closing tag.
    SvgPainter(int w, int h) : w_(w), h_(h)
    {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
               std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) +
               " " + std::to_string(h) + "\" shape-rendering=\"crispEdges\">\n";
    }

    void FillRect(const TRect& r, TColor color) override
    {
        if (r.Right <= r.Left || r.Bottom <= r.Top)
            return;
        out_ += "<rect x=\"" + std::to_string(r.Left) + "\" y=\"" + std::to_string(r.Top) + "\" width=\"" +
                std::to_string(r.Width()) + "\" height=\"" + std::to_string(r.Height()) + "\" fill=\"" + Hex(color) +
                "\"/>\n";
    }

    void FrameRect(const TRect& r, TColor color) override { Rectangle(r, color, clNone); }

    void Polyline(const TPoint* points, int count, TColor color, int width, TPenStyle style) override
    {
        if (style == psClear)
            return;
        // Fewer than two points yield no piece, so the count needs no test of its own here.
        for (const auto& piece : ClipPolyline(points, count, w_, h_)) {
            out_ += "<polyline fill=\"none\" stroke=\"" + Hex(color) + "\" stroke-width=\"" +
                    std::to_string(std::max(width, 1)) + "\"";
            if (style == psDot)
                out_ += " stroke-dasharray=\"1,2\"";
            else if (style == psDash)
                out_ += " stroke-dasharray=\"18,6\"";
            else if (style == psDashDot || style == psDashDotDot)
                out_ += " stroke-dasharray=\"9,6,3,6\"";
            out_ += " points=\"";
            for (const TPoint& p : piece)
                out_ += std::to_string(p.x) + ".5," + std::to_string(p.y) + ".5 ";
            out_ += "\"/>\n";
        }
    }

    void Rectangle(const TRect& r, TColor pen, TColor brush) override
    {
        if (brush != clNone)
            FillRect(r, brush);
        // The half unit centres the one-unit stroke on a pixel. For Left 10 and Right 20 the
        // outline runs from 10.5 to 19.5 and covers pixels 10 to 19, so Right and Bottom stay
        // exclusive as in the fill.
        if (pen != clNone && r.Right > r.Left && r.Bottom > r.Top)
            out_ += "<rect x=\"" + std::to_string(r.Left) + ".5\" y=\"" + std::to_string(r.Top) + ".5\" width=\"" +
                    std::to_string(r.Width() - 1) + "\" height=\"" + std::to_string(r.Height() - 1) +
                    "\" fill=\"none\" stroke=\"" + Hex(pen) + "\"/>\n";
    }

    void Ellipse(const TRect& r, TColor pen, TColor brush) override
    {
        char buf[200];
        // The halves are kept as fractions: Left 10 and Right 21 give a centre of 15.5 and a
        // radius of 5.5.
        std::snprintf(buf, sizeof buf, "<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\"", (r.Left + r.Right) / 2.0,
                      (r.Top + r.Bottom) / 2.0, r.Width() / 2.0, r.Height() / 2.0);
        out_ += buf;
        out_ += " fill=\"" + (brush == clNone ? std::string("none") : Hex(brush)) + "\" stroke=\"" +
                (pen == clNone ? std::string("none") : Hex(pen)) + "\"/>\n";
    }

    void Text(int x, int y, const String& text, const TFont& font, int angle) override
    {
        if (text.empty())
            return;
        // SVG places text by its baseline while y is the top of the text, so the baseline is taken
        // at four fifths of the measured height: 15 high puts it 12 below y.
        const TSize e = MeasureChartText(text, font);
        // A negative height is the character size itself; a positive one is the whole cell, of
        // which three quarters are taken, so -12 and 16 both give 12px.
        const int px = font.Height() < 0 ? -font.Height() : std::max(1, font.Height() * 3 / 4);
        out_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y + e.cy * 4 / 5) +
                "\" font-family=\"" + Escape(font.Name()) + "\" font-size=\"" + std::to_string(px) + "px\"";
        if (font.Style().Contains(fsBold))
            out_ += " font-weight=\"bold\"";
        if (font.Style().Contains(fsItalic))
            out_ += " font-style=\"italic\"";
        // Turns about the caller's point and not the baseline, so the text reads upwards with its
        // top edge at x.
        if (angle == 90)
            out_ += " transform=\"rotate(-90 " + std::to_string(x) + " " + std::to_string(y) + ") translate(" +
                    std::to_string(0) + " " + std::to_string(0) + ")\"";
        out_ += " fill=\"" + Hex(font.Color()) + "\">" + Escape(text) + "</text>\n";
    }

    TSize TextExtent(const String& text, const TFont& font) override { return MeasureChartText(text, font); }

    void BeginClip(const TRect& r) override
    {
        // The counter gives each clip path its own id, as ids must be unique within the document.
        // The group opened here is closed by EndClip, so the two calls must pair up or the tags do
        // not match.
        const std::string id = "clip" + std::to_string(++clips_);
        out_ += "<clipPath id=\"" + id + "\"><rect x=\"" + std::to_string(r.Left) + "\" y=\"" + std::to_string(r.Top) +
                "\" width=\"" + std::to_string(r.Width()) + "\" height=\"" + std::to_string(r.Height()) +
                "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
    }

    void EndClip() override { out_ += "</g>\n"; }

    // Leaves out_ as it is, so calling it again gives the same text.
    std::string Finish() { return out_ + "</svg>\n"; }

private:
    static std::string Hex(TColor c)
    {
        const std::uint32_t v = Rgb(c);
        char buf[8];
        // Red is the low byte, so 0x0000FF becomes #ff0000. Eight bytes hold the sign, six digits
        // and the closing zero.
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned(v & 0xFF), unsigned((v >> 8) & 0xFF),
                      unsigned((v >> 16) & 0xFF));
        return buf;
    }
    static std::string Escape(const String& s)
    {
        std::string out;
        // Used for attribute values as well as text, which is why the double quote is replaced
        // too. Other bytes pass unchanged, so UTF-8 text stays as the XML header declares it.
        for (char c : s) {
            switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
            }
        }
        return out;
    }
    int w_, h_;
    int clips_ = 0;
    std::string out_;
};

}  // namespace

std::unique_ptr<ChartPainter> MakeMetafilePainter(int width, int height)
{
    return std::make_unique<MetafilePainter>(width, height);
}

// The cast is not checked: the painter must come from MakeMetafilePainter.
std::string FinishMetafile(ChartPainter& painter) { return static_cast<MetafilePainter&>(painter).Finish(); }

std::unique_ptr<ChartPainter> MakeSvgPainter(int width, int height) { return std::make_unique<SvgPainter>(width, height); }

// Likewise just for a painter from MakeSvgPainter.
std::string FinishSvg(ChartPainter& painter) { return static_cast<SvgPainter&>(painter).Finish(); }
