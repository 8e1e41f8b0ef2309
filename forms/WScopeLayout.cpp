/*
 * Builds the scope window's control tree in one pass, then connects its events to virtual
 * handlers. The constructor goes from the outside in: menu entries, the tool strip, then the scope
 * area, whose bottom strips and side rulers are placed before the black panel that fills what is
 * left. Two helpers build the parts that exist once per channel and hand back their pointers,
 * which the constructor copies into the form's members. Event binding comes last because it
 * dereferences those members.
 */
#include "forms/WScopeLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// Wide enough for the tool strip in a single row: its last group starts at 482 and is 190 wide, so
// it ends at 672 of 680.
constexpr int ClientW = 680;
constexpr int ClientH = 500;

// One channel's group of the tool strip: "D/A", time division and zoom.
struct ChannelGroup {
    TCheckBox* da;
    TLabel* timeLabel;
    TUpDown* time;
    TLabel* zoomLabel;
    TUpDown* zoom;
};

// Fills one channel's panel with the same controls at the same offsets, so both channels look
// alike. Positions are relative to the group, while the form passed as owner holds the components.
// The names are parameters because the two channels' controls are not numbered in parallel.
ChannelGroup MakeChannelGroup(TComponent* owner, TPanel* group, const char* da, const char* timeLabel,
                              const char* time, const char* timeHint, const char* zoomLabel, const char* zoom)
{
    ChannelGroup g{};
    g.da = Check(owner, group, da, "D/A", false, 4, 6, 42);
    g.timeLabel = Label(owner, group, timeLabel, "T/div", 48, 7, 34);
    // The range runs below zero as well as above it, so a handler must cope with zero and negative
    // positions; the start position is 1.
    g.time = UpDown(owner, group, time, -200, 200, 1, 84, 3, 17, 22);
    g.time->SetHint(timeHint);
    g.zoomLabel = Label(owner, group, zoomLabel, "Zoom", 106, 7, 36);
    g.zoom = UpDown(owner, group, zoom, 1, 256, 1, 144, 3, 17, 22);
    g.zoom->SetHint("ZOOM x1..256");
    return g;
}

// A channel's ruler beside the picture: its level bar at the outer edge,
// its scale between the bar and the picture.
struct Ruler {
    TPanel* panel;
    TProgressBar* level;
    TPaintBox* scale;
};

// The one side argument places the panel in its parent and the level bar in the panel, so the left
// and right rulers mirror each other. The bar takes 10 of the 51 pixels and the scale fills the
// rest.
Ruler MakeRuler(TComponent* owner, TWinControl* parent, const char* panel, const char* level, const char* scale,
                TAlign side)
{
    Ruler r{};
    r.panel = PlainPanel(owner, parent, panel, side, 51);
    r.level = Aligned<TProgressBar>(owner, r.panel, level, side, 10);
    r.level->SetOrientation(pbVertical);
    r.level->SetMax(65535);
    r.scale = Aligned<TPaintBox>(owner, r.panel, scale, alClient, 0);
    return r;
}

}  // namespace

