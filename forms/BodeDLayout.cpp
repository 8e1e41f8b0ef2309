#include "forms/BodeDLayout.h"

#include "forms/LayoutBuilder.h"
#include "forms/ViewerLayoutParts.h"

using namespace layout_builder;
using namespace viewer_layout;

TBodeDLayout::TBodeDLayout(TComponent* owner) : TForm(owner)
{
    SetName("BodeD");
    SetCaption("Frequency spectrum");
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetClientWidth(771);
    SetClientHeight(561);

    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
    File1 = SubItem(this, MainMenu1->Items(), "File1", "File");
    Open1 = SubItem(this, File1, "Open1", "Open Spectrum");
    OpenPhase1 = SubItem(this, File1, "OpenPhase1", "Open Phase");
    Save1 = SubItem(this, File1, "Save1", "Save Spectrum");
    SavePhase1 = SubItem(this, File1, "SavePhase1", "Save Phase");
    Saveastext1 = SubItem(this, File1, "Saveastext1", "Save Spectrum as text");
    SavePhaseastext1 = SubItem(this, File1, "SavePhaseastext1", "Save Phase as text");
    Print1 = SubItem(this, File1, "Print1", "Print Spectrum");
    PrintPhase1 = SubItem(this, File1, "PrintPhase1", "Print Phase");
    Printwhitebackcolor1 = SubItem(this, File1, "Printwhitebackcolor1", "Print white back color");
    Saveclipboard1 = SubItem(this, File1, "Saveclipboard1", "Save clipboard");
    Exit1 = SubItem(this, File1, "Exit1", "Exit");
    Xaxis1 = SubItem(this, MainMenu1->Items(), "Xaxis1", "X-axis");
    Mark1 = SubItem(this, Xaxis1, "Mark1", "Mark Spectrum");
    Logarithmic1 = SubItem(this, Xaxis1, "Logarithmic1", "Logarithmic Spectrum");
    MarkPhase1 = SubItem(this, Xaxis1, "MarkPhase1", "Mark Phase");
    LogarithmicPhase1 = SubItem(this, Xaxis1, "LogarithmicPhase1", "Logarithmic Phase");
    View1 = SubItem(this, MainMenu1->Items(), "View1", "View");
    Spectrumenable1 = SubItem(this, View1, "Spectrumenable1", "Spectrum");
    Phase1 = SubItem(this, View1, "Phase1", "Phase");
    Help1 = SubItem(this, MainMenu1->Items(), "Help1", "Help");
    MainMenu1->SetForm(this);

    // The menu bar lies over the top strip of the client area.
    MenuStrip = PlainPanel(this, this, "MenuStrip", alTop, 24);

    Panel1 = PlainPanel(this, this, "Panel1", alBottom, 101);
    GroupBox1 = Group(this, Panel1, "GroupBox1", "Spectrum", 4, 1, 500, 49);
    ZoomRow(this, GroupBox1,
            {{"Button1", "Button4", "Button5", "Button8", "Button9"}, "Label2", "X :", "Label3", "Label9", "Y :",
             "Label8"},
            {{&Button1, &Button4, &Button5, &Button8, &Button9}, &Label2, &Label3, &Label9, &Label8});
    GroupBox3 = Group(this, Panel1, "GroupBox3", "Phase", 4, 51, 500, 49);
    ZoomRow(this, GroupBox3,
            {{"Button2", "Button3", "Button6", "Button7", "Button10"}, "Label4", "X :", "Label5", "Label6", "Y :",
             "Label7"},
            {{&Button2, &Button3, &Button6, &Button7, &Button10}, &Label4, &Label5, &Label6, &Label7});
    GroupBox2 = Group(this, Panel1, "GroupBox2", "Spectrum adj", 508, 1, 150, 49);
    Label1 = Label(this, GroupBox2, "Label1", "Smooth = ", 8, 22, 136, 16);
    GroupBox4 = Group(this, Panel1, "GroupBox4", "Phase adj ", 508, 51, 150, 49);
    Label10 = Label(this, GroupBox4, "Label10", "Threshold = ", 8, 22, 136, 16);
    Inter = Check(this, Panel1, "Inter", "Interlock", false, 664, 12, 100);
    ProgressBar1 = Place<TProgressBar>(this, Panel1, "ProgressBar1", 664, 64, 100, 16);

    // The two chart panels are placed by the window (ArrangePanels).
    PanelCharts = PlainPanel(this, this, "PanelCharts", alClient, 436);
    PanelSpectrum = Place<TPanel>(this, PanelCharts, "PanelSpectrum", 0, 0, 771, 218);
    PanelSpectrum->SetBevelOuter(bvNone);
    TrackBar3 = ChartBar(this, PanelSpectrum, "TrackBar3", true);
    TrackBar4 = ChartBar(this, PanelSpectrum, "TrackBar4", false);
    Chart1 = NewChart(this, PanelSpectrum, "Chart1", "FREQUENCY SPECTRUM", "Frequency", "Hz", "dB");
    Chart1->BottomAxis()->SetAutomatic(false);
    Chart1->BottomAxis()->SetMinMax(0, 20000);
    Chart1->BottomAxis()->SetAxisValuesFormat("#,##0.####");
    Chart1->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    Series1 = NewSeries(this, Chart1, "Series1", "B (Right)", clRed, true);
    Series2 = NewSeries(this, Chart1, "Series2", "A (Left)", clLime, true);
    Series5 = NewSeries(this, Chart1, "Series5", "A+B", clYellow, true);

    PanelPhase = Place<TPanel>(this, PanelCharts, "PanelPhase", 0, 218, 771, 218);
    PanelPhase->SetBevelOuter(bvNone);
    TrackBar1 = ChartBar(this, PanelPhase, "TrackBar1", true);
    TrackBar2 = ChartBar(this, PanelPhase, "TrackBar2", false);
    Chart2 = NewChart(this, PanelPhase, "Chart2", "PHASE SPECTRUM", "Frequency", "Hz", "Dg");
    Chart2->BottomAxis()->SetAutomatic(false);
    Chart2->BottomAxis()->SetMinMax(0, 20000);
    Chart2->BottomAxis()->SetAxisValuesFormat("#,##0.####");
    Chart2->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    Chart2->LeftAxis()->SetAutomatic(false);
    Chart2->LeftAxis()->SetMinMax(-180, 180);
    FastLineSeries1 = NewSeries(this, Chart2, "FastLineSeries1", "B (Right)", clRed, true);
    FastLineSeries2 = NewSeries(this, Chart2, "FastLineSeries2", "A (Left)", clLime, true);
    FastLineSeries5 = NewSeries(this, Chart2, "FastLineSeries5", "A+B", clYellow, true);

    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");
    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    PrintDialog1 = Named<TPrintDialog>(this, "PrintDialog1");

    BindEvents();
}

