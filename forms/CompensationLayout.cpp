/*
 * Builds the compensation editor in two parts that share one window: channel rows, curve options
 * and command buttons at the short height, and below them a hidden panel with the chart and the
 * point lists. The controls of both channels come from one table and one loop, which stores each
 * control in its named field. The constructor calls BindEvents last, since that dereferences the
 * finished controls; from then on events go to virtual hooks that are empty here and get their
 * behaviour from a derived class.
 */
#include "forms/CompensationLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TSCompLayout::TSCompLayout(TComponent* owner) : TForm(owner)
{
    SetName("SComp");
    SetCaption("Spectrum Compensation (2.1)");
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(620);
    // The outer height, caption and frame included, unlike the client width above. PanelEdit ends
    // at 236 + 304 = 540, so showing it takes both SetVisible and a change to TallHeight.
    SetHeight(ShortHeight);

    // The two channels side by side.
    struct Side {
        int left;
        const char* enable;
        const char* enableCaption;
        const char* group;
        const char* groupCaption;
        const char* select;
        const char* selectCaption;
        const char* file;
        const char* clear;
        const char* clearCaption;
    };
    // The control numbers follow no left and right pattern (CheckBox4 is left, CheckBox1 right),
    // so the names are spelled out here and cannot be derived from k.
    const Side sides[2] = {
        {8, "CheckBox4", "Enable compensation Left", "PesoL", "Standard frequency compensation curves Left",
         "Button1", "Select left", "Edit1", "Button10", "Clear left"},
        {316, "CheckBox1", "Enable compensation Right", "PesoR", "Standard frequency compensation curves Right",
         "Button2", "Select right", "Edit2", "Button11", "Clear right"},
    };
    // Each conditional at the end of the body yields the member pointer itself, not a copy, so
    // assigning to it sets the left field for k = 0 and the right one for k = 1.
    for (int k = 0; k < 2; ++k) {
        const Side& s = sides[k];
        TCheckBox* enable = Check(this, this, s.enable, s.enableCaption, false, s.left, 8, 220);
        TRadioGroup* group = RadioGroup(this, this, s.group, s.groupCaption, {"None", "A ", "B", "C"}, 0, 4, s.left,
                                        30, 296, 42);
        TButton* select = Button(this, this, s.select, s.selectCaption, s.left, 80, 84, 24);
        // The field ends flush with the group above it: 8 + 90 + 206 = 304 = 8 + 296 on the left
        // side.
        TEdit* file = Edit(this, this, s.file, "", s.left + 90, 81, 206);
        TButton* clear = Button(this, this, s.clear, s.clearCaption, s.left, 110, 84, 24);
        (k == 0 ? CheckBox4 : CheckBox1) = enable;
        (k == 0 ? PesoL : PesoR) = group;
        (k == 0 ? Button1 : Button2) = select;
        (k == 0 ? Edit1 : Edit2) = file;
        (k == 0 ? Button10 : Button11) = clear;
    }

    // The shown channel and its curve.
    RadioGroup2 = RadioGroup(this, this, "RadioGroup2", "Channel", {"L", "R"}, 0, 2, 8, 144, 100, 40);
    Label(this, this, "LabelSpline", "Curve", 116, 146, 80);
    Spline = List(this, this, "Spline", {"Cubic", "Linear"}, 0, 116, 160, 80);
    SpeedButton1 = Button<TSpeedButton>(this, this, "SpeedButton1", "Edit", 204, 158, 64, 24);
    // In a group of its own the button can stay down, and AllowAllUp lets the next click release
    // it, so it acts as an on/off switch.
    SpeedButton1->SetAllowAllUp(true);
    SpeedButton1->SetGroupIndex(1);
    Button8 = Button(this, this, "Button8", "Save", 276, 158, 64, 24);
    CheckBox2 = Check(this, this, "CheckBox2", "Autoscale", false, 356, 150, 100);
    CheckBox3 = Check(this, this, "CheckBox3", "Linear", false, 356, 170, 100);
    CheckBox3->SetEnabled(false);
    Edit5 = Edit(this, this, "Edit5", "0", 464, 150, 60);
    Edit6 = Edit(this, this, "Edit6", "0", 464, 174, 60);
    Button9 = Button(this, this, "Button9", "Test", 530, 160, 60, 24);
    for (TControl* c : std::initializer_list<TControl*>{Edit5, Edit6, Button9})
        c->SetVisible(false);

    // Dialog commands.
    Button3 = Button(this, this, "Button3", "Ok", 8, 200, 90, 26);
    Button5 = Button(this, this, "Button5", "Cancel", 104, 200, 90, 26);
    Button4 = Button(this, this, "Button4", "Apply changes", 200, 200, 110, 26);
    Button4->SetEnabled(false);
    Button12 = Button(this, this, "Button12", "Help", 316, 200, 90, 26);

    // The preview and the point editor, shown in the taller form.
    PanelEdit = Place<TPanel>(this, this, "PanelEdit", 0, 236, 620, 304);
    PanelEdit->SetBevelOuter(bvNone);
    PanelEdit->SetVisible(false);
    // Controls given p as parent are placed relative to the panel, so y = 4 here is 236 + 4 = 240
    // in the form.
    TPanel* p = PanelEdit;
    Chart1 = Place<TChart>(this, p, "Chart1", 8, 4, 404, 296);
    Chart1->SetColor(clWhite);
    Chart1->SetLegendVisible(false);
    Chart1->Title()->SetCaption("Frequency response");
    Chart1->BottomAxis()->SetLogarithmic(true);
    Chart1->BottomAxis()->Title()->SetCaption("Frequency (Hz)");
    Chart1->LeftAxis()->Title()->SetCaption("Level (dB)");
    Chart1->LeftAxis()->SetMinMax(-20, 20);
    // Three decades, 20 to 20000; the lower end must stay above zero for the logarithmic scale.
    Chart1->BottomAxis()->SetMinMax(20, 20000);
    Series1 = new TFastLineSeries(this);
    Series1->SetName("Series1");
    Series1->SetParentChart(Chart1);
    Series2 = new TFastLineSeries(this);
    Series2->SetName("Series2");
    Series2->SetParentChart(Chart1);
    for (TFastLineSeries* s : {Series1, Series2}) {
        s->SetDrawAllPoints(false);
        s->SetFastPen(true);
    }

    // Both lists take the same rectangle, so just one may be visible at a time; the first one
    // starts out shown.
    ValueListEditor1 = Place<TValueListEditor>(this, p, "ValueListEditor1", 420, 4, 192, 236);
    ValueListEditor2 = Place<TValueListEditor>(this, p, "ValueListEditor2", 420, 4, 192, 236);
    for (TValueListEditor* e : {ValueListEditor1, ValueListEditor2})
        e->SetTitleCaptions("Freq. (Hz)", "Level (dB)");
    ValueListEditor2->SetVisible(false);
    Label(this, p, "LabelPointFreq", "Freq. (Hz)", 420, 246, 74);
    Label(this, p, "LabelPointLevel", "Level (dB)", 500, 246, 62);
    Edit3 = Edit(this, p, "Edit3", "1000", 420, 260, 74);
    Edit4 = Edit(this, p, "Edit4", "0", 500, 260, 60);
    Button6 = Button(this, p, "Button6", "Add ->", 566, 246, 46, 24);
    Button7 = Button(this, p, "Button7", "<- Del", 566, 274, 46, 24);

    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    // Filters are pairs of description and mask, and the first pair is the default: opening starts
    // with *.cmp, saving with all files.
    OpenDialog1->SetFilter("compensation files|*.cmp|text files|*.txt|all files|*.*");
    OpenDialog1->SetDefaultExt("cmp");
    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");
    SaveDialog1->SetFilter("all files|*.*|compensation files|*.cmp|text files|*.txt");
    SaveDialog1->SetDefaultExt("cmp");

    BindEvents();
}