TWScopeLayout::TWScopeLayout(TComponent* owner)
    : TDetachedWindowLayout(owner, "WScope", "Oscilloscope", ClientW, ClientH)
{
    // PopupMenu1 is not created here, so the base constructor must have made it before these
    // entries are added.
    OptimalRatio11 = MenuItem(this, PopupMenu1, "OptimalRatio11", "Optimal Ratio (1:1)");
    Close1 = MenuItem(this, PopupMenu1, "Close1", "Close");
    On1 = MenuItem(this, PopupMenu1, "On1", "On");
    akeScopescreenshot1 = MenuItem(this, PopupMenu1, "akeScopescreenshot1", "Take Scope screen shot");
    Help1 = MenuItem(this, PopupMenu1, "Help1", "Help");

    // Tool strip.
    Panel3 = Aligned<TPanel>(this, this, "Panel3", alTop, 32);
    Button1 = Button(this, Panel3, "Button1", "Settings", 4, 4, 60, 24);
    Button2 = Button(this, Panel3, "Button2", "Capture Scope", 68, 4, 92, 24);
    // Must run before FlowToolStrip below, which lists Label1 and Input; neither is declared in
    // this class.
    MakeInputSelector(Panel3, 164, 5, 120, 120);
    Panel4 = Place<TPanel>(this, Panel3, "Panel4", 288, 2, 190, 28);
    Panel4->SetColor(clGreen);
    const ChannelGroup a = MakeChannelGroup(this, Panel4, "CheckBox2", "Label4", "UpDown3", "Time division Left",
                                            "Label8", "UpDown2");
    // The numbers do not follow the channels: Panel4 holds CheckBox2, UpDown3 and UpDown2, while
    // Panel5 holds CheckBox1, UpDown4 and UpDown1. Handlers are bound by member name, so mixing up
    // these assignments would send a click to the other channel's handler.
    CheckBox2 = a.da;
    Label4 = a.timeLabel;
    UpDown3 = a.time;
    Label8 = a.zoomLabel;
    UpDown2 = a.zoom;
    Panel5 = Place<TPanel>(this, Panel3, "Panel5", 482, 2, 190, 28);
    Panel5->SetColor(clRed);
    const ChannelGroup b = MakeChannelGroup(this, Panel5, "CheckBox1", "Label5", "UpDown4", "Time division Right",
                                            "Label9", "UpDown1");
    CheckBox1 = b.da;
    Label5 = b.timeLabel;
    UpDown4 = b.time;
    Label9 = b.zoomLabel;
    UpDown1 = b.zoom;
    // Controls in one inner list stay together when the strip wraps, so the label is not parted
    // from its input list. A channel needs just its panel here, since its controls are children of
    // that panel.
    FlowToolStrip(Panel3, 32, {{Button1}, {Button2}, {Label1, Input}, {Panel4}, {Panel5}});

    // The scope area takes the rest of the window.
    PanelScope = PlainPanel(this, this, "PanelScope", alClient, 0);

    Panel2 = PlainPanel(this, PanelScope, "Panel2", alBottom, 24);
    // The width is read after the strip is aligned, because the positions below are counted from
    // its right edge. At 680 wide, the track bar runs from 148 to 526 and Label56 from 530 to 676.
    const int stripW = Panel2->ClientWidth();
    Label40 = Label(this, Panel2, "Label40", "0.00 - 0.00mS", 4, 5, 140);
    TrackBar4 = Track(this, Panel2, "TrackBar4", trHorizontal, 0, 3072, 0, 148, 0, stripW - 148 - 154, 24);
    // On resize the track bar stretches with the strip, while Label56 keeps its width and moves
    // with the right edge.
    TrackBar4->SetAnchors(akLeft | akTop | akRight);
    Label56 = Label(this, Panel2, "Label56", "", stripW - 150, 5, 146);
    Label56->SetAnchors(akTop | akRight);

    PanelBottomMainScope = Aligned<TPanel>(this, PanelScope, "PanelBottomMainScope", alBottom, 30, false);
    PaintBox3 = Aligned<TPaintBox>(this, PanelBottomMainScope, "PaintBox3", alClient, 0);

    const Ruler left = MakeRuler(this, PanelScope, "PanelLeft", "ProgressBar2", "PaintBox2", alLeft);
    PanelLeft = left.panel;
    ProgressBar2 = left.level;
    PaintBox2 = left.scale;
    const Ruler right = MakeRuler(this, PanelScope, "PanelRight", "ProgressBar1", "PaintBox1", alRight);
    PanelRight = right.panel;
    ProgressBar1 = right.level;
    PaintBox1 = right.scale;

    // Fills the space left between the rulers and above the bottom strip.
    Panel6 = PlainPanel(this, PanelScope, "Panel6", alClient, 0);
    Panel6->SetColor(clBlack);
    Label6 = Label(this, Panel6, "Label6", "mS/div", 10, 2, 160);
    Label6->SetFontColor(clLime);
    Label6->SetColor(clBlack);
    Label7 = Label(this, Panel6, "Label7", "mS/div", 10, 17, 160);
    Label7->SetFontColor(clRed);
    Label7->SetColor(clBlack);
    // The top 32 pixels stay free for the two text rows at 2 and 17. Anchoring to all four sides
    // keeps that gap while the picture grows with the panel; client alignment would cover it.
    Panel1 = Place<TPaintBox>(this, Panel6, "Panel1", 0, 32, Panel6->ClientWidth(), Panel6->ClientHeight() - 32);
    Panel1->SetAnchors(akLeft | akTop | akRight | akBottom);
    MakePicture(Panel1);

    BindEvents();
}

// Each lambda makes a virtual call when the event fires, so a derived form's override is reached
// even though the binding happens during base construction. Close1, On1 and Help1 get no handler
// in this method.
void TWScopeLayout::BindEvents()
{
    BindWindowEvents();
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    UpDown3->OnClick = [this](TObject* s, TUDBtnType b) { UpDown3Click(s, b); };
    UpDown4->OnClick = [this](TObject* s, TUDBtnType b) { UpDown4Click(s, b); };
    UpDown2->OnClick = [this](TObject* s, TUDBtnType b) { UpDown2Click(s, b); };
    UpDown1->OnClick = [this](TObject* s, TUDBtnType b) { UpDown1Click(s, b); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
    PaintBox2->OnPaint = [this](TObject* s) { PaintBox2Paint(s); };
    PaintBox3->OnPaint = [this](TObject* s) { PaintBox3Paint(s); };
    Panel1->OnPaint = [this](TObject* s) { Panel1Paint(s); };
    Panel1->OnResize = [this](TObject* s) { Panel1Resize(s); };
    Panel1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel1MouseDown(s, b, sh, x, y);
    };
    Panel1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel1MouseMove(s, sh, x, y); };
    OptimalRatio11->OnClick = [this](TObject* s) { OptimalRatio11Click(s); };
    akeScopescreenshot1->OnClick = [this](TObject* s) { akeScopescreenshot1Click(s); };
}
