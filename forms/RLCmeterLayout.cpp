/*
 * Builds the impedance meter window in one constructor and leaves its behaviour to a derived
 * class. The constructor places the display, the set-up column, the value panels, the level
 * slider, the hidden controls and the popup menus, then calls BindEvents, which hands each bound
 * event to an empty virtual method. With no handlers attached during the build, setting a start
 * value cannot run any of those methods. The order also matters because BindEvents dereferences
 * pointers that are null until their control is made.
 */
#include "forms/RLCmeterLayout.h"

#include "forms/LayoutBuilder.h"
#include "vcl/Color.h"

using namespace layout_builder;

namespace {

// Makes one of the six equal readouts and returns it for the caller to store in its member; the
// dashes stand until a value is written.
TPanel* ValuePanel(TComponent* owner, TWinControl* parent, const char* name, int left, int top)
{
    auto* panel = Place<TPanel>(owner, parent, name, left, top, 200, 24);
    panel->SetCaption("--.--");
    panel->SetColor(clBlack);
    panel->SetFontColor(clLime);
    panel->SetFontSize(12);
    return panel;
}

}  // namespace

TRLCmeterLayout::TRLCmeterLayout(TComponent* owner) : TForm(owner)
{
    SetName("Impedance1");
    SetCaption("ZRLC meter FOURIER method");
    SetFormStyle(fsStayOnTop);
    // Over the main window, clear of the voltmeter in the screen's corner.
    SetPosition(poMainFormCenter);
    SetClientWidth(708);
    SetClientHeight(458);

    // The first argument is the owner, which frees the control, and the second is the parent, from
    // whose corner positions count: the LED at 616, 6 inside this panel at 8, 8 lies at 624, 14 in
    // the window.
    Panel1 = Place<TPanel>(this, this, "Panel1", 8, 8, 640, 96);
    Panel1->SetCaption("--.--");
    Panel1->SetColor(clBlack);
    Panel1->SetFontColor(clRed);
    Panel1->SetFontSize(24);
    Image1 = Place<TImage>(this, Panel1, "Image1", 8, 4, 200, 60);
    Image2 = Place<TImage>(this, Panel1, "Image2", 8, 4, 200, 60);
    Image3 = Place<TImage>(this, Panel1, "Image3", 8, 4, 200, 60);
    Image4 = Place<TImage>(this, Panel1, "Image4", 8, 4, 200, 60);
    // The four pictures occupy the same rectangle, so showing two at once would put one over the
    // other; all start hidden.
    for (TImage* image : {Image1, Image2, Image3, Image4})
        image->SetVisible(false);
    // The small readouts take a font of their own: the display's large one
    // would not fit their 20-pixel boxes.
    constexpr int ReadoutFontSize = 10;
    UC = Place<TPanel>(this, Panel1, "UC", 440, 70, 190, 20);
    UC->SetFontSize(ReadoutFontSize);
    UC->SetCaption("unknw");
    UC->SetColor(clBlack);
    UC->SetFontColor(clWhite);
    UC->SetVisible(false);
    LED = Place<TPanel>(this, Panel1, "LED", 616, 6, 16, 16);
    LED->SetCaption("");
    LED->SetColor(clBlack);
    // Wide enough for "Capt. [frequency][Pt=n][Avg=m]", up to the UC readout.
    Capt = Place<TPanel>(this, Panel1, "Capt", 8, 70, 424, 20);
    Capt->SetFontSize(ReadoutFontSize);
    Capt->SetCaption("Capt...");
    Capt->SetColor(clBlack);
    Capt->SetFontColor(clYellow);
    Capt->SetVisible(false);

    // Set-up column.
    Label1 = Label(this, this, "Label1", "Freq.(Hz)", 8, 112, 100);
    // An empty list with index -1 leaves the box without items or a selection, so the index must
    // not be used for a lookup until the box has been filled.
    ComboBox2 = List(this, this, "ComboBox2", {}, -1, 8, 128, 100);
    ComboBox2->SetDropDownCount(24);
    Label2 = Label(this, this, "Label2", "Reference (Ohm)", 116, 112, 100);
    Edit1 = Edit(this, this, "Edit1", "1000", 116, 128, 100);
    Edit1->SetColor(clSilver);
    ComboBox1 = List(this, this, "ComboBox1", {}, -1, 8, 156, 208);
    // Index 1 starts the window on "Man", with "|Z|" (index 0) as the manual quantity in Type
    // below.
    Measure = RadioGroup(this, this, "Measure", "Measure", {"Auto", "Man"}, 1, 1, 8, 184, 104, 58);
    Type = RadioGroup(this, this, "Type", "Manual", {"|Z|", "R", "L", "C", "V"}, 0, 3, 116, 184, 200, 58);
    Units = List(this, this, "Units", {}, -1, 8, 250, 64);
    UnitsC = List(this, this, "UnitsC", {}, -1, 80, 250, 64);
    UnitsL = List(this, this, "UnitsL", {}, -1, 152, 250, 64);
    HC = Check(this, this, "HC", "Vect", false, 8, 280, 60);
    Serie = Check(this, this, "Serie", "Ser./par.", true, 72, 280, 80);
    Filter = Check(this, this, "Filter", "Filter on", true, 156, 280, 80);
    easy = Check(this, this, "easy", "Circuit", false, 240, 280, 70);
    ViewCapt = Button(this, this, "ViewCapt", "View capt.", 8, 304, 70);
    // Starts disabled, like Button2 and Cal below; it has to be enabled before a user's click can
    // reach ViewCaptClick.
    ViewCapt->SetEnabled(false);
    Button4 = Button(this, this, "Button4", "Capt. auto", 82, 304, 70);
    CaptMan = Check(this, this, "CaptMan", "Manual", false, 156, 306, 70);
    CA = RadioGroup(this, this, "CA", "Capture", {"Time", "Freq"}, 0, 2, 8, 330, 150, 38);
    Button2 = Button(this, this, "Button2", "Zero", 166, 336, 60);
    Button2->SetEnabled(false);
    Label9 = Label(this, this, "Label9", "---", 232, 340, 90);
    Loop = Check(this, this, "Loop", "Loop", true, 8, 376, 60);
    Err = Check(this, this, "Err", "On top", true, 72, 376, 70);
    Hold = Check(this, this, "Hold", "hold", false, 146, 376, 60);
    Button5 = Button(this, this, "Button5", "Help", 232, 374, 60);
    Button1 = Button(this, this, "Button1", "Measure", 8, 404, 308, 44);
    Button1->SetFontSize(14);

    // Value panels.
    CapLabel = Label(this, this, "CapLabel", "Capacitance", 330, 112, 200);
    C = ValuePanel(this, this, "C", 330, 128);
    IndLabel = Label(this, this, "IndLabel", "Inductance", 330, 156, 200);
    L = ValuePanel(this, this, "L", 330, 172);
    Label7 = Label(this, this, "Label7", "Real", 330, 200, 200);
    RE = ValuePanel(this, this, "RE", 330, 216);
    Label4 = Label(this, this, "Label4", "Imaginary", 330, 244, 200);
    IM = ValuePanel(this, this, "IM", 330, 260);
    Label5 = Label(this, this, "Label5", "Phase", 330, 288, 200);
    PHI = ValuePanel(this, this, "PHI", 330, 304);
    Label8 = Label(this, this, "Label8", "Impedance |Z|", 330, 332, 200);
    ZZ = ValuePanel(this, this, "ZZ", 330, 348);

    Message = Label(this, this, "Message", "", 330, 380, 310, 16);
    Label10 = Place<TPanel>(this, this, "Label10", 330, 398, 200, 20);
    Label10->SetCaption(".........");
    Mean = Check(this, this, "Mean", "Uc", false, 540, 400, 52);
    Cal = Check(this, this, "Cal", "Bias", false, 540, 422, 60);
    Cal->SetEnabled(false);
    ShowIstogram = Check(this, this, "ShowIstogram", "A", false, 600, 400, 48);

    // Output level at the right edge.
    Panel4 = Place<TPanel>(this, this, "Panel4", 656, 8, 48, 442);
    Panel4->SetCaption("");
    TrackBar1 = Track(this, Panel4, "TrackBar1", trVertical, 0, 100, 0, 8, 4, 32, 350, 10);
    Label11 = Label(this, Panel4, "Label11", "0", 0, 360, 48);
    Button3 = Button(this, Panel4, "Button3", "Auto", 2, 390, 44);

    // Kept out of sight.
    Edit2 = Edit(this, this, "Edit2", "", 800, 0, 40);
    Edit3 = Edit(this, this, "Edit3", "", 800, 24, 40);
    Edit4 = Edit(this, this, "Edit4", "", 800, 48, 40);
    Edit5 = Edit(this, this, "Edit5", "", 800, 72, 40);
    Auto = Check(this, this, "Auto", "Auto", false, 800, 96, 72);
    F90 = Check(this, this, "F90", "Force -90", false, 800, 120, 72);
    FF = Check(this, this, "FF", "f", false, 800, 144, 40);
    Fase = Check(this, this, "Fase", "Ph", false, 800, 168, 40);
    Sincro = Check(this, this, "Sincro", "IGS", false, 800, 192, 40);
    // Their x of 800 lies beyond the 708-pixel client width; hiding them as well keeps them out of
    // view in a wider window and out of the tab order.
    for (TControl* c : std::initializer_list<TControl*>{Edit2, Edit3, Edit4, Edit5, Auto, F90, FF, Fase, Sincro})
        c->SetVisible(false);

    // The items belong to their menus, which free them after the menus'
    // own lists (nothing is rebuilt while the window goes).
    PopupMenu1 = Named<TPopupMenu>(this, "PopupMenu1");
    Q1 = MenuItem(PopupMenu1, PopupMenu1, "Q1", "Q-factor");
    D1 = MenuItem(PopupMenu1, PopupMenu1, "D1", "D-factor");
    // The start marks are D-factor here and Fourier in the next menu; in UCmenu all three items
    // start checked, so there they combine rather than exclude each other.
    D1->SetChecked(true);
    IndLabel->SetPopupMenu(PopupMenu1);
    L->SetPopupMenu(PopupMenu1);
    LMSFOURIER = Named<TPopupMenu>(this, "LMSFOURIER");
    Fourier1 = MenuItem(LMSFOURIER, LMSFOURIER, "Fourier1", "Fourier");
    Fourier1->SetChecked(true);
    LMS1 = MenuItem(LMSFOURIER, LMSFOURIER, "LMS1", "LMS");
    Panel1->SetPopupMenu(LMSFOURIER);
    UCmenu = Named<TPopupMenu>(this, "UCmenu");
    StatisticalA1 = MenuItem(UCmenu, UCmenu, "StatisticalA1", "Statistical (A)");
    Instrumental1 = MenuItem(UCmenu, UCmenu, "Instrumental1", "Instrumental (resolution)");
    Referenceresistor1 = MenuItem(UCmenu, UCmenu, "Referenceresistor1", "Reference resistor");
    for (TMenuItem* item : {StatisticalA1, Instrumental1, Referenceresistor1})
        item->SetChecked(true);
    UC->SetPopupMenu(UCmenu);
    Killer = Timer(this, "Killer", 500);

    BindEvents();
}

