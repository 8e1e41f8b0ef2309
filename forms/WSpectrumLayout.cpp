/*
 * Builds the spectrum window's tool strip, menu and plot area, and connects their events to
 * virtual handlers. Controls are created first, then grouped for wrapping, and bound at the end,
 * when the pointers the binding uses are set. The plot area is a black panel with a scale at its
 * right and an axis strip below. A second strip with a scroll bar starts hidden under the axis
 * strip, and ShowScrollStrip later makes room for it or takes the room back.
 */
#include "forms/WSpectrumLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// Leaves room for the tool strip in one row, whose last item, the input selector, starts at 576.
constexpr int ClientW = 720;
constexpr int ClientH = 440;

}  // namespace

TWSpectrumLayout::TWSpectrumLayout(TComponent* owner)
    : TDetachedWindowLayout(owner, "WSpectrum", "Amplitude Spectrum", ClientW, ClientH)
{
    // The menu itself comes from the base class, whose constructor has already run.
    Close1 = MenuItem(this, PopupMenu1, "Close1", "Close");
    On1 = MenuItem(this, PopupMenu1, "On1", "On");
    akeSpectrunscreenshot1 = MenuItem(this, PopupMenu1, "akeSpectrunscreenshot1", "Take Spectrum screen shot");
    Help1 = MenuItem(this, PopupMenu1, "Help1", "Help");
    AutoscaleSpectrum1 = MenuItem(this, PopupMenu1, "AutoscaleSpectrum1", "Auto-scale Spectrum");

    // Tool strip.
    Panel3 = Aligned<TPanel>(this, this, "Panel3", alTop, 40);
    SpeedButton1 = Button<TSpeedButton>(this, Panel3, "SpeedButton1", "S", 4, 9, 24, 22);
    SpeedButton1->SetHint("Spectrum Autoscale");
    SpeedButton2 = Button<TSpeedButton>(this, Panel3, "SpeedButton2", "U", 30, 9, 24, 22);
    SpeedButton2->SetHint("Previous value");
    Label4 = Label(this, Panel3, "Label4", "Avg=", 58, 13, 30);
    // The 0 after the entries selects the first one, so averaging starts at "1".
    ComboBox1 = List(this, Panel3, "ComboBox1",
                     {"1", "2", "3", "4", "5", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "200"},
                     0, 90, 9, 56);
    // The numbers do not follow the order on screen: CheckBox2 is "LogY" and stands before
    // CheckBox1, "LogX".
    CheckBox2 = Check(this, Panel3, "CheckBox2", "LogY", false, 150, 11, 50);
    CheckBox1 = Check(this, Panel3, "CheckBox1", "LogX", true, 202, 11, 50);
    CheckBox3 = Check(this, Panel3, "CheckBox3", "Lines", false, 254, 11, 52);
    SpeedButton3 = Button<TSpeedButton>(this, Panel3, "SpeedButton3", "Settings", 308, 9, 60, 22);
    Button1 = Button(this, Panel3, "Button1", "Setup", 370, 9, 46, 22);
    GroupBox1 = Place<TGroupBox>(this, Panel3, "GroupBox1", 420, 0, 74, 38);
    GroupBox1->SetCaption("Zoom");
    // The start position 50 is repeated as the text of Label2, and 100 likewise for UpDown2 and
    // Label3. Change both together, or the window opens showing a number that differs from the
    // control's position.
    UpDown1 = UpDown(this, GroupBox1, "UpDown1", 10, 150, 50, 4, 14, 17, 22);
    Label2 = Label(this, GroupBox1, "Label2", "50", 24, 18, 44);
    GroupBox2 = Place<TGroupBox>(this, Panel3, "GroupBox2", 498, 0, 74, 38);
    GroupBox2->SetCaption("Start");
    UpDown2 = UpDown(this, GroupBox2, "UpDown2", 100, 400, 100, 4, 14, 17, 22);
    Label3 = Label(this, GroupBox2, "Label3", "100", 24, 18, 44);
    MakeInputSelector(Panel3, 576, 9, 130, 136);
    // Each inner list moves to a new row as a unit, which keeps "Avg=" beside its list. Label1 and
    // Input must exist by now, so the selector is made first.
    FlowToolStrip(Panel3, 40,
                  {{SpeedButton1}, {SpeedButton2}, {Label4, ComboBox1}, {CheckBox2}, {CheckBox1}, {CheckBox3},
                   {SpeedButton3}, {Button1}, {GroupBox1}, {GroupBox2}, {Label1, Input}});
    // Narrower, the strip would need a third row and leave little picture.
    Constraints()->SetMinWidth(400);
    Constraints()->SetMinHeight(240);

    // The spectrum area takes the rest of the window.
    Panel9 = PlainPanel(this, this, "Panel9", alClient, 0);

    // Only as high as the axis strip at first, so the hidden scroll strip takes nothing from the
    // picture.
    Panel5 = PlainPanel(this, Panel9, "Panel5", alBottom, 18);
    Panel6 = PlainPanel(this, Panel5, "Panel6", alTop, 18);
    PaintBox2 = Aligned<TPaintBox>(this, Panel6, "PaintBox2", alClient, 0);
    // Hidden below the axis strip (Top 18) until a zoomed mode shows it.
    Panel1 = Named<TPanel>(this, "Panel1");
    Panel1->SetVisible(false);
    Panel1->SetBevelOuter(bvNone);
    // Top-aligned siblings stack by their Top, so 18 puts this panel after Panel6, which covers 0
    // to 18. Bounds, alignment and the hidden state are set before the parent, so the panel joins
    // the layout already in its place.
    Panel1->SetBounds(0, 18, 18, 18);
    Panel1->SetAlign(alTop);
    Panel1->SetParent(Panel5);
    TrackBar15 = Aligned<TTrackBar>(this, Panel1, "TrackBar15", alClient, 0);
    TrackBar15->SetMax(1536);

    // A direct child of Panel9, so it ends above the bottom strip, which spans the full width.
    PaintBox1 = Aligned<TPaintBox>(this, Panel9, "PaintBox1", alRight, 44);
    PaintBox1->SetCursor(crHandPoint);

    Panel7 = PlainPanel(this, Panel9, "Panel7", alClient, 0);
    Panel7->SetColor(clBlack);
    Panel2 = Aligned<TPaintBox>(this, Panel7, "Panel2", alClient, 0);
    MakePicture(Panel2);
    Label54 = Label(this, Panel7, "Label54", "", 10, 10, 120, 14);
    // With auto-size on, the 120 by 14 given above is just a starting size; the label follows its
    // text.
    Label54->SetAutoSize(true);
    Label54->SetVisible(false);

    BindEvents();
}

