#pragma once
// The impedance meter window. The main window builds it hidden at start and
// keeps it for the whole run; the meter (test tone, evaluation, ranges and
// controls) comes with the impedance meter.
#include <cstdint>

#include "vcl/Forms.h"

class TImpedance1 : public TForm {
public:
    explicit TImpedance1(TComponent* owner);

    // Set while a measurement runs; the per-block pass feeds the meter only
    // then.
    std::uint8_t Measuring = 0;
};

extern TImpedance1* Impedance1;
