/*
 * Builds the splash window by letting the progress window's constructor run first and then
 * overriding what differs: name, caption, border, colour and size. Settings it leaves alone, such
 * as staying on top and the centred position, carry over. Events are bound last, once the controls
 * they name exist.
 */
#include "forms/PresentationLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// VCL stores a colour as 0xBBGGRR, so this is blue 240, green 202 and red 166.
constexpr TColor SkyBlue = TColor(0xF0CAA6);

}  // namespace

TPresentationLayout::TPresentationLayout(TComponent* owner) : TForm2Layout(owner)
{
    SetName("Presentation");
    SetCaption("");
    SetBorderStyle(bsNone);
    SetColor(SkyBlue);
    SetClientWidth(480);
    SetClientHeight(300);

    Panel1 = Place<TPanel>(this, this, "Panel1", 8, 8, 464, 236);
    Panel1->SetColor(SkyBlue);
    ProgramIcon = Place<TImage>(this, Panel1, "ProgramIcon", 8, 8, 48, 48);
    Label1 = Label(this, Panel1, "Label1", "Korvelle", 64, 8, 300, 40);
    Version = Label(this, Panel1, "Version", "", 64, 52, 300);
    Prima = Label(this, Panel1, "Prima", "", 64, 72, 390);
    Seconda = Label(this, Panel1, "Seconda", "", 64, 92, 390);
    Terza = Label(this, Panel1, "Terza", "", 64, 112, 390);
    Image2 = Place<TImage>(this, Panel1, "Image2", 8, 140, 100, 88);
    Image3 = Place<TImage>(this, Panel1, "Image3", 120, 140, 100, 88);
    Image4 = Place<TImage>(this, Panel1, "Image4", 232, 140, 100, 88);
    Label2 = Label(this, this, "Label2", "Contact: the Korvelle developers", 8, 250, 464);
    QuickInfo = Label(this, this, "QuickInfo", "", 8, 268, 464);
    QuickInfo->SetAlignment(taCenter);
    QuickInfo->SetVisible(false);

    // The inherited bar becomes the splash window's hidden bottom bar.
    ProgressBar1->SetBounds(8, 284, 464, 12);
    ProgressBar1->SetVisible(false);

    BindEvents();
}

void TPresentationLayout::BindEvents()
{
    OnShow = [this](TObject* s) { FormShow(s); };
    auto mouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseDown = mouseDown;
    // A press on a child control does not reach the form's own handler, so the listed controls get
    // the same one; a control left out, such as Version, does not call FormMouseDown.
    for (TControl* c : std::initializer_list<TControl*>{Label1, Label2, Panel1, Prima, Seconda, Terza, ProgramIcon,
                                                        Image3, Image4})
        c->OnMouseDown = mouseDown;
}
