#pragma once
// The detached spectrum window: holds the spectrum while it is shown in its
// own window. Its drawing and handlers come with the detached-window work;
// the main window builds it hidden at start.
#include "forms/WSpectrumLayout.h"

class TWSpectrum : public TWSpectrumLayout {
public:
    explicit TWSpectrum(TComponent* owner);
    // Runs the window's resize handler: the main window lays the view out
    // again after a change of channel mode.
    void Relayout() { FormResize(this); }
};

extern TWSpectrum* WSpectrum;
