/*
 * Builds the main window's whole control tree in code and routes its events to handler methods.
 * The constructor fixes the client size first, because the later steps derive positions from it
 * and from panels already placed: scope, then spectrum, then channel groups, then the three option
 * pages. Each build step stores the controls it makes in fields of the form, and the steps after
 * it read those fields. Event binding comes last, when every control it touches exists. A user
 * action then goes from the control through a small lambda to a method of the form.
 */
#include "forms/Form1Layout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// Size of the client area at design time, without the window frame. The fixed horizontal positions
// below add up against this width: the right-hand column ends at 994, leaving a margin of 5
// pixels.
constexpr int DesignClientWidth = 999;
constexpr int DesignClientHeight = 678;

// Horizontal plan: the scope and the spectrum on the left, the two channel
// groups (A, then B) and under them the option pages on the right.
constexpr int ViewLeft = 2;
// Wide enough to take all the space left of the channel groups: 2 + 696 puts the right edge of the
// scope and the spectrum at 698. Changing it moves both groups and the option pages, because their
// left edges are computed from it.
constexpr int ViewWidth = 696;
constexpr int GroupWidth = 146;
// The trigger groups take the settings window's smaller font: the slope
// label and both slope buttons share one row of the group's width.
constexpr int TriggerGroupFontSize = 7;
// 2 + 696 + 4 = 702, so a gap of 4 pixels separates the views from group A. Group B then starts at
// 702 + 146 = 848, directly against group A.
constexpr int GroupALeft = ViewLeft + ViewWidth + 4;
constexpr int GroupBLeft = GroupALeft + GroupWidth;
// Shared by the tool bar's own height and the top of both channel groups. The scope starts 2
// pixels lower, at 31, so the groups need a slightly larger height to end level with the option
// pages.
constexpr int ToolBarHeight = 29;
constexpr int ScopeTop = ToolBarHeight + 2;
constexpr int ValuePanelWidth = 138;  // a widened value panel
// Width of the paint box along the inner edge of each value panel. The readouts get what remains
// of the panel: 138 - 30 - 4 = 104 pixels.
constexpr int RulerWidth = 30;

// Makes one sunken readout field, 104 by 18 pixels, for a measured value. The caption is a
// placeholder that stays until a real value is written. The caller keeps the returned pointer in a
// form field, since nothing here remembers it.
TPanel* ValuePanel(TComponent* owner, TWinControl* parent, const char* name, int left, int top)
{
    auto* panel = Place<TPanel>(owner, parent, name, left, top, ValuePanelWidth - RulerWidth - 4, 18);
    panel->SetBevelOuter(bvLowered);
    panel->SetCaption("--.--");
    return panel;
}

}  // namespace

// The order of the steps is a dependency chain. The popup menu must exist before the form and the
// scope picture take its pointer, the spectrum and the channel groups read the scope panel's
// geometry, the page control reads the spectrum's top, and the three pages need the page control
// as parent. Moving a step ahead of one it depends on would use a null or unset field.
TForm1Layout::TForm1Layout(TComponent* owner) : TForm(owner)
{
    // The component name is set through SetName because the field called Name in this class is a
    // tool-bar button, the one captioned "Wave".
    SetName("Form1");
    SetCaption("Korvelle");
    SetPosition(poDesigned);
    // Set before any control is placed. The build steps read ClientHeight() for their arithmetic,
    // and right or bottom anchors keep the distance to the edge that holds when they are set, so a
    // later change of size here would stretch or shift the finished layout.
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);
    // These limits apply to the outer window, frame and title included, whereas the two sizes
    // above are for the client area. The numbers are therefore not directly comparable with the
    // design height of 678.
    Constraints()->SetMinWidth(790);
    Constraints()->SetMinHeight(700);

    // Runs first because PopupMenu1 is used twice afterwards: on the next line for the form and in
    // BuildScope for the scope picture.
    BuildNonVisual();
    SetPopupMenu(PopupMenu1);
    BuildToolBar();
    BuildScope();
    BuildSpectrum();
    BuildChannelGroups();

    // The option pages sit under the channel groups, beside the spectrum.
    const int pageTop = PanelSpectrum->Top() - 3;
    // At a client height of 678 the spectrum's top is 337, so the pages start at 334 and are 344
    // high, reaching the bottom edge. The width of 2 * 146 = 292 matches the two groups above
    // them.
    PageControl1 = Place<TPageControl>(this, this, "PageControl1", GroupALeft, pageTop, 2 * GroupWidth,
                                       ClientHeight() - pageTop);
    // Without akLeft the control keeps its width and follows the right edge. Top and bottom
    // together make it grow in height with the window, as the spectrum panel does.
    PageControl1->SetAnchors(akTop | akRight | akBottom);
    BuildMainPage();
    BuildToolsPage();
    BuildThdPage();
    // Needs all pages to exist. It makes the "Main" page the one in front, whatever page the
    // building of the sheets left selected.
    PageControl1->SetActivePage(TabSheet1);

    // Done after all values have been set, so filling in initial texts, positions and check marks
    // cannot reach the handlers attached here. It also dereferences nearly every control field,
    // which would fail if a build step were left out or moved below it.
    BindEvents();
}

// Creates the parts that take no space in the window: the popup menu with its entries, the timers
// and the file dialog. They only get their names, captions and intervals here; what they do is
// attached in BindEvents.
void TForm1Layout::BuildNonVisual()
{
    // This one menu serves both the form and the scope picture, so an entry added below shows up
    // in both places. A new entry also needs its OnClick in BindEvents, or choosing it does
    // nothing.
    PopupMenu1 = Named<TPopupMenu>(this, "PopupMenu1");
    About1 = MenuItem(this, PopupMenu1, "About1", "About");
    Help1 = MenuItem(this, PopupMenu1, "Help1", "Help");
    Info1 = MenuItem(this, PopupMenu1, "Info1", "Info");
    Standarddim1 = MenuItem(this, PopupMenu1, "Standarddim1", "Minimum window size");
    akeSpectrumscreenshot1 = MenuItem(this, PopupMenu1, "akeSpectrumscreenshot1", "Take Spectrum screen shot");
    akeScopescreenshot1 = MenuItem(this, PopupMenu1, "akeScopescreenshot1", "Take Scope screen shot");
    AutoscaleSpectrum1 = MenuItem(this, PopupMenu1, "AutoscaleSpectrum1", "Auto-scale Spectrum");
    AdjustINPUTgainWindowsutility1 =
        MenuItem(this, PopupMenu1, "AdjustINPUTgainWindowsutility1", "Adjust INPUT gain (Windows utility)");
    AdjustOUTPUTgainWindowsutility1 =
        MenuItem(this, PopupMenu1, "AdjustOUTPUTgainWindowsutility1", "Adjust OUTPUT gain (Windows utility)");
    AUncertaintyEstimator1 =
        MenuItem(this, PopupMenu1, "AUncertaintyEstimator1", "Scope Statistic Uncertainty Estimator (A)");
    SpectrumStatisticUncertaintyEstimatorA1 = MenuItem(this, PopupMenu1, "SpectrumStatisticUncertaintyEstimatorA1",
                                                       "Spectrum Statistic Uncertainty Estimator (A)");

    // The last argument is the interval in milliseconds. Timer1 at 300 can tick about three times
    // a second, while TimerBoard at 10000 ticks once in ten seconds.
    Timer1 = Timer(this, "Timer1", 300);
    Timer2 = Timer(this, "Timer2", 100);
    TimerBoard = Timer(this, "TimerBoard", 10000);
    TimerMemoTime = Timer(this, "TimerMemoTime", 300);
    TimerTHD = Timer(this, "TimerTHD", 5000);
    ThdAuto = Timer(this, "ThdAuto", 100);
    ThdAutoRead = Timer(this, "ThdAutoRead", 3000);
    Killer = Timer(this, "Killer", 500);
    KillerScope = Timer(this, "KillerScope", 500);

    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
}

