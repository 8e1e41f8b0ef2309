#include "impedance/RLCmeter1.h"

TImpedance1* Impedance1 = nullptr;

TImpedance1::TImpedance1(TComponent* owner) : TForm(owner)
{
    SetName("Impedance1");
    SetCaption("ZRLC meter");
    SetClientWidth(640);
    SetClientHeight(420);
}
