#pragma once
// The time-series window of the scope capture. The main window builds it
// hidden at start; its chart, conversions and spectrum come with the viewers.
#include "vcl/Forms.h"

class TCaptureTime : public TForm {
public:
    explicit TCaptureTime(TComponent* owner);
};

extern TCaptureTime* BodeD1;
