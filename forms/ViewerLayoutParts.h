#pragma once
// Pieces the chart viewers' layouts share: a black chart with the viewers'
// axis fonts, a fast-line series, the track bars along a chart, and a row of
// the five zoom buttons with their X and Y readouts.
#include "vcl/Chart.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

namespace viewer_layout {

TFastLineSeries* NewSeries(TComponent* owner, TChart* chart, const char* name, const String& title, TColor colour,
                           bool active);
// Fills its parent, black, two-dimensional, animated zoom, with a legend.
TChart* NewChart(TComponent* owner, TWinControl* parent, const char* name, const String& title, const String& foot,
                 const String& bottom, const String& left);
// 0 .. 100 without ticks, along the bottom (horizontal) or the right side.
TTrackBar* ChartBar(TComponent* owner, TWinControl* parent, const char* name, bool horizontal);

// "Zoom out", "-15% x", "+15% x", "-15% y", "+15% y", then the X caption
// and value labels and the Y caption and value labels.
struct ZoomRowNames {
    const char* buttons[5];
    const char* xCaptionName;
    const char* xCaption;
    const char* xValueName;
    const char* yCaptionName;
    const char* yCaption;
    const char* yValueName;
};
struct ZoomRowControls {
    TButton** buttons[5];
    TLabel** xCaption;
    TLabel** xValue;
    TLabel** yCaption;
    TLabel** yValue;
};
void ZoomRow(TComponent* owner, TGroupBox* group, const ZoomRowNames& names, const ZoomRowControls& controls);

// A chart's mouse move, after-draw, zoom, undo-zoom and scroll events to
// the layout's handlers.
template <class Layout>
struct ChartHandlers {
    void (Layout::*mouseMove)(TObject*, TShiftState, int, int);
    void (Layout::*afterDraw)(TObject*);
    void (Layout::*zoom)(TObject*);
    void (Layout::*undoZoom)(TObject*);
    void (Layout::*scroll)(TObject*);
};

template <class Layout>
void BindChart(Layout* layout, TChart* chart, const ChartHandlers<Layout>& h)
{
    chart->OnMouseMove = [layout, h](TObject* s, TShiftState sh, int x, int y) {
        (layout->*h.mouseMove)(s, sh, x, y);
    };
    chart->OnAfterDraw = [layout, h](TObject* s) { (layout->*h.afterDraw)(s); };
    chart->OnZoom = [layout, h](TObject* s) { (layout->*h.zoom)(s); };
    chart->OnUndoZoom = [layout, h](TObject* s) { (layout->*h.undoZoom)(s); };
    chart->OnScroll = [layout, h](TObject* s) { (layout->*h.scroll)(s); };
}

}  // namespace viewer_layout
