// The main window's commands: the toolbar, the instrument boxes, the
// frequency presets, the pop-up menu, the two one-shot timers, the space
// bar, and the decimals of the volt and percent readouts.
#include <cmath>

#include "engine/Global_var.h"
#include "impedance/RLCmeter1.h"
#include "instruments/Freq.h"
#include "mainwindow/About.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/Info.h"
#include "mainwindow/Scope.h"
#include "instruments/WinPhase.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "vcl/VirtualKeys.h"
#include "viewers/TimeCapture.h"

namespace {

// How many times |x| (below 1) must be multiplied by 10 to reach 1, plus
// one: the decimals that show its first significant digit. 0 from 1 up, and
// for 0 or a value that is not a number.
int DecimalsBelowOne(extended x)
{
    x = std::fabs(x);
    // Zero has to leave here, since multiplying it by 10 would never bring it to 1 and the loop
    // below would not end.
    if (!std::isfinite(double(x)) || x == 0 || x >= 1)
        return 0;
    // Counting starts at 1, so 0.05 goes to 0.5 and then 5 in two steps and gives 3.
    int n = 1;
    while (x < 1) {
        x *= 10;
        ++n;
    }
    return n;
}

void Toggle(TCheckBox* box) { box->SetChecked(!box->Checked()); }

}  // namespace

// --- toolbar ----------------------------------------------------------------------

void TForm1::Button21Click(TObject* Sender)
{
    if (!Setting)
        return;
    // The page changes only when Button21 itself is the sender; a handler that passes another
    // control keeps the page it has already chosen.
    if (Sender == Button21)
        Setting->PageControl1->SetActivePage(Setting->TabSheet1);
    // A window that is already open only takes the focus.
    if (Setting->Visible())
        Setting->SetFocus();
    else
        Setting->Show();
}

void TForm1::Button7Click(TObject* /*Sender*/)
{
    if (Setting)
        Toggle(Setting->CheckBox10);
}

void TForm1::Button24Click(TObject* /*Sender*/)
{
    if (Setting)
        Toggle(Setting->CheckBox11);
}

void TForm1::Button22Click(TObject* /*Sender*/)
{
    if (Setting)
        Toggle(Setting->CheckBox14);
}

void TForm1::NameClick(TObject* /*Sender*/) { Toggle(CheckBox9); }

void TForm1::Button25Click(TObject* /*Sender*/) { Toggle(CheckBox4); }

void TForm1::FilterClick(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    Setting->PageControl1->SetActivePage(Setting->TabSheet5);
    // Passing Filter rather than Button21 as the sender keeps TabSheet5 in front; with Button21
    // the call would switch to TabSheet1.
    Button21Click(Filter);
}

void TForm1::Button26Click(TObject* /*Sender*/) { ShowHelpTopic(this, "Help\\MainWindow.rtf"); }

void TForm1::Help1Click(TObject* Sender) { Button26Click(Sender); }

void TForm1::InputChange(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    // The selection is copied first, because the handler called next is given the settings
    // window's own box, not this one.
    Setting->Input->SetItemIndex(Input->ItemIndex());
    Setting->InputChange(Setting->Input);
}

void TForm1::InputGainClick(TObject* /*Sender*/)
{
    if (Setting)
        Setting->Button7Click(Setting->Button7);
}

void TForm1::OutputGainClick(TObject* /*Sender*/)
{
    if (Setting)
        Setting->Button40Click(Setting->Button40);
}

void TForm1::AdjustINPUTgainWindowsutility1Click(TObject* Sender) { InputGainClick(Sender); }

void TForm1::AdjustOUTPUTgainWindowsutility1Click(TObject* Sender) { OutputGainClick(Sender); }

// --- instrument boxes and mirrored options --------------------------------------------

void TForm1::CheckBox4Click(TObject* /*Sender*/)
{
    // Without the meter window FreqMeterShown keeps its old value and the settings box is left
    // alone.
    if (!PeakFreq)
        return;
    FreqMeterShown = CheckBox4->Checked();
    if (FreqMeterShown) {
        PeakFreq->Show();
    } else {
        PeakFreq->Hide();
        PeakFreq->Close();
    }
    if (Setting)
        Setting->CheckBox8->SetChecked(FreqMeterShown);
}

void TForm1::CheckBox14Click(TObject* /*Sender*/)
{
    if (Setting)
        Setting->CheckBox14->SetChecked(CheckBox14->Checked());
}

void TForm1::CheckBox15Click(TObject* /*Sender*/)
{
    // The numbers differ here: CheckBox15 of this window pairs with CheckBox16 of the settings,
    // while CheckBox14 above pairs with its namesake.
    if (Setting)
        Setting->CheckBox16->SetChecked(CheckBox15->Checked());
}

void TForm1::IMDClick(TObject* /*Sender*/)
{
    if (!Impedance1)
        return;
    if (!IMD->Checked()) {
        Impedance1->Close();
        return;
    }
    // The waterfall is off while the impedance meter runs.
    if (W3D->Checked())
        W3D->SetChecked(false);
    Impedance1->Show();
    // Item 1 selects LMS and item 0 Fourier, through the meter's own menu handlers. With no
    // selection, or no settings window, neither is called and the meter is just shown.
    if (Setting && Setting->Method->ItemIndex() == 1)
        Impedance1->LMS1Click(Impedance1->LMS1);
    else if (Setting && Setting->Method->ItemIndex() == 0)
        Impedance1->Fourier1Click(Impedance1->Fourier1);
}

