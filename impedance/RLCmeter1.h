#pragma once
// The impedance meter window. The main window builds it hidden at start and
// keeps it for the whole run; the meter (test tone, evaluation, ranges and
// controls) comes with the impedance meter.
#include <cstdint>
#include <functional>

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

class Fft;

class TImpedance1 : public TForm {
public:
    explicit TImpedance1(TComponent* owner);

    // The meter's work on one block of mode "A and B": the preparation from
    // the two engines' blocks before they are transformed, and the
    // evaluation after. The per-block pass calls them only while the meter
    // measures and its skip count has run out.
    void PrepareBlock(Fft* engineA, Fft* engineB);
    void ProcessBlock();

    // Set while a measurement runs; the per-block pass feeds the meter only
    // then. Cleared while a preparation runs.
    std::uint8_t Measuring = 0;
    // Blocks to let pass before measuring: set when a measurement starts or
    // its frequency changes, counted down by the per-block pass.
    std::int32_t ImpedanceSkipCount = 0;

    // Sees the preparation ("PrepareBlock") and the evaluation
    // ("ProcessBlock") of every measured block; for tests.
    std::function<void(const char* operation)> OnBlock;

    // The vertical level slider (0 .. 100, top is loud) that follows the
    // master output level.
    TTrackBar* TrackBar1 = nullptr;
};

extern TImpedance1* Impedance1;
