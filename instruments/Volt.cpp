/*
 * Shows the level of one or two channels in volts, millivolts or decibels. A block's values arrive
 * through ShowLeft, ShowRight or ShowBoth and go on to ShowSide, which picks the measure, scales
 * sample units to volts, feeds the uncertainty window's task and writes the caption. The block's
 * extremes are read from the main window instead of being passed in, so they must be up to date
 * before such a call. The unit handlers set UnitFactor and UnitText for readouts and windows
 * alike, while the number of decimals lives in the main window. Without a main window one sample
 * unit counts as 1 V.
 */
#include "instruments/Volt.h"

#include <algorithm>
#include <cmath>

#include "engine/MonteCarlo.h"
#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigRecords.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

TVoltMeter* VoltMeter = nullptr;

namespace {

const char* const WarningText = "  WARNING: VOLT calibration NOT applied!";

// Readout numbers always use '.', whatever the display separator.
String Fixed(extended value, int decimals)
{
    return FloatToStrF(value, ffFixed, 18, std::max(decimals, 0), FileFormatSettings);
}

extended VoltsPerUnit()
{
    return Form1 ? Form1->VoltsPerUnit : 1.0L;
}

std::int32_t ValueDecimalsNow()
{
    // Without a main window the count found by ValueUnitAndDecimals is not kept, so values show no
    // decimals.
    return Form1 ? Form1->VoltDecimals : 0;
}

// The unit of the value readouts and their decimals. With `choose` set the
// unit follows the full-scale peak-to-peak voltage (volts from 1 V up,
// millivolts below), otherwise it is `unit`. The decimals are those of one
// sample unit's voltage in that unit; they are shared with the main window's
// value readouts.
double ValueUnitAndDecimals(bool choose, double unit)
{
    const extended vpu = std::fabs(VoltsPerUnit());
    if (choose) {
        const extended fullScale = Form1 ? std::fabs(Form1->ZeroDbReference) * vpu : vpu;
        unit = fullScale >= 1 ? 1.0 : 1000.0;
    }
    std::int32_t n = 0;
    if (vpu > 0 && vpu < 1) {
        extended v = vpu;
        // The count is one more than the tenfold steps needed to reach 1: 0.001 V takes three
        // steps and gives 4 decimals, or 1 after the shift by 3 for millivolts. A voltage of 0, or
        // from 1 V up, leaves n at 0.
        n = 1;
        // A tenth is not exact in binary: 0.001 × 1000 falls just short of 1.
        while (v < 1 - 1e-9L) {
            v *= 10;
            ++n;
        }
    }
    if (unit == 1000.0)
        n = std::max(n - 3, 0);
    if (Form1)
        Form1->VoltDecimals = n;
    return unit;
}

// Ticks a radio button; its handler runs only when that changes it, so the
// handler is run here when the button was already ticked.
void Tick(TRadioButton* button)
{
    if (button->Checked()) {
        if (button->OnClick)
            button->OnClick(button);
    } else {
        button->SetChecked(true);
    }
}

// Pushes one value into a readout's uncertainty window and wakes its thread.
void Push(TaskAUC* task, std::int32_t digits, const String& unit, extended value)
{
    // No task means that the readout's uncertainty window has not been opened, and the value is
    // dropped.
    if (!task)
        return;
    task->Window->SetDigitsAndUnit(digits, unit);
    task->AddValue(value);
    // AddValue resumes the thread only after a finished refresh. A task newly created suspended,
    // or one parked after a paused cycle, has no such refresh behind it and is started here.
    if (task->Suspended())
        task->Resume();
}

// Points for a font whose cell is `pixels` high at 96 pixels per inch.
int PointsForPixels(int pixels)
{
    // A point is 4/3 pixels; the cell is about 1.25 times the point size.
    return std::max(1, pixels * 3 / 5);
}

}  // namespace

// What differs between the two channels, so that ShowSide can serve both. Statistics and task are
// pointers to members, so the task is looked up at the time of the call, after any opening or
// stopping of its window. The flag right selects the main window's B extremes instead of the A
// ones.
struct TVoltMeter::Side {
    TPanel* readout;
    TPanel* text;
    Statistics TVoltMeter::*statistics;
    TaskAUC* TVoltMeter::*task;
    bool right;
};