// Creates the tool-bar controls at position 0, 0 with only their widths meaningful, then places
// them in a single row at the end. Changing a width or a visibility flag above is enough, as the
// final loop works out the positions from them.
void TForm1Layout::BuildToolBar()
{
    ToolBar1 = Named<TToolBar>(this, "ToolBar1");
    ToolBar1->SetHeight(ToolBarHeight);
    ToolBar1->SetParent(this);

    OnButton = Button<TSpeedButton>(this, ToolBar1, "OnButton", "On", 0, 0, 36);
    // A speed button with a nonzero group index stays down after a click, which makes it an on/off
    // switch. It is alone in its group, so AllowAllUp is needed as well: without it a second click
    // could not release the button.
    OnButton->SetGroupIndex(1);
    OnButton->SetAllowAllUp(true);
    Button21 = Button(this, ToolBar1, "Button21", "Settings", 0, 0, 56);
    Button21->SetHint("Settings window");
    Button23 = Button(this, ToolBar1, "Button23", "Scope", 0, 0, 44);
    Button23->SetHint("Oscilloscope window");
    // Hidden at the start, as is Button24. The arranging loop still visits both but reserves no
    // room for them, so Button22 comes right after "Settings".
    Button23->SetVisible(false);
    Button24 = Button(this, ToolBar1, "Button24", "Spectrum", 0, 0, 58);
    Button24->SetHint("Spectrum Analyser window");
    Button24->SetVisible(false);
    Button22 = Button(this, ToolBar1, "Button22", "Phase", 0, 0, 44);
    Button22->SetHint("Phase window");
    Name = Button(this, ToolBar1, "Name", "Wave", 0, 0, 44);
    Name->SetHint("Waveform generator");
    Button25 = Button(this, ToolBar1, "Button25", "Freq.meter", 0, 0, 66);
    Button25->SetHint("Frequency meter");
    Filter = Button(this, ToolBar1, "Filter", "Filters", 0, 0, 48);
    Filter->SetHint("Fast access to Setting/Filters");
    Button27 = Button(this, ToolBar1, "Button27", "Floating Windows mode", 0, 0, 132);
    Button27->SetHint("Switch to floating/standard mode");
    Button26 = Button(this, ToolBar1, "Button26", "HELP", 0, 0, 44);
    Button26->SetHint("Main window help ");
    // Starts with no entries and index -1, meaning nothing is selected. Code that reads the
    // selection must allow for -1 until the list has been filled and an entry chosen.
    Input = List(this, ToolBar1, "Input", {}, -1, 0, 0, 110);
    Input->SetHint("Input source selection");
    OverLoad = Place<TPanel>(this, ToolBar1, "OverLoad", 0, 0, 14, 22);
    OverLoad->SetVisible(false);
    // The numbers after the orientation are minimum, maximum and position, followed by the bounds.
    // This slider starts at 1, its minimum, and cannot reach 0, unlike VolumeOut, which runs from
    // 0 to 100.
    Volume = Track(this, ToolBar1, "Volume", trHorizontal, 1, 65535, 1, 0, 0, 70, 22);
    Volume->SetHint("Input source level");
    VolumeOut = Track(this, ToolBar1, "VolumeOut", trHorizontal, 0, 100, 0, 0, 0, 70, 22);
    VolumeOut->SetHint("Output level");
    InputGain = Button(this, ToolBar1, "InputGain", "Input Gain", 0, 0, 66);
    InputGain->SetHint("Adjust INPUT gain using Windows mixer utility");
    OutputGain = Button(this, ToolBar1, "OutputGain", "Output Gain", 0, 0, 72);
    OutputGain->SetHint("Adjust OUTPUT gain using Windows mixer utility");

    // The order and spacing the window's tool-bar arrangement uses: one
    // pixel between controls, hidden ones taking no room. Every control,
    // hidden ones too, takes the row's top and height: the arrangement
    // moves a control only sideways when it shows.
    const int top = 3, height = 23;
    // The first two buttons are placed outside the loop because they touch: Button21 starts
    // exactly at the right edge of OnButton, at 36, without the one-pixel gap used for the others.
    OnButton->SetBounds(0, top, OnButton->Width(), height);
    Button21->SetBounds(OnButton->Width(), top, Button21->Width(), height);
    // Left edge of the next visible control. With the widths above, Button21 covers 36 to 92, so x
    // starts at 93. Button22 is 44 wide and moves x to 138, Name to 183, Button25 to 250, and the
    // last control, OutputGain, starts at 797 and ends at 869.
    int x = Button21->Left() + Button21->Width() + 1;
    for (TControl* c : std::initializer_list<TControl*>{Button23, Button24, Button22, Name, Button25, Filter,
                                                        Button27, Button26, Input, OverLoad, Volume, VolumeOut,
                                                        InputGain, OutputGain}) {
        // A hidden control keeps its own left position, still 0 here, but gets the common top and
        // height. Whoever shows it later must therefore give it a left position and shift those to
        // its right.
        c->SetBounds(c->Visible() ? x : c->Left(), top, c->Width(), height);
        // Only visible controls advance x. Moving it for hidden ones too would leave empty gaps,
        // for example 45 pixels for Button23.
        if (c->Visible())
            x = c->Left() + c->Width() + 1;
    }
}

