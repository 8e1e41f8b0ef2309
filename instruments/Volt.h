#pragma once
// The voltmeter window, as far as the main and settings windows use it: the
// per-block readings, the layout by channel mode and the source caption and
// colours. Created on demand by the settings window's "Volt meter" box and
// null while closed. The readouts, their units and the uncertainty feed come
// with the voltmeter itself.
#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/Color.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysTypes.h"

class TVoltMeter : public TForm {
public:
    explicit TVoltMeter(TComponent* owner);

    // One block's readings from the channel slots' statistics, in sample
    // units. Nothing changes while "Hold" is ticked. ShowBoth takes the
    // right reading first (TRMS B, TRMS A, mean B, mean A).
    void ShowLeft(extended trms, extended mean);
    void ShowRight(extended trms, extended mean);
    void ShowBoth(extended trmsB, extended trmsA, extended meanB, extended meanA);
    // One or two readouts by channel mode, in volts when calibrated.
    void SetChannelLayout(std::int32_t channelMode, bool voltsCalibrated);
    // The source caption and the readout and background colours (a readout
    // colour of 0 leaves that readout unused).
    void SetSourceAndColours(const String& source, TColor first, TColor second, TColor background,
                             bool voltsCalibrated);

    // The last reading of each side, in sample units.
    struct Reading {
        extended Trms = 0;
        extended Mean = 0;
    };
    Reading LeftReading, RightReading;
    std::int32_t ChannelMode = 0;
    bool VoltsCalibrated = false;
    TColor FirstColour = clBlack, SecondColour = clBlack, BackgroundColour = clBlack;

    TCheckBox* Hold = nullptr;
    TLabel* SourceLabel = nullptr;

    // Sees every reading operation by name with its values, in call order
    // ("ShowLeft", "ShowRight", "ShowBoth"); for tests.
    std::function<void(const char* operation, const std::vector<extended>& values)> OnReading;
};

// The open voltmeter; null while there is none.
extern TVoltMeter* VoltMeter;
