/*
 * Builds the time-series viewer on the same two-chart base form as the spectrum and phase viewer.
 * The constructor adds the menus, then the bottom panel with zoom rows, spectrum options and D/A
 * gauges, then the time chart and a spectrum chart that starts hidden. FinishFrame and BindEvents
 * close the sequence, because they come after the controls they depend on. At run time events
 * reach virtual handlers with empty bodies, through pointer tables for menu items and buttons and
 * through single lambdas for the rest, and a derived class supplies the behaviour.
 */
#include "forms/CaptureTimeLayout.h"

#include "forms/LayoutBuilder.h"
#include "forms/ViewerLayoutParts.h"

using namespace layout_builder;
using namespace viewer_layout;

// The width 873 given to the base is repeated for both chart panels below and has to change
// together with them.
TCaptureTimeLayout::TCaptureTimeLayout(TComponent* owner)
    : TTwoChartViewerLayout(owner, "CaptureTime", "Time Series", 873, 646)
{
    File1 = SubItem(this, MainMenu1->Items(), "File1", "File");
    Open2 = SubItem(this, File1, "Open2", "Open");
    Save1 = SubItem(this, File1, "Save1", "Save");
    // The member names mislead here: Open1 saves as text, while Open2 above is the real "Open". Go
    // by the caption when overriding Open1Click or Open2Click.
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
    // Spectrum1 is the top-level "View" menu; the entry that stands for the spectrum itself is
    // Spectrumenable1.
    Spectrum1 = SubItem(this, MainMenu1->Items(), "Spectrum1", "View");
    Spectrumenable1 = SubItem(this, Spectrum1, "Spectrumenable1", "Spectrum");
    Time = SubItem(this, Spectrum1, "Time", "Time");
    A1 = SubItem(this, Spectrum1, "A1", "A");
    B1 = SubItem(this, Spectrum1, "B1", "B");
    Help1 = SubItem(this, MainMenu1->Items(), "Help1", "Help");
    // The panel is 106 high for two rows of groups 50 high, at 2 to 52 and 54 to 104, which leaves
    // 2 at the bottom.
    PlaceFrame(106, 500);
    GroupBox4 = Group(this, Panel1, "GroupBox4", "Time", 4, 2, 500, 50);
    // Names and member addresses pair up by position, so both lists have to be edited together.
    // The third button, for example, is named "Button12" and stored through &Button12, which is
    // what later ties it to Button12Click.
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
    // Starts disabled, so a click cannot reach Button2Click until other code enables the button.
    Button2->SetEnabled(false);
    ProgressBar1 = Place<TProgressBar>(this, GroupBox6, "ProgressBar1", 8, 37, 162, 9);
    ProgressBar1->SetVisible(false);
    LabelSampling = Label(this, Panel1, "LabelSampling", "Sampling", 688, 6, 60, 16);
    // The list starts empty with nothing selected. The csDropDown style lets the user type a value
    // as well as pick one, so a handler should expect free text. The height of 21 is spelled out
    // only because the style argument comes after it.
    FreqSamp = List(this, Panel1, "FreqSamp", {}, -1, 750, 3, 118, 21, csDropDown);
    LabelSmoothing = Label(this, Panel1, "LabelSmoothing", "Smoothing", 688, 30, 60, 16);
    // Index 0, "None", is selected at the start. Code that works with the index depends on this
    // order, from 1 for "Hanning" to 7 for "Blackman Exact", so an entry inserted in the middle
    // would shift the ones after it.
    Smooth = List(this, Panel1, "Smooth",
                  {"None", "Hanning", "Blackman", "Blackman opt.", "Bartlett", "Hamming", "FlatTop", "Blackman Exact"},
                  0, 750, 27, 118);
    // The two gauge groups share the lower row: 508 + 180 = 688, a gap of 4, then 692 + 176 = 868.
    // That is also where the combo boxes above end, at 750 + 118.
    GroupBox1 = Group(this, Panel1, "GroupBox1", "Channel A (A+B) D/A conversion", 508, 54, 180, 50);
    CGauge1 = Place<TProgressBar>(this, GroupBox1, "CGauge1", 8, 22, 164, 18);
    GroupBox2 = Group(this, Panel1, "GroupBox2", "Channel B D/A conversion", 692, 54, 176, 50);
    CGauge2 = Place<TProgressBar>(this, GroupBox2, "CGauge2", 8, 22, 160, 18);

    PanelTime = ChartPanel({"PanelTime", "TrackBar1", "TrackBar2", "Chart1", 0, 873, 516, "Time series", "Time", "mS",
                            "%FS"},
                           TrackBar1, TrackBar2, Chart1);
    // The time axis gets a fixed start range of 0 to 100 mS, with automatic scaling off so that
    // data does not move it.
    Chart1->BottomAxis()->SetAutomatic(false);
    Chart1->BottomAxis()->SetMinMax(0, 100);
    Chart1->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    // The sum is added third here but last in the spectrum chart, so the same position in the two
    // charts does not mean the same trace. Use the members rather than an index.
    Series1 = NewSeries(this, Chart1, "Series1", "B (Right)", clRed, true);
    Series2 = NewSeries(this, Chart1, "Series2", "A (Left)", clLime, true);
    Series5 = NewSeries(this, Chart1, "Series5", "A+B(Left + Right)", clYellow, true);
    // The D/A traces reuse the colours of their channels, lime for A and red for B, so in this
    // chart colour alone does not tell them from the recorded ones.
    Series3 = NewSeries(this, Chart1, "Series3", "A (Left) D/A", clLime, false);
    Series4 = NewSeries(this, Chart1, "Series4", "B (Right) D/A", clRed, false);

    // This panel has the same top as PanelTime, 0, and half its height, 258 against 516. The two
    // would overlap if both were shown like this, so it is hidden next, and code that shows it has
    // to arrange the panels.
    PanelSpectrum = ChartPanel({"PanelSpectrum", "TrackBar3", "TrackBar4", "Chart2", 0, 873, 258, "Spectrum", "Frequency",
                                "Hz", "dB"},
                               TrackBar3, TrackBar4, Chart2);
    PanelSpectrum->SetVisible(false);
    // Sets the step between axis labels only; no range is fixed for this axis here, unlike the
    // time axis.
    Chart2->BottomAxis()->SetIncrement(30);
    FastLineSeries1 = NewSeries(this, Chart2, "FastLineSeries1", "B (Right)", clGreen, true);
    FastLineSeries2 = NewSeries(this, Chart2, "FastLineSeries2", "A (Left)", clLime, true);
    FastLineSeries3 = NewSeries(this, Chart2, "FastLineSeries3", "A (Left) D/A", clLime, false);
    FastLineSeries4 = NewSeries(this, Chart2, "FastLineSeries4", "B (Right) D/A", clRed, false);
    FastLineSeries5 = NewSeries(this, Chart2, "FastLineSeries5", "A+B(Left + Right)", clYellow, true);

    FinishFrame();
    BindEvents();
}

