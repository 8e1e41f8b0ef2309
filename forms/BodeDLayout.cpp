/*
 * Builds the spectrum and phase viewer on top of a shared two-chart base form. The base supplies
 * the main menu, the bottom panel, the charts and the track bars; the constructor adds the menu
 * entries, fills the bottom panel, sets up both chart panels with their axes and series, and
 * closes with FinishFrame and BindEvents. Clicks then go through tables of control and method
 * pointers to virtual handlers with empty bodies, which a derived class overrides. Spectrum and
 * phase have parallel sets of controls, so a change to one half often has a counterpart in the
 * other.
 */
#include "forms/BodeDLayout.h"

#include "forms/LayoutBuilder.h"
#include "forms/ViewerLayoutParts.h"

using namespace layout_builder;
using namespace viewer_layout;

// The width 771 is passed again to both chart panels below, so the three values have to stay in
// step.
TBodeDLayout::TBodeDLayout(TComponent* owner) : TTwoChartViewerLayout(owner, "BodeD", "Frequency spectrum", 771, 561)
{
    // MainMenu1 is dereferenced before anything else is built here, so the base constructor must
    // already have created it. Each submenu is made before its entries because it is passed to
    // them as their parent.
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
    // The panel height of 101 holds two rows of groups, at 1 to 50 and 51 to 100. The 436 equals
    // the heights of the two chart panels, 218 + 218.
    PlaceFrame(101, 436);
    GroupBox1 = Group(this, Panel1, "GroupBox1", "Spectrum", 4, 1, 500, 49);
    // The names in the first list and the member addresses in the second are matched by position,
    // and the compiler cannot detect a mix-up. If &Button4 and &Button5 were swapped, the control
    // named "Button4" would be stored in Button5 and its click would run Button5Click. The texts
    // "X :" and "Y :" have no address of their own.
    ZoomRow(this, GroupBox1,
            {{"Button1", "Button4", "Button5", "Button8", "Button9"}, "Label2", "X :", "Label3", "Label9", "Y :",
             "Label8"},
            {{&Button1, &Button4, &Button5, &Button8, &Button9}, &Label2, &Label3, &Label9, &Label8});
    GroupBox3 = Group(this, Panel1, "GroupBox3", "Phase", 4, 51, 500, 49);
    ZoomRow(this, GroupBox3,
            {{"Button2", "Button3", "Button6", "Button7", "Button10"}, "Label4", "X :", "Label5", "Label6", "Y :",
             "Label7"},
            {{&Button2, &Button3, &Button6, &Button7, &Button10}, &Label4, &Label5, &Label6, &Label7});
    // The second column starts at 508, 4 past the end of the first (4 + 500), and ends at 658; the
    // interlock box and progress bar follow at 664 and end at 764 of 771.
    GroupBox2 = Group(this, Panel1, "GroupBox2", "Spectrum adj", 508, 1, 150, 49);
    Label1 = Label(this, GroupBox2, "Label1", "Smooth = ", 8, 22, 136, 16);
    GroupBox4 = Group(this, Panel1, "GroupBox4", "Phase adj ", 508, 51, 150, 49);
    Label10 = Label(this, GroupBox4, "Label10", "Threshold = ", 8, 22, 136, 16);
    Inter = Check(this, Panel1, "Inter", "Interlock", false, 664, 12, 100);
    ProgressBar1 = Place<TProgressBar>(this, Panel1, "ProgressBar1", 664, 64, 100, 16);

    // The call receives the members TrackBar3, TrackBar4 and Chart1 along with their names, so
    // code that configures Chart1 has to come after it. The numbers are top, width and height:
    // this panel covers 0 to 218 and the phase panel begins at 218.
    PanelSpectrum = ChartPanel({"PanelSpectrum", "TrackBar3", "TrackBar4", "Chart1", 0, 771, 218, "FREQUENCY SPECTRUM",
                                "Frequency", "Hz", "dB"},
                               TrackBar3, TrackBar4, Chart1);
    // Automatic scaling is turned off so that the frequency axis keeps 0 to 20000 Hz instead of
    // following the data. The dB axis gets no fixed range here.
    Chart1->BottomAxis()->SetAutomatic(false);
    Chart1->BottomAxis()->SetMinMax(0, 20000);
    // The format groups thousands and shows at most four decimals without trailing zeros: 12500
    // reads 12,500 and 0.25 stays 0.25.
    Chart1->BottomAxis()->SetAxisValuesFormat("#,##0.####");
    Chart1->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    // Channel B is added before channel A, so the numbering runs against the letters: Series1 is
    // B, Series2 is A and Series5 is the sum. The phase chart repeats the order and the colours.
    Series1 = NewSeries(this, Chart1, "Series1", "B (Right)", clRed, true);
    Series2 = NewSeries(this, Chart1, "Series2", "A (Left)", clLime, true);
    Series5 = NewSeries(this, Chart1, "Series5", "A+B", clYellow, true);

    PanelPhase = ChartPanel({"PanelPhase", "TrackBar1", "TrackBar2", "Chart2", 218, 771, 218, "PHASE SPECTRUM",
                             "Frequency", "Hz", "Dg"},
                            TrackBar1, TrackBar2, Chart2);
    Chart2->BottomAxis()->SetAutomatic(false);
    Chart2->BottomAxis()->SetMinMax(0, 20000);
    Chart2->BottomAxis()->SetAxisValuesFormat("#,##0.####");
    Chart2->LeftAxis()->SetAxisValuesFormat("#,##0.####");
    // Unlike the spectrum, phase gets a fixed vertical range too, a full turn from -180 to 180
    // degrees.
    Chart2->LeftAxis()->SetAutomatic(false);
    Chart2->LeftAxis()->SetMinMax(-180, 180);
    FastLineSeries1 = NewSeries(this, Chart2, "FastLineSeries1", "B (Right)", clRed, true);
    FastLineSeries2 = NewSeries(this, Chart2, "FastLineSeries2", "A (Left)", clLime, true);
    FastLineSeries5 = NewSeries(this, Chart2, "FastLineSeries5", "A+B", clYellow, true);

    // Follows the creation of both chart panels, and BindEvents comes after it because it reads
    // the buttons and menu items stored above.
    FinishFrame();
    BindEvents();
}

