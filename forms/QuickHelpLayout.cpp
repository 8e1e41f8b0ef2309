/*
 * Builds the help window and forwards its button, check box and close events to virtual methods;
 * the controls must exist before BindEvents dereferences them.
 */
#include "forms/QuickHelpLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TQuickHelpLayout::TQuickHelpLayout(TComponent* owner) : TForm(owner)
{
    SetName("QuickHelp");
    SetCaption("Quick Help");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(834);
    SetClientHeight(446);

    Panel1 = PlainPanel(this, this, "Panel1", alBottom, 36);
    Ok = Button(this, Panel1, "Ok", "Ok", 8, 6, 75, 25);
    Sot = Check(this, Panel1, "Sot", "Stay on top", true, 100, 10, 120);
    // With alClient the box fills what the 36-pixel bottom strip leaves, 446 - 36 = 410 pixels.
    Help = Aligned<TRichEdit>(this, this, "Help", alClient, 0);

    BindEvents();
}

void TQuickHelpLayout::BindEvents()
{
    Ok->OnClick = [this](TObject* s) { OkClick(s); };
    Sot->OnClick = [this](TObject* s) { SotClick(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}