// Needs every control it names to exist already, so the constructor calls it last. The calls go
// through virtual methods and reach the overrides of a derived class.
void TCaptureTimeLayout::BindEvents()
{
    using L = TCaptureTimeLayout;
    BindClicks<L, TMenuItem>(this, {{Open2, &L::Open2Click},
                                    {Save1, &L::Save1Click},
                                    {Open1, &L::Open1Click},
                                    {SavedataasTextinclipboard1, &L::SavedataasTextinclipboard1Click},
                                    {Savetoclip1, &L::Savetoclip1Click},
                                    {Printwithwhitebackcolor1, &L::Printwithwhitebackcolor1Click},
                                    {Print1, &L::Print1Click},
                                    {Printspectrum1, &L::Printspectrum1Click},
                                    {Close1, &L::Close1Click},
                                    {FULLDAChA1, &L::FULLDAChA1Click},
                                    {FULLDAChB1, &L::FULLDAChB1Click},
                                    {Marks1, &L::Marks1Click},
                                    {Logarithmic1, &L::Logarithmic1Click},
                                    {Marksspectrum1, &L::Marksspectrum1Click},
                                    {Logaritmicspectrum1, &L::Logaritmicspectrum1Click},
                                    {Spectrumenable1, &L::Spectrumenable1Click},
                                    {Time, &L::TimeClick},
                                    {Help1, &L::Help1Click}});
    BindClicks<L, TButton>(this, {{Button1, &L::Button1Click},
                                  {Button2, &L::Button2Click},
                                  {Button3, &L::Button3Click},
                                  {Button4, &L::Button4Click},
                                  {Button5, &L::Button5Click},
                                  {Button6, &L::Button6Click},
                                  {Button7, &L::Button7Click},
                                  {Button8, &L::Button8Click},
                                  {Button9, &L::Button9Click},
                                  {Button11, &L::Button11Click},
                                  {Button12, &L::Button12Click}});
    // These controls are neither menu items nor buttons, or use an event other than a click, so
    // they are bound one by one instead of through the tables.
    AS->OnClick = [this](TObject* s) { ASClick(s); };
    FreqSamp->OnChange = [this](TObject* s) { FreqSampChange(s); };
    Smooth->OnChange = [this](TObject* s) { SmoothChange(s); };
    // Mouse-down is used because it carries the button, the shift state and the position of the
    // press, whereas the click handlers here receive only the sender.
    CGauge1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        CGauge1MouseDown(s, b, sh, x, y);
    };
    CGauge2->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        CGauge2MouseDown(s, b, sh, x, y);
    };
    // The action is passed by reference, so FormClose can change what closing does to the form.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // An override of FormDestroy is reached only while the derived part of the form still exists,
    // so clean-up placed there relies on the event firing before the derived destructor has
    // finished.
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}
