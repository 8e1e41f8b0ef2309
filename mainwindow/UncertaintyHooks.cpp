// The main window's two type-A uncertainty estimators: the spectrum one
// follows the level of the harmonic chosen in the list, the scope one takes
// every sample of every block. Each is opened by its box ("Spect.",
// "Scope") or its popup entry and closed through StopAUncertaintyTask, with
// its killer timer retrying a stop that timed out.
#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigRecords.h"
#include "vcl/SysUtils.h"

namespace {

// The scope estimator's range is rebuilt far less often than its readouts.
constexpr std::int32_t ScopeRefreshPeriod = 132300;

// Creates the estimator (a stop that gave up leaves one open: it is reused)
// and names its window.
TAuncertainty* OpenEstimator(TaskAUC*& task, const String& source)
{
    if (!task)
        task = new TaskAUC(true);
    task->Window->SetSourceCaption(source);
    return task->Window;
}

}  // namespace

String TForm1::HarmonicFrequencyText() const
{
    const std::int32_t k = std::max(FreqUC->ItemIndex(), 0);
    const extended hz = FftSize > 0 ? extended(k) * SamplingRate / FftSize : 0;
    return FloatToStrF(hz, ffFixed, 15, 2);
}

void TForm1::ApplySpectrumUncertaintyUnit()
{
    if (!SpectrumUncertaintyTask)
        return;
    TAuncertainty* w = SpectrumUncertaintyTask->Window;
    if (SpectrumUnitText == "dBr")
        w->SetDigitsAndUnit(2, SpectrumUnitText);
    else if (SpectrumUnitText == "Vpp")
        w->SetDigitsAndUnit(VoltDecimals, SpectrumUnitText);
    else if (SpectrumUnitText == "%fs")
        w->SetDigitsAndUnit(PercentDecimals, SpectrumUnitText);
    w->SetAxisTitle(SpectrumUnitText);
}

void TForm1::ApplyScopeUncertaintyUnit()
{
    if (!ScopeUncertaintyTask)
        return;
    TAuncertainty* w = ScopeUncertaintyTask->Window;
    w->SetDigitsAndUnit(ScopeUnitText == "%fs" ? PercentDecimals : VoltDecimals, ScopeUnitText);
    w->SetAxisTitle(ScopeUnitText);
}

void TForm1::ResetUncertaintyWindows()
{
    for (TaskAUC* task : {SpectrumUncertaintyTask, ScopeUncertaintyTask})
        if (task)
            task->Window->ResetStatistics();
}

void TForm1::ShowAClick(TObject*)
{
    if (SpectrumClickBusy)
        return;
    SpectrumClickBusy = true;
    ShowA->SetEnabled(false);
    if (ShowA->Checked()) {
        TAuncertainty* w =
            OpenEstimator(SpectrumUncertaintyTask, "SPECTRUM -- " + HarmonicFrequencyText() + " Hz harmonic");
        ApplySpectrumUncertaintyUnit();
        w->Show();
        w->OffsetWindow();
        ShowA->SetEnabled(true);
    } else {
        StopAUncertaintyTask(SpectrumUncertaintyTask, ShowA, "Spect.", SpectrumStopRetries, Killer);
    }
    // A pending stop keeps the box, and so the entry, ticked.
    SpectrumStatisticUncertaintyEstimatorA1->SetChecked(ShowA->Checked());
    SpectrumClickBusy = false;
}

void TForm1::ScopeAUCClick(TObject*)
{
    if (ScopeClickBusy)
        return;
    ScopeClickBusy = true;
    ScopeAUC->SetEnabled(false);
    if (ScopeAUC->Checked()) {
        TAuncertainty* w = OpenEstimator(ScopeUncertaintyTask, "SCOPE");
        w->SetRefreshPeriod(ScopeRefreshPeriod);
        ApplyScopeUncertaintyUnit();
        w->Show();
        AUncertaintyEstimator1->SetChecked(true);
        ScopeAUC->SetEnabled(true);
    } else {
        StopAUncertaintyTask(ScopeUncertaintyTask, ScopeAUC, "Scope", ScopeStopRetries, KillerScope);
        AUncertaintyEstimator1->SetChecked(false);
    }
    ScopeClickBusy = false;
}

void TForm1::SpectrumStatisticUncertaintyEstimatorA1Click(TObject*)
{
    TMenuItem* item = SpectrumStatisticUncertaintyEstimatorA1;
    item->SetChecked(!item->Checked());
    ShowA->SetChecked(item->Checked());
}

void TForm1::AUncertaintyEstimator1Click(TObject*)
{
    TMenuItem* item = AUncertaintyEstimator1;
    item->SetChecked(!item->Checked());
    ScopeAUC->SetChecked(item->Checked());
}

void TForm1::FreqUCChange(TObject*)
{
    UncertaintySettings.Arm = FreqUC->ItemIndex();
    if (!SpectrumUncertaintyTask)
        return;
    TAuncertainty* w = SpectrumUncertaintyTask->Window;
    w->ResetStatistics();
    w->SetSourceCaption("SPECTRUM -- " + HarmonicFrequencyText() + " Hz harmonic");
}

void TForm1::KillerTimer(TObject*)
{
    ShowA->SetChecked(false);
    SpectrumStopRetries += 1;
}

void TForm1::KillerScopeTimer(TObject*)
{
    ScopeAUC->SetChecked(false);
    ScopeStopRetries += 1;
}