// Builds the scope panel from the outside in: strips at the bottom, a value panel on each side and
// the picture in the space that remains. Its final top and height are the base for the spectrum
// and the channel groups, so it has to run before both.
void TForm1Layout::BuildScope()
{
    // The window's resize rule: the scope takes the upper half of the
    // client area, the spectrum the rest.
    const int scopeHeight = ClientHeight() / 2 - ScopeTop - 10;
    // At a client height of 678 this gives 339 - 31 - 10 = 298, so the panel covers 31 to 329.
    PanelScope = Place<TPanel>(this, this, "PanelScope", ViewLeft, ScopeTop, ViewWidth, scopeHeight);
    PanelScope->SetBevelOuter(bvNone);
    // There is no bottom anchor, so a taller window does not stretch the scope by itself. Its
    // height has to be set again in code to follow the half-height rule.
    PanelScope->SetAnchors(akLeft | akTop | akRight);

    PanelBottomScope = PlainPanel(this, PanelScope, "PanelBottomScope", alBottom, 22);
    // The width of the strip is read back after it has been aligned, so the slider and the
    // right-hand label are laid out for its real size and not for an assumed one.
    const int stripW = PanelBottomScope->ClientWidth();
    Label40 = Label(this, PanelBottomScope, "Label40", "0.00 - 0.00mS", 4, 4, 150);
    // 158 pixels are kept free on the left for Label40 and 164 on the right for Label56. On a
    // strip 696 wide the slider gets 374 and ends at 532, 4 pixels before the label at 536.
    TrackBar4 = Track(this, PanelBottomScope, "TrackBar4", trHorizontal, 0, 3072, 0, 158, 0, stripW - 158 - 164, 22);
    // The slider stretches with the strip while Label56 sticks to the right edge, so the gap
    // between the two stays the same at any width.
    TrackBar4->SetAnchors(akLeft | akTop | akRight);
    Label56 = Label(this, PanelBottomScope, "Label56", "", stripW - 160, 4, 156);
    Label56->SetAnchors(akTop | akRight);

    PanelBottomMainScope = PlainPanel(this, PanelScope, "PanelBottomMainScope", alBottom, 30, false);
    PaintBox5 = Aligned<TPaintBox>(this, PanelBottomMainScope, "PaintBox5", alClient, 0);

    // Channel B's panel left of the picture: value readouts, ruler at its
    // right edge. The panels are designed widened; the window narrows them.
    Panel9 = PlainPanel(this, PanelScope, "Panel9", alLeft, ValuePanelWidth);
    PaintBox4 = Aligned<TPaintBox>(this, Panel9, "PaintBox4", alRight, RulerWidth);
    // One line of a value panel. The members label and value point at fields of the form, so the
    // loop can both create the controls and store them where the rest of the class finds them. The
    // name strings are separate and must be kept in step with the fields by hand.
    struct Row {
        TLabel** label;
        const char* labelName;
        const char* caption;
        TPanel** value;
        const char* valueName;
    };
    const Row rowsB[] = {{&Label25, "Label25", "Frequency (Hz)", &FrR, "FrR"},
                         {&Label26, "Label26", "Mean Value (V)", &MvR, "MvR"},
                         {&Label29, "Label29", "TRms (V)", &RmR, "RmR"},
                         {&Label30, "Label30", "Crest factor (V)", &CfR, "CfR"},
                         {&Label34, "Label34", "Peak (V)", &PvR, "PvR"},
                         {&Label36, "Label36", "Peak to peak (V)", &PpR, "PpR"},
                         {&Label37, "Label37", "Form factor (V)", &FfR, "FfR"}};
    // Each row takes 34 pixels: a label 13 high at y, the readout 18 high at y + 14, and 2 pixels
    // of space. The first row has its label at 2 and its readout at 16, and the seventh label is
    // at 206.
    int y = 2;
    for (const Row& r : rowsB) {
        *r.label = Label(this, Panel9, r.labelName, r.caption, 2, y, ValuePanelWidth - RulerWidth - 4, 13);
        *r.value = ValuePanel(this, Panel9, r.valueName, 2, y + 14);
        // After seven rows y is 2 + 7 * 34 = 240, which is where the check box below goes. Adding
        // a row moves that box down by itself, but the panel's height does not grow with it.
        y += 34;
    }
    InfiniteR = Check(this, Panel9, "InfiniteR", "Infinite avg", false, 2, y, ValuePanelWidth - RulerWidth - 4);
    InfiniteR->SetHint("Average all the values");

    // Channel A's panel right of the picture: ruler at its left edge.
    Panel8 = PlainPanel(this, PanelScope, "Panel8", alRight, ValuePanelWidth);
    PaintBox3 = Aligned<TPaintBox>(this, Panel8, "PaintBox3", alLeft, RulerWidth);
    // Same order and captions as channel B's table, with this channel's fields. Everything is
    // shifted right by the ruler's width, so labels and readouts start at 32 and end at 136 in a
    // panel of 138.
    const Row rowsA[] = {{&Label5, "Label5", "Frequency (Hz)", &Fr, "Fr"},
                         {&Label6, "Label6", "Mean Value (V)", &Mv, "Mv"},
                         {&Label19, "Label19", "TRms (V)", &Rm, "Rm"},
                         {&Label21, "Label21", "Crest factor (V)", &Cf, "Cf"},
                         {&Label22, "Label22", "Peak (V)", &Pv, "Pv"},
                         {&Label23, "Label23", "Peak to peak (V)", &Pp, "Pp"},
                         {&Label24, "Label24", "Form factor (V)", &Ff, "Ff"}};
    // Starts again from the top, since the first loop has left y at 240.
    y = 2;
    for (const Row& r : rowsA) {
        *r.label = Label(this, Panel8, r.labelName, r.caption, RulerWidth + 2, y, ValuePanelWidth - RulerWidth - 4, 13);
        *r.value = ValuePanel(this, Panel8, r.valueName, RulerWidth + 2, y + 14);
        y += 34;
    }
    InfiniteL = Check(this, Panel8, "InfiniteL", "Infinite avg", false, RulerWidth + 2, y,
                      ValuePanelWidth - RulerWidth - 4);
    InfiniteL->SetHint("Average all the values");

    Panel6 = PlainPanel(this, PanelScope, "Panel6", alClient, 0);
    // A paint box has no window of its own and draws on its parent, so the panel behind it is
    // black as well. Areas not painted yet then match the picture's background.
    Panel6->SetColor(clBlack);
    // Despite its name Panel1 is a paint box, and the scope picture is drawn in its OnPaint.
    // Panel6 is the real panel that holds it.
    Panel1 = Aligned<TPaintBox>(this, Panel6, "Panel1", alClient, 0);
    Panel1->SetColor(clBlack);
    Panel1->SetCursor(crCross);
    Panel1->SetPopupMenu(PopupMenu1);
}

// Fills the area under the scope with the spectrum picture, its frequency axis, the level scale
// and the zoom slider. It starts from the bottom edge of PanelScope, and the constructor later
// aligns the option pages with its top.
void TForm1Layout::BuildSpectrum()
{
    // 31 + 298 + 8 = 337 at the design size. The height is then 678 - 337 - 2 = 339, which leaves
    // 2 pixels free at the bottom of the window.
    const int top = PanelScope->Top() + PanelScope->Height() + 8;
    PanelSpectrum = Place<TPanel>(this, this, "PanelSpectrum", ViewLeft, top, ViewWidth, ClientHeight() - top - 2);
    PanelSpectrum->SetBevelOuter(bvNone);
    // Anchored on all four sides, so the spectrum takes all the extra height of a taller window
    // until the scope is resized in code.
    PanelSpectrum->SetAnchors(akLeft | akTop | akRight | akBottom);

    // Bottom: the frequency axis, and under it the scroll strip of the
    // zoomed X-axis modes (hidden in "Fit screen").
    Panel5 = PlainPanel(this, PanelSpectrum, "Panel5", alBottom, 18);
    PanelSpectrumBIS = PlainPanel(this, Panel5, "PanelSpectrumBIS", alTop, 18);
    PaintBox2 = Aligned<TPaintBox>(this, PanelSpectrumBIS, "PaintBox2", alClient, 0);
    PanelSpectrumBottom = PlainPanel(this, Panel5, "PanelSpectrumBottom", alTop, 22, false);
    TrackBar15 = Aligned<TTrackBar>(this, PanelSpectrumBottom, "TrackBar15", alClient, 0);
    TrackBar15->SetMax(1536);

    // Right: the Y zoom strip outermost, then the level scale.
    Panel10 = PlainPanel(this, PanelSpectrum, "Panel10", alRight, 36);
    TrackBar2 = Aligned<TTrackBar>(this, Panel10, "TrackBar2", alClient, 0);
    TrackBar2->SetOrientation(trVertical);
    TrackBar2->SetMin(5);
    TrackBar2->SetMax(120);
    // The position is set after both limits, so it is checked against the final range of 5 to 120.
    // It starts at the minimum.
    TrackBar2->SetPosition(5);
    TrackBar2->SetHint("Spectrum dB/volt scale");
    PaintBox1 = Aligned<TPaintBox>(this, PanelSpectrum, "PaintBox1", alRight, 40);
    PaintBox1->SetCursor(crHandPoint);
    PaintBox1->SetFontName("MS Serif");

    Panel4 = PlainPanel(this, PanelSpectrum, "Panel4", alClient, 0);
    Panel4->SetColor(clBlack);
    // The spectrum's drawing surface, again a paint box with a panel's name. Its mouse and paint
    // events are bound to it, while the resize event is taken from Panel4 around it.
    Panel3 = Aligned<TPaintBox>(this, Panel4, "Panel3", alClient, 0);
    Panel3->SetColor(clBlack);
    Panel3->SetCursor(crCross);
    // Its parent is Panel4, because a paint box cannot contain other controls. Created after
    // Panel3, it lies above the picture. It is empty and hidden at first, and with AutoSize on it
    // adapts to whatever text it is given.
    Label54 = Label(this, Panel4, "Label54", "", 10, 10, 120);
    Label54->SetAutoSize(true);
    Label54->SetVisible(false);
}

