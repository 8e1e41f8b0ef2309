/*
 * Builds the curve viewer's window in code: the constructor creates the menu, the bottom panel of
 * controls, the chart with its axes and series, and the dialogs, then calls BindEvents to connect
 * them to the handlers. The form owns the components, while the parent passed to each helper
 * decides where a control appears. Start values are set before any event is connected, so building
 * the window runs none of this class's handlers. What a menu item or button does is left to
 * virtual methods, apart from "Exit", which closes the form directly.
 */
#include "forms/GviewLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// The form owns the series, and SetParentChart is what makes it part of the chart. Marks are
// turned off here, so the mark styles the constructor sets later show only once some code makes
// the marks visible.
template <class T>
T* NewSeries(TComponent* owner, TChart* chart, const char* name, const String& title)
{
    auto* series = Named<T>(owner, name);
    series->SetTitle(title);
    series->SetParentChart(chart);
    series->Marks()->SetVisible(false);
    return series;
}

}  // namespace

TGviewLayout::TGviewLayout(TComponent* owner) : TForm(owner)
{
    SetName("GENviewer");
    SetCaption("Curve Viewer");
    SetFontName("Tahoma");
    SetClientWidth(921);
    SetClientHeight(482);

    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
    // The parent argument sets the menu level: Items() of the main menu gives an entry in the bar,
    // and File1 gives an entry in its drop-down. Entries are appended, so the order of these calls
    // is the order on screen.
    File1 = SubItem(this, MainMenu1->Items(), "File1", "File");
    Open1 = SubItem(this, File1, "Open1", "Open");
    Save1 = SubItem(this, File1, "Save1", "Save");
    Saveastext1 = SubItem(this, File1, "Saveastext1", "Save as Text file");
    SaveTextinclipboard1 = SubItem(this, File1, "SaveTextinclipboard1", "Save data as Text in clipboard");
    Saveclipboard1 = SubItem(this, File1, "Saveclipboard1", "Save graph in clipboard");
    Opentext1 = SubItem(this, File1, "Opentext1", "Open Text");
    Print1 = SubItem(this, File1, "Print1", "Print");
    Whitebackground1 = SubItem(this, File1, "Whitebackground1", "White background");
    Exit1 = SubItem(this, File1, "Exit1", "Exit");
    Xaxis1 = SubItem(this, MainMenu1->Items(), "Xaxis1", "X-axis");
    Logarithmic1 = SubItem(this, Xaxis1, "Logarithmic1", "Logarithmic X scale");
    View1 = SubItem(this, MainMenu1->Items(), "View1", "View");
    Ori = SubItem(this, View1, "Ori", "Original points");
    // The menu's tick starts on; code that reads the state through Checked relies on this start
    // value.
    Ori->SetChecked(true);
    Mark1 = SubItem(this, View1, "Mark1", "Marker");
    HelpMenu = SubItem(this, MainMenu1->Items(), "HelpMenu", "Help");
    Help1 = SubItem(this, HelpMenu, "Help1", "Help");
    MainMenu1->SetForm(this);

    // The menu bar lies over the top strip of the client area.
    MenuStrip = PlainPanel(this, this, "MenuStrip", alTop, 24);

    Panel1 = PlainPanel(this, this, "Panel1", alBottom, 58);
    // The three boxes fill the 921 px width with 6 px gaps: 4 + 612 = 616, then 622 + 150 = 772,
    // then 778 + 139 = 917, which leaves 4 px at the right.
    GroupBox1 = Group(this, Panel1, "GroupBox1", "Ydata", 4, 2, 612, 54);
    Button1 = Button(this, GroupBox1, "Button1", "Zoom out", 8, 20, 64, 24);
    Button4 = Button(this, GroupBox1, "Button4", "-15% x", 76, 20, 52, 24);
    Button5 = Button(this, GroupBox1, "Button5", "+15% x", 130, 20, 52, 24);
    Button8 = Button(this, GroupBox1, "Button8", "-15% y", 184, 20, 52, 24);
    Button9 = Button(this, GroupBox1, "Button9", "+15% y", 238, 20, 52, 24);
    // Captions are right-justified so that they end just before their readouts: Label2 ends at 298
    // + 96 = 394 and Label3 starts at 398; Label9 ends at 530 and Label8 starts at 534. A wider
    // readout needs the controls after it moved too.
    Label2 = Label(this, GroupBox1, "Label2", "X :", 298, 24, 96, 16);
    Label2->SetAlignment(taRightJustify);
    Label3 = Label(this, GroupBox1, "Label3", "0", 398, 24, 66, 16);
    Label9 = Label(this, GroupBox1, "Label9", "Y:", 466, 24, 64, 16);
    Label9->SetAlignment(taRightJustify);
    Label8 = Label(this, GroupBox1, "Label8", "0", 534, 24, 74, 16);

    GroupBox2 = Group(this, Panel1, "GroupBox2", "Fitting method", 622, 2, 150, 54);
    Tipo = List(this, GroupBox2, "Tipo", {"None", "Cubic Spline", "Beta Spline", "Linear"}, 0, 8, 20, 134);
    GroupBox6 = Group(this, Panel1, "GroupBox6", "", 778, 2, 139, 54);
    CheckBox1 = Check(this, GroupBox6, "CheckBox1", "Show legend", true, 10, 22, 120);

    // The client area of 482 px less 24 for MenuStrip and 58 for Panel1 leaves the 400 given here.
    // Alignment sets the real size, so this number only has to be plausible.
    Panel2 = PlainPanel(this, this, "Panel2", alClient, 400);
    TrackBar3 = Aligned<TTrackBar>(this, Panel2, "TrackBar3", alBottom, 24);
    TrackBar3->SetOrientation(trHorizontal);
    // Both bars run from -100 to 100 with a tick every 10 positions, so zero lies in the middle
    // and a shift can go either way.
    TrackBar3->SetMin(-100);
    TrackBar3->SetMax(100);
    TrackBar3->SetFrequency(10);
    TrackBar4 = Aligned<TTrackBar>(this, Panel2, "TrackBar4", alRight, 24);
    TrackBar4->SetOrientation(trVertical);
    TrackBar4->SetMin(-100);
    TrackBar4->SetMax(100);
    TrackBar4->SetFrequency(10);

    Chart1 = Aligned<TChart>(this, Panel2, "Chart1", alClient, 300);
    Chart1->SetColor(clBlack);
    Chart1->SetCursor(crCross);
    Chart1->Title()->SetCaption("Impedance");
    Chart1->Title()->Font()->SetColor(clWhite);
    Chart1->Foot()->SetCaption("Time");
    // The foot's default ink is the chart's black: on the black chart it
    // would not be seen.
    Chart1->Foot()->Font()->SetColor(clSilver);
    Chart1->SetAnimatedZoom(true);
    Chart1->SetAnimatedZoomSteps(4);
    // The labels and titles need light or coloured inks because the chart's background is black;
    // code that changes the background has to revisit these colours.
    for (TChartAxis* axis : {Chart1->BottomAxis(), Chart1->LeftAxis(), Chart1->RightAxis()}) {
        axis->LabelsFont()->SetColor(clSilver);
        axis->Title()->Font()->SetColor(clTeal);
        axis->Title()->Font()->SetStyle(TFontStyles() << fsBold);
    }
    // The time axis keeps the fixed range 0 to 20000 whatever the data, while the left axis below
    // scales itself to the values.
    Chart1->BottomAxis()->SetAutomatic(false);
    Chart1->BottomAxis()->SetMinMax(0, 20000);
    Chart1->BottomAxis()->Title()->SetCaption("mS");
    Chart1->LeftAxis()->SetAutomatic(true);
    Chart1->LeftAxis()->Title()->SetCaption("Z (ohm)");
    // Groups thousands and shows up to four decimals without trailing zeros: 1234.5 gives 1,234.5
    // and 12 gives 12, with the separators of the locale.
    Chart1->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    Chart1->RightAxis()->Title()->SetCaption("GENviewer");
    Chart1->RightAxis()->Title()->SetVisible(false);

    // Each curve gets a line series followed by a point series. Both lines are lime, so colour
    // alone does not tell the two curves apart.
    SGENviewer = NewSeries<TFastLineSeries>(this, Chart1, "SGENviewer", "Smooth");
    SGENviewer->SetSeriesColor(clLime);
    SGENviewer->Marks()->SetStyle(smsLabelValue);
    Series3 = NewSeries<TPointSeries>(this, Chart1, "Series3", "Points");
    Series3->SetPointerStyle(psRectangle);
    Series3->Marks()->SetStyle(smsXY);
    Series2 = NewSeries<TFastLineSeries>(this, Chart1, "Series2", "Smooth2");
    Series2->SetSeriesColor(clLime);
    Series2->Marks()->SetStyle(smsLabelValue);
    Series4 = NewSeries<TPointSeries>(this, Chart1, "Series4", "Points2");
    Series4->SetPointerStyle(psRectangle);
    Series4->Marks()->SetStyle(smsXY);

    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");
    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    PrintDialog1 = Named<TPrintDialog>(this, "PrintDialog1");

    // Has to come last, because BindEvents dereferences the controls created above.
    BindEvents();
}

