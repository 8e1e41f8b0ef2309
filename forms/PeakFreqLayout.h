#pragma once
// Layout of the frequency counter: the readout with its activity square and
// uncertainty text in the centre, the level bar at the right edge, the
// threshold bar at the left, and the options in a strip at the bottom.
#include <memory>

#include "forms/LayoutExtras.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TPeakFreqLayout : public TForm {
public:
    explicit TPeakFreqLayout(TComponent* owner);

    TPanel* Panel1 = nullptr;  // the bottom strip
    TLabel* Label2 = nullptr;
    TComboBox* RadioGroup1 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* Edit2 = nullptr;
    TPanel* Label1 = nullptr;  // the readout
    TPanel* Panel2 = nullptr;  // activity square
    TPanel* UCL = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TProgressBar* ProgressBar2 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TCheckBox* Hold = nullptr;
    TCheckBox* UC = nullptr;
    TCheckBox* ShowA = nullptr;
    TButton* Button26 = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Killer = nullptr;
    // The bottom strip's rows, wrapped in a narrow window.
    std::unique_ptr<TToolStripFlow> StripFlow;
};
