#pragma once
// The detached scope window: holds the scope while it is shown in its own
// window. Its drawing and handlers come with the detached-window work; the
// main window builds it hidden at start.
#include "forms/WScopeLayout.h"

class TWScope : public TWScopeLayout {
public:
    explicit TWScope(TComponent* owner);
};

extern TWScope* WScope;