// Builds two nearly identical columns of controls, first channel A in GroupBox2, then channel B in
// GroupBox1. The coordinates are relative to the group and equal in both, so a change to one
// column normally needs the same change in the other. Channel B has one control more, TrigLwR.
void TForm1Layout::BuildChannelGroups()
{
    // The groups start at 29 and the scope at 31. 298 + 7 = 305 brings their bottom to 29 + 305 =
    // 334, exactly where the option pages begin.
    const int height = PanelScope->Height() + 7;

    // Columns inside a group: vertical position, trigger level, then the
    // zoom, time-division and option controls.
    GroupBox2 = Group(this, this, "GroupBox2", "Ch A(L)", GroupALeft, ToolBarHeight, GroupWidth, height);
    // Anchored to the right without akLeft, so the group keeps its width and moves with the
    // window's edge. If the client area becomes 100 wider, the scope gains 100 and both groups
    // shift by 100, which keeps the gap of 4.
    GroupBox2->SetAnchors(akTop | akRight);
    Label31 = Label(this, GroupBox2, "Label31", "Vpos", 4, 16, 36);
    TrackBar5 = Track(this, GroupBox2, "TrackBar5", trVertical, -200, 200, 0, 4, 30, 36, 150);
    Button5 = Button(this, GroupBox2, "Button5", "0", 8, 184, 28, 20);
    Label44 = Label(this, GroupBox2, "Label44", "Trig", 44, 16, 26);
    TrackBar10 = Track(this, GroupBox2, "TrackBar10", trVertical, 0, 200, 0, 44, 30, 26, 150);
    TrackBar10->SetHint("Trigger level (positive slope)");
    Label33 = Label(this, GroupBox2, "Label33", "Zoom", 70, 16, 60);
    Edit2 = Edit(this, GroupBox2, "Edit2", "1", 70, 30, 44);
    // Coupled to Edit2 with a range of 1 to 64 and a start of 1, the same value as the text in the
    // field. It sits directly at the field's right edge: 70 + 44 = 114.
    ZOOML = UpDownFor(this, GroupBox2, "ZOOML", Edit2, 1, 64, 1, 114, 30);
    Label28 = Label(this, GroupBox2, "Label28", "ms/d", 70, 54, 60);
    Edit1 = Edit(this, GroupBox2, "Edit1", "", 70, 68, 46);
    // The field only displays a text, so the arrows of TIMEDL next to it are the user's way to
    // change it. TIMEDL is not coupled to the field, unlike ZOOML, so its raw position of -200 to
    // 200 does not appear there by itself.
    Edit1->SetReadOnly(true);
    TIMEDL = UpDown(this, GroupBox2, "TIMEDL", -200, 200, 1, 116, 68);
    ColorButton1 = Button(this, GroupBox2, "ColorButton1", "0", 70, 92, 28, 20);
    ColorButton1->SetHint("reset to 1 pix = 1 sample");
    CheckBox5 = Check(this, GroupBox2, "CheckBox5", "Trig", false, 70, 116, 74, 16);
    LeftInverted = Check(this, GroupBox2, "LeftInverted", "Inv", false, 70, 133, 74, 16);
    DCremovalL = Check(this, GroupBox2, "DCremovalL", "DCremoval", false, 70, 150, 74, 16);
    DCremovalL->SetHint("DC removal ");
    DAchA = Check(this, GroupBox2, "DAchA", "D/A", false, 70, 167, 74, 16);
    ValuesL = Check(this, GroupBox2, "ValuesL", "Values", false, 70, 184, 74, 16);
    ValuesL->SetHint("Real time values Left");
    // Radio buttons exclude each other within one parent. The slope buttons of each channel
    // therefore have their own group box; placed straight on a common parent, all four would act
    // as one choice.
    GroupBox14 = Group(this, GroupBox2, "GroupBox14", "Trigger ", 4, 220, 138, 54);
    GroupBox14->SetFontSize(TriggerGroupFontSize);
    Label9 = Label(this, GroupBox14, "Label9", "Slope", 4, 16, 23);
    // The row just fits into the 138 pixels of the box: the label covers 4 to 27, this button 27
    // to 79, and "Negative" 81 to 136. A longer caption or a larger font would be cut off.
    Positive = Radio(this, GroupBox14, "Positive", "Positive", true, 27, 15, 52, 16);
    Negative = Radio(this, GroupBox14, "Negative", "Negative", false, 81, 15, 55, 16);
    Label67 = Label(this, GroupBox14, "Label67", "Delta Th % ", 4, 36, 62);
    DeltaThreshold = Edit(this, GroupBox14, "DeltaThreshold", "1", 68, 32, 44, 20);
    DeltaThreshold->SetHint("Range of trigger threshold");
    UpDown1 = UpDownFor(this, GroupBox14, "UpDown1", DeltaThreshold, 1, 999, 1, 112, 32, 17, 20);
    // Lies at the same place as GroupBox14, 4 by 220, and starts hidden. The two are alternatives:
    // when this note is shown, the trigger box has to be hidden or they overlap.
    Label4 = Label(this, GroupBox2, "Label4", "Triggered by right channel", 4, 220, 138, 28);
    Label4->SetWordWrap(true);
    Label4->SetVisible(false);
    Label8 = Label(this, GroupBox2, "Label8", "Level", 4, 276, 36);
    CUL = Label(this, GroupBox2, "CUL", "-inf dB", 42, 276, 96);
    // The bar ends at 292 + 10 = 302 inside a group that is 305 high at the design size. There is
    // no room for another row below it.
    ProgressBar1 = Place<TProgressBar>(this, GroupBox2, "ProgressBar1", 4, 292, 138, 10);
    ProgressBar1->SetMax(65536);

    GroupBox1 = Group(this, this, "GroupBox1", "Ch B(R)", GroupBLeft, ToolBarHeight, GroupWidth, height);
    GroupBox1->SetAnchors(akTop | akRight);
    Label32 = Label(this, GroupBox1, "Label32", "Vpos", 4, 16, 36);
    TrackBar7 = Track(this, GroupBox1, "TrackBar7", trVertical, -200, 200, 0, 4, 30, 36, 150);
    Button6 = Button(this, GroupBox1, "Button6", "0", 8, 184, 28, 20);
    Label46 = Label(this, GroupBox1, "Label46", "Trig", 44, 16, 26);
    TrackBar12 = Track(this, GroupBox1, "TrackBar12", trVertical, 0, 200, 0, 44, 30, 26, 150);
    TrackBar12->SetHint("Trigger level (positive slope)");
    Label11 = Label(this, GroupBox1, "Label11", "Zoom", 70, 16, 60);
    Edit4 = Edit(this, GroupBox1, "Edit4", "1", 70, 30, 44);
    ZOOMR = UpDownFor(this, GroupBox1, "ZOOMR", Edit4, 1, 64, 1, 114, 30);
    Label10 = Label(this, GroupBox1, "Label10", "ms/d", 70, 54, 60);
    Edit3 = Edit(this, GroupBox1, "Edit3", "", 70, 68, 46);
    Edit3->SetReadOnly(true);
    TIMEDR = UpDown(this, GroupBox1, "TIMEDR", -200, 200, 1, 116, 68);
    ColorButton2 = Button(this, GroupBox1, "ColorButton2", "0", 70, 92, 28, 20);
    ColorButton2->SetHint("reset to 1 pix = 1 sample");
    CheckBox6 = Check(this, GroupBox1, "CheckBox6", "Trig", false, 70, 116, 74, 16);
    RightInverted = Check(this, GroupBox1, "RightInverted", "Inv", false, 70, 133, 74, 16);
    DCremovalR = Check(this, GroupBox1, "DCremovalR", "DCremoval", false, 70, 150, 74, 16);
    DCremovalR->SetHint("DC removal ");
    DAchB = Check(this, GroupBox1, "DAchB", "D/A", false, 70, 167, 74, 16);
    ValuesR = Check(this, GroupBox1, "ValuesR", "Values", false, 70, 184, 74, 16);
    ValuesR->SetHint("Real time values Right");
    // Uses the row at 201, which is free in channel A's column. It ends at 217, just above the
    // trigger box at 220.
    TrigLwR = Check(this, GroupBox1, "TrigLwR", "Trig left", false, 70, 201, 74, 16);
    TrigLwR->SetHint("Trigger left channel with right channel trigger");
    GroupBox3 = Group(this, GroupBox1, "GroupBox3", "Trigger ", 4, 220, 138, 54);
    GroupBox3->SetFontSize(TriggerGroupFontSize);
    Label14 = Label(this, GroupBox3, "Label14", "Slope", 4, 16, 23);
    PositiveR = Radio(this, GroupBox3, "PositiveR", "Positive", true, 27, 15, 52, 16);
    NegativeR = Radio(this, GroupBox3, "NegativeR", "Negative", false, 81, 15, 55, 16);
    Label13 = Label(this, GroupBox3, "Label13", "Delta Th % ", 4, 36, 62);
    DeltaThresholdR = Edit(this, GroupBox3, "DeltaThresholdR", "1", 68, 32, 44, 20);
    DeltaThresholdR->SetHint("Range of trigger threshold");
    UpDown2 = UpDownFor(this, GroupBox3, "UpDown2", DeltaThresholdR, 1, 999, 1, 112, 32, 17, 20);
    Label12 = Label(this, GroupBox1, "Label12", "Level", 4, 276, 36);
    CUR = Label(this, GroupBox1, "CUR", "-inf dB", 42, 276, 96);
    ProgressBar2 = Place<TProgressBar>(this, GroupBox1, "ProgressBar2", 4, 292, 138, 10);
    ProgressBar2->SetMax(65536);
}