void TSCompLayout::BindEvents()
{
    // Turns a member pointer into a handler. A call through a pointer to a virtual member still
    // dispatches virtually, so the derived override runs.
    auto notify = [this](void (TSCompLayout::*hook)(TObject*)) {
        return [this, hook](TObject* s) { (this->*hook)(s); };
    };
    using L = TSCompLayout;
    CheckBox4->OnClick = notify(&L::CheckBox4Click);
    CheckBox1->OnClick = notify(&L::CheckBox1Click);
    PesoL->OnClick = notify(&L::PesoLClick);
    PesoR->OnClick = notify(&L::PesoRClick);
    Button1->OnClick = notify(&L::Button1Click);
    Button2->OnClick = notify(&L::Button2Click);
    Button10->OnClick = notify(&L::Button10Click);
    Button11->OnClick = notify(&L::Button11Click);
    Button8->OnClick = notify(&L::Button8Click);
    SpeedButton1->OnClick = notify(&L::SpeedButton1Click);
    RadioGroup2->OnClick = notify(&L::RadioGroup2Click);
    Spline->OnChange = notify(&L::SplineChange);
    Button6->OnClick = notify(&L::Button6Click);
    Button7->OnClick = notify(&L::Button7Click);
    // One hook serves four fields; the key comes by reference, so the hook can change it or set it
    // to 0 to drop it.
    for (TEdit* e : {Edit3, Edit4, Edit5, Edit6})
        e->OnKeyPress = [this](TObject* s, char& k) { PointKeyPress(s, k); };
    CheckBox2->OnClick = notify(&L::CheckBox2Click);
    CheckBox3->OnClick = notify(&L::CheckBox3Click);
    Button9->OnClick = notify(&L::Button9Click);
    Button4->OnClick = notify(&L::Button4Click);
    Button3->OnClick = notify(&L::Button3Click);
    Button5->OnClick = notify(&L::Button5Click);
    Button12->OnClick = notify(&L::Button12Click);
    ValueListEditor1->OnClick = notify(&L::ValueListEditor1Click);
    // Both lists share one hook, which can tell them apart by its sender.
    ValueListEditor2->OnClick = notify(&L::ValueListEditor1Click);
}
