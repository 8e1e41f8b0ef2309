// The impedance meter's page: reference resistors and their uncertainty,
// tares, bias calibration, range mode, method and frequency sweep. Every
// control writes the meter's settings record directly.
#include <algorithm>

#include "impedance/RLCmeter1.h"
#include "impedance/Schema.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigRecords.h"
#include "settings/PagesEntry.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

namespace {

constexpr WORD EnterKey = 13;
constexpr double LargestValue = 10000000;

HWND MainHandle() { return Form1 ? Form1->Handle() : nullptr; }

// A refused entry (warned about) keeps the value in force.
void Enter(TEdit* edit, extended& field, double minimum, double maximum)
{
    field = EnteredOrKept(edit->Text(), field, minimum, maximum, MainHandle());
}

}  // namespace

// One row of the reference resistors: either edit enables its "Apply".
void TSetting::Edit20Change(TObject*) { Button46->SetEnabled(true); }
void TSetting::Edit21Change(TObject*) { Button47->SetEnabled(true); }
void TSetting::Edit22Change(TObject*) { Button48->SetEnabled(true); }
void TSetting::Edit23Change(TObject*) { Button49->SetEnabled(true); }
void TSetting::Edit24Change(TObject*) { Button50->SetEnabled(true); }
void TSetting::Edit25Change(TObject*) { Button51->SetEnabled(true); }

#define ENTER_RUNS(handler, button)                                   \
    void TSetting::handler(TObject*, WORD& Key, TShiftState)          \
    {                                                                 \
        if (Key == EnterKey)                                          \
            button##Click(button);                                    \
    }
ENTER_RUNS(Edit20KeyDown, Button46)
ENTER_RUNS(Edit31KeyDown, Button46)
ENTER_RUNS(Edit21KeyDown, Button47)
ENTER_RUNS(Edit32KeyDown, Button47)
ENTER_RUNS(Edit22KeyDown, Button48)
ENTER_RUNS(Edit33KeyDown, Button48)
ENTER_RUNS(Edit23KeyDown, Button49)
ENTER_RUNS(Edit34KeyDown, Button49)
ENTER_RUNS(Edit24KeyDown, Button50)
ENTER_RUNS(Edit35KeyDown, Button50)
ENTER_RUNS(Edit25KeyDown, Button51)
ENTER_RUNS(Edit36KeyDown, Button51)
ENTER_RUNS(Edit28KeyDown, Button52)
ENTER_RUNS(Edit29KeyDown, Button53)
ENTER_RUNS(Edit30KeyDown, Button54)
ENTER_RUNS(Edit37KeyDown, Button55)
ENTER_RUNS(Edit38KeyDown, Button56)
#undef ENTER_RUNS

namespace {

void ApplyResistor(int row, TEdit* resistor, TEdit* uncertainty, TButton* apply)
{
    Enter(resistor, ZrlcData.p[row], 0, LargestValue);
    Enter(uncertainty, ZrlcData.pu[row], 0, 100);
    apply->SetEnabled(false);
    // The meter takes the new resistor (and its tolerance) at once.
    if (Impedance1)
        Impedance1->ApplyRange(ZrlcData.Reference);
}

}  // namespace

void TSetting::Button46Click(TObject*) { ApplyResistor(0, Edit20, Edit31, Button46); }
void TSetting::Button47Click(TObject*) { ApplyResistor(1, Edit21, Edit32, Button47); }
void TSetting::Button48Click(TObject*) { ApplyResistor(2, Edit22, Edit33, Button48); }
void TSetting::Button49Click(TObject*) { ApplyResistor(3, Edit23, Edit34, Button49); }
void TSetting::Button50Click(TObject*) { ApplyResistor(4, Edit24, Edit35, Button50); }
void TSetting::Button51Click(TObject*) { ApplyResistor(5, Edit25, Edit36, Button51); }

