/*
 * Builds a small always-on-top window around one progress bar and routes its creation event to a
 * virtual method that a derived window can override.
 */
#include "forms/ProgressLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TForm2Layout::TForm2Layout(TComponent* owner) : TForm(owner)
{
    SetName("Form2");
    SetCaption("Determining SounCard Sampling range....");
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetClientWidth(420);
    SetClientHeight(40);

    ProgressBar1 = Place<TProgressBar>(this, this, "ProgressBar1", 10, 10, 400, 20);
    ProgressBar1->SetMax(250000);

    BindProgressEvents();
}

// The method is looked up when the event fires, not here.
void TForm2Layout::BindProgressEvents()
{
    OnCreate = [this](TObject* s) { FormCreate(s); };
}
