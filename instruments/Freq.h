#pragma once
// The frequency counter window, as far as the main window uses it: the
// per-block measurement, the resolution list and the colours. Its
// measurements, readouts and transform thread come with the counter itself.
#include <cstdint>
#include <functional>

#include "vcl/Color.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class Fft;

class TPeakFreq : public TForm {
public:
    explicit TPeakFreq(TComponent* owner);

    // One captured block of the measured channel, already transformed, with
    // the level its bar showed after the previous block. Nothing changes
    // while "Hold" is ticked.
    void ProcessBlock(Fft* engine, std::int32_t level);
    // Rebuilds the resolution list after a change of rate or transform size
    // and at every capture start.
    void FillResolutionList();
    // Readout colour, level-bar maximum and background colour.
    void SetColours(TColor colour, std::int32_t levelMaximum, TColor background);

    TCheckBox* Hold = nullptr;
    TProgressBar* ProgressBar1 = nullptr;  // the channel level
    Fft* LastEngine = nullptr;             // the engine of the last block measured
    std::int32_t ResolutionRefreshes = 0;  // resolution list rebuilds so far

    // Sees every block the counter measures; for tests.
    std::function<void(Fft* engine, std::int32_t level)> OnProcessBlock;
};

// The frequency counter; null until the configuration has been applied.
extern TPeakFreq* PeakFreq;
