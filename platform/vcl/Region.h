#pragma once
// Drawing objects addressed by handle: polygon regions and brushes, filled
// on a device context (a canvas). The filled spectrum pictures black out the
// area under a trace through these.
#include "vcl/Graphics.h"
#include "win/WinTypes.h"

#include <vector>

// Base of every object behind a drawing-object handle. Stock objects are
// shared and survive DeleteObject.
struct TDrawObject {
    virtual ~TDrawObject() = default;
    bool stock = false;
};

struct TRegionObject : TDrawObject {
    std::vector<TPoint> points;
    int fillMode = 1;
};

struct TBrushObject : TDrawObject {
    TColor color = clBlack;
    bool hollow = false;
};

using HGDIOBJ = TDrawObject*;
using HRGN = TRegionObject*;
using HBRUSH = TBrushObject*;

// Polygon fill modes: even-odd, and non-zero winding.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;

// A region bounded by the closed polygon through count points. Null when
// count < 2 or the fill mode is unknown.
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HBRUSH CreateSolidBrush(TColor color);
// A shared stock object; null for an unknown index.
HGDIOBJ GetStockObject(int index);
// Fills the region with the brush; FALSE when a handle is null.
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// Frees an object made by a Create function; stock objects stay.
BOOL DeleteObject(HGDIOBJ object);
