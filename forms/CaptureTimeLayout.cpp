#include "forms/CaptureTimeLayout.h"

#include "forms/LayoutBuilder.h"
#include "forms/ViewerLayoutParts.h"

using namespace layout_builder;
using namespace viewer_layout;

TCaptureTimeLayout::TCaptureTimeLayout(TComponent* owner) : TForm(owner)
{
    SetName("CaptureTime");
    SetCaption("Time Series");
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetClientWidth(873);
    SetClientHeight(646);

    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
    File1 = SubItem(this, MainMenu1->Items(), "File1", "File");
    Open2 = SubItem(this, File1, "Open2", "Open");
    Save1 = SubItem(this, File1, "Save1", "Save");
    Open1 = SubItem(this, File1, "Open1", "Save as Text file");
    SavedataasTextinclipboard1 = SubItem(this, File1, "SavedataasTextinclipboard1", "Save data as Text in clipboard");
    Savetoclip1 = SubItem(this, File1, "Savetoclip1", "Save to clipboard");
    Printwithwhitebackcolor1 = SubItem(this, File1, "Printwithwhitebackcolor1", "Print white background");
    Print1 = SubItem(this, File1, "Print1", "Print time series");
    Printspectrum1 = SubItem(this, File1, "Printspectrum1", "Print spectrum");
    Close1 = SubItem(this, File1, "Close1", "Close");
    DA1 = SubItem(this, MainMenu1->Items(), "DA1", "D/A");
    FULLDAChA1 = SubItem(this, DA1, "FULLDAChA1", "D/A Ch A");
    FULLDAChB1 = SubItem(this, DA1, "FULLDAChB1", "D/A Ch B");
    Xaxis1 = SubItem(this, MainMenu1->Items(), "Xaxis1", "X-axis");
    Marks1 = SubItem(this, Xaxis1, "Marks1", "Marks time");
    Logarithmic1 = SubItem(this, Xaxis1, "Logarithmic1", "Logarithmic time");
    Marksspectrum1 = SubItem(this, Xaxis1, "Marksspectrum1", "Marks spectrum");
    Logaritmicspectrum1 = SubItem(this, Xaxis1, "Logaritmicspectrum1", "Logaritmic spectrum");
    Spectrum1 = SubItem(this, MainMenu1->Items(), "Spectrum1", "View");
    Spectrumenable1 = SubItem(this, Spectrum1, "Spectrumenable1", "Spectrum");
    Time = SubItem(this, Spectrum1, "Time", "Time");
    A1 = SubItem(this, Spectrum1, "A1", "A");
    B1 = SubItem(this, Spectrum1, "B1", "B");
    Help1 = SubItem(this, MainMenu1->Items(), "Help1", "Help");
    MainMenu1->SetForm(this);

    // The menu bar lies over the top strip of the client area.
    MenuStrip = PlainPanel(this, this, "MenuStrip", alTop, 24);

    Panel1 = PlainPanel(this, this, "Panel1", alBottom, 106);
    GroupBox4 = Group(this, Panel1, "GroupBox4", "Time", 4, 2, 500, 50);
    ZoomRow(this, GroupBox4,
            {{"Button3", "Button11", "Button12", "Button6", "Button7"}, "Label1", "X: ", "Label3", "Label7", "Y: ",
             "Label8"},
            {{&Button3, &Button11, &Button12, &Button6, &Button7}, &Label1, &Label3, &Label7, &Label8});
    GroupBox5 = Group(this, Panel1, "GroupBox5", "Spectrum", 4, 54, 500, 50);
    ZoomRow(this, GroupBox5,
            {{"Button1", "Button4", "Button5", "Button8", "Button9"}, "Label2", "X :", "Label4", "Label9", "Y :",
             "Label10"},
            {{&Button1, &Button4, &Button5, &Button8, &Button9}, &Label2, &Label4, &Label9, &Label10});
    GroupBox6 = Group(this, Panel1, "GroupBox6", "", 508, 2, 176, 50);
    AS = Check(this, GroupBox6, "AS", "Auto", false, 8, 14, 50);
    Button2 = Button<TButton>(this, GroupBox6, "Button2", "Compute spectrum", 60, 10, 110, 24);
    Button2->SetEnabled(false);
    ProgressBar1 = Place<TProgressBar>(this, GroupBox6, "ProgressBar1", 8, 37, 162, 9);
    ProgressBar1->SetVisible(false);
    LabelSampling = Label(this, Panel1, "LabelSampling", "Sampling", 688, 6, 60, 16);
    FreqSamp = List(this, Panel1, "FreqSamp", {}, -1, 750, 3, 118, 21, csDropDown);
    LabelSmoothing = Label(this, Panel1, "LabelSmoothing", "Smoothing", 688, 30, 60, 16);
    Smooth = List(this, Panel1, "Smooth",
                  {"None", "Hanning", "Blackman", "Blackman opt.", "Bartlett", "Hamming", "FlatTop", "Blackman Exact"},
                  0, 750, 27, 118);
    GroupBox1 = Group(this, Panel1, "GroupBox1", "Channel A (A+B) D/A conversion", 508, 54, 180, 50);
    CGauge1 = Place<TProgressBar>(this, GroupBox1, "CGauge1", 8, 22, 164, 18);
    GroupBox2 = Group(this, Panel1, "GroupBox2", "Channel B D/A conversion", 692, 54, 176, 50);
    CGauge2 = Place<TProgressBar>(this, GroupBox2, "CGauge2", 8, 22, 160, 18);

    // The two chart panels are placed by the window (ArrangePanels).
    PanelCharts = PlainPanel(this, this, "PanelCharts", alClient, 500);
    PanelTime = Place<TPanel>(this, PanelCharts, "PanelTime", 0, 0, 873, 516);
    PanelTime->SetBevelOuter(bvNone);
    TrackBar1 = ChartBar(this, PanelTime, "TrackBar1", true);
    TrackBar2 = ChartBar(this, PanelTime, "TrackBar2", false);
    Chart1 = NewChart(this, PanelTime, "Chart1", "Time series", "Time", "mS", "%FS");
    Chart1->BottomAxis()->SetAutomatic(false);
    Chart1->BottomAxis()->SetMinMax(0, 100);
    Chart1->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    Series1 = NewSeries(this, Chart1, "Series1", "B (Right)", clRed, true);
    Series2 = NewSeries(this, Chart1, "Series2", "A (Left)", clLime, true);
    Series5 = NewSeries(this, Chart1, "Series5", "A+B(Left + Right)", clYellow, true);
    Series3 = NewSeries(this, Chart1, "Series3", "A (Left) D/A", clLime, false);
    Series4 = NewSeries(this, Chart1, "Series4", "B (Right) D/A", clRed, false);

    PanelSpectrum = Place<TPanel>(this, PanelCharts, "PanelSpectrum", 0, 0, 873, 258);
    PanelSpectrum->SetBevelOuter(bvNone);
    PanelSpectrum->SetVisible(false);
    TrackBar3 = ChartBar(this, PanelSpectrum, "TrackBar3", true);
    TrackBar4 = ChartBar(this, PanelSpectrum, "TrackBar4", false);
    Chart2 = NewChart(this, PanelSpectrum, "Chart2", "Spectrum", "Frequency", "Hz", "dB");
    Chart2->BottomAxis()->SetIncrement(30);
    FastLineSeries1 = NewSeries(this, Chart2, "FastLineSeries1", "B (Right)", clGreen, true);
    FastLineSeries2 = NewSeries(this, Chart2, "FastLineSeries2", "A (Left)", clLime, true);
    FastLineSeries3 = NewSeries(this, Chart2, "FastLineSeries3", "A (Left) D/A", clLime, false);
    FastLineSeries4 = NewSeries(this, Chart2, "FastLineSeries4", "B (Right) D/A", clRed, false);
    FastLineSeries5 = NewSeries(this, Chart2, "FastLineSeries5", "A+B(Left + Right)", clYellow, true);

    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");
    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    PrintDialog1 = Named<TPrintDialog>(this, "PrintDialog1");

    BindEvents();
}