void TForm1::ButtonGenOnClick(TObject* Sender)
{
    if (GeneratorOnOff)
        GeneratorOnOff(Sender);
    // The state is asked for after the switch call, so the hint tells the new state. Both
    // callbacks may be unset; without GeneratorRunning the generator counts as stopped.
    const bool running = GeneratorRunning && GeneratorRunning();
    ButtonGenOn->SetHint(running ? "Direct ON/OFF for wave generator (running...)"
                                 : "Direct ON/OFF for wave generator");
}

void TForm1::FormKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/)
{
    if (Key == VK_SPACE)
        ButtonGenOnClick(ButtonGenOn);
}

void TForm1::Button14Click(TObject* /*Sender*/)
{
    if (!InfoForm)
        return;
    if (InfoForm->Visible())
        InfoForm->SetFocus();
    else
        InfoForm->Show();
    // Visibility is tested again after Show, so the figures are refreshed both for a window just
    // opened and for one that was already open.
    if (InfoForm->Visible())
        UpdateInfo();
}

void TForm1::Info1Click(TObject* Sender) { Button14Click(Sender); }

void TForm1::DCremovalLClick(TObject* /*Sender*/)
{
    if (Setting)
        Setting->DCremovalL->SetChecked(DCremovalL->Checked());
}

void TForm1::DCremovalRClick(TObject* /*Sender*/)
{
    if (Setting)
        Setting->DCremovalR->SetChecked(DCremovalR->Checked());
}

void TForm1::FULLvalueClick(TObject* /*Sender*/)
{
    if (Setting)
        Setting->FULLvalue->SetChecked(FULLvalue->Checked());
    // The axis is redrawn even when there is no settings window to mirror the option to.
    DrawFrequencyAxis();
}

void TForm1::Preset1Click(TObject* /*Sender*/)
{
    // Edit14 takes the low end of the range and Edit13 the high end, here 20 to 20000.
    Edit14->SetText(IntToStr(20));
    Edit13->SetText(IntToStr(20000));
}

void TForm1::Preset2Click(TObject* /*Sender*/)
{
    Edit14->SetText(IntToStr(5000));
    Edit13->SetText(IntToStr(15000));
}

void TForm1::PixYClick(TObject* /*Sender*/) { SpectrumPointsPerPixel = PixY->ItemIndex(); }

void TForm1::VOLTstepChange(TObject* /*Sender*/)
{
    const int item = VOLTstep->ItemIndex();
    // Items 0 to 8 stand for 2 to 10 divisions, so item 3 gives 5. With nothing selected the index
    // is -1 and the previous division count stays.
    if (item >= 0 && item <= 8)
        VoltStepDivisions = item + 2;
    // The volt scales follow when the settings window recomputes them.
}

void TForm1::SpeedButton1Click(TObject* /*Sender*/)
{
    // Only the pressed state is passed on; releasing the button does nothing here.
    if (SpeedButton1->Down() && Setting)
        Setting->SpeedButton1Click(Setting->SpeedButton1);
}

void TForm1::Panel3Paint(TObject* /*Sender*/)
{
    RepaintStoppedSpectrum();
}

// --- pop-up menu ---------------------------------------------------------------------

void TForm1::about1Click(TObject* /*Sender*/)
{
    if (!AboutBox)
        return;
    AboutBox->SetVisible(!AboutBox->Visible());
}

void TForm1::akeSpectrumscreenshot1Click(TObject* /*Sender*/) { SaveScreenShot("Spectrum", PanelSpectrum); }

void TForm1::akeScopescreenshot1Click(TObject* /*Sender*/) { SaveScreenShot("Scope", PanelScope); }

void TForm1::AutoscaleSpectrum1Click(TObject* Sender) { Button15Click(Sender); }

// --- timers ------------------------------------------------------------------------------

void TForm1::Timer1Timer(TObject* /*Sender*/)
{
    DrawFrequencyAxis();
    if (WPhase)
        WPhase->RedrawScales();
    // The timer switches itself off, so each enabling gives a single redraw of the axis and the
    // phase scales.
    Timer1->SetEnabled(false);
}

void TForm1::TimerMemoTimeTimer(TObject* /*Sender*/)
{
    if (BodeD1)
        BodeD1->Show();
    TimerMemoTime->SetEnabled(false);
    // The capture flag is cleared even when there is no BodeD1 to show, so it cannot stay set
    // after the timer has fired.
    ScopeCaptureRunning = false;
}


// --- readout decimals ---------------------------------------------------------------------

extended TForm1::ValueDecimals(bool millivoltCheck, extended unit)
{
    // With millivoltCheck set, the caller's unit is replaced according to VoltRange: a range of
    // 0.5 gives 1000 (millivolts), a range of 2 or -2 gives 1 (volts).
    if (millivoltCheck)
        unit = std::fabs(VoltRange) >= 1 ? 1.0L : 1000.0L;
    // The count is made in volts, and millivolts need three decimals fewer. A VoltsPerUnit of
    // 0.00003 gives 6 decimals in volts and 3 in millivolts; the floor of 0 covers counts below 3.
    int n = DecimalsBelowOne(VoltsPerUnit);
    if (unit == 1000)
        n = std::max(n - 3, 0);
    VoltDecimals = n;
    // A zero level count gives q = 0 instead of a division by zero, and DecimalsBelowOne turns
    // that into 0 decimals.
    const extended q = QuantizationLevels != 0 ? std::fabs(100 / QuantizationLevels) : 0;
    PercentDecimals = q >= 9 ? 1 : DecimalsBelowOne(q);
    // The caller gets back the unit actually used, which may differ from the one it passed in.
    return unit;
}
