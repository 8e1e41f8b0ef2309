#pragma once
// The phase meter window and its saved state. The main window builds the
// window hidden at start and keeps it for the whole run; the meter itself
// (its traces, averaging and drawing) comes with the instruments.
#include <cstdint>

#include "vcl/Forms.h"

// The phase window's saved state (section "Phase" of the configuration).
struct TPhaseData {
    std::int32_t PhaseTop = 0;
    std::int32_t PhaseLeft = 0;
    std::int32_t PhaseHeight = 0;
    std::int32_t PhaseWidth = 0;
    std::int32_t PhasePosition = 0;
    bool LogX = false;
    std::int32_t Averaging = 0;
    std::int32_t YZoom = 0;
    std::int32_t Start = 0;
    std::int32_t Xpos = 0;
    // Set while the window is hidden: the spectrum drawing then skips the
    // phase meter. Not saved.
    bool Hidden = true;
};

// The one record, made by the main window before the phase window.
extern TPhaseData* PhaseData;

class TWPhase : public TForm {
public:
    explicit TWPhase(TComponent* owner);
    // The phase readout: the channel modes with one phase between two
    // inputs enable it, the others disable it.
    void EnableReadout() { ReadoutEnabled = true; }
    void DisableReadout() { ReadoutEnabled = false; }
    bool ReadoutEnabled = true;
};

extern TWPhase* WPhase;
