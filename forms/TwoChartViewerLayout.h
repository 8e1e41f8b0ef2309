#pragma once
// What the two-chart viewers share (the captured spectrum over its phase,
// the time series over its spectrum): a window that stays on top, centred
// on the desktop; the strip under the menu bar, the bottom panel and the
// area the two chart panels share; two charts, each in a borderless panel
// with a horizontal and a vertical track bar; the file dialogs; and the
// handlers of the charts, the track bars, the bottom panel and the window.
#include <initializer_list>
#include <utility>

#include "vcl/Chart.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

class TTwoChartViewerLayout : public TForm {
public:
    TMainMenu* MainMenu1 = nullptr;
    TPanel* MenuStrip = nullptr;
    TPanel* Panel1 = nullptr;       // bottom panel
    TPanel* PanelCharts = nullptr;  // the area the two chart panels share
    TChart* Chart1 = nullptr;
    TChart* Chart2 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TTrackBar* TrackBar3 = nullptr;
    TTrackBar* TrackBar4 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;

protected:
    // The window and its main menu, still empty.
    TTwoChartViewerLayout(TComponent* owner, const char* name, const String& caption, int width, int height);

    // Once the menus are filled: the strip under the menu bar, the bottom
    // panel and the chart area.
    void PlaceFrame(int bottomHeight, int chartsHeight);

    // A chart in a borderless panel of the chart area, with its two bars.
    struct ChartPanelPlace {
        const char* panel;
        const char* horizontal;
        const char* vertical;
        const char* chart;
        int top, width, height;
        const char* title;
        const char* foot;
        const char* bottom;
        const char* left;
    };
    TPanel* ChartPanel(const ChartPanelPlace& place, TTrackBar*& horizontal, TTrackBar*& vertical, TChart*& chart);

    // The file dialogs, then the shared handlers bound.
    void FinishFrame();

    virtual void Panel1Click(TObject*) {}
    virtual void TrackBar1Change(TObject*) {}
    virtual void TrackBar2Change(TObject*) {}
    virtual void TrackBar3Change(TObject*) {}
    virtual void TrackBar4Change(TObject*) {}
    virtual void Chart1MouseMove(TObject*, TShiftState, int, int) {}
    virtual void Chart2MouseMove(TObject*, TShiftState, int, int) {}
    virtual void Chart1AfterDraw(TObject*) {}
    virtual void Chart2AfterDraw(TObject*) {}
    virtual void Chart1Zoom(TObject*) {}
    virtual void Chart1UndoZoom(TObject*) {}
    virtual void Chart1Scroll(TObject*) {}
    virtual void Chart2Zoom(TObject*) {}
    virtual void Chart2UndoZoom(TObject*) {}
    virtual void Chart2Scroll(TObject*) {}
    virtual void FormKeyDown(TObject*, WORD&, TShiftState) {}
    virtual void FormShow(TObject*) {}
    virtual void FormResize(TObject*) {}
};

// Binds menu items and buttons to a layout's handlers.
template <class Layout, class Control>
void BindClicks(Layout* layout, std::initializer_list<std::pair<Control*, void (Layout::*)(TObject*)>> pairs)
{
    for (const auto& pair : pairs) {
        auto handler = pair.second;  // a named copy: lambdas may not capture structured bindings everywhere
        pair.first->OnClick = [layout, handler](TObject* s) { (layout->*handler)(s); };
    }
}