// Sets the bottom strip to one or two rows: 18 pixels hidden, 36 shown. The height is computed
// from Panel6 and not from the current height, so repeated calls with the same value do not add
// up. This relies on both rows being equally high. The picture above is client-aligned and gives
// up or regains the difference.
void TWSpectrumLayout::ShowScrollStrip(bool shown)
{
    Panel1->SetVisible(shown);
    Panel5->SetHeight(Panel6->Height() * (shown ? 2 : 1));
}

// The handlers are called virtually at event time, so overrides in a derived form receive them.
// Assignments made while building the controls come before these bindings and therefore do not
// reach the handlers bound here.
void TWSpectrumLayout::BindEvents()
{
    BindWindowEvents();
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    CheckBox3->OnClick = [this](TObject* s) { CheckBox3Click(s); };
    UpDown1->OnClick = [this](TObject* s, TUDBtnType b) { UpDown1Click(s, b); };
    UpDown2->OnClick = [this](TObject* s, TUDBtnType b) { UpDown2Click(s, b); };
    TrackBar15->OnChange = [this](TObject* s) { TrackBar15Change(s); };
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
    // Mouse moves over the right-hand scale go to Panel5MouseMove, despite the name; Panel5 itself
    // gets no mouse handler here.
    PaintBox1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel5MouseMove(s, sh, x, y); };
    PaintBox2->OnPaint = [this](TObject* s) { PaintBox2Paint(s); };
    Panel2->OnPaint = [this](TObject* s) { Panel2Paint(s); };
    Panel2->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel2MouseDown(s, b, sh, x, y);
    };
    Panel2->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel2MouseMove(s, sh, x, y); };
    // Listens to the container; Panel2 fills it, so this also covers changes in the picture's
    // size, including those caused by ShowScrollStrip.
    Panel7->OnResize = [this](TObject* s) { Panel7Resize(s); };
    akeSpectrunscreenshot1->OnClick = [this](TObject* s) { akeSpectrunscreenshot1Click(s); };
    AutoscaleSpectrum1->OnClick = [this](TObject* s) { AutoscaleSpectrum1Click(s); };
}
