#pragma once
// Layout of the voltmeter: two large readouts (left and right), each with a
// small uncertainty text at its bottom right, and a strip at the bottom with
// the measure and unit choices, the resolution text and the boxes.
#include <memory>

#include "forms/LayoutExtras.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TVoltMeterLayout : public TForm {
public:
    explicit TVoltMeterLayout(TComponent* owner);

    TPanel* VoltShow = nullptr;
    TPanel* UCL = nullptr;
    TPanel* VoltShowR = nullptr;
    TPanel* UCR = nullptr;
    TPanel* Panel3 = nullptr;
    TRadioButton* RMS = nullptr;
    TRadioButton* PTP = nullptr;
    TRadioButton* MEAN = nullptr;
    TRadioButton* DC = nullptr;
    TRadioButton* V = nullptr;
    TRadioButton* mV = nullptr;
    TRadioButton* dB = nullptr;
    TRadioButton* dBCal = nullptr;
    TLabel* Risoluzione = nullptr;
    TCheckBox* Hold = nullptr;
    TCheckBox* Sot = nullptr;
    TCheckBox* UC = nullptr;
    TCheckBox* ShowA = nullptr;
    TButton* Button26 = nullptr;
    TTimer* Killer = nullptr;

    // Height of the strip of controls at the bottom, as designed; a narrow
    // window wraps its rows (StripFlow) and the strip grows.
    static constexpr int StripHeight = 40;
    std::unique_ptr<TToolStripFlow> StripFlow;
};
