/*
 * Builds the window of the A-uncertainty estimator in code and wires its events to overridable
 * handlers. The constructor creates the menu, the left column of readouts, parameters and
 * commands, and the histogram on the right, storing each control in a member pointer. BindEvents
 * runs last, since it dereferences those pointers. After that a user action travels from the
 * control through a small lambda into a virtual method with an empty body, which a derived class
 * overrides to do the work. No statistics are computed here.
 */
#include "forms/AuncertaintyLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

// The first argument of the builder calls is the owner and the second the parent, and positions
// count from the parent. Edit4 at top 18 inside GroupBox3, itself at top 192, therefore lies 210
// below the top of the client area.
TAuncertaintyLayout::TAuncertaintyLayout(TComponent* owner) : TForm(owner)
{
    SetName("Auncertainty");
    SetCaption("A-uncertainty estimator");
    SetFormStyle(fsStayOnTop);
    // No close box: the window goes when its producer ends the estimator.
    SetBorderIcons(biMinimize | biMaximize);
    SetLeft(46);
    SetTop(50);
    SetClientWidth(552);
    SetClientHeight(459);

    // The menu bar lies over the top strip of the client area.
    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
    Option1 = SubItem(this, MainMenu1->Items(), "Option1", "Option");
    Points1 = SubItem(this, Option1, "Points1", "Points");
    Auto1 = SubItem(this, Option1, "Auto1", "Auto");
    // Ticked before BindEvents attaches a handler, so this initial state cannot reach Auto1Click.
    // A derived class that mirrors the tick in its own data has to start from true as well.
    Auto1->SetChecked(true);
    File1 = SubItem(this, MainMenu1->Items(), "File1", "File");
    Print1 = SubItem(this, File1, "Print1", "Print");
    Save1 = SubItem(this, File1, "Save1", "Save");
    Open1 = SubItem(this, File1, "Open1", "Open");
    Help1 = SubItem(this, MainMenu1->Items(), "Help1", "Help");
    MainMenu1->SetForm(this);

    // Three pairs of a bold heading and its readout, 38 units apart: headings at 30, 68 and 106,
    // each value 16 lower at 46, 84 and 122. The first heading starts at 30 to stay clear of the
    // menu strip.
    Label1 = Label(this, this, "Label1", "Mean", 8, 30, 200, 16);
    Label1->SetFontBold(true);
    Label2 = Label(this, this, "Label2", "Mean =", 8, 46, 200, 16);
    Label12 = Label(this, this, "Label12", "Standard deviation", 8, 68, 200, 16);
    Label12->SetFontBold(true);
    Label3 = Label(this, this, "Label3", "stddev", 8, 84, 200, 16);
    Label11 = Label(this, this, "Label11", "Uncertainty", 8, 106, 200, 16);
    Label11->SetFontBold(true);
    Label4 = Label(this, this, "Label4", "var", 8, 122, 200, 16);

    GroupBox2 = Group(this, this, "GroupBox2", "Extended A-uncertainty", 8, 144, 200, 44);
    Label6 = Label(this, GroupBox2, "Label6", " Uncertainty=", 8, 20, 184, 16);

    // Rows in this group are 26 apart, with edits at 18, 44, 70 and 96 and each label 3 lower than
    // its edit to line up the text. An edit ends at 100 + 92 = 192, which leaves a margin of 8 in
    // the 200 wide group.
    GroupBox3 = Group(this, this, "GroupBox3", "Parameters", 8, 192, 200, 154);
    Label7 = Label(this, GroupBox3, "Label7", "Coverage fact", 8, 21, 88, 16);
    Edit4 = Edit(this, GroupBox3, "Edit4", "2", 100, 18, 92);
    Label8 = Label(this, GroupBox3, "Label8", "Intervals", 8, 47, 88, 16);
    Edit1 = Edit(this, GroupBox3, "Edit1", "10", 100, 44, 92);
    Label9 = Label(this, GroupBox3, "Label9", "Min", 8, 73, 88, 16);
    // Min and Max both start as 0, so the range has no width until something fills them in.
    Edit2 = Edit(this, GroupBox3, "Edit2", "0", 100, 70, 92);
    Label10 = Label(this, GroupBox3, "Label10", "Max", 8, 99, 88, 16);
    Edit3 = Edit(this, GroupBox3, "Edit3", "0", 100, 96, 92);
    Button3 = Button(this, GroupBox3, "Button3", "Auto Min Max", 8, 124, 88, 24);
    Button3->SetHint("Re-compute Min, Max, Unzoom and then display");
    OnMean = Check(this, GroupBox3, "OnMean", "% on mean", false, 100, 127, 92);
    OnMean->SetHint("if checked compute the relative uncertainty and StdDev by means of  the mean value instead of "
                    "Min and Max values");

    Pause = Check(this, this, "Pause", "Pause", false, 8, 352, 96);
    // Three buttons of width 64 at a pitch of 68 end at 144 + 64 = 208, the right edge of the
    // group boxes above. The next row reaches the same edge with two buttons: 110 + 98 = 208.
    Button1 = Button(this, this, "Button1", "Refresh ", 8, 374, 64, 25);
    Button1->SetHint("Force calculus");
    Button2 = Button(this, this, "Button2", "Reset", 76, 374, 64, 25);
    Button2->SetHint("Reset A calculus (warning!)");
    Button26 = Button(this, this, "Button26", "HELP", 144, 374, 64, 25);
    Button26->SetHint("Main window help ");
    Button4 = Button(this, this, "Button4", "UnZoom", 8, 404, 98, 25);
    Button5 = Button(this, this, "Button5", "Screenshot", 110, 404, 98, 25);
    ProgressBar1 = Place<TProgressBar>(this, this, "ProgressBar1", 8, 436, 200, 16);
    ProgressBar1->SetVisible(false);

    // The right column starts 8 past the left one, at 216, and ends at 216 + 328 = 544, leaving 8
    // of the 552 client width. IstoPoint below it uses the same left and width.
    GroupBox1 = Group(this, this, "GroupBox1", " Istogram (points=xxx) ", 216, 26, 328, 400);
    Chart1 = Place<TChart>(this, GroupBox1, "Chart1", 8, 20, 312, 372);
    Chart1->SetView3D(false);
    Chart1->SetLegendVisible(false);
    Chart1->Title()->SetCaption("Frequency Istogram");
    Chart1->LeftAxis()->Title()->SetCaption("%");
    Chart1->BottomAxis()->Title()->SetCaption("X values");
    Chart1->BottomAxis()->SetLabelsAngle(90);
    // Series2 is attached to the chart before Series1 in spite of the numbering. Swapping the two
    // blocks would change the order of the series in the chart.
    Series2 = Named<TPointSeries>(this, "Series2");
    Series2->SetPointerStyle(psCircle);
    Series2->SetPointerSize(2, 2);
    Series2->SetParentChart(Chart1);
    Series1 = Named<TBarSeries>(this, "Series1");
    Series1->SetSeriesColor(clBlue);
    Series1->SetParentChart(Chart1);
    IstoPoint = Place<TPanel>(this, this, "IstoPoint", 216, 432, 328, 21);
    IstoPoint->SetCaption("--.--");

    // These are the five controls given a hint above; a new hint needs its control added here too.
    // The casts give the braced list a single element type, as TButton* and TCheckBox* mixed would
    // not compile.
    for (TControl* c : {static_cast<TControl*>(Button1), static_cast<TControl*>(Button2),
                        static_cast<TControl*>(Button3), static_cast<TControl*>(Button26),
                        static_cast<TControl*>(OnMean)})
        c->SetShowHint(true);

    BindEvents();
}