// Fills the "Main" page with the display options of the spectrum. The check marks, texts and list
// indices given here are the starting state, and they are set before any handler is attached, so
// code that depends on them must read them itself at the start.
void TForm1Layout::BuildMainPage()
{
    TabSheet1 = Page(this, PageControl1, "TabSheet1", "Main");
    TTabSheet* p = TabSheet1;

    Label20 = Label(this, p, "Label20", "Channels", 4, 6, 54);
    // The order of the texts fixes the index of each choice, with "A" at 0 and "B cross A" at 10.
    // Inserting an entry in the middle shifts all those after it, for code that works with the
    // index.
    Channels = List(this, p, "Channels",
                    {"A", "B", "A and B", "A/B=Transfer func.", "B/A=Transfer func.", "XY", "A + B", "A - B", "B - A",
                     "A cross B", "B cross A"},
                    0, 60, 4, 150);
    Channels->SetHint("Channel(s) selection");
    // Equal to the number of entries, so the opened list shows all of them without scrolling. It
    // should grow when an entry is added.
    Channels->SetDropDownCount(11);

    Label1 = Label(this, p, "Label1", "X axis", 4, 30, 40);
    // Mixes three kinds of entries: "Fit screen" at index 0, the zoom factors at 1 to 5 and
    // "Octaves" at 6. From 1 to 5 the factor doubles at each step, so index 3 is x4, not x3.
    Xaxis = List(this, p, "Xaxis", {"Fit screen", "x1", "x2", "x4", "x8", "x16", "Octaves"}, 0, 46, 28, 90);
    Xaxis->SetHint("Spectrum X axis mode ");
    CheckBox12 = Check(this, p, "CheckBox12", "Log", false, 142, 30, 44);
    CheckBox12->SetHint("Spectrum X-axis linear/logarithmic scale");
    FULLvalue = Check(this, p, "FULLvalue", "true X", false, 190, 30, 70);
    FULLvalue->SetHint("rounded or true value for X spectrum axis");

    CheckBox3 = Check(this, p, "CheckBox3", "Lines", true, 4, 54, 56);
    Peak = Check(this, p, "Peak", "Hold", false, 62, 54, 50);
    Peak->SetHint("Spectrum peak hold");
    InfoSpectrum = Check(this, p, "InfoSpectrum", "Info ", false, 114, 54, 50);
    W3D = Check(this, p, "W3D", "3D", false, 166, 54, 40);
    THD = Check(this, p, "THD", "THD view", false, 4, 76, 84);
    THDn = Check(this, p, "THDn", "THD+Noise view ", false, 90, 76, 120);

    Label2 = Label(this, p, "Label2", "Avg", 4, 100, 30);
    // The index is not the averaging count. The two run in step only up to "5" at index 4; after
    // that index 5 means 10 and index 15 means 200, so the count has to come from the text or a
    // table.
    SpectrumAverage = List(this, p, "SpectrumAverage",
                           {"1", "2", "3", "4", "5", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "200"},
                           0, 36, 96, 56);
    SpectrumAverage->SetHint("Spectrum averaging real time");
    Label3 = Label(this, p, "Label3", "Octaves", 100, 100, 46);
    // Starts with index -1, so no band width is selected until one is chosen by the user or by
    // code.
    OctavesList = List(this, p, "OctavesList", {"1/1", "1/3", "1/6", "1/9", "1/12", "1/24"}, -1, 148, 96, 60);
    OctavesList->SetHint("Octaves band analysis ");

    // Two columns: three would leave "MinMax" less room than it needs.
    PixY = RadioGroup(this, p, "PixY", "Points/pix", {"Full", "Single", "MinMax"}, 0, 2, 4, 120, 132, 48);
    PixY->SetHint("Spectrum display option");
    // Carries the same caption as PixY but has no "Single", so "MinMax" is index 1 here and 2
    // there. Code shared between the two groups cannot compare the raw indices.
    RadioGroup1 = RadioGroup(this, p, "RadioGroup1", "Points/pix", {"Full", "MinMax"}, 0, 2, 140, 120, 136, 48);

    GroupBox4 = Group(this, p, "GroupBox4", "Y axis", 4, 172, 134, 70);
    CheckBox7 = Check(this, GroupBox4, "CheckBox7", "Log ", true, 6, 16, 50);
    Button15 = Button(this, GroupBox4, "Button15", "Auto", 70, 14, 58, 21);
    // Index 6 preselects "12 dB". The steps are uneven, so the value in dB cannot be calculated
    // from the index.
    StepYscale = List(this, GroupBox4, "StepYscale",
                      {"1 dB", "2 dB", "3 dB", "5 dB", "6 dB", "10 dB", "12 dB", "20 dB", "24 dB"}, 6, 4, 40, 62);
    // Index 4 preselects "6 div". In this list the number of divisions is the index plus 2.
    VOLTstep = List(this, GroupBox4, "VOLTstep",
                    {"2 div", "3 div", "4 div", "5 div", "6 div", "7 div", "8 div", "9 div", "10 div"}, 4, 68, 40, 60);
    VOLTstep->SetHint("Y axis VOLT spectrum step");

    GroupBox5 = Group(this, p, "GroupBox5", "X Freq. Range", 142, 172, 134, 126);
    CheckBox2 = Check(this, GroupBox5, "CheckBox2", "Automatic", true, 6, 16, 90);
    Label7 = Label(this, GroupBox5, "Label7", "Upper", 6, 38, 40);
    Edit13 = Edit(this, GroupBox5, "Edit13", "20000", 48, 36, 60);
    // Limits typing to six characters, so 999999 is the largest whole number that can be entered.
    // It does not check that the text is a number; the key and change handlers see what is typed.
    Edit13->SetMaxLength(6);
    Label15 = Label(this, GroupBox5, "Label15", "Lower", 6, 62, 40);
    Edit14 = Edit(this, GroupBox5, "Edit14", "0", 48, 60, 60);
    Edit14->SetMaxLength(6);
    Preset1 = Button(this, GroupBox5, "Preset1", "20 .. 20,000 Hz", 4, 82, 126, 20);
    Preset2 = Button(this, GroupBox5, "Preset2", "5,000 .. 10,000 Hz", 4, 102, 126, 20);

    SpeedButton1 = Button<TSpeedButton>(this, p, "SpeedButton1", "Freq  compensation", 4, 246, 134, 22);
    SpeedButton1->SetHint("Spectrum / Mic compensation");
    // As with the "On" button, the nonzero group and AllowAllUp turn it into a switch that one
    // click presses and the next releases.
    SpeedButton1->SetGroupIndex(3);
    SpeedButton1->SetAllowAllUp(true);
}