TVoltMeter::TVoltMeter(TComponent* owner) : TVoltMeterLayout(owner)
{
    RMS->OnClick = [this](TObject*) { MeasureClick(0); };
    PTP->OnClick = [this](TObject*) { MeasureClick(1); };
    MEAN->OnClick = [this](TObject*) { MeasureClick(2); };
    DC->OnClick = [this](TObject*) { MeasureClick(3); };
    V->OnClick = [this](TObject* s) { VClick(s); };
    mV->OnClick = [this](TObject* s) { mVClick(s); };
    dB->OnClick = [this](TObject* s) { dBClick(s); };
    dBCal->OnClick = [this](TObject* s) { dBCalClick(s); };
    Sot->OnClick = [this](TObject* s) { SotClick(s); };
    UC->OnClick = [this](TObject* s) { UCClick(s); };
    ShowA->OnClick = [this](TObject* s) { ShowAClick(s); };
    Button26->OnClick = [this](TObject* s) { Button26Click(s); };
    Killer->OnTimer = [this](TObject* s) { KillerTimer(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // A resize event during RestoreLayout would let StoreGeometry overwrite the saved placement
    // rule before it is read below, so FormResize swallows the first one.
    SkipFirstResize = true;
    RestoreLayout();
    // A placement rule the form does not know (a file may hold any number)
    // keeps the designed place.
    if (DATIVOLT.VoltMeterPosition >= poDesigned && DATIVOLT.VoltMeterPosition <= poOwnerFormCenter)
        SetPosition(static_cast<TPosition>(DATIVOLT.VoltMeterPosition));
    // Gives UnitFactor, UnitText and the decimals their first values, provided that V is ticked by
    // now; VClick does nothing otherwise.
    VClick(V);
    ResetUncertainty();
    ArrangeReadouts();
}

TVoltMeter::~TVoltMeter()
{
    StopTasks();
    if (VoltMeter == this)
        VoltMeter = nullptr;
}

void TVoltMeter::StopTasks()
{
    // Deleting a task ends its thread before its window goes.
    delete AucTaskLeft;
    // ShowSide and ShowAClick take any non-null pointer for a live task, so each one is cleared as
    // soon as its task is deleted.
    AucTaskLeft = nullptr;
    delete AucTaskRight;
    AucTaskRight = nullptr;
    Killer->SetEnabled(false);
}

std::int32_t TVoltMeter::MeasureType() const
{
    // These numbers are also what DATIVOLT.Type stores and the index into the button table of
    // RestoreLayout, so the three must change together. RMS is the answer when none of the other
    // buttons is ticked.
    return PTP->Checked() ? 1 : MEAN->Checked() ? 2 : DC->Checked() ? 3 : 0;
}

bool TVoltMeter::LeftShown() const
{
    // Together with RightShown, mode 1 shows the right readout alone, modes 2 to 5 show both and
    // any other number the left alone. At least one is therefore shown, which the last branch of
    // ArrangeReadouts relies on.
    return ChannelMode != 1;
}

bool TVoltMeter::RightShown() const
{
    switch (ChannelMode) {
    case 1: case 2: case 3: case 4: case 5:
        return true;
    default:
        // Modes 9 and 10 feed only the left readout, so only it is shown.
        return false;
    }
}

// --- readouts --------------------------------------------------------------------

void TVoltMeter::ShowSide(const Side& side, extended trms, extended mean)
{
    const std::int32_t highest = Form1 ? (side.right ? Form1->HighestIntB : Form1->HighestIntA) : 0;
    const std::int32_t lowest = Form1 ? (side.right ? Form1->LowestIntB : Form1->LowestIntA) : 0;
    TaskAUC* task = this->*side.task;
    if (dBCal->Checked()) {
        // This unit ignores the chosen measure and the volt calibration: it compares the
        // peak-to-peak span in sample units with the reference. A span of 32768 against 65536
        // gives -6.02 dBcal.
        const extended x = std::fabs(extended(highest) - extended(lowest));
        const extended reference = Form1 && Form1->ZeroDbReference > 0 ? Form1->ZeroDbReference : 1.0L;
        if (x > 0) {
            const extended v = 20.0L * std::log10(x / reference);
            side.readout->SetCaption(Fixed(v, 2) + " dBcal");
            Push(task, 2, UnitText, v);
        } else {
            side.readout->SetCaption("-inf dB");
        }
        // Leaving here skips the overall statistics, so the uncertainty text keeps its last
        // caption while this unit is chosen.
        return;
    }
    extended v = 0;
    switch (MeasureType()) {
    case 1: v = std::fabs(VoltsPerUnit() * (extended(highest) - extended(lowest))); break;
    case 2: v = VoltsPerUnit() * mean; break;
    case 3: v = VoltsPerUnit() * (extended(highest) + extended(lowest)); break;
    default: v = VoltsPerUnit() * trms; break;
    }
    const std::int32_t d = ValueDecimalsNow();
    // The windows receive the block's value in the unit shown.
    if (dB->Checked()) {
        // Zero and negative values have no logarithm. They are not pushed, and the readout shows
        // "-inf dB" for them, as it does for a negative mean.
        if (v > 0)
            Push(task, 2, UnitText, 20.0L * std::log10(v));
    } else {
        Push(task, d, UnitText, v * UnitFactor);
    }
    // UpdateUncertainty replaces v by the mean since the last reset, so with UC ticked the caption
    // below shows that mean and not the block's own value. The push has to stay before this step.
    if (UC->Checked())
        UpdateUncertainty(this->*side.statistics, side.text, v);
    if (dB->Checked())
        side.readout->SetCaption(v > 0 ? Fixed(20.0L * std::log10(v), 2) + " dB" : String("-inf dB"));
    else
        side.readout->SetCaption(Fixed(v * UnitFactor, d) + " " + UnitText);
}

void TVoltMeter::ShowLeft(extended trms, extended mean)
{
    // Hold drops the block altogether: no statistics, no push to the uncertainty window and no
    // OnReading, so blocks that arrive meanwhile do not enter the averages.
    if (Hold->Checked())
        return;
    LeftReading = {trms, mean};
    ShowSide({VoltShow, UCL, &TVoltMeter::LeftStatistics, &TVoltMeter::AucTaskLeft, false}, trms, mean);
    if (OnReading)
        OnReading("ShowLeft", {trms, mean});
}

void TVoltMeter::ShowRight(extended trms, extended mean)
{
    if (Hold->Checked())
        return;
    RightReading = {trms, mean};
    ShowSide({VoltShowR, UCR, &TVoltMeter::RightStatistics, &TVoltMeter::AucTaskRight, true}, trms, mean);
    if (OnReading)
        OnReading("ShowRight", {trms, mean});
}

// In each pair of arguments the B channel comes first, and it feeds the right readout. All four
// have the same type, so the compiler does not notice a swapped pair.
void TVoltMeter::ShowBoth(extended trmsB, extended trmsA, extended meanB, extended meanA)
{
    if (Hold->Checked())
        return;
    RightReading = {trmsB, meanB};
    LeftReading = {trmsA, meanA};
    ShowSide({VoltShowR, UCR, &TVoltMeter::RightStatistics, &TVoltMeter::AucTaskRight, true}, trmsB, meanB);
    ShowSide({VoltShow, UCL, &TVoltMeter::LeftStatistics, &TVoltMeter::AucTaskLeft, false}, trmsA, meanA);
    if (OnReading)
        OnReading("ShowBoth", {trmsB, trmsA, meanB, meanA});
}

// --- layout ------------------------------------------------------------------------

void TVoltMeter::UpdateCaption()
{
    SetCaption("Volt Meter ** " + SourceName + CalibrationWarning);
}

void TVoltMeter::SetChannelLayout(std::int32_t channelMode, bool voltsCalibrated)
{
    ChannelMode = channelMode;
    VoltsCalibrated = voltsCalibrated;
    CalibrationWarning = voltsCalibrated ? "" : WarningText;
    UpdateCaption();
    UnitFactor = ValueUnitAndDecimals(true, 1.0);
    // Tick runs the unit's handler even when the button was ticked before, so the windows get
    // their axis title again and their statistics restart under the new calibration.
    Tick(UnitFactor == 1.0 ? V : mV);
    // With 0.00001 V per unit and a reference of 65536 the full scale is 0.65536 V, so millivolts
    // are chosen with 6 - 3 = 3 decimals, and the caption reads "Resolution = 0.010 mV".
    Risoluzione->SetCaption("Resolution = " + Fixed(VoltsPerUnit() * UnitFactor, ValueDecimalsNow()) +
                            (UnitFactor == 1.0 ? " V" : " mV"));
    ArrangeReadouts();
}

void TVoltMeter::ArrangeReadouts()
{
    const bool left = LeftShown(), right = RightShown();
    VoltShow->SetVisible(left);
    VoltShowR->SetVisible(right);
    const int h = std::max(ClientHeight() - Panel3->Height(), 0);
    if (left && right) {
        // The right readout leaves the alignment first, so that the left one can take the top half
        // and the right one then fills what remains.
        VoltShowR->SetAlign(alNone);
        VoltShow->SetAlign(alTop);
        VoltShow->SetHeight(h / 2);
        VoltShowR->SetAlign(alClient);
    } else if (left) {
        VoltShow->SetAlign(alClient);
    } else {
        VoltShowR->SetAlign(alClient);
    }
    for (TPanel* readout : {VoltShow, VoltShowR}) {
        if (!readout->Visible())
            continue;
        readout->SetFontSize(PointsForPixels(readout->Height()));
        TPanel* text = readout == VoltShow ? UCL : UCR;
        // The uncertainty text goes 2 pixels from the readout's lower right corner; a readout
        // smaller than the text puts it at 0 instead of a negative position.
        text->SetBounds(std::max(readout->Width() - text->Width() - 2, 0),
                        std::max(readout->Height() - text->Height() - 2, 0), text->Width(), text->Height());
    }
}

void TVoltMeter::SetSourceAndColours(const String& source, TColor first, TColor second, TColor background,
                                     bool voltsCalibrated)
{
    CalibrationWarning = voltsCalibrated ? "" : WarningText;
    SourceName = source;
    FirstColour = first;
    SecondColour = second;
    BackgroundColour = background;
    VoltsCalibrated = voltsCalibrated;
    for (TPanel* p : {VoltShow, VoltShowR, UCL, UCR})
        p->SetColor(background);
    VoltShow->SetFontColor(first);
    UpdateCaption();
    VoltShowR->SetFontColor(second);
    // Run as if UC had been clicked: it applies the texts' visibility to the channels now shown
    // and restarts the statistics, so that values of the former source do not mix with the new
    // one's.
    UCClick(UC);
}

void TVoltMeter::RestoreLayout()
{
    static TRadioButton* TVoltMeterLayout::*const measures[] = {&TVoltMeter::RMS, &TVoltMeter::PTP,
                                                                &TVoltMeter::MEAN, &TVoltMeter::DC};
    const std::int32_t type = DATIVOLT.Type >= 0 && DATIVOLT.Type <= 3 ? DATIVOLT.Type : 0;
    (this->*measures[type])->SetChecked(true);
    Sot->SetChecked(DATIVOLT.Sot);
    SotClick(Sot);
    PlaceSaved();
}

void TVoltMeter::PlaceSaved()
{
    const TPosition rule = Position();
    const bool centred = rule == poScreenCenter || rule == poDesktopCenter || rule == poMainFormCenter ||
                         rule == poOwnerFormCenter;
    // A visible window that its placement rule has centred stays where it is. In all other cases
    // the saved bounds are applied, also to a centred window that is not visible yet.
    if (centred && Visible())
        return;
    PlaceOnScreen(this, {DATIVOLT.Left, DATIVOLT.Top, DATIVOLT.Width, DATIVOLT.Height});
}

void TVoltMeter::StoreGeometry()
{
    DATIVOLT.Sot = Sot->Checked();
    DATIVOLT.VoltMeterPosition = static_cast<std::int32_t>(Position());
    DATIVOLT.Top = Top();
    DATIVOLT.Left = Left();
    DATIVOLT.Width = Width();
    DATIVOLT.Height = Height();
}

void TVoltMeter::FormResize(TObject*)
{
    if (SkipFirstResize) {
        SkipFirstResize = false;
        return;
    }
    StoreGeometry();
    ArrangeReadouts();
}

void TVoltMeter::FormClose(TObject*, TCloseAction&)
{
    StoreGeometry();
    DATIVOLT.Type = MeasureType();
    // Unticking the settings box below can run that box's click handler; the global is cleared
    // first, so that such a handler no longer finds this window through it.
    if (VoltMeter == this)
        VoltMeter = nullptr;
    if (Setting && Setting->CheckBox16->Checked())
        Setting->CheckBox16->SetChecked(false);
    // Without a main window the tasks live on until the destructor, where StopTasks deletes them.
    if (Form1) {
        Form1->StopAUncertaintyTask(AucTaskLeft, ShowA, "A", KillerCount, Killer);
        Form1->StopAUncertaintyTask(AucTaskRight, ShowA, "A", KillerCount, Killer);
    }
}

void TVoltMeter::SotClick(TObject*)
{
    SetFormStyle(Sot->Checked() ? fsStayOnTop : fsNormal);
    DATIVOLT.Sot = Sot->Checked();
}

void TVoltMeter::Button26Click(TObject*)
{
    ShowHelpFile(this, "Help\\VoltMeter.rtf");
}

// --- measure and unit --------------------------------------------------------------

void TVoltMeter::MeasureClick(std::int32_t type)
{
    DATIVOLT.Type = type;
    // The windows' statistics restart because values of two measures do not belong in one average.
    // The unit is the same, so the axis titles stay.
    RelabelWindows(false);
    ResetUncertainty();
}

void TVoltMeter::RelabelWindows(bool retitle)
{
    for (TaskAUC* task : {AucTaskLeft, AucTaskRight}) {
        if (!task)
            continue;
        task->Window->ResetStatistics();
        if (retitle)
            task->Window->SetAxisTitle(UnitText);
    }
}

void TVoltMeter::ChooseUnit(double factor, const String& text)
{
    // A factor of 0 marks the decibel units. UnitFactor and the shared decimals then stay as the
    // last volt unit left them; ShowSide writes decibels with two decimals of its own.
    if (factor > 0)
        UnitFactor = ValueUnitAndDecimals(false, factor);
    UnitText = text;
    RelabelWindows(true);
}

void TVoltMeter::VClick(TObject*)
{
    if (V->Checked())
        ChooseUnit(1.0, "V");
}

void TVoltMeter::mVClick(TObject*)
{
    if (mV->Checked())
        ChooseUnit(1000.0, "mV");
}

void TVoltMeter::dBClick(TObject*)
{
    ChooseUnit(0, "dB");
}

void TVoltMeter::dBCalClick(TObject*)
{
    ChooseUnit(0, "dBcal");
}

// --- overall uncertainty -----------------------------------------------------------

void TVoltMeter::ResetUncertainty()
{
    LeftStatistics.Reset();
    RightStatistics.Reset();
}

void TVoltMeter::ComputeUncertainty(Statistics& s) const
{
    // One value has no spread, so U and P stay as they are until the second one arrives.
    if (s.Count < 2)
        return;
    const extended vpu = VoltsPerUnit();
    const std::int32_t decimals = ValueDecimalsNow();
    const std::int32_t d = vpu >= 1 && decimals == 0 ? -1 : decimals;
    // With 3 decimals the term is 0.29 / 90000, about 0.0000032. From 1 V per unit up, where no
    // decimals are shown, it is 0.29 of one sample unit's voltage.
    s.ResolutionTerm = d > 0 ? 0.29L / (9.0L * std::pow(10.0L, d + 1)) : d == 0 ? 0.29L : 0.29L * vpu;
    const extended e = Setting ? Setting->CalibrationUncertainty : 0;
    // e is a percentage, and the bracket is its full width 2e as a fraction: e = 0.5 gives 0.01,
    // and with a mean of 2 V the term is 0.0058 V. Without the settings window it is 0.
    s.CalibrationTerm = ((e + 100) * 0.01L - (100 - e) * 0.01L) * s.Mean * 0.29L;
    // The simulated card's error terms are in sample units: in volts they
    // scale with the volts per unit.
    auto term = [&](int t) { return MonteCarloSettings.Terms[t].HalfWidth * vpu; };
    extended q = s.ResolutionTerm * s.ResolutionTerm + s.VarianceOfMean + s.CalibrationTerm * s.CalibrationTerm;
    for (int t : {TermQuantization, TermJitter, TermNoise, TermIntegral, TermDifferential})
        q += term(t) * term(t);
    // The terms in q combine as squares, whereas gain and offset are added straight to the root
    // before the coverage factor applies: a root of 0.003 with 0.001 each for gain and offset and
    // a coverage of 2 gives 0.01.
    s.U = MonteCarloSettings.Coverage * (std::sqrt(q) + term(TermGain) + term(TermOffset));
    s.P = s.Relative(s.U, MonteCarloSettings.OnMean != 0);
}

void TVoltMeter::UpdateUncertainty(Statistics& s, TPanel* text, extended& value)
{
    s.Add(value);
    ComputeUncertainty(s);
    // U is shown in the readout's unit for V and mV; p is relative.
    const std::int32_t d = ValueDecimalsNow() + 1;
    // U is held in volts, so 0.0012 shows as 1.2 under millivolts. For the decibel units it stays
    // in volts.
    const double factor = dB->Checked() || dBCal->Checked() ? 1.0 : UnitFactor;
    text->SetCaption(s.Text(s.U * factor, s.P, d));
    value = s.Mean;
}

void TVoltMeter::UpdateUncertaintyLeft(extended& value)
{
    UpdateUncertainty(LeftStatistics, UCL, value);
}

void TVoltMeter::UpdateUncertaintyRight(extended& value)
{
    UpdateUncertainty(RightStatistics, UCR, value);
}

void TVoltMeter::UCClick(TObject*)
{
    if (LeftShown())
        UCL->SetVisible(UC->Checked());
    if (RightShown())
        UCR->SetVisible(UC->Checked());
    // While UC is unticked ShowSide adds nothing to the statistics, so after ticking it the mean
    // starts with the next block that is shown.
    ResetUncertainty();
}

// --- uncertainty windows -------------------------------------------------------------

void TVoltMeter::ShowAClick(TObject*)
{
    // Keeps the handler from running inside itself, should ShowA's state change while windows are
    // being opened or stopped.
    if (ShowABusy)
        return;
    ShowABusy = true;
    ShowA->SetEnabled(false);
    if (ShowA->Checked()) {
        auto open = [this](TaskAUC*& task, const char* source) {
            // A task that still exists is used again with its window and data. A new one starts
            // suspended and first runs when Push delivers a reading.
            if (!task)
                task = new TaskAUC(true);
            task->Window->SetSourceCaption(source);
            task->Window->SetAxisTitle(UnitText);
            task->Window->Show();
            return task->Window;
        };
        if (LeftShown())
            open(AucTaskLeft, "VOLTMETER Left");
        if (RightShown())
            open(AucTaskRight, "VOLTMETER Right")->OffsetWindow();
        ShowA->SetEnabled(true);
    } else if (Form1) {
        // On this path ShowA is not enabled again here, unlike on the other two; it is passed to
        // the stop call together with the tick count and the timer.
        Form1->StopAUncertaintyTask(AucTaskLeft, ShowA, "A", KillerCount, Killer);
        Form1->StopAUncertaintyTask(AucTaskRight, ShowA, "A", KillerCount, Killer);
    } else {
        StopTasks();
        ShowA->SetEnabled(true);
    }
    ShowABusy = false;
}

void TVoltMeter::KillerTimer(TObject*)
{
    // The handler is also called by hand, so that the stop is attempted even when ShowA was
    // already unticked and this line changes nothing. The count goes up after the attempt, and the
    // next one receives the new number.
    ShowA->SetChecked(false);
    ShowAClick(ShowA);
    ++KillerCount;
}