void TCaptureTimeLayout::BindEvents()
{
    auto click = [this](TMenuItem* item, void (TCaptureTimeLayout::*handler)(TObject*)) {
        item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    click(Open2, &TCaptureTimeLayout::Open2Click);
    click(Save1, &TCaptureTimeLayout::Save1Click);
    click(Open1, &TCaptureTimeLayout::Open1Click);
    click(SavedataasTextinclipboard1, &TCaptureTimeLayout::SavedataasTextinclipboard1Click);
    click(Savetoclip1, &TCaptureTimeLayout::Savetoclip1Click);
    click(Printwithwhitebackcolor1, &TCaptureTimeLayout::Printwithwhitebackcolor1Click);
    click(Print1, &TCaptureTimeLayout::Print1Click);
    click(Printspectrum1, &TCaptureTimeLayout::Printspectrum1Click);
    click(Close1, &TCaptureTimeLayout::Close1Click);
    click(FULLDAChA1, &TCaptureTimeLayout::FULLDAChA1Click);
    click(FULLDAChB1, &TCaptureTimeLayout::FULLDAChB1Click);
    click(Marks1, &TCaptureTimeLayout::Marks1Click);
    click(Logarithmic1, &TCaptureTimeLayout::Logarithmic1Click);
    click(Marksspectrum1, &TCaptureTimeLayout::Marksspectrum1Click);
    click(Logaritmicspectrum1, &TCaptureTimeLayout::Logaritmicspectrum1Click);
    click(Spectrumenable1, &TCaptureTimeLayout::Spectrumenable1Click);
    click(Time, &TCaptureTimeLayout::TimeClick);
    click(Help1, &TCaptureTimeLayout::Help1Click);
    auto button = [this](TButton* b, void (TCaptureTimeLayout::*handler)(TObject*)) {
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    button(Button1, &TCaptureTimeLayout::Button1Click);
    button(Button2, &TCaptureTimeLayout::Button2Click);
    button(Button3, &TCaptureTimeLayout::Button3Click);
    button(Button4, &TCaptureTimeLayout::Button4Click);
    button(Button5, &TCaptureTimeLayout::Button5Click);
    button(Button6, &TCaptureTimeLayout::Button6Click);
    button(Button7, &TCaptureTimeLayout::Button7Click);
    button(Button8, &TCaptureTimeLayout::Button8Click);
    button(Button9, &TCaptureTimeLayout::Button9Click);
    button(Button11, &TCaptureTimeLayout::Button11Click);
    button(Button12, &TCaptureTimeLayout::Button12Click);
    AS->OnClick = [this](TObject* s) { ASClick(s); };
    FreqSamp->OnChange = [this](TObject* s) { FreqSampChange(s); };
    Smooth->OnChange = [this](TObject* s) { SmoothChange(s); };
    Panel1->OnClick = [this](TObject* s) { Panel1Click(s); };
    CGauge1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        CGauge1MouseDown(s, b, sh, x, y);
    };
    CGauge2->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        CGauge2MouseDown(s, b, sh, x, y);
    };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
    TrackBar3->OnChange = [this](TObject* s) { TrackBar3Change(s); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };
    using L = TCaptureTimeLayout;
    BindChart<L>(this, Chart1,
                 {&L::Chart1MouseMove, &L::Chart1AfterDraw, &L::Chart1Zoom, &L::Chart1UndoZoom, &L::Chart1Scroll});
    BindChart<L>(this, Chart2,
                 {&L::Chart2MouseMove, &L::Chart2AfterDraw, &L::Chart2Zoom, &L::Chart2UndoZoom, &L::Chart2Scroll});
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}
