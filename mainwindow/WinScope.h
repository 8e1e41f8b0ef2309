#pragma once
// The detached scope window: holds the scope while it is shown in its own
// window. Its drawing and handlers come with the detached-window work; the
// main window builds it hidden at start.
#include "forms/WScopeLayout.h"

class TWScope : public TWScopeLayout {
public:
    explicit TWScope(TComponent* owner);
    // Runs the window's resize handler: the main window lays the view out
    // again after a change of channel mode.
    void Relayout() { FormResize(this); }
};

extern TWScope* WScope;
