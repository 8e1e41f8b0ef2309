/*
 * Builds the common frame of a window with two charts in steps that a derived window calls in
 * order. The constructor makes the window and an empty menu, then PlaceFrame attaches the menu and
 * creates the area that ChartPanel puts its panels into. FinishFrame comes last, because it
 * dereferences the bottom panel, both charts and the four track bars, which start out null. From
 * then on events go to virtual handlers that do nothing unless overridden.
 */
#include "forms/TwoChartViewerLayout.h"

#include "forms/LayoutBuilder.h"
#include "forms/ViewerLayoutParts.h"

using namespace layout_builder;
using namespace viewer_layout;

TTwoChartViewerLayout::TTwoChartViewerLayout(TComponent* owner, const char* name, const String& caption, int width,
                                             int height)
    : TForm(owner)
{
    SetName(name);
    SetCaption(caption);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetClientWidth(width);
    SetClientHeight(height);
    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
}

void TTwoChartViewerLayout::PlaceFrame(int bottomHeight, int chartsHeight)
{
    MainMenu1->SetForm(this);
    // The menu bar lies over the top strip of the client area.
    MenuStrip = PlainPanel(this, this, "MenuStrip", alTop, 24);
    Panel1 = PlainPanel(this, this, "Panel1", alBottom, bottomHeight);
    // The two chart panels in it are placed by the window.
    PanelCharts = PlainPanel(this, this, "PanelCharts", alClient, chartsHeight);
}

TPanel* TTwoChartViewerLayout::ChartPanel(const ChartPanelPlace& place, TTrackBar*& horizontal, TTrackBar*& vertical,
                                          TChart*& chart)
{
    // Needs PanelCharts, so PlaceFrame must have run. The left edge is fixed at 0; only the top
    // and the size come from the caller.
    auto* panel = Place<TPanel>(this, PanelCharts, place.panel, 0, place.top, place.width, place.height);
    panel->SetBevelOuter(bvNone);
    horizontal = ChartBar(this, panel, place.horizontal, true);
    vertical = ChartBar(this, panel, place.vertical, false);
    // The chart fills what the two 24 pixel bars leave: a 600 x 300 panel gives it 576 x 276.
    chart = NewChart(this, panel, place.chart, place.title, place.foot, place.bottom, place.left);
    return panel;
}

void TTwoChartViewerLayout::FinishFrame()
{
    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");
    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    PrintDialog1 = Named<TPrintDialog>(this, "PrintDialog1");

    Panel1->OnClick = [this](TObject* s) { Panel1Click(s); };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
    TrackBar3->OnChange = [this](TObject* s) { TrackBar3Change(s); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };
    using L = TTwoChartViewerLayout;
    // The braces follow the field order of ChartHandlers. The last four share one type, so
    // swapping two of them would still compile.
    BindChart<L>(this, Chart1,
                 {&L::Chart1MouseMove, &L::Chart1AfterDraw, &L::Chart1Zoom, &L::Chart1UndoZoom, &L::Chart1Scroll});
    BindChart<L>(this, Chart2,
                 {&L::Chart2MouseMove, &L::Chart2AfterDraw, &L::Chart2Zoom, &L::Chart2UndoZoom, &L::Chart2Scroll});
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
}