// The method pointers are formed here, inside the class, because the handlers are protected. They
// point to virtual methods, so a call through them reaches the override of a derived class.
void TBodeDLayout::BindEvents()
{
    using L = TBodeDLayout;
    // Only entries that carry out a command are listed; File1, Xaxis1 and View1 just open their
    // submenus. The control type is written out because a braced list gives the compiler nothing
    // to deduce it from.
    BindClicks<L, TMenuItem>(this, {{Open1, &L::Open1Click},
                                    {OpenPhase1, &L::OpenPhase1Click},
                                    {Save1, &L::Save1Click},
                                    {SavePhase1, &L::SavePhase1Click},
                                    {Saveastext1, &L::Saveastext1Click},
                                    {SavePhaseastext1, &L::SavePhaseastext1Click},
                                    {Print1, &L::Print1Click},
                                    {PrintPhase1, &L::PrintPhase1Click},
                                    {Printwhitebackcolor1, &L::Printwhitebackcolor1Click},
                                    {Saveclipboard1, &L::Saveclipboard1Click},
                                    {Exit1, &L::Exit1Click},
                                    {Mark1, &L::Mark1Click},
                                    {Logarithmic1, &L::Logarithmic1Click},
                                    {MarkPhase1, &L::MarkPhase1Click},
                                    {LogarithmicPhase1, &L::LogarithmicPhase1Click},
                                    {Spectrumenable1, &L::Spectrumenable1Click},
                                    {Phase1, &L::Phase1Click},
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
                                  {Button10, &L::Button10Click}});
}