// Called here because this class's members are still alive in its own destructor body; by the time
// TForm's destructor runs they are gone.
TRLCmeterLayout::~TRLCmeterLayout()
{
    BeforeDestruction();
}

// Each lambda captures this and names a virtual method, so the call is resolved when the event
// fires and reaches a derived window's override. The closures hold a bare pointer to the form, so
// a control must not outlive the form with its handler still set. To add an event, declare an
// empty virtual method in the header and bind it here.
void TRLCmeterLayout::BindEvents()
{
    OnShow = [this](TObject* s) { FormShow(s); };
    // The close action is passed by reference, so an override can change whether the window hides,
    // is freed or stays open.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
    Units->OnChange = [this](TObject* s) { UnitsChange(s); };
    UnitsC->OnChange = [this](TObject* s) { UnitsCChange(s); };
    UnitsL->OnChange = [this](TObject* s) { UnitsLChange(s); };
    Type->OnClick = [this](TObject* s) { TypeClick(s); };
    Measure->OnClick = [this](TObject* s) { MeasureClick(s); };
    // The key is passed by reference, so an override can change it, or set it to 0 to swallow the
    // keystroke.
    Edit1->OnKeyPress = [this](TObject* s, char& k) { Edit1KeyPress(s, k); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Filter->OnClick = [this](TObject* s) { FilterClick(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    Button5->OnClick = [this](TObject* s) { Button5Click(s); };
    CaptMan->OnClick = [this](TObject* s) { CaptManClick(s); };
    ViewCapt->OnClick = [this](TObject* s) { ViewCaptClick(s); };
    HC->OnClick = [this](TObject* s) { HCClick(s); };
    easy->OnClick = [this](TObject* s) { easyClick(s); };
    Err->OnClick = [this](TObject* s) { ErrClick(s); };
    Mean->OnClick = [this](TObject* s) { MeanClick(s); };
    Cal->OnClick = [this](TObject* s) { CalClick(s); };
    CA->OnClick = [this](TObject* s) { CAClick(s); };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    Q1->OnClick = [this](TObject* s) { Q1Click(s); };
    D1->OnClick = [this](TObject* s) { D1Click(s); };
    Fourier1->OnClick = [this](TObject* s) { Fourier1Click(s); };
    LMS1->OnClick = [this](TObject* s) { LMS1Click(s); };
    // OnPopup runs just before the menu shows, so an override can adjust the items first.
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
}
