/*
 * Builds a small fixed dialog with two device lists and one button, then binds the button to a
 * virtual handler that a derived class overrides to act on the choice.
 */
#include "forms/BoardSelectLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TSelBoardLayout::TSelBoardLayout(TComponent* owner) : TForm(owner)
{
    SetName("SelBoard");
    SetCaption("Input device selection");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(440);
    SetClientHeight(170);

    Label1 = Label(this, this, "Label1",
                   "Korvelle has detected  more than one SoundCard in your system; you can select now the SoundCard "
                   "or later by using the Settings window. WARNING: selecting a wrong device could result in an "
                   "anomalous behaviour of KL.",
                   8, 8, 424, 56);
    Label1->SetWordWrap(true);
    Label2 = Label(this, this, "Label2", "Input device", 8, 76, 100);
    // Both lists start with no entries and index -1, meaning nothing is selected; the code that
    // uses the dialog has to fill them.
    ComboBox1 = List(this, this, "ComboBox1", {}, -1, 112, 72, 320);
    Label3 = Label(this, this, "Label3", "Output device", 8, 106, 100);
    ComboBox2 = List(this, this, "ComboBox2", {}, -1, 112, 102, 320);
    Button1 = Button(this, this, "Button1", "Continue", 180, 138, 80, 25);

    // Comes last because BindEvents dereferences Button1, which is null until the line above has
    // run.
    BindEvents();
}

void TSelBoardLayout::BindEvents()
{
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
}
