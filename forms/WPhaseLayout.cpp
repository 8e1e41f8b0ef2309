#include "forms/WPhaseLayout.h"

#include <algorithm>

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// The window as designed: 750 x 394 outside, at (230, 218).
constexpr int ClientW = 742;
constexpr int ClientH = 360;
// The input list as designed, and what a list needs beside its text: the
// frame, the text's margins and the arrow button.
constexpr int InputLeft = 309;
constexpr int InputDesignedWidth = 66;
constexpr int ListChrome = 32;

}  // namespace

TWPhaseLayout::TWPhaseLayout(TComponent* owner) : TForm(owner)
{
    SetName("WPhase");
    SetCaption("Phase");
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    SetLeft(230);
    SetTop(218);
    SetFormStyle(fsStayOnTop);

    PopupMenu1 = Named<TPopupMenu>(this, "PopupMenu1");
    StayOnTop1 = MenuItem(this, PopupMenu1, "StayOnTop1", "Stay On Top");
    StayOnTop1->SetChecked(true);
    Close1 = MenuItem(this, PopupMenu1, "Close1", "Close");
    On1 = MenuItem(this, PopupMenu1, "On1", "On");
    akeaPhasescreenshot1 = MenuItem(this, PopupMenu1, "akeaPhasescreenshot1", "Take a Phase screen shot");
    Help1 = MenuItem(this, PopupMenu1, "Help1", "Help");
    SetPopupMenu(PopupMenu1);

    // Tool strip, packed to show whole in the default window (563 wide
    // outside), the phase difference too, once a frequency is picked: each
    // control is as wide as its caption or its widest entry needs.
    ToolBar1 = Aligned<TPanel>(this, this, "ToolBar1", alTop, 32);
    Label1 = Label(this, ToolBar1, "Label1", "Average", 3, 9, 42);
    ComboBox1 = List(this, ToolBar1, "ComboBox1",
                     {"1", "2", "3", "4", "5", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "200"},
                     0, 46, 5, 42);
    CheckBox1 = Check(this, ToolBar1, "CheckBox1", "LogX", true, 90, 8, 46);
    Button1 = Button(this, ToolBar1, "Button1", "Settings", 137, 5, 48);
    GroupBox1 = Group(this, ToolBar1, "GroupBox1", "Zoom", 186, 0, 40, 32);
    UpDown1 = UpDown(this, GroupBox1, "UpDown1", 1, 10, 1, 3, 13, 15, 17);
    Label2 = Label(this, GroupBox1, "Label2", "0", 19, 15, 18);
    GroupBox2 = Group(this, ToolBar1, "GroupBox2", "Start", 227, 0, 42, 32);
    UpDown2 = UpDown(this, GroupBox2, "UpDown2", 0, 360, 0, 3, 13, 15, 17);
    Label3 = Label(this, GroupBox2, "Label3", "0", 19, 15, 20);
    Button2 = Button(this, ToolBar1, "Button2", "Reset", 270, 5, 38);
    Label4 = Label(this, ToolBar1, "Label4", "Monte Carlo", InputLeft, 8, 66, 16);
    Label4->SetFontBold(true);
    Input = List(this, ToolBar1, "Input", {}, -1, InputLeft, 5, InputDesignedWidth);
    FreqList = List(this, ToolBar1, "FreqList", {}, -1, 376, 5, 66);
    FreqList->SetDropDownCount(40);
    // Wide enough for "A-B = -359.9999 deg".
    PhaseDiff = Place<TPanel>(this, ToolBar1, "PhaseDiff", 443, 4, 110, 24);
    PhaseDiff->SetCaption("R - L  deg");
    PhaseDiff->SetColor(clSilver);
    PhaseDiff->SetVisible(false);
    for (TControl* c : std::initializer_list<TControl*>{Label1, ComboBox1, CheckBox1, Button1, GroupBox1, GroupBox2,
                                                         Button2, Label4, Input, FreqList, PhaseDiff})
        DesignedPlaces.push_back({c, c->Left(), c->Top()});
    FlowToolStrip();
    ToolBar1->OnResize = [this](TObject*) {
        if (StripFlow)
            StripFlow->Arrange();
    };
    // At its least width the strip takes three rows, and the plot keeps
    // room for a few degree rows.
    Constraints()->SetMinWidth(360);
    Constraints()->SetMinHeight(260);

    // Designed hidden: only the zoomed X-axis modes show it.
    Panel10 = PlainPanel(this, this, "Panel10", alBottom, 15, false);
    TrackBar15 = Aligned<TTrackBar>(this, Panel10, "TrackBar15", alClient, 0);
    TrackBar15->SetPosition(1);

    Panel2 = PlainPanel(this, this, "Panel2", alLeft, 17);
    PhaseThreshold = Aligned<TTrackBar>(this, Panel2, "PhaseThreshold", alClient, 0);
    PhaseThreshold->SetOrientation(trVertical);
    PhaseThreshold->SetMin(-120);
    PhaseThreshold->SetMax(0);
    PhaseThreshold->SetPosition(-80);
    PhaseThreshold->SetHint("Threshold");
    PhaseThreshold->SetShowHint(true);

    // The frequency strip lies under the plot and the degree strip, from the
    // plot's left edge.
    Panel5 = PlainPanel(this, this, "Panel5", alClient, 0);
    Panel6 = PlainPanel(this, Panel5, "Panel6", alBottom, 17);
    PaintBox2 = Aligned<TPaintBox>(this, Panel6, "PaintBox2", alClient, 0);
    PaintBox2->SetColor(clGray);
    Panel7 = PlainPanel(this, Panel5, "Panel7", alClient, 0);
    Panel4 = PlainPanel(this, Panel7, "Panel4", alRight, 49);
    PaintBox3 = Aligned<TPaintBox>(this, Panel4, "PaintBox3", alClient, 0);
    PaintBox3->SetColor(TColor(0xF0CAA6));
    PaintBox3->SetPopupMenu(PopupMenu1);
    Panel3 = PlainPanel(this, Panel7, "Panel3", alClient, 0);
    Panel3->SetColor(clBlack);
    Panel1 = Aligned<TPaintBox>(this, Panel3, "Panel1", alClient, 0);
    Panel1->SetColor(clBlack);
    Panel1->SetCursor(crCross);
    Panel1->SetPopupMenu(PopupMenu1);
    ALL = Label(this, Panel3, "ALL", "", 10, 10, 160, 14);
    ALL->SetFontColor(clWhite);
    ALL->SetVisible(false);

    BindEvents();
}