void TSetting::Edit28Change(TObject*) { Button52->SetEnabled(true); }
void TSetting::Edit29Change(TObject*) { Button53->SetEnabled(true); }
void TSetting::Edit30Change(TObject*) { Button54->SetEnabled(true); }
void TSetting::Edit39Change(TObject*) { Button57->SetEnabled(true); }
void TSetting::Edit37Change(TObject*) { Button55->SetEnabled(true); }
void TSetting::Edit38Change(TObject*) { Button56->SetEnabled(true); }

namespace {

// A tare edit shows the stored tare with four decimals (the meter's "Zero"
// and the configuration load write it so): applied unchanged, the tare keeps
// its full value; a changed text is taken as typed. The meter's label then
// shows the tare of its quantity.
void ApplyTare(TEdit* edit, extended& tare, TButton* apply)
{
    if (edit->Text() != FixedText(tare, 4))
        Enter(edit, tare, 0, LargestValue);
    apply->SetEnabled(false);
    if (Impedance1)
        Impedance1->ShowTare();
}

}  // namespace

void TSetting::Button52Click(TObject*) { ApplyTare(Edit28, ZrlcData.TareL, Button52); }
void TSetting::Button53Click(TObject*) { ApplyTare(Edit29, ZrlcData.TareC, Button53); }
void TSetting::Button54Click(TObject*) { ApplyTare(Edit30, ZrlcData.TareR, Button54); }
void TSetting::Button57Click(TObject*) { ApplyTare(Edit39, ZrlcData.TareZ, Button57); }

void TSetting::Button55Click(TObject*)
{
    Enter(Edit37, ZrlcData.CalibrationBalance, 0, 2);
    Button55->SetEnabled(false);
}

void TSetting::Button56Click(TObject*)
{
    Enter(Edit38, ZrlcData.CalibrationPhase, -180, 180);
    Button56->SetEnabled(false);
}

void TSetting::AutoRangeClick(TObject*) { ZrlcData.AutoRange = AutoRange->ItemIndex(); }

void TSetting::MethodClick(TObject*)
{
    const int method = Method->ItemIndex();
    if (method == 0 || method == 1)
        ZrlcData.MeasurementMethod = method;
    if (Impedance1 && method == 0)
        Impedance1->Fourier1Click(Impedance1->Fourier1);
    else if (Impedance1 && method == 1)
        Impedance1->LMS1Click(Impedance1->LMS1);
}

void TSetting::ComboBox11Change(TObject*) { ZrlcData.SweepIndex = ComboBox11->ItemIndex(); }

void TSetting::Button65Click(TObject*)
{
    // No frequency chosen: the conversion error ends the click, nothing stored.
    const extended start = StrToFloat(ComboBox11->Text());
    Label102->SetCaption(ComboBox11->Text());
    ZrlcData.Start = start;
}

void TSetting::Button66Click(TObject*)
{
    const extended stop = StrToFloat(ComboBox11->Text());
    Label103->SetCaption(ComboBox11->Text());
    ZrlcData.Stop = stop;
}

void TSetting::StepSweepChanging(TObject*, bool&)
{
    const int step = std::max(StepSweep->Position(), StepSweep->Min());
    const extended resolution =
        Form1 && Form1->FftSize > 0 ? extended(Form1->SamplingRate) / Form1->FftSize : 0.0L;
    Label101->SetCaption("Step=" + FloatToStrF(step * resolution, ffFixed, 18, 2));
    ZrlcData.SweepRes = step;
}

void TSetting::MeanSweepChange(TObject*) { ZrlcData.Avg = MeanSweep->Value(); }
void TSetting::AutoBiasClick(TObject*) { ZrlcData.AutoBias = AutoBias->Checked(); }
void TSetting::SwapClick(TObject*) { ZrlcData.Swap = Swap->Checked(); }
void TSetting::LOOPsingenClick(TObject*)
{
    ZrlcData.LOOPsingen = LOOPsingen->Checked();
    // The tone's player changes: the meter's own thread, or the generator.
    if (Impedance1 && Impedance1->Visible())
        Impedance1->RestartGenerator();
}
// "Sch.": opens the example schematic, or closes it; its own close clears the box.
void TSetting::CheckBox20Click(TObject*)
{
    ShowSchematic(CheckBox20->Checked(), this, [this] { CheckBox20->SetChecked(false); });
}
