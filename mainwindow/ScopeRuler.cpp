// The scale rulers beside the scope picture (channel A right of it, channel
// B left of it, and in XY mode B's horizontal ruler below it) and each
// channel's volts per scope pixel, which the ruler readout uses.
#include "mainwindow/Scope.h"

#include "engine/Global_var.h"
#include "mainwindow/WinScope.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <vector>

namespace {

// Volts per scope pixel for full scale m, volts per unit v, units per pixel
// u, view height h, zoom z and vertical position p. The position cancels
// out; the result is -v (2m + 3) / (z h), negative because y grows
// downwards.
extended VoltsPerPixel(extended m, extended v, extended u, int h, int z, int p)
{
    const extended height = h == 0 ? 1 : h;
    const extended zoom = z == 0 ? 1 : z;
    if (u == 0)
        return -v * (2 * m + 3) / (zoom * height);
    const extended top = -(m + 2 - m / u) - height + p * u;
    const extended bottom = (m + 1 - m / u) + height + p * u;
    return (v * top / zoom - v * bottom / zoom) / height;
}

}  // namespace

void TForm1::UpdateScopeRulerA(int zoom, int position)
{
    if (!Setting)
        return;
    ScopeVoltsPerPixelA = VoltsPerPixel(MaxSampleValue, VoltsPerUnit, UnitsPerPixelY, ScopeHeight, zoom, position);
    const bool percent = Setting->YaxisScope->ItemIndex() == 1;
    if (Setting->CheckBox10->Checked() && WScope)
        DrawScopeRuler(WScope->PaintBox1, percent, RulerActiveA, ChannelColourA, RulerTextColourA, 0, position, zoom);
    else
        PaintBox3Paint(PaintBox3);
}

void TForm1::UpdateScopeRulerB(int zoom, int position)
{
    if (!Setting)
        return;
    ScopeVoltsPerPixelB = VoltsPerPixel(MaxSampleValue, VoltsPerUnit, UnitsPerPixelY, ScopeHeight, zoom, position);
    const bool percent = Setting->YaxisScope->ItemIndex() == 1;
    const bool xy = ChannelMode == 5;
    if (Setting->CheckBox10->Checked() && WScope)
        DrawScopeRuler(xy ? WScope->PaintBox3 : WScope->PaintBox2, percent, RulerActiveB, ChannelColourB,
                       RulerTextColourB, xy ? 2 : 1, position, zoom);
    else if (xy)
        PaintBox5Paint(PaintBox5);
    else
        PaintBox4Paint(PaintBox4);
}

namespace {

bool PercentAxis()
{
    return Setting && Setting->YaxisScope->ItemIndex() == 1;
}

}  // namespace

void TForm1::PaintBox3Paint(TObject* /*Sender*/)
{
    DrawScopeRuler(PaintBox3, PercentAxis(), RulerActiveA, ChannelColourA, RulerTextColourA, 0, TrackBar5->Position(),
                   ZOOML->Position());
}

void TForm1::PaintBox4Paint(TObject* /*Sender*/)
{
    DrawScopeRuler(PaintBox4, PercentAxis(), RulerActiveB, ChannelColourB, RulerTextColourB, 1, TrackBar7->Position(),
                   ZOOMR->Position());
}

void TForm1::PaintBox5Paint(TObject* /*Sender*/)
{
    DrawScopeRuler(PaintBox5, PercentAxis(), RulerActiveB, ChannelColourB, RulerTextColourB, 2, TrackBar7->Position(),
                   ZOOMR->Position());
}

std::vector<String> TForm1::ScopeRulerLabels(bool percent, extended unitsPerPixel, extended maxSampleValue,
                                              extended voltsPerUnit, int divisionSize, int count, int position,
                                              bool horizontal)
{
    // Percent labels get another decimal (up to 3) whenever one would read
    // like the label before it.
    int decimals = 1;
    String previous;
    // Pixels count from the centre towards the labels "below" it: down on a
    // vertical ruler, where values fall, right on a horizontal one, where
    // the XY trace plots larger values.
    const extended sign = horizontal ? 1 : -1;
    auto value = [&](int x) {
        if (percent) {
            String text = FloatToStrF(sign * unitsPerPixel * x * 100 / maxSampleValue, ffFixed, 15, decimals);
            while (text == previous && decimals < 3) {
                ++decimals;
                text = FloatToStrF(sign * unitsPerPixel * x * 100 / maxSampleValue, ffFixed, 15, decimals);
            }
            previous = text;
            return text;
        }
        return FloatToStrF(sign * unitsPerPixel * x * voltsPerUnit, ffFixed, 15, 3);
    };
    const int shift = position >> 1;  // floor: the trace moves by half the position
    std::vector<String> texts;
    for (int k = 0; k <= count; ++k) {
        const int w = k * divisionSize;
        // The centre line reads a plain "0" when the trace is not moved
        // (its value still counts as the label before the next one).
        String below = value(w - shift);
        texts.push_back(k == 0 && position == 0 ? String("0") : std::move(below));
        if (k > 0)
            texts.push_back(value(-w - shift));
    }
    return texts;
}