// Fills the "Tools" page: switches for the other windows, capture and screenshot buttons, log
// viewers and timing fields. Several controls share a place and are shown in turn, so their
// visibility must be changed in pairs.
void TForm1Layout::BuildToolsPage()
{
    TabSheet2 = Page(this, PageControl1, "TabSheet2", "Tools");
    TTabSheet* p = TabSheet2;

    CheckBox4 = Check(this, p, "CheckBox4", "Freq. meter", false, 4, 4, 86);
    CheckBox4->SetHint("Frequency meter window");
    CheckBox9 = Check(this, p, "CheckBox9", "Wave Gen.", false, 92, 4, 86);
    CheckBox9->SetHint("Wave Generator window");
    CheckBox14 = Check(this, p, "CheckBox14", "Phase", false, 180, 4, 70);
    CheckBox14->SetHint("Phase window");
    CheckBox15 = Check(this, p, "CheckBox15", "Volt meter", false, 4, 24, 86);
    CheckBox15->SetHint("Volt meter window");
    IMD = Check(this, p, "IMD", "ZRLC meter", false, 92, 24, 86);
    IMD->SetHint("Impedance meter - need a simple external hardware (see Settings/ZRLC)");
    CheckBox8 = Check(this, p, "CheckBox8", "Stay on top", false, 180, 24, 96);

    ButtonGenOn = Button(this, p, "ButtonGenOn", "WaveOn", 4, 44, 70);
    ButtonGenOn->SetHint("Direct ON/OFF for waveform generator");
    Button14 = Button(this, p, "Button14", "Info", 78, 44, 60);
    Button14->SetHint("Summary of main parameters");
    Label16 = Label(this, p, "Label16", "Buffer ms", 142, 48, 52);
    req = Edit(this, p, "req", "", 196, 44, 60);
    req->SetReadOnly(true);
    // Has the same position and width as the field req and is hidden. Showing it without hiding
    // req would put one on top of the other.
    GenFunTEMP = List(this, p, "GenFunTEMP", {}, -1, 196, 44, 60);
    GenFunTEMP->SetVisible(false);

    // The boxes on this page are stacked with gaps of 4: 70 + 46 + 4 = 120, 120 + 44 + 4 = 168,
    // 168 + 66 + 4 = 238, and 238 + 44 + 4 = 286 for the last row of fields. Making one box higher
    // means moving everything below it.
    GroupBox6 = Group(this, p, "GroupBox6", "Capture", 4, 70, 272, 46);
    Button9 = Button(this, GroupBox6, "Button9", "Capture spectrum", 4, 18, 128);
    // Covers the same spot as Button9 and is hidden at first. It is meant to take the button's
    // place during a capture, when a click on the bar asks for a stop. ProgressBar4 and Button12
    // form the same pair for the scope.
    ProgressBar3 = Place<TProgressBar>(this, GroupBox6, "ProgressBar3", 4, 18, 128, 22);
    ProgressBar3->SetHint("Click to STOP");
    ProgressBar3->SetVisible(false);
    Button12 = Button(this, GroupBox6, "Button12", "Capture scope", 138, 18, 128);
    ProgressBar4 = Place<TProgressBar>(this, GroupBox6, "ProgressBar4", 138, 18, 128, 22);
    ProgressBar4->SetHint("Click to STOP");
    ProgressBar4->SetVisible(false);

    GroupBox7 = Group(this, p, "GroupBox7", "Screenshot", 4, 120, 272, 44);
    Button1 = Button(this, GroupBox7, "Button1", "Spectrum", 4, 18, 84);
    Button2 = Button(this, GroupBox7, "Button2", "Scope", 92, 18, 84);
    SSview = Button(this, GroupBox7, "SSview", "View", 180, 18, 84);

    GroupBox8 = Group(this, p, "GroupBox8", "Log viewers", 4, 168, 272, 66);
    Button3 = Button(this, GroupBox8, "Button3", "Scope", 4, 18, 84);
    Button4 = Button(this, GroupBox8, "Button4", "Spectrum", 92, 18, 84);
    Gviewer = Button(this, GroupBox8, "Gviewer", "Thd/Zrlc", 180, 18, 84);
    CheckBox1 = Check(this, GroupBox8, "CheckBox1", "Manual", true, 4, 44, 80);
    ViewGraph = Button(this, GroupBox8, "ViewGraph", "Open graph", 92, 42, 84);
    // Hidden at the start, although its place next to the "Manual" check box stays reserved.
    ViewGraph->SetVisible(false);

    GroupBox9 = Group(this, p, "GroupBox9", "Uncertainty", 4, 238, 272, 44);
    ShowA = Check(this, GroupBox9, "ShowA", "Spect.", false, 4, 20, 60);
    ScopeAUC = Check(this, GroupBox9, "ScopeAUC", "Scope", false, 66, 20, 60);
    // Holds a single entry at first, "DC", which is selected. Index 0 is thus valid from the
    // beginning, unlike in the lists that start empty.
    FreqUC = List(this, GroupBox9, "FreqUC", {"DC"}, 0, 128, 18, 138);
    FreqUC->SetHint("Harmonic selection for spectrum statistic uncertainty window");

    UsedLabel = Label(this, p, "UsedLabel", "Used ms", 4, 290, 48);
    used = Edit(this, p, "used", "", 54, 286, 60);
    used->SetReadOnly(true);
    WaitLabel = Label(this, p, "WaitLabel", "Wait ms", 142, 290, 52);
    wait = Edit(this, p, "wait", "", 196, 286, 60);
    wait->SetReadOnly(true);
}

// Fills the "THD" page from top to bottom: signal source, measuring buttons, result line, output
// level and the list with its three buttons.
void TForm1Layout::BuildThdPage()
{
    // The trailing underscore matters: THD_ is this tab sheet, whereas THD is the "THD view" check
    // box on the main page.
    THD_ = Page(this, PageControl1, "THD_", "THD");
    TTabSheet* p = THD_;

    Source = RadioGroup(this, p, "Source", "Source", {"Int", "Ext"}, 0, 2, 4, 4, 110, 40);
    Label17 = Label(this, p, "Label17", "Int. source frequency", 118, 4, 130);
    // Empty with index -1 until it is filled elsewhere. Up to 20 frequencies then show at once
    // when the list is opened.
    FreqList = List(this, p, "FreqList", {}, -1, 118, 20, 110);
    FreqList->SetDropDownCount(20);

    MeasureS = Button<TSpeedButton>(this, p, "MeasureS", "Measure", 4, 48, 70);
    // Makes the button latch, so its pressed state tells whether a measurement is wanted.
    // AllowAllUp lets the same button stop it again.
    MeasureS->SetGroupIndex(2);
    MeasureS->SetAllowAllUp(true);
    MeasureS->SetHint("Start/Stop measuring THD");
    THDcal = Button(this, p, "THDcal", "Calibrate", 78, 48, 70);
    THDcal->SetHint("Calibrate the selected  frequency or  a set if auto enabled ");
    AutoTHD = Check(this, p, "AutoTHD", "Auto", false, 151, 50, 55);
    CalReset = Button(this, p, "CalReset", "CalReset", 206, 48, 70);
    CalReset->SetHint("Reset ALL calibration parameters");

    THDnoise = Check(this, p, "THDnoise", "+noise", false, 4, 76, 70);
    THDmean = Check(this, p, "THDmean", "Mean", false, 76, 76, 62);
    THDLevelSignal = Place<TProgressBar>(this, p, "THDLevelSignal", 142, 78, 134, 12);
    THDLevelSignal->SetMax(65536);

    Panel7 = Place<TPanel>(this, p, "Panel7", 4, 96, 272, 26);
    Panel7->SetBevelOuter(bvLowered);
    // The result text has room from 4 to 204 and Indicator follows at 210, both inside the sunken
    // panel. A text wider than 200 pixels does not fit.
    Labthd = Label(this, Panel7, "Labthd", ".......", 4, 4, 200, 18);
    Indicator = Label(this, Panel7, "Indicator", "--", 210, 4, 56, 18);

    Label18 = Label(this, p, "Label18", "Master output Level %", 4, 128, 144);
    // Slider and field show the same quantity and both start at 0. They are not coupled here, so a
    // handler that changes one has to update the other.
    OutVolume = Track(this, p, "OutVolume", trHorizontal, 0, 100, 0, 150, 124, 76, 24);
    OutLev = Edit(this, p, "OutLev", "0", 230, 126, 46);

    ListTHD = Place<TListBox>(this, p, "ListTHD", 4, 152, 200, 130);
    Add = Button(this, p, "Add", "Add", 208, 152, 68);
    Remove = Button(this, p, "Remove", "Del", 208, 178, 68);
    View = Button(this, p, "View", "View", 208, 204, 68);
}

