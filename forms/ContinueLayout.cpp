/*
 * Builds a small stay-on-top prompt with one bold question and two buttons, and hands each click
 * to a virtual hook that a derived class overrides to act on the answer.
 */
#include "forms/ContinueLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TContinueFormLayout::TContinueFormLayout(TComponent* owner) : TForm(owner)
{
    SetName("ContinueForm");
    SetCaption("Korvelle alert");
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetClientWidth(420);
    SetClientHeight(90);

    Label1 = Label(this, this, "Label1", "KL is waiting for detect SoundCard parameters. Continue?", 8, 12, 404, 20);
    Label1->SetFontBold(true);
    Button1 = Button(this, this, "Button1", "Yes", 90, 52, 100, 25);
    Button2 = Button(this, this, "Button2", "Stop the process", 230, 52, 120, 25);

    // Comes last because it dereferences both buttons.
    BindEvents();
}

void TContinueFormLayout::BindEvents()
{
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
}
