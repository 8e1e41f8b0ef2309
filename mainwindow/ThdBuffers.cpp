// The THD calibration store of the main window and the lists of bin
// frequencies that every window offers for choosing a bin. Both follow the
// sampling rate and the transform size: each change of either rebuilds the
// store (losing every calibration) and refills the lists.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Levels.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "impedance/RLCmeter1.h"
#include "settings/ConfigRecords.h"
#include "settings/Settings.h"
#include "vcl/Math.h"

namespace {

// A remembered index brought into a list, so that a list refilled shorter
// keeps a choice: past the end selects the last entry, a negative one the
// first; an empty list selects nothing.
void SelectInList(TComboBox* list, std::int32_t index)
{
    const int count = list->Items()->Count();
    list->SetItemIndex(count > 0 ? std::clamp(index, 0, count - 1) : -1);
}

}  // namespace

void TForm1::AllocThdBuffers()
{
    // One calibration slot per frequency of the sweep the settings window
    // sized; rows reach bin FftSize / 2, the highest harmonic a THD reads;
    // refused rows shrink the slot count instead of failing.
    ThdCalibration.CalibrationSlots = ThdHarmonicCount;
    ThdCalibration.Allocate(FftSize);
    // The reference level belongs to the calibrations just lost.
    ThdReferenceLevel = 0;

    // The texts take the display's decimal separator.
    if (Setting)
        Setting->DotCommaClick(Setting->DotComma);
    FillFrequencyLists();

    // The list holds the bins of the transform, so the bin nearest to 1000 Hz
    // from below is found with the transform size (the buffer points differ
    // from it when they are not a power of two).
    const std::int32_t item = InitialThdItem(FftSize, SamplingRate, FreqList->Items()->Count());
    FreqList->SetItemIndex(item);
    ThdCalibration.SelectItem(item);
}

void TForm1::FreeThdBuffers() { ThdCalibration.Free(); }

void TForm1::FillFrequencyLists()
{
    const std::vector<String> texts = BinFrequencyTexts(SamplingRate, FftSize);

    // A refill on its own keeps the THD tab's choice, which the readout's
    // current bin follows; AllocThdBuffers chooses afresh.
    const std::int32_t thdItem = FreqList->ItemIndex();
    FillFrequencyList(*FreqList->Items(), texts);
    if (thdItem >= 0)
        SelectInList(FreqList, thdItem);

    if (Setting) {
        FillFrequencyList(*Setting->ComboBox11->Items(), texts);
        SelectInList(Setting->ComboBox11, ZrlcData.SweepIndex);
        Setting->StepSweep->SetPosition(TruncSat<int>(ZrlcData.SweepRes));
    }

    if (WPhase)
        WPhase->FillFrequencyList(texts);
    if (Impedance1)
        Impedance1->FillFrequencyList(texts);
    FillFrequencyList(*FreqUC->Items(), texts, "DC");
    SelectInList(FreqUC, UncertaintySettings.Arm);

    BinWidth = ::BinWidth(SamplingRate, FftSize);
}
