/*
 * Builds the counter window: a large readout in the middle, a level bar and a threshold slider at
 * its sides, and two rows of options below. The options are placed at fixed positions first and
 * then registered with StripFlow, which moves them to further rows whenever Panel1 is resized.
 * Controls for special modes and both timers start hidden or stopped, for other code to turn on.
 */
#include "forms/PeakFreqLayout.h"

#include "forms/LayoutBuilder.h"
#include "vcl/Color.h"

using namespace layout_builder;

TPeakFreqLayout::TPeakFreqLayout(TComponent* owner) : TForm(owner)
{
    SetName("PeakFreq");
    SetCaption("Multifunction counter [ Hz ] - ( spectrum peak value )");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(754);
    SetClientHeight(153);

    // Two rows of options at the bottom.
    Panel1 = PlainPanel(this, this, "Panel1", alBottom, 50);
    RadioButton1 = Radio(this, Panel1, "RadioButton1", "Frequency meter", true, 4, 4, 118);
    RadioButton2 = Radio(this, Panel1, "RadioButton2", "Periodimeter", false, 124, 4, 100);
    RadioButton3 = Radio(this, Panel1, "RadioButton3", "Counter", false, 226, 4, 74);
    Label2 = Label(this, Panel1, "Label2", "Resolution", 304, 6, 70, 16);
    // A drop-down list despite its name; it gets no items here, so it has no selection until some
    // are added.
    RadioGroup1 = Place<TComboBox>(this, Panel1, "RadioGroup1", 376, 2, 110, 22);
    RadioGroup1->SetStyle(csDropDownList);
    RadioGroup1->SetDropDownCount(10);
    Label3 = Label(this, Panel1, "Label3", "%Power of peak ", 492, 6, 104, 16);
    Label3->SetHint("% amplitude of peak harmonic to be  considered valid ");
    Edit1 = Edit(this, Panel1, "Edit1", "0", 598, 2, 60);
    Edit1->SetHint("% amplitude of peak harmonic to be  considered valid ");

    // The component's name differs from the field's: a search by name must use "CheckBox1".
    Hold = Check(this, Panel1, "CheckBox1", "Hold", false, 4, 28, 56);
    UC = Check(this, Panel1, "UC", "UC", false, 64, 28, 44);
    UC->SetHint("Overall uncertainty");
    ShowA = Check(this, Panel1, "ShowA", "Statistic UC (A)", false, 112, 28, 124);
    ShowA->SetHint("Statistic uncertainty window");
    Label4 = Label(this, Panel1, "Label4", "Th. counter (dB)", 304, 30, 104, 16);
    Label4->SetVisible(false);
    Edit2 = Edit(this, Panel1, "Edit2", "", 410, 26, 76);
    Edit2->SetReadOnly(true);
    Edit2->SetVisible(false);
    ProgressBar2 = Place<TProgressBar>(this, Panel1, "ProgressBar2", 492, 30, 160, 14);
    ProgressBar2->SetVisible(false);
    Button26 = Button(this, Panel1, "Button26", "HELP", 690, 26, 60, 22);
    Button26->SetFontBold(true);
    Button26->SetHint("Main window help ");

    // Narrower than designed, each row wraps: the resolution and the
    // threshold fields, then the help button, move below.
    StripFlow = std::make_unique<TToolStripFlow>(Panel1, 24);
    StripFlow->AddGroup({RadioButton1});
    StripFlow->AddGroup({RadioButton2});
    StripFlow->AddGroup({RadioButton3});
    StripFlow->AddGroup({Label2, RadioGroup1});
    StripFlow->AddGroup({Label3, Edit1});
    StripFlow->NewRow();
    StripFlow->AddGroup({Hold});
    StripFlow->AddGroup({UC});
    StripFlow->AddGroup({ShowA});
    StripFlow->AddGroup({Label4, Edit2});
    StripFlow->AddGroup({ProgressBar2});
    StripFlow->AddGroup({Button26});
    Panel1->OnResize = [this](TObject*) { StripFlow->Arrange(); };
    // At its least width the strip takes four rows (122 px): the readout
    // keeps 20 px.
    Constraints()->SetMinWidth(400);
    // With the threshold group shown and a strip 400 px wide, the resolution group wraps in the
    // first row, and the threshold group and the help button each wrap in the second. Three added
    // rows give 50 + 3 * 24 = 122, and 20 more make 142.
    Constraints()->SetMinHeight(142);

    ProgressBar1 = Aligned<TProgressBar>(this, this, "ProgressBar1", alRight, 16);
    ProgressBar1->SetOrientation(pbVertical);
    ProgressBar1->SetMax(65536);
    // The last argument creates it hidden, so the readout gets its 30 px until it is shown.
    TrackBar2 = Aligned<TTrackBar>(this, this, "TrackBar2", alLeft, 30, false);
    TrackBar2->SetOrientation(trVertical);
    TrackBar2->SetHint("Threshold counter");
    TrackBar2->SetLineSize(2);
    TrackBar2->SetPageSize(10);

    // A panel rather than a label, so it can fill the remaining area and be the parent of Panel2
    // and UCL.
    Label1 = PlainPanel(this, this, "Label1", alClient, 100);
    Label1->SetCaption("--.--");
    Label1->SetColor(clBlack);
    Label1->SetFontColor(clLime);
    Label1->SetFontName("Arial");
    Panel2 = Place<TPanel>(this, Label1, "Panel2", 0, 0, 17, 17);
    Panel2->SetCaption("");
    Panel2->SetColor(clRed);
    UCL = Place<TPanel>(this, Label1, "UCL", 0, 0, 260, 18);
    UCL->SetBevelOuter(bvNone);
    UCL->SetCaption("unknw");
    UCL->SetColor(clBlack);
    UCL->SetFontColor(clLime);
    UCL->SetFontName("Tahoma");
    UCL->SetFontSize(10);
    UCL->SetAlignment(taRightJustify);
    UCL->SetVisible(false);

    // Neither timer ticks until enabled; the intervals are milliseconds, so 50 means about 20
    // ticks a second and 500 about two.
    Timer1 = Named<TTimer>(this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(50);
    Killer = Named<TTimer>(this, "Killer");
    Killer->SetEnabled(false);
    Killer->SetInterval(500);
}
