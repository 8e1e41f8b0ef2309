#pragma once
// Small components that window layouts need and the control library does
// not offer yet: a spin edit. (Charts are vcl/Chart.h; the colour and font
// choosers are in vcl/Dialogs.h.)
#include "vcl/Chart.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

// An edit that holds an integer within [MinValue, MaxValue]. Its text is the
// value; OnChange runs as for any edit.
class TSpinEdit : public TEdit {
public:
    explicit TSpinEdit(TComponent* owner) : TEdit(owner) {}
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }
    // The text read as an integer and clamped to the range; MinValue when the
    // text is no integer.
    int Value() const;
    void SetValue(int value);

private:
    int FMinValue = 0;
    int FMaxValue = 100;
};
