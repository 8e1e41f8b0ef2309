/*
 * Draws an impedance reading as a vector on a canvas. DrawVectorPicture turns the reading into a
 * pixel tip, paints the frame and axes, then either a placeholder text or the labels, arc,
 * projections and vector, and returns the phase text for the form's caption. TVect keeps the last
 * reading, so a repaint, an option click or a new pen setting redraws from it through Render,
 * which reads the check boxes anew.
 */
#include "impedance/Vscope.h"

#include <cmath>

#include "vcl/Math.h"
#include "vcl/SysUtils.h"

TVect* Vect = nullptr;

namespace {

constexpr int kMargin = 15;
constexpr TColor kWhite = TColor(0xFFFFFF);
constexpr TColor kGrey = TColor(0x808080);

String Fixed(extended value, int decimals)
{
    return FloatToStrF(value, ffFixed, 18, decimals < 0 ? 0 : decimals);
}

}  // namespace

String DrawVectorPicture(TCanvas& c, int w, int h, const VectorReading& in, const VectorOptions& options)
{
    const extended fullScale = options.AutoScale ? in.Z : in.FullScale;
    const int cx = w / 2;
    const int cy = h / 2;
    // Tested before the division and the pixel conversions, so that a zero or NaN full scale never
    // reaches them; the tip then stays at the centre.
    const bool usable = in.Valid && std::isfinite(fullScale) && fullScale > 0.0L && std::isfinite(in.R) &&
                        std::isfinite(in.X) && std::isfinite(in.Z) && std::isfinite(in.Phase);
    // Pixels per unit, from the width for both axes. On a 230 by 230 panel with Z = 50, R = 30, X
    // = 40 and auto scale, k is 100 / 50 = 2 and the tip is (115 + 60, 115 - 80) = (175, 35);
    // canvas y grows downwards.
    const extended k = usable ? static_cast<extended>(w / 2 - kMargin) / fullScale : 0.0L;
    const int xt = usable ? TruncSat<int>(k * in.R) + cx : cx;
    const int yt = usable ? cy - TruncSat<int>(k * in.X) : cy;

    c.Pen()->SetWidth(options.PenWidth);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(TColor(0));
    c.FillRect(TRect{0, 0, w, h});

    c.Brush()->SetStyle(bsClear);
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetColor(kWhite);
    c.Ellipse(kMargin, kMargin, w - kMargin, h - kMargin);

    c.Pen()->SetColor(kGrey);
    c.MoveTo(cx, 0);
    c.LineTo(cx, h);
    c.MoveTo(0, cy);
    c.LineTo(w, cy);

    if (!usable || xt > w || yt > h || xt < kMargin || yt < kMargin) {
        c.Brush()->SetStyle(bsSolid);
        c.Brush()->SetColor(TColor(0));
        c.Font()->SetColor(kWhite);
        c.Font()->SetHeight(20);
        const String text = "- Not available -";
        const TSize extent = c.TextExtent(text);
        c.TextOut(cx - extent.cx / 2, cy - extent.cy / 2 - 1, text);
        return "--.--";
    }

    String phi = "--.--";
    if (options.Values) {
        c.Brush()->SetStyle(bsSolid);
        c.Brush()->SetColor(TColor(0));
        c.Font()->SetColor(kWhite);
        c.Font()->SetHeight(12);

        const String zText = Fixed(in.Z, in.Decimals) + in.UnitText;
        TSize e = c.TextExtent(zText);
        // A label that would cross the right margin goes left of the tip: with w = 230, xt = 175
        // and a 50 pixel text, 225 exceeds 215, so it starts at 120.
        if (xt + e.cx > w - kMargin)
            c.TextOut(xt - e.cx - 5, yt + 2, zText);
        else
            c.TextOut(xt, yt + 2, zText);

        if (in.R != 0.0L) {
            const String rText = Fixed(in.R, in.Decimals) + in.UnitText;
            e = c.TextExtent(rText);
            // The R label goes on the side of the real axis away from the vector, so that the two
            // don't overlap.
            if (xt >= cx && yt <= cy)
                c.TextOut(cx + 3, cy + 1, rText);
            else if (xt < cx && yt < cy)
                c.TextOut(cx - e.cx - 3, cy + 1, rText);
            else if (xt < cx && yt >= cy)
                c.TextOut(cx - e.cx - 3, cy - e.cy, rText);
            else
                c.TextOut(cx + 3, cy - e.cy, rText);
        }

        if (in.X != 0.0L) {
            const String xText = "j" + Fixed(in.X, in.Decimals) + in.UnitText;
            e = c.TextExtent(xText);  // unturned
            // Tenths of a degree: the text now runs upwards from its anchor. The extent was
            // measured flat, so e.cx is the height it takes; below the axis the anchor moves down
            // by that much.
            c.Font()->SetOrientation(900);
            if (yt <= cy && xt >= cx)
                c.TextOut(cx - 3 - e.cy, cy - 3, xText);
            else if (yt < cy && xt <= cx)
                c.TextOut(cx + 2, cy - 3, xText);
            else if (yt >= cy && xt < cx)
                c.TextOut(cx + 2, cy + 3 + e.cx, xText);
            else
                c.TextOut(cx - 3 - e.cy, cy + 3 + e.cx, xText);
        }
        // The canvas font outlives this call; left turned, it would turn the next drawing's labels
        // too.
        c.Font()->SetOrientation(0);

        phi = Fixed(in.Phase, 2) + " deg";

        // The angle arc, from the positive real axis to the vector.
        const int a = 9 * kMargin;
        // The tip's pixel row picks the direction. A small phase can leave the tip on the axis
        // row, and then the sign of the phase decides; a phase of exactly 0 has no arc.
        bool draw = true;
        if (yt < cy)
            c.SetArcDirection(adCounterClockwise);
        else if (yt > cy)
            c.SetArcDirection(adClockwise);
        else if (in.Phase < 0.0L)
            c.SetArcDirection(adClockwise);
        else if (in.Phase > 0.0L)
            c.SetArcDirection(adCounterClockwise);
        else
            draw = false;
        if (draw) {
            c.Pen()->SetColor(options.ZrlcColor);
            c.Brush()->SetStyle(bsClear);
            c.Arc(a, a, w - a, h - a, w, cy, xt, yt);
        }
    }

    if (options.XY) {
        c.Pen()->SetColor(kWhite);
        c.Pen()->SetStyle(psSolid);
        c.MoveTo(cx, cy);
        c.LineTo(xt, cy);
        c.MoveTo(cx, cy);
        c.LineTo(cx, yt);
        c.Pen()->SetColor(kGrey);
        c.Pen()->SetStyle(psDot);
        c.MoveTo(cx, yt);
        c.LineTo(xt, yt);
        c.MoveTo(xt, cy);
        c.LineTo(xt, yt);
    }

    // Drawn last to lie on top of the projections, with the solid style set again after their
    // dotted lines.
    c.Pen()->SetColor(options.ZrlcColor);
    c.Pen()->SetStyle(psSolid);
    c.MoveTo(cx, cy);
    c.LineTo(xt, yt);
    return phi;
}