// Connects controls to methods of the form. Each lambda holds a plain pointer to the form, so no
// event may arrive after the form is gone. Most handlers carry the name of their control, but
// several do not, and the assignment here is what decides which method runs. A control without a
// line here raises no call.
void TForm1Layout::BindEvents()
{
    // The action is passed on by reference, so FormClose can change it, for example to keep the
    // window open. Taking it by value in the lambda would lose that decision.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    // The key is also handed over by reference here and in the other key events. A handler that
    // sets it to 0 swallows the key, which works only while the lambda keeps the reference.
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject* s, char& k) { FormKeyPress(s, k); };
    // Attached only now, so the size changes during construction do not call FormResize while
    // controls are still missing.
    OnResize = [this](TObject* s) { FormResize(s); };

    OnButton->OnClick = [this](TObject* s) { OnButtonClick(s); };
    Button21->OnClick = [this](TObject* s) { Button21Click(s); };
    // The "Scope" button runs Button7Click. A search for a method named after Button23 leads
    // nowhere.
    Button23->OnClick = [this](TObject* s) { Button7Click(s); };
    Button24->OnClick = [this](TObject* s) { Button24Click(s); };
    Button22->OnClick = [this](TObject* s) { Button22Click(s); };
    Name->OnClick = [this](TObject* s) { NameClick(s); };
    Button25->OnClick = [this](TObject* s) { Button25Click(s); };
    Filter->OnClick = [this](TObject* s) { FilterClick(s); };
    Button27->OnClick = [this](TObject* s) { Button27Click(s); };
    Button26->OnClick = [this](TObject* s) { Button26Click(s); };
    Input->OnChange = [this](TObject* s) { InputChange(s); };
    Volume->OnChange = [this](TObject* s) { VolumeChange(s); };
    VolumeOut->OnChange = [this](TObject* s) { VolumeOutChange(s); };
    InputGain->OnClick = [this](TObject* s) { InputGainClick(s); };
    OutputGain->OnClick = [this](TObject* s) { OutputGainClick(s); };

    Panel1->OnPaint = [this](TObject* s) { Panel1Paint(s); };
    Panel1->OnResize = [this](TObject* s) { Panel1Resize(s); };
    Panel1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel1MouseDown(s, b, sh, x, y);
    };
    Panel1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel1MouseMove(s, sh, x, y); };
    PaintBox3->OnPaint = [this](TObject* s) { PaintBox3Paint(s); };
    PaintBox4->OnPaint = [this](TObject* s) { PaintBox4Paint(s); };
    PaintBox5->OnPaint = [this](TObject* s) { PaintBox5Paint(s); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };

    Panel3->OnPaint = [this](TObject* s) { Panel3Paint(s); };
    // The mouse events of the spectrum picture go to methods named after Panel2, and so does the
    // resize event of Panel4 below. The coordinates are relative to Panel3, the sender.
    Panel3->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel2MouseDown(s, b, sh, x, y);
    };
    Panel3->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel2MouseMove(s, sh, x, y); };
    Panel3->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel2MouseUp(s, b, sh, x, y);
    };
    Panel4->OnResize = [this](TObject* s) { Panel2Resize(s); };
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
    // Moving the mouse over the level scale calls Panel5MouseMove, though Panel5 is the axis strip
    // at the bottom. The x and y passed are those inside PaintBox1.
    PaintBox1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel5MouseMove(s, sh, x, y); };
    PaintBox2->OnPaint = [this](TObject* s) { PaintBox2Paint(s); };
    TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
    TrackBar15->OnChange = [this](TObject* s) { TrackBar15Change(s); };

    TrackBar5->OnChange = [this](TObject* s) { TrackBar5Change(s); };
    TrackBar7->OnChange = [this](TObject* s) { TrackBar7Change(s); };
    Button5->OnClick = [this](TObject* s) { Button5Click(s); };
    Button6->OnClick = [this](TObject* s) { Button6Click(s); };
    TrackBar10->OnChange = [this](TObject* s) { TrackBar10Change(s); };
    TrackBar12->OnChange = [this](TObject* s) { TrackBar12Change(s); };
    // Up-down controls also report which arrow was pressed, so these handlers have a second
    // parameter and cannot be shared with ordinary click handlers.
    ZOOML->OnClick = [this](TObject* s, TUDBtnType b) { ZOOMLClick(s, b); };
    ZOOMR->OnClick = [this](TObject* s, TUDBtnType b) { ZOOMRClick(s, b); };
    // The arrows of ZOOML do not cover typing, so the field has two events of its own: one for
    // each key and one for leaving the field. Edit4 and the two threshold fields are wired the
    // same way, whereas the read-only time fields need neither.
    Edit2->OnKeyPress = [this](TObject* s, char& k) { Edit2KeyPress(s, k); };
    Edit2->OnExit = [this](TObject* s) { Edit2Exit(s); };
    Edit4->OnKeyPress = [this](TObject* s, char& k) { Edit4KeyPress(s, k); };
    Edit4->OnExit = [this](TObject* s) { Edit4Exit(s); };
    TIMEDL->OnClick = [this](TObject* s, TUDBtnType b) { TIMEDLClick(s, b); };
    TIMEDR->OnClick = [this](TObject* s, TUDBtnType b) { TIMEDRClick(s, b); };
    ColorButton1->OnClick = [this](TObject* s) { ColorButton1Click(s); };
    ColorButton2->OnClick = [this](TObject* s) { ColorButton2Click(s); };
    CheckBox5->OnClick = [this](TObject* s) { CheckBox5Click(s); };
    CheckBox6->OnClick = [this](TObject* s) { CheckBox6Click(s); };
    RightInverted->OnClick = [this](TObject* s) { CheckBox5Click(s); };
    DCremovalL->OnClick = [this](TObject* s) { DCremovalLClick(s); };
    DCremovalR->OnClick = [this](TObject* s) { DCremovalRClick(s); };
    DAchA->OnClick = [this](TObject* s) { DAchAClick(s); };
    DAchB->OnClick = [this](TObject* s) { DAchBClick(s); };
    ValuesL->OnClick = [this](TObject* s) { ValuesLClick(s); };
    ValuesR->OnClick = [this](TObject* s) { ValuesRClick(s); };
    TrigLwR->OnClick = [this](TObject* s) { TrigLwRClick(s); };
    Positive->OnClick = [this](TObject* s) { PositiveClick(s); };
    Negative->OnClick = [this](TObject* s) { NegativeClick(s); };
    PositiveR->OnClick = [this](TObject* s) { PositiveRClick(s); };
    NegativeR->OnClick = [this](TObject* s) { NegativeRClick(s); };
    UpDown1->OnClick = [this](TObject* s, TUDBtnType b) { UpDown1Click(s, b); };
    UpDown2->OnClick = [this](TObject* s, TUDBtnType b) { UpDown2Click(s, b); };
    DeltaThreshold->OnKeyPress = [this](TObject* s, char& k) { DeltaThresholdKeyPress(s, k); };
    DeltaThresholdR->OnKeyPress = [this](TObject* s, char& k) { DeltaThresholdRKeyPress(s, k); };
    DeltaThreshold->OnExit = [this](TObject* s) { DeltaThresholdExit(s); };
    DeltaThresholdR->OnExit = [this](TObject* s) { DeltaThresholdRExit(s); };

    Channels->OnChange = [this](TObject* s) { ChannelsChange(s); };
    // The method is called XaxisClick but runs on OnChange, when another entry is chosen in the
    // list.
    Xaxis->OnChange = [this](TObject* s) { XaxisClick(s); };
    CheckBox12->OnClick = [this](TObject* s) { CheckBox12Click(s); };
    FULLvalue->OnClick = [this](TObject* s) { FULLvalueClick(s); };
    CheckBox3->OnClick = [this](TObject* s) { CheckBox3Click(s); };
    Peak->OnClick = [this](TObject* s) { PeakClick(s); };
    InfoSpectrum->OnClick = [this](TObject* s) { InfoSpectrumClick(s); };
    W3D->OnClick = [this](TObject* s) { W3DClick(s); };
    THD->OnClick = [this](TObject* s) { THDClick(s); };
    // Both view boxes share THDClick. The method has to look at the sender or at the two check
    // marks to know which one was clicked.
    THDn->OnClick = [this](TObject* s) { THDClick(s); };
    SpectrumAverage->OnChange = [this](TObject* s) { SpectrumAverageChange(s); };
    OctavesList->OnChange = [this](TObject* s) { OctavesListChange(s); };
    PixY->OnClick = [this](TObject* s) { PixYClick(s); };
    RadioGroup1->OnClick = [this](TObject* s) { RadioGroup1Click(s); };
    CheckBox7->OnClick = [this](TObject* s) { CheckBox7Click(s); };
    Button15->OnClick = [this](TObject* s) { Button15Click(s); };
    StepYscale->OnChange = [this](TObject* s) { StepYscaleChange(s); };
    VOLTstep->OnChange = [this](TObject* s) { VOLTstepChange(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    // This event fires for every change of the text, including changes made by code and half-typed
    // numbers. The handler must cope with an empty field and with an upper limit that is
    // momentarily below the lower one.
    Edit13->OnChange = [this](TObject* s) { Edit13Change(s); };
    Edit14->OnChange = [this](TObject* s) { Edit14Change(s); };
    Edit13->OnKeyPress = [this](TObject* s, char& k) { Edit13KeyPress(s, k); };
    Edit14->OnKeyPress = [this](TObject* s, char& k) { Edit14KeyPress(s, k); };
    Preset1->OnClick = [this](TObject* s) { Preset1Click(s); };
    Preset2->OnClick = [this](TObject* s) { Preset2Click(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };

    CheckBox4->OnClick = [this](TObject* s) { CheckBox4Click(s); };
    CheckBox9->OnClick = [this](TObject* s) { CheckBox9Click(s); };
    CheckBox14->OnClick = [this](TObject* s) { CheckBox14Click(s); };
    CheckBox15->OnClick = [this](TObject* s) { CheckBox15Click(s); };
    IMD->OnClick = [this](TObject* s) { IMDClick(s); };
    CheckBox8->OnClick = [this](TObject* s) { CheckBox8Click(s); };
    ButtonGenOn->OnClick = [this](TObject* s) { ButtonGenOnClick(s); };
    // This button has a key handler of its own in addition to the one of the form.
    ButtonGenOn->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { ButtonGenOnKeyDown(s, k, sh); };
    Button14->OnClick = [this](TObject* s) { Button14Click(s); };
    Button9->OnClick = [this](TObject* s) { Button9Click(s); };
    // Stops are taken from the press of the mouse button on the bar, which matches its "Click to
    // STOP" hint. The bar gets the event only while it is visible.
    ProgressBar3->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ProgressBar3MouseDown(s, b, sh, x, y);
    };
    Button12->OnClick = [this](TObject* s) { Button12Click(s); };
    ProgressBar4->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ProgressBar4MouseDown(s, b, sh, x, y);
    };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    SSview->OnClick = [this](TObject* s) { SSviewClick(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    Gviewer->OnClick = [this](TObject* s) { GviewerClick(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    ViewGraph->OnClick = [this](TObject* s) { ViewGraphClick(s); };
    ShowA->OnClick = [this](TObject* s) { ShowAClick(s); };
    ScopeAUC->OnClick = [this](TObject* s) { ScopeAUCClick(s); };

    Source->OnClick = [this](TObject* s) { SourceClick(s); };
    FreqList->OnChange = [this](TObject* s) { FreqListChange(s); };
    MeasureS->OnClick = [this](TObject* s) { MeasureSClick(s); };
    THDcal->OnClick = [this](TObject* s) { THDcalClick(s); };
    AutoTHD->OnClick = [this](TObject* s) { AutoTHDClick(s); };
    CalReset->OnClick = [this](TObject* s) { CalResetClick(s); };
    THDnoise->OnClick = [this](TObject* s) { THDnoiseClick(s); };
    THDmean->OnClick = [this](TObject* s) { THDmeanClick(s); };
    OutVolume->OnChange = [this](TObject* s) { OutVolumeChange(s); };
    OutLev->OnKeyPress = [this](TObject* s, char& k) { OutLevKeyPress(s, k); };
    // Bound to the plain click of the list box, so no row or column is passed despite the method's
    // name. The handler has to read the selected entry from ListTHD, where -1 means none.
    ListTHD->OnClick = [this](TObject* s) { ListTHDSelectCell(s); };
    Add->OnClick = [this](TObject* s) { AddClick(s); };
    Remove->OnClick = [this](TObject* s) { RemoveClick(s); };
    View->OnClick = [this](TObject* s) { ViewClick(s); };

    About1->OnClick = [this](TObject* s) { about1Click(s); };
    Help1->OnClick = [this](TObject* s) { Help1Click(s); };
    Info1->OnClick = [this](TObject* s) { Info1Click(s); };
    Standarddim1->OnClick = [this](TObject* s) { Standarddim1Click(s); };
    akeSpectrumscreenshot1->OnClick = [this](TObject* s) { akeSpectrumscreenshot1Click(s); };
    akeScopescreenshot1->OnClick = [this](TObject* s) { akeScopescreenshot1Click(s); };
    AutoscaleSpectrum1->OnClick = [this](TObject* s) { AutoscaleSpectrum1Click(s); };
    AdjustINPUTgainWindowsutility1->OnClick = [this](TObject* s) { AdjustINPUTgainWindowsutility1Click(s); };
    AdjustOUTPUTgainWindowsutility1->OnClick = [this](TObject* s) { AdjustOUTPUTgainWindowsutility1Click(s); };
    AUncertaintyEstimator1->OnClick = [this](TObject* s) { AUncertaintyEstimator1Click(s); };
    SpectrumStatisticUncertaintyEstimatorA1->OnClick = [this](TObject* s) {
        SpectrumStatisticUncertaintyEstimatorA1Click(s);
    };

    // From here on a timer that is running has something to call. Ticks come through the message
    // loop, so none can interrupt the constructor; handlers run one after another on the window's
    // thread.
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    Timer2->OnTimer = [this](TObject* s) { Timer2Timer(s); };
    TimerBoard->OnTimer = [this](TObject* s) { TimerBoardTimer(s); };
    TimerMemoTime->OnTimer = [this](TObject* s) { TimerMemoTimeTimer(s); };
    TimerTHD->OnTimer = [this](TObject* s) { TimerTHDTimer(s); };
    ThdAuto->OnTimer = [this](TObject* s) { ThdAutoTimer(s); };
    ThdAutoRead->OnTimer = [this](TObject* s) { ThdAutoReadTimer(s); };
    Killer->OnTimer = [this](TObject* s) { KillerTimer(s); };
    KillerScope->OnTimer = [this](TObject* s) { KillerScopeTimer(s); };
    FreqUC->OnChange = [this](TObject* s) { FreqUCChange(s); };
}