void TBodeDLayout::BindEvents()
{
    auto click = [this](TMenuItem* item, void (TBodeDLayout::*handler)(TObject*)) {
        item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    click(Open1, &TBodeDLayout::Open1Click);
    click(OpenPhase1, &TBodeDLayout::OpenPhase1Click);
    click(Save1, &TBodeDLayout::Save1Click);
    click(SavePhase1, &TBodeDLayout::SavePhase1Click);
    click(Saveastext1, &TBodeDLayout::Saveastext1Click);
    click(SavePhaseastext1, &TBodeDLayout::SavePhaseastext1Click);
    click(Print1, &TBodeDLayout::Print1Click);
    click(PrintPhase1, &TBodeDLayout::PrintPhase1Click);
    click(Printwhitebackcolor1, &TBodeDLayout::Printwhitebackcolor1Click);
    click(Saveclipboard1, &TBodeDLayout::Saveclipboard1Click);
    click(Exit1, &TBodeDLayout::Exit1Click);
    click(Mark1, &TBodeDLayout::Mark1Click);
    click(Logarithmic1, &TBodeDLayout::Logarithmic1Click);
    click(MarkPhase1, &TBodeDLayout::MarkPhase1Click);
    click(LogarithmicPhase1, &TBodeDLayout::LogarithmicPhase1Click);
    click(Spectrumenable1, &TBodeDLayout::Spectrumenable1Click);
    click(Phase1, &TBodeDLayout::Phase1Click);
    click(Help1, &TBodeDLayout::Help1Click);
    auto button = [this](TButton* b, void (TBodeDLayout::*handler)(TObject*)) {
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    button(Button1, &TBodeDLayout::Button1Click);
    button(Button2, &TBodeDLayout::Button2Click);
    button(Button3, &TBodeDLayout::Button3Click);
    button(Button4, &TBodeDLayout::Button4Click);
    button(Button5, &TBodeDLayout::Button5Click);
    button(Button6, &TBodeDLayout::Button6Click);
    button(Button7, &TBodeDLayout::Button7Click);
    button(Button8, &TBodeDLayout::Button8Click);
    button(Button9, &TBodeDLayout::Button9Click);
    button(Button10, &TBodeDLayout::Button10Click);
    Panel1->OnClick = [this](TObject* s) { Panel1Click(s); };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
    TrackBar3->OnChange = [this](TObject* s) { TrackBar3Change(s); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };
    using L = TBodeDLayout;
    BindChart<L>(this, Chart1,
                 {&L::Chart1MouseMove, &L::Chart1AfterDraw, &L::Chart1Zoom, &L::Chart1UndoZoom, &L::Chart1Scroll});
    BindChart<L>(this, Chart2,
                 {&L::Chart2MouseMove, &L::Chart2AfterDraw, &L::Chart2Zoom, &L::Chart2UndoZoom, &L::Chart2Scroll});
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
}
