/*
 * Builds the about box in code: the constructor sets the form's properties, places the controls at
 * fixed pixel positions and ends by wiring their events. Each event goes through a lambda to a
 * virtual handler that is empty in this class, so a derived form supplies the behaviour by
 * overriding it. Clicks have a handler per button, while mouse presses on the form and most of its
 * controls share one.
 */
#include "forms/AboutLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// The narrow box shows the left panel only; widened to 699 pixels it shows
// the notes panel beside it.
constexpr int NarrowWidth = 307;
constexpr int PanelWidth = 290;
// Leaves 13 pixels below the buttons (262 + 25 = 287) and below the notes panel (4 + 283 = 287).
constexpr int ClientH = 300;

}  // namespace

TAboutBoxLayout::TAboutBoxLayout(TComponent* owner) : TForm(owner)
{
    SetName("AboutBox");
    SetCaption("About window");
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    Constraints()->SetMinWidth(305);
    SetClientHeight(ClientH);
    SetWidth(NarrowWidth);

    Panel1 = Place<TPanel>(this, this, "Panel1", 4, 4, PanelWidth, 250);
    Panel1->SetBevelOuter(bvLowered);
    ProgramIcon = Place<TImage>(this, Panel1, "ProgramIcon", 8, 8, 48, 48);
    ProductName = Label(this, Panel1, "ProductName", "Korvelle", 64, 8, 216, 20);
    Comments = Label(this, Panel1, "Comments", "", 64, 32, 216);
    Label1 = Label(this, Panel1, "Label1", "Sound-card measuring workbench", 8, 70, 272);
    Label2 = Label(this, Panel1, "Label2", "Two-channel scope, spectrum analyser and generator", 8, 94, 272);
    Label3 = Label(this, Panel1, "Label3", "", 8, 118, 272);
    Label4 = Label(this, Panel1, "Label4", "Contact: the Korvelle developers", 8, 142, 272);
    WebAddress = Label(this, Panel1, "WebAddress", "", 8, 166, 272);

    OKButton = Button(this, this, "OKButton", "Close", 4, 262, 90, 25);
    OKButton->SetDefault(true);
    Button1 = Button(this, this, "Button1", ">>", 100, 262, 50, 25);
    ColorButton1 = Button(this, this, "ColorButton1", "Splash screen", 156, 262, 110, 25);

    // Starts at 307 + 4 = 311, past the narrow form's right edge, so the width alone hides it; it
    // ends at 691, inside the widened 699.
    Panel2 = Place<TPanel>(this, this, "Panel2", NarrowWidth + 4, 4, 380, 283);
    Memo1 = Place<TMemo>(this, Panel2, "Memo1", 4, 4, 372, 275);
    Memo1->SetReadOnly(true);
    Memo1->Lines()->Add("Korvelle turns a sound card into a two-channel laboratory instrument.");
    Memo1->Lines()->Add("Levels are relative to the full scale of the chosen bit depth unless a");
    Memo1->Lines()->Add("calibration is applied.");

    // Must stay last: it dereferences the control pointers, which are null until the lines above
    // fill them.
    BindEvents();
}

void TAboutBoxLayout::BindEvents()
{
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    // This button's click arrives in Button2Click, despite the control's name; an override must
    // use that name.
    ColorButton1->OnClick = [this](TObject* s) { Button2Click(s); };
    auto formDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseDown = formDown;
    for (TControl* c : std::initializer_list<TControl*>{ProgramIcon, ProductName, Comments, Label1, Label2, Label3,
                                                        Label4, WebAddress, OKButton, Button1})
        c->OnMouseDown = formDown;
    // Panel1 is kept out of the shared list because its presses go to a handler of their own.
    Panel1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel1MouseDown(s, b, sh, x, y);
    };
}
