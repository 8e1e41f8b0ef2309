#pragma once
// Moving about in a viewer's chart, as the spectrum and the time-series
// viewers share it: the data extent of the active series, the 15 % zoom
// buttons, "Zoom out", the track bars that act as scroll bars, the keys of
// the chart, the XOR cross-hair with its readout, the "X-axis" toggles and
// printing.
#include "vcl/Chart.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace chart_nav {

struct Extent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Smallest and largest X and Y of the chart's active series with points.
Extent DataExtent(TChart* chart);

// Sets [lo, hi]; the maximum is raised first when it lies below lo, so that
// the minimum never passes it.
void SetWindow(TChartAxis* axis, double lo, double hi);

// The 15 % buttons: the edges of the series' visible stretch (horizontal:
// X of its first and last visible point; vertical: the values at the bottom
// and top of the plotting area) times the two factors. Nothing happens for a
// missing series or one without a visible point.
void ZoomEdges(TChart* chart, bool horizontal, TChartSeries* series, double lowFactor, double highFactor);

// "Zoom out": both axes to the data; the chart takes the focus.
void ZoomToData(TChart* chart);

// The window a bar position (0 .. 100) gives. Horizontal: p R .. p R + S,
// measured from 0 and kept within R = MaxX - MinX; vertical: from MinY + p R
// up by S, kept inside the data.
void MoveByBar(TChart* chart, bool horizontal, double span, int position);

// The bars follow the axes: each is disabled while its axis scales itself,
// else placed at where the window starts in the data (unchanged for data of
// no width). The spans remember the window's width and height, guard is set
// meanwhile so that the bars' change handlers do nothing.
void SyncBars(TChart* chart, TTrackBar* horizontal, TTrackBar* vertical, bool& guard, double& spanX, double& spanY);

// The chart's keys: with Shift, Left or Up zooms in (110 %), Right or Down
// out (90 %) and returns true; without, Space undoes the zoom, the arrows
// scroll by 1 % and Page Up/Down by 10 % of the reference series' axes,
// Home and End by nothing; a scroll gives the chart the focus.
bool KeyDown(TChart* chart, TChartSeries* reference, WORD key, TShiftState shift);

// Draws the cross-hair over the plotting area with the XOR pen: the colour
// of colourOf xor mask. Drawn twice at one place it is gone.
void DrawCrosshair(TChart* chart, TColor colourOf, std::int32_t mask, TPoint p);

// The mouse readout: erases the last cross-hair, and inside the plotting
// area draws a new one and writes the series' values under the mouse, each
// formatted by its own axis.
void FollowMouse(TChart* chart, TColor colourOf, std::int32_t mask, TPoint& last, TChartSeries* series,
                 TLabel* xLabel, TLabel* yLabel, int x, int y);

// "Mark ..." and "Logarithmic ...": toggle the item; the chart takes the focus.
void ToggleMarks(TMenuItem* item, TChart* chart);
void ToggleLogarithmic(TMenuItem* item, TChart* chart);

// The print dialog, then one landscape job per copy without margins.
void PrintCopies(TPrintDialog* dialog, HWND owner, TChart* chart);

}  // namespace chart_nav
