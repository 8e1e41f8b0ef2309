/*
 * Builds a stay-on-top window with a File menu, a 24-pixel strip at the top and a white paint box
 * over the rest, and wires its events. The constructor makes the controls first and binds last,
 * because BindEvents dereferences the paint box and both menu items.
 */
#include "forms/CircuitoLayout.h"

#include "forms/LayoutBuilder.h"
#include "vcl/Color.h"

using namespace layout_builder;

TCircuitoLayout::TCircuitoLayout(TComponent* owner) : TForm(owner)
{
    SetName("Circuito");
    SetCaption("Schematics");
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientWidth(749);
    SetClientHeight(575);

    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
    F1 = SubItem(this, MainMenu1->Items(), "F1", "File");
    Print1 = SubItem(this, F1, "Print1", "Print");
    Close1 = SubItem(this, F1, "Close1", "Close");
    MainMenu1->SetForm(this);
    PrintDialog1 = Named<TPrintDialog>(this, "PrintDialog1");

    // The menu bar lies over the top strip of the client area.
    MenuStrip = PlainPanel(this, this, "MenuStrip", alTop, 24);

    Image1 = Aligned<TPaintBox>(this, this, "Image1", alClient, 575);
    Image1->SetColor(clWhite);

    BindEvents();
}

TCircuitoLayout::~TCircuitoLayout()
{
    BeforeDestruction();
}

void TCircuitoLayout::BindEvents()
{
    // Each lambda calls a virtual hook when the event fires, so a derived class's override runs
    // although the binding was made in this base constructor.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    Image1->OnPaint = [this](TObject* s) { Image1Paint(s); };
    Print1->OnClick = [this](TObject* s) { Print1Click(s); };
    Close1->OnClick = [this](TObject* s) { Close1Click(s); };
}
