/*
 * Makes polygon regions and brushes and fills one with the other on a device context. The Create
 * functions allocate an object that the caller gives back through DeleteObject, while
 * GetStockObject hands out brushes from one shared static array. FillRgn passes the region's
 * points to the canvas.
 */
#include "vcl/Region.h"

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode)
{
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING))
        return nullptr;
    auto* region = new TRegionObject;
    region->points.assign(points, points + count);
    region->fillMode = fillMode;
    return region;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    const TPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    return CreatePolygonRgn(corners, 4, ALTERNATE);
}

HBRUSH CreateSolidBrush(TColor color)
{
    auto* brush = new TBrushObject;
    brush->color = color;
    return brush;
}

HGDIOBJ GetStockObject(int index)
{
    static TBrushObject brushes[6];
    // Runs once, on the first call; later calls only index the array. NULL_BRUSH is hollow, so
    // FillRgn reports success without drawing.
    static const bool ready = [] {
        const TColor colours[5] = {clWhite, clSilver, clGray, RGB(64, 64, 64), clBlack};
        for (int i = 0; i < 6; ++i) {
            brushes[i].stock = true;
            brushes[i].color = i < 5 ? colours[i] : clBlack;
            brushes[i].hollow = i == NULL_BRUSH;
        }
        return true;
    }();
    (void)ready;
    if (index < 0 || index > NULL_BRUSH)
        return nullptr;
    return &brushes[index];
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    if (!dc || !region || !brush)
        return FALSE;
    if (!brush->hollow)
        dc->FillPolygon(region->points.data(), int(region->points.size()), region->fillMode, brush->color);
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    // Stock brushes live in a static array, so delete must not reach them.
    if (!object->stock)
        delete object;
    return TRUE;
}
