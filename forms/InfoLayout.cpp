/*
 * Builds the fixed-size, stay-on-top information window with its list of setting names, and passes
 * the OK button's click to a virtual handler.
 */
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
    SetClientHeight(330);

    List = Place<TValueListEditor>(this, this, "List", 8, 8, 404, 282);
    List->SetTitleCaptions("Option", "Value");
    // Rows are appended in this order, and "Resolution=" occurs twice, at indexes 2 and 11, so the
    // row index tells them apart where the key cannot.
    for (const char* row : {"FFT points =", "Frequency sampling=", "Resolution=", "INI file=",
                            "Time division left=", "Time division right=", "Smooth window=", "Calibration=",
                            "Selected Input=", "D/A left=", "D/A right=", "Resolution=", "Operating system=",
                            "Compensation="})
        List->AddString(row);
    Button1 = Button(this, this, "Button1", "OK", 170, 298, 80, 25);

    BindEvents();
}

void TInfoFormLayout::BindEvents()
{
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
}