void TForm1::DrawScopeRuler(TPaintBox* box, bool percent, bool coloursSet, TColor background, TColor fontColour,
                            int kind, int position, int zoom)
{
    if (!box)
        return;
    ScopeUnitText = percent ? "%fs" : "V";
    ApplyScopeUncertaintyUnit();
    if (!coloursSet) {
        fontColour = TColor(0xC0C0C0);
        background = TColor(0x808080);
    }
    constexpr TColor RulerPen = TColor(0x808080);
    TCanvas* canvas = box->Canvas();
    const bool horizontal = kind == 2 || kind == 3;
    // Along: the axis the divisions run on; across: the ruler's thickness.
    const int along = horizontal ? box->Width() : box->Height();
    const int across = horizontal ? box->Height() : box->Width();
    canvas->Brush()->SetColor(background);
    canvas->FillRect(Rect(0, 0, box->Width(), box->Height()));
    canvas->Font()->SetStyle(TFontStyles());
    canvas->Font()->SetColor(fontColour);
    canvas->Pen()->SetColor(RulerPen);
    canvas->Pen()->SetStyle(psSolid);

    const extended m = MaxSampleValue;
    const int picture = horizontal ? ScopeWidth : ScopeHeight;
    const int divisions = horizontal ? DivisionsX : DivisionsY;
    const extended h = picture == 0 ? 1 : picture;
    const extended z = zoom == 0 ? 1 : zoom;
    const extended scale = horizontal || percent ? m / z / h : 2 * m / z / h;
    const int d = DivisionsX > 1 && divisions > 0 ? picture / divisions : 0;
    const int s = d / 5;
    const int r = d % 5 != 0 ? 1 : 0;
    const int minor[4] = {s, 2 * s + r, 3 * s + r, 4 * s + 2 * r};
    const int c = (along - 1) >> 1;

    // A line in ruler coordinates: a along the divisions, b across them.
    auto line = [&](int a1, int b1, int a2, int b2) {
        if (horizontal) {
            canvas->MoveTo(a1, b1);
            canvas->LineTo(a2, b2);
        } else {
            canvas->MoveTo(b1, a1);
            canvas->LineTo(b2, a2);
        }
    };
    // Ticks start at the edge next to the picture: left for kind 0, right
    // for kind 1, top for kind 2, bottom for kind 3.
    const bool fromFar = kind == 1 || kind == 3;
    auto tick = [&](int a, int length) {
        if (fromFar)
            line(a, across - length, a, across);
        else
            line(a, 0, a, length);
    };
    const int count = (divisions >> 1) + 2;
    for (int j = 0; j <= count; ++j) {
        for (int sign : {1, -1}) {
            if (j == 0 && sign < 0)
                break;
            const int y = c + sign * j * d;
            tick(y, j == 0 ? 6 : 3);
            for (int off : minor)
                tick(y + off, 3);
        }
    }

    // The zero arrow points at the trace's zero level.
    canvas->Pen()->SetColor(clBlack);
    const int z0 = picture / 2 + position / 2;
    if (fromFar) {
        const int tip = across / 2 - 3;
        line(z0, 0, z0, tip);
        line(z0 - 3, tip - 3, z0, tip);
        line(z0 + 3, tip - 3, z0, tip);
    } else {
        const int tip = across / 2 + 3;
        line(z0, across, z0, tip);
        line(z0 - 3, tip + 3, z0, tip);
        line(z0 + 3, tip + 3, z0, tip);
    }
    canvas->Pen()->SetColor(RulerPen);

    const std::vector<String> texts = ScopeRulerLabels(percent, scale, m, VoltsPerUnit, d, count, position, horizontal);
    canvas->Brush()->SetStyle(bsClear);
    // A label centred on its division; the divisions at the ruler's ends
    // keep their whole label inside it rather than half of it.
    auto label = [&](int at, const String& text) {
        if (at < 0 || at >= along)
            return;
        const int tw = canvas->TextWidth(text);
        const int th = canvas->TextHeight(text);
        const int extent = horizontal ? tw : th;
        const int start = std::clamp(at - extent / 2, 0, std::max(along - extent, 0));
        if (horizontal)
            canvas->TextOut(start, kind == 2 ? 4 : across - th - 4, text);
        else
            canvas->TextOut(kind == 0 ? 4 : across - tw - 4, start, text);
    };
    std::size_t next = 0;
    for (int k = 0; k <= count; ++k) {
        label(c + k * d, texts[next++]);
        if (k > 0)
            label(c - k * d, texts[next++]);
    }
    canvas->Brush()->SetStyle(bsSolid);
}
