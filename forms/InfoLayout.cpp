#include "forms/InfoLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TInfoFormLayout::TInfoFormLayout(TComponent* owner) : TForm(owner)
{
    SetName("InfoForm");
    SetCaption("Info window");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetClientWidth(420);
    SetClientHeight(300);

    OptionTitle = Label(this, this, "OptionTitle", "Option", 8, 8, 150);
    ValueTitle = Label(this, this, "ValueTitle", "Value", 160, 8, 252);
    List = Place<TListBox>(this, this, "List", 8, 26, 404, 234);
    for (const char* row : {"FFT points =", "Frequency sampling=", "Resolution=", "INI file=",
                            "Time division left=", "Time division right=", "Smooth window=", "Calibration=",
                            "Selected Input=", "D/A left=", "D/A right=", "Resolution=", "Operating system=",
                            "Compensation="})
        List->Items()->Add(row);
    Button1 = Button(this, this, "Button1", "OK", 170, 268, 80, 25);

    BindEvents();
}

void TInfoFormLayout::BindEvents()
{
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
}
