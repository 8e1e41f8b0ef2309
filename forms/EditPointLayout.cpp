/*
 * Builds a small tool window with a read-only memo, one edit field and the buttons Ok, Apply and
 * Delete, then passes their events to handler methods. BindEvents runs last because it
 * dereferences the field and the buttons.
 */
#include "forms/EditPointLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TEditPointLayout::TEditPointLayout(TComponent* owner) : TForm(owner)
{
    SetName("EditPoint");
    SetCaption("View/Edit Point");
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poOwnerFormCenter);
    SetFontName("Tahoma");
    SetClientWidth(423);
    SetClientHeight(215);

    Memo1 = Place<TMemo>(this, this, "Memo1", 6, 8, 301, 200);
    Memo1->SetReadOnly(true);
    Memo1->SetColor(clSilver);
    Edit1 = Edit(this, this, "Edit1", "", 316, 8, 100);
    Button1 = Button(this, this, "Button1", "Ok", 316, 120, 100, 25);
    Button2 = Button(this, this, "Button2", "Apply", 316, 40, 100, 25);
    Button2->SetEnabled(false);
    Button3 = Button(this, this, "Button3", "Delete", 316, 72, 100, 25);

    BindEvents();
}

void TEditPointLayout::BindEvents()
{
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    // Both key handlers get the key by reference, so they can change it, or set it to 0 to drop it
    // before the field acts on it.
    Edit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit1KeyDown(s, k, sh); };
    Edit1->OnKeyPress = [this](TObject* s, char& k) { Edit1KeyPress(s, k); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
}