TVect::TVect(TComponent* owner) : TVectLayout(owner)
{
    BackgroundColor = clBlack;
}

void TVect::Draw(extended z, extended r, extended x, extended phase, extended fullScale, extended unitFactor,
                 const String& unitText, int decimals, bool valid)
{
    FReading = VectorReading{z, r, x, phase, fullScale, unitFactor, unitText, decimals, valid};
    FHasReading = true;
    Render();
}

void TVect::SetPenWidth(int width)
{
    FPenWidth = width;
    // Before the first reading the setting is only stored; the next Render picks it up.
    if (FHasReading)
        Render();
}

void TVect::SetZrlcColor(TColor color)
{
    FZrlcColor = color;
    if (FHasReading)
        Render();
}

void TVect::Render()
{
    VectorOptions options;
    options.Values = Values->Checked();
    options.XY = XY->Checked();
    options.AutoScale = AutoScale->Checked();
    options.ZrlcColor = FZrlcColor;
    options.PenWidth = FPenWidth;
    const String phi = DrawVectorPicture(*PB->Canvas(), PB->Width(), PB->Height(), FReading, options);
    PHI->SetCaption(phi);
}

void TVect::FormShow(TObject* /*Sender*/)
{
}

void TVect::PBPaint(TObject* /*Sender*/)
{
    // Needs no reading: the default one is not Valid, so the frame and the placeholder text
    // appear.
    Render();
}

void TVect::ValuesClick(TObject* /*Sender*/)
{
    if (FHasReading)
        Render();
}