void TWPhaseLayout::FlowToolStrip()
{
    // Narrower than the strip, the controls wrap group by group; the
    // "Monte Carlo" label shares the input list's place.
    StripFlow = std::make_unique<TToolStripFlow>(ToolBar1, 32);
    StripFlow->AddGroup({Label1, ComboBox1});
    for (TControl* c : std::initializer_list<TControl*>{CheckBox1, Button1, GroupBox1, GroupBox2, Button2})
        StripFlow->AddGroup({c});
    StripFlow->AddGroup({Label4, Input});
    StripFlow->AddGroup({FreqList});
    StripFlow->AddGroup({PhaseDiff});
}

void TWPhaseLayout::FitInputToEntries()
{
    // Measured with the controls' own face and size.
    TBitmap probe;
    int text = 0;
    for (int i = 0; i < Input->Items()->Count(); ++i)
        text = std::max(text, probe.Canvas()->TextWidth(Input->Items()->Strings(i)));
    const int width = std::max(InputDesignedWidth, text + ListChrome);
    // The flow is rebuilt from the designed places, those after the list
    // moved along by what it grew, and wraps the strip again.
    const int grown = width - InputDesignedWidth;
    StripFlow.reset();
    for (const DesignedPlace& p : DesignedPlaces) {
        p.control->SetLeft(p.left + (p.left > InputLeft ? grown : 0));
        p.control->SetTop(p.top);
    }
    Input->SetWidth(width);
    ToolBar1->SetHeight(32);
    FlowToolStrip();
    StripFlow->Arrange();
}

void TWPhaseLayout::ShowPhaseDiff(bool shown)
{
    if (PhaseDiff->Visible() == shown)
        return;
    PhaseDiff->SetVisible(shown);
    if (StripFlow)
        StripFlow->Arrange();
}

TWPhaseLayout::~TWPhaseLayout()
{
    BeforeDestruction();
}

void TWPhaseLayout::BindEvents()
{
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    UpDown1->OnClick = [this](TObject* s, TUDBtnType b) { UpDown1Click(s, b); };
    UpDown2->OnClick = [this](TObject* s, TUDBtnType b) { UpDown2Click(s, b); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Input->OnChange = [this](TObject* s) { InputChange(s); };
    FreqList->OnChange = [this](TObject* s) { FreqListChange(s); };
    PhaseThreshold->OnChange = [this](TObject* s) { PhaseThresholdChange(s); };
    TrackBar15->OnChange = [this](TObject* s) { TrackBar15Change(s); };
    PaintBox2->OnPaint = [this](TObject* s) { PaintBox2Paint(s); };
    PaintBox3->OnPaint = [this](TObject* s) { PaintBox3Paint(s); };
    Panel1->OnPaint = [this](TObject* s) { Panel1Paint(s); };
    Panel1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel1MouseDown(s, b, sh, x, y);
    };
    Panel1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel1MouseMove(s, sh, x, y); };
    StayOnTop1->OnClick = [this](TObject* s) { StayOnTop1Click(s); };
    Close1->OnClick = [this](TObject* s) { Close1Click(s); };
    On1->OnClick = [this](TObject* s) { On1Click(s); };
    akeaPhasescreenshot1->OnClick = [this](TObject* s) { akeaPhasescreenshot1Click(s); };
    Help1->OnClick = [this](TObject* s) { Help1Click(s); };
}