// Each lambda captures this and calls a virtual method, so an override in a derived class is found
// when the event fires and the derived class need not assign events itself. Assigning one of these
// events again elsewhere replaces the link made here.
void TGviewLayout::BindEvents()
{
    Open1->OnClick = [this](TObject* s) { Open1Click(s); };
    Save1->OnClick = [this](TObject* s) { Save1Click(s); };
    Saveastext1->OnClick = [this](TObject* s) { Saveastext1Click(s); };
    SaveTextinclipboard1->OnClick = [this](TObject* s) { SaveTextinclipboard1Click(s); };
    Saveclipboard1->OnClick = [this](TObject* s) { Saveclipboard1Click(s); };
    Opentext1->OnClick = [this](TObject* s) { Opentext1Click(s); };
    Print1->OnClick = [this](TObject* s) { Print1Click(s); };
    Whitebackground1->OnClick = [this](TObject* s) { Whitebackground1Click(s); };
    Logarithmic1->OnClick = [this](TObject* s) { Logarithmic1Click(s); };
    Ori->OnClick = [this](TObject* s) { OriClick(s); };
    Mark1->OnClick = [this](TObject* s) { Mark1Click(s); };
    Help1->OnClick = [this](TObject* s) { Help1Click(s); };
    // "Exit" closes the viewer (ends it when shown modally).
    Exit1->OnClick = [this](TObject*) { Close(); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    Button5->OnClick = [this](TObject* s) { Button5Click(s); };
    Button8->OnClick = [this](TObject* s) { Button8Click(s); };
    Button9->OnClick = [this](TObject* s) { Button9Click(s); };
    Tipo->OnChange = [this](TObject* s) { TipoChange(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    TrackBar3->OnChange = [this](TObject* s) { TrackBar3Change(s); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };
    Chart1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Chart1MouseMove(s, sh, x, y); };
    Chart1->OnAfterDraw = [this](TObject* s) { Chart1AfterDraw(s); };
    Chart1->OnScroll = [this](TObject* s) { Chart1Scroll(s); };
    Chart1->OnZoom = [this](TObject* s) { Chart1Zoom(s); };
    Chart1->OnUndoZoom = [this](TObject* s) { Chart1UndoZoom(s); };
    Chart1->OnClickSeries = [this](TChart* c, TChartSeries* s, int i, TMouseButton b, TShiftState sh, int x,
                                   int y) { Chart1ClickSeries(c, s, i, b, sh, x, y); };
    OnShow = [this](TObject* s) { FormShow(s); };
    // The action is passed by reference, so an override of FormClose can change what closing does
    // to the form.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}