// The lambdas capture this and call virtual methods, so an override in a derived class is reached
// without binding again. OnMean is not bound here, so toggling it calls nothing by itself and its
// state has to be read.
void TAuncertaintyLayout::BindEvents()
{
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
    Edit3->OnChange = [this](TObject* s) { Edit3Change(s); };
    Edit4->OnChange = [this](TObject* s) { Edit4Change(s); };
    // The key is passed on by reference, so an override can change or cancel the character before
    // the edit takes it.
    Edit1->OnKeyPress = [this](TObject* s, char& k) { Edit1KeyPress(s, k); };
    Edit2->OnKeyPress = [this](TObject* s, char& k) { Edit2KeyPress(s, k); };
    Edit3->OnKeyPress = [this](TObject* s, char& k) { Edit3KeyPress(s, k); };
    Edit4->OnKeyPress = [this](TObject* s, char& k) { Edit4KeyPress(s, k); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    Button5->OnClick = [this](TObject* s) { Button5Click(s); };
    Button26->OnClick = [this](TObject* s) { Button26Click(s); };
    Pause->OnClick = [this](TObject* s) { PauseClick(s); };
    Points1->OnClick = [this](TObject* s) { Points1Click(s); };
    Auto1->OnClick = [this](TObject* s) { Auto1Click(s); };
    Print1->OnClick = [this](TObject* s) { Print1Click(s); };
    Save1->OnClick = [this](TObject* s) { Save1Click(s); };
    Open1->OnClick = [this](TObject* s) { Open1Click(s); };
    Help1->OnClick = [this](TObject* s) { Help1Click(s); };
    // The action is also a reference: what FormClose writes to it goes back to the form and
    // decides how the close ends.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}
