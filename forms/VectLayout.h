#pragma once
// Layout of the vector window: the 300 x 300 drawing panel at the top, and
// below it a strip with "Values", the phase readout and the hidden options
// ("XY", "AutoScale" and the phase bar).
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TVectLayout : public TForm {
public:
    explicit TVectLayout(TComponent* owner);
    ~TVectLayout() override;

    TPanel* Panel1 = nullptr;  // carries the drawing
    TPaintBox* PB = nullptr;
    TPanel* Panel2 = nullptr;  // the strip below
    TCheckBox* Values = nullptr;
    TCheckBox* XY = nullptr;         // hidden
    TCheckBox* AutoScale = nullptr;  // hidden
    TPanel* PHI = nullptr;           // phase readout
    TTrackBar* PH = nullptr;         // hidden

protected:
    virtual void FormShow(TObject* /*Sender*/) {}
    virtual void PBPaint(TObject* /*Sender*/) {}
    virtual void ValuesClick(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
